// The host program's windows: the frame and its layout, the toolbar, the
// map view with its pan and zoom, the tab strip and its pages, the status
// line, and the message loop that gives the dialog keys to the frame.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hostapp/device_hosts.h"
#include "hostapp/exchange_button.h"
#include "host/desktop_services.h"
#include "host/map_items.h"
#include "hostapp/hostapp.h"
#include "hostapp/program_services.h"
#include "platform/comobject.h"
#include "platform/comptr.h"
#include "platform/files.h"
#include "platform/oleinplace.h"
#include "platform/ui_screen.h"
#include "platform/wtext.h"

namespace hostapp {
namespace {

constexpr char16_t kFrameClass[] = u"QarnHostFrame";
constexpr char16_t kMapClass[] = u"QarnHostMap";
constexpr char16_t kTabsClass[] = u"QarnHostTabs";
constexpr char16_t kPageClass[] = u"QarnHostPage";
constexpr COLORREF kMapGround = RGB(0xF2, 0xF0, 0xE8);
// The data's licence asks for this line wherever a map made from it is shown.
constexpr char16_t kCredit[] = u"\u00A9 OpenStreetMap contributors, ODbL";

// A point moved by a number of units each way, held to the plane.
geoPoint Moved(geoPoint p, std::int64_t dx, std::int64_t dy) {
  return geoPoint{static_cast<std::uint32_t>(std::clamp<std::int64_t>(p.x + dx, 0, UINT32_MAX)),
                  static_cast<std::uint32_t>(std::clamp<std::int64_t>(p.y + dy, 0, UINT32_MAX))};
}

std::vector<std::string>& Extracts() {
  static auto* e = new std::vector<std::string>;
  return *e;
}
std::string& DefaultExtractPath() {
  static auto* p = new std::string;
  return *p;
}
std::vector<std::string>& Components() {
  static auto* c = new std::vector<std::string>;
  return *c;
}

using platform::com::ComPtr;
using platform::com::QueryAs;

// The event a tab hears before its window goes at the program's end: the
// component takes its control's state while the control still has it.
constexpr LONG kWindowEventClosing = 4;

// The program's side of an embedded control: it asks nothing of the
// program, which places and shows the control's window itself.
class ControlSite final : public platform::com::ComObject<IOleClientSite> {
 public:
  ControlSite() : ComObject(nullptr) {}
  HRESULT ShowObject() override { return S_OK; }
  HRESULT OnShowWindow(BOOL) override { return S_OK; }

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_IOleClientSite, static_cast<IOleClientSite*>(this)}}); }
};

// A code as the framework's log writes it: small ones in decimal, the rest
// in hexadecimal.
std::string HrText(HRESULT hr) {
  char text[16];
  if (hr >= -10000 && hr <= 10000)
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(hr));
  else
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(static_cast<std::uint32_t>(hr)));
  return text;
}

// The units switch shows the system in use.
const char16_t* UnitsCaption(LONG units) { return units == 1 ? u"Units: km" : u"Units: mi"; }

