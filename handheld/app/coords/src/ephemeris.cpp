// Sun and moon positions, rise and set search and the moon's phase.
#include "coords/ephemeris.h"

#include <cmath>

#include "map/units.h"

namespace qarnhh {
namespace {

using units::kDegToRad;
using units::kRadToDeg;
using units::kTwoPi;
// Julian day of noon on 1 January 2000. The day numbers handed to the sun and moon series count
// from here, so they are negative for earlier dates.
constexpr double kJ2000 = 2451545.0;
// 1 / 36525, the length of a Julian century in days, inverted.
constexpr double kDaysToCenturies = 2.7378507871321012e-5;
constexpr double kHourOfDay = 0.041666666666666664;  // 1 / 24
// Sidereal angle of one clock hour: 15 degrees x 1.0027379, in radians.
constexpr double kSiderealHour = 0.26251616834300473;
constexpr double kSunZenith = 1.5853349194640094;  // 90.833 degrees

// The fraction of x, negative for negative x.
double Frac(double x) { return x - std::trunc(x); }

// Right ascension and declination from the series values of one body.
BodyPosition FromSeries(double l, double v, double u, double w) {
  // atan(s / sqrt(1 - s * s)) is the arcsine of s, so |s| must stay below 1. Right ascension is an
  // offset added to l and is not reduced to one turn; Search unwraps it afterwards. The distance
  // is left for the caller to set.
  BodyPosition pos;
  double s = w / std::sqrt(u - v * v);
  pos.right_ascension = l + std::atan(s / std::sqrt(1.0 - s * s));
  s = v / std::sqrt(u);
  pos.declination = std::atan(s / std::sqrt(1.0 - s * s));
  return pos;
}

// Reduces degrees to 0 <= x < 360.
double Revolve(double degrees) {
  // fmod keeps the sign of its argument, hence the added turn: -30 stays -30 and then becomes 330.
  if (!std::isfinite(degrees)) return 0.0;
  degrees = std::fmod(degrees, 360.0);
  if (degrees < 0.0) degrees += 360.0;
  return degrees;
}

struct Day {
  double t;        // day number at local midnight
  double sidereal; // sidereal angle at local midnight
};

// zone is the number of hours added to local time to reach universal time, so it is positive west
// of Greenwich: zone 5 puts local midnight at d + 5/24. jd has to be the value for 0h of the date,
// as JulianDay gives with hours = 0. Longitude is positive east and goes on as a fraction of a
// turn.
Day LocalDay(double longitude, double jd, double zone) {
  const double d = jd - kJ2000;
  return {d + zone / 24.0, LocalSiderealMidnight(longitude * 0.002777777777777778, d, zone)};
}

// The three positions belong to local midnight, noon and the next midnight. Right ascension grows
// through the day but may wrap between samples, and interpolating across the wrap would run
// backwards through nearly a full turn. So 6.2, 0.05, 0.2 becomes 6.2, 6.333, 6.483 before the
// search.
RiseSetEvents Search(double latitude, const Day& day, double zenith, BodyPosition p0,
                     BodyPosition p1, BodyPosition p2) {
  double ra[3] = {p0.right_ascension, p1.right_ascension, p2.right_ascension};
  const double dec[3] = {p0.declination, p1.declination, p2.declination};
  if (ra[1] <= ra[0]) ra[1] += kTwoPi;
  if (ra[2] <= ra[1]) ra[2] += kTwoPi;
  return RiseSetSearch(latitude, day.sidereal, zenith, ra, dec);
}

}  // namespace

// The year is counted from March, so the leap day falls at its end: January and February give g =
// year - 1 and f = 10 and 11, March gives f = 0. For noon on 1 January 2000, g = 1999 and f = 10,
// so j = 306 + 2451192 + 1 + 59 = 2451558, and the correction below brings it to 2451545.
double JulianDay(std::int16_t year, std::int16_t month, std::int16_t day, double hours) {
  const std::int32_t g = year - (12 - month) / 10;
  std::int32_t f = month + 9;
  if (f >= 12) f -= 12;
  const double j = std::trunc(30.6 * f + 0.5) - std::trunc(-365.25 * (g + 4712)) + day + 59;
  double x = j + (hours * kHourOfDay - 0.5);
  // Only later dates take the Gregorian century correction; earlier ones stay in the Julian
  // calendar. The division g / 100 must remain an integer one: g = 1999 gives 19, then 38 +
  // trunc(-51) = -13.
  if (x > 2299160.0) x = x + 38 + std::trunc(-0.75 * (g / 100 + 49));
  return x;
}

BodyPosition SunPosition(double t, double t0) {
  // Taking t0 off removes the zone offset again, and the added 1 makes the count run from 1900
  // instead of 2000.
  const double big_t = (t - t0) * kDaysToCenturies + 1.0;
  // The linear terms are in turns. Dropping whole turns before scaling keeps the angle small;
  // before 2000 it may be negative, which the sines and cosines accept.
  const double l = Frac(0.779072 + 0.00273790931 * t) * kTwoPi;
  const double g = Frac(0.993126 + 0.0027377785 * t) * kTwoPi;
  const double v = 0.39785 * std::sin(l) - 0.01 * std::sin(l - g) + 0.00333 * std::sin(l + g) -
                   0.00021 * big_t * std::sin(l);
  const double u = 1.0 - 0.03349 * std::cos(g) - 0.00014 * std::cos(2 * l) + 0.00008 * std::cos(l);
  const double w = -0.0001 - 0.04129 * std::sin(2 * l) + 0.03211 * std::sin(g) +
                   0.00104 * std::sin(2 * l - g) - 0.00035 * std::sin(2 * l + g) -
                   0.00008 * big_t * std::sin(g);
  BodyPosition pos = FromSeries(l, v, u, w);
  // In astronomical units, so close to 1.
  pos.distance = 1.00021 * std::sqrt(u);
  return pos;
}

// Works like SunPosition, with five angles of the moon's motion and g, the same solar angle the
// sun series uses. Sums v, u and w are built separately and joined in FromSeries.
BodyPosition MoonPosition(double t) {
  const double l = Frac(0.606434 + 0.03660110129 * t) * kTwoPi;
  const double m = Frac(0.374897 + 0.03629164709 * t) * kTwoPi;
  const double f = Frac(0.259091 + 0.0367481952 * t) * kTwoPi;
  const double d = Frac(0.827362 + 0.03386319198 * t) * kTwoPi;
  const double n = Frac(0.347343 - 0.00014709391 * t) * kTwoPi;
  const double g = Frac(0.993126 + 0.0027377785 * t) * kTwoPi;

  double v = 0.39558 * std::sin(f + n);
  v += 0.082 * std::sin(f);
  v += 0.03257 * std::sin(m - f - n);
  v += 0.01092 * std::sin(m + f + n);
  v += 0.00666 * std::sin(m - f);
  v -= 0.00644 * std::sin(m + f - 2 * d + n);
  v -= 0.00331 * std::sin(f - 2 * d + n);
  v -= 0.00304 * std::sin(f - 2 * d);
  v -= 0.0024 * std::sin(m - f - 2 * d - n);
  v += 0.00226 * std::sin(m + f);
  v -= 0.00108 * std::sin(m + f - 2 * d);
  v -= 0.00079 * std::sin(f - n);
  v += 0.00078 * std::sin(2 * d + n + f);

  // The coefficients keep FromSeries in its domain: u cannot fall below 0.85 and |v| stays under
  // 0.55, so u - v * v is positive, and |w| under 0.23 keeps the arcsine argument below 1. Check
  // these bounds again when a term changes.
  double u = 1.0;
  u -= 0.10828 * std::cos(m);
  u -= 0.0188 * std::cos(m - 2 * d);
  u -= 0.01479 * std::cos(2 * d);
  u += 0.00181 * std::cos(2 * m - 2 * d);
  u -= 0.00147 * std::cos(2 * m);
  u -= 0.00105 * std::cos(2 * d - g);
  u -= 0.00075 * std::cos(m - 2 * d + g);

  double w = 0.10478 * std::sin(m);
  w -= 0.04105 * std::sin(2 * f + 2 * n);
  w -= 0.0213 * std::sin(m - 2 * d);
  w -= 0.01779 * std::sin(2 * f + n);
  w += 0.01774 * std::sin(n);
  w += 0.00987 * std::sin(2 * d);
  w -= 0.00338 * std::sin(m - 2 * f + 2 * n);
  w -= 0.00309 * std::sin(g);
  w -= 0.0019 * std::sin(2 * f);
  w -= 0.00144 * std::sin(m + n);
  w -= 0.00144 * std::sin(m - 2 * f - n);
  w -= 0.00113 * std::sin(m + 2 * f + 2 * n);
  w -= 0.00094 * std::sin(m - 2 * d + g);
  w -= 0.00092 * std::sin(2 * m - 2 * d);

  BodyPosition pos = FromSeries(l, v, u, w);
  // In Earth radii, the unit that the parallax term in MoonRiseSet expects.
  pos.distance = 60.40974 * std::sqrt(u);
  return pos;
}

// lr is the longitude as a fraction of a turn, east positive. The sum is in seconds of sidereal
// time, and 86636.6 is how many of them pass in one clock day. The result can be negative;
// RiseSetSearch uses it only inside sines and cosines, where whole turns drop out.
double LocalSiderealMidnight(double lr, double d, double zone) {
  // 8640184.183 is the coefficient the program has always used (the usual
  // figure is 8640184.813); event times depend on it only in the seconds.
  const double s = 24110.5 + 8640184.183 * (d / 36525.0) + 86636.6 * (zone / 24.0) + 86400.0 * lr;
  const double r = s / 86400.0;
  return Frac(r) * kTwoPi;
}

// The parabola through y0 at p = 0, y1 at p = 0.5 and y2 at p = 1. With 0, 1, 4 it gives a = 1 and
// b = 2, so p = 0.25 yields 0.25 * (2 - 1) = 0.25.
double InterpolateThree(double y0, double y1, double y2, double p) {
  const double a = y1 - y0;
  const double b = y2 - y1 - a;
  return y0 + p * (2 * a + b * (2 * p - 1));
}

// Solves qa * e^2 + qb * e + v0 = 0, the parabola through the values at the start, middle and end
// of an hour. For 3, 0, -1 it gets qa = 4, qb = -8, q = 16; the first root, 1.5, lies outside the
// hour, so the second, 0.5, is taken. On failure *fraction is left untouched.
bool HourCrossing(double v0, double v1, double v2, double* fraction) {
  const double qa = 2 * v2 - 4 * v1 + 2 * v0;
  const double qb = 4 * v1 - 3 * v0 - v2;
  const double q = qb * qb - 4 * qa * v0;
  // Written as a negated test so that a NaN is refused as well.
  if (!(q >= 0)) return false;
  double e;
  if (qa == 0.0) {
    // The three values lie on a straight line: its zero is the crossing.
    // (qb is not 0 while v0 and v2 differ in sign; a flat line has none.)
    if (qb == 0.0) return false;
    e = -v0 / qb;
  } else {
    const double r = std::sqrt(q);
    e = (-qb + r) / (2 * qa);
    if (e > 1 || e < 0) e = (-qb - r) / (2 * qa);
  }
  // A root far outside the hour (three values almost on a line) is no
  // time of day; it is skipped rather than turned into a wild hour.
  if (!(std::fabs(e) < 48.0)) return false;
  *fraction = e;
  return true;
}

// Walks the day in 24 clock hours and looks for a change of sign in the altitude test.
// right_ascension must already be unwrapped, as Search does. A day may lack a rise or a set, as
// happens with the moon; those fields then stay as RiseSetEvents was constructed.
RiseSetEvents RiseSetSearch(double latitude, double sidereal_midnight, double zenith,
                            const double right_ascension[3], const double declination[3]) {
  const double phi = latitude * kDegToRad;
  const double s = std::sin(phi);
  const double c = std::cos(phi);
  const double zc = std::cos(zenith);
  RiseSetEvents events;
  bool rise_found = false;
  bool set_found = false;

  // Sine of the altitude minus its value at the wanted zenith angle: negative while the body is
  // below that limit, positive above it.
  auto altitude_test = [&](double dec, double hour_angle) {
    return s * std::sin(dec) + c * std::cos(dec) * std::cos(hour_angle) - zc;
  };

  double a0 = right_ascension[0];
  double d0 = declination[0];
  double v0 = 0.0;
  for (int i = 0; i < 24; ++i) {
    const double p = (i + 1) * kHourOfDay;
    double a2 = InterpolateThree(right_ascension[0], right_ascension[1], right_ascension[2], p);
    const double d2 = InterpolateThree(declination[0], declination[1], declination[2], p);
    const double l0 = sidereal_midnight + i * kSiderealHour;
    const double l2 = l0 + kSiderealHour;
    if (a2 < a0) a2 += kTwoPi;
    const double h0 = l0 - a0;
    const double h2 = l2 - a2;
    const double h1 = (h2 + h0) * 0.5;
    const double d1 = (d2 + d0) * 0.5;
    // Only the first hour computes its starting value; later hours inherit the end values of the
    // hour before through a0, d0 and v0.
    if (i == 0) v0 = altitude_test(d0, h0);
    const double v2 = altitude_test(d2, h2);

    if ((v0 < 0) != (v2 < 0)) {
      const double v1 = altitude_test(d1, h1);
      double e = 0.0;
      if (HourCrossing(v0, v1, v2, &e)) {
        const double t3 = i + e;
        int hour = static_cast<int>(std::trunc(t3));
        // Rounds to the nearest minute, which can reach 60: i = 5 with e = 0.995 gives 59.7 + 0.5,
        // so 5:60, and the carry makes it 6:00.
        int minute = static_cast<int>(std::trunc((t3 - hour) * 60 + 0.5));
        if (minute > 59) {
          hour += 1;
          minute -= 60;
        }
        // An event rounded up to 24:00 is shown as 0:00.
        if (hour > 23 && minute == 0) hour -= 24;

        const double h7 = h0 + e * (h2 - h0);
        // n is the eastward and m the northward component of the direction, so the azimuth runs
        // clockwise from north. atan knows only their ratio, and the corrections restore the
        // quadrant: n = 0.5, m = -0.5 gives -45, then 135.
        const double n = -std::cos(d1) * std::sin(h7);
        const double m = c * std::sin(d1) - s * std::cos(d1) * std::cos(h7);
        double az = std::atan(n / m) * kRadToDeg;
        if (m < 0) az += 180;
        if (az < 0) {
          az += 360;
        } else if (az > 360) {
          az -= 360;
        }

        // Below to above is a rise, the reverse a set; the flags keep the first of each.
        if (v0 < 0 && v2 > 0 && !rise_found && hour < 24) {
          events.rise_hour = static_cast<std::int16_t>(hour);
          events.rise_minute = static_cast<std::int16_t>(minute);
          events.rise_azimuth = az;
          rise_found = true;
        } else if (v0 > 0 && v2 < 0 && !set_found && hour < 24) {
          events.set_hour = static_cast<std::int16_t>(hour);
          events.set_minute = static_cast<std::int16_t>(minute);
          events.set_azimuth = az;
          set_found = true;
        }
      }
    }
    a0 = a2;
    d0 = d2;
    v0 = v2;
  }
  return events;
}

RiseSetEvents SunRiseSet(double latitude, double longitude, double jd, double zone) {
  const Day day = LocalDay(longitude, jd, zone);
  const double t0 = zone / 24.0;
  return Search(latitude, day, kSunZenith, SunPosition(day.t, t0), SunPosition(day.t + 0.5, t0),
                SunPosition(day.t + 1.0, t0));
}

// The moon is near enough for parallax to move its horizon limit, so the zenith angle follows from
// the distance at local noon: at 60.4 Earth radii it is 90.567 - 0.690 = 89.877 degrees.
RiseSetEvents MoonRiseSet(double latitude, double longitude, double jd, double zone) {
  const Day day = LocalDay(longitude, jd, zone);
  const BodyPosition p0 = MoonPosition(day.t);
  const BodyPosition p1 = MoonPosition(day.t + 0.5);
  const BodyPosition p2 = MoonPosition(day.t + 1.0);
  const double zenith = (90.567 - 41.685 / p1.distance) * kDegToRad;
  return Search(latitude, day, zenith, p0, p1, p2);
}

// Position within the mean lunation of about 29.53 days, counted from a new moon in January 2000:
// 0 is new, 0.5 full. Earlier dates give a negative fraction, which the added 1 brings back into
// range.
double MoonAgeFraction(double jd) {
  double w = Frac((jd - 2451550.1) * 0.0338631919931529);
  if (w < 0) w += 1.0;
  return w;
}

MoonPhaseInfo MoonPhase(double jd) {
  const double t = (jd - kJ2000) * kDaysToCenturies;
  const double t2 = t * t;
  const double t3 = t2 * t;
  const double t4 = t3 * t;
  const double d_deg = Revolve(297.8502042 + 445267.1115168 * t - 0.00163 * t2 +
                               t3 * 1.8319447192361523e-6 - t4 * 8.844469995135542e-9);
  const double d = d_deg * kDegToRad;
  const double m = Revolve(357.5291092 + 35999.0502909 * t - 0.0001536 * t2 +
                           t3 * 4.083299305839118e-8) *
                   kDegToRad;
  const double mp = Revolve(134.9634114 + 477198.8676313 * t + 0.008997 * t2 +
                            t3 * 1.4347408140719379e-5 - t4 * 6.797172376291463e-8) *
                    kDegToRad;
  // Phase angle at the moon. With d_deg = 0 it is near 180 and k near 0, a new moon; with 180 it
  // is near 0 and k near 1.
  const double i_deg = 180.0 - d_deg - 6.289 * std::sin(mp) + 2.1 * std::sin(m) -
                       1.274 * std::sin(2 * d - mp) - 0.658 * std::sin(2 * d) -
                       0.214 * std::sin(2 * mp) - 0.11 * std::sin(d);
  const double i = Revolve(i_deg) * kDegToRad;
  const double k = (std::cos(i) + 1.0) * 0.5;

  const double w = MoonAgeFraction(jd);
  MoonPhaseInfo info;
  // The age is scaled from the lit fraction, not from elapsed time, and k alone cannot tell waxing
  // from waning. The mean age w decides that: k = 0.25 gives 3.69 days and 25, or 25.84 days and
  // -25 when w > 0.5.
  info.age_days = 14.765 * k;
  info.illumination = 100.0 * k;
  if (w > 0.5) {
    info.age_days = 29.53 - info.age_days;
    info.illumination = -info.illumination;
  }
  return info;
}

// x is the signed percentage that MoonPhase stores in illumination, negative while waning. The new
// moon test has to come first, because the crescent ranges also cover values near 0. NaN and
// values beyond 100 either way give an empty text.
const char16_t* MoonPhaseName(double x) {
  if (x > -0.5 && x < 0.5) return u"New Moon";
  if (x > 0 && x <= 49.5) return u"Waxing Crescent";
  if (x > 49.5 && x <= 50.5) return u"First Quarter";
  if (x > 50.5 && x <= 99.5) return u"Waxing Gibbous";
  if (x > 99.5 && x <= 100) return u"Full Moon";
  if (x >= -100 && x < -99.5) return u"Full Moon";
  if (x >= -99.5 && x < -50.5) return u"Waning Gibbous";
  if (x >= -50.5 && x < -49.5) return u"Last Quarter";
  if (x >= -49.5 && x < 0) return u"Waning Crescent";
  return u"";
}

}  // namespace qarnhh
