// HostFramework: loading and unloading components, their tabs, the log.
#include "host/framework.h"

#include <cstdio>

#include "platform/comserver.h"
#include "platform/connpoint.h"
#include "platform/ui.h"
#include "platform/variant.h"
#include "platform/wtext.h"
#include "state.h"

namespace host {

// Loads components by ProgID, keeps them in a list under cookies, and carries the host's notices
// to them until they are unloaded. Each component sits in a ComponentSite, which is given the same
// shared State as the views, the map items and the framework object. Loading creates and attaches
// a component, makes its tab and tells the others; unloading undoes this in turn. Calls into a
// component can change the list, so code that goes on afterwards looks entries up again by cookie.
// Many of these calls are logged with their result.
std::string Hr(HRESULT hr) {
  // Small codes print in decimal, so S_OK is 0 and S_FALSE is 1. E_INVALIDARG, as a signed number,
  // lies far below the range and prints as 0x80070057.
  if (hr >= -100000 && hr <= 100000) return std::to_string(hr);
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
  return text;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

namespace {

std::string GuidText(const GUID& g) {
  // A GUID in braces takes 38 characters, and the terminator makes 39.
  char16_t text[39];
  StringFromGUID2(g, text, 39);
  return platform::Narrow(text);
}

// A BSTR made from 8-bit text, freed when it goes.
class Text {
 public:
  explicit Text(std::string_view text) : bstr_(platform::com::BstrFromNarrow(text)) {}
  ~Text() { SysFreeString(bstr_); }
  // A copy would free the same string twice.
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  // Lends the string for a call; it is freed when the Text goes, so the callee must not keep the
  // pointer.
  operator BSTR() const { return bstr_; }

 private:
  BSTR bstr_;
};

// Releases an interface pointer when it goes.
template <class I>
struct Held {
  // Takes over a reference the caller already has and adds none, so a Held must not be copied:
  // both copies would release it.
  I* p;
  ~Held() {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
  explicit operator bool() const { return p != nullptr; }
};

}  // namespace

// The views and the map component are built on the shared state, so that comes first. The map
// component is listed as the host's own, which keeps UnloadComponent from removing it.
HostFramework::HostFramework(HostObject& host) : state_(std::make_shared<State>(host)) {
  CreateFrameworkObject(state_, &state_->framework);
  state_->dataView = std::make_unique<DataView>(state_);
  state_->items = std::make_unique<MapItems>(state_);
  AddView(state_, 0, "Primary", true);  // the program's map view
  state_->ApplyDisplayItems();          // the selection outlines start hidden
  auto* site = new ComponentSite(state_, kMapComponentCookie);
  CreateMapComponent(state_, site);
  State::Entry map;
  map.cookie = kMapComponentCookie;
  map.site = site;
  map.own = true;
  state_->entries.push_back(map);
}

HostFramework::~HostFramework() {
  // Loaded components go in reverse order, then the host's own.
  for (auto it = state_->entries.rbegin(); it != state_->entries.rend();) {
    if (it->own) {
      ++it;
      continue;
    }
    // Unloading erases from the list and so spoils the iterator; the walk starts again from the
    // end. With a host entry and cookies 1 and 2, it unloads 2, then 1, then passes the host entry
    // and stops.
    UnloadComponent(it->cookie);
    it = state_->entries.rbegin();
  }
  std::vector<State::Entry> own;
  // The list is emptied before the releases, so a lookup made while these objects go finds
  // nothing.
  own.swap(state_->entries);
  state_->map = nullptr;
  state_->items.reset();
  for (State::View& v : state_->views) v.object->Release();
  state_->views.clear();
  for (State::Entry& e : own) e.site->Identity()->Release();
  if (state_->framework) state_->framework->Release();
  state_->framework = nullptr;
  state_->dataView.reset();
  state_->host.map().SetHiddenClasses({});  // the display items were this framework's
}

IUnknown* HostFramework::framework() const { return state_->framework; }

DataView& HostFramework::dataView() const { return *state_->dataView; }

MapItems& HostFramework::items() const { return *state_->items; }

void HostFramework::SetRedrawHandler(std::function<void(bool)> redraw) { state_->redraw = std::move(redraw); }

namespace {

// Runs one registration export of a library. A library that does not load gives CO_E_DLLNOTFOUND,
// and one without the export gives E_NOINTERFACE.
HRESULT CallServerEntry(const char* path, const char* entry) {
  HMODULE library = LoadLibraryA(path);
  if (!library) return CO_E_DLLNOTFOUND;
  auto call = reinterpret_cast<platform::com::DllRegisterServerFunction>(GetProcAddress(library, entry));
  // The result is taken while the library is loaded, because the function's address is good only
  // until FreeLibrary.
  const HRESULT hr = call ? call() : E_NOINTERFACE;
  FreeLibrary(library);
  return hr;
}

}  // namespace

HRESULT HostFramework::RegisterServer(const char* path) {
  const HRESULT hr = CallServerEntry(path, "DllRegisterServer");
  state_->Log("DllRegisterServer(" + Quoted(path ? path : "") + ") = " + Hr(hr));
  return hr;
}

HRESULT HostFramework::UnregisterServer(const char* path) {
  const HRESULT hr = CallServerEntry(path, "DllUnregisterServer");
  state_->Log("DllUnregisterServer(" + Quoted(path ? path : "") + ") = " + Hr(hr));
  return hr;
}

void HostFramework::TellOthers(SHORT cookie, bool added) {
  State& s = *state_;
  // A copy: a component's answer may load or unload others.
  std::vector<SHORT> others;
  // The component in question is not told about itself, and the host's own entries are not told at
  // all.
  for (const State::Entry& e : s.entries)
    if (!e.own && e.cookie != cookie) others.push_back(e.cookie);
  for (SHORT other : others) {
    State::Entry* e = s.Find(other);
    // An earlier answer may have unloaded this one. One loaded meanwhile is not in the copy and is
    // not told here.
    if (!e) continue;
    Held<IVantrel_Component> component{QueryAs<IVantrel_Component>(e->site->Identity(), IID_IVantrel_Component)};
    if (!component) continue;
    const HRESULT hr =
        added ? component->Component_ComponentAdded(cookie) : component->Component_ComponentRemoved(cookie);
    s.Log(std::string(added ? "ComponentAdded(" : "ComponentRemoved(") + std::to_string(cookie) + ") on " +
          std::to_string(other) + " = " + Hr(hr));
  }
}

// Returns the new cookie, or 0 on failure. The out result is written only on failure, so a caller
// should set it beforehand or judge by the cookie.
SHORT HostFramework::LoadComponent(const char* progId, HRESULT* hrOut) {
  State& s = *state_;
  const std::string name = progId ? progId : "";
  auto failed = [&](HRESULT hr) {
    if (hrOut) *hrOut = hr;
    return SHORT{0};
  };
  CLSID clsid{};
  HRESULT hr = CLSIDFromProgID(platform::Widen(name).c_str(), &clsid);
  s.Log("CLSIDFromProgID(" + Quoted(name) + ") = " + Hr(hr));
  if (FAILED(hr)) return failed(hr);

  // The number is used up only once creation succeeds, so a failed load leaves it for the next
  // one.
  const SHORT cookie = s.nextCookie;
  auto* site = new ComponentSite(state_, cookie);
  void* inner = nullptr;
  hr = CoCreateInstance(clsid, site->Identity(), CLSCTX_INPROC_SERVER, IID_IUnknown, &inner);
  bool aggregated = true;
  // Aggregation is tried first, which makes the component part of its site. A class that refuses
  // it is created again on its own and held by the site all the same.
  if (hr == CLASS_E_NOAGGREGATION) {
    aggregated = false;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &inner);
  }
  s.Log("CoCreateInstance(" + GuidText(clsid) + (aggregated ? ", aggregated" : "") + ") = " + Hr(hr));
  if (FAILED(hr)) {
    // Nothing is listed yet, so letting go of the site is all the cleanup there is.
    site->Identity()->Release();
    return failed(hr);
  }
  // The component is held and listed before its first call, so a call back into the framework with
  // this cookie finds it.
  site->Hold(static_cast<IUnknown*>(inner));
  ++s.nextCookie;
  State::Entry entry;
  entry.cookie = cookie;
  entry.site = site;
  entry.progId = name;
  s.entries.push_back(entry);
  s.Log("listed with cookie " + std::to_string(cookie));

  Held<IVantrel_Component> component{QueryAs<IVantrel_Component>(site->Identity(), IID_IVantrel_Component)};
  // The component learns its cookie first, then gets its stored settings' key, and only then is
  // attached to the framework object.
  if (component) s.Log("SetCookie(" + std::to_string(cookie) + ") = " + Hr(component->Component_SetCookie(cookie)));
  if (Held<IVantrel_Persist> persist{QueryAs<IVantrel_Persist>(site->Identity(), IID_IVantrel_Persist)}) {
    // The key is the common root followed by the ProgID. Both strings are freed when this block
    // ends.
    const std::string key = kComponentKeyRoot + name;
    const Text bstrName(name), bstrKey(key);
    s.Log("Persist_Init(" + Quoted(name) + ", " + Quoted(key) +
          ") = " + Hr(persist->Persist_Init(bstrName, 0, 0, bstrKey)));
  }
  if (component) s.Log("Attach = " + Hr(component->Component_Attach(s.framework)));
  // ViewsReady sends its notice just once, so a component loaded later gets it here.
  if (component && s.viewsReady)
    s.Log("Notify(" + std::to_string(kHostNotifyViewsReady) + ", 0) = " +
          Hr(component->Component_Notify(kHostNotifyViewsReady, 0)));

  // The tab, when the component offers one.
  LoadTab(cookie);
  // Told last, so that others who ask about the new cookie find the component attached and any tab
  // in place.
  TellOthers(cookie, true);
  return cookie;
}

void HostFramework::LoadTab(SHORT cookie) {
  State& s = *state_;
  // The cookie must be listed: the result of Find is used without a test.
  ComponentSite* site = s.Find(cookie)->site;
  Held<IVantrel_FixedFrameworkWindowEx> window{
      QueryAs<IVantrel_FixedFrameworkWindowEx>(site->Identity(), IID_IVantrel_FixedFrameworkWindowEx)};
  if (!window) return;
  Tab tab;
  LONG required = 0;
  BSTR controlProgId = nullptr;
  HRESULT hr = window->FixedFrameworkWindowEx_GetWindowDescription(0, &tab.module, &tab.stringId, 0, &required,
                                                                   &tab.kind, 0, &controlProgId, &tab.style);
  // The string is copied and freed before the result is checked, so the early return below leaks
  // nothing. SysFreeString accepts null.
  tab.controlProgId = platform::com::NarrowFromBstr(controlProgId);
  SysFreeString(controlProgId);
  s.Log("GetWindowDescription(0) = " + Hr(hr) + ": string " + std::to_string(tab.stringId) + ", kind " +
        std::to_string(tab.kind) + ", style " + std::to_string(tab.style) + ", control " + Quoted(tab.controlProgId));
  if (FAILED(hr)) return;
  char caption[256];
  // The return value is the length without the terminator, and 0 when there is no such string,
  // which gives an empty caption.
  const int n = LoadStringA(tab.module, static_cast<UINT>(tab.stringId), caption, sizeof caption);
  tab.caption.assign(caption, static_cast<std::size_t>(n > 0 ? n : 0));
  s.Log("LoadStringA(" + std::to_string(tab.stringId) + ") = " + Quoted(tab.caption));

  IUnknown* control = nullptr;
  CLSID controlClass{};
  hr = CLSIDFromProgID(platform::Widen(tab.controlProgId).c_str(), &controlClass);
  // Failure here does not end the load: the component is still told of its window, with a null
  // control, and the tab records that it has none.
  if (SUCCEEDED(hr)) {
    void* p = nullptr;
    hr = CoCreateInstance(controlClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p);
    control = static_cast<IUnknown*>(p);
  }
  s.Log("CreateControl(" + Quoted(tab.controlProgId) + ") = " + Hr(hr));
  tab.hasControl = control != nullptr;
  // Windows have their own numbering, separate from component cookies.
  tab.windowCookie = s.nextWindow++;
  hr = window->FixedFrameworkWindowEx_WindowCreated(0, tab.windowCookie, control);
  s.Log("WindowCreated(0, " + std::to_string(tab.windowCookie) + ") = " + Hr(hr));
  // Looked up only now, because the component's answer to WindowCreated may have changed the list
  // and moved the entries.
  State::Entry* e = s.Find(cookie);
  e->hasTab = true;
  e->tab = tab;
  // The entry takes over the reference from creation, and UnloadComponent releases it.
  e->control = control;
}

HRESULT HostFramework::ShowTab(SHORT cookie, bool show) {
  State& s = *state_;
  State::Entry* e = s.Find(cookie);
  if (!e || !e->hasTab) return E_INVALIDARG;
  const SHORT window = e->tab.windowCookie;
  // One window at most counts as shown. With window 2 shown, hiding window 1 leaves 2 in place,
  // while hiding 2 resets it to 0.
  if (show)
    s.shownWindow = window;
  else if (s.shownWindow == window)
    s.shownWindow = 0;
  IUnknown* identity = e->site->Identity();
  if (Held<IVantrel_Component> component{QueryAs<IVantrel_Component>(identity, IID_IVantrel_Component)})
    s.Log("ShowWindow(" + std::to_string(window) + ", " + (show ? "1" : "0") +
          ") = " + Hr(component->Component_ShowWindow(window, show ? 1 : 0)));
  if (Held<IVantrel_FixedFrameworkWindowEx> tab{
          QueryAs<IVantrel_FixedFrameworkWindowEx>(identity, IID_IVantrel_FixedFrameworkWindowEx)}) {
    const SHORT state = show ? FF_WINDOW_SHOWN : 0;
    s.Log("WindowVisibility(" + std::to_string(window) + ", " + std::to_string(state) +
          ") = " + Hr(tab->FixedFrameworkWindowEx_WindowVisibility(window, state)));
  }
  // A hidden tab's component no longer holds the map view.
  if (!show) MapEndCapture(s.map, cookie);
  return S_OK;
}

// Takes a component down in a fixed order: its window, its control, Detach, word to the others,
// and last its place in the list and the site's reference.
HRESULT HostFramework::UnloadComponent(SHORT cookie) {
  State& s = *state_;
  State::Entry* e = s.Find(cookie);
  // Host entries are refused, as they are released by whoever listed them.
  if (!e || e->own) return E_INVALIDARG;
  IUnknown* identity = e->site->Identity();
  if (e->hasTab) {
    const SHORT window = e->tab.windowCookie;
    if (s.shownWindow == window) s.shownWindow = 0;
    if (Held<IVantrel_FixedFrameworkWindowEx> tab{
            QueryAs<IVantrel_FixedFrameworkWindowEx>(identity, IID_IVantrel_FixedFrameworkWindowEx)})
      s.Log("WindowEvent(" + std::to_string(window) + ", " + std::to_string(FF_WINDOW_DESTROY_ON_HIDE) +
            ") = " + Hr(tab->FixedFrameworkWindowEx_WindowEvent(window, FF_WINDOW_DESTROY_ON_HIDE)));
    // Released only after the component has been told that its window is being destroyed, and
    // before Detach.
    if (e->control) e->control->Release();
    e->control = nullptr;
    e->hasTab = false;
  }
  if (Held<IVantrel_Component> component{QueryAs<IVantrel_Component>(identity, IID_IVantrel_Component)})
    s.Log("Detach = " + Hr(component->Component_Detach()));
  TellOthers(cookie, false);
  // Out of the list before it goes, so that nothing finds it while it does.
  e = s.Find(cookie);  // the calls above may have changed the list
  // Copied out first, because erasing moves later entries into this place.
  ComponentSite* site = e->site;
  // The pointer's distance from the start gives the index: the third entry lies 2 from the start,
  // so begin() + 2 is erased.
  s.entries.erase(s.entries.begin() + (e - s.entries.data()));
  s.Log("unlisted cookie " + std::to_string(cookie));
  site->Identity()->Release();
  // Comes after the release, since COM unloads only libraries that no longer have objects in use.
  CoFreeUnusedLibraries();
  s.Log("CoFreeUnusedLibraries");
  return S_OK;
}

// Null when the cookie is unknown or has no tab. The pointer leads into the list, so it holds only
// until a component is loaded or unloaded.
const HostFramework::Tab* HostFramework::TabOf(SHORT cookie) const {
  const State::Entry* e = state_->Find(cookie);
  return e && e->hasTab ? &e->tab : nullptr;
}

// The pointer is lent: no reference is added, so a caller that keeps it must add one.
IUnknown* HostFramework::ComponentOf(SHORT cookie) const {
  const State::Entry* e = state_->Find(cookie);
  return e ? e->site->Identity() : nullptr;
}

IUnknown* HostFramework::ControlOf(SHORT cookie) const {
  const State::Entry* e = state_->Find(cookie);
  return e && e->hasTab ? e->control : nullptr;
}

void HostFramework::Note(const std::string& line) { state_->Log(line); }

const std::vector<std::string>& HostFramework::log() const { return state_->log; }
void HostFramework::ClearLog() { state_->log.clear(); }

void HostFramework::Withhold(SHORT cookie, const IID& iid) { state_->withheld.emplace_back(cookie, iid); }

void HostFramework::FailFetch(SHORT index, HRESULT hr) {
  auto& f = state_->failedFetches;
  // Each index has at most one entry, so the old one goes first. A success code then adds none:
  // failing index 3 and later passing S_OK for it clears it.
  std::erase_if(f, [index](const auto& p) { return p.first == index; });
  if (FAILED(hr)) f.emplace_back(index, hr);
}

void HostFramework::RefuseAdvise(bool refuse) { MapRefuseAdvise(state_->map, refuse); }

void HostFramework::AnswerMessageBox(LONG answer, VARIANT_BOOL checked) {
  state_->boxAnswers.push_back({answer, checked});
}

std::size_t HostFramework::UnansweredScripts() const { return state_->boxAnswers.size(); }

void HostFramework::SetScales(double referenceScale, double currentScale) {
  state_->referenceScale = referenceScale;
  state_->currentScale = currentScale;
}

platform::com::ConnectionPoint* HostFramework::MapEvents(const IID& iid) const { return MapPoint(state_->map, iid); }

void HostFramework::ViewsReady() {
  State& s = *state_;
  if (s.viewsReady) return;
  // Set before the notices go out. A component loaded by an answer is then notified by
  // LoadComponent, and it is not among the cookies copied below, so it hears once.
  s.viewsReady = true;
  std::vector<SHORT> cookies;
  for (const State::Entry& e : s.entries)
    if (!e.own) cookies.push_back(e.cookie);
  for (SHORT c : cookies) {
    State::Entry* e = s.Find(c);
    // A component unloaded by an earlier answer is skipped.
    if (!e) continue;
    if (Held<IVantrel_Component> component{QueryAs<IVantrel_Component>(e->site->Identity(), IID_IVantrel_Component)})
      s.Log("Notify(" + std::to_string(kHostNotifyViewsReady) + ", 0) on " + std::to_string(c) + " = " +
            Hr(component->Component_Notify(kHostNotifyViewsReady, 0)));
  }
}

void HostFramework::SetViewBusy(bool busy) { state_->viewBusy = busy; }

void HostFramework::SetShowPointHandler(std::function<void(POINT)> show) { state_->showPoint = std::move(show); }

void HostFramework::FireMapEvent(int method) {
  State& s = *state_;
  if (method < 1 || method > 15) return;
  // Counted before listeners are looked for, so an event that nobody hears still counts.
  ++s.mapEvents[method];
  // The listeners read nothing of the arguments: the host's are zeros.
  if (platform::com::ConnectionPoint* point = MapPoint(s.map, IID_IVantrel_Map2D_Event)) {
    point->ForEach<IVantrel_Map2D_Event>([method](IVantrel_Map2D_Event* sink) {
      switch (method) {
        case kMap2DEventPanned: sink->Map2D_Event3(0, 0, 0, 0, 0, 0, 0); break;
        case kMap2DEventZoomed: sink->Map2D_Event4(0, 0, 0, 0, 0); break;
        case kMap2DEventResized: sink->Map2D_Event7(0, 0, 0, 0); break;
        case kMap2DEventRedrawn: sink->Map2D_Event11(0, 0, 0); break;
        // The other numbers within 1 to 15 are counted but call no sink.
        default: break;
      }
    });
  }
  // Only panning and zooming go on to the listeners of the views' targets.
  if (method != kMap2DEventPanned && method != kMap2DEventZoomed) return;
  for (const State::View& v : s.views) {
    // Of the views, only those of class 0 with the primary name pass the event on.
    if (v.classIndex != 0 || v.name != kPrimaryViewName) continue;
    IUnknown* view = v.object;
    v.target->ForEach<IVantrel_TargetMap2D_Event>(
        [view](IVantrel_TargetMap2D_Event* sink) { sink->TargetMap2D_Event_Notify(0, view, 8, 0); });
  }
}

int HostFramework::MapEventsFired(int method) const {
  // The same bounds as in FireMapEvent, so other numbers read as 0 and never index the counts.
  return method >= 1 && method <= 15 ? state_->mapEvents[method] : 0;
}

bool HostFramework::CapturedMouse(LONG message, LONG keys, POINT at) {
  return MapCapturedInput(state_->map, true, static_cast<UINT>(message), keys, at);
}

bool HostFramework::CapturedKey(LONG message, LONG key, POINT at) {
  return MapCapturedInput(state_->map, false, static_cast<UINT>(message), key, at);
}

bool HostFramework::Captured() const { return MapCaptured(state_->map); }
HGDIOBJ HostFramework::ViewCursor() const { return MapCursor(state_->map); }

void HostFramework::ChoosePanTool() {
  state_->Log("pan tool chosen");
  // Any capture is ended before the tool changes; 0 stands where ShowTab passes a component's
  // cookie.
  MapEndCapture(state_->map, 0);
  state_->items->ChoosePanTool();
}

void HostFramework::FireUnitSystem(LONG units) {
  State& s = *state_;
  // Counts the sinks reached, so the log line says 0 when there is no connection point or nobody
  // is connected.
  int heard = 0;
  if (platform::com::ConnectionPoint* point = MapPoint(s.map, IID_IVantrel_Preferences1))
    point->ForEach<IVantrel_Preferences1>([&](IVantrel_Preferences1* sink) {
      sink->Preferences1_Changed(0, kPreferenceUnitSystem, 0, units);
      ++heard;
    });
  s.Log("Preferences1_Changed(" + std::to_string(kPreferenceUnitSystem) + ", " + std::to_string(units) + ") to " +
        std::to_string(heard) + " sinks");
}

// The first view that matches both class and name, or null. No reference is added for the caller.
IUnknown* HostFramework::ViewOf(int classIndex, const std::string& name) const {
  for (const State::View& v : state_->views)
    if (v.classIndex == classIndex && v.name == name) return v.object;
  return nullptr;
}

void HostFramework::SetMapGround(COLORREF ground) { state_->mapGround = ground; }
void HostFramework::SetAllDisplayItems(bool all) { state_->displayAll = all; }
// An unknown id reads as not shown, just like a hidden item.
bool HostFramework::DisplayItemShown(LONG id) const {
  const auto* d = state_->FindDisplayItem(id);
  return d && d->shown;
}
// An unknown id returns false and applies nothing. Otherwise the new flag is stored first, so that
// ApplyDisplayItems works from it.
bool HostFramework::ShowDisplayItem(LONG id, bool shown) {
  auto* d = state_->FindDisplayItem(id);
  if (!d) return false;
  d->shown = shown;
  state_->ApplyDisplayItems();
  return true;
}

}  // namespace host
