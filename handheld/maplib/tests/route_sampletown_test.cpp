// Routing across the sample town "Harbor Falls": its routing records must
// give routes that run along the streets it draws, as the demo shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "platform/bytes.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"

namespace {

namespace mb = mapbuilder;

// Town units back from a geoPoint (the town's projection is linear).
struct Town {
  double x, y;
};
Town ToTown(geoPoint p) {
  const auto o = mb::TownPoint(0, 0), k = mb::TownPoint(1000, 1000);
  return {(double(p.x) - o.x) * 1000.0 / (double(k.x) - o.x), (double(p.y) - o.y) * 1000.0 / (double(k.y) - o.y)};
}
geoPoint Geo(double x, double y) {
  const auto p = mb::TownPoint(x, y);
  return geoPoint{p.x, p.y};
}

// The streets of the default town, in town units: avenues at x = 100 ..
// 1600 from y 50 to 1250, streets at y = 100 .. 1200 from x 50 to 1650,
// none through Lincoln Park (410..690 x 310..590), and Pacific Hwy down the
// west side. `tol` allows for the overview tile's grid (about 7 units).
bool OnStreet(Town p, double tol) {
  auto inPark = [](double x, double y) { return x > 410 && x < 690 && y > 310 && y < 590; };
  const double ax = std::round(p.x / 100) * 100, sy = std::round(p.y / 100) * 100;
  if (std::fabs(p.x - ax) <= tol && ax >= 100 && ax <= 1600 && p.y >= 50 - tol && p.y <= 1250 + tol &&
      !inPark(ax, p.y))
    return true;
  if (std::fabs(p.y - sy) <= tol && sy >= 100 && sy <= 1200 && p.x >= 50 - tol && p.x <= 1650 + tol &&
      !inPark(p.x, sy))
    return true;
  return std::fabs(p.x - (45 + 18 * std::sin(p.y / 260.0))) <= tol;
}

struct Route {
  double miles = 0;
  std::uint32_t time = 0;
  std::vector<std::string> names, dirs;
  std::vector<geoPoint> shape;
};

std::string Text(platform::ByteReader& r, std::size_t n) {
  std::string s(n, '\0');
  r.GetBytes(s.data(), n);
  return s.substr(0, s.find('\0'));
}

bool Read(const char* name, Route* out) {
  const LocalID id = DmFindDatabase(0, name);
  DmOpenRef db = id ? DmOpenDatabase(0, id, dmModeReadOnly) : nullptr;
  if (!db) return false;
  const MemHandle h = DmQueryRecord(db, 0);
  platform::ByteReader r(static_cast<const UInt8*>(MemHandleLock(h)), MemHandleSize(h));
  std::uint32_t skip = 0, hi = 0, lo = 0, items = 0, points = 0;
  r.Skip(40);
  r.GetBE32(out->time);
  r.GetBE32(hi);
  r.GetBE32(lo);
  const std::uint64_t bits = (std::uint64_t(hi) << 32) | lo;
  std::memcpy(&out->miles, &bits, 8);
  r.GetBE32(skip);
  r.GetBE32(items);
  r.Skip(12);
  bool ok = r.GetBE32(points);
  for (std::uint32_t i = 0; ok && i < items; ++i) {
    out->names.push_back(Text(r, 32));
    out->dirs.push_back(Text(r, 4));
    ok = r.Skip(24);
  }
  ok = ok && r.Skip(80);
  for (std::uint32_t i = 0; ok && i < points; ++i) {
    geoPoint q{};
    r.GetBE32(q.x);
    ok = r.GetBE32(q.y);
    out->shape.push_back(q);
  }
  MemHandleUnlock(h);
  DmCloseDatabase(db);
  return ok;
}

class SampleTownRoute : public ::testing::Test {
 protected:
  void SetUp() override { town_ = folder_.Add("HarborFalls.pdb", mb::BuildTown()); }
  void TearDown() override {
    if (LocalID id = DmFindDatabase(0, "Town.rte")) DmDeleteDatabase(0, id);
  }
  Route Find(Town from, Town to, RoutePreference pref) {
    Route r;
    if (LocalID id = DmFindDatabase(0, "Town.rte")) DmDeleteDatabase(0, id);
    const geoPoint stops[] = {Geo(from.x, from.y), Geo(to.x, to.y)};
    EXPECT_EQ(RouteBetweenGeopoints(1, &town_, 2, stops, "Town.rte", "From", "To", pref, nullptr, nullptr, nullptr,
                                    nullptr),
              0);
    EXPECT_TRUE(Read("Town.rte", &r));
    return r;
  }

