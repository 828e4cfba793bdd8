/*
 * Picks the tiles that cover a map view and keeps their records locked for the draw and the pick.
 * A refresh runs a fill, which sets the current entries aside, walks the source table level by
 * level, locks each tile that still meets uncovered area and subtracts its rectangle from the
 * coverage tree. An entry stands for one lock and owns its place index, so entries are moved, not
 * copied. Readers go by the valid flag: a fill sets it at its end, and a flush or a drop that
 * removes something clears it, leaving them an empty cache until the next fill.
 */
#include "cache/tile_cache.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "mapdb/mapdb.h"
#include "pick/pick.h"
#include "sources/sources.h"
#include "tiles/cover.h"
#include "view/view.h"

namespace maplib::view {
namespace {

void UnlockEntry(TileCacheEntry& e) {
  if (e.record) TileUnlock(e.tile, &e.holder);
  e = TileCacheEntry{};
}

// Removes the tiles of equivalent sources, moving the others down.
bool DropFrom(TileCache* cache, DataSourceDBRef source) {
  if (!cache) return false;
  bool dropped = false;
  UInt16 kept = 0;
  for (UInt16 i = 0; i < cache->count; ++i) {
    TileCacheEntry& e = cache->entries[i];
    if (DStorageMgrSourcesEquivalent(e.tile.source, source)) {
      UnlockEntry(e);
      dropped = true;
      continue;
    }
    // With nothing dropped yet, kept equals i, and the move and reset below would wipe a live
    // entry. Dropping A from A, B, A, C moves B to 0 and C to 1, and the count becomes 2.
    if (kept != i) {
      cache->entries[kept] = std::move(e);
      // A move leaves the raw record and holder pointers behind, so without this reset two entries
      // would claim one lock.
      e = TileCacheEntry{};
    }
    ++kept;
  }
  cache->count = kept;
  // The survivors stay locked, so the next fill can still take over their indexes.
  if (dropped) cache->valid = 0;
  return dropped;
}

}  // namespace

TileCache* TileCacheCreate() { return new (std::nothrow) TileCache; }

void TileCacheDestroy(MapViewRecord* map) {
  if (!map) return;
  // Deleting the cache alone would free the indexes but leave the records locked.
  TileCacheFlush(map);
  delete map->tileCache;
  map->tileCache = nullptr;
}

void TileCacheFlush(MapViewRecord* map) {
  if (!map) return;
  // Done before the cache test, because MapRefreshTiles also calls this for a view without a
  // cache.
  CoverTreeFree(&map->coverRoot);
  TileCache* cache = map->tileCache;
  if (!cache) return;
  for (UInt16 i = 0; i < cache->count; ++i) UnlockEntry(cache->entries[i]);
  cache->count = 0;
  cache->valid = 0;
}

Err TileCacheAdd(MapViewRecord* map, const TileRef& tile, const UInt8* record, UInt32 size,
                 DataSourceDBOpenRef* holder, UInt8* full) {
  if (!map || !map->tileCache) return mapErrBadData;
  TileCache* cache = map->tileCache;
  if (cache->count >= kTileCacheSize) {
    if (full) *full = 1;
    return mapErrBadData;
  }
  cache->entries[cache->count++] = TileCacheEntry{tile, record, size, holder};
  ++map->itemCounter;
  // The 64th tile is accepted and reported as full in the same call; a 65th is refused. The flag
  // is not cleared here, so the caller starts it at 0.
  if (full && cache->count >= kTileCacheSize) *full = 1;
  return errNone;
}

UInt16 TileCacheCount(const MapViewRecord* map) {
  return map && map->tileCache && map->tileCache->valid ? map->tileCache->count : 0;
}

const TileCacheEntry* TileCacheEntryAt(const MapViewRecord* map, UInt16 index) {
  if (index >= TileCacheCount(map)) return nullptr;
  return &map->tileCache->entries[index];
}

TilePlaceIndex* TileCachePlaceIndex(MapViewRecord* map, UInt16 index) {
  if (index >= TileCacheCount(map)) return nullptr;
  TileCacheEntry& e = map->tileCache->entries[index];
  if (!e.record) return nullptr;
  const tiles::TileRecord record{e.record, e.size};
  // A failed Make leaves the index null, so the next call tries again.
  if (!e.index || !e.index->Describes(record)) e.index = TilePlaceIndex::Make(record);
  return e.index.get();
}

bool TileCacheHoldsSource(const TileCache* cache, DataSourceDBRef source) {
  if (!cache || !cache->valid) return false;
  for (UInt16 i = 0; i < cache->count; ++i)
    if (DStorageMgrSourcesEquivalent(cache->entries[i].tile.source, source)) return true;
  return false;
}

bool TileCacheHasSource(const MapViewRecord* map, DataSourceDBRef source) {
  return map && TileCacheHoldsSource(map->tileCache, source);
}

void TileCacheRemoveSource(TileCache* cache, DataSourceDBRef source) { DropFrom(cache, source); }

void TileCacheDropSource(MapViewRecord* map, DataSourceDBRef source) {
  if (map) DropFrom(map->tileCache, source);
}

Err TileLock(const TileRef& tile, DataSourceDBOpenRef** holder, const UInt8** record, UInt32* size) {
  if (record) *record = nullptr;
  if (tile.type != kMapLayerCVec || !holder || !record) return mapErrBadData;
  const void* data = nullptr;
  UInt32 bytes = 0;
  const Err err = MapLockSourceRecord(tile.source, tile.record, &data, &bytes, holder);
  if (err) return err;
  *record = static_cast<const UInt8*>(data);
  if (size) *size = bytes;
  return errNone;
}

Err TileUnlock(const TileRef& tile, DataSourceDBOpenRef** holder) {
  if (tile.type != kMapLayerCVec) return mapErrBadData;
  return MapUnlockSourceRecord(tile.record, holder);
}

void MapGetViewBounds(MapViewRecord* map, geoRect* out) {
  if (!map || !out || !map->projection) return;
  geoPoint a{}, b{};
  if (!map->rotated) {
    proj::DeprojectRect(map->projection, &a, &b, devPoint{map->area.left, map->area.top},
                        devPoint{map->area.right, map->area.bottom});
  } else {
    // The turned display lies within this square about its centre at every
    // heading: its half-extents are w/2 |cos| + h/2 |sin| and w/2 |sin| +
    // h/2 |cos|, neither above s/2 (|sin| + |cos|).
    const std::int64_t w = std::int64_t{map->area.right} - map->area.left;
    const std::int64_t h = std::int64_t{map->area.bottom} - map->area.top;
    const double s = static_cast<double>(std::max(std::llabs(w), std::llabs(h)));
    const double sine = std::fabs(map->rotation->headingSin), cosine = std::fabs(map->rotation->headingCos);
    // For a 240 x 320 display turned by 45 degrees, s is 320 and 160 x 1.4142 is 226.27, which
    // gives 227 + 1 = 228.
    const std::int64_t half = static_cast<std::int64_t>(std::ceil(s / 2 * (sine + cosine))) + 1;
    const devPoint c = RectMiddle(map->area);
    auto clamp32 = [](std::int64_t v) { return static_cast<Int32>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX)); };
    proj::DeprojectRect(map->projection, &a, &b, devPoint{clamp32(c.x - half), clamp32(c.y - half)},
                        devPoint{clamp32(c.x + half), clamp32(c.y + half)});
  }
  *out = geoRect{a.x, a.y, b.x, b.y};
}

