// The desktop's screen and calls: units and placement, the dialog keys,
// the colours the parent gives each kind of control, the mouse, cursors
// and the 8-bit forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "ui/test_app.h"

// Checks the window, dialog, control and mouse calls of the platform layer on a 1280 x 800 desktop
// screen, mostly by reading back pixels, rectangles and logs of messages. Module() builds the
// dialog templates once, and the dialog procedures turn them into live windows. The fixtures
// choose the desktop screen before a window exists and go back to the handheld screen once the
// windows are destroyed. Control and window procedures write what they hear into global logs,
// which the fixtures empty before each test and the tests compare with exact lists. Tests with
// modal dialogs go through ui::test::App, while the others call the window functions directly and
// pump messages themselves.
void AddTestResources(platform::ui::ResourceModule& module);

namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;
using platform::ui::ResourceModule;
using platform::ui::Screen;

// The middle and inner pages are child templates that the outer dialog's template does not
// mention. KeyDialogProc and PageProc create them while their parents initialise.
constexpr int kTabDialog = 300;
constexpr int kMiddlePage = 301;
constexpr int kInnerPage = 302;
constexpr int kPage = 105;
constexpr int kColourDialog = 310;

DialogItem Item(const char16_t* cls, const char16_t* text, int id, int x, int y, int cx, int cy, DWORD style) {
  // Each item comes out visible, whatever style is passed. A hidden control therefore has to have
  // WS_VISIBLE taken off again after it is built, as the middle page does for item 21.
  return DialogItem{cls, text, id, x, y, cx, cy, WS_CHILD | WS_VISIBLE | style};
}

