// The map view under the pen and the keys, on the sample town through the
// headless driver: layout, taps against drags, panning, zooming, the tap
// modes with their buttons, the distance tool, going to a position and
// following the GPS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "coords/text.h"
#include "coords/units.h"
#include "fixture.h"
#include "map/dm.h"
#include "map/primitive.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "route/geodesy.h"
#include "routes/routemap.h"
#include "settings/settings.h"
#include "testing/image.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "ui/test_app.h"
#include "view_test_util.h"
#include "waypoint/waypoint.h"

namespace {

using namespace qarnhh;
using view_test::g_main;
using view_test::Number;
using view_test::Screen;
namespace mb = mapbuilder;

class Interact : public view_test::ViewTest {};

TEST_F(Interact, LayoutPutsTheRegionsOverThePanel) {
  Start();
  // The panel's top lies at 238 in the client area (264 on the screen).
  const devRect area = MapViewGet()->rect;
  EXPECT_EQ(area.bottom, 238);
  EXPECT_EQ(area.right, 240);
  const RECT bearing = MapViewRegion(kRegionBearing);
  EXPECT_EQ(bearing.left, 1);
  EXPECT_EQ(bearing.top, 241 - 44);
  EXPECT_EQ(bearing.bottom, 241 - 4);
  const devRect bar = MapViewGet()->scaleBar;
  EXPECT_EQ(bar.left, 240 - 80);
  EXPECT_EQ(bar.right, 238);
  EXPECT_EQ(bar.top, 235);
  const RECT close = MapViewRegion(kRegionClose), undo = MapViewRegion(kRegionUndo);
  EXPECT_EQ(close.left, 240 - 25);
  EXPECT_EQ(close.right, 239);
  EXPECT_EQ(undo.left, 1);
  EXPECT_EQ(undo.bottom, 25);
}

TEST_F(Interact, APenMovedFivePixelsTapsSixDrags) {
  struct Case {
    int dx, dy;
    bool drags;
  };
  Start();
  Redraw();
  for (const Case& c : {Case{5, 5, false}, Case{-5, 0, false}, Case{6, 0, true}, Case{0, -6, true}}) {
    SCOPED_TRACE(c.dx * 100 + c.dy);
    const geoPoint before = MapViewGet()->centre;
    const int draws = mapview_test::DrawCount();
    advance();
    Drag(120, Screen(120), 120 + c.dx, Screen(120 + c.dy), 2);
    const geoPoint after = MapViewGet()->centre;
    EXPECT_EQ(after.x != before.x || after.y != before.y, c.drags);
    EXPECT_EQ(mapview_test::DrawCount() > draws, c.drags);
    if (c.drags) {
      EXPECT_EQ(Panel().first, u"New screen center is:");
    }
  }
}

TEST_F(Interact, ADragPansThePointUnderThePenToTheRelease) {
  Start();
  Redraw();
  geoPoint under{};
  app().run([&] { MapDeprojectPoint(MapViewGet(), ::devPoint{100, 100}, &under); });
  advance();
  Drag(100, Screen(100), 140, Screen(70), 4);
  ::devPoint now{};
  app().run([&] { MapProjectPoint(MapViewGet(), under, &now); });
  EXPECT_NEAR(now.x, 140, 1);
  EXPECT_NEAR(now.y, 70, 1);
  // A drag while a GPS record exists stops the view following it.
  GpsFixState state{.latitude = 47.6, .longitude = -122.3};
  g_gpsState = &state;
  app().run([] { MapViewGet()->follow = 1; });
  advance();
  Drag(100, Screen(100), 120, Screen(100), 2);
  EXPECT_EQ(MapViewGet()->follow, 0);
  g_gpsState = nullptr;
  // A drag in Add Wpt mode takes the pushpin to the release point.
  app().run([] { MapCommand(kCmdAddWaypoint); });
  advance();
  Drag(60, Screen(60), 90, Screen(80), 4);
  const RECT pin = MapViewRegion(kRegionPushpin);
  EXPECT_EQ(pin.left, 90 - 8);
  EXPECT_EQ(pin.bottom, 80);
}

// Every draw starts with no name labelled and a clear declutter grid: a
// later draw of the same place shows the street names of the first draw
// again, pixel for pixel, whether it is forced, follows a drag away and
// back, or a zoom out and in. (A name goes with the longest segment of its
// street in the tile, the first of equal ones; a drag that takes that
// segment off the screen leaves the name out until it is back.)
TEST_F(Interact, StreetNamesComeBackOnEveryLaterDraw) {
  Start();
  Redraw();
  const geoPoint home = MapViewGet()->centre;
  const devRect area = MapViewGet()->rect;
  const auto shot = [&](const std::string& name) {
    const std::string path = "/tmp/qarnhh_mapview_again_" + name + ".png";
    testing_image::Image image;
    EXPECT_TRUE(app().screenshot(path));
    EXPECT_TRUE(testing_image::ReadPng(path, &image));
    return image;
  };
  // The differing pixels of the map area; the panel below it shows what
  // the last action said.
  const auto differing = [&](const testing_image::Image& a, const testing_image::Image& b) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x) n += a.At(x, Screen(y)) != b.At(x, Screen(y));
    return n;
  };
  const auto goHome = [&] {
    app().run([&] {
      MapViewSetCenter(MapViewGet(), home);
      MapViewRedraw(MapViewGet());
    });
  };
  const testing_image::Image first = shot("first");
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  for (const Case& c : {Case{"forced",
                             [&] {
                               app().run([] { mapSetDirty(MapGetHandle(), 1); });
                               Redraw();
                             }},
                        Case{"dragged up and back",
                             [&] {
                               Drag(100, Screen(150), 100, Screen(100), 4);
                               EXPECT_GT(differing(first, shot("dragged")), 0);
                               advance();
                               goHome();
                             }},
                        Case{"dragged sideways and back",
                             [&] {
                               Drag(140, Screen(100), 100, Screen(100), 4);
                               advance();
                               goHome();
                             }},
                        Case{"zoomed out and in", [&] {
                               app().run([] { MapViewKeyUp(33); });  // Page Up
                               advance();
                               app().run([] { MapViewKeyUp(34); });  // Page Down
                             }}}) {
    SCOPED_TRACE(c.name);
    advance();
    c.act();
    ASSERT_EQ(MapViewGet()->centre.x, home.x);
    ASSERT_EQ(MapViewGet()->centre.y, home.y);
    EXPECT_EQ(differing(first, shot("again")), 0);
  }
}

