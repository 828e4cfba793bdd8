// The standard controls: which user action or message sends which
// notification to the parent, and which send none.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "testing/image.h"
#include "testing/tempdir.h"

namespace {

std::vector<std::string> g_sent;
bool g_inkBlack = false;  // the parent answers WM_CTLCOLORSTATIC with black ink

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    g_sent.push_back("drawitem " + std::to_string(d->CtlID) + " " + std::to_string(d->itemState));
    HBRUSH b = CreateSolidBrush((d->itemState & ODS_SELECTED) ? RGB(200, 0, 0) : RGB(0, 160, 0));
    FillRect(d->hDC, &d->rcItem, b);
    DeleteObject(b);
    return TRUE;
  }
  if (msg == WM_CTLCOLORSTATIC && g_inkBlack) {
    SetTextColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 0));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
  if (msg == WM_COMMAND) {
    g_sent.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
  } else if (msg == WM_VSCROLL || msg == WM_HSCROLL) {
    g_sent.push_back(std::string(msg == WM_VSCROLL ? "v" : "h") + "scroll " + std::to_string(LOWORD(wParam)));
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class Controls : public ::testing::Test {
 protected:
  void SetUp() override {
    g_sent.clear();
    platform::base::SetClock(&clock);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"NotifiedParent";
    RegisterClassW(&wc);
    parent = CreateWindowExW(0, u"NotifiedParent", u"p", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                             nullptr);
  }
  void TearDown() override {
    for (HWND h : platform::ui::Screen::ZOrder()) DestroyWindow(h);
    Pump();
    platform::base::SetClock(nullptr);
  }
  HWND Child(const char16_t* cls, DWORD style, int x, int y, int w, int h, int id, const char16_t* text = u"") {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
  }
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  // A tap at client coordinates of the parent (the parent sits at 0, 26).
  void Tap(int x, int y) {
    platform::ui::Screen::TapDown(x, y + 26);
    Pump();
    platform::ui::Screen::TapUp(x, y + 26);
    Pump();
  }
  platform::base::ManualClock clock{0};
  HWND parent = nullptr;
};

TEST_F(Controls, ScrollBarTapsAndMessages) {
  HWND v = Child(u"SCROLLBAR", SBS_VERT, 200, 0, 16, 100, 7);
  HWND h = Child(u"SCROLLBAR", SBS_HORZ, 0, 200, 100, 16, 8);
  ASSERT_NE(v, nullptr);
  ASSERT_NE(h, nullptr);
  SendMessageW(v, SBM_SETRANGE, 0, 10);
  SendMessageW(h, SBM_SETRANGE, 0, 10);
  EXPECT_EQ(SendMessageW(v, SBM_SETPOS, 20, TRUE), 0);  // clamped to the range
  EXPECT_EQ(SendMessageW(v, SBM_GETPOS, 0, 0), 10);
  SendMessageW(v, SBM_SETPOS, 0, TRUE);
  EXPECT_TRUE(g_sent.empty()) << "setting range and position tells nobody";
  // The thumb of a bar at 0 sits just under the first arrow (16..32).
  struct Case {
    int x, y;
    const char* want;
  } cases[] = {
      {208, 5, "vscroll 0"},   // up arrow: line up
      {208, 95, "vscroll 1"},  // down arrow: line down
      {208, 60, "vscroll 3"},  // below the thumb: page down
      {208, 20, "vscroll 5"},  // the thumb: track, then position
      {5, 208, "hscroll 0"},   {95, 208, "hscroll 1"}, {60, 208, "hscroll 3"},
  };
  for (const Case& c : cases) {
    g_sent.clear();
    Tap(c.x, c.y);
    ASSERT_FALSE(g_sent.empty()) << c.want;
    EXPECT_EQ(g_sent.front(), c.want);
    EXPECT_EQ(g_sent.back(), std::string(c.want).substr(0, 7) + " 8") << "ends with end-scroll";
  }
  SendMessageW(v, SBM_SETPOS, 10, TRUE);
  g_sent.clear();
  Tap(208, 30);
  EXPECT_EQ(g_sent.front(), "vscroll 2") << "above the thumb: page up";
  EnableWindow(v, FALSE);
  g_sent.clear();
  Tap(208, 5);
  EXPECT_TRUE(g_sent.empty()) << "a disabled bar takes no taps";
}

TEST_F(Controls, EditTypingNotifiesAndSettingDoesNot) {
  HWND e = Child(u"EDIT", ES_LEFT, 10, 10, 100, 20, 5);
  HWND ro = Child(u"EDIT", ES_READONLY | ES_CENTER, 10, 40, 100, 20, 6, u"fixed");
  ASSERT_NE(e, nullptr);
  SetWindowTextW(e, u"ab");
  EXPECT_TRUE(g_sent.empty());
  SendMessageW(e, EM_LIMITTEXT, 3, 0);
  for (char16_t c : std::u16string(u"cd")) SendMessageW(e, WM_CHAR, c, 0);
  char16_t buf[16];
  GetWindowTextW(e, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"abc") << "the limit stops the fourth character";
  EXPECT_EQ(g_sent, std::vector<std::string>{"command 5 768"});
  g_sent.clear();
  SendMessageW(e, WM_CHAR, u'\b', 0);
  SendMessageW(e, WM_CHAR, u'\r', 0);  // control characters type nothing
  GetWindowTextW(e, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"ab");
  EXPECT_EQ(g_sent, std::vector<std::string>{"command 5 768"});
  g_sent.clear();
  SendMessageW(ro, WM_CHAR, u'x', 0);
  GetWindowTextW(ro, buf, 16);
  EXPECT_EQ(std::u16string(buf), u"fixed");
  EXPECT_TRUE(g_sent.empty()) << "a read-only edit takes no typing";
  Tap(20, 15);
  EXPECT_EQ(GetFocus(), e) << "a tap focuses the edit";
}

// In a multi-line edit the caret stands after the last character on the
// last line, one line high: below that line the box stays empty.
TEST_F(Controls, AMultiLineEditsCaretIsOneLineHighOnItsLastLine) {
  HWND e = Child(u"EDIT", ES_MULTILINE, 10, 10, 150, 60, 7);
  SetFocus(e);
  HDC measure = GetDC(e);
  TEXTMETRICW tm{};
  GetTextMetricsW(measure, &tm);
  ReleaseDC(e, measure);
  const int line = tm.tmHeight;
  struct Case {
    const char16_t* text;
    int lines;
  };
  for (const Case& c : {Case{u"", 1}, Case{u"near fountain", 1}, Case{u"one\r\ntwo", 2}}) {
    SetWindowTextW(e, c.text);
    InvalidateRect(e, nullptr, TRUE);
    Pump();
    HDC dc = GetDC(e);
    int below = 0, caret = 0;
    for (int y = 1 + c.lines * line + 1; y < 58; ++y)
      for (int x = 2; x < 148; ++x)
        if (GetRValue(GetPixel(dc, x, y)) < 100) ++below;
    // The caret of an empty text stands at the left of the first line.
    if (!*c.text)
      for (int y = 2; y < 1 + line; ++y) caret += GetRValue(GetPixel(dc, 2, y)) < 100 ? 1 : 0;
    ReleaseDC(e, dc);
    EXPECT_EQ(below, 0) << c.lines;
    if (!*c.text) {
      EXPECT_GT(caret, line / 2);
    }
  }
}

TEST_F(Controls, ComboBoxMessagesAndChoosing) {
  HWND c = Child(u"COMBOBOX", CBS_DROPDOWNLIST, 20, 20, 100, 60, 9);
  ASSERT_NE(c, nullptr);
  RECT r;
  GetClientRect(c, &r);
  EXPECT_EQ(r.bottom, 20) << "closed, the box is one line high";
  SendMessageW(c, WM_SETREDRAW, FALSE, 0);
  for (const char16_t* t : {u"North", u"East", u"west"}) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(SendMessageW(c, CB_INSERTSTRING, 1, reinterpret_cast<LPARAM>(u"NorthEast")), 1);
  SendMessageW(c, WM_SETREDRAW, TRUE, 0);
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageW(c, CB_SETCURSEL, 9, 0), CB_ERR);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), -1) << "an index out of range clears the selection";
  SendMessageW(c, CB_SETCURSEL, 3, 0);
  EXPECT_EQ(SendMessageW(c, CB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2) << "the selection follows its entry";
  char16_t buf[32];
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 0, 0), 9);
  SendMessageW(c, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buf));
  EXPECT_EQ(std::u16string(buf), u"NorthEast");
  SendMessageW(c, CB_SETITEMDATA, 1, 77);
  EXPECT_EQ(SendMessageW(c, CB_GETITEMDATA, 1, 0), 77);
  EXPECT_EQ(SendMessageW(c, CB_GETLBTEXTLEN, 5, 0), CB_ERR);
  // Whole text, any case, searching after the start and wrapping.
  struct Find {
    WPARAM start;
    const char16_t* text;
    LRESULT want;
  } finds[] = {
      {static_cast<WPARAM>(-1), u"WEST", 2}, {2, u"west", 2}, {0, u"northeast", 0},
      {static_cast<WPARAM>(-1), u"Wes", CB_ERR}, {1, u"east", 1},
  };
  for (const Find& f : finds) {
    EXPECT_EQ(SendMessageW(c, CB_FINDSTRINGEXACT, f.start, reinterpret_cast<LPARAM>(f.text)), f.want);
  }
  EXPECT_TRUE(g_sent.empty()) << "messages from the program tell nothing";
  // A tap opens the list below the box; a tap on a row chooses it.
  Tap(50, 30);
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE);
  EXPECT_TRUE(g_sent.empty()) << "opening tells nothing";
  // Two rows show, scrolled so that the selection (entry 2) is the last.
  Tap(50, 40 + 1 + 8);  // the first row shown: entry 1
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(g_sent, std::vector<std::string>{"command 9 1"});
  SendMessageW(c, CB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(c, CB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), -1);
  EnableWindow(c, FALSE);
  Tap(50, 30);
  EXPECT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), FALSE) << "a disabled box does not open";
}

