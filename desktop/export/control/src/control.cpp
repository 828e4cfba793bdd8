// The tab control: its COM side, the page it hosts, the state transfer, the
// component's commands and the pages' requests.
#include "export/control/control.h"

#include <algorithm>
#include <cstring>

#include "component/app.h"
#include "export/protocol.h"

using platform::com::ComPtr;
using platform::com::QueryAs;
using platform::com::Variant;
using namespace component_command;
using namespace control_command;

namespace {

// Stands in for a command parameter that is not used.
const Variant kNone;

}  // namespace

CKelvoExport_Control::CKelvoExport_Control(IUnknown* outer)
    : InPlaceControl(outer, &CKelvoExportApp::Lock()),
      CVantrelCompositeControl(kControlDialogId),
      pageFactory_(TemplatePageFactory()) {}

// An empty factory falls back to the template pages, so pageFactory_ starts out callable with
// either constructor.
CKelvoExport_Control::CKelvoExport_Control(IUnknown* outer, ExportPageFactory pages)
    : InPlaceControl(outer, &CKelvoExportApp::Lock()),
      CVantrelCompositeControl(kControlDialogId),
      pageFactory_(pages ? std::move(pages) : TemplatePageFactory()) {}

CKelvoExport_Control::~CKelvoExport_Control() {
  // The pages go before the window they live in.
  OnWindowDestroyed();
  // Destroying the window sends WM_DESTROY, which enters OnWindowDestroyed again. That second pass
  // finds both page pointers null and does nothing.
  DestroyControlWindow();
}

void CKelvoExport_Control::OnWindowDestroyed() {
  // Both slots are visited because both can be filled: the mode is read at each selection, so a
  // change of settings between two selections makes the second kind of page beside the first. The
  // window is destroyed before the object that serves it.
  for (auto* page : {&exportPage_, &altExportPage_}) {
    if (*page && (*page)->HasWindow()) (*page)->DestroyPageWindow();
    page->reset();
  }
}

HINSTANCE CKelvoExport_Control::Module() { return CKelvoExportApp::Instance(); }

const CLSID& CKelvoExport_Control::InPlaceClassId() const { return CLSID_KelvoExport_Control; }

HWND CKelvoExport_Control::CreateInPlaceWindow(HWND parent, const RECT& where) {
  return CreateControlWindow(parent, Module(), where);
}

HRESULT CKelvoExport_Control::SetColors(COLORREF c0, COLORREF c1, COLORREF c2, COLORREF c3, COLORREF c4,
                                        COLORREF c5) {
  const COLORREF colours[6] = {c0, c1, c2, c3, c4, c5};
  return ApplyColors(colours);
}

HWND CKelvoExport_Control::FirstControl() {
  ExportPage* page = Page();
  return page ? page->FirstTabStop() : nullptr;
}

HWND CKelvoExport_Control::LastControl() {
  ExportPage* page = Page();
  return page ? page->LastTabStop() : nullptr;
}

bool CKelvoExport_Control::OnMessage(UINT msg, WPARAM, LPARAM, LRESULT* result) {
  switch (msg) {
    case WM_INITDIALOG:
      // The template has neither item: harmless where they do not exist.
      for (int id : {201, 202})
        if (HWND item = GetDlgItem(window(), id)) EnableWindow(item, FALSE);
      // Not handled, so the base still sees it as its own; the page is not made here but in
      // SelectPage.
      return false;
    case WM_SIZE:
      // The page does not follow the control's size by itself, so each resize lays it out again.
      Layout();
      *result = 0;
      return true;
    default:
      return false;
  }
}

void CKelvoExport_Control::Layout() {
  if (selectedPage_ != kExportPageId) return;
  ExportPage* page = Page();
  // Layout is called both from WM_SIZE and from SelectPage, so either window may still be missing;
  // whichever comes later does the placing.
  if (!page || !page->HasWindow() || !HasLiveWindow()) return;
  RECT client{};
  GetClientRect(window(), &client);
  // A client rectangle starts at 0, 0, so right and bottom are the width and height. The null
  // window is ignored because of SWP_NOZORDER.
  SetWindowPos(page->PageWindow(), nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_SHOWWINDOW);
}

HRESULT CKelvoExport_Control::Create(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<CKelvoExport_Control>(outer, iid, out);
}

