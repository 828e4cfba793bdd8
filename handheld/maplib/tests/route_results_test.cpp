// Routes against the results kept in tests/data/route_results.txt: for each
// case, the search's cost at the node it reached, the seed it ended on, the
// nodes of its path, and the whole route database image that
// RouteBetweenGeopoints writes. The cases run over the benchmark's grid, a
// jittered grid of many routing records with one-way and slow streets, a
// grid with named streets and the sample town, under every preference, with
// two and three stops, one routing state after another on the same map.
// A change that is meant to change routes rewrites the file with
// QARN_WRITE_ROUTE_RESULTS=1; review its difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "map/storage.h"
#include "route/network.h"
#include "route/scratch.h"
#include "route/search.h"
#include "testing/roadgrid.h"
#include "testing/sampletown.h"

using namespace maplib::route;

namespace {

namespace mb = mapbuilder;

const char* const kResults = MAPLIB_TEST_DATA "/route_results.txt";

std::uint64_t Fnv(const void* data, std::size_t n, std::uint64_t h = 0xCBF29CE484222325ull) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  return h;
}

// Every result line, by its case name.
class Results {
 public:
  Results() : write_(std::getenv("QARN_WRITE_ROUTE_RESULTS") != nullptr) {
    std::ifstream in(kResults);
    std::string line;
    while (std::getline(in, line)) {
      const std::size_t space = line.find(' ');
      if (space != std::string::npos) kept_[line.substr(0, space)] = line.substr(space + 1);
    }
  }
  ~Results() {
    if (!write_) return;
    std::ofstream out(kResults);
    for (const auto& [name, result] : got_) out << name << ' ' << result << '\n';
  }
  void Check(const std::string& name, const std::string& result) {
    got_[name] = result;
    if (write_) return;
    const auto it = kept_.find(name);
    ASSERT_NE(it, kept_.end()) << "no result kept for " << name;
    EXPECT_EQ(result, it->second) << name;
  }

 private:
  bool write_;
  std::map<std::string, std::string> kept_, got_;
};

Results& Kept() {
  static Results results;
  return results;
}

std::vector<UInt8> g_progress;
int g_polls = 0, g_cancelAfter = 0;
void Progress(UInt8 percent) { g_progress.push_back(percent); }
UInt8 Cancel() { return ++g_polls == g_cancelAfter ? 1 : 0; }

class RouteResults : public ::testing::Test {
 protected:
  void TearDown() override { TempDbDeleteStale(); }

  // The search of one leg as the route builder runs it, on a state made for
  // the leg: cost, seed, reached node and the path's nodes.
  std::string SearchResult(const DataSourceDBRef& map, geoPoint from, geoPoint to, UInt32 preference) {
    RoutingState* state = RoutingState::Create(1, &map);
    if (!state) return "no state";
    UInt32 a[2] = {}, b[2] = {};
    UInt8 fa = 0, fb = 0;
    std::ostringstream out;
    const Err ea = state->Snap(from.x, from.y, &a[0], &a[1], &fa);
    const Err eb = state->Snap(to.x, to.y, &b[0], &b[1], &fb);
    if (ea || eb || !a[0] || !a[1] || !b[0] || !b[1]) {
      out << "snap " << ea << ' ' << eb;
    } else {
      const SearchOutcome r = Search(state, b, fb == 1 ? 1 : 2, a, fa == 1 ? 1 : 2, preference);
      out << "found " << int(r.found) << " cancelled " << int(r.cancelled);
      if (r.found) {
        UInt32 parent = 0, cost = 0;
        state->GetNode(r.targetReached, &parent, &cost);
        std::uint64_t path = 0xCBF29CE484222325ull;
        int steps = 0;
        for (UInt32 node = r.targetReached; node && steps < 1000000; ++steps) {
          path = Fnv(&node, sizeof node, path);
          UInt32 c = 0;
          state->GetNode(node, &parent, &c);
          node = parent;
        }
        out << " cost " << cost << " seed " << std::hex << r.seedUsed << " reached " << r.targetReached << std::dec
            << " nodes " << steps << " path " << std::hex << path;
      }
    }
    delete state;
    return out.str();
  }

  // RouteBetweenGeopoints' code and the image it wrote; with `watch`, also
  // every progress report and how many cancel polls it took (a cancel
  // after `cancelAfter` polls, when given).
  std::string RouteResult(const DataSourceDBRef& map, const std::vector<geoPoint>& stops, UInt32 preference,
                          bool watch = false, int cancelAfter = 0) {
    g_progress.clear();
    g_polls = 0;
    g_cancelAfter = cancelAfter;
    const UInt16 code = RouteBetweenGeopoints(1, &map, static_cast<UInt16>(stops.size()), stops.data(), "Case.rte",
                                              "From", "To", preference, watch ? Cancel : nullptr,
                                              watch ? Progress : nullptr, nullptr, nullptr);
    std::ostringstream out;
    out << "code " << code;
    if (watch) {
      out << " polls " << g_polls << " progress " << g_progress.size() << ' ' << std::hex
          << Fnv(g_progress.data(), g_progress.size()) << std::dec;
    }
    if (const LocalID id = DmFindDatabase(0, "Case.rte")) {
      if (DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly)) {
        const MemHandle h = DmQueryRecord(db, 0);
        const UInt32 size = h ? MemHandleSize(h) : 0;
        if (h) {
          out << " image " << size << ' ' << std::hex << Fnv(MemHandleLock(h), size);
          MemHandleUnlock(h);
        }
        DmCloseDatabase(db);
      }
      DmDeleteDatabase(0, id);
    }
    return out.str();
  }

  static geoPoint RandomStop(const mb::RoadGrid& g, std::mt19937& rng) {
    const std::uint32_t w = (g.spec.cols - 1) * g.spec.spacing, h = (g.spec.rows - 1) * g.spec.spacing;
    return geoPoint{g.spec.x0 + std::uniform_int_distribution<std::uint32_t>(0, w)(rng),
                    g.spec.y0 + std::uniform_int_distribution<std::uint32_t>(0, h)(rng)};
  }

  mb::MapFolder folder_;
};

