// Sun and moon ephemeris for one calendar date, one place and one time
// zone: rise and set times and azimuths, and the moon's age, illuminated
// fraction and phase name. Positions come from short trigonometric series
// in the day number, events from an hour-by-hour altitude search.
//
// Angles of places are degrees (north and east positive); the time zone Z
// is the hours to add to local clock time to get Universal Time (west of
// Greenwich positive, one hour less in daylight time). Every function is
// reentrant.
#pragma once

#include <cstdint>

namespace qarnhh {

// Times of one body's rise and set in local clock time. Hour and minute -1
// with azimuth 0 mean the event does not happen on the date; an event at
// 24:00 shows as 0:00.
struct RiseSetEvents {
  std::int16_t rise_hour = -1;
  std::int16_t rise_minute = -1;
  double rise_azimuth = 0.0;  // degrees clockwise from north, 0..360
  std::int16_t set_hour = -1;
  std::int16_t set_minute = -1;
  double set_azimuth = 0.0;
};

// Right ascension and declination (radians) and distance (the sun in
// astronomical units, the moon in earth radii).
struct BodyPosition {
  double right_ascension = 0.0;
  double declination = 0.0;
  double distance = 0.0;
};

struct MoonPhaseInfo {
  double age_days = 0.0;      // 0 .. 29.53
  double illumination = 0.0;  // percent lit, negative while waning
};

// The Julian day of a calendar date (Gregorian from 1582-10-15) at `hours`
// Universal Time: 2000-01-01 at 12 h is 2451545.0.
double JulianDay(std::int16_t year, std::int16_t month, std::int16_t day, double hours);

// The sun's and the moon's first rise and first set of the local day whose
// midnight is Julian day `jd` (the date at 0 h).
RiseSetEvents SunRiseSet(double latitude, double longitude, double jd, double zone);
RiseSetEvents MoonRiseSet(double latitude, double longitude, double jd, double zone);

// The moon's age and signed illumination at Julian day `jd`.
MoonPhaseInfo MoonPhase(double jd);

// One of "New Moon", "Waxing Crescent", "First Quarter", "Waxing Gibbous",
// "Full Moon", "Waning Gibbous", "Last Quarter", "Waning Crescent" for a
// signed illumination percent; an empty text outside -100..100.
const char16_t* MoonPhaseName(double illumination);

// The building blocks, exposed for tests.
// Sun at day number t (days from 2000-01-01 12 h UT); t0 shifts the
// century term.
BodyPosition SunPosition(double t, double t0);
BodyPosition MoonPosition(double t);
// Sidereal angle (radians) at local midnight; lr is the longitude in
// revolutions (degrees / 360), d the day number of the date.
double LocalSiderealMidnight(double lr, double d, double zone);
// The parabola through (0, y0), (0.5, y1), (1, y2) at p.
double InterpolateThree(double y0, double y1, double y2, double p);
// The hourly search over one local day; zenith in radians, right
// ascensions and declinations at local midnight, noon and next midnight.
RiseSetEvents RiseSetSearch(double latitude, double sidereal_midnight, double zenith,
                            const double right_ascension[3], const double declination[3]);
// Where in the hour the parabola through altitude test values v0, v1, v2
// (at 0, 0.5 and 1 hour) crosses zero; false when it does not. Three values
// on a straight line give the line's zero.
bool HourCrossing(double v0, double v1, double v2, double* fraction);
// The fraction of the synodic month at jd, 0 <= f < 1.
double MoonAgeFraction(double jd);

}  // namespace qarnhh
