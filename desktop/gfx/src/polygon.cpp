// Polygon primitives: so far the bounding rectangles of polygon items (the
// fills still have their least forms in pending.cpp).
#include <algorithm>

#include "internal.h"
#include "ztutil/ztutil.h"

void gfxPolySetMBR(symDataPolygon* item, datRect* rect) {
  devRect box;
  utlPointsSetMBR(item->points, item->points == nullptr ? 0 : item->count, &box);
  *rect = datRect{box.left, box.top, box.right - 1, box.bottom - 1};
}

void gfxPolySetClippedMBR(gfxContext* c, symDataPolygon* item, datRect* rect) {
  gfxPolySetMBR(item, rect);
  const devRect& b = c->clipRegion != nullptr ? c->clipRect : c->deviceRect;
  rect->left = std::max(rect->left, b.left);
  rect->top = std::max(rect->top, b.top);
  rect->right = std::min(rect->right, b.right);
  rect->bottom = std::min(rect->bottom, b.bottom);
}
