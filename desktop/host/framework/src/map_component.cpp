// The host's map component: the map view a component attaches to, over the
// host map, and the events it fires.
#include <cstdint>
#include <cstdio>

#include "platform/ui.h"

#include "platform/connpoint.h"
#include "platform/variant.h"
#include "state.h"

namespace host {

using platform::com::ComObject;
using platform::com::ConnectionPoint;

// Gives components the host's map view: they set and read its position, draw it, capture its
// input, switch display items and subscribe to its events. The map, scales and display items live
// in the framework's state, which is held weakly, while the cursor, the capturing sink and the
// connection points belong to this object. Window messages come in through CapturedInput, which
// offers them to the sink set by a capture until EndCapture drops it. CreateMapComponent builds
// the object inside a site and records a plain pointer to it in the state, which the free
// functions at the end take as their argument.
class MapComponent final
    : public ComObject<IVantrel_Map2D_Set, IVantrel_Map2D_Get, IVantrel_ViewSetting, IVantrel_Map2DView_Window,
                       IVantrel_Map2DView_Capture, IConnectionPointContainer, IVantrel_TabRequests,
                       IVantrel_MapDrawingTables, IVantrel_DisplaySettings> {
 public:
  MapComponent(IUnknown* outer, std::weak_ptr<HostFramework::State> state)
      : ComObject(outer), state_(std::move(state)) {}
  // Drops the reference a running capture still holds, without telling the sink that the capture
  // ended.
  ~MapComponent() override {
    if (sink_) sink_->Release();
  }

  HRESULT Map2D_Set_ViewRect(SHORT cookie, const geoRect* rect, LONG level, double scale) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!rect) return E_POINTER;
    HostMap& map = s->host.map();
    // The middle is found as the lower end plus half the extent, so the two ends are never added
    // together, which could overflow. From 100 to 301 gives 100 + 201 / 2 = 200.
    map.SetCenter(geoPoint{rect->xmin + (rect->xmax - rect->xmin) / 2, rect->ymin + (rect->ymax - rect->ymin) / 2});
    map.SetMagnification(level);
    // The scale is only remembered, for Map2D_Get_Zoom to return; the map itself gets the centre
    // and the magnification.
    s->currentScale = scale;
    char line[160];
    // snprintf cuts a line that would not fit the buffer instead of writing past it.
    std::snprintf(line, sizeof line, "Map2D_Set_ViewRect(%d, %08X %08X %08X %08X, %d, %g) = 0", cookie, rect->xmin,
                  rect->ymin, rect->xmax, rect->ymax, level, scale);
    s->Log(line);
    return S_OK;
  }

  HRESULT Map2D_Get_Zoom(LONG* level, double* scale) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!level || !scale) return E_POINTER;
    *level = s->host.map().GetMagnification();
    *scale = s->currentScale;
    return S_OK;
  }
  HRESULT Map2D_Get_ReferenceScale(double* scale) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!scale) return E_POINTER;
    *scale = s->referenceScale;
    return S_OK;
  }
  HRESULT Map2D_Get_Center(geoPoint* center) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!center) return E_POINTER;
    *center = s->host.map().GetCenter();
    return S_OK;
  }

  HRESULT ViewSetting_Get(LONG* value) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!value) return E_POINTER;
    *value = s->host.map().GetDisplayValue();
    return S_OK;
  }
  HRESULT ViewSetting_Set(LONG value) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    s->host.map().SetDisplayValue(value);
    s->Log("ViewSetting_Set(" + std::to_string(value) + ") = 0");
    return S_OK;
  }

  HRESULT Map2DView_Window_SetCursor(HGDIOBJ cursor) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Kept as a bare handle that this object never destroys. A null cursor is stored too, but
    // leaves the cursor now on screen unchanged.
    cursor_ = cursor;
    // Shown at once: a component sets it in the middle of a drag, and the
    // program keeps it on the map window while the view is captured.
    if (cursor) ::SetCursor(static_cast<HCURSOR>(cursor));
    s->Log(std::string("SetCursor(") + (cursor ? "cursor" : "none") + ") = 0");
    return S_OK;
  }
  HRESULT Map2DView_Window_MapToScreen(geoPoint map, POINT* screen) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!screen) return E_POINTER;
    *screen = s->host.map().GeoToDevice(map);
    return S_OK;
  }
  HRESULT Map2DView_Window_ScreenToMap(POINT screen, geoPoint* map) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!map) return E_POINTER;
    *map = s->host.map().DeviceToGeo(screen);
    return S_OK;
  }

  HRESULT Map2DView_Capture_Capture(SHORT cookie, IUnknown* sink) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!sink) return E_POINTER;
    // The reference obtained here becomes the one sink_ holds, released by EndCapture or the
    // destructor.
    auto* events = QueryAs<IVantrel_Captured_Map2DView_Event_Sink>(sink, IID_IVantrel_Captured_Map2DView_Event_Sink);
    HRESULT hr = events ? S_OK : E_NOINTERFACE;
    if (events) {
      // Runs only once the new sink is known to have the interface, so a refused call leaves the
      // running capture alone. It must also come before the assignment, or it would end the new
      // capture instead of the old.
      EndCapture();  // one capture at a time: the earlier one ends
      sink_ = events;
      captureCookie_ = cookie;
    }
    s->Log("Capture(" + std::to_string(cookie) + ") = " + Hr(hr));
    return hr;
  }
  HRESULT Map2DView_Capture_ReleaseCapture() override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // Decided before EndCapture clears sink_; S_FALSE means there was no capture to release.
    const HRESULT hr = sink_ ? S_OK : S_FALSE;
    s->Log("ReleaseCapture = " + Hr(hr));
    EndCapture();
    return hr;
  }

  // A tab asks for the map view: the program's map is always in front, so
  // the request is only noted.
  HRESULT TabRequests_Send(LONG code, SHORT cookie) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    const HRESULT hr = code == kTabRequestShowMap ? S_OK : E_INVALIDARG;
    s->Log("TabRequests_Send(" + std::to_string(code) + ", " + std::to_string(cookie) + ") = " + Hr(hr));
    return hr;
  }

  // The view as the map window shows it, items included, into `dc`.
  HRESULT MapDrawing_Draw(HDC dc, const RECT* clip) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!dc) return E_POINTER;
    HostMap& map = s->host.map();
    const RECT view = map.ViewRect();
    if (clip) {
      // SelectClipRgn works on a copy of the region, so the region can be deleted at once.
      HRGN region = CreateRectRgn(clip->left, clip->top, clip->right, clip->bottom);
      SelectClipRgn(dc, region);
      DeleteObject(region);
    }
    const bool drawn = map.Draw(dc, view);
    // Drawn after the map so that the items lie on top. Only the map's own drawing decides the
    // result.
    if (s->items) s->items->Draw(dc);
    // Undone only when a clip was set here; without one, the caller's own clip region stays as it
    // was.
    if (clip) SelectClipRgn(dc, nullptr);
    return drawn ? S_OK : E_FAIL;
  }

  // The part of the view inside `area` drawn as the view draws it, the
  // area's top left at the context's (0, 0): the map is centred on the
  // area's middle for one draw of the area's size, then put back, so every
  // pixel lands where the window's own drawing has it. The drawing is a
  // component's output (a raster export), so the outlines of the
  // components' selection stay out of it even while the view shows them:
  // a selected cell would otherwise come out as its grey fill.
  HRESULT MapDrawing_DrawArea(HDC dc, const RECT* area) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!dc || !area) return E_POINTER;
    const LONG width = area->right - area->left, height = area->bottom - area->top;
    // An empty or inverted area is refused before the map is touched, so there is nothing to put
    // back.
    if (width <= 0 || height <= 0) return E_INVALIDARG;
    HostMap& map = s->host.map();
    const RECT view = map.ViewRect();
    const geoPoint centre = map.GetCenter();
    // The conversion is an argument, so it still uses the old centre, as it must: `area` is in the
    // coordinates of the present view. An area from 100 to 300 across has its middle at 100 + 200
    // / 2 = 300 - 100 = 200.
    map.SetCenter(map.DeviceToGeo(POINT{area->left + width / 2, area->top + height / 2}));
    // CLR_INVALID means no ground colour is set; the context then keeps what it already holds.
    if (s->mapGround != CLR_INVALID) {
      const RECT all{0, 0, width, height};
      HBRUSH ground = CreateSolidBrush(s->mapGround);
      FillRect(dc, &all, ground);
      DeleteObject(ground);
    }
    // The flag holds for this one draw; the call without it further down brings back the normal
    // display. No early return may come between the two, so a failed draw is restored as well.
    s->ApplyDisplayItems(true);
    const bool drawn = map.Draw(dc, RECT{0, 0, width, height});
    // Must run while the map is still centred on the area, or the items would not line up with it.
    if (drawn && s->items) s->items->Draw(dc);
    s->ApplyDisplayItems();
    map.SetCenter(centre);
    // Follows the draw because that was given a rectangle of the area's size, not the window's.
    map.RestoreViewRect(view);
    return drawn ? S_OK : E_FAIL;
  }
  // The program draws every feature table in the view's style; a table is
  // known when the feature-table service of a loaded component lists it.
  HRESULT MapDrawing_DrawAreaNamed(HDC dc, const RECT* area, BSTR table) override {
    // The name only decides whether the call is accepted; the picture is the same as from
    // MapDrawing_DrawArea. A null name is never known and gives E_INVALIDARG.
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!dc || !area) return E_POINTER;
    bool known = false;
    ForEachTables(*s, [&](IVantrel_FeatureTables* t) {
      VARIANT_BOOL has = VARIANT_FALSE;
      // A failing call counts as not having the table, and one component that has it is enough.
      if (table && SUCCEEDED(t->FeatureTables_Has(table, &has)) && has != VARIANT_FALSE) known = true;
    });
    return known ? MapDrawing_DrawArea(dc, area) : E_INVALIDARG;
  }
  HRESULT MapDrawing_DrawAreaNumbered(HDC dc, const RECT* area, LONG table) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!dc || !area) return E_POINTER;
    bool known = false;
    ForEachTables(*s, [&](IVantrel_FeatureTables* t) {
      BSTR name = nullptr;
      // The name itself is not needed, only that some component has one for this number. It is
      // freed either way, as SysFreeString accepts null.
      if (SUCCEEDED(t->FeatureTables_GetName(table, &name))) known = true;
      SysFreeString(name);
    });
    return known ? MapDrawing_DrawArea(dc, area) : E_INVALIDARG;
  }

  HRESULT DisplaySettings_AllItems(VARIANT_BOOL* all) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!all) return E_POINTER;
    *all = s->displayAll ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  HRESULT DisplaySettings_IsShown(LONG item, VARIANT_BOOL* shown) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!shown) return E_POINTER;
    // An unknown item gives both VARIANT_FALSE and E_INVALIDARG, so only the result tells it from
    // a hidden one.
    const auto* d = s->FindDisplayItem(item);
    *shown = d && d->shown ? VARIANT_TRUE : VARIANT_FALSE;
    return d ? S_OK : E_INVALIDARG;
  }
  HRESULT DisplaySettings_ShowItem(LONG item, VARIANT_BOOL show) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    auto* d = s->FindDisplayItem(item);
    if (!d) return E_INVALIDARG;
    // Any nonzero value switches the item on, not only VARIANT_TRUE (-1).
    d->shown = show != VARIANT_FALSE;
    s->ApplyDisplayItems();
    s->Log("DisplaySettings_ShowItem(" + Hex(item) + ", " + (d->shown ? "on" : "off") + ") = 0");
    return S_OK;
  }
  HRESULT DisplaySettings_Names(BSTR* names) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!names) return E_POINTER;
    std::string list;
    // Joined with commas and no spaces, in the state's order; no items gives an empty text.
    for (const auto& d : s->displayItems) list += (list.empty() ? "" : ",") + d.name;
    *names = platform::com::BstrFromNarrow(list);
    return S_OK;
  }
  HRESULT DisplaySettings_ItemName(LONG item, BSTR* name) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name) return E_POINTER;
    *name = nullptr;
    const auto* d = s->FindDisplayItem(item);
    // S_FALSE with a null name covers both an unknown item and one without a name.
    if (!d || d->name.empty()) return S_FALSE;
    *name = platform::com::BstrFromNarrow(d->name);
    return S_OK;
  }
  HRESULT DisplaySettings_ShowNamed(BSTR name, VARIANT_BOOL show) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!name) return E_POINTER;
    const std::string text = platform::com::NarrowFromBstr(name);
    // Only the first item of that name is switched. The comparison is exact, so case matters.
    for (auto& d : s->displayItems) {
      if (d.name != text) continue;
      d.shown = show != VARIANT_FALSE;
      s->ApplyDisplayItems();
      s->Log("DisplaySettings_ShowNamed(" + Quoted(text) + ", " + (d.shown ? "on" : "off") + ") = 0");
      return S_OK;
    }
    return E_INVALIDARG;
  }
  HRESULT DisplaySettings_Refresh() override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    s->Log("DisplaySettings_Refresh = 0");
    // The redraw callback may be unset, in which case the request is only logged.
    if (s->redraw) s->redraw(true);
    return S_OK;
  }

  // The capturing sink's turn at a message of the map view: true when it
  // handled it.
  bool CapturedInput(bool mouse, UINT message, LONG value, POINT at) {
    if (!sink_) return false;
    // A local copy is used for the whole call, since sink_ may be null or another sink by the time
    // it returns.
    IVantrel_Captured_Map2DView_Event_Sink* sink = sink_;
    sink->AddRef();  // the sink may end its capture while it answers
    // Starts at zero, so a sink that fails without answering counts as not having handled the
    // message.
    SHORT handled = 0;
    // Packed as in a mouse message's lParam: x in the low word, y in the high one, so x 5 and y 3
    // give 0x00030005. Masking x keeps a negative one, such as -1, from spilling into y.
    const LONG position = static_cast<LONG>((static_cast<std::uint32_t>(at.x) & 0xFFFF) |
                                            (static_cast<std::uint32_t>(at.y) << 16));
    if (mouse)
      sink->Captured_Map2DView_Mouse(static_cast<LONG>(message), value, position, &handled);
    else
      sink->Captured_Map2DView_Key(static_cast<LONG>(message), value, position, &handled);
    sink->Release();
    return handled != 0;
  }
  // Ends the capture of `cookie` (0: whoever holds it).
  void EndCaptureOf(SHORT cookie) {
    // The cookie check keeps the host from ending another view's capture: a request for 7 does
    // nothing while 3 holds it.
    if (sink_ && (cookie == 0 || cookie == captureCookie_)) {
      // The state is needed only for the log; the capture ends even when the framework is already
      // gone.
      if (auto s = state_.lock()) s->Log("capture ended by the host");
      EndCapture();
    }
  }
  bool Captured() const { return sink_ != nullptr; }

  // Points cannot be listed; a client has to ask FindConnectionPoint for the one it wants.
  HRESULT EnumConnectionPoints(IEnumConnectionPoints** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** out) override {
    return platform::com::FindPoint(iid, out, {&dataServer_, &map2D_, &preferences1_, &preferences3_, &routeLine_});
  }

  // Lets the host reach a point by its event interface, or null when there is none. The five
  // points are listed here, in FindConnectionPoint and in RefuseAdvise, and a new one belongs in
  // all three.
  ConnectionPoint* Point(const IID& iid) {
    for (ConnectionPoint* p : {&dataServer_, &map2D_, &preferences1_, &preferences3_, &routeLine_})
      if (p->iid() == iid) return p;
    return nullptr;
  }
  void RefuseAdvise(bool refuse) {
    for (ConnectionPoint* p : {&dataServer_, &map2D_, &preferences1_, &preferences3_, &routeLine_})
      p->SetRefuseAdvise(refuse);
  }
  HGDIOBJ cursor() const { return cursor_; }

 protected:
  // IVantrel_MapDrawing is not named among the class's direct bases; it is inherited through one
  // of them and still needs its own entry to be found.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_Map2D_Set, static_cast<IVantrel_Map2D_Set*>(this)},
                        {IID_IVantrel_Map2D_Get, static_cast<IVantrel_Map2D_Get*>(this)},
                        {IID_IVantrel_ViewSetting, static_cast<IVantrel_ViewSetting*>(this)},
                        {IID_IVantrel_Map2DView_Window, static_cast<IVantrel_Map2DView_Window*>(this)},
                        {IID_IVantrel_Map2DView_Capture, static_cast<IVantrel_Map2DView_Capture*>(this)},
                        {IID_IConnectionPointContainer, static_cast<IConnectionPointContainer*>(this)},
                        {IID_IVantrel_TabRequests, static_cast<IVantrel_TabRequests*>(this)},
                        {IID_IVantrel_MapDrawing, static_cast<IVantrel_MapDrawing*>(this)},
                        {IID_IVantrel_MapDrawingTables, static_cast<IVantrel_MapDrawingTables*>(this)},
                        {IID_IVantrel_DisplaySettings, static_cast<IVantrel_DisplaySettings*>(this)}});
  }

 private:
  // Eight digits from the unsigned value, so -1 becomes FFFFFFFF.
  static std::string Hex(LONG v) {
    char text[16];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(v));
    return text;
  }
  // Every loaded component's feature-table service.
  template <class F>
  static void ForEachTables(HostFramework::State& s, F&& f) {
    for (const auto& e : s.entries) {
      if (!e.site) continue;
      void* p = nullptr;
      // A component without the service is skipped, not treated as an error.
      if (FAILED(e.site->Identity()->QueryInterface(IID_IVantrel_FeatureTables, &p)) || !p) continue;
      auto* tables = static_cast<IVantrel_FeatureTables*>(p);
      f(tables);
      // The reference ends here, so `f` must not keep the pointer.
      tables->Release();
    }
  }

  // Tells the capturing sink its capture ended, and lets it go.
  void EndCapture() {
    IVantrel_Captured_Map2DView_Event_Sink* sink = sink_;
    // Cleared before the sink is told, so a sink that calls ReleaseCapture from its answer finds
    // no capture and gets S_FALSE, instead of being notified and released a second time.
    sink_ = nullptr;
    if (!sink) return;
    sink->Captured_Map2DView_CaptureEnded();
    sink->Release();
  }

  std::weak_ptr<HostFramework::State> state_;
  HGDIOBJ cursor_ = nullptr;
  IVantrel_Captured_Map2DView_Event_Sink* sink_ = nullptr;
  // Meaningful only while sink_ is set; ending a capture does not reset it.
  SHORT captureCookie_ = 0;
  // Base classes are constructed before members, so Controlling() can be used in these
  // initialisers.
  ConnectionPoint dataServer_{Controlling(), IID_IVantrel_DataServerEvents};
  ConnectionPoint map2D_{Controlling(), IID_IVantrel_Map2D_Event};
  ConnectionPoint preferences1_{Controlling(), IID_IVantrel_Preferences1};
  ConnectionPoint preferences3_{Controlling(), IID_IVantrel_Preferences3};
  ConnectionPoint routeLine_{Controlling(), IID_IVantrel_RouteLine_Events};
};