TEST_F(Interact, ZoomKeysStepTheLevelAndBeepAtTheEnds) {
  struct Case {
    const char* what;
    int start;
    int key;
    bool farAway;  // no data at any level
    int level;
    bool beep;
    std::u16string zooming;
  };
  Start();
  const geoPoint town = MapViewGet()->centre;
  for (const Case& c : {Case{"in", 12, 34, false, 13, false, u"Zooming in to level 13 ..."},
                        Case{"in, down key", 12, 40, false, 13, false, u"Zooming in to level 13 ..."},
                        Case{"out", 13, 33, false, 12, false, u"Zooming out to level 12 ..."},
                        Case{"out, up key", 13, 38, false, 12, false, u"Zooming out to level 12 ..."},
                        Case{"in at 14", 14, 34, false, 14, true, u""},
                        Case{"out at 2", 2, 33, false, 2, true, u""},
                        Case{"in where nothing lies", 12, 34, true, 12, true, u""},
                        Case{"out where nothing lies", 12, 33, true, 12, true, u""}}) {
    SCOPED_TRACE(c.what);
    app().run([&] {
      MapView* view = MapViewGet();
      MapViewSetCenter(view, c.farAway ? geoPoint{town.x + 0x01000000u, town.y} : town);
      mapSetMag(MapGetHandle(), static_cast<Int8>(c.start));
      MapViewSetLevel(view, c.start);
    });
    platform::sound::ClearLog();
    panel::ForgetDrawn();
    advance();
    app().run([&] { EXPECT_EQ(MapViewKeyUp(c.key), 1); });
    EXPECT_EQ(MapViewGet()->level, c.level);
    EXPECT_EQ(MapViewGet()->lastLevelWithData, c.level);
    EXPECT_EQ(Beeps(MB_ICONINFORMATION), c.beep ? 1 : 0);
    EXPECT_EQ(Panel().first, u"At zoom " + Number(c.level) + u".");
    // The redraw after a step takes the cleared check-data flag; a search
    // that found nothing sets it again; at the ends it stays cleared.
    EXPECT_EQ(MapViewGet()->checkData, c.beep && !c.farAway ? 0 : 1);
  }
  EXPECT_EQ(app().read<int>([] { return MapViewKeyUp(37); }), 0);
}

