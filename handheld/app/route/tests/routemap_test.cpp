// Routes built on the map, on the sample town through the headless driver:
// the route modes and their questions, the tapped points with their names
// and limit, route names and paths, direct and road routes with every
// outcome of the router, and the line marks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cstring>
#include <string>
#include <vector>

#include "coords/units.h"
#include "map/primitive.h"
#include "map/route.h"
#include "map/view.h"
#include "mapview/marks.h"
#include "platform/gdi.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/resource_ids.h"
#include "routemap_fixture.h"
#include "routes/createroute.h"
#include "routes/routemap.h"
#include "routes/tracking.h"
#include "settings/settings.h"

namespace {

using namespace routemap_test;
using view_test::Screen;

class RouteMap : public RouteMapTest {};

TEST_F(RouteMap, EnteringAndLeavingTheModes) {
  StartAt(14);
  app().run([] { MapCommand(kCmdRoadRoute); });
  EXPECT_EQ(MapViewGet()->mode, kModeRoadRoute);
  EXPECT_EQ(g_routeStage, 0);
  EXPECT_EQ(Panel().first, u"Tap map to set start position.");
  // The same mode again leaves it; another tool mode is refused.
  app().run([] { MapCommand(kCmdRoadRoute); });
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  EXPECT_EQ(Panel().first, u"Route mode off.");
  app().run([] { MapCommand(kCmdDirectRoute); });
  platform::sound::ClearLog();
  app().run([] { MapCommand(kCmdRoadRoute); });
  EXPECT_EQ(MapViewGet()->mode, kModeDirectRoute);
  EXPECT_EQ(Beeps(MB_ICONEXCLAMATION), 1);
  app().run([] { MapViewEndModes(MapViewGet()); });

  // Running tracking is ended only when the user agrees.
  for (const bool agree : {false, true}) {
    SCOPED_TRACE(agree);
    routes::Tracking().route = 1;
    routes::Tracking().location = 1;
    app().run([] { MapCommand(kCmdDirectRoute); });
    app().answer(agree ? IDOK : IDCANCEL, u"Creating a new route will end tracking. Continue?");
    EXPECT_EQ(MapViewGet()->mode, agree ? kModeDirectRoute : kModeNormal);
    EXPECT_EQ(routes::Tracking().route, agree ? 0 : 1);
    EXPECT_EQ(routes::Tracking().location, agree ? 0 : 1);
  }
  routes::TrackingReset();
  app().run([] { MapViewEndModes(MapViewGet()); });
}

TEST_F(RouteMap, MapsOfDifferentSourcesWarnBeforeARoadRoute) {
  StartAt(14);
  struct Case {
    const char* what;
    int button;
    bool check;
    int mode;
    int warnAfter;
  };
  for (const Case& c : {Case{"End Routing", IDC_ROUTEWARN_END, false, kModeNormal, 1},
                        Case{"Continue", IDC_ROUTEWARN_CONTINUE, false, kModeRoadRoute, 1},
                        Case{"Continue, not again", IDC_ROUTEWARN_CONTINUE, true, kModeRoadRoute, 0}}) {
    SCOPED_TRACE(c.what);
    app().run([] {
      qarnhh::SettingsSetWarnForRouting(1);
      MapViewGet()->differentlyNamed = 1;
      MapCommand(kCmdRoadRoute);
    });
    auto top = app().topModal();
    ASSERT_TRUE(top && top->caption == u"Create Route");
    HWND dialog = top->hwnd;
    EXPECT_EQ(app().text(GetDlgItem(dialog, IDC_ROUTEWARN_TEXT)),
              u"Routing on maps from different sources may result in an incorrect route.");
    EXPECT_EQ(app().text(GetDlgItem(dialog, IDC_ROUTEWARN_DONTSHOW)), u"Don't show this message again.");
    if (c.check) app().run([dialog] { CheckDlgButton(dialog, IDC_ROUTEWARN_DONTSHOW, BST_CHECKED); });
    app().answer(c.button);
    EXPECT_EQ(MapViewGet()->mode, c.mode);
    EXPECT_EQ(qarnhh::SettingsGetWarnForRouting(), c.warnAfter);
    app().run([] { if (MapViewGet()->mode) MapViewEndModes(MapViewGet()); });
  }
  // Not warned once the user said so; a direct route never is.
  app().run([] { MapCommand(kCmdRoadRoute); });
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_EQ(MapViewGet()->mode, kModeRoadRoute);
}

TEST_F(RouteMap, TappedPointsAreNamedAndLimited) {
  StartAt(14);
  app().run([] { MapCommand(kCmdRoadRoute); });
  TapTown(850, 700);  // on Main St between 8th Ave and Broadway
  TapTown(950, 550);  // inside a block: no feature
  ASSERT_EQ(g_routePointCount, 2);
  EXPECT_EQ(routes_test::RoutePointName(0), u"Main St");
  EXPECT_EQ(routes_test::RoutePointName(1), u"Point2");
  // The point lies where the pen was.
  const POINT p = At(850, 700);
  devPoint q{};
  app().run([&] { MapProjectPoint(MapViewGet(), g_routePoints[0].at, &q); });
  EXPECT_NEAR(q.x, p.x, 1);
  EXPECT_NEAR(q.y, p.y, 1);
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_route_mode.png"));

  // The 101st point is refused with its message; 100 stay.
  app().run([] {
    for (int i = 2; i < kMaxRoutePoints; ++i) RouteAddTappedPoint(POINT{100 + i % 20, 100 + i / 20});
  });
  ASSERT_EQ(g_routePointCount, kMaxRoutePoints);
  TapTown(950, 550);
  app().answer(IDOK, u"Maximum number of route segments.");
  EXPECT_EQ(g_routePointCount, kMaxRoutePoints);

  // No memory: the message in the panel, the points kept.
  app().run([] { RoutePointListRemoveLast(); });
  routes_test::FailNextRoutePointGrowth();
  std::int32_t added = 1;
  app().run([&] { added = RouteAddTappedPoint(POINT{120, 120}); });
  EXPECT_EQ(added, 0);
  EXPECT_EQ(Panel().first, u"Insufficient memory.");
  EXPECT_EQ(g_routePointCount, kMaxRoutePoints - 1);
}

TEST_F(RouteMap, PlacementChoosesWhereATapGoes) {
  StartAt(14);
  app().run([] { MapCommand(kCmdDirectRoute); });
  // Stage 0 places the start, before whatever is there.
  app().run([] {
    RouteAddTappedPoint(POINT{50, 50});
    g_routeStage = 0;
    RouteAddTappedPoint(POINT{60, 60});
    // Any other stage with the insertion counter set goes before the
    // finish and counts the insertion.
    g_routeStage = 1;
    g_routeStopSelection = 1;
    RouteAddTappedPoint(POINT{70, 70});
    // Without the counter, or in stage 2, taps are appended.
    g_routeStopSelection = -1;
    RouteAddTappedPoint(POINT{80, 80});
    g_routeStage = 2;
    g_routeStopSelection = 3;
    RouteAddTappedPoint(POINT{90, 90});
  });
  EXPECT_EQ(g_routeStopSelection, 3);
  std::vector<std::u16string> names;
  for (int i = 0; i < g_routePointCount; ++i) names.push_back(routes_test::RoutePointName(i));
  // Each is named by the index it went in at.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Point1", u"Point2", u"Point1", u"Point4", u"Point5"}));
  std::vector<int> xs;
  app().run([&] {
    for (int i = 0; i < g_routePointCount; ++i) {
      devPoint d{};
      MapProjectPoint(MapViewGet(), g_routePoints[i].at, &d);
      xs.push_back((d.x + 5) / 10 * 10);
    }
  });
  EXPECT_EQ(xs, (std::vector<int>{60, 70, 50, 80, 90}));

  // The undo: each removal, then a beep on the empty list; the last one
  // starts the placement again.
  platform::sound::ClearLog();
  for (int i = 0; i < 5; ++i) app().run([] { RoutePointListRemoveLast(); });
  EXPECT_EQ(g_routePointCount, 0);
  EXPECT_EQ(g_routeStage, 0);
  EXPECT_EQ(Beeps(MB_ICONASTERISK), 0);
  app().run([] { RoutePointListRemoveLast(); });
  EXPECT_EQ(Beeps(MB_ICONASTERISK), 1);
  // Without a route mode nothing is placed.
  app().run([] { MapViewEndModes(MapViewGet()); RoutePointsFree(); });
  std::int32_t added = 1;
  app().run([&] { added = RouteAddTappedPoint(POINT{50, 50}); });
  EXPECT_EQ(added, 0);
}

TEST_F(RouteMap, RouteNamesComeFromTheFeaturesAtThePoints) {
  StartAt(14);
  struct Case {
    const char* what;
    std::vector<geoPoint> points;
    std::u16string name;
  };
  const std::vector<Case> cases = {
      {"both ends", {Town(850, 700), Town(950, 550), Town(1050, 500)}, u"Main St-Elm St"},
      {"start only", {Town(850, 700), Town(950, 550)}, u"Main St-Finish"},
      {"finish only", {Town(950, 550), Town(1050, 500)}, u"Start-Elm St"},
      {"an inner point", {Town(950, 550), Town(850, 550), Town(1000, 550), Town(750, 650)}, u"Through-10th Ave"},
      {"nothing anywhere", {Town(950, 550), Town(750, 650)}, u"Route01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    char16_t name[kRouteFileNameChars] = {};
    std::int32_t ok = 0;
    app().run([&] { ok = RouteMakeName(name, c.points.data(), static_cast<std::int32_t>(c.points.size())); });
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(std::u16string(name), c.name);
  }
  // One point, or no view, makes no name.
  char16_t name[kRouteFileNameChars] = {};
  const geoPoint one = Town(850, 700);
  std::int32_t ok = 1;
  app().run([&] { ok = RouteMakeName(name, &one, 1); });
  EXPECT_EQ(ok, 0);
}

// A line mark of the town's map with a long name, so that the start name is
// cut to 14 characters and a name's file-name characters are replaced.
TEST_F(RouteMap, LongAndOddFeatureNamesAreCutAndMadeFileNames) {
  StartAt(14);
  app().run([] {
    // A waypoint mark names what lies under it like a feature.
    MapAddWaypointMark(Town(700, 450), u"Harbor Falls Community Centre", 77, 1);
    MapAddWaypointMark(Town(600, 450), u"A/B: \"C\"", 78, 1);
  });
  const geoPoint points[2] = {Town(700, 450), Town(600, 450)};
  char16_t name[kRouteFileNameChars] = {};
  app().run([&] { RouteMakeName(name, points, 2); });
  EXPECT_EQ(std::u16string(name), u"Harbor Falls C-A_B_ _C_");
}

struct Made {
  std::int32_t result = 0;
};

TEST_F(RouteMap, DirectRoutesFromTwoTapsAndTheirNumberedNames) {
  StartAt(14);
  const int before = RouteCount();
  // Two taps away from any feature: "Route01", then "Route011".
  for (const std::u16string expected : {u"Route01", u"Route011"}) {
    SCOPED_TRACE(std::string(expected.begin(), expected.end()));
    // The first route's line would name the second's points after it.
    app().run([] {
      MapDeleteRouteLine();
      mapSetDirty(MapGetHandle(), 1);
    });
    advance();
    Redraw();
    app().run([] { MapCommand(kCmdDirectRoute); });
    TapTown(950, 550);
    TapTown(750, 650);
    const RECT calc = MapViewRegion(kRegionCalculate);
    app().tap(calc.left + 4, Screen(calc.top + 4));
    auto top = app().topModal();
    ASSERT_TRUE(top && top->caption == u"Create Route");
    HWND dialog = top->hwnd;
    EXPECT_FALSE(app().visible(GetDlgItem(dialog, IDC_CREATEROUTE_METHOD)));
    app().command(dialog, IDC_CREATEROUTE_CALCULATE);
    app().answer(IDOK, u"Route created: " + expected);
    EXPECT_FALSE(app().topModal().has_value());
    EXPECT_EQ(NewestRoute(), expected + u".rte");
    EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  }
  EXPECT_EQ(RouteCount(), before + 2);
  // Two points give three shape points: the finish twice, with one item.
  const std::u16string path = u"\\My Documents\\Route011.rte";
  UInt16 items = 0, shape = 0;
  EXPECT_TRUE(RouteDbGetItemCount(path.c_str(), &items));
  EXPECT_TRUE(RouteDbGetShapeCount(path.c_str(), &shape));
  EXPECT_EQ(items, 1);
  EXPECT_EQ(shape, 3);
  geoPoint item{}, last{};
  EXPECT_TRUE(RouteDbGetItemPoint(path.c_str(), 0, &item, nullptr));
  EXPECT_TRUE(RouteDbGetShapePoint(path.c_str(), 2, &last));
  EXPECT_EQ(item.x, last.x);
  EXPECT_EQ(item.y, last.y);
  // The newest route is now the active one, shown as the route line.
  EXPECT_EQ(std::u16string(qarnhh::SettingsGetActiveItin()), path);
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_route_line.png"));
  int lines = 0;
  app().run([&] {
    for (const Primitive* p = dataGetFirstMark(MapGetHandle()); p; p = dataGetNextMark(MapGetHandle()))
      if (p->word0 == kRouteLineMark) ++lines;
  });
  EXPECT_GE(lines, 1);
}

TEST_F(RouteMap, DirectRouteWithTooFewOrTooManyPoints) {
  StartAt(14);
  // No point at all leaves the route mode at once; one asks.
  app().run([] {
    MapCommand(kCmdDirectRoute);
    PointListFree();
    RouteCreateDirect(MapViewMainWindow());
  });
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  for (const int button : {IDC_ROUTEWARN_CONTINUE, IDC_ROUTEWARN_END}) {
    app().run([] {
      MapCommand(kCmdDirectRoute);
      const geoPoint one = Town(950, 550);
      PointListSet(&one, 1);
      RouteCreateDirect(MapViewMainWindow());
    });
    auto top = app().topModal();
    ASSERT_TRUE(top && top->caption == u"Create Route");
    EXPECT_EQ(app().text(GetDlgItem(top->hwnd, IDC_ROUTEWARN_TEXT)),
              u"At least two points are needed  to create a route.");
    app().answer(button);
    EXPECT_EQ(MapViewGet()->mode, button == IDC_ROUTEWARN_END ? kModeNormal : kModeDirectRoute);
    app().run([] { if (MapViewGet()->mode) MapViewEndModes(MapViewGet()); });
  }
  // More points than one route record holds: refused, no file.
  const int before = RouteCount();
  std::vector<geoPoint> many(1000, Town(950, 550));
  for (std::size_t i = 0; i < many.size(); ++i) many[i].x += static_cast<std::uint32_t>(i);
  app().run([&] { RouteCreate(MapViewMainWindow(), 1000, many.data(), kRouteDirect); });
  app().answer(IDOK, u"Error creating route file.");
  EXPECT_EQ(RouteCount(), before);
  EXPECT_FALSE(std::filesystem::exists(root_.Linux(u"\\My Documents\\Route01.rte")));
}

// Records what the road router was given and answers a chosen code.
struct RouterCall {
  UInt16 sources = 0;
  std::vector<geoPoint> points;
  std::string path, start, finish;
  UInt32 preference = 99;
  bool percent = false, leg = false;
};
RouterCall g_call;
UInt16 g_answer = 0;
bool g_createFirst = false;

UInt16 FakeRouter(UInt16 sourceCount, const DataSourceDBRef*, UInt16 pointCount, const geoPoint* points,
                  const Char* dbName, const Char* startName, const Char* endName, UInt32 preference, UInt8 (*)(),
                  void (*progress)(UInt8), void (*)(), void (*leg)(UInt16)) {
  g_call.sources = sourceCount;
  g_call.points.assign(points, points + pointCount);
  g_call.path = dbName;
  g_call.start = startName;
  g_call.finish = endName;
  g_call.preference = preference;
  g_call.percent = progress != nullptr;
  g_call.leg = leg != nullptr;
  // As the router does when it fails late: the database is there, written.
  if (g_createFirst && DmCreateDatabase(0, dbName, 0x5161726E, 0x52746553, 0) == 0) {
    const std::string full = dbName;
    DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, full.substr(full.rfind('\\') + 1).c_str()), dmModeReadWrite);
    UInt16 at = 0;
    if (db) DmNewRecord(db, &at, 8);
    if (db) DmCloseDatabase(db);
  }
  return g_answer;
}

