// The tab control as the host meets it: activated in place in a window of
// the host's, its dialog-105 window, the page templates it makes inside it,
// its QueryInterface table, the host's colours, and nothing left behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "export/control/control.h"
#include "export/pages/sub_tab_control.h"
#include "export_host.h"
#include "host/desktop_services.h"
#include "platform/desktopctl.h"
#include "platform/oleinplace.h"

namespace {

constexpr COLORREF kHostColours[6] = {RGB(250, 240, 200), RGB(200, 220, 250), RGB(90, 60, 30),
                                      RGB(1, 2, 3),       RGB(120, 0, 40),    RGB(4, 5, 6)};

class ControlWindow : public ExportHost {
 protected:
  void SetUp() override {
    ExportHost::SetUp();
    host_window_ = CreateWindowExW(WS_EX_CONTROLPARENT, u"STATIC", u"tab area", WS_POPUP | WS_VISIBLE, 0, 0, 800,
                                   150, nullptr, nullptr, nullptr, nullptr);
    void* p = nullptr;
    ASSERT_EQ(CKelvoExport_Control::Create(nullptr, IID_IOleObject, &p), S_OK);
    ole_ = static_cast<IOleObject*>(p);
    control_ = static_cast<CKelvoExport_Control*>(ole_);
  }
  void TearDown() override {
    if (ole_) ole_->Release();
    ole_ = nullptr;
    services_.reset();
    DeleteObject(control_brush_);
    DeleteObject(dialog_brush_);
    if (IsWindow(host_window_)) DestroyWindow(host_window_);
    ExportHost::TearDown();
  }
  // The host activates the control over its window's client area.
  HWND Activate() {
    const RECT where{0, 0, 800, 150};
    EXPECT_EQ(ole_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host_window_, &where), S_OK);
    return control_->window();
  }
  void Select(LONG id, bool grid = false) {
    SetMachineNumber(kComponentKey, "SinglePackageSelectionMode", grid ? 1 : 0);
    ControlState s{};
    s.StructureSize = kControlStateSize;
    s.SelectedSubtab = id;
    std::strcpy(s.component_registry_path, kComponentKey);
    control_->KelvoExport_Control_SetState(&s);
  }
  // The host's own component with the items of its colour scheme.
  void WithScheme() {
    services_ = std::make_unique<host::DesktopServices>(F());
    for (int i = 0; i < 6; ++i) services_->SetFrameworkItem(5 + i, static_cast<std::intptr_t>(kHostColours[i]));
    services_->SetFrameworkItem(3, reinterpret_cast<std::intptr_t>(control_brush_));
    services_->SetFrameworkItem(4, reinterpret_cast<std::intptr_t>(dialog_brush_));
  }
  static RECT Rect(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    return r;
  }

  HWND host_window_ = nullptr;
  IOleObject* ole_ = nullptr;
  CKelvoExport_Control* control_ = nullptr;
  std::unique_ptr<host::DesktopServices> services_;
  HBRUSH control_brush_ = CreateSolidBrush(kHostColours[0]);
  HBRUSH dialog_brush_ = CreateSolidBrush(kHostColours[1]);
};

TEST_F(ControlWindow, ActivatedInPlaceItIsDialog105InTheHostsWindow) {
  EXPECT_EQ(control_->window(), nullptr);
  HWND w = Activate();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetParent(w), host_window_);
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_NE(GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
  EXPECT_EQ(GetWindow(w, GW_CHILD), nullptr);  // no controls of its own
  RECT r{};
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 150);

  // The host's window calls: the window, a new place, the second activation
  // keeps the window.
  auto* inPlace = static_cast<IOleInPlaceObject*>(static_cast<IOleInPlaceObjectWindowless*>(control_));
  HWND got = nullptr;
  EXPECT_EQ(inPlace->GetWindow(&got), S_OK);
  EXPECT_EQ(got, w);
  const RECT smaller{10, 5, 610, 105};
  EXPECT_EQ(inPlace->SetObjectRects(&smaller, &smaller), S_OK);
  GetClientRect(w, &r);
  EXPECT_EQ(r.right, 600);
  EXPECT_EQ(Activate(), w);
  EXPECT_EQ(ole_->DoVerb(7, nullptr, nullptr, 0, host_window_, &smaller), E_NOTIMPL);
  EXPECT_EQ(inPlace->InPlaceDeactivate(), E_NOTIMPL);

  // Nothing is kept in a stream.
  auto* persist = static_cast<IPersistStreamInit*>(control_);
  EXPECT_EQ(persist->IsDirty(), S_FALSE);
  CLSID clsid{};
  EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
  EXPECT_EQ(clsid, CLSID_KelvoExport_Control);

  // Close takes the window away.
  EXPECT_EQ(ole_->Close(OLECLOSE_NOSAVE), S_OK);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(inPlace->GetWindow(&got), E_FAIL);
}

