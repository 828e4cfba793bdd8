// The route search against a multi-source Dijkstra over the same grid, and
// the scratch storage it runs on.
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <random>
#include <set>

#include "map/storage.h"
#include "route/network.h"
#include "route/scratch.h"
#include "route/search.h"
#include "testing/roadgrid.h"

using namespace maplib::route;
using mapbuilder::BuildRoadGrid;
using mapbuilder::GridSpec;
using mapbuilder::RoadGrid;

namespace {

// Solves random trips on generated road grids twice, with Search over the loaded map and with a
// plain Dijkstra over the grid's edge list, then compares reachability, cost and path. Candidates
// snaps a stop to node ids, and GridIndex and Path turn ids back into the grid indices both sides
// share. Search gets the destinations as seeds and the origins as targets, so parent links lead
// from an origin onward to a destination. A state that has been searched is reset before its next
// search. The remaining tests pin edge costs, distances and scratch records without a grid.
constexpr std::uint64_t kInf = ~0ull;

// Forward Dijkstra from every origin at cost 0; the cheapest destination.
std::uint64_t MultiSourceDijkstra(const RoadGrid& g, const std::vector<int>& from, const std::vector<int>& to,
                                  const std::vector<std::uint32_t>& cost) {
  std::vector<std::vector<std::pair<int, std::uint32_t>>> out(g.points.size());
  // cost runs parallel to g.edges, one entry per edge, so the same routine can weigh edges by
  // length or count them with all ones.
  for (std::size_t i = 0; i < g.edges.size(); ++i) out[g.edges[i].from].push_back({g.edges[i].to, cost[i]});
  std::vector<std::uint64_t> dist(g.points.size(), kInf);
  using QE = std::pair<std::uint64_t, int>;
  std::priority_queue<QE, std::vector<QE>, std::greater<QE>> q;
  for (int s : from) {
    dist[s] = 0;
    q.push({0, s});
  }
  while (!q.empty()) {
    auto [d, u] = q.top();
    q.pop();
    // A node is pushed again whenever its distance drops and the older entry stays queued; an
    // entry that no longer matches dist is stale and is skipped.
    if (d != dist[u]) continue;
    for (auto [v, c] : out[u])
      if (d + c < dist[v]) {
        dist[v] = d + c;
        q.push({dist[v], v});
      }
  }
  std::uint64_t best = kInf;
  // If no destination was reached, best stays kInf, which callers read as "no path".
  for (int t : to) best = std::min(best, dist[t]);
  return best;
}

class GridRouting : public ::testing::Test {
 protected:
  void Load(const GridSpec& spec) {
    grid_ = BuildRoadGrid(spec);
    ref_ = folder_.Add("Grid.pdb", grid_.image);
    state_ = RoutingState::Create(1, &ref_);
    ASSERT_NE(state_, nullptr);
    ASSERT_EQ(state_->NumberSource(0), errNone);  // as the first snap does
  }
  void TearDown() override {
    delete state_;
    TempDbDeleteStale();
  }
  // Goes by position rather than id, so a boundary point gives the index of the node it stands on.
  // Callers treat a negative result as an id without a grid node.
  int GridIndex(UInt32 id) {
    geoPoint p{};
    if (state_->NodePoint(id, &p) != errNone) return -1;
    return grid_.IndexAt(p);
  }
  // The candidates as the route builder takes them.
  std::vector<UInt32> Candidates(geoPoint p) {
    UInt32 a = 0, b = 0;
    UInt8 oneWay = 0;
    EXPECT_EQ(state_->Snap(p.x, p.y, &a, &b, &oneWay), errNone);
    // On a one-way road only the first end is a candidate; otherwise the trip may use either end.
    if (oneWay) return {a};
    return {a, b};
  }
  // The path in travel order as grid indices (boundary points fold into the
  // node they stand on); empty when a parent link is broken.
  std::vector<int> Path(UInt32 origin) {
    std::vector<int> path;
    UInt32 node = origin;
    // Id 0 ends the chain. The guard stops the walk after 100,000 links, so parent links that form
    // a cycle fail a test instead of hanging it.
    for (int guard = 0; node && guard < 100000; ++guard) {
      const int i = GridIndex(node);
      if (i < 0) return {};
      if (path.empty() || path.back() != i) path.push_back(i);
      UInt32 parent = 0, cost = 0;
      state_->GetNode(node, &parent, &cost);
      node = parent;
    }
    return path;
  }

