// The host's routes: a plain model with straight-leg calculation.
#include "host/route_host.h"

#include <algorithm>
#include <functional>

#include "host/own_component.h"
#include "platform/comobject.h"
#include "platform/variant.h"

namespace host {

// RouteHost owns this through a shared_ptr while each RouteComponent holds a weak_ptr, so a
// component that outlives the host finds nothing to lock and answers E_UNEXPECTED.
struct RouteHost::State {
  std::function<void(const std::string&)> log;
  std::vector<Route> routes;
  // Setting 1 starts at 1. A setting without an entry reads as 0, since both readers use
  // operator[], which also adds the zero entry to the map.
  std::map<LONG, LONG> settings{{1, 1}};
  // NextId starts at 1, so this first value matches no route that got its id from there.
  LONG current = -1;
  int refreshes = 0;

  // The pointer leads into the vector, so it holds until a route is added: push_back may move the
  // elements. With repeated ids the first route wins.
  Route* Find(LONG id) {
    for (Route& r : routes)
      if (r.id == id) return &r;
    return nullptr;
  }
  // One above the highest id, so gaps are not filled: ids 1 and 7 give 8, and an empty list gives
  // 1.
  LONG NextId() const {
    LONG id = 0;
    for (const Route& r : routes) id = std::max(id, r.id);
    return id + 1;
  }
  // Calling an empty std::function throws, hence the test; without a logger the line is dropped.
  void Log(const std::string& line) {
    if (log) log(line);
  }
};

namespace {

using platform::com::BstrFromNarrow;
using platform::com::ComObject;
using platform::com::NarrowFromBstr;

std::string S(LONG v) { return std::to_string(v); }
// Adds the quotes without escaping, so a quote inside a name appears in the log as it is.
std::string Q(const std::string& text) { return "\"" + text + "\""; }
std::string P(const geoPoint& p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Stop ids are unique within their route, not across routes. The result must be taken before the
// new stop joins the list.
LONG NextStopId(const RouteHost::Route& r) {
  LONG id = 0;
  for (const auto& stop : r.stops) id = std::max(id, stop.id);
  return id + 1;
}

// Names do not count here: a route whose start has a name but no position is still empty.
bool Empty(const RouteHost::Route& r) { return r.stops.empty() && !r.start.hasPosition && !r.end.hasPosition; }

// Reads of one route go through With or Place and leave no log line; changes go through Change, or
// through Edit when they concern one route, and are logged. RouteEditing_Create does its own
// locking and logging because it has an id to hand back.
class RouteComponent final : public ComObject<IVantrel_RouteEditing, IVantrel_Routes> {
 public:
  RouteComponent(IUnknown* outer, std::weak_ptr<RouteHost::State> state) : ComObject(outer), state_(std::move(state)) {}

  // --- Reading ---------------------------------------------------------------------------
  HRESULT RouteEditing_Count(LONG* count) override {
    // The strong reference keeps State alive until the call returns, even if the host lets go of
    // it meanwhile.
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!count) return E_POINTER;
    *count = static_cast<LONG>(s->routes.size());
    return S_OK;
  }
  HRESULT RouteEditing_Id(LONG index, LONG* routeId) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!routeId) return E_POINTER;
    // The sign is tested before the cast, because a negative LONG would become a huge size_t. The
    // index is a position in the list; the methods that work on one route take the id found here
    // instead.
    if (index < 0 || static_cast<std::size_t>(index) >= s->routes.size()) return E_INVALIDARG;
    *routeId = s->routes[static_cast<std::size_t>(index)].id;
    return S_OK;
  }
  HRESULT RouteEditing_Name(LONG routeId, BSTR* name) override {
    return With(routeId, name, [](RouteHost::Route& r, BSTR* out) { *out = BstrFromNarrow(r.name); });
  }
  HRESULT RouteEditing_HasData(LONG routeId, VARIANT_BOOL* hasData) override {
    return With(routeId, hasData, [](RouteHost::Route& r, VARIANT_BOOL* out) { *out = r.hasData ? VARIANT_TRUE : 0; });
  }
  HRESULT RouteEditing_Kind(LONG routeId, LONG* kind) override {
    return With(routeId, kind, [](RouteHost::Route& r, LONG* out) { *out = r.kind; });
  }
  HRESULT RouteEditing_StopCount(LONG routeId, LONG* count) override {
    return With(routeId, count, [](RouteHost::Route& r, LONG* out) { *out = static_cast<LONG>(r.stops.size()); });
  }
  HRESULT RouteEditing_StopId(LONG routeId, LONG index, LONG* stopId) override {
    // A false result makes With answer E_INVALIDARG, and the caller's stopId is left as it was.
    return With(routeId, stopId, [index](RouteHost::Route& r, LONG* out) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.stops.size()) return false;
      *out = r.stops[static_cast<std::size_t>(index)].id;
      return true;
    });
  }
  HRESULT RouteEditing_StopKind(LONG routeId, LONG stopId, LONG* kind) override {
    return With(routeId, kind, [stopId](RouteHost::Route& r, LONG* out) {
      // The comma expression stores the kind and then yields true, which keeps the lambda's return
      // type bool, as With expects of a getter that can fail.
      for (const auto& stop : r.stops)
        if (stop.id == stopId) return *out = stop.kind, true;
      return false;
    });
  }
  HRESULT RouteEditing_Stop(LONG routeId, LONG stopId, geoPoint* position, BSTR* name) override {
    // With checks just the one out pointer it is given, so the second is tested here, before its
    // lambda could write through it.
    if (!name) return E_POINTER;
    return With(routeId, position, [stopId, name](RouteHost::Route& r, geoPoint* out) {
      for (const auto& stop : r.stops)
        if (stop.id == stopId) {
          *out = stop.position;
          *name = BstrFromNarrow(stop.name);
          return true;
        }
      return false;
    });
  }
  HRESULT RouteEditing_Start(LONG routeId, VARIANT_BOOL* hasPosition, geoPoint* position, BSTR* name) override {
    return Place(routeId, hasPosition, position, name, &RouteHost::Route::start);
  }
  HRESULT RouteEditing_End(LONG routeId, VARIANT_BOOL* hasPosition, geoPoint* position, BSTR* name) override {
    return Place(routeId, hasPosition, position, name, &RouteHost::Route::end);
  }
  HRESULT RouteEditing_DirectionCount(LONG routeId, LONG* count) override {
    return With(routeId, count, [](RouteHost::Route& r, LONG* out) { *out = static_cast<LONG>(r.directions.size()); });
  }
  HRESULT RouteEditing_Direction(LONG routeId, LONG index, BSTR* text, geoPoint* position) override {
    if (!text) return E_POINTER;
    return With(routeId, position, [index, text](RouteHost::Route& r, geoPoint* out) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.directions.size()) return false;
      const auto& d = r.directions[static_cast<std::size_t>(index)];
      *out = d.position;
      *text = BstrFromNarrow(d.text);
      return true;
    });
  }
  HRESULT RouteEditing_LegPointCount(LONG routeId, LONG index, LONG* count) override {
    // Calculate makes legs of two points, but a route given to AddRoute may bring directions with
    // legs of another length, so callers should ask for the count.
    return With(routeId, count, [index](RouteHost::Route& r, LONG* out) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.directions.size()) return false;
      *out = static_cast<LONG>(r.directions[static_cast<std::size_t>(index)].leg.size());
      return true;
    });
  }
  HRESULT RouteEditing_LegPoint(LONG routeId, LONG index, LONG point, geoPoint* position) override {
    return With(routeId, position, [index, point](RouteHost::Route& r, geoPoint* out) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.directions.size()) return false;
      const auto& leg = r.directions[static_cast<std::size_t>(index)].leg;
      if (point < 0 || static_cast<std::size_t>(point) >= leg.size()) return false;
      *out = leg[static_cast<std::size_t>(point)];
      return true;
    });
  }
  HRESULT RouteEditing_GetSetting(LONG which, LONG* value) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!value) return E_POINTER;
    *value = s->settings[which];
    return S_OK;
  }
  HRESULT Routes_IsEmpty(LONG routeId, VARIANT_BOOL* empty) override {
    return With(routeId, empty, [](RouteHost::Route& r, VARIANT_BOOL* out) { *out = Empty(r) ? VARIANT_TRUE : 0; });
  }
  HRESULT Routes_Calculated(LONG routeId, VARIANT_BOOL* calculated) override {
    return With(routeId, calculated,
                [](RouteHost::Route& r, VARIANT_BOOL* out) { *out = r.calculated ? VARIANT_TRUE : 0; });
  }
  HRESULT Routes_GetCurrent(LONG* routeId) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!routeId) return E_POINTER;
    *routeId = s->current;
    return S_OK;
  }

  // --- Changing -------------------------------------------------------------------------
  HRESULT RouteEditing_SetSetting(LONG which, LONG value) override {
    return Change("RouteEditing_SetSetting(" + S(which) + ", " + S(value) + ")",
                  [&](RouteHost::State& s) { return s.settings[which] = value, true; });
  }
  HRESULT Routes_SetCurrent(LONG routeId) override {
    // The id is not looked up, so a number without a route is stored too, and this call does not
    // answer E_INVALIDARG.
    return Change("Routes_SetCurrent(" + S(routeId) + ")", [&](RouteHost::State& s) {
      s.current = routeId;
      return true;
    });
  }
  HRESULT RouteEditing_Create(LONG* routeId) override {
    if (!routeId) return E_POINTER;
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    RouteHost::Route r;
    // The id is taken before push_back, and the caller, the stored route and the log line all get
    // the same one.
    r.id = *routeId = s->NextId();
    // Stays false until Calculate finds at least one place in the route.
    r.hasData = false;
    s->routes.push_back(r);
    s->Log("RouteEditing_Create() = " + S(r.id));
    return S_OK;
  }
  HRESULT RouteEditing_SetReady(LONG routeId, LONG ready) override {
    return Edit("RouteEditing_SetReady(" + S(routeId) + ", " + S(ready) + ")", routeId,
                [ready](RouteHost::Route& r) { r.ready = ready != 0; });
  }
  HRESULT RouteEditing_SetName(LONG routeId, BSTR name) override {
    const std::string text = NarrowFromBstr(name);
    return Edit("RouteEditing_SetName(" + S(routeId) + ", " + Q(text) + ")", routeId,
                [&text](RouteHost::Route& r) { r.name = text; });
  }
  HRESULT RouteEditing_ClearStops(LONG routeId) override {
    // Directions are derived from the stops, so they go with them and the route counts as not
    // calculated. Start and end keep their positions and names.
    return Edit("RouteEditing_ClearStops(" + S(routeId) + ")", routeId, [](RouteHost::Route& r) {
      r.stops.clear();
      r.directions.clear();
      r.calculated = false;
    });
  }
  HRESULT RouteEditing_AddStop(LONG routeId, LONG kind, geoPoint position, BSTR name) override {
    const std::string text = NarrowFromBstr(name);
    // The braces work out NextStopId before push_back changes the list: stops 1 and 2 make the new
    // one 3. It goes last, which is also its place in the order Calculate follows.
    return Edit("RouteEditing_AddStop(" + S(routeId) + ", " + S(kind) + ", " + P(position) + ", " + Q(text) + ")",
                routeId, [&](RouteHost::Route& r) { r.stops.push_back({NextStopId(r), kind, position, text}); });
  }
  HRESULT RouteEditing_SetStart(LONG routeId, geoPoint position) override {
    // The position and its flag are set together, since readers ignore a position without the
    // flag. The name is separate and may be set before or after.
    return Edit("RouteEditing_SetStart(" + S(routeId) + ", " + P(position) + ")", routeId,
                [position](RouteHost::Route& r) { r.start.hasPosition = true, r.start.position = position; });
  }
  HRESULT RouteEditing_SetStartName(LONG routeId, BSTR name) override {
    const std::string text = NarrowFromBstr(name);
    return Edit("RouteEditing_SetStartName(" + S(routeId) + ", " + Q(text) + ")", routeId,
                [&text](RouteHost::Route& r) { r.start.name = text; });
  }
  HRESULT RouteEditing_SetEnd(LONG routeId, geoPoint position) override {
    return Edit("RouteEditing_SetEnd(" + S(routeId) + ", " + P(position) + ")", routeId,
                [position](RouteHost::Route& r) { r.end.hasPosition = true, r.end.position = position; });
  }
  HRESULT RouteEditing_SetEndName(LONG routeId, BSTR name) override {
    const std::string text = NarrowFromBstr(name);
    return Edit("RouteEditing_SetEndName(" + S(routeId) + ", " + Q(text) + ")", routeId,
                [&text](RouteHost::Route& r) { r.end.name = text; });
  }
  HRESULT RouteEditing_Calculate(LONG routeId) override {
    return Edit("RouteEditing_Calculate(" + S(routeId) + ")", routeId,
                [](RouteHost::Route& r) { RouteHost::Calculate(r); });
  }
  HRESULT Routes_Refresh() override {
    return Change("Routes_Refresh()", [](RouteHost::State& s) { return ++s.refreshes, true; });
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    // The casts matter: the two interfaces are different base subobjects with their own addresses,
    // so a plain this would not do for both.
    return Lookup(iid, {{IID_IVantrel_RouteEditing, static_cast<IVantrel_RouteEditing*>(this)},
                        {IID_IVantrel_Routes, static_cast<IVantrel_Routes*>(this)}});
  }

 private:
  // Reads of a route: E_INVALIDARG for a route (or an element) it lacks.
  template <class T, class Get>
  HRESULT With(LONG routeId, T* out, Get get) {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!out) return E_POINTER;
    RouteHost::Route* r = s->Find(routeId);
    if (!r) return E_INVALIDARG;
    // The getter's return type chooses the branch. A void getter, such as the one for the name,
    // cannot fail once the route is found; a bool getter, such as the one for a stop's id, can
    // still report a missing element.
    if constexpr (std::is_same_v<decltype(get(*r, out)), bool>) {
      return get(*r, out) ? S_OK : E_INVALIDARG;
    } else {
      get(*r, out);
      return S_OK;
    }
  }
  HRESULT Place(LONG routeId, VARIANT_BOOL* hasPosition, geoPoint* position, BSTR* name,
                RouteHost::Place RouteHost::Route::*which) {
    if (!hasPosition || !name) return E_POINTER;
    return With(routeId, position, [&](RouteHost::Route& r, geoPoint* out) {
      // The member pointer selects start or end, so both share this code. Without a position the
      // caller gets 0 and the point (0, 0), but the name is handed out either way.
      const RouteHost::Place& place = r.*which;
      *hasPosition = place.hasPosition ? VARIANT_TRUE : 0;
      *out = place.hasPosition ? place.position : geoPoint{0, 0};
      *name = BstrFromNarrow(place.name);
    });
  }
  template <class Do>
  HRESULT Change(const std::string& call, Do change) {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    // The change runs first so that the log line can carry its outcome, for example
    // RouteEditing_ClearStops(3) = 0, or = unknown when there is no route 3. Once State is gone,
    // nothing is logged.
    const bool done = change(*s);
    s->Log(call + " = " + (done ? "0" : "unknown"));
    return done ? S_OK : E_INVALIDARG;
  }
  template <class Do>
  HRESULT Edit(const std::string& call, LONG routeId, Do edit) {
    return Change(call, [&](RouteHost::State& s) {
      // Looked up inside the change, so a missing route is logged as well and becomes
      // E_INVALIDARG.
      RouteHost::Route* r = s.Find(routeId);
      if (r) edit(*r);
      return r != nullptr;
    });
  }

  std::weak_ptr<RouteHost::State> state_;
};