// The module is built by the initialiser of a function static, so the first caller pays for it and
// later callers get the same object. It is allocated with new and never deleted, because
// RegisterModule is handed the pointer and tests use it for the rest of the run.
ResourceModule& Module() {
  static ResourceModule* module = [] {
    auto* m = new ResourceModule("desktop tests");
    AddTestResources(*m);
    m->AddString(7, u"Tip from a string");
    // The export tab's empty page: a child that the dialog keys walk into.
    DialogTemplate page;
    page.style = WS_CHILD | DS_SETFONT;
    // WS_EX_CONTROLPARENT is what lets Tab go into a child window's own controls. The units test
    // reads this style back from the created window.
    page.exStyle = WS_EX_CONTROLPARENT;
    page.cx = 436;
    page.cy = 57;
    page.fontName = u"Arial";
    m->AddDialog(kPage, page);
    // A dialog holding a page that holds another: hidden, disabled and
    // non-stop controls on the way.
    DialogTemplate outer;
    outer.style = WS_POPUP | WS_VISIBLE;
    outer.cx = 200;
    outer.cy = 120;
    outer.caption = u"Keys";
    outer.fontName = u"Arial";
    // The order of the items is the tab order. The middle page is later slipped in between these
    // two, so a walk from "One" passes through the pages before it reaches "Last".
    outer.items = {Item(u"BUTTON", u"One", 10, 4, 4, 40, 14, WS_TABSTOP),
                   Item(u"BUTTON", u"Last", 19, 150, 100, 40, 14, WS_TABSTOP)};
    m->AddDialog(kTabDialog, outer);
    DialogTemplate middle;
    middle.style = WS_CHILD | WS_VISIBLE;
    middle.exStyle = WS_EX_CONTROLPARENT;
    middle.x = 4;
    middle.y = 22;
    middle.cx = 190;
    middle.cy = 74;
    // With the inner page placed after item 21, Tab can stop here only at 20 and 24 and at the
    // stops of the inner page: 21 is hidden and 23 is disabled, though both carry WS_TABSTOP.
    middle.items = {Item(u"EDIT", u"", 20, 2, 2, 60, 12, WS_TABSTOP),
                    Item(u"BUTTON", u"Hidden", 21, 66, 2, 40, 14, WS_TABSTOP),
                    Item(u"BUTTON", u"Off", 23, 2, 58, 40, 14, WS_TABSTOP | WS_DISABLED),
                    Item(u"BUTTON", u"Four", 24, 46, 58, 40, 14, WS_TABSTOP)};
    // Item() has already set WS_VISIBLE, so it has to be cleared here. The index 1 is the place of
    // "Hidden" in the list and must follow it if the list is reordered.
    middle.items[1].style &= ~WS_VISIBLE;
    m->AddDialog(kMiddlePage, middle);
    DialogTemplate inner;
    inner.style = WS_CHILD | WS_VISIBLE;
    inner.exStyle = WS_EX_CONTROLPARENT;
    inner.x = 2;
    inner.y = 18;
    inner.cx = 180;
    inner.cy = 36;
    // Item 31 has no WS_TABSTOP, and of the three radio buttons only 33 has it, so Tab stops at
    // 30, 32 and 33. WS_GROUP on 33 begins a run that reaches to the last item, and the arrow keys
    // go round within 33, 34 and 35.
    inner.items = {Item(u"BUTTON", u"Check", 30, 2, 2, 50, 12, WS_TABSTOP | BS_AUTOCHECKBOX),
                   Item(u"BUTTON", u"No stop", 31, 56, 2, 50, 14, 0),
                   Item(u"EDIT", u"", 32, 2, 18, 60, 12, WS_TABSTOP),
                   Item(u"BUTTON", u"A", 33, 70, 18, 20, 12, WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON),
                   Item(u"BUTTON", u"B", 34, 92, 18, 20, 12, BS_AUTORADIOBUTTON),
                   Item(u"BUTTON", u"C", 35, 114, 18, 20, 12, BS_AUTORADIOBUTTON)};
    m->AddDialog(kInnerPage, inner);
    // One control of each kind, for the colours.
    DialogTemplate colours;
    colours.style = WS_POPUP | WS_VISIBLE;
    colours.cx = 200;
    colours.cy = 100;
    colours.caption = u"Colours";
    colours.fontName = u"Arial";
    // The ids 40 to 47 are looked up by number in the colour test, and its sample points are
    // pixels inside these controls. Moving or resizing an item here can put a sample point on text
    // or a frame.
    colours.items = {Item(u"BUTTON", u"Push", 40, 4, 4, 60, 14, WS_TABSTOP),
                     Item(u"BUTTON", u"Check", 41, 70, 4, 60, 12, BS_AUTOCHECKBOX),
                     Item(u"STATIC", u"Label", 42, 4, 24, 60, 10, SS_LEFT),
                     Item(u"EDIT", u"Text", 43, 70, 24, 60, 12, ES_LEFT),
                     Item(u"EDIT", u"Fixed", 44, 136, 24, 60, 12, ES_READONLY),
                     Item(u"BUTTON", u"Group", 45, 4, 42, 120, 40, BS_GROUPBOX),
                     Item(u"STATIC", u"", 46, 4, 90, 120, 1, SS_SUNKEN),
                     Item(u"COMBOBOX", u"", 47, 136, 42, 60, 50, CBS_DROPDOWNLIST)};
    m->AddDialog(kColourDialog, colours);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

// A fixture on a desktop screen of the program's size, the handheld's
// again afterwards.
class Desktop : public ::testing::Test {
 protected:
  // UseDesktop fails while a window exists, so a window leaked by an earlier test shows up here.
  // The fatal assertion keeps the test body from running on the wrong screen.
  void SetUp() override { ASSERT_TRUE(Screen::UseDesktop(1280, 800)) << "a window of another test is still there"; }
  void TearDown() override {
    // Windows left open by a test are destroyed here, which is why many tests never destroy their
    // own. It has to come before UseHandheld, which refuses to change the screen while a window is
    // open.
    for (HWND h : Screen::ZOrder()) DestroyWindow(h);
    EXPECT_TRUE(Screen::UseHandheld());
  }
};

// --- Units and placement -------------------------------------------------------------------

TEST_F(Desktop, UnitsWorkAreaAndTheCompositeAreTheDesktops) {
  // A horizontal dialog unit is a quarter of 6 pixels and a vertical one an eighth of 13. The
  // page's 436 units give 436 * 6 / 4 = 654 pixels, and its 57 units give 57 * 13 / 8 = 92.6,
  // rounded to 93.
  EXPECT_EQ(GetDialogBaseUnits(), MAKELPARAM(6, 13));
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work.left, 0);
  EXPECT_EQ(work.top, 0);
  EXPECT_EQ(work.right, 1280);
  EXPECT_EQ(work.bottom, 800);
  // A frame, and the 436 x 57 page as its child: 654 x 93 pixels.
  HWND frame = CreateWindowExW(0, u"STATIC", u"Frame", WS_VISIBLE, 100, 50, 800, 500, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  // The refused call must leave the desktop in place, since the rest of the test goes on measuring
  // on it.
  EXPECT_FALSE(Screen::UseHandheld()) << "the screen is chosen before the first window";
  HWND page = CreateDialogParamW(Module().instance(), MAKEINTRESOURCE(kPage), frame,
                                 [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }, 0);
  ASSERT_NE(page, nullptr);
  RECT r{};
  GetClientRect(page, &r);
  EXPECT_EQ(r.right, 654);
  EXPECT_EQ(r.bottom, 93);
  EXPECT_EQ(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, WS_EX_CONTROLPARENT);
  // Window surfaces and the composite are 32-bit; no bars are drawn.
  HBITMAP shot = Screen::Composite();
  BITMAP bm{};
  ASSERT_EQ(GetObjectW(shot, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1280);
  EXPECT_EQ(bm.bmHeight, 800);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  ASSERT_NE(bm.bmBits, nullptr);
  const auto* px = static_cast<const std::uint32_t*>(bm.bmBits);
  // Pixel 0 is the top left corner of the screen, which the frame at 100, 50 does not cover. The
  // mask drops the top byte, so only red, green and blue are compared.
  EXPECT_EQ(px[0] & 0xFFFFFF, 0x3A6EA5u) << "the desktop's colour where no window is";
  DeleteObject(shot);
}

// A top-level window with a caption has its strip and frame drawn outside
// its rectangle, in the highlight colour while it is in front; windows
// without a caption, children and message boxes get none.
TEST_F(Desktop, CaptionedWindowsShowTheirCaptionAboveTheirRectangle) {
  HWND captioned = CreateWindowExW(0, u"STATIC", u"Caption Test", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200,
                                   100, nullptr, nullptr, nullptr, nullptr);
  HWND bare = CreateWindowExW(0, u"STATIC", u"Bare", WS_POPUP | WS_VISIBLE, 400, 100, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  ASSERT_NE(captioned, nullptr);
  ASSERT_NE(bare, nullptr);
  // A COLORREF holds red in its lowest byte, while a pixel of the composite holds blue there.
  // RGB(0x3A, 0x6E, 0xA5) is the number 0xA56E3A as a COLORREF and has to become 0x3A6EA5 before
  // it can be compared.
  const auto colour = [](COLORREF c) {
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | static_cast<std::uint32_t>(GetGValue(c)) << 8 |
           GetBValue(c);
  };
  struct Shot {
    // The row length of 1280 pixels is the width given to UseDesktop in the fixture, so the two
    // have to change together.
    std::uint32_t at(int x, int y) const { return px[y * 1280 + x] & 0xFFFFFF; }
    // White pixels inside the captioned window's strip.
    int inked() const {
      // The rows 79 to 99 lie just above the window's top edge at 100, and the columns 100 to 299
      // are its width. Only pure white counts, so the strip's own colour adds nothing.
      int n = 0;
      for (int y = 79; y < 100; ++y)
        for (int x = 100; x < 300; ++x) n += at(x, y) == 0xFFFFFF ? 1 : 0;
      return n;
    }
    const std::uint32_t* px;
  };
  // Takes a fresh composite for each check, so the changes made between the calls are seen. The
  // pixels belong to the bitmap, which is deleted as soon as the check returns, so a check must
  // not keep the Shot.
  const auto shoot = [](auto&& check) {
    HBITMAP bmp = Screen::Composite();
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    check(Shot{static_cast<const std::uint32_t*>(bm.bmBits)});
    DeleteObject(bmp);
  };
  SetForegroundWindow(captioned);
  shoot([&](const Shot& s) {
    EXPECT_EQ(s.at(150, 81), colour(GetSysColor(COLOR_HIGHLIGHT)));
    EXPECT_EQ(s.at(99, 150), 0u) << "the frame's left side";
    EXPECT_EQ(s.at(150, 200), 0u) << "the frame's bottom";
    EXPECT_GT(s.inked(), 20) << "the caption's text";
    EXPECT_EQ(s.at(450, 90), 0x3A6EA5u) << "no strip over a window without a caption";
  });
  // Bringing the other window to the front is the only change before the next shot, so the strip's
  // new colour comes from the loss of the foreground alone.
  SetForegroundWindow(bare);
  shoot([&](const Shot& s) { EXPECT_EQ(s.at(150, 81), colour(GetSysColor(COLOR_BTNSHADOW))); });
  SetWindowTextW(captioned, u"");
  shoot([&](const Shot& s) { EXPECT_EQ(s.inked(), 0); });
  RECT r{};
  // The rectangle is still the one given at creation, 100 + 200 = 300 across and 100 + 100 = 200
  // down. The strip and the frame are not counted in it.
  GetWindowRect(captioned, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.top, 100);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
}

// A modal dialog stays open until EndDialog is called, so this procedure ends it on OK or Cancel
// with the command's id as the result. Other commands are reported as handled but do nothing.
BOOL EndingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) EndDialog(hwnd, LOWORD(wParam));
  return msg == WM_COMMAND;
}

TEST_F(Desktop, DialogsAndMessageBoxesStandInTheMiddleOfTheirOwner) {
  ui::test::App app([] {
    CreateWindowExW(0, u"STATIC", u"Owner", WS_VISIBLE, 200, 100, 600, 400, nullptr, nullptr, nullptr, nullptr);
  });
  const HWND owner = app.read<HWND>([] { return FindWindowW(u"STATIC", u"Owner"); });
  struct Case {
    HWND owner;
    // The owner at 200, 100 measures 600 x 400, so its centre is 200 + 300 = 500 and 100 + 200 =
    // 300. Without an owner the centre is that of the 1280 x 800 screen, 640 and 400.
    int centreX, centreY;
  } cases[] = {{owner, 500, 300}, {nullptr, 640, 400}};
  for (const Case& c : cases) {
    // The message box is still open when run comes back, as the following lines measure it and
    // then answer it. The owner is captured by value so that the call does not lean on the loop's
    // variable.
    app.run([o = c.owner] { MessageBoxW(o, u"Centred?", u"Box", MB_OK); });
    auto top = app.topModal();
    ASSERT_TRUE(top.has_value());
    RECT r{};
    app.run([&] { GetWindowRect(top->hwnd, &r); });
    // One pixel of slack covers a box of odd size, whose middle falls between two pixels and is
    // rounded by the integer division.
    EXPECT_NEAR((r.left + r.right) / 2, c.centreX, 1) << (c.owner ? "owner" : "screen");
    EXPECT_NEAR((r.top + r.bottom) / 2, c.centreY, 1) << (c.owner ? "owner" : "screen");
    app.answer(IDOK, u"Centred?");
  }
  app.run([owner] { DialogBoxParamW(Module().instance(), MAKEINTRESOURCE(kColourDialog), owner, &EndingProc, 0); });
  auto top = app.topModal();
  ASSERT_TRUE(top.has_value());
  RECT r{};
  app.run([&] { GetWindowRect(top->hwnd, &r); });
  EXPECT_EQ(r.right - r.left, 300);  // 200 units
  EXPECT_NEAR((r.left + r.right) / 2, 500, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 300, 1);
  app.answer(IDCANCEL, u"Colours");
}

// --- The dialog keys -------------------------------------------------------------------------

std::vector<std::string> g_keys;  // what the controls heard
// The procedure each control had before Noting took its place, keyed by window. Noting hands every
// message on through it, so the entry has to exist for each control that is subclassed.
std::map<HWND, WNDPROC> g_base;
bool g_wantAll = false;

// Every control of the key dialog notes its focus (and whether Shift was
// down then) and the keys it gets; the one edit 32 may want every key.
LRESULT Noting(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // The id alone tells the controls apart in the log, which works because the ids are unique
  // across the dialog and both pages.
  const int id = GetDlgCtrlID(hwnd);
  if (msg == WM_SETFOCUS)
    g_keys.push_back("focus " + std::to_string(id) + (GetKeyState(VK_SHIFT) < 0 ? " shift" : ""));
  // The modifier keys are left out so that a key pressed with Shift or Ctrl is logged as one
  // entry. A Tab that the dialog handles itself never gets here, and the tests rely on that.
  if (msg == WM_KEYDOWN && wParam != VK_SHIFT && wParam != VK_CONTROL)
    g_keys.push_back("key " + std::to_string(id) + " " + std::to_string(wParam));
  // The flag is added to the edit's own answer instead of replacing it, so whatever else the edit
  // asks for stays in force. It is looked at on each query, so a test can switch it while the
  // dialog is open.
  if (msg == WM_GETDLGCODE && id == 32 && g_wantAll)
    return CallWindowProcW(g_base[hwnd], hwnd, msg, wParam, lParam) | DLGC_WANTALLKEYS;
  return CallWindowProcW(g_base[hwnd], hwnd, msg, wParam, lParam);
}

BOOL PageProc(HWND hwnd, UINT msg, WPARAM, LPARAM) {
  // This procedure serves both pages, and only the middle one has an item 20. Without that check
  // the inner page would create another inner page as it initialises, and so on without end.
  if (msg == WM_INITDIALOG && GetDlgCtrlID(hwnd) == 0 && GetDlgItem(hwnd, 20)) {
    HWND inner = CreateDialogParamW(Module().instance(), MAKEINTRESOURCE(kInnerPage), hwnd, &PageProc, 0);
    // A new child does not stand where the tab order needs it. Placing it after item 21 makes the
    // walk go 20, inner page, 24; only the order changes, as the flags keep its position and size.
    SetWindowPos(inner, GetDlgItem(hwnd, 21), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // after "Hidden"
  }
  return FALSE;
}

// Builds the nested pages, subclasses the controls and logs commands without acting on them. As
// Return and Escape do not end this dialog, it stays open until the fixture's TearDown.
BOOL KeyDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) {
    HWND middle = CreateDialogParamW(Module().instance(), MAKEINTRESOURCE(kMiddlePage), hwnd, &PageProc, 0);
    SetWindowPos(middle, GetDlgItem(hwnd, 10), 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);  // after "One"
    // The enumeration goes down into the pages, so it has to run after they have been created. The
    // pages themselves have the id 0 and are passed over by the test for 10 and above.
    EnumChildWindows(hwnd, [](HWND c, LPARAM) -> BOOL {
      if (GetDlgCtrlID(c) >= 10)
        g_base[c] = reinterpret_cast<WNDPROC>(SetWindowLongW(c, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Noting)));
      return TRUE;
    }, 0);
    // Returning FALSE tells the dialog manager that the focus has been set here, so it does not
    // choose a control itself. The tests count on starting from 10.
    SetFocus(GetDlgItem(hwnd, 10));
    return FALSE;
  }
  if (msg == WM_COMMAND) {
    g_keys.push_back("command " + std::to_string(LOWORD(wParam)));
    return TRUE;
  }
  return FALSE;
}

