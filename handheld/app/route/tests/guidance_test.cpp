/*
 * Drives turn-by-turn guidance over a small road route written to a temporary folder and checks
 * the result codes, the two text lines and the voice prompts. The fixture names the route as
 * tracked but leaves loading to each test, so the state before a load can be tested too. A test
 * then feeds positions along the road to the guidance and reads back the texts and the sound log.
 * Route, tracking, prompt and GPS state are global, so the fixture resets them around each test.
 * The trip text is tested apart, without the fixture.
 */
#include "routes/guidance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bigendian.h"
#include "map/dm.h"
#include "navigate/navigatemgr.h"
#include "platform/sound.h"
#include "prefs/prefs.h"
#include "qarnhh/gpslink.h"
#include "routes/prompts.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "testing/mapbuilder.h"
#include "testing/routeimage.h"
#include "testing/tempdir.h"

namespace {

namespace tr = testing_route;

using route_test::BigEndianOf;

// A road route east 2 km (First Ave), right onto Second St for 2 km south,
// right onto Third St for 4 km west to the finish; 30 mph throughout.
struct Road {
  geoPoint a, b, c, d;
  tr::ImageSpec spec;
  // Legs of 2, 2 and 4 km make 8 km in 960 s, or 120 s per km. The items carry running totals at
  // their start: Second St at 240 s and 6562 feet (2 km), Third St at 480 s and 13123 feet (4 km).
  Road() {
    a = tr::GeoFromDegrees(47.6, -122.4);
    b = tr::PointAtBearing(a, 90, 2.0);
    c = tr::PointAtBearing(b, 180, 2.0);
    d = tr::PointAtBearing(c, 270, 4.0);
    spec.name = "Road";
    spec.totalTime = 960;
    spec.totalMiles = 8 * 0.6213712;
    spec.items = {{"First Ave", "E", 0, 0, 1, 4, a},
                  {"Second St", "S", 240, 6562, 0, 4, b},
                  {"Third St", "W", 480, 13123, 0, 4, c}};
    spec.vias = {{"Home", a}, {"Work", d}};
    spec.shape = {a, b, c, d};
  }
};

class GuidanceTest : public ::testing::Test {
 protected:
  // dir_ is declared before env_, so the folder exists when its path goes into the environment
  // variable. Keep that order.
  GuidanceTest() : env_("QARN_HANDHELD_ROOT", dir_.str()) {
    std::filesystem::create_directories(dir_.path() / "My Documents");
    DmSuppSetActivePath(u"\\My Documents");
    routes::TrackingReset();
    qarnhh::SettingsLoad();
    Voice(1);
    fix_.fixStatus = 3;
    // The global borrows a pointer to a member, so the destructor must clear it before fix_ goes
    // away.
    g_gpsState = &fix_;
    // A segment already spoken is not spoken again, so memory left from an earlier test could
    // silence a prompt expected here.
    routes::PromptMemoryReset();
    routes::SetRouteChanged(false);
    routes::SetRouteTypeFlag(-1);
    TrackingSetTowardsStart(0);
    RouteStateReleaseRoute();
    RouteStateCreate();
    mapbuilder::MapImage image;
    image.records.push_back(BigEndianOf(road_.spec));
    // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(image.Write("Road.rte", routes::kTypeRoad, routes::kCreatorQarn), 0);
    routes::Tracking().route = 1;
    TrackingSetFile(u"\\My Documents\\Road.rte");
    platform::sound::ClearLog();
  }
  ~GuidanceTest() override {
    g_gpsState = nullptr;
    RouteStateReleaseRoute();
    routes::TrackingReset();
    // The databases outlive the folder: the next test writes its own.
    if (const LocalID id = DmFindDatabase(0, "Road.rte")) DmDeleteDatabase(0, id);
  }
  static void Voice(int v) {
    qarnhh::SettingsSetVoice(v);
    qarnhh::PrefsApply();
  }
  struct Step {
    std::int32_t result;
    std::u16string line1, line2;
  };
  // Both buffers start as "(old)", so a test can tell a line that guidance left alone from one it
  // wrote.
  Step Guide(geoPoint at) {
    char16_t l1[80] = u"(old)", l2[80] = u"(old)";
    const std::int32_t r = routes::NavComputeGuidance(at, l1, l2);
    return {r, l1, l2};
  }
  // Empties the log as it reads, so each call gives only the prompts played since the last one.
  static std::vector<int> Heard() {
    std::vector<int> ids;
    for (const auto& p : platform::sound::Log()) ids.push_back(p.id);
    platform::sound::ClearLog();
    return ids;
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_;
  GpsFixState fix_{};
  Road road_;
};

TEST_F(GuidanceTest, LinesAndPromptsAlongARoadRoute) {
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 1));
  // A quarter mile before the right turn, 48 seconds away.
  const geoPoint beforeTurn = tr::PointAtBearing(road_.b, 270, 0.25 / 0.6213712);
  Step s = Guide(beforeTurn);
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(s.line1, u"Turn right at Second St:");
  EXPECT_EQ(s.line2, u"0.2 miles in under a minute.");
  EXPECT_EQ(Heard(), (std::vector<int>{222, 262}));
  // The next second: the same segment is not spoken again.
  s = Guide(tr::PointAtBearing(road_.b, 270, 0.24 / 0.6213712));
  EXPECT_EQ(s.result, 1);
  EXPECT_EQ(Heard(), std::vector<int>{});

