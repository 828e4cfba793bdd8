// Menus: what LoadMenuW builds from a template, the item state calls, and
// the drop-down worked with the pen.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

constexpr int kMenu = 102;

// The shape of a program's menu: three drop-downs, a separator, a greyed
// item and a cascade at the end of the last one.
platform::ui::ResourceModule& Module() {
  static auto* module = [] {
    auto* m = new platform::ui::ResourceModule("menu-test");
    platform::ui::MenuTemplate t;
    t.items = {
        {u"Data", 0, 0, {{u"Maps...", 40006}, {u"Routes...", 40007}}},
        {u"GPS",
         0,
         0,
         {{u"Connect", 40037},
          {u"Disconnect", 40038, MF_GRAYED},
          {u"", 0},
          {u"Settings...", 40021}}},
        {u"Tools",
         0,
         0,
         {{u"Find...", 40030},
          {u"Options", 0, 0, {{u"Preferences...", 40032}, {u"Help", 40033}, {u"About...", 40034}}}}},
    };
    m->AddMenu(kMenu, t);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

HMENU Load() { return LoadMenuW(Module().instance(), MAKEINTRESOURCE(kMenu)); }

TEST(Menus, LoadBuildsTheTreeWithSeparatorsGreyedItemsAndCascades) {
  HMENU menu = Load();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 3);
  HMENU gps = GetSubMenu(menu, 1);
  ASSERT_NE(gps, nullptr);
  EXPECT_EQ(GetMenuItemCount(gps), 4);
  EXPECT_EQ(GetMenuItemID(gps, 0), 40037u);
  EXPECT_EQ(GetMenuState(gps, 40038, MF_BYCOMMAND), MF_GRAYED);
  EXPECT_EQ(GetMenuState(gps, 2, MF_BYPOSITION), MF_SEPARATOR);
  EXPECT_EQ(GetSubMenu(gps, 0), nullptr);
  HMENU options = GetSubMenu(GetSubMenu(menu, 2), 1);
  ASSERT_NE(options, nullptr);
  EXPECT_EQ(GetMenuItemID(options, 2), 40034u);
  // A cascade's state carries its item count in the high byte.
  EXPECT_EQ(GetMenuState(GetSubMenu(menu, 2), 1, MF_BYPOSITION), (3u << 8) | MF_POPUP);
  char16_t text[16];
  EXPECT_EQ(GetMenuStringW(options, 40033, text, 16, MF_BYCOMMAND), 4);
  EXPECT_EQ(std::u16string(text), u"Help");
  EXPECT_EQ(GetMenuState(menu, 99, MF_BYCOMMAND), static_cast<UINT>(-1));

  EXPECT_EQ(LoadMenuW(Module().instance(), MAKEINTRESOURCE(999)), nullptr);
  EXPECT_EQ(LoadMenuW(nullptr, MAKEINTRESOURCE(kMenu)), nullptr);
  EXPECT_TRUE(DestroyMenu(menu));
}

TEST(Menus, EnableMenuItemAnswersThePreviousStateOrMinusOne) {
  HMENU menu = Load();
  HMENU gps = GetSubMenu(menu, 1);
  struct Case {
    HMENU in;
    UINT item;
    UINT flags;
    BOOL previous;
    UINT stateAfter;  // of the item, MF_BYCOMMAND in `gps` unless -1
  };
  const Case cases[] = {
      // By command from the top: the search goes down into the drop-downs.
      {menu, 40037, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED, MF_GRAYED},
      {gps, 40037, MF_BYCOMMAND | MF_GRAYED, MF_GRAYED, MF_GRAYED},
      {gps, 40038, MF_BYCOMMAND | MF_ENABLED, MF_GRAYED, MF_ENABLED},
      {gps, 1, MF_BYPOSITION | MF_DISABLED, MF_ENABLED, MF_DISABLED},
      {gps, 1, MF_BYPOSITION | MF_ENABLED, MF_DISABLED, MF_ENABLED},
      {gps, 40099, MF_BYCOMMAND | MF_GRAYED, -1, static_cast<UINT>(-1)},
      {gps, 9, MF_BYPOSITION | MF_GRAYED, -1, static_cast<UINT>(-1)},
      // A separator has no command: its id 0 is not an item.
      {gps, 0, MF_BYCOMMAND | MF_GRAYED, -1, static_cast<UINT>(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(EnableMenuItem(c.in, c.item, c.flags), c.previous);
    if (c.stateAfter != static_cast<UINT>(-1)) {
      EXPECT_EQ(GetMenuState(c.in, c.item, c.flags & MF_BYPOSITION), c.stateAfter);
    }
  }
  DestroyMenu(menu);
}

TEST(Menus, DestroyMenuFreesTheWholeTreeAndItsHandlesStayDead) {
  HMENU menu = Load();
  HMENU tools = GetSubMenu(menu, 2);
  HMENU options = GetSubMenu(tools, 1);
  ASSERT_TRUE(DestroyMenu(menu));
  EXPECT_EQ(GetMenuItemCount(menu), -1);
  EXPECT_EQ(GetMenuItemCount(tools), -1);
  EXPECT_EQ(EnableMenuItem(options, 40032, MF_GRAYED), -1);
  EXPECT_FALSE(DestroyMenu(menu));
  HMENU again = Load();
  EXPECT_NE(again, menu);  // a handle is never given out twice
  DestroyMenu(again);
}

// --- The drop-down ------------------------------------------------------------

struct Owner {
  HWND hwnd = nullptr;
  HWND below = nullptr;  // a window under the menu, to see where taps go
  std::vector<int> commands;
  int belowTaps = 0;
  int belowLifts = 0;
  HMENU menu = nullptr;
};
Owner g;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) g.commands.push_back(LOWORD(wParam));
  if (msg == WM_LBUTTONDOWN) ++g.belowTaps;
  if (msg == WM_LBUTTONUP) ++g.belowLifts;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void MakeOwner() {
  g = Owner{};
  WNDCLASSW wc{};
  wc.lpfnWndProc = &OwnerProc;
  wc.lpszClassName = u"MenuOwner";
  wc.hbrBackground = CreateSolidBrush(RGB(200, 220, 200));
  // Registered already by an earlier test of this program: that class keeps
  // its own brush, and this one would be lost.
  if (!RegisterClassW(&wc)) DeleteObject(wc.hbrBackground);
  g.hwnd = CreateWindowExW(0, u"MenuOwner", u"Menus", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  g.menu = Load();
}

class DropDown : public ::testing::Test {
 protected:
  DropDown() : app(&MakeOwner) {}
  ~DropDown() override {
    app.run([] { DestroyMenu(g.menu); });
  }
  void open(int index, int left = 40) {
    app.run([index, left] {
      EXPECT_TRUE(platform::ui::OpenDropDown(GetSubMenu(g.menu, index), g.hwnd, left, 294));
    });
  }
  std::vector<int> commands() {
    return app.read<std::vector<int>>([] { return g.commands; });
  }
  std::vector<HMENU> openMenus() {
    return app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); });
  }
  ui::test::App app;
};