class DesktopKeys : public Desktop {
 protected:
  void SetUp() override {
    // The screen is chosen first, because UseDesktop fails once a window exists. The logs are
    // emptied before the dialog opens, since its creation already writes to them.
    Desktop::SetUp();
    g_keys.clear();
    g_base.clear();
    g_wantAll = false;
    app = std::make_unique<ui::test::App>();
    app->run([] {
      DialogBoxParamW(Module().instance(), MAKEINTRESOURCE(kTabDialog), nullptr, &KeyDialogProc, 0);
    });
    dialog = app->topModal()->hwnd;
  }
  void TearDown() override {
    // The modal dialog has to end before the App is dropped, and the App has to be gone before the
    // base class destroys the remaining windows and changes the screen.
    app->run([this] { EndDialog(dialog, IDCANCEL); });
    app.reset();
    Desktop::TearDown();
  }
  int Focus() {
    return app->read<int>([] { return GetDlgCtrlID(GetFocus()); });
  }
  // A control of the dialog or of its pages, by id.
  HWND Control(int id) {
    return app->read<HWND>([this, id] {
      // The callback has no captures, so that it can be passed as a plain function pointer. The
      // wanted id and the result travel together through the LPARAM, and the result stays null if
      // no control has that id.
      std::pair<int, HWND> look{id, nullptr};
      EnumChildWindows(dialog, [](HWND c, LPARAM p) -> BOOL {
        auto* l = reinterpret_cast<std::pair<int, HWND>*>(p);
        if (GetDlgCtrlID(c) == l->first) l->second = c;
        return TRUE;
      }, reinterpret_cast<LPARAM>(&look));
      return look.second;
    });
  }
  std::unique_ptr<ui::test::App> app;
  HWND dialog = nullptr;
};