  // Two miles before the finish: minutes to go on line 2, line 1 kept.
  s = Guide(tr::PointAtBearing(road_.d, 90, 2.0 / 0.6213712));
  EXPECT_EQ(s.result, 999);
  EXPECT_EQ(s.line1, u"(old)");
  EXPECT_EQ(s.line2.substr(0, 21), u"Finish: 2.0 miles in ");
  // The last nine characters are compared and the number of minutes before them is left open. At
  // 120 s per km, 2 miles (3.2 km) take about 6.4 minutes.
  EXPECT_EQ(s.line2.substr(s.line2.size() - 9), u" minutes.");
  // At the finish.
  s = Guide(tr::PointAtBearing(road_.d, 90, 0.01));
  EXPECT_EQ(s.result, 999);
  EXPECT_EQ(s.line1, u"At Finish.");
  EXPECT_EQ(s.line2, u"(old)");

  // Covers both calls on the last leg: approach and arrival together give a single prompt.
  EXPECT_EQ(Heard(), std::vector<int>{233});
}

// Backwards the route's start is the finish: the last leg's lines and
// prompt, and the arrival.
TEST_F(GuidanceTest, BackwardsTheStartIsTheFinish) {
  TrackingSetTowardsStart(1);
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 1));
  // Westwards to Third St, north on Second St, west on First Ave to Home.
  Step s = Guide(tr::PointAtBearing(road_.d, 90, 1.0));
  EXPECT_EQ(s.result, 2);
  s = Guide(tr::PointAtBearing(road_.c, 0, 1.0));
  EXPECT_EQ(s.result, 1);
  // Drops the prompts of the first two legs, so that the check below hears the last leg alone.
  Heard();
  s = Guide(tr::PointAtBearing(road_.b, 270, 1.0));
  EXPECT_EQ(s.result, routes::kGuidanceLastLeg);
  EXPECT_EQ(s.line2.substr(0, 21), u"Finish: 0.6 miles in ");
  EXPECT_FALSE(Heard().empty());
  s = Guide(tr::PointAtBearing(road_.a, 90, 0.01));
  EXPECT_EQ(s.result, routes::kGuidanceLastLeg);
  EXPECT_EQ(s.line1, u"At Finish.");
}

TEST_F(GuidanceTest, NoGuidanceUnlessTrackingTheLoadedRoadRoute) {
  const geoPoint on = tr::PointAtBearing(road_.b, 270, 0.5);
  EXPECT_EQ(Guide(on).result, 0);  // nothing loaded
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 0));
  EXPECT_EQ(Guide(on).result, 0);  // a direct route
  // The file is already loaded, so this call changes only the route type, from 0 to 1, and
  // guidance starts.
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 1));
  EXPECT_EQ(Guide(on).result, 1);
  routes::SetRouteChanged(true);
  EXPECT_EQ(Guide(on).result, 0);
  routes::SetRouteChanged(false);
  // The loaded route is not the tracked one.
  TrackingSetFile(u"\\My Documents\\Other.rte");
  EXPECT_EQ(Guide(on).result, 0);
  // Naming the file again after a clear does not bring guidance back. The fixture also set
  // Tracking().route to 1, which is not repeated here.
  TrackingClear();
  TrackingSetFile(u"\\My Documents\\Road.rte");
  EXPECT_EQ(Guide(on).result, 0);
  // Null buffers are passed while guidance is off, so this covers only the case where no line is
  // written.
  EXPECT_EQ(routes::NavComputeGuidance(on, nullptr, nullptr), 0);
}

