#include "navigate/navigatemgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "navigate_internal.h"
#include "route/geodesy.h"
#include "testing/routeimage.h"

using testing_route::EncodeRouteImage;
using testing_route::GeoFromDegrees;
using testing_route::ImageItem;
using testing_route::ImageSpec;
using testing_route::PointAtBearing;

namespace {

constexpr double kFeetPerKm = 3279.9999713897705;
constexpr double kKmPerMile = 1.609344;
constexpr double kFeetPerSecondAt30Mph = 44.0;

std::string Str(const char16_t* s) {
  if (!s) return "<null>";
  std::string out;
  for (; *s; ++s) out.push_back(static_cast<char>(*s));
  return out;
}

// Reaches the protected guidance state.
struct Nav : CNavigateMgr {
  using CNavigateMgr::backwards_;
  using CNavigateMgr::curShape_;
  using CNavigateMgr::smoothedSpeed_;
  using CNavigateMgr::avgSpeed_;
};

class NavigateTest : public ::testing::Test {
 protected:
  void SetUp() override { navigate_internal::ResetProcessState(); }
  void TearDown() override { navigate_internal::ResetProcessState(); }
};

void Load(CNavigateMgr& nav, const ImageSpec& spec) {
  std::vector<std::uint8_t> img = EncodeRouteImage(spec);
  ASSERT_EQ(nav.create(img.data(), img.size()), kRouteOk);
}

std::int32_t FeetAt(double km) { return static_cast<std::int32_t>(km * kFeetPerKm); }
double SecondsFor(double km) { return km * kFeetPerKm / kFeetPerSecondAt30Mph; }

// An L-shaped road route on the equator, driven at 30 mph: 2 km east, a left
// turn, 2 km north, a right turn, 2 km east. Shape points every kilometre
// (S0 .. S6); items at S0, S2 (the left turn), S4 (the right turn) and S5;
// the finish at S6.
struct LRoute {
  std::vector<geoPoint> s;
  std::vector<double> headings;  // of segment i (S[i] -> S[i+1])
  ImageSpec spec;

  LRoute() {
    headings = {90, 90, 0, 0, 90, 90};
    s.push_back(GeoFromDegrees(0, 0));
    for (double h : headings) s.push_back(PointAtBearing(s.back(), h, 1.0));
    spec.name = "L";
    spec.totalMiles = FeetAt(6.0) / 5280.0;
    spec.totalTime = static_cast<std::int32_t>(SecondsFor(6.0));
    spec.shape = s;
    const int at[] = {0, 2, 4, 5};
    const char* names[] = {"Main St", "North Rd", "East Ave", "Last St"};
    for (int i = 0; i < 4; ++i) {
      ImageItem it;
      it.name = names[i];
      it.dir = "N/A";
      it.dist = FeetAt(at[i]);
      it.time = static_cast<std::int32_t>(SecondsFor(at[i]));
      it.cfcc = 2;
      it.isVia = i == 0;
      it.pt = s[at[i]];
      spec.items.push_back(it);
    }
    spec.vias = {{"Home", s[0]}, {"Work", s[6]}};
  }