TEST_F(DesktopKeys, TabAndShiftTabWalkIntoPagesInsidePagesSkippingHiddenAndDisabled) {
  ASSERT_EQ(Focus(), 10);
  std::vector<int> forward, backward;
  for (int i = 0; i < 6; ++i) {
    app->key(VK_TAB);
    forward.push_back(Focus());
  }
  // From 10 the walk enters the middle page at 20, goes through 30, 32 and 33 of the inner page,
  // comes out at 24 and ends at 19. The items 21, 23, 31, 34 and 35 are hidden, disabled or not
  // tab stops.
  EXPECT_EQ(forward, (std::vector<int>{20, 30, 32, 33, 24, 19}));
  app->key(VK_TAB);  // round to the first
  EXPECT_EQ(Focus(), 10);
  // Only the backward walk is to be in the log, so the entries of opening the dialog and of the
  // forward walk are dropped.
  g_keys.clear();
  for (int i = 0; i < 6; ++i) {
    app->key(VK_TAB, ui::test::App::kShift);
    backward.push_back(Focus());
  }
  EXPECT_EQ(backward, (std::vector<int>{19, 24, 33, 32, 30, 20}));
  // Shift was down, as the thread's key messages had it, while the focus
  // moved; and no control heard a Tab.
  EXPECT_EQ(g_keys, (std::vector<std::string>{"focus 19 shift", "focus 24 shift", "focus 33 shift",
                                              "focus 32 shift", "focus 30 shift", "focus 20 shift"}));
  // Shift counts as down only while the key press is being handled. If it stayed down, later
  // presses of Tab would walk backwards.
  EXPECT_EQ(app->read<int>([] { return GetKeyState(VK_SHIFT) < 0 ? 1 : 0; }), 0);
  // An edit reached by Tab has its text selected: typing replaces it.
  HWND edit = Control(20);
  app->run([edit] { SetWindowTextW(edit, u"old"); });
  // The text was changed while the focus was already on the edit, so the focus has to leave and
  // come back by Tab for the new text to be selected.
  app->key(VK_TAB, ui::test::App::kShift);
  ASSERT_EQ(Focus(), 10);
  app->key(VK_TAB);
  ASSERT_EQ(Focus(), 20);
  app->type(edit, u"new");
  EXPECT_EQ(app->text(edit), u"new");
}

TEST_F(DesktopKeys, ArrowsMoveThroughTheGroupAndClickItsRadioButtons) {
  HWND a = Control(33);
  app->run([a] { SetFocus(a); });
  app->key(VK_DOWN);
  EXPECT_EQ(Focus(), 34);
  // From 34 the two presses go to 35 and then back to 33, the start of the group, and not on to
  // the next control of the dialog.
  app->key(VK_DOWN);
  app->key(VK_DOWN);  // round the run
  EXPECT_EQ(Focus(), 33);
  app->key(VK_UP);
  EXPECT_EQ(Focus(), 35);
  // The item before 33 in its group is 35, as the search wraps round. So this asks whether the
  // button that got the focus by the arrow is also the checked one, and the next check that 33
  // lost its mark.
  EXPECT_EQ(app->read<int>([a] { return static_cast<int>(SendMessageW(GetNextDlgGroupItem(GetParent(a), a, TRUE), BM_GETCHECK, 0, 0)); }),
            BST_CHECKED);
  EXPECT_EQ(app->read<UINT>([a] { return IsDlgButtonChecked(GetParent(a), 33); }), BST_UNCHECKED);
}

