// The route search's working state, in memory: every node's parent, cost
// and open and closed marks, the match kept for each boundary point, the
// estimates of one search, and the open queue with the place of every node
// in it. It is reused from one search to the next, and from one routing call
// to the next while the map is open (record_cache.h keeps it between calls).
//
// Reuse without a full reset: a node's marks carry the generation of the
// search they were written in. Begin() moves the generation on, so that
// every node reads as never written (parent 0, cost 0, neither open nor
// closed, no match) without a byte being cleared, and empties the queue by
// its count. Estimates carry the number of the search that worked them out
// (NewEstimates()). Places in the queue are believed only when the queue
// entry there still holds the node, so they need no clearing either. The
// numbering of nodes into cells (LayOut) belongs to one routing state: a new
// state lays its records out again over the same room (NewLayout()).
//
// The queue is a binary min-heap of (value, key) numbered from 1: a climbing
// entry stops below an equal parent, a sinking one takes the left child, or
// the right one when its key is lower, and swaps with it unless that key is
// greater. Finding a value looks up its place; while no value has been in
// the queue twice since Begin(), that is the entry a walk of the heap would
// find, and once one has, the walks answer instead.
#pragma once

#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "map/types.h"

namespace maplib::route {

// Bit 15 of a node identifier's low half names a boundary point.
inline constexpr UInt32 kBoundaryBit = 0x8000;

struct HeapEntry {
  UInt32 value = 0;
  UInt32 key = 0;
};

class SearchSpace {
 public:
  struct Cell {
    UInt32 mark = 0;  // generation << 3 | kOpen | kClosed | kMatched
    UInt32 parent = 0;
    UInt32 cost = 0;
    UInt32 place = 0;  // where the node last went in the queue
  };
  static constexpr UInt32 kOpen = 1, kClosed = 2, kMatched = 4;

  SearchSpace() { Begin(); }

  // A routing state of its own numbering: no record laid out, Begin() and
  // NewEstimates().
  void NewLayout();
  // A new search: every node unwritten, the queue empty.
  void Begin();
  // Estimates noted from here on belong to a new search.
  void NewEstimates();

  bool LaidOut(UInt32 global) const { return global < layout_.size() && layout_[global].base != kNone; }
  // Cells for the nodes and boundary points of a global record; false when
  // memory runs out (its nodes then have no cells).
  bool LayOut(UInt32 global, UInt16 nodes, UInt16 boundary);

  // The cell of a node or boundary point as it stands; null when it has none
  // (its record not laid out, an index past the record's nodes, or a
  // boundary point past its table that was never written).
  const Cell* Find(UInt32 id) const {
    const std::size_t i = Index(id);
    if (i != kNone) return &cells_[i];
    return id & kBoundaryBit ? FindApart(id) : nullptr;
  }
  // Whether a cell holds what was written in this search.
  bool Current(const Cell& c) const { return (c.mark >> 3) == generation_; }
  // The cell to write, made current (unwritten when it was not); null when
  // the node has none. A boundary point past its record's table gets a cell
  // kept apart.
  Cell* Write(UInt32 id) {
    const std::size_t i = Index(id);
    Cell* c = i != kNone ? &cells_[i] : (id & kBoundaryBit ? WriteApart(id) : nullptr);
    if (c && !Current(*c)) {
      c->mark = generation_ << 3;
      c->parent = c->cost = 0;
    }
    return c;
  }
  // The match kept for a boundary point in this search; 0 when none is.
  UInt32 FindMatch(UInt32 id) const;
  // Keeps a (non-zero) match for a boundary point that has a cell.
  void NoteMatch(UInt32 id, UInt32 match);

  // The node's estimate noted in this search.
  bool FindEstimate(UInt32 id, UInt32* estimate) const {
    const std::size_t i = Index(id);
    if (i == kNone || estimates_[i].search != estimateSearch_) return false;
    *estimate = estimates_[i].value;
    return true;
  }
  void NoteEstimate(UInt32 id, UInt32 estimate) {
    const std::size_t i = Index(id);
    if (i != kNone) estimates_[i] = Estimate{estimate, estimateSearch_};
  }