TEST_F(DropDown, ATapOnAnItemClosesTheMenuAndTellsTheOwner) {
  open(0);
  EXPECT_EQ(openMenus().size(), 1u);
  app.tapMenuItem(40007);
  EXPECT_EQ(commands(), std::vector<int>{40007});
  EXPECT_TRUE(openMenus().empty());
}

TEST_F(DropDown, SeparatorsAndGreyedItemsDoNotFireAndLeaveItOpen) {
  open(1);
  RECT sep{};
  ASSERT_TRUE(app.read<bool>([&] {
    RECT connect{};
    platform::ui::DropDownItemRect(40037, {}, &connect);
    platform::ui::DropDownItemRect(40021, {}, &sep);
    // The separator lies between "Disconnect" and "Settings...".
    sep.bottom = sep.top;
    sep.top -= 7;
    return connect.top < sep.top;
  }));
  app.tap((sep.left + sep.right) / 2, (sep.top + sep.bottom) / 2);
  app.tapMenuItem(40038);  // greyed
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(openMenus().size(), 1u);
  // Enabled again, the same item fires.
  app.run([] { EnableMenuItem(g.menu, 40038, MF_BYCOMMAND | MF_ENABLED); });
  app.tapMenuItem(40038);
  EXPECT_EQ(commands(), std::vector<int>{40038});
}