TEST_F(DesktopKeys, AControlWantingAllKeysGetsTabReturnAndEscapeItself) {
  g_wantAll = true;
  HWND edit = Control(32);
  app->run([edit] { SetFocus(edit); });
  // Setting the focus has just logged an entry for 32, which is cleared so that only the three
  // keys are left to compare.
  g_keys.clear();
  for (int k : {VK_TAB, VK_RETURN, VK_ESCAPE}) app->key(k);
  EXPECT_EQ(g_keys, (std::vector<std::string>{"key 32 9", "key 32 13", "key 32 27"}));
  EXPECT_EQ(Focus(), 32);
  EXPECT_EQ(app->text(edit), u"") << "Tab, Return and Escape type nothing";
  ASSERT_TRUE(app->topModal().has_value());
  // Without it the same keys walk and end the dialog's way.
  g_wantAll = false;
  g_keys.clear();
  app->key(VK_TAB);
  EXPECT_EQ(Focus(), 33);
  app->key(VK_RETURN);
  // No button of the dialog is a default one, so Return sends the command IDOK, which is 1.
  // KeyDialogProc logs it and leaves the dialog open.
  EXPECT_EQ(g_keys, (std::vector<std::string>{"focus 33", "command 1"}));
}

// --- Colours ---------------------------------------------------------------------------------

struct Paints {
  // The brushes that ColourProc answers with, one for each kind of question. They are the
  // caller's: the test makes them before the dialog and deletes them after it.
  HBRUSH dlg, btn, stat, edit, list;
};
Paints g_paints{};

// The answer is the brush for the control's background, and the text colour is set on the device
// context that comes in wParam. It returns INT_PTR, unlike the other dialog procedures here,
// because the answer is a handle.
INT_PTR ColourProc(HWND, UINT msg, WPARAM wParam, LPARAM) {
  const auto hdc = reinterpret_cast<HDC>(wParam);
  switch (msg) {
    case WM_CTLCOLORDLG:
      return reinterpret_cast<INT_PTR>(g_paints.dlg);
    case WM_CTLCOLORBTN:
      SetTextColor(hdc, RGB(200, 0, 0));
      return reinterpret_cast<INT_PTR>(g_paints.btn);
    case WM_CTLCOLORSTATIC:
      SetTextColor(hdc, RGB(0, 120, 0));
      return reinterpret_cast<INT_PTR>(g_paints.stat);
    case WM_CTLCOLOREDIT:
      SetTextColor(hdc, RGB(120, 0, 120));
      return reinterpret_cast<INT_PTR>(g_paints.edit);
    case WM_CTLCOLORLISTBOX:
      SetTextColor(hdc, RGB(0, 0, 200));
      return reinterpret_cast<INT_PTR>(g_paints.list);
    default:
      return FALSE;
  }
}

