// The export component: construction, the host's lifecycle calls (cookie,
// Attach, the tab's window, showing and hiding, focus, Detach) and the
// registry key of the persistence initialisation.
#include "component/component.h"

#include <algorithm>
#include <cstring>

#include "component/app.h"
#include "component/host_lookup.h"
#include "component/host_service.h"
#include "export/dataobjects/dataconnection.h"
#include "export/selectiongrid.h"

using platform::com::ComPtr;
using platform::com::QueryAs;

namespace {

// The five host interfaces Attach needs, in the order it asks for them.
const IID* const kHostInterfaceIds[] = {&IID_IVantrel_Map2D_Set, &IID_IVantrel_Map2D_Get,
                                        &IID_IVantrel_Map2DView_Window, &IID_IVantrel_ViewSetting,
                                        &IID_IVantrel_Map2DView_Capture};

// An empty parameter of a control command.
VARIANT Empty() {
  VARIANT v;
  VariantInit(&v);
  return v;
}

// The 8-bit text of a BSTR held as a VARIANT, freed when it goes.
class TextParameter {
 public:
  explicit TextParameter(std::string_view text) {
    // VariantInit makes the VARIANT valid before its type is set. From here on it owns the BSTR,
    // and VariantClear in the destructor frees the string.
    VariantInit(&v_);
    v_.vt = VT_BSTR;
    v_.bstrVal = platform::com::BstrFromNarrow(text);
  }
  ~TextParameter() { VariantClear(&v_); }
  // A copy would hold the same BSTR, and the string would be freed twice.
  TextParameter(const TextParameter&) = delete;
  TextParameter& operator=(const TextParameter&) = delete;
  const VARIANT& get() const { return v_; }

 private:
  VARIANT v_;
};

// The selection grid's data connection: the grid's own, which yields the
// grid's lines and cells for the host to draw.
std::unique_ptr<ztDataConnection> MakeSelectionGridConnection() {
  return std::make_unique<SelectionGridDataConnection>();
}

}  // namespace

// Gives the tab's record its defaults and makes what lasts as long as the component: the filter
// and the target buddy. None of this needs the host, whose links wait for Component_Attach. The
// data connections are handed the address of areas_, so the list must stay where it is while they
// use it.
CKelvoExport_Component::CKelvoExport_Component(IUnknown* outer)
    : ComObject(outer, &CKelvoExportApp::Lock()), dataConnections_(&areas_, MakeSelectionGridConnection) {
  state_.StructureSize = kControlStateSize;
  state_.SelectedSubtab = 201;
  state_.export_map_check = 1;
  state_.export_map_curmapid = -1;
  state_.export_directions_check = 0;
  state_.export_select_check = 0;
  state_.export_palmuser_check = 1;
  state_.export_palmuser_cursel = 0;
  state_.pro_status = 1;
  state_.unit_system = 0;
  state_.export_createmode_state = 1;
  state_.export_zoom_level = 3;
  filter_ = FilterCreate(1);
  FilterAdd(filter_, kExportFilterClass);
  targetBuddy_ = TargetBuddy::Create();
}

// The buddy was given this component as its callback by Attach. That pointer is taken back before
// the buddy is unlinked and released, so that a buddy somebody else still holds cannot call into a
// destroyed component.
CKelvoExport_Component::~CKelvoExport_Component() {
  FilterDestroy(filter_);
  UnadviseSinks();
  if (targetBuddy_) {
    targetBuddy_->SetCallback(nullptr);
    targetBuddy_->Unlink();
    targetBuddy_->Release();
  }
}

HRESULT CKelvoExport_Component::Create(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<CKelvoExport_Component>(outer, iid, out);
}

