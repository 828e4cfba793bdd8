// The routing connectivity reader: the version file, opening, the walk, the
// caches, shapes, damaged folders, and the host's real folders walked whole
// against the Python reader's listing.
#include "export/dataengin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "conn_fixture.h"
#include "host/connectivity.h"
#include "host/import.h"
#include "testing/tempdir.h"

namespace {

using roads::ConnNode;
using roads::DataEngin;
using roads_test::FEdge;
using roads_test::FNode;
using roads_test::WriteFolder;

// Exercises the connectivity reader on folders written under a temporary desktop root and opened
// through C: paths. Most tests write a folder, open it, start an area and step through tiles,
// nodes and edges, comparing what comes back with the known input. An area must be begun before
// stepping, and the shape and class calls refer to the edge the last step stopped at. The read
// counters show whether a cache answered, and the last test compares a full walk with an
// independent listing.
constexpr std::uint32_t kTile = 1u << 23;  // one tile at T = 9

class Conn : public ::testing::Test {
 protected:
  std::filesystem::path Dir(const char* name = "conn") const { return dir_.path() / "desktop" / "C" / name; }
  testing_support::TempDir dir_;
  testing_support::ScopedEnv desktop_{"QARN_DESKTOP_ROOT", (dir_.path() / "desktop").string()};
};

// Three nodes in one tile: 0 -> 1 with a shape of two points, 1 -> 0 without
// a shape, node 2 without edges.
std::vector<FNode> SmallFolder() {
  // Column 300, row 200. The offsets added below are far smaller than kTile, so all three nodes
  // fall into this one tile.
  const std::uint32_t x0 = 300 * kTile, y0 = 200 * kTile;
  std::vector<FNode> n(3);
  n[0].at = {x0 + 100, y0 + 100};
  n[1].at = {x0 + 900, y0 + 100};
  n[2].at = {x0 + 500, y0 + 700};
  n[0].edges.push_back(FEdge{1, {{x0 + 300, y0 + 50}, {x0 + 600, y0 + 60}}, 0x13, "Main"});
  n[1].edges.push_back(FEdge{0, {}, 0x04, ""});
  // Differs from the default of 1, so the identifier checks can tell node 1's value from node 0's.
  n[1].id2 = 0;
  // File order: by y, then x.
  return n;
}

TEST_F(Conn, VersionFile) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> version;
    int opens, bits, value;
  };
  const Case cases[] = {
      {"version 5 is refused", {5, 6, 3, 0}, 0, 0, 0},
      {"version 1 keeps B = 4", {1}, 1, 4, 10},
      {"version 2 takes B", {2, 6}, 1, 6, 10},
      {"B outside 4..9 stays 4", {3, 10, 7}, 1, 4, 7},
      {"a value below 1 is 10", {4, 9, 0, 99}, 1, 9, 10},
      {"a short file fails", {3, 5}, 0, 0, 0},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "v" + std::to_string(k++);
    std::vector<FNode> nodes = SmallFolder();
    // The node words must be packed with the B the reader ends up using, not the one in the
    // version file: the case that stores 10 is packed with 4. Refused folders have no B to match,
    // so 4 will do.
    WriteFolder(Dir(name.c_str()), nodes, c.version, 9, c.bits ? c.bits : 4);
    DataEngin d;
    ASSERT_EQ(d.Open(("C:\\" + name).c_str(), 9), c.opens);
    if (!c.opens) continue;
    EXPECT_EQ(d.EdgeBits(), c.bits);
    EXPECT_EQ(d.Value(), c.value);
    ConnNode n;
    ASSERT_TRUE(d.NodeByNumber(0, &n));
    // With B = 4 node 0's word is 0x10000000 and node 1's 0x10000001. Splitting at the wrong bit
    // would spoil the count or the first edge.
    EXPECT_EQ(n.edgeCount, 1u) << "edge count in the top B bits";
    EXPECT_EQ(n.firstEdge, 0u);
    ASSERT_TRUE(d.NodeByNumber(1, &n));
    EXPECT_EQ(n.firstEdge, 1u);
  }
}