  // Halfway along segment i, 10 m to its right.
  geoPoint Fix(int i) const {
    geoPoint mid = PointAtBearing(s[i], headings[i], 0.5);
    return PointAtBearing(mid, headings[i] + 90, 0.01);
  }
};

struct Step {
  int segment;       // the fix lies beside this segment
  int next;          // expected next item
  const char* turn;  // expected turn text
  int code;          // expected code, -1 for none written
  double toNextKm;   // along the route to the next item
  double leftKm;     // along the route to the end of the trip
  double timeLeftKm; // the distance whose driving time getTimeLeftInTrip gives
};

void Replay(Nav& nav, const LRoute& route, const std::vector<Step>& steps) {
  for (const Step& st : steps) {
    SCOPED_TRACE("segment " + std::to_string(st.segment));
    EXPECT_EQ(nav.getNextSegment(route.Fix(st.segment)), st.next);
    EXPECT_NEAR(nav.getDistanceAwayFromNext(), st.toNextKm * 1000.0, 1.0);
    EXPECT_NEAR(nav.getDistanceKmAwayFromNext(), st.toNextKm, 0.001);
    EXPECT_NEAR(nav.getDistanceLeftInTrip(), st.leftKm / kKmPerMile, 0.001);
    EXPECT_NEAR(nav.getDistanceKmLeftInTrip(), st.leftKm, 0.002);
    EXPECT_NEAR(nav.getTimeAwayFromNext(), SecondsFor(st.toNextKm), 1.0);
    EXPECT_NEAR(nav.getTimeLeftInTrip(), SecondsFor(st.timeLeftKm), 1.0);
    char16_t text[kNavTurnTextChars];
    short code = -1;
    nav.getNextTurnDirection(text, &code);
    EXPECT_EQ(Str(text), st.turn);
    EXPECT_EQ(code, st.code);
    EXPECT_EQ(nav.getXTE(route.Fix(st.segment)), nav.getXteKm(route.Fix(st.segment)) * 1000.0);
    EXPECT_NEAR(nav.getXteKm(route.Fix(st.segment)), 0.01, 1e-4);
  }
}

TEST_F(NavigateTest, ReplayForwards) {
  LRoute route;
  Nav nav;
  Load(nav, route.spec);
  Replay(nav, route,
         {
             {0, 1, "Turn left", kTurnLeft, 1.5, 5.5, 5.5},
             {1, 1, "Turn left", kTurnLeft, 0.5, 4.5, 4.5},
             {2, 2, "Turn right", kTurnRight, 1.5, 3.5, 3.5},
             {3, 2, "Turn right", kTurnRight, 0.5, 2.5, 2.5},
             {4, 3, "Go straight", kTurnStraight, 0.5, 1.5, 1.5},
             {5, 4, " ", -1, 0.5, 0.5, 0.5},  // the finish
         });
  EXPECT_EQ(Str(nav.getNextTurnName()), "Work");
}

TEST_F(NavigateTest, ReplayBackwardsTellsTurnsTheWayTheDriverGoes) {
  LRoute route;
  Nav nav;
  Load(nav, route.spec);
  nav.trackBackwards(true);
  // The first item met is timed by speed, as the first item forwards is.
  nav.getAvgAndMaxSpeed(30.0, nullptr, nullptr, 1);
  Replay(nav, route,
         {
             // Heading west from the finish; the trip ends at the route's start.
             {5, 3, "Go straight", kTurnStraight, 0.5, 5.5, 6.0},
             // At S4 the driver comes from the east and turns south: left.
             {4, 2, "Turn left", kTurnLeft, 0.5, 4.5, 4.5},
             // At S2 the driver comes from the north and turns west: right.
             {3, 1, "Turn right", kTurnRight, 1.5, 3.5, 3.5},
             {2, 1, "Turn right", kTurnRight, 0.5, 2.5, 2.5},
             {1, -1, " ", -1, 1.5, 1.5, 1.5},  // arriving at the start
             {0, -1, " ", -1, 0.5, 0.5, 0.5},
         });
  EXPECT_EQ(Str(nav.getNextTurnName()), "Start");
}

TEST_F(NavigateTest, CourseAndBearingFollowTheDriver) {
  LRoute route;
  Nav nav;
  Load(nav, route.spec);
  ASSERT_EQ(nav.getNextSegment(route.Fix(2)), 2);
  EXPECT_NEAR(nav.getCourse(), 0.0, 0.01);  // S2 -> S4, north
  EXPECT_NEAR(nav.getBearing(route.s[2]), 0.0, 0.01);

  nav.trackBackwards(true);
  ASSERT_EQ(nav.getNextSegment(route.Fix(3)), 1);
  EXPECT_NEAR(nav.getCourse(), 180.0, 0.01);  // S4 -> S2, south
  EXPECT_NEAR(nav.getBearing(route.s[4]), 180.0, 0.01);

  CNavigateMgr empty;
  EXPECT_EQ(empty.getCourse(), 0.0);
  EXPECT_EQ(empty.getBearing(route.s[0]), 0.0);
}

TEST_F(NavigateTest, ResetAndTrackBackwardsRestartTheTrip) {
  LRoute route;
  Nav nav;
  Load(nav, route.spec);
  nav.trackBackwards(true);
  EXPECT_EQ(Str(nav.getNextTurnName()), "Last St");  // item count - 1
  nav.trackBackwards(false);
  EXPECT_EQ(Str(nav.getNextTurnName()), "Main St");
  nav.setNextSegment(2);
  EXPECT_EQ(Str(nav.getNextTurnName()), "East Ave");
  nav.setNextSegment(9);
  EXPECT_EQ(nav.getNextTurnName(), nullptr);

  nav.trackBackwards(true);
  nav.clearRoute();
  EXPECT_FALSE(nav.backwards_);
  EXPECT_EQ(nav.getNumberOfShape(), 0);
  EXPECT_EQ(nav.getNextTurnName(), nullptr);
  EXPECT_EQ(nav.getTimeAwayFromNext(), kNavUnknownTime);
  EXPECT_EQ(nav.getTimeLeftInTrip(), kNavUnknownTime);
  EXPECT_EQ(nav.getNextSegment(route.s[0]), kNavOffRoute);
}

// The search looks at the shape points around the last match only, so a
// fix far ahead still gets the item after the window's nearest segment.
TEST_F(NavigateTest, SearchStaysNearTheLastMatch) {
  ImageSpec spec;
  for (int i = 0; i < 30; ++i) spec.shape.push_back(GeoFromDegrees(0, 0.001 * i));
  for (int at : {0, 12, 25}) {
    ImageItem it;
    it.name = "at " + std::to_string(at);
    it.cfcc = 2;
    it.pt = spec.shape[at];
    spec.items.push_back(it);
  }
  CNavigateMgr nav;
  Load(nav, spec);
  geoPoint farAhead = spec.shape[25];
  EXPECT_EQ(nav.getNextSegment(farAhead), 1);  // window 0 .. 10: item at 12
  EXPECT_EQ(nav.getNextSegment(farAhead), 2);  // window 4 .. 19: item at 25
  EXPECT_EQ(nav.getNextSegment(farAhead), 2);
}

TEST_F(NavigateTest, SharedShapePointAndPoles) {
  LRoute route;
  ImageSpec spec = route.spec;
  // Items 1 and 2 both at S2.
  spec.items[2].pt = route.s[2];
  {
    CNavigateMgr nav;
    Load(nav, spec);
    EXPECT_EQ(nav.getNextSegment(route.Fix(0)), 2);  // forwards the higher
    nav.trackBackwards(true);
    nav.getNextSegment(route.Fix(5));
    nav.getNextSegment(route.Fix(4));
    nav.getNextSegment(route.Fix(3));
    EXPECT_EQ(nav.getNextSegment(route.Fix(2)), 1);  // backwards the lower
  }
  // At a pole every longitude is the same place.
  ImageSpec polar;
  polar.shape = {{0x80000000u, 0x53800000u}, {0x80000000u, 0x53000000u}, {0x90000000u, 0x53400000u}};
  ImageItem it;
  it.pt = {0x12345678u, 0x53000000u};
  polar.items.push_back(it);
  CNavigateMgr nav;
  Load(nav, polar);
  EXPECT_EQ(nav.getNextSegment(polar.shape[0]), 0);
}

TEST_F(NavigateTest, OffRouteOnlyWithoutShapeToSearch) {
  ImageSpec one;
  one.shape = {GeoFromDegrees(10, 10)};
  {
    CNavigateMgr nav;
    Load(nav, one);
    // Forwards the finish lies at the last shape point.
    EXPECT_EQ(nav.getNextSegment(GeoFromDegrees(11, 11)), 0);
    nav.trackBackwards(true);
    EXPECT_EQ(nav.getNextSegment(GeoFromDegrees(11, 11)), kNavOffRoute);
  }
  ImageSpec none;
  CNavigateMgr nav;
  Load(nav, none);
  EXPECT_EQ(nav.getNextSegment(GeoFromDegrees(11, 11)), kNavOffRoute);
  EXPECT_EQ(nav.getXteKm(GeoFromDegrees(11, 11)), -1.0);

  geoPoint p = GeoFromDegrees(10, 10.5);
  CNavigateMgr single;
  Load(single, one);
  EXPECT_DOUBLE_EQ(single.getXteKm(p), geodesy::GeoDistanceKm(&p, &one.shape[0]));
}

// A three-point route S0 - C - S2 whose incoming and outgoing bearings at C
// truncate to a1 and a2.
ImageSpec Corner(int a1, int a2, int cfcc0 = 2, int cfcc1 = 2, const char* dir0 = "", const char* dir1 = "") {
  geoPoint c = GeoFromDegrees(0, 0);
  geoPoint s0 = PointAtBearing(c, a1 + 0.5 + 180.0, 1.0);
  geoPoint s2 = PointAtBearing(c, a2 + 0.5, 1.0);
  ImageSpec spec;
  spec.shape = {s0, c, s2};
  ImageItem i0, i1;
  i0.pt = s0;
  i0.cfcc = cfcc0;
  i0.dir = dir0;
  i1.pt = c;
  i1.cfcc = cfcc1;
  i1.dir = dir1;
  spec.items = {i0, i1};
  return spec;
}

TEST_F(NavigateTest, TurnTableBoundaries) {
  struct Case {
    int a1, a2;
    int code;
    const char* text;
  } cases[] = {
      // Outgoing at or left of incoming (a2 <= a1): d = a1 - a2.
      {359, 350, kTurnStraight, "Go straight"}, {359, 349, kTurnBearLeft, "Bear left"},
      {359, 305, kTurnBearLeft, "Bear left"},   {359, 304, kTurnLeft, "Turn left"},
      {359, 225, kTurnLeft, "Turn left"},       {359, 224, kTurnHardLeft, "Turn hard left"},
      {359, 180, kTurnHardLeft, "Turn hard left"}, {359, 179, kTurnHardRight, "Turn hard right"},
      {359, 135, kTurnHardRight, "Turn hard right"}, {359, 134, kTurnRight, "Turn right"},
      {359, 55, kTurnRight, "Turn right"},     {359, 54, kTurnBearRight, "Bear right"},
      {359, 10, kTurnBearRight, "Bear right"}, {359, 9, kTurnStraight, "Go straight"},
      {5, 5, kTurnStraight, "Go straight"},
      // Outgoing right of incoming (a2 > a1): d = a2 - a1.
      {0, 9, kTurnStraight, "Go straight"},    {0, 10, kTurnBearRight, "Bear right"},
      {0, 54, kTurnBearRight, "Bear right"},   {0, 55, kTurnRight, "Turn right"},
      {0, 134, kTurnRight, "Turn right"},      {0, 135, kTurnHardRight, "Turn hard right"},
      {0, 179, kTurnHardRight, "Turn hard right"}, {0, 180, kTurnHardLeft, "Turn hard left"},
      {0, 224, kTurnHardLeft, "Turn hard left"}, {0, 225, kTurnLeft, "Turn left"},
      {0, 304, kTurnLeft, "Turn left"},        {0, 305, kTurnBearLeft, "Bear left"},
      {0, 349, kTurnBearLeft, "Bear left"},    {0, 350, kTurnStraight, "Go straight"},
      // Across north both ways.
      {10, 350, kTurnBearLeft, "Bear left"},   {350, 10, kTurnBearRight, "Bear right"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.a1) + " -> " + std::to_string(c.a2));
    ImageSpec spec = Corner(c.a1, c.a2);
    ASSERT_EQ(std::trunc(geodesy::GeoBearing(&spec.shape[0], &spec.shape[1], 1)), c.a1);
    ASSERT_EQ(std::trunc(geodesy::GeoBearing(&spec.shape[1], &spec.shape[2], 1)), c.a2);
    CNavigateMgr nav;
    Load(nav, spec);
    ASSERT_EQ(nav.getNextSegment(spec.shape[0]), 1);
    char16_t text[kNavTurnTextChars];
    short code = -1;
    int d = nav.getNextTurnDirection(text, &code);
    EXPECT_EQ(d, c.a2 <= c.a1 ? c.a1 - c.a2 : c.a2 - c.a1);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Str(text), c.text);
    // The code pointer may be left out.
    EXPECT_EQ(nav.getNextTurnDirection(text, nullptr), d);
  }
}