TEST_F(ControlWindow, QueryInterfaceAnswersTheTwelveIdentifiers) {
  const IID answered[] = {IID_IViewObjectEx,
                          IID_IViewObject2,
                          IID_IViewObject,
                          IID_IOleInPlaceObjectWindowless,
                          IID_IOleInPlaceObject,
                          IID_IOleWindow,
                          IID_IOleInPlaceActiveObject,
                          IID_IOleControl,
                          IID_IOleObject,
                          IID_IPersistStreamInit,
                          IID_IPersist,
                          IID_IVantrel_KelvoExport_Control};
  void* identity = nullptr;
  ASSERT_EQ(ole_->QueryInterface(IID_IUnknown, &identity), S_OK);
  void* first = nullptr;
  ASSERT_EQ(ole_->QueryInterface(IID_IViewObjectEx, &first), S_OK);
  EXPECT_EQ(identity, first);  // the first row is the object's identity
  static_cast<IUnknown*>(identity)->Release();
  static_cast<IUnknown*>(first)->Release();
  for (std::size_t i = 0; i < std::size(answered); ++i) {
    void* p = nullptr;
    EXPECT_EQ(ole_->QueryInterface(answered[i], &p), S_OK) << "row " << i;
    if (p) static_cast<IUnknown*>(p)->Release();
  }
  // Neither the host's interfaces nor a stranger.
  for (const IID& iid : {IID_IVantrel_FrameworkItems, IID_IVantrel_KelvoExport_Component, IID_IClassFactory}) {
    void* p = nullptr;
    EXPECT_EQ(ole_->QueryInterface(iid, &p), E_NOINTERFACE);
    EXPECT_EQ(p, nullptr);
  }
}

TEST_F(ControlWindow, Page201IsMadeOnceAsAChildOverTheWholeWindow) {
  HWND w = Activate();
  Select(kExportPageId);
  ExportPage* page = control_->Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Kind(), ExportPageKind::Export);
  HWND pw = page->PageWindow();
  ASSERT_TRUE(IsWindow(pw));
  EXPECT_EQ(GetParent(pw), w);
  EXPECT_TRUE(IsWindowVisible(pw));
  EXPECT_EQ(static_cast<VantrelSubDialogBase*>(static_cast<CKelvoExport_SubTabControl<0xD8>*>(page))->DialogId(), 216);
  RECT page_rect = Rect(pw), control_rect = Rect(w);
  EXPECT_EQ(page_rect.left, control_rect.left);
  EXPECT_EQ(page_rect.right, control_rect.right);
  EXPECT_EQ(page_rect.bottom, control_rect.bottom);

  // The same id again: the same window.
  Select(kExportPageId);
  EXPECT_EQ(control_->Page(), page);
  EXPECT_EQ(page->PageWindow(), pw);

  // The control grows: so does the page.
  MoveWindow(w, 0, 0, 900, 120, TRUE);
  page_rect = Rect(pw);
  EXPECT_EQ(page_rect.right - page_rect.left, 900);
  EXPECT_EQ(page_rect.bottom - page_rect.top, 120);

  // Another id shows nothing; 201 again is a new window for the same page.
  Select(202);
  EXPECT_FALSE(IsWindow(pw));
  EXPECT_EQ(control_->Page(), page);
  MoveWindow(w, 0, 0, 800, 150, TRUE);  // a size without the page changes nothing
  Select(kExportPageId);
  EXPECT_EQ(control_->Page(), page);
  EXPECT_TRUE(IsWindow(page->PageWindow()));
  EXPECT_EQ(GetParent(page->PageWindow()), w);
}