TEST_F(Interact, ZoomingInOverAnOverviewOnlyMapSearchesOnAndComesBack) {
  // A map whose one tile is of level 11, away from the towns.
  const std::uint32_t x0 = mb::TownCenterX() + 0x02000000u, y0 = mb::TownCenterY();
  mb::MapBuilder b;
  b.Name("Overview").Center(x0, y0).Mag(13);
  mb::Tile t = mb::Tile::Spanning({x0 - 0x80000, y0 - 0x80000, x0 + 0x80000, y0 + 0x80000});
  t.AddShape({.kind = 3, .classCode = 0x11070C10u, .points = {{0, 128}, {255, 128}}});
  b.AddTile(11, t);
  DmSuppSetActivePath(u"\\My Documents");
  ASSERT_EQ(b.Build().Write("Overview.pdb"), 0);
  Start();
  // It has data at 13 (its overview tile shows there) and none at 14.
  app().run([&] {
    MapView* view = MapViewGet();
    MapViewSetCenter(view, geoPoint{x0, y0});
    mapSetMag(MapGetHandle(), 13);
    MapViewSetLevel(view, 13);
  });
  platform::sound::ClearLog();
  app().run([] { MapViewKeyUp(34); });
  EXPECT_EQ(MapViewGet()->level, 13);
  EXPECT_EQ(app().read<int>([] {
    Int8 mag = 0;
    mapGetMag(MapGetHandle(), &mag);
    return mag;
  }), 13);
  EXPECT_EQ(Beeps(MB_ICONINFORMATION), 1);
  EXPECT_EQ(MapViewGet()->checkData, 1);
  EXPECT_EQ(Panel().first, u"At zoom 13.");
}

TEST_F(Interact, DistanceModeMeasuresSegmentsAndTheirCourses) {
  Start();
  Redraw();
  app().run([] { MapCommand(kCmdDistance); });
  EXPECT_EQ(MapViewGet()->mode, kModeDistance);
  app().run([] { MapViewPaint(); });
  EXPECT_EQ(Panel().first, u"Tap map to place first point.");

  const POINT taps[] = {{40, 60}, {140, 60}, {140, 160}, {60, 200}};
  geoPoint geo[4];
  double total = 0;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    app().run([&] { MapDeprojectPoint(MapViewGet(), ::devPoint{taps[i].x, taps[i].y}, &geo[i]); });
    app().tap(taps[i].x, Screen(taps[i].y));
    EXPECT_EQ(PointListCount(), i + 1);
    if (i == 0) continue;
    const double segment = geodesy::GeoDistanceKm(&geo[i - 1], &geo[i]) * 1000;
    total += segment;
    const auto course = static_cast<int>(geodesy::GeoBearing(&geo[i - 1], &geo[i], 1));
    std::u16string seg, tot;
    FormatDistance(&seg, segment * 0.001);
    FormatDistance(&tot, total * 0.001);
    EXPECT_EQ(Panel().first, u"Seg: " + seg + u", (" + Number(course) + u"\u00B0), Total: " + tot);
    EXPECT_EQ(Panel().second, u"Tap map to place segment.");
    EXPECT_NEAR(DistanceToolTotal(), total, 1e-6);
  }

  // A tap within a pixel of the last point adds nothing.
  app().tap(61, Screen(201));
  EXPECT_EQ(PointListCount(), 4);
  EXPECT_NEAR(DistanceToolTotal(), total, 1e-6);

  // The undo button takes the last segment off, in whole metres.
  platform::sound::ClearLog();
  const RECT undo = MapViewRegion(kRegionUndo);
  app().tap(undo.left + 5, Screen(undo.top + 5));
  EXPECT_EQ(PointListCount(), 3);
  const double last = std::floor(geodesy::GeoDistanceKm(&geo[2], &geo[3]) * 1000);
  EXPECT_NEAR(DistanceToolTotal(), total - last, 1e-6);
  std::u16string tot;
  FormatDistance(&tot, (total - last) * 0.001);
  EXPECT_EQ(Panel().first, u"Total distance: " + tot);
  EXPECT_EQ(Sounds(IDS_SOUND_BUTTON), 1);
  const auto log = platform::sound::Log();
  EXPECT_EQ(log.back().flags, SND_RESOURCE | SND_ASYNC | SND_NODEFAULT);

  // The close button leaves the mode.
  const RECT close = MapViewRegion(kRegionClose);
  app().tap(close.left + 5, Screen(close.top + 5));
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  EXPECT_EQ(Panel().first, u"Distance mode off.");
}