TEST_F(NavigateTest, RepeatedPointAfterTheTurnIsSkippedOnce) {
  ImageSpec spec = Corner(0, 90);
  spec.shape.insert(spec.shape.begin() + 2, spec.shape[1]);  // C twice
  CNavigateMgr nav;
  Load(nav, spec);
  ASSERT_EQ(nav.getNextSegment(spec.shape[0]), 1);
  char16_t text[kNavTurnTextChars];
  short code = -1;
  EXPECT_EQ(nav.getNextTurnDirection(text, &code), 90);
  EXPECT_EQ(Str(text), "Turn right");

  // Nothing after the repeat: no turn to tell. (The finish shares C, so it
  // is the item found; point guidance back at item 1.)
  spec.shape.pop_back();
  CNavigateMgr nav2;
  Load(nav2, spec);
  ASSERT_EQ(nav2.getNextSegment(spec.shape[0]), 2);
  nav2.setNextSegment(1);
  code = -1;
  EXPECT_EQ(nav2.getNextTurnDirection(text, &code), 0);
  EXPECT_EQ(Str(text), " ");
  EXPECT_EQ(code, -1);
}

TEST_F(NavigateTest, NoTurnWithoutAPointBeforeIt) {
  // Clearing a route keeps the search centre. Left far beyond the end of the
  // next, shorter route, it gives an empty window, and the item search then
  // starts at shape point 0, where there is no incoming leg to measure.
  ImageSpec longRoute;
  for (int i = 0; i < 40; ++i) longRoute.shape.push_back(GeoFromDegrees(0, 0.001 * i));
  Nav nav;
  Load(nav, longRoute);
  for (int i = 0; i < 4; ++i) nav.getNextSegment(longRoute.shape[39]);
  nav.clearRoute();

  ImageSpec spec = Corner(0, 90);
  spec.items[1].pt = spec.shape[0];  // items 0 and 1 both at S0
  Load(nav, spec);
  ASSERT_EQ(nav.getNextSegment(spec.shape[1]), 1);
  ASSERT_EQ(nav.curShape_, 0);
  char16_t text[kNavTurnTextChars];
  short code = -1;
  EXPECT_EQ(nav.getNextTurnDirection(text, &code), 0);
  EXPECT_EQ(Str(text), " ");
  EXPECT_EQ(code, -1);
}