HFONT SchemeFont(int weight) {
  LOGFONTW lf{};
  lf.lfHeight = kSchemeFontHeight;
  lf.lfWeight = weight;
  const char16_t face[] = u"Arial";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

class App;
App* g_app = nullptr;
std::unique_ptr<App>& Owned() {
  static auto* app = new std::unique_ptr<App>;
  return *app;
}

struct Tab {
  std::u16string caption;
  HWND page = nullptr;
  int left = 0, right = 0;  // where the strip draws it
  // A component's tab: its cookie and window cookie, and its control
  // activated in the tab area.
  SHORT component = 0;
  SHORT windowCookie = 0;
  ComPtr<IOleObject> ole;
  ComPtr<IOleInPlaceObject> inPlace;
  ComPtr<IOleInPlaceActiveObject> active;
};

class App final : public HostApp {
 public:
  explicit App(HINSTANCE instance) : instance_(instance), host_(platform::MapPath(u"C:\\Qarn\\Connectivity")) {}
  ~App() override {
    CloseComponents();
    // The components go before the fonts and brushes they were given.
    tabList_.clear();
    if (site_) site_->Release();
    devices_.reset();
    program_.reset();
    services_.reset();
    framework_.reset();
    for (HGDIOBJ o : {static_cast<HGDIOBJ>(font_), static_cast<HGDIOBJ>(bold_), static_cast<HGDIOBJ>(schemeFont_),
                      static_cast<HGDIOBJ>(schemeBold_), static_cast<HGDIOBJ>(controlBrush_),
                      static_cast<HGDIOBJ>(dialogBrush_)})
      if (o) DeleteObject(o);
  }

  // The extracts as the host's sources, then the framework over them.
  bool Import(const std::vector<std::string>& extracts) {
    host::ImportConfig config;
    for (const std::string& path : extracts) {
      std::string error;
      if (!host_.AddExtract(path, config, &error)) {
        std::fprintf(stderr, "cannot import %s: %s\n", path.c_str(), error.c_str());
        return false;
      }
      const std::size_t slash = path.find_last_of('/');
      names_.push_back(platform::FromUtf8(slash == std::string::npos ? path : path.substr(slash + 1)));
    }
    for (host::HostSource* s = host_.map().NextSource(nullptr); s; s = host_.map().NextSource(s)) {
      sources_.push_back(s);
      shown_.push_back(true);
    }
    framework_ = std::make_unique<host::HostFramework>(host_);
    framework_->SetMapGround(kMapGround);
    framework_->SetRedrawHandler([this](bool map) {
      if (map) mapChanged_ = true;
      if (map_) InvalidateRect(map_, nullptr, FALSE);
    });
    framework_->SetShowPointHandler([this](POINT p) {
      if (status_) ShowPointer(p);
    });
    return true;
  }

  bool Create(int show);
  int Loop();
  // At the end, each component's tab in turn: WindowEvent 4, its control
  // closed, then the framework unloads it (WindowEvent 2, Detach).
  void CloseComponents();

  // HostApp.
  HWND Frame() const override { return frame_; }
  HWND MapView() const override { return map_; }
  host::HostObject& Host() override { return host_; }
  host::HostFramework& Framework() override { return *framework_; }
  int AddTab(const std::u16string& caption, HWND page) override;
  void ChooseTab(int index) override;
  int ChosenTab() const override { return chosen_; }
  HWND TabArea() const override { return area_; }
  void SetMapMouseHook(std::function<bool(UINT, WPARAM, LPARAM)> hook) override { hook_ = std::move(hook); }
  void ZoomAbout(int level, POINT at) override;
  SHORT TabComponent(int index) const override {
    return index >= 0 && index < static_cast<int>(tabList_.size()) ? tabList_[static_cast<std::size_t>(index)].component
                                                                     : 0;
  }
  HWND TabStrip() const override { return tabs_; }
  HWND TabWindow(int index) const override {
    return index >= 0 && index < static_cast<int>(tabList_.size()) ? tabList_[static_cast<std::size_t>(index)].page
                                                                     : nullptr;
  }

  // The window procedures' halves.
  LRESULT FrameMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT MapMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT TabsMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT PageMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void Layout(int width, int height);
  void PaintMap(HWND hwnd);
  void PaintTabs(HWND hwnd);
  void ShowLevel();
  void ShowPointer(POINT p);
  void SetUnitSystem(LONG units) override;
  LONG UnitSystem() const override { return unitSystem_; }
  void ShowSources();
  HWND MakeLayersPage();
  bool ZoomKey(const MSG& m);
  // The scheme the components' pages take (framework items 1-10) and the
  // host's answer to a component handing it the focus.
  void OfferScheme();
  void HandFocus(LONG direction, LONG mode);
  // Loads a component and, when it has a tab, activates its control in the
  // tab area and adds the tab.
  void LoadComponentTab(const std::string& progId);
  // A key for the chosen tab's control, offered to it first; true when it
  // took it.
  bool ControlKey(MSG& m);
  // Ctrl+Tab and Ctrl+Shift+Tab outside a control: the next or previous tab.
  bool SwitchKey(const MSG& m);
  void StepTab(int step);
  RECT AreaRect() const;
  HWND Control(const char16_t* cls, const char16_t* text, DWORD style, int id, HWND parent);

  HINSTANCE instance_;
  host::HostObject host_;
  std::unique_ptr<host::HostFramework> framework_;  // over host_: it goes first
  std::unique_ptr<host::DesktopServices> services_;  // in framework_'s list: it goes before it
  std::unique_ptr<ProgramServices> program_;          // before services_
  std::unique_ptr<DeviceHosts> devices_;              // before services_ (it takes their GPS and routes)
  ControlSite* site_ = nullptr;
  HFONT schemeFont_ = nullptr, schemeBold_ = nullptr;
  HBRUSH controlBrush_ = nullptr, dialogBrush_ = nullptr;
  std::vector<std::u16string> names_;
  std::vector<host::HostSource*> sources_;
  std::vector<bool> shown_;
  HWND frame_ = nullptr, map_ = nullptr, tabs_ = nullptr, area_ = nullptr, status_ = nullptr, level_ = nullptr;
  HWND zoomIn_ = nullptr, zoomOut_ = nullptr;
  HFONT font_ = nullptr, bold_ = nullptr;
  std::vector<Tab> tabList_;
  int chosen_ = -1;
  bool tabsFocused_ = false;
  // A drag of the map: where it went down, and the centre then.
  bool dragging_ = false;
  POINT dragFrom_{};
  geoPoint dragCentre_{};
  std::function<bool(UINT, WPARAM, LPARAM)> hook_;
  // The map itself changed since the last paint: the paint tells the
  // components (a paint for their items alone does not, or a component
  // that moves its item on the event would be told again and again).
  bool mapChanged_ = true;
  HWND units_ = nullptr, pan_ = nullptr;
  LONG unitSystem_ = 0;  // 0 statute (miles), 1 metric
  int shownLevel_ = -1;  // the level the toolbar names
};

LRESULT CALLBACK_Frame(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_app ? g_app->FrameMessage(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK_Map(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_app ? g_app->MapMessage(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK_Tabs(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_app ? g_app->TabsMessage(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}
LRESULT CALLBACK_Page(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return g_app ? g_app->PageMessage(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void RegisterClasses(HINSTANCE instance) {
  struct Kind {
    const char16_t* name;
    WNDPROC proc;
    int brush;  // a system colour, or -1 for none
    LPCWSTR cursor;
  } kinds[] = {{kFrameClass, &CALLBACK_Frame, COLOR_BTNFACE, IDC_ARROW},
               {kMapClass, &CALLBACK_Map, -1, IDC_ARROW},
               {kTabsClass, &CALLBACK_Tabs, -1, IDC_ARROW},
               {kPageClass, &CALLBACK_Page, COLOR_BTNFACE, IDC_ARROW}};
  for (const Kind& k : kinds) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = k.proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, k.cursor);
    wc.hbrBackground = k.brush >= 0 ? GetSysColorBrush(k.brush) : nullptr;
    wc.lpszClassName = k.name;
    RegisterClassW(&wc);  // a second run of the program in one process finds them there
  }
}

HWND App::Control(const char16_t* cls, const char16_t* text, DWORD style, int id, HWND parent) {
  HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), instance_, nullptr);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  return h;
}

HFONT MakeFont(int weight) {
  LOGFONTW lf{};
  lf.lfHeight = -12;
  lf.lfWeight = weight;
  const char16_t face[] = u"Arial";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  return CreateFontIndirectW(&lf);
}

bool App::Create(int show) {
  RegisterClasses(instance_);
  font_ = MakeFont(FW_NORMAL);
  bold_ = MakeFont(FW_BOLD);
  const int width = platform::ui::Screen::Width(), height = platform::ui::Screen::Height();
  frame_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFrameClass, u"Qarn Desktop", WS_CLIPCHILDREN, 0, 0, width, height,
                           nullptr, nullptr, instance_, nullptr);
  if (!frame_) return false;
  zoomIn_ = Control(u"BUTTON", u"Zoom In", BS_PUSHBUTTON | WS_TABSTOP, kZoomIn, frame_);
  zoomOut_ = Control(u"BUTTON", u"Zoom Out", BS_PUSHBUTTON | WS_TABSTOP, kZoomOut, frame_);
  level_ = Control(u"STATIC", u"", SS_LEFT, kLevel, frame_);
  pan_ = Control(u"BUTTON", u"Pan", BS_PUSHBUTTON | WS_TABSTOP, kPanTool, frame_);
  units_ = Control(u"BUTTON", UnitsCaption(unitSystem_), BS_PUSHBUTTON | WS_TABSTOP, kUnits, frame_);
  map_ = Control(kMapClass, u"", 0, kMapView, frame_);
  tabs_ = Control(kTabsClass, u"", WS_TABSTOP, kTabStrip, frame_);
  area_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, frame_,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kTabArea)), instance_, nullptr);
  status_ = Control(u"STATIC", u"", SS_LEFT, kStatus, frame_);
  AddExchangeButton(frame_, instance_, font_);
  if (!zoomIn_ || !zoomOut_ || !level_ || !pan_ || !units_ || !map_ || !tabs_ || !area_ || !status_) return false;
  Layout(width, height);
  AddTab(u"Layers", MakeLayersPage());
  OfferScheme();
  for (const std::string& progId : Components()) LoadComponentTab(progId);
  framework_->ViewsReady();  // the map view stands: the components may link to it
  ChooseTab(0);
  ShowLevel();
  ShowWindow(frame_, show == 0 ? SW_SHOW : show);
  SetFocus(zoomIn_);
  return true;
}

