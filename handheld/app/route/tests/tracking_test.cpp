// The tracking state and the map view's tracking modes, over the catalogue
// fixture's root: the sample town and Town.rte, a road route the router made
// across it.
#include "routes/tracking.h"

#include <gtest/gtest.h>

#include <string>

#include "navigate/navigatemgr.h"
#include "qarnhh/msgpanel.h"
#include "routes/guidance.h"
#include "routes/routedb.h"
#include "view_test_util.h"

namespace {

// Drives the tracking state through its public functions and checks both the state and what the
// map view shows for it. The first test uses the state alone; the fixture tests call Start()
// first, act inside app().run and then read the result back from the view. Expected route points
// are read from the route itself, so no coordinates are written down here.
constexpr const char16_t* kTown = u"\\My Documents\\Town.rte";

// Both pairs are kept because a started route centres the view on a shape point but sets its
// target to an item.
struct Ends {
  geoPoint firstShape, lastShape, firstItem, lastItem;
};

// Checks with EXPECT because ASSERT needs a void function, so a failed read is reported and the
// fields it would fill stay zero. More than one item is required so that the two directions aim at
// different items.
Ends TownEnds() {
  Ends e{};
  UInt16 shapes = 0, items = 0;
  EXPECT_TRUE(RouteDbGetShapeCount(kTown, &shapes));
  EXPECT_TRUE(RouteDbGetItemCount(kTown, &items));
  EXPECT_GT(items, 1);
  EXPECT_TRUE(RouteDbGetShapePoint(kTown, UInt16{0}, &e.firstShape));
  EXPECT_TRUE(RouteDbGetShapePoint(kTown, static_cast<UInt16>(shapes - 1), &e.lastShape));
  EXPECT_TRUE(RouteDbGetItemPoint(kTown, 0, &e.firstItem, nullptr));
  EXPECT_TRUE(RouteDbGetItemPoint(kTown, static_cast<UInt16>(items - 1), &e.lastItem, nullptr));
  return e;
}

bool Same(geoPoint a, geoPoint b) { return a.x == b.x && a.y == b.y; }

class Tracking : public view_test::ViewTest {
 protected:
  // The loaded route is held apart from the view, so it is released here and does not carry into
  // the next test.
  void TearDown() override {
    ViewTest::TearDown();
    RouteStateReleaseRoute();
  }
  // Looked up at each use, so a view must exist: call Start() first.
  MapView& View() { return *MapViewGet(); }
};

TEST(TrackingState, FileFlagsAndNames) {
  routes::TrackingReset();
  EXPECT_EQ(TrackingGetState(), 0);
  EXPECT_EQ(TrackingIsToLocation(), 0);
  EXPECT_EQ(std::u16string(TrackingGetFile()), u"");
  // -1 means no tracking mode is running; stopping a route returns to it.
  EXPECT_EQ(routes::Tracking().mode, -1);

  // The file is cut to 259 characters; null leaves it.
  const std::u16string longPath = u"\\My Documents\\" + std::u16string(300, u'a') + u".rte";
  // 14 + 300 + 4 = 318 characters go in, so the cut also loses the extension.
  TrackingSetFile(longPath.c_str());
  EXPECT_EQ(std::u16string(TrackingGetFile()), longPath.substr(0, 259));
  TrackingSetFile(u"\\My Documents\\Trip.rte");
  TrackingSetFile(nullptr);
  EXPECT_EQ(std::u16string(TrackingGetFile()), u"\\My Documents\\Trip.rte");

  // Only while route tracking is on, file-name parts compared exactly.
  const struct {
    std::uint8_t on;
    const char16_t* path;
    std::int32_t active;
  } cases[] = {
      {0, u"\\My Documents\\Trip.rte", 0}, {1, u"\\My Documents\\Trip.rte", 1}, {1, u"\\Storage Card\\Trip.rte", 1},
      {1, u"Trip.rte", 1},                 {1, u"\\My Documents\\trip.rte", 0}, {1, u"\\Trip.rte\\Other.rte", 0},
      {1, nullptr, 0},
  };
  // With Trip.rte tracked, another folder or none still matches; a different case, or the name
  // used only as a folder, does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path ? std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path)) : "null");
    routes::Tracking().route = c.on;
    EXPECT_EQ(TrackingIsActiveFor(c.path), c.active);
  }
  // No file tracked: nothing is active, not even an empty name.
  TrackingSetFile(u"");
  // The path's name part is empty, like the tracked name. The last case left the route flag at 1,
  // so only the missing file can give 0.
  EXPECT_EQ(TrackingIsActiveFor(u"\\My Documents\\"), 0);

  routes::Tracking().location = 1;
  TrackingClear();
  EXPECT_EQ(TrackingGetState(), 0);
  EXPECT_EQ(TrackingIsToLocation(), 0);
  // Any nonzero value is stored as 1.
  TrackingSetTowardsStart(5);
  EXPECT_EQ(TrackingTowardsStart(), 1);
  // Without a map view there is no target, and no route to start.
  routes::Tracking().location = 1;
  // Both flags are on, so the zeros below do not come merely from tracking being off.
  routes::Tracking().route = 1;
  geoPoint position{}, target{};
  EXPECT_EQ(TrackingGetTarget(&position, &target), 0);
  EXPECT_EQ(TrackingStartRoute(1), 0);
  EXPECT_EQ(TrackingStartLocation(), 0);
  routes::TrackingReset();
}

