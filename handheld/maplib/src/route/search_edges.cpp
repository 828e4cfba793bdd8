/*
 * Turns one routing record into flat per-node edge arrays in two passes. The first sums the entry
 * counts of the lists to size the storage; the second resolves each target to a source-relative
 * node, drops entries that name none, and notes each node's reach and repeated targets. Callers
 * get a finished immutable object or null, never a partly filled one.
 */
#include "route/search_edges.h"

#include <new>

#include "platform/bytes.h"
#include "route/search_space.h"

namespace maplib::route {

std::shared_ptr<const SearchEdges> SearchEdges::Decode(const RoutingRecordView& view, UInt16 record, UInt16 first,
                                                       UInt16 count) {
  // The sum is taken in 32 bits so that a range ending near 65,535 does not wrap.
  if (!view.ok() || record < first || UInt32(record) >= UInt32(first) + count) return nullptr;
  std::shared_ptr<SearchEdges> made;
  try {
    // The constructor is private, which rules out make_shared.
    made.reset(new SearchEdges());
    made->start_.reserve(std::size_t{view.nodes()} + 1);
    made->reach_.assign(view.nodes(), 0);
    made->repeats_.assign((std::size_t{view.nodes()} + 31) / 32, 0);
    // Room for every entry of every list, so that the lists are never
    // moved as they grow.
    std::size_t entries = 0;
    for (UInt32 i = 0; i < view.nodes(); ++i) {
      platform::ByteReader list;
      if (view.EdgeList(static_cast<UInt16>(i), &list)) entries += list.data()[1];
    }
    // The limit counts raw entries, including those dropped later, so every offset cast to UInt16
    // below fits.
    if (entries > 0xFFFF) return nullptr;
    made->edges_.reserve(entries);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  // Only the address is kept, and MadeFrom compares it, so equal bytes at another address do not
  // match.
  made->data_ = view.data();
  made->record_ = record;
  made->first_ = first;
  made->count_ = count;
  const UInt32 own = UInt32(record - first) << 16;
  // The larger axis difference between two points in halved units.
  auto apart = [](geoPoint a, geoPoint b) {
    const UInt32 dx = (a.x >> 1) > (b.x >> 1) ? (a.x >> 1) - (b.x >> 1) : (b.x >> 1) - (a.x >> 1);
    const UInt32 dy = (a.y >> 1) > (b.y >> 1) ? (a.y >> 1) - (b.y >> 1) : (b.y >> 1) - (a.y >> 1);
    return dx > dy ? dx : dy;
  };
  try {
    for (UInt32 i = 0; i < view.nodes(); ++i) {
      // Pushed before the list is read, so a node without one still gets an empty range: kept
      // counts 2, 0, 3 give starts 0, 2, 2, 5.
      made->start_.push_back(static_cast<UInt16>(made->edges_.size()));
      const geoPoint at = view.Node(static_cast<UInt16>(i));
      UInt32& reach = made->reach_[i];
      platform::ByteReader list;
      if (!view.EdgeList(static_cast<UInt16>(i), &list)) continue;
      const UInt32 n = list.data()[1];
      for (UInt32 k = 0; k < n; ++k) {
        const UInt8* p = list.data() + 2 + 8 * k;
        const UInt16 target = platform::GetBE16(p);
        const UInt32 classLength = platform::GetBE32(p + 4);
        if (target == 0xFFFF) continue;
        UInt32 node = 0;
        UInt32 far = SearchEdges::kFar;
        if (target < kBoundaryBit) {
          if (target >= view.nodes()) continue;  // damaged: names no node
          node = own | target;
          far = apart(at, view.Node(target));
        } else {
          const UInt32 b = target & 0x7FFF;
          if (b < view.boundary()) {
            node = own | kBoundaryBit | b;
            far = apart(at, view.Boundary(static_cast<UInt16>(b)));
          } else {
            UInt16 rec = 0, index = 0;
            if (!view.Link(b - view.boundary(), &rec, &index) || (index & kBoundaryBit)) continue;
            // A record outside the source's routing records names no node.
            if (rec < first || UInt32(rec) >= UInt32(first) + count) continue;
            // With first 10, record 12 and index 5 this gives 0x20005; far stays kFar, which then
            // fixes the node's reach.
            node = (UInt32(rec - first) << 16) | index;
          }
        }
        if (far > reach) reach = far;
        made->edges_.push_back(SearchEdge{node, classLength});
      }
      const SearchEdge* const from = made->edges_.data() + made->start_.back();
      const SearchEdge* const end = made->edges_.data() + made->edges_.size();
      bool repeats = false;
      for (const SearchEdge* a = from; a != end && !repeats; ++a)
        for (const SearchEdge* b = from; b != a && !repeats; ++b) repeats = a->node == b->node;
      // Node 37 sets bit 5 of word 1.
      if (repeats) made->repeats_[i >> 5] |= UInt32{1} << (i & 31);
    }
    // The closing offset gives the last node its end, and nodes() relies on it.
    made->start_.push_back(static_cast<UInt16>(made->edges_.size()));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return made;
}

}  // namespace maplib::route