void App::Layout(int width, int height) {
  const int mapTop = kToolbarHeight;
  const int mapBottom = std::max(mapTop + 1, height - kStatusHeight - kTabAreaHeight - kTabStripHeight);
  MoveWindow(zoomIn_, 4, 3, 80, 24, TRUE);
  MoveWindow(zoomOut_, 88, 3, 80, 24, TRUE);
  MoveWindow(level_, 180, 8, 120, 16, TRUE);
  MoveWindow(pan_, 440, 3, 60, 24, TRUE);
  MoveWindow(units_, 504, 3, 110, 24, TRUE);
  MoveWindow(map_, 0, mapTop, width, mapBottom - mapTop, TRUE);
  MoveWindow(tabs_, 0, mapBottom, width, kTabStripHeight, TRUE);
  MoveWindow(area_, 0, mapBottom + kTabStripHeight, width, kTabAreaHeight, TRUE);
  MoveWindow(status_, 0, height - kStatusHeight, width, kStatusHeight, TRUE);
  mapChanged_ = true;
  if (framework_) framework_->FireMapEvent(kMap2DEventResized);
  const RECT area{0, 0, width, kTabAreaHeight};
  for (const Tab& t : tabList_) {
    if (t.inPlace)
      t.inPlace->SetObjectRects(&area, &area);
    else
      MoveWindow(t.page, 0, 0, width, kTabAreaHeight, TRUE);
  }
}

