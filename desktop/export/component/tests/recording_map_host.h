// A recording host for the export component on the map: one framework
// object that answers the five map-view interfaces Attach needs, the view
// list with its named views, the views' frames and target-event points, the
// active view, the tab's request, the item service and the host's tools;
// and a control that records the commands it gets. Every call is one line
// of one log, in the order made.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/kelvoexport.h"
#include "recording_host_tools.h"

namespace map_host {

using recording_host::Counted;
using recording_host::Log;

// Gives plain decimals with the sign kept, such as "-1,20".
inline std::string At(POINT p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A view: its frame and its one connection point (target events).
struct FakeView : IVantrel_ViewFrame, IConnectionPointContainer, IConnectionPoint, Counted {
  // The name leads every line this view logs, which keeps two views on one log apart.
  FakeView(Log* into, std::string viewName) : log(into), name(std::move(viewName)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // IConnectionPoint is not answered here; a client gets it only through the container's
    // FindConnectionPoint. All three interfaces share the one count.
    if (iid == IID_IUnknown || iid == IID_IVantrel_ViewFrame)
      *out = static_cast<IVantrel_ViewFrame*>(this);
    else if (iid == IID_IConnectionPointContainer && withPoint)
      *out = static_cast<IConnectionPointContainer*>(this);
    else
      return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  // The busy, takes-point and part-at codes are answered from the fields of this view; any other
  // code succeeds with 0.
  HRESULT ViewFrame_Request(LONG code, POINT point, LONG value, IUnknown* object, LONG* answer) override {
    std::string line = name + " request " + std::to_string(code) + " " + At(point);
    // Only the part-at request uses the value and the object, so only its line shows them: with
    // value 1 and the known event object it ends in "1 item".
    if (code == kViewRequestPartAt) line += " " + std::to_string(value) + (object == eventObject ? " item" : " other");
    log->push_back(line);
    *answer = code == kViewRequestBusy ? busy : code == kViewRequestTakesPoint ? takes : code == kViewRequestPartAt ? part : 0;
    return S_OK;
  }
  HRESULT ViewFrame_ItemGeometry(IUnknown* object, VantrelItemGeometry* g) override {
    // The object is recognised by its address alone. For a different one the geometry is left
    // unwritten.
    if (object != eventObject) return E_INVALIDARG;
    *g = geometry;
    return S_OK;
  }

  HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    if (iid != IID_IVantrel_TargetMap2D_Event) return CONNECT_E_NOCONNECTION;
    // The connection point is the view itself, so this reference lands on the view's count and the
    // caller must release it.
    AddRef();
    *out = this;
    return S_OK;
  }
  HRESULT GetConnectionInterface(IID*) override { return E_NOTIMPL; }
  HRESULT GetConnectionPointContainer(IConnectionPointContainer**) override { return E_NOTIMPL; }
  HRESULT Advise(IUnknown* s, DWORD* cookie) override {
    log->push_back(name + " advise");
    // The sink is kept beyond this call, so it needs a reference until Unadvise. There is room for
    // one sink: a client must unadvise before it advises again.
    s->AddRef();
    sink = s;
    *cookie = 7;
    return S_OK;
  }
  HRESULT Unadvise(DWORD cookie) override {
    // Any cookie is accepted; logging it lets a test check that the client gave back the 7 it got
    // from Advise.
    log->push_back(name + " unadvise " + std::to_string(cookie));
    if (sink) sink->Release();
    // Clearing the pointer makes a second Unadvise release nothing, and turns a later Report into
    // a no-op.
    sink = nullptr;
    return S_OK;
  }
  HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

  // The view reports a target event through its sink.
  void Report(LONG event, IUnknown* as) {
    void* p = nullptr;
    // Does nothing if no sink is advised or the sink does not offer the event interface, so a test
    // may report at any time.
    if (!sink || FAILED(sink->QueryInterface(IID_IVantrel_TargetMap2D_Event, &p))) return;
    auto* s = static_cast<IVantrel_TargetMap2D_Event*>(p);
    s->TargetMap2D_Event_Notify(0, as, event, 0);
    // Gives back the reference from the query above. Until here it keeps the sink alive, even if
    // the handler unadvises during the notification and the view drops its own reference.
    s->Release();
  }

  Log* log;
  std::string name;
  // When false, the view hides its connection point container, so a client cannot subscribe to its
  // events.
  bool withPoint = true;
  LONG busy = 0, takes = 0, part = 0;
  IUnknown* sink = nullptr;  // held while advised
  // The item-event object the frame knows, and what it tells of it.
  IUnknown* eventObject = nullptr;
  VantrelItemGeometry geometry{};
};

// A view-list entry: its views by name.
struct FakeEntry : IVantrel_NamedView, Counted {
  FakeEntry(Log* into, CLSID ofClass, std::string text) : log(into), viewClass(ofClass), label(std::move(text)) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    // IUnknown is answered in any case, the named-view interface only while the named field is
    // true. That allows a list entry that exists but has no views to ask for.
    if (iid != IID_IUnknown && !(iid == IID_IVantrel_NamedView && named)) return E_NOINTERFACE;
    *out = static_cast<IVantrel_NamedView*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT Open(BSTR name, IUnknown** view, bool create) {
    const std::string n = platform::com::NarrowFromBstr(name);
    log->push_back(label + (create ? " create " : " find ") + n);
    *view = nullptr;
    auto it = views.find(n);
    // A failed find gives S_FALSE, which still passes SUCCEEDED, so the caller must also check the
    // view for null. Creating a name that is not in the map gives E_FAIL. A known view that does
    // not exist yet is missed by find but passes through on create.
    if (it == views.end() || (!create && !it->second.exists)) return create ? E_FAIL : S_FALSE;
    // From now on find succeeds too. Creating a view that already exists simply returns that same
    // view.
    it->second.exists = true;
    it->second.view->AddRef();
    *view = static_cast<IVantrel_ViewFrame*>(it->second.view);
    return S_OK;
  }
  HRESULT NamedView_Find(BSTR name, IUnknown** view) override { return Open(name, view, false); }
  HRESULT NamedView_Create(BSTR name, IUnknown** view) override { return Open(name, view, true); }

  struct Named {
    // Not owned; the view must outlive the entry's use of it.
    FakeView* view;
    bool exists;  // false: only made on request
  };
  Log* log;
  CLSID viewClass;
  std::string label;
  bool named = true;
  std::map<std::string, Named> views;
};

// The tab's control: the commands it is sent, and its state.
struct FakeControl : IVantrel_KelvoExport_Control, Counted {
  explicit FakeControl(Log* into) : log(into) {}
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid != IID_IUnknown && iid != IID_IVantrel_KelvoExport_Control) return E_NOINTERFACE;
    *out = static_cast<IVantrel_KelvoExport_Control*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  // Each shown value brings its own leading space and an empty one adds nothing, so message 5 with
  // a single integer 2 logs as "control 5 2".
  static std::string Shown(const VARIANT& v) {
    char text[64];
    switch (v.vt) {
      case VT_EMPTY: return "";
      case VT_I4: return " " + std::to_string(v.lVal);
      // Three decimals keep the log text stable: 0.12345 shows as 0.123. The size limit cuts off a
      // very large number instead of overrunning the buffer.
      case VT_R8: std::snprintf(text, sizeof text, " %.3f", v.dblVal); return text;
      // The quotes make an empty string visible, unlike an empty variant.
      case VT_BSTR: return " \"" + platform::com::NarrowFromBstr(v.bstrVal) + "\"";
      default: return " type " + std::to_string(v.vt);
    }
  }
  HRESULT KelvoExport_Control_Message(LONG message, VARIANT p1, VARIANT p2, VARIANT*) override {
    // The result variant is never written, so a caller must not expect an answer in it.
    log->push_back("control " + std::to_string(message) + Shown(p1) + Shown(p2));
    return S_OK;
  }
  HRESULT KelvoExport_Control_Connect(IUnknown*, IUnknown*, SHORT, SHORT) override { return S_OK; }
  // The state passed in is not kept: KelvoExport_Control_GetState goes on answering what the test
  // put into the state field.
  HRESULT KelvoExport_Control_SetState(ControlState*) override {
    log->push_back("control set state");
    return S_OK;
  }
  HRESULT KelvoExport_Control_GetState(ControlState* s) override {
    log->push_back("control get state");
    *s = state;
    return S_OK;
  }
  HRESULT KelvoExport_Control_Disconnect() override { return S_OK; }
  Log* log;
  ControlState state{};
};

// The framework: the item service and the tools (recording_host), the map
// view's five interfaces, the view list, the active view and the tab's
// request. Screen points map to the map as x: 0x40000000 + 0x1000 per
// pixel, y: 0x60000000 + 0x1000 per pixel.
struct MapHost : recording_host::FakeFramework, IVantrel_Map2D_Set, IVantrel_Map2D_Get, IVantrel_Map2DView_Window,
                 IVantrel_ViewSetting, IVantrel_Map2DView_Capture, IVantrel_ViewList, IVantrel_Views,
                 IVantrel_TabRequests {
  // Pixel 10,20 becomes map x 0x4000A000 and y 0x60014000.
  static constexpr std::uint32_t kX0 = 0x40000000, kY0 = 0x60000000, kPixel = 0x1000;

  MapHost()
      : other(&log, CLSID_VantrelSecondaryView, "other"),
        maps(&log, CLSID_VantrelMapView, "maps"),
        secondaries(&log, CLSID_VantrelSecondaryView, "secondaries"),
        primary(&log, "Primary"),
        secondary(&log, "Secondary") {
    // The primary view can be found from the start, while the secondary has to be created before a
    // find returns it.
    maps.views["Primary"] = {&primary, true};
    secondaries.views["Secondary"] = {&secondary, false};
    // The order sets the list indexes: 0 for the maps, 1 for the secondaries. The entry called
    // other is left out until a test adds it.
    entries = {&maps, &secondaries};
  }
  HRESULT QueryInterface(REFIID iid, void** out) override {
    *out = nullptr;
    if (iid == IID_IVantrel_Map2D_Set) *out = static_cast<IVantrel_Map2D_Set*>(this);
    else if (iid == IID_IVantrel_Map2D_Get) *out = static_cast<IVantrel_Map2D_Get*>(this);
    else if (iid == IID_IVantrel_Map2DView_Window) *out = static_cast<IVantrel_Map2DView_Window*>(this);
    else if (iid == IID_IVantrel_ViewSetting) *out = static_cast<IVantrel_ViewSetting*>(this);
    else if (iid == IID_IVantrel_Map2DView_Capture) *out = static_cast<IVantrel_Map2DView_Capture*>(this);
    else if (iid == IID_IVantrel_ViewList && withViewList) *out = static_cast<IVantrel_ViewList*>(this);
    else if (iid == IID_IVantrel_Views) *out = static_cast<IVantrel_Views*>(this);
    else if (iid == IID_IVantrel_TabRequests) *out = static_cast<IVantrel_TabRequests*>(this);
    else return FakeFramework::QueryInterface(iid, out);
    // Reached only for the interfaces matched above. The base version counts its own reference and
    // returns directly, so no query is counted twice.
    AddRef();
    return S_OK;
  }
  // Overridden again because the interfaces added here bring their own pure AddRef and Release,
  // which the base's versions do not cover. Both still work on the one inherited count.
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }

