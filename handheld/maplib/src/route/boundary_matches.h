// The node a boundary point of a map's routing record joins in the record
// next to it, noted the first time a search works it out and kept with the
// map's routing records (record_cache.h), so that later searches over the
// same map do not look for the record holding the point and for the node in
// its table again. A search crosses some thousand boundary points, and the
// looking took longer than the crossing.
//
// What is noted: for boundary point j of record r, and for a match wanted
// on a highway or not, the record and node index the match found, in the
// map's own record numbers (a routing state turns them into its global
// identifiers). Only matches the map alone settles are noted: the point's
// record and the record holding the point both in the state's first
// source, which is looked at before any other, every record looked at on
// the way readable, and a node found. Anything else is worked out each time
// as before.
//
// Invalidation: the notes live and go with the map's record cache, which
// the map lets go of at its last close and at any change to its records
// (db/kept.h); a note never changes once made, as the records it was worked
// out from do not while the cache is kept.
#pragma once

#include <cstddef>
#include <vector>

#include "map/types.h"

namespace maplib::route {

class BoundaryMatches {
 public:
  // The match noted for boundary point j of record r; false when none is.
  bool Find(UInt16 r, UInt16 j, bool highway, UInt16* record, UInt16* node) const {
    if (r >= byRecord_.size()) return false;
    const std::vector<UInt32>& notes = byRecord_[r];
    const std::size_t at = 2 * std::size_t{j} + (highway ? 1 : 0);
    if (at >= notes.size() || notes[at] == 0) return false;
    *record = static_cast<UInt16>(notes[at] >> 16);
    *node = static_cast<UInt16>(notes[at] & 0x7FFF);
    return true;
  }
  // Notes the match (node below 0x8000) of boundary point j of record r, a
  // record with `boundary` points; nothing is noted when memory runs out.
  void Note(UInt16 r, UInt16 j, UInt16 boundary, bool highway, UInt16 record, UInt16 node);

 private:
  // By record index: two words a boundary point (not a highway, a highway),
  // each record << 16 | 0x8000 | node, or 0 when not noted.
  std::vector<std::vector<UInt32>> byRecord_;
};

}  // namespace maplib::route