TEST_F(NavigateTest, CompassTurns) {
  struct Case {
    const char* dir;
    int code;
    const char* text;
  } cases[] = {
      {"S", kGoSouth, "Go South"},         {"E", kGoEast, "Go East"},
      {"W", kGoWest, "Go West"},           {"N", kGoNorth, "Go North"},
      {"NW", kGoNorthwest, "Go Northwest"}, {"NNW", kGoNorthwest, "Go Northwest"},
      {"WNW", kGoNorthwest, "Go Northwest"}, {"SE", kGoSoutheast, "Go Southeast"},
      {"SSE", kGoSoutheast, "Go Southeast"}, {"ESE", kGoSoutheast, "Go Southeast"},
      {"SW", kGoSouthwest, "Go Southwest"}, {"WSW", kGoSouthwest, "Go Southwest"},
      {"SSW", kGoSouthwest, "Go Southwest"}, {"NE", kGoNortheast, "Go Northeast"},
      {"NNE", kGoNortheast, "Go Northeast"}, {"ENE", kGoNortheast, "Go Northeast"},
      {"N/A", -1, " "},                    {"", -1, " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    // Item 0's class 1 makes the turn at item 1 a compass turn.
    ImageSpec spec = Corner(0, 90, 1, 2, "", c.dir);
    CNavigateMgr nav;
    Load(nav, spec);
    ASSERT_EQ(nav.getNextSegment(spec.shape[0]), 1);
    char16_t text[kNavTurnTextChars];
    short code = -1;
    EXPECT_EQ(nav.getNextTurnDirection(text, &code), kNavCompassTurn);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(Str(text), c.text);
  }
}

TEST_F(NavigateTest, CompassTurnsBackwardsAreReversed) {
  // Backwards at item 1 the driver takes the leg from item 0 the other way:
  // item 0's "NNE" becomes south-west.
  ImageSpec spec = Corner(0, 90, 2, 0, "NNE", "E");
  CNavigateMgr nav;
  Load(nav, spec);
  nav.trackBackwards(true);
  ASSERT_EQ(nav.getNextSegment(spec.shape[2]), 1);
  char16_t text[kNavTurnTextChars];
  short code = -1;
  EXPECT_EQ(nav.getNextTurnDirection(text, &code), kNavCompassTurn);
  EXPECT_EQ(code, kGoSouthwest);
  EXPECT_EQ(Str(text), "Go Southwest");
}

TEST_F(NavigateTest, SpeedStatistics) {
  Nav nav;
  double avg = -1, max = -1;
  struct Expect {
    double speed, avg, smoothed, max;
  } steps[] = {{10, 10, 10, 10}, {20, 15, 15, 20}, {0, 10, 7.5, 20}};
  nav.getAvgAndMaxSpeed(0.0, &avg, &max, 1);
  EXPECT_EQ(avg, -1);  // not started: the average is not written
  EXPECT_EQ(max, 0.0);
  for (const Expect& e : steps) {
    nav.getAvgAndMaxSpeed(e.speed, &avg, &max, 0);
    EXPECT_DOUBLE_EQ(avg, e.avg);
    EXPECT_DOUBLE_EQ(nav.avgSpeed_, e.avg);
    EXPECT_DOUBLE_EQ(nav.smoothedSpeed_, e.smoothed);
    EXPECT_DOUBLE_EQ(max, e.max);
  }
  // The statistics are shared by every object.
  Nav other;
  other.getAvgAndMaxSpeed(10.0, &avg, &max, 0);
  EXPECT_DOUBLE_EQ(avg, 10.0);
  EXPECT_DOUBLE_EQ(max, 20.0);
}

// A straight route A - B - C eastwards, 10 km legs, item 1 at B reached
// after 600 s.
ImageSpec Straight(std::int32_t timeAtB) {
  ImageSpec spec;
  geoPoint a = GeoFromDegrees(0, 0);
  geoPoint b = PointAtBearing(a, 90, 10.0);
  geoPoint c = PointAtBearing(b, 90, 10.0);
  spec.shape = {a, b, c};
  ImageItem i0, i1;
  i0.pt = a;
  i0.time = timeAtB == -1000 ? -1000 : 0;
  i1.pt = b;
  i1.dist = FeetAt(10.0);
  i1.time = timeAtB;
  spec.items = {i0, i1};
  spec.totalTime = 1200;
  spec.totalMiles = FeetAt(20.0) / 5280.0;
  return spec;
}

TEST_F(NavigateTest, WarnsOncePerApproach) {
  ImageSpec spec = Straight(600);
  CNavigateMgr nav;
  Load(nav, spec);
  struct WarnStep {
    double seconds;
    int warn;
  } steps[] = {{90, 0}, {59, 1}, {50, 0}, {70, 0}, {40, 1}};
  for (const WarnStep& st : steps) {
    SCOPED_TRACE(st.seconds);
    // 10 km take 600 s: a second is 1/60 km.
    ASSERT_EQ(nav.getNextSegment(PointAtBearing(spec.shape[1], 270, st.seconds / 60.0)), 1);
    ASSERT_NEAR(nav.getTimeAwayFromNext(), st.seconds, 0.2);
    EXPECT_EQ(nav.isTimeToWarn(), st.warn);
  }
}

TEST_F(NavigateTest, NoWarningUntilTheTimeHasBeenAbove60) {
  ImageSpec spec = Straight(600);
  CNavigateMgr nav;
  Load(nav, spec);
  ASSERT_EQ(nav.getNextSegment(PointAtBearing(spec.shape[1], 270, 0.5)), 1);
  EXPECT_EQ(nav.isTimeToWarn(), 0);
}

TEST_F(NavigateTest, UntimedRoutesUseTheSmoothedSpeed) {
  ImageSpec spec = Straight(-1000);
  CNavigateMgr nav;
  Load(nav, spec);
  ASSERT_EQ(nav.getNextSegment(PointAtBearing(spec.shape[1], 270, 1.5)), 1);
  const double miles = nav.getDistanceAwayFromNext() * 0.0006213727498467238;
  nav.getAvgAndMaxSpeed(30.0, nullptr, nullptr, 1);
  EXPECT_DOUBLE_EQ(nav.getTimeAwayFromNext(), miles / 30.0 * 3600.0);
  EXPECT_DOUBLE_EQ(nav.getTimeLeftInTrip(), nav.getDistanceLeftInTrip() / 30.0 * 3600.0);
  nav.getAvgAndMaxSpeed(0.5, nullptr, nullptr, 1);
  EXPECT_EQ(nav.getTimeAwayFromNext(), kNavUnknownTime);
  EXPECT_EQ(nav.getTimeLeftInTrip(), kNavUnknownTime);
}

TEST_F(NavigateTest, EqualDistancesGiveUnknownTimesNotADivisionByZero) {
  ImageSpec spec = Straight(600);
  spec.items[1].dist = 0;  // item 1 claims to lie at the start
  CNavigateMgr nav;
  Load(nav, spec);
  ASSERT_EQ(nav.getNextSegment(PointAtBearing(spec.shape[1], 270, 1.0)), 1);
  EXPECT_EQ(nav.getTimeAwayFromNext(), kNavUnknownTime);
  EXPECT_EQ(nav.getTimeLeftInTrip(), kNavUnknownTime);
}

TEST_F(NavigateTest, Version) {
  CNavigateMgr nav;
  short major = 0, minor = 0;
  int build = -1;
  nav.getVersion(&major, &minor, &build);
  EXPECT_EQ(major, 2);
  EXPECT_EQ(minor, 3);
  EXPECT_EQ(build, 0);
  nav.getVersion(nullptr, nullptr, nullptr);
}

}  // namespace