TEST_F(Conn, OpeningTheSameFolderAgainReadsNothing) {
  WriteFolder(Dir(), SmallFolder());
  DataEngin d;
  ASSERT_EQ(d.Open("C:\\conn\\", 9), 1) << "a trailing backslash is removed";
  const auto opened = d.FilesOpened();
  // One opening for each of the folder's six files; the count must not move when the same path
  // comes again in other letter case.
  EXPECT_EQ(opened, 6u);
  EXPECT_EQ(d.Open("c:\\CONN", 9), 1);
  EXPECT_EQ(d.FilesOpened(), opened);
  EXPECT_EQ(d.Open(nullptr, 9), 0) << "a null path closes";
  EXPECT_FALSE(d.IsOpen());
  EXPECT_EQ(d.Init("", 9, 1, 1, 1), 0);
  EXPECT_EQ(d.Init("C:\\conn", 9, 1, 1, 1), 1);
  // The Init before this left a folder open, so this also shows that a failed Open closes the old
  // one instead of keeping it.
  EXPECT_EQ(d.Open("C:\\missing", 9), 0);
  EXPECT_FALSE(d.IsOpen());
}

TEST_F(Conn, WalkKindsShapesAndQueries) {
  WriteFolder(Dir(), SmallFolder());
  DataEngin d;
  ASSERT_EQ(d.Open("C:\\conn", 9), 1);
  const std::uint32_t x0 = 300 * kTile, y0 = 200 * kTile;
  // The rectangle spans the full height but stops one unit short of the tile's left edge.
  EXPECT_EQ(d.BeginArea({0, 0}, {x0 - 1, 0xFFFFFFFF}), 0) << "no tile in the rectangle";
  EXPECT_EQ(d.BeginArea({x0 + 10 * kTile, y0}, {x0 + 11 * kTile, y0}), 0);
  ASSERT_EQ(d.BeginArea({x0, y0}, {x0 + 1000, y0 + 1000}), 1);
  std::vector<std::string> steps;
  int kind = 0;
  std::uint32_t ordinal = 0, node = 0;
  geoPoint corner{}, pts[8];
  // Each step is recorded as kind:node:ordinal. Kind 2 enters a tile and gives its corner, kind 0
  // starts a node. The edge part is added only when there is a current edge, which is why node 2
  // ends up as a bare "0:2:0".
  while (d.NextEdge(&kind, &ordinal, &node, &corner)) {
    std::ostringstream s;
    s << kind << ":" << node << ":" << ordinal;
    if (kind == 2) s << "@" << (corner.x == x0 && corner.y == y0);
    if (kind != 2 && d.CurrentEdge() >= 0) s << " n" << d.EdgeShape(pts, 8) << " c" << int(d.EdgeClass());
    steps.push_back(s.str());
  }
  // Node 2 has no edges: a kind 0 step, no kind 1 step.
  EXPECT_EQ(steps, (std::vector<std::string>{"2:0:0@1", "0:0:0 n4 c19", "0:1:0 n2 c4", "0:2:0"}));
  // Shape 0xFFFF: the start and the end node; with a shape, the points
  // between them; a buffer too small gives 0.
  ASSERT_EQ(d.BeginArea({x0, y0}, {x0 + 1000, y0 + 1000}), 1);
  // The first step only enters the tile; the second reaches node 0's edge, whose shape needs four
  // points: start, two between, end.
  d.NextEdge(&kind, &ordinal, &node, &corner);
  d.NextEdge(&kind, &ordinal, &node, &corner);
  EXPECT_EQ(d.EdgeShape(pts, 3), 0);
  ASSERT_EQ(d.EdgeShape(pts, 4), 4);
  EXPECT_EQ(pts[1].x, x0 + 300u);
  EXPECT_EQ(pts[3].x, x0 + 900u);

  ConnNode n;
  ASSERT_TRUE(d.NodeAtPoint({x0 + 500, y0 + 700}, &n));
  EXPECT_EQ(n.number, 2u);
  // One unit off is no match: the lookup wants the exact point.
  EXPECT_FALSE(d.NodeAtPoint({x0 + 501, y0 + 700}, &n));
  ASSERT_TRUE(d.NearestNodeInTile({x0 + 880, y0 + 130}, &n));
  EXPECT_EQ(n.number, 1u);
  EXPECT_EQ(d.Identifier(1, 1), 0u);
  EXPECT_EQ(d.Identifier(0, 1), 1u);
  EXPECT_EQ(d.Identifier(3, 1), 0u) << "past NodeIDs.dat";

  // Next node inside skips outside nodes, but not the first of a new tile.
  ASSERT_EQ(d.BeginArea({x0 + 400, y0 + 600}, {x0 + 600, y0 + 800}), 1);
  bool entered = false;
  // Only node 2 at (500, 700) lies in the rectangle. Node 0 still comes first because it opens the
  // tile, and node 1 is skipped, so a caller that needs inside nodes only must test the first one
  // itself.
  ASSERT_TRUE(d.NextNodeInside(&n, &entered));
  EXPECT_EQ(n.number, 0u);
  EXPECT_TRUE(entered);
  ASSERT_TRUE(d.NextNodeInside(&n, &entered));
  EXPECT_EQ(n.number, 2u);
  EXPECT_FALSE(entered);
  EXPECT_FALSE(d.NextNodeInside(&n, &entered));
}

