// The map view over the sample town (the catalogue fixture's root) with the
// route code behind it, and small helpers to tap town points and read what
// the route code made.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "catalog/catalog.h"
#include "map/dm.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/ui_screen.h"
#include "routes/routedb.h"
#include "routes/routemap.h"
#include "testing/sampletown.h"
#include "view_test_util.h"

namespace routemap_test {

namespace mb = mapbuilder;

inline geoPoint Town(double x, double y) {
  const auto p = mb::TownPoint(x, y);
  return geoPoint{p.x, p.y};
}

class RouteMapTest : public view_test::ViewTest {
 protected:
  void StartAt(int level) {
    Start();
    app().run([level] {
      MapView* view = MapViewGet();
      MapViewSetLevel(view, level);
      MapGotoPoint(view, Town(850, 650), nullptr, 0);
      MapViewRedraw(view);
    });
  }
  // The client point of a town point in the current view.
  POINT At(double x, double y) {
    devPoint p{};
    const geoPoint g = Town(x, y);
    app().run([&] { MapProjectPoint(MapViewGet(), g, &p); });
    return POINT{p.x, p.y};
  }
  // A tap on a town point, as the user's pen gives it.
  void TapTown(double x, double y) {
    const POINT p = At(x, y);
    ASSERT_TRUE(p.x >= 0 && p.x < 240 && p.y >= 30 && p.y < 230) << x << "," << y << " is at " << p.x << "," << p.y;
    app().tap(p.x, view_test::Screen(p.y));
  }
  static bool RouteFileExists(const std::u16string& name) {
    return DmFindDatabase(0, std::string(name.begin(), name.end()).c_str()) != 0;
  }
  int RouteCount() { return app().read<int>([] { return qarnhh::CatalogCount(qarnhh::kKindRoutes); }); }
  std::u16string NewestRoute() {
    return app().read<std::u16string>(
        [] { return qarnhh::CatalogItemName(qarnhh::kKindRoutes, qarnhh::CatalogCount(qarnhh::kKindRoutes) - 1); });
  }
};

}  // namespace routemap_test
