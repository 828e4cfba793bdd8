// The square around a point and the points of a direction arrow.
#include "helpers/shapes.h"

#include "coords/units.h"

namespace qarnhh {

void RectAroundPoint(RECT* out, POINT point, std::int32_t r) {
  if (!out) return;
  *out = RECT{point.x - r, point.y - r, point.x + r, point.y + r};
}

void ArrowPoints(double angle, std::int32_t side, std::int32_t tip, POINT* points, std::int32_t x,
                 std::int32_t y) {
  if (!points) return;
  auto at = [&](std::int32_t distance, double bearing) {
    devPoint p;
    GeoPointAtBearing(distance, bearing, x, y, &p);
    return POINT{p.x, p.y};
  };
  points[0] = POINT{x, y};
  points[1] = at(side, angle + 120);
  points[2] = at(tip, angle);
  points[3] = at(side, angle - 120);
  points[4] = POINT{x, y};
}

}  // namespace qarnhh
