// Position and pixel types that the coordinate routines work on.
//
// `geoPoint` belongs to the map library's interface; until that header
// provides it, the program's coordinate code keeps this copy of the same
// layout in its own namespace, so the two never clash and swapping in the
// library's type is a one-line alias.
#pragma once

#include <cstdint>

namespace qarnhh {

// A position in units of 2^-23 degree: x = (longitude + 256) * 2^23,
// y = (256 - latitude) * 2^23, so y grows southward and 0x80000000 is 0
// degrees on both axes.
struct geoPoint {
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

// A screen position in pixels, y growing downward.
struct devPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

}  // namespace qarnhh