// Used for both listing and unlisting, so the two name the same interfaces; a new interface needs
// an entry here and in Find.
const std::initializer_list<IID> kTaken = {IID_IVantrel_RouteEditing, IID_IVantrel_Routes};

}  // namespace

// Lines up start, stops and end, leaving out a start or end without a position, and joins
// neighbours with straight legs. A start, two stops and an end are four marks and give three
// directions.
void RouteHost::Calculate(Route& r) {
  struct Mark {
    geoPoint position;
    std::string name;
  };
  std::vector<Mark> marks;
  if (r.start.hasPosition) marks.push_back({r.start.position, r.start.name});
  for (const Stop& stop : r.stops) marks.push_back({stop.position, stop.name});
  if (r.end.hasPosition) marks.push_back({r.end.position, r.end.name});
  // Old directions go first, so calculating again replaces them instead of adding to them.
  r.directions.clear();
  // Written as i + 1 < size because size - 1 would wrap around for an empty list. Direction i
  // stands at mark i but carries the name of mark i + 1, where its leg ends.
  for (std::size_t i = 0; i + 1 < marks.size(); ++i)
    r.directions.push_back({"To " + marks[i + 1].name, marks[i].position, {marks[i].position, marks[i + 1].position}});
  r.calculated = true;
  // A single place is enough for hasData, although it yields no direction.
  r.hasData = !marks.empty();
  ++r.calculations;
}