TEST_F(ControlWindow, PageWindowDestroyedElsewhereIsMadeAgainOnTheNextSelection) {
  Activate();
  Select(kExportPageId);
  ExportPage* page = control_->Page();
  DestroyWindow(page->PageWindow());
  EXPECT_FALSE(page->HasWindow());
  Select(202);  // nothing to destroy: no failure
  Select(kExportPageId);
  EXPECT_EQ(control_->Page(), page);
  EXPECT_TRUE(page->HasWindow());
}

TEST_F(ControlWindow, GridModeMakesThePageOf228) {
  Activate();
  Select(kExportPageId, true);
  ExportPage* page = control_->Page();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Kind(), ExportPageKind::Alternate);
  EXPECT_EQ(static_cast<VantrelSubDialogBase*>(static_cast<CKelvoExport_SubTabControl<0xE4>*>(page))->DialogId(), 228);
}

TEST_F(ControlWindow, ReleasedItLeavesNoWindowAndNoObject) {
  HWND w = Activate();
  Select(kExportPageId);
  HWND pw = control_->Page()->PageWindow();
  ole_->Release();
  ole_ = nullptr;
  EXPECT_FALSE(IsWindow(w));
  EXPECT_FALSE(IsWindow(pw));
  // The fixture checks that no object of ours is alive.
}

TEST_F(ControlWindow, TheHostsWindowGoingTakesThePagesWithIt) {
  Activate();
  Select(kExportPageId);
  DestroyWindow(host_window_);
  EXPECT_EQ(control_->Page(), nullptr);
  EXPECT_EQ(control_->window(), nullptr);
  // Selected again after the window went: a page without a window, no crash.
  Select(202);
  Select(kExportPageId);
  EXPECT_FALSE(control_->Page()->HasWindow());
}

// The colours: white, white and black before the host's arrive; Connect
// reads the host's scheme, and SetColors ends with it too.
TEST_F(ControlWindow, TheHostsColoursWinOverSetColors) {
  HWND w = Activate();
  EXPECT_EQ(control_->Scheme().colours[0], RGB(255, 255, 255));
  EXPECT_EQ(control_->Scheme().colours[4], RGB(0, 0, 0));
  WithScheme();
  control_->KelvoExport_Control_Connect(nullptr, F().framework(), 1, 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(control_->Scheme().colours[i], kHostColours[i]) << i;

  auto* colours = static_cast<IVantrel_Framework_Colors*>(control_);
  EXPECT_EQ(colours->SetColors(1, 2, 3, 4, 5, 6), S_OK);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(control_->Scheme().colours[i], kHostColours[i]) << i;
  // Without a framework the six given stay.
  control_->KelvoExport_Control_Disconnect();
  colours->SetColors(1, 2, 3, 4, 5, 6);
  EXPECT_EQ(control_->Scheme().colours[5], 6u);

  // The dialog's background and a static's text colour, read back from a
  // context the dialog answered.
  control_->KelvoExport_Control_Connect(nullptr, F().framework(), 1, 2);
  HDC dc = GetDC(w);
  const LRESULT brush = SendMessageW(w, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(dialog_brush_));
  EXPECT_EQ(GetBkColor(dc), kHostColours[1]);
  EXPECT_EQ(GetTextColor(dc), kHostColours[4]);
  ReleaseDC(w, dc);
}

// Each direct child hears WM_SETFONT with the host's normal font.
TEST_F(ControlWindow, RefreshSendsTheNormalFontToEachDirectChild) {
  HWND w = Activate();
  Select(kExportPageId);
  LOGFONTW lf{};
  lf.lfHeight = -11;
  const char16_t face[] = u"Arial";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  WithScheme();
  services_->SetFrameworkItem(1, reinterpret_cast<std::intptr_t>(font));
  control_->KelvoExport_Control_Connect(nullptr, F().framework(), 1, 2);
  HWND page = control_->Page()->PageWindow();
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(page, WM_GETFONT, 0, 0)), font);
  EXPECT_EQ(GetParent(page), w);
  DeleteObject(font);
}

// A tab page over the device page's template: its four check boxes and
// button are its tab stops.
class DevicePage final : public CKelvoExport_QuietPage<CKelvoExport_SubTabControl<0xD5>> {
 public:
  using CKelvoExport_QuietPage::CKelvoExport_QuietPage;
  ExportPageKind Kind() const override { return ExportPageKind::Export; }
  void ApplyState(const ControlState&) override {}
};

