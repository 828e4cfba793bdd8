// A routing record's edge lists as the search reads them, decoded once and
// kept with the map's routing records (record_cache.h): a search expands
// every node it reaches and walks some of them again after an improvement,
// and reading each edge's eight big-endian bytes, checking its target and
// turning a link entry into a node took more of a search than anything else
// it did per edge.
//
// What is kept, per node of the record: the edges a search is given for it,
// in the record's order, the same ones RoutingState::Neighbours gives in
// search mode for a node (entries of 0xFFFF, targets past the node table and
// links that fail or leave the source's routing records left out). A target
// is kept relative to the source's first routing record,
// (record - first) << 16 | index, so that a routing state turns it into its
// own identifier by adding its base for the source; the street reference is
// not kept, as the search never reads it. Beside the lists, each node's
// reach (how far its edges go from it), which lets the snap pass over it.
//
// Invalidation: the lists are worked out from the record's bytes and from
// the source's range of routing records ('CT' section), both of the map the
// cache is kept with; they go with the cache, which the map lets go of at
// its last close and at any change to its records (db/kept.h). They are
// kept only for the bytes the cache itself holds for the record and for
// the range they were made with: a routing state that reads the record
// through other bytes, or numbers the source otherwise, gets lists made for
// it alone.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "map/types.h"
#include "route/routing_record.h"

namespace maplib::route {

// One decoded edge: its far node relative to the source's first routing
// record, and its class byte (high eight bits) and length (low 24).
struct SearchEdge {
  UInt32 node;
  UInt32 classLength;
  UInt8 classByte() const { return static_cast<UInt8>(classLength >> 24); }
  UInt32 length() const { return classLength & 0xFFFFFF; }
};

class SearchEdges {
 public:
  // The lists of a routing record that is record `record` of a source whose
  // routing records run from `first` for `count` records; null when memory
  // runs out, the view is not ok or the lists hold more than 65,535 edges
  // in all.
  static std::shared_ptr<const SearchEdges> Decode(const RoutingRecordView& view, UInt16 record, UInt16 first,
                                                   UInt16 count);

  // Whether these lists were made from these bytes with this range.
  bool MadeFrom(const RoutingRecordView& view, UInt16 record, UInt16 first, UInt16 count) const {
    return data_ == view.data() && record_ == record && first_ == first && count_ == count;
  }
  UInt32 nodes() const { return static_cast<UInt32>(start_.size()) - 1; }
  // Node i's edges (i below nodes()).
  const SearchEdge* begin(UInt32 i) const { return edges_.data() + start_[i]; }
  const SearchEdge* end(UInt32 i) const { return edges_.data() + start_[i + 1]; }
  // How far node i's edges reach from it, in the snap's halved units: the
  // largest difference on either axis between the node and the far end of
  // any of its edges (kFar when one ends in another record, whose position
  // is not known here). A segment of the node lies within that square, so
  // a point farther from the node than that on an axis is at least the
  // difference away from all of them.
  static constexpr UInt32 kFar = 0xFFFFFFFF;
  UInt32 Reach(UInt32 i) const { return reach_[i]; }
  // A hint that node i's edges will be read soon; reads nothing else.
  void Prefetch(UInt32 i) const {
    if (i < nodes()) PrefetchLine(edges_.data() + start_[i]);
  }
  // Whether two of node i's edges end at the same node (i below nodes()):
  // only then must a reader that takes each far node once compare them.
  bool Repeats(UInt32 i) const { return (repeats_[i >> 5] >> (i & 31)) & 1; }
  // Prefetch(i) for i known to be below nodes().
  void PrefetchKnown(UInt32 i) const { PrefetchLine(edges_.data() + start_[i]); }

 private:
  SearchEdges() = default;
  const UInt8* data_ = nullptr;
  UInt16 record_ = 0, first_ = 0, count_ = 0;
  // Node i's edges from start_[i] to start_[i + 1]. Sixteen bits are enough:
  // every list starts in the record's first 64 KB and holds at most 255
  // edges, so only lists shared by several nodes (a damaged record) could
  // sum past 65,535, and such a record is not decoded.
  std::vector<UInt16> start_;
  std::vector<SearchEdge> edges_;
  std::vector<UInt32> reach_;  // by node
  std::vector<UInt32> repeats_;  // Repeats(i) as bit i % 32 of word i / 32
};

}  // namespace maplib::route
