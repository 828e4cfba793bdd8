// What the view draws over the map and what a tap picks, on the sample town
// through the headless driver: pick texts over streets, marks and empty
// map; the route or track under a point; the guidance line; and pictures
// of every overlay (written to /tmp, the kept references under tests/data).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "coords/text.h"
#include "coords/units.h"
#include "map/primitive.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "mapview/marks.h"
#include "names.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "route/geodesy.h"
#include "routes/guidance.h"
#include "routes/routemap.h"
#include "settings/settings.h"
#include "testing/image.h"
#include "testing/sampletown.h"
#include "view_test_util.h"
#include "waypoint/waypoint.h"

namespace {

using namespace qarnhh;
using view_test::Number;
using view_test::Screen;
namespace mb = mapbuilder;

class Overlay : public view_test::ViewTest {
 protected:
  // Centres the view near a town point (a little off, so that the point
  // is no screen centre) and answers the client point where it lies.
  POINT At(double x, double y) {
    const auto t = mb::TownPoint(x, y);
    const auto near = mb::TownPoint(x + 20, y + 15);
    ::devPoint p{};
    advance();
    app().run([&] {
      MapGotoPoint(MapViewGet(), geoPoint{near.x, near.y}, nullptr, 0);
      MapViewRedraw(MapViewGet());
      MapProjectPoint(MapViewGet(), geoPoint{t.x, t.y}, &p);
    });
    return POINT{p.x, p.y};
  }
  void Pick(POINT p) {
    app().run([p] { MapViewPickInfo(MapViewGet(), p); });
  }
  // A picture of the screen; a kept one is compared with its reference.
  void Shot(const char* name, bool keep = false) {
    const std::string actual = std::string("/tmp/qarnhh_mapview_") + name + ".png";
    ASSERT_TRUE(app().screenshot(actual));
    if (keep) {
      EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(MAPVIEW_TEST_DATA "/") + name + ".png"), "");
    }
  }
};

TEST_F(Overlay, PickTextsOverStreetsMarksAndEmptyMap) {
  Start();
  Redraw();
  struct Case {
    const char* what;
    double x, y;
    std::u16string first, second;
  };
  // 1st Ave runs along x = 100; its runs meet at the tile edge near y = 478
  // (numbers 1-499 and 400-999), and Oak St crosses it at y = 200.
  for (const Case& c : {Case{"two runs of one street", 100, 478, u"1st Ave, 1-999", u"Harbor Falls, WA 98101"},
                        Case{"a crossing", 100, 200, u"Oak St, 1-499; 1st Ave, 1-499", u"Harbor Falls, WA 98101"},
                        Case{"one run", 100, 330, u"1st Ave, 1-499", u"Harbor Falls, WA 98101"}}) {
    SCOPED_TRACE(c.what);
    Pick(At(c.x, c.y));
    EXPECT_EQ(Panel().first, c.first);
    EXPECT_EQ(Panel().second, c.second);
  }
  // The park: something picked, but nothing with a name; the position shows
  // under an empty title.
  const POINT park = At(450, 350);
  Pick(park);
  EXPECT_EQ(Panel().first, u"");
  std::u16string position;
  app().run([&] {
    geoPoint g{};
    MapDeprojectPoint(MapViewGet(), ::devPoint{park.x, park.y}, &g);
    FormatPosition(g, &position, 12, SettingsGetFormat());
  });
  EXPECT_EQ(Panel().second, position);
  // A waypoint mark with a note, and the route line of the active route.
  SettingsSetActiveItin(u"\\My Documents\\Walk.rte");
  root_.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Mill", 7, geoPoint{}, u"the old mill");
  const auto a = mb::TownPoint(150, 260), b = mb::TownPoint(350, 260), w = mb::TownPoint(250, 330);
  static geoPoint line[2];
  line[0] = geoPoint{a.x, a.y};
  line[1] = geoPoint{b.x, b.y};
  app().run([&] {
    dataAddMark(MapGetHandle(), geoPoint{w.x, w.y}, u"Mill", 7, 1);
    dataAddLineMark(MapGetHandle(), line, 2, kRouteLineMark, 3);
    mapSetDirty(MapGetHandle(), 1);
  });
  advance();
  Redraw();
  Pick(At(250, 330));
  EXPECT_EQ(Panel().first, u"Mill");
  EXPECT_EQ(Panel().second, u"Close to: the old mill");
  Pick(At(250, 260));
  EXPECT_EQ(Panel().first, u"Route: Walk");
  // Where nothing lies, at the view's level, and the same tap through the
  // pen in normal mode.
  const POINT empty = At(-2000, 300);
  Pick(empty);
  EXPECT_EQ(Panel().first, u"No information. At zoom 13.");
  panel::ForgetDrawn();
  app().tap(empty.x, Screen(empty.y));
  EXPECT_EQ(Panel().first, u"No information. At zoom 13.");
  app().run([] { MapDeleteMarkById(7); });
}

