#include "route/search_space.h"

#include <algorithm>
#include <new>

namespace maplib::route {

namespace {

// A generation must fit the mark beside its three flag bits.
constexpr UInt32 kLastGeneration = 0x1FFFFFFF;

}  // namespace

void SearchSpace::NewLayout() {
  layout_.clear();
  used_ = 0;
  Begin();
  NewEstimates();  // those noted belong to cells of the old numbering
}

void SearchSpace::Begin() {
  if (generation_ == kLastGeneration) {
    // Every mark back to "never written" before the generations start over.
    for (Cell& c : cells_) c.mark = 0;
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

void SearchSpace::NewEstimates() {
  if (++estimateSearch_ == 0) {
    for (Estimate& e : estimates_) e = Estimate{};
    estimateSearch_ = 1;
  }
}

bool SearchSpace::LayOut(UInt32 global, UInt16 nodes, UInt16 boundary) {
  const std::size_t need = used_ + nodes + boundary;
  try {
    if (global >= layout_.size()) layout_.resize(std::size_t(global) + 1);
    if (cells_.size() < need) {
      // Room grows by halves, as a vector does, but all three together.
      const std::size_t room = std::max(need, cells_.size() + cells_.size() / 2);
      cells_.resize(room);
      matches_.resize(room);
      estimates_.resize(room);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  layout_[global] = Layout{used_, nodes, boundary};
  used_ = need;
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
  const std::size_t i = Index(id);
  if (i != kNone) return Current(cells_[i]) && (cells_[i].mark & kMatched) ? matches_[i] : 0;
  const auto it = apart_.find(id);
  return it != apart_.end() && Current(it->second.cell) && (it->second.cell.mark & kMatched) ? it->second.match : 0;
}

void SearchSpace::NoteMatch(UInt32 id, UInt32 match) {
  Cell* c = Write(id);
  if (!c) return;
  c->mark |= kMatched;
  const std::size_t i = Index(id);
  if (i != kNone) {
    matches_[i] = match;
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

UInt32 SearchSpace::PlaceIfAny(UInt32 value) const {
  const std::size_t i = Index(value);
  if (i != kNone) return cells_[i].place;
  const auto it = apartPlaces_.find(value);
  return it == apartPlaces_.end() ? 0 : it->second;
}

bool SearchSpace::Push(UInt32 value, UInt32 key) {
  const UInt32 next = count_ + 1;
  if (next >= heap_.size()) {
    try {
      heap_.resize(std::size_t(next) + 1);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  Entering(value, next);
  count_ = next;
  SiftUp(next, HeapEntry{value, key});
  return true;
}

void SearchSpace::Pop() {
  if (count_ == 0) return;
  const HeapEntry last = heap_[count_];
  --count_;
  if (count_ > 0) SiftDown(1, last);
}

void SearchSpace::ReplaceTop(UInt32 value, UInt32 key) {
  if (count_ == 0) {
    Push(value, key);
    return;
  }
  Entering(value, 1);
  SiftDown(1, HeapEntry{value, key});
}

void SearchSpace::SiftUp(UInt32 index, HeapEntry e) {
  while (index >= 2) {
    const HeapEntry parent = heap_[index / 2];
    if (parent.key <= e.key) break;
    Put(index, parent);
    index /= 2;
  }
  Put(index, e);
}

void SearchSpace::SiftDown(UInt32 index, HeapEntry e) {
  const UInt32 half = count_ / 2;
  HeapEntry* const h = heap_.data();
  while (index <= half) {
    UInt32 child = index * 2;
    // The right child only when its key is lower. Chosen by arithmetic
    // rather than a branch: which child is lower is a coin toss that a
    // branch would mispredict half the time.
    if (child + 1 <= count_) child += static_cast<UInt32>(h[child + 1].key < h[child].key);
    const HeapEntry c = h[child];
    if (c.key > e.key) break;
    Put(index, c);
    index = child;
  }
  Put(index, e);
}

UInt32 SearchSpace::Find(UInt32 value, UInt32 key) const {
  if (placesOn_) {
    const UInt32 at = Holds(value);
    return at != 0 && heap_[at].key == key ? at : 0;
  }
  UInt32 i = 1;
  while (i >= 1 && i <= count_) {
    const HeapEntry& e = heap_[i];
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
  HeapEntry e = heap_[index];
  if (key == e.key) return;
  const bool up = key < e.key;
  e.key = key;
  if (up) {
    SiftUp(index, e);
  } else {
    SiftDown(index, e);
  }
}

}  // namespace maplib::route
