/*
 * Formats a distance given in kilometres as text with a unit. The unit system selects a pair of
 * units, the large one is tried first and the small one replaces it for short distances, and the
 * rounded figure then decides how many decimals appear.
 */
#include "panekit/distance.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

struct UnitPair {
  double largeKm, smallKm;  // kilometres per unit
  const char *largeShort, *smallShort, *largeLong, *smallLong;
  double switchBelow;  // large units below which the small one is used
};

// An unknown system code falls back to statute units rather than failing.
const UnitPair& Units(int system) {
  static const UnitPair kStatute{1.609344, 0.0003048, "mi", "ft", "miles", "feet", 0.1};
  static const UnitPair kMetric{1.0, 0.001, "km", "m", "kilometres", "metres", 1.0};
  static const UnitPair kNautical{1.852, 0.0003048, "nmi", "ft", "nautical miles", "feet", 0.1};
  switch (system) {
    case GEO_UNIT_SYSTEM_METRIC:
      return kMetric;
    case GEO_UNIT_SYSTEM_NAUTICAL:
      return kNautical;
    default:
      return kStatute;
  }
}

}  // namespace

std::string PanekitFormatDistance_Auto(double km, int unitSystem, int abbreviate, int autoUnit, int decimals,
                                       std::string* unitText, int* unitIndex, int /*flags*/, int spaceBeforeUnit) {
  // NaN and infinity leave here, before unitText and unitIndex are written, so those keep their
  // old contents.
  if (!std::isfinite(km)) return {};
  const UnitPair& u = Units(unitSystem);
  double value = km / u.largeKm;
  bool small = false;
  // The choice uses the magnitude before rounding: metric 0.9996 km becomes 999.6 m and, with no
  // decimals, prints as 1000 m rather than 1 km.
  if (autoUnit != 0 && std::fabs(value) < u.switchBelow) {
    value = km / u.smallKm;
    small = true;
  }
  const int digits = std::clamp(decimals, 0, 6);
  const double step = std::pow(10.0, digits);
  // Rounding comes before the whole-number test, so 5.96 with one decimal becomes 6.0 and prints
  // as "6", not "6.0".
  const double rounded = std::round(value * step) / step;
  // Whole figures show no decimals ("6 mi").
  const int shown = rounded == std::floor(rounded) ? 0 : digits;
  const char* unit = abbreviate != 0 ? (small ? u.smallShort : u.largeShort) : (small ? u.smallLong : u.largeLong);
  char text[512];
  std::snprintf(text, sizeof text, "%.*f%s%s", shown, rounded, spaceBeforeUnit != 0 ? " " : "", unit);
  if (unitText) *unitText = unit;
  if (unitIndex) *unitIndex = small ? 1 : 0;
  return text;
}