IUnknown* CKelvoExport_Control::Find(REFIID iid) {
  // Interfaces that extend one another share a pointer: the view ids all get the IViewObjectEx
  // one, since its table begins with those of IViewObject2 and IViewObject. The in-place and
  // persist ids work the same way. A new interface needs its own line here, or QueryInterface will
  // not find it.
  return Lookup(iid, {{IID_IViewObjectEx, static_cast<IViewObjectEx*>(this)},
                      {IID_IViewObject2, static_cast<IViewObjectEx*>(this)},
                      {IID_IViewObject, static_cast<IViewObjectEx*>(this)},
                      {IID_IOleInPlaceObjectWindowless, static_cast<IOleInPlaceObjectWindowless*>(this)},
                      {IID_IOleInPlaceObject, static_cast<IOleInPlaceObjectWindowless*>(this)},
                      {IID_IOleWindow, static_cast<IOleInPlaceObjectWindowless*>(this)},
                      {IID_IOleInPlaceActiveObject, static_cast<IOleInPlaceActiveObject*>(this)},
                      {IID_IOleControl, static_cast<IOleControl*>(this)},
                      {IID_IOleObject, static_cast<IOleObject*>(this)},
                      {IID_IPersistStreamInit, static_cast<IPersistStreamInit*>(this)},
                      {IID_IPersist, static_cast<IPersistStreamInit*>(this)},
                      {IID_IVantrel_KelvoExport_Control, static_cast<IVantrel_KelvoExport_Control*>(this)}});
}

HRESULT CKelvoExport_Control::KelvoExport_Control_Connect(IUnknown* component, IUnknown* framework,
                                                          SHORT componentCookie, SHORT windowCookie) {
  // The framework must be stored before the refresh below, which reads it through GetFramework.
  // Connect should also come before SetState, because SelectPage is where a page is handed the
  // framework; connecting again does not pass the new one to a page that is already selected.
  component_.Reset(component);
  framework_.Reset(framework);
  componentCookie_ = componentCookie;
  windowCookie_ = windowCookie;
  // The host's fonts and colours again, now that the framework is known.
  RefreshFromFramework();
  return S_OK;
}

HRESULT CKelvoExport_Control::KelvoExport_Control_Disconnect() {
  // Later requests find no component and return 0 without sending. The cookies and the selected
  // page stay as they are.
  component_.Reset();
  framework_.Reset();
  return S_OK;
}

// --- Pages ----------------------------------------------------------------------

ExportPage* CKelvoExport_Control::Page() const {
  return exportPage_ ? exportPage_.get() : altExportPage_.get();
}

void CKelvoExport_Control::SelectPage(LONG id) {
  // Applying a state with the same page id again therefore keeps the page's window and only renews
  // its contents.
  if (id == selectedPage_) return;
  if (selectedPage_ == kExportPageId) {
    // Only the window goes; the page object stays in its slot and gets a new window when 201 is
    // selected again.
    if (ExportPage* page = Page(); page && page->HasWindow()) page->DestroyPageWindow();
  }
  // Set before the page is made, because Layout checks it at the end of this method.
  selectedPage_ = id;
  if (id != kExportPageId) return;
  // The settings choose the page when it is first made; the page object
  // stays for the control's life.
  const bool grid = settings_.GetSinglePackageSelectionMode() != 0;
  // A reference to the slot, so that the page made below is stored in the member. For example,
  // with a selection mode of 1 the alternate slot is used, and with 0 the export slot.
  std::unique_ptr<ExportPage>& page = grid ? altExportPage_ : exportPage_;
  if (!page && pageFactory_) page = pageFactory_(grid ? ExportPageKind::Alternate : ExportPageKind::Export, *this);
  // The factory made nothing. Page 201 still counts as selected, so another call with 201 returns
  // at the top without trying again.
  if (!page) return;
  // The framework comes first so that the page has the host's items when its window is made.
  page->SetFramework(framework_.get());
  page->CreatePageWindow(window());
  Layout();
}

// --- State -----------------------------------------------------------------------

void CKelvoExport_Control::GiveSettings(const ControlState& state) {
  // The path is the record's text up to its zero; a field without one is
  // taken whole, never read past.
  const char* path = state.component_registry_path;
  const std::string key(path, strnlen(path, sizeof state.component_registry_path));
  settings_.SetComponentKey(key.c_str());
  settingsProFlag_ = state.pro_status != 0;
}

HRESULT CKelvoExport_Control::KelvoExport_Control_SetState(ControlState* state) {
  if (!state) return S_OK;
  // Needed before SelectPage, which reads the selection mode from the settings to decide which
  // kind of page to make.
  GiveSettings(*state);
  SelectPage(state->SelectedSubtab);
  GiveSettings(*state);
  // This depends on a page existing, not on the id just selected: a page made earlier receives the
  // record even when SelectedSubtab is not 201.
  if (ExportPage* page = Page()) page->ApplyState(*state);
  return S_OK;
}

