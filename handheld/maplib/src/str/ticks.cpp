// The tick calls.
#include "core/lock.h"
#include "map/str.h"
#include "platform/ticks.h"
#include "str/ticks.h"

namespace maplib {

// The remainder is dropped: 1239 ms gives 123 ticks.
UInt32 TicksFromMilliseconds(UInt32 milliseconds) { return milliseconds / 10; }

}  // namespace maplib

MAP_API UInt16 SysTicksPerSecond() {
  MAP_LOCK();
  // Must agree with TicksFromMilliseconds: 1000 ms / 100 = 10 ms a tick.
  return 100;
}

MAP_API UInt32 TimGetTicks() {
  MAP_LOCK();
  return maplib::TicksFromMilliseconds(GetTickCount());
}

MAP_API void LogGlueStateSummary() { MAP_LOCK(); }