TEST_F(RouteMap, RoadRouteOutcomesAndTheirMessages) {
  StartAt(14);
  routes_test::SetRouter(&FakeRouter);
  struct Case {
    const char* what;
    UInt16 code;
    std::u16string message;
  };
  const std::vector<Case> cases = {
      {"no path", 0x8502,
       u"No route could be calculated. Continuous \t\t\t\t        map coverage at zoom level 12-0 is required for "
       u"street routing."},
      {"outside the network", 0x8503,
       u"No route could be calculated. Continuous \t\t\t\t        map coverage at zoom level 12-0 is required for "
       u"street routing."},
      {"cancelled", 0x8501, u"Routing was canceled."},
      {"anything else", 0x8500, u"An internal error occurred during route calculation (err=0x8500)."},
      {"the database layer", 537, u"An internal error occurred during route calculation (err=0x219)."},
  };
  const geoPoint points[2] = {Town(850, 700), Town(950, 550)};
  const int before = RouteCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_answer = c.code;
    g_createFirst = true;
    std::int32_t made = 1;
    app().run([&] { made = RouteCreate(MapViewMainWindow(), 2, points, kRouteQuickest); });
    auto top = app().topModal();
    ASSERT_TRUE(top && top->messageBox);
    EXPECT_EQ(top->text, c.message);
    EXPECT_EQ(top->caption, u"Create Route");
    app().answer(IDOK);
    EXPECT_FALSE(app().topModal().has_value()) << "one message only";
    EXPECT_EQ(made, 0);
    // The database the failed call made is gone again.
    EXPECT_FALSE(std::filesystem::exists(root_.Linux(u"\\My Documents\\Main St-Finish.rte")));
  }
  EXPECT_EQ(RouteCount(), before);
  // What the router was given: every map, the path, the ends' names (a
  // blank without a feature), the preference, one leg's percentage.
  EXPECT_EQ(g_call.sources, 2);
  EXPECT_EQ(g_call.path, "\\My Documents\\Main St-Finish.rte");
  EXPECT_EQ(g_call.start, "Main St");
  EXPECT_EQ(g_call.finish, " ");
  EXPECT_EQ(g_call.preference, 2u);
  EXPECT_TRUE(g_call.percent);
  EXPECT_FALSE(g_call.leg);
  const geoPoint three[3] = {Town(950, 550), Town(850, 700), Town(1050, 500)};
  app().run([&] { RouteCreate(MapViewMainWindow(), 3, three, kRouteShortest); });
  app().answer(IDOK);
  EXPECT_EQ(g_call.preference, 0u);
  EXPECT_EQ(g_call.start, " ");
  EXPECT_EQ(g_call.finish, "Elm St");
  EXPECT_FALSE(g_call.percent);
  EXPECT_TRUE(g_call.leg);
  // Another kind routes nothing.
  std::int32_t made = 1;
  g_call = RouterCall{};
  app().run([&] { made = RouteCreateRoad(MapViewMainWindow(), three, 3, 5); });
  EXPECT_EQ(made, 0);
  EXPECT_TRUE(g_call.path.empty());
  routes_test::SetRouter(nullptr);
  g_createFirst = false;
}

