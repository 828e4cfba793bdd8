// Texts of positions, distances and directions as the handheld shows them.
// Every text is a wide (16-bit) string; every function writes nothing when
// its output is null.
#pragma once

#include <cstdint>
#include <string>

#include "coords/geopoint.h"

namespace qarnhh {

// Position format numbers (the coordinate format preference).
inline constexpr int kFormatDegrees = 0;         // N 43.808166°
inline constexpr int kFormatDegMin = 1;          // N 43°48.490'
inline constexpr int kFormatDegMinSec = 2;       // N 43°48'29"
inline constexpr int kFormatUtm = 3;             // 30U 699896 5709143

// The text of a position in the given format: formats 0 to 2 as
// FormatLatLon with fields of `width` characters (callers pass 12), format
// 3 as FormatUtm; any other format leaves the text unchanged.
void FormatPosition(geoPoint point, std::u16string* out, std::int16_t width, int format);

// "<latitude field>,  <longitude field>". A position outside the valid
// range prints as latitude 0, longitude 0; latitude 0 shows 'S' and
// longitude 0 shows 'W'.
void FormatLatLon(geoPoint point, std::u16string* out, std::int16_t width, int format);

// "<zone and band> <easting, 6 digits> <northing, 7 digits>", whole metres
// truncated. A position outside the valid range prints as 0, 0.
void FormatUtm(geoPoint point, std::u16string* out);

// One latitude or longitude field of `width` characters: the hemisphere
// letter, the degrees right-aligned in three places, the value in the
// format, cut at the width, padded with '0', and the unit mark ('°', '\'',
// '"') in place of the last character. Format 3 (and any other) gives an
// empty field. `value` is the absolute value of the angle.
void CoordField(double value, char16_t letter, std::u16string* out, std::int16_t width,
                int format);

// Sign, whole part, '.', and fraction digits (truncated, never rounded)
// until the text holds width - 1 characters. A value that is not a number
// writes as 0.
void DecimalText(double value, std::u16string* out, std::int16_t width);

// "<n> ft" below one mile, else "<n>.<d> mi" rounded to the tenth. Negative
// distances and values that are not numbers show as 0 ft.
void FormatDistance(std::u16string* out, double kilometres);

// "%d".
void FormatIntText(std::u16string* out, std::int32_t value);

// The compass point of a heading in whole degrees: 0 is a blank (no
// heading), then "N", "NE", ... by the ranges the program has always shown.
void CompassText(std::int32_t heading, std::u16string* out);

}  // namespace qarnhh
