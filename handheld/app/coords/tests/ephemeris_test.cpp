// Sun and moon ephemeris: Julian days, rise and set times, the moon's phase.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "coords/ephemeris.h"

namespace qarnhh {
namespace {

TEST(JulianDay, KnownDates) {
  EXPECT_EQ(JulianDay(2000, 1, 1, 12), 2451545.0);
  EXPECT_EQ(JulianDay(2000, 1, 1, 0), 2451544.5);
  EXPECT_EQ(JulianDay(1582, 10, 15, 0), 2299160.5);
  EXPECT_EQ(JulianDay(2002, 6, 21, 0), 2452446.5);
  // January and February count in the previous year; March starts it.
  EXPECT_EQ(JulianDay(2000, 3, 1, 0) - JulianDay(2000, 2, 28, 0), 2.0);  // leap year
  EXPECT_EQ(JulianDay(2001, 3, 1, 0) - JulianDay(2001, 2, 28, 0), 1.0);
  EXPECT_EQ(JulianDay(2001, 1, 1, 0) - JulianDay(2000, 12, 31, 0), 1.0);
  EXPECT_EQ(JulianDay(1900, 3, 1, 0) - JulianDay(1900, 2, 28, 0), 1.0);  // not a leap year
}

struct EventCase {
  const char* place;
  double lat, lon, zone;
  int sun_rise_h, sun_rise_m, sun_set_h, sun_set_m;
  int moon_rise_h, moon_rise_m, moon_set_h, moon_set_m;
};

// 2002-06-21 at Philadelphia (daylight time, Z = 4) and London (Z = -1).
TEST(RiseSet, MidsummerTwoThousandTwo) {
  const EventCase cases[] = {
      {"Philadelphia", 39.95, -75.17, 4, 5, 32, 20, 33, 17, 16, 3, 5},
      {"London", 51.5, -0.12, -1, 4, 43, 21, 21, 17, 29, 2, 37},
  };
  const double jd = JulianDay(2002, 6, 21, 0);
  for (const EventCase& c : cases) {
    SCOPED_TRACE(c.place);
    const RiseSetEvents sun = SunRiseSet(c.lat, c.lon, jd, c.zone);
    EXPECT_EQ(sun.rise_hour, c.sun_rise_h);
    EXPECT_EQ(sun.rise_minute, c.sun_rise_m);
    EXPECT_EQ(sun.set_hour, c.sun_set_h);
    EXPECT_EQ(sun.set_minute, c.sun_set_m);
    const RiseSetEvents moon = MoonRiseSet(c.lat, c.lon, jd, c.zone);
    EXPECT_EQ(moon.rise_hour, c.moon_rise_h);
    EXPECT_EQ(moon.rise_minute, c.moon_rise_m);
    EXPECT_EQ(moon.set_hour, c.moon_set_h);
    EXPECT_EQ(moon.set_minute, c.moon_set_m);
  }
  const RiseSetEvents sun = SunRiseSet(39.95, -75.17, jd, 4);
  EXPECT_NEAR(sun.rise_azimuth, 57.9, 0.1);
  EXPECT_NEAR(sun.set_azimuth, 302.1, 0.1);
}

TEST(RiseSet, PolarDayAndNightHaveNoEvents) {
  for (double jd : {JulianDay(2002, 6, 21, 0), JulianDay(2002, 12, 21, 0)}) {
    const RiseSetEvents sun = SunRiseSet(80.0, 15.0, jd, -1);
    EXPECT_EQ(sun.rise_hour, -1);
    EXPECT_EQ(sun.rise_minute, -1);
    EXPECT_EQ(sun.rise_azimuth, 0.0);
    EXPECT_EQ(sun.set_hour, -1);
    EXPECT_EQ(sun.set_minute, -1);
    EXPECT_EQ(sun.set_azimuth, 0.0);
  }
}

TEST(RiseSet, MoonWithoutASetOnItsDay) {
  // The moon rises about 50 minutes later each day, so once a month a
  // day has no moonset (or no moonrise); that field stays -1 and the
  // other event is still found.
  int no_set = 0, no_rise = 0;
  for (int day = 1; day <= 30; ++day) {
    const RiseSetEvents moon = MoonRiseSet(39.95, -75.17, JulianDay(2002, 6, day, 0), 4);
    if (moon.set_hour == -1) {
      ++no_set;
      EXPECT_EQ(moon.set_minute, -1);
      EXPECT_GE(moon.rise_hour, 0);
    }
    if (moon.rise_hour == -1) {
      ++no_rise;
      EXPECT_GE(moon.set_hour, 0);
    }
  }
  EXPECT_EQ(no_set, 1);
  EXPECT_EQ(no_rise, 1);
}

// A crossing whose minute rounds to 60 moves to the next hour, and one
// that comes out as 24:00 shows as 0:00.
TEST(RiseSetSearch, MinuteSixtyAndMidnight) {
  // A body on the celestial equator seen from the equator with zenith 90
  // degrees rises where its hour angle is -90 degrees. Its right ascension
  // grows by 0.2 rad a day, as the moon's does, so it rises only once a
  // day; with the sidereal angle 0 at midnight it rises at clock time h
  // when its right ascension then is h sidereal hours + 90 degrees.
  const double k = 0.26251616834300473;
  const double quarter = 3.141592653589793 / 2;
  struct Case {
    double clock;
    int hour, minute;
  } cases[] = {{6.5, 6, 30}, {10.996, 11, 0}, {23.996, 0, 0}};
  for (const Case& c : cases) {
    const double ra = c.clock * k - 0.2 * c.clock / 24 + quarter;
    const double ras[3] = {ra, ra + 0.1, ra + 0.2};
    const double decs[3] = {0, 0, 0};
    const RiseSetEvents e = RiseSetSearch(0.0, 0.0, quarter, ras, decs);
    EXPECT_EQ(e.rise_hour, c.hour) << c.clock;
    EXPECT_EQ(e.rise_minute, c.minute) << c.clock;
    EXPECT_NEAR(e.rise_azimuth, 90.0, 0.01) << c.clock;
  }
}

// A fixed star comes round again after 23 h 56 min: one that rises at
// 0:04 rises again just before midnight, and only the first counts.
TEST(RiseSetSearch, OnlyTheFirstRiseOfTheDay) {
  const double k = 0.26251616834300473;
  const double ra = 23.996 * k + 3.141592653589793 / 2;  // second rise at 23:59.8
  const double ras[3] = {ra, ra, ra};
  const double decs[3] = {0, 0, 0};
  const RiseSetEvents e = RiseSetSearch(0.0, 0.0, 3.141592653589793 / 2, ras, decs);
  EXPECT_EQ(e.rise_hour, 0);
  EXPECT_EQ(e.rise_minute, 4);
  EXPECT_EQ(e.set_hour, 12);
}

// Three altitude values on one straight line leave no quadratic term; the
// crossing then comes from the line, not from a division by zero.
TEST(HourCrossing, ParabolaAndStraightLine) {
  struct Case {
    double v0, v1, v2;
    bool found;
    double e;
  } cases[] = {
      {-1, 0, 1, true, 0.5},       // straight line through zero at half past
      {-0.3, -0.1, 0.1, true, 0.75},
      {0.2, 0.1, 0, true, 1.0},    // straight line, setting at the hour's end
      {-1, 0.5, 1, true, 1 - std::sqrt(0.5)},  // the root inside the hour
      {0, 0, 0, false, 0},         // flat: no crossing
      {-1, 1, -1, true, 0.5 - std::sqrt(2.0) / 4},  // up and down again: first root
  };
  for (const Case& c : cases) {
    double e = -99;
    EXPECT_EQ(HourCrossing(c.v0, c.v1, c.v2, &e), c.found) << c.v0 << " " << c.v1 << " " << c.v2;
    if (c.found) {
      EXPECT_NEAR(e, c.e, 1e-12) << c.v0 << " " << c.v1 << " " << c.v2;
    }
  }
}

// Nearly a straight line in a real search: a body at the pole whose
// declination grows evenly through the day crosses the horizon at noon.
TEST(RiseSetSearch, NearlyStraightLineAltitudeGivesTheTime) {
  // The altitude test is S sin(dec) + C cos(dec) cos(H) - cos(zenith); at
  // the pole (C = 0) it is sin(dec) - cos(zenith), which a declination that
  // grows linearly over the day makes a straight line.
  const double ras[3] = {0, 0, 0};
  const double zenith = 3.141592653589793 / 2;  // cos(zenith) = 0
  const double decs[3] = {-0.01, 0.0, 0.01};    // through zero at noon
  const RiseSetEvents e = RiseSetSearch(90.0, 0.0, zenith, ras, decs);
  EXPECT_EQ(e.rise_hour, 12);
  EXPECT_EQ(e.rise_minute, 0);
  EXPECT_EQ(e.set_hour, -1);
  EXPECT_FALSE(std::isnan(e.rise_azimuth));
}

TEST(InterpolateThree, PassesThroughItsPoints) {
  EXPECT_DOUBLE_EQ(InterpolateThree(1, 4, 9, 0), 1);
  EXPECT_DOUBLE_EQ(InterpolateThree(1, 4, 9, 0.5), 4);
  EXPECT_DOUBLE_EQ(InterpolateThree(1, 4, 9, 1), 9);
  EXPECT_DOUBLE_EQ(InterpolateThree(0, 0.25, 1, 0.25), 0.0625);  // y = p^2
}

TEST(LocalSiderealMidnight, UsesTheProgramsCoefficient) {
  const double d = 1000.0;
  const double s = 24110.5 + 8640184.183 * (d / 36525.0);
  const double r = s / 86400.0;
  EXPECT_DOUBLE_EQ(LocalSiderealMidnight(0, d, 0), (r - std::trunc(r)) * 6.283185307179586);
}

TEST(Positions, SunAndMoonAreWhereTheyShouldBe) {
  // Near the June solstice the sun stands at declination +23.4 degrees
  // and right ascension 6 h; its distance is a little over 1 AU.
  const double t = JulianDay(2002, 6, 21, 12) - 2451545.0;
  const BodyPosition sun = SunPosition(t, 0);
  EXPECT_NEAR(sun.declination * 57.29577951308232, 23.44, 0.05);
  EXPECT_NEAR(std::fmod(sun.right_ascension * 57.29577951308232 + 720, 360), 90.0, 1.0);
  EXPECT_NEAR(sun.distance, 1.016, 0.002);
  const BodyPosition moon = MoonPosition(t);
  EXPECT_GT(moon.distance, 55.0);
  EXPECT_LT(moon.distance, 64.5);
  EXPECT_LT(std::fabs(moon.declination * 57.29577951308232), 29.0);
}

TEST(MoonPhase, FullAndNewMoonOfJuneTwoThousandTwo) {
  const MoonPhaseInfo full = MoonPhase(JulianDay(2002, 6, 24, 0));
  EXPECT_NEAR(full.illumination, 99.0, 0.05);
  EXPECT_NEAR(full.age_days, 14.62, 0.005);
  const MoonPhaseInfo late = MoonPhase(JulianDay(2002, 6, 10, 0));
  EXPECT_NEAR(late.illumination, -1.06, 0.01);
  EXPECT_EQ(std::u16string(MoonPhaseName(late.illumination)), u"Waning Crescent");
  // Age is 14.765 x the lit fraction, counted back from 29.53 while waning.
  EXPECT_NEAR(late.age_days, 29.53 - 14.765 * 0.0106, 0.002);
}

TEST(MoonAgeFraction, StaysInTheUnitInterval) {
  EXPECT_NEAR(MoonAgeFraction(2451550.1), 0.0, 1e-12);
  EXPECT_NEAR(MoonAgeFraction(2451550.1 + 29.530588853 / 2), 0.5, 1e-9);
  const double before = MoonAgeFraction(2451550.1 - 1.0);
  EXPECT_GT(before, 0.9);
  EXPECT_LT(before, 1.0);
}

TEST(MoonPhaseName, Boundaries) {
  struct Case {
    double x;
    const char16_t* name;
  } cases[] = {
      {0, u"New Moon"},           {0.49, u"New Moon"},        {-0.49, u"New Moon"},
      {0.5, u"Waxing Crescent"},  {49.5, u"Waxing Crescent"}, {49.6, u"First Quarter"},
      {50, u"First Quarter"},     {50.5, u"First Quarter"},   {50.6, u"Waxing Gibbous"},
      {99.5, u"Waxing Gibbous"},  {99.6, u"Full Moon"},       {100, u"Full Moon"},
      {-100, u"Full Moon"},       {-99.6, u"Full Moon"},      {-99.5, u"Waning Gibbous"},
      {-50.6, u"Waning Gibbous"}, {-50.5, u"Last Quarter"},   {-50, u"Last Quarter"},
      {-49.6, u"Last Quarter"},   {-49.5, u"Waning Crescent"}, {-0.5, u"Waning Crescent"},
      {100.5, u""},               {-101, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(MoonPhaseName(c.x)), c.name) << c.x;
  }
  EXPECT_EQ(std::u16string(MoonPhaseName(std::nan(""))), u"");
}

}  // namespace
}  // namespace qarnhh