RECT App::AreaRect() const {
  RECT r{};
  GetClientRect(area_, &r);
  return r;
}

int App::AddTab(const std::u16string& caption, HWND page) {
  tabList_.push_back({caption, page});
  if (page) {
    RECT r{};
    GetClientRect(area_, &r);
    MoveWindow(page, 0, 0, r.right, r.bottom, TRUE);
    ShowWindow(page, SW_HIDE);
  }
  InvalidateRect(tabs_, nullptr, FALSE);
  return static_cast<int>(tabList_.size()) - 1;
}

// A component's tab is told after its window is shown and before it is
// hidden, so that while it hears of either its control has its window:
// the old tab hears ShowWindow(0) and WindowVisibility(0), its window is
// hidden; then the new tab's window is shown and it hears ShowWindow(1)
// and WindowVisibility(-1).
void App::ChooseTab(int index) {
  if (index < 0 || index >= static_cast<int>(tabList_.size()) || index == chosen_) return;
  const int old = chosen_;
  chosen_ = index;
  if (old >= 0) {
    const Tab& t = tabList_[static_cast<std::size_t>(old)];
    if (t.component) framework_->ShowTab(t.component, false);
    if (t.page) ShowWindow(t.page, SW_HIDE);
  }
  const Tab& t = tabList_[static_cast<std::size_t>(index)];
  if (t.ole) {
    const RECT area = AreaRect();
    framework_->Note("DoVerb(" + std::to_string(OLEIVERB_SHOW) + ") = " +
                     HrText(t.ole->DoVerb(OLEIVERB_SHOW, nullptr, site_, 0, area_, &area)));
  } else if (t.page) {
    ShowWindow(t.page, SW_SHOW);
  }
  if (t.component) framework_->ShowTab(t.component, true);
  InvalidateRect(tabs_, nullptr, FALSE);
}

void App::StepTab(int step) {
  const int n = static_cast<int>(tabList_.size());
  if (n < 2) return;
  ChooseTab(((chosen_ < 0 ? 0 : chosen_) + step + n) % n);
  SetFocus(tabs_);
}

void App::OfferScheme() {
  services_ = std::make_unique<host::DesktopServices>(*framework_);
  schemeFont_ = SchemeFont(FW_NORMAL);
  schemeBold_ = SchemeFont(FW_BOLD);
  controlBrush_ = CreateSolidBrush(kSchemeColours[0]);
  dialogBrush_ = CreateSolidBrush(kSchemeColours[1]);
  services_->SetFrameworkItem(1, reinterpret_cast<std::intptr_t>(schemeFont_));
  services_->SetFrameworkItem(2, reinterpret_cast<std::intptr_t>(schemeBold_));
  services_->SetFrameworkItem(3, reinterpret_cast<std::intptr_t>(controlBrush_));
  services_->SetFrameworkItem(4, reinterpret_cast<std::intptr_t>(dialogBrush_));
  for (int i = 0; i < 6; ++i) services_->SetFrameworkItem(5 + i, static_cast<std::intptr_t>(kSchemeColours[i]));
  services_->SetKeyboardFocusHandler([this](LONG direction, LONG mode, SHORT, SHORT) { HandFocus(direction, mode); });
  program_ = std::make_unique<ProgramServices>(*framework_, host_, *services_, frame_);
  devices_ = std::make_unique<DeviceHosts>(*framework_, host_, *services_);
}

// Mode -1 switches tabs (direction -1 back); mode 0 takes the focus out of
// the tab area: back to the tab strip, or forward to the frame's next tab
// stop outside the area.
void App::HandFocus(LONG direction, LONG mode) {
  if (mode == -1) {
    StepTab(direction == -1 ? -1 : 1);
    return;
  }
  if (direction == -1) {
    SetFocus(tabs_);
    return;
  }
  HWND at = GetFocus();
  if (!at || (at != area_ && !IsChild(area_, at))) at = tabs_;
  // Bounded: a frame whose every stop lies in the area ends at the strip.
  for (int i = 0; i < 1000; ++i) {
    HWND next = GetNextDlgTabItem(frame_, at, FALSE);
    if (!next || next == at) break;
    if (next != area_ && !IsChild(area_, next)) {
      SetFocus(next);
      return;
    }
    at = next;
  }
  SetFocus(tabs_);
}

