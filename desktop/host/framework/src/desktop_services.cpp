// The host's services component: program folder, framework items, modal
// window, keyboard focus, GPS connections and records, draw layers, routes.
#include "host/desktop_services.h"

#include <cstdio>
#include <iterator>
#include <vector>

#include "platform/comptr.h"
#include "platform/variant.h"
#include "state.h"

namespace host {

// Formats a window handle as hexadecimal for the log; a null window reads 0x0. Sixteen digits, the
// prefix and the terminator take 19 of the 24 characters.
std::string WindowLogText(HWND window) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
  return text;
}

// The data behind the services, owned by DesktopServices and reached by the component through a
// weak pointer. What the host sets on one side is what components read on the other.
struct DesktopServices::State {
  // Weak, so that the services do not keep the framework state alive.
  std::weak_ptr<HostFramework::State> framework;
  std::string programFolder;
  // Holds only the items the host has set; a permitted item missing here reads as 0.
  std::map<int, std::intptr_t> items;
  HWND modal = nullptr;
  std::map<LONG, Slot> slots;
  // Slots in the order they were closed. A slot closed twice appears twice.
  std::vector<LONG> closed;
  std::vector<Record> records;
  // Stays -1 until the host names a current device.
  LONG current = -1;
  DesktopServices::FocusHandler focus;
  // Name and type of each layer. The position is the index components use, so the order of adding
  // matters.
  std::vector<std::pair<std::string, LONG>> layers;
  struct Route {
    LONG id;
    std::string name;
    bool empty;
  };
  std::vector<Route> routes;

  // Lines logged after the framework state has gone are dropped.
  void Log(const std::string& line) {
    if (auto f = framework.lock()) f->Log(line);
  }
};

