// The input panel on the screen: drawn over the windows when up, taking
// the taps on it, and under an open drop-down.
#include <gtest/gtest.h>

#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "ui/test_app.h"

namespace {

struct Under {
  HWND hwnd = nullptr;
  int taps = 0;
};
Under g;

LRESULT UnderProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONDOWN) ++g.taps;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Make() {
  g = Under{};
  WNDCLASSW wc{};
  wc.lpfnWndProc = &UnderProc;
  wc.lpszClassName = u"UnderPanel";
  wc.hbrBackground = CreateSolidBrush(RGB(0, 0, 255));
  // Registered already by an earlier test of this program: that class keeps
  // its own brush, and this one would be lost.
  if (!RegisterClassW(&wc)) DeleteObject(wc.hbrBackground);
  g.hwnd = CreateWindowExW(0, u"UnderPanel", u"Under", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
}

COLORREF PixelAt(int x, int y) {
  HBITMAP shot = platform::ui::Screen::Composite();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, shot);
  const COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(shot);
  return c;
}

class Panel : public ::testing::Test {
 protected:
  ~Panel() override { platform::ui::Screen::SetInputPanelUp(false); }
};

TEST_F(Panel, WhenUpItCoversTheWindowsAndTakesTheTapsOnIt) {
  ui::test::App app(&Make);
  const int x = 2, y = 290;  // beside the keys, inside the panel
  EXPECT_EQ(app.read<COLORREF>([=] { return PixelAt(x, y); }), RGB(0, 0, 255));
  app.tap(x, y);
  EXPECT_EQ(app.read<int>([] { return g.taps; }), 1);
  platform::ui::Screen::SetInputPanelUp(true);
  EXPECT_NE(app.read<COLORREF>([=] { return PixelAt(x, y); }), RGB(0, 0, 255));
  app.tap(x, y);
  EXPECT_EQ(app.read<int>([] { return g.taps; }), 1);
  app.tap(x, 100);  // above the panel the window still gets them
  EXPECT_EQ(app.read<int>([] { return g.taps; }), 2);
  platform::ui::Screen::SetInputPanelUp(false);
  app.tap(x, y);
  EXPECT_EQ(app.read<int>([] { return g.taps; }), 3);
}

TEST_F(Panel, ADropDownOpensOverIt) {
  ui::test::App app(&Make);
  platform::ui::Screen::SetInputPanelUp(true);
  HWND popup = app.read<HWND>([] {
    HWND p = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, u"UnderPanel", u"", WS_POPUP, 0, 250, 60, 44, g.hwnd,
                             nullptr, nullptr, nullptr);
    ShowWindow(p, SW_SHOWNA);
    return p;
  });
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(app.read<COLORREF>([] { return PixelAt(2, 290); }), RGB(0, 0, 255));
}

// A tap on the panel closes an open drop-down list as a tap anywhere else
// does; the panel still keeps the tap from the windows beneath.
TEST_F(Panel, ATapOnItClosesAnOpenComboList) {
  ui::test::App app(&Make);
  HWND combo = app.read<HWND>([] {
    HWND c = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 20, 20, 100, 120, g.hwnd,
                             nullptr, nullptr, nullptr);
    for (int i = 0; i < 5; ++i) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"entry"));
    SendMessageW(c, CB_SHOWDROPDOWN, TRUE, 0);
    return c;
  });
  ASSERT_EQ(app.read<LRESULT>([=] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0); }), TRUE);
  platform::ui::Screen::SetInputPanelUp(true);
  app.tap(2, 290);
  EXPECT_EQ(app.read<LRESULT>([=] { return SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0); }), FALSE);
  EXPECT_EQ(app.read<int>([] { return g.taps; }), 0);
}

}  // namespace