  mb::MapFolder folder_;
  DataSourceDBRef town_{};
};

TEST_F(SampleTownRoute, RoutesRunAlongTheStreets) {
  struct Case {
    Town from, to;
    double east, south;  // the shortest walk along the streets, town units
    const char* what;
    const char* via = nullptr;  // a road the route must take
  };
  const Case cases[] = {
      {{150, 100}, {1450, 1000}, 1300, 900, "north-west to south-east across the grid"},
      {{500, 250}, {550, 600}, 250, 350, "around Lincoln Park"},
      {{1300, 1150}, {200, 150}, 1100, 1000, "south-east to north-west"},
      {{900, 450}, {1100, 700}, 200, 250, "Broadway to Main St"},
      {{100, 150}, {63, 420}, 40, 270, "onto the highway", "Pacific Hwy"},
  };
  // Metres per town unit east and south (the town spans 0.040 by 0.030
  // degrees over 1700 by 1440 units at 47.6 degrees north).
  const double kEast = 0.040 / 1700 * 111319.5 * std::cos(47.6 * 3.141592653589793 / 180);
  const double kSouth = 0.030 / 1440 * 111319.5;
  for (const Case& c : cases) {
    for (RoutePreference pref : {0u, 2u}) {
      SCOPED_TRACE(std::string(c.what) + (pref ? " (Quickest)" : " (Shortest)"));
      const Route r = Find(c.from, c.to, pref);
      ASSERT_GE(r.shape.size(), 3u);
      ASSERT_FALSE(r.names.empty());
      // Every shape point and the pieces between them lie on a street.
      double drawn = 0;  // metres along the shape
      for (std::size_t i = 0; i < r.shape.size(); ++i) {
        const Town p = ToTown(r.shape[i]);
        EXPECT_TRUE(OnStreet(p, 7)) << "point " << i << " at " << p.x << ", " << p.y;
        if (i == 0) continue;
        const Town q = ToTown(r.shape[i - 1]);
        drawn += std::hypot((p.x - q.x) * kEast, (p.y - q.y) * kSouth);
        for (double t : {0.25, 0.5, 0.75}) {
          const Town m{q.x + (p.x - q.x) * t, q.y + (p.y - q.y) * t};
          EXPECT_TRUE(OnStreet(m, 7)) << "between points " << i - 1 << " and " << i << " at " << m.x << ", " << m.y;
        }
      }
      // The distance: at least the straight line, and for the shortest
      // route about the walk along the streets; the totals count the
      // whole edge at each end, up to a block more on each side.
      const double metres = r.miles * 1609.344;
      const double dx = std::fabs(c.to.x - c.from.x) * kEast, dy = std::fabs(c.to.y - c.from.y) * kSouth;
      const double walk = c.east * kEast + c.south * kSouth;
      EXPECT_GE(metres, 0.99 * std::hypot(dx, dy));
      // The shape goes the way the route goes: no street run back and forth.
      EXPECT_GE(drawn, 0.97 * walk);
      EXPECT_LE(drawn, metres * 1.03 + 20);
      if (pref == 0) {
        EXPECT_GE(metres, 0.97 * walk);
        EXPECT_LE(metres, 1.03 * walk + 2 * 100 * kSouth);
      } else {
        EXPECT_LE(metres, 1.6 * walk + 2 * 100 * kSouth);
      }
      EXPECT_GT(r.time, 0u);
      if (c.via) {
        EXPECT_NE(std::find(r.names.begin(), r.names.end(), c.via), r.names.end());
      }
      for (std::size_t i = 0; i < r.names.size(); ++i) {
        const std::string& n = r.names[i];
        EXPECT_TRUE(n.ends_with(" St") || n.ends_with(" Ave") || n == "Broadway" || n == "Pacific Hwy") << n;
        EXPECT_FALSE(r.dirs[i].empty());
      }
    }
  }
}

TEST_F(SampleTownRoute, QuickestTakesTheArterial) {
  const Route shortest = Find({150, 100}, {1450, 1000}, 0), quickest = Find({150, 100}, {1450, 1000}, 2);
  EXPECT_LE(shortest.miles, quickest.miles * 1.001);
  EXPECT_LT(quickest.time, shortest.time);
  EXPECT_NE(std::find(quickest.names.begin(), quickest.names.end(), "Broadway"), quickest.names.end());
}

}  // namespace