namespace {

using platform::com::ComObject;
using platform::com::BstrFromNarrow;
using platform::com::NarrowFromBstr;

// Answers components through COM interfaces. Each call first locks the weak state, because a
// component may hold a reference longer than DesktopServices lives; from then on calls return
// E_UNEXPECTED. The lock also keeps the state in being until the call ends.
class ServicesComponent final
    : public ComObject<IVantrel_ProgramFolder, IVantrel_FrameworkItems, IVantrel_ModalWindow, IVantrel_KeyboardFocus,
                       IVantrel_GpsConnections, IVantrel_GpsConnectionUse, IVantrel_GpsConnectionInfo,
                       IVantrel_GpsDeviceRecords, IVantrel_DrawObjects, IVantrel_DrawLayers,
                       IVantrel_DrawLayerFiles, IVantrel_RouteEditing, IVantrel_Routes> {
 public:
  // outer is the site that aggregates this object, so its identity is the site's.
  ServicesComponent(IUnknown* outer, std::weak_ptr<DesktopServices::State> state)
      : ComObject(outer), state_(std::move(state)) {}

  // --- Program folder, framework items, modal window, focus ---------------------
  HRESULT ProgramFolder_Get(BSTR* folder) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // By COM custom the returned string belongs to the caller, who frees it.
    if (!folder) return E_POINTER;
    *folder = BstrFromNarrow(s->programFolder);
    s->Log("ProgramFolder_Get = " + Quoted(s->programFolder));
    return S_OK;
  }
  HRESULT FrameworkItems_Get(LONG item, std::intptr_t* value) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!value) return E_POINTER;
    // Items 1 to 10 exist. Item 4, if never set, succeeds with 0, while item 11 fails and leaves
    // *value as it was.
    const bool known = item >= 1 && item <= 10;
    s->Log("FrameworkItems_Get(" + std::to_string(item) + ") = " + (known ? "0" : Hr(E_INVALIDARG)));
    if (!known) return E_INVALIDARG;
    auto it = s->items.find(item);
    *value = it == s->items.end() ? 0 : it->second;
    return S_OK;
  }
  // One pointer serves both directions: get writes the stored window to it, set reads the new one
  // from it. Another operation is logged and refused with both sides unchanged.
  HRESULT ModalWindow_Operate(LONG operation, HWND* window) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!window) return E_POINTER;
    if (operation == kModalWindowGet) {
      *window = s->modal;
    } else if (operation == kModalWindowSet) {
      s->modal = *window;
    } else {
      s->Log("ModalWindow_Operate(" + std::to_string(operation) + ") = " + Hr(E_INVALIDARG));
      return E_INVALIDARG;
    }
    s->Log("ModalWindow_Operate(" + std::to_string(operation) + ", " + WindowLogText(*window) + ") = 0");
    return S_OK;
  }
  HRESULT KeyboardFocus_Hand(LONG direction, LONG mode, SHORT componentCookie, SHORT windowCookie) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Logged before the handler runs, so that calls the handler sets off come after this line in
    // the log.
    s->Log("KeyboardFocus_Hand(" + std::to_string(direction) + ", " + std::to_string(mode) + ", " +
           std::to_string(componentCookie) + ", " + std::to_string(windowCookie) + ") = 0");
    // The handler may move the focus, and with it destroy or show windows
    // that call here again: it runs on a copy.
    if (DesktopServices::FocusHandler handler = s->focus) handler(direction, mode, componentCookie, windowCookie);
    return S_OK;
  }

  // --- GPS connections ---------------------------------------------------------------
  HRESULT GpsConnections_IsPresent(LONG slot, VARIANT_BOOL* present) override {
    return SlotValue("GpsConnections_IsPresent", slot, present,
                     [](const DesktopServices::Slot& v, VARIANT_BOOL* out) { *out = v.present ? VARIANT_TRUE : 0; });
  }
  HRESULT GpsConnectionUse_InUse(LONG slot, VARIANT_BOOL* inUse) override {
    return SlotValue("GpsConnectionUse_InUse", slot, inUse,
                     [](const DesktopServices::Slot& v, VARIANT_BOOL* out) { *out = v.inUse ? VARIANT_TRUE : 0; });
  }
  HRESULT GpsConnectionInfo_DeviceId(LONG slot, LONG* id) override {
    return SlotValue("GpsConnectionInfo_DeviceId", slot, id,
                     [](const DesktopServices::Slot& v, LONG* out) { *out = v.deviceId; });
  }
  HRESULT GpsConnectionInfo_Port(LONG slot, LONG* port) override {
    return SlotValue("GpsConnectionInfo_Port", slot, port,
                     [](const DesktopServices::Slot& v, LONG* out) { *out = v.port; });
  }
  // A slot that isn't set gives a null string and S_OK.
  HRESULT GpsConnectionInfo_Settings(LONG slot, BSTR* settings) override {
    return SlotValue("GpsConnectionInfo_Settings", slot, settings,
                     [](const DesktopServices::Slot& v, BSTR* out) { *out = BstrFromNarrow(v.settings); });
  }
  // Succeeds for an unknown slot as well, and records it in closed. After the erase, questions
  // about the slot get the same answers as for one never set, until the host sets it again.
  HRESULT GpsConnections_Close(LONG slot) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    s->closed.push_back(slot);
    s->slots.erase(slot);
    s->Log("GpsConnections_Close(" + std::to_string(slot) + ") = 0");
    return S_OK;
  }

  // --- GPS device records -------------------------------------------------------------
  HRESULT GpsDeviceRecords_Get(SAFEARRAY** records) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // The caller must bring an array already created for the record type, since its record info is
    // needed to fill it.
    if (!records || !*records) {
      s->Log("GpsDeviceRecords_Get = " + Hr(E_POINTER));
      return E_POINTER;
    }
    const HRESULT hr = FillRecords(*records, s->records);
    s->Log("GpsDeviceRecords_Get(" + std::to_string(s->records.size()) + ") = " + Hr(hr));
    return hr;
  }
  // Resizes the caller's array to the records and writes each into it.
  static HRESULT FillRecords(SAFEARRAY* array, const std::vector<DesktopServices::Record>& records) {
    IRecordInfo* info = nullptr;
    ULONG size = 0;
    // Fails for an array that does not hold records.
    if (FAILED(SafeArrayGetRecordInfo(array, &info))) return E_INVALIDARG;
    // SafeArrayGetRecordInfo hands over a reference; adopting it releases it on each return below.
    platform::com::ComPtr<IRecordInfo> held;
    held.Adopt(info);
    // size starts at 0, so a failing GetSize ends in the mismatch below.
    info->GetSize(&size);
    // The elements are written as GpsDeviceRecordFields through a cast, so a record of another
    // size would put fields and later elements in the wrong place.
    if (size != sizeof(GpsDeviceRecordFields)) return E_INVALIDARG;
    // Element count first, then lower bound: three records give indexes 0 to 2, whatever size the
    // caller chose.
    SAFEARRAYBOUND bound{static_cast<ULONG>(records.size()), 0};
    HRESULT hr = SafeArrayRedim(array, &bound);
    if (FAILED(hr)) return hr;
    void* data = nullptr;
    // Locks the array's data in place. The loop has no early return, so the unlock at the end is
    // reached.
    if (FAILED(hr = SafeArrayAccessData(array, &data))) return hr;
    auto* out = static_cast<GpsDeviceRecordFields*>(data);
    for (const DesktopServices::Record& r : records) {
      // Frees the strings an element may still hold from an earlier use before they are
      // overwritten.
      info->RecordClear(out);
      *out = {BstrFromNarrow(r.name), r.id,    BstrFromNarrow(r.settings), r.flags, BstrFromNarrow(r.description),
              r.waypointsPerRoute,    r.port};
      ++out;
    }
    return SafeArrayUnaccessData(array);
  }
  // Updates the records that carry deviceId. A null string means leave that text alone, whereas
  // the numbers are overwritten regardless. An unknown id changes nothing and still returns S_OK,
  // and a new record is not added.
  HRESULT GpsDeviceRecords_Store(BSTR name, LONG deviceId, BSTR settings, LONG flags, BSTR description,
                                 LONG waypointsPerRoute, LONG port) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Keeps null apart from an empty string in the log, because null leaves the stored text and
    // empty replaces it.
    auto shown = [](BSTR text) { return text ? Quoted(NarrowFromBstr(text)) : std::string("null"); };
    s->Log("GpsDeviceRecords_Store(" + shown(name) + ", " + std::to_string(deviceId) + ", " + shown(settings) + ", " +
           std::to_string(flags) + ", " + shown(description) + ", " + std::to_string(waypointsPerRoute) + ", " +
           std::to_string(port) + ") = 0");
    for (DesktopServices::Record& r : s->records) {
      // Goes on after a match, so records sharing an id are all updated.
      if (r.id != deviceId) continue;
      if (name) r.name = NarrowFromBstr(name);
      if (settings) r.settings = NarrowFromBstr(settings);
      r.flags = flags;
      if (description) r.description = NarrowFromBstr(description);
      r.waypointsPerRoute = waypointsPerRoute;
      r.port = port;
    }
    return S_OK;
  }
  // Answers -1 with S_OK when no device has been set.
  HRESULT GpsDeviceRecords_Current(LONG* deviceId) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!deviceId) return E_POINTER;
    *deviceId = s->current;
    s->Log("GpsDeviceRecords_Current = " + std::to_string(s->current));
    return S_OK;
  }

  // --- Draw layers ----------------------------------------------------------------------
  HRESULT DrawLayers_Count(LONG* count) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(s->layers.size());
    s->Log("DrawLayers_Count = " + std::to_string(*count));
    return S_OK;
  }
  HRESULT DrawLayers_Name(LONG index, BSTR* name) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name) return E_POINTER;
    // The sign is tested before the cast, since -1 would turn into a huge unsigned number. With
    // three layers, 0 to 2 pass. known also guards the lookup in the log line.
    const bool known = index >= 0 && static_cast<std::size_t>(index) < s->layers.size();
    s->Log("DrawLayers_Name(" + std::to_string(index) + ") = " +
           (known ? Quoted(s->layers[static_cast<std::size_t>(index)].first) : Hr(E_INVALIDARG)));
    if (!known) return E_INVALIDARG;
    *name = BstrFromNarrow(s->layers[static_cast<std::size_t>(index)].first);
    return S_OK;
  }
  // Finds a layer by exact name, case included, and answers with the type of the first match. On
  // failure *type is left alone.
  HRESULT DrawLayerFiles_Type(BSTR name, LONG* type) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!type) return E_POINTER;
    // Converted once, so that the comparison is between narrow strings as the host stored them.
    const std::string wanted = NarrowFromBstr(name);
    for (const auto& [layer, layerType] : s->layers) {
      if (layer != wanted) continue;
      *type = layerType;
      s->Log("DrawLayerFiles_Type(" + Quoted(wanted) + ") = " + std::to_string(layerType));
      return S_OK;
    }
    s->Log("DrawLayerFiles_Type(" + Quoted(wanted) + ") = " + Hr(E_INVALIDARG));
    return E_INVALIDARG;
  }

  // --- Routes -----------------------------------------------------------------------------
  HRESULT RouteEditing_Count(LONG* count) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(s->routes.size());
    s->Log("RouteEditing_Count = " + std::to_string(*count));
    return S_OK;
  }
  HRESULT RouteEditing_Id(LONG index, LONG* routeId) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!routeId) return E_POINTER;
    const bool known = index >= 0 && static_cast<std::size_t>(index) < s->routes.size();
    // Written before the log line, which reads the id back from *routeId. An index out of range
    // leaves it untouched.
    if (known) *routeId = s->routes[static_cast<std::size_t>(index)].id;
    s->Log("RouteEditing_Id(" + std::to_string(index) + ") = " +
           (known ? std::to_string(*routeId) : Hr(E_INVALIDARG)));
    return known ? S_OK : E_INVALIDARG;
  }
  // Takes the route's id, not its index. If two routes share an id, the first one added answers.
  HRESULT RouteEditing_Name(LONG routeId, BSTR* name) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name) return E_POINTER;
    for (const auto& r : s->routes) {
      if (r.id != routeId) continue;
      *name = BstrFromNarrow(r.name);
      s->Log("RouteEditing_Name(" + std::to_string(routeId) + ") = " + Quoted(r.name));
      return S_OK;
    }
    s->Log("RouteEditing_Name(" + std::to_string(routeId) + ") = " + Hr(E_INVALIDARG));
    return E_INVALIDARG;
  }
  // The logged value is the VARIANT_BOOL itself, so an empty route shows as -1 and one with
  // content as 0.
  HRESULT Routes_IsEmpty(LONG routeId, VARIANT_BOOL* empty) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!empty) return E_POINTER;
    for (const auto& r : s->routes) {
      if (r.id != routeId) continue;
      *empty = r.empty ? VARIANT_TRUE : VARIANT_FALSE;
      s->Log("Routes_IsEmpty(" + std::to_string(routeId) + ") = " + std::to_string(*empty));
      return S_OK;
    }
    s->Log("Routes_IsEmpty(" + std::to_string(routeId) + ") = " + Hr(E_INVALIDARG));
    return E_INVALIDARG;
  }

 protected:
  // Maps interface ids to pointers. Each cast is needed because every base has its own part of the
  // object, and the caller must get the one whose methods it will call. A new interface needs a
  // line here as well as a base class.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_ProgramFolder, static_cast<IVantrel_ProgramFolder*>(this)},
                        {IID_IVantrel_FrameworkItems, static_cast<IVantrel_FrameworkItems*>(this)},
                        {IID_IVantrel_ModalWindow, static_cast<IVantrel_ModalWindow*>(this)},
                        {IID_IVantrel_KeyboardFocus, static_cast<IVantrel_KeyboardFocus*>(this)},
                        {IID_IVantrel_GpsConnections, static_cast<IVantrel_GpsConnections*>(this)},
                        {IID_IVantrel_GpsConnectionUse, static_cast<IVantrel_GpsConnectionUse*>(this)},
                        {IID_IVantrel_GpsConnectionInfo, static_cast<IVantrel_GpsConnectionInfo*>(this)},
                        {IID_IVantrel_GpsDeviceRecords, static_cast<IVantrel_GpsDeviceRecords*>(this)},
                        {IID_IVantrel_DrawObjects, static_cast<IVantrel_DrawObjects*>(this)},
                        {IID_IVantrel_DrawLayers, static_cast<IVantrel_DrawLayers*>(this)},
                        {IID_IVantrel_DrawLayerFiles, static_cast<IVantrel_DrawLayerFiles*>(this)},
                        {IID_IVantrel_RouteEditing, static_cast<IVantrel_RouteEditing*>(this)},
                        {IID_IVantrel_Routes, static_cast<IVantrel_Routes*>(this)}});
  }

 private:
  // One value of a slot: logged with the slot, failing for a slot the host
  // has not set.
  template <class T, class Read>
  HRESULT SlotValue(const char* method, LONG slot, T* out, Read read) {
    // Shared by the slot questions: the checks and logging happen here, and read copies just the
    // one value out.
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!out) return E_POINTER;
    auto it = s->slots.find(slot);
    // A slot missing from the map succeeds with the zero of its type: VARIANT_FALSE, 0 or a null
    // string. The out value is set before returning so that the caller doesn't read leftovers.
    if (it == s->slots.end()) {
      *out = T{};
      // An empty slot is simply not present (nothing logged for the
      // hundred probes of empty slots but the answer).
      s->Log(std::string(method) + "(" + std::to_string(slot) + ") = 0, none");
      return S_OK;
    }
    read(it->second, out);
    s->Log(std::string(method) + "(" + std::to_string(slot) + ") = 0");
    return S_OK;
  }

  // Weak, so a component reference kept somewhere does not keep the services' data alive.
  std::weak_ptr<DesktopServices::State> state_;
};

}  // namespace

