// The page template over a real dialog: made from a module's template, the
// host's items on the framework, the colour answers its window gives, the
// owner-drawn buttons, tooltips and the subclassed children.
#include "export/pages/sub_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_framework.h"
#include "platform/desktopctl.h"
#include "platform/resources.h"

namespace {

using fake::FakeFramework;
using fake::kScheme;

constexpr int kPage = 0x7D0;
constexpr int kEdit = 11, kKeptEdit = 12, kLabel = 13, kButton = 14, kPlainLabel = 15;

HINSTANCE Module() {
  static HINSTANCE module = [] {
    using platform::ui::DialogItem;
    auto* m = new platform::ui::ResourceModule("sub dialog test");
    platform::ui::DialogTemplate t;
    t.style = WS_CHILD | DS_SETFONT | DS_CONTROL;
    t.exStyle = WS_EX_CONTROLPARENT;
    t.cx = 200;
    t.cy = 60;
    t.fontName = u"Arial";
    const DWORD kChild = WS_CHILD | WS_VISIBLE;
    t.items = {
        DialogItem{u"EDIT", u"one", kEdit, 4, 4, 60, 12, kChild | WS_TABSTOP},
        DialogItem{u"EDIT", u"two", kKeptEdit, 4, 20, 60, 12, kChild | WS_TABSTOP},
        DialogItem{u"STATIC", u"label", kLabel, 70, 4, 40, 10, kChild},
        DialogItem{u"BUTTON", u"Go", kButton, 70, 20, 40, 14, kChild | WS_TABSTOP | BS_OWNERDRAW},
        DialogItem{u"STATIC", u"plain", kPlainLabel, 120, 4, 40, 10, kChild},
    };
    m->AddDialog(kPage, t);
    platform::ui::RegisterModule(m);
    return m->instance();
  }();
  return module;
}

// Records what the template calls on it; a tooltip window of its own.
class TestPage final : public VantrelSubDialog<kPage> {
 public:
  void OnControlsReady() override { ++ready; }
  void OnInitControls() override { ++initialised; }
  bool KeepsEditColours(HWND w) override { return GetDlgCtrlID(w) == kKeptEdit; }
  bool IsButtonColouredStatic(HWND w) override { return GetDlgCtrlID(w) == kLabel; }
  bool DrawItem(const DRAWITEMSTRUCT& item) override {
    drawn.push_back(static_cast<int>(item.CtlID));
    return drawsItself;
  }
  void OnToolTipNeedText(NMHDR* header) override { asked.push_back(header->hwndFrom); }
  int ready = 0, initialised = 0;
  bool drawsItself = false;
  std::vector<int> drawn;
  std::vector<HWND> asked;
};

// A stand-in tooltip window that counts the mouse messages relayed to it.
std::vector<UINT>& Relayed() {
  static std::vector<UINT> relayed;
  return relayed;
}
LRESULT CALLBACK_Tip(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == TTM_RELAYEVENT) Relayed().push_back(reinterpret_cast<const MSG*>(lParam)->message);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class SubDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"tab", WS_POPUP | WS_VISIBLE, 0, 0, 400, 120, nullptr,
                              nullptr, nullptr, nullptr);
    ASSERT_NE(page_.Create(parent_, Module()), nullptr);
  }
  void TearDown() override { DestroyWindow(parent_); }
  HWND Item(int id) const { return GetDlgItem(page_.window(), id); }
  // The colours a control's WM_CTLCOLOR... answer sets, and its brush.
  struct Answer {
    LRESULT brush;
    COLORREF background, text;
  };
  Answer Ask(UINT msg, int id) {
    HDC dc = GetDC(page_.window());
    SetBkColor(dc, RGB(1, 1, 1));
    SetTextColor(dc, RGB(2, 2, 2));
    const LRESULT brush =
        SendMessageW(page_.window(), msg, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(Item(id)));
    const Answer a{brush, GetBkColor(dc), GetTextColor(dc)};
    ReleaseDC(page_.window(), dc);
    return a;
  }

  HWND parent_ = nullptr;
  TestPage page_;
};