HRESULT CKelvoExport_Control::KelvoExport_Control_GetState(ControlState* state) {
  if (!state) return S_OK;
  // Written even when there is no page; the fields below then keep what the caller had in them.
  state->SelectedSubtab = selectedPage_;
  ExportPage* page = Page();
  if (!page) return S_OK;
  const ExportPageState s = page->ReadState();
  // Each kind writes its own set of fields. The alternate page leaves the Palm user position and
  // the create mode untouched, and the export page leaves the zoom level untouched.
  if (page->Kind() == ExportPageKind::Export) {
    state->export_directions_check = s.directionsCheck ? 1 : 0;
    state->export_map_check = s.mapCheck ? 1 : 0;
    state->export_select_check = s.selectCheck ? 1 : 0;
    state->export_palmuser_check = s.palmUserCheck ? 1 : 0;
    state->export_palmuser_cursel = s.palmUserSelection;
    state->export_map_curmapid = s.mapId;
    state->export_createmode_state = s.createMode;
  } else {
    state->export_directions_check = 0;
    state->export_map_check = 1;
    state->export_select_check = s.selectCheck ? 1 : 0;
    state->export_palmuser_check = 0;
    state->export_map_curmapid = s.mapId;
    state->export_zoom_level = s.zoomChoice;
  }
  char* text = state->export_viewmode_selection;
  const std::size_t last = sizeof state->export_viewmode_selection - 1;
  // Cuts the name to leave room for the zero. With a field of 256 bytes, last is 255: a name of
  // 300 characters is cut to 255 and both zeros fall on text[255]. A name of 3 gets its zero at
  // text[3], and the bytes from 4 to 254 keep their old values.
  const std::size_t n = std::min(s.fileBoxText.size(), last);
  std::memcpy(text, s.fileBoxText.data(), n);
  text[n] = 0;
  text[last] = 0;
  return S_OK;
}

// --- The component's commands ---------------------------------------------------

HRESULT CKelvoExport_Control::KelvoExport_Control_Message(LONG message, VARIANT param1, VARIANT param2,
                                                          VARIANT* result) {
  // The caller must pass an initialised VARIANT, since clearing it frees whatever it claims to
  // hold.
  if (!result) return E_POINTER;
  // A result of a type outside the known ones owns nothing.
  if (FAILED(VariantClear(result))) VariantInit(result);
  ExportPage* page = Page();
  if (!page) return S_OK;
  try {
    Carry(*page, message, param1, param2);
  } catch (const platform::com::ComError&) {
    // Turns a failed parameter conversion into a result code, so this exception does not cross the
    // COM boundary.
    return E_FAIL;
  }
  return S_OK;
}

// Dispatches by command number, converting parameters before the page is called. A conversion that
// throws therefore leaves the page untouched. Commands without a parameter ignore whatever was
// sent, and those for one kind of page test the kind first, so the other kind never converts or
// acts.
void CKelvoExport_Control::Carry(ExportPage& page, LONG message, const VARIANT& param1, const VARIANT& param2) {
  const bool exportPage = page.Kind() == ExportPageKind::Export;
  switch (message) {
    case kFocusFirst:
      page.FocusFirstTabStop();
      break;
    case kFocusLast:
      page.FocusLastTabStop();
      break;
    case kRefresh:
      page.Refresh(ParamI4(param1));
      break;
    case kInformationText:
      page.SetInformationText(ParamText(param1));
      break;
    case kExportError:
      page.ShowExportError(ParamI4(param1));
      break;
    case kAppendInformation:
      page.AppendInformationText(ParamText(param1));
      break;
    case kProgress:
      page.SetProgress(ParamI4(param1));
      break;
    case kProgressRange: {
      // Taken in a statement of its own because C++ does not fix the order in which arguments are
      // evaluated. A low of 0 with an unreadable high throws before SetProgressRange is entered,
      // so no half range is set.
      const LONG low = ParamI4(param1);
      page.SetProgressRange(low, ParamI4(param2));
      break;
    }
    case kStop:
      page.StopWaiting();
      break;
    case kSyncButton:
      if (exportPage) page.ShowSyncButton();
      break;
    case kSaveButton:
      if (exportPage) page.ShowSaveButton();
      break;
    case kUnitSystem:
      page.SetUnitSystem(ParamI4(param1));
      break;
    case kSelectFile:
      page.SelectFile(ParamI4(param1));
      break;
    case kClearFiles:
      page.ClearFileList();
      break;
    case kAddFile: {
      // Both values are converted before the page is called, so a bad item number adds no file.
      const std::string name = ParamText(param1);
      page.AddFile(name, ParamI4(param2));
      break;
    }
    case kSelectCheck:
      page.SetSelectCheck(ParamI4(param1));
      break;
    case kRemoveFile:
      // One command number with two parameter types: the export page takes item data as a number,
      // the alternate page a file name as text. The kind must be known before param1 is converted.
      if (exportPage)
        page.RemoveFile(ParamI4(param1));
      else
        page.RemoveFileNamed(ParamText(param1));
      break;
    case kAreaSize: {
      const double width = ParamR8(param1);
      page.ShowAreaSize(width, ParamR8(param2));
      break;
    }
    case kRefillRoutes:
      if (exportPage) page.RefillRoutes();
      break;
    case kSelectUnchecked:
      if (!exportPage) page.ShowSelectUnchecked();
      break;
    case kSelectChecked:
      if (!exportPage) page.ShowSelectChecked();
      break;
    default:
      break;
  }
}