TEST_F(Desktop, EachControlKindTakesTheColoursItsParentAnswers) {
  // The brushes have to be in place before the dialog is created, because it may ask for its
  // colours as soon as it is shown. Each background differs from the others, so a control that
  // asks the wrong question is caught.
  g_paints = {CreateSolidBrush(RGB(0, 0, 160)), CreateSolidBrush(RGB(200, 220, 255)),
              CreateSolidBrush(RGB(255, 255, 200)), CreateSolidBrush(RGB(220, 255, 220)),
              CreateSolidBrush(RGB(255, 230, 230))};
  HWND d = CreateDialogParamW(Module().instance(), MAKEINTRESOURCE(kColourDialog), nullptr, &ColourProc, 0);
  ASSERT_NE(d, nullptr);
  // The drop-down list open: its list asks the dialog with
  // WM_CTLCOLORLISTBOX.
  HWND combo = GetDlgItem(d, 47);
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row one"));
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Row two"));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  // Each control's ground at a point clear of its text and frame, and the
  // ink its text is drawn in.
  struct Case {
    int id;  // 0: the dialog itself
    // Points are in pixels from the control's own top left corner. For the dialog, 290, 150 lies
    // near the lower right of its 300 pixel wide area, clear of the controls.
    POINT ground;
    COLORREF back;
    COLORREF ink;
  } cases[] = {
      {0, {290, 150}, RGB(0, 0, 160), 0},
      {40, {3, 3}, RGB(200, 220, 255), RGB(200, 0, 0)},      // push button: WM_CTLCOLORBTN
      {41, {85, 6}, RGB(255, 255, 200), RGB(0, 120, 0)},     // check box: WM_CTLCOLORSTATIC
      {42, {85, 6}, RGB(255, 255, 200), RGB(0, 120, 0)},     // static
      {43, {85, 8}, RGB(220, 255, 220), RGB(120, 0, 120)},   // edit: WM_CTLCOLOREDIT
      {44, {85, 8}, RGB(255, 255, 200), RGB(0, 120, 0)},     // read-only edit: WM_CTLCOLORSTATIC
      {45, {120, 40}, RGB(255, 255, 200), RGB(0, 120, 0)},   // group box
  };
  for (const Case& c : cases) {
    HWND w = c.id ? GetDlgItem(d, c.id) : d;
    HDC dc = GetDC(w);
    EXPECT_EQ(GetPixel(dc, c.ground.x, c.ground.y), c.back) << c.id;
    // The dialog's own case has the ink 0, which means that there is no text to look for.
    if (c.ink) {
      RECT r{};
      GetClientRect(w, &r);
      int inked = 0;
      for (int y = 0; y < r.bottom; ++y)
        for (int x = 0; x < r.right; ++x) inked += GetPixel(dc, x, y) == c.ink ? 1 : 0;
      // Counting pixels of exactly the ink colour shows that the text was drawn with it, without
      // depending on the shapes of the letters.
      EXPECT_GT(inked, 3) << c.id;
    }
    ReleaseDC(w, dc);
  }
  // The open list: the dialog's brush and ink.
  HWND list = nullptr;
  // The open list has no id known to the test, so it is found by its class name among the dialog's
  // descendants.
  EnumChildWindows(
      d,
      [](HWND child, LPARAM out) {
        char16_t name[32] = {};
        GetClassNameW(child, name, 32);
        if (std::u16string(name) == u"ComboLBox") *reinterpret_cast<HWND*>(out) = child;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&list));
  ASSERT_NE(list, nullptr);
  {
    HDC dc = GetDC(list);
    RECT r{};
    GetClientRect(list, &r);
    EXPECT_EQ(GetPixel(dc, r.right - 3, r.bottom - 2), RGB(255, 230, 230));
    int inked = 0;
    for (int y = 0; y < r.bottom; ++y)
      for (int x = 0; x < r.right; ++x) inked += GetPixel(dc, x, y) == RGB(0, 0, 200) ? 1 : 0;
    EXPECT_GT(inked, 3);  // the row that is not selected
    ReleaseDC(list, dc);
  }
  // A sunken static two pixels high is a sunken line: shadow over light.
  {
    HWND line = GetDlgItem(d, 46);
    RECT r{};
    GetClientRect(line, &r);
    // The static is one unit high, and 1 * 13 / 8 = 1.6 is rounded to 2 pixels. The two pixel
    // checks below need exactly that height.
    ASSERT_EQ(r.bottom, 2);
    HDC dc = GetDC(line);
    EXPECT_EQ(GetPixel(dc, r.right / 2, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(GetPixel(dc, r.right / 2, 1), RGB(255, 255, 255));
    ReleaseDC(line, dc);
  }
  // The dialog goes first, as it would ask ColourProc for brushes that no longer exist if it
  // painted after they were deleted.
  DestroyWindow(d);
  for (HBRUSH b : {g_paints.dlg, g_paints.btn, g_paints.stat, g_paints.edit, g_paints.list}) DeleteObject(b);
}

// --- The mouse and cursors -------------------------------------------------------------------

std::vector<std::string> g_mouse;

LRESULT MouseProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Both children log as "child", because only a window with an id counts as one. Which child was
  // meant has to be told from the coordinates or the order of the entries.
  const std::string who = GetDlgCtrlID(hwnd) ? "child" : "top";
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
      g_mouse.push_back(who + " " + std::to_string(msg) + " " + std::to_string(wParam) + " " +
                        std::to_string(GET_X_LPARAM(lParam)) + "," + std::to_string(GET_Y_LPARAM(lParam)));
      return 0;
    case WM_MOUSEWHEEL:
      g_mouse.push_back(who + " wheel " + std::to_string(GET_WHEEL_DELTA_WPARAM(wParam)) + " " +
                        std::to_string(GET_KEYSTATE_WPARAM(wParam)));
      if (who == "child") return DefWindowProcW(hwnd, msg, wParam, lParam);  // on to the parent
      return 0;
    case WM_CAPTURECHANGED:
      g_mouse.push_back(who + " capture lost");
      return 0;
    case WM_SETCURSOR:
      g_mouse.push_back(who + " setcursor");
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

class DesktopMouse : public Desktop {
 protected:
  void SetUp() override {
    Desktop::SetUp();
    // With a clock moved by hand, two presses in a row are no time apart, and a test decides
    // itself when the time for a double click has run out.
    platform::base::SetClock(&clock);
    g_mouse.clear();
    // The two classes share a procedure and differ only in CS_DBLCLKS, so a difference in what the
    // children hear can only come from that style.
    for (auto [name, style] : {std::pair{u"MouseSingle", 0u}, std::pair{u"MouseDouble", CS_DBLCLKS}}) {
      WNDCLASSW wc{};
      wc.style = style;
      wc.lpfnWndProc = &MouseProc;
      wc.lpszClassName = name;
      RegisterClassW(&wc);
    }
    top = CreateWindowExW(0, u"MouseSingle", u"t", WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    single = CreateWindowExW(0, u"MouseSingle", u"", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, top,
                             reinterpret_cast<HMENU>(1), nullptr, nullptr);
    twice = CreateWindowExW(0, u"MouseDouble", u"", WS_CHILD | WS_VISIBLE, 100, 10, 50, 50, top,
                            reinterpret_cast<HMENU>(2), nullptr, nullptr);
    // Showing the windows may leave messages in the queue. They are handled and the log is
    // emptied, so each test begins with an empty one.
    Pump();
    g_mouse.clear();
  }
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  static void Press(Screen::Button b, int x, int y, WPARAM keys) {
    Screen::MouseButton(b, true, x, y, keys);
    Screen::MouseButton(b, false, x, y, keys);
    Pump();
  }
  void TearDown() override {
    Desktop::TearDown();
    // The clock is a member of the fixture and dies with it, so it must be taken out again. This
    // comes last, after the windows are gone.
    platform::base::SetClock(nullptr);
  }
  platform::base::ManualClock clock{0};
  HWND top = nullptr, single = nullptr, twice = nullptr;
};

TEST_F(DesktopMouse, ButtonsDoubleClicksAndTheWheel) {
  using B = Screen::Button;
  // The pointer is given in screen coordinates. The first child starts at 110, 110, so 120, 120 is
  // its 10, 10; the second starts at 200, 110, so 215, 115 is its 15, 5.
  Press(B::Right, 120, 120, MK_SHIFT);
  Press(B::Left, 215, 115, MK_CONTROL);
  Press(B::Left, 215, 115, 0);  // a double click where the class asks for them
  clock.advance(600);
  Press(B::Left, 215, 115, 0);  // too late for one
  Press(B::Left, 120, 120, 0);
  Press(B::Left, 120, 120, 0);  // no double clicks for this class
  // Each press is first told to the window under the pointer as
  // WM_SETCURSOR, which DefWindowProc asks the parent about.
  const std::string cursor = "child setcursor|top setcursor|";
  std::string heard;
  for (const auto& s : g_mouse) heard += s + "|";
  // The numbers are the message, the keys and the client position. 513 to 515 are left down, up
  // and double click, 516 and 517 right down and up. The keys of a press include the button
  // itself: right 2 with Shift 4 gives 6, left 1 with Ctrl 8 gives 9, and the release keeps only 4
  // or 8.
  EXPECT_EQ(heard, cursor + "child 516 6 10,10|child 517 4 10,10|" +  // right: MK_RBUTTON with Shift, then Shift
                       cursor + "child 513 9 15,5|child 514 8 15,5|" +  // left with Ctrl
                       cursor + "child 515 1 15,5|child 514 0 15,5|" +  // the second press: a double click
                       cursor + "child 513 1 15,5|child 514 0 15,5|" +  // 600 ms on: a press again
                       cursor + "child 513 1 10,10|child 514 0 10,10|" +
                       cursor + "child 513 1 10,10|child 514 0 10,10|");  // a class without double clicks
  g_mouse.clear();
  Screen::Wheel(120, 120, -WHEEL_DELTA, MK_CONTROL);
  Pump();
  // The child hands the wheel to DefWindowProcW, which passes it to the parent with the same
  // distance and keys, so one turn is logged twice.
  EXPECT_EQ(g_mouse, (std::vector<std::string>{"child wheel -120 8", "top wheel -120 8"}));
}

TEST_F(DesktopMouse, TheWindowLosingTheCaptureIsToldAndADisabledOneLetsItGo) {
  SetCapture(single);
  SetCapture(twice);
  // The messages arrive inside the calls, so no pumping is needed. The first entry is from the
  // first child, the second one further down from the other child.
  EXPECT_EQ(g_mouse, std::vector<std::string>{"child capture lost"});
  ASSERT_EQ(GetCapture(), twice);
  EnableWindow(twice, FALSE);  // WM_CANCELMODE: DefWindowProc lets the capture go
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(g_mouse, (std::vector<std::string>{"child capture lost", "child capture lost"}));
}

TEST_F(DesktopMouse, CursorsSetCursorAndTheWindowUnderThePointer) {
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, MAKEINTRESOURCEA(32514));
  ASSERT_NE(arrow, nullptr);
  ASSERT_NE(wait, nullptr);
  // Comparing handles, here and with GetCursor, only works because a system cursor loaded twice
  // gives the same handle.
  EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), arrow) << "one handle for every load";
  EXPECT_EQ(LoadCursorW(nullptr, MAKEINTRESOURCE(1)), nullptr);
  // A module's cursor carries its picture and hot spot ("7-3x5-hand.png").
  HCURSOR hand = LoadCursorW(Module().instance(), MAKEINTRESOURCE(7));
  ASSERT_NE(hand, nullptr);
  // For a module's cursor the system field is 0 and the picture has one argb entry for each pixel.
  // For a system cursor the field holds the id it was loaded with.
  platform::ui::CursorShape shape;
  ASSERT_TRUE(platform::ui::CursorShapeOf(hand, &shape));
  EXPECT_EQ(shape.system, 0);
  EXPECT_EQ(std::pair(shape.hotX, shape.hotY), std::pair(3, 5));
  EXPECT_EQ(static_cast<int>(shape.argb.size()), shape.width * shape.height);
  ASSERT_TRUE(platform::ui::CursorShapeOf(wait, &shape));
  EXPECT_EQ(shape.system, 32514);

  // SetCursor returns the cursor it replaces, so starting from none makes the next two results
  // known: null, then the wait cursor.
  SetCursor(nullptr);
  EXPECT_EQ(SetCursor(wait), nullptr);
  EXPECT_EQ(SetCursor(hand), wait);
  EXPECT_EQ(GetCursor(), hand);
  // Moving over a window of a class without a cursor: WM_SETCURSOR to it,
  // DefWindowProc asks the parent first, then puts up the arrow.
  Screen::MouseMove(130, 130, 0);
  Pump();
  EXPECT_EQ(g_mouse, (std::vector<std::string>{"child setcursor", "top setcursor"}));
  EXPECT_EQ(GetCursor(), arrow);
  POINT p{};
  ASSERT_TRUE(GetCursorPos(&p));
  EXPECT_EQ(std::pair(p.x, p.y), std::pair(130, 130));
}