TEST(PickNames, MergesRangesAndLeavesOutWhatWouldNotFit) {
  using mapview_detail::PickNames;
  struct Entry {
    std::u16string name;
    Int32 low, high;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    std::u16string text;
  };
  const std::u16string a200(200, u'a'), b40(40, u'b'), c60(60, u'c');
  for (const Case& c : {
           Case{"two runs", {{u"Oak St", 100, 198}, {u"Oak St", 200, 298}}, u"Oak St, 100-298"},
           Case{"widest positive", {{u"Oak St", 300, 398}, {u"Oak St", 100, 198}, {u"Oak St", 200, 250}},
                u"Oak St, 100-398"},
           Case{"one number", {{u"Elm St", 7, 7}}, u"Elm St, 7"},
           Case{"same name, no range", {{u"Mill", -1, -1}, {u"Mill", -1, -1}}, u"Mill"},
           Case{"a range after none", {{u"Oak St", -1, -1}, {u"Oak St", 5, 9}}, u"Oak St, 5-9"},
           Case{"others between", {{u"Oak St", 1, 9}, {u"Elm St", -1, -1}, {u"Oak St", 11, 19}},
                u"Oak St, 1-9; Elm St; Oak St, 11-19"},
           Case{"a name that would not fit", {{a200, -1, -1}, {c60, -1, -1}, {b40, -1, -1}}, a200 + u"; " + b40},
           Case{"a merged range that would not fit",
                {{a200 + std::u16string(47, u'x'), 1, 9}, {a200 + std::u16string(47, u'x'), 1, 1000000}},
                a200 + std::u16string(47, u'x') + u", 1-9"},
       }) {
    SCOPED_TRACE(c.what);
    PickNames names;
    for (const Entry& e : c.entries) names.Add(e.name, e.low, e.high);
    EXPECT_EQ(names.text(), c.text);
    EXPECT_LE(names.text().size(), mapview_detail::kNamesMax);
  }
}