TEST_F(RouteMap, AFailedRouteNeverRemovesAnotherFoldersRoute) {
  StartAt(14);
  routes_test::SetRouter(&FakeRouter);
  // A route of that name known from another folder.
  DmSuppSetActivePath(u"\\Storage Card\\Maps");
  ASSERT_EQ(DmCreateDatabase(0, "Main St-Finish.rte", 0x5161726E, 0x52746553, 0), 0);
  DmOpenRef db = DmOpenDatabase(0, DmFindDatabase(0, "Main St-Finish.rte"), dmModeReadWrite);
  ASSERT_NE(db, nullptr);
  UInt16 at = 0;
  DmNewRecord(db, &at, 8);
  DmCloseDatabase(db);
  DmSuppSetActivePath(u"\\My Documents");
  g_answer = 0x8502;
  g_createFirst = false;
  const geoPoint points[2] = {Town(850, 700), Town(950, 550)};
  app().run([&] { RouteCreate(MapViewMainWindow(), 2, points, kRouteQuickest); });
  app().answer(IDOK, u"No route could be calculated.");
  EXPECT_TRUE(std::filesystem::exists(root_.Linux(u"\\Storage Card\\Maps\\Main St-Finish.rte")));
  routes_test::SetRouter(nullptr);
}

TEST_F(RouteMap, RoadRoutesOnTheTown) {
  StartAt(14);
  const int before = RouteCount();
  struct Case {
    int kind;
    std::u16string name;
  };
  for (const Case& c : {Case{kRouteQuickest, u"Main St-Elm St"}, Case{kRouteShortest, u"Main St-Elm St1"}}) {
    const geoPoint points[3] = {Town(850, 700), Town(1050, 600), Town(1050, 500)};
    std::int32_t made = 0;
    app().run([&] { made = RouteCreate(MapViewMainWindow(), 3, points, c.kind); });
    app().answer(IDOK, u"Route created: " + c.name);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(NewestRoute(), c.name + u".rte");
    UInt16 items = 0;
    const std::u16string path = u"\\My Documents\\" + c.name + u".rte";
    EXPECT_TRUE(RouteDbGetItemCount(path.c_str(), &items));
    EXPECT_GT(items, 1);
  }
  EXPECT_EQ(RouteCount(), before + 2);
  // A stop off the town's roads: the router's "no route" and its message.
  const geoPoint far[2] = {Town(850, 700), Town(850, 700 + 40000)};
  app().run([&] { RouteCreate(MapViewMainWindow(), 2, far, kRouteQuickest); });
  auto top = app().topModal();
  ASSERT_TRUE(top && top->messageBox);
  EXPECT_NE(top->text.find(u"No route could be calculated."), std::u16string::npos);
  app().answer(IDOK);
  EXPECT_EQ(RouteCount(), before + 2);
}

