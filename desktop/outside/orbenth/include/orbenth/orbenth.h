// Orbenth: the geometry library that map production calls for surface
// areas, distances and polygons. Positions are geoPoints (geo/point.h): x =
// (longitude + 256) * 2^23, y = (256 - latitude) * 2^23, so y grows
// southward. A geoRect is (xmin, ymin, xmax, ymax) = (west, north, east,
// south).
//
// The Earth is the map library's sphere, radius kEarthRadiusKm; distances
// are kilometres. Nothing here fails: degenerate input gives 0 or an empty
// result. The functions keep no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "geo/point.h"

namespace orbenth {
inline constexpr double kEarthRadiusKm = 6372.56392139949;
}  // namespace orbenth

// The unit of geoArea. Only one unit exists: square kilometres.
enum GEO_UNIT_AREA : std::int32_t { GEO_UNIT_AREA_KM2 = 0 };

// The surface of the spherical zone cut out by the rectangle, in km²:
// R² * Δλ * (sin φnorth - sin φsouth). Disjoint pieces of a rectangle sum
// to the rectangle (the cutter's progress divides by the whole). An empty
// or inverted rectangle (xmax <= xmin or ymax <= ymin) gives 0; so does a
// null one.
double geoArea(const geoRect* rect, GEO_UNIT_AREA unit);

// The great-circle distance between a and b in km (haversine).
double geoDistance(const geoPoint* a, const geoPoint* b);

// The distance in km from p to the nearest point of the segment start-end,
// which is written into *nearest when nearest is not null. When the nearest
// point is an end of the segment, *nearest is that end exactly (callers
// compare it with start and end for equality); an interior nearest point is
// rounded to whole units. The result is geoDistance(p, *nearest).
double geoDistanceToLine(const geoPoint* p, const geoPoint* start, const geoPoint* end,
                         geoPoint* nearest);

// One ring of a polygon. The closing edge from the last point back to the
// first is implied whether or not the first point is repeated at the end.
struct geoContour {
  std::vector<geoPoint> points;

  const geoPoint* data() const { return points.data(); }
  std::int32_t count() const { return static_cast<std::int32_t>(points.size()); }
};

// A polygon of contours, constructed empty. It owns copies of its contours;
// callers read `contours` directly (number, points, counts).
class geoPoly {
 public:
  std::vector<geoContour> contours;

  std::int32_t contourCount() const { return static_cast<std::int32_t>(contours.size()); }

  // Adds a copy of points[0 .. count) as one more contour; the caller's
  // array may be temporary. False, adding nothing, for a null array or a
  // count below 1.
  bool importContour(const geoPoint* points, std::int32_t count);

  // Even-odd rule over all contours together, so a second contour inside
  // the first is a hole. Exact integer arithmetic; a point on an edge may
  // fall either way.
  bool pointInsidePoly(const geoPoint& point) const;
};

// Clips every contour of input to the closed rectangle and appends the
// results to output, which owns them (the caller made it empty). Each
// contour is clipped on its own (Sutherland-Hodgman, one rectangle side at
// a time, crossing points rounded to whole units); a contour that leaves
// fewer than three points adds nothing. A concave contour that leaves the
// rectangle and comes back stays one contour whose pieces meet along the
// rectangle's edge, enclosing the same area as the true intersection.
void clipPolyToRect(const geoPoly* input, const geoRect* rect, geoPoly* output);
