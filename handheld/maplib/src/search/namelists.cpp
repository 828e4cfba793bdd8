// The state, town and ZIP name lists over all loaded maps, and the place
// names of a place key.
#include <algorithm>
#include <cstring>

#include "core/lock.h"
#include "map/search.h"
#include "map/storage.h"
#include "mapdb/mapdb.h"
#include "search/search.h"
#include "sources/sources.h"
#include "view/view.h"

namespace maplib::search {
namespace {

enum ListKind { kStates = 0, kTowns = 1, kZips = 2 };

// The place list a name list has locked, kept across calls (and views) so
// that a walk can resume with its cursor. Keyed by the database itself: the
// same index may name another map once the loaded list changes.
struct PoolCache {
  bool held = false;
  DataSourceDBRef source{};
  DataSourceDBOpenRef opened{};
  MapSectionLocation location{};
  PlaceList list;
};

PoolCache g_pools[3];

void Release(PoolCache& c) {
  if (c.held) MapUnlockNamePool(c.opened, c.location.record);
  c = PoolCache{};
}

// Locks the source's place list into the cache (releasing the old one).
bool Hold(PoolCache& c, DataSourceDBRef source) {
  if (c.held && DStorageMgrSourcesEquivalent(c.source, source)) return true;
  Release(c);
  MapSectionLocation loc{};
  DataSourceDBOpenRef opened{};
  const UInt8* data = MapLockNamePool(source, &loc, &opened);
  if (!data) return false;
  c.held = true;
  c.source = source;
  c.opened = opened;
  c.location = loc;
  c.list = PlaceListOf(data, loc.length);
  return true;
}

constexpr char kAll[] = "all";

// The bytes in use: `count` NUL-terminated names from the start; false when
// the list holds fewer.
bool UsedBytes(CDExtMem& list, Int16 count, std::size_t* used) {
  const UInt8* buf = list.GetBuffer();
  const std::size_t cap = buf ? list.GetLength() : 0;
  std::size_t pos = 0;
  for (Int16 i = 0; i < count; ++i) {
    const void* nul = pos < cap ? std::memchr(buf + pos, 0, cap - pos) : nullptr;
    if (!nul) return false;
    pos = static_cast<std::size_t>(static_cast<const UInt8*>(nul) - buf) + 1;
  }
  *used = pos;
  return true;
}

bool Counted(CDExtMem& list, Int16 count, const std::string& name) {
  const UInt8* buf = list.GetBuffer();
  const std::size_t cap = buf ? list.GetLength() : 0;
  std::size_t pos = 0;
  for (Int16 i = 0; i < count && pos < cap; ++i) {
    const std::size_t n = strnlen(reinterpret_cast<const char*>(buf + pos), cap - pos);
    if (n == name.size() && std::memcmp(buf + pos, name.data(), n) == 0) return true;
    pos += n + 1;
  }
  return false;
}

// Appends a name; false (list unchanged) at the buffer's limit.
bool Append(CDExtMem& list, Int16& count, const std::string& name) {
  std::size_t used = 0;
  if (count == 0x7FFF || !UsedBytes(list, count, &used)) return false;
  if (used + name.size() + 1 > 0xFFFF) return false;
  if (!list.Insert(static_cast<UInt16>(used), name.c_str(), static_cast<UInt16>(name.size() + 1))) return false;
  ++count;
  return true;
}

void ResetList(CDExtMem& list, Int16& count) {
  list.SetData(kAll, sizeof kAll);
  count = 1;
}

// The name entry i contributes to the list, when it passes the filters.
bool NameOfEntry(const PlaceList& l, ListKind kind, UInt16 i, UInt16 stateOffset, const std::string* state,
                 const std::string* town, std::string* out) {
  if (kind == kStates) {
    // The S names follow one another from entry 0's state offset: walk to
    // the i-th.
    std::size_t off = stateOffset;
    for (UInt16 k = 0; k < i; ++k) {
      if (off >= l.length) return false;
      off += 1u + l.data[off];
    }
    return off <= 0xFFFF && PlaceName(l, static_cast<UInt16>(off), out);
  }
  UInt16 offs[3];
  if (!PlaceEntry(l, i, offs)) return false;
  std::string s, t;
  if (state && (!PlaceName(l, offs[0], &s) || s != *state)) return false;
  if (kind == kZips && town && (!PlaceName(l, offs[1], &t) || t != *town)) return false;
  return PlaceName(l, offs[kind == kTowns ? 1 : 2], out);
}

Int16 NameList(MapHandle map, ListKind kind, Int16& count, CDExtMem& list, const WChar* stateW, const WChar* townW,
               UInt32* cursor) {
  PoolCache& cache = g_pools[kind];
  if (map == MAP_RELEASE_NAME_CACHE) {
    Release(cache);
    return 1;
  }
  if (!map) return 0;
  const UInt16 sources = view::LoadedSourceCount(map);
  if (sources == 0 || !cursor || *cursor == 0) {
    ResetList(list, count);
    Release(cache);
    if (sources == 0) return 0;
  }
  const std::string stateS = Narrow(stateW), townS = Narrow(townW);
  const std::string* state = stateW ? &stateS : nullptr;
  const std::string* town = townW ? &townS : nullptr;
  UInt16 s = cursor ? static_cast<UInt16>(*cursor >> 16) : 0;
  UInt16 entry = cursor ? static_cast<UInt16>(*cursor & 0xFFFF) : 0;
  for (; s < sources; ++s, entry = 0) {
    DataSourceDBRef ref{};
    if (!view::LoadedSourceAt(map, s, &ref)) return 0;
    bool isMap = true;
    if (!(cache.held && DStorageMgrSourcesEquivalent(cache.source, ref))) {
      UInt32 type = 0;
      if (DStorageMgrDbInfo(ref, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type, nullptr) != 0) {
        return 0;
      }
      isMap = type == kTypeMap && Hold(cache, ref);
    }
    if (!isMap) continue;  // not a map (or no place list): on to the next source
    const PlaceList& l = cache.list;
    UInt16 stateOffset = 0;
    {
      UInt16 offs[3];
      if (kind == kStates) {
        if (!PlaceEntry(l, 0, offs)) continue;
        stateOffset = offs[0];
      }
    }
    const UInt16 total = kind == kStates ? l.states : l.entries;
    for (UInt16 i = entry; i < total; ++i) {
      std::string name;
      if (!NameOfEntry(l, kind, i, stateOffset, state, town, &name)) continue;
      // A group without a name (the whole piece's) is no state to choose.
      if (kind == kStates && name.empty()) continue;
      if (cursor) {
        if (!Append(list, count, name)) return 0;
        *cursor = (UInt32{s} << 16) | static_cast<UInt16>(i + 1);
        return 1;
      }
      if (!Counted(list, count, name) && !Append(list, count, name)) return 1;
    }
    if (cursor) *cursor = UInt32(s + 1) << 16;
  }
  if (cursor) {
    Release(cache);
    return 0;
  }
  return 1;
}

}  // namespace

void ReleaseNamePoolCaches() {
  for (auto& c : g_pools) Release(c);
}

void ReleaseNamePoolCachesOf(DataSourceDBRef source) {
  for (auto& c : g_pools) {
    if (c.held && DStorageMgrSourcesEquivalent(c.source, source)) Release(c);
  }
}

}  // namespace maplib::search

