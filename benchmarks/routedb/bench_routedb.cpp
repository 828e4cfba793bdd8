// A road route of 500 items and 4,400 shape points (65,356 bytes), read the
// ways its users read it: showing the route (every shape point) and listing
// it (every item's distance), each through one open per value (the peer) and
// through one pass over the record; and loading it into the guidance object.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "map/dm.h"
#include "navigate/navigatemgr.h"
#include "platform/bytes.h"
#include "routes/routedb.h"
#include "testing/mapbuilder.h"
#include "testing/routeimage.h"
#include "testing/tempdir.h"

namespace {

namespace tr = testing_route;

// The record comes to 76 bytes of header, 500 items of 60, 2 vias of 40 and 4,400 points of 8,
// 65,356 in all. With an item on every eighth point, 500 items need at least 3,993 points.
constexpr int kItems = 500;
constexpr int kShape = 4400;
const char16_t* const kPath = u"\\My Documents\\Long.rte";

// Writes the route once per process.
void MakeRoute() {
  // The benchmark library may call a benchmark function several times, and each benchmark here
  // calls this first; the pointer doubles as the flag that the route is written.
  static testing_support::TempDir* dir = nullptr;
  if (dir) return;
  dir = new testing_support::TempDir;
  static testing_support::ScopedEnv env("QARN_HANDHELD_ROOT", dir->str());
  std::filesystem::create_directories(dir->path() / "My Documents");
  DmSuppSetActivePath(u"\\My Documents");
  tr::ImageSpec s;
  s.name = "Long";
  geoPoint p = tr::GeoFromDegrees(47.0, -122.0);
  for (int i = 0; i < kShape; ++i) {
    s.shape.push_back(p);
    // Points 0, 8, 16 and so on become items until there are 500, the last at point 3,992; the
    // remaining points carry shape only.
    if (i % 8 == 0 && static_cast<int>(s.items.size()) < kItems)
      s.items.push_back({"Road " + std::to_string(i), "N", i * 10, i * 300, 0, 4, p});
    // Alternating bearings make a staircase, so no three consecutive points lie on one line.
    p = tr::PointAtBearing(p, i % 2 ? 0 : 90, 0.1);
  }
  s.vias = {{"From", s.shape.front()}, {"To", s.shape.back()}};
  std::vector<std::uint8_t> image = tr::EncodeRouteImage(s);
  // Stored big-endian: every 32-bit field but the texts, the double whole.
  auto swap = [&](std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, &image[at], 4);
    platform::PutBE32(&image[at], v);
  };
  swap(0);
  swap(40);
  // The double is reversed as one 8-byte value, high word first; swapping its two halves
  // separately would leave them in the wrong order.
  std::uint64_t bits;
  std::memcpy(&bits, &image[44], 8);
  platform::PutBE32(&image[44], static_cast<std::uint32_t>(bits >> 32));
  platform::PutBE32(&image[48], static_cast<std::uint32_t>(bits));
  for (std::size_t at = 52; at < 76; at += 4) swap(at);
  std::size_t at = 76;
  // The first 36 bytes of an item are left as they are and its last six words swapped. The offset
  // runs on through the loops: 30,076 after the items, 30,156 after the vias, where the points
  // start.
  for (std::size_t i = 0; i < s.items.size(); ++i, at += 60)
    for (std::size_t f = 36; f < 60; f += 4) swap(at + f);
  for (std::size_t i = 0; i < s.vias.size(); ++i, at += 40) swap(at + 32), swap(at + 36);
  for (; at < image.size(); at += 4) swap(at);
  mapbuilder::MapImage db;
  db.records.push_back(image);
  db.Write("Long.rte", routes::kTypeRoad, routes::kCreatorQarn);
}

void BM_ShapeOpenPerPoint(benchmark::State& state) {
  MakeRoute();
  for (auto _ : state) {
    UInt16 n = 0;
    RouteDbGetShapeCount(kPath, &n);
    std::vector<geoPoint> pts(n);
    for (UInt16 i = 0; i < n; ++i) RouteDbGetShapePoint(kPath, i, &pts[i]);
    benchmark::DoNotOptimize(pts.data());
  }
  // Counted in points, as in the one-pass benchmark, so the two rates compare directly.
  state.SetItemsProcessed(state.iterations() * kShape);
}
BENCHMARK(BM_ShapeOpenPerPoint)->Unit(benchmark::kMillisecond);

void BM_ShapeOnePass(benchmark::State& state) {
  MakeRoute();
  for (auto _ : state) {
    UInt16 n = 0;
    geoPoint* pts = nullptr;
    RouteDbGetShapePoints(kPath, &n, &pts);
    benchmark::DoNotOptimize(pts);
    // The caller owns the returned array, so freeing it is part of each timed pass.
    std::free(pts);
  }
  state.SetItemsProcessed(state.iterations() * kShape);
}
BENCHMARK(BM_ShapeOnePass)->Unit(benchmark::kMillisecond);

void BM_ItemDistancesOpenPerItem(benchmark::State& state) {
  MakeRoute();
  for (auto _ : state) {
    Int32 sum = 0;
    for (UInt16 i = 0; i < kItems; ++i) {
      Int32 feet = 0;
      // The null point argument asks for the distance alone.
      RouteDbGetItemPoint(kPath, i, nullptr, &feet);
      sum += feet;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ItemDistancesOpenPerItem)->Unit(benchmark::kMillisecond);

void BM_LoadForGuidance(benchmark::State& state) {
  MakeRoute();
  for (auto _ : state) {
    // Releasing first makes every pass load into a newly created state; both steps are inside the
    // measured time.
    RouteStateReleaseRoute();
    RouteStateCreate();
    benchmark::DoNotOptimize(RouteLoad(&RouteStateGet(), kPath));
  }
}
BENCHMARK(BM_LoadForGuidance)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
