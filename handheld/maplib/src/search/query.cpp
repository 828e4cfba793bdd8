// The place search: a query that walks the tiles of the loaded maps, one
// searchable feature per step, and collects the features whose names match
// the name sought, best first.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "core/lock.h"
#include "map/search.h"
#include "mapdb/mapdb.h"
#include "pick/pick.h"
#include "search/search.h"
#include "sources/sources.h"
#include "tiles/tile.h"
#include "view/view.h"

// Runs a place search in small steps, with DataQuery holding the state between calls.
// dataOpenQuery stores the name and filters and picks the first map with a matching place; each
// dataQuerySearchNextTile call then frees the previous results, locks a tile if none is held and
// examines at most one of its features. Matches go into a result list that dataQueryGetNext walks
// before the next step. A step can succeed with no results, so a caller steps on until an error
// comes back. dataCloseQuery frees the results, the locked tile and the query.
struct DataQuery {
  MapViewRecord* map = nullptr;
  std::string name, state, town, zip;
  bool stateGiven = false, townGiven = false, zipGiven = false;
  UInt16 levelMask = 0;
  UInt32 classFilter = 0;
  UInt8 classShift = 0;
  // The current source, its record count and its marked places.
  bool haveSource = false;
  UInt16 sourceIndex = 0;
  DataSourceDBRef source{};
  UInt32 recordCount = 0;
  std::vector<UInt8> places;  // bit i of byte i / 8: place i matches the filters
  UInt16 record = 1;
  // The results of the last step and where dataQueryGetNext stands.
  maplib::display::ListNode* results = nullptr;
  UInt16 nextResult = 0;
  // The locked tile.
  DataSourceDBOpenRef* holder = nullptr;
  maplib::tiles::TileRecord tile{};
  maplib::tiles::TileHeader header{};
  UInt16 nextSearchable = 0;
};

