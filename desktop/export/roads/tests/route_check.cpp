#include "route_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <queue>
#include <random>

#include "export/roadrecords.h"
#include "map/dm.h"
#include "map/route.h"
#include "platform/bytes.h"
#include "route/routemgr.h"
#include "route/scratch.h"
#include "route/search.h"
#include "routes/routedb.h"

namespace route_check {

using namespace maplib::route;

constexpr double kFeetPerTenthMetre = 0.32808398950131235;

int Graph::Of(geoPoint p) {
  auto [it, added] = index.emplace(std::make_pair(p.x, p.y), static_cast<int>(points.size()));
  if (added) {
    points.push_back(p);
    out.emplace_back();
  }
  return it->second;
}

int Graph::Find(geoPoint p) const {
  auto it = index.find({p.x, p.y});
  return it == index.end() ? -1 : it->second;
}

Graph LoadGraph(const std::string& name) {
  Graph g;
  std::ifstream in(std::string(ROADS_TEST_DATA) + "/" + name + ".graph");
  std::uint32_t x1, y1, x2, y2, w;
  while (in >> x1 >> y1 >> x2 >> y2 >> w) {
    const int a = g.Of({x1, y1}), b = g.Of({x2, y2});
    g.out[static_cast<std::size_t>(a)].push_back({b, w});
  }
  return g;
}

std::uint64_t Dijkstra(const Graph& g, const std::vector<int>& from, const std::vector<int>& to) {
  std::vector<std::uint64_t> dist(g.points.size(), kNoPath);
  using QE = std::pair<std::uint64_t, int>;
  std::priority_queue<QE, std::vector<QE>, std::greater<QE>> q;
  for (int s : from) {
    dist[static_cast<std::size_t>(s)] = 0;
    q.push({0, s});
  }
  while (!q.empty()) {
    auto [d, u] = q.top();
    q.pop();
    if (d != dist[static_cast<std::size_t>(u)]) continue;
    for (auto [v, c] : g.out[static_cast<std::size_t>(u)])
      if (d + c < dist[static_cast<std::size_t>(v)]) {
        dist[static_cast<std::size_t>(v)] = d + c;
        q.push({dist[static_cast<std::size_t>(v)], v});
      }
  }
  std::uint64_t best = kNoPath;
  for (int t : to) best = std::min(best, dist[static_cast<std::size_t>(t)]);
  return best;
}

std::vector<Bytes> ReadRecords(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const Bytes all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Bytes> records;
  if (all.size() < 78) return records;
  const std::uint16_t count = platform::GetBE16(all.data() + 76);
  for (std::uint16_t i = 0; i < count; ++i) {
    const std::uint32_t start = platform::GetBE32(all.data() + 78 + 8 * i);
    const std::uint32_t end = i + 1 < count ? platform::GetBE32(all.data() + 78 + 8 * (i + 1))
                                            : static_cast<std::uint32_t>(all.size());
    if (start > end || end > all.size()) return {};
    records.emplace_back(all.begin() + start, all.begin() + end);
  }
  return records;
}

MapRoutes::~MapRoutes() {
  delete state_;
  TempDbDeleteStale();
}

void MapRoutes::Open(const std::vector<Bytes>& records, const char* name) {
  image_.records = records;
  ASSERT_GT(image_.records.size(), 2u);
  ref_ = folder_.Add(name, image_);
  state_ = RoutingState::Create(1, &ref_);
  ASSERT_NE(state_, nullptr);
  ASSERT_EQ(state_->NumberSource(0), errNone);
}

bool MapRoutes::OnCandidate(geoPoint stop, const std::vector<UInt32>& ids) {
  if (ids.size() == 1) return true;
  for (UInt32 id : ids) {
    geoPoint at{};
    if (state_->NodePoint(id, &at) == errNone && at.x == stop.x && at.y == stop.y) return true;
  }
  return false;
}

std::vector<int> MapRoutes::Candidates(geoPoint p, std::vector<UInt32>* ids) {
  UInt32 a = 0, b = 0;
  UInt8 oneWay = 0;
  EXPECT_EQ(state_->Snap(p.x, p.y, &a, &b, &oneWay), errNone);
  *ids = oneWay ? std::vector<UInt32>{a} : std::vector<UInt32>{a, b};
  std::vector<int> out;
  for (UInt32 id : *ids) {
    geoPoint at{};
    EXPECT_EQ(state_->NodePoint(id, &at), errNone);
    out.push_back(graph_.Find(at));
    EXPECT_GE(out.back(), 0) << "a candidate is a node of the graph: " << at.x << "," << at.y;
  }
  return out;
}

// The route RouteBetweenGeopoints writes ("Shortest", the map its only
// source) reads back through CRouteMgr. Its total is the road the route runs
// between the stops: the search's path between the candidates (Dijkstra's
// cost), the start edge where the first stop lies on the candidate the path
// does not leave from, and the end edge where the last stop lies on the
// candidate the path does not reach (an edge of the records may join
// several of the graph's, whose sum it holds); within a foot per item (each is
// truncated to whole feet), plus, when the last stop had one candidate, the
// straight piece from it to the stop.
void MapRoutes::CheckRouteImage(geoPoint from, geoPoint to, std::uint64_t best, const std::vector<UInt32>& origins,
                                const std::vector<UInt32>& dests, UInt32 reached, UInt32 seed) {
  static int made = 0;
  const std::string name = "Check" + std::to_string(++made) + ".rte";
  const geoPoint stops[2] = {from, to};
  ASSERT_EQ(RouteBetweenGeopoints(1, &ref_, 2, stops, name.c_str(), "From", "To", 0, nullptr, nullptr, nullptr,
                                  nullptr),
            0);
  const std::u16string path(name.begin(), name.end());
  UInt16 size = 0;
  ASSERT_TRUE(RouteDbGetImageSize(path.c_str(), &size));
  std::vector<std::uint8_t> image(size);
  ASSERT_TRUE(RouteDbReadImage(path.c_str(), image.data(), image.size()));
  if (LocalID id = DmFindDatabase(0, name.c_str())) DmDeleteDatabase(0, id);
  CRouteMgr route;
  ASSERT_EQ(route.create(image.data(), image.size()), 0);
  const int items = route.getNumberOfItin() - 1;  // the finish is the last index
  double miles = 0;                               // native after the conversion
  std::memcpy(&miles, image.data() + 44, sizeof miles);

  auto at = [&](UInt32 id) {
    geoPoint p{};
    state_->NodePoint(id, &p);
    return p;
  };
  auto same = [](geoPoint a, geoPoint b) { return a.x == b.x && a.y == b.y; };
  std::uint64_t along = best;
  if (origins.size() == 2) {
    const UInt32 far = origins[0] == reached ? origins[1] : origins[0];
    if (!same(from, at(reached))) {
      along += Dijkstra(graph_, {graph_.Find(at(far))}, {graph_.Find(at(reached))});
    }
  }
  double tailFeet = 0;
  if (dests.size() == 2) {
    const UInt32 far = dests[0] == seed ? dests[1] : dests[0];
    if (!same(to, at(seed))) {
      along += Dijkstra(graph_, {graph_.Find(at(seed))}, {graph_.Find(at(far))});
    }
  } else {
    const geoPoint ends[2] = {at(seed), to};
    tailFeet = roads::RoadLength(ends, 2) * kFeetPerTenthMetre + 1;
  }
  EXPECT_NEAR(miles * 5280.0, static_cast<double>(along) * kFeetPerTenthMetre, items + 1 + tailFeet)
      << "items " << items << ", Dijkstra's " << best << " tenths";
  if (items > 0) {
    EXPECT_LE(route.getItinDist(items - 1), miles * 5280.0 + 0.5) << "the last item's running total";
  }
}

MapRoutes::Result MapRoutes::ComparePairs(int pairs, unsigned seed, std::uint32_t slack, int images) {
  Result res;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<std::size_t> pick(0, graph_.points.size() - 1);
  int noPath = 0;
  const bool failedBefore = ::testing::Test::HasFailure();
  for (int i = 0; i < pairs; ++i) {
    const geoPoint from = graph_.points[pick(rng)], to = graph_.points[pick(rng)];
    SCOPED_TRACE(testing::Message() << "pair " << i);
    std::vector<UInt32> origins, dests;
    const std::vector<int> o = Candidates(from, &origins), d = Candidates(to, &dests);
    if (::testing::Test::HasFailure() && !failedBefore) return res;
    EXPECT_EQ(state_->Reset(), errNone);
    const SearchOutcome r = Search(state_, dests.data(), static_cast<UInt16>(dests.size()), origins.data(),
                                   static_cast<UInt16>(origins.size()), 0);
    const std::uint64_t best = Dijkstra(graph_, o, d);
    EXPECT_EQ(r.found == 1, best != kNoPath) << "a path is found exactly when one exists";
    if (r.found == 1) {
      UInt32 parent = 0, cost = 0;
      state_->GetNode(r.targetReached, &parent, &cost);
      // The search's estimate is the straight-line distance, rounded once,
      // while a street's cost is rounded per road: along a straight run of
      // roads that round down, the estimate passes the cost left by a
      // tenth or two and the search may settle a tenth above the least.
      EXPECT_GE(cost, best);
      EXPECT_LE(cost, best + slack);
      res.exact += cost == best;
      // The image check takes stops that lie on a node of the road records
      // (a graph node where the writer joined two roads lies part way
      // along an edge, and the route's share of it is measured on the
      // street's drawn points).
      if (res.images < images && OnCandidate(from, origins) && OnCandidate(to, dests)) {
        CheckRouteImage(from, to, cost, origins, dests, r.targetReached, r.seedUsed);
        ++res.images;
      }
      ++res.found;
    } else if (noPath++ < 2) {
      const geoPoint stops[2] = {from, to};
      EXPECT_EQ(RouteBetweenGeopoints(1, &ref_, 2, stops, "None.rte", "From", "To", 0, nullptr, nullptr, nullptr,
                                      nullptr),
                0x8502);
    }
    if (::testing::Test::HasFailure() && !failedBefore) return res;
  }
  EXPECT_GE(res.exact * 100, res.found * 95) << "nearly every cost is the least";
  return res;
}

}  // namespace route_check