HRESULT CreateMapComponent(std::weak_ptr<HostFramework::State> state, ComponentSite* site) {
  // Locked before the weak pointer is moved into the new object, which leaves `state` empty. The
  // state must be alive, as `s` is written to below.
  auto s = state.lock();
  void* p = nullptr;
  const HRESULT hr = platform::com::CreateObject<MapComponent>(site->Identity(), IID_IUnknown, &p, std::move(state));
  if (FAILED(hr)) return hr;
  site->Hold(static_cast<IUnknown*>(p));
  // The map component's own unknown is not its first interface; the site
  // reaches the object through it, the framework through the site.
  void* set = nullptr;
  // Asks the component's own unknown, not the site.
  static_cast<IUnknown*>(p)->QueryInterface(IID_IVantrel_Map2D_Set, &set);
  // The void pointer must first go back to the very interface that was queried; only from there
  // does the cast to MapComponent adjust the address correctly.
  s->map = static_cast<MapComponent*>(static_cast<IVantrel_Map2D_Set*>(set));
  // The state's pointer owns nothing: the queried reference is given back, and the object's life
  // depends on the site.
  static_cast<IVantrel_Map2D_Set*>(set)->Release();
  return S_OK;
}

// HostFramework's reach into the map component.
ConnectionPoint* MapPoint(MapComponent* map, const IID& iid) { return map ? map->Point(iid) : nullptr; }
// The functions from here on accept a null map, so the framework can call them before a map
// component exists.
void MapRefuseAdvise(MapComponent* map, bool refuse) {
  if (map) map->RefuseAdvise(refuse);
}
// Without a map component the answer is false, the same as when no sink handled the message.
bool MapCapturedInput(MapComponent* map, bool mouse, UINT message, LONG value, POINT at) {
  return map && map->CapturedInput(mouse, message, value, at);
}
void MapEndCapture(MapComponent* map, SHORT cookie) {
  if (map) map->EndCaptureOf(cookie);
}
bool MapCaptured(MapComponent* map) { return map && map->Captured(); }
// Null means either no map component or no cursor set.
HGDIOBJ MapCursor(MapComponent* map) { return map ? map->cursor() : nullptr; }

}  // namespace host
