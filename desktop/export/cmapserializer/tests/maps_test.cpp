// Street maps made from the real extracts as qarn_makemap makes them
// (levels 10 and 12, roads on), read back through the map library: the
// header, every tile and feature, the postal names, routing against a graph
// made independently (route_check.h), and the road edges' references to the
// line items that hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host_object.h"
#include "ztfc/ztfc.h"
#include "makemap.h"
#include "map/data.h"
#include "map/mapdb.h"
#include "picks.h"
#include "platform/bytes.h"
#include "route_check.h"
#include "testing/mapbuilder.h"
#include "testing/tempdir.h"
#include "tiles/tile.h"

namespace {

using namespace maplib::tiles;
using route_check::Bytes;

struct Made {
  std::vector<Bytes> records;
  geoRect area{};
  std::shared_ptr<const host::FeatureStore> store;  // what the host imported
};

// The map of an extract, made once for all the tests.
const Made& MapOf(const std::string& extract) {
  static std::map<std::string, Made> made;
  auto it = made.find(extract);
  if (it != made.end()) return it->second;
  Made& m = made[extract];
  testing_support::TempDir dir;
  testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", dir.str());
  std::filesystem::create_directories(dir.path() / "C");
  std::filesystem::create_directories(dir.path() / "D");
  host::HostObject host((dir.path() / "D" / "conn").string());
  std::string error;
  EXPECT_TRUE(host.AddExtract(std::string(QARN_OSM_DATA) + "/" + extract, {}, &error)) << error;
  m.store = host.map().NextSource(nullptr)->shared();
  makemap::Options options;
  const makemap::Made result = makemap::ExportMap(host, "C:\\Map.pdb", options);
  EXPECT_EQ(result.result, 0);
  m.area = result.area;
  m.records = route_check::ReadRecords(dir.path() / "C" / "Map.pdb");
  return m;
}

const char* const kExtracts[] = {"West-Oakland.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"};

TEST(StreetMaps, TheLibraryReadsEveryTileAndFeature) {
  for (const char* extract : kExtracts) {
    SCOPED_TRACE(extract);
    const Made& m = MapOf(extract);
    ASSERT_GT(m.records.size(), 3u);
    mapbuilder::MapFolder folder;
    mapbuilder::MapImage image;
    image.records = m.records;
    const DataSourceDBRef ref = folder.Add("Street.pdb", image);
    mapDataSourceProperties p{};
    ASSERT_EQ(dataInfo(ref, &p), 0);
    EXPECT_EQ(p.flags, 0x11);
    EXPECT_EQ(p.info, 3501u);
    EXPECT_EQ(p.routable, 1);
    Int8 mag = 0;
    geoPoint centre{};
    ASSERT_EQ(MapGetStartingMagCenter(ref, &mag, &centre), 0);
    EXPECT_EQ(mag, 12);
    EXPECT_EQ(centre.x, m.area.xmin / 2 + m.area.xmax / 2);

    int pieces = 0, roads = 0, shapes = 0, labels = 0, links = 0;
    for (std::size_t r = 1; r < m.records.size(); ++r) {
      const Bytes& b = m.records[r];
      if (b.size() >= 2 && b[0] == 'C' && b[1] == 'T') ++roads;
      if (b.size() < 2 || b[0] != 'V' || b[1] != 'T') continue;
      ++pieces;
      const TileRecord t{b.data(), static_cast<UInt32>(b.size())};
      TileHeader h;
      ASSERT_TRUE(TileReadHeader(t, &h)) << "record " << r;
      for (UInt16 i = 0; i < h.shapes; ++i) {
        const Feature f = TileGetFeature(t, i);
        ShapeHeader s;
        ASSERT_TRUE(ShapeReadHeader(f, &s)) << "record " << r << " shape " << i;
        std::vector<geoPoint> points(s.points);
        UInt16 n = 0;
        ASSERT_TRUE(FeatureGetTilePoints(f, &n, points.data(), s.points, h));
        ASSERT_EQ(n, s.points);
        for (const geoPoint& q : points) {
          EXPECT_GE(q.x, h.box.xmin);
          EXPECT_LE(q.x, h.box.xmax + 1);
          EXPECT_GE(q.y, h.box.ymin);
          EXPECT_LE(q.y, h.box.ymax + 1);
        }
        UInt16 link = 0;
        if ((s.kind == 3 || s.kind == 10) && ShapeGetLink(f, &link)) {
          const Feature next = TilePointer(t, link & 0xFFFE);
          ASSERT_TRUE(next) << "record " << r << " shape " << i << " links to " << link;
          EXPECT_TRUE(next.kind() == 3 || next.kind() == 10 || next.kind() == 65);
          ++links;
        }
        ++shapes;
      }
      for (UInt16 i = 0; i < h.labels; ++i) {
        const Feature f = TileGetLabel(t, i);
        LabelHeader lh;
        ASSERT_TRUE(LabelReadHeader(f, &lh)) << "record " << r << " label " << i;
        char text[512];
        LabelJoinNames(LabelGetNames(f), text, sizeof text);
        ++labels;
      }
    }
    EXPECT_GT(pieces, 0);
    EXPECT_GT(roads, 0);
    EXPECT_GT(shapes, 10 * pieces / 4);
    EXPECT_GT(labels, 0);
    EXPECT_GT(links, 0);
    std::printf("%s: %d pieces, %d road records, %d shapes, %d labels, %zu bytes\n", extract, pieces, roads,
                shapes, labels, [&] {
                  std::size_t n = 0;
                  for (const Bytes& b : m.records) n += b.size();
                  return n;
                }());
  }
}

TEST(StreetMaps, WestOaklandsPostalAreasAreNamed) {
  const Made& m = MapOf("West-Oakland.osm.bz2");
  ASSERT_FALSE(m.records.empty());
  const auto triples = cmapser_test::NameTriples(m.records[0]);
  for (const char* zip : {"94607", "94608"}) {
    EXPECT_NE(std::find(triples.begin(), triples.end(), std::vector<std::string>{"CA", "Oakland", zip}),
              triples.end())
        << zip;
  }
}

TEST(StreetMaps, RoutesCostWhatTheGraphSays) {
  const struct {
    const char* extract;
    const char* graph;
    int pairs;
  } cases[] = {{"West-Oakland.osm.bz2", "West-Oakland", 300}, {"liechtenstein-2013-08-03.osm.pbf", "liechtenstein-2013-08-03", 200}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extract);
    const Made& m = MapOf(c.extract);
    const route_check::Graph graph = route_check::LoadGraph(c.graph);
    route_check::MapRoutes routes(graph);
    ASSERT_NO_FATAL_FAILURE(routes.Open(m.records, "Street.pdb"));
    const auto r = routes.ComparePairs(c.pairs, 5, 0, 20);
    EXPECT_GT(r.found, c.pairs / 2);
    EXPECT_EQ(r.images, 20);
  }
}

