/*
 * Zeroes the noted estimates between searches and grows the two-level table when a note falls
 * outside it.
 */
#include "route/estimate_memo.h"

#include <algorithm>
#include <new>

namespace maplib::route {

void EstimateMemo::Clear() {
  for (std::vector<UInt32>& row : rows_) std::fill(row.begin(), row.end(), 0u);
}

void EstimateMemo::NoteSlow(UInt32 node, UInt32 estimate) {
  if (estimate == kNone || (node >> 16) >= kMaxRecords) return;
  const std::size_t r = RowNumber(node);
  const UInt32 column = node & 0x7FFF;
  try {
    if (r >= rows_.size()) rows_.resize(r + 1);
    // Set before the row itself grows, so that a failure there still leaves the count equal to the
    // number of rows.
    rowCount_ = rows_.size();
    std::vector<UInt32>& row = rows_[r];
    if (column >= row.size()) row.resize(std::size_t(column) + 1, 0);
    row[column] = estimate + 1;
  } catch (const std::bad_alloc&) {
    // Not noted: the estimate is worked out again when asked for.
  }
}

}  // namespace maplib::route