TEST_F(Controls, ALongComboListScrollsByItsStrip) {
  HWND c = Child(u"COMBOBOX", CBS_DROPDOWNLIST, 20, 20, 100, 60, 9);
  for (int i = 0; i < 9; ++i) {
    std::u16string t = u"item ";
    t.push_back(static_cast<char16_t>(u'0' + i));
    SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.c_str()));
  }
  Tap(50, 30);  // the list: 40 high below the box, two rows
  Tap(115, 40 + 35);  // the strip's lower half: one row down
  Tap(115, 40 + 35);
  Tap(50, 40 + 1 + 8);  // the first row shown is now entry 2
  EXPECT_EQ(SendMessageW(c, CB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(g_sent, std::vector<std::string>{"command 9 1"});
}

// A list that does not fit below its box near the bottom of the parent
// (268 high) never covers the box: fewer rows below it while a few fit,
// else above it.
TEST_F(Controls, AComboListNearTheBottomLeavesItsBoxFree) {
  struct Case {
    int y;
    bool above;
  };
  for (const Case& k : {Case{20, false}, Case{150, false}, Case{236, true}}) {
    HWND c = Child(u"COMBOBOX", CBS_DROPDOWNLIST, 20, k.y, 100, 200, 10);
    for (int i = 0; i < 20; ++i) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"entry"));
    Tap(50, k.y + 10);
    ASSERT_EQ(SendMessageW(c, CB_GETDROPPEDSTATE, 0, 0), TRUE) << k.y;
    HWND list = GetWindow(parent, GW_CHILD);  // the open list is raised to the top
    RECT box{}, drop{};
    GetWindowRect(c, &box);
    GetWindowRect(list, &drop);
    EXPECT_NE(list, c) << k.y;
    if (k.above) {
      EXPECT_LE(drop.bottom, box.top) << k.y;
      EXPECT_GE(drop.top, 26) << k.y;
    } else {
      EXPECT_GE(drop.top, box.bottom) << k.y;
      EXPECT_LE(drop.bottom, 26 + 268) << k.y;
    }
    EXPECT_GE(drop.bottom - drop.top, 4 * 16 + 2) << k.y;
    SendMessageW(c, CB_SHOWDROPDOWN, FALSE, 0);
    DestroyWindow(c);
    Pump();
  }
}

