// Stand-ins for the parts of the library that are built later (see
// later_parts.h). A view made now has no sources and no tiles, so drawing
// leaves the white display area and the lists hold nothing but nodes.
#include <new>

#include "view/later_parts.h"
#include "view/view.h"

namespace maplib::view {

struct TileCache {
  int unused = 0;
};

TileCache* TileCacheCreate() { return new (std::nothrow) TileCache; }
void TileCacheDestroy(TileCache* cache) { delete cache; }
void TileCacheRemoveSource(TileCache*, DataSourceDBRef) {}
bool TileCacheHoldsSource(const TileCache*, DataSourceDBRef) { return false; }

Err MapDrawWithDC(MapViewRecord* map, HDC dc, UInt16, UInt16, UInt8* abort) {
  if (abort) *abort = 0;
  HDC previous = ::gfxSetDC(dc);
  if (map->gc) map->gc->dc = dc;
  ::gfxSetDC(previous);
  return 0;
}

void PrimitiveListFree(display::ListNode* list) { display::ListFree(list); }

void ReleaseNamePoolCaches() {}

}  // namespace maplib::view
