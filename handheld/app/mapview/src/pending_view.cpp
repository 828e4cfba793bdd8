// Least forms of calls the view and the catalogues make into Parts not
// built yet, where the least form needs the view itself; each goes when
// its Part lands.
#include "mapview/pending_view.h"

#include "internal.h"
#include "platform/sound.h"
#include "qarnhh/pending2.h"
#include "qarnhh/services.h"

void DataGoToSelectedRoute(HWND) { qarnhh::pending::TestDoubles().calls.push_back(u"DataGoToSelectedRoute()"); }

void RouteStartCreate(std::int32_t mode) {
  MapView* view = MapViewGet();
  if (!view) return;
  if (view->mode != kModeNormal) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  RoutePointsFree();
  view->mode = mode;
  g_routeStage = 0;
  MapViewPaint();
}

void RouteAddTappedPoint(POINT at) {
  MapView* view = MapViewGet();
  if (!view) return;
  geoPoint g{};
  MapDeprojectPoint(view, devPoint{at.x, at.y}, &g);
  auto* grown = static_cast<RoutePoint*>(std::realloc(g_routePoints, sizeof(RoutePoint) * (g_routePointCount + 1)));
  if (!grown) return;
  g_routePoints = grown;
  g_routePoints[g_routePointCount] = RoutePoint{};
  g_routePoints[g_routePointCount].at = g;
  ++g_routePointCount;
}

void PointListRemoveLast() {
  if (PointListCount() <= 0) return;
  qarnhh::mapview_detail::I().count--;
  DistanceToolAddPoint(POINT{0, 0});
  MapViewPaint();
}
