// What the two binary receiver types share beyond the frame: angles between
// radians and the whole degrees of the satellite table, the four-digit year
// of the start commands, and the SNR of a satellite by its PRN.
#pragma once

#include <cmath>
#include <cstdint>

#include "gps/gpsapi.h"

namespace ztgps {

constexpr double kDegreesPerRadian = 57.29577951308232;

inline double RadiansToDegrees(double radians) { return radians * kDegreesPerRadian; }
inline double DegreesToRadians(double degrees) { return degrees / kDegreesPerRadian; }

// Whole degrees for the unsigned fields of the satellite table; values no
// angle takes (not a number, beyond the field) are held at its ends.
inline std::uint32_t WholeDegrees(double degrees) {
  if (!(degrees >= 0)) return 0;
  if (degrees >= 4294967295.0) return 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(degrees);
}

// An elevation below the horizon is 0 (the horizon): the field is unsigned,
// and wrapping it round the circle would put the satellite high in the sky.
// `round` adds one half before truncating.
inline std::uint32_t ElevationDegrees(double degrees, bool round) {
  if (!(degrees > 0)) return 0;
  return WholeDegrees(round ? degrees + 0.5 : degrees);
}

// A negative azimuth is the same direction plus a full turn.
inline std::uint32_t AzimuthDegrees(double degrees, bool round) {
  if (degrees < 0) degrees += 360.0;
  return WholeDegrees(round ? degrees + 0.5 : degrees);
}

// Years are kept as given (two digits from NMEA, four from the caller); the
// receivers want four digits: the year within its century, 2000 + below 80,
// else 1900 +.
inline std::uint16_t FourDigitYear(std::uint16_t year) {
  const int y = year % 100;
  return static_cast<std::uint16_t>(y < 80 ? 2000 + y : 1900 + y);
}

// The first satellite in view with this PRN takes the signal as its SNR. A
// count out of range (a caller may have written it) is the start of the
// table again, as a new report would make it.
inline void SetSnr(_NAVIGATE& rec, std::uint32_t prn, std::uint32_t snr) {
  if (rec.satCount < 0 || rec.satCount > GPS_MAX_SATS) rec.satCount = 0;
  for (int s = 0; s < rec.satCount; ++s) {
    if (rec.sats[s].prn == prn) {
      rec.sats[s].snr = snr;
      return;
    }
  }
}

}  // namespace ztgps
