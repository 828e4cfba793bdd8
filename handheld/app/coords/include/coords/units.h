// Conversions between geoPoint units and degrees, and the small numeric
// helpers behind the program's position, distance and time texts.
#pragma once

#include <cstdint>

#include "coords/geopoint.h"

namespace qarnhh {

// Degrees to geoPoint units, each coordinate truncated to unsigned 32 bits
// (UtmToGeoPoint rounds instead). Positions outside the geoPoint range
// (latitude -256..256, longitude -256..256) clamp to the nearest end of
// the range; a coordinate that is not a number becomes 0 degrees. Nothing
// happens when `out` is null.
void DegreesToGeoPoint(double latitude, double longitude, geoPoint* out);

// geoPoint units to degrees: latitude = 256 - y * 2^-23,
// longitude = x * 2^-23 - 256. Missing outputs are ignored.
void GeoPointToDegrees(geoPoint point, double* latitude, double* longitude);

// True when -90 <= latitude <= 90 and -180 <= longitude <= 180 (false for
// values that are not numbers).
bool CoordsValid(double latitude, double longitude);

// Whole degrees and decimal minutes of an angle: degrees = trunc(|value|),
// negated for a negative value; minutes = (|value| - whole degrees) * 60.
// Degrees beyond the 16-bit range are clamped to it.
void DegMin(double value, std::int16_t* degrees, double* minutes);

// As DegMin with the minutes truncated and the rest as decimal seconds.
void DegMinSec(double value, std::int16_t* degrees, std::int16_t* minutes, double* seconds);

// Splits a duration in whole seconds into hours, minutes and seconds.
void SplitSeconds(std::uint32_t total, std::int32_t* hours, std::int32_t* minutes,
                  std::int32_t* seconds);

// trunc(value * 100) and trunc(value * 10); results beyond 32 bits clamp,
// values that are not numbers give 0.
std::int32_t DoubleToHundredths(double value);
std::int32_t DoubleToTenths(double value);

// The leading floating-point number of a wide text, as the C library reads
// one (leading white space, sign, decimal or hexadecimal digits, exponent,
// "inf", "nan"); the rest of the text is ignored. 0 for a null text or one
// that does not begin with a number.
double ParseDouble(const char16_t* text);

// The bearing in degrees of a direction code: 2 -> 45, 3 -> 90, ... 8 -> 315,
// anything else 0.
std::int32_t DirectionDegrees(std::int32_t code);

// The pixel at `distance` pixels from (x, y) towards `bearing` degrees
// clockwise from up, screen y growing downward. Nothing happens when `out`
// is null.
void GeoPointAtBearing(std::int32_t distance, double bearing, std::int32_t x, std::int32_t y,
                       devPoint* out);

// Conversion of a double to a 32-bit integer by truncation, clamped to the
// 32-bit range; 0 for a value that is not a number.
std::int32_t TruncToInt32(double value);

}  // namespace qarnhh