TEST_F(Controls, ButtonKindsClickAndCheck) {
  // Pen down and up inside each button; what the parent hears and the
  // check state after.
  struct Case {
    DWORD style;
    UINT startCheck;
    const char* sent;  // empty: nothing
    UINT check;
  } cases[] = {
      {BS_PUSHBUTTON, 0, "command 30 0", 0},   {BS_DEFPUSHBUTTON, 0, "command 30 0", 0},
      {BS_CHECKBOX, 0, "command 30 0", 0},     {BS_AUTOCHECKBOX, 0, "command 30 0", 1},
      {BS_AUTOCHECKBOX, 1, "command 30 0", 0}, {BS_RADIOBUTTON, 0, "command 30 0", 0},
      {BS_AUTORADIOBUTTON, 0, "command 30 0", 1}, {BS_AUTORADIOBUTTON, 1, "command 30 0", 1},
      {BS_GROUPBOX, 0, "", 0},
  };
  for (const Case& c : cases) {
    HWND b = Child(u"BUTTON", c.style, 10, 10, 80, 20, 30, u"B");
    SendMessageW(b, BM_SETCHECK, c.startCheck, 0);
    g_sent.clear();
    Tap(20, 20);
    EXPECT_EQ(g_sent.empty() ? "" : g_sent.back(), std::string(c.sent)) << "style " << c.style;
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), static_cast<LRESULT>(c.check)) << "style " << c.style;
    DestroyWindow(b);
  }
  // A disabled button takes no tap; a press that leaves the button clicks nothing.
  HWND b = Child(u"BUTTON", BS_AUTOCHECKBOX, 10, 10, 80, 20, 31, u"B");
  EnableWindow(b, FALSE);
  g_sent.clear();
  Tap(20, 20);
  EXPECT_TRUE(g_sent.empty());
  EnableWindow(b, TRUE);
  platform::ui::Screen::TapDown(20, 46);
  Pump();
  platform::ui::Screen::TapMove(20, 120);
  Pump();
  platform::ui::Screen::TapUp(20, 120);
  Pump();
  EXPECT_TRUE(g_sent.empty());
  EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), 0);
}

