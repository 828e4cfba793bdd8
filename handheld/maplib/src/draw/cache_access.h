// The cached tiles as drawing and picking read them: the locked record, its
// source and its box, in cache order.
#pragma once

#include "cache/tile_cache.h"
#include "map/geo.h"
#include "map/storage.h"
#include "tiles/tile.h"

namespace maplib::view {

// Cached tile i; false past the end or when the entry holds no record.
inline bool CachedTile(const MapViewRecord* map, UInt16 index, tiles::TileRecord* record, DataSourceDBRef* source,
                       geoRect* box) {
  const TileCacheEntry* e = TileCacheEntryAt(map, index);
  if (!e || !e->record) return false;
  *record = tiles::TileRecord{e->record, e->size};
  *source = e->tile.source;
  *box = e->tile.rect;
  return true;
}

}  // namespace maplib::view
