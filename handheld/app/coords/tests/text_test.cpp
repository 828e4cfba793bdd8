// Position, distance and compass texts.
#include <gtest/gtest.h>

#include <cmath>

#include "coords/text.h"
#include "coords/units.h"

namespace qarnhh {
namespace {

// Compares the texts built for positions, distances, integers and compass headings with exact
// expected strings. CoordField and DecimalText get raw doubles, while the position tests convert
// degrees to a geoPoint first, so their last digits can carry its truncation. FormatLatLon and
// FormatUtm are checked against literals, and their output then serves as the reference for
// FormatPosition. Each formatter writes through a string pointer, and the widths used count the
// letter and the marks.
geoPoint At(double lat, double lon) {
  geoPoint p{};
  DegreesToGeoPoint(lat, lon, &p);
  return p;
}

// Digits are cut, not rounded: 43.808167 has 0.808167 x 60 = 48.49002 minutes, shown as 48.490,
// and 0.49002 x 60 = 29.4 seconds, shown as 29. Degrees are padded with blanks to three places, so
// the columns line up.
TEST(CoordField, FormatsOnTheRawValue) {
  struct Case {
    double value;
    char16_t letter;
    std::int16_t width;
    int format;
    const char16_t* text;
  } cases[] = {
      {43.808167, u'N', 12, 0, u"N 43.808166\u00B0"},
      {43.808167, u'N', 12, 1, u"N 43\u00B048.490'"},
      {70.16375, u'W', 12, 1, u"W 70\u00B0 9.824'"},
      // The seconds' point would stand just before the mark: one shorter.
      {43.808167, u'N', 12, 2, u"N 43\u00B048'29\""},
      {5.5, u'E', 12, 2, u"E  5\u00B030' 0\""},
      {5.25, u'S', 12, 0, u"S  5.250000\u00B0"},
      {120.5, u'E', 12, 0, u"E120.500000\u00B0"},
      {120.5, u'E', 12, 1, u"E120\u00B030.000'"},
      {0.0, u'S', 12, 1, u"S  0\u00B0 0.000'"},
      {43.808167, u'N', 12, 3, u""},
      {43.808167, u'N', 0, 1, u""},
      // Narrow fields end after the degrees and pad with '0'.
      {43.808167, u'N', 7, 1, u"N 43\u00B00'"},
  };
  for (const Case& c : cases) {
    // The old content must be replaced even when format 3 or width 0 yields nothing, hence a
    // string that is not empty.
    std::u16string text = u"old";
    CoordField(c.value, c.letter, &text, c.width, c.format);
    EXPECT_EQ(text, c.text) << c.value << " format " << c.format << " width " << c.width;
  }
}

// The text comes out one character shorter than the width: 6 gives the five characters of -2.50.
// Whole digits are kept even when they do not fit, as 123 at width 2 shows.
TEST(DecimalText, TruncatesDigitsToTheWidth) {
  std::u16string text;
  DecimalText(43.808167, &text, 14);
  EXPECT_EQ(text, u"43.8081669999");
  DecimalText(-2.5, &text, 6);
  EXPECT_EQ(text, u"-2.50");
  DecimalText(123.0, &text, 2);
  EXPECT_EQ(text, u"123.");
  DecimalText(std::nan(""), &text, 5);
  EXPECT_EQ(text, u"0.00");
}

TEST(FormatLatLon, HemispheresAndInvalidPositions) {
  std::u16string text;
  // x counts eastward, so truncation moves a point west and makes a western longitude slightly
  // larger; that lifts 9.824 to 9.825.
  FormatLatLon(At(43.808167, -70.16375), &text, 12, 1);
  // Through a geoPoint the truncation to 2^-23 degree shows in the last
  // digit of the longitude (the raw value gives 9.824).
  EXPECT_EQ(text, u"N 43\u00B048.490',  W 70\u00B0 9.825'");
  // 0x80000000 is zero degrees on both axes, and zero takes the letters S and W.
  FormatLatLon(geoPoint{0x80000000u, 0x80000000u}, &text, 12, 0);
  EXPECT_EQ(text, u"S  0.000000\u00B0,  W  0.000000\u00B0");
  // Latitude 200 north is no valid position: shown as 0, 0.
  FormatLatLon(geoPoint{0x80000000u, static_cast<std::uint32_t>(56u << 23)}, &text, 12, 0);
  EXPECT_EQ(text, u"S  0.000000\u00B0,  W  0.000000\u00B0");
  FormatLatLon(At(-33.5, 151.25), &text, 12, 1);
  EXPECT_EQ(text, u"S 33\u00B030.000',  E151\u00B015.000'");
}

TEST(FormatUtm, ZoneEastingNorthingInWholeMetres) {
  std::u16string text;
  // Longitude -0.12 lies in zone 30, as (180 - 0.12) / 6 = 29.98 and zones count from 1. Longitude
  // 0 already starts zone 31.
  FormatUtm(At(51.5, -0.12), &text);
  EXPECT_EQ(text, u"30U 699896 5709143");
  FormatUtm(geoPoint{0x80000000u, 0x80000000u}, &text);
  EXPECT_EQ(text, u"31N 166017 0000000");
  FormatUtm(At(-33.9, 18.4), &text);
  // Only the zone and band are compared here, not the metres.
  EXPECT_EQ(text.substr(0, 4), u"34H ");
  // An invalid position shows as latitude 0, longitude 0.
  FormatUtm(geoPoint{0x80000000u, 0u}, &text);
  // The latitude alone would be valid, but x = 0 means longitude -256, so both coordinates fall
  // back to zero.
  EXPECT_EQ(text, u"31N 166017 0000000");
}

TEST(FormatPosition, DispatchesOnTheFormat) {
  const geoPoint p = At(51.5, -0.12);
  std::u16string lat_lon, utm, text;
  FormatLatLon(p, &lat_lon, 12, 1);
  FormatUtm(p, &utm);
  FormatPosition(p, &text, 12, 1);
  EXPECT_EQ(text, lat_lon);
  FormatPosition(p, &text, 12, 3);
  EXPECT_EQ(text, utm);
  // An unknown format leaves the caller's text alone, unlike CoordField, which empties it.
  text = u"unchanged";
  FormatPosition(p, &text, 12, 4);
  EXPECT_EQ(text, u"unchanged");
  FormatPosition(p, &text, 12, -1);
  EXPECT_EQ(text, u"unchanged");
  FormatPosition(p, nullptr, 12, 1);
}

// Feet are truncated but tenths of miles are rounded: 0.9 km is 2952.8 ft and shows 2952, while
// 1.69 km is 1.0501 miles and shows 1.1.
TEST(FormatDistance, FeetBelowAMileThenTenthsOfMiles) {
  struct Case {
    double km;
    const char16_t* text;
  } cases[] = {
      {0.9, u"2952 ft"}, {1.61, u"1.0 mi"}, {4.77, u"3.0 mi"}, {0.0, u"0 ft"},
      {1.6093, u"5279 ft"}, {16.0934, u"10.0 mi"}, {1.68, u"1.0 mi"}, {1.69, u"1.1 mi"},
      {-5.0, u"0 ft"},
  };
  for (const Case& c : cases) {
    std::u16string text;
    FormatDistance(&text, c.km);
    EXPECT_EQ(text, c.text) << c.km;
  }
  std::u16string text;
  FormatDistance(&text, std::nan(""));
  EXPECT_EQ(text, u"0 ft");
  // Beyond 2^32 miles the count stops instead of wrapping (found by
  // fuzzing: an infinite distance).
  FormatDistance(&text, HUGE_VAL);
  // The prefix covers the ten digits and the point, leaving the tenths digit open.
  EXPECT_EQ(text.substr(0, 11), u"4294967295.");
  FormatDistance(&text, 1e300);
  EXPECT_EQ(text.substr(0, 11), u"4294967295.");
  FormatDistance(nullptr, 1.0);
}

TEST(FormatIntText, Decimal) {
  std::u16string text;
  FormatIntText(&text, -42);
  EXPECT_EQ(text, u"-42");
}

// Neighbouring headings pin both sides of a boundary, such as 22 for N and 23 for NE. Heading 0
// gives a single blank, while 360 gives N.
TEST(CompassText, KeepsItsRanges) {
  struct Case {
    std::int32_t heading;
    const char16_t* text;
  } cases[] = {
      {0, u" "},    {1, u"N"},     {22, u"N"},    {23, u"NE"},  {68, u"NE"},  {69, u"E"},
      {113, u"E"},  {114, u"SE"},  {158, u"SE"},  {159, u"S"},  {203, u"S"},  {204, u"SW"},
      {258, u"SW"}, {259, u"W"},   {293, u"W"},   {294, u"NW"}, {337, u"NW"}, {338, u"N"},
      {360, u"N"},  {361, u"NW"},  {-5, u"N"},
  };
  for (const Case& c : cases) {
    std::u16string text;
    CompassText(c.heading, &text);
    EXPECT_EQ(text, c.text) << c.heading;
  }
}

}  // namespace
}  // namespace qarnhh