TEST_F(Interact, UndoingEveryPointEndsAtZeroAndAFreshStart) {
  Start();
  Redraw();
  app().run([] { MapCommand(kCmdDistance); });
  app().tap(50, Screen(80));
  app().tap(150, Screen(80));
  const RECT undo = MapViewRegion(kRegionUndo);
  for (int i = 0; i < 3; ++i) app().tap(undo.left + 5, Screen(undo.top + 5));
  EXPECT_EQ(PointListCount(), 0);
  EXPECT_EQ(DistanceToolTotal(), 0);
  // The next tap is a first point again: no segment.
  app().tap(100, Screen(150));
  EXPECT_EQ(PointListCount(), 1);
  EXPECT_EQ(DistanceToolTotal(), 0);
}

TEST_F(Interact, ARefusedPointLeavesTheTotalAsItWas) {
  Start();
  Redraw();
  app().run([] { MapCommand(kCmdDistance); });
  // A list of 100 points, then the 101st.
  app().run([] {
    for (int i = 0; i < 100; ++i) DistanceToolAddPoint(POINT{40 + (i % 10) * 15, 40 + (i / 10) * 15});
  });
  ASSERT_EQ(PointListCount(), 100);
  const double total = DistanceToolTotal();
  app().run([] { DistanceToolAddPoint(POINT{220, 200}); });
  app().answer(IDOK, u"Maximum number of distance points.");
  EXPECT_EQ(PointListCount(), 100);
  EXPECT_EQ(DistanceToolTotal(), total);
  EXPECT_EQ(Panel().first.rfind(u"Total distance: ", 0), 0u);

  // Memory running out: the old list stays, and the total too.
  app().run([] {
    PointListFree();
    DistanceToolAddPoint(POINT{0, 0});  // back to a fresh start
    DistanceToolAddPoint(POINT{50, 50});
    DistanceToolAddPoint(POINT{90, 50});
  });
  const double two = DistanceToolTotal();
  app().run([] {
    mapview_test::FailNextPointGrowth();
    DistanceToolAddPoint(POINT{90, 120});
  });
  // The panel said "Insufficient memory.", then the total as it was.
  std::u16string old;
  FormatDistance(&old, std::floor(two) * 0.001);
  EXPECT_EQ(Panel().first, u"Total distance: " + old);
  EXPECT_EQ(PointListCount(), 2);
  EXPECT_EQ(DistanceToolTotal(), two);
  // The next segment runs from the last point the list holds.
  geoPoint a{}, b{};
  app().run([&] {
    MapDeprojectPoint(MapViewGet(), ::devPoint{90, 50}, &a);
    MapDeprojectPoint(MapViewGet(), ::devPoint{90, 150}, &b);
    DistanceToolAddPoint(POINT{90, 150});
  });
  EXPECT_NEAR(DistanceToolTotal(), two + geodesy::GeoDistanceKm(&a, &b) * 1000, 1e-6);
}

