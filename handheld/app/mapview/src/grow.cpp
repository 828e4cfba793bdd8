// The message panel's change of size reaches the map: the display area and
// the scale-bar rectangle move with the panel's top edge.
#include "internal.h"

using qarnhh::mapview_detail::G;

void MapViewGrowDisplayArea(int pixels) {
  auto& g = G();
  qarnhh::mapview_detail::NoteGrowth(pixels);
  MapView* view = g.view;
  if (!view) return;
  view->rect.bottom += pixels;
  view->scaleBar.top += pixels;
  view->scaleBar.bottom += pixels;
  mapUpdateDisplayArea(g.map, view->rect);
  mapSetDirty(g.map, 1);
  MapViewRedraw(view);
}
