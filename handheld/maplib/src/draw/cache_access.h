// What drawing, picking and the refresh need of the view's tile cache: the
// cached tiles in cache order (each stays locked while cached), the view's
// geographic bounds and the refresh itself.
#pragma once

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"
#include "tiles/tile.h"

struct MapViewRecord;

namespace maplib::view {

// The number of cached tiles (0 when the cache is not valid).
UInt16 TileCacheCount(const MapViewRecord* map);
// Cached tile i: its locked record, its source and its bounding box. False
// past the end or when the entry holds no record.
bool TileCacheEntryAt(const MapViewRecord* map, UInt16 index, tiles::TileRecord* record, DataSourceDBRef* source,
                      geoRect* box);
// The view's geographic bounds.
void MapGetViewBounds(MapViewRecord* map, geoRect* out);
// Empties the added data (counter 0, not dirty) and refills the cache.
Err MapRefreshTiles(MapViewRecord* map);

}  // namespace maplib::view
