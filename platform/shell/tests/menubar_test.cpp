// The menu bar: built from a menu-bar resource, toolbar buttons with
// images, their states and tooltips, taps, and where it shows.
#include <gtest/gtest.h>

#include <vector>

#include "platform/resources.h"
#include "platform/shell.h"
#include "platform/ui_screen.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

void AddShellTestResources(platform::ui::ResourceModule& module);

namespace {

constexpr int kBar = 102;
constexpr int kNine = 7;   // nine 16 x 16 images
constexpr int kThree = 8;  // three

// Built on the first call and kept for the whole run: the pointer is static and the module is not
// deleted, so instance() stays usable in later tests. The module is registered only after its
// menus, strings and bars are in.
platform::ui::ResourceModule& Module() {
  static auto* module = [] {
    auto* m = new platform::ui::ResourceModule("menubar-test");
    AddShellTestResources(*m);
    platform::ui::MenuTemplate menu;
    menu.items = {
        {u"Data", 0, 0, {{u"Maps...", 40006}, {u"Routes...", 40007}}},
        {u"GPS", 0, 0, {{u"Connect", 40037}, {u"Disconnect", 40038, MF_GRAYED}, {u"", 0}, {u"Settings...", 40021}}},
        {u"Tools", 0, 0, {{u"Find...", 40030}, {u"Options", 0, 0, {{u"Help", 40033}, {u"About...", 40034}}}}},
    };
    m->AddMenu(kBar, menu);
    m->AddString(40004, u"Data");
    m->AddString(40017, u"GPS");
    m->AddString(40018, u"Tools");
    // Each button gives its command, its label's string id and the position of its sub-menu in the
    // menu. So 40011 shows string 40017, "GPS", and drops the menu at position 1, whose first item
    // is 40037.
    m->AddMenuBar(kBar, {kBar, {{40010, 40004, 0, true}, {40011, 40017, 1, true}, {40014, 40018, 2, true}}});
    m->AddMenuBar(103, {999, {{40010, 40004, 0, true}}});  // names a menu that is not there
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

struct Main {
  HWND hwnd = nullptr;
  HWND bar = nullptr;
  std::vector<std::pair<int, LPARAM>> commands;
};
Main g;

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Keeps wParam whole, so a test can check the notification code in the high word as well as the
  // command in the low one.
  if (msg == WM_COMMAND) g.commands.emplace_back(static_cast<int>(wParam), lParam);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Answers null when creation fails. The resource comes from Module(), so the first call also
// builds and registers it.
HWND MakeBar(HWND parent, DWORD flags = SHCMBF_HIDESIPBUTTON) {
  SHMENUBARINFO info{sizeof(SHMENUBARINFO), parent, flags, kBar, Module().instance(), 0, 0, nullptr};
  return SHCreateMenuBar(&info) ? info.hwndMB : nullptr;
}

void MakeMain() {
  // The state is global and MakeMain runs for each test's App, so it starts over here; otherwise
  // commands and handles of an earlier test would remain.
  g = Main{};
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainProc;
  wc.lpszClassName = u"BarMain";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
  // The window covers 26 to 294 (26 + 268), which leaves the strip from 294 to 320 to the bar.
  g.hwnd = CreateWindowExW(0, u"BarMain", u"Bar", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  g.bar = MakeBar(g.hwnd);
}

// The toolbar of the program's GPS-on state: a bitmap of nine images added
// with the count 4, and status buttons made hidden that use images 3-8.
void AddGpsOnButtons(HWND bar) {
  // One tip per button by position, separators included, so this must stay in step with the
  // buttons below: entry 1 belongs to 115, entry 3 to 116, entries 5 and 6 to 118 and 147.
  const LPCWSTR tips[] = {u"", u"Disconnect GPS", u"", u"Exit", u"", u"GPS Status", u"GPS Status"};
  SendMessageW(bar, TB_SETTOOLTIPS, 7, reinterpret_cast<LPARAM>(tips));
  TBADDBITMAP add{Module().instance(), kNine};
  // The answer is the index of the first image added, 0 on a bar that has none yet. The count
  // given, 4, decides where the next bitmap's indexes begin.
  EXPECT_EQ(SendMessageW(bar, TB_ADDBITMAP, 4, reinterpret_cast<LPARAM>(&add)), 0);
  // The first number is the image index, the second the command. The last two have TBSTATE_HIDDEN
  // without TBSTATE_ENABLED, so they are disabled too and need both TB_HIDEBUTTON and
  // TB_ENABLEBUTTON before they can be used.
  const TBBUTTON buttons[] = {
      {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
      {0, 115, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
      {2, 116, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
      {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
      {3, 118, TBSTATE_HIDDEN, TBSTYLE_BUTTON, 0, 0},
      {8, 147, TBSTATE_HIDDEN, TBSTYLE_BUTTON, 0, 0},
  };
  EXPECT_TRUE(SendMessageW(bar, TB_ADDBUTTONS, 7, reinterpret_cast<LPARAM>(buttons)));
}

POINT Centre(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

class MenuBar : public ::testing::Test {
 protected:
  MenuBar() : app(&MakeMain) {}
  // The rectangle is in screen coordinates, as app.tap takes them. For a button without one the
  // check fails but the test goes on with an empty rectangle, so a following tap would land at 0,
  // 0.
  RECT button(int command) {
    RECT r{};
    EXPECT_TRUE(app.read<bool>([&] { return platform::shell::MenuBarButtonRect(g.bar, command, &r); })) << command;
    return r;
  }
  void tapButton(int command) {
    const POINT p = Centre(button(command));
    app.tap(p.x, p.y);
  }
  std::vector<std::pair<int, LPARAM>> commands() {
    return app.read<std::vector<std::pair<int, LPARAM>>>([] { return g.commands; });
  }
  // Pointers passed in lParam may refer to the caller's locals, because read hands back the result
  // and so returns only after the message was handled.
  LRESULT send(UINT msg, WPARAM wParam, LPARAM lParam) {
    return app.read<LRESULT>([=] { return SendMessageW(g.bar, msg, wParam, lParam); });
  }
  ui::test::App app;
};

TEST_F(MenuBar, IsBuiltFromItsResourceInTheStripUnderTheWindow) {
  ASSERT_NE(g.bar, nullptr);
  RECT r{};
  // The strip is 26 high, 320 - 294, and starts exactly where the main window ends.
  GetWindowRect(g.bar, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 294);
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 320);
  EXPECT_EQ(GetForegroundWindow(), g.hwnd);  // the bar never takes the foreground
  EXPECT_EQ(send(TB_BUTTONCOUNT, 0, 0), 3);
  // The sub-menu query answers a drop-down button's menu.
  auto gps = reinterpret_cast<HMENU>(send(SHCMBM_GETSUBMENU, 0, 40011));
  ASSERT_NE(gps, nullptr);
  EXPECT_EQ(GetMenuItemID(gps, 0), 40037u);
  // A command that no button has answers 0 rather than some other button's menu.
  EXPECT_EQ(send(SHCMBM_GETSUBMENU, 0, 40099), 0);
  // Left to right in resource order.
  EXPECT_LT(button(40010).right, button(40011).right);
  EXPECT_LT(button(40011).right, button(40014).right);
}

TEST_F(MenuBar, CreationFailsCleanly) {
  struct Case {
    const char* what;
    bool validParent;
    UINT resource;
    bool module;
  };
  // Each case spoils one thing and keeps the rest valid. Bar 103 does exist, but its menu 999 does
  // not, so it fails at a later step than 555.
  const Case cases[] = {
      {"no parent", false, kBar, true},
      {"no such menu-bar resource", true, 555, true},
      {"a resource naming a missing menu", true, 103, true},
      {"no module", true, kBar, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The window count before and after shows that a failed creation leaves no half-made bar
    // behind.
    const std::size_t before = app.read<std::size_t>([] { return platform::ui::Screen::ZOrder().size(); });
    // hwndMB starts as 1, so the null found afterwards must have been written by the failing call.
    SHMENUBARINFO info{sizeof(SHMENUBARINFO), c.validParent ? g.hwnd : nullptr, 0, c.resource,
                       c.module ? Module().instance() : nullptr, 0, 0, reinterpret_cast<HWND>(1)};
    EXPECT_FALSE(app.read<bool>([&] { return SHCreateMenuBar(&info) != FALSE; }));
    EXPECT_EQ(info.hwndMB, nullptr);
    EXPECT_EQ(app.read<std::size_t>([] { return platform::ui::Screen::ZOrder().size(); }), before);
  }
  EXPECT_FALSE(SHCreateMenuBar(nullptr));
}

TEST_F(MenuBar, ImagesPastABitmapsCountStillComeFromIt) {
  app.run([] { AddGpsOnButtons(g.bar); });
  struct Case {
    int command;
    int bitmap, cell;
  };
  // 118 uses image 3 and 147 image 8: past the count of 4, inside the nine.
  const Case cases[] = {{115, kNine, 0}, {116, kNine, 2}, {118, kNine, 3}, {147, kNine, 8}};
  for (const Case& c : cases) {
    // cell starts at -1 because 0 is a real answer, the one expected for 115.
    int bitmap = 0, cell = -1;
    EXPECT_TRUE(app.read<bool>([&] { return platform::shell::MenuBarButtonImage(g.bar, c.command, &bitmap, &cell); }));
    EXPECT_EQ(bitmap, c.bitmap) << c.command;
    EXPECT_EQ(cell, c.cell) << c.command;
  }
  // A later bitmap takes the indexes from the count on; an index that no
  // bitmap holds shows nothing.
  app.run([] {
    TBADDBITMAP add{Module().instance(), kThree};
    // The new images start at 4, the count given for the first bitmap, not at 9, its real number
    // of images. Index 4, which was cell 4 of the nine, is now cell 0 of the three.
    EXPECT_EQ(SendMessageW(g.bar, TB_ADDBITMAP, 3, reinterpret_cast<LPARAM>(&add)), 4);
    const TBBUTTON more[] = {{4, 200, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
                             {9, 201, TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0}};
    SendMessageW(g.bar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(more));
    TBADDBITMAP missing{Module().instance(), 99};
    // A bitmap the module does not hold is refused with -1.
    EXPECT_EQ(SendMessageW(g.bar, TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&missing)), -1);
  });
  int bitmap = 0, cell = -1;
  EXPECT_TRUE(app.read<bool>([&] { return platform::shell::MenuBarButtonImage(g.bar, 200, &bitmap, &cell); }));
  EXPECT_EQ(bitmap, kThree);
  EXPECT_EQ(cell, 0);
  // Index 9 fits neither bitmap: it would be cell 9 of the nine, which end at 8, or cell 5 of the
  // three (9 - 4), which end at 2.
  EXPECT_FALSE(app.read<bool>([&] { return platform::shell::MenuBarButtonImage(g.bar, 201, &bitmap, &cell); }));
}

TEST_F(MenuBar, ButtonStatesTooltipsAndTheirQueries) {
  app.run([] { AddGpsOnButtons(g.bar); });
  EXPECT_EQ(app.read<std::vector<std::u16string>>([] { return platform::shell::MenuBarTooltips(g.bar); }),
            (std::vector<std::u16string>{u"", u"Disconnect GPS", u"", u"Exit", u"", u"GPS Status", u"GPS Status"}));
  EXPECT_TRUE(send(TB_ISBUTTONHIDDEN, 118, 0));
  EXPECT_FALSE(send(TB_ISBUTTONENABLED, 118, 0));
  RECT r{};
  // TB_GETRECT takes the command, not the position, and fails for a hidden button.
  EXPECT_FALSE(send(TB_GETRECT, 118, reinterpret_cast<LPARAM>(&r)));  // hidden: no room
  EXPECT_TRUE(send(TB_HIDEBUTTON, 118, FALSE));
  // Showing the button does not enable it; that takes this second message.
  EXPECT_TRUE(send(TB_ENABLEBUTTON, 118, TRUE));
  EXPECT_FALSE(send(TB_ISBUTTONHIDDEN, 118, 0));
  EXPECT_TRUE(send(TB_ISBUTTONENABLED, 118, 0));
  // Once shown, 118 takes its place in the order the buttons were added, to the right of 116.
  EXPECT_GT(button(118).left, button(116).left);
  // A command the bar does not have makes both the change and the query answer FALSE.
  EXPECT_FALSE(send(TB_HIDEBUTTON, 999, TRUE));
  EXPECT_FALSE(send(TB_ISBUTTONENABLED, 999, 0));
  // The drop-down buttons answer the same calls.
  EXPECT_TRUE(send(TB_ENABLEBUTTON, 40011, FALSE));
  EXPECT_FALSE(send(TB_ISBUTTONENABLED, 40011, 0));
}

TEST_F(MenuBar, TapsOpenDropDownsAndSendCommandsToTheParent) {
  app.run([] { AddGpsOnButtons(g.bar); });
  tapButton(40011);
  const auto open = app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); });
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(open[0], reinterpret_cast<HMENU>(send(SHCMBM_GETSUBMENU, 0, 40011)));
  app.tapMenuItem(40037);
  tapButton(116);
  const auto got = commands();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].first, 40037);
  // BN_CLICKED is 0, so the value equals plain 116. lParam carries the bar's handle, which tells
  // the parent where the click came from.
  EXPECT_EQ(got[1].first, MAKEWPARAM(116, BN_CLICKED));
  EXPECT_EQ(got[1].second, reinterpret_cast<LPARAM>(g.bar));
  // Disabled buttons take no taps: neither toolbar nor drop-down.
  send(TB_ENABLEBUTTON, 116, FALSE);
  send(TB_ENABLEBUTTON, 40010, FALSE);
  tapButton(116);
  tapButton(40010);
  // Still the two commands from before; the count is compared because the list is not cleared in
  // between.
  EXPECT_EQ(commands().size(), 2u);
  EXPECT_TRUE(app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); }).empty());
  // A pen that goes down on a button and lifts elsewhere is no tap.
  const POINT p = Centre(button(115));
  // The pen lifts at y 200, above the strip that starts at 294, and so off the button.
  app.drag(p.x, p.y, p.x, 200);
  EXPECT_EQ(commands().size(), 2u);
}

// With a menu open, a tap on another drop-down button opens that menu at
// once; a tap on the open menu's own button closes it.
TEST_F(MenuBar, ATapOnTheBarWithAMenuOpenIsNotLost) {
  // The whole list is compared with one menu, which also proves that the earlier menu closed when
  // the next one opened.
  const auto open = [&] { return app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); }); };
  const auto menuOf = [&](int button) { return reinterpret_cast<HMENU>(send(SHCMBM_GETSUBMENU, 0, button)); };
  tapButton(40011);
  ASSERT_EQ(open(), std::vector<HMENU>{menuOf(40011)});
  tapButton(40010);
  EXPECT_EQ(open(), std::vector<HMENU>{menuOf(40010)});
  tapButton(40010);
  EXPECT_TRUE(open().empty());
  EXPECT_TRUE(commands().empty());
}

