// Loading and unloading map databases in a map view, their properties and
// the loaded-source list (see map/data.h and sources/sources.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "cache/tile_cache.h"
#include "core/lock.h"
#include "map/mem.h"
#include "map/str.h"
#include "mapdb/mapdb.h"
#include "platform/bytes.h"
#include "search/search.h"
#include "sources/sources.h"
#include "view/view.h"

namespace maplib::view {
namespace {

// Loads and unloads map databases in a view, keeping each loaded source in two places that must
// agree: the source table, from which tiles are drawn, and a packed list of references in
// map->sourceList, which the place search walks. dataLoad checks the database and enters it in
// both; the unload calls take it out of both and release cached data. dataInfo reads a database's
// header record without needing a view, and NameListFindOrAdd keeps a buffer of NUL-terminated
// names. dataLoad reaches dataInfo while holding MAP_LOCK, which dataInfo takes again, so the lock
// must allow nesting.
static_assert(sizeof(DataSourceDBRef) == kSourceRefSize, "loaded-source entries are DataSourceDBRef values");

constexpr UInt16 kListGrowth = 8;
constexpr char kAll[] = "all";
constexpr char kUnknown[] = "Unknown";

// Appends to the loaded-source list, growing its handle by 8 entries when
// it is full; false when it cannot grow.
bool AppendLoaded(MapViewRecord* map, DataSourceDBRef source) {
  if (map->sourceList == 0) return false;
  if (map->sourceCount >= map->sourceCapacity) {
    // Worked out in 32 bits so that passing 65535 is seen: 65528 + 8 = 65536 is refused.
    const UInt32 capacity = UInt32{map->sourceCapacity} + kListGrowth;
    if (capacity > 0xFFFF || MemHandleResize(map->sourceList, capacity * kSourceRefSize) != 0) return false;
    map->sourceCapacity = static_cast<UInt16>(capacity);
  }
  auto* p = static_cast<UInt8*>(MemHandleLock(map->sourceList));
  if (!p) return false;
  std::memcpy(p + std::size_t{map->sourceCount} * kSourceRefSize, &source, kSourceRefSize);
  MemHandleUnlock(map->sourceList);
  ++map->sourceCount;
  return true;
}

void RemoveLoaded(MapViewRecord* map, UInt16 index) {
  auto* p = static_cast<UInt8*>(MemHandleLock(map->sourceList));
  if (!p) return;
  // Closes the gap and keeps the order: with 5 entries, removing index 1 moves 5 - 1 - 1 = 3. The
  // index must be below sourceCount, and the capacity stays.
  std::memmove(p + std::size_t{index} * kSourceRefSize, p + (std::size_t{index} + 1) * kSourceRefSize,
               std::size_t{map->sourceCount - index - 1u} * kSourceRefSize);
  MemHandleUnlock(map->sourceList);
  --map->sourceCount;
}

Err Load(MapViewRecord* map, DataSourceDBRef source, mapDataSourceProperties* properties) {
  OpenSource src(source);
  if (src.error() != 0) return src.error();
  if (const Err v = MapCheckVersion(src.ref(), 0)) return v;
  // A source already listed is not added twice, but its properties are still filled in.
  if (LoadedSourceIndex(map, source) < 0) {
    SourceTable* table = ViewSourceTable(map);
    if (!table || SourceTableAddPending(table, source) != 0) return memErrNotEnoughSpace;
    // A source that is queued but not listed would be drawn but never
    // searched: take it off the queue again.
    if (!AppendLoaded(map, source)) {
      SourceTableRemove(table, source);
      return memErrNotEnoughSpace;
    }
  }
  return properties ? dataInfo(source, properties) : errNone;
}

}  // namespace

UInt16 LoadedSourceCount(const MapViewRecord* map) { return map ? map->sourceCount : 0; }

// Copies the entry out so that the handle is locked only during the copy. False for a null map, an
// index past the end or a failed lock.
bool LoadedSourceAt(const MapViewRecord* map, UInt16 index, DataSourceDBRef* out) {
  if (!map || !out || index >= map->sourceCount) return false;
  auto* p = static_cast<const UInt8*>(MemHandleLock(map->sourceList));
  if (!p) return false;
  std::memcpy(out, p + std::size_t{index} * kSourceRefSize, kSourceRefSize);
  MemHandleUnlock(map->sourceList);
  return true;
}

Int32 LoadedSourceIndex(const MapViewRecord* map, DataSourceDBRef source) {
  for (UInt16 i = 0; i < LoadedSourceCount(map); ++i) {
    DataSourceDBRef r;
    if (LoadedSourceAt(map, i, &r) && DStorageMgrSourcesEquivalent(r, source)) return i;
  }
  return -1;
}

// Creates the table on first use; null means no map or no memory, and a later call tries again.
SourceTable* ViewSourceTable(MapViewRecord* map) {
  if (!map) return nullptr;
  if (!map->sources) map->sources = SourceTableCreate();
  return map->sources;
}

// Frees the table itself, where dataUnload only empties it. The list keeps its handle and capacity
// for reuse.
void UnloadAllSources(MapViewRecord* map) {
  SourceTableDestroy(map->sources);
  map->sources = nullptr;
  map->sourceCount = 0;
}

}  // namespace maplib::view