TEST_F(RouteMap, LineMarksKeepTheirOwnPoints) {
  StartAt(14);
  // The town's route, shown twice: the second replaces the first's points
  // while the map still draws them.
  for (int i = 0; i < 2; ++i) {
    app().run([] { RouteShowFromPackage(u"\\My Documents\\Town.rte"); });
    advance();
    Redraw();
  }
  // A route that cannot be read says so in the panel, and the line still
  // shown keeps the points it draws from.
  app().run([] {
    RouteShowFromPackage(u"\\My Documents\\Nothing.rte");
    mapSetDirty(MapGetHandle(), 1);
  });
  EXPECT_EQ(Panel().first, u"Error displaying route:");
  EXPECT_EQ(Panel().second, u"\\My Documents\\Nothing.rte");
  advance();
  Redraw();
  // A track, then another log read into the reader: the mark keeps its own
  // copy of the first log's points.
  const auto writeLog = [&](const char16_t* name, double dx) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 10; ++i) {
      qarnhh::GpsLogRecord r{};
      double lat = 0, lon = 0;
      qarnhh::GeoPointToDegrees(Town(600 + dx + 40 * i, 400 + 30 * i), &lat, &lon);
      r.latitude = lat;
      r.longitude = lon;
      std::uint8_t out[qarnhh::kGpsLogRecordSize];
      qarnhh::GpsLogRecordEncode(r, out);
      bytes.insert(bytes.end(), out, out + sizeof out);
    }
    std::FILE* f = std::fopen(root_.Linux(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  };
  writeLog(u"\\My Documents\\A.gpl", 0);
  writeLog(u"\\My Documents\\B.gpl", 100);
  app().run([] {
    TrackShowFromFile(u"\\My Documents\\A.gpl");
    qarnhh::GpsLogEnsureLoaded(u"\\My Documents\\B.gpl");
    qarnhh::GpsLogReaderClear();
  });
  advance();
  Redraw();
  int track = 0;
  app().run([&] {
    for (const Primitive* p = dataGetFirstMark(MapGetHandle()); p; p = dataGetNextMark(MapGetHandle()))
      if (p->word0 == kTrackLineMark) ++track;
  });
  EXPECT_GE(track, 1);
}

