/*
 * Fills a per-map cache lazily and answers later calls from it. Of finds the cache kept with the
 * open database or makes and keeps one sized to its record count. At notes a record's handle,
 * address and view on first use, and EdgesOf decodes edge lists that it keeps only while they
 * match the bytes At noted. CtLocation remembers its one section search, including a failed one.
 */
#include "route/record_cache.h"

#include <new>

#include "map/dm.h"
#include "map/mem.h"
#include "mapdb/mapdb.h"

namespace maplib::route {

std::shared_ptr<RoutingRecordCache> RoutingRecordCache::Of(const DataSourceDBOpenRef& map) {
  if (auto kept = std::dynamic_pointer_cast<RoutingRecordCache>(KeptWith(map.dbRef))) return kept;
  const UInt16 records = DmNumRecords(map.dbRef);
  if (DmGetLastErr() != errNone) return nullptr;
  std::shared_ptr<RoutingRecordCache> made;
  try {
    made.reset(new RoutingRecordCache(records));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  KeepWith(map.dbRef, made);
  return made;
}

const RoutingRecordCache::Record& RoutingRecordCache::At(const DataSourceDBOpenRef& map, UInt16 index) {
  // Shared empty answer for an index past the map's records, so a reference can be returned in
  // every case.
  static const Record kNone{};
  if (index >= records_.size()) return kNone;
  Record& r = records_[index];
  if (r.handle) return r;
  const void* p = nullptr;
  UInt32 size = 0;
  if (DStorageMgrLockRecord(map, index, &p, &size) != errNone) return r;  // asked for again next time
  // The lock here only obtains the address and size; the routing state's own lock holds the record
  // while it is read.
  DStorageMgrUnlockRecord(map, index);
  r.handle = DmQueryRecord(map.dbRef, index);
  r.bytes = HeldBytes{static_cast<const UInt8*>(p), size};
  r.view = RoutingRecordView(r.bytes);
  return r;
}

std::shared_ptr<const SearchEdges> RoutingRecordCache::EdgesOf(UInt16 index, const RoutingRecordView& view,
                                                               UInt16 first, UInt16 count) {
  // An index match is not enough: the list must also come from the same bytes and the same record
  // range.
  if (index < edges_.size() && edges_[index] && edges_[index]->MadeFrom(view, index, first, count))
    return edges_[index];
  std::shared_ptr<const SearchEdges> made = SearchEdges::Decode(view, index, first, count);
  // Kept only for the bytes held here: other bytes may be an older map's.
  if (made && index < records_.size() && records_[index].handle && records_[index].bytes.data == view.data()) {
    try {
      // Grows only as far as needed: index 5 on an empty table makes six slots, five of them null.
      if (index >= edges_.size()) edges_.resize(std::size_t{index} + 1);
      edges_[index] = made;
    } catch (const std::bad_alloc&) {
      // Not kept: made again next time.
    }
  }
  return made;
}

bool RoutingRecordCache::CtLocation(const DataSourceDBOpenRef& map, UInt16* record, UInt16* offset, UInt16* length) {
  if (ct_ == Ct::kUnknown) {
    UInt16 rec = 0xFFFF, off = 0, len = 0;
    // A search that fails counts as missing too, and is not repeated; the outputs then stay zero.
    if (MapFindSection(map, kMapTagCT, &rec, &off, &len) != errNone || rec == 0xFFFF) {
      ct_ = Ct::kMissing;
    } else {
      ct_ = Ct::kFound;
      ctRecord_ = rec;
      ctOffset_ = off;
      ctLength_ = len;
    }
  }
  *record = ctRecord_;
  *offset = ctOffset_;
  *length = ctLength_;
  return ct_ == Ct::kFound;
}

}  // namespace maplib::route