using namespace maplib::view;

MAP_API Err dataLoad(MapHandle map, DataSourceDBRef source, mapDataSourceProperties* properties) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  const Err result = Load(map, source, properties);
  map->dirty = 1;
  return result;
}

MAP_API Err dataInfo(DataSourceDBRef source, mapDataSourceProperties* properties) {
  MAP_LOCK();
  if (!properties) return mapErrBadArgument;
  // A short header record leaves the fields it does not reach at zero, since each read below
  // depends on its Seek.
  std::memset(properties, 0, sizeof *properties);
  OpenSource src(source);
  if (src.error() != 0) return src.error();
  properties->type = kMapLayerCVec;
  properties->scale = 1.0;
  const void* data = nullptr;
  UInt32 size = 0;
  const Err lock = DStorageMgrLockRecord(src.ref(), 0, &data, &size);
  if (lock != 0) {
    std::memcpy(properties->name, kUnknown, sizeof kUnknown);
    properties->flags = 0;
    return lock;
  }
  platform::ByteReader r(data, size);
  if (r.Seek(6)) r.GetBE32(properties->info);
  if (r.Seek(10)) r.GetBytes(properties->name, std::min<std::size_t>(sizeof properties->name, r.remaining()));
  if (r.Seek(51)) r.GetU8(properties->flags);
  DStorageMgrUnlockRecord(src.ref(), 0);
  UInt16 record = 0, offset = 0, length = 0;
  // A CT section of 8 bytes or fewer does not count, so routable stays 0.
  if (MapFindSection(src.ref(), kMapTagCT, &record, &offset, &length) == 0 && length > 8) properties->routable = 1;
  return errNone;
}

MAP_API Err dataUnload(MapHandle map) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  SourceTableClear(map->sources);
  map->sourceCount = 0;
  maplib::search::ReleaseNamePoolCaches();
  map->dirty = 1;
  return errNone;
}

MAP_API Err dataUnloadSingleSource(MapHandle map, DataSourceDBRef source) {
  MAP_LOCK();
  if (!map) return mapErrNoView;
  SourceTableRemove(map->sources, source);
  TileCacheRemoveSource(map->tileCache, source);
  maplib::search::ReleaseNamePoolCachesOf(source);
  const Int32 index = LoadedSourceIndex(map, source);
  if (index >= 0) RemoveLoaded(map, static_cast<UInt16>(index));
  // sizeof counts the terminating NUL, so each list holds the one entry "all" in 4 bytes, in step
  // with the counts of 1 set below.
  map->stateNames.SetData(kAll, sizeof kAll);
  map->townNames.SetData(kAll, sizeof kAll);
  map->zipNames.SetData(kAll, sizeof kAll);
  map->stateCount = map->townCount = map->zipCount = 1;
  map->dirty = 1;
  return errNone;
}

MAP_API Boolean mapSourceIsQueried(MapHandle map, DataSourceDBRef source) {
  MAP_LOCK();
  return map && TileCacheHoldsSource(map->tileCache, source) ? 1 : 0;
}

// Returns the index of the name, found without regard to case or appended when add is set. 0 is
// both the index of the first entry and the answer on failure, so the result alone does not tell
// the two apart.
MAP_API Int16 NameListFindOrAdd(const WChar* name, CDExtMem* list, Int16* count, Boolean add) {
  MAP_LOCK();
  if (!name || !name[0] || !list || !count) return 0;
  std::string narrow;
  // The cap leaves room for the NUL: 0xFFFE + 1 still fits the UInt16 length given to Insert.
  for (const WChar* p = name; *p && narrow.size() < 0xFFFE; ++p) narrow.push_back(static_cast<char>(*p & 0xFF));
  const UInt8* buf = list->GetBuffer();
  const std::size_t capacity = buf ? list->GetLength() : 0;
  std::size_t pos = 0;
  Int16 i = 0;
  for (; i < *count; ++i) {
    const void* nul = pos < capacity ? std::memchr(buf + pos, 0, capacity - pos) : nullptr;
    if (!nul) return 0;  // fewer entries than counted: do not guess where to add
    if (StrCaselessCompare(reinterpret_cast<const Char*>(buf + pos), narrow.c_str()) == 0) return i;
    pos = static_cast<std::size_t>(static_cast<const UInt8*>(nul) - buf) + 1;
  }
  // Index 0x7FFF would push the Int16 count past its maximum.
  if (!add || i == 0x7FFF || pos > 0xFFFF) return 0;
  if (!list->Insert(static_cast<UInt16>(pos), narrow.c_str(), static_cast<UInt16>(narrow.size() + 1))) return 0;
  *count = static_cast<Int16>(i + 1);
  return i;
}
