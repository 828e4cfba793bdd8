// The host's routes for a handheld: summary, items, vias and shape points.
#include "host/route_export_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "host/own_component.h"
#include "platform/bytes.h"
#include "platform/comobject.h"

namespace host {

// Keeps a list of routes and answers two COM interfaces from it. FromRouteRecord and DirectRoute
// each build a route value without touching a host; AddRoute then puts it into the shared state,
// where the component looks it up by id on each call. The component holds that state only weakly,
// so once the state is gone its calls return E_UNEXPECTED. The constructor lists the component
// with the framework under its cookie, and the destructor takes it off again.
struct RouteExportHost::State {
  std::function<void(const std::string&)> log;
  std::vector<Route> routes;

  // The first match wins, so ids have to be unique. The pointer leads into the vector and may
  // dangle after the next AddRoute; use it at once and do not store it.
  Route* Find(LONG id) {
    for (Route& r : routes)
      if (r.id == id) return &r;
    return nullptr;
  }
  void Log(const std::string& line) {
    if (log) log(line);
  }
};

namespace {

using platform::com::ComObject;

constexpr double kFeetPerKm = 3280.839895013123;
constexpr double kPi = 3.14159265358979323846;

// Copies at most `limit` characters and the terminating zero.
void CopyText(const std::string& text, char* out, LONG limit) {
  const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(std::max<LONG>(limit, 0)));
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

class RouteExportComponent final : public ComObject<IVantrel_RouteAccess, IVantrel_RouteItems> {
 public:
  RouteExportComponent(IUnknown* outer, std::weak_ptr<RouteExportHost::State> state)
      : ComObject(outer), state_(std::move(state)) {}

  // The handle is simply the route id, so opening reserves nothing and only checks that the route
  // exists. On failure the handle is left as it was.
  HRESULT RouteAccess_Open(LONG routeId, LONG* handle) override {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!handle) return E_POINTER;
    const HRESULT hr = s->Find(routeId) ? S_OK : E_INVALIDARG;
    if (SUCCEEDED(hr)) *handle = routeId;
    s->Log("RouteAccess_Open(" + std::to_string(routeId) + ") = " + std::to_string(hr));
    return hr;
  }
  HRESULT RouteAccess_Summary(LONG handle, LONG limit, VantrelRouteSummary* summary) override {
    return With(handle, summary, [&](const RouteExportHost::Route& r) {
      // The caller's limit can only shorten the name; the cap keeps one character of the field
      // free for the terminating zero.
      CopyText(r.name, summary->name, std::min<LONG>(limit, kVantrelRouteTextChars - 1));
      summary->totalTime = r.totalTime;
      summary->km = r.km;
      summary->type = r.type;
      summary->items = static_cast<LONG>(r.items.size());
      summary->vias = static_cast<LONG>(r.vias.size());
      summary->shapePoints = static_cast<LONG>(r.shape.size());
      return S_OK;
    });
  }
  // The mask picks the fields to fill, and fields not asked for keep what the caller had in them.
  // The further value and the shape index are not covered by the mask; they have calls of their
  // own.
  HRESULT RouteItems_Item(LONG handle, LONG index, LONG mask, VantrelRouteItem* item) override {
    return With(handle, item, [&](const RouteExportHost::Route& r) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.items.size()) return E_INVALIDARG;
      const RouteExportHost::Item& it = r.items[static_cast<std::size_t>(index)];
      if (mask & kVantrelItemText) CopyText(it.text, item->text, kVantrelRouteTextChars - 1);
      if (mask & kVantrelItemTime) item->time = it.time;
      if (mask & kVantrelItemKm) item->km = it.km;
      if (mask & kVantrelItemTurn) item->turn = it.turn;
      if (mask & kVantrelItemHeading) item->heading = it.heading;
      return S_OK;
    });
  }
  HRESULT RouteItems_ItemValue(LONG handle, LONG index, LONG* value) override {
    return With(handle, value, [&](const RouteExportHost::Route& r) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.items.size()) return E_INVALIDARG;
      *value = r.items[static_cast<std::size_t>(index)].value;
      return S_OK;
    });
  }
  HRESULT RouteItems_ShapeIndex(LONG handle, LONG index, LONG* shapeIndex) override {
    return With(handle, shapeIndex, [&](const RouteExportHost::Route& r) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.items.size()) return E_INVALIDARG;
      *shapeIndex = r.items[static_cast<std::size_t>(index)].shapeEnd;
      return S_OK;
    });
  }
  HRESULT RouteItems_Via(LONG handle, LONG index, LONG mask, VantrelRouteVia* via) override {
    return With(handle, via, [&](const RouteExportHost::Route& r) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.vias.size()) return E_INVALIDARG;
      const RouteExportHost::Via& v = r.vias[static_cast<std::size_t>(index)];
      if (mask & kVantrelViaName) CopyText(v.name, via->name, kVantrelRouteTextChars - 1);
      if (mask & kVantrelViaPosition) via->position = v.position;
      return S_OK;
    });
  }
  HRESULT RouteItems_Shape(LONG handle, LONG index, geoPoint* position) override {
    return With(handle, position, [&](const RouteExportHost::Route& r) {
      if (index < 0 || static_cast<std::size_t>(index) >= r.shape.size()) return E_INVALIDARG;
      *position = r.shape[static_cast<std::size_t>(index)];
      return S_OK;
    });
  }

  // Each interface is a separate base with its own vtable pointer, so the cast must name exactly
  // the interface that was asked for.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_RouteAccess, static_cast<IVantrel_RouteAccess*>(this)},
                        {IID_IVantrel_RouteItems, static_cast<IVantrel_RouteItems*>(this)}});
  }

 private:
  // Shared entry of the calls that take a handle: it checks the state, the out pointer and the
  // handle in that order, and runs the reader only when all three hold. The handle is looked up
  // afresh each time, and the local shared pointer keeps the state alive while the reader uses the
  // route.
  template <class Out, class Read>
  HRESULT With(LONG handle, Out* out, const Read& read) {
    auto s = state_.lock();
    if (!s) return E_UNEXPECTED;
    if (!out) return E_POINTER;
    const RouteExportHost::Route* r = s->Find(handle);
    return r ? read(*r) : E_INVALIDARG;
  }

  std::weak_ptr<RouteExportHost::State> state_;
};