  mapbuilder::MapFolder folder_;
  RoadGrid grid_;
  DataSourceDBRef ref_{};
  RoutingState* state_ = nullptr;
};

// Picks a point anywhere in the grid's rectangle, edges included. 20 columns have 19 gaps, hence
// the minus one. The braces draw x before y, so a seeded generator gives a repeatable sequence.
geoPoint RandomStop(const RoadGrid& g, std::mt19937& rng) {
  const std::uint32_t w = (g.spec.cols - 1) * g.spec.spacing, h = (g.spec.rows - 1) * g.spec.spacing;
  return geoPoint{g.spec.x0 + std::uniform_int_distribution<std::uint32_t>(0, w)(rng),
                  g.spec.y0 + std::uniform_int_distribution<std::uint32_t>(0, h)(rng)};
}

TEST_F(GridRouting, ShortestEqualsMultiSourceDijkstraAndEveryPreferenceGivesARealPath) {
  GridSpec spec;
  spec.cols = 20;
  spec.rows = 14;
  spec.blockCols = 7;
  spec.blockRows = 5;
  spec.oneWayShare = 0.25;
  spec.slowShare = 0.2;
  spec.classes = true;
  spec.seed = 7;
  Load(spec);
  std::vector<std::uint32_t> lengths;
  for (const auto& e : grid_.edges) lengths.push_back(e.length);

  std::mt19937 rng(42);
  int found = 0, checked = 0;
  for (int pair = 0; pair < 300; ++pair) {
    // The first 200 pairs use preference 0; the last 100 cycle through 0 to 9, ten pairs each.
    // Preference 0 thus gets 210 pairs and preference 3 gets ten (203, 213, up to 293).
    const UInt32 pref = pair < 200 ? 0 : static_cast<UInt32>(pair % 10);
    const geoPoint from = RandomStop(grid_, rng), to = RandomStop(grid_, rng);
    const std::vector<UInt32> origins = Candidates(from), dests = Candidates(to);
    ASSERT_EQ(state_->Reset(), errNone);
    // Destinations go in first, as seeds, and origins second, as targets. The search therefore
    // grows backwards along the roads, and targetReached is an origin from which the path can be
    // read in travel order.
    const SearchOutcome r =
        Search(state_, dests.data(), static_cast<UInt16>(dests.size()), origins.data(),
               static_cast<UInt16>(origins.size()), pref);
    std::vector<int> o, d;
    for (UInt32 id : origins) o.push_back(GridIndex(id));
    for (UInt32 id : dests) d.push_back(GridIndex(id));
    // The indices must be checked before the Dijkstra runs, since it uses them directly as
    // subscripts.
    for (std::size_t i = 0; i < origins.size(); ++i) ASSERT_GE(o[i], 0) << std::hex << origins[i];
    for (std::size_t i = 0; i < dests.size(); ++i) ASSERT_GE(d[i], 0) << std::hex << dests[i];
    const std::uint64_t best = MultiSourceDijkstra(grid_, o, d, lengths);
    SCOPED_TRACE(testing::Message() << "pair " << pair << " preference " << pref);
    ASSERT_EQ(r.found == 1, best != kInf) << "a path is found exactly when one exists";
    if (!r.found) continue;
    ++found;
    const std::vector<int> path = Path(r.targetReached);
    ASSERT_FALSE(path.empty());
    EXPECT_NE(std::find(o.begin(), o.end(), path.front()), o.end());
    EXPECT_NE(std::find(d.begin(), d.end(), path.back()), d.end());
    // The set drops duplicates, so a smaller size means the path visits a node twice.
    EXPECT_EQ(std::set<int>(path.begin(), path.end()).size(), path.size()) << "no repeated node";
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
      // Several edges may join the same two nodes, so the shortest one counts. The start value
      // survives only when no edge runs in this direction, which makes the step invalid.
      std::uint32_t shortest = 0xFFFFFFFF;
      for (const auto& e : grid_.edges)
        if (e.from == path[i] && e.to == path[i + 1]) shortest = std::min(shortest, e.length);
      ASSERT_NE(shortest, 0xFFFFFFFFu) << "step " << i << " follows a directed edge";
      sum += shortest;
    }
    // Holds under every preference: a real path can be longer than the shortest one but not
    // shorter.
    EXPECT_GE(sum, best);
    if (pref == 0) {
      UInt32 parent = 0, cost = 0;
      // Costs build up from the destination, so the cost stored at the origin reached is that of
      // the whole route.
      state_->GetNode(r.targetReached, &parent, &cost);
      EXPECT_EQ(cost, best);
      EXPECT_EQ(sum, best);
      ++checked;
    }
    if (pref == 3) {
      UInt32 parent = 0, cost = 0;
      state_->GetNode(r.targetReached, &parent, &cost);
      // With every edge weighing 1, the Dijkstra gives the smallest number of edges, which is what
      // preference 3 accumulates.
      const std::vector<std::uint32_t> ones(grid_.edges.size(), 1);
      EXPECT_EQ(cost, MultiSourceDijkstra(grid_, o, d, ones)) << "fewest edges";
    }
  }
  // These floors keep the test from passing on trips that were mostly unreachable, where the path
  // checks are skipped.
  EXPECT_GT(checked, 150);
  EXPECT_GT(found, 200);
}

