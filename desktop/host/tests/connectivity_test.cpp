#include "host/connectivity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testing/tempdir.h"

namespace host {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::uint32_t U32(const std::string& b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
         static_cast<std::uint8_t>(b[at + 2]) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8);
}

// The folder read back from its layout alone.
struct Folder {
  struct Edge { std::uint32_t target; std::string name; std::vector<geoPoint> shape; int cls; };
  struct Node { geoPoint at; std::vector<Edge> edges; std::uint32_t id1, id2; };
  std::vector<std::uint32_t> version;
  std::vector<Node> nodes;
};

Folder Read(const std::filesystem::path& dir) {
  Folder f;
  const std::string ver = Slurp(dir / "ConnVer.dat"), nodes = Slurp(dir / "Nodes.dat"),
                    edges = Slurp(dir / "Edges.dat"), ns = Slurp(dir / "NameShap.dat"),
                    ids = Slurp(dir / "NodeIDs.dat"), ind = Slurp(dir / "Nodes.ind");
  for (std::size_t i = 0; i + 4 <= ver.size(); i += 4) f.version.push_back(U32(ver, i));
  EXPECT_EQ(ind.size() % 18, 0u);
  EXPECT_EQ(edges.size() % 11, 0u);
  for (std::size_t t = 0; t < ind.size(); t += 18) {
    const std::uint32_t key = U32(ind, t), first = U32(ind, t + 4);
    const std::uint16_t count = U16(ind, t + 8);
    const std::uint32_t blockAt = U32(ind, t + 10);
    const std::uint16_t nameLen = U16(ind, t + 14);
    const std::string names = ns.substr(blockAt, nameLen);
    const std::string shapes = ns.substr(blockAt + nameLen, U16(ind, t + 16));
    EXPECT_EQ(first, f.nodes.size());
    for (std::uint32_t k = first; k < first + count; ++k) {
      Folder::Node n;
      n.at = {U32(nodes, 12 * k), U32(nodes, 12 * k + 4)};
      EXPECT_EQ((n.at.y >> 23) * 65536 + (n.at.x >> 23), key);
      const std::uint32_t packed = U32(nodes, 12 * k + 8);
      const std::uint32_t count2 = packed >> 28, e0 = packed & 0x0FFFFFFF;
      for (std::uint32_t e = e0; e < e0 + count2; ++e) {
        Folder::Edge edge;
        edge.target = U32(edges, 11 * e);
        const std::uint16_t nameOff = U16(edges, 11 * e + 6), shapeOff = U16(edges, 11 * e + 8);
        if (nameOff != 0xFFFF) edge.name = std::string(names.c_str() + nameOff);
        if (shapeOff != 0xFFFF) {
          const int m = static_cast<std::uint8_t>(shapes[shapeOff]);
          for (int q = 0; q < m; ++q) {
            edge.shape.push_back({U32(shapes, shapeOff + 1 + 8 * q), U32(shapes, shapeOff + 5 + 8 * q)});
          }
        }
        edge.cls = static_cast<std::uint8_t>(edges[11 * e + 10]);
        n.edges.push_back(edge);
      }
      n.id1 = U32(ids, 8 * k);
      n.id2 = U32(ids, 8 * k + 4);
      f.nodes.push_back(n);
    }
  }
  EXPECT_EQ(f.nodes.size() * 12, nodes.size());
  return f;
}

Feature Road(const std::string& name, std::vector<geoPoint> pts, std::uint32_t cls = 0x11071010) {
  Feature f;
  f.geometry = Geometry::kLine;
  f.classCode = cls;
  f.name = name;
  f.points = std::move(pts);
  for (std::size_t i = 0; i < f.points.size(); ++i) f.nodeIds.push_back(static_cast<std::int64_t>(100 + i));
  return f;
}

constexpr std::uint32_t X = 0x80000000u, Y = 0x60000000u;

