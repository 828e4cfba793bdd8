// Least forms of the interaction, overlay and Data dialog calls the view
// and the catalogues make; each goes when its Part lands.
#include "mapview/mapview.h"
#include "mapview/pending_view.h"
#include "qarnhh/pending2.h"

std::int32_t MapGotoPoint(MapView* view, geoPoint point, const char16_t* label, std::int32_t) {
  auto& d = qarnhh::pending::TestDoubles();
  std::u16string line = u"MapGotoPoint(";
  if (label) line += label;
  d.calls.push_back(line + u")");
  if (!view) return 0;
  if (d.gotoPoint) return d.gotoPoint(point, label);
  MapViewSetCenter(view, point);
  return 1;
}

void MapDrawOverlays(MapView*) {}

void DataGoToSelectedRoute(HWND) { qarnhh::pending::TestDoubles().calls.push_back(u"DataGoToSelectedRoute()"); }
