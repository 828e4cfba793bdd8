/*
 * Checks and centres map rectangles, converts between a view scale and its sub-level, and computes
 * a ground resolution. The functions keep no state. RectCentre relies on IsValidGeoRect before its
 * arithmetic and on OnGlobe after it.
 */
#include "export/preview/geometry.h"

#include <cmath>
#include <limits>

bool IsValidGeoRect(const geoRect& rect, bool wrap) {
  if (!OnGlobe(geoPoint{rect.xmin, rect.ymin}) || !OnGlobe(geoPoint{rect.xmax, rect.ymax})) return false;
  if (rect.ymax < rect.ymin) return false;
  return wrap || rect.xmax >= rect.xmin;
}

std::uint32_t Midpoint(std::uint32_t a, std::uint32_t b) {
  if (a == b) return a;
  // Both halves below 2^31, so the sum stays below 2^32.
  return static_cast<std::uint32_t>(a / 2.0 + b / 2.0 + 0.5);
}

bool RectCentre(const geoRect& rect, geoPoint* out, bool wrap) {
  if (out) *out = geoPoint{0, 0};
  if (!IsValidGeoRect(rect, wrap)) return false;
  std::uint32_t west = rect.xmin;
  std::uint32_t east = rect.xmax;
  if (wrap && east < west) {
    // The edge nearer the 180th meridian moves a full turn, which keeps the centre on the globe:
    // from 160 to -178 the east edge becomes 182 and the centre 171, where moving the west edge
    // would give -189.
    if (east - kGlobeWest < kGlobeEast - west)
      east += kGlobeTurn;
    else
      west -= kGlobeTurn;
  }
  const geoPoint centre{Midpoint(west, east), Midpoint(rect.ymin, rect.ymax)};
  if (out) *out = centre;
  return OnGlobe(centre);
}

double SubLevelScale(int subLevel) {
  if (subLevel < 0 || subLevel > 7) return 1.0;
  return 16.0 / (16 - subLevel);
}

int ScaleToSubLevel(double scale) {
  // Written as a negation so that a NaN scale also gives 0.
  if (!(scale >= 1.0)) return 0;
  if (scale >= 2.0) return 7;
  // Solves scale = 16 / (16 - n) for n: 1.5 gives 5.33, which reads as 5.
  return static_cast<int>((scale - 1.0) / scale * 16.0 + 0.5);
}

int ScaleToSubLevelRounded(double scale) {
  if (!(scale > 1.0)) return 0;
  // Below 16 for every finite scale; an infinite one reads as 16.
  const double v = std::isinf(scale) ? 16.0 : (scale - 1.0) / scale * 16.0;
  // Rounds halves down: a scale of 32 gives 15.5 and so 15.
  return static_cast<int>(std::ceil(v - 0.5));
}

void GroundResolution(int level, int subLevel, std::int32_t* out) {
  if (!out) return;
  const double k = (level < 13 || (level == 13 && subLevel == 0)) ? 5237.642546 : 5363.4432;
  // Stays a double until its range is checked, because casting an out-of-range double to an
  // integer is undefined.
  const double r = std::trunc(k * 40040000.0 / (std::ldexp(1.0, level) * 1024.0 * SubLevelScale(subLevel)));
  *out = (std::isfinite(r) && r >= std::numeric_limits<std::int32_t>::min() &&
          r <= std::numeric_limits<std::int32_t>::max())
             ? static_cast<std::int32_t>(r)
             : 0;
}
