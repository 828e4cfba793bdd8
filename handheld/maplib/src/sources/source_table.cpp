// The source table and the tile iterator (see source_table.h).
#include "sources/source_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "mapdb/mapdb.h"
#include "tiles/cover.h"

namespace maplib::view {
namespace {

// Keeps a view's sources grouped by tile level and hands out, one per call, the tiles that meet a
// rectangle. Sources wait in a pending queue until SourceTableBuild runs AddSource on them, which
// puts an entry into the slot of each level the map has tiles for. SourceTableNextTile builds the
// table on restart, then walks slot, directory and tiles, leaving its position in TileIterState so
// that the next call goes on from there. Those positions are plain indexes, so a walk must restart
// after the slots change.
constexpr UInt16 kPendingGrowth = 8;

// kMapLayerCVec sorts first, kMapLayerFVec second and other types after them.
int Rank(UInt32 type) { return type == kMapLayerCVec ? 0 : type == kMapLayerFVec ? 1 : 2; }

template <typename T>
int Cmp(T a, T b) {
  return a < b ? -1 : a > b ? 1 : 0;
}

void Widen(geoRect& r, const geoRect& e) {
  r.xmin = std::min(r.xmin, e.xmin);
  r.ymin = std::min(r.ymin, e.ymin);
  r.xmax = std::max(r.xmax, e.xmax);
  r.ymax = std::max(r.ymax, e.ymax);
}

// Inserts the entry at the place a binary search gives; an equal entry is
// not inserted again. 258 when the slot cannot grow (slot unchanged).
Err InsertEntry(SourceLevel& slot, const SourceEntry& e) {
  UInt16 lo = 0, hi = slot.count;
  // Entries before lo sort below e and those from hi on sort above it, so lo ends as the insertion
  // point.
  while (lo < hi) {
    const UInt16 mid = static_cast<UInt16>((lo + hi) / 2);
    const int c = SourceEntryCompare(slot.entries[mid], e);
    if (c == 0) return 0;
    if (c < 0) lo = static_cast<UInt16>(mid + 1);
    else hi = mid;
  }
  if (slot.count == 0xFFFF) return memErrNotEnoughSpace;
  auto* grown = static_cast<SourceEntry*>(std::realloc(slot.entries, sizeof(SourceEntry) * (slot.count + 1u)));
  if (!grown) return memErrNotEnoughSpace;
  slot.entries = grown;
  std::memmove(&grown[lo + 1], &grown[lo], sizeof(SourceEntry) * (slot.count - lo));
  grown[lo] = e;
  ++slot.count;
  return 0;
}

// Takes one pending source into the level slots.
Err AddSource(SourceTable* table, DataSourceDBRef ref) {
  UInt32 type = 0;
  const Err info = DStorageMgrDbInfo(ref, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &type,
                                     nullptr);
  if (info != 0) return info;
  if (type != kTypeMap) return mapErrBadData;
  OpenSource src(ref);
  if (src.error() != 0) return src.error();
  UInt16 layers = 0;
  MapHasDirectory(src.ref(), 0, &layers);
  Err result = 0;
  for (UInt16 layer = 0; layer < layers; ++layer) {
    UInt32 layerType = 0;
    if (MapGetLayerType(src.ref(), 0, layer, &layerType) != 0) continue;
    geoRect rects[kTileLevels];
    std::uint32_t counts[kTileLevels] = {};
    std::fill(std::begin(rects), std::end(rects), kEmptyLevelRect);
    UInt16 n = 0;
    MapGetDirectoryCount(src.ref(), 0, layerType, &n);
    for (UInt16 i = 0; i < n; ++i) {
      geoRect box;
      UInt16 first = 0, last = 0;
      Int8 level = 0;
      // An unreadable entry ends this layer's directory; tiles counted so far are still used.
      if (MapGetDirectoryEntry(src.ref(), 0, layerType, i, &box, &first, &last, &level) != 0) break;
      // Skipping last < first keeps the count from wrapping; records 5 to 9 add 9 - 5 + 1 = 5.
      if (level < kFirstTileLevel || level > kLastTileLevel || last < first) continue;
      counts[level - kFirstTileLevel] += std::uint32_t{last} - first + 1;
      Widen(rects[level - kFirstTileLevel], box);
    }
    UInt8 flags = 0;
    if (MapGetFlags(src.ref(), &flags) != 0) flags = 0;
    for (int l = 0; l < kTileLevels; ++l) {
      if (counts[l] == 0) continue;
      SourceEntry e;
      e.source = ref;
      e.type = layerType;
      e.layer = layer;
      e.tiles = static_cast<UInt16>(std::min<std::uint32_t>(counts[l], 0xFFFF));
      e.rect = rects[l];
      e.sorted = (flags & kMapFlagSortedTiles) ? 1 : 0;
      if (InsertEntry(table->levels[l], e) != 0) return memErrNotEnoughSpace;  // the rest of this source is dropped
    }
  }
  return result;
}

// Both axes must lie below the rectangle; a tile clear of it on one axis only does not count as
// before it.
bool WhollyBefore(const geoRect& tile, const geoRect& r) { return tile.ymax < r.ymin && tile.xmax < r.xmin; }
bool WhollyPast(const geoRect& tile, const geoRect& r) { return r.ymax < tile.ymin && r.xmax < tile.xmin; }

// For a sorted source: moves `t` over runs of tiles that lie wholly before
// the rectangle, testing every 1000th, then 100th, then 10th tile.
UInt32 SkipAhead(DataSourceDBOpenRef& src, UInt32 type, UInt32 t, UInt32 last, const geoRect& r) {
  for (UInt32 step : {1000u, 100u, 10u}) {
    // The coarse pass covers the whole range, each finer pass only ten steps on from t. If tiles 1
    // to 2345 lie before the rectangle and last is 5000, t goes from 1 to 2001, 2301 and 2341, and
    // the caller tests tile by tile from there.
    const UInt32 limit = step == 1000 ? last : std::min(last, t + step * 10);
    for (UInt32 k = t; k <= limit; k += step) {
      geoRect box;
      if (MapGetTileBounds(src, type, static_cast<UInt16>(k), &box) == 0 && WhollyBefore(box, r)) t = k;
    }
  }
  return t;
}

}  // namespace

// Gives the order for the slots, where 0 means a duplicate that InsertEntry drops. Layer type
// comes first, then the volume with kDStorageMgrDmVolume ahead of others, then fewer tiles before
// more, then rectangle and layer.
int SourceEntryCompare(const SourceEntry& a, const SourceEntry& b) {
  if (a.type != b.type) {
    const int c = Cmp(Rank(a.type), Rank(b.type));
    return c != 0 ? c : Cmp(a.type, b.type);
  }
  if (a.source.volume != b.source.volume) {
    if (a.source.volume == kDStorageMgrDmVolume) return -1;
    if (b.source.volume == kDStorageMgrDmVolume) return 1;
    return Cmp(a.source.volume, b.source.volume);
  }
  if (int c = Cmp(a.tiles, b.tiles)) return c;
  if (int c = Cmp(a.rect.xmin, b.rect.xmin)) return c;
  if (int c = Cmp(a.rect.ymin, b.rect.ymin)) return c;
  if (int c = Cmp(a.rect.xmax, b.rect.xmax)) return c;
  if (int c = Cmp(a.rect.ymax, b.rect.ymax)) return c;
  if (int c = Cmp(a.layer, b.layer)) return c;
  if (DStorageMgrSourcesEquivalent(a.source, b.source)) return 0;
  // Different sources that agree in everything else: ordered by the
  // reference, so that the comparison stays antisymmetric.
  if (int c = Cmp(a.source.cardNo, b.source.cardNo)) return c;
  return Cmp(a.source.localID, b.source.localID);
}

SourceTable* SourceTableCreate() {
  // Zeroed memory is already a valid empty table: null pointers for realloc and free, counts of 0.
  auto* t = static_cast<SourceTable*>(std::calloc(1, sizeof(SourceTable)));
  return t;
}

void SourceTableClear(SourceTable* table) {
  if (!table) return;
  std::free(table->pending);
  table->pending = nullptr;
  table->pendingCount = table->pendingCapacity = 0;
  for (SourceLevel& slot : table->levels) {
    std::free(slot.entries);
    slot.entries = nullptr;
    slot.count = 0;
  }
}

void SourceTableDestroy(SourceTable* table) {
  SourceTableClear(table);
  std::free(table);
}

Err SourceTableAddPending(SourceTable* table, DataSourceDBRef source) {
  if (!table) return memErrNotEnoughSpace;
  if (table->pendingCount == table->pendingCapacity) {
    // A new table has count and capacity 0, so the first call allocates room for 8. The 32-bit sum
    // keeps growth beyond 65535 from wrapping.
    const std::uint32_t capacity = std::uint32_t{table->pendingCapacity} + kPendingGrowth;
    if (capacity > 0xFFFF) return memErrNotEnoughSpace;
    auto* grown = static_cast<DataSourceDBRef*>(std::realloc(table->pending, sizeof(DataSourceDBRef) * capacity));
    if (!grown) return memErrNotEnoughSpace;
    table->pending = grown;
    table->pendingCapacity = static_cast<UInt16>(capacity);
  }
  // Duplicates are not checked here; Load looks in the loaded list first.
  table->pending[table->pendingCount++] = source;
  return 0;
}

Err SourceTableRemove(SourceTable* table, DataSourceDBRef source) {
  if (!table) return 0;
  for (UInt16 i = 0; i < table->pendingCount; ++i) {
    if (!DStorageMgrSourcesEquivalent(table->pending[i], source)) continue;
    std::memmove(&table->pending[i], &table->pending[i + 1], sizeof(DataSourceDBRef) * (table->pendingCount - i - 1u));
    --table->pendingCount;
    break;
  }
  for (SourceLevel& slot : table->levels) {
    // Compacts the slot in place. All layers of the source go, and the rest keep their order,
    // which InsertEntry's binary search needs.
    UInt16 kept = 0;
    for (UInt16 i = 0; i < slot.count; ++i)
      if (!DStorageMgrSourcesEquivalent(slot.entries[i].source, source)) slot.entries[kept++] = slot.entries[i];
    if (kept == slot.count) continue;
    slot.count = kept;
    // Freed explicitly, because realloc to size 0 does not behave the same everywhere.
    if (kept == 0) {
      std::free(slot.entries);
      slot.entries = nullptr;
    } else if (auto* shrunk = static_cast<SourceEntry*>(std::realloc(slot.entries, sizeof(SourceEntry) * kept))) {
      slot.entries = shrunk;  // a failed shrink keeps the larger block, which is harmless
    }
  }
  return 0;
}

Err SourceTableBuild(SourceTable* table) {
  if (!table) return 0;
  Err result = 0;
  for (UInt16 i = 0; i < table->pendingCount; ++i) {
    const Err e = AddSource(table, table->pending[i]);
    // A failure does not stop the others; the last error is returned, and the queue is emptied
    // below, so a failed source is not tried again.
    if (e != 0) result = e;
  }
  std::free(table->pending);
  table->pending = nullptr;
  table->pendingCount = table->pendingCapacity = 0;
  return result;
}

bool SourceTableNextTile(SourceTable* table, bool restart, Int8 level, const geoRect& rect, TileIterState* state,
                         TileRef* out) {
  if (!table || !state || !out) return false;
  if (restart) {
    *state = TileIterState{};
    SourceTableBuild(table);
  }
  if (level < kFirstTileLevel || level > kLastTileLevel) return false;
  const SourceLevel& slot = table->levels[level - kFirstTileLevel];
  for (; state->source < slot.count; ++state->source, state->entry = 0, state->tile = 0, state->records = 0) {
    const SourceEntry& se = slot.entries[state->source];
    if (!RectsIntersect(se.rect, rect) || se.type != kMapLayerCVec) continue;
    OpenSource src(se.source);
    if (src.error() != 0) continue;
    // The record count is asked once per source and kept in the state, where 0 means not yet
    // known. An empty database is skipped next, which also keeps records - 1 below from wrapping.
    if (state->records == 0 && DStorageMgrDbSize(se.source, &state->records, nullptr, nullptr) != 0) continue;
    if (state->records == 0) continue;
    const UInt32 records = state->records;
    UInt16 n = 0;
    if (MapGetDirectoryCount(src.ref(), 0, se.type, &n) != 0) continue;
    for (; state->entry < n; ++state->entry, state->tile = 0) {
      geoRect box;
      UInt16 first = 0, last = 0;
      Int8 entryLevel = 0;
      if (MapGetDirectoryEntry(src.ref(), 0, se.type, state->entry, &box, &first, &last, &entryLevel) != 0) break;
      if (entryLevel != level || !RectsIntersect(box, rect)) continue;
      // Tiles beyond the database's records cannot be read: stop there.
      const UInt32 end = std::min<UInt32>(last, records - 1);
      UInt32 t = state->tile;
      // 0 marks a directory entry not yet begun, since a returned tile leaves t + 1 here. Skipping
      // ahead is done only then.
      if (t == 0) {
        t = first;
        if (se.sorted) t = SkipAhead(src.ref(), se.type, t, end, rect);
      }
      for (; t <= end; ++t) {
        geoRect tile;
        if (MapGetTileBounds(src.ref(), se.type, static_cast<UInt16>(t), &tile) != 0) continue;
        // In a sorted source the later tiles of this entry are taken to lie past the rectangle
        // too, so only this entry ends and the next is tried.
        if (se.sorted && WhollyPast(tile, rect)) break;
        if (!RectsIntersect(tile, rect)) continue;
        // After record 7 is returned the next call starts at 8 in the same entry.
        state->tile = static_cast<UInt16>(t + 1);  // t < records <= 65535
        out->type = se.type;
        out->source = se.source;
        out->rect = tile;
        out->level = level;
        out->record = static_cast<UInt16>(t);
        out->reserved = 0;
        return true;
      }
    }
  }
  return false;
}

}  // namespace maplib::view
