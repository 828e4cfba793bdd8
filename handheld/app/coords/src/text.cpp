// Texts of positions, distances and compass directions.
#include "coords/text.h"

#include <cmath>
#include <cstdio>

#include "coords/convert.h"
#include "coords/units.h"
#include "map/units.h"
#include "platform/wtext.h"

namespace qarnhh {
namespace {

constexpr char16_t kDegreeMark = u'\u00B0';

void AppendAscii(std::u16string& out, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) out.push_back(static_cast<unsigned char>(*p));
}

// Sign, whole part, '.', then fraction digits one at a time from the
// double's exact value, never rounded, until width - 1 characters stand
// in `out` counted from `start`.
void AppendDecimal(std::u16string& out, double value, std::size_t start, int width) {
  if (!std::isfinite(value)) value = 0.0;
  if (value < 0) out.push_back(u'-');
  const double magnitude = std::fabs(value);
  const double whole = std::trunc(magnitude);
  // Large enough for any finite double, whose whole part has at most 309 digits. As `whole` is
  // already truncated, "%.0f" has nothing to round.
  char text[400];
  std::snprintf(text, sizeof text, "%.0f", whole);
  AppendAscii(out, text);
  out.push_back(u'.');
  double fraction = magnitude - whole;
  // The sign and the point count towards the width, but a long whole part is never cut: 3.14159
  // with width 6 gives "3.141", while 1234.5 with width 4 gives "1234." and no digits.
  while (static_cast<int>(out.size() - start) < width - 1) {
    fraction *= 10.0;
    double digit = std::trunc(fraction);
    if (digit > 9.0) digit = 9.0;
    out.push_back(static_cast<char16_t>(u'0' + static_cast<int>(digit)));
    fraction -= digit;
  }
}

// Appends `part` but no further than `width` characters of the field.
void AppendUpTo(std::u16string& field, const std::u16string& part, int width) {
  for (char16_t c : part) {
    if (static_cast<int>(field.size()) >= width) break;
    field.push_back(c);
  }
}

// The last part of a field (decimal degrees, minutes or seconds): a blank
// keeps a one-digit number aligned, then 14 characters of decimal text.
void AppendLastPart(std::u16string& field, double value, int width) {
  std::u16string part;
  if (value < 10.0) part.push_back(u' ');
  // Passing part.size() as the start leaves the blank out of the count, so 5.5 and 15.5 get the
  // same number of decimals after it.
  AppendDecimal(part, value, part.size(), 14);
  AppendUpTo(field, part, width);
}

}  // namespace

void DecimalText(double value, std::u16string* out, std::int16_t width) {
  if (out == nullptr) return;
  out->clear();
  AppendDecimal(*out, value, 0, width);
}

// Builds letter, degrees in three columns, then the parts the format asks for, and finishes with a
// unit mark in the last place. value is a magnitude, since the letter carries the sign. 5.5 with
// N, width 10 and degrees-minutes grows to "N  5°30.00", and the mark then replaces the last
// digit: "N  5°30.0'". A bad format or width leaves *out empty.
void CoordField(double value, char16_t letter, std::u16string* out, std::int16_t width,
                int format) {
  if (out == nullptr) return;
  out->clear();
  if (format < kFormatDegrees || format > kFormatDegMinSec || width <= 0) return;
  const int w = width;
  if (!std::isfinite(value)) value = 0.0;

  std::u16string field;
  field.push_back(letter);
  // Blanks stand in for missing hundreds and tens, so 5, 45 and 123 degrees line up. The tests may
  // use the unrounded value because the degrees are truncated later: 9.99 still prints one digit.
  if (value < 10.0) {
    field.append(u"  ");
  } else if (value < 100.0) {
    field.push_back(u' ');
  }

  if (format == kFormatDegrees) {
    std::u16string part;
    AppendDecimal(part, value, 0, 14);
    AppendUpTo(field, part, w);
  } else {
    const double degrees = std::trunc(value);
    char text[400];
    std::snprintf(text, sizeof text, "%.0f", degrees);
    std::u16string part;
    AppendAscii(part, text);
    part.push_back(kDegreeMark);
    AppendUpTo(field, part, w);
    const double minutes = (value - degrees) * 60.0;
    // With three or fewer columns left, the next part is dropped and the padding below fills the
    // field.
    bool ended = static_cast<int>(field.size()) >= w - 3;
    if (!ended && format == kFormatDegMinSec) {
      // Truncating keeps the minutes within 0 to 59 and hands the rest to the seconds: 30.25
      // becomes 30 minutes and 15 seconds. Rounding could show 60.
      const double whole_minutes = std::trunc(minutes);
      std::u16string minute_part;
      if (whole_minutes < 10.0) minute_part.push_back(u' ');
      std::snprintf(text, sizeof text, "%.0f'", whole_minutes);
      AppendAscii(minute_part, text);
      AppendUpTo(field, minute_part, w);
      ended = static_cast<int>(field.size()) >= w - 3;
      if (!ended) AppendLastPart(field, (minutes - whole_minutes) * 60.0, w);
    } else if (!ended) {
      AppendLastPart(field, minutes, w);
    }
  }

  // Pad to the width, then the unit mark takes the last place. A point
  // just before the mark would dangle, so the field is one shorter then.
  if (field.size() > static_cast<std::size_t>(w)) field.resize(w);
  while (static_cast<int>(field.size()) < w) field.push_back(u'0');
  // When the point sits in the last place but one, shortening the field makes it the last
  // character, and the mark overwrites it: "N  5°30.0" with width 9 becomes "N  5°30'".
  std::size_t length = static_cast<std::size_t>(w);
  if (w >= 2 && field[w - 2] == u'.') length = w - 1;
  field.resize(length);
  const char16_t mark = format == kFormatDegrees ? kDegreeMark
                        : format == kFormatDegMin ? u'\''
                                                  : u'"';
  field.back() = mark;
  *out = field;
}

