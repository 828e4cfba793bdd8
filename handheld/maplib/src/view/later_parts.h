// What the map view needs of the parts of the library that are built later:
// the tile cache, the graphics context, the draw loop, the data sources and
// the primitive lists. later_parts_stub.cpp gives each the least that lets
// a view be made, moved, turned, drawn (white) and destroyed; each part
// replaces its stubs with the real thing when it lands.
#pragma once

#include "cache/tile_cache.h"
#include "display/display.h"
#include "gfx/gfx.h"
#include "map/api.h"
#include "map/storage.h"
#include "map/types.h"
#include "platform/gdi.h"

struct MapViewRecord;

namespace maplib::view {

struct SourceTable;
struct CoverNode;

// Draws the view's layers into the context (after mapDraw has painted the
// display area white); 0 or the draw loop's code.
Err MapDrawWithDC(MapViewRecord* map, HDC dc, UInt16 first, UInt16 count, UInt8* abort);

// Unloads every source of the view.
void UnloadAllSources(MapViewRecord* map);

// Frees a list of primitives and the primitives it owns.
void PrimitiveListFree(display::ListNode* list);

// Releases the library-wide name-pool caches of place search.
void ReleaseNamePoolCaches();
// Releases the pool caches that hold a source's place list (it is being
// unloaded).
void ReleaseNamePoolCachesOf(DataSourceDBRef source);

}  // namespace maplib::view
