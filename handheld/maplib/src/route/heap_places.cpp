#include "route/heap_places.h"

#include <new>

namespace maplib::route {

void HeapPlaces::Clear() {
  slots_.clear();
  used_ = 0;
  on_ = true;
}

void HeapPlaces::TurnOff() {
  slots_.clear();
  slots_.shrink_to_fit();
  used_ = 0;
  on_ = false;
}

std::size_t HeapPlaces::SlotOf(UInt32 value) const {
  const std::size_t mask = slots_.size() - 1;
  // The high bits of the product: node identifiers differ mostly in their
  // high half (the record) and their low bits (the index).
  std::size_t i = static_cast<std::size_t>((value * 0x9E3779B97F4A7C15ull) >> shift_);
  while (slots_[i].place != 0 && slots_[i].value != value) i = (i + 1) & mask;
  return i;
}

bool HeapPlaces::Grow() {
  try {
    std::vector<Slot> old(slots_.empty() ? 1024 : slots_.size() * 2);
    old.swap(slots_);
    shift_ = 64;
    for (std::size_t n = slots_.size(); n > 1; n /= 2) --shift_;
    for (const Slot& s : old) {
      if (s.place != 0) slots_[SlotOf(s.value)] = s;
    }
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

void HeapPlaces::Note(UInt32 value, UInt32 place) {
  if (!on_) return;
  if (2 * (used_ + 1) > slots_.size() && !Grow()) {
    TurnOff();
    return;
  }
  Slot& s = slots_[SlotOf(value)];
  if (s.place == 0) ++used_;
  s = Slot{value, place};
}

UInt32 HeapPlaces::Place(UInt32 value) const {
  if (!on_ || slots_.empty()) return 0;
  return slots_[SlotOf(value)].place;
}

}  // namespace maplib::route