void App::LoadComponentTab(const std::string& progId) {
  CLSID clsid{};
  // A component that is not installed is no error: the program goes on
  // without its tab.
  if (FAILED(CLSIDFromProgID(platform::Widen(progId).c_str(), &clsid))) return;
  HRESULT hr = S_OK;
  const SHORT cookie = framework_->LoadComponent(progId.c_str(), &hr);
  if (!cookie) {
    std::fprintf(stderr, "cannot load %s: %s\n", progId.c_str(), HrText(hr).c_str());
    return;
  }
  const host::HostFramework::Tab* tab = framework_->TabOf(cookie);
  IUnknown* control = framework_->ControlOf(cookie);
  if (!tab || !control) return;
  Tab t;
  t.caption = platform::Widen(tab->caption);
  t.component = cookie;
  t.windowCookie = tab->windowCookie;
  t.ole = QueryAs<IOleObject>(control, IID_IOleObject);
  t.inPlace = QueryAs<IOleInPlaceObject>(control, IID_IOleInPlaceObject);
  t.active = QueryAs<IOleInPlaceActiveObject>(control, IID_IOleInPlaceActiveObject);
  if (!t.ole || !t.inPlace) {
    std::fprintf(stderr, "%s: its control cannot be activated in place\n", progId.c_str());
    return;
  }
  if (!site_) site_ = new ControlSite;
  t.ole->SetClientSite(site_);
  const RECT area = AreaRect();
  hr = t.ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_, 0, area_, &area);
  framework_->Note("DoVerb(" + std::to_string(OLEIVERB_INPLACEACTIVATE) + ") = " + HrText(hr));
  if (FAILED(hr) || FAILED(t.inPlace->GetWindow(&t.page)) || !t.page) {
    std::fprintf(stderr, "%s: its control made no window\n", progId.c_str());
    return;
  }
  ShowWindow(t.page, SW_HIDE);
  tabList_.push_back(std::move(t));
  InvalidateRect(tabs_, nullptr, FALSE);
}

void App::CloseComponents() {
  if (!framework_) return;
  for (auto t = tabList_.rbegin(); t != tabList_.rend(); ++t) {
    if (!t->component) continue;
    const SHORT cookie = std::exchange(t->component, 0);
    if (auto tab = QueryAs<IVantrel_FixedFrameworkWindowEx>(framework_->ComponentOf(cookie),
                                                            IID_IVantrel_FixedFrameworkWindowEx))
      framework_->Note("WindowEvent(" + std::to_string(t->windowCookie) + ", " + std::to_string(kWindowEventClosing) +
                       ") = " + HrText(tab->FixedFrameworkWindowEx_WindowEvent(t->windowCookie, kWindowEventClosing)));
    if (t->ole) framework_->Note("Close = " + HrText(t->ole->Close(OLECLOSE_NOSAVE)));
    t->active.Reset();
    t->inPlace.Reset();
    t->ole.Reset();
    t->page = nullptr;
    framework_->UnloadComponent(cookie);
  }
}

HWND App::MakeLayersPage() {
  HWND page = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, u"Layers", WS_CHILD, 0, 0, 10, 10, area_, nullptr,
                              instance_, nullptr);
  HWND title = Control(u"STATIC", u"Sources shown on the map:", SS_LEFT, -1, page);
  MoveWindow(title, 12, 10, 300, 16, FALSE);
  for (std::size_t i = 0; i < sources_.size(); ++i) {
    HWND box = Control(u"BUTTON", i < names_.size() ? names_[i].c_str() : u"Source",
                       BS_AUTOCHECKBOX | WS_TABSTOP | (i == 0 ? WS_GROUP : 0), kLayersFirst + static_cast<int>(i), page);
    MoveWindow(box, 16, 32 + static_cast<int>(i) * 22, 400, 20, FALSE);
    SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0);
  }
  return page;
}

void App::ShowSources() {
  host::HostMap& map = host_.map();
  for (host::HostSource* s : sources_) map.RemoveSource(s);
  for (std::size_t i = 0; i < sources_.size(); ++i)
    if (shown_[i]) map.AddSource(sources_[i]);
  mapChanged_ = true;
  InvalidateRect(map_, nullptr, FALSE);
}

void App::SetUnitSystem(LONG units) {
  unitSystem_ = units;
  SetWindowTextW(units_, UnitsCaption(units));
  framework_->FireUnitSystem(units);
  // The map shows its distances in the new units: it is drawn again, and
  // the components hear of the redraw.
  mapChanged_ = true;
  InvalidateRect(map_, nullptr, FALSE);
}

void App::ShowLevel() {
  const int level = host_.map().GetMagnification();
  if (level == shownLevel_) return;
  shownLevel_ = level;
  const std::u16string text = u"Level " + platform::Widen(std::to_string(level));
  SetWindowTextW(level_, text.c_str());
}