// The tab page answers the host with the control's cookies, and Shift+Tab
// out of its first control goes back to the host's tab strip although the
// control keeps pages from leaving backwards.
TEST_F(ControlWindow, ATabPageHandsTheFocusToTheHostWithTheControlsCookies) {
  HWND w = Activate();
  WithScheme();
  control_->KelvoExport_Control_Connect(nullptr, F().framework(), 3, 7);
  DevicePage page(control_);
  page.SetFramework(F().framework());
  page.CreatePageWindow(w);
  ASSERT_TRUE(page.HasWindow());
  ShowWindow(page.PageWindow(), SW_SHOW);
  const std::vector<HWND>& stops = page.Children();
  ASSERT_EQ(stops.size(), 4u);
  EXPECT_EQ(GetDlgCtrlID(stops.front()), 213);
  EXPECT_EQ(page.FirstTabStop(), stops.front());
  EXPECT_EQ(page.LastTabStop(), stops.back());
  struct Case {
    const char* name;
    std::size_t at;
    bool shift, ctrl;
    const char* call;  // what the host hears
  } cases[] = {
      {"shift-tab on the first", 0, true, false, "KeyboardFocus_Hand(-1, 0, 3, 7) = 0"},
      {"tab on the last", 3, false, false, "KeyboardFocus_Hand(0, 0, 3, 7) = 0"},
      {"ctrl-tab", 1, false, true, "KeyboardFocus_Hand(0, -1, 3, 7) = 0"},
      {"ctrl-shift-tab", 1, true, true, "KeyboardFocus_Hand(-1, -1, 3, 7) = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    F().ClearLog();
    SetFocus(stops[c.at]);
    EXPECT_TRUE(page.KeyDown(stops[c.at], VK_TAB, c.shift, c.ctrl));
    EXPECT_EQ(F().log(), std::vector<std::string>{c.call});
  }
  // Commands 1 and 2 put the focus on the first and last tab stop.
  page.FocusLastTabStop();
  EXPECT_EQ(GetFocus(), stops.back());
  page.FocusFirstTabStop();
  EXPECT_EQ(GetFocus(), stops.front());
}

// The composite base over a template with controls: focus into a control
// is reported, focus leaving the control's window too (not a move inside
// it), and clicks as well as moves go to the tooltip.
class TestComposite final : public CVantrelCompositeControl<TestComposite> {
 public:
  TestComposite() : CVantrelCompositeControl(213) {}
  void OnControlFocused(HWND w) override { focused.push_back(w); }
  void OnFocusLeft() override { ++left; }
  std::vector<HWND> focused;
  int left = 0;
};

std::vector<UINT>& Relayed() {
  static std::vector<UINT> relayed;
  return relayed;
}
LRESULT CALLBACK_Tip(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == TTM_RELAYEVENT) Relayed().push_back(reinterpret_cast<const MSG*>(lParam)->message);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST_F(ControlWindow, TheCompositeBaseReportsFocusAndRelaysClicks) {
  TestComposite composite;
  HWND w = composite.CreateControlWindow(host_window_, CKelvoExport_Control::Module(), RECT{0, 0, 600, 100});
  ASSERT_NE(w, nullptr);
  HWND outside = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 110, 50, 12, host_window_,
                                 nullptr, nullptr, nullptr);
  HWND first = GetDlgItem(w, 213), second = GetDlgItem(w, 214);
  SetFocus(first);
  SetFocus(second);
  EXPECT_EQ(composite.focused, (std::vector<HWND>{first, second}));
  EXPECT_EQ(composite.left, 0);
  SetFocus(outside);
  EXPECT_EQ(composite.left, 1);

  WNDCLASSW wc{};
  wc.lpfnWndProc = &CALLBACK_Tip;
  wc.lpszClassName = u"CompositeTestTip";
  RegisterClassW(&wc);
  HWND tip = CreateWindowExW(0, u"CompositeTestTip", u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  composite.SetToolTipWindow(tip);
  Relayed().clear();
  for (UINT msg : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP})
    SendMessageW(first, msg, 0, 0);
  EXPECT_EQ(Relayed(), (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP}));
}

}  // namespace
