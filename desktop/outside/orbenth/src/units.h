// geoPoint units to radians, shared by the area and distance code.
#pragma once

#include <cstdint>

namespace orbenth::detail {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kRadPerUnit = kPi / 180.0 / 8388608.0;  // 2^-23 degree

// Longitude and latitude in radians. The subtractions are exact in double.
inline double Longitude(std::uint32_t x) { return (static_cast<double>(x) - 2147483648.0) * kRadPerUnit; }
inline double Latitude(std::uint32_t y) { return (2147483648.0 - static_cast<double>(y)) * kRadPerUnit; }

}  // namespace orbenth::detail
