// A full redraw of a dense 240 x 320 view of a builder-made town (a grid of
// 200 x 200 named streets with address ranges, its labels, water, a park and
// points of interest) at three magnifications and one turned view, a query
// and redraw unturned and turned, and a place search over the whole town.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

#include "map/data.h"
#include "map/gfx.h"
#include "map/search.h"
#include "map/storage.h"
#include "map/view.h"
#include "platform/gdi.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"

namespace mb = mapbuilder;

namespace {

mb::TownOptions Dense() {
  mb::TownOptions o;
  o.avenues = 200;
  o.streets = 200;
  o.tilesX = 16;
  o.tilesY = 16;
  o.spanLon = 0.10;
  o.spanLat = 0.075;
  return o;
}

// One view over the dense town, drawn into a 240 x 320 bitmap.
struct Scene {
  mb::MapFolder folder;
  MapHandle map = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  DataSourceDBOpenRef held{};

  Scene() {
    const DataSourceDBRef town = folder.Add("dense.pdb", mb::BuildTown(Dense()));
    // A database made by this process is written back at every last close
    // (the database layer never forgets that it changed it). A map on a
    // device was made elsewhere; holding it open keeps that write-back out of
    // the figures.
    DStorageMgrOpen(town, &held);
    // Building the town is the benchmark's own doing (a device is given its
    // map): what it let go goes back to the system before anything is drawn.
    malloc_trim(0);
    gfxInit();
    mapCreate(&map, devRect{0, 0, 240, 320});
    dataLoad(map, town, nullptr);
    mapSetCenter(map, geoPoint{mb::TownCenterX(Dense()), mb::TownCenterY(Dense())});
    HDC screen = GetDC(nullptr);
    dc = CreateCompatibleDC(screen);
    bitmap = CreateCompatibleBitmap(screen, 240, 320);
    SelectObject(dc, bitmap);
    ReleaseDC(nullptr, screen);
  }
  void View(Int8 mag, Int16 heading) {
    mapSetMag(map, mag);
    mapSetRotation(map, heading, 90, 0, nullptr);
    UInt16 total = 0;
    dataQuery(map, dc, nullptr, &total, mb::kTownQueryFlags, nullptr, nullptr);
  }
};

Scene& TheScene() {
  static Scene* scene = [] {
    auto* made = new Scene;  // kept for the whole run
    made->folder.RemoveAtExit();
    return made;
  }();
  return *scene;
}

void BM_Redraw(benchmark::State& state) {
  Scene& s = TheScene();
  s.View(static_cast<Int8>(state.range(0)), static_cast<Int16>(state.range(1)));
  for (auto _ : state) {
    mapDraw(s.map, s.dc, 0, 65535);
  }
}
BENCHMARK(BM_Redraw)
    ->ArgNames({"mag", "heading"})
    ->Args({11, 0})
    ->Args({13, 0})
    ->Args({14, 0})
    ->Args({13, 30})
    ->Unit(benchmark::kMicrosecond);

void BM_QueryAndRedraw(benchmark::State& state) {
  Scene& s = TheScene();
  s.View(static_cast<Int8>(state.range(0)), 0);
  for (auto _ : state) {
    UInt16 total = 0;
    dataQuery(s.map, s.dc, nullptr, &total, mb::kTownQueryFlags, nullptr, nullptr);
    mapDraw(s.map, s.dc, 0, 65535);
  }
}
BENCHMARK(BM_QueryAndRedraw)->ArgNames({"mag"})->Arg(13)->Unit(benchmark::kMicrosecond);

// A turned view that follows the position is queried before each redraw.
void BM_QueryAndRedrawTurned(benchmark::State& state) {
  Scene& s = TheScene();
  s.View(static_cast<Int8>(state.range(0)), static_cast<Int16>(state.range(1)));
  for (auto _ : state) {
    UInt16 total = 0;
    dataQuery(s.map, s.dc, nullptr, &total, mb::kTownQueryFlags, nullptr, nullptr);
    mapDraw(s.map, s.dc, 0, 65535);
  }
}
BENCHMARK(BM_QueryAndRedrawTurned)->ArgNames({"mag", "heading"})->Args({13, 30})->Unit(benchmark::kMicrosecond);

void BM_PlaceSearch(benchmark::State& state) {
  Scene& s = TheScene();
  std::size_t results = 0;
  for (auto _ : state) {
    DataQueryHandle q = nullptr;
    dataOpenQuery(s.map, &q, u"Maple", nullptr, nullptr, nullptr, 1u << 13, 0, 0);
    while (dataQuerySearchNextTile(q) == 0) {
      while (dataQueryGetNext(q)) ++results;
    }
    dataCloseQuery(q);
  }
  state.counters["results"] = benchmark::Counter(double(results) / double(state.iterations()));
}
BENCHMARK(BM_PlaceSearch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
