// Positions the view goes to: a centre asked for by Find, the catalogues
// and the buttons, the GPS position it follows each second, and the targets
// of guidance.
#include <cstdlib>
#include <string>

#include "coords/text.h"
#include "coords/units.h"
#include "internal.h"
#include "map/primitive.h"
#include "mapview/interact.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "route/geodesy.h"
#include "settings/settings.h"

using qarnhh::mapview_detail::G;
using qarnhh::mapview_detail::I;

namespace {

// A caller passes this label to have the map marked dirty without a new mark being added.
constexpr char16_t kGotoMarkLabel[] = u"GOTO_MARK";
constexpr int kMarkLabelMax = 32;

bool Equal(const char16_t* a, const char16_t* b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  // The loop stops at the first difference or at the end of `a`, so this is true only when both
  // strings end together.
  return *a == *b;
}

// `flag` selects which of the view's target flags to set. It is cleared before the move and raised
// only if the move succeeds, though the target itself is stored either way.
std::int32_t GoToTarget(MapView* view, geoPoint position, geoPoint target, std::uint8_t MapView::*flag) {
  if (!view) return 0;
  view->target = target;
  view->*flag = 0;
  if (MapGotoPoint(view, position, nullptr, 0)) {
    MapShowTargetArrow(target, 1);
    view->*flag = 1;
  }
  return view->*flag;
}

}  // namespace

void qarnhh::mapview_detail::GpsPosition(geoPoint* out) {
  // Without a GPS state `out` is left untouched, so callers should give it a value first.
  if (g_gpsState) qarnhh::DegreesToGeoPoint(g_gpsState->latitude, g_gpsState->longitude, out);
}

// Tries the new centre and keeps it only if the query there succeeds; otherwise the old centre and
// level come back and the result is 0. It does not redraw, which is left to the caller.
std::int32_t MapGotoPoint(MapView* view, geoPoint point, const char16_t* label, std::int32_t addMark) {
  if (!view || view != G().view) return 0;
  auto& g = G();
  const std::int32_t oldLevel = view->level;
  geoPoint oldCentre{};
  mapGetCenter(g.map, &oldCentre);
  mapSetCenter(g.map, point);
  view->gotoMarkPending = addMark ? 1 : 0;
  if (qarnhh::mapview_detail::QueryWithFallback(view)) {
    // Any successful move ends following. MapFollowGps turns it on again once the GPS position
    // lies well inside the view.
    if (g_gpsState) view->follow = 0;
    MapViewSetCenter(view, point);
    if (label && !Equal(label, kGotoMarkLabel)) {
      // Labels are cut to 32 characters; the extra zeroed place ends the string.
      char16_t cut[kMarkLabelMax + 1] = {};
      for (int i = 0; i < kMarkLabelMax && label[i]; ++i) cut[i] = label[i];
      dataAddMark(g.map, point, cut, kGotoMark, 3);
      mapSetDirty(g.map, 1);
      view->removeTempMark = 1;
    } else if (label) {
      mapSetDirty(g.map, 1);
    }
    return 1;
  }
  MapViewSetCenter(view, oldCentre);
  mapSetMag(g.map, static_cast<Int8>(oldLevel));
  MapViewSetLevel(view, oldLevel);
  UInt16 total = 0;
  // The query runs again only after centre and level are back, so that the map's data fit the old
  // view.
  dataQuery(g.map, view->dc, &view->rect, &total, static_cast<Int16>(view->displayFlags), nullptr, nullptr);
  return 0;
}

