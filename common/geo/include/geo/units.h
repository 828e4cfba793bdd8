// Angle and distance factors shared by the map library, the route class and
// the handheld program, so each is defined once.
#pragma once

namespace units {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kTwoPi = 6.283185307179586;
inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;

// geoPoint units: 2^-23 degree.
inline constexpr double kUnitsPerDegree = 8388608.0;

// Feet in a kilometre, as distance texts and route images count them.
inline constexpr double kFeetPerKm = 3280.839895;
// Miles in a kilometre, as distance texts count them.
inline constexpr double kMilesPerKm = 0.6213712;

// Distances are measured on a sphere 40,040 km around (40040 / 2 pi).
inline constexpr double kEarthRadiusKm = 6372.56392139949;

}  // namespace units