TEST_F(DropDown, TheCascadeOpensBesideItsItemAndItsItemsFire) {
  open(2);
  app.tapMenuItem(u"Options");
  std::vector<HMENU> levels = openMenus();
  ASSERT_EQ(levels.size(), 2u);
  HMENU options = app.read<HMENU>([] { return GetSubMenu(GetSubMenu(g.menu, 2), 1); });
  EXPECT_EQ(levels[1], options);
  RECT item{};
  app.run([&] { platform::ui::DropDownItemRect(0, u"Options", &item); });
  RECT about{};
  app.run([&] { platform::ui::DropDownItemRect(40034, {}, &about); });
  // Beside the item (left when the right has no room), kept on the screen.
  EXPECT_TRUE(about.left >= item.right - 4 || about.right <= item.left + 4);
  EXPECT_GE(about.left, 0);
  EXPECT_LE(about.right, 240);
  EXPECT_TRUE(commands().empty());
  // Wherever the drop-down stands, it stays there when the cascade opens;
  // the cascade lies on the screen, beside it when either side has room.
  const int cascadeWidth = about.right - about.left;
  for (int left : {0, 60, 80, 100, 120, 200}) {
    app.run([] { platform::ui::CloseDropDowns(); });
    open(2, left);
    RECT before{};
    app.run([&] { platform::ui::DropDownItemRect(0, u"Options", &before); });
    app.tapMenuItem(u"Options");
    app.run([&] {
      platform::ui::DropDownItemRect(0, u"Options", &item);
      platform::ui::DropDownItemRect(40034, {}, &about);
    });
    EXPECT_EQ(item.left, before.left) << left;
    EXPECT_EQ(item.right, before.right) << left;
    const bool room = cascadeWidth <= 240 - (item.right - 1) || cascadeWidth <= item.left + 1;
    if (room) {
      EXPECT_TRUE(about.left >= item.right - 4 || about.right <= item.left + 4) << left;
    }
    EXPECT_GE(about.left, 0) << left;
    EXPECT_LE(about.right, 240) << left;
  }
  app.run([] { platform::ui::CloseDropDowns(); });
  EXPECT_TRUE(openMenus().empty());
  open(2);
  app.tapMenuItem(u"Options");
  app.tapMenuItem(40034);
  EXPECT_EQ(commands(), std::vector<int>{40034});
  EXPECT_TRUE(openMenus().empty());
  // With the cascade open, an item of the outer level still fires.
  open(2);
  app.tapMenuItem(u"Options");
  app.tapMenuItem(40030);
  EXPECT_EQ(commands(), (std::vector<int>{40034, 40030}));
  EXPECT_TRUE(openMenus().empty());
}

// A tap outside the menu closes it and is not lost: the window it landed
// on gets it whole, the pen down and its lifting.
TEST_F(DropDown, ATapOutsideClosesItAndGoesOnToWhatItHit) {
  open(2);
  app.tapMenuItem(u"Options");
  app.tap(200, 60);  // on the owner, away from both levels
  EXPECT_TRUE(openMenus().empty());
  EXPECT_EQ(app.read<int>([] { return g.belowTaps; }), 1);
  EXPECT_EQ(app.read<int>([] { return g.belowLifts; }), 1);
  EXPECT_TRUE(commands().empty());
  EXPECT_EQ(app.read<std::size_t>([] { return platform::ui::Screen::ZOrder().size(); }), 1u)
      << "no menu window is left behind";
  app.tap(200, 60);  // closed: the owner gets the next tap as ever
  EXPECT_EQ(app.read<int>([] { return g.belowTaps; }), 2);
  EXPECT_EQ(app.read<int>([] { return g.belowLifts; }), 2);
}

