// Spherical zone areas.
#include <cmath>

#include "orbenth/orbenth.h"
#include "units.h"

using orbenth::detail::Latitude;
using orbenth::detail::kRadPerUnit;

double geoArea(const geoRect* rect, GEO_UNIT_AREA /*unit*/) {
  if (rect == nullptr || rect->xmax <= rect->xmin || rect->ymax <= rect->ymin) return 0.0;
  const double dLon = static_cast<double>(rect->xmax - rect->xmin) * kRadPerUnit;
  const double north = Latitude(rect->ymin), south = Latitude(rect->ymax);
  // sin a - sin b as a product, so a thin band keeps its digits instead of
  // losing them to the difference of two nearly equal sines.
  const double band = 2.0 * std::cos(0.5 * (north + south)) * std::sin(0.5 * (north - south));
  return orbenth::kEarthRadiusKm * orbenth::kEarthRadiusKm * dLon * band;
}
