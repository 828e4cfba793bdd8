// A routing record's bytes (held locked by the routing state) read through
// its tables, each checked against the record's size once, when the view is
// made: a damaged record gives a view that is not ok, never a read outside
// the record.
#pragma once

#include "map/geo.h"
#include "map/types.h"
#include "platform/bytes.h"

namespace maplib::route {

inline constexpr UInt32 kNodeTable = 28;
inline constexpr UInt32 kNodeEntry = 10;

// A record's bytes and size; no data when it could not be had.
struct HeldBytes {
  const UInt8* data = nullptr;
  UInt32 size = 0;
};

// A hint to bring the line at p into the cache. The compiler's own
// prefetch builtin is dropped as dead code in the search loop, so x86 gets
// the instruction itself.
inline void PrefetchLine(const void* p) {
#if defined(__x86_64__) || defined(__i386__)
  asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(p)));
#else
  __builtin_prefetch(p);
#endif
}

class RoutingRecordView {
 public:
  RoutingRecordView() = default;
  explicit RoutingRecordView(const HeldBytes& bytes) {
    if (!bytes.data) return;
    data_ = bytes.data;
    size_ = bytes.size;
    if (size_ < kNodeTable) return;
    nodes_ = platform::GetBE16(data_ + 20);
    if (kNodeTable + kNodeEntry * UInt32(nodes_) > size_) return;
    boundaryTable_ = platform::GetBE16(data_ + 22);
    ok_ = true;
    if (boundaryTable_ != 0 && UInt32(boundaryTable_) + 4 <= size_) {
      const UInt32 b = platform::GetBE16(data_ + boundaryTable_);
      if (UInt32(boundaryTable_) + 4 + 8 * b <= size_) boundary_ = static_cast<UInt16>(b);
    }
  }

  bool ok() const { return ok_; }
  const UInt8* data() const { return data_; }
  UInt16 nodes() const { return nodes_; }
  UInt16 boundary() const { return boundary_; }
  UInt16 tileRecord() const { return platform::GetBE16(data_ + 2); }
  bool Holds(UInt32 x, UInt32 y) const {
    return platform::GetBE32(data_ + 4) <= x && x <= platform::GetBE32(data_ + 12) &&
           platform::GetBE32(data_ + 8) <= y && y <= platform::GetBE32(data_ + 16);
  }
  geoPoint Node(UInt16 i) const {
    const UInt8* p = data_ + kNodeTable + kNodeEntry * i;
    return geoPoint{platform::GetBE32(p), platform::GetBE32(p + 4)};
  }
  geoPoint Boundary(UInt16 j) const {
    const UInt8* p = data_ + boundaryTable_ + 4 + 8 * UInt32(j);
    return geoPoint{platform::GetBE32(p), platform::GetBE32(p + 4)};
  }
  // Link entry k (after the boundary points); false when outside the record.
  bool Link(UInt32 k, UInt16* record, UInt16* node) const {
    if (boundaryTable_ == 0) return false;
    const UInt32 at = UInt32(boundaryTable_) + 4 + 8 * UInt32(boundary_) + 4 * k;
    if (at + 4 > size_ || UInt32(boundaryTable_) + 4 > size_) return false;
    *record = platform::GetBE16(data_ + at);
    *node = platform::GetBE16(data_ + at + 2);
    return true;
  }
  // A hint that the node's edge list will be read soon; reads nothing.
  void PrefetchEdgeList(UInt16 i) const {
    if (i >= nodes_) return;
    const UInt32 offset = platform::GetBE16(data_ + kNodeTable + kNodeEntry * i + 8);
    if (offset < size_) PrefetchLine(data_ + offset);
  }
  // A hint that node i's entry of the node table will be read soon (i is
  // below the node count).
  void PrefetchNodeEntry(UInt16 i) const { PrefetchLine(data_ + kNodeTable + kNodeEntry * i); }
  // The node's edge list as a bounded slice (flags, count, edges); false
  // when it does not fit in the record.
  bool EdgeList(UInt16 i, platform::ByteReader* out) const {
    if (i >= nodes_) return false;
    const UInt32 offset = platform::GetBE16(data_ + kNodeTable + kNodeEntry * i + 8);
    if (offset + 2 > size_) return false;
    const UInt32 count = data_[offset + 1];
    if (offset + 2 + 8 * count > size_) return false;
    *out = platform::ByteReader(data_ + offset, 2 + 8 * count);
    return true;
  }

 private:
  bool ok_ = false;
  const UInt8* data_ = nullptr;
  UInt32 size_ = 0;
  UInt16 nodes_ = 0;
  UInt16 boundaryTable_ = 0;
  UInt16 boundary_ = 0;
};

}  // namespace maplib::route