RouteHost::RouteHost(HostFramework& framework) : state_(std::make_shared<State>()), framework_(framework) {
  // The logger is set before the component is listed, so it is in place for the component's first
  // call.
  state_->log = OwnComponent::Logger(framework);
  OwnComponent::ListComponent<RouteComponent>(framework, kRoutesComponentCookie, state_, kTaken);
}

// Uses framework_, which is held by reference, so the framework must outlive this object. State is
// released after this body, once the component is unlisted.
RouteHost::~RouteHost() { OwnComponent::Unlist(framework_, kRoutesComponentCookie, kTaken); }

IUnknown* RouteHost::component() const { return framework_.ComponentOf(kRoutesComponentCookie); }

// An id of 0 asks for the next free one; another id is kept without a check for duplicates. Like
// the other setters below, this bypasses Change and is not logged.
LONG RouteHost::AddRoute(Route route) {
  if (route.id == 0) route.id = state_->NextId();
  // Each id is worked out after the one before it is stored, so new ids differ: stops 0, 5, 0
  // become 6, 5, 7.
  for (Stop& stop : route.stops)
    if (stop.id == 0) stop.id = NextStopId(route);
  state_->routes.push_back(std::move(route));
  return state_->routes.back().id;
}
// Null for an unknown id; the pointer must not be kept across AddRoute or RouteEditing_Create,
// which can move the routes.
RouteHost::Route* RouteHost::route(LONG id) { return state_->Find(id); }
const std::vector<RouteHost::Route>& RouteHost::routes() const { return state_->routes; }
// Can be const although operator[] may add an entry, because constness does not reach through the
// shared_ptr.
LONG RouteHost::setting(LONG which) const { return state_->settings[which]; }
void RouteHost::SetSetting(LONG which, LONG value) { state_->settings[which] = value; }
LONG RouteHost::current() const { return state_->current; }
void RouteHost::SetCurrent(LONG id) { state_->current = id; }
int RouteHost::refreshes() const { return state_->refreshes; }

}  // namespace host
