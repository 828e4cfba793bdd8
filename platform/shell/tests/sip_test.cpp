// The input panel as windows see it: the setting-change message to every
// top-level window, and the shell's resizing on activation and on that
// message.
#include <gtest/gtest.h>

#include <vector>

#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/ui_screen.h"
#include "ui/test_app.h"

namespace {

struct Windows {
  HWND main = nullptr;
  HWND child = nullptr;
  HWND other = nullptr;
  SHACTIVATEINFO sai{};
  std::vector<HWND> told;  // windows told of the panel's change, in order
};
Windows g;

// A main window that lets the shell size it, as the program's does.
LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETTINGCHANGE && wParam == SPI_SETSIPINFO) {
    g.told.push_back(hwnd);
    SHHandleWMSettingChange(hwnd, wParam, lParam, &g.sai);
    return 0;
  }
  if (msg == WM_ACTIVATE && g.main == hwnd) SHHandleWMActivate(hwnd, wParam, lParam, &g.sai, 0);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT OtherProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETTINGCHANGE && wParam == SPI_SETSIPINFO) g.told.push_back(hwnd);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void Make() {
  SipShowIM(SIPF_OFF);
  g = Windows{};
  g.sai.cbSize = sizeof(SHACTIVATEINFO);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainProc;
  wc.lpszClassName = u"SipMain";
  RegisterClassW(&wc);
  wc.lpfnWndProc = &OtherProc;
  wc.lpszClassName = u"SipOther";
  RegisterClassW(&wc);
  g.main = CreateWindowExW(0, u"SipMain", u"Main", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  g.child = CreateWindowExW(0, u"SipMain", u"", WS_CHILD | WS_VISIBLE, 0, 200, 240, 30, g.main, nullptr, nullptr,
                            nullptr);
  SHMENUBARINFO mb{sizeof(SHMENUBARINFO), g.main, SHCMBF_EMPTYBAR, 0, nullptr, 0, 0, nullptr};
  EXPECT_TRUE(SHCreateMenuBar(&mb));
}

RECT RectOf(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return r;
}

TEST(InputPanel, EveryTopLevelWindowIsToldOfAChangeAndTheShellResizesTheMain) {
  ui::test::App app(&Make);
  g.other = app.read<HWND>([] {
    return CreateWindowExW(0, u"SipOther", u"Other", 0, 0, 26, 100, 100, nullptr, nullptr, nullptr, nullptr);
  });
  app.run([] { SipShowIM(SIPF_ON); });
  EXPECT_EQ(app.read<std::vector<HWND>>([] { return g.told; }), (std::vector<HWND>{g.main, g.other}));
  EXPECT_EQ(RectOf(g.main).bottom, 214);  // down to the panel
  EXPECT_EQ(RectOf(g.main).top, 26);
  EXPECT_EQ(RectOf(g.child).bottom, 256);  // a child keeps its place
  EXPECT_EQ(RectOf(g.other).bottom, 126);            // a window that does not ask is left alone
  app.run([] { SipShowIM(SIPF_ON); });  // no change: nobody is told
  EXPECT_EQ(app.read<std::size_t>([] { return g.told.size(); }), 2u);
  app.run([] { SipShowIM(SIPF_OFF); });
  EXPECT_EQ(RectOf(g.main).bottom, 294);  // down to the menu-bar strip
  EXPECT_EQ(app.read<std::size_t>([] { return g.told.size(); }), 4u);
  // Other settings change nothing.
  app.run([] {
    EXPECT_TRUE(SHHandleWMSettingChange(g.main, 0x2F, 0, &g.sai));
    EXPECT_FALSE(SHHandleWMSettingChange(nullptr, SPI_SETSIPINFO, 0, &g.sai));
  });
  EXPECT_EQ(RectOf(g.main).bottom, 294);
}

TEST(InputPanel, ActivationGivesTheWindowBackThePanelItHad) {
  ui::test::App app(&Make);
  app.run([] { SipShowIM(SIPF_ON); });
  // A dialog comes to the front and lowers the panel...
  HWND dialog = app.read<HWND>([] {
    HWND d = CreateWindowExW(0, u"SipOther", u"Dialog", WS_VISIBLE, 0, 26, 240, 268, g.main, nullptr, nullptr, nullptr);
    SHINITDLGINFO info{SHIDIM_FLAGS, d, SHIDIF_SIPDOWN};
    SHInitDialog(&info);
    return d;
  });
  EXPECT_FALSE(platform::ui::Screen::InputPanelUp());
  EXPECT_TRUE(app.read<bool>([] { return g.sai.fSipOnDeactivation == 1 && g.sai.fActive == 0; }));
  // ...and when it goes, the main window gets its panel and size back.
  app.run([dialog] { DestroyWindow(dialog); });
  EXPECT_EQ(app.read<HWND>([] { return GetForegroundWindow(); }), g.main);
  EXPECT_TRUE(platform::ui::Screen::InputPanelUp());
  EXPECT_EQ(RectOf(g.main).bottom, 214);
  EXPECT_FALSE(SHHandleWMActivate(g.main, WA_ACTIVE, 0, nullptr, 0));
  app.run([] { SipShowIM(SIPF_OFF); });
}

TEST(InputPanel, TheBarsButtonRaisesAndLowersIt) {
  ui::test::App app([] {
    Make();
    SHMENUBARINFO mb{sizeof(SHMENUBARINFO), g.main, SHCMBF_EMPTYBAR, 0, nullptr, 0, 0, nullptr};
    SHCreateMenuBar(&mb);  // this one shows the input-panel button
  });
  HWND bar = app.read<HWND>([] { return platform::ui::Screen::WindowAt(230, 310); });
  RECT r{};
  ASSERT_TRUE(app.read<bool>([&] { return platform::shell::MenuBarSipButtonRect(bar, &r); }));
  app.tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_TRUE(platform::ui::Screen::InputPanelUp());
  EXPECT_EQ(RectOf(g.main).bottom, 214);
  app.tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_FALSE(platform::ui::Screen::InputPanelUp());
  EXPECT_EQ(RectOf(g.main).bottom, 294);
}

}  // namespace