using namespace maplib;

MAP_API Int16 dataStateNames(MapHandle map, Int16& count, CDExtMem& list, UInt32* cursor) {
  MAP_LOCK();
  return search::NameList(map, search::kStates, count, list, nullptr, nullptr, cursor);
}

MAP_API Int16 dataTownNames(MapHandle map, Int16& count, CDExtMem& list, const WChar* state, UInt32* cursor) {
  MAP_LOCK();
  return search::NameList(map, search::kTowns, count, list, state, nullptr, cursor);
}

MAP_API Int16 dataZipNames(MapHandle map, Int16& count, CDExtMem& list, const WChar* state, const WChar* town,
                           UInt32* cursor) {
  MAP_LOCK();
  if (map != MAP_RELEASE_NAME_CACHE && map &&
      (!map->stateNames.GetBuffer() || !map->townNames.GetBuffer() || !map->zipNames.GetBuffer())) {
    return 0;
  }
  return search::NameList(map, search::kZips, count, list, state, town, cursor);
}

MAP_API void dataDeInit() {
  MAP_LOCK();
  search::ReleaseNamePoolCaches();
}

MAP_API Err dataGetPrimInfo(MapHandle map, UInt32 key, WChar* state, WChar* town, WChar* zip) {
  MAP_LOCK();
  WChar* outs[3] = {state, town, zip};
  for (WChar* o : outs) {
    if (o) o[0] = 0;
  }
  if (!map) return mapErrNoView;
  DataSourceDBRef ref{};
  if ((key >> 16) >= view::LoadedSourceCount(map) || !view::LoadedSourceAt(map, static_cast<UInt16>(key >> 16), &ref)) {
    return mapErrBadArgument;
  }
  MapSectionLocation loc{};
  DataSourceDBOpenRef opened{};
  const UInt8* data = MapLockNamePool(ref, &loc, &opened);
  if (!data) return errNone;
  const search::PlaceList l = search::PlaceListOf(data, loc.length);
  UInt16 offs[3];
  if (search::PlaceEntry(l, static_cast<UInt16>(key & 0xFFFF), offs)) {
    for (int k = 0; k < 3; ++k) {
      std::string name;
      if (!outs[k] || !search::PlaceName(l, offs[k], &name)) continue;
      const std::size_t n = std::min<std::size_t>(name.size(), 255);
      for (std::size_t i = 0; i < n; ++i) outs[k][i] = static_cast<UInt8>(name[i]);
      outs[k][n] = 0;
    }
  }
  MapUnlockNamePool(opened, loc.record);
  return errNone;
}