TEST_F(RouteMap, ZoomLevelScalesAndTheCrossHair) {
  StartAt(14);
  struct Case {
    int level;
    std::int32_t denominator;
  };
  double height = 0, inches = 0;
  MapViewScreenFigures(&height, &inches);
  ASSERT_GT(height, 0);
  ASSERT_GT(inches, 0);
  for (const Case& c : {Case{2, 25600000}, Case{3, 12800000}, Case{10, 100000}, Case{11, 50000}, Case{12, 24000},
                        Case{13, 12000}, Case{14, 6000}}) {
    SCOPED_TRACE(c.level);
    std::int32_t d = 0;
    double f = 0;
    EXPECT_EQ(MapZoomLevelScale(c.level, &d, &f), 1);
    EXPECT_EQ(d, c.denominator);
    EXPECT_DOUBLE_EQ(f, (20020.0 / (1 << c.level)) * (height / 512.0) * 0.6213727366498067 * 63360.0 / inches /
                            c.denominator);
  }
  for (const int level : {1, 15, -3}) {
    std::int32_t d = 7;
    double f = 7;
    EXPECT_EQ(MapZoomLevelScale(level, &d, &f), 0);
    EXPECT_EQ(d, 7);
    EXPECT_EQ(f, 7);
  }
  // The cross-hair: dashed light grey through the rectangle's middles,
  // the map left showing between the dashes.
  const RECT mark{60, 60, 180, 160};
  app().run([&] { DrawCrossHair(MapViewMainWindow(), mark); });
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_crosshair.png"));
  int grey = 0, other = 0;
  app().run([&] {
    HDC dc = GetDC(MapViewMainWindow());
    for (int x = mark.left; x < mark.right; ++x) {
      const COLORREF c = GetPixel(dc, x, 110);
      if (c == RGB(0xC8, 0xC8, 0xC8) || c == RGB(0xC8, 0xCC, 0xC8) || c == RGB(0xCE, 0xCB, 0xCE))
        ++grey;
      else
        ++other;
    }
    ReleaseDC(MapViewMainWindow(), dc);
  });
  EXPECT_GT(grey, 40);
  EXPECT_GT(other, 20);
}

}  // namespace