const std::initializer_list<IID> kTaken = {IID_IVantrel_RouteAccess, IID_IVantrel_RouteItems};

// A name field of the image: up to its zero, at most 32 characters.
std::string Name(const std::uint8_t* field) {
  // A name that fills all 32 bytes has no terminating zero, so the length has to be bounded here.
  return std::string(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<const char*>(field), 32));
}

geoPoint At(const std::uint8_t* p) { return geoPoint{platform::GetBE32(p), platform::GetBE32(p + 4)}; }

// A leg of whole feet as kilometres that give those feet back when
// truncated.
double KmOfFeet(std::int64_t feet) {
  if (feet <= 0) return 0;
  // For 100 feet this gives 100.5 / 3280.84 km, which comes back as about 100.5 and truncates to
  // 100. Without the half, rounding could bring back 99.99 and lose a foot.
  return (static_cast<double>(feet) + 0.5) / kFeetPerKm;
}

}  // namespace

// y grows southward, hence from.y - to.y for north. A step in x is shortened by the cosine of the
// starting latitude: at 60 degrees, 200 units east and 100 north count as 100 and 100, a heading
// of 45. Two equal points give 0.
double RouteExportHost::Heading(const geoPoint& from, const geoPoint& to) {
  constexpr double kUnitsPerDegree = 8388608.0;
  const double latitude = 256.0 - static_cast<double>(from.y) / kUnitsPerDegree;
  const double east = (static_cast<double>(to.x) - static_cast<double>(from.x)) * std::cos(latitude * kPi / 180);
  const double north = static_cast<double>(from.y) - static_cast<double>(to.y);
  if (east == 0 && north == 0) return 0;
  // With east as the first argument the angle runs clockwise from north. Due west comes out as -90
  // and is shifted to 270 below.
  double heading = std::atan2(east, north) * 180 / kPi;
  if (heading < 0) heading += 360;
  return heading;
}

