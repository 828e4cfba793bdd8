// Great-circle distances and the nearest point of a segment.
#include <algorithm>
#include <cmath>

#include "orbenth/orbenth.h"
#include "units.h"

using orbenth::detail::Latitude;
using orbenth::detail::Longitude;

namespace {

double Haversine(double lat1, double lon1, double lat2, double lon2) {
  const double sLat = std::sin(0.5 * (lat2 - lat1));
  const double sLon = std::sin(0.5 * (lon2 - lon1));
  double h = sLat * sLat + std::cos(lat1) * std::cos(lat2) * sLon * sLon;
  h = std::clamp(h, 0.0, 1.0);
  // atan2 rather than asin keeps its precision for nearly antipodal points.
  return 2.0 * std::atan2(std::sqrt(h), std::sqrt(1.0 - h)) * orbenth::kEarthRadiusKm;
}

// A point of the segment at parameter t, in (unrounded) units.
struct Line {
  double x0, y0, dx, dy;
  double X(double t) const { return x0 + t * dx; }
  double Y(double t) const { return y0 + t * dy; }
};

double DistanceAt(const Line& line, double t, double pLat, double pLon) {
  return Haversine(pLat, pLon, (2147483648.0 - line.Y(t)) * orbenth::detail::kRadPerUnit,
                   (line.X(t) - 2147483648.0) * orbenth::detail::kRadPerUnit);
}

}  // namespace

double geoDistance(const geoPoint* a, const geoPoint* b) {
  if (a == nullptr || b == nullptr) return 0.0;
  return Haversine(Latitude(a->y), Longitude(a->x), Latitude(b->y), Longitude(b->x));
}

double geoDistanceToLine(const geoPoint* p, const geoPoint* start, const geoPoint* end,
                         geoPoint* nearest) {
  if (p == nullptr || start == nullptr || end == nullptr) return 0.0;
  const Line line{static_cast<double>(start->x), static_cast<double>(start->y),
                  static_cast<double>(end->x) - static_cast<double>(start->x),
                  static_cast<double>(end->y) - static_cast<double>(start->y)};
  // First guess: project in a local plane where a unit of longitude is
  // shortened by the cosine of p's latitude.
  const double pLat = Latitude(p->y), pLon = Longitude(p->x);
  const double c = std::cos(pLat);
  const double ex = line.dx * c, ey = line.dy;
  const double len2 = ex * ex + ey * ey;
  double t = 0.0;
  if (len2 > 0.0) {
    t = ((static_cast<double>(p->x) - line.x0) * c * ex + (static_cast<double>(p->y) - line.y0) * ey) / len2;
  }
  geoPoint best;
  if (t <= 0.0) {
    best = *start;
  } else if (t >= 1.0) {
    best = *end;
  } else {
    // The plane is only an approximation: settle t on the sphere itself by
    // a golden-section search on [0, 1], which holds the one minimum of the
    // distance along a segment of map size.
    constexpr double kGolden = 0.6180339887498949;
    double lo = 0.0, hi = 1.0;
    double a = hi - kGolden * (hi - lo), b = lo + kGolden * (hi - lo);
    double fa = DistanceAt(line, a, pLat, pLon), fb = DistanceAt(line, b, pLat, pLon);
    for (int i = 0; i < 90 && hi - lo > 1e-16; ++i) {
      if (fa <= fb) {
        hi = b;
        b = a;
        fb = fa;
        a = hi - kGolden * (hi - lo);
        fa = DistanceAt(line, a, pLat, pLon);
      } else {
        lo = a;
        a = b;
        fa = fb;
        b = lo + kGolden * (hi - lo);
        fb = DistanceAt(line, b, pLat, pLon);
      }
    }
    t = 0.5 * (lo + hi);
    best.x = static_cast<std::uint32_t>(std::llround(line.X(t)));
    best.y = static_cast<std::uint32_t>(std::llround(line.Y(t)));
  }
  if (nearest != nullptr) *nearest = best;
  return geoDistance(p, &best);
}
