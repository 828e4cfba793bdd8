// Where each value sits in the route heap, so that finding a node in the
// open queue (to change its key) does not walk the heap.
//
// Invalidation: every write of a heap entry notes its value's place, and a
// noted place is believed only when the entry there still holds that value,
// so entries that left the heap need no removal. The places answer only
// while no value has been in the heap twice: a second copy turns them off
// (the heap's walks answer instead) until the heap is made again, and so
// does a failure to grow the table.
#pragma once

#include <cstddef>
#include <vector>

#include "map/types.h"

namespace maplib::route {

class HeapPlaces {
 public:
  // Empty and on.
  void Clear();
  bool on() const { return on_; }
  void TurnOff();
  // The value's place is now `place` (>= 1).
  void Note(UInt32 value, UInt32 place);
  // The last place noted for the value; 0 when none was.
  UInt32 Place(UInt32 value) const;

 private:
  struct Slot {
    UInt32 value = 0;
    UInt32 place = 0;  // 0: empty
  };
  std::size_t SlotOf(UInt32 value) const;
  bool Grow();

  std::vector<Slot> slots_;  // a power of two in size, at most half full
  unsigned shift_ = 64;  // 64 - log2(size)
  std::size_t used_ = 0;
  bool on_ = true;
};

}  // namespace maplib::route
