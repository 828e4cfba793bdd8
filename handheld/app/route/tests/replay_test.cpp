// A drive along Short.rte (a road route the router makes across the sample
// town) replayed through the running program: the shell headless under the
// manual clock, receiver 1 on a simulated receiver, one fix a second along
// the route's shape, forwards and then backwards. The one-second tick feeds
// guidance, which writes the panel every fifth tick, speaks the turns and
// arrives; with the Directions dialog open the tick refreshes its read-outs
// instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "coords/units.h"
#include "fixture.h"
#include "map/dm.h"
#include "map/route.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "route/geodesy.h"
#include "routes/directions.h"
#include "routes/guidance.h"
#include "routes/prompts.h"
#include "routes/routedb.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "shell/gpsapi.h"
#include "shell/shell.h"
#include "testing/runningprogram.h"
#include "testing/sampletown.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;
using testing_support::NmeaSecond;
using testing_support::WaitFor;

constexpr const char16_t* kTown = u"\\My Documents\\Short.rte";
constexpr double kMetresPerSecond = 25.0;
constexpr double kKnotsPerMetreSecond = 1.9438445;

// Positions a second apart along a polyline at a steady speed, the last one
// at its end.
std::vector<geoPoint> Drive(const std::vector<geoPoint>& shape) {
  std::vector<geoPoint> out;
  double carried = 0;  // metres already walked into the current segment
  for (std::size_t i = 0; i + 1 < shape.size(); ++i) {
    const geoPoint a = shape[i], b = shape[i + 1];
    const double length = geodesy::GeoDistanceKm(&a, &b) * 1000.0;
    for (double at = carried; at < length; at += kMetresPerSecond) {
      const double f = at / length;
      out.push_back(geoPoint{static_cast<UInt32>(a.x + f * (static_cast<double>(b.x) - a.x)),
                             static_cast<UInt32>(a.y + f * (static_cast<double>(b.y) - a.y))});
      carried = at + kMetresPerSecond - length;
    }
    if (length <= carried) carried -= length;
  }
  out.push_back(shape.back());
  return out;
}

bool IsTurnClip(int id) {
  for (int turn : {235, 236, 221, 205, 224, 203, 230, 202, 222, 201, 223, 204, 237, 238})
    if (id == turn) return true;
  return false;
}

class Replay : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RunningProgram::ResetState();
    root_ = std::make_unique<catalog_fixture::Root>();
    // A shorter drive than the fixture's Town.rte, with its turns.
    DmSuppSetActivePath(u"\\My Documents");
    const DataSourceDBRef town = DataSourceMakeSourceRef(0, DmFindDatabase(0, "HarborFalls.pdb"));
    const auto a = mapbuilder::TownPoint(150, 100), b = mapbuilder::TownPoint(650, 450);
    const geoPoint stops[] = {{a.x, a.y}, {b.x, b.y}};
    ASSERT_EQ(RouteBetweenGeopoints(1, &town, 2, stops, "Short.rte", "From", "To", 0, nullptr, nullptr, nullptr,
                                    nullptr),
              0);
    program_.AttachReceiver();
  }
  void TearDown() override {
    program_.Close();
    RouteStateReleaseRoute();
  }

  void Start() {
    ASSERT_NO_FATAL_FAILURE(program_.Start());
    program_.Connect();
  }
  ui::test::App& app() { return program_.app(); }

  // Sends one second of the receiver at a position, heading for the next.
  void Feed(geoPoint at, geoPoint towards) {
    double lat = 0, lon = 0;
    GeoPointToDegrees(at, &lat, &lon);
    const double course = geodesy::GeoBearing(&at, &towards, 1);
    ASSERT_TRUE(program_.receiver().Send(NmeaSecond(3, lat, lon, kMetresPerSecond * kKnotsPerMetreSecond, course)));
    ASSERT_TRUE(WaitFor([&] {
      return g_GPSapi.ChkConnection(kGpsReceiver) && g_GPSapi.Status(kGpsReceiver) == 3 &&
             std::fabs(g_GPSapi.Latitude(kGpsReceiver) - lat) < 1e-6 &&
             std::fabs(g_GPSapi.Longitude(kGpsReceiver) - lon) < 1e-6;
    }));
  }
  struct Seen {
    bool drawn = false;
    std::u16string first, second;
    std::vector<int> clips;
  };
  Seen Tick() {
    app().run([] { panel::ForgetDrawn(); });
    platform::sound::ClearLog();
    app().advance(1000);
    Seen seen;
    const panel::Drawn d = app().read<panel::Drawn>([] { return panel::LastDrawn(); });
    seen.drawn = d.drawn;
    seen.first = d.first;
    seen.second = d.second;
    for (const auto& p : platform::sound::Log())
      if (p.kind == platform::sound::Played::Kind::Resource) seen.clips.push_back(p.id);
    return seen;
  }

  // Starts tracking Town.rte in a direction and drives it; the ticks seen.
  std::vector<Seen> DriveTown(bool backwards, const std::function<void(std::size_t, Seen&)>& each = {}) {
    std::vector<geoPoint> shape;
    {
      UInt16 n = 0;
      geoPoint* points = nullptr;
      EXPECT_TRUE(RouteDbGetShapePoints(kTown, &n, &points));
      shape.assign(points, points + n);
      std::free(points);
    }
    if (backwards) std::reverse(shape.begin(), shape.end());
    std::int32_t started = 0;
    app().run([&] {
      routes::Tracking().route = 1;
      TrackingSetFile(kTown);
      TrackingSetTowardsStart(backwards ? 1 : 0);
      RouteStateReleaseRoute();
      if (TrackingLoadRoute(kTown, 1)) started = TrackingStartRoute(1);
    });
    EXPECT_EQ(started, 1);
    const std::vector<geoPoint> drive = Drive(shape);
    std::vector<Seen> seen;
    for (std::size_t i = 0; i < drive.size() + 6; ++i) {
      const std::size_t k = std::min(i, drive.size() - 1);
      Feed(drive[k], drive[std::min(k + 1, drive.size() - 1)]);
      seen.push_back(Tick());
      if (each) each(i, seen.back());
    }
    return seen;
  }

  std::unique_ptr<catalog_fixture::Root> root_;
  testing_support::RunningProgram program_;
};

