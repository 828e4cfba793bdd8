// The desktop's common controls: what each user action on a ComboBoxEx
// tells its parent, 8-bit and wide; tooltips by string and by callback on
// the clock; and the gallery of the desktop's controls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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

std::vector<std::string> g_told;

std::string Narrow(const char16_t* s) {
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s & 0xFF));
  return out;
}

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && lParam) {
    g_told.push_back("command " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
    return 0;
  }
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    std::string line = "notify " + std::to_string(hdr->idFrom) + " " + std::to_string(static_cast<int>(hdr->code));
    if (hdr->code == CBEN_ENDEDITA) {
      const auto* nm = reinterpret_cast<const NMCBEENDEDITA*>(lParam);
      line += " why " + std::to_string(nm->iWhy) + " changed " + std::to_string(nm->fChanged) + " sel " +
              std::to_string(nm->iNewSelection) + " \"" + nm->szText + "\"";
    } else if (hdr->code == CBEN_ENDEDITW) {
      const auto* nm = reinterpret_cast<const NMCBEENDEDITW*>(lParam);
      line += " why " + std::to_string(nm->iWhy) + " changed " + std::to_string(nm->fChanged) + " sel " +
              std::to_string(nm->iNewSelection) + " \"" + Narrow(nm->szText) + "\"";
    } else if (hdr->code == TTN_NEEDTEXTA) {
      std::strcpy(reinterpret_cast<NMTTDISPINFOA*>(lParam)->szText, "Asked, 8-bit");
    } else if (hdr->code == TTN_NEEDTEXTW) {
      const char16_t text[] = u"Asked, wide";
      std::memcpy(reinterpret_cast<NMTTDISPINFOW*>(lParam)->szText, text, sizeof text);
    }
    g_told.push_back(line);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterParent() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &ParentProc;
  wc.lpszClassName = u"ToldParent";
  wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassW(&wc);
}

class DesktopControls : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Screen::UseDesktop(1280, 800));
    RegisterParent();
    g_told.clear();
  }
  void TearDown() override {
    for (HWND h : Screen::ZOrder()) DestroyWindow(h);
    EXPECT_TRUE(Screen::UseHandheld());
  }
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
    HWND other = CreateWindowExW(0, u"BUTTON", u"Other", WS_CHILD | WS_VISIBLE, 200, 10, 60, 20, parent,
                                 reinterpret_cast<HMENU>(9), nullptr, nullptr);
    HWND ex = ansi ? CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 150, 120,
                                     parent, reinterpret_cast<HMENU>(204), nullptr, nullptr)
                   : CreateWindowExW(0, WC_COMBOBOXEX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 10, 10, 150, 120,
                                     parent, reinterpret_cast<HMENU>(204), nullptr, nullptr);
    ASSERT_NE(ex, nullptr);
    RECT r{};
    GetClientRect(ex, &r);
    EXPECT_EQ(r.bottom, 20) << "as high as its closed box";
    HWND combo = reinterpret_cast<HWND>(SendMessageW(ex, CBEM_GETCOMBOCONTROL, 0, 0));
    HWND edit = reinterpret_cast<HWND>(SendMessageW(ex, CBEM_GETEDITCONTROL, 0, 0));
    ASSERT_NE(combo, nullptr);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(GetParent(edit), combo);
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM;
    item.iItem = -1;
    for (const char* t : {"Lakes", "Roads"}) {
      item.pszText = const_cast<char*>(t);
      item.lParam = 40 + t[0];
      EXPECT_GE(SendMessageA(ex, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
    }
    EXPECT_EQ(SendMessageW(ex, CB_GETITEMDATA, 1, 0), 40 + 'R') << "CB_ messages reach the inner combo";
    SendMessageW(ex, EM_LIMITTEXT, 3, 0);
    SetFocus(other);
    Pump();
    g_told.clear();

    const std::string ended = ansi ? "-805" : "-806";
    SetFocus(ex);  // focus in: into its edit
    EXPECT_EQ(GetFocus(), edit);
    for (char16_t c : std::u16string(u"Abcd")) SendMessageW(edit, WM_CHAR, c, 0);  // the fourth is over the limit
    Screen::Key(VK_RETURN, false);
    Pump();
    SendMessageW(combo, platform::ui::kComboChoose, 1, 0);  // a choice in the open list
    SetFocus(other);  // focus out
    EXPECT_EQ(g_told, (std::vector<std::string>{
                          "command 204 3",  // CBN_SETFOCUS
                          "notify 204 -804",  // CBEN_BEGINEDIT
                          "command 204 5", "command 204 5", "command 204 5",  // CBN_EDITCHANGE, typed
                          "notify 204 " + ended + " why 2 changed 1 sel -1 \"Abc\"",  // Return
                          "command 204 1",  // CBN_SELCHANGE
                          "notify 204 " + ended + " why 1 changed 0 sel 1 \"Roads\"",  // the focus left
                          "command 204 4"}))  // CBN_KILLFOCUS
        << (ansi ? "8-bit" : "wide");
    char text[16] = {};
    GetWindowTextA(ex, text, 16);
    EXPECT_EQ(std::string(text), "Roads");
    DestroyWindow(parent);
  }
}