// --- The pages' requests ------------------------------------------------------------

LONG CKelvoExport_Control::Request(LONG id, const VARIANT& param1, const VARIANT& param2, VARTYPE want,
                                   Variant* value) {
  // Success without an answer: value stays empty, which is why the helpers below check its type
  // and not only the code.
  if (!component_) return 0;
  auto component = QueryAs<IVantrel_KelvoExport_Component>(component_.get(), IID_IVantrel_KelvoExport_Component);
  if (!component) return kExportHostFailure;
  Variant result;
  if (FAILED(component->KelvoExport_Component_Message(id, param1, param2, &result))) return kExportHostFailure;
  // Checked before any conversion, so that the component's own error code reaches the page instead
  // of the general host failure.
  if (result.vt == VT_ERROR) return result.scode;
  // A caller that wants VT_EMPTY but passes a value gets the answer unconverted and checks the
  // type itself, as RequestDeleteFile does. With no value pointer the answer is dropped.
  if (want == VT_EMPTY && value) {
    // Whatever came back, as it came.
    *value = std::move(result);
  } else if (want != VT_EMPTY && value) {
    Variant converted;
    // Accepts related types: a VT_I2 of 7 arrives as a VT_I4 of 7. Text that is no number fails
    // here when a number is wanted, and value is left alone.
    if (FAILED(VariantChangeType(&converted, &result, 0, want))) return kExportHostFailure;
    *value = std::move(converted);
  }
  return 0;
}

namespace {

// The answer of a request with a value of one type.
LONG WithI4(LONG r, const Variant& v, LONG* out) {
  // The type test covers a request that returned 0 without a component: v is still empty, so the
  // caller's variable keeps its earlier value. Callers should initialise it.
  if (r == 0 && out && v.vt == VT_I4) *out = v.lVal;
  return r;
}
LONG WithBool(LONG r, const Variant& v, bool* out) {
  // VARIANT_TRUE is -1, so the value is compared with VARIANT_FALSE rather than with 1.
  if (r == 0 && out && v.vt == VT_BOOL) *out = v.boolVal != VARIANT_FALSE;
  return r;
}

}  // namespace

LONG CKelvoExport_Control::ExportRequest(LONG id, const VARIANT& param1, const VARIANT& param2, LONG* value) {
  // Tested before the connection, so without a device the page gets this code even when no
  // component is connected.
  if (settings_.GetCurrentDevice() < 1) return kExportNoDevice;
  Variant v;
  // v is passed by reference and read only inside WithI4, after Request has filled it. Passing it
  // by value could copy it while still empty. The other typed requests rely on the same thing.
  return WithI4(Request(id, param1, param2, VT_I4, &v), v, value);
}

LONG CKelvoExport_Control::RequestExportMap(const std::string& name, bool queue, LONG* size) {
  return ExportRequest(kExportMap, Variant::NarrowText(name), Variant::Bool(queue), size);
}

LONG CKelvoExport_Control::RequestExportRoute(const std::string& name, LONG* size) {
  return ExportRequest(kExportRoute, Variant::NarrowText(name), kNone, size);
}

LONG CKelvoExport_Control::RequestQueueMapFile(const std::string& name, bool queue, LONG* value) {
  return ExportRequest(kQueueMapFile, Variant::NarrowText(name), Variant::Bool(queue), value);
}

LONG CKelvoExport_Control::RequestClearAreas() { return Request(kClearAreas, kNone, kNone, VT_EMPTY, nullptr); }