// A drop-down button is lit while its menu is open and goes back to the
// bar's face however the menu closes: an item chosen, a tap outside it.
TEST_F(MenuBar, ADropDownButtonIsLitOnlyWhileItsMenuIsOpen) {
  // Taken while no menu is open and used for all the samples, so lit and unlit are read at the
  // same spot.
  const RECT gps = button(40011);
  const auto lit = [&] {
    return app.read<bool>([&] {
      HDC dc = GetDC(g.bar);
      // GetDC gives the bar's own coordinates while gps is in screen ones. The x can be used as it
      // is because the bar's left edge is at 0; y 8 counts from the bar's top.
      const COLORREF c = GetPixel(dc, gps.left + 2, 8);
      ReleaseDC(g.bar, dc);
      return GetBValue(c) > 80 && GetRValue(c) < 40;  // the dark blue of a lit button
    });
  };
  EXPECT_FALSE(lit());
  for (bool byItem : {true, false}) {
    tapButton(40011);
    ASSERT_EQ(app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); }).size(), 1u);
    EXPECT_TRUE(lit()) << byItem;
    if (byItem) {
      app.tapMenuItem(40037);
    } else {
      // A point in the main window, far above the bar.
      app.tap(200, 60);
    }
    EXPECT_TRUE(app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); }).empty());
    EXPECT_FALSE(lit()) << byItem;
  }
}