// Each cast picks the base whose method table the caller will use, so an id must stand beside the
// base that implements it. The numbered component and application interfaces share one pointer
// with the plain ones: this holds as long as the later versions extend the earlier.
IUnknown* CKelvoExport_Component::Find(REFIID iid) {
  auto* component = static_cast<IVantrel_Component*>(this);
  auto* application = static_cast<IVantrel_ComponentApplication*>(this);
  return Lookup(
      iid, {{IID_IVantrel_Component, component},
            {IID_IVantrel_Component2, component},
            {IID_IVantrel_Component3, component},
            {IID_IVantrel_FixedFrameworkWindowEx, static_cast<IVantrel_FixedFrameworkWindowEx*>(this)},
            {IID_IVantrel_ComponentApplication, application},
            {IID_IVantrel_ComponentApplication2, application},
            {IID_IVantrel_FixedFrameworkWindow_Focus, static_cast<IVantrel_FixedFrameworkWindow_Focus*>(this)},
            {IID_IVantrel_Persist, static_cast<IVantrel_Persist*>(this)},
            {IID_IVantrel_Captured_Map2DView_Event_Sink, static_cast<IVantrel_Captured_Map2DView_Event_Sink*>(this)},
            {IID_IVantrel_DataServerEvents, static_cast<IVantrel_DataServerEvents*>(this)},
            {IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
            {IID_IVantrel_Map2D_Event, static_cast<IVantrel_Map2D_Event*>(this)},
            {IID_IVantrel_Preferences1, static_cast<IVantrel_Preferences1*>(this)},
            {IID_IVantrel_Preferences3, static_cast<IVantrel_Preferences3*>(this)},
            {IID_IVantrel_RouteLine_Events, static_cast<IVantrel_RouteLine_Events*>(this)},
            {IID_IVantrel_KelvoExport_Component, static_cast<IVantrel_KelvoExport_Component*>(this)}});
}

// Indices 0 to 3 follow the order of UnadviseSinks. Every other index, 4 as well as one out of
// range, gives the route line's map, so a loop over the sinks has to stop at 4 by itself.
const ComponentSinkMap& CKelvoExport_Component::sink(int i) const {
  switch (i) {
    case 0:
      return dataServerSink_;
    case 1:
      return map2DSink_;
    case 2:
      return preferences1Sink_;
    case 3:
      return preferences3Sink_;
    default:
      return routeLineSink_;
  }
}

void CKelvoExport_Component::UnadviseSinks() {
  dataServerSink_.Unadvise();
  map2DSink_.Unadvise();
  preferences1Sink_.Unadvise();
  preferences3Sink_.Unadvise();
  routeLineSink_.Unadvise();
}

// Read from the settings at each call and not remembered, so a change of the setting shows at
// once, even between the creation of the window and its end.
bool CKelvoExport_Component::GridMode() { return settings_.GetSinglePackageSelectionMode() != 0; }

// --- Host lifecycle -----------------------------------------------------------

HRESULT CKelvoExport_Component::Component_SetCookie(SHORT cookie) {
  componentCookie_ = cookie;
  return S_OK;
}

// Has to run while framework_ still holds the old host, because the process-wide service is only
// cleared when it belongs to that one. On a component that was never attached framework_ is empty
// and the service is left alone.
void CKelvoExport_Component::ReleaseHostLinks() {
  for (auto& p : hostInterfaces_) p.Reset();
  UnadviseSinks();
  progress_.Release();
  mapGetter_.Release();
  if (targetBuddy_) targetBuddy_->Unlink();
  // The process-wide service, when it is still the framework let go.
  if (framework_ && HostServiceFramework() == framework_.get()) ClearHostService();
}

// Links the component to the host: the required interfaces first, then the sinks, the buddy, the
// saved-file folder and the process-wide service. If one of the required interfaces is missing,
// the call ends before a sink is advised. The interfaces fetched until then stay held until the
// next Attach or Detach.
HRESULT CKelvoExport_Component::Component_Attach(IUnknown* framework) {
  // A second Attach starts over: what the first one set up is let go, so
  // that nothing is held twice or advised twice.
  ReleaseHostLinks();
  framework_.Reset(framework);
  IUnknown* host = framework_.get();

  settingsProFlag_ = state_.pro_status != 0;

  for (int i = 0; i < kHostInterfaceCount; ++i) {
    void* p = nullptr;
    if (!QueryHostInterface(host, *kHostInterfaceIds[i], &p)) return kExportHostFailure;
    // Slot i belongs to entry i of kHostInterfaceIds. ReleaseCapture casts the kCapture slot
    // without asking again, and the data connections take the kMapSet slot, so the table and these
    // indices must change together.
    hostInterfaces_[i].Adopt(static_cast<IUnknown*>(p));
  }

  // The host's cookie goes into each of these calls, so Component_SetCookie has to come before
  // Attach.
  mapGetter_.Find(componentCookie_, host);
  progress_.Find(componentCookie_, host);
  dataServerSink_.Advise(componentCookie_, static_cast<IVantrel_DataServerEvents*>(this), host);
  map2DSink_.Advise(componentCookie_, static_cast<IVantrel_Map2D_Event*>(this), host);
  preferences1Sink_.Advise(componentCookie_, static_cast<IVantrel_Preferences1*>(this), host);
  preferences3Sink_.Advise(componentCookie_, static_cast<IVantrel_Preferences3*>(this), host);
  routeLineSink_.Advise(componentCookie_, static_cast<IVantrel_RouteLine_Events*>(this), host);

  if (targetBuddy_) {
    targetBuddy_->SetFramework(host);
    targetBuddy_->SetCallback(this);
  }

  SetUpSavedFileLocation();
  SetHostService(host);
  // Grid mode does without the preview and its tools: it works with the data connections that
  // WindowCreated makes.
  if (!GridMode()) AttachPreviewAndTools();
  return S_OK;
}

// Looks for a folder only when the settings hold none, so a location already stored is kept. If it
// is still empty afterwards, the next Attach tries again.
void CKelvoExport_Component::SetUpSavedFileLocation() {
  char location[kSettingsPathBytes] = {};
  settings_.GetDatabasePath(location, kSettingsCurrentDevice);
  if (location[0] != 0) return;
  // Empty: the host's document folder for the export, or nothing when the
  // host has no folder service or it fails.
  std::string folder;
  void* p = nullptr;
  if (QueryHostInterface(framework_.get(), IID_IVantrel_DocumentFolders, &p)) {
    ComPtr<IVantrel_DocumentFolders> folders;
    folders.Adopt(static_cast<IVantrel_DocumentFolders*>(p));
    BSTR name = platform::com::BstrFromNarrow(kSavedFilesFolderName);
    BSTR answer = nullptr;
    // The answer is turned into text of its own before both strings are freed. A failed call
    // leaves `folder` empty.
    if (SUCCEEDED(folders->DocumentFolders_Get(name, &answer))) folder = platform::com::NarrowFromBstr(answer);
    SysFreeString(answer);
    SysFreeString(name);
  }
  settings_.SetDatabasePath(folder.c_str(), kSettingsCurrentDevice);
}

// Undoes both Attach and the creation of the window, so it copes with a control that is already
// gone, as after FF_WINDOW_DESTROY_ON_HIDE.
HRESULT CKelvoExport_Component::Component_Detach() {
  framework_.Reset();
  if (control_) {
    // The control is told while control_ still holds it, because ControlInterface asks that
    // pointer for the interface.
    if (auto c = ControlInterface()) c->KelvoExport_Control_Disconnect();
    control_.Reset();
  }
  // Comes before the loop that empties hostInterfaces_, since the capture is given back through
  // one of them.
  ReleaseCapture();
  for (auto& p : hostInterfaces_) p.Reset();
  UnadviseSinks();
  progress_.Release();
  mapGetter_.Release();
  // Whatever the window left registered goes, quietly.
  if (GridMode()) dataConnections_.UnregisterAll();
  ReleaseViewFrame();
  DetachPreviewAndTools();
  // The holders other components announced belong to this attachment.
  announced_.Clear();
  ClearHostService();
  if (targetBuddy_) targetBuddy_->Unlink();
  return S_OK;
}

// --- The data connections ---------------------------------------------------------

HRESULT CKelvoExport_Component::FireNewConnection(IUnknown* connection) {
  // The last sink's answer is the result, and an earlier failure is overwritten by a later
  // success. With no sink the result stays S_OK.
  HRESULT last = S_OK;
  dataServerPoint_.ForEach<IVantrel_DataServerEvents>([&](IVantrel_DataServerEvents* sink) {
    last = sink->DataServerEvents_NewConnection(componentCookie_, connection);
  });
  return last;
}

// The callback lets the data connections announce a holder to those who listen on this component's
// own connection point. The selection grid's registration and the window's connections use the
// same way.
bool CKelvoExport_Component::RegisterDataConnection() {
  return dataConnections_.RegisterDataConnection(hostInterfaces_[kMapSet].get(), componentCookie_,
                                                 [this](IUnknown* holder) { return FireNewConnection(holder); });
}

bool CKelvoExport_Component::UnregisterDataConnection() { return dataConnections_.UnregisterDataConnection(); }

bool CKelvoExport_Component::RegisterSelectionGridDataConnection() {
  return dataConnections_.RegisterSelectionGridDataConnection(
      hostInterfaces_[kMapSet].get(), componentCookie_, [this](IUnknown* holder) { return FireNewConnection(holder); });
}

bool CKelvoExport_Component::UnregisterSelectionGridDataConnection() {
  return dataConnections_.UnregisterSelectionGridDataConnection();
}

void CKelvoExport_Component::CreateGridDataConnections() {
  dataConnections_.WindowCreated(hostInterfaces_[kMapSet].get(), componentCookie_,
                                 [this](IUnknown* holder) { return FireNewConnection(holder); });
}

void CKelvoExport_Component::DestroyGridDataConnections() { dataConnections_.WindowDestroyed(); }

// The component's own cookie is skipped so that it does not listen to itself, and without a
// framework there is nothing to advise through. Either way the host gets S_OK.
HRESULT CKelvoExport_Component::Component_ComponentAdded(SHORT cookie) {
  if (cookie != componentCookie_ && framework_)
    dataServerSink_.AdviseOne(cookie, static_cast<IVantrel_DataServerEvents*>(this), framework_.get());
  return S_OK;
}

HRESULT CKelvoExport_Component::Component_ComponentRemoved(SHORT cookie) {
  dataServerSink_.UnadviseOne(cookie);
  return S_OK;
}

// Does nothing while the tab is hidden: hiding has already turned the items off, and the next
// showing turns them on itself.
HRESULT CKelvoExport_Component::Component_LayersOff() {
  if (shown_) ShowQuadrangleItems(false);
  return S_OK;
}

HRESULT CKelvoExport_Component::Component_LayersOn() {
  if (shown_) ShowQuadrangleItems(true);
  return S_OK;
}

// --- The tab --------------------------------------------------------------------

ComPtr<IVantrel_KelvoExport_Control> CKelvoExport_Component::ControlInterface() const {
  // Asked anew from control_ at each call. The result can be empty, so callers test it before use.
  return QueryAs<IVantrel_KelvoExport_Control>(control_.get(), IID_IVantrel_KelvoExport_Control);
}

// state_ is the copy that outlives the control. It is pushed when the tab is shown and pulled when
// it is hidden or the host saves its state, so a new control can go on from the old values.
void CKelvoExport_Component::PushStateToControl() {
  if (auto c = ControlInterface()) c->KelvoExport_Control_SetState(&state_);
}

void CKelvoExport_Component::PullStateFromControl() {
  if (auto c = ControlInterface()) c->KelvoExport_Control_GetState(&state_);
}

// Without a control the message is dropped in silence, so callers need no test of their own. The
// answer is not used, but it is cleared, because it may carry a string or an object.
void CKelvoExport_Component::SendControl(LONG message, const VARIANT& param1, const VARIANT& param2) {
  auto c = ControlInterface();
  if (!c) return;
  VARIANT result;
  VariantInit(&result);
  c->KelvoExport_Control_Message(message, param1, param2, &result);
  VariantClear(&result);
}

// The slot is empty before Attach and after Detach, and then nothing happens.
void CKelvoExport_Component::ReleaseCapture() {
  if (auto& capture = hostInterfaces_[kCapture])
    static_cast<IVantrel_Map2DView_Capture*>(capture.get())->Map2DView_Capture_ReleaseCapture();
}

// An event for another window's cookie changes nothing. On showing, the record goes to the control
// before the saved areas are reloaded. On hiding, it is fetched first, so the user's last choices
// are kept.
HRESULT CKelvoExport_Component::Component_ShowWindow(SHORT windowCookie, SHORT show) {
  if (windowCookie != windowCookie_) return S_OK;
  const bool wasShown = shown_;
  shown_ = show != 0;
  if (shown_) {
    PushStateToControl();
    operations_->ReloadSavedAreas(*this);
    // Shown again while shown (grid mode hears the host's WindowVisibility
    // as ShowWindow too): the display changes already remembered are kept,
    // so that hiding still puts them back.
    if (!wasShown) quadrangleFlags_[0] = quadrangleFlags_[1] = 0;
    ShowQuadrangleItems(true);
    TextParameter none("");
    // An empty text takes away whatever message an earlier run left on the page.
    SendControl(control_command::kInformationText, none.get(), Empty());
  } else {
    PullStateFromControl();
    ReleaseCapture();
    ShowQuadrangleItems(false);
  }
  return S_OK;
}

HRESULT CKelvoExport_Component::FixedFrameworkWindowEx_QueryFirst(LONG* out) {
  if (!out) return E_POINTER;
  *out = 1;
  return S_OK;
}

HRESULT CKelvoExport_Component::FixedFrameworkWindowEx_QuerySecond(LONG* out) {
  if (!out) return E_POINTER;
  *out = -1;
  return S_OK;
}

HRESULT CKelvoExport_Component::FixedFrameworkWindowEx_GetWindowDescription(SHORT which, HINSTANCE* module,
                                                                            LONG* stringId, LONG, LONG* required,
                                                                            LONG* kind, LONG, BSTR* progId,
                                                                            LONG* style) {
  // The component has one window, number 0. For another number the answer is S_OK too, but the out
  // values stay untouched.
  if (which != 0) return S_OK;
  // The style is checked with the others: it is written like them.
  if (!module || !stringId || !required || !kind || !progId || !style) return E_POINTER;
  *module = CKelvoExportApp::Instance();
  *stringId = kTabCaptionString;
  *kind = kTabKind;
  *progId = platform::com::BstrFromNarrow(kKelvoExportControlProgId);
  *style = kTabStyle;
  return S_OK;
}

// The cookie is stored first, as Connect passes it on and the later window calls are compared with
// it. A null control is accepted: the cookie is kept, but nothing is connected and no grid
// connection is made.
HRESULT CKelvoExport_Component::FixedFrameworkWindowEx_WindowCreated(SHORT which, SHORT windowCookie,
                                                                     IUnknown* control) {
  if (which != 0) return E_FAIL;
  windowCookie_ = windowCookie;
  control_.Reset(control);
  if (!control_) return S_OK;
  if (auto c = ControlInterface())
    c->KelvoExport_Control_Connect(static_cast<IVantrel_Component*>(this), framework_.get(), componentCookie_,
                                   windowCookie_);
  if (GridMode()) CreateGridDataConnections();
  return S_OK;
}

HRESULT CKelvoExport_Component::FixedFrameworkWindowEx_WindowVisibility(SHORT windowCookie, SHORT state) {
  // In grid mode any nonzero state counts as shown, as in ShowWindow. The branch below compares
  // with FF_WINDOW_SHOWN instead.
  if (GridMode()) return Component_ShowWindow(windowCookie, state);
  if (windowCookie != windowCookie_) return S_OK;
  if (state == FF_WINDOW_SHOWN) {
    // Cleared before the push, so that the control comes up without the selection check.
    state_.export_select_check = 0;
    PushStateToControl();
    ShowPreviewOnTab();
  } else {
    PullStateFromControl();
    // Another tab took the place of ours: the selection starts over.
    SHORT shownNow = 0;
    auto views = QueryAs<IVantrel_Views>(framework_.get(), IID_IVantrel_Views);
    // Only a clear answer that another window is shown resets the selection. When the host has no
    // IVantrel_Views, the call fails or it still names our window, the selection stays.
    if (views && SUCCEEDED(views->Views_GetShownWindow(&shownNow)) && shownNow != windowCookie_)
      ResetPreviewSelection();
  }
  return S_OK;
}

// Before the control is destroyed it is told to disconnect, then the grid's connections go, and
// only then is the pointer dropped. The record is not pulled here: that has to have happened at
// hiding or with the save event.
HRESULT CKelvoExport_Component::FixedFrameworkWindowEx_WindowEvent(SHORT, LONG event) {
  if (event == kWindowEventSaveState) {
    PullStateFromControl();
  } else if (event == FF_WINDOW_DESTROY_ON_HIDE) {
    if (auto c = ControlInterface()) c->KelvoExport_Control_Disconnect();
    if (GridMode()) DestroyGridDataConnections();
    control_.Reset();
  }
  return S_OK;
}

HRESULT CKelvoExport_Component::FixedFrameworkWindow_Focus_FocusFirst(SHORT windowCookie) {
  if (windowCookie == windowCookie_ && control_) SendControl(control_command::kFocusFirst, Empty(), Empty());
  return S_OK;
}

HRESULT CKelvoExport_Component::FixedFrameworkWindow_Focus_FocusLast(SHORT windowCookie) {
  if (windowCookie == windowCookie_ && control_) SendControl(control_command::kFocusLast, Empty(), Empty());
  return S_OK;
}

HRESULT CKelvoExport_Component::ComponentApplication_SetApplicationName(BSTR name) {
  applicationName_ = name;
  return S_OK;
}

// --- Persistence ----------------------------------------------------------------

HRESULT CKelvoExport_Component::Persist_Init(BSTR name, LONG, LONG, BSTR registryPath) {
  persistName_ = name;
  registryPath_ = registryPath;
  settings_.SetComponentKey(registryPath_.c_str());
  // The record's field holds 255 characters and its zero; a longer path is
  // cut there (the settings keep it whole).
  const std::string& path = registryPath_.str();
  // With the field's 256 bytes, a path of 300 characters gives n = 255 and the zero goes to index
  // 255. A path of 20 is copied whole, with its zero at index 20.
  const std::size_t n = std::min(path.size(), sizeof state_.component_registry_path - 1);
  std::memcpy(state_.component_registry_path, path.data(), n);
  state_.component_registry_path[n] = 0;
  return S_OK;
}

HRESULT CKelvoExport_Component::Persist_IsDirty(LONG, SHORT* dirty) {
  if (!dirty) return E_POINTER;
  *dirty = 0;
  return S_OK;
}

// --- The component as a source of data-server events ------------------------------

HRESULT CKelvoExport_Component::EnumConnectionPoints(IEnumConnectionPoints** out) {
  // The out pointer is set to null although the call is refused, so that a caller never finds a
  // stale pointer in it.
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT CKelvoExport_Component::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
  // dataServerPoint_ is the one point on offer. Sinks advised there are those that
  // FireNewConnection calls.
  return platform::com::FindPoint(iid, out, {&dataServerPoint_});
}