TEST_F(SubDialog, MadeFromItsTemplateItSubclassesTheTabStops) {
  EXPECT_EQ(GetParent(page_.window()), parent_);
  EXPECT_EQ(page_.DialogId(), kPage);
  EXPECT_EQ(page_.Children(), (std::vector<HWND>{Item(kEdit), Item(kKeptEdit), Item(kButton)}));
  EXPECT_EQ(page_.initialised, 1);
  EXPECT_EQ(page_.ready, 1);
  EXPECT_NE(SendMessageW(Item(kEdit), WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, 0);
  // A page made from a template the module lacks has no window.
  VantrelSubDialog<0x7D1> missing;
  EXPECT_EQ(missing.Create(parent_, Module()), nullptr);
  EXPECT_FALSE(missing.HasLiveWindow());
}

// Before the host's items everything is 0; with them each answer takes its
// colours; a framework without the items changes nothing.
TEST_F(SubDialog, ColourAnswersFollowTheHostsItems) {
  Answer before = Ask(WM_CTLCOLORDLG, 0);
  EXPECT_EQ(before.brush, 0);
  EXPECT_EQ(before.background, 0u);

  FakeFramework* none = FakeFramework::Make(false, false);
  page_.GiveFramework(none->Unknown());
  none->Release();
  EXPECT_EQ(page_.ready, 1);
  EXPECT_EQ(page_.Scheme().colours[1], 0u);

  FakeFramework* host = FakeFramework::Make(true, false);
  page_.GiveFramework(host->Unknown());
  EXPECT_EQ(page_.ready, 2);
  const auto dialog = reinterpret_cast<LRESULT>(host->dialog);
  const auto control = reinterpret_cast<LRESULT>(host->background);
  struct Case {
    const char* name;
    UINT msg;
    int id;
    LRESULT brush;
    COLORREF background, text;
  } cases[] = {
      {"dialog", WM_CTLCOLORDLG, 0, dialog, kScheme[1], RGB(2, 2, 2)},
      {"button", WM_CTLCOLORBTN, kButton, control, kScheme[0], RGB(2, 2, 2)},
      {"label like a button", WM_CTLCOLORSTATIC, kLabel, control, kScheme[0], kScheme[4]},
      {"label", WM_CTLCOLORSTATIC, kPlainLabel, dialog, kScheme[1], kScheme[4]},
      {"edit", WM_CTLCOLOREDIT, kEdit, control, kScheme[0], kScheme[4]},
      {"edit keeping its colours", WM_CTLCOLOREDIT, kKeptEdit, 0, RGB(1, 1, 1), RGB(2, 2, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer a = Ask(c.msg, c.id);
    EXPECT_EQ(a.brush, c.brush);
    EXPECT_EQ(a.background, c.background);
    EXPECT_EQ(a.text, c.text);
  }
  // The list of default-colour edits leaves them alone too.
  page_.KeepDefaultEditColours(Item(kEdit));
  EXPECT_EQ(Ask(WM_CTLCOLOREDIT, kEdit).brush, 0);
  // The page keeps its own reference: the framework lives until it goes.
  EXPECT_EQ(host->Release(), 1u);
}

// An owner-drawn button is the standard text button unless the page draws
// it itself: read as the frame's pixels on the button.
TEST_F(SubDialog, OwnerDrawnButtonsAreTheStandardTextButton) {
  FakeFramework* host = FakeFramework::Make(true, false);
  page_.GiveFramework(host->Unknown());
  host->Release();
  HWND button = Item(kButton);
  RECT r{};
  GetClientRect(button, &r);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(r.right, r.bottom, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.CtlID = kButton;
  item.hwndItem = button;
  item.hDC = dc;
  item.rcItem = r;
  for (bool itself : {false, true}) {
    SCOPED_TRACE(itself ? "the page draws" : "the template draws");
    page_.drawsItself = itself;
    RECT all = r;
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_EQ(SendMessageW(page_.window(), WM_DRAWITEM, kButton, reinterpret_cast<LPARAM>(&item)), TRUE);
    // The frame of a button that is not the default button: the line colour.
    EXPECT_EQ(GetPixel(dc, 0, 0), itself ? RGB(255, 255, 255) : kScheme[2]);
    // Inside: the control background.
    EXPECT_EQ(GetPixel(dc, r.right / 2, 3), itself ? RGB(255, 255, 255) : kScheme[0]);
  }
  EXPECT_EQ(page_.drawn, (std::vector<int>{kButton, kButton}));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

TEST_F(SubDialog, MouseMovesGoToTheTooltipAndItsTextRequestToThePage) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &CALLBACK_Tip;
  wc.lpszClassName = u"SubDialogTestTip";
  RegisterClassW(&wc);
  HWND tip = CreateWindowExW(0, u"SubDialogTestTip", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  auto page = std::make_unique<TestPage>();
  HWND window = page->Create(parent_, Module());
  page->SetToolTipWindow(tip);
  HWND edit = GetDlgItem(window, kEdit);
  Relayed().clear();
  for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP})
    SendMessageW(edit, msg, 0, 0);
  // A page relays the moves only.
  EXPECT_EQ(Relayed(), std::vector<UINT>{WM_MOUSEMOVE});
  NMHDR header{edit, static_cast<UINT_PTR>(kEdit), TTN_NEEDTEXTA};
  SendMessageW(window, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
  EXPECT_EQ(page->asked, std::vector<HWND>{edit});
  // The tooltip and the window go with the page.
  page.reset();
  EXPECT_FALSE(IsWindow(tip));
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(SubDialog, TheDefaultButtonIsRedrawnOnAChange) {
  page_.SetDefaultButton(Item(kButton), true);
  EXPECT_EQ(page_.GetDefaultButton(), Item(kButton));
  EXPECT_EQ(page_.Painting().defaultButton, Item(kButton));
  page_.SetDefaultButton(nullptr, false);
  EXPECT_EQ(page_.GetDefaultButton(), nullptr);
}

}  // namespace
