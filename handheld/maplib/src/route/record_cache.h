// The routing records of one map database, read once and kept while the map
// is open: each record's handle, bytes and checked tables
// (routing_record.h), and where the map's 'CT' section lies, so that a
// routing call after the first finds them without asking the database and
// checking the records again. Beside them it keeps the search's working
// state (search_space.h) from one call to the next.
//
// Invalidation: the cache is kept with the map's open database (db/kept.h),
// which lets go of it at the map's last close and at any change to the map's
// records; dropped() then turns true and the next caller is given a new one.
// A record is noted on first use (one that cannot be had is asked for again
// next time) and never changes afterwards. A routing state locks each record
// it reads for the length of its call, and before it reads a record it had
// not read yet it asks for a new cache if its own was dropped meanwhile, so
// that it never reads a record through what an older map noted. The working
// state is taken by one routing state at a time and given back when it
// ends; a state that finds none taken back makes its own. The boundary
// points' matches (boundary_matches.h) and the records' decoded edge lists
// (search_edges.h) are kept here too and go with it.
#pragma once

#include <memory>
#include <vector>

#include "db/kept.h"
#include "map/storage.h"
#include "map/types.h"
#include "platform/bytes.h"
#include "route/boundary_matches.h"
#include "route/routing_record.h"
#include "route/search_edges.h"
#include "route/search_space.h"

namespace maplib::route {

class RoutingRecordCache : public KeptWithDatabase {
 public:
  // The cache kept with the open map, made when it has none; null when the
  // reference is not open or memory runs out.
  static std::shared_ptr<RoutingRecordCache> Of(const DataSourceDBOpenRef& map);

  struct Record {
    MemHandle handle = 0;  // 0: not had (yet)
    HeldBytes bytes;
    RoutingRecordView view;
  };
  // Record `index` of the map (any record); one without a handle when it
  // cannot be had.
  const Record& At(const DataSourceDBOpenRef& map, UInt16 index);

  // Where the map's 'CT' section lies: its record and the section's offset
  // and length in it; false when the map has none.
  bool CtLocation(const DataSourceDBOpenRef& map, UInt16* record, UInt16* offset, UInt16* length);

  // The boundary points' matches noted over this map.
  BoundaryMatches& boundaryMatches() { return matches_; }

  // The decoded edge lists of routing record `index` as `view` reads it, in
  // a source whose routing records run from `first` for `count`: the kept
  // ones when they were made from the same bytes and range, else made and
  // kept when the view reads the bytes this cache holds for the record,
  // else made for the caller alone. Null when they cannot be made.
  std::shared_ptr<const SearchEdges> EdgesOf(UInt16 index, const RoutingRecordView& view, UInt16 first,
                                             UInt16 count);

  // The working state kept from an earlier call; null when none is.
  std::unique_ptr<SearchSpace> TakeSearchSpace() { return std::move(space_); }
  // Keeps a working state for the next call (when none is kept yet).
  void KeepSearchSpace(std::unique_ptr<SearchSpace> space) {
    if (!space_) space_ = std::move(space);
  }

 private:
  explicit RoutingRecordCache(UInt16 records) : records_(records) {}

  std::vector<Record> records_;  // by record index; the count cannot change while kept
  enum class Ct { kUnknown, kMissing, kFound } ct_ = Ct::kUnknown;
  UInt16 ctRecord_ = 0, ctOffset_ = 0, ctLength_ = 0;
  std::unique_ptr<SearchSpace> space_;
  BoundaryMatches matches_;
  std::vector<std::shared_ptr<const SearchEdges>> edges_;  // by record index
};

}  // namespace maplib::route