namespace {

TEST_F(RouteMap, ModeButtonsAndTheRubberBand) {
  StartAt(14);
  const RECT calc = MapViewRegion(kRegionCalculate), undo = MapViewRegion(kRegionUndo);
  const auto pixel = [&](int x, int y) {
    return app().read<COLORREF>([=] {
      HDC dc = GetDC(MapViewMainWindow());
      const COLORREF c = GetPixel(dc, x, y);
      ReleaseDC(MapViewMainWindow(), dc);
      return c;
    });
  };
  // The buttons' frames: black in the route modes, grey outside them.
  struct Case {
    int mode;
    bool black;
  };
  for (const Case& c : {Case{kModeDirectRoute, true}, Case{kModeRoadRoute, true}, Case{kModeNormal, false}}) {
    SCOPED_TRACE(c.mode);
    app().run([&] { RouteDrawModeButtons(MapViewMainWindow(), c.mode); });
    for (const RECT& r : {calc, undo}) EXPECT_EQ(pixel(r.left, r.top) == RGB(0, 0, 0), c.black);
  }
  // The rubber band runs through the tapped-point list while its flag is set.
  const POINT a = At(950, 550), b = At(750, 650);
  const POINT mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
  for (const std::uint8_t flag : {0, 1}) {
    SCOPED_TRACE(static_cast<int>(flag));
    Redraw();
    app().run([&] {
      const geoPoint points[2] = {Town(950, 550), Town(750, 650)};
      PointListSet(points, 2);
      g_rubberBand = flag;
      DrawRubberBand(MapViewMainWindow());
      g_rubberBand = 0;
    });
    bool black = false;
    for (int dy = -1; dy <= 1; ++dy) black = black || pixel(mid.x, mid.y + dy) == RGB(0, 0, 0);
    EXPECT_EQ(black, flag == 1);
  }
}

}  // namespace