TEST_F(RouteResults, TheBenchmarksGrid) {
  mb::GridSpec spec;
  spec.cols = 150;
  spec.rows = 140;
  spec.blockCols = 30;
  spec.blockRows = 28;
  spec.oneWayShare = 0.1;
  spec.classes = true;
  spec.seed = 11;
  mb::RoadGrid grid = mb::BuildRoadGrid(spec);
  const DataSourceDBRef map = folder_.Add("Bench.pdb", grid.image);
  // The map stays open across the calls, as a program that shows it holds it.
  DataSourceDBOpenRef held{};
  ASSERT_EQ(DStorageMgrOpen(map, &held), errNone);
  const geoPoint corner{grid.points[0].x + 100, grid.points[0].y};
  const geoPoint far{grid.points.back().x - 100, grid.points.back().y};
  std::mt19937 rng(5);
  for (UInt32 pref : {0u, 2u}) {
    const std::string p = "/pref" + std::to_string(pref);
    Kept().Check("bench/corners" + p, RouteResult(map, {corner, far}, pref));
    Kept().Check("bench/corners/watched" + p, RouteResult(map, {corner, far}, pref, true));
    Kept().Check("bench/corners/cancelled" + p, RouteResult(map, {corner, far}, pref, true, 5000));
    Kept().Check("bench/corners/search" + p, SearchResult(map, corner, far, pref));
    for (int i = 0; i < 3; ++i) {
      const geoPoint a = RandomStop(grid, rng), b = RandomStop(grid, rng);
      Kept().Check("bench/" + std::to_string(i) + p, RouteResult(map, {a, b}, pref));
    }
  }
  DStorageMgrClose(held);
}

TEST_F(RouteResults, AJitteredGridUnderEveryPreference) {
  mb::GridSpec spec;
  spec.cols = 20;
  spec.rows = 14;
  spec.blockCols = 7;
  spec.blockRows = 5;
  spec.oneWayShare = 0.25;
  spec.slowShare = 0.2;
  spec.classes = true;
  spec.seed = 7;
  mb::RoadGrid grid = mb::BuildRoadGrid(spec);
  const DataSourceDBRef map = folder_.Add("Grid.pdb", grid.image);
  // The same results whether the search reads its record's nodes directly
  // or every node through the calls for any identifier.
  for (const bool near : {true, false}) {
    SCOPED_TRACE(near ? "near reads" : "every node through the calls");
    for_tests::UseNearReads(near);
    std::mt19937 rng(42);
    for (int pair = 0; pair < 60; ++pair) {
      const UInt32 pref = static_cast<UInt32>(pair % 10);
      const geoPoint a = RandomStop(grid, rng), b = RandomStop(grid, rng);
      const std::string name = "grid/" + std::to_string(pair) + "/pref" + std::to_string(pref);
      Kept().Check(name + "/search", SearchResult(map, a, b, pref));
      if (pair % 3 == 0) Kept().Check(name, RouteResult(map, {a, b}, pref));
      if (pair % 3 == 1) Kept().Check(name + "/watched", RouteResult(map, {a, b}, pref, true));
    }
    // Three stops: the second leg's search starts from what the first left.
    for (int i = 0; i < 6; ++i) {
      const geoPoint a = RandomStop(grid, rng), b = RandomStop(grid, rng), c = RandomStop(grid, rng);
      Kept().Check("grid/three/" + std::to_string(i), RouteResult(map, {a, b, c}, i % 2 ? 2u : 0u));
    }
  }
  for_tests::UseNearReads(true);
}

TEST_F(RouteResults, NamedStreetsAndTheSampleTown) {
  mb::GridSpec spec;
  spec.cols = 12;
  spec.rows = 10;
  spec.blockCols = 5;
  spec.blockRows = 4;
  spec.streets = true;
  spec.oneWayShare = 0.15;
  spec.classes = true;
  spec.seed = 3;
  mb::RoadGrid grid = mb::BuildRoadGrid(spec);
  const DataSourceDBRef streets = folder_.Add("Streets.pdb", grid.image);
  std::mt19937 rng(9);
  for (int i = 0; i < 8; ++i) {
    const geoPoint a = RandomStop(grid, rng), b = RandomStop(grid, rng);
    Kept().Check("streets/" + std::to_string(i), RouteResult(streets, {a, b}, i % 3 == 0 ? 2u : 0u));
  }
  const DataSourceDBRef town = folder_.Add("HarborFalls.pdb", mb::BuildTown());
  struct Trip {
    double x0, y0, x1, y1;
  };
  const Trip trips[] = {{120, 130, 1580, 1180}, {60, 600, 1500, 400}, {800, 1190, 300, 120}, {1000, 500, 1010, 700}};
  for (std::size_t i = 0; i < std::size(trips); ++i) {
    const auto p = mb::TownPoint(trips[i].x0, trips[i].y0), q = mb::TownPoint(trips[i].x1, trips[i].y1);
    for (UInt32 pref : {0u, 2u, 5u})
      Kept().Check("town/" + std::to_string(i) + "/pref" + std::to_string(pref),
                   RouteResult(town, {geoPoint{p.x, p.y}, geoPoint{q.x, q.y}}, pref));
  }
}

}  // namespace
