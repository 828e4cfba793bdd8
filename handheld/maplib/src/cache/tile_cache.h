// The view tile cache: the tiles that cover what a map view shows, chosen
// once per query (TileCacheFill) and kept locked until the next flush, so
// that drawing and picking read them as often as they like.
//
// A fill takes tiles level by level: the view's own magnification M, then
// M + 1, M + 2, M + 3, then M - 1, M - 2, a tile only while it still meets
// uncovered area, at most 64 tiles. What no tile covers stays in the view's
// coverage (the draw loop paints it as uncovered area).
#pragma once

#include <memory>

#include "cache/tile_index.h"
#include "map/storage.h"
#include "map/types.h"
#include "sources/source_table.h"

struct MapViewRecord;

namespace maplib::view {

inline constexpr UInt16 kTileCacheSize = 64;

struct TileCacheEntry {
  TileRef tile{};                         // as the tile iterator yields it
  const UInt8* record = nullptr;          // the locked tile record; null: free
  UInt32 size = 0;
  DataSourceDBOpenRef* holder = nullptr;  // the open source holding the lock
  // The record's features by place (tile_index.h), made at its first draw
  // and freed with the entry.
  std::unique_ptr<TilePlaceIndex> index;
};

struct TileCache {
  UInt8 valid = 0;
  UInt16 count = 0;
  TileCacheEntry entries[kTileCacheSize];
};

// An empty cache, not valid; null when memory is short.
TileCache* TileCacheCreate();
// Flushes the view's cache (coverage released, tiles unlocked) and frees it.
void TileCacheDestroy(MapViewRecord* map);
// Releases the coverage, unlocks every cached tile; count 0, not valid.
void TileCacheFlush(MapViewRecord* map);
// Fills the cache for the view as it stands, then lets the last fill's
// tiles go (a tile taken again keeps its index, tile_index.h); 0, or 0x8500
// without a view or cache.
Err TileCacheFill(MapViewRecord* map);
// Appends a locked tile while fewer than 64 are held and adds 1 to the
// view's item counter: 0; else 0x8500 (nothing changes). *full is set once
// the count reaches 64.
Err TileCacheAdd(MapViewRecord* map, const TileRef& tile, const UInt8* record, UInt32 size,
                 DataSourceDBOpenRef* holder, UInt8* full);
// The count of a valid cache, else 0.
UInt16 TileCacheCount(const MapViewRecord* map);
// Entry i of a valid cache; null beyond the count.
const TileCacheEntry* TileCacheEntryAt(const MapViewRecord* map, UInt16 index);
// Entry i's index of its features by place, made when first asked for; null
// beyond the count, for an entry without a record, or when it cannot be made.
TilePlaceIndex* TileCachePlaceIndex(MapViewRecord* map, UInt16 index);
// True when the cache is valid and holds a tile of an equivalent source.
bool TileCacheHasSource(const MapViewRecord* map, DataSourceDBRef source);
// Unlocks and removes every tile of an equivalent source, keeping the others
// in order; each removal marks the cache not valid.
void TileCacheDropSource(MapViewRecord* map, DataSourceDBRef source);
// The same on a cache (the data sources call these).
void TileCacheRemoveSource(TileCache* cache, DataSourceDBRef source);
bool TileCacheHoldsSource(const TileCache* cache, DataSourceDBRef source);

// Locks a 'CVec' tile (MapLockSourceRecord) into the outputs; 0x8500 with no
// record for any other layer type.
Err TileLock(const TileRef& tile, DataSourceDBOpenRef** holder, const UInt8** record, UInt32* size);
// Unlocks it again (MapUnlockSourceRecord); 0x8500 for another type.
Err TileUnlock(const TileRef& tile, DataSourceDBOpenRef** holder);

// The geographic bounds of what the view shows. Unrotated: the display
// rectangle's corners deprojected. Rotated: the square about the display
// centre with half-side s/2 x (|sin| + |cos|) of the heading (s the larger
// of the display's width and height, rounded up, one pixel more for the
// rotation's truncation), which holds the turned display at every heading.
void MapGetViewBounds(MapViewRecord* map, geoRect* out);
// What a query runs: frees the added data, item counter and dirty flag 0,
// flush, fill; when some tile was taken, the projection's two derived
// offsets are set to 0 and it is recomputed.
void MapRefreshTiles(MapViewRecord* map);

}  // namespace maplib::view
