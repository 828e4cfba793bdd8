// The distance tool: taps in Distance mode lay a polyline whose segments,
// courses and running total show in the panel; the undo button takes the
// last segment off again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "coords/text.h"
#include "internal.h"
#include "platform/sound.h"
#include "qarnhh/msgpanel.h"
#include "route/geodesy.h"
#include "routes/routemap.h"

using qarnhh::mapview_detail::G;
using qarnhh::mapview_detail::I;

namespace {

// Turns taps into a measured polyline and keeps the point list behind it. A tap is deprojected,
// appended by PointListAdd and, from the second point on, added to the total and shown with its
// course. Undo starts in PointListRemoveLast, which shortens the list first and then calls
// DistanceToolAddPoint with (0, 0) to correct the total and the last point. The shared state in
// I() must stay in step: the list, the total, the last point in both coordinate systems, and
// firstPoint, which says that the next tap only starts a line.
constexpr char16_t kDegreeSign = 176;

// FormatDistance is given kilometres, so 1500 metres go in as 1.5.
std::u16string Distance(double metres) {
  std::u16string text;
  qarnhh::FormatDistance(&text, metres * 0.001);
  return text;
}

void ShowTotal() {
  const std::u16string line = u"Total distance: " + Distance(I().total);
  MsgPanelShow(line.c_str(), u"Tap map to place segment.", kMsgPanelUpdate);
}

void ShowSegment(double segment, std::int32_t course) {
  std::u16string line = u"Seg: " + Distance(segment) + u", (";
  for (char c : std::to_string(course)) line += static_cast<char16_t>(c);
  line += kDegreeSign;
  line += u"), Total: " + Distance(I().total);
  MsgPanelShow(line.c_str(), u"Tap map to place segment.", kMsgPanelOpen);
}

// The undo: the list has already lost its last entry, which the stored
// last point still holds.
void Undo(MapView* view) {
  auto& in = I();
  if (in.count <= 0) {
    // Nothing is left before the removed point: nothing to measure from.
    in.total = 0;
    // The next tap then starts a new line instead of measuring from the removed point.
    in.firstPoint = 1;
    ShowTotal();
    return;
  }
  const geoPoint before = in.points[in.count - 1];
  in.total -= std::floor(geodesy::GeoDistanceKm(&in.lastGeo, &before) * 1000.0);
  if (in.total < 0) in.total = 0;
  // Only after the subtraction, which still needs the removed point as its other end.
  in.lastGeo = before;
  devPoint p{};
  MapProjectPoint(view, before, &p);
  // Projected afresh, because DistanceToolAddPoint compares the next tap with this pixel position.
  in.lastDev = POINT{p.x, p.y};
  ShowTotal();
}

}  // namespace

void DistanceToolAddPoint(POINT point) {
  MapView* view = MapViewGet();
  if (!view) return;
  auto& in = I();
  if (point.x == 0 && point.y == 0) {
    Undo(view);
    return;
  }
  // A tap within one pixel of the last point both ways adds nothing: after (100, 80), (101, 79) is
  // ignored and (102, 80) makes a segment.
  if (in.count > 0 && std::abs(point.x - in.lastDev.x) <= 1 && std::abs(point.y - in.lastDev.y) <= 1) {
    in.firstPoint = 0;
    qarnhh::mapview_detail::DrawDistancePoints(view);
    return;
  }
  geoPoint g{};
  MapDeprojectPoint(view, devPoint{point.x, point.y}, &g);
  if (!in.firstPoint) {
    const double old = std::floor(in.total);
    const double segment = geodesy::GeoDistanceKm(&in.lastGeo, &g) * 1000.0;
    // The segment counts only once the list holds its end: a refused point
    // leaves the total, and the point measured from, as they were.
    if (!PointListAdd(g)) {
      const std::u16string line = u"Total distance: " + Distance(old);
      MsgPanelShow(line.c_str(), u"Tap map to place segment.", kMsgPanelUpdate);
      return;
    }
    in.total += segment;
    // The cast drops the fraction, so 89.9 shows as 89. lastGeo must still be the previous point
    // here.
    const auto course = static_cast<std::int32_t>(geodesy::GeoBearing(&in.lastGeo, &g, 1));
    ShowSegment(segment, course);
  } else if (!PointListAdd(g)) {
    // firstPoint stays 1, so the next tap tries again to start the line.
    return;
  }
  if (in.total < 0) in.total = 0;
  in.lastDev = point;
  in.lastGeo = g;
  in.firstPoint = 0;
  qarnhh::mapview_detail::DrawDistancePoints(view);
}