TEST_F(Interact, ModesRefuseEachOther) {
  struct Case {
    const char* what;
    int first, second;
    int mode;
    UINT beep;
  };
  Start();
  Redraw();
  for (const Case& c : {Case{"Distance in Add Wpt", kCmdAddWaypoint, kCmdDistance, kModeAddWaypoint, MB_ICONEXCLAMATION},
                        Case{"Add Wpt in Distance", kCmdDistance, kCmdAddWaypoint, kModeDistance, MB_OK},
                        Case{"Distance in route creation", kCmdDirectRoute, kCmdDistance, kModeDirectRoute,
                             MB_ICONEXCLAMATION},
                        Case{"route creation in Distance", kCmdDistance, kCmdRoadRoute, kModeDistance,
                             MB_ICONEXCLAMATION}}) {
    SCOPED_TRACE(c.what);
    app().run([&] { MapCommand(c.first); });
    platform::sound::ClearLog();
    app().run([&] { MapCommand(c.second); });
    EXPECT_EQ(MapViewGet()->mode, c.mode);
    EXPECT_EQ(Beeps(c.beep), 1);
    app().run([] { MapViewEndModes(MapViewGet()); });
    EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  }
  // Leaving each mode says so; mode 0 empties the panel.
  struct Leave {
    int command;
    std::u16string text;
  };
  for (const Leave& l : {Leave{kCmdDistance, u"Distance mode off."}, Leave{kCmdAddWaypoint, u"Add Wpt mode off."},
                         Leave{kCmdRoadRoute, u"Route mode off."}, Leave{0, u""}}) {
    app().run([&] {
      if (l.command) MapCommand(l.command);
      MapViewEndModes(MapViewGet());
    });
    EXPECT_EQ(Panel().first, l.text);
  }
  // The other Tools commands reach their dialogs.
  app().run([] { MapCommand(kCmdFind); });
  auto find = app().topModal();
  ASSERT_TRUE(find && find->caption == u"Find");
  app().answer(IDOK, u"Find");
  app().run([] { MapCommand(kCmdTracking); });
  auto tracking = app().topModal();
  ASSERT_TRUE(tracking && tracking->caption == u"Select Track");
  app().answer(IDOK, u"Select Track");
}

TEST_F(Interact, ThePushpinMovesAndOpensTheWaypointDialog) {
  Start();
  Redraw();
  app().run([] { MapCommand(kCmdAddWaypoint); });
  EXPECT_EQ(MapViewGet()->mode, kModeAddWaypoint);
  EXPECT_EQ(Panel().first, u"Tap map to reposition Wpt");
  EXPECT_EQ(Panel().second, u"  or pushpin to accept.");
  RECT pin = MapViewRegion(kRegionPushpin);
  EXPECT_EQ(pin.left, 120 - 8);
  EXPECT_EQ(pin.bottom, 238 / 2);
  app().tap(70, Screen(150));
  pin = MapViewRegion(kRegionPushpin);
  EXPECT_EQ(pin.left, 62);
  EXPECT_EQ(pin.top, 134);
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_mapview_pushpin.png"));
  // The pushpin makes the waypoint at the point its foot stands on.
  app().tap(70, Screen(145));
  auto wpt = app().topModal();
  ASSERT_TRUE(wpt && wpt->caption == u"Wpt Info");
  app().answer(IDOK, u"Wpt Info");
  WaypointRecord made;
  geoPoint foot{};
  app().run([&] { MapDeprojectPoint(MapViewGet(), ::devPoint{70, 150}, &foot); });
  ASSERT_EQ(WaypointFileRead(u"\\My Documents\\Qarn.wpt", &made), 1);
  EXPECT_EQ(made.x, foot.x);
  EXPECT_EQ(made.y, foot.y);
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  EXPECT_EQ(Panel().first, u"Add Wpt mode off.");

  // With a fix the pushpin stands on the GPS position.
  GpsFixState state{.fixStatus = 2};
  const geoPoint centre = MapViewGet()->centre;
  ::devPoint at{};
  app().run([&] { MapProjectPoint(MapViewGet(), geoPoint{centre.x + 2000, centre.y + 3000}, &at); });
  GeoPointToDegrees(geoPoint{centre.x + 2000, centre.y + 3000}, &state.latitude, &state.longitude);
  g_gpsState = &state;
  app().run([] { MapCommand(kCmdAddWaypoint); });
  pin = MapViewRegion(kRegionPushpin);
  EXPECT_NEAR(pin.left + 8, at.x, 1);
  EXPECT_NEAR(pin.bottom, at.y, 1);
  g_gpsState = nullptr;
}

