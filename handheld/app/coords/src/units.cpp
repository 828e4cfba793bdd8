// geoPoint units, degrees and the numeric helpers of the position texts.
#include "coords/units.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace qarnhh {
namespace {

// At this scale 32 bits span 512 degrees, which is why the conversions shift by 256: 0 degrees
// falls on 2^31, the middle of the range.
constexpr double kUnitsPerDegree = 8388608.0;  // 2^23
constexpr double kUnitsMax = 4294967295.0;      // largest geoPoint coordinate

// Truncates a geoPoint coordinate already in units, keeping it inside the
// 32-bit range instead of overflowing.
std::uint32_t UnitsTruncated(double units, double if_not_a_number) {
  // NaN has to be replaced first: it fails both range tests below and would reach the cast, which
  // is undefined for it.
  if (std::isnan(units)) units = if_not_a_number;
  if (units <= 0.0) return 0;
  if (units >= kUnitsMax) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(units);
}

}  // namespace

// Cuts towards zero, so -2.7 gives -2. Values beyond the range stop at its ends and NaN gives 0,
// because a plain cast would be undefined for them.
std::int32_t TruncToInt32(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// y grows southwards and x eastwards. Latitude 45 gives (256 - 45) * 2^23 = 1769996288. A NaN
// angle counts as 0 degrees.
void DegreesToGeoPoint(double latitude, double longitude, geoPoint* out) {
  if (out == nullptr) return;
  out->y = UnitsTruncated((256.0 - latitude) * kUnitsPerDegree, 256.0 * kUnitsPerDegree);
  out->x = UnitsTruncated((longitude + 256.0) * kUnitsPerDegree, 256.0 * kUnitsPerDegree);
}

// Dividing by a power of two loses nothing in a double. A point of 0, 0 becomes latitude 256 and
// longitude -256, which CoordsValid refuses.
void GeoPointToDegrees(geoPoint point, double* latitude, double* longitude) {
  if (latitude != nullptr) *latitude = 256.0 - point.y / kUnitsPerDegree;
  if (longitude != nullptr) *longitude = point.x / kUnitsPerDegree - 256.0;
}

// Both ends are included; NaN fails every comparison and is therefore not valid.
bool CoordsValid(double latitude, double longitude) {
  return latitude >= -90.0 && latitude <= 90.0 && longitude >= -180.0 && longitude <= 180.0;
}

namespace {

std::int16_t ClampInt16(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole > 32767.0) return 32767;
  if (whole < -32768.0) return -32768;
  return static_cast<std::int16_t>(whole);
}

}  // namespace

// The sign goes to the degrees and the minutes stay positive: -12.5 gives -12 and 30.0. Either
// output may be null.
void DegMin(double value, std::int16_t* degrees, double* minutes) {
  // An angle that is not finite has no minutes; it counts as 0.
  const double magnitude = std::isfinite(value) ? std::fabs(value) : 0.0;
  if (!std::isfinite(value)) value = 0.0;
  const double whole = std::trunc(magnitude);
  if (degrees != nullptr) *degrees = ClampInt16(value < 0 ? -whole : whole);
  if (minutes != nullptr) *minutes = (magnitude - whole) * 60.0;
}

// Splits the decimal minutes from DegMin once more: -12.265625 gives -12, then 15.9375 minutes, so
// 15 and 56.25 seconds.
void DegMinSec(double value, std::int16_t* degrees, std::int16_t* minutes, double* seconds) {
  double decimal_minutes = 0.0;
  DegMin(value, degrees, &decimal_minutes);
  const double whole = std::trunc(decimal_minutes);
  if (minutes != nullptr) *minutes = ClampInt16(whole);
  if (seconds != nullptr) *seconds = (decimal_minutes - whole) * 60.0;
}

// Hours are not folded into days: 90061 seconds gives 25, 1 and 1.
void SplitSeconds(std::uint32_t total, std::int32_t* hours, std::int32_t* minutes,
                  std::int32_t* seconds) {
  std::int32_t h = 0, m = 0, s = 0;
  if (total < 60) {
    s = static_cast<std::int32_t>(total);
  } else {
    h = static_cast<std::int32_t>(total / 3600);
    const std::uint32_t rest = total % 3600;
    m = static_cast<std::int32_t>(rest / 60);
    s = static_cast<std::int32_t>(rest % 60);
  }
  if (hours != nullptr) *hours = h;
  if (minutes != nullptr) *minutes = m;
  if (seconds != nullptr) *seconds = s;
}

// Cuts rather than rounds: 1.239 gives 123.
std::int32_t DoubleToHundredths(double value) { return TruncToInt32(value * 100.0); }

std::int32_t DoubleToTenths(double value) { return TruncToInt32(value * 10.0); }

double ParseDouble(const char16_t* text) {
  if (text == nullptr) return 0.0;
  // The number is plain ASCII; the first character beyond it ends the
  // number anyway, so the copy stops at the first one outside ASCII.
  std::string narrow;
  for (const char16_t* p = text; *p != u'\0' && *p < 0x80; ++p) {
    narrow.push_back(static_cast<char>(*p));
  }
  // strtod ignores what follows the number and returns 0.0 if there is none, so a caller cannot
  // tell such a text from a real zero.
  return std::strtod(narrow.c_str(), nullptr);
}

// Codes 2 to 8 go clockwise from north-east in steps of 45 degrees; 1 and all other codes give 0,
// north.
std::int32_t DirectionDegrees(std::int32_t code) {
  switch (code) {
    case 2: return 45;
    case 3: return 90;
    case 4: return 135;
    case 5: return 180;
    case 6: return 225;
    case 7: return 270;
    case 8: return 315;
    default: return 0;
  }
}

// Screen y grows downwards, so the cosine part is subtracted to make bearing 0 point up. From 50,
// 50 a distance of 100 at bearing 90 gives 150, 50. Each offset is truncated before it is added,
// so opposite bearings stay symmetric about the centre.
void GeoPointAtBearing(std::int32_t distance, double bearing, std::int32_t x, std::int32_t y,
                       devPoint* out) {
  if (out == nullptr) return;
  if (bearing < 0) {
    bearing += 360.0;
  } else if (bearing > 360.0) {
    bearing -= 360.0;
  }
  const double radians = bearing * 0.017453292519943295;
  const double d = distance;
  out->x = TruncToInt32(static_cast<double>(x) + std::trunc(std::sin(radians) * d));
  out->y = TruncToInt32(static_cast<double>(y) - std::trunc(std::cos(radians) * d));
}

}  // namespace qarnhh