TEST_F(GridRouting, SeedThatIsATargetEndsAtOnce) {
  Load(GridSpec{});
  const UInt32 node = grid_.ids[grid_.Index(3, 3)];
  const SearchOutcome r = Search(state_, &node, 1, &node, 1, 0);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(r.seedUsed, node);
  EXPECT_EQ(r.targetReached, node);
}

UInt8 CancelAlways() { return 1; }
// The callbacks are plain functions without a context argument, so what they observe is kept in
// globals. The flag is also raised by a value above 100.
int g_progressCalls = 0;
UInt8 g_lastProgress = 0;
bool g_progressDecreased = false;
void RecordProgress(UInt8 p) {
  if (p < g_lastProgress || p > 100) g_progressDecreased = true;
  g_lastProgress = p;
  ++g_progressCalls;
}

TEST_F(GridRouting, CancelEndsBeforeAnyNodeAndProgressNeverDecreases) {
  Load(GridSpec{});
  const UInt32 a = grid_.ids[0], b = grid_.ids[grid_.Index(7, 7)];
  SetSearchCallbacks(nullptr, CancelAlways);
  SearchOutcome r = Search(state_, &a, 1, &b, 1, 0);
  EXPECT_EQ(r.cancelled, 1);
  EXPECT_EQ(r.found, 0);
  // Not even the seed was closed, so the cancel callback is asked before the first node is
  // settled.
  EXPECT_FALSE(state_->IsClosed(a));

  ASSERT_EQ(state_->Reset(), errNone);
  SetSearchCallbacks(RecordProgress, nullptr);
  r = Search(state_, &a, 1, &b, 1, 0);
  // The callbacks are set for the process, not for one state, so they are taken out again before
  // other tests search.
  SetSearchCallbacks(nullptr, nullptr);
  EXPECT_EQ(r.found, 1);
  EXPECT_GT(g_progressCalls, 0);
  EXPECT_FALSE(g_progressDecreased);
}

TEST_F(GridRouting, ProgressWithSeedAndTargetAtOnePlaceDoesNotDivideByZero) {
  Load(GridSpec{});
  const UInt32 a = grid_.ids[0];
  // An earlier test may have left 100 here, and then the check at the end would pass without any
  // progress call.
  g_lastProgress = 0;
  SetSearchCallbacks(RecordProgress, nullptr);
  const SearchOutcome r = Search(state_, &a, 1, &a, 1, 0);
  SetSearchCallbacks(nullptr, nullptr);
  EXPECT_EQ(r.found, 1);
  EXPECT_EQ(g_lastProgress, 100);
}