// The panel's guidance every fifth tick from the first, the turns spoken,
// and the arrival at the end, both ways along the route.
TEST_F(Replay, ForwardsAndBackwardsAlongTheTownRoute) {
  Start();
  for (bool backwards : {false, true}) {
    SCOPED_TRACE(backwards ? "backwards" : "forwards");
    const std::vector<Seen> seen = DriveTown(backwards);
    std::vector<std::size_t> shown;
    int turns = 0;
    bool lastLeg = false, arrived = false;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const Seen& s = seen[i];
      if (s.drawn && s.first.rfind(u"Gps Status", 0) != 0 && s.first.rfind(u"GPS Status", 0) != 0) shown.push_back(i);
      turns += static_cast<int>(std::count_if(s.clips.begin(), s.clips.end(), IsTurnClip));
      if (std::find(s.clips.begin(), s.clips.end(), routes::kClipLastLegFirst.first) != s.clips.end() ||
          std::find(s.clips.begin(), s.clips.end(), routes::kClipLastLegFirst.second) != s.clips.end())
        lastLeg = true;
      for (int id : {routes::kClipArrival.first, routes::kClipArrival.second})
        arrived = arrived || std::find(s.clips.begin(), s.clips.end(), id) != s.clips.end();
    }
    ASSERT_GE(shown.size(), 3u);
    // Every fifth tick once the status line has had its turn, to the end:
    // the panel is never without guidance for longer.
    for (std::size_t k = 2; k < shown.size(); ++k) EXPECT_EQ(shown[k] - shown[k - 1], 5u) << shown[k];
    EXPECT_GE(shown.back() + 6, seen.size());
    EXPECT_GT(turns, 0);
    // Forwards the last leg is told, and the arrival that shares its segment
    // is not told again; backwards the last leg is the few metres from the
    // first item to the start, too short to tell, and the arrival is told.
    EXPECT_EQ(lastLeg, !backwards);
    EXPECT_EQ(arrived, backwards);
    EXPECT_EQ(seen[shown.back()].first, u"At Finish.");
  }
}

// With the Directions dialog open the tick refreshes its read-outs and
// leaves the panel alone.
TEST_F(Replay, DirectionsReadoutsFollowTheDrive) {
  Start();
  HWND dialog = nullptr;
  std::vector<std::u16string> legs, trips;
  bool panelDrawnWhileOpen = false;
  DriveTown(false, [&](std::size_t i, Seen& s) {
    if (i == 3) {
      app().run([] { OpenDirectionsDialog(ShellMainWindow(), kTown); });
      auto top = app().topModal();
      ASSERT_TRUE(top && top->caption == u"Directions");
      dialog = top->hwnd;
      return;
    }
    if (i > 3 && i < 12) {
      panelDrawnWhileOpen = panelDrawnWhileOpen || (s.drawn && s.first.rfind(u"Gps Status", 0) != 0);
      legs.push_back(app().text(app().read<HWND>([dialog] { return GetDlgItem(dialog, IDC_DIRECTIONS_LEG); })));
      trips.push_back(app().text(app().read<HWND>([dialog] { return GetDlgItem(dialog, IDC_DIRECTIONS_TRIP); })));
    }
    if (i == 12) app().answer(IDOK, u"Directions");
  });
  ASSERT_EQ(legs.size(), 8u);
  EXPECT_FALSE(panelDrawnWhileOpen);
  for (std::size_t k = 0; k < legs.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(legs[k].find(u" at "), std::u16string::npos) << std::string(legs[k].begin(), legs[k].end());
    EXPECT_NE(legs[k].find(u"\r\n"), std::u16string::npos);
    EXPECT_EQ(trips[k].rfind(u" Time to Finish: ", 0), 0u);
  }
  // The distance to the finish shrinks as the drive goes on.
  EXPECT_NE(trips.front(), trips.back());
}

}  // namespace
