// Polygons of contours: import, the inside test and clipping to a rectangle.
#include <cstdint>
#include <vector>

#include "orbenth/orbenth.h"

namespace {

// Products of two coordinate differences need 65 bits.
__extension__ typedef __int128 Wide;

bool SamePoint(const geoPoint& a, const geoPoint& b) { return a.x == b.x && a.y == b.y; }

// One side of the rectangle: which coordinate it bounds, the bound, and
// whether points must lie at or below it (max) or at or above it (min).
struct Side {
  bool onX;
  std::int64_t bound;
  bool isMax;

  std::int64_t Coord(const geoPoint& p) const { return onX ? p.x : p.y; }
  std::int64_t Other(const geoPoint& p) const { return onX ? p.y : p.x; }
  bool Inside(const geoPoint& p) const { return isMax ? Coord(p) <= bound : Coord(p) >= bound; }

  // Where the edge a-b crosses the side; a and b lie on opposite sides of
  // it, so the result lies between them. The other coordinate is rounded to
  // the nearest unit, halves away from a.
  geoPoint Cross(const geoPoint& a, const geoPoint& b) const {
    const std::int64_t ca = Coord(a), cb = Coord(b), oa = Other(a), ob = Other(b);
    const Wide num = static_cast<Wide>(ob - oa) * (bound - ca);
    const Wide den = cb - ca;  // never 0: a and b are on opposite sides
    Wide q = num / den, r = num % den;
    // Round the quotient to nearest.
    if (r != 0) {
      const Wide ar = r < 0 ? -r : r, ad = den < 0 ? -den : den;
      if (2 * ar >= ad) q += ((num < 0) != (den < 0)) ? -1 : 1;
    }
    const std::int64_t other = oa + static_cast<std::int64_t>(q);
    geoPoint p;
    if (onX) {
      p.x = static_cast<std::uint32_t>(bound);
      p.y = static_cast<std::uint32_t>(other);
    } else {
      p.x = static_cast<std::uint32_t>(other);
      p.y = static_cast<std::uint32_t>(bound);
    }
    return p;
  }
};

void ClipAgainst(const Side& side, const std::vector<geoPoint>& in, std::vector<geoPoint>& out) {
  out.clear();
  if (in.empty()) return;
  geoPoint prev = in.back();
  bool prevIn = side.Inside(prev);
  for (const geoPoint& cur : in) {
    const bool curIn = side.Inside(cur);
    if (curIn) {
      if (!prevIn) out.push_back(side.Cross(prev, cur));
      out.push_back(cur);
    } else if (prevIn) {
      out.push_back(side.Cross(prev, cur));
    }
    prev = cur;
    prevIn = curIn;
  }
}

// Drops repeated consecutive points, including a last point that repeats
// the first.
void DropRepeats(std::vector<geoPoint>& pts) {
  std::vector<geoPoint> kept;
  kept.reserve(pts.size());
  for (const geoPoint& p : pts) {
    if (kept.empty() || !SamePoint(kept.back(), p)) kept.push_back(p);
  }
  while (kept.size() > 1 && SamePoint(kept.front(), kept.back())) kept.pop_back();
  pts.swap(kept);
}

}  // namespace

bool geoPoly::importContour(const geoPoint* points, std::int32_t count) {
  if (points == nullptr || count < 1) return false;
  geoContour c;
  c.points.assign(points, points + count);
  contours.push_back(std::move(c));
  return true;
}

bool geoPoly::pointInsidePoly(const geoPoint& point) const {
  const std::int64_t px = point.x, py = point.y;
  bool inside = false;
  for (const geoContour& c : contours) {
    const std::size_t n = c.points.size();
    if (n < 3) continue;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const std::int64_t ax = c.points[j].x, ay = c.points[j].y;
      const std::int64_t bx = c.points[i].x, by = c.points[i].y;
      if ((ay > py) == (by > py)) continue;
      // The edge spans the horizontal through p: does it cross to the right
      // of p? Compare p.x with the crossing's x without dividing.
      const Wide cross = static_cast<Wide>(bx - ax) * (py - ay) - static_cast<Wide>(px - ax) * (by - ay);
      if ((by > ay) ? cross > 0 : cross < 0) inside = !inside;
    }
  }
  return inside;
}

void clipPolyToRect(const geoPoly* input, const geoRect* rect, geoPoly* output) {
  if (input == nullptr || rect == nullptr || output == nullptr) return;
  if (rect->xmax < rect->xmin || rect->ymax < rect->ymin) return;
  const Side sides[4] = {{true, rect->xmin, false}, {true, rect->xmax, true},
                         {false, rect->ymin, false}, {false, rect->ymax, true}};
  std::vector<geoPoint> a, b;
  for (const geoContour& c : input->contours) {
    a = c.points;
    DropRepeats(a);
    for (const Side& side : sides) {
      ClipAgainst(side, a, b);
      a.swap(b);
      if (a.empty()) break;
    }
    DropRepeats(a);
    if (a.size() < 3) continue;
    geoContour out;
    out.points = a;
    output->contours.push_back(std::move(out));
  }
}
