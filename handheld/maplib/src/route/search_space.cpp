#include "route/search_space.h"

#include <algorithm>
#include <bit>
#include <new>

namespace maplib::route {

namespace {

// A generation must fit the mark beside its three flag bits.
constexpr UInt32 kLastGeneration = 0x1FFFFFFF;

}  // namespace

void SearchSpace::NewLayout() {
  for (Layout& l : layout_) l = Layout{};
  Begin();
}

void SearchSpace::Begin() {
  if (generation_ == kLastGeneration) {
    // Every mark back to "never written" before the generations start over.
    for (Block& b : blocks_)
      for (std::size_t i = 0; i < b.cellRoom; ++i) b.cells[i].mark = 0;
    for (auto& [id, apart] : apart_) apart.cell.mark = 0;
    generation_ = 0;
  }
  ++generation_;
  count_ = 0;
  placesOn_ = true;
  // Both hold only what a damaged record or an unknown node brought in, and
  // stay empty otherwise.
  apart_.clear();
  apartPlaces_.clear();
}

bool SearchSpace::LayOut(UInt32 global, UInt16 nodes, UInt16 boundary) {
  const std::size_t cells = std::size_t{nodes} + boundary;
  try {
    if (global >= layout_.size()) layout_.resize(std::size_t(global) + 1);
    if (global >= blocks_.size()) blocks_.resize(std::size_t(global) + 1);
    layoutCount_ = static_cast<UInt32>(layout_.size());
    Block& b = blocks_[global];
    // A block kept from an earlier state serves when it is large enough; its
    // marks are of an older generation.
    if (b.cellRoom < cells) {
      b.cells.reset();
      b.cellRoom = 0;
      b.cells.reset(new Cell[cells]);
      b.cellRoom = cells;
    }
    if (b.matchRoom < boundary) {
      b.matches.reset();
      b.matchRoom = 0;
      b.matches.reset(new UInt32[boundary]());
      b.matchRoom = boundary;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  layout_[global] = Layout{blocks_[global].cells.get(), blocks_[global].matches.get(), nodes, boundary};
  return true;
}

const SearchSpace::Cell* SearchSpace::FindApart(UInt32 id) const {
  const auto it = apart_.find(id);
  return it == apart_.end() ? nullptr : &it->second.cell;
}

SearchSpace::Cell* SearchSpace::WriteApart(UInt32 id) {
  if (!LaidOut(id >> 16)) return nullptr;
  try {
    return &apart_[id].cell;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

UInt32 SearchSpace::FindMatch(UInt32 id) const {
  if (!(id & kBoundaryBit)) return 0;  // only boundary points have matches
  if (const Cell* c = Laid(id)) return Current(*c) && (c->mark & kMatched) ? layout_[id >> 16].matches[id & 0x7FFF] : 0;
  const auto it = apart_.find(id);
  return it != apart_.end() && Current(it->second.cell) && (it->second.cell.mark & kMatched) ? it->second.match : 0;
}

void SearchSpace::NoteMatch(UInt32 id, UInt32 match) {
  if (!(id & kBoundaryBit)) return;
  Cell* c = Write(id);
  if (!c) return;
  c->mark |= kMatched;
  if (c == Laid(id)) {
    layout_[id >> 16].matches[id & 0x7FFF] = match;
  } else {
    apart_[id].match = match;
  }
}

// ----------------------------------------------------------------- queue --

void SearchSpace::NotePlaceApart(UInt32 value, UInt32 index) {
  try {
    apartPlaces_[value] = index;
  } catch (const std::bad_alloc&) {
    placesOn_ = false;  // nowhere to note it: the walks answer from now on
  }
}

UInt32 SearchSpace::HoldsApart(UInt32 value) const {
  const auto it = apartPlaces_.find(value);
  if (it == apartPlaces_.end()) return 0;
  const UInt32 at = it->second;
  return at >= 1 && at <= count_ && heap_[at].value == value ? at : 0;
}

bool SearchSpace::Push(UInt32 value, UInt32 key, Cell* cell) {
  const UInt32 next = count_ + 1;
  // One slot past the last entry stays for the sift's stop (SiftDown).
  if (next + 1 >= heap_.size()) {
    try {
      heap_.resize(std::size_t(next) + 2);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  if (cell && apart_.empty() && apartPlaces_.empty()) {
    EnteringWith(value, *cell, next);
  } else {
    Entering(value, next);
    cell = PlaceCell(value, cell);
  }
  count_ = next;
  SiftUp(next, Slot{key, value, cell});
  return true;
}

void SearchSpace::Pop() {
  if (count_ == 0) return;
  const Slot last = heap_[count_];
  --count_;
  if (count_ == 0) return;
  if (AllPlacesInCells(last)) {
    SiftLeafDown(last);
  } else {
    SiftDown(1, last);
  }
}

// The last entry, put at the top, mostly sinks back to the bottom: where it
// stops is found from below instead. The lower children from the top make a
// path whose keys never fall going down, and the entry passes exactly the
// path's entries of a key no greater than its own, which are the path's top
// part: so the path is walked down to a leaf with one comparison a level,
// and back up while the keys there are greater. The entries then move up
// one level each, highest first, as SiftDown would move them.
void SearchSpace::SiftLeafDown(Slot s) {
  Slot* const h = heap_.data();
  const UInt32 count = count_, half = count / 2;
  h[count + 1].key = 0xFFFFFFFF;  // as in SiftDown
  UInt32 leaf = 1;
  while (leaf <= half) {
    const UInt32 child = leaf * 2;
    const Slot* const pair = h + child;
    leaf = child + static_cast<UInt32>(pair[1].key < pair[0].key);
  }
  UInt32 stop = leaf;
  while (stop > 1 && h[stop].key > s.key) stop /= 2;
  for (int k = std::bit_width(stop) - 2; k >= 0; --k) {
    const UInt32 at = stop >> k;
    const Slot& e = h[at];
    h[at / 2] = e;
    e.cell->place = at / 2;
  }
  h[stop] = s;
  s.cell->place = stop;
}

void SearchSpace::ReplaceTopSlow(UInt32 value, UInt32 key, Cell* cell) {
  if (count_ == 0) {
    Push(value, key, cell);
    return;
  }
  if (cell && apart_.empty() && apartPlaces_.empty()) {
    EnteringWith(value, *cell, 1);
  } else {
    Entering(value, 1);
    cell = PlaceCell(value, cell);
  }
  SiftDown(1, Slot{key, value, cell});
}

// The sifts keep the heap, the cells and the count in locals: the stores of
// places would otherwise make the compiler read them again after each move.
// A place noted apart (rare) may turn the places off, so the flag is read
// again after one.
void SearchSpace::SiftUp(UInt32 index, Slot s) {
  Slot* const h = heap_.data();
  if (AllPlacesInCells(s)) {
    while (index >= 2) {
      const Slot parent = h[index / 2];
      if (parent.key <= s.key) break;
      h[index] = parent;
      parent.cell->place = index;
      index /= 2;
    }
    h[index] = s;
    s.cell->place = index;
    return;
  }
  bool places = placesOn_;
  auto put = [&](UInt32 at, const Slot& e) { places = Put(h, at, e, places); };
  while (index >= 2) {
    const Slot parent = h[index / 2];
    if (parent.key <= s.key) break;
    put(index, parent);
    index /= 2;
  }
  put(index, s);
}

void SearchSpace::SiftDown(UInt32 index, Slot s) {
  Slot* const h = heap_.data();
  const UInt32 count = count_, half = count / 2;
  if (AllPlacesInCells(s)) {
    SiftDownInCells(index, s);
    return;
  }
  bool places = placesOn_;
  auto put = [&](UInt32 at, const Slot& e) { places = Put(h, at, e, places); };
  while (index <= half) {
    UInt32 child = index * 2;
    // The right child only when its key is lower. Chosen by arithmetic
    // rather than a branch: which child is lower is a coin toss that a
    // branch would mispredict half the time.
    if (child + 1 <= count) child += static_cast<UInt32>(h[child + 1].key < h[child].key);
    const Slot c = h[child];
    if (c.key > s.key) break;
    put(index, c);
    index = child;
  }
  put(index, s);
}

// The common case of SiftDown, the same moves with nothing to check per
// move. The slot past the last entry gets the greatest key, so that a last
// entry without a right sibling is chosen without asking whether it has one
// (a key is never below the greatest one). The hole is walked down by
// address beside its index.
void SearchSpace::SiftDownInCells(UInt32 index, Slot s) {
  Slot* const h = heap_.data();
  const UInt32 count = count_, half = count / 2;
  h[count + 1].key = 0xFFFFFFFF;
  Slot* hole = h + index;
  while (index <= half) {
    Slot* const pair = h + 2 * index;
    const UInt32 right = static_cast<UInt32>(pair[1].key < pair[0].key);
    Slot* const c = pair + right;
    if (c->key > s.key) break;
    *hole = *c;
    c->cell->place = index;
    index = 2 * index + right;
    hole = c;
  }
  *hole = s;
  s.cell->place = index;
}

UInt32 SearchSpace::Find(UInt32 value, UInt32 key) const {
  if (placesOn_) {
    const UInt32 at = Holds(value);
    return at != 0 && heap_[at].key == key ? at : 0;
  }
  UInt32 i = 1;
  while (i >= 1 && i <= count_) {
    const Slot& e = heap_[i];
    if (e.value == value && e.key == key) return i;
    if (e.key <= key && 2 * i <= count_) {
      i *= 2;
      continue;
    }
    // Next: the right sibling of the nearest left child on the way up.
    while (i > 1 && (i % 2 == 1 || i + 1 > count_)) i /= 2;
    if (i <= 1) return 0;
    ++i;
  }
  return 0;
}

UInt32 SearchSpace::FindByValue(UInt32 value) const {
  if (placesOn_) return Holds(value);
  for (UInt32 i = 1; i <= count_; ++i) {
    if (heap_[i].value == value) return i;
  }
  return 0;
}

void SearchSpace::ChangeKey(UInt32 index, UInt32 key) {
  if (index < 1 || index > count_) return;
  Slot s = heap_[index];
  if (key == s.key) return;
  const bool up = key < s.key;
  s.key = key;
  if (up) {
    SiftUp(index, s);
  } else {
    SiftDown(index, s);
  }
}

}  // namespace maplib::route
