// Loads handheld route files the way QarnHH does (RouteLoad, the handheld's
// 16-bit route class), in a process of its own: the wizard's 8-bit route
// class and the handheld's never share one.
//
//   wizard_route_readback ROOT PATH...
// ROOT is the handheld's root folder, each PATH a handheld path
// ("\My Documents\Trip.RTE"). For each: "unreadable", or the route as
//   route <name>|<total seconds>|<total miles %.6f>|<items>|<vias>|<shape points>
//   item <name>|<direction>|<seconds>|<feet>|<code>|<x>|<y>
//   via <name>|<x>|<y>
//   shape <x>|<y>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "map/dm.h"
#include "navigate/navigatemgr.h"
#include "routes/routedb.h"

namespace {

std::string Narrow(const char16_t* text) {
  std::string out;
  for (; text && *text; ++text) out += static_cast<char>(*text);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  setenv("QARN_HANDHELD_ROOT", argv[1], 1);
  DmSuppSetActivePath(u"\\My Documents");
  for (int a = 2; a < argc; ++a) {
    const std::string narrow = argv[a];
    const std::u16string path(narrow.begin(), narrow.end());
    RouteStateReleaseRoute();
    RouteStateCreate();
    if (!RouteLoad(&RouteStateGet(), path.c_str()) || !RouteNavigator()) {
      std::printf("unreadable\n");
      continue;
    }
    const RouteState& state = RouteStateGet();
    const CNavigateMgr& nav = *RouteNavigator();
    std::printf("route %s|%d|%.6f|%d|%d|%d\n", Narrow(nav.getRouteName()).c_str(), state.totalTime, state.totalMiles,
                state.itemCount, state.viaCount, state.shapeCount);
    for (int i = 0; i < state.itemCount; ++i) {
      geoPoint at{};
      nav.getItinGeo(i, &at);
      std::printf("item %s|%s|%d|%d|%d|%u|%u\n", Narrow(nav.getItinName(i)).c_str(), Narrow(nav.getItinDir(i)).c_str(),
                  nav.getItinTime(i), nav.getItinDist(i), nav.getItinCfcc(i), at.x, at.y);
    }
    for (int i = 0; i < state.viaCount; ++i) {
      geoPoint at{};
      nav.getViaGeo(i, &at);
      std::printf("via %s|%u|%u\n", Narrow(nav.getViaName(i)).c_str(), at.x, at.y);
    }
    for (int i = 0; i < state.shapeCount; ++i) {
      geoPoint at{};
      nav.getShapeGeo(i, &at);
      std::printf("shape %u|%u\n", at.x, at.y);
    }
  }
  RouteStateReleaseRoute();
  return 0;
}