TEST_F(Conn, SlotsRecycleAfterAThousandTiles) {
  std::vector<FNode> nodes;
  for (std::uint32_t t = 0; t < 1003; ++t) {
    FNode n;
    // At 9 bits a row has 512 columns, so row 100 takes tiles 0 to 511 and row 101 the other 491.
    // This keeps the keys rising, as WriteFolder needs, with one node to a tile.
    n.at = {(t % 512) * kTile + 5, (100 + t / 512) * kTile + 5};
    nodes.push_back(n);
  }
  WriteFolder(Dir(), nodes);
  DataEngin d;
  ASSERT_EQ(d.Open("C:\\conn", 9), 1);
  ASSERT_EQ(d.TileCount(), 1003u);
  std::uint32_t count = 0;
  for (std::uint32_t t = 0; t < 1000; ++t) ASSERT_NE(d.GetNodeTile(t, &count), nullptr);
  EXPECT_EQ(d.TileReads(), 1000u);
  d.GetNodeTile(5, &count);
  EXPECT_EQ(d.TileReads(), 1000u) << "still cached";
  d.GetNodeTile(1000, &count);  // past the last slot: back to 0, map emptied
  EXPECT_EQ(d.TileReads(), 1001u);
  // Tile 1000 needed only one slot, yet tile 5 is read again because the whole map was emptied
  // with it.
  d.GetNodeTile(5, &count);
  EXPECT_EQ(d.TileReads(), 1002u) << "read again";
  ASSERT_EQ(count, 1u);
  // A walk over all of them gives every node once.
  ASSERT_EQ(d.BeginArea({0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}), 1);
  ConnNode n;
  bool entered = false;
  std::uint32_t seen = 0;
  while (d.NextNode(&n, &entered)) {
    EXPECT_EQ(n.number, seen);
    EXPECT_TRUE(entered);
    ++seen;
  }
  EXPECT_EQ(seen, 1003u);
}