TEST_F(MenuBar, ShowsOnlyWhileItsWindowIsInFront) {
  HWND other = app.read<HWND>([] {
    return CreateWindowExW(0, u"BarMain", u"Other", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  });
  // The other window ends at 294 too, so it does not cover y 300. Finding no window there means
  // the bar itself is gone from the screen, not hidden behind something.
  EXPECT_EQ(app.read<HWND>([] { return platform::ui::Screen::WindowAt(20, 300); }), nullptr);
  app.tap(20, 300);
  EXPECT_TRUE(app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); }).empty());
  app.run([other] { DestroyWindow(other); });
  EXPECT_EQ(app.read<HWND>([] { return platform::ui::Screen::WindowAt(20, 300); }), g.bar);
}

TEST_F(MenuBar, DestroyingTheBarOrItsParentTakesItsMenuAlong) {
  // Fetched first, since the bar has to be alive to answer; the handle is needed later to see that
  // the menu died with it.
  auto gps = reinterpret_cast<HMENU>(send(SHCMBM_GETSUBMENU, 0, 40011));
  tapButton(40011);
  app.run([] { EXPECT_TRUE(DestroyWindow(g.bar)); });
  EXPECT_FALSE(IsWindow(g.bar));
  // GetMenuItemCount answers -1 for a handle that is no longer a menu.
  EXPECT_EQ(GetMenuItemCount(gps), -1);
  EXPECT_TRUE(app.read<std::vector<HMENU>>([] { return platform::ui::OpenDropDowns(); }).empty());
  // The first half destroyed only the bar, so the parent is still there to own a second one.
  // Destroying the parent must then take this bar along.
  HWND second = app.read<HWND>([] { return MakeBar(g.hwnd); });
  ASSERT_NE(second, nullptr);
  app.run([] { DestroyWindow(g.hwnd); });
  EXPECT_FALSE(IsWindow(second));
}

// Reference picture: the GPS-on bar with one status button, and the bar
// with its input-panel button. QARN_UPDATE_IMAGES=1 renews it.
TEST_F(MenuBar, PictureOfTheBarWithToolbarButtons) {
  app.run([] {
    AddGpsOnButtons(g.bar);
    // Only 147 is shown and enabled; 118 stays hidden, so the picture has a single status button.
    SendMessageW(g.bar, TB_HIDEBUTTON, 147, FALSE);
    SendMessageW(g.bar, TB_ENABLEBUTTON, 147, TRUE);
  });
  testing_support::TempDir dir;
  const std::string actual = (dir.path() / "menubar.png").string();
  ASSERT_TRUE(app.screenshot(actual));
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(QARN_SHELL_TEST_DATA "/menubar.png")), "");
}

}  // namespace