TEST_F(Controls, AnAutoRadioClearsItsGroupOnly) {
  HWND a = Child(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 10, 10, 80, 16, 40, u"a");
  HWND b = Child(u"BUTTON", BS_AUTORADIOBUTTON, 10, 30, 80, 16, 41, u"b");
  HWND c = Child(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 10, 50, 80, 16, 42, u"c");
  HWND d = Child(u"BUTTON", BS_AUTORADIOBUTTON, 10, 70, 80, 16, 43, u"d");
  CheckRadioButton(parent, 40, 41, 40);
  CheckDlgButton(parent, 42, BST_CHECKED);
  g_sent.clear();
  Tap(20, 38);  // b
  EXPECT_EQ(IsDlgButtonChecked(parent, 40), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 41), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 42), BST_CHECKED) << "another group";
  Tap(20, 78);  // d
  EXPECT_EQ(IsDlgButtonChecked(parent, 42), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(parent, 41), BST_CHECKED);
  EXPECT_EQ(g_sent, (std::vector<std::string>{"command 41 0", "command 43 0"}));
  (void)a; (void)b; (void)c; (void)d;
}

TEST_F(Controls, OwnerDrawnButtonsAskTheParentPressedOrNot) {
  Child(u"BUTTON", BS_OWNERDRAW, 10, 10, 40, 20, 50);
  Pump();
  ASSERT_FALSE(g_sent.empty());
  EXPECT_EQ(g_sent.back(), "drawitem 50 0");
  platform::ui::Screen::TapDown(20, 46);
  Pump();
  EXPECT_EQ(g_sent.back(), "drawitem 50 1") << "pressed while the pen is on it";
  platform::ui::Screen::TapUp(20, 46);
  Pump();
  EXPECT_EQ(g_sent.back(), "drawitem 50 0");
  EXPECT_NE(std::find(g_sent.begin(), g_sent.end(), "command 50 0"), g_sent.end());
}

