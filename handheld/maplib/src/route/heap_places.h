// Where each value sits in the route heap, so that finding a node in the
// open queue (to change its key) does not walk the heap.
//
// Invalidation: every write of a heap entry notes its value's place, and a
// noted place is believed only when the entry there still holds that value,
// so entries that left the heap need no removal. The places answer only
// while no value has been in the heap twice: a second copy turns them off
// (the heap's walks answer instead) until the heap is made again, and so
// does a failure to grow the table or a value outside its range.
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
  void Note(UInt32 value, UInt32 place) {
    const std::size_t r = RowNumber(value);
    const UInt32 column = value & 0x7FFF;
    if (r < rowCount_ && column < rows_[r].size()) {
      rows_[r][column] = place;
      return;
    }
    NoteSlow(value, place);
  }
  // The last place noted for the value; 0 when none was.
  UInt32 Place(UInt32 value) const {
    const std::vector<UInt32>* row = Row(value);
    const UInt32 column = value & 0x7FFF;
    return row && column < row->size() ? (*row)[column] : 0;
  }

 private:
  // The values are node identifiers: a record number in the high half, an
  // index in the low half whose bit 15 marks a boundary point. Places are
  // kept by record, nodes and boundary points apart, so that a record's
  // places lie together. Row(value) is null for a record outside the table.
  static constexpr UInt32 kMaxRecords = 4096;
  void NoteSlow(UInt32 value, UInt32 place);
  std::size_t RowNumber(UInt32 value) const { return ((value >> 16) << 1) | ((value >> 15) & 1); }
  const std::vector<UInt32>* Row(UInt32 value) const {
    const std::size_t r = RowNumber(value);
    return r < rowCount_ ? &rows_[r] : nullptr;
  }

  std::vector<std::vector<UInt32>> rows_;
  // rows_.size(), kept beside it: the hot notes compare with it for every
  // entry the heap moves.
  std::size_t rowCount_ = 0;
  bool on_ = true;
};

}  // namespace maplib::route
