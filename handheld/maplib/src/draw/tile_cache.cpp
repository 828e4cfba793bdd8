// The view's tile cache: up to 64 tiles chosen and locked for the view at
// each refresh, level by level (the view's own magnification, then up to
// three closer levels, then up to two coarser ones), each taken only while
// it still covers some uncovered part of the view. What no tile covers
// stays in the view's coverage tree, which the draw loop paints as
// uncovered area.
#include <algorithm>
#include <cmath>
#include <new>

#include "draw/cache_access.h"
#include "mapdb/mapdb.h"
#include "pick/pick.h"
#include "proj/projection.h"
#include "sources/sources.h"
#include "tiles/cover.h"
#include "view/later_parts.h"
#include "view/view.h"

namespace maplib::view {

inline constexpr UInt16 kTileCacheSize = 64;

// Copying an entry copies the pointers without taking another lock, so just one copy may go to
// TileUnlock; the others must be overwritten or dropped.
struct TileCacheEntry {
  TileRef ref{};
  const void* data = nullptr;  // the locked record; null marks a free entry
  UInt32 size = 0;
  DataSourceDBOpenRef* holder = nullptr;
};

// Entries 0 to count - 1 are in use. While valid is 0 the readers below report an empty cache,
// even if entries are still locked.
struct TileCache {
  UInt8 valid = 0;
  UInt16 count = 0;
  TileCacheEntry entries[kTileCacheSize];
};

namespace {

Err TileLock(TileCacheEntry* e) {
  if (e->ref.type != kMapLayerCVec) return mapErrBadData;
  return MapLockSourceRecord(e->ref.source, e->ref.record, &e->data, &e->size, &e->holder);
}

// Resetting the entry clears data, so a second call on it unlocks nothing.
void TileUnlock(TileCacheEntry* e) {
  if (e->data && e->ref.type == kMapLayerCVec) MapUnlockSourceRecord(e->ref.record, &e->holder);
  *e = TileCacheEntry{};
}

// The coverage tree belongs to the view, so it goes even when there is no cache.
void Flush(MapViewRecord* map) {
  CoverTreeFree(&map->coverRoot);
  TileCache* c = map->tileCache;
  if (!c) return;
  for (UInt16 i = 0; i < c->count; ++i) TileUnlock(&c->entries[i]);
  c->count = 0;
  c->valid = 0;
}

// Starts with the whole view uncovered and subtracts each tile it locks. Finding no tile is still
// errNone: the tree then keeps the full bounds.
Err Fill(MapViewRecord* map) {
  TileCache* c = map->tileCache;
  if (!c) return mapErrBadData;
  Flush(map);
  geoRect bounds{};
  MapGetViewBounds(map, &bounds);
  map->cacheMag = map->mag;
  map->coverRoot = CoverNodeCreate(bounds);
  SourceTable* table = ViewSourceTable(map);
  const Int8 m = map->mag;
  // At magnification 5 the order is 5, 6, 7, 8, 4, 3; levels out of range are skipped below.
  const Int8 levels[6] = {m, static_cast<Int8>(m + 1), static_cast<Int8>(m + 2), static_cast<Int8>(m + 3),
                          static_cast<Int8>(m - 1), static_cast<Int8>(m - 2)};
  // Stays true until the first iterator call actually made, even when leading levels are skipped,
  // so the source table is restarted once per fill.
  bool restart = true;
  bool full = false;
  for (Int8 level : levels) {
    if (!map->coverRoot || full) break;
    if (level < kFirstTileLevel || level > kLastTileLevel || !table) continue;
    TileIterState state;
    TileRef ref;
    while (!full && map->coverRoot && SourceTableNextTile(table, restart, level, bounds, &state, &ref)) {
      restart = false;
      if (!CoverTreeIntersects(&map->coverRoot, ref.rect)) continue;
      TileCacheEntry e;
      e.ref = ref;
      // A tile that cannot be locked is not subtracted, so its area stays open to later tiles or
      // is painted as uncovered.
      if (TileLock(&e) != 0 || !e.data) continue;
      CoverTreeSubtract(&map->coverRoot, ref.rect, kCoverDepth);
      c->entries[c->count++] = e;
      // MapRefreshTiles zeroes this before the fill and tests it afterwards.
      ++map->itemCounter;
      full = c->count >= kTileCacheSize;
    }
    restart = false;
  }
  c->valid = 1;
  return errNone;
}

}  // namespace

TileCache* TileCacheCreate() { return new (std::nothrow) TileCache; }

void TileCacheDestroy(TileCache* cache) {
  if (!cache) return;
  for (UInt16 i = 0; i < cache->count; ++i) TileUnlock(&cache->entries[i]);
  delete cache;
}

// Unlocks the source's tiles and closes the gaps, keeping the order of the rest. One removal makes
// the cache invalid, so nothing is drawn from it until the next fill.
void TileCacheRemoveSource(TileCache* c, DataSourceDBRef source) {
  if (!c) return;
  UInt16 kept = 0;
  for (UInt16 i = 0; i < c->count; ++i) {
    if (DStorageMgrSourcesEquivalent(c->entries[i].ref.source, source)) {
      TileUnlock(&c->entries[i]);
      c->valid = 0;
    } else {
      c->entries[kept++] = c->entries[i];
    }
  }
  // The slots past kept hold stale copies of moved entries or ones already reset: they are
  // cleared, not unlocked, since the moved entry still owns its lock.
  for (UInt16 i = kept; i < c->count; ++i) c->entries[i] = TileCacheEntry{};
  c->count = kept;
}

bool TileCacheHoldsSource(const TileCache* c, DataSourceDBRef source) {
  if (!c || !c->valid) return false;
  for (UInt16 i = 0; i < c->count; ++i) {
    if (DStorageMgrSourcesEquivalent(c->entries[i].ref.source, source)) return true;
  }
  return false;
}

UInt16 TileCacheCount(const MapViewRecord* map) {
  return map && map->tileCache && map->tileCache->valid ? map->tileCache->count : 0;
}

// The record points into the locked data, so it must not be used after the entry is unlocked by a
// refresh, a source removal or the cache's destruction.
bool TileCacheEntryAt(const MapViewRecord* map, UInt16 index, tiles::TileRecord* record, DataSourceDBRef* source,
                      geoRect* box) {
  if (index >= TileCacheCount(map)) return false;
  const TileCacheEntry& e = map->tileCache->entries[index];
  if (!e.data) return false;
  *record = tiles::TileRecord{static_cast<const UInt8*>(e.data), e.size};
  *source = e.ref.source;
  *box = e.ref.rect;
  return true;
}

// The two corners are sorted at the end, since a deprojected top edge need not be the smaller y.
void MapGetViewBounds(MapViewRecord* map, geoRect* out) {
  geoPoint a{0, 0}, b{0, 0};
  if (!map->rotated || !map->rotation) {
    proj::DeprojectRect(map->projection, &a, &b, devPoint{map->area.left, map->area.top},
                        devPoint{map->area.right, map->area.bottom});
  } else {
    // The square about the display's middle that holds the whole turned
    // display: half the extent of the display's turned bounding box.
    const double w = double(map->area.right) - map->area.left;
    const double h = double(map->area.bottom) - map->area.top;
    const double c = std::fabs(map->rotation->headingCos), s = std::fabs(map->rotation->headingSin);
    // For a 240 by 320 display turned 30 degrees, the sums are about 367.8 and 397.1; half the
    // larger rounds up to 199, and the spare pixel makes 200.
    const Int32 half = static_cast<Int32>(std::ceil(std::max(w * c + h * s, w * s + h * c) / 2)) + 1;
    const devPoint mid = RectMiddle(map->area);
    proj::DeprojectRect(map->projection, &a, &b, devPoint{mid.x - half, mid.y - half},
                        devPoint{mid.x + half, mid.y + half});
  }
  *out = geoRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The counter must be zeroed before Fill, which counts up from it; the projection is recomputed
// only if some tile was taken.
Err MapRefreshTiles(MapViewRecord* map) {
  pick::PrimitiveListFree(&map->addedData);
  map->itemCounter = 0;
  map->dirty = 0;
  const Err result = Fill(map);
  if (map->itemCounter > 0) proj::ProjectionRecompute(map->projection);
  return result;
}

}  // namespace maplib::view