TEST_F(Interact, RouteModeTapsAddPointsForTheRouteCode) {
  Start();
  Redraw();
  app().run([] { MapCommand(kCmdRoadRoute); });
  EXPECT_EQ(Panel().first, u"Tap map to set start position.");
  app().tap(60, Screen(60));
  app().tap(160, Screen(120));
  EXPECT_EQ(g_routePointCount, 2);
  EXPECT_EQ(g_routeStopSelection, 2);
  EXPECT_EQ(g_routeStage, 2);
  EXPECT_EQ(Panel().first, u"Tap map to set stop or finish position.");
  EXPECT_EQ(Panel().second, u"Tap highway icon to calculate route.");
  const RECT calc = MapViewRegion(kRegionCalculate), undo = MapViewRegion(kRegionUndo);
  app().tap(undo.left + 4, Screen(undo.top + 4));
  EXPECT_EQ(g_routePointCount, 1);
  app().tap(calc.left + 4, Screen(calc.top + 4));
  auto dialog = app().topModal();
  ASSERT_TRUE(dialog && dialog->caption == u"Create Route");
  app().answer(IDOK);
  app().answer(IDCANCEL, u"Ending route mode.  No route created");
  EXPECT_EQ(app().topModal()->caption, u"Create Route");
  app().answer(IDOK);
  app().answer(IDOK, u"Ending route mode.  No route created");
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  app().run([] { MapCommand(kCmdRoadRoute); });
  app().tap(60, Screen(60));
  // A pen that leaves a pressed button does nothing but let it go: no
  // Create Route.
  advance();
  Drag(calc.left + 4, Screen(calc.top + 4), 120, Screen(120), 3);
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_EQ(g_routePointCount, 1);
}

TEST_F(Interact, GoingToAPositionBothWays) {
  Start();
  Redraw();
  const geoPoint town = MapViewGet()->centre;
  const auto p = mb::TownPoint(500, 400);
  const geoPoint there{p.x, p.y};
  std::int32_t ok = 0;
  app().run([&] { ok = MapGotoPoint(MapViewGet(), there, u"A label longer than thirty-two characters", 0); });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(MapViewGet()->centre.x, there.x);
  EXPECT_EQ(MapViewGet()->removeTempMark, 1);
  // The temporary mark is there until the next drawing takes it away.
  std::string label;
  const auto marks = [&] {
    return app().read<int>([&] {
      int n = 0;
      // The cursor's first step repeats the first mark.
      dataGetFirstMark(MapGetHandle());
      for (const Primitive* m = dataGetNextMark(MapGetHandle()); m; m = dataGetNextMark(MapGetHandle())) {
        if (m->word0 != kGotoMark) continue;
        ++n;
        const auto* r = static_cast<const PrimPointRecord*>(m->record);
        label = r && r->text ? reinterpret_cast<const char*>(r->text) : "";
      }
      return n;
    });
  };
  EXPECT_EQ(marks(), 1);
  EXPECT_EQ(label, std::string("A label longer than thirty-two characters").substr(0, 32));
  advance();
  Redraw();
  EXPECT_EQ(marks(), 0);
  EXPECT_EQ(MapViewGet()->removeTempMark, 0);

  // "GOTO_MARK" adds no mark.
  app().run([&] { ok = MapGotoPoint(MapViewGet(), town, u"GOTO_MARK", 0); });
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(marks(), 0);

  // Far from every map, not following: the old centre and level come back.
  app().run([&] {
    MapViewGet()->follow = 0;
    ok = MapGotoPoint(MapViewGet(), geoPoint{town.x + 0x01000000u, town.y}, u"Nowhere", 0);
  });
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(MapViewGet()->centre.x, town.x);
  geoPoint mapCentre{};
  mapGetCenter(MapGetHandle(), &mapCentre);
  EXPECT_EQ(mapCentre.x, town.x);
  EXPECT_EQ(marks(), 0);
}

