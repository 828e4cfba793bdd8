// The host's coordinates and their edges, the names of sent waypoints, and
// the thinning of route points against a plain reading of its steps.
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gps_thinning.h"
#include "wizard/gps_transfer.h"
#include "wizard/transfer_wizard.h"

namespace {

using wizard::RoutePoint;
using wizard::TransferWizard;

// Zero degrees is 0x80000000 on both axes. Latitude takes both its ends, 0x53000000 and
// 0xAD000000, but longitude is half open: 0x26000000 is valid while 0xDA000000, the same meridian
// reached from the other side, is not. The rows pair the last valid value with the unit just
// beyond it.
TEST(HostUnits, ValidityEdges) {
  struct Case {
    std::uint32_t x, y;
    bool valid;
  } cases[] = {
      {0x80000000u, 0xAD000000u, true},  {0x80000000u, 0xAD000001u, false}, {0x80000000u, 0x53000000u, true},
      {0x80000000u, 0x52FFFFFFu, false}, {0x26000000u, 0x80000000u, true},  {0x25FFFFFFu, 0x80000000u, false},
      {0xD9FFFFFFu, 0x80000000u, true},  {0xDA000000u, 0x80000000u, false},
  };
  for (const Case& c : cases) EXPECT_EQ(wizard::ValidHostPosition({c.x, c.y}), c.valid) << std::hex << c.x << " " << c.y;
}

// A degree is 0x800000 units and y falls as latitude rises, so 90 gives 0x80000000 - 90 * 0x800000
// = 0x53000000. Half a unit rounds up. -90.0000001 lies about 0.84 units past the pole, which
// would round to 0xAD000001, and is refused.
TEST(HostUnits, DegreesRoundToTheNearestUnitAndNonsenseGivesNoPoint) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double lat, lon;
    bool ok;
    std::uint32_t x, y;
  } cases[] = {
      {0, 0, true, 0x80000000u, 0x80000000u},
      {-90, -180, true, 0x26000000u, 0xAD000000u},
      {90, 0, true, 0x80000000u, 0x53000000u},
      {0, 180, false, 0, 0},  // 0xDA000000: past the last valid x
      {-90.0000001, 0, false, 0, 0},
      {0, 0.4 / 8388608, true, 0x80000000u, 0x80000000u},
      {0, 0.5 / 8388608, true, 0x80000001u, 0x80000000u},
      {nan, 0, false, 0, 0},
      {0, inf, false, 0, 0},
      {-inf, 0, false, 0, 0},
      {1e300, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects {1, 1}, so a refused call that still wrote to the point is noticed.
    geoPoint p{1, 1};
    EXPECT_EQ(wizard::DegreesToHost(c.lat, c.lon, &p), c.ok) << c.lat << " " << c.lon;
    if (c.ok)
      EXPECT_EQ(p, (geoPoint{c.x, c.y}));
    else
      EXPECT_EQ(p, (geoPoint{1, 1})) << "left alone";
  }
  // The way back at the same edges: 0xAD000000 - 0x80000000 is 90 * 0x800000, with the sign turned
  // because y grows southwards.
  EXPECT_DOUBLE_EQ(wizard::HostLatitude(0xAD000000u), -90);
  EXPECT_DOUBLE_EQ(wizard::HostLongitude(0x26000000u), -180);
}