// Builds the shared state, registers the record type, then creates the component inside a site and
// enters it in the framework's list under the services cookie.
DesktopServices::DesktopServices(HostFramework& framework)
    : state_(std::make_shared<State>()), framework_(framework) {
  state_->framework = framework.state_;
  // The GPS component's second library describes the device records; it
  // loads only while "GPS.ztc" lies in the program folder.
  std::vector<platform::com::RecordType> types(1);
  types[0].guid = kGpsDeviceRecordType;
  types[0].fields.assign(std::begin(kGpsDeviceRecordFieldTypes), std::end(kGpsDeviceRecordFieldTypes));
  platform::com::RegisterTypeLibrary("GPS.ztc", 2, std::move(types));
  // The site is the component's outer object. COM asks for IUnknown when creating an aggregated
  // object, because that is the inner pointer the site needs to hold.
  auto* site = new ComponentSite(framework.state_, kServicesComponentCookie);
  void* p = nullptr;
  if (SUCCEEDED(platform::com::CreateObject<ServicesComponent>(site->Identity(), IID_IUnknown, &p,
                                                               std::weak_ptr<State>(state_))))
    site->Hold(static_cast<IUnknown*>(p));
  // The entry is added even if creating the component failed; the site then holds nothing.
  HostFramework::State::Entry entry;
  entry.cookie = kServicesComponentCookie;
  entry.site = site;
  entry.own = true;
  framework.state_->entries.push_back(entry);
}