// --- 8-bit forms and small calls -----------------------------------------------------------

TEST_F(Desktop, EightBitCallsWidenAndNarrowByte) {
  HWND top = CreateWindowExA(0, "STATIC", "Caf\xe9", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  char16_t wide[16] = {};
  GetWindowTextW(top, wide, 16);
  EXPECT_EQ(std::u16string(wide), u"Caf\u00e9");
  // Narrowing keeps the low byte of each character, so U+0141 comes out as 0x41.
  SetWindowTextW(top, u"\u0141ad");
  char narrow[16] = {};
  EXPECT_EQ(GetWindowTextA(top, narrow, 16), 3);
  // The literal is split because a hex escape takes in as many hex digits as follow, and the "ad"
  // after it would be read as part of the number.
  EXPECT_EQ(std::string(narrow), "\x41" "ad");
  // A buffer of 3 holds two characters and the closing zero, so the text is cut and the result is
  // 2.
  EXPECT_EQ(GetWindowTextA(top, narrow, 3), 2);
  EXPECT_EQ(std::string(narrow), "\x41" "a");

  HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, 4, 4, 120,
                               100, top, reinterpret_cast<HMENU>(9), nullptr, nullptr);
  for (const char* t : {"Zoom 12", "Area", "zoom 10"}) SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // The searches match the start of an entry, whatever its case, and begin after the given index,
  // with -1 for the very beginning. The exact form needs the whole entry to match.
  struct Find {
    UINT msg;
    int start;
    const char* text;
    LRESULT want;
  } finds[] = {
      {CB_FINDSTRING, -1, "ZOOM", 1},        // sorted: Area, zoom 10, Zoom 12
      {CB_FINDSTRING, 1, "zoom", 2},         // after the start
      {CB_FINDSTRING, 2, "zoom", 1},         // wrapping round
      {CB_FINDSTRINGEXACT, -1, "zoom 12", 2},
      {CB_FINDSTRING, -1, "x", CB_ERR},
      {CB_SELECTSTRING, -1, "ar", 0},
  };
  for (const Find& f : finds)
    EXPECT_EQ(SendMessageA(combo, f.msg, static_cast<WPARAM>(f.start), reinterpret_cast<LPARAM>(f.text)), f.want)
        << f.text;
  // Of the searches only CB_SELECTSTRING also selects what it finds, which was entry 0 for "ar".
  // It stands last in the table, so its choice is the one left here.
  EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
  char entry[16] = {};
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 2, reinterpret_cast<LPARAM>(entry)), 7);
  EXPECT_EQ(std::string(entry), "Zoom 12");
  // There are three entries, so index 5 is out of range and gives the error value instead of a
  // length.
  EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(entry)), CB_ERR);
  EXPECT_EQ(SendDlgItemMessageA(top, 9, CB_GETCOUNT, 0, 0), 3);

  // Enumeration runs parents before children, top of the z-order first;
  // points map between windows through the screen.
  HWND other = CreateWindowExW(0, u"STATIC", u"", WS_CHILD | WS_VISIBLE, 50, 60, 10, 10, top,
                               reinterpret_cast<HMENU>(8), nullptr, nullptr);
  std::vector<int> seen;
  EnumChildWindows(top, [](HWND c, LPARAM out) -> BOOL {
    reinterpret_cast<std::vector<int>*>(out)->push_back(GetDlgCtrlID(c));
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<int>{9, 8}));
  EXPECT_TRUE(IsChild(top, other));
  EXPECT_FALSE(IsChild(other, top));
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(other, combo, pts, 2);
  // The point 5, 5 in a window at 50, 60 is 55, 65 in the parent. Seen from the combo box at 4, 4
  // it is 55 - 4 = 51 and 65 - 4 = 61.
  EXPECT_EQ(std::pair(pts[1].x, pts[1].y), std::pair(51, 61));
}