LONG RouteExportHost::TurnKind(double fromHeading, double toHeading) {
  // Adding 540 keeps the fmod argument positive for headings from 0 to 360 and makes the change
  // wrap through north. From 350 to 10: -340 + 540 = 200, less 180 is 20, a slight right (6). An
  // exact reversal gives -180, whose size still ends at 8.
  double change = std::fmod(toHeading - fromHeading + 540.0, 360.0) - 180.0;  // -180 .. 180, right positive
  const double size = std::fabs(change);
  const bool right = change > 0;
  if (size < 20) return 1;
  if (size < 60) return right ? 6 : 7;
  if (size < 135) return right ? 2 : 3;
  if (size < 170) return right ? 4 : 5;
  return 8;
}

bool RouteExportHost::FromRouteRecord(const std::uint8_t* record, std::size_t size, Route& route) {
  constexpr std::size_t kHeader = 76, kItem = 60, kVia = 40, kShape = 8;
  // The size test must come first, since the header fields read below reach up to byte 76.
  if (size < kHeader || platform::GetBE32(record) != 0x49544E32u) return false;
  const std::uint32_t itemAt = platform::GetBE32(record + 52), items = platform::GetBE32(record + 56);
  const std::uint32_t viaAt = platform::GetBE32(record + 60), vias = platform::GetBE32(record + 64);
  const std::uint32_t shapeAt = platform::GetBE32(record + 68), shapes = platform::GetBE32(record + 72);
  // Computed in 64 bits, so that large 32-bit offsets and counts cannot wrap round and appear to
  // fit.
  auto inside = [&](std::uint64_t at, std::uint64_t count, std::uint64_t each) { return at + count * each <= size; };
  if (!inside(itemAt, items, kItem) || !inside(viaAt, vias, kVia) || !inside(shapeAt, shapes, kShape)) return false;

  Route r;
  r.name = Name(record + 4);
  r.totalTime = static_cast<std::int32_t>(platform::GetBE32(record + 40));
  // The miles are a double stored as two big-endian words, high word first; the bits are joined
  // and then copied into a double.
  const std::uint64_t milesBits =
      (std::uint64_t{platform::GetBE32(record + 44)} << 32) | platform::GetBE32(record + 48);
  double miles = 0;
  std::memcpy(&miles, &milesBits, sizeof miles);
  r.km = miles / 0.621371192237334;
  r.type = kVantrelRouteRoad;  // the router's routes follow the roads
  for (std::uint32_t i = 0; i < shapes; ++i) r.shape.push_back(At(record + shapeAt + kShape * i));
  for (std::uint32_t i = 0; i < vias; ++i) {
    const std::uint8_t* v = record + viaAt + kVia * i;
    r.vias.push_back({Name(v), At(v + 32)});
  }

  // Each item's leg runs from its position to the next item's; the legs'
  // seconds and feet are the differences of the running values.
  std::vector<geoPoint> at;
  std::int64_t lastTime = 0, lastFeet = 0;
  std::size_t shapeIndex = 0;
  for (std::uint32_t i = 0; i < items; ++i) {
    const std::uint8_t* p = record + itemAt + kItem * i;
    Item item;
    item.text = Name(p);
    const auto time = static_cast<std::int32_t>(platform::GetBE32(p + 36));
    const auto feet = static_cast<std::int32_t>(platform::GetBE32(p + 40));
    // A negative running time means a leg of 0 seconds and leaves the last good value standing:
    // 40, -1, 100 give 40, 0 and 60. Feet have no such exception; a falling value becomes 0 km in
    // KmOfFeet.
    item.time = time < 0 ? 0 : static_cast<LONG>(time - lastTime);
    if (time >= 0) lastTime = time;
    item.km = KmOfFeet(feet - lastFeet);
    lastFeet = feet;
    item.value = static_cast<LONG>(platform::GetBE32(p + 44));
    at.push_back(At(p + 52));
    r.items.push_back(std::move(item));
  }
  // Where each item's leg ends in the shape: the shape point nearest the
  // next item, at or after the last one found (the router puts its items
  // on the road, not always on a shape point); the shape's last point for
  // the last item.
  const LONG lastShape = r.shape.empty() ? 0 : static_cast<LONG>(r.shape.size() - 1);
  // Squared distance in raw map units, enough for comparing since no root is needed to find the
  // smallest.
  const auto distance = [](const geoPoint& a, const geoPoint& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y;
    return dx * dx + dy * dy;
  };
  for (std::size_t i = 0; i < r.items.size(); ++i) {
    LONG end = lastShape;
    if (i + 1 < at.size() && shapeIndex < r.shape.size()) {
      std::size_t best = shapeIndex;
      // The search starts at the last point found, so leg ends never run backwards, though two
      // items may share a point. On a tie the earlier point stays.
      for (std::size_t k = shapeIndex; k < r.shape.size(); ++k)
        if (distance(r.shape[k], at[i + 1]) < distance(r.shape[best], at[i + 1])) best = k;
      end = static_cast<LONG>(best);
      shapeIndex = best;
    }
    r.items[i].shapeEnd = end;
    const geoPoint from = at[i];
    // The leg starts where the previous one ended, so the heading aims at the shape point after
    // that: a previous end of 7 means point 8. This relies on the items before having been
    // finished. With no point left, the item's own position is used and the heading is 0.
    const std::size_t from_k = i == 0 ? 0 : static_cast<std::size_t>(r.items[i - 1].shapeEnd);
    const geoPoint next = from_k + 1 < r.shape.size() ? r.shape[from_k + 1] : from;
    r.items[i].heading = Heading(from, next);
    // The first item has no heading before it to compare with and gets 9.
    r.items[i].turn = i == 0 ? 9 : TurnKind(r.items[i - 1].heading, r.items[i].heading);
  }
  // Replaces the whole route, id included; the id is now 0, so AddRoute will number it.
  route = std::move(r);
  return true;
}

