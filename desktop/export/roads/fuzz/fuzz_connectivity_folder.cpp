// A connectivity folder made from the input: a rectangle (four u32), six
// u16 lengths, then ConnVer.dat, NodeIDs.dat, Nodes.dat, Edges.dat,
// NameShap.dat and Nodes.ind one after the other (the last takes what is
// left). The folder is
// opened, walked whole and over a rectangle from the input, every edge's
// shape and end asked for, nodes looked up at points, identifiers read, and
// the connectivity roads of the rectangle built into a road record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/dataengin.h"
#include "export/roadrecords.h"
#include "testing/tempdir.h"

namespace {

// The desktop root the folder lies in, a temporary folder removed with
// everything in it at exit. Under TMPDIR (scripts/fuzz points it at a memory
// file system, where a folder left behind holds memory): the six files are
// written afresh for every input.
std::filesystem::path Folder() {
  static const testing_support::TempDir root;
  static const bool made = [] {
    setenv("QARN_DESKTOP_ROOT", root.str().c_str(), 1);
    std::filesystem::create_directories(root.path() / "C" / "conn");
    return true;
  }();
  (void)made;
  return root.path() / "C" / "conn";
}

std::uint32_t U32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 12 + 16) return 0;
  static const char* const kNames[6] = {"ConnVer.dat", "NodeIDs.dat", "Nodes.dat", "Edges.dat", "NameShap.dat",
                                        "Nodes.ind"};
  // The walk's rectangle, then the lengths.
  const geoPoint lo{U32(data), U32(data + 4)}, hi{U32(data + 8), U32(data + 12)};
  data += 16;
  size -= 16;
  std::size_t lengths[6];
  for (int i = 0; i < 6; ++i) lengths[i] = static_cast<std::size_t>(data[2 * i]) | static_cast<std::size_t>(data[2 * i + 1]) << 8;
  data += 12;
  size -= 12;
  const std::filesystem::path dir = Folder();
  for (int i = 0; i < 6; ++i) {
    const std::size_t n = i == 5 ? size : std::min(lengths[i], size);
    std::ofstream(dir / kNames[i], std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(n));
    data += n;
    size -= n;
  }

  roads::DataEngin d;
  if (d.Open("C:\\conn", 9) != 1) return 0;
  std::vector<geoPoint> points(300);
  unsigned sum = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 0 ? !d.BeginArea({0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}) : !d.BeginArea(lo, hi)) continue;
    int kind = 0;
    std::uint32_t ordinal = 0, node = 0;
    geoPoint corner{};
    for (int steps = 0; steps < 4096 && d.NextEdge(&kind, &ordinal, &node, &corner); ++steps) {
      if (kind == 2) continue;
      sum += d.Identifier(node, 1) + d.Identifier(node, 0);
      roads::ConnNode n, end;
      if (d.NodeByNumber(node, &n)) {
        roads::ConnNode at;
        sum += d.NodeAtPoint(n.at, &at) + d.NearestNodeInTile(n.at, &at);
      }
      if (d.CurrentEdge() < 0) continue;
      sum += static_cast<unsigned>(d.EdgeShape(points.data(), static_cast<int>(points.size()))) + d.EdgeClass() +
             d.EdgeEnd(&end);
    }
  }
  if (d.BeginArea(lo, hi)) {
    roads::ConnNode n;
    bool entered = false;
    for (int steps = 0; steps < 4096 && d.NextNodeInside(&n, &entered); ++steps) sum += n.number;
  }
  // The connectivity roads of the rectangle, built into a record.
  std::vector<roads::CollectedRoad> roads;
  const geoRect rect{lo.x, lo.y, hi.x, hi.y};
  if (roads::CollectConnectivityRoads(rect, &d, &roads) > 0 && roads.size() < 20000) {
    roads::RoadPiece piece;
    piece.rect = geoRect{0, 0, hi.x, hi.y};
    piece.level = 12;
    piece.reader = &d;
    roads::BuildStatus status;
    sum += static_cast<unsigned>(roads::BuildRoadRecord(roads, piece, &status).size());
  }
  (void)sum;
  return 0;
}