namespace maplib::search {
namespace {

bool AnyFilter(const DataQuery& q) { return q.stateGiven || q.townGiven || q.zipGiven; }

// Place 10 is bit 2 of byte 1. A place beyond the marks counts as unmarked.
bool PlaceMarked(const DataQuery& q, UInt16 place) {
  return place / 8u < q.places.size() && (q.places[place / 8u] >> (place % 8)) & 1;
}

// Marks the places of the source that match the filters; whether any did.
bool MarkPlaces(DataQuery& q, DataSourceDBRef source) {
  MapSectionLocation loc{};
  DataSourceDBOpenRef opened{};
  const UInt8* data = MapLockNamePool(source, &loc, &opened);
  if (!data) return false;
  const PlaceList l = PlaceListOf(data, loc.length);
  bool any = false;
  try {
    // Also wipes the marks of the previous source; 10 entries need (10 + 7) / 8 = 2 bytes.
    q.places.assign((l.entries + 7u) / 8u, 0);
  } catch (const std::bad_alloc&) {
    MapUnlockNamePool(opened, loc.record);
    return false;
  }
  for (UInt16 i = 0; i < l.entries; ++i) {
    UInt16 offs[3];
    if (!PlaceEntry(l, i, offs)) break;
    // A filter that was not given is null and passes, so a query without filters marks each place.
    // A name that does not fit in the list fails its filter.
    const std::string* filters[3] = {q.stateGiven ? &q.state : nullptr, q.townGiven ? &q.town : nullptr,
                                     q.zipGiven ? &q.zip : nullptr};
    bool match = true;
    for (int k = 0; k < 3 && match; ++k) {
      std::string n;
      if (filters[k]) match = PlaceName(l, offs[k], &n) && SameIgnoringCase(n, *filters[k]);
    }
    if (match) {
      q.places[i / 8u] = static_cast<UInt8>(q.places[i / 8u] | (1u << (i % 8)));
      any = true;
    }
  }
  MapUnlockNamePool(opened, loc.record);
  return any;
}

bool IsMap(DataSourceDBRef ref) {
  UInt32 type = 0;
  return DStorageMgrDbInfo(ref, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr) == 0 &&
         type == kTypeMap;
}

// Takes the next source, from `from` on, that is a map with a matching place.
bool OpenSourceFrom(DataQuery& q, UInt16 from) {
  const UInt16 n = view::LoadedSourceCount(q.map);
  for (UInt16 s = from; s < n; ++s) {
    DataSourceDBRef ref{};
    // MarkPlaces comes last because it overwrites q.places, which must belong to the source taken
    // here.
    if (!view::LoadedSourceAt(q.map, s, &ref) || !IsMap(ref) || !MarkPlaces(q, ref)) continue;
    UInt32 records = 0;
    if (DStorageMgrDbSize(ref, &records, nullptr, nullptr) != 0) continue;
    q.haveSource = true;
    q.sourceIndex = s;
    q.source = ref;
    q.recordCount = records;
    q.record = 1;
    return true;
  }
  q.haveSource = false;
  return false;
}

// The unlock uses q.record, so this must run before the record number moves on. With no tile held
// it unlocks nothing.
void ReleaseTile(DataQuery& q) {
  if (q.holder) MapUnlockSourceRecord(q.record, &q.holder);
  q.holder = nullptr;
  q.tile = tiles::TileRecord{};
}

void FreeResults(DataQuery& q) {
  pick::PrimitiveListFree(&q.results);
  q.nextResult = 0;
}

// Locks the next tile of an allowed level; false when the search is done or
// cannot go on.
bool LockNextTile(DataQuery& q) {
  while (q.haveSource) {
    while (q.record < q.recordCount && !MapRecordInLevels(q.source, q.record, q.levelMask)) ++q.record;
    if (q.record < q.recordCount) break;
    if (!OpenSourceFrom(q, static_cast<UInt16>(q.sourceIndex + 1))) return false;
  }
  if (!q.haveSource) return false;
  const void* data = nullptr;
  UInt32 size = 0;
  if (MapLockSourceRecord(q.source, q.record, &data, &size, &q.holder) != 0 || !data) return false;
  q.tile = tiles::TileRecord{static_cast<const UInt8*>(data), size};
  if (!tiles::TileReadHeader(q.tile, &q.header)) {
    q.header = tiles::TileHeader{};  // no searchable features: the tile passes
  }
  q.nextSearchable = 0;
  return true;
}

// Lets a step pass over a whole tile when none of its groups lies at a marked place; groups that
// cannot be read are ignored.
bool TileNamesMarkedPlace(const DataQuery& q) {
  for (UInt16 g = 0; g < q.header.groups; ++g) {
    tiles::TileGroup group;
    if (tiles::TileGetGroup(q.tile, g, &group) && PlaceMarked(q, group.place)) return true;
  }
  return false;
}

// Takes over the primitive: it is destroyed right after the insert, so the caller must not use or
// free its points and record afterwards.
void AddResult(DataQuery& q, Primitive* p) {
  pick::PrimitiveListInsert(&q.results, *p, 1, nullptr, false);
  pick::DestroyPrimitive(p);
}

PrimPoint* CopyPoints(const std::vector<geoPoint>& pts, std::size_t from, std::size_t to) {
  const std::size_t n = to - from;
  // Asks for at least one element, since malloc(0) may return null without having failed.
  auto* p = static_cast<PrimPoint*>(std::malloc(sizeof(PrimPoint) * (n ? n : 1)));
  if (p) std::copy(pts.begin() + static_cast<std::ptrdiff_t>(from), pts.begin() + static_cast<std::ptrdiff_t>(to), p);
  return p;
}

Char* CopyText(const std::string& s) {
  auto* t = static_cast<Char*>(std::malloc(s.size() + 1));
  if (t) std::memcpy(t, s.c_str(), s.size() + 1);
  return t;
}

Primitive ResultBase(const DataQuery& q, UInt16 place, UInt16 offset, UInt16 score) {
  Primitive p;
  p.word0 = 0x01000000;
  // Source 2 and place 5 give 0x00020005.
  p.id = (UInt32{q.sourceIndex} << 16) | place;
  p.offset = offset;
  // Only the high byte of the score is the sort key: 600 (0x0258) gives 2, and scores below 256
  // all give 0.
  p.sortKey = static_cast<UInt8>(score >> 8);
  p.score = score;
  return p;
}

void AddLineResults(DataQuery& q, const Primitive& base, tiles::Feature shape, const tiles::LabelHeader& label,
                    const std::string& joined) {
  tiles::ShapeHeader sh;
  if (!tiles::ShapeReadHeader(shape, &sh)) return;
  std::vector<geoPoint> pts(sh.points);
  UInt16 n = 0;
  if (pts.empty() || !tiles::FeatureGetTilePoints(shape, &n, pts.data(), sh.points, q.header)) return;
  auto emit = [&](std::size_t from, std::size_t to, const UInt32 range[4]) {
    Primitive p = base;
    p.kind = kPrimShape;
    p.classCode = sh.classCode;
    p.count = static_cast<UInt16>(to - from);
    auto* r = new (std::nothrow) PrimShapeRecord;
    p.points = CopyPoints(pts, from, to);
    // Both allocations are checked together; the one that succeeded is released, and delete and
    // free accept null for the other.
    if (!r || !p.points) {
      delete r;
      std::free(p.points);
      return;
    }
    p.record = r;
    r->flags = sh.flags;
    r->parts = label.parts;
    r->ownsPoints = 1;
    // If the copy fails the line is still reported, just without a name.
    r->name = CopyText(joined);
    r->hasName = r->name ? 1 : 0;
    std::copy(range, range + 4, r->range);
    AddResult(q, &p);
  };
  if (sh.kind == tiles::kKindLine) {
    UInt32 range[4] = {0, 0, 0, 0};
    tiles::LineGetAddressRange(shape, tiles::kAllRanges, range);
    emit(0, n, range);
    return;
  }
  // A line with runs gives one result per range entry: from the entry's start point to the next
  // entry's start, both included. With 10 points and starts 0 and 4 the results hold points 0 to 4
  // and 4 to 9.
  tiles::RangeTable table;
  if (sh.kind != tiles::kKindLineRuns || !tiles::LineGetRangeTable(shape, &table)) return;
  for (UInt16 e = 0; e < table.count; ++e) {
    UInt16 start = 0, next = static_cast<UInt16>(n - 1);
    UInt32 range[4] = {0, 0, 0, 0};
    if (!tiles::LineGetRangeStart(shape, e, &start) || !tiles::LineGetAddressRange(shape, e, range)) continue;
    if (e + 1 < table.count) tiles::LineGetRangeStart(shape, static_cast<UInt16>(e + 1), &next);
    // Also covers n == 0, so n - 1 below does not wrap.
    if (start >= n) continue;
    // A next start before this one is raised to it, giving a single point, and one past the end is
    // cut to the last point.
    const std::size_t last = std::min<std::size_t>(std::max<std::size_t>(next, start), n - 1u);
    emit(start, last + 1, range);
  }
}

// Examines searchable feature `index` of the locked tile.
void Examine(DataQuery& q, UInt16 index) {
  const tiles::Feature f = tiles::TileGetSearchable(q.tile, index);
  tiles::LabelHeader h;
  if (!f || !tiles::LabelReadHeader(f, &h)) return;
  const UInt16 offset = static_cast<UInt16>(f.data - q.tile.data);
  const UInt16 place = tiles::TileGroupOfOffset(q.tile, offset, true);
  if (place == tiles::kNoPlace || !PlaceMarked(q, place)) return;
  if (h.kind < 128 || h.kind > 130) return;
  // A zero filter accepts each class. With a shift of 8, class code 0x1234 passes filter 0x12.
  // Shifting a 32-bit value by 32 or more is undefined in C++, so such shifts yield 0, which no
  // nonzero filter equals.
  if (q.classFilter != 0 && (q.classShift >= 32 ? 0 : h.classCode >> q.classShift) != q.classFilter) return;
  char joined[256];
  const tiles::NameArea names = tiles::LabelGetNames(f);
  const UInt16 len = names ? tiles::LabelJoinNames(names, joined, sizeof joined) : 0;
  joined[len] = 0;
  UInt16 score = 0;
  // An empty search name matches with score 0, even where the feature has no names.
  if (!NameMatchScore(q.name.c_str(), q.name.size(), joined, len, &score)) return;
  const std::string name(joined, len);
  const Primitive base = ResultBase(q, place, offset, score);
  if (h.kind == 128 || h.kind == 129) {
    geoPoint at{0, 0};
    UInt16 n = 0;
    if (!tiles::FeatureGetTilePoints(f, &n, &at, 1, q.header) || n != 1) return;
    Primitive p = base;
    p.kind = kPrimPoint;
    p.classCode = h.classCode;
    p.count = 1;
    auto* r = new (std::nothrow) PrimPointRecord;
    p.points = static_cast<PrimPoint*>(std::malloc(sizeof(PrimPoint)));
    if (!r || !p.points) {
      delete r;
      std::free(p.points);
      return;
    }
    p.points[0] = at;
    p.record = r;
    const UInt16 a = 1800, b = 18, c = 160;
    r->style[0] = 0;
    r->style[1] = 6;
    r->style[2] = 13;
    std::memcpy(r->style + 4, &a, 2);
    std::memcpy(r->style + 6, &b, 2);
    std::memcpy(r->style + 8, &c, 2);
    r->textLength = len;
    r->text = CopyText(name);
    AddResult(q, &p);
    return;
  }
  // Each referenced shape can add results, and they share the label's id, offset and score.
  for (UInt8 i = 0; i < h.refs; ++i) {
    const tiles::Feature shape = tiles::TilePointer(q.tile, tiles::LabelGetShapeRef(f, i));
    if (shape) AddLineResults(q, base, shape, h, name);
  }
}

}  // namespace
}  // namespace maplib::search

