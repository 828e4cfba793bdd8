// What the framework object, the component sites and the map component
// share with HostFramework: the list of components, the scripts and the log.
// The COM objects hold it weakly: one that outlives the framework answers
// E_UNEXPECTED.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/connection_drawing.h"
#include "host/data_view.h"
#include "host/framework.h"
#include "host/map_items.h"
#include "platform/comobject.h"
#include "platform/connpoint.h"

namespace host {

class ComponentSite;
class MapComponent;

struct HostFramework::State {
  explicit State(HostObject& h) : host(h) {}

  struct Entry {
    SHORT cookie = 0;
    ComponentSite* site = nullptr;  // one reference, released when the entry goes
    bool own = false;               // the host's own component
    std::string progId;
    bool hasTab = false;
    Tab tab;
    IUnknown* control = nullptr;  // one reference while the tab lives
  };

  HostObject& host;
  std::vector<std::string> log;
  std::vector<Entry> entries;  // in list order
  SHORT nextCookie = 1;
  SHORT nextWindow = 1;
  SHORT shownWindow = 0;
  std::vector<std::pair<SHORT, IID>> withheld;
  std::vector<std::pair<SHORT, HRESULT>> failedFetches;
  // The answers scripted for the message boxes to come, first first.
  struct BoxAnswer {
    LONG answer;
    VARIANT_BOOL checked;
  };
  std::deque<BoxAnswer> boxAnswers;
  double referenceScale = 1.0;
  double currentScale = 1.0;
  IUnknown* framework = nullptr;  // the framework object's identity, one reference
  MapComponent* map = nullptr;    // inside its site's entry
  std::unique_ptr<DataView> dataView;  // holders' view and class (data_view.h)
  std::unique_ptr<MapItems> items;     // components' items and the host's tools (map_items.h)
  std::function<void(bool)> redraw;    // the program's map view asks to be drawn again (true: the map too)
  // The views: the program's map view ("Primary", class 0) from the start,
  // others made on request (views.cpp). Each with one reference.
  struct View {
    int classIndex = 0;  // 0 the map view class, 1 the secondary
    std::string name;
    IUnknown* object = nullptr;
    platform::com::ConnectionPoint* target = nullptr;  // its IVantrel_TargetMap2D_Event point
  };
  std::vector<View> views;
  bool viewsReady = false;  // notification 19 went out
  bool viewBusy = false;    // the program pans or zooms
  int mapEvents[16] = {};   // IVantrel_Map2D_Event methods fired, by method
  std::function<void(POINT)> showPoint;
  // The display items the views list (IVantrel_DisplaySettings): feature
  // classes by id, each with its name and whether the views show it. In the
  // all-items state components switch them by id, otherwise by name.
  struct DisplayItem {
    LONG id;
    std::string name;
    bool shown;
  };
  std::vector<DisplayItem> displayItems{{0x11850410, "Selection Outlines", false},
                                        {0x18840000, "Quadrangle Borders", true}};
  bool displayAll = true;
  COLORREF mapGround = CLR_INVALID;  // under the map view's drawing (SetMapGround)
  DisplayItem* FindDisplayItem(LONG id) {
    for (DisplayItem& d : displayItems)
      if (d.id == id) return &d;
    return nullptr;
  }
  // The map view hides the classes of the items hidden now (an item's id
  // is its class family). The items are the framework's, and so is the
  // map: a second framework's view keeps its own. Drawing for a
  // component's output (`forOutput`) also leaves out the components'
  // selection outlines, shown or not.
  void ApplyDisplayItems(bool forOutput = false) {
    std::vector<std::uint32_t> hidden;
    for (const DisplayItem& d : displayItems)
      if (!d.shown) hidden.push_back(static_cast<std::uint32_t>(d.id));
    // A component's output (a raster export's tiles) shows the map alone:
    // what is drawn over it for the person choosing (the selection's
    // outlines, the selection grid, the preview's outline) stays out.
    if (forOutput)
      hidden.insert(hidden.end(), {kComponentOutlineClass, kSelectionGridClass,
                                   static_cast<std::uint32_t>(kOutlineClassBorder),
                                   static_cast<std::uint32_t>(kOutlineClassFill)});
    host.map().SetHiddenClasses(std::move(hidden));
  }

  void Log(std::string line) { log.push_back(std::move(line)); }
  bool Withheld(SHORT cookie, const IID& iid) const {
    for (const auto& [c, i] : withheld)
      if (c == cookie && i == iid) return true;
    return false;
  }
  Entry* Find(SHORT cookie) {
    for (Entry& e : entries)
      if (e.cookie == cookie) return &e;
    return nullptr;
  }
};

// An HRESULT or a component's code as the log writes it: small values in
// decimal, failures in hexadecimal.
std::string Hr(HRESULT hr);
// 8-bit text of a BSTR for the log.
std::string Quoted(std::string_view text);

// The object a component sits in: it aggregates the component and answers
// for it, holding back what the scripts withhold.
class ComponentSite final : public platform::com::ObjectRoot {
 public:
  ComponentSite(std::weak_ptr<HostFramework::State> state, SHORT cookie)
      : ObjectRoot(nullptr, &platform::com::ProcessModule()), state_(std::move(state)), cookie_(cookie) {}
  ~ComponentSite() override {
    if (inner_) inner_->Release();
  }
  // The entry's identity: what the list hands out.
  IUnknown* Identity() { return InnerUnknown(); }
  // Takes over the reference of the component's own unknown (or, for a class
  // that cannot be aggregated, of the component itself).
  void Hold(IUnknown* inner) { inner_ = inner; }

 protected:
  IUnknown* Find(REFIID iid) override {
    if (iid == IID_IUnknown) return Identity();
    if (auto s = state_.lock(); !s || s->Withheld(cookie_, iid)) return nullptr;
    return Delegate(inner_, iid);
  }

 private:
  std::weak_ptr<HostFramework::State> state_;
  SHORT cookie_;
  IUnknown* inner_ = nullptr;
};

// The framework object: the component list, the framework service, the
// document folders and the views.
HRESULT CreateFrameworkObject(std::weak_ptr<HostFramework::State> state, IUnknown** out);
// The host's map component, made inside `site`; sets state->map.
HRESULT CreateMapComponent(std::weak_ptr<HostFramework::State> state, ComponentSite* site);

// The view classes of the view list (0 the map view, 1 the secondary), a
// view of a class added to the state, a list entry of a class.
inline constexpr int kViewClasses = 2;
const CLSID& ViewClass(int classIndex);
HRESULT AddView(std::weak_ptr<HostFramework::State> state, int classIndex, const std::string& name, bool shown);
HRESULT CreateViewListEntry(std::weak_ptr<HostFramework::State> state, int classIndex, IUnknown** out);

// HostFramework's reach into the map component.
platform::com::ConnectionPoint* MapPoint(MapComponent* map, const IID& iid);
void MapRefuseAdvise(MapComponent* map, bool refuse);
bool MapCapturedInput(MapComponent* map, bool mouse, UINT message, LONG value, POINT at);
void MapEndCapture(MapComponent* map, SHORT cookie);
bool MapCaptured(MapComponent* map);
HGDIOBJ MapCursor(MapComponent* map);

template <class I>
I* QueryAs(IUnknown* object, const IID& iid) {
  void* p = nullptr;
  return object && SUCCEEDED(object->QueryInterface(iid, &p)) ? static_cast<I*>(p) : nullptr;
}

}  // namespace host
