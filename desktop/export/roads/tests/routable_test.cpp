// Maps cut from real extracts at level 12 into the road-only serializer,
// routed by the handheld map library: for random stops, each search's cost
// equals a plain Dijkstra over a graph made without the importer and the
// writer (tests/make_graph.py over osmium-tool's output, checked in as
// tests/data/*.graph) between the same snapped candidates; a stop pair
// without a path gives 0x8502.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <queue>
#include <random>

#include "export/dataengin.h"
#include "export/harness.h"
#include "export/roadrecords.h"
#include "fake_source.h"
#include "handheld/palmdatabase.h"
#include "host/host_object.h"
#include "map/route.h"
#include "map/storage.h"
#include "platform/bytes.h"
#include "road_serializer.h"
#include "route/network.h"
#include "route/scratch.h"
#include "route/search.h"
#include "testing/mapbuilder.h"
#include "testing/tempdir.h"

namespace {

using namespace maplib::route;
using Bytes = std::vector<std::uint8_t>;
constexpr std::uint64_t kInf = ~0ull;

struct Graph {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> index;
  std::vector<geoPoint> points;
  std::vector<std::vector<std::pair<int, std::uint32_t>>> out;
  int Of(geoPoint p) {
    auto [it, added] = index.emplace(std::make_pair(p.x, p.y), static_cast<int>(points.size()));
    if (added) {
      points.push_back(p);
      out.emplace_back();
    }
    return it->second;
  }
  int Find(geoPoint p) const {
    auto it = index.find({p.x, p.y});
    return it == index.end() ? -1 : it->second;
  }
};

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
  std::vector<std::uint64_t> dist(g.points.size(), kInf);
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
  std::uint64_t best = kInf;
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
    records.emplace_back(all.begin() + start, all.begin() + end);
  }
  return records;
}

class Routable : public ::testing::Test {
 protected:
  void TearDown() override {
    delete state_;
    state_ = nullptr;
    TempDbDeleteStale();
  }

  // Cuts the extract at level 12 over its bounds widened so that every road
  // node lies strictly inside, into the road-only serializer.
  void Cut(const char* extract, std::uint32_t limit = roads::kRecordLimit) {
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/" + extract, {}, &error)) << error;
    std::string folder;
    ASSERT_EQ(host_.GetProductData("?ProductData.RoutingConnectivity", &folder), 0);
    ASSERT_EQ(reader_.Open("C:\\conn", 9), 1);
    host::HostSource* source = host_.map().NextSource(nullptr);
    geoRect area = source->store().bounds;
    area.xmin -= 0x1000;
    area.ymin -= 0x1000;
    area.xmax += 0x1000;
    area.ymax += 0x1000;
    std::filesystem::create_directories(dir_.path() / "desktop" / "C");
    VectorExport job;
    job.makeSerializer = [&] { return new roads::RoadOnlySerializer(source, &reader_, limit); };
    job.areas = {area};
    job.levelMask = 1u << 12;
    job.outputPath = "C:\\roads.pdb";
    job.cutterName = "Cutter";
    ExportComponent component;
    ASSERT_EQ(RunVectorExport(host_, component, job), 0);
    Load("roads.pdb");
  }

  // Reads the map written at C:\<name> and opens the routing state on it.
  void Load(const char* name) {
    image_.records = ReadRecords(dir_.path() / "desktop" / "C" / name);
    ASSERT_GT(image_.records.size(), 2u);
    for (const Bytes& r : image_.records) {
      if (r.size() >= 2 && r[0] == 'C' && r[1] == 'T') ++roadRecords_;
      if (r.size() >= 2 && r[0] == 'V' && r[1] == 'T') ++pieces_;
    }
    ref_ = folder_.Add("Roads.pdb", image_);
    state_ = RoutingState::Create(1, &ref_);
    ASSERT_NE(state_, nullptr);
    ASSERT_EQ(state_->NumberSource(0), errNone);
  }