TEST_F(DesktopControls, DropDownListComboBoxExHasNoEdit) {
  HWND parent = CreateWindowExW(0, u"ToldParent", u"p", WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND other = CreateWindowExW(0, u"BUTTON", u"Other", WS_CHILD | WS_VISIBLE, 200, 10, 60, 20, parent,
                               reinterpret_cast<HMENU>(9), nullptr, nullptr);
  HWND ex = CreateWindowExW(0, WC_COMBOBOXEX, u"", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 150, 120, parent,
                            reinterpret_cast<HMENU>(228), nullptr, nullptr);
  EXPECT_EQ(SendMessageW(ex, CBEM_GETEDITCONTROL, 0, 0), 0);
  HWND combo = reinterpret_cast<HWND>(SendMessageW(ex, CBEM_GETCOMBOCONTROL, 0, 0));
  COMBOBOXEXITEMW item{};
  item.mask = CBEIF_TEXT | CBEIF_LPARAM;
  item.iItem = -1;
  item.pszText = const_cast<char16_t*>(u"10-0 Major Roads");
  item.lParam = 3;
  SendMessageW(ex, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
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
  EXPECT_EQ(SendMessageW(ex, CB_GETITEMDATA, SendMessageW(ex, CB_GETCURSEL, 0, 0), 0), 4);
}

// --- Tooltips ---------------------------------------------------------------------------

HWND g_tips = nullptr;

// A tool that relays its mouse messages to the tooltip, as the pages'
// controls do.
LRESULT ToolProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN) {
    MSG m{hwnd, msg, wParam, lParam, 0, {}};
    SendMessageW(g_tips, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

platform::ui::ResourceModule& TipModule() {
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
      SendMessageW(g_tips, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(200, 0));
      if (ansi) {
        TOOLINFOA t{};
        t.cbSize = sizeof t;
        t.uFlags = TTF_IDISHWND;
        t.hwnd = parent;
        t.uId = reinterpret_cast<UINT_PTR>(byString);
        t.hinst = TipModule().instance();
        t.lpszText = const_cast<char*>(MAKEINTRESOURCEA(264));
        SendMessageA(g_tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&t));
        t.uId = reinterpret_cast<UINT_PTR>(byCallback);
        t.lpszText = LPSTR_TEXTCALLBACKA;
        SendMessageA(g_tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&t));
      } else {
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
    struct Case {
      int y;
      std::u16string tip;
    } cases[] = {{20, u"Select a zoom level from which to cut your map."},
                 {60, ansi ? u"Asked, 8-bit" : u"Asked, wide"}};
    for (const Case& c : cases) {
      app.hover(50, c.y, 199);
      EXPECT_EQ(app.tooltipText(), u"") << how << " not before its 200 ms";
      app.advance(1);
      EXPECT_EQ(app.tooltipText(), c.tip) << how;
      RECT r{};
      app.run([&] { GetWindowRect(g_tips, &r); });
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
    app.hover(50, 60, 150);
    EXPECT_EQ(app.tooltipText(), u"") << how;
    app.run([&] {
      TOOLINFOW t{};
      t.cbSize = sizeof t;
      t.hwnd = parent;
      t.uId = reinterpret_cast<UINT_PTR>(byCallback);
      SendMessageW(g_tips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&t));
    });
    app.hover(50, 61, 300);
    EXPECT_EQ(app.tooltipText(), u"") << how;
    app.run([] { DestroyWindow(g_tips); });
  }
}

}  // namespace