// The road records' line references. An edge that is one road of the host
// (the only line of the road family between its two ends, in a piece where
// no other line of its class ends in the same grid cells) lying wholly in
// the piece, which the
// piece holds as one line item of the road's points, refers to that item,
// with bit 0 set when it runs against the item's points; and every
// reference names a line item that holds both ends of its edge.
TEST(StreetMaps, RoadEdgesReferToTheLineItemThatHoldsThem) {
  for (const char* extract : kExtracts) {
    SCOPED_TRACE(extract);
    const Made& m = MapOf(extract);
    ASSERT_TRUE(m.store);
    // The host's roads by their two ends.
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::vector<const host::Feature*>> between;
    std::vector<const host::Feature*> roadsOf;
    auto key = [](geoPoint p) { return (std::uint64_t{p.x} << 32) | p.y; };
    auto ends = [&](geoPoint a, geoPoint b) { return std::make_pair(std::min(key(a), key(b)), std::max(key(a), key(b))); };
    for (const host::Feature& f : m.store->features)
      // Every line of the road family has its ends listed for the line
      // references, footways too, which are no roads.
      if (f.geometry == host::Geometry::kLine && fcInFamily(f.classCode, 0x11070000) && f.points.size() >= 2)
      {
        between[ends(f.points.front(), f.points.back())].push_back(&f);
        roadsOf.push_back(&f);
      }

    int checked = 0, referred = 0;
    std::map<std::size_t, cmapser_test::Piece> parsed;
    using Cells = std::tuple<std::uint32_t, std::pair<std::pair<std::uint8_t, std::uint8_t>, std::pair<std::uint8_t, std::uint8_t>>>;
    std::map<std::size_t, std::map<Cells, int>> cells;  // per piece: roads wholly inside by class and end cells
    for (const Bytes& road : m.records) {
      if (road.size() < 28 || road[0] != 'C' || road[1] != 'T') continue;
      const std::uint16_t pieceIndex = platform::GetBE16(road.data() + 2);
      ASSERT_LT(pieceIndex, m.records.size());
      if (!parsed.count(pieceIndex)) parsed[pieceIndex] = cmapser_test::ParsePiece(m.records[pieceIndex]);
      const cmapser_test::Piece& piece = parsed[pieceIndex];
      const geoRect& box = piece.box;
      auto grid = [&](geoPoint q) {
        auto axis = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi) {
          return static_cast<std::uint8_t>(
              std::clamp(std::floor((double(v) - lo) * 255.0 / (double(hi) - lo) + 0.5), 0.0, 255.0));
        };
        return std::make_pair(axis(q.x, box.xmin, box.xmax), axis(q.y, box.ymin, box.ymax));
      };
      auto inside = [&](geoPoint q) { return q.x >= box.xmin && q.x <= box.xmax && q.y >= box.ymin && q.y <= box.ymax; };
      auto cellsOf = [&](const host::Feature& g) {
        const auto p = grid(g.points.front()), q = grid(g.points.back());
        return Cells{g.classCode, {std::min(p, q), std::max(p, q)}};
      };
      if (!cells.count(pieceIndex)) {
        auto& count = cells[pieceIndex];
        for (const host::Feature* g : roadsOf)
          if (std::all_of(g->points.begin(), g->points.end(), inside)) ++count[cellsOf(*g)];
      }
      const std::uint16_t nodes = platform::GetBE16(road.data() + 20);
      auto nodeAt = [&](std::uint16_t n) {
        return geoPoint{platform::GetBE32(road.data() + 28 + 10 * n), platform::GetBE32(road.data() + 32 + 10 * n)};
      };
      for (std::uint16_t n = 0; n < nodes; ++n) {
        const std::uint16_t list = platform::GetBE16(road.data() + 36 + 10 * n);
        for (int e = 0; e < road[list + 1]; ++e) {
          const std::uint8_t* edge = road.data() + list + 2 + 8 * e;
          const std::uint16_t target = platform::GetBE16(edge), reference = platform::GetBE16(edge + 2);
          if (target & 0x8000) continue;
          const geoPoint a = nodeAt(n), b = nodeAt(target);
          SCOPED_TRACE(testing::Message() << "piece " << pieceIndex << " node " << n << " edge " << e);
          if (reference) {
            // Whatever it refers to is a line item through both ends.
            ++referred;
            ASSERT_TRUE(piece.items.count(reference & 0xFFFE));
            const cmapser_test::Item& item = piece.At(reference & 0xFFFE);
            EXPECT_TRUE(item.kind == 3 || item.kind == 10);
            EXPECT_NE(std::find(item.grid.begin(), item.grid.end(), grid(a)), item.grid.end());
            EXPECT_NE(std::find(item.grid.begin(), item.grid.end(), grid(b)), item.grid.end());
          }
          const auto roads = between.find(ends(a, b));
          if (roads == between.end() || roads->second.size() != 1) continue;
          const host::Feature& f = *roads->second.front();
          if (!std::all_of(f.points.begin(), f.points.end(), inside)) continue;
          // No other road of the class in the piece ends in the same two
          // grid cells.
          if (cells.at(pieceIndex).at(cellsOf(f)) != 1) continue;
          // The one line item made of the road's points as they are.
          const cmapser_test::Item* holder = nullptr;
          int holders = 0;
          for (const auto& [offset, item] : piece.items) {
            if (item.kind != 3 || item.classCode != f.classCode || item.grid.size() != f.points.size() ||
                item.grid.front() != grid(f.points.front()) ||
                item.grid.back() != grid(f.points.back()))
              continue;
            holder = &item;
            ++holders;
          }
          if (holders != 1) continue;
          // An unnamed line item through both ends counts for any edge
          // between them (names and classes are compared only where the
          // item has a name): the edge is then no one item's.
          const bool unnamedToo = std::any_of(piece.items.begin(), piece.items.end(), [&](const auto& kv) {
            const cmapser_test::Item& item = kv.second;
            return &item != holder && (item.kind == 3 || item.kind == 10) && item.nameAt == 0 &&
                   std::find(item.grid.begin(), item.grid.end(), grid(a)) != item.grid.end() &&
                   std::find(item.grid.begin(), item.grid.end(), grid(b)) != item.grid.end();
          });
          if (unnamedToo) continue;
          EXPECT_EQ(reference & 0xFFFE, holder->offset);
          // The edge at a leads to b: travel from b to a, along the road's
          // points when the road starts at b.
          const bool forward = f.points.front().x == b.x && f.points.front().y == b.y;
          EXPECT_EQ(reference & 1, forward ? 0 : 1);
          ++checked;
        }
      }
    }
    std::printf("%s: %d edges refer to a line item, %d checked against the host's roads\n", extract, referred,
                checked);
    EXPECT_GE(checked, 20);
  }
}

}  // namespace
