// Direct addresses of each routing record's bookkeeping in the scratch
// databases (the entry records of its per-record database, its records of
// the open and the closed flags), so that the search's reads and writes of
// a node's parent, cost and flags (several for every edge it looks at) reach
// the bytes without finding the database, the record and the held record
// each time.
//
// Invalidation: an address is noted only while HeldRecords holds its record,
// and the table is believed only while HeldRecords' generation is the one
// it was noted under (letting go of a record whose address was given out
// moves it on); Reset() empties it, and the routing state resets it with
// its scratch databases. A record is noted for writing only once DmWrite
// has marked it changed, so that its first write still goes through
// DmWrite. A table that cannot grow notes nothing more, and the full path
// answers.
#pragma once

#include <cstddef>
#include <vector>

#include "map/types.h"

namespace maplib::route {

// Bit 15 of a node identifier's low half names a boundary point.
inline constexpr UInt32 kBoundaryBit = 0x8000;

// Where the entry of a node (or boundary point) of a routing record with n
// nodes lies in its per-record database: the entry's number (also its bit
// in the flag records), its record and offset, and its width. Nodes have
// 8-byte entries (parent, cost), 64 to a record; boundary points 12-byte
// ones (parent, cost and the cached match), of which those sharing the
// block of the last node follow the nodes' entries there. Record 0 starts
// with the node count.
struct EntrySpot {
  UInt32 entry = 0;
  UInt16 record = 0;
  UInt32 offset = 0;
  UInt32 width = 0;
};

inline EntrySpot SpotOf(UInt32 low, UInt32 n) {
  EntrySpot e;
  if (low & kBoundaryBit) {
    const UInt32 j = low & 0x7FFF;
    e.entry = n + j;
    e.width = 12;
    if (n > 0 && e.entry / 64 == (n - 1) / 64) {
      e.offset = 8 * (n % 64) + 12 * j;
    } else {
      e.offset = 12 * (e.entry % 64);
    }
  } else {
    e.entry = low;
    e.width = 8;
    e.offset = 8 * (e.entry % 64);
  }
  e.record = static_cast<UInt16>(e.entry / 64);
  if (e.record == 0) e.offset += 2;
  return e;
}

class NodeSlots {
 public:
  struct Bytes {
    UInt8* data = nullptr;  // null: not noted
    UInt32 size = 0;
    bool writable = false;
  };
  enum Flag { kOpen = 0, kClosed = 1 };

  UInt32 generation() const { return generation_; }
  // Empty, noted under `generation`.
  void Reset(UInt32 generation) {
    records_.clear();
    generation_ = generation;
  }

  // The first 8 bytes (parent, cost) of the entry of node or boundary point
  // `low` of global record g (SpotOf). Null when not noted (or not
  // writable, for `write`), and for a boundary point past the record's.
  UInt8* Entry(UInt32 g, UInt32 low, bool write) {
    if (g >= records_.size()) return nullptr;
    const Record& r = records_[g];
    if (!Known(r, low)) return nullptr;
    const EntrySpot spot = SpotOf(low, r.nodes);
    if (spot.record >= r.entries.size()) return nullptr;
    const Bytes& b = r.entries[spot.record];
    // A write that reaches a record's last byte grows it on the full path.
    if (!b.data || spot.offset + 8 > b.size || (write && (!b.writable || spot.offset + 8 == b.size))) return nullptr;
    return b.data + spot.offset;
  }
  // The byte holding the bit of node or boundary point `low` in g's flag
  // record (the entry's number, the highest bit of a byte first), and that
  // bit's number in *bit.
  UInt8* FlagByte(Flag f, UInt32 g, UInt32 low, bool write, UInt32* bit) {
    if (g >= records_.size()) return nullptr;
    const Record& r = records_[g];
    if (!Known(r, low)) return nullptr;
    *bit = low & kBoundaryBit ? r.nodes + (low & 0x7FFF) : low;
    const Bytes& b = r.flags[f];
    if (!b.data || (write && !b.writable) || *bit / 8 >= b.size) return nullptr;
    return b.data + *bit / 8;
  }

  // `nodes` and `boundary`: the routing record's node and boundary point
  // counts, as the per-record database was made with.
  void NoteEntries(UInt32 g, UInt16 nodes, UInt16 boundary, UInt32 rec, const Bytes& b);
  void NoteFlags(Flag f, UInt32 g, UInt16 nodes, UInt16 boundary, const Bytes& b);

 private:
  struct Record {
    UInt16 nodes = 0;
    UInt16 boundary = 0;
    std::vector<Bytes> entries;
    Bytes flags[2];
  };
  static bool Known(const Record& r, UInt32 low) {
    return low & kBoundaryBit ? (low & 0x7FFF) < r.boundary : low < r.nodes;
  }
  Record* RecordFor(UInt32 g, UInt16 nodes, UInt16 boundary);

  std::vector<Record> records_;
  UInt32 generation_ = 0;
};

}  // namespace maplib::route