  // A hint to bring a node's cell into the cache before it is read.
  void Prefetch(UInt32 id) const {
    const std::size_t i = Index(id);
    if (i != kNone) __builtin_prefetch(&cells_[i]);
  }

  // ------------------------------------------------------------ queue --
  UInt32 Count() const { return count_; }
  // False (count unchanged) when the queue cannot grow.
  bool Push(UInt32 value, UInt32 key);
  void Pop();
  HeapEntry Top() const { return count_ ? heap_[1] : HeapEntry{}; }
  void ReplaceTop(UInt32 value, UInt32 key);
  // The index of the pair; 0 when absent.
  UInt32 Find(UInt32 value, UInt32 key) const;
  // The first index holding the value; 0 when absent.
  UInt32 FindByValue(UInt32 value) const;
  // A lower key climbs, a higher one sinks, an equal one stays.
  void ChangeKey(UInt32 index, UInt32 key);
  HeapEntry Read(UInt32 index) const { return index >= 1 && index <= count_ ? heap_[index] : HeapEntry{}; }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  struct Layout {
    std::size_t base = kNone;  // cell of node 0; boundary point j at base + nodes + j
    UInt16 nodes = 0, boundary = 0;
  };
  struct Estimate {
    UInt32 value = 0;
    UInt32 search = 0;  // 0: never noted
  };
  std::size_t Index(UInt32 id) const {
    const UInt32 g = id >> 16, low = id & 0xFFFF;
    if (g >= layout_.size()) return kNone;
    const Layout& l = layout_[g];
    if (l.base == kNone) return kNone;
    if (low & kBoundaryBit) {
      const UInt32 j = low & 0x7FFF;
      return j < l.boundary ? l.base + l.nodes + j : kNone;
    }
    return low < l.nodes ? l.base + low : kNone;
  }
  // Boundary points past their record's table (a damaged record's): kept
  // apart, only for records laid out.
  const Cell* FindApart(UInt32 id) const;
  Cell* WriteApart(UInt32 id);

  void NotePlace(UInt32 value, UInt32 index) {
    const std::size_t i = Index(value);
    if (i != kNone) {
      cells_[i].place = index;
    } else {
      NotePlaceApart(value, index);
    }
  }
  void NotePlaceApart(UInt32 value, UInt32 index);
  UInt32 PlaceIfAny(UInt32 value) const;
  void Put(UInt32 index, HeapEntry e) {
    heap_[index] = e;
    if (placesOn_) NotePlace(e.value, index);
  }
  UInt32 Holds(UInt32 value) const {
    const UInt32 i = PlaceIfAny(value);
    return i >= 1 && i <= count_ && heap_[i].value == value ? i : 0;
  }
  void Entering(UInt32 value, UInt32 index) {
    if (!placesOn_) return;
    const UInt32 at = Holds(value);
    if (at != 0 && at != index) placesOn_ = false;
  }
  void SiftUp(UInt32 index, HeapEntry e);
  void SiftDown(UInt32 index, HeapEntry e);

  UInt32 generation_ = 0;
  UInt32 estimateSearch_ = 1;
  std::vector<Layout> layout_;
  std::size_t used_ = 0;  // cells laid out for the current state
  std::vector<Cell> cells_;
  std::vector<UInt32> matches_;
  std::vector<Estimate> estimates_;
  struct Apart {
    Cell cell;
    UInt32 match = 0;
  };
  std::unordered_map<UInt32, Apart> apart_;
  std::unordered_map<UInt32, UInt32> apartPlaces_;  // places of values without a dense cell
  std::vector<HeapEntry> heap_{HeapEntry{}};  // entry 0 unused
  UInt32 count_ = 0;
  bool placesOn_ = true;
};

}  // namespace maplib::route
