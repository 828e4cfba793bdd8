// Position and pixel types that the coordinate routines work on.
//
// `geoPoint` is the map library's own type; the pixel position is the
// program's.
#pragma once

#include <cstdint>

#include "map/geo.h"

namespace qarnhh {

using ::geoPoint;

// A screen position in pixels, y growing downward.
struct devPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

}  // namespace qarnhh
