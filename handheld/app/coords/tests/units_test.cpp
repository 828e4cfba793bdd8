// geoPoint units, degrees, and the numeric helpers of the texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "coords/units.h"

namespace qarnhh {
namespace {

// Checks the conversion between degrees and geoPoint, then the helpers that split, scale and parse
// numbers and place points on the screen. A geoPoint holds unsigned counts of 1/8388608 degree,
// with x = (longitude + 256) x 2^23 and y = (256 - latitude) x 2^23, so zero degrees is 2^31 on
// both axes. Conversions to integers truncate, and values too large for the result are clamped to
// its limits.
TEST(GeoPointDegrees, OriginAndKnownPoints) {
  double lat = 1, lon = 1;
  GeoPointToDegrees(geoPoint{0x80000000u, 0x80000000u}, &lat, &lon);
  EXPECT_EQ(lat, 0.0);
  EXPECT_EQ(lon, 0.0);

  geoPoint p{};
  DegreesToGeoPoint(39.95, -75.17, &p);
  EXPECT_EQ(p.y, static_cast<std::uint32_t>((256.0 - 39.95) * 8388608.0));
  EXPECT_EQ(p.x, static_cast<std::uint32_t>((-75.17 + 256.0) * 8388608.0));
  GeoPointToDegrees(p, &lat, &lon);
  // Truncation loses less than one unit, so the way back must agree within one unit.
  EXPECT_NEAR(lat, 39.95, 1.0 / 8388608.0);
  EXPECT_NEAR(lon, -75.17, 1.0 / 8388608.0);
}

TEST(GeoPointDegrees, DegreesToGeoPointTruncates) {
  // 0.9 of a unit north of the equator truncates to the unit below (y
  // counts southward, so the value is 2^31 - 0.9, truncated to 2^31 - 1).
  geoPoint p{};
  DegreesToGeoPoint(0.9 / 8388608.0, 0.9 / 8388608.0, &p);
  EXPECT_EQ(p.y, 0x7FFFFFFFu);
  // x counts eastward, so 2^31 + 0.9 truncates to the origin itself. The same small offset
  // therefore moves y by one unit and x by none.
  EXPECT_EQ(p.x, 0x80000000u);
}

TEST(GeoPointDegrees, OutOfRangeClampsInsteadOfWrapping) {
  geoPoint p{};
  // Latitude -300 would need 556 x 2^23, more than 32 bits hold, and latitude 300 would need a
  // negative count.
  DegreesToGeoPoint(-300.0, 300.0, &p);
  EXPECT_EQ(p.y, 0xFFFFFFFFu);
  EXPECT_EQ(p.x, 0xFFFFFFFFu);
  DegreesToGeoPoint(300.0, -300.0, &p);
  EXPECT_EQ(p.y, 0u);
  EXPECT_EQ(p.x, 0u);
  // NaN becomes zero degrees, not one of the limits.
  DegreesToGeoPoint(std::nan(""), std::nan(""), &p);
  EXPECT_EQ(p.y, 0x80000000u);
  EXPECT_EQ(p.x, 0x80000000u);
  DegreesToGeoPoint(1, 1, nullptr);
}

TEST(CoordsValid, InclusiveBounds) {
  EXPECT_TRUE(CoordsValid(90, 180));
  EXPECT_TRUE(CoordsValid(-90, -180));
  EXPECT_FALSE(CoordsValid(90.000001, 0));
  EXPECT_FALSE(CoordsValid(0, -180.000001));
  // NaN is neither below nor above a bound, so a test that only looks for values outside the range
  // would accept it.
  EXPECT_FALSE(CoordsValid(std::nan(""), 0));
}

TEST(DegMin, SplitsAndKeepsTheSignOnDegrees) {
  std::int16_t deg = 0, min = 0;
  double minutes = 0, seconds = 0;
  DegMin(-70.16375, &deg, &minutes);
  // The sign stays on the degrees; the minutes come out positive.
  EXPECT_EQ(deg, -70);
  EXPECT_NEAR(minutes, 9.825, 1e-9);
  DegMinSec(43.808167, &deg, &min, &seconds);
  EXPECT_EQ(deg, 43);
  EXPECT_EQ(min, 48);
  EXPECT_NEAR(seconds, 29.4012, 1e-6);
  DegMin(1e9, &deg, &minutes);
  // Degrees are 16 bits wide, so 1e9 stops at the largest value.
  EXPECT_EQ(deg, 32767);
  // Not a finite angle: nothing to split (found by fuzzing).
  for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    // The outputs still hold 32767, 48 and 29.4 from the calls above, so the zeros must really be
    // written.
    DegMinSec(bad, &deg, &min, &seconds);
    EXPECT_EQ(deg, 0);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(seconds, 0.0);
  }
}

// Hours do not wrap at a day: 90061 = 25 x 3600 + 60 + 1 gives 25, 1, 1.
TEST(SplitSeconds, HoursMinutesSeconds) {
  struct Case {
    std::uint32_t total;
    std::int32_t h, m, s;
  } cases[] = {{0, 0, 0, 0}, {59, 0, 0, 59}, {60, 0, 1, 0}, {3599, 0, 59, 59},
               {3600, 1, 0, 0}, {3725, 1, 2, 5}, {90061, 25, 1, 1}};
  for (const Case& c : cases) {
    std::int32_t h = -1, m = -1, s = -1;
    SplitSeconds(c.total, &h, &m, &s);
    EXPECT_EQ(h, c.h) << c.total;
    EXPECT_EQ(m, c.m) << c.total;
    EXPECT_EQ(s, c.s) << c.total;
  }
}

// Truncation goes toward zero, so -1.239 gives -123. Converting an out-of-range double to an
// integer is undefined in C++, so the limits must be applied before the cast.
TEST(DoubleToFixed, TruncatesAndClamps) {
  EXPECT_EQ(DoubleToHundredths(1.239), 123);
  EXPECT_EQ(DoubleToHundredths(-1.239), -123);
  EXPECT_EQ(DoubleToTenths(9.99), 99);
  EXPECT_EQ(DoubleToTenths(1e300), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(DoubleToTenths(-1e300), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(DoubleToHundredths(std::nan("")), 0);
}

// Reading stops at the first character that cannot continue the number, so a comma ends it. Text
// without a number gives 0, which a caller cannot tell from a real zero.
TEST(ParseDouble, LeadingNumberOnly) {
  struct Case {
    const char16_t* text;
    double value;
  } cases[] = {
      {u"43.808167", 43.808167}, {u"  -70.5 W", -70.5},  {u"+1e3x", 1000.0},
      {u"12,5", 12.0},           {u"abc", 0.0},          {u"", 0.0},
      {u"0x10", 16.0},           {u"7\u00B0 30'", 7.0},  {u".5", 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDouble(c.text), c.value);
  }
  EXPECT_EQ(ParseDouble(nullptr), 0.0);
  // Overflow yields infinity, so callers must cope with a value that is not finite.
  EXPECT_TRUE(std::isinf(ParseDouble(u"1e999")));
}

TEST(DirectionDegrees, CodesTwoToEight) {
  // The index is the code; from 2 to 8 the angle is (code - 1) x 45, and other codes give 0.
  const std::int32_t want[] = {0, 0, 45, 90, 135, 180, 225, 270, 315, 0};
  for (std::int32_t code = 0; code < 10; ++code) EXPECT_EQ(DirectionDegrees(code), want[code]);
  EXPECT_EQ(DirectionDegrees(-3), 0);
}

// Bearing 0 points up and 90 right. At 45 degrees the offset 70.7 is cut to 70 before it is
// applied, giving 170 and 30; cutting the finished y of 29.3 would give 29.
TEST(GeoPointAtBearing, ScreenYGrowsDownward) {
  struct Case {
    std::int32_t distance;
    double bearing;
    std::int32_t x, y;
  } cases[] = {
      {100, 0, 100, 0},     {100, 90, 200, 100}, {100, 180, 100, 200}, {100, 270, 0, 100},
      {100, -90, 0, 100},   {100, 450, 200, 100}, {100, 45, 170, 30},
  };
  for (const Case& c : cases) {
    devPoint p{};
    GeoPointAtBearing(c.distance, c.bearing, 100, 100, &p);
    EXPECT_EQ(p.x, c.x) << c.bearing;
    EXPECT_EQ(p.y, c.y) << c.bearing;
  }
}

}  // namespace
}  // namespace qarnhh