  // Only the level reaches the log; the rectangle and the scale are ignored.
  HRESULT Map2D_Set_ViewRect(SHORT, const geoRect*, LONG level, double) override {
    log.push_back("view rect level " + std::to_string(level));
    return S_OK;
  }
  // Reading the zoom, the reference scale or the centre adds no log line, so tests need not expect
  // these calls.
  HRESULT Map2D_Get_Zoom(LONG* level, double* scale) override {
    *level = 12;
    *scale = 1.0;
    return S_OK;
  }
  HRESULT Map2D_Get_ReferenceScale(double* scale) override {
    *scale = 1.0;
    return S_OK;
  }
  HRESULT Map2D_Get_Center(geoPoint* c) override {
    *c = centre;
    return S_OK;
  }
  HRESULT Map2DView_Window_SetCursor(HGDIOBJ cursor) override {
    log.push_back(cursor ? "set cursor" : "set no cursor");
    return S_OK;
  }
  HRESULT Map2DView_Window_MapToScreen(geoPoint map, POINT* screen) override {
    // Widened to 64 bits before subtracting, so a point left of the origin comes out negative
    // instead of wrapping: 0x3FFFF000 gives -1. The division cuts towards zero, so a point less
    // than one pixel to the left still gives 0.
    screen->x = static_cast<LONG>((static_cast<std::int64_t>(map.x) - kX0) / kPixel);
    screen->y = static_cast<LONG>((static_cast<std::int64_t>(map.y) - kY0) / kPixel);
    return S_OK;
  }
  HRESULT Map2DView_Window_ScreenToMap(POINT screen, geoPoint* map) override {
    log.push_back("screen to map " + At(screen));
    *map = ToMap(screen);
    return S_OK;
  }
  // Static and without logging, so a test can work out the expected map point without adding a
  // line to the log.
  static geoPoint ToMap(POINT s) {
    return geoPoint{static_cast<std::uint32_t>(kX0 + s.x * static_cast<std::int64_t>(kPixel)),
                    static_cast<std::uint32_t>(kY0 + s.y * static_cast<std::int64_t>(kPixel))};
  }
  HRESULT ViewSetting_Get(LONG* v) override {
    *v = 0;
    return S_OK;
  }
  // Accepted but not stored; ViewSetting_Get still answers 0 afterwards.
  HRESULT ViewSetting_Set(LONG) override { return S_OK; }
  HRESULT Map2DView_Capture_Capture(SHORT, IUnknown*) override { return S_OK; }
  HRESULT Map2DView_Capture_ReleaseCapture() override { return S_OK; }

