// The waypoint symbol drawn straight onto the main window, over the map.
#include "waypoint/symbol.h"

#include "helpers/window.h"
#include "mapview/mapview.h"
#include "qarnhh/resources.h"

namespace {
constexpr std::int32_t kSymbolPixels = 16;
}  // namespace

void WaypointDrawSymbol(const RECT* rect, std::int32_t bitmap) {
  if (!rect || !MapViewExists()) return;
  qarnhh::DrawBitmapResource(MapViewMainWindow(), QarnHHInstance(), bitmap, rect->left, rect->top, kSymbolPixels);
}