TEST_F(Interact, FollowingTheGpsBySpeedAndPlace) {
  Start();
  Redraw();
  const geoPoint centre = MapViewGet()->centre;
  GpsFixState state{.heading = 90, .fixStatus = 3};
  GeoPointToDegrees(geoPoint{centre.x + 1500, centre.y + 1500}, &state.latitude, &state.longitude);
  g_gpsState = &state;
  struct Case {
    int speed;
    int every;
  };
  // Ticks that draw the marker, by speed.
  for (const Case& c : {Case{5, 3}, Case{20, 2}, Case{40, 1}}) {
    SCOPED_TRACE(c.speed);
    state.speed = c.speed;
    int drawn = 0;
    app().run([&] {
      while (mapview_test::FollowTick() % 6 != 0) MapFollowGps(MapViewGet());
      for (int i = 0; i < 6; ++i) {
        MapViewRestoreOverlayAreas(MapViewGet());
        MapFollowGps(MapViewGet());
        drawn += MapViewGet()->gpsMarkerShown;
      }
    });
    EXPECT_EQ(drawn, 6 / c.every);
  }
  // Outside the followed area nothing happens.
  struct Place {
    double lat, lon;
  };
  for (const Place& pl : {Place{80, -100}, Place{45, -40}}) {
    SCOPED_TRACE(pl.lat);
    GpsFixState far{.latitude = pl.lat, .longitude = pl.lon, .speed = 40, .fixStatus = 3};
    g_gpsState = &far;
    const int tick = mapview_test::FollowTick();
    app().run([] {
      MapViewRestoreOverlayAreas(MapViewGet());
      MapFollowGps(MapViewGet());
    });
    EXPECT_EQ(mapview_test::FollowTick(), tick);
    EXPECT_EQ(MapViewGet()->gpsMarkerShown, 0);
  }
  // ... but the panel says so once, with the receiver's own position; the
  // marker left at the last place followed goes; a fix inside the range
  // again lets the next excursion be told too.
  GpsFixState munich{.latitude = 48.137, .longitude = 11.575, .speed = 40, .fixStatus = 3};
  std::u16string where;
  app().run([&] {
    geoPoint g{};
    GpsGetPosition(&munich, &g);
    FormatPosition(g, &where, 12, SettingsGetFormat());
  });
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    g_gpsState = &state;
    app().run([] { MapFollowGps(MapViewGet()); });
    app().run([] { MapViewDrawGpsMarker(MapViewGet(), POINT{100, 100}); });
    ASSERT_EQ(MapViewGet()->gpsMarkerShown, 1);
    g_gpsState = &munich;
    panel::ForgetDrawn();
    app().run([] { MapFollowGps(MapViewGet()); });
    EXPECT_EQ(Panel().first, u"GPS position outside the area followed:");
    EXPECT_EQ(Panel().second, where);
    EXPECT_EQ(MapViewGet()->gpsMarkerShown, 0);
    panel::ForgetDrawn();
    app().run([] { MapFollowGps(MapViewGet()); });
    EXPECT_EQ(Panel().first, u"") << "told once";
  }
  g_gpsState = &state;
  // Off the screen: the bearing indicator while the view does not follow,
  // re-centring when it does.
  state.speed = 40;
  const geoPoint off{centre.x + 0x40000, centre.y};
  GeoPointToDegrees(off, &state.latitude, &state.longitude);
  app().run([] {
    MapViewGet()->follow = 0;
    MapFollowGps(MapViewGet());
  });
  EXPECT_EQ(MapViewGet()->bearingShown, 1);
  EXPECT_EQ(MapViewGet()->gpsMarkerShown, 0);
  app().run([] {
    MapViewGet()->follow = 1;
    MapFollowGps(MapViewGet());
  });
  ::devPoint now{};
  app().run([&] { MapProjectPoint(MapViewGet(), off, &now); });
  EXPECT_NEAR(now.x, 120, 2);
  // A slow fix away from the centre for four steps re-centres on it.
  state.speed = 0;
  // 50 pixels east of the centre.
  geoPoint drift{};
  app().run([&] { MapDeprojectPoint(MapViewGet(), ::devPoint{MapViewGet()->centreX + 50, MapViewGet()->centreY}, &drift); });
  GeoPointToDegrees(drift, &state.latitude, &state.longitude);
  int recentred = -1;
  app().run([&] {
    while (mapview_test::FollowTick() % 3 != 0) MapFollowGps(MapViewGet());
    for (int i = 0; i < 12 && recentred < 0; ++i) {
      MapFollowGps(MapViewGet());
      ::devPoint p{};
      MapProjectPoint(MapViewGet(), drift, &p);
      if (std::abs(p.x - MapViewGet()->centreX) <= 1) recentred = i;
    }
  });
  EXPECT_EQ(recentred, 9);  // the fourth follow step, on every third tick
  g_gpsState = nullptr;
}