std::int32_t PointListAdd(geoPoint point) {
  auto& in = I();
  // The hundredth point is accepted at a count of 99; the next one is refused.
  if (in.count >= kMaxDistancePoints) {
    MessageBoxW(G().main, u"Maximum number of distance points.", u"Distance Mode", MB_OK | MB_ICONINFORMATION);
    return 0;
  }
  geoPoint* grown = nullptr;
  if (!in.failNextGrowth)
    grown = static_cast<geoPoint*>(std::realloc(in.points, sizeof(geoPoint) * (in.count + 1)));
  // Cleared on use, so one request fails one growth only.
  in.failNextGrowth = false;
  if (!grown) {
    // The old list stays as it was.
    MsgPanelShow(u"Insufficient memory.", nullptr, kMsgPanelOpen);
    return 0;
  }
  // Stored only after the null check: when realloc fails, the old block stays valid and in.points
  // must keep pointing to it.
  in.points = grown;
  in.points[in.count++] = point;
  return 1;
}

std::int32_t PointListRepeatLast() {
  auto& in = I();
  if (in.count <= 0) return 0;
  // The point is passed by value, so the reallocation cannot pull it away.
  return PointListAdd(in.points[in.count - 1]);
}

std::int32_t PointListSet(const geoPoint* points, std::int32_t count) {
  // The upper bound is the largest value the 16-bit count can hold. The tool's limit of 100 is not
  // applied here; PointListAdd refuses to extend a longer list.
  if (count < 0 || count > 0x7FFF || (count > 0 && !points)) return 0;
  auto* copy = count > 0 ? static_cast<geoPoint*>(std::malloc(sizeof(geoPoint) * static_cast<std::size_t>(count)))
                         : nullptr;
  if (count > 0 && !copy) return 0;
  // Copied before the old list is freed, so the source may be the present list itself.
  for (std::int32_t i = 0; i < count; ++i) copy[i] = points[i];
  auto& in = I();
  std::free(in.points);
  in.points = copy;
  in.count = static_cast<std::int16_t>(count);
  return 1;
}

void PointListRemoveLast() {
  auto& in = I();
  MapView* view = MapViewGet();
  if (in.count <= 0 || !in.points) {
    MessageBeep(MB_ICONASTERISK);
    return;
  }
  const auto around = [&](geoPoint a, geoPoint b) {
    if (!view) return;
    devPoint p{}, q{};
    MapProjectPoint(view, a, &p);
    MapProjectPoint(view, b, &q);
    // Right and bottom are exclusive, so 9 there matches 8 on the other sides: (50, 60) and (90,
    // 40) give 42, 32, 99, 69.
    const RECT r{std::min(p.x, q.x) - 8, std::min(p.y, q.y) - 8, std::max(p.x, q.x) + 9, std::max(p.y, q.y) + 9};
    InvalidateRect(G().main, &r, FALSE);
  };
  if (in.count == 1) {
    const geoPoint only = in.points[0];
    PointListFree();
    DistanceToolAddPoint(POINT{0, 0});
    around(only, only);
    return;
  }
  const geoPoint a = in.points[in.count - 2], b = in.points[in.count - 1];
  // Shortened before the undo, which takes the entry at count - 1 as the new last point. The block
  // keeps its size until the next addition.
  in.count--;
  DistanceToolAddPoint(POINT{0, 0});
  around(a, b);
}

void PointListFree() {
  auto& in = I();
  std::free(in.points);
  // A null pointer lets realloc start a new list at the next addition.
  in.points = nullptr;
  in.count = 0;
}

void RoutePointsFree() {
  std::free(g_routePoints);
  g_routePoints = nullptr;
  g_routePointCount = 0;
  g_routeStopSelection = -1;
  g_routeFinishSelection = -1;
  g_routeStage = -1;
}

std::int16_t PointListCount() { return I().count; }
// Valid only until the list next grows, is replaced or is freed.
const geoPoint* PointListPoints() { return I().points; }
double DistanceToolTotal() { return I().total; }

void qarnhh::mapview_detail::FreeLists() {
  if (I().points) PointListFree();
  // Without route points the selections and the stage are left as they are.
  if (g_routePoints) RoutePointsFree();
}

void qarnhh::mapview_test::FailNextPointGrowth() { I().failNextGrowth = true; }