using namespace maplib;

MAP_API Err dataOpenQuery(MapHandle map, DataQueryHandle* out, const WChar* name, const WChar* state,
                          const WChar* town, const WChar* zip, UInt16 levelMask, UInt32 classFilter,
                          UInt8 classShift) {
  MAP_LOCK();
  if (!out) return 1;
  *out = nullptr;
  auto* q = new (std::nothrow) DataQuery;
  if (!q) return 1;
  try {
    q->map = map;
    q->name = search::Narrow(name);
    q->state = search::Narrow(state);
    q->town = search::Narrow(town);
    q->zip = search::Narrow(zip);
  } catch (const std::bad_alloc&) {
    delete q;
    return 1;
  }
  // Given means non-null: an empty text still filters and matches only places whose name there is
  // empty.
  q->stateGiven = state != nullptr;
  q->townGiven = town != nullptr;
  q->zipGiven = zip != nullptr;
  q->levelMask = levelMask;
  q->classFilter = classFilter;
  q->classShift = classShift;
  // Opening succeeds even without a map or a matching source; the first step then returns
  // mapErrBadData.
  if (map) search::OpenSourceFrom(*q, 0);
  *out = q;
  return errNone;
}

MAP_API Err dataQuerySearchNextTile(DataQueryHandle q) {
  MAP_LOCK();
  if (!q || !q->map) return mapErrBadData;
  search::FreeResults(*q);
  if (!q->holder) {
    if (!search::LockNextTile(*q)) return mapErrBadData;
    if (search::AnyFilter(*q) && !search::TileNamesMarkedPlace(*q)) {
      search::ReleaseTile(*q);
      ++q->record;
      return errNone;
    }
  }
  if (q->nextSearchable < q->header.searchable) search::Examine(*q, q->nextSearchable++);
  // The tile is released in the same call as its last feature, and before the record moves on
  // because the unlock needs the old number. A tile with 3 features takes 3 calls, one with none
  // takes 1.
  if (q->nextSearchable >= q->header.searchable) {
    search::ReleaseTile(*q);
    ++q->record;
  }
  return errNone;
}

MAP_API const Primitive* dataQueryGetNext(DataQueryHandle q) {
  MAP_LOCK();
  if (!q) return nullptr;
  pick::PrimItem* item = pick::PrimitiveListGet(q->results, q->nextResult);
  if (!item) return nullptr;
  ++q->nextResult;
  return &item->prim;
}

MAP_API Err dataCloseQuery(DataQueryHandle q) {
  MAP_LOCK();
  if (!q) return mapErrBadData;
  search::FreeResults(*q);
  search::ReleaseTile(*q);
  delete q;
  return errNone;
}

MAP_API Boolean dataUtilNameMatch(const WChar* pattern, const WChar* name, UInt16* score) {
  MAP_LOCK();
  const std::string p = search::Narrow(pattern), t = search::Narrow(name);
  // NameMatchScore sets 65535 for an empty text although it returns false; the local keeps the
  // caller's score unchanged unless there is a match.
  UInt16 s = 0;
  if (!search::NameMatchScore(p.c_str(), p.size(), t.c_str(), t.size(), &s)) return 0;
  if (score) *score = s;
  return 1;
}
