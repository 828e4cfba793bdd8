// Tick arithmetic, apart from the clock so that it can be tested.
#pragma once

#include "map/types.h"

namespace maplib {

// Ticks (1/100 s) for a millisecond count; wraps with the count, so the
// largest tick value is (2^32 - 1) / 10.
UInt32 TicksFromMilliseconds(UInt32 milliseconds);

}  // namespace maplib