// Damaged folders: every count, offset and length checked against its file.
TEST_F(Conn, DamagedFoldersGiveFailureValues) {
  // The byte positions follow WriteFolder's layout: an index entry holds the key at 0, first node
  // at 4, node count at 8 and block start at 10. In NameShap.dat "Main" and its zero take bytes 0
  // to 4, so byte 5 is the shape's point count. Where one shape is expected, damage to node 0's
  // edge or to the block leaves node 1's edge, which needs no block, still readable.
  struct Case {
    const char* what;
    const char* file;
    std::size_t at;  // byte to overwrite (little-endian u32 or u16 by width)
    int width;
    std::uint32_t value;
    bool opens;
    int shapes;  // edges whose points the walk gives
  };
  const Case cases[] = {
      {"index shorter than an entry", "Nodes.ind", SIZE_MAX, 0, 17, false, 0},
      {"index not a whole number of entries", "Nodes.ind", SIZE_MAX, 0, 19, false, 0},
      {"tile's node range past Nodes.dat (cut)", "Nodes.ind", 8, 2, 60000, true, 2},
      {"tile's first node past Nodes.dat", "Nodes.ind", 4, 4, 0xFFFFFF00u, true, 0},
      {"name block past NameShap.dat", "Nodes.ind", 10, 4, 0x7FFFFFFF, true, 1},
      {"shape offset past the block", "Edges.dat", 8, 2, 0x7000, true, 1},
      {"shape count past the block", "NameShap.dat", 5, 1, 200, true, 1},
      {"first edge past Edges.dat", "Nodes.dat", 8, 4, (1u << 28) | 0x0FFFFFF0, true, 1},
      {"edge target past Nodes.dat (end left out)", "Edges.dat", 0, 4, 0xFFFFFFF0u, true, 2},
  };
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "d" + std::to_string(k++);
    WriteFolder(Dir(name.c_str()), SmallFolder());
    const auto path = Dir(name.c_str()) / c.file;
    // SIZE_MAX marks the cases that resize the file instead of patching it. One index entry is 18
    // bytes, so 17 is too short and 19 leaves a byte over.
    if (c.at == SIZE_MAX) {
      std::filesystem::resize_file(path, c.value);
    } else {
      // Opening for reading as well keeps the contents; output alone would empty the file before
      // the patch.
      std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
      f.seekp(static_cast<std::streamoff>(c.at));
      for (int i = 0; i < c.width; ++i) f.put(static_cast<char>((c.value >> (8 * i)) & 0xFF));
    }
    DataEngin d;
    ASSERT_EQ(d.Open(("C:\\" + name).c_str(), 9), c.opens ? 1 : 0);
    if (!c.opens) continue;
    // Walk everything, asking for shapes, ends, nodes and identifiers: no
    // read outside (the sanitizers watch), and the damaged part gives none.
    ASSERT_EQ(d.BeginArea({0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}), 1);
    int kind = 0;
    std::uint32_t ordinal = 0, node = 0;
    // Room for more than the damaged count of 200 plus both ends, so that case must fail on the
    // block's length and not on a small buffer.
    geoPoint corner{}, pts[300];
    int shapes = 0;
    while (d.NextEdge(&kind, &ordinal, &node, &corner)) {
      if (kind != 2 && d.CurrentEdge() >= 0) shapes += d.EdgeShape(pts, 300) > 0;
      ConnNode end;
      d.EdgeEnd(&end);
      d.Identifier(node, 1);
    }
    EXPECT_EQ(shapes, c.shapes);
  }
}

// The host's folders walked whole, against the Python reader's listing.
TEST_F(Conn, HostFoldersWalkedWholeEqualThePythonListing) {
  if (std::system("python3 -c 1 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  for (const char* extract : {"West-Oakland.osm.bz2", "liechtenstein-2013-08-03.osm.pbf"}) {
    SCOPED_TRACE(extract);
    host::FeatureStore store;
    std::string error;
    ASSERT_TRUE(host::ImportOsm(std::string(QARN_OSM_DATA) + "/" + extract, {}, store, &error)) << error;
    ASSERT_TRUE(host::WriteConnectivity(store, Dir().string(), &error)) << error;
    const auto listing = dir_.path() / "listing.txt";
    const std::string command = std::string("python3 '") + QARN_SOURCE_DIR +
                                "/desktop/host/tests/read_connectivity.py' '" + Dir().string() + "' '" +
                                QARN_OSM_DATA + "/reference_counts.txt' " + extract + " '" + listing.string() +
                                "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(listing);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    DataEngin d;
    ASSERT_EQ(d.Open("C:\\conn", 9), 1);
    ASSERT_EQ(d.BeginArea({0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}), 1);
    std::ostringstream got;
    int kind = 0;
    std::uint32_t ordinal = 0, node = 0;
    geoPoint corner{};
    std::vector<geoPoint> pts(8192);
    while (d.NextEdge(&kind, &ordinal, &node, &corner)) {
      if (kind == 2) continue;
      // Kind 0 comes once for a node, so its N line is written once, ahead of its E lines. A node
      // without edges gets the N line alone.
      if (kind == 0) {
        ConnNode n;
        ASSERT_TRUE(d.NodeByNumber(node, &n));
        got << "N " << n.number << " " << n.at.x << " " << n.at.y << " " << n.edgeCount << "\n";
      }
      if (d.CurrentEdge() < 0) continue;
      const int count = d.EdgeShape(pts.data(), static_cast<int>(pts.size()));
      got << "E " << ordinal << " " << int(d.EdgeClass());
      for (int i = 0; i < count; ++i) got << " " << pts[i].x << "," << pts[i].y;
      got << "\n";
    }
    EXPECT_EQ(got.str(), expected);
    // Closed before the folder is deleted; the next extract is then written to the same path from
    // nothing.
    d.Close();
    std::filesystem::remove_all(Dir());
  }
}

}  // namespace