TEST_F(Tracking, StartRouteGoesToTheTrackedEndForwardsAndBackwards) {
  Start();
  const Ends ends = TownEnds();
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards);
    app().run([&] {
      routes::Tracking().route = 1;
      TrackingSetFile(kTown);
      TrackingSetTowardsStart(backwards);
      EXPECT_EQ(TrackingStartRoute(1), 1);
    });
    EXPECT_EQ(View().nextTargetSet, 1);
    EXPECT_EQ(View().endTargetSet, 0);
    EXPECT_EQ(routes::Tracking().mode, 1);
    // Towards the start the route is travelled from its last point, so that end is the first one
    // to reach.
    EXPECT_TRUE(Same(View().centre, backwards ? ends.lastShape : ends.firstShape));
    EXPECT_TRUE(Same(View().target, backwards ? ends.lastItem : ends.firstItem));

    app().run([] { TrackingStop(); });
    EXPECT_EQ(View().nextTargetSet, 0);
    EXPECT_EQ(routes::Tracking().mode, -1);
    EXPECT_EQ(Panel().first, u"Tracking off.");
    // The flag of the state is the caller's to clear.
    EXPECT_EQ(TrackingGetState(), 1);
  }
}

TEST_F(Tracking, StartRouteFailsWithoutAReadableTrackedRoute) {
  Start();
  const struct {
    std::uint8_t on;
    const char16_t* file;
  } cases[] = {{0, kTown}, {1, u""}, {1, u"\\My Documents\\Missing.rte"}, {1, u"\\My Documents\\Walk.rte"}};
  // The first case pairs a good file with the flag off, so the flag alone must refuse it; the
  // others have the flag on and fail on the file.
  for (const auto& c : cases) {
    routes::Tracking().route = c.on;
    TrackingSetFile(c.file);
    app().run([] { EXPECT_EQ(TrackingStartRoute(0), 0); });
    EXPECT_EQ(View().nextTargetSet, 0);
    EXPECT_EQ(routes::Tracking().mode, -1);
  }
}

TEST_F(Tracking, LocationTrackingMarksTheTargetFromTheCentre) {
  Start();
  const geoPoint centre = View().centre;
  // The offsets differ in x and y, so the target cannot pass for the centre or for itself with the
  // axes swapped.
  const geoPoint target{centre.x + 30000, centre.y + 20000};
  routes::Tracking().target = target;
  app().run([] { EXPECT_EQ(TrackingStartLocation(), 0); });  // not tracking to a location
  routes::Tracking().location = 1;
  geoPoint position{}, got{};
  app().run([&] { EXPECT_EQ(TrackingGetTarget(&position, &got), 1); });
  EXPECT_TRUE(Same(position, centre));
  EXPECT_TRUE(Same(got, target));
  app().run([] { EXPECT_EQ(TrackingStartLocation(), 1); });
  EXPECT_EQ(View().endTargetSet, 1);
  EXPECT_EQ(View().nextTargetSet, 0);
  EXPECT_TRUE(Same(View().target, target));
  // Unlike a route start, this leaves the centre where it was.
  EXPECT_TRUE(Same(View().centre, centre));

  app().run([] { TrackingStopLocation(); });
  EXPECT_EQ(View().endTargetSet, 0);
  EXPECT_EQ(Panel().first, u"Tracking off.");
}

TEST_F(Tracking, NextPointFollowsTheViewsCentreAlongTheLoadedRoute) {
  Start();
  // Arbitrary values that show a failed call leaves the output alone.
  geoPoint next{1, 2};
  app().run([&] { EXPECT_EQ(RouteStateNextPoint(&next), 0); });  // no route loaded
  EXPECT_TRUE(Same(next, geoPoint{1, 2}));
  // ASSERT, because the navigator is dereferenced next.
  ASSERT_TRUE(TrackingLoadRoute(kTown, 1));
  const CNavigateMgr& nav = *RouteNavigator();
  // Half way along each leg, the next point is the item at the leg's end.
  for (int i = 0; i + 1 < nav.getNumberOfItin() - 1; ++i) {
    // The loop leaves out the leg into the last item: with 4 items, i is 0 and 1.
    SCOPED_TRACE(i);
    geoPoint a{}, b{};
    nav.getItinGeo(i, &a);
    nav.getItinGeo(i + 1, &b);
    // Halving before adding keeps two large coordinates from overflowing; the rounding costs at
    // most a unit, as 3 and 5 give 3.
    const geoPoint half{a.x / 2 + b.x / 2, a.y / 2 + b.y / 2};
    app().run([&] {
      EXPECT_EQ(RouteStateNextPoint(nullptr), 0);
      MapGotoPoint(MapViewGet(), half, nullptr, 0);
      EXPECT_EQ(RouteStateNextPoint(&next), 1);
    });
    EXPECT_TRUE(Same(next, b));
  }
}

}  // namespace