Err TileCacheFill(MapViewRecord* map) {
  if (!map || !map->tileCache) return mapErrBadData;
  TileCache* cache = map->tileCache;
  // The last fill's tiles stay locked until this one has taken its own: a
  // tile taken again is then the same locked record, which cannot have
  // changed in between, and keeps its index of features by place.
  std::unique_ptr<TileCacheEntry[]> last;
  UInt16 lastCount = 0;
  if (cache->count > 0) {
    // If this allocation fails, the entries stay in the cache and the flush below unlocks them, so
    // the fill still works but their indexes are lost.
    last.reset(new (std::nothrow) TileCacheEntry[cache->count]);
    if (last) {
      lastCount = cache->count;
      for (UInt16 i = 0; i < lastCount; ++i) last[i] = std::move(cache->entries[i]);
      for (UInt16 i = 0; i < lastCount; ++i) cache->entries[i] = TileCacheEntry{};
      // With the count at 0 the flush below frees the coverage without touching the locks now held
      // in last.
      cache->count = 0;
    }
  }
  TileCacheFlush(map);
  geoRect bounds{};
  MapGetViewBounds(map, &bounds);
  map->cacheMag = map->mag;
  const Int8 m = map->mag;
  map->coverRoot = CoverNodeCreate(bounds);
  SourceTable* table = ViewSourceTable(map);
  const int order[] = {m, m + 1, m + 2, m + 3, m - 1, m - 2};
  bool full = false;
  for (int level : order) {
    if (!map->coverRoot || full || !table) break;
    // The levels are computed as int, so near the end of the range they are skipped instead of
    // wrapping: with m at 126, levels 128 and 129 are passed over.
    if (level < INT8_MIN || level > INT8_MAX) continue;
    TileIterState state;
    TileRef tile;
    bool restart = true;
    while (!full && map->coverRoot &&
           SourceTableNextTile(table, restart, static_cast<Int8>(level), bounds, &state, &tile)) {
      // Cleared before either continue below, or a skipped tile would start the level over.
      restart = false;
      if (!CoverTreeIntersects(&map->coverRoot, tile.rect)) continue;
      DataSourceDBOpenRef* holder = nullptr;
      const UInt8* record = nullptr;
      UInt32 size = 0;
      // A tile that cannot be locked is not subtracted, so a later level may still cover its area.
      if (TileLock(tile, &holder, &record, &size) != errNone) continue;
      UInt8 fullFlag = 0;
      if (TileCacheAdd(map, tile, record, size, holder, &fullFlag) != errNone) {
        // Refused: the tile is not held, so its area stays uncovered.
        TileUnlock(tile, &holder);
        full = true;
        break;
      }
      CoverTreeSubtract(&map->coverRoot, tile.rect, kCoverDepth);
      if (fullFlag) full = true;
    }
  }
  cache->valid = 1;
  for (UInt16 i = 0; i < cache->count; ++i) {
    TileCacheEntry& e = cache->entries[i];
    // Matching by address is sound only while the old records are still locked, so it comes before
    // the unlocking below. Moving the index out keeps it from being given to two entries.
    for (UInt16 k = 0; k < lastCount && !e.index; ++k) {
      if (last[k].index && last[k].record == e.record && last[k].size == e.size) e.index = std::move(last[k].index);
    }
  }
  for (UInt16 k = 0; k < lastCount; ++k) UnlockEntry(last[k]);
  return errNone;
}

void MapRefreshTiles(MapViewRecord* map) {
  if (!map) return;
  pick::PrimitiveListFree(&map->addedData);
  // Must be zeroed before the fill, since TileCacheAdd counts into it and the test below reads it
  // to learn whether a tile was taken.
  map->itemCounter = 0;
  map->dirty = 0;
  // The fill lets the last fill's tiles go (after taking its own).
  if (map->tileCache) {
    TileCacheFill(map);
  } else {
    TileCacheFlush(map);
  }
  if (map->itemCounter > 0 && map->projection) {
    // The two offsets of the derived state; the recomputation sets them
    // afresh, so the device centre and the view stay as they were.
    if (map->projection->state) {
      map->projection->state->xOffset = 0;
      map->projection->state->yOffset = 0;
    }
    proj::ProjectionRecompute(map->projection);
  }
}

}  // namespace maplib::view
