/*
 * Runs the dialog helpers against live windows. The position test reads a control's text back and
 * compares it with the formatter's own output. The full-screen test opens a small dialog whose
 * procedure calls the helper and records what reaches it in globals, which the test body reads
 * while the dialog is still open.
 */
#include <gtest/gtest.h>

#include <string>

#include "coords/text.h"
#include "coords/units.h"
#include "helpers/dialogs.h"

using namespace qarnhh;

namespace {

// The default procedure keeps the window text, which is all this control needs for the text to be
// set and read back.
LRESULT Plain(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(DialogHelpers, ComboSetPositionShowsThePositionInTheFormat) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Plain;
  wc.lpszClassName = u"HelpersCoords";
  RegisterClassW(&wc);
  HWND control = CreateWindowExW(0, u"HelpersCoords", u"old", WS_VISIBLE, 0, 26, 100, 20, nullptr,
                                 nullptr, nullptr, nullptr);
  ASSERT_NE(control, nullptr);
  // The expected text comes from the same formatter, so this checks the conversion, the width of
  // 12 and the format passed on, not the wording of each format. The last check keeps two empty
  // texts from passing as equal.
  for (int format = 0; format <= 3; ++format) {
    SCOPED_TRACE(format);
    ComboSetPosition(control, 43.808167, -70.16375, format);
    char16_t shown[64] = {};
    GetWindowTextW(control, shown, 64);
    geoPoint point{};
    DegreesToGeoPoint(43.808167, -70.16375, &point);
    std::u16string expected;
    FormatPosition(point, &expected, 12, format);
    EXPECT_EQ(std::u16string(shown), expected);
    EXPECT_FALSE(expected.empty());
  }
  DestroyWindow(control);
}

}  // namespace

#include <atomic>

#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/ui_screen.h"
#include "ui/test_app.h"

namespace {

std::atomic<int> g_ok{0};
std::atomic<int> g_key_up{0};
std::atomic<int> g_key_down{0};
HWND g_dialog = nullptr;

BOOL FullScreenProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      g_dialog = dialog;
      DialogMakeFullScreen(dialog);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        g_ok.fetch_add(1);
        EndDialog(dialog, IDOK);
      }
      return TRUE;
    case WM_KEYUP:
      // Only key code 115 counts as a key-up, while the key-down counter takes any key, so a full
      // key press would show up.
      if (wParam == 115) g_key_up.fetch_add(1);
      return TRUE;
    case WM_KEYDOWN:
      g_key_down.fetch_add(1);
      return TRUE;
  }
  return FALSE;
}

TEST(DialogHelpers, DialogsFillTheScreenBetweenTheBarsWithTheirOkAndTheKeepAwakeKeyReachesThem) {
  // The counters are globals and are cleared so that a repeated run starts from zero.
  g_ok = 0;
  g_key_up = 0;
  g_key_down = 0;
  platform::ui::DialogTemplate small;
  small.cx = 80;
  small.cy = 40;
  small.caption = u"Toy";
  ui::test::App app;
  // The input panel is raised first; otherwise finding it down later would prove nothing about the
  // dialog.
  app.run([] { SipShowIM(SIPF_ON); });
  app.run([&] { platform::ui::DialogBoxFromTemplate(nullptr, small, nullptr, &FullScreenProc, 0); });
  ASSERT_NE(g_dialog, nullptr);
  RECT r{};
  GetWindowRect(g_dialog, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.right, 240);
  // From 26 to 294 the dialog is 268 pixels high, far from its small template, so the size must
  // come from the full-screen call.
  EXPECT_EQ(r.bottom, 294);
  EXPECT_FALSE(platform::ui::Screen::InputPanelUp());
  EXPECT_EQ(platform::shell::FullScreenState(g_dialog), SHFS_SHOWSIPBUTTON);

  app.run([] { KeepAwakeKey(); });
  EXPECT_EQ(g_key_up.load(), 1);
  EXPECT_EQ(g_key_down.load(), 0);

  app.tap(220, 12);  // the navigation bar's "ok"
  // The tap arrives as WM_COMMAND with IDOK, which counts it and ends the dialog, so no modal
  // window is left.
  EXPECT_EQ(g_ok.load(), 1);
  EXPECT_FALSE(app.topModal().has_value());
}

}  // namespace
