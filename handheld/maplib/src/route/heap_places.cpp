/*
 * Empties, switches off and grows the value-to-place table; once off, it ignores notes until
 * Clear.
 */
#include "route/heap_places.h"

#include <new>

namespace maplib::route {

void HeapPlaces::Clear() {
  rows_.clear();
  rowCount_ = 0;
  on_ = true;
}

void HeapPlaces::TurnOff() {
  rows_.clear();
  rows_.shrink_to_fit();
  // With no rows counted, Place answers 0 and each Note falls through to NoteSlow, which returns
  // while off.
  rowCount_ = 0;
  on_ = false;
}

void HeapPlaces::NoteSlow(UInt32 value, UInt32 place) {
  if (!on_) return;
  if ((value >> 16) >= kMaxRecords) return TurnOff();
  const std::size_t r = RowNumber(value);
  const UInt32 column = value & 0x7FFF;
  try {
    if (r >= rows_.size()) rows_.resize(r + 1);
    rowCount_ = rows_.size();
    std::vector<UInt32>& row = rows_[r];
    if (column >= row.size()) row.resize(std::size_t(column) + 1, 0);
    row[column] = place;
  } catch (const std::bad_alloc&) {
    TurnOff();
  }
}

}  // namespace maplib::route
