/*
 * Packs a boundary point's match into one 32-bit word, growing the table to fit the record and its
 * points.
 */
#include "route/boundary_matches.h"

#include <new>

namespace maplib::route {

void BoundaryMatches::Note(UInt16 r, UInt16 j, UInt16 boundary, bool highway, UInt16 record, UInt16 node) {
  // Bit 15 marks a word as noted, which leaves 15 bits for the node.
  if (j >= boundary || node >= 0x8000) return;
  try {
    if (r >= byRecord_.size()) byRecord_.resize(std::size_t{r} + 1);
    std::vector<UInt32>& notes = byRecord_[r];
    if (notes.size() < 2 * std::size_t{boundary}) notes.resize(2 * std::size_t{boundary}, 0);
    notes[2 * std::size_t{j} + (highway ? 1 : 0)] = (UInt32{record} << 16) | 0x8000u | node;
  } catch (const std::bad_alloc&) {
    // Not noted: worked out again next time.
  }
}

}  // namespace maplib::route
