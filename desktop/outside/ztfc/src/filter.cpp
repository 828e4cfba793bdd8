// The filter table and the family test.
#include <mutex>
#include <vector>

#include "ztfc/ztfc.h"

namespace {

// Bits kept at each depth.
constexpr std::uint32_t kDepthMask[] = {0xC0000000u, 0xF8000000u, 0xFF800000u, 0xFFFF0000u,
                                        0xFFFFFC00u, 0xFFFFFFF0u, 0xFFFFFFFFu};

// A handle is the slot's index + 1 in the low 16 bits and the slot's
// generation (never 0) in the high 16.
struct Slot {
  // FilterDestroy moves this on, so handles from an earlier use of the slot no longer match in
  // Find.
  std::uint16_t generation = 1;
  bool used = false;
  std::vector<std::uint32_t> codes;
};

struct Table {
  std::mutex lock;
  std::vector<Slot> slots;
};

Table& TheTable() {
  static Table table;
  return table;
}

// The highest index + 1 that fits a handle's low 16 bits; 0 there means no filter.
constexpr std::size_t kMaxFilters = 0xFFFF;

// Call with t.lock held and drop the pointer before releasing it: FilterCreate may grow the vector
// and move the slots.
Slot* Find(Table& t, ztFilter handle) {
  const std::uint32_t index = handle & 0xFFFFu;
  if (index == 0 || index > t.slots.size()) return nullptr;
  Slot& s = t.slots[index - 1];
  if (!s.used || s.generation != (handle >> 16)) return nullptr;
  return &s;
}

}  // namespace

// Tries the masks from short to long and takes the first that loses no set bit. 0x11070000 still
// has bits below 0xFF800000 but none below 0xFFFF0000, so its depth is 3.
int fcCodeDepth(std::uint32_t code) {
  for (int d = 0; d < 6; ++d) {
    if ((code & ~kDepthMask[d]) == 0) return d;
  }
  return 6;
}

bool fcInFamily(std::uint32_t code, std::uint32_t family) {
  if (code == family) return true;
  const int fd = fcCodeDepth(family);
  // The family must be strictly shallower. For 0x11070C40 (depth 5) and 0x11070000 (depth 3),
  // masking the code with 0xFFFF0000 gives the family.
  return fd < fcCodeDepth(code) && (code & kDepthMask[fd]) == family;
}

ztFilter FilterCreate(std::int32_t /*kind*/) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  std::size_t index = 0;
  while (index < t.slots.size() && t.slots[index].used) ++index;
  if (index == t.slots.size()) {
    if (t.slots.size() >= kMaxFilters) return 0;
    t.slots.emplace_back();
  }
  Slot& s = t.slots[index];
  s.used = true;
  s.codes.clear();
  // The first slot's first handle is 0x00010001; after a destroy the same slot gives 0x00020001.
  return (static_cast<std::uint32_t>(s.generation) << 16) | static_cast<std::uint32_t>(index + 1);
}

void FilterAdd(ztFilter filter, std::uint32_t code) {
  // As a family, 0 would take in deeper codes whose top two bits are clear, such as 0x08812410.
  if (code == 0) return;
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (Slot* s = Find(t, filter)) s->codes.push_back(code);
}

int FilterCompare(ztFilter filter, std::uint32_t code) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  const Slot* s = Find(t, filter);
  if (s == nullptr) return 0;
  for (std::uint32_t family : s->codes) {
    if (fcInFamily(code, family)) return 1;
  }
  return 0;
}

void FilterDestroy(ztFilter filter) {
  Table& t = TheTable();
  std::lock_guard<std::mutex> hold(t.lock);
  if (Slot* s = Find(t, filter)) {
    s->used = false;
    s->codes.clear();
    // clear() alone keeps the capacity, and the slot itself stays in the table for reuse.
    s->codes.shrink_to_fit();
    // Skip 0 so that no handle is ever 0.
    if (++s->generation == 0) s->generation = 1;
  }
}
