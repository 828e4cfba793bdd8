/*
 * Checks shell calls against one window whose procedure only counts OK commands and key-ups of
 * 115. Make registers and creates that window when an App starts, and a test zeroes the counter it
 * checks before that. The input-panel test uses neither window nor App: it reads the visible
 * desktop directly and lowers the panel at both ends, so that it starts from a known state and
 * leaves none raised.
 */
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/ui_screen.h"
#include "ui/test_app.h"

namespace {

std::atomic<int> g_ok{0};
std::atomic<int> g_keyUp{0};
HWND g_dialog = nullptr;

LRESULT DialogLike(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && LOWORD(wParam) == IDOK) g_ok.fetch_add(1);
  if (msg == WM_KEYUP && wParam == 115) g_keyUp.fetch_add(1);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Make() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DialogLike;
  wc.lpszClassName = u"DialogLike";
  RegisterClassW(&wc);
  g_dialog = CreateWindowExW(0, u"DialogLike", u"Settings", WS_VISIBLE, 10, 40, 100, 100, nullptr, nullptr, nullptr,
                             nullptr);
}

TEST(Shell, FullScreenDialogsFillTheAreaBetweenTheBarsAndTheirOkSendsIdok) {
  g_ok = 0;
  ui::test::App app(&Make);
  app.run([] {
    // Raised first, so that SHIDIF_SIPDOWN has a panel to lower.
    SipShowIM(SIPF_ON);
    SHINITDLGINFO info{SHIDIM_FLAGS, g_dialog, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN};
    EXPECT_TRUE(SHInitDialog(&info));
    EXPECT_TRUE(SHFullScreen(g_dialog, SHFS_SHOWSIPBUTTON));
  });
  RECT r;
  GetWindowRect(g_dialog, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 294);
  EXPECT_FALSE(platform::ui::Screen::InputPanelUp());
  EXPECT_EQ(platform::shell::FullScreenState(g_dialog), SHFS_SHOWSIPBUTTON);
  app.tap(220, 12);  // the bar's "ok"
  EXPECT_EQ(g_ok.load(), 1);
  app.tap(100, 12);  // the title: nothing
  EXPECT_EQ(g_ok.load(), 1);
  // With a mask of 0 instead of SHIDIM_FLAGS the call is refused, although the flags themselves
  // are valid.
  SHINITDLGINFO bad{0, g_dialog, SHIDIF_DONEBUTTON};
  EXPECT_FALSE(SHInitDialog(&bad));
}

TEST(Shell, TheInputPanelShrinksTheVisibleDesktop) {
  SIPINFO info{};
  SipShowIM(SIPF_OFF);
  ASSERT_TRUE(SipGetInfo(&info));
  EXPECT_EQ(info.fdwFlags, SIPF_OFF);
  EXPECT_EQ(info.rcVisibleDesktop.top, 26);
  EXPECT_EQ(info.rcVisibleDesktop.bottom, 320);  // the strip included: the program leaves room for its bar
  SipShowIM(SIPF_ON);
  ASSERT_TRUE(SipGetInfo(&info));
  EXPECT_EQ(info.fdwFlags, SIPF_ON);
  // The raised panel takes 106 rows, 320 - 214, the menu-bar strip among them.
  EXPECT_EQ(info.rcVisibleDesktop.bottom, 214);
  SipShowIM(SIPF_OFF);
}

TEST(Shell, KeyEventsReachTheForegroundFocus) {
  g_keyUp = 0;
  ui::test::App app(&Make);
  app.run([] { keybd_event(115, 0, KEYEVENTF_KEYUP, 0); });
  EXPECT_EQ(g_keyUp.load(), 1);
}

}  // namespace