  HRESULT ViewList_Count(LONG* count) override {
    log.push_back("view list count");
    *count = static_cast<LONG>(entries.size());
    return S_OK;
  }
  HRESULT ViewList_Item(LONG index, IUnknown** entry, CLSID* viewClass) override {
    log.push_back("view list item " + std::to_string(index));
    // The call is logged before this check, so an index out of range is still visible. Neither
    // output is written then.
    if (index < 0 || index >= static_cast<LONG>(entries.size())) return E_INVALIDARG;
    // The list keeps its entries, so the reference handed out here is the caller's to release.
    entries[index]->AddRef();
    *entry = static_cast<IVantrel_NamedView*>(entries[index]);
    *viewClass = entries[index]->viewClass;
    return S_OK;
  }
  HRESULT Views_GetShownWindow(SHORT* cookie) override {
    log.push_back("shown window");
    *cookie = shownWindow;
    return S_OK;
  }
  HRESULT TabRequests_Send(LONG code, SHORT cookie) override {
    log.push_back("tab request " + std::to_string(code) + " " + std::to_string(cookie));
    return S_OK;
  }

  // These are built after the base, whose log they all point to. The maps and the list refer to
  // sibling members by address, so a host has to stay where it was built and not be copied.
  FakeEntry other, maps, secondaries;
  FakeView primary, secondary;
  std::vector<FakeEntry*> entries;
  // When false, the query falls through to the base, which does not know the view list either and
  // answers E_NOINTERFACE.
  bool withViewList = true;
  // With the scale above this centre lies at pixel 262144,65536.
  geoPoint centre{0x80000000, 0x70000000};
  SHORT shownWindow = 0;
};

}  // namespace map_host