TEST_F(Controls, ProgressBarRangePositionAndStep) {
  HWND p = Child(PROGRESS_CLASS, 0, 10, 10, 100, 12, 60);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(SendMessageW(p, PBM_SETRANGE, 0, MAKELPARAM(0, 50)), MAKELPARAM(0, 100));
  EXPECT_EQ(SendMessageW(p, PBM_SETPOS, 70, 0), 0);
  EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 50) << "clamped to the range";
  SendMessageW(p, PBM_SETPOS, 40, 0);
  SendMessageW(p, PBM_SETSTEP, 8, 0);
  SendMessageW(p, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 48);
  SendMessageW(p, PBM_STEPIT, 0, 0);
  EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 6) << "past the end it starts again";
  SendMessageW(p, PBM_DELTAPOS, 4, 0);
  EXPECT_EQ(SendMessageW(p, PBM_GETPOS, 0, 0), 10);
  EXPECT_TRUE(g_sent.empty()) << "a progress bar tells nothing";
}

TEST_F(Controls, ListBoxMessagesTapsAndDoubleTaps) {
  HWND l = Child(u"LISTBOX", LBS_NOTIFY | LBS_USETABSTOPS, 10, 10, 120, 66, 70);
  ASSERT_NE(l, nullptr);
  for (const char16_t* t : {u"a\t1", u"b\t2", u"d\t4"}) SendMessageW(l, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  EXPECT_EQ(SendMessageW(l, LB_INSERTSTRING, 2, reinterpret_cast<LPARAM>(u"c\t3")), 2);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 3, 0), 3);
  EXPECT_EQ(SendMessageW(l, LB_DELETESTRING, 0, 0), 3);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessageW(l, LB_SETCURSEL, 7, 0), LB_ERR);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), -1);
  SendMessageW(l, LB_SETITEMDATA, 1, 5);
  EXPECT_EQ(SendMessageW(l, LB_GETITEMDATA, 1, 0), 5);
  char16_t buf[16];
  EXPECT_EQ(SendMessageW(l, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buf)), 3);
  EXPECT_EQ(std::u16string(buf), u"c\t3");
  EXPECT_TRUE(g_sent.empty()) << "messages tell nothing";
  // Rows are 16 high from y 1: row 1 is 17..32.
  Tap(30, 10 + 20);
  EXPECT_EQ(SendMessageW(l, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(g_sent, std::vector<std::string>{"command 70 1"});
  g_sent.clear();
  Tap(30, 10 + 20);  // the same row again at once: a double tap
  EXPECT_EQ(g_sent, std::vector<std::string>{"command 70 2"});
  g_sent.clear();
  clock.advance(600);
  Tap(30, 10 + 20);  // again, later: neither a change nor a double tap
  EXPECT_TRUE(g_sent.empty());
  Tap(30, 10 + 60);  // below the last row
  EXPECT_TRUE(g_sent.empty());
  SendMessageW(l, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageW(l, LB_GETCOUNT, 0, 0), 0);
}

// Every control in its states, compared with the reference picture.
TEST_F(Controls, Gallery) {
  LOGFONTW lf{};
  lf.lfHeight = -11;
  HFONT font = CreateFontIndirectW(&lf);
  auto make = [&](const char16_t* cls, DWORD style, int x, int y, int w, int h, int id, const char16_t* text = u"") {
    HWND c = Child(cls, style, x, y, w, h, id, text);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  };
  make(u"BUTTON", BS_PUSHBUTTON, 4, 4, 54, 18, 1, u"Push");
  make(u"BUTTON", BS_DEFPUSHBUTTON, 62, 4, 54, 18, 2, u"Default");
  SendMessageW(make(u"BUTTON", BS_PUSHBUTTON, 120, 4, 54, 18, 3, u"Pressed"), BM_SETSTATE, TRUE, 0);
  EnableWindow(make(u"BUTTON", BS_PUSHBUTTON, 178, 4, 58, 18, 4, u"Disabled"), FALSE);
  make(u"BUTTON", BS_GROUPBOX, 4, 24, 232, 60, 5, u"Group");
  make(u"BUTTON", BS_AUTOCHECKBOX, 10, 38, 70, 16, 6, u"Check");
  SendMessageW(make(u"BUTTON", BS_AUTOCHECKBOX, 84, 38, 70, 16, 7, u"Checked"), BM_SETCHECK, BST_CHECKED, 0);
  HWND dc = make(u"BUTTON", BS_AUTOCHECKBOX, 158, 38, 74, 16, 8, u"Disabled");
  SendMessageW(dc, BM_SETCHECK, BST_CHECKED, 0);
  EnableWindow(dc, FALSE);
  make(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 10, 60, 70, 16, 9, u"Radio");
  SendMessageW(make(u"BUTTON", BS_AUTORADIOBUTTON, 84, 60, 70, 16, 10, u"Chosen"), BM_SETCHECK, BST_CHECKED, 0);
  HWND focused = make(u"BUTTON", BS_AUTORADIOBUTTON, 158, 60, 74, 16, 11, u"Focused");
  // A group box leaves its inside clear; this parent paints no ground, so
  // a white one goes beneath the group, as a dialog's would be.
  make(u"STATIC", SS_LEFT, 5, 31, 230, 52, 23);
  make(u"BUTTON", BS_OWNERDRAW, 4, 88, 30, 18, 12);
  make(u"EDIT", ES_LEFT, 40, 88, 90, 18, 13, u"Typed");
  make(u"EDIT", ES_CENTER | ES_READONLY, 134, 88, 102, 18, 14, u"Read-only");
  make(u"STATIC", SS_LEFT, 4, 110, 110, 14, 15, u"Static left");
  make(u"STATIC", SS_CENTER, 120, 110, 116, 14, 16, u"Static centred");
  HWND pb = make(PROGRESS_CLASS, 0, 4, 128, 232, 10, 17);
  SendMessageW(pb, PBM_SETPOS, 50, 0);
  HWND v = make(u"SCROLLBAR", SBS_VERT, 222, 144, 14, 90, 18);
  SendMessageW(v, SBM_SETRANGE, 0, 10);
  SendMessageW(v, SBM_SETPOS, 5, TRUE);
  HWND h = make(u"SCROLLBAR", SBS_HORZ, 4, 244, 214, 14, 19);
  SendMessageW(h, SBM_SETRANGE, 0, 10);
  SendMessageW(h, SBM_SETPOS, 2, TRUE);
  HWND combo = make(u"COMBOBOX", CBS_DROPDOWNLIST, 4, 144, 100, 80, 20);
  for (const char16_t* t : {u"One", u"Two", u"Three", u"Four", u"Five"})
    SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(combo, CB_SETCURSEL, 1, 0);
  HWND closed = make(u"COMBOBOX", CBS_DROPDOWNLIST, 110, 144, 100, 60, 21);
  SendMessageW(closed, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Closed"));
  SendMessageW(closed, CB_SETCURSEL, 0, 0);
  HWND lb = make(u"LISTBOX", LBS_USETABSTOPS, 110, 170, 108, 70, 22);
  const int stops[] = {24, 48};
  SendMessageW(lb, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
  for (const char16_t* t : {u"1\tOne\tx", u"22\tTwo\ty", u"333\tThree\tz"})
    SendMessageW(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  SendMessageW(lb, LB_SETCURSEL, 1, 0);
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  SetFocus(focused);
  Pump();
  testing_support::TempDir dir;
  const std::string actual = (dir.path() / "gallery.png").string();
  ASSERT_TRUE(platform::ui::Screen::SaveScreenshot(actual.c_str()));
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(QARN_UI_TEST_DATA "/gallery.png")), "");
  for (HWND c : platform::ui::Screen::ZOrder()) DestroyWindow(c);
  DeleteObject(font);
}

}  // namespace

namespace {

// A disabled label's text is grey, also when the parent chose black ink
// through WM_CTLCOLORSTATIC; an enabled one keeps its black.
TEST_F(Controls, ADisabledStaticDrawsItsTextGrey) {
  HWND on = Child(u"STATIC", SS_LEFT, 4, 10, 110, 14, 601, u"Track towards:");
  HWND off = Child(u"STATIC", SS_LEFT, 4, 30, 110, 14, 602, u"Track towards:");
  EnableWindow(off, FALSE);
  Pump();
  // Black pixels, and pixels with any ink at all.
  const auto inks = [](HWND label) {
    HDC dc = GetDC(label);
    int black = 0, inked = 0;
    for (int y = 0; y < 14; ++y)
      for (int x = 0; x < 110; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        const int darkest = std::min({GetRValue(c), GetGValue(c), GetBValue(c)});
        if (darkest < 40) ++black;
        if (darkest < 200) ++inked;
      }
    ReleaseDC(label, dc);
    return std::pair{black, inked};
  };
  for (bool parentInk : {false, true}) {
    g_inkBlack = parentInk;
    InvalidateRect(on, nullptr, TRUE);
    InvalidateRect(off, nullptr, TRUE);
    Pump();
    const auto [onBlack, onInked] = inks(on);
    const auto [offBlack, offInked] = inks(off);
    EXPECT_GT(onBlack, 20) << parentInk;
    EXPECT_EQ(offBlack, 0) << parentInk;
    EXPECT_GT(offInked, 20) << parentInk;
    EXPECT_GT(onInked, 20) << parentInk;
  }
  g_inkBlack = false;
}

// Painted in the colour its id picks, to tell overlapping siblings apart
// on the screen.
LRESULT PaneProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    const int id = GetDlgCtrlID(hwnd);
    HBRUSH b = CreateSolidBrush(RGB(id == 1 ? 255 : 0, id == 2 ? 255 : 0, id == 3 ? 255 : 0));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(hdc, &r, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A new child goes beneath its siblings: of three overlapping children the
// first made is hit and shown on top, the walk from the top down (the tab
// order) is creation order, and SetWindowPos still restacks them.
TEST_F(Controls, ANewChildGoesBeneathItsSiblings) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &PaneProc;
  wc.lpszClassName = u"ColouredPane";
  RegisterClassW(&wc);
  // Each overlaps the one before it by 20 pixels to the right and down.
  const HWND first = Child(u"ColouredPane", WS_TABSTOP, 10, 10, 60, 60, 1);
  const HWND second = Child(u"ColouredPane", WS_TABSTOP, 30, 30, 60, 60, 2);
  const HWND third = Child(u"ColouredPane", WS_TABSTOP, 50, 50, 60, 60, 3);
  const COLORREF colour[] = {0, RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  // A point in all three, in the second and third only, and in the third alone.
  struct Point {
    int x, y;
  };
  const Point points[] = {{60, 60}, {80, 80}, {100, 100}};
  auto check = [&](const char* when, const std::vector<HWND>& topDown, const HWND (&shown)[3]) {
    std::vector<HWND> walk;
    for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) walk.push_back(c);
    EXPECT_EQ(walk, topDown) << when;
    Pump();
    HBITMAP shot = platform::ui::Screen::Composite();
    HDC sdc = CreateCompatibleDC(nullptr);
    HGDIOBJ sold = SelectObject(sdc, shot);
    for (int i = 0; i < 3; ++i) {
      const Point p = points[i];
      EXPECT_EQ(platform::ui::Screen::WindowAt(p.x, p.y + 26), shown[i]) << when << " at " << p.x << "," << p.y;
      EXPECT_EQ(GetPixel(sdc, p.x, p.y + 26) & 0xFFFFFF, colour[GetDlgCtrlID(shown[i])])
          << when << " at " << p.x << "," << p.y;
    }
    SelectObject(sdc, sold);
    DeleteDC(sdc);
    DeleteObject(shot);
  };
  check("as made", {first, second, third}, {first, second, third});
  SetWindowPos(third, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  check("third raised", {third, first, second}, {third, third, third});
  SetWindowPos(third, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPos(first, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  check("first lowered", {second, third, first}, {second, second, third});
  SetWindowPos(first, second, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  check("first just below the second", {second, first, third}, {second, second, third});
}

// A group box, made before the controls it groups and so above them, shows
// and takes nothing inside its frame: there they are seen and tapped.
TEST_F(Controls, AGroupBoxLetsWhatItGroupsShowAndTakeTaps) {
  Child(u"BUTTON", BS_GROUPBOX, 10, 10, 120, 60, 30, u"G");
  HWND check = Child(u"BUTTON", BS_AUTOCHECKBOX, 20, 30, 80, 16, 31, u"C");
  Pump();
  EXPECT_EQ(platform::ui::Screen::WindowAt(40, 26 + 38), check);
  // Inside the frame and beside the check box: the parent, which paints no
  // ground, not the group box's white.
  HBITMAP shot = platform::ui::Screen::Composite();
  HDC sdc = CreateCompatibleDC(nullptr);
  HGDIOBJ sold = SelectObject(sdc, shot);
  EXPECT_EQ(GetPixel(sdc, 115, 26 + 60) & 0xFFFFFF, RGB(0, 0, 0));
  // Above the frame's line, beside the caption: the box's own white.
  EXPECT_EQ(GetPixel(sdc, 115, 26 + 11) & 0xFFFFFF, RGB(255, 255, 255));
  SelectObject(sdc, sold);
  DeleteDC(sdc);
  DeleteObject(shot);
  Tap(40, 38);
  EXPECT_EQ(SendMessageW(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(g_sent, std::vector<std::string>{"command 31 0"});
}

// A dialog's controls keep their template order from the top down: the
// first tab stop takes the focus and a shared id finds the first control.
TEST_F(Controls, ADialogsFirstControlIsOnTopAndTakesTheFocus) {
  platform::ui::DialogTemplate t;
  t.style = WS_POPUP;
  t.cx = 100;
  t.cy = 60;
  for (int i = 0; i < 3; ++i) {
    platform::ui::DialogItem item;
    item.className = u"EDIT";
    item.style = WS_VISIBLE | WS_TABSTOP;
    item.x = 4 + 8 * i;
    item.y = 4 + 8 * i;
    item.cx = 40;
    item.cy = 12;
    item.id = i == 2 ? 100 : 100 + i;  // the last shares the first one's id
    t.items.push_back(item);
  }
  HWND dlg = platform::ui::CreateDialogFromTemplate(
      nullptr, t, parent, [](HWND, UINT msg, WPARAM, LPARAM) -> BOOL { return msg == WM_INITDIALOG; }, 0);
  ASSERT_NE(dlg, nullptr);
  HWND top = GetWindow(dlg, GW_CHILD);
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(GetFocus(), top);
  EXPECT_EQ(GetDlgItem(dlg, 100), top);
  HWND second = GetWindow(top, GW_HWNDNEXT);
  EXPECT_EQ(GetDlgItem(dlg, 101), second);
  RECT a{}, b{};
  GetWindowRect(top, &a);
  GetWindowRect(second, &b);
  EXPECT_LT(a.top, b.top);  // the first in the template
  DestroyWindow(dlg);
}

TEST_F(Controls, APictureStaticShowsItsBitmap) {
  HWND pic = Child(u"STATIC", SS_BITMAP, 10, 20, 40, 30, 501);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP red = CreateBitmap(8, 6, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, red);
  HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
  RECT all{0, 0, 8, 6};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(red)), 0);
  EXPECT_EQ(SendMessageW(pic, STM_GETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(red));
  Pump();
  // The bitmap stands at the picture's top-left corner; beyond it the static's ground.
  HBITMAP shot = platform::ui::Screen::Composite();
  HDC sdc = CreateCompatibleDC(nullptr);
  HGDIOBJ sold = SelectObject(sdc, shot);
  EXPECT_EQ(GetPixel(sdc, 10 + 3, 26 + 20 + 2) & 0xFFFFFF, RGB(255, 0, 0));
  EXPECT_NE(GetPixel(sdc, 10 + 20, 26 + 20 + 20) & 0xFFFFFF, RGB(255, 0, 0));
  SelectObject(sdc, sold);
  DeleteDC(sdc);
  DeleteObject(shot);
  // Setting another image answers the previous one; a kind other than a bitmap is refused.
  EXPECT_EQ(SendMessageW(pic, STM_SETIMAGE, IMAGE_BITMAP, 0), reinterpret_cast<LRESULT>(red));
  EXPECT_EQ(SendMessageW(pic, STM_SETIMAGE, 1, reinterpret_cast<LPARAM>(red)), 0);
  DeleteObject(red);
}

}  // namespace