// Takes the services entry out of the framework and gives up its site. The framework is kept by
// reference, so it has to outlive this object.
DesktopServices::~DesktopServices() {
  auto& entries = framework_.state_->entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->cookie != kServicesComponentCookie) continue;
    // The pointer is taken before erase destroys the entry, and the entry goes before the release,
    // so calls made during the release no longer find it in the list. Erasing invalidates the
    // iterator, hence the break.
    ComponentSite* site = it->site;
    entries.erase(it);
    site->Identity()->Release();
    break;
  }
}

IUnknown* DesktopServices::component() const { return framework_.ComponentOf(kServicesComponentCookie); }

void DesktopServices::SetProgramFolder(std::string folder) { state_->programFolder = std::move(folder); }
// Stores any number, though components can read only items 1 to 10.
void DesktopServices::SetFrameworkItem(int item, std::intptr_t value) { state_->items[item] = value; }
// Also shows a window that a component set through ModalWindow_Operate, as both use the same
// field.
HWND DesktopServices::modalWindow() const { return state_->modal; }
void DesktopServices::SetModalWindow(HWND window) { state_->modal = window; }
void DesktopServices::SetKeyboardFocusHandler(FocusHandler handler) { state_->focus = std::move(handler); }
// Replaces the slot's former values whole. Setting a closed slot makes it answer again but leaves
// it in the closed list.
void DesktopServices::SetSlot(LONG slot, Slot value) { state_->slots[slot] = std::move(value); }
const std::vector<LONG>& DesktopServices::closedSlots() const { return state_->closed; }
// Does not look for an existing id; a second record with the same id is kept beside the first.
void DesktopServices::AddRecord(Record record) { state_->records.push_back(std::move(record)); }
// A reference to the live list, so it shows what components have stored since. It must not be kept
// beyond this object.
const std::vector<DesktopServices::Record>& DesktopServices::records() const { return state_->records; }
void DesktopServices::SetCurrentDevice(LONG id) { state_->current = id; }
void DesktopServices::AddLayer(std::string name, LONG type) { state_->layers.emplace_back(std::move(name), type); }
// The order of adding gives the index for RouteEditing_Id. Ids should be unique, as lookups by id
// stop at the first match.
void DesktopServices::AddRoute(LONG id, std::string name, bool empty) {
  state_->routes.push_back({id, std::move(name), empty});
}

}  // namespace host
