// The desktop's common controls: what each user action on a ComboBoxEx
// tells its parent, 8-bit and wide; tooltips by string and by callback on
// the clock; and the gallery of the desktop's controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/desktopctl.h"
#include "platform/resources.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "platform/views.h"
#include "testing/image.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using platform::ui::Screen;

// The log that ParentProc writes and the ComboBoxEx tests read: one line per notification, in
// order of arrival. The tests clear it once their setup is over and then compare it whole, so an
// extra, missing or misplaced message fails as well as a wrong one.
std::vector<std::string> g_told;

// Keeps the low byte of each code unit, which is enough for the plain ASCII texts used here;
// anything above 0xFF would lose its upper half. The string must be non-null and end in a zero.
std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s & 0xFF));
  return out;
}

// Records what the controls send and answers 0. WM_COMMAND counts only with a control's handle in
// lParam; other messages get the default handling.
LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && lParam) {
    // The low word is the control's id and the high word its code: a wParam of (3 << 16) | 204
    // gives "command 204 3".
    g_told.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
    return 0;
  }
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // The code field is unsigned, so the cast brings back the negative numbers of the common
    // controls: -804 rather than 4294966492.
    std::string line = "notify " + std::to_string(hdr->idFrom) + " " + std::to_string(static_cast<int>(hdr->code));
    // The text lies inside the structure, as 8-bit or wide characters, so the code has to be
    // looked at before lParam is cast to either form.
    if (hdr->code == CBEN_ENDEDITA) {
      const auto* nm = reinterpret_cast<const NMCBEENDEDITA*>(lParam);
      line += " why " + std::to_string(nm->iWhy) + " changed " + std::to_string(nm->fChanged) + " sel " +
              std::to_string(nm->iNewSelection) + " \"" + nm->szText + "\"";
    } else if (hdr->code == CBEN_ENDEDITW) {
      const auto* nm = reinterpret_cast<const NMCBEENDEDITW*>(lParam);
      line += " why " + std::to_string(nm->iWhy) + " changed " + std::to_string(nm->fChanged) + " sel " +
              std::to_string(nm->iNewSelection) + " \"" + Narrow(nm->szText) + "\"";
    } else if (hdr->code == TTN_NEEDTEXTA) {
      // A callback tool is answered in place: the text goes into the structure's own buffer, which
      // the tooltip reads when this call returns.
      std::strcpy(reinterpret_cast<NMTTDISPINFOA*>(lParam)->szText, "Asked, 8-bit");
    } else if (hdr->code == TTN_NEEDTEXTW) {
      const char16_t text[] = u"Asked, wide";
      // The size is in bytes and takes in the closing zero: 12 units of 2 bytes, 24 in all.
      std::memcpy(reinterpret_cast<NMTTDISPINFOW*>(lParam)->szText, text, sizeof text);
    }
    g_told.push_back(line);
    // For the end of an edit, 0 accepts it; TRUE would refuse the change.
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The result of the registration isn't looked at, so registering the name again, as the tooltip
// test does after SetUp, is no failure here. The 8-bit and the wide creation calls both use this
// one class.
void RegisterParent() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ParentProc;
  wc.lpszClassName = u"ToldParent";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
}

// Gives each test a 1280 x 800 desktop, the parent class and an empty log. The screen mode, the
// windows and the log are shared by the whole process, so TearDown has to put the handheld screen
// back for whichever test comes next.
class DesktopControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Screen::UseDesktop(1280, 800));
    RegisterParent();
    g_told.clear();
  }
  void TearDown() override {
    // Tests may leave their windows open, as the drop-down list test does; they are destroyed
    // here, also after a failed ASSERT, before the screen changes its mode.
    for (HWND h : Screen::ZOrder()) DestroyWindow(h);
    EXPECT_TRUE(Screen::UseHandheld());
  }
  // Drains the queue and returns once it is empty, where GetMessageW would wait. Characters that
  // TranslateMessage posts for a key are picked up by the same loop.
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
};