TEST(HostConnectivity, NodesEdgesShapesAndNames) {
  FeatureStore s;
  // A two-way street A-B with one shape point, and a one-way street B-C.
  s.features.push_back(Road("Main", {{X, Y}, {X + 50, Y + 5}, {X + 100, Y}}));
  s.features.push_back(Road("!Short", {{X + 100, Y}, {X + 200, Y + 10}}, 0x11070410));
  s.features.back().flags = kFlagSlow;
  // A footway is not a road.
  s.features.push_back(Road("Path", {{X, Y}, {X, Y + 100}}, 0x11071C30));
  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteConnectivity(s, dir.str(), &error)) << error;
  const Folder f = Read(dir.path());
  EXPECT_EQ(f.version, (std::vector<std::uint32_t>{4, 4, 10, 0}));
  ASSERT_EQ(f.nodes.size(), 3u);
  // Sorted by y, then x, in one tile: A (y), C (y+10) ... B has y too.
  EXPECT_EQ(f.nodes[0].at, (geoPoint{X, Y}));
  EXPECT_EQ(f.nodes[1].at, (geoPoint{X + 100, Y}));
  EXPECT_EQ(f.nodes[2].at, (geoPoint{X + 200, Y + 10}));
  // A: one edge to B with the shape point, named.
  ASSERT_EQ(f.nodes[0].edges.size(), 1u);
  EXPECT_EQ(f.nodes[0].edges[0].target, 1u);
  EXPECT_EQ(f.nodes[0].edges[0].name, "Main");
  EXPECT_EQ(f.nodes[0].edges[0].shape, (std::vector<geoPoint>{{X + 50, Y + 5}}));
  EXPECT_EQ(f.nodes[0].edges[0].cls, 9);
  // B: back to A (the shape reversed is the same single point) and on to C,
  // one way, unmarked name, slow class 1.
  ASSERT_EQ(f.nodes[1].edges.size(), 2u);
  EXPECT_EQ(f.nodes[1].edges[0].target, 0u);
  EXPECT_EQ(f.nodes[1].edges[1].target, 2u);
  EXPECT_EQ(f.nodes[1].edges[1].name, "Short");
  EXPECT_TRUE(f.nodes[1].edges[1].shape.empty());
  EXPECT_EQ(f.nodes[1].edges[1].cls, 0x11);
  // C: a one-way street's end has no edge back.
  EXPECT_TRUE(f.nodes[2].edges.empty());
  // B is a junction of two roads; A and C are ends.
  EXPECT_EQ(f.nodes[0].id2, 0u);
  EXPECT_EQ(f.nodes[1].id2, 1u);
  EXPECT_EQ(f.nodes[2].id2, 0u);
  EXPECT_EQ(f.nodes[0].id1, 100u);
}

TEST(HostConnectivity, LongShapesGetNodesOfTheirOwn) {
  FeatureStore s;
  std::vector<geoPoint> pts;
  for (std::uint32_t i = 0; i < 600; ++i) pts.push_back({X + 10 * i, Y + (i % 2)});
  s.features.push_back(Road("Long", pts));
  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteConnectivity(s, dir.str(), &error)) << error;
  const Folder f = Read(dir.path());
  ASSERT_EQ(f.nodes.size(), 4u);  // ends, and nodes at points 256 and 512
  std::size_t shapePoints = 0;
  for (const auto& n : f.nodes) {
    for (const auto& e : n.edges) {
      EXPECT_LE(e.shape.size(), 255u);
      shapePoints += e.shape.size();
    }
  }
  EXPECT_EQ(shapePoints, 2u * (600 - 4));  // every inner point, both directions
}

TEST(HostConnectivity, RefusesWhatItsFieldsCannotHold) {
  testing_support::TempDir dir;
  std::string error;
  {
    // Sixteen streets leaving one node: the count has four bits.
    FeatureStore s;
    for (std::uint32_t i = 0; i < 16; ++i) s.features.push_back(Road("", {{X, Y}, {X + 10 + i, Y + 20}}));
    EXPECT_FALSE(WriteConnectivity(s, dir.str() + "/a", &error));
    EXPECT_NE(error.find("edges"), std::string::npos) << error;
  }
  {
    // Names of one tile past 65,535 bytes.
    FeatureStore s;
    for (std::uint32_t i = 0; i < 300; ++i) {
      s.features.push_back(Road(std::string(250, 'a') + std::to_string(i), {{X + 100 * i, Y}, {X + 100 * i + 50, Y}}));
    }
    error.clear();
    EXPECT_FALSE(WriteConnectivity(s, dir.str() + "/b", &error));
    EXPECT_NE(error.find("names"), std::string::npos) << error;
  }
}

TEST(HostConnectivity, ADenseTileKeepsItsShapesWithinTheBlock) {
  // 300 streets of 40 wiggling points each: 300 x 2 x 38 x 8 bytes of shape
  // would pass the 16-bit block; thinning keeps the ends and the block fits.
  FeatureStore s;
  for (std::uint32_t k = 0; k < 300; ++k) {
    std::vector<geoPoint> pts;
    for (std::uint32_t i = 0; i < 40; ++i) pts.push_back({X + 1000 * i, Y + 5000 * k + (i % 2) * 3});
    s.features.push_back(Road("S" + std::to_string(k), pts));
  }
  testing_support::TempDir dir;
  std::string error;
  ASSERT_TRUE(WriteConnectivity(s, dir.str(), &error)) << error;
  const Folder f = Read(dir.path());
  EXPECT_EQ(f.nodes.size(), 600u);
  for (const auto& n : f.nodes) EXPECT_EQ(n.edges.size(), 1u);
}

}  // namespace
}  // namespace host