void App::ShowPointer(POINT p) {
  double lon = 0, lat = 0;
  host::GeoToDegrees(host_.map().DeviceToGeo(p), &lon, &lat);
  SetWindowTextW(status_, PointerText(lon, lat).c_str());
}

void App::ZoomAbout(int level, POINT at) {
  host::HostMap& map = host_.map();
  level = std::clamp(level, kMinLevel, kMaxLevel);
  if (level == map.GetMagnification()) return;
  // The point under `at` stays there: the centre moves to keep it.
  const geoPoint g = map.DeviceToGeo(at);
  map.SetMagnification(level);
  RECT r{};
  GetClientRect(map_, &r);
  const std::int64_t upp = map.UnitsPerPixel();
  map.SetCenter(Moved(g, -(at.x - r.right / 2) * upp, -(at.y - r.bottom / 2) * upp));
  ShowLevel();
  mapChanged_ = true;
  InvalidateRect(map_, nullptr, FALSE);
  framework_->FireMapEvent(kMap2DEventZoomed);
}

// +, = and - zoom about the pointer (the view's middle when the pointer is
// off it), wherever the focus is but in an edit.
bool App::ZoomKey(const MSG& m) {
  if (m.message != WM_CHAR || (m.wParam != u'+' && m.wParam != u'=' && m.wParam != u'-')) return false;
  char16_t cls[32] = {};
  if (HWND focus = GetFocus()) GetClassNameW(focus, cls, 32);
  if (std::u16string(cls) == u"EDIT") return false;
  POINT p{};
  GetCursorPos(&p);
  ScreenToClient(map_, &p);
  RECT r{};
  GetClientRect(map_, &r);
  if (p.x < 0 || p.y < 0 || p.x >= r.right || p.y >= r.bottom) p = {r.right / 2, r.bottom / 2};
  ZoomAbout(host_.map().GetMagnification() + (m.wParam == u'-' ? -1 : 1), p);
  return true;
}

bool App::ControlKey(MSG& m) {
  if (chosen_ < 0) return false;
  if (m.message != WM_KEYDOWN && m.message != WM_KEYUP && m.message != WM_CHAR) return false;
  const Tab& t = tabList_[static_cast<std::size_t>(chosen_)];
  // The control answers S_FALSE for a key of a window outside it.
  return t.active && t.active->TranslateAccelerator(&m) == S_OK;
}

bool App::SwitchKey(const MSG& m) {
  if (m.message != WM_KEYDOWN || m.wParam != VK_TAB || GetKeyState(VK_CONTROL) >= 0) return false;
  StepTab(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
  return true;
}

// Each key goes to the chosen tab's control first (its page walks its own
// controls and hands the focus back when it leaves), then Ctrl+Tab, then
// the frame's dialog keys.
int App::Loop() {
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0)) {
    if (ZoomKey(m)) continue;
    if (ControlKey(m)) continue;
    if (SwitchKey(m)) continue;
    if (IsWindow(frame_) && IsDialogMessageW(frame_, &m)) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return static_cast<int>(m.wParam);
}