  std::vector<int> Candidates(geoPoint p, std::vector<UInt32>* ids) {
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

  // Random stops at graph nodes: the search's cost under "Shortest" equals
  // Dijkstra's between the snapped candidates. Returns the pairs found.
  int ComparePairs(const char* name, int pairs, unsigned seed, std::uint32_t slack = 0) {
    graph_ = LoadGraph(name);
    EXPECT_GT(graph_.points.size(), 10u);
    std::mt19937 rng(seed);
    std::uniform_int_distribution<std::size_t> pick(0, graph_.points.size() - 1);
    int found = 0, noPath = 0, exact = 0;
    const bool failedBefore = HasFailure();
    for (int i = 0; i < pairs; ++i) {
      const geoPoint from = graph_.points[pick(rng)], to = graph_.points[pick(rng)];
      SCOPED_TRACE(testing::Message() << name << " pair " << i);
      std::vector<UInt32> origins, dests;
      const std::vector<int> o = Candidates(from, &origins), d = Candidates(to, &dests);
      if (HasFailure() && !failedBefore) return found;
      EXPECT_EQ(state_->Reset(), errNone);
      const SearchOutcome r = Search(state_, dests.data(), static_cast<UInt16>(dests.size()), origins.data(),
                                     static_cast<UInt16>(origins.size()), 0);
      const std::uint64_t best = Dijkstra(graph_, o, d);
      EXPECT_EQ(r.found == 1, best != kInf) << "a path is found exactly when one exists";
      if (r.found == 1) {
        UInt32 parent = 0, cost = 0;
        state_->GetNode(r.targetReached, &parent, &cost);
        // The search's estimate is the straight-line distance, rounded once,
        // while a street's cost is rounded per road: along a straight run of
        // roads that round down, the estimate passes the cost left by a
        // tenth or two and the search may settle a tenth above the least.
        EXPECT_GE(cost, best);
        EXPECT_LE(cost, best + slack);
        exact += cost == best;
        ++found;
      } else if (noPath++ < 2) {
        const geoPoint stops[2] = {from, to};
        EXPECT_EQ(RouteBetweenGeopoints(1, &ref_, 2, stops, "None.rte", "From", "To", 0, nullptr, nullptr, nullptr,
                                        nullptr),
                  0x8502);
      }
      if (HasFailure() && !failedBefore) return found;
    }
    EXPECT_GE(exact * 100, found * 95) << "nearly every cost is the least";
    return found;
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv desktop_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
  host::HostObject host_{(dir_.path() / "desktop" / "C" / "conn").string()};
  roads::DataEngin reader_;
  mapbuilder::MapFolder folder_;
  mapbuilder::MapImage image_;
  DataSourceDBRef ref_{};
  RoutingState* state_ = nullptr;
  Graph graph_;
  int roadRecords_ = 0, pieces_ = 0;
};

TEST_F(Routable, WestOakland) {
  Cut("West-Oakland.osm.bz2");
  EXPECT_GT(ComparePairs("West-Oakland", 300, 1), 150);
}

TEST_F(Routable, Liechtenstein) {
  Cut("liechtenstein-2013-08-03.osm.pbf");
  EXPECT_GT(ComparePairs("liechtenstein-2013-08-03", 200, 2), 100);
}

TEST_F(Routable, DenseGridHalvedAndLinked) {
  // A low size limit halves every piece several times: the records must
  // link across all the cuts.
  Cut("dense-grid.osm", 3000);
  EXPECT_GT(ComparePairs("dense-grid", 200, 3, 2), 190);
  EXPECT_GT(roadRecords_, 3 * pieces_) << "halved records";
}

TEST_F(Routable, AOneWayStreetCrossingAPieceEdgeKeepsItsWay) {
  // West piece: "West" street to (4000, 1000); from there the one-way
  // "Cross" into the east piece to (6000, 1000), where "East" goes on. No
  // road of the east piece ends at (4000, 1000): the one-way's way in must
  // still be listed there, and linked to the west record's node.
  constexpr std::uint32_t X0 = 0x80000000u, Y0 = 0x80000000u;
  auto p = [&](std::uint32_t dx, std::uint32_t dy) { return geoPoint{X0 + dx, Y0 + dy}; };
  roads_test::FakeSource source({{0x11071010, "West", {p(1000, 1000), p(4000, 1000)}},
                                 {0x11071010, "!Cross", {p(4000, 1000), p(6000, 1000)}},
                                 {0x11071010, "East", {p(6000, 1000), p(9000, 1000)}}});
  std::filesystem::create_directories(dir_.path() / "desktop" / "C");
  {
    CFile file("C:\\oneway.pdb", CFile::modeCreate | CFile::modeReadWrite);
    roads::RoadOnlySerializer s(&source, nullptr);
    ASSERT_TRUE(s.Open("C:\\oneway.pdb", &file, "test"));
    s.SetArea(geoRect{X0, Y0, X0 + 10000, Y0 + 10000}, 12);
    for (std::uint32_t west : {0u, 5000u}) {
      _subtile_region_info piece{};
      piece.level = 12;
      piece.x1 = X0 + west;
      piece.y1 = Y0;
      piece.x2 = X0 + west + 5000;
      piece.y2 = Y0 + 10000;
      s.BeginPiece(piece);
      s.CommitPiece();
    }
    s.EndCut();
    ASSERT_EQ(s.Finish(), 1);
    file.Close();
  }
  Load("oneway.pdb");
  ASSERT_EQ(roadRecords_, 2);
  const geoPoint forth[2] = {p(1500, 1000), p(8500, 1000)}, back[2] = {p(8500, 1000), p(1500, 1000)};
  EXPECT_EQ(RouteBetweenGeopoints(1, &ref_, 2, forth, "Forth.rte", "From", "To", 0, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(RouteBetweenGeopoints(1, &ref_, 2, back, "Back.rte", "From", "To", 0, nullptr, nullptr, nullptr, nullptr),
            0x8502)
      << "against the one-way";
}

}  // namespace
