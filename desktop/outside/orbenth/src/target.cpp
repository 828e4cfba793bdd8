// Distance units and the destination point on the sphere.
#include "orbenth/target.h"

#include <algorithm>
#include <cmath>

#include "orbenth/orbenth.h"
#include "units.h"

using orbenth::detail::kRadPerUnit;
using orbenth::detail::Latitude;
using orbenth::detail::Longitude;

namespace {

// Kilometres per unit; 0 for an unknown unit.
double KmPer(std::int32_t unit) {
  switch (unit) {
    case GEO_UNIT_KILOMETRE:
      return 1.0;
    case GEO_UNIT_METRE:
      return 0.001;
    case GEO_UNIT_MILE:
      return 1.609344;
    default:
      return 0.0;
  }
}

// Rounds to the nearest unit and clamps before the cast, since converting a double outside the
// unsigned range is undefined: 3.5 gives 4 and -2 gives 0.
std::uint32_t Units(double v) { return static_cast<std::uint32_t>(std::clamp(std::floor(v + 0.5), 0.0, 4294967295.0)); }

}  // namespace

double GeoUnits_ConvertDistance(double distance, std::int32_t from, std::int32_t to) {
  const double a = KmPer(from);
  const double b = KmPer(to);
  // A factor of 0 marks an unknown unit; catching it here also keeps b from being a zero divisor.
  if (a == 0.0 || b == 0.0) return 0.0;
  // Goes through kilometres: 2 miles in metres is 2 * 1.609344 / 0.001 = 3218.688.
  return distance * a / b;
}

bool geoTargetPoint(const geoPoint* start, double distanceKm, double bearing, geoPoint* out) {
  if (start == nullptr || out == nullptr) return false;
  // Both coordinates are read before *out is written, so start and out may be the same point.
  const double lat1 = Latitude(start->y);
  const double lon1 = Longitude(start->x);
  const double d = distanceKm / orbenth::kEarthRadiusKm;
  const double sinLat = std::sin(lat1) * std::cos(d) + std::cos(lat1) * std::sin(d) * std::cos(bearing);
  // Rounding can carry the sine just past 1 near a pole, where asin would give NaN.
  const double lat2 = std::asin(std::clamp(sinLat, -1.0, 1.0));
  const double lon2 =
      lon1 + std::atan2(std::sin(bearing) * std::sin(d) * std::cos(lat1), std::cos(d) - std::sin(lat1) * sinLat);
  // Back to units: x = lon / rad-per-unit + 2^31, y = 2^31 - lat / rad-per-unit.
  out->x = Units(lon2 / kRadPerUnit + 2147483648.0);
  out->y = Units(2147483648.0 - lat2 / kRadPerUnit);
  return true;
}