TEST_F(Interact, AMarkerOverTheTargetButtonCentresOnTheGps) {
  Start();
  Redraw();
  const geoPoint centre = MapViewGet()->centre;
  const geoPoint at{centre.x + 20000, centre.y + 10000};
  GpsFixState state{.fixStatus = 3};
  GeoPointToDegrees(at, &state.latitude, &state.longitude);
  g_gpsState = &state;
  ::devPoint p{};
  app().run([&] { MapProjectPoint(MapViewGet(), at, &p); });
  struct Case {
    bool shown;
    bool centres;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.shown);
    const RECT button{p.x + 10, p.y + 10, p.x + 34, p.y + 34};
    app().run([&] {
      MapViewSetCenter(MapViewGet(), centre);
      MapViewSetTargetButton(&button);
      MapViewGet()->targetButtonShown = c.shown ? 1 : 0;
      MapViewDrawGpsMarker(MapViewGet(), POINT{p.x, p.y});
    });
    geoPoint gps{};
    DegreesToGeoPoint(state.latitude, state.longitude, &gps);
    EXPECT_EQ(MapViewGet()->centre.x == gps.x, c.centres);
  }
  g_gpsState = nullptr;
}

TEST_F(Interact, PenPositionsAreSignedHalves) {
  Start();
  Redraw();
  // A pen dragged off the left edge: x = -1, not 65535 or 199.
  app().run([] {
    MapViewPen(WM_LBUTTONDOWN, MAKELPARAM(20, 100));
    MapViewPen(WM_MOUSEMOVE, MAKELPARAM(static_cast<WORD>(-1), 100));
  });
  EXPECT_EQ(MapViewGet()->dragging, 1);
  const geoPoint before = MapViewGet()->centre;
  ::devPoint c{};
  app().run([&] {
    MapProjectPoint(MapViewGet(), before, &c);
    MapViewPen(WM_LBUTTONUP, MAKELPARAM(static_cast<WORD>(-1), 100));
  });
  ::devPoint moved{};
  app().run([&] { MapProjectPoint(MapViewGet(), before, &moved); });
  EXPECT_NEAR(moved.x - c.x, -21, 1);
}

}  // namespace