TEST_F(Overlay, TheRouteOrTrackUnderAPoint) {
  Start();
  const auto a = mb::TownPoint(150, 260), b = mb::TownPoint(350, 260);
  static geoPoint line[2];
  line[0] = geoPoint{a.x, a.y};
  line[1] = geoPoint{b.x, b.y};
  struct Case {
    const char* what;
    std::uint32_t id;
    const char16_t* active;
    std::int32_t longForm;
    std::int32_t length;
    std::int32_t answer;
    std::u16string text;
  };
  const std::u16string longName = u"\\My Documents\\" + std::u16string(40, u'x') + u".gpl";
  for (const Case& c :
       {Case{"route, long", kRouteLineMark, u"\\My Documents\\Walk.rte", 1, 64, 1, u"Route: Walk"},
        Case{"route, short", kRouteLineMark, u"\\My Documents\\Walk.rte", 0, 64, 1, u"(Route)"},
        Case{"track, long, cut to 32", kTrackLineMark, longName.c_str(), 1, 5, 1,
             (u"Track: " + std::u16string(40, u'x')).substr(0, 31)},
        Case{"no active route", kRouteLineMark, u"", 1, 64, 0, u""},
        Case{"a street", 0, u"", 1, 64, 1, u"Oak St"}}) {
    SCOPED_TRACE(c.what);
    SettingsSetActiveItin(c.id == kRouteLineMark ? c.active : u"");
    SettingsSetActiveTrack(c.id == kTrackLineMark ? c.active : u"");
    app().run([&] {
      MapDeleteRouteLine();
      MapDeleteTrackLine();
      if (c.id) dataAddLineMark(MapGetHandle(), line, 2, c.id, 3);
      MapViewRedraw(MapViewGet());
    });
    advance();
    // Oak St lies at y = 200; the line along y = 260.
    const POINT p = c.id ? At(250, 260) : At(250, 200);
    char16_t text[300];
    std::int32_t answer = -1;
    app().run([&] { answer = MapPickRouteTrack(MapViewGet(), text, p, c.length, c.longForm); });
    EXPECT_EQ(answer, c.answer);
    if (c.answer) {
      EXPECT_EQ(std::u16string(text).substr(0, c.text.size()), c.text);
    }
    if (c.answer && c.id) {
      EXPECT_EQ(std::u16string(text), c.text);
    }
  }
  // A waypoint added on the route takes its name as the note.
  SettingsSetActiveItin(u"\\My Documents\\Walk.rte");
  app().run([&] {
    dataAddLineMark(MapGetHandle(), line, 2, kRouteLineMark, 3);
    MapViewRedraw(MapViewGet());
  });
  const auto on = mb::TownPoint(250, 260);
  app().run([&] { WaypointAddAtPoint(geoPoint{on.x, on.y}, u"Stop"); });
  WaypointRecord made;
  ASSERT_EQ(WaypointFileRead(u"\\My Documents\\Qarn.wpt", &made), 1);
  EXPECT_EQ(std::u16string(made.name), u"Stop");
  EXPECT_EQ(std::u16string(made.closeTo), u"Route");
  EXPECT_EQ(made.x, on.x);
  EXPECT_EQ(made.y, on.y);
  app().run([] { MapDeleteRouteLine(); });
}

TEST_F(Overlay, GuidanceLineTowardsATarget) {
  Start();
  Redraw();
  const geoPoint centre = MapViewGet()->centre;
  const geoPoint target{centre.x + 20000, centre.y - 10000};
  platform::sound::ClearLog();
  app().run([&] {
    MapView* v = MapViewGet();
    v->target = target;
    v->endTargetSet = 1;
    NavUpdateStatusLine(v);
  });
  const double km = geodesy::GeoDistanceKm(&centre, &target);
  const int course = static_cast<int>(geodesy::GeoBearing(&centre, &target, 1));
  std::u16string word, distance;
  CompassText(course, &word);
  FormatDistance(&distance, km);
  EXPECT_EQ(Panel().first, u"Dir: " + word + u" (" + Number(course) + u"\u00B0), " + distance);
  EXPECT_EQ(Panel().second, u"from map center to end point");
  EXPECT_EQ(MapViewGet()->arrowShown, 1);
  // Without a fix the compass prompt stays silent; its own tests cover what it says.
  EXPECT_TRUE(platform::sound::Log().empty());
  // Straight north: course 0's blank word shows as "N"; next-segment guidance
  // along a direct route (with none loaded the target stays where it is).
  app().run([&] {
    MapView* v = MapViewGet();
    g_guidanceKind = 0;
    v->endTargetSet = 0;
    v->nextTargetSet = 1;
    v->target = geoPoint{centre.x, centre.y - 20000};
    NavUpdateStatusLine(v);
  });
  EXPECT_EQ(Panel().first.substr(0, 12), u"Dir: N (0\u00B0),");
  EXPECT_EQ(Panel().second, u"from map center to next segment");
  // At the target.
  app().run([&] {
    MapView* v = MapViewGet();
    v->nextTargetSet = 0;
    v->endTargetSet = 1;
    v->target = centre;
    NavUpdateStatusLine(v);
  });
  EXPECT_EQ(Panel().first, u"At destination");
}