// Each user action on an editable ComboBoxEx, against what it tells the
// parent; the parent made by an 8-bit call hears CBEN_ENDEDITA.
TEST_F(DesktopControls, EditableComboBoxExTellsEachUserAction) {
  for (bool ansi : {true, false}) {
    g_told.clear();
    HWND parent = ansi ? CreateWindowExA(0, "ToldParent", "p", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                         nullptr)
                       : CreateWindowExW(0, u"ToldParent", u"p", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr,
                                         nullptr);
    // A place to put the focus outside the combo box. A plain button without BS_NOTIFY reports no
    // focus changes, so it adds no lines to the log.
    HWND other = CreateWindowExW(0, u"BUTTON", u"Other", WS_CHILD | WS_VISIBLE, 200, 10, 60, 20, parent,
                                 reinterpret_cast<HMENU>(9), nullptr, nullptr);
    HWND ex = ansi ? CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 150, 120,
                                     parent, reinterpret_cast<HMENU>(204), nullptr, nullptr)
                   : CreateWindowExW(0, WC_COMBOBOXEX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 150, 120,
                                     parent, reinterpret_cast<HMENU>(204), nullptr, nullptr);
    ASSERT_NE(ex, nullptr);
    // The 120 given at creation includes the room for the open list; the window itself must come
    // out only 20 high.
    RECT r{};
    GetClientRect(ex, &r);
    EXPECT_EQ(r.bottom, 20) << "as high as its closed box";
    HWND combo = reinterpret_cast<HWND>(SendMessageW(ex, CBEM_GETCOMBOCONTROL, 0, 0));
    HWND edit = reinterpret_cast<HWND>(SendMessageW(ex, CBEM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(edit, nullptr);
    // The edit belongs to the inner combo, so it is a grandchild of the extended box.
    EXPECT_EQ(GetParent(edit), combo);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM;
    // An index of -1 appends, so Lakes becomes item 0 and Roads item 1.
    item.iItem = -1;
    for (const char* t : {"Lakes", "Roads"}) {
      item.pszText = const_cast<char*>(t);
      // The data comes from the first letter, so each item can be told by it: 40 + 'L' is 116 and
      // 40 + 'R' is 122.
      item.lParam = 40 + t[0];
      EXPECT_GE(SendMessageA(ex, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    }
    EXPECT_EQ(SendMessageW(ex, CB_GETITEMDATA, 1, 0), 40 + 'R') << "CB_ messages reach the inner combo";
    // Sent to the extended box but meant for its edit; the three-letter "Abc" in the expected log
    // shows that it got there.
    SendMessageW(ex, EM_LIMITTEXT, 3, 0);
    // The focus starts on the other button, so that SetFocus(ex) below is a real change, and the
    // log is emptied only after the messages of the setup have gone through.
    SetFocus(other);
    Pump();
    g_told.clear();

    const std::string ended = ansi ? "-805" : "-806";
    SetFocus(ex);  // focus in: into its edit
    EXPECT_EQ(GetFocus(), edit);
    // Sent straight to the edit, so each character is handled before the next. Only three are
    // taken, hence three CBN_EDITCHANGE lines and not four.
    for (char16_t c : std::u16string(u"Abcd")) SendMessageW(edit, WM_CHAR, c, 0);  // the fourth is over the limit
    // Return comes in through the screen instead of as a sent message, so the queue is pumped
    // before the next step.
    Screen::Key(VK_RETURN, false);
    Pump();
    // Picks row 1 as a user would. CB_SETCURSEL would not do here, since it changes the selection
    // without telling the parent.
    SendMessageW(combo, platform::ui::kComboChoose, 1, 0);  // a choice in the open list
    SetFocus(other);  // focus out
    // Why 2 is Return and why 1 the loss of focus. The typed "Abc" is no item, so Return reports a
    // change and selection -1; the choice then puts in "Roads", item 1, so leaving reports that
    // selection with nothing changed. The end of the edit comes before CBN_KILLFOCUS.
    EXPECT_EQ(g_told, (std::vector<std::string>{
                          "command 204 3",  // CBN_SETFOCUS
                          "notify 204 -804",  // CBEN_BEGINEDIT
                          "command 204 5", "command 204 5", "command 204 5",  // CBN_EDITCHANGE, typed
                          "notify 204 " + ended + " why 2 changed 1 sel -1 \"Abc\"",  // Return
                          "command 204 1",  // CBN_SELCHANGE
                          "notify 204 " + ended + " why 1 changed 0 sel 1 \"Roads\"",  // the focus left
                          "command 204 4"}))  // CBN_KILLFOCUS
        << (ansi ? "8-bit" : "wide");
    // The extended box's own text is that of its edit, read here by the 8-bit call in both rounds.
    char text[16] = {};
    GetWindowTextA(ex, text, 16);
    EXPECT_EQ(std::string(text), "Roads");
    // Takes the children along, so the second round begins without the first one's windows.
    DestroyWindow(parent);
  }
}

TEST_F(DesktopControls, DropDownListComboBoxExHasNoEdit) {
  HWND parent = CreateWindowExW(0, u"ToldParent", u"p", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"BUTTON", u"Other", WS_CHILD | WS_VISIBLE, 200, 10, 60, 20, parent,
                               reinterpret_cast<HMENU>(9), nullptr, nullptr);
  HWND ex = CreateWindowExW(0, WC_COMBOBOXEX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 120, parent,
                            reinterpret_cast<HMENU>(228), nullptr, nullptr);
  // Without an edit there is nothing to begin or end editing, so the log below holds WM_COMMAND
  // lines only, and the focus stops at the inner combo.
  EXPECT_EQ(SendMessageW(ex, CBEM_GETEDITCONTROL, 0, 0), 0);
  HWND combo = reinterpret_cast<HWND>(SendMessageW(ex, CBEM_GETCOMBOCONTROL, 0, 0));
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_TEXT | CBEIF_LPARAM;
  item.iItem = -1;
  item.pszText = const_cast<char16_t*>(u"10-0 Major Roads");
  item.lParam = 3;
  SendMessageW(ex, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  // The same structure is used again with iItem still -1, so this becomes item 1, with 4 as its
  // data.
  item.pszText = const_cast<char16_t*>(u"12-0 All Roads (Routable)");
  item.lParam = 4;
  SendMessageW(ex, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  SetFocus(other);
  g_told.clear();
  SetFocus(ex);
  EXPECT_EQ(GetFocus(), combo);
  SendMessageW(combo, platform::ui::kComboChoose, 1, 0);
  SetFocus(other);
  EXPECT_EQ(g_told, (std::vector<std::string>{"command 228 3", "command 228 1", "command 228 4"}));
  // Asks for the selected index and then for that item's data: index 1 gives 4, so the choice
  // changed the selection as well as being reported.
  EXPECT_EQ(SendMessageW(ex, CB_GETITEMDATA, SendMessageW(ex, CB_GETCURSEL, 0, 0), 0), 4);
  // A choice sent to the extended box itself is its inner combo's.
  g_told.clear();
  SendMessageW(ex, platform::ui::kComboChoose, 0, 0);
  EXPECT_EQ(g_told, (std::vector<std::string>{"command 228 1"}));
  EXPECT_EQ(SendMessageW(ex, CB_GETCURSEL, 0, 0), 0);
}

// A closed list's text longer than its box stops short of the arrow.
TEST_F(DesktopControls, AClosedListsLongTextStopsShortOfItsArrow) {
  HWND parent = CreateWindowExW(0, u"ToldParent", u"p", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND combo = CreateWindowExW(0, u"COMBOBOX", u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 120, 120, parent,
                               reinterpret_cast<HMENU>(5), nullptr, nullptr);
  // Sixty capitals are far wider than the 120-pixel box, so the text has to be cut. The temporary
  // string lives until SendMessageW has returned.
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(std::u16string(60, u'W').c_str()));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  // Paints at once, so that the pixels read below are those of the selected text.
  RedrawWindow(combo, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  Pump();
  RECT r{};
  GetClientRect(combo, &r);
  HDC dc = GetDC(combo);
  // The arrow is taken to fill the last 14 pixels. With a client width of 120 that is from 106:
  // text is counted in columns 4 to 103, and ink over the arrow's edge in 104 to 108 without 106
  // itself.
  const int arrowLeft = r.right - 14;
  int inkLeft = 0, inkOver = 0;
  for (int y = r.top + 2; y < r.bottom - 2; ++y) {
    for (int x = 4; x < arrowLeft - 2; ++x) inkLeft += GetPixel(dc, x, y) == GetSysColor(COLOR_WINDOWTEXT) ? 1 : 0;
    for (int x = arrowLeft - 2; x < arrowLeft + 3; ++x)
      inkOver += GetPixel(dc, x, y) == GetSysColor(COLOR_WINDOWTEXT) && x != arrowLeft ? 1 : 0;
  }
  ReleaseDC(combo, dc);
  // Without this check a box that drew no text at all would pass the next one.
  EXPECT_GT(inkLeft, 50) << "the text is drawn";
  EXPECT_EQ(inkOver, 0) << "nothing of it over the arrow";
}

// --- Tooltips ---------------------------------------------------------------------------

HWND g_tips = nullptr;

// A tool that relays its mouse messages to the tooltip, as the pages'
// controls do.
LRESULT ToolProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN) {
    // Rebuilds the message the window just got; its time and screen point stay zero. The tools are
    // added without TTF_SUBCLASS, so this relay is how the tooltip learns of the mouse.
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    SendMessageW(g_tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

platform::ui::ResourceModule& TipModule() {
  // Built and registered on the first call only, and kept until the process ends, so both rounds
  // of the test use the same instance handle.
  static auto* m = [] {
    auto* module = new platform::ui::ResourceModule("tips");
    module->AddString(264, u"Select a zoom level from which to cut your map.");
    platform::ui::RegisterModule(module);
    return module;
  }();
  return *m;
}

TEST_F(DesktopControls, TipsShowAfterTheirDelayOfRestAndGoOnLeaving) {
  for (bool ansi : {true, false}) {
    // Declared before the app because its start function fills them in by reference and later
    // steps still use them.
    HWND parent = nullptr, byString = nullptr, byCallback = nullptr;
    ui::test::App app([&] {
      RegisterParent();
      WNDCLASSW wc{};
      wc.lpfnWndProc = &ToolProc;
      wc.lpszClassName = u"Tool";
      RegisterClassW(&wc);
      parent = CreateWindowExW(0, u"ToldParent", u"p", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
      byString = CreateWindowExW(0, u"Tool", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, parent,
                                 reinterpret_cast<HMENU>(228), nullptr, nullptr);
      byCallback = CreateWindowExW(0, u"Tool", u"", WS_CHILD | WS_VISIBLE, 10, 50, 100, 20, parent,
                                   reinterpret_cast<HMENU>(255), nullptr, nullptr);
      g_tips = ansi ? CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr)
                    : CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                                      CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
      // The delay in milliseconds goes in the low word.
      SendMessageW(g_tips, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
      if (ansi) {
        TOOLINFOA t{};
        t.cbSize = sizeof t;
        // Makes uId a window handle instead of a number, so each tool is a whole child window and
        // needs no rectangle.
        t.uFlags = TTF_IDISHWND;
        t.hwnd = parent;
        t.uId = reinterpret_cast<UINT_PTR>(byString);
        t.hinst = TipModule().instance();
        // A string id dressed as a pointer, not text: the tooltip looks up string 264 in the
        // module named by hinst.
        t.lpszText = const_cast<char*>(MAKEINTRESOURCEA(264));
        SendMessageA(g_tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&t));
        t.uId = reinterpret_cast<UINT_PTR>(byCallback);
        // The second tool has no text of its own; when its tip is due, the window in t.hwnd is
        // asked by WM_NOTIFY and ParentProc answers.
        t.lpszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(g_tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&t));
      } else {
        // The same two tools through the wide structure and message.
        TOOLINFOW t{};
        t.cbSize = sizeof t;
        t.uFlags = TTF_IDISHWND;
        t.hwnd = parent;
        t.uId = reinterpret_cast<UINT_PTR>(byString);
        t.hinst = TipModule().instance();
        t.lpszText = const_cast<LPWSTR>(MAKEINTRESOURCE(264));
        SendMessageW(g_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&t));
        t.uId = reinterpret_cast<UINT_PTR>(byCallback);
        t.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(g_tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&t));
      }
    });
    const std::string how = ansi ? "8-bit" : "wide";
    // The heights fall inside the tools, which span 10 to 30 and 50 to 70. The parent is made by
    // the wide call in both rounds, so the 8-bit question in the first one follows from how the
    // tooltip and its tools were made, not from the parent.
    struct Case {
      int y;
      std::u16string tip;
    } cases[] = {{20, u"Select a zoom level from which to cut your map."},
                 {60, ansi ? u"Asked, 8-bit" : u"Asked, wide"}};
    for (const Case& c : cases) {
      // One millisecond short of the delay, then the last one: 199 + 1 = 200, which pins the tip
      // to its exact moment.
      app.hover(50, c.y, 199);
      EXPECT_EQ(app.tooltipText(), u"") << how << " not before its 200 ms";
      app.advance(1);
      EXPECT_EQ(app.tooltipText(), c.tip) << how;
      RECT r{};
      app.run([&] { GetWindowRect(g_tips, &r); });
      // The tip's top is 20 pixels below the pointer: 40 for the first tool, 80 for the second.
      EXPECT_EQ(r.top, c.y + 20) << how << " beside the pointer";
      EXPECT_EQ(app.read<LONG_PTR>([] { return GetWindowLongW(g_tips, GWL_EXSTYLE); }) & WS_EX_TOPMOST,
                static_cast<LONG_PTR>(WS_EX_TOPMOST));
      // Leaving onto the parent, which relays nothing: gone at the next look.
      app.hover(300, 200, 100);
      EXPECT_EQ(app.tooltipText(), u"") << how;
    }
    // Moving from one tool to another starts the rest again; a tool taken
    // away shows nothing.
    app.hover(50, 20, 150);
    // The two rests add up to 300 ms, over the delay, yet each is under 200; a tip here would mean
    // that the first tool's time was carried over.
    app.hover(50, 60, 150);
    EXPECT_EQ(app.tooltipText(), u"") << how;
    app.run([&] {
      TOOLINFOW t{};
      t.cbSize = sizeof t;
      // A tool is found by its window and uId together, so these two are all that is filled in
      // besides the size. The wide message also removes a tool that was added by the 8-bit one.
      t.hwnd = parent;
      t.uId = reinterpret_cast<UINT_PTR>(byCallback);
      SendMessageW(g_tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&t));
    });
    // A pixel further down, so that the mouse really moves, and well past the delay, so that a
    // tool still registered would have shown its tip.
    app.hover(50, 61, 300);
    EXPECT_EQ(app.tooltipText(), u"") << how;
    // The tooltip was made without an owner, so it doesn't go with the parent and is destroyed by
    // itself.
    app.run([] { DestroyWindow(g_tips); });
  }
}

// --- The gallery ---------------------------------------------------------------------

void PumpAll() {
  MSG m;
  // Runs until the queue is empty; the gallery test has no fixture and so no Pump.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The gallery's parent colours two of its controls and draws the owner-drawn one.
HBRUSH g_pale = nullptr;
LRESULT GalleryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const auto hdc = reinterpret_cast<HDC>(wParam);
  // In the colour messages lParam is the control's handle, but in WM_DRAWITEM it points to a
  // structure, so there the id stays 0.
  const int id = lParam && msg != WM_DRAWITEM ? GetDlgCtrlID(reinterpret_cast<HWND>(lParam)) : 0;
  // Ids from 90 up mark the controls to be coloured: 90 a button, 91 a radio button, 92 a static
  // and 93 an edit. The rest keep their default colours.
  if ((msg == WM_CTLCOLORSTATIC || msg == WM_CTLCOLORBTN || msg == WM_CTLCOLOREDIT) && id >= 90) {
    SetTextColor(hdc, RGB(0, 0, 140));
    // The control paints with this brush but doesn't own it, so it must last as long as the
    // windows do.
    return reinterpret_cast<LRESULT>(g_pale);
  }
  if (msg == WM_DRAWITEM) {
    const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    HBRUSH b = CreateSolidBrush(d->CtlType == ODT_STATIC ? RGB(255, 220, 160) : RGB(160, 220, 255));
    FillRect(d->hDC, &d->rcItem, b);
    // Made anew for each drawing, so it is deleted as soon as the rectangle is filled.
    DeleteObject(b);
    SetBkMode(d->hDC, TRANSPARENT);
    const char16_t* text = d->CtlType == ODT_STATIC ? u"Owner-drawn static" : u"Owner-drawn, focused";
    TextOutW(d->hDC, d->rcItem.left + 4, d->rcItem.top + 3, text, static_cast<int>(std::char_traits<char16_t>::length(text)));
    // Drawn only while the control has the focus, which the test gives to the owner-drawn button.
    if (d->itemState & ODS_FOCUS) {
      RECT f{d->rcItem.left + 2, d->rcItem.top + 2, d->rcItem.right - 2, d->rcItem.bottom - 2};
      DrawFocusRect(d->hDC, &f);
    }
    return TRUE;
  }
  // Everything else is logged as for the other parents, though the gallery test never reads the
  // log.
  return ParentProc(hwnd, msg, wParam, lParam);
}

// Every desktop control in its states on a 640 x 400 desktop, compared with
// the reference picture.
TEST(DesktopGallery, EveryControlInItsStates) {
  ASSERT_TRUE(Screen::UseDesktop(640, 400));
  platform::base::ManualClock clock{0};
  // Set before any window exists, so that the tooltip's delay runs on this clock and passes only
  // when the test advances it.
  platform::base::SetClock(&clock);
  g_pale = CreateSolidBrush(RGB(230, 240, 255));
  WNDCLASSW wc{};
  wc.lpfnWndProc = &GalleryProc;
  wc.lpszClassName = u"GalleryParent";
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassW(&wc);
  HWND top = CreateWindowExW(0, u"GalleryParent", u"Gallery", WS_VISIBLE, 10, 10, 620, 380, nullptr, nullptr,
                             nullptr, nullptr);
  LOGFONTW lf{};
  // A negative height asks for characters of 11 pixels, not for a line cell of that height.
  lf.lfHeight = -11;
  const char16_t face[] = u"Arial";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  // Makes a visible child of the gallery window in the common font and returns it, so that a state
  // can be set in the same statement.
  auto make = [&](const char16_t* cls, DWORD style, int x, int y, int w, int h, int id, const char16_t* text = u"",
                  DWORD ex = 0) {
    HWND c = CreateWindowExW(ex, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, top,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
    SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return c;
  };
  // Buttons: plain, default, pressed, disabled, coloured by the parent, owner-drawn with the focus.
  make(u"BUTTON", BS_PUSHBUTTON, 8, 8, 80, 22, 1, u"Push");
  make(u"BUTTON", BS_DEFPUSHBUTTON, 94, 8, 80, 22, 2, u"Default");
  // BM_SETSTATE only shows the button as pressed; it is no click and sends no command.
  SendMessageW(make(u"BUTTON", BS_PUSHBUTTON, 180, 8, 80, 22, 3, u"Pressed"), BM_SETSTATE, TRUE, 0);
  EnableWindow(make(u"BUTTON", BS_PUSHBUTTON, 266, 8, 80, 22, 4, u"Disabled"), FALSE);
  make(u"BUTTON", BS_PUSHBUTTON, 352, 8, 80, 22, 90, u"Coloured");
  HWND owner = make(u"BUTTON", BS_OWNERDRAW | WS_TABSTOP, 438, 8, 170, 22, 5);
  // Check boxes and radio buttons in a group, one coloured by the parent.
  make(u"BUTTON", BS_GROUPBOX, 8, 36, 300, 76, 6, u"Group");
  make(u"BUTTON", BS_AUTOCHECKBOX, 16, 54, 90, 18, 7, u"Check");
  SendMessageW(make(u"BUTTON", BS_AUTOCHECKBOX, 110, 54, 90, 18, 8, u"Checked"), BM_SETCHECK, BST_CHECKED, 0);
  HWND dcheck = make(u"BUTTON", BS_AUTOCHECKBOX, 204, 54, 96, 18, 9, u"Disabled");
  SendMessageW(dcheck, BM_SETCHECK, BST_CHECKED, 0);
  EnableWindow(dcheck, FALSE);
  // WS_GROUP starts the set in which only one radio button can be chosen; the two after it belong
  // to the same set.
  make(u"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP, 16, 80, 90, 18, 10, u"Radio");
  SendMessageW(make(u"BUTTON", BS_AUTORADIOBUTTON, 110, 80, 90, 18, 11, u"Chosen"), BM_SETCHECK, BST_CHECKED, 0);
  make(u"BUTTON", BS_AUTORADIOBUTTON, 204, 80, 96, 18, 91, u"Coloured");
  // Statics: plain, coloured, owner-drawn.
  make(u"STATIC", SS_LEFT, 320, 40, 140, 16, 12, u"Static text");
  make(u"STATIC", SS_LEFT, 320, 60, 140, 16, 92, u"Coloured static");
  make(u"STATIC", SS_OWNERDRAW, 320, 82, 140, 22, 13);
  // Edits: typed, a selection, read-only, disabled, coloured.
  make(u"EDIT", ES_LEFT, 8, 122, 110, 20, 14, u"Typed");
  SendMessageW(make(u"EDIT", ES_LEFT, 124, 122, 110, 20, 15, u"Selected all"), EM_SETSEL, 0, -1);
  make(u"EDIT", ES_READONLY, 240, 122, 110, 20, 16, u"Read-only");
  EnableWindow(make(u"EDIT", ES_LEFT, 356, 122, 110, 20, 17, u"Disabled"), FALSE);
  make(u"EDIT", ES_LEFT, 472, 122, 130, 20, 93, u"Coloured edit");
  // A multi-line read-only edit with its strip, scrolled down two lines.
  std::u16string info;
  // The digit is made by adding i to '0', which works up to 9 only. Each line ends in a line
  // break, so an empty tenth one follows.
  for (int i = 1; i <= 9; ++i) info += u"Information line " + std::u16string(1, static_cast<char16_t>(u'0' + i)) + u"\r\n";
  HWND multi = make(u"EDIT", ES_MULTILINE | ES_READONLY | WS_VSCROLL, 8, 150, 200, 80, 18, info.c_str());
  SendMessageW(multi, EM_LINESCROLL, 0, 2);
  // ComboBoxEx: editable with a text, a drop-down list closed; an editable
  // combo with its list open; a progress bar in the parent's colours.
  HWND exEdit = make(WC_COMBOBOXEX, CBS_DROPDOWN, 216, 150, 180, 120, 19);
  HWND exList = make(WC_COMBOBOXEX, CBS_DROPDOWNLIST, 216, 178, 180, 120, 20);
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_TEXT;
  item.iItem = -1;
  for (const char16_t* t : {u"10-0 Major Roads", u"12-0 All Roads (Routable)"}) {
    item.pszText = const_cast<char16_t*>(t);
    SendMessageW(exEdit, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    SendMessageW(exList, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  }
  // Goes into the edit and matches neither item, so the picture shows typed text and not a
  // selection.
  SetWindowTextW(exEdit, u"Exported Map");
  SendMessageW(exList, CB_SETCURSEL, 1, 0);
  HWND open = make(u"COMBOBOX", CBS_DROPDOWN | CBS_SORT, 404, 150, 200, 100, 21);
  for (const char16_t* t : {u"Vaduz", u"Balzers", u"Schaan", u"Triesen"})
    SendMessageW(open, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // CBS_SORT puts the names in order as Balzers, Schaan, Triesen, Vaduz, so index 2 is Triesen and
  // not Schaan, the third one added.
  SendMessageW(open, CB_SETCURSEL, 2, 0);
  HWND progress = make(PROGRESS_CLASS, 0, 8, 240, 300, 14, 22);
  SendMessageW(progress, PBM_SETBKCOLOR, 0, RGB(255, 255, 220));
  SendMessageW(progress, PBM_SETBARCOLOR, 0, RGB(0, 120, 60));
  // Within the default range of 0 to 100, this fills about three fifths of the bar.
  SendMessageW(progress, PBM_SETPOS, 60, 0);
  // A tooltip shown over the plain button.
  HWND tips = CreateWindowExW(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  HWND push = GetDlgItem(top, 1);
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND;
  tool.hwnd = top;
  tool.uId = reinterpret_cast<UINT_PTR>(push);
  tool.lpszText = const_cast<char16_t*>(u"Saves the file.");
  SendMessageW(tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(tips, TTM_SETDELAYTIME, TTDT_INITIAL, 200);
  Screen::MouseMove(50, 28, 0);
  // The same spot in the button's own coordinates: the window is at 10 and the button at 8 inside
  // it, so 50 - 18 = 32 and 28 - 18 = 10. It is relayed by hand because a standard button doesn't
  // do so.
  MSG relay{push, WM_MOUSEMOVE, 0, MAKELPARAM(32, 10), 0, {}};
  SendMessageW(tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relay));
  SetFocus(owner);
  SendMessageW(open, CB_SHOWDROPDOWN, TRUE, 0);
  // Exactly the delay set above. The pump then lets the tooltip appear and the controls paint
  // before the picture is taken.
  clock.advance(200);
  PumpAll();
  EXPECT_EQ(platform::ui::ShownTooltip(), u"Saves the file.");
  testing_support::TempDir dir;
  const std::string actual = (dir.path() / "desktop_gallery.png").string();
  ASSERT_TRUE(Screen::SaveScreenshot(actual.c_str()));
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(QARN_UI_TEST_DATA "/desktop_gallery.png")), "");
  // The windows go first, since the controls still use the font and GalleryProc still hands out
  // the brush; only then are the two deleted.
  for (HWND h : Screen::ZOrder()) DestroyWindow(h);
  PumpAll();
  DeleteObject(font);
  DeleteObject(g_pale);
  // The clock is a local variable, so the global pointer to it has to be dropped before the test
  // returns.
  platform::base::SetClock(nullptr);
  EXPECT_TRUE(Screen::UseHandheld());
}

}  // namespace