TEST_F(Desktop, EditSelectionsAndTheDeleteKey) {
  HWND top = CreateWindowExW(0, u"STATIC", u"", WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  HWND e = CreateWindowExW(0, u"EDIT", u"Exported Map", WS_CHILD | WS_VISIBLE, 4, 4, 120, 20, top, nullptr, nullptr,
                           nullptr);
  DWORD s = 0, t = 0;
  struct Case {
    int start, end;
    // VK_DELETE has the same value as the character '.', so a case that types a full stop would be
    // sent as the Delete key instead.
    WPARAM action;  // a character, or VK_DELETE as a key
    const char16_t* after;
  } cases[] = {
      {0, -1, u'X', u"X"},            // all of it, replaced by what is typed
      {0, 0, u'y', u"Xy"},            // no selection: typed at the end
      {0, 1, VK_DELETE, u"y"},        // Delete takes the selection away
      {-1, 0, VK_DELETE, u"y"},       // nothing selected: nothing to delete
      {0, -1, u'\b', u""},            // Backspace too
  };
  // The cases share one edit and each starts from the text the one before it left, so their order
  // matters: "Exported Map", "X", "Xy", "y", "y" and then empty.
  for (const Case& c : cases) {
    SendMessageW(e, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    if (c.action == VK_DELETE) {
      SendMessageW(e, WM_KEYDOWN, VK_DELETE, 0);
    } else {
      SendMessageW(e, WM_CHAR, c.action, 0);
    }
    char16_t text[32] = {};
    GetWindowTextW(e, text, 32);
    EXPECT_EQ(std::u16string(text), c.after) << c.start << " " << c.end;
  }
  SetWindowTextW(e, u"abc");
  // The end 9 lies past the three characters of "abc" and is brought back to 3.
  SendMessageW(e, EM_SETSEL, 1, 9);
  SendMessageW(e, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&t));
  EXPECT_EQ(std::pair(s, t), std::pair(1u, 3u));
}

TEST_F(Desktop, AMultiLineEditWithAStripScrollsItsLines) {
  HWND top = CreateWindowExW(0, u"STATIC", u"", WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  HWND e = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | WS_VSCROLL, 4, 4,
                           160, 40, top, nullptr, nullptr, nullptr);
  std::u16string text;
  // The lines run from "Line b" to "Line m", as i starts at 1. Each ends in a line break, so an
  // empty thirteenth line follows the twelve.
  for (int i = 1; i <= 12; ++i) text += u"Line " + std::u16string(1, static_cast<char16_t>(u'a' + i)) + u"\r\n";
  SetWindowTextW(e, text.c_str());
  EXPECT_EQ(SendMessageW(e, EM_GETLINECOUNT, 0, 0), 13);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
  SendMessageW(e, EM_LINESCROLL, 0, 4);
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 4);
  SendMessageW(e, EM_LINESCROLL, 0, 100);  // no further than the last page
  const LRESULT last = SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0);
  // The exact last position depends on how many lines fit into 40 pixels, so only its range is
  // checked, and the wheel is then measured from the position actually found.
  EXPECT_GT(last, 8);
  EXPECT_LT(last, 13);
  SendMessageW(e, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);  // three lines back
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), last - 3);
  // The new text is shorter than the old scroll position, so the edit has to go back to its first
  // line.
  SetWindowTextW(e, u"short");
  EXPECT_EQ(SendMessageW(e, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
}

TEST_F(Desktop, RedrawWindowPaintsAtOnceWhenAsked) {
  // The window procedure is a lambda without captures, so the counter has to be static for it to
  // reach. It is set to 0 by hand because a static keeps its value if the test is run again.
  static int paints = 0;
  paints = 0;
  WNDCLASSW wc{};
  wc.lpfnWndProc = [](HWND h, UINT msg, WPARAM w, LPARAM l) -> LRESULT {
    if (msg == WM_PAINT) ++paints;
    // DefWindowProcW marks the window as painted. If the paint message were swallowed here
    // instead, the window would stay invalid and the loop that empties the queue would not end.
    return DefWindowProcW(h, msg, w, l);
  };
  wc.lpszClassName = u"CountingPaints";
  RegisterClassW(&wc);
  HWND top = CreateWindowExW(0, u"CountingPaints", u"", WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExW(0, u"CountingPaints", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(child, nullptr);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  // The first paints of the two windows have been handled by the pump, so from here on only
  // RedrawWindow can add to the count.
  paints = 0;
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  EXPECT_EQ(paints, 0) << "invalidated only";
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_EQ(paints, 2) << "the window and its child, at once";
  // Painting at once has used up the invalid areas, including the one left by the first call, so
  // no paint message is waiting.
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

}  // namespace
