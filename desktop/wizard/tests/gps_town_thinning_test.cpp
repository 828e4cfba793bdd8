// Thinning the shape of routes the map library computes across the sample
// town (long straight runs along the grid, turns at the crossings) gives the
// same kept points as the plain reading of the steps.
#include <cstring>

#include "gps_thinning.h"
#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "platform/bytes.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"

namespace {

namespace mb = mapbuilder;

// The route database's shape points and the positions of its itinerary
// items (where the directions are).
bool ReadShape(const char* name, std::vector<geoPoint>* shape, std::vector<geoPoint>* turns) {
  const LocalID id = DmFindDatabase(0, name);
  DmOpenRef db = id ? DmOpenDatabase(0, id, dmModeReadOnly) : nullptr;
  if (!db) return false;
  const MemHandle h = DmQueryRecord(db, 0);
  platform::ByteReader r(static_cast<const UInt8*>(MemHandleLock(h)), MemHandleSize(h));
  std::uint32_t items = 0, points = 0;
  r.Skip(56);
  r.GetBE32(items);
  r.Skip(12);
  bool ok = r.GetBE32(points);
  for (std::uint32_t i = 0; ok && i < items; ++i) {
    geoPoint at{};
    r.Skip(52);
    r.GetBE32(at.x);
    ok = r.GetBE32(at.y);
    turns->push_back(at);
  }
  ok = ok && r.Skip(80);
  for (std::uint32_t i = 0; ok && i < points; ++i) {
    geoPoint q{};
    r.GetBE32(q.x);
    ok = r.GetBE32(q.y);
    shape->push_back(q);
  }
  MemHandleUnlock(h);
  DmCloseDatabase(db);
  return ok;
}

TEST(TownThinning, AsThePlainStepsOnTheLibrarysRoutes) {
  mb::MapFolder folder;
  DataSourceDBRef town = folder.Add("HarborFalls.pdb", mb::BuildTown());
  const double places[][2] = {{150, 100},  {1450, 1000}, {500, 250}, {550, 600}, {1300, 1150},
                              {200, 150},  {900, 450},   {1100, 700}, {100, 150}, {63, 420},
                              {1600, 200}, {300, 1200}};
  int routes = 0;
  for (const auto& from : places)
    for (const auto& to : places) {
      if (&from == &to) continue;
      for (RoutePreference pref : {0u, 2u}) {
        if (LocalID id = DmFindDatabase(0, "Town.rte")) DmDeleteDatabase(0, id);
        const auto a = mb::TownPoint(from[0], from[1]), b = mb::TownPoint(to[0], to[1]);
        const geoPoint stops[] = {{a.x, a.y}, {b.x, b.y}};
        if (RouteBetweenGeopoints(1, &town, 2, stops, "Town.rte", "From", "To", pref, nullptr, nullptr, nullptr,
                                  nullptr) != 0)
          continue;
        std::vector<geoPoint> shape, turns;
        ASSERT_TRUE(ReadShape("Town.rte", &shape, &turns));
        if (shape.size() < 3) continue;
        ++routes;
        // The directions' points are kept, as a road route's are.
        std::vector<std::int32_t> keep = {0, static_cast<std::int32_t>(shape.size()) - 1};
        for (const geoPoint& t : turns)
          for (std::size_t i = 0; i < shape.size(); ++i)
            if (shape[i] == t) {
              keep.push_back(static_cast<std::int32_t>(i));
              break;
            }
        for (int limit : {2, 4, 8, 16, 40}) {
          const std::vector<int> plain = PlainThinning(shape, std::vector<int>(keep.begin(), keep.end()), limit);
          ASSERT_EQ(Thinned(shape, keep, limit), plain) << routes << " to " << limit;
        }
      }
    }
  EXPECT_GT(routes, 100);
  if (LocalID id = DmFindDatabase(0, "Town.rte")) DmDeleteDatabase(0, id);
}

}  // namespace