LONG CKelvoExport_Control::RequestToolMode(LONG mode) {
  // Shares its command number with RequestCapture. The parameter's type tells the two apart, an I4
  // here and a BOOL there, so neither may be changed to the other's type.
  return Request(kToolMode, Variant::I4(mode), kNone, VT_EMPTY, nullptr);
}

LONG CKelvoExport_Control::RequestCapture(bool capture) {
  return Request(kToolMode, Variant::Bool(capture), kNone, VT_EMPTY, nullptr);
}

LONG CKelvoExport_Control::RequestEstimateSize(LONG* bytes) {
  Variant v;
  return WithI4(Request(kEstimateSize, kNone, kNone, VT_I4, &v), v, bytes);
}

LONG CKelvoExport_Control::RequestHotSyncUsers(std::string* names) {
  Variant v;
  const LONG r = Request(kHotSyncUsers, kNone, kNone, VT_BSTR, &v);
  // The narrow copy is made while v still owns the BSTR, which is released when v goes out of
  // scope.
  if (r == 0 && names && v.vt == VT_BSTR) *names = platform::com::NarrowFromBstr(v.bstrVal);
  return r;
}

LONG CKelvoExport_Control::RequestHasAreas(bool* any) {
  Variant v;
  return WithBool(Request(kHasAreas, kNone, kNone, VT_BOOL, &v), v, any);
}

LONG CKelvoExport_Control::RequestSetHotSyncUser(const std::string& name, bool* kept) {
  Variant v;
  return WithBool(Request(kSetHotSyncUser, Variant::NarrowText(name), kNone, VT_BOOL, &v), v, kept);
}

LONG CKelvoExport_Control::RequestAskYesNo(const std::string& text, const std::string& caption, bool* yes) {
  Variant v;
  // The return value tells only how the request went. An answer of false comes back as 0 with *yes
  // false, so callers must look at both.
  return WithBool(Request(kAskYesNo, Variant::NarrowText(text), Variant::NarrowText(caption), VT_BOOL, &v), v, yes);
}

LONG CKelvoExport_Control::RequestCancel() { return Request(kCancel, kNone, kNone, VT_EMPTY, nullptr); }

LONG CKelvoExport_Control::RequestPreviewSize(LONG sizeMode, LONG zoom) {
  return Request(kPreviewSize, Variant::I4(sizeMode), Variant::I4(zoom), VT_EMPTY, nullptr);
}

LONG CKelvoExport_Control::RequestCenterPreview() { return Request(kCenterPreview, kNone, kNone, VT_EMPTY, nullptr); }

LONG CKelvoExport_Control::RequestShowSavedArea(LONG index) {
  return Request(kShowSavedArea, Variant::I4(index), kNone, VT_EMPTY, nullptr);
}

LONG CKelvoExport_Control::RequestDeleteArea(LONG index) {
  return Request(kDeleteArea, Variant::I4(index), kNone, VT_EMPTY, nullptr);
}

LONG CKelvoExport_Control::RequestDeleteFile(const std::string& name) {
  Variant v;
  // Uses the number of RequestDeleteArea, but with text instead of an index. Asking for VT_EMPTY
  // while passing v keeps the answer's type, so an empty answer can be told from a number.
  const LONG r = Request(kDeleteArea, Variant::NarrowText(name), kNone, VT_EMPTY, &v);
  // A number in the answer is the outcome (1: the user kept the file).
  if (r == 0 && v.vt == VT_I4) return v.lVal;
  return r;
}

LONG CKelvoExport_Control::RequestRenameArea(LONG item, const std::string& name, LONG* renamed) {
  Variant v;
  // The item number goes first and the new name second; renamed is written only when an I4 came
  // back.
  return WithI4(Request(kRenameArea, Variant::I4(item), Variant::NarrowText(name), VT_I4, &v), v, renamed);
}

LONG CKelvoExport_Control::RequestZoom(LONG zoom) {
  return Request(kZoom, Variant::I4(zoom), kNone, VT_EMPTY, nullptr);
}

LONG CKelvoExport_Control::RequestShowCurrentMapAreas() {
  return Request(kShowCurrentMapAreas, kNone, kNone, VT_EMPTY, nullptr);
}

LONG CKelvoExport_Control::RequestAreaCount(LONG* count) {
  Variant v;
  // Without a component this returns 0 and leaves *count unwritten, so 0 alone does not mean that
  // a count was received.
  return WithI4(Request(kAreaCount, kNone, kNone, VT_I4, &v), v, count);
}