// Each call counts one tick. Depending on where the fix lies, it moves the marker, recentres the
// map or draws the bearing arrow; a status below 2 does nothing.
void MapFollowGps(MapView* view) {
  if (!view || !g_gpsState || g_gpsState->fixStatus < 2) return;
  const GpsFixState& s = *g_gpsState;
  auto& in = I();
  if (s.latitude < 15 || s.latitude > 75 || s.longitude < -179 || s.longitude > -45) {
    // Fixes outside that range are not followed; the marker would stay at
    // the last place followed, showing a fix there. It goes, and the panel
    // says once (until a fix inside the range comes) where the receiver is.
    MapViewRestoreOverlayAreas(view);
    if (!in.outsideNoticeShown) {
      in.outsideNoticeShown = true;
      geoPoint gps{};
      qarnhh::mapview_detail::GpsPosition(&gps);
      std::u16string where;
      qarnhh::FormatPosition(gps, &where, 12, qarnhh::SettingsGetFormat());
      MsgPanelShow(u"GPS position outside the area followed:", where.c_str(), kMsgPanelUpdate);
    }
    return;
  }
  in.outsideNoticeShown = false;
  // A speed of 5 acts on every third call, 20 on every second, and 30 or more on each one.
  const int every = s.speed < 10 ? 3 : s.speed < 30 ? 2 : 1;
  const int tick = in.followTick;
  in.followTick = (in.followTick + 1) % 1000;
  if (tick % every != 0) return;

  geoPoint gps{};
  qarnhh::mapview_detail::GpsPosition(&gps);
  devPoint p{};
  MapProjectPoint(view, gps, &p);
  const devRect& r = view->rect;
  // The margin of 20 pixels leaves room for the whole marker.
  const bool inside = p.x >= r.left + 20 && p.x < r.right - 20 && p.y >= r.top + 20 && p.y < r.bottom - 20;
  if (inside) {
    view->follow = 1;
    const bool outsideBox = std::abs(p.x - view->centreX) > 30 || std::abs(p.y - view->centreY) > 30;
    // Counts updates in a row with a slow receiver more than 30 pixels off centre; any other
    // update starts again at 0. At this speed only every third call gets here, so the fourth count
    // comes nine calls after the first.
    in.slowOutside = outsideBox && s.speed < 2 ? in.slowOutside + 1 : 0;
    if (in.slowOutside >= 4) {
      in.slowOutside = 0;
      MapGotoPoint(view, gps, nullptr, 0);
      MapViewRestoreOverlayAreas(view);
      MapViewRedraw(view);
      MapViewShowPosition(view, nullptr, POINT{view->centreX, view->centreY});
    } else {
      MapViewDrawGpsMarker(view, POINT{p.x, p.y});
    }
    return;
  }
  // A followed position that leaves the view pulls the map along. If following is off, or the move
  // fails, only the arrow shows where the position lies.
  if (view->follow && MapGotoPoint(view, gps, nullptr, 0))
    MapViewRedraw(view);
  else
    MapViewDrawBearing(view, gps);
}

void MapViewSetFollowGps(MapView* view, std::int32_t flag) {
  if (view && g_gpsState) view->follow = flag ? 1 : 0;
}

void MapViewGetCenter(MapView* view, geoPoint* out) {
  if (view && out) *out = view->centre;
}

void MapViewGetGpsOrCenter(MapView* view, geoPoint* out) {
  if (!view || !out) return;
  if (GpsHasFix())
    qarnhh::mapview_detail::GpsPosition(out);
  else
    *out = view->centre;
}

// This and MapShowTrackedTarget share view->target, so the later call decides the position.
// Neither clears the other's flag, and NavUpdateStatusLine looks at the end target first.
std::int32_t MapViewSetNextTarget(MapView* view, geoPoint position, geoPoint target) {
  return GoToTarget(view, position, target, &MapView::nextTargetSet);
}

std::int32_t MapShowTrackedTarget(MapView* view, geoPoint position, geoPoint target) {
  return GoToTarget(view, position, target, &MapView::endTargetSet);
}

// With `recompute` the bearing is taken afresh from the centre; without it the stored bearing is
// drawn again.
void MapShowTargetArrow(geoPoint target, std::int32_t recompute) {
  MapView* view = MapViewGet();
  if (!view) return;
  if (recompute) {
    devPoint p{};
    MapProjectPoint(view, target, &p);
    const RECT& m = view->markRect;
    // The arrow already lies over the target, so it is left as it is.
    if (p.x >= m.left && p.x < m.right && p.y >= m.top && p.y < m.bottom) return;
    view->targetBearing = geodesy::GeoBearing(&view->centre, &target, 1);
  }
  MapDrawHeadingArrow(view, &view->markRect, static_cast<int>(view->targetBearing));
  view->arrowShown = 1;
}

void MapInvalidateMarkRect() {
  MapView* view = MapViewGet();
  if (!view) return;
  RECT& m = view->markRect;
  if (m.right > m.left && m.bottom > m.top) InvalidateRect(G().main, &m, TRUE);
  // Emptied so that the test in MapShowTargetArrow cannot match an arrow that is gone.
  m = RECT{};
  view->arrowShown = 0;
}

int qarnhh::mapview_test::FollowTick() { return I().followTick; }
