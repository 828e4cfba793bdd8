// geoPoint: a position in the system's internal coordinates. Both words are
// unsigned 32-bit numbers in units of 2^-23 degree:
//   x = (longitude + 256) * 2^23     y = (256 - latitude) * 2^23
// so y grows southward and 0x80000000 is 0 degrees in either word.
#pragma once

#include <cstdint>

struct geoPoint {
  std::uint32_t x;  // longitude word
  std::uint32_t y;  // latitude word
};

inline bool operator==(const geoPoint& a, const geoPoint& b) { return a.x == b.x && a.y == b.y; }
