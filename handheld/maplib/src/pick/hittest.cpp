// The geometric tests of a pick: a polyline against a rectangle and a point
// against a polygon.
#include <cmath>

#include "map/units.h"
#include "pick/pick.h"

namespace maplib::pick {
namespace {

struct P {
  double x, y;
};

bool In(const P& p, const HitRect& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// The segment test: ends on the same outer side miss; otherwise the edge
// crossings decide. A vertical segment has an infinite slope, which the
// arithmetic below turns into the right answer only by luck, so it is
// decided directly (its x lies in [left, right] once the side tests passed).
bool SegmentHits(P a, P b, const HitRect& r) {
  if ((a.x < r.left && b.x < r.left) || (a.x > r.right && b.x > r.right) || (a.y < r.top && b.y < r.top) ||
      (a.y > r.bottom && b.y > r.bottom)) {
    return false;
  }
  if (b.x < a.x) std::swap(a, b);
  if (a.x == b.x) return true;  // vertical: both sides already straddle or touch
  if (a.y == b.y) return true;  // horizontal: y lies within [top, bottom] after the side tests
  const double s = (b.x - a.x) / (b.y - a.y);
  auto xAt = [&](double y) { return (y - a.y) * s + a.x; };
  auto xInside = [&](double x) { return x >= r.left && x <= r.right; };
  if (a.x < r.left) {
    const double yl = (r.left - a.x) / s + a.y;
    if (yl < r.top) return xInside(xAt(r.top));
    if (yl <= r.bottom) return true;
    return xInside(xAt(r.bottom));
  }
  if (a.y < r.top) return xInside(xAt(r.top));
  return xInside(xAt(r.bottom));
}

template <typename Get>
bool PolylineHits(UInt16 n, Get get, const HitRect& r, UInt8* inside) {
  if (inside) *inside = 0;
  if (n == 0) return false;
  for (UInt16 k = 0; k < n; ++k) {
    const P a = get(k);
    if (In(a, r)) {
      if (inside) *inside = 1;
      return true;
    }
    if (k + 1 < n && SegmentHits(a, get(static_cast<UInt16>(k + 1)), r)) return true;
  }
  return false;
}

}  // namespace

HitRect HitRectOf(const devRect& r) {
  return HitRect{double(r.left), double(r.top), double(r.right), double(r.bottom)};
}
HitRect HitRectOf(const geoRect& r) { return HitRect{double(r.xmin), double(r.ymin), double(r.xmax), double(r.ymax)}; }

bool PolylineHitsRect(const PrimPoint* points, UInt16 count, const HitRect& rect, bool deviceUnits, UInt8* inside) {
  if (!points) count = 0;
  return PolylineHits(
      count,
      [&](UInt16 k) {
        return deviceUnits ? P{double(PrimDevX(points[k])), double(PrimDevY(points[k]))}
                           : P{double(points[k].x), double(points[k].y)};
      },
      rect, inside);
}

bool PolylineHitsRect(const devPoint* points, UInt16 count, const HitRect& rect, UInt8* inside) {
  if (!points) count = 0;
  return PolylineHits(count, [&](UInt16 k) { return P{double(points[k].x), double(points[k].y)}; }, rect, inside);
}

bool PointInPolygon(devPoint point, const devPoint* points, Int16 count) {
  if (!points || count < 1) return false;
  using units::kPi;
  double sum = 0;
  for (Int16 k = 0; k < count; ++k) {
    const devPoint& a = points[k];
    const devPoint& b = points[(k + 1) % count];
    const double d = std::atan2(double(b.y) - point.y, double(b.x) - point.x) -
                     std::atan2(double(a.y) - point.y, double(a.x) - point.x);
    if (d > -kPi && d < kPi) {
      sum += d;
    } else if (d > kPi) {
      sum += d - 2 * kPi;
    } else if (d < -kPi) {
      sum += d + 2 * kPi;
    }
  }
  const double w = std::fabs(sum) * 0.25 / kPi;
  const double f = w > 0 ? w - std::floor(w) : w - std::ceil(w);
  return f > 0.25 && f < 0.75;
}

}  // namespace maplib::pick