// Empty text gives the number padded to three digits, prefix or not. With a prefix the unpadded
// number goes in front and blanks at the end are dropped, so " Camp " with 12 keeps its leading
// blank as "12 Camp", and two blanks with 7 leave just "7". Without a prefix the text is kept as
// it is, blanks included.
TEST(Names, GpsWaypointNames) {
  struct Case {
    const char* text;
    bool prefix;
    int number;
    const char* name;
  } cases[] = {
      {"", false, 5, "005"},      {"", true, 5, "005"},         {"Camp", true, 5, "5Camp"},
      {"Camp", false, 5, "Camp"}, {" Camp ", true, 12, "12 Camp"}, {" Camp ", false, 1, " Camp "},
      {"", false, 1234, "1234"},  {"  ", true, 7, "7"},         {"", false, 0, "000"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TransferWizard::MakeGpsWaypointName(c.text, c.prefix, c.number), c.name)
        << '"' << c.text << "\" " << c.prefix << " " << c.number;
}

// A run of characters that are not allowed becomes a single dash, so the four bytes of the last
// row give one "-". A blank is allowed and splits a run, hence "A- -B".
TEST(Names, HandheldNames) {
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"A&&B", "A-B"},         {"A& &B", "A- -B"},  {"Camp 2", "Camp 2"}, {"&lead", "-lead"}, {"trail!?", "trail-"},
      {"a\tb", "a-b"},         {"", ""},            {"\xE9t\xE9", "-t-"},   // bytes above 127 are no letters
      {"\xC3\xA9\xC3\xA9", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(TransferWizard::MakeHandheldName(c.text), c.name) << c.text;
}

// 7919 leaves 2 modulo 13, so for ten points y steps through 0, 2, 4 up to 12 and then 1, 3, 5
// times 3000: a straight climb to index 6, then a sharp drop.
std::vector<geoPoint> Zigzag(int n) {
  std::vector<geoPoint> line;
  for (int i = 0; i < n; ++i)
    line.push_back({0x80000000u + static_cast<std::uint32_t>(i) * 4000u,
                    0x80000000u + static_cast<std::uint32_t>((i * 7919) % 13) * 3000u});
  return line;
}

TEST(Thinning, EdgesOfTheLimit) {
  const std::vector<geoPoint> line = Zigzag(10);
  EXPECT_EQ(Thinned(line, {0, 9}, 10), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "as long as the limit";
  EXPECT_EQ(Thinned(line, {0, 9}, 2), (std::vector<int>{0, 9})) << "limit 2 keeps the ends only";
  EXPECT_EQ(Thinned(line, {9, 0, 4, 0}, 3), (std::vector<int>{0, 4, 9})) << "must-keep in input order, once";
  // The limit holds back only added points: four distinct must-keep points survive a limit of 3.
  EXPECT_EQ(Thinned(line, {0, 9, 3, 5}, 3).size(), 4u) << "must-keep points stay past the limit";
  EXPECT_EQ(Thinned({}, {0}, 5), std::vector<int>{});
  std::vector<geoPoint> straight;
  for (std::uint32_t i = 0; i < 6; ++i) straight.push_back({0x80000000u + i * 1000u, 0x80000000u});
  // The limit is a ceiling, not a target: two points come back although four were allowed.
  EXPECT_EQ(Thinned(straight, {0, 5}, 4), (std::vector<int>{0, 5})) << "nothing off the line: nothing added";
  EXPECT_EQ(Thinned(line, {}, 4), std::vector<int>{}) << "nothing kept to start from";
}

TEST(Thinning, AsThePlainStepsOnRandomRoutes) {
  // The seed is fixed, so a failing route number can be run again with the same points.
  std::mt19937 random(20261213);
  for (int route = 0; route < 2000; ++route) {
    const int n = 2 + static_cast<int>(random() % 120);
    std::vector<geoPoint> line;
    // Latitudes 44, 72, 0 and -60 degrees.
    const std::uint32_t bases[] = {0x6A000000u, 0x5C000000u, 0x80000000u, 0x9E000000u};
    // Latitude cycles by 4 and the step scale below by 5, so each latitude meets both scales
    // within 20 routes.
    std::uint32_t x = 0x80000000u + static_cast<std::uint32_t>(random() % 0x1000000), y = bases[route % 4];
    for (int i = 0; i < n; ++i) {
      // Walks with repeated points, straight runs and sharp turns.
      const int step = static_cast<int>(random() % 5);
      // Steps of up to about 50 m on most routes, up to about 5 km on every
      // fifth, so that some stretches are wider than the plane is trusted.
      const std::uint32_t scale = route % 5 == 0 ? 100 : 1;
      if (step == 1) x += static_cast<std::uint32_t>(random() % 40000) * scale;
      if (step == 2) y += static_cast<std::uint32_t>(random() % 40000) * scale;
      if (step >= 3) x += 20000 * scale, y -= static_cast<std::uint32_t>(random() % 30000) * scale;
      line.push_back({x, y});
    }
    // Both ends are always kept; up to three more indices may repeat one another or an end, which
    // exercises the dropping of duplicates.
    std::vector<std::int32_t> keep = {0, n - 1};
    for (int k = static_cast<int>(random() % 4); k > 0; --k) keep.push_back(static_cast<std::int32_t>(random() % n));
    const int limit = 2 + static_cast<int>(random() % 30);
    const std::vector<int> plain = PlainThinning(line, std::vector<int>(keep.begin(), keep.end()), limit);
    ASSERT_EQ(Thinned(line, keep, limit), plain) << "route " << route << " of " << n << " to " << limit;
  }
}

}  // namespace