TEST_F(GridRouting, UnconnectedPartsGiveNotFound) {
  GridSpec spec;
  spec.oneWayShare = 1.0;  // plenty of dead ends; find a pair with no path
  spec.seed = 3;
  Load(spec);
  std::vector<std::uint32_t> lengths;
  for (const auto& e : grid_.edges) lengths.push_back(e.length);
  bool tried = false;
  // Takes the first pair the Dijkstra cannot connect and searches only that one. Indices run to
  // 63, so the grid needs at least 64 nodes.
  for (int a = 0; a < 64 && !tried; ++a)
    for (int b = 0; b < 64 && !tried; ++b) {
      if (MultiSourceDijkstra(grid_, {a}, {b}, lengths) != kInf) continue;
      ASSERT_EQ(state_->Reset(), errNone);
      const SearchOutcome r = Search(state_, &grid_.ids[b], 1, &grid_.ids[a], 1, 0);
      EXPECT_EQ(r.found, 0);
      EXPECT_EQ(r.cancelled, 0);
      tried = true;
    }
  EXPECT_TRUE(tried);
}

TEST_F(GridRouting, ConnectorsAreFreeAndHighPreferencesSaturate) {
  GridSpec spec;
  spec.cols = 12;
  spec.blockCols = 4;
  Load(spec);
  Neighbour nb[10];
  // A boundary point's connector costs nothing under any preference.
  const UInt32 node = grid_.ids[grid_.Index(4, 2)];
  const int n = state_->Neighbours(node, nb, 10, false);
  // Guards against a loop that checks nothing: the chosen node must have at least one boundary
  // point next to it.
  bool sawBoundary = false;
  for (int i = 0; i < n; ++i) {
    if (!(nb[i].id & kBoundaryBit)) continue;
    sawBoundary = true;
    Neighbour c[2];
    ASSERT_GE(state_->Neighbours(nb[i].id, c, 2, false), 1);
    EXPECT_EQ(c[0].classByte, kConnectorClass);
    for (UInt32 pref = 0; pref <= 11; ++pref) EXPECT_EQ(EdgeCost(state_, pref, nb[i].id, c[0]), 0u);
  }
  EXPECT_TRUE(sawBoundary);
  // Across the grid, the 0xDEADBEEF costs stay at the top instead of
  // wrapping to small numbers.
  const UInt32 a = grid_.ids[0], b = grid_.ids[grid_.Index(11, 7)];
  ASSERT_EQ(state_->Reset(), errNone);
  // Two such costs already exceed 32 bits: 3,735,928,559 twice is 7,471,857,118, which would wrap
  // to 3,176,889,822. The sum has to be held at kCostMax instead.
  const SearchOutcome r = Search(state_, &a, 1, &b, 1, 10);
  ASSERT_EQ(r.found, 1);
  UInt32 parent = 0, cost = 0;
  state_->GetNode(b, &parent, &cost);
  EXPECT_EQ(cost, kCostMax);
}

TEST(RouteCosts, QuickestPrefersFastRoadsAndShortestTheShortOne) {
  // The third field is the class byte and the fourth the length. Under preference 2 the highway
  // wins although it is twice as long, 75 against 149. The slow road's 10000 / 98.3488 is about
  // 101.7, giving 102.
  const Neighbour highway{1, 0, 1, 20000}, lane{1, 0, 7, 10000}, slow{1, 0, 0x14, 10000};
  EXPECT_EQ(EdgeCost(nullptr, 2, 0, highway), 75u);
  EXPECT_EQ(EdgeCost(nullptr, 2, 0, lane), 149u);
  EXPECT_EQ(EdgeCost(nullptr, 2, 0, slow), 102u);  // slow class 4: 98.3488
  EXPECT_EQ(EdgeCost(nullptr, 0, 0, lane), 10000u);
  EXPECT_EQ(EdgeCost(nullptr, 3, 0, highway), 1u);
  EXPECT_EQ(EdgeCost(nullptr, 2, 0, Neighbour{1, 0, 0, 0xFFFFFF}), 0u) << "class 0's negative speed";
}