// Escape closes the innermost level, then the menu, and the focus comes
// back to the window that had it.
TEST_F(DropDown, EscapeClosesTheInnermostLevelThenTheMenu) {
  app.run([] { SetFocus(g.hwnd); });
  open(2);
  app.tapMenuItem(u"Options");
  ASSERT_EQ(openMenus().size(), 2u);
  app.key(VK_ESCAPE);
  EXPECT_EQ(openMenus().size(), 1u);
  app.key(VK_ESCAPE);
  EXPECT_TRUE(openMenus().empty());
  EXPECT_TRUE(app.read<bool>([] { return GetFocus() == g.hwnd; }));
  EXPECT_TRUE(commands().empty());
  // Closed, the owner has its keys again, and a new menu takes them once more.
  open(1);
  app.key(VK_ESCAPE);
  EXPECT_TRUE(openMenus().empty());
}

TEST_F(DropDown, DestroyingTheMenuClosesItsDropDown) {
  open(2);
  app.tapMenuItem(u"Options");
  app.run([] {
    DestroyMenu(g.menu);
    g.menu = Load();
  });
  EXPECT_TRUE(openMenus().empty());
  EXPECT_EQ(app.read<std::size_t>([] { return platform::ui::Screen::ZOrder().size(); }), 1u);
}

// Black text pixels in a screen rectangle: an enabled item's text is black,
// a greyed one's is not.
int BlackPixels(const RECT& r) {
  HBITMAP shot = platform::ui::Screen::Composite();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, shot);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += GetPixel(dc, x, y) == RGB(0, 0, 0) ? 1 : 0;
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(shot);
  return n;
}

TEST_F(DropDown, AnItemGreyedInAnOpenCascadeShowsGreyAtOnce) {
  open(2);
  app.tapMenuItem(u"Options");
  RECT help{};
  app.run([&] { platform::ui::DropDownItemRect(40033, {}, &help); });
  help.left += 2;  // inside the frame
  help.right -= 2;
  EXPECT_GT(app.read<int>([&] { return BlackPixels(help); }), 0);
  // Greyed by command from the top menu: the item lives two levels down.
  app.run([] { EXPECT_EQ(EnableMenuItem(g.menu, 40033, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED); });
  EXPECT_EQ(app.read<int>([&] { return BlackPixels(help); }), 0);
}

TEST_F(DropDown, DestroyingItsOwnerClosesItWithNothingLeftBehind) {
  open(2);
  app.tapMenuItem(u"Options");
  app.run([] { DestroyWindow(g.hwnd); });
  EXPECT_TRUE(openMenus().empty());
  EXPECT_TRUE(app.read<std::vector<HWND>>([] { return platform::ui::Screen::ZOrder(); }).empty());
}

// A program that brings its owned windows forward one by one reaches its
// menu bar too: such a window comes up but leaves the foreground alone.
TEST_F(DropDown, WindowsThatNeverActivateStayOutOfTheForeground) {
  HWND strip = app.read<HWND>([] {
    HWND p = CreateWindowExW(WS_EX_NOACTIVATE, u"MenuOwner", u"Strip", WS_POPUP | WS_VISIBLE, 0, 294, 240, 26, g.hwnd,
                             nullptr, nullptr, nullptr);
    EXPECT_TRUE(SetForegroundWindow(p));
    return p;
  });
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.hwnd; }));
  EXPECT_EQ(platform::ui::Screen::ZOrder().back(), strip);
  app.run([strip] { DestroyWindow(strip); });
  EXPECT_TRUE(app.read<bool>([] { return GetForegroundWindow() == g.hwnd; }));
}

// Reference pictures: the GPS drop-down (greyed item, separator) and the
// Tools drop-down with its cascade open. After a deliberate change of the
// drawing, run with QARN_UPDATE_IMAGES=1 and look at them before committing.
TEST_F(DropDown, PicturesOfOpenMenusMatchTheReference) {
  testing_support::TempDir dir;
  auto compare = [&](const char* name) {
    const std::string actual = (dir.path() / name).string();
    ASSERT_TRUE(app.screenshot(actual));
    EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(QARN_UI_TEST_DATA "/") + name), "");
  };
  open(1);
  compare("menu_gps.png");
  app.tap(200, 60);
  open(2);
  app.tapMenuItem(u"Options");
  compare("menu_tools_options.png");
}

}  // namespace
