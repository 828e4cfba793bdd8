// Maps cut from real extracts at level 12 into the road-only serializer,
// routed by the handheld map library against a graph made independently
// (route_check.h): search costs, pairs without a path, and the route images
// the library writes.
#include <gtest/gtest.h>

#include "export/dataengin.h"
#include "export/harness.h"
#include "export/roadrecords.h"
#include "fake_source.h"
#include "handheld/palmdatabase.h"
#include "host/host_object.h"
#include "map/route.h"
#include "road_serializer.h"
#include "route_check.h"
#include "testing/tempdir.h"

namespace {

class Routable : public ::testing::Test {
 protected:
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
    const std::vector<route_check::Bytes> records = route_check::ReadRecords(dir_.path() / "desktop" / "C" / name);
    for (const route_check::Bytes& r : records) {
      if (r.size() >= 2 && r[0] == 'C' && r[1] == 'T') ++roadRecords_;
      if (r.size() >= 2 && r[0] == 'V' && r[1] == 'T') ++pieces_;
    }
    routes_.Open(records, "Roads.pdb");
  }

  // Random stops: search costs against Dijkstra's, and route images.
  route_check::MapRoutes::Result Compare(const char* graph, int pairs, unsigned seed, std::uint32_t slack,
                                         int images) {
    graph_ = route_check::LoadGraph(graph);
    EXPECT_GT(graph_.points.size(), 10u);
    SCOPED_TRACE(graph);
    return routes_.ComparePairs(pairs, seed, slack, images);
  }

  testing_support::TempDir dir_;
  testing_support::ScopedEnv desktop_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
  host::HostObject host_{(dir_.path() / "desktop" / "C" / "conn").string()};
  roads::DataEngin reader_;
  route_check::Graph graph_;
  route_check::MapRoutes routes_{graph_};
  int roadRecords_ = 0, pieces_ = 0;
};

TEST_F(Routable, WestOakland) {
  Cut("West-Oakland.osm.bz2");
  const auto r = Compare("West-Oakland", 300, 1, 0, 20);
  EXPECT_GT(r.found, 150);
  EXPECT_EQ(r.images, 20);
}

TEST_F(Routable, Liechtenstein) {
  Cut("liechtenstein-2013-08-03.osm.pbf");
  const auto r = Compare("liechtenstein-2013-08-03", 200, 2, 0, 20);
  EXPECT_GT(r.found, 100);
  EXPECT_EQ(r.images, 20);
}

TEST_F(Routable, DenseGridHalvedAndLinked) {
  // A low size limit halves every piece several times: the records must
  // link across all the cuts.
  Cut("dense-grid.osm", 3000);
  EXPECT_GT(Compare("dense-grid", 200, 3, 2, 10).found, 190);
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
  EXPECT_EQ(RouteBetweenGeopoints(1, &routes_.Ref(), 2, forth, "Forth.rte", "From", "To", 0, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(RouteBetweenGeopoints(1, &routes_.Ref(), 2, back, "Back.rte", "From", "To", 0, nullptr, nullptr, nullptr, nullptr),
            0x8502)
      << "against the one-way";
}

}  // namespace