void FormatLatLon(geoPoint point, std::u16string* out, std::int16_t width, int format) {
  if (out == nullptr) return;
  double latitude = 0.0;
  double longitude = 0.0;
  GeoPointToDegrees(point, &latitude, &longitude);
  // A position out of range is shown as 0, 0 so that CoordField never gets more than three digits
  // of degrees.
  if (!CoordsValid(latitude, longitude)) {
    latitude = 0.0;
    longitude = 0.0;
  }
  std::u16string lat_field;
  std::u16string lon_field;
  // The sign is expressed by the letter alone, so the magnitude is passed on. Exactly 0 takes S
  // and W.
  CoordField(std::fabs(latitude), latitude > 0 ? u'N' : u'S', &lat_field, width, format);
  CoordField(std::fabs(longitude), longitude > 0 ? u'E' : u'W', &lon_field, width, format);
  *out = lat_field + u",  " + lon_field;
}

void FormatUtm(geoPoint point, std::u16string* out) {
  if (out == nullptr) return;
  double northing = 0.0;
  double easting = 0.0;
  std::u16string zone;
  if (GeoPointToUtm(point, &northing, &easting, &zone) == 0) {
    // Like the latitude and longitude texts, a position outside the valid
    // range shows as latitude 0, longitude 0.
    GeoToUtm(0.0, 0.0, &northing, &easting, &zone);
  }
  // Easting comes first with six digits, then northing with seven, both in whole metres with the
  // fraction cut and leading zeros kept, so the columns stay fixed.
  char text[48];
  std::snprintf(text, sizeof text, " %06ld %07ld", static_cast<long>(TruncToInt32(easting)),
                static_cast<long>(TruncToInt32(northing)));
  *out = zone + platform::Widen(text);
}

// Dispatches on the format. A value that is neither a degree format nor UTM leaves *out as it was,
// while CoordField would empty it.
void FormatPosition(geoPoint point, std::u16string* out, std::int16_t width, int format) {
  if (out == nullptr) return;
  if (format >= kFormatDegrees && format <= kFormatDegMinSec) {
    FormatLatLon(point, out, width, format);
  } else if (format == kFormatUtm) {
    FormatUtm(point, out);
  }
}

void FormatDistance(std::u16string* out, double kilometres) {
  if (out == nullptr) return;
  if (!(kilometres > 0.0)) kilometres = 0.0;  // negative or not a number
  // Beyond the 32-bit count of miles the text would wrap; it stops there.
  constexpr double kMaxKilometres = 4294967295.0 / units::kMilesPerKm;
  if (kilometres > kMaxKilometres) kilometres = kMaxKilometres;
  const double miles = kilometres * units::kMilesPerKm;
  char text[48];
  // Below one mile the text is in whole feet, cut rather than rounded.
  if (miles < 1.0) {
    std::snprintf(text, sizeof text, "%lu ft",
                  static_cast<unsigned long>(TruncToInt32(kilometres * units::kFeetPerKm)));
  } else {
    // Adding half a tenth before splitting rounds to one decimal, and taking both parts from the
    // same r keeps the carry right: 1.96 miles gives r = 2.01, whole 2 and tenth 20 - 20 = 0, so
    // "2.0 mi".
    const double r = miles + 0.05;
    const double whole = std::trunc(r);
    // Converting a double beyond the 32-bit range is undefined, so the limit is tested before the
    // cast.
    const std::uint32_t whole_miles = whole >= 4294967295.0 ? 4294967295u
                                                             : static_cast<std::uint32_t>(whole);
    const std::int32_t tenth = TruncToInt32(std::trunc(r * 10.0) - 10.0 * whole);
    std::snprintf(text, sizeof text, "%lu.%d mi", static_cast<unsigned long>(whole_miles),
                  static_cast<int>(tenth));
  }
  *out = platform::Widen(text);
}

void FormatIntText(std::u16string* out, std::int32_t value) {
  if (out == nullptr) return;
  // The longest value, -2147483648, needs 11 characters and the terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  *out = platform::Widen(text);
}

// Heading 0 gives a blank, while due north is 360 and gives N. The upper bound of each range
// belongs to it: 22 is N, 23 is NE. The heading is not reduced to one turn, so it should arrive as
// 0 to 360.
void CompassText(std::int32_t heading, std::u16string* out) {
  if (out == nullptr) return;
  const char16_t* text;
  const std::int32_t h = heading;
  if (h == 0) {
    text = u" ";
  } else if (h <= 22) {
    text = u"N";
  } else if (h <= 337) {
    if (h <= 68) {
      text = u"NE";
    } else if (h <= 113) {
      text = u"E";
    } else if (h <= 158) {
      text = u"SE";
    } else if (h <= 203) {
      text = u"S";
    } else if (h <= 258) {
      text = u"SW";
    } else if (h <= 293) {
      text = u"W";
    } else {
      text = u"NW";
    }
  } else if (h <= 360) {
    text = u"N";
  } else {
    text = u"NW";
  }
  *out = text;
}

}  // namespace qarnhh
