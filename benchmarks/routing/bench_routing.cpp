// Routing across a 150 x 140 grid (21,000 nodes, 25 routing records joined
// by boundary points and links, jittered lengths, a tenth one-way), corner
// to corner under "Shortest": the library's search (with and without the
// reset between searches in the time), the whole RouteBetweenGeopoints call
// on a map its owner holds open, and a plain in-memory Dijkstra over the
// same edges in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <queue>
#include <vector>

#include "map/dm.h"
#include "map/route.h"
#include "map/storage.h"
#include "route/network.h"
#include "route/scratch.h"
#include "route/search.h"
#include "testing/roadgrid.h"

namespace {

struct Fixture {
  Fixture() {
    mapbuilder::GridSpec spec;
    spec.cols = 150;
    spec.rows = 140;
    spec.blockCols = 30;
    spec.blockRows = 28;
    spec.oneWayShare = 0.1;
    spec.classes = true;
    spec.seed = 11;
    grid = mapbuilder::BuildRoadGrid(spec);
    ref = folder.Add("Bench.pdb", grid.image);
    // Once written the map is read from its database; its image would only
    // sit beside what the runs allocate.
    grid.image = {};
    from = grid.Index(0, 0);
    to = grid.Index(spec.cols - 1, spec.rows - 1);
  }
  mapbuilder::MapFolder folder;
  mapbuilder::RoadGrid grid;
  DataSourceDBRef ref{};
  int from = 0, to = 0;
};

// Wall time per call beside the CPU time of the figures: time spent waiting
// on the file system shows as the gap between the two.
class WallClock {
 public:
  WallClock() : start_(std::chrono::steady_clock::now()) {}
  void Report(benchmark::State& st) const {
    const std::chrono::duration<double, std::milli> ms = std::chrono::steady_clock::now() - start_;
    if (st.iterations() > 0) st.counters["wall_ms"] = ms.count() / static_cast<double>(st.iterations());
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

Fixture& F() {
  static Fixture f;
  return f;
}

void BM_RouteSearch(benchmark::State& st) {
  using namespace maplib::route;
  Fixture& f = F();
  RoutingState* state = RoutingState::Create(1, &f.ref);
  state->NumberSource(0);
  const UInt32 seed = f.grid.ids[f.to], target = f.grid.ids[f.from];
  const WallClock wall;
  for (auto _ : st) {
    state->Reset();
    const SearchOutcome r = Search(state, &seed, 1, &target, 1, 0);
    if (!r.found) st.SkipWithError("no path");
  }
  wall.Report(st);
  st.counters["nodes"] = static_cast<double>(f.grid.points.size());
  delete state;
  TempDbDeleteStale();
}
BENCHMARK(BM_RouteSearch)->Unit(benchmark::kMillisecond);

// The search alone: the reset before each run is left out of the time.
void BM_RouteSearchWithoutReset(benchmark::State& st) {
  using namespace maplib::route;
  Fixture& f = F();
  RoutingState* state = RoutingState::Create(1, &f.ref);
  state->NumberSource(0);
  const UInt32 seed = f.grid.ids[f.to], target = f.grid.ids[f.from];
  for (auto _ : st) {
    st.PauseTiming();
    state->Reset();
    st.ResumeTiming();
    const SearchOutcome r = Search(state, &seed, 1, &target, 1, 0);
    if (!r.found) st.SkipWithError("no path");
  }
  delete state;
  TempDbDeleteStale();
}
BENCHMARK(BM_RouteSearchWithoutReset)->Unit(benchmark::kMillisecond);

void BM_RouteBetweenGeopoints(benchmark::State& st) {
  Fixture& f = F();
  const geoPoint stops[2] = {{f.grid.points[f.from].x + 100, f.grid.points[f.from].y},
                             {f.grid.points[f.to].x - 100, f.grid.points[f.to].y}};
  // A database made by this process is written back at every last close
  // (the database layer never forgets that it changed it). A map on a
  // device was made elsewhere; holding it open while the calls run keeps
  // that write-back of the whole map out of every call's figures.
  DataSourceDBOpenRef held{};
  DStorageMgrOpen(f.ref, &held);
  const WallClock wall;
  for (auto _ : st) {
    const UInt16 r = RouteBetweenGeopoints(1, &f.ref, 2, stops, "Bench.rte", "a", "b", 0, nullptr, nullptr,
                                           nullptr, nullptr);
    if (r) st.SkipWithError("routing failed");
    if (LocalID id = DmFindDatabase(0, "Bench.rte")) DmDeleteDatabase(0, id);
  }
  wall.Report(st);
  DStorageMgrClose(held);
}
BENCHMARK(BM_RouteBetweenGeopoints)->Unit(benchmark::kMillisecond);

void BM_PlainDijkstra(benchmark::State& st) {
  Fixture& f = F();
  const std::size_t n = f.grid.points.size();
  std::vector<std::vector<std::pair<int, std::uint32_t>>> in(n);
  for (const auto& e : f.grid.edges) in[e.to].push_back({e.from, e.length});
  for (auto _ : st) {
    // Backwards from the destination, as the library searches.
    std::vector<std::uint64_t> dist(n, ~0ull);
    using QE = std::pair<std::uint64_t, int>;
    std::priority_queue<QE, std::vector<QE>, std::greater<QE>> q;
    dist[f.to] = 0;
    q.push({0, f.to});
    while (!q.empty()) {
      auto [d, u] = q.top();
      q.pop();
      if (d != dist[u]) continue;
      if (u == f.from) break;
      for (auto [v, c] : in[u])
        if (d + c < dist[v]) {
          dist[v] = d + c;
          q.push({dist[v], v});
        }
    }
    benchmark::DoNotOptimize(dist[f.from]);
  }
}
BENCHMARK(BM_PlainDijkstra)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