TEST_F(GuidanceTest, StatusTextForwardsAndBackwards) {
  EXPECT_EQ(std::u16string(routes::RouteStateStatusText(road_.a)), u"No route active");
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 1));
  EXPECT_EQ(std::u16string(routes::RouteStateStatusText(tr::PointAtBearing(road_.b, 270, 0.5))), u"At Second St");
  EXPECT_EQ(std::u16string(routes::RouteStateStatusText(tr::PointAtBearing(road_.d, 90, 0.5))), u"At destination");
  // Loading the same file again would keep the loaded route, so it is released first to get a
  // fresh load with the new direction set.
  RouteStateReleaseRoute();
  TrackingSetTowardsStart(1);
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 1));
  EXPECT_EQ(std::u16string(routes::RouteStateStatusText(tr::PointAtBearing(road_.a, 90, 0.5))), u"At destination");
}

TEST_F(GuidanceTest, TrackingLoadRouteLoadsOnlyAnotherFile) {
  EXPECT_FALSE(TrackingLoadRoute(u"\\My Documents\\Missing.rte", 1));
  EXPECT_EQ(RouteNavigator(), nullptr);
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 1));
  const CNavigateMgr* first = RouteNavigator();
  routes::SetRouteChanged(true);
  ASSERT_TRUE(TrackingLoadRoute(u"\\My Documents\\Road.rte", 0));
  // The same pointer means that the second call did not rebuild the navigator, though it still
  // took the new type and cleared the changed flag.
  EXPECT_EQ(RouteNavigator(), first);
  EXPECT_EQ(routes::RouteTypeFlag(), 0);
  EXPECT_FALSE(routes::RouteChanged());
  EXPECT_EQ(RouteStateGet().selectedRow, -1);
}

// From an hour up the seconds are dropped: 3725 s is 1 hr. 2 min. 5 s and shows as "1 hr. 2 min.".
// The hour form already applies at 300 s, while 250 s still shows minutes and seconds. A time of
// -1000 gives N/A and leaves the distance as usual.
TEST(RouteTripText, FormsAndRounding) {
  const struct {
    std::int32_t seconds;
    double miles;
    bool finish;
    const char16_t* text;
  } cases[] = {
      {250, 3.96, true, u" Time to Finish: 4 min. 10 sec\r\n Distance to Finish: 4.0 mi."},
      {-1000, 3.96, true, u" Time to Finish: N/A.\r\n Distance to Finish: 4.0 mi."},
      {3725, 12.34, true, u" Time to Finish: 1 hr. 2 min.\r\n Distance to Finish: 12.3 mi."},
      {300, 0.04, false, u" Trip Time: 0 hr. 5 min.\r\n Trip Distance: 0.0 mi."},
      {0, 0, false, u" Trip Time: 0 min. 0 sec\r\n Trip Distance: 0.0 mi."},
      {-1000, 7.25, false, u" Trip Time: N/A.\r\n Trip Distance: 7.3 mi."},
  };
  for (const auto& c : cases) {
    char16_t buf[80];
    const std::int32_t n = RouteTripText(&RouteStateGet(), c.seconds, c.miles, buf, 80, c.finish);
    EXPECT_EQ(std::u16string(buf), c.text) << c.seconds;
    // The return value is the text length without the terminator.
    EXPECT_EQ(n, static_cast<std::int32_t>(std::u16string(c.text).size()));
  }
  // The size counts the terminator, so ten places hold nine characters, cut after " Time to ".
  char16_t small[10];
  RouteTripText(&RouteStateGet(), 250, 1, small, 10, true);
  EXPECT_EQ(std::u16string(small), u" Time to ");
}

}  // namespace