RouteExportHost::Route RouteExportHost::DirectRoute(const std::string& name, const std::vector<Via>& places) {
  Route r;
  r.name = name;
  r.type = kVantrelRouteDirect;
  r.vias = places;
  for (const Via& place : places) r.shape.push_back(place.position);
  // Written as i + 1 < size so that an empty list does not underflow. Three places give two items
  // but three vias and shape points.
  for (std::size_t i = 0; i + 1 < places.size(); ++i) {
    constexpr double kUnitsPerDegree = 8388608.0, kEarthKm = 6371.0088;
    const auto lat = [](const geoPoint& p) { return (256.0 - p.y / kUnitsPerDegree) * kPi / 180; };
    const auto lon = [](const geoPoint& p) { return (p.x / kUnitsPerDegree - 256.0) * kPi / 180; };
    const geoPoint &a = places[i].position, &b = places[i + 1].position;
    // The haversine formula for the great-circle distance; places one degree of latitude apart
    // come out at about 111.2 km.
    const double h = std::pow(std::sin((lat(b) - lat(a)) / 2), 2) +
                     std::cos(lat(a)) * std::cos(lat(b)) * std::pow(std::sin((lon(b) - lon(a)) / 2), 2);
    Item item;
    item.text = places[i].name;
    item.km = 2 * kEarthKm * std::asin(std::sqrt(h));
    item.heading = Heading(a, b);
    // The previous leg is still the last in the list here, because this item is appended only at
    // the end of the loop.
    item.turn = i == 0 ? 9 : TurnKind(r.items.back().heading, item.heading);
    item.shapeEnd = static_cast<LONG>(i + 1);
    r.km += item.km;
    r.items.push_back(std::move(item));
  }
  return r;
}

RouteExportHost::RouteExportHost(HostFramework& framework)
    : state_(std::make_shared<State>()), framework_(framework) {
  // Set before the component is listed, so that its first call already finds a logger.
  state_->log = OwnComponent::Logger(framework);
  OwnComponent::ListComponent<RouteExportComponent>(framework, kRouteExportComponentCookie, state_, kTaken);
}

// The framework must outlive this object, as it is used here. The interface list has to be the one
// given when listing.
RouteExportHost::~RouteExportHost() { OwnComponent::Unlist(framework_, kRouteExportComponentCookie, kTaken); }

IUnknown* RouteExportHost::component() const { return framework_.ComponentOf(kRouteExportComponentCookie); }

LONG RouteExportHost::AddRoute(Route route) {
  if (route.id == 0) {
    LONG id = 0;
    // One above the largest id in use: with 2 and 4 stored the next is 5, and the first route gets
    // 1.
    for (const Route& r : state_->routes) id = std::max(id, r.id);
    route.id = id + 1;
  }
  state_->routes.push_back(std::move(route));
  return state_->routes.back().id;
}

// Changes made through the pointer show in the component's next call, as it reads the same stored
// route.
RouteExportHost::Route* RouteExportHost::route(LONG id) { return state_->Find(id); }

}  // namespace host
