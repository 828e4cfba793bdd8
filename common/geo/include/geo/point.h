// Map positions. A geoPoint is two unsigned 32-bit numbers in units of
// 2^-23 degree: x = (longitude + 256) * 2^23, y = (256 - latitude) * 2^23,
// so y grows southward and 0x80000000 is 0 degrees. A rectangle is four
// such numbers.
#pragma once

#include <cstdint>

struct geoPoint {
  std::uint32_t x;
  std::uint32_t y;
};

inline bool operator==(const geoPoint& a, const geoPoint& b) { return a.x == b.x && a.y == b.y; }

struct geoRect {
  std::uint32_t xmin;
  std::uint32_t ymin;
  std::uint32_t xmax;
  std::uint32_t ymax;
};