// The target arrow at the display's edge towards the target; once drawn,
// a target inside its rectangle changes nothing, and invalidating the
// rectangle empties it.
TEST_F(Overlay, TargetArrowTowardsTheTargetAndItsMarkedRectangle) {
  Start();
  Redraw();
  MapView* v = MapViewGet();
  const geoPoint centre = v->centre;
  const geoPoint east{centre.x + 400000, centre.y};
  app().run([&] { MapShowTargetArrow(east, 1); });
  EXPECT_EQ(v->arrowShown, 1);
  EXPECT_NEAR(v->targetBearing, geodesy::GeoBearing(&centre, &east, 1), 1e-9);
  EXPECT_NEAR(v->targetBearing, 90, 1);
  const RECT drawn = v->markRect;
  EXPECT_EQ(drawn.right - drawn.left, 24);
  EXPECT_EQ(drawn.bottom - drawn.top, 24);
  EXPECT_GT(drawn.left, v->centreX);  // at the right-hand edge
  const POINT mid{(drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2};
  EXPECT_EQ(app().read<COLORREF>([&] { return GetPixel(v->dc, mid.x, mid.y - 9); }), RGB(0, 0, 0));
  Shot("target_arrow");

  // A target under the marked rectangle: nothing at all, not even the flag.
  ::devPoint at{mid.x, mid.y};
  geoPoint inside{};
  app().run([&] {
    MapDeprojectPoint(v, at, &inside);
    v->arrowShown = 0;
    v->targetBearing = 12.5;
    MapShowTargetArrow(inside, 1);
  });
  EXPECT_EQ(v->arrowShown, 0);
  EXPECT_EQ(v->targetBearing, 12.5);
  // Without recomputing, the kept bearing (whole degrees) is drawn.
  app().run([&] { MapShowTargetArrow(inside, 0); });
  EXPECT_EQ(v->arrowShown, 1);
  EXPECT_LT(v->markRect.top, drawn.top);  // 12 degrees: near the top edge

  app().run([] { MapInvalidateMarkRect(); });
  EXPECT_EQ(v->arrowShown, 0);
  EXPECT_EQ(v->markRect.right - v->markRect.left, 0);
  // An empty rectangle holds no target.
  app().run([&] { MapShowTargetArrow(inside, 1); });
  EXPECT_EQ(v->arrowShown, 1);
}

TEST_F(Overlay, ScaleBarInFeetAndMiles) {
  SettingsSetOrientation(1);
  Start();
  struct Case {
    int level;
    const char* picture;
  };
  for (const Case& c : {Case{13, "scale_feet"}, Case{10, "scale_miles"}}) {
    SCOPED_TRACE(c.level);
    app().run([&] {
      mapSetMag(MapGetHandle(), static_cast<Int8>(c.level));
      MapViewSetLevel(MapViewGet(), c.level);
      mapSetDirty(MapGetHandle(), 1);
    });
    advance();
    Redraw();
    geoPoint a{}, b{};
    const devRect sb = MapViewGet()->scaleBar;
    app().run([&] {
      MapDeprojectPoint(MapViewGet(), ::devPoint{sb.left, sb.top}, &a);
      MapDeprojectPoint(MapViewGet(), ::devPoint{sb.right, sb.top}, &b);
    });
    const double km = geodesy::GeoDistanceKm(&a, &b);
    const double miles = km * 0.6213712;
    const std::u16string want = miles < 1 ? Number(static_cast<long long>(km * 3280.839895)) + u" ft"
                                          : Number(static_cast<long long>(miles + 0.5)) + u" mi";
    EXPECT_EQ(mapview_test::ScaleBarText(), want);
    EXPECT_EQ(want.substr(want.size() - 2), c.level == 13 ? u"ft" : u"mi");
    Shot(c.picture, true);
  }
}

// No label of the map runs under the scale bar's text or the compass: over
// a grid of places across the town, north up and turned, the black pixels
// there (the labels' ink, the scale's text and the "N") are those of the
// same view drawn without labels. Symbols and dots are map features and
// may lie there.
TEST_F(Overlay, LabelsKeepOffTheScaleBarTextAndTheCompass) {
  Start();
  const std::uint16_t flags = app().read<std::uint16_t>([] { return MapViewGetDisplayFlags(); });
  ASSERT_TRUE(flags & 0x200);
  MapView* v = MapViewGet();
  const devRect sb = v->scaleBar;
  const int textTop = sb.top - 4 - app().read<int>([&] {
    TEXTMETRICW tm{};
    GetTextMetricsW(v->dc, &tm);
    return static_cast<int>(tm.tmHeight);
  });
  const auto black = [&](std::uint16_t shown) {
    app().run([&] {
      MapViewSetDisplayFlags(shown);
      mapSetDirty(MapGetHandle(), 1);
    });
    advance();
    Redraw();
    return app().read<std::vector<bool>>([&] {
      std::vector<bool> out;
      // The text's band over the bar and, in a turned view, the compass's
      // square left of it.
      for (int y = textTop; y < sb.top; ++y)
        for (int x = sb.left; x <= sb.right; ++x) out.push_back(GetPixel(v->dc, x, y) == RGB(0, 0, 0));
      if (SettingsGetOrientation() != 1)
        for (int y = v->rect.bottom - 20; y < v->rect.bottom; ++y)
          for (int x = sb.left - 22; x < sb.left; ++x) out.push_back(GetPixel(v->dc, x, y) == RGB(0, 0, 0));
      return out;
    });
  };
  int differing = 0;
  for (int orientation : {1, 3}) {
    SettingsSetOrientation(orientation);
    for (double x = 200; x <= 1000; x += 100)
      for (double y = 150; y <= 750; y += 100) {
        const auto t = mb::TownPoint(x, y);
        app().run([&] { MapGotoPoint(MapViewGet(), geoPoint{t.x, t.y}, nullptr, 0); });
        const auto labelled = black(flags);
        const auto bare = black(flags & ~0x21);
        differing += labelled != bare;
        EXPECT_EQ(labelled, bare) << "orientation " << orientation << " at " << x << ", " << y;
      }
  }
  EXPECT_EQ(differing, 0);
  app().run([&] { MapViewSetDisplayFlags(flags); });
}

TEST_F(Overlay, CompassAtEachOrientation) {
  Start();
  for (int orientation : {0, 1, 3, 5, 6, 8}) {
    SCOPED_TRACE(orientation);
    SettingsSetOrientation(orientation);
    advance();
    Redraw();
    Shot(("compass_" + std::to_string(orientation)).c_str(), orientation == 3);
  }
}

TEST_F(Overlay, PicturesOfTheModesAndMarkers) {
  Start();
  Redraw();
  // Distance mode with three points.
  app().run([] { MapCommand(kCmdDistance); });
  for (POINT p : {POINT{40, 60}, POINT{150, 80}, POINT{170, 190}}) app().tap(p.x, Screen(p.y));
  app().run([] { MapViewPaint(); });
  Shot("distance", true);
  app().run([] { MapViewEndModes(MapViewGet()); });
  advance();
  Redraw();

  // Route points: start, a stop, the finish.
  app().run([] { MapCommand(kCmdDirectRoute); });
  for (POINT p : {POINT{50, 200}, POINT{120, 120}, POINT{200, 60}}) app().tap(p.x, Screen(p.y));
  g_routeStopSelection = 2;
  g_routeFinishSelection = 3;
  app().run([] { MapViewPaint(); });
  Shot("route_points", true);
  app().run([] {
    MapViewEndModes(MapViewGet());
    RoutePointsFree();
  });
  advance();
  Redraw();

  // The GPS marker as an arrow (moving) and as circles (standing), the
  // bearing indicator, and the target arrow.
  const geoPoint centre = MapViewGet()->centre;
  GpsFixState state{.heading = 60, .speed = 20, .fixStatus = 3};
  GeoPointToDegrees(geoPoint{centre.x + 8000, centre.y + 3000}, &state.latitude, &state.longitude);
  g_gpsState = &state;
  app().run([&] {
    ::devPoint p{};
    MapProjectPoint(MapViewGet(), geoPoint{centre.x + 8000, centre.y + 3000}, &p);
    MapViewDrawGpsMarker(MapViewGet(), POINT{p.x, p.y});
  });
  EXPECT_EQ(MapViewGet()->gpsMarkerShown, 1);
  Shot("gps_arrow", true);
  // A repaint from the off-screen bitmap takes the marker away.
  const RECT marker = MapViewRegion(kRegionGpsMarker);
  const auto same = [&] {
    return app().read<bool>([&] {
      for (int y = marker.top; y < marker.bottom; ++y)
        for (int x = marker.left; x < marker.right; ++x)
          if (GetPixel(MapViewGet()->dc, x, y) != GetPixel(mapview_test::OffscreenDC(), x, y)) return false;
      return true;
    });
  };
  EXPECT_FALSE(same());
  app().run([] { MapViewPaint(); });
  EXPECT_TRUE(same());

  state.speed = 1;
  state.fixStatus = 2;
  app().run([&] {
    ::devPoint p{};
    MapProjectPoint(MapViewGet(), geoPoint{centre.x + 8000, centre.y + 3000}, &p);
    MapViewDrawGpsMarker(MapViewGet(), POINT{p.x, p.y});
  });
  Shot("gps_circles", true);
  // Blinking: the next call fills white where this one filled yellow.
  const POINT mid{(marker.left + marker.right) / 2, (marker.top + marker.bottom) / 2};
  const COLORREF first = app().read<COLORREF>([&] { return GetPixel(MapViewGet()->dc, mid.x, mid.y); });
  app().run([&] { MapViewDrawGpsMarker(MapViewGet(), mid); });
  const COLORREF second = app().read<COLORREF>([&] { return GetPixel(MapViewGet()->dc, mid.x, mid.y); });
  EXPECT_NE(first, second);

  app().run([&] { MapViewDrawBearing(MapViewGet(), geoPoint{centre.x - 300000, centre.y + 300000}); });
  EXPECT_EQ(MapViewGet()->bearingShown, 1);
  EXPECT_EQ(MapViewGet()->gpsMarkerShown, 0);
  RECT arrow{};
  app().run([&] { MapDrawHeadingArrow(MapViewGet(), &arrow, 45); });
  // At 45 degrees, (120 - 13) pixels up and right of the display's middle.
  const double d = 240 / 2.0 - 13;
  EXPECT_NEAR((arrow.left + arrow.right) / 2, 120 + d * std::sin(M_PI / 4), 1);
  EXPECT_NEAR((arrow.top + arrow.bottom) / 2, 119 - d * std::cos(M_PI / 4), 1);
  EXPECT_EQ(arrow.right - arrow.left, 24);
  Shot("bearing_and_target", true);
  // Towards the bottom left the target's disc would lie on the bearing
  // indicator's: it moves in along its direction until it is clear.
  const RECT bearingSquare = MapViewRegion(kRegionBearing);
  for (int angle = 180; angle <= 270; angle += 5) {
    app().run([&] {
      MapViewPaint();
      MapViewDrawBearing(MapViewGet(), geoPoint{centre.x - 300000, centre.y - 300000});
      MapDrawHeadingArrow(MapViewGet(), &arrow, angle);
    });
    const bool apart = arrow.right <= bearingSquare.left || bearingSquare.right <= arrow.left ||
                       arrow.bottom <= bearingSquare.top || bearingSquare.bottom <= arrow.top;
    EXPECT_TRUE(apart) << angle;
    // Still in the target's direction from the display's middle.
    const double a = angle * M_PI / 180;
    const double dx = (arrow.left + arrow.right) / 2 - 120, dy = 119 - (arrow.top + arrow.bottom) / 2;
    EXPECT_NEAR(std::atan2(dx, dy), std::atan2(std::sin(a), std::cos(a)), 0.06) << angle;
    if (angle == 225) Shot("bearing_and_target_southwest", true);
  }
  // A tap on the bearing indicator centres on the GPS position.
  const RECT bearing = MapViewRegion(kRegionBearing);
  GeoPointToDegrees(geoPoint{centre.x - 300000, centre.y + 300000}, &state.latitude, &state.longitude);
  app().tap((bearing.left + bearing.right) / 2, Screen((bearing.top + bearing.bottom) / 2));
  geoPoint gps{};
  DegreesToGeoPoint(state.latitude, state.longitude, &gps);
  EXPECT_NEAR(static_cast<double>(MapViewGet()->centre.x), gps.x, 2);
  EXPECT_EQ(MapViewGet()->bearingShown, 0);
  g_gpsState = nullptr;
}

}  // namespace
