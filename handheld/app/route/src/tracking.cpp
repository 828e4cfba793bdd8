/*
 * Keeps what is being tracked, a route or a location, and points the map view at it. The state
 * behind Tracking() is shared with the dialog, which sets the route or location flag before
 * calling a start function, since both start functions refuse to work without it. A route start
 * reads the end and first item from the file and hands them to the view; a location start hands
 * over the current position and the target. The stop functions clear the view's target but leave
 * the flags, so the caller must clear those too.
 */
#include "routes/tracking.h"

#include "catalog/catalog.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "navigate/navigatemgr.h"
#include "qarnhh/msgpanel.h"
#include "routes/prompts.h"
#include "routes/routedb.h"

namespace routes {

// One state for the whole program, built on first use.
TrackingState& Tracking() {
  static TrackingState state;
  return state;
}

void TrackingReset() { Tracking() = TrackingState{}; }

}  // namespace routes

using routes::Tracking;

namespace {

void ShowTrackingOff() { MsgPanelShow(u"Tracking off.", nullptr, kMsgPanelOpen); }

// The tracked end of the route file and the first item to reach from it:
// shape point 0 and item 0, or backwards the last of each.
bool RouteEnds(const char16_t* path, bool backwards, geoPoint* end, geoPoint* first) {
  // Refusing zero counts also keeps the subtraction below from wrapping to 65535. With 5 shape
  // points and 3 items, backwards gives shape point 4 and item 2.
  UInt16 shapes = 0, items = 0;
  if (!RouteDbGetShapeCount(path, &shapes) || !RouteDbGetItemCount(path, &items) || shapes == 0 || items == 0)
    return false;
  const UInt16 shape = backwards ? static_cast<UInt16>(shapes - 1) : UInt16{0};
  const UInt16 item = backwards ? static_cast<UInt16>(items - 1) : UInt16{0};
  return RouteDbGetShapePoint(path, shape, end) && RouteDbGetItemPoint(path, item, first, nullptr);
}

}  // namespace

std::int32_t TrackingGetState() { return Tracking().route; }
std::int32_t TrackingIsToLocation() { return Tracking().location; }

void TrackingClear() {
  Tracking().route = 0;
  Tracking().location = 0;
}

const char16_t* TrackingGetFile() { return Tracking().file; }

// A name too long for the field is cut and still terminated; null keeps the old name.
void TrackingSetFile(const char16_t* name) {
  if (!name) return;
  char16_t* file = Tracking().file;
  std::size_t i = 0;
  for (; i + 1 < routes::kTrackedFileChars && name[i]; ++i) file[i] = name[i];
  file[i] = 0;
}

std::int32_t TrackingIsActiveFor(const char16_t* path) {
  const auto& t = Tracking();
  return t.route && t.file[0] && qarnhh::PathFileNamesEqual(path, t.file) ? 1 : 0;
}

std::int32_t TrackingTowardsStart() { return Tracking().towardsStart; }
void TrackingSetTowardsStart(std::int32_t towardsStart) { Tracking().towardsStart = towardsStart ? 1 : 0; }

// Answers for location tracking only. The position is the GPS fix or else the screen centre, and
// either output may be null.
std::int32_t TrackingGetTarget(geoPoint* position, geoPoint* target) {
  MapView* view = MapViewGet();
  if (!Tracking().location || !view) return 0;
  if (position) MapViewGetGpsOrCenter(view, position);
  if (target) *target = Tracking().target;
  return 1;
}

std::int32_t TrackingStartRoute(std::int32_t mode) {
  auto& t = Tracking();
  MapView* view = MapViewGet();
  if (!t.route || !t.file[0] || !view) return 0;
  geoPoint end{}, first{};
  // The ends are read before the mode and the prompt memory change, so an unreadable file leaves
  // both as they were.
  if (!RouteEnds(t.file, t.towardsStart != 0, &end, &first)) return 0;
  t.mode = mode;
  // A new drive: its turns and its last leg are told afresh, even where the
  // last drive told the same segment last.
  routes::PromptMemoryReset();
  return MapViewSetNextTarget(view, end, first);
}

std::int32_t TrackingStartLocation() {
  geoPoint position{}, target{};
  if (!TrackingGetTarget(&position, &target)) return 0;
  return MapShowTrackedTarget(MapViewGet(), position, target);
}

// Resets the mode but not the route flag, which TrackingClear or the caller must clear.
void TrackingStop() {
  if (MapView* view = MapViewGet()) view->nextTargetSet = 0;
  Tracking().mode = -1;
  MapInvalidateMarkRect();
  ShowTrackingOff();
}

void TrackingStopLocation() {
  if (MapView* view = MapViewGet()) view->endTargetSet = 0;
  MapInvalidateMarkRect();
  ShowTrackingOff();
}

std::int32_t RouteStateNextPoint(geoPoint* out) {
  CNavigateMgr* nav = RouteNavigator();
  MapView* view = MapViewGet();
  if (!out || !nav || !view || !RouteActiveFileName()[0]) return 0;
  geoPoint centre{};
  MapViewGetCenter(view, &centre);
  const int n = nav->getNextSegment(centre);
  // -1 is accepted and passed on to getItinGeo; lower values and those past the last item are
  // refused.
  if (n < -1 || n >= nav->getNumberOfItin()) return 0;
  nav->getItinGeo(n, out);
  return 1;
}
