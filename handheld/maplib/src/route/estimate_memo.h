// The search's estimate of each node's remaining cost, kept while one
// search runs: a node's estimate is asked for when it enters the open queue
// and again every time a lower cost re-keys it there, and each asks for
// arc cosines of its distance to every target.
//
// Invalidation: an estimate depends only on the node's position, the
// targets and the preference, none of which changes while a search runs;
// Clear() at the start of every search forgets them all. A table that
// cannot grow stops taking notes (the estimates are then worked out again),
// so an answer is always the one the estimate itself gives.
#pragma once

#include <vector>

#include "map/types.h"

namespace maplib::route {

class EstimateMemo {
 public:
  // Forgets every estimate; keeps the table's room for the next search.
  void Clear();
  // True, with the estimate, when one was noted for the node.
  bool Find(UInt32 node, UInt32* estimate) const {
    const std::size_t r = RowNumber(node);
    const UInt32 column = node & 0x7FFF;
    if (r >= rowCount_ || column >= rows_[r].size() || rows_[r][column] == 0) return false;
    *estimate = rows_[r][column] - 1;
    return true;
  }
  void Note(UInt32 node, UInt32 estimate) {
    const std::size_t r = RowNumber(node);
    const UInt32 column = node & 0x7FFF;
    if (estimate != kNone && r < rowCount_ && column < rows_[r].size()) {
      rows_[r][column] = estimate + 1;
      return;
    }
    NoteSlow(node, estimate);
  }

 private:
  // Node identifiers: a record number in the high half, an index in the low
  // half whose bit 15 marks a boundary point. Kept by record, nodes and
  // boundary points apart, like the heap's places. A cell holds the
  // estimate plus one, 0 when none is noted; the largest estimate is not
  // noted at all.
  static constexpr UInt32 kNone = 0xFFFFFFFF;
  static constexpr UInt32 kMaxRecords = 4096;
  static std::size_t RowNumber(UInt32 node) { return ((node >> 16) << 1) | ((node >> 15) & 1); }
  void NoteSlow(UInt32 node, UInt32 estimate);

  std::vector<std::vector<UInt32>> rows_;
  // rows_.size(), kept beside it for the hot look-ups.
  std::size_t rowCount_ = 0;
};

}  // namespace maplib::route