TEST(RouteCosts, StraightLineDistanceAndBearing) {
  // One degree of latitude on the 40,040 km sphere.
  const geoPoint a{0x80000000, 0x80000000}, b{0x80000000, 0x80000000 - (1u << 23)};
  // 40,040 km / 360 is 111.2222 km, so distances come in tenths of a metre.
  EXPECT_EQ(StraightLineDistance(a, b), 1112222u);
  EXPECT_EQ(StraightLineDistance(a, a), 0u);
  // A smaller y gives bearing 0 and a greater x gives 90, so y grows southwards and bearings turn
  // clockwise.
  EXPECT_NEAR(SearchBearing(a, b), 0.0, 1e-5);
  EXPECT_NEAR(SearchBearing(a, geoPoint{0x80000000 - 1000, 0x80000000}), 270.0, 1e-6);
  EXPECT_NEAR(SearchBearing(a, geoPoint{0x80000000 + (1u << 23), 0x80000000}), 90.0, 1e-6);
}

// -------------------------------------------------------------- scratch --

class Scratch : public ::testing::Test {
 protected:
  void TearDown() override { TempDbDeleteStale(); }
  mapbuilder::MapFolder folder_;
};

TEST_F(Scratch, RecordsReadAsZerosAndGrowOnWrite) {
  DmOpenRef db = nullptr;
  ASSERT_EQ(TempDbCreate(&db), 1);
  // Filled with 9 so that the zeros must come from the read, which succeeds even though record 3
  // does not exist.
  UInt8 buf[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(RecordRead(db, 3, 0, 6, buf), 1);
  EXPECT_EQ(buf[0] + buf[5], 0);
  ASSERT_EQ(EnsureRecordCount(db, 2), 1);
  const UInt8 data[3] = {1, 2, 3};
  EXPECT_EQ(RecordWrite(db, 1, 10, 3, data), 1);
  // The write covers bytes 10 to 12, yet the size is 14, so a record may grow past its last
  // written byte.
  EXPECT_EQ(RecordSize(db, 1), 14);
  // Reads bytes 9 to 14: the gap before the data, then 1, 2, 3, then an unwritten byte and one
  // past the record's end.
  RecordRead(db, 1, 9, 6, buf);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[1], 1);
  EXPECT_EQ(buf[3], 3);
  EXPECT_EQ(buf[4], 0);
  EXPECT_EQ(RecordWrite(db, 1, 65534, 4, data), 0) << "a record holds at most 65,535 bytes";
  TempDbDelete(&db);
  EXPECT_EQ(db, nullptr);
}

TEST_F(Scratch, ALeftoverDatabaseMakesTheNextNameCountUp) {
  DmOpenRef a = nullptr, b = nullptr;
  ASSERT_EQ(TempDbCreate(&a), 1);
  // The database is looked up by name while it exists, because its id is needed to delete it by
  // hand at the end.
  const LocalID leftover = DmFindDatabase(0, "QarnTEMP-0");
  ASSERT_NE(leftover, 0u);
  DmCloseDatabase(a);  // left behind, as after a crash
  ASSERT_EQ(TempDbCreate(&b), 1);
  LocalID id = 0;
  ASSERT_EQ(DmOpenDatabaseInfo(b, &id, nullptr, nullptr, nullptr, nullptr), errNone);
  EXPECT_EQ(id, DmFindDatabase(0, "QarnTEMP-1"));
  TempDbDelete(&b);
  EXPECT_EQ(b, nullptr);
  DmDeleteDatabase(0, leftover);
}

TEST(SegmentDistance, LongSegmentsAndFarPoints) {
  // The result is the squared distance from the first point to the segment between the other two.
  // Beyond an end, that end counts: from (-3, 4) to (0, 0) it is 9 + 16 = 25.
  EXPECT_EQ(SegmentDistance(5, 5, 0, 0, 10, 0), 25u);
  EXPECT_EQ(SegmentDistance(5, 0, 0, 0, 10, 0), 0u);
  EXPECT_EQ(SegmentDistance(-3, 4, 0, 0, 10, 0), 25u);
  // A segment far longer than 32-bit dot products allow, point beside its middle.
  EXPECT_EQ(SegmentDistance(1000000, 7, 0, 0, 2000000, 0), 49u);
  // The true square would be 1,600,000,000. The expected value is 32,767 squared, so the distance
  // is capped at 32,767.
  EXPECT_EQ(SegmentDistance(0, 40000, 0, 0, 10, 0), 0x3FFF0001u);
}

}  // namespace
