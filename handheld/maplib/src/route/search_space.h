// The route search's working state, in memory: every node's parent, cost
// and open and closed marks, the match kept for each boundary point, and the
// open queue with the place of every node in it. It is reused from one search to the next, and from one routing
// call to the next while the map is open (record_cache.h keeps it between
// calls).
//
// Reuse without a full reset: a node's marks carry the generation of the
// search they were written in. Begin() moves the generation on, so that
// every node reads as never written (parent 0, cost 0, neither open nor
// closed, no match) without a byte being cleared, and empties the queue by
// its count. Places in the queue are believed only when the queue
// entry there still holds the node, so they need no clearing either. Each
// routing record's cells are one block, made when the record is first laid
// out at its global number and kept for the next routing state that lays a
// record of no more cells out at that number (NewLayout()), so that a search
// over the same records makes nothing and copies nothing.
//
// The queue is a binary min-heap of (value, key) numbered from 1: a climbing
// entry stops below an equal parent, a sinking one takes the left child, or
// the right one when its key is lower, and swaps with it unless that key is
// greater. Finding a value looks up its place; while no value has been in
// the queue twice since Begin(), that is the entry a walk of the heap would
// find, and once one has, the walks answer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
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
  // One node's working state: sixteen bytes, so that a search's cells stay
  // in the processor's caches as much as they can.
  struct Cell {
    UInt32 mark = 0;  // generation << 3 | kOpen | kClosed | kMatched
    UInt32 parent = 0;
    UInt32 cost = 0;
    UInt32 place = 0;  // where the node last went in the queue
  };
  static constexpr UInt32 kOpen = 1, kClosed = 2, kMatched = 4;

  SearchSpace() { Begin(); }

  // A routing state of its own numbering: no record laid out, and Begin().
  void NewLayout();
  // A new search: every node unwritten, the queue empty.
  void Begin();

  bool LaidOut(UInt32 global) const { return global < layoutCount_ && layout_[global].cells != nullptr; }
  // Cells for the nodes and boundary points of a global record; false when
  // memory runs out (its nodes then have no cells).
  bool LayOut(UInt32 global, UInt16 nodes, UInt16 boundary);

  // The cell of a node or boundary point as it stands; null when it has none
  // (its record not laid out, an index past the record's nodes, or a
  // boundary point past its table that was never written).
  const Cell* Find(UInt32 id) const {
    if (const Cell* c = Laid(id)) return c;
    return id & kBoundaryBit ? FindApart(id) : nullptr;
  }
  Cell* FindToUpdate(UInt32 id) { return const_cast<Cell*>(std::as_const(*this).Find(id)); }
  // Whether a cell holds what was written in this search.
  bool Current(const Cell& c) const { return (c.mark >> 3) == generation_; }
  // The cell to write, made current (unwritten when it was not); null when
  // the node has none. A boundary point past its record's table gets a cell
  // kept apart.
  Cell* Write(UInt32 id) {
    Cell* c = Laid(id);
    if (!c && (id & kBoundaryBit)) c = WriteApart(id);
    return c ? Refresh(c) : nullptr;
  }
  // A cell found for the node, made current as Write makes it.
  Cell* Refresh(Cell* c) {
    if (!Current(*c)) {
      c->mark = generation_ << 3;
      c->parent = c->cost = 0;
    }
    return c;
  }

  // The cells of a laid-out record's nodes (node i at the i-th) and their
  // number in *nodes; null and 0 when the record is not laid out.
  Cell* NodeCells(UInt32 global, UInt32* nodes) const {
    if (global >= layoutCount_) {
      *nodes = 0;
      return nullptr;
    }
    *nodes = layout_[global].nodes;
    return layout_[global].cells;
  }

  // A hint to bring the cell of node `index` of a laid-out record into the
  // cache before it is read; nothing for a record not laid out.
  void PrefetchNode(UInt32 global, UInt32 index) const {
    if (global < layoutCount_ && index < layout_[global].nodes) __builtin_prefetch(layout_[global].cells + index);
  }

  // The match kept for a boundary point in this search; 0 when none is.
  UInt32 FindMatch(UInt32 id) const;
  // Keeps a (non-zero) match for a boundary point that has a cell.
  void NoteMatch(UInt32 id, UInt32 match);

  // ------------------------------------------------------------ queue --
  UInt32 Count() const { return count_; }
  // False (count unchanged) when the queue cannot grow. `cell`, when given,
  // is the value's cell (found for it already).
  bool Push(UInt32 value, UInt32 key, Cell* cell = nullptr);
  void Pop();
  HeapEntry Top() const { return count_ ? Entry(heap_[1]) : HeapEntry{}; }
  void ReplaceTop(UInt32 value, UInt32 key, Cell* cell = nullptr) {
    // The common case, a value with its cell while nothing is kept apart,
    // without the calls between.
    if (count_ != 0 && cell && apart_.empty() && apartPlaces_.empty()) {
      EnteringWith(value, *cell, 1);
      if (placesOn_) {
        SiftDownInCells(1, Slot{key, value, cell});
        return;
      }
    }
    ReplaceTopSlow(value, key, cell);
  }
  // The index of the pair; 0 when absent.
  UInt32 Find(UInt32 value, UInt32 key) const;
  // The first index holding the value; 0 when absent.
  UInt32 FindByValue(UInt32 value) const;
  // A lower key climbs, a higher one sinks, an equal one stays.
  void ChangeKey(UInt32 index, UInt32 key);
  bool PlacesOn() const { return placesOn_; }
  // The key of the value from its noted place: false when the places are
  // off or the value is not in the queue.
  bool KeyByPlace(UInt32 value, UInt32* key) const {
    if (!placesOn_) return false;
    const UInt32 at = Holds(value);
    if (!at) return false;
    *key = heap_[at].key;
    return true;
  }
  // Where the queue holds the value, from its noted place; 0 when it does
  // not. Only while the places are on.
  UInt32 PlaceOf(UInt32 value) const { return Holds(value); }
  HeapEntry Read(UInt32 index) const { return index >= 1 && index <= count_ ? Entry(heap_[index]) : HeapEntry{}; }

 private:
  struct Layout {
    Cell* cells = nullptr;      // node i at cells[i], boundary point j at cells[nodes + j]
    UInt32* matches = nullptr;  // boundary point j's match at matches[j]
    UInt16 nodes = 0, boundary = 0;
  };
  // A record's cells and matches, kept by global number for the next state.
  struct Block {
    std::unique_ptr<Cell[]> cells;
    std::unique_ptr<UInt32[]> matches;
    std::size_t cellRoom = 0, matchRoom = 0;
  };
  // A queue entry with the cell its place is noted in (null: apart).
  struct Slot {
    UInt32 key;
    UInt32 value;
    Cell* cell;
  };
  static HeapEntry Entry(const Slot& s) { return HeapEntry{s.value, s.key}; }

  // A record not laid out has no nodes and no boundary points.
  Cell* Laid(UInt32 id) const {
    const UInt32 g = id >> 16, low = id & 0xFFFF;
    if (g >= layoutCount_) return nullptr;
    const Layout& l = layout_[g];
    if (low < l.nodes) return l.cells + low;
    const UInt32 j = low - kBoundaryBit;  // wraps past the boundary count for a node index
    return j < l.boundary ? l.cells + l.nodes + j : nullptr;
  }
  // The cell a queued value's place goes in: the one found for it when it is
  // one of the laid-out ones, else none (the place is noted apart).
  Cell* PlaceCell(UInt32 value, Cell* cell) const {
    if (!cell) return Laid(value);
    // Without cells apart, any cell found is a laid-out one.
    return apart_.empty() || cell == Laid(value) ? cell : nullptr;
  }
  // Boundary points past their record's table (a damaged record's): kept
  // apart, only for records laid out.
  const Cell* FindApart(UInt32 id) const;
  Cell* WriteApart(UInt32 id);

  void NotePlaceApart(UInt32 value, UInt32 index);
  // Stores a slot at `at` of the heap h and notes its place while `places`
  // (the sifts keep it in a local); whether the places are still on.
  bool Put(Slot* h, UInt32 at, const Slot& e, bool places) {
    h[at] = e;
    if (!places) return false;
    if (e.cell) {
      e.cell->place = at;
      return true;
    }
    NotePlaceApart(e.value, at);
    return placesOn_;
  }
  // Where the queue holds the value, from its noted place; 0 when it does
  // not. A value queued before its record was laid out has its place noted
  // apart.
  UInt32 Holds(UInt32 value) const {
    if (const Cell* c = Laid(value)) {
      const UInt32 at = c->place;
      if (at >= 1 && at <= count_ && heap_[at].value == value) return at;
    }
    return apartPlaces_.empty() ? 0 : HoldsApart(value);
  }
  UInt32 HoldsApart(UInt32 value) const;
  void Entering(UInt32 value, UInt32 index) {
    if (!placesOn_) return;
    const UInt32 at = Holds(value);
    if (at != 0 && at != index) placesOn_ = false;
  }
  // Whether every entry of the queue, and `s`, notes its place in a cell:
  // the places are on and none was ever noted apart since Begin() (an entry
  // without a cell notes its place apart as it enters, or turns the places
  // off when it cannot).
  bool AllPlacesInCells(const Slot& s) const { return placesOn_ && apartPlaces_.empty() && s.cell != nullptr; }
  // Entering for a value whose cell was found for it, while no cell or
  // place is kept apart: its cell is then the laid-out one, which holds its
  // place.
  void EnteringWith(UInt32 value, const Cell& cell, UInt32 index) {
    if (!placesOn_) return;
    const UInt32 at = cell.place;
    if (at >= 1 && at <= count_ && heap_[at].value == value && at != index) placesOn_ = false;
  }
  void SiftUp(UInt32 index, Slot s);
  void SiftDown(UInt32 index, Slot s);
  // SiftDown while AllPlacesInCells(s).
  void SiftDownInCells(UInt32 index, Slot s);
  void ReplaceTopSlow(UInt32 value, UInt32 key, Cell* cell);
  // SiftDown(1, s) for the last entry taken off the end, found from below;
  // only while AllPlacesInCells(s).
  void SiftLeafDown(Slot s);

  UInt32 generation_ = 0;
  std::vector<Layout> layout_;
  UInt32 layoutCount_ = 0;  // layout_.size(), beside it for the hot look-ups
  std::vector<Block> blocks_;
  struct Apart {
    Cell cell;
    UInt32 match = 0;
  };
  std::unordered_map<UInt32, Apart> apart_;
  std::unordered_map<UInt32, UInt32> apartPlaces_;  // places of values without a laid-out cell
  std::vector<Slot> heap_{Slot{}};                  // entry 0 unused
  UInt32 count_ = 0;
  bool placesOn_ = true;
};

}  // namespace maplib::route