LRESULT App::FrameMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZE:
      if (map_) Layout(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_COMMAND: {
      if (LOWORD(wParam) == kExchange && devices_) devices_->MatchRouteExports();
      if (OnExchangeCommand(LOWORD(wParam), framework_->framework())) return 0;
      if (LOWORD(wParam) == kPanTool) {
        framework_->ChoosePanTool();
        return 0;
      }
      if (LOWORD(wParam) == kUnits) {
        SetUnitSystem(unitSystem_ == 0 ? 1 : 0);
        return 0;
      }
      RECT r{};
      GetClientRect(map_, &r);
      const int level = host_.map().GetMagnification();
      if (LOWORD(wParam) == kZoomIn) ZoomAbout(level + 1, POINT{r.right / 2, r.bottom / 2});
      if (LOWORD(wParam) == kZoomOut) ZoomAbout(level - 1, POINT{r.right / 2, r.bottom / 2});
      return 0;  // Return and Escape (IDOK, IDCANCEL) do nothing here
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      // The toolbar and status line on the frame's grey.
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    case WM_CLOSE:
      // The components take their state while their windows still stand.
      CloseComponents();
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_DESTROY:
      CloseComponents();
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void App::PaintMap(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r{};
  GetClientRect(hwnd, &r);
  HBRUSH ground = CreateSolidBrush(kMapGround);
  FillRect(hdc, &r, ground);
  DeleteObject(ground);
  host_.map().Draw(hdc, r);
  framework_->items().Draw(hdc);  // the components' items over the map
  // Components move the view too (the export shows a whole map file):
  // the toolbar names the level the map is drawn at.
  ShowLevel();
  HGDIOBJ oldFont = SelectObject(hdc, font_);
  SIZE size{};
  GetTextExtentPoint32W(hdc, kCredit, static_cast<int>(std::char_traits<char16_t>::length(kCredit)), &size);
  SetBkMode(hdc, OPAQUE);
  SetBkColor(hdc, RGB(255, 255, 255));
  SetTextColor(hdc, RGB(64, 64, 64));
  TextOutW(hdc, r.right - size.cx - 4, r.bottom - size.cy - 2, kCredit,
           static_cast<int>(std::char_traits<char16_t>::length(kCredit)));
  SelectObject(hdc, oldFont);
  EndPaint(hwnd, &ps);
  if (std::exchange(mapChanged_, false)) framework_->FireMapEvent(kMap2DEventRedrawn);
}

LRESULT App::MapMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const bool mouse = (msg >= WM_MOUSEMOVE && msg <= WM_RBUTTONDBLCLK) || msg == WM_MOUSEWHEEL;
  if (mouse && hook_ && hook_(msg, wParam, lParam)) return 0;
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // A component's tool holding the map takes the pointer before the pan,
  // and the keys while the map has the focus.
  // While a component has captured the view its sink hears the pointer
  // and the keys first; what it leaves goes on to the component's tool
  // holding the map, then to the pan.
  if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);
  if (mouse && msg != WM_MOUSEWHEEL && !dragging_) {
    // The map window holds the mouse while the button is down, as for its
    // own drags: the sink draws its rubber band on the window holding it,
    // and the pointer may leave the view mid-drag.
    if (msg == WM_LBUTTONDOWN && framework_->Captured()) SetCapture(hwnd);
    const bool taken = framework_->CapturedMouse(static_cast<LONG>(msg), static_cast<LONG>(wParam), p);
    if (msg == WM_LBUTTONUP && GetCapture() == hwnd) ReleaseCapture();
    if (taken) {
      if (msg == WM_MOUSEMOVE) ShowPointer(p);
      return 0;
    }
    if (framework_->items().Mouse(msg, static_cast<LONG>(wParam), p)) {
      if (msg == WM_LBUTTONDOWN) SetCapture(hwnd);
      if (msg == WM_LBUTTONUP) ReleaseCapture();
      if (msg == WM_MOUSEMOVE) ShowPointer(p);
      return 0;
    }
  }
  if (msg == WM_KEYDOWN || msg == WM_KEYUP) {
    if (framework_->CapturedKey(static_cast<LONG>(msg), static_cast<LONG>(wParam), POINT{0, 0})) return 0;
    if (framework_->items().Key(msg, static_cast<LONG>(wParam))) return 0;
  }
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintMap(hwnd);
      return 0;
    case WM_GETDLGCODE: {
      // A component holding the view hears the keys (Escape drops its
      // drag) before the frame's dialog keys take them; Tab still leaves.
      const auto* key = reinterpret_cast<const MSG*>(lParam);
      if (framework_->Captured() && !(key && key->wParam == VK_TAB)) return DLGC_WANTALLKEYS;
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
    case WM_LBUTTONDOWN:
      dragging_ = true;
      dragFrom_ = p;
      dragCentre_ = host_.map().GetCenter();
      framework_->SetViewBusy(true);
      SetCapture(hwnd);
      SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
      return 0;
    case WM_MOUSEMOVE: {
      if (dragging_) {
        // The map follows the pointer pixel for pixel from where it went down.
        const std::int64_t upp = host_.map().UnitsPerPixel();
        host_.map().SetCenter(Moved(dragCentre_, -(p.x - dragFrom_.x) * upp, -(p.y - dragFrom_.y) * upp));
        mapChanged_ = true;
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
        framework_->FireMapEvent(kMap2DEventPanned);
      }
      ShowPointer(p);
      return 0;
    }
    case WM_LBUTTONUP:
      if (dragging_) {
        dragging_ = false;
        framework_->SetViewBusy(false);
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED:
      dragging_ = false;
      framework_->SetViewBusy(false);
      return 0;
    case WM_SETCURSOR:
      if (dragging_) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
        return TRUE;
      }
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_MOUSEWHEEL: {
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};  // screen coordinates
      ScreenToClient(hwnd, &at);
      const int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      if (notches) ZoomAbout(host_.map().GetMagnification() + notches, at);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void App::PaintTabs(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(hwnd, &ps);
  RECT r{};
  GetClientRect(hwnd, &r);
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(BLACK_PEN));
  MoveToEx(hdc, 0, r.bottom - 1, nullptr);
  LineTo(hdc, r.right, r.bottom - 1);
  SetBkMode(hdc, TRANSPARENT);
  int x = 4;
  for (std::size_t i = 0; i < tabList_.size(); ++i) {
    Tab& t = tabList_[i];
    const bool chosen = static_cast<int>(i) == chosen_;
    HGDIOBJ oldFont = SelectObject(hdc, chosen ? bold_ : font_);
    SIZE size{};
    GetTextExtentPoint32W(hdc, t.caption.c_str(), static_cast<int>(t.caption.size()), &size);
    t.left = x;
    t.right = x + size.cx + 24;
    const RECT box{t.left, chosen ? 1 : 3, t.right, r.bottom - (chosen ? 0 : 1)};
    FillRect(hdc, &box, chosen ? GetSysColorBrush(COLOR_BTNFACE) : GetSysColorBrush(COLOR_3DLIGHT));
    // The chosen tab stands open onto the area below it.
    MoveToEx(hdc, box.left, box.bottom - 1, nullptr);
    LineTo(hdc, box.left, box.top);
    LineTo(hdc, box.right - 1, box.top);
    LineTo(hdc, box.right - 1, box.bottom);
    if (chosen) {
      HPEN face = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
      HGDIOBJ old = SelectObject(hdc, face);
      MoveToEx(hdc, box.left + 1, r.bottom - 1, nullptr);
      LineTo(hdc, box.right - 1, r.bottom - 1);
      SelectObject(hdc, old);
      DeleteObject(face);
    }
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    const int ty = (box.top + box.bottom - size.cy) / 2;
    TextOutW(hdc, t.left + 12, ty, t.caption.c_str(), static_cast<int>(t.caption.size()));
    if (chosen && tabsFocused_) {
      const RECT focus{t.left + 8, ty - 1, t.right - 8, ty + size.cy + 1};
      DrawFocusRect(hdc, &focus);
    }
    SelectObject(hdc, oldFont);
    x = t.right + 2;
  }
  SelectObject(hdc, oldPen);
  EndPaint(hwnd, &ps);
}

LRESULT App::TabsMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintTabs(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      tabsFocused_ = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(lParam);
      for (std::size_t i = 0; i < tabList_.size(); ++i)
        if (x >= tabList_[i].left && x < tabList_[i].right) ChooseTab(static_cast<int>(i));
      SetFocus(hwnd);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT && chosen_ > 0) ChooseTab(chosen_ - 1);
      if (wParam == VK_RIGHT && chosen_ + 1 < static_cast<int>(tabList_.size())) ChooseTab(chosen_ + 1);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT App::PageMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_COMMAND: {
      const int index = LOWORD(wParam) - kLayersFirst;
      if (HIWORD(wParam) == BN_CLICKED && index >= 0 && index < static_cast<int>(sources_.size())) {
        shown_[static_cast<std::size_t>(index)] =
            SendMessageW(reinterpret_cast<HWND>(lParam), BM_GETCHECK, 0, 0) == BST_CHECKED;
        ShowSources();
      }
      return 0;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_BTNFACE));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

std::vector<std::string> Words(LPCWSTR line) {
  std::vector<std::string> out;
  if (!line) return out;
  std::string all = platform::ToUtf8(line);
  std::size_t at = 0;
  while (at < all.size()) {
    const std::size_t next = all.find(' ', at);
    const std::size_t end = next == std::string::npos ? all.size() : next;
    if (end > at) out.push_back(all.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

}  // namespace

void SetExtracts(std::vector<std::string> extracts) { Extracts() = std::move(extracts); }
void SetComponents(std::vector<std::string> progIds) { Components() = std::move(progIds); }
void SetDefaultExtract(std::string path) { DefaultExtractPath() = std::move(path); }
HostApp* Running() { return g_app; }

std::u16string PointerText(double lon, double lat) {
  char text[96];
  std::snprintf(text, sizeof text, "Latitude %.5f %c   Longitude %.5f %c", std::fabs(lat), lat < 0 ? 'S' : 'N',
                std::fabs(lon), lon < 0 ? 'W' : 'E');
  return platform::Widen(text);
}

}  // namespace hostapp

namespace hostapp {

HostApp* StartHost(HINSTANCE instance, const std::vector<std::string>& extracts, int show) {
  StopHost();
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);  // the framework and its components live on this thread
  auto app = std::make_unique<App>(instance);
  if (!app->Import(extracts)) return nullptr;
  g_app = app.get();
  Owned() = std::move(app);
  if (!g_app->Create(show)) {
    std::fprintf(stderr, "cannot make the program's windows\n");
    StopHost();
    return nullptr;
  }
  return g_app;
}

void StopHost() {
  if (!Owned()) return;
  Owned()->CloseComponents();
  if (IsWindow(Owned()->Frame())) DestroyWindow(Owned()->Frame());
  g_app = nullptr;
  Owned().reset();
}

int RunHostLoop() { return g_app ? g_app->Loop() : 0; }

}  // namespace hostapp

int HostWinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  using namespace hostapp;
  std::vector<std::string> extracts = Extracts();
  if (extracts.empty()) extracts = Words(commandLine);
  if (extracts.empty() && !DefaultExtractPath().empty()) extracts.push_back(DefaultExtractPath());
  if (!StartHost(instance, extracts, show)) return 1;
  const int result = RunHostLoop();
  StopHost();
  return result;
}
