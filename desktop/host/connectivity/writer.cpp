/*
 * Turns the road lines of a feature store into a directed graph and writes it as six binary files.
 * The first pass makes a node at both ends of each road piece and hangs edges on it; the second
 * walks the nodes tile by tile, numbers the edges as it goes and appends records to byte strings.
 * The node map is ordered by tile, then y, then x, and node numbers, tile runs and record order
 * all follow from that one order. The files are opened only after every tile has passed its size
 * checks.
 */
#include "host/connectivity.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include "classify.h"

namespace host {
namespace {

// One direction of travel, kept at the node it leaves: a two-way piece is stored twice, the second
// time at the far node with its shape reversed. The far end is held as a point because node
// numbers exist only once all nodes are known.
struct Edge {
  std::uint32_t target = 0;     // node number, filled once nodes are numbered
  geoPoint targetAt{0, 0};
  std::string name;
  std::vector<geoPoint> shape;  // points between the two ends
  std::uint8_t classByte = 0;
};

struct Node {
  geoPoint at{0, 0};
  std::uint32_t osmId = 0;
  int roadEnds = 0;  // road pieces that end here
  std::vector<Edge> edges;
};

std::uint32_t TileKey(geoPoint p) {
  const int shift = 32 - kConnectivityTileBits;
  return (p.y >> shift) * 65536u + (p.x >> shift);
}

// Comparing the tile first keeps a tile's nodes side by side in the map, which the tile loop
// relies on. Two points are one node only when both coordinates are equal.
bool PointLess(geoPoint a, geoPoint b) {
  return std::make_tuple(TileKey(a), a.y, a.x) < std::make_tuple(TileKey(b), b.y, b.x);
}

struct PointCmp {
  bool operator()(geoPoint a, geoPoint b) const { return PointLess(a, b); }
};

void Put32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void Put16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}

bool WriteFile(const std::filesystem::path& path, const std::string& bytes, std::string* error) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing before the test makes a failed last flush show; a failed open shows here too, as the
  // stream stays in its failed state.
  f.close();
  if (!f) {
    if (error) *error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// Douglas-Peucker over a polyline's inner points: keeps the points farther
// than `tolerance` units from the chord of their stretch.
void Thin(const std::vector<geoPoint>& line, std::size_t lo, std::size_t hi, double tolerance,
          std::vector<bool>& keep) {
  if (hi <= lo + 1) return;
  const double ax = line[lo].x, ay = line[lo].y, bx = line[hi].x, by = line[hi].y;
  const double dx = bx - ax, dy = by - ay, len = std::sqrt(dx * dx + dy * dy);
  double worst = -1;
  std::size_t at = lo;
  for (std::size_t k = lo + 1; k < hi; ++k) {
    const double px = line[k].x - ax, py = line[k].y - ay;
    // Distance to the line through both ends: for ends (0, 0) and (10, 0) the point (5, 3) gives
    // |5*0 - 3*10| / 10 = 3. When the ends coincide, as on a closed road, there is no direction to
    // measure against, so the distance to that point is taken and no division by zero occurs.
    const double d = len > 0 ? std::fabs(px * dy - py * dx) / len : std::sqrt(px * px + py * py);
    if (d > worst) {
      worst = d;
      at = k;
    }
  }
  if (worst <= tolerance) return;
  keep[at] = true;
  Thin(line, lo, at, tolerance, keep);
  Thin(line, at, hi, tolerance, keep);
}

// Puts the two ends around the inner points for measuring and leaves them out of the result; a
// tolerance of 0 returns the shape untouched.
std::vector<geoPoint> Thinned(geoPoint from, const std::vector<geoPoint>& shape, geoPoint to,
                              double tolerance) {
  if (tolerance <= 0 || shape.empty()) return shape;
  std::vector<geoPoint> line{from};
  line.insert(line.end(), shape.begin(), shape.end());
  line.push_back(to);
  std::vector<bool> keep(line.size(), false);
  Thin(line, 0, line.size() - 1, tolerance, keep);
  std::vector<geoPoint> out;
  for (std::size_t k = 1; k + 1 < line.size(); ++k) {
    if (keep[k]) out.push_back(line[k]);
  }
  return out;
}

}  // namespace

bool WriteConnectivity(const FeatureStore& store, const std::string& folder, std::string* error) {
  std::map<geoPoint, Node, PointCmp> nodes;
  auto nodeAt = [&](geoPoint p, std::int64_t osmId) -> Node& {
    Node& n = nodes[p];
    // No road ends and no edges yet means the node is new, so the first road to reach a point sets
    // its id and later ones leave it.
    if (n.roadEnds == 0 && n.edges.empty()) {
      n.at = p;
      n.osmId = static_cast<std::uint32_t>(osmId);
    }
    return n;
  };
  for (const Feature& f : store.features) {
    const int roadClass = osm::RoadClassOf(f.classCode);
    if (f.geometry != Geometry::kLine || roadClass == 0 || f.points.size() < 2) continue;
    const bool oneway = !f.name.empty() && f.name[0] == '!';
    const std::uint8_t classByte =
        static_cast<std::uint8_t>(roadClass | ((f.flags & kFlagSlow) ? 0x10 : 0));
    const std::string name = UnmarkedName(f.name);
    // A shape holds at most 255 points: a longer piece gets nodes of its own
    // every 256 points.
    for (std::size_t start = 0; start + 1 < f.points.size();) {
      // With 600 points the pieces run 0 to 256, 256 to 512 and 512 to 599. Neighbouring pieces
      // share the split point, so the road stays connected.
      const std::size_t end = std::min(start + kConnectivityMaxShape + 1, f.points.size() - 1);
      const std::int64_t idA = start < f.nodeIds.size() ? f.nodeIds[start] : 0;
      const std::int64_t idB = end < f.nodeIds.size() ? f.nodeIds[end] : 0;
      // Both references stay valid through the insertions, since std::map never moves its
      // elements.
      Node& a = nodeAt(f.points[start], idA);
      Node& b = nodeAt(f.points[end], idB);
      const bool wholeStart = start == 0, wholeEnd = end + 1 == f.points.size();
      if (wholeStart) ++a.roadEnds;
      if (wholeEnd) ++b.roadEnds;
      std::vector<geoPoint> shape(f.points.begin() + static_cast<long>(start) + 1,
                                  f.points.begin() + static_cast<long>(end));
      // Drops a piece that goes nowhere, two equal points with nothing between them; a loop back
      // to its start has inner points and is kept.
      if (!(f.points[start] == f.points[end]) || !shape.empty()) {
        a.edges.push_back(Edge{0, f.points[end], name, shape, classByte});
        if (!oneway) {
          std::reverse(shape.begin(), shape.end());
          nodes[f.points[end]].edges.push_back(Edge{0, f.points[start], name, shape, classByte});
        }
      }
      start = end;
    }
  }

  // Number the nodes in file order and resolve each edge's target.
  std::map<geoPoint, std::uint32_t, PointCmp> numberOf;
  std::uint32_t next = 0;
  for (auto& [p, n] : nodes) numberOf[p] = next++;
  // A node's third word packs its edge count into the top kConnectivityEdgeBits and its first
  // edge's number into the rest. A width of 4, for instance, would allow 15 edges and 28 bits of
  // edge number.
  const std::uint32_t maxEdges = (1u << kConnectivityEdgeBits) - 1;
  const std::uint32_t firstMask = (1u << (32 - kConnectivityEdgeBits)) - 1;

  std::string ver, nodeBytes, edgeBytes, nameShap, ids, index;
  Put32(ver, 4);
  Put32(ver, kConnectivityEdgeBits);
  Put32(ver, 10);
  Put32(ver, 0);

  std::uint32_t edgeNumber = 0;
  auto it = nodes.begin();
  while (it != nodes.end()) {
    const std::uint32_t key = TileKey(it->first);
    const std::uint32_t firstNode = numberOf[it->first];
    auto tileEnd = it;
    while (tileEnd != nodes.end() && TileKey(tileEnd->first) == key) ++tileEnd;
    // A one-degree tile of a dense map holds more shape points than its
    // 16-bit offsets reach: such a tile keeps only the points that stand
    // farther from their neighbours' chord than a tolerance, doubled from
    // about 10 cm until the tile fits. The nodes themselves never move.
    double tolerance = 0;
    // Tries 0, 8, 16 and so on up to 65536. The sum must match what is written below: a count byte
    // plus 8 bytes a point for each shape, and nothing for an empty one.
    for (;;) {
      std::size_t bytes = 0;
      for (auto t = it; t != tileEnd; ++t) {
        for (const Edge& e : t->second.edges) {
          const std::size_t n = Thinned(t->first, e.shape, e.targetAt, tolerance).size();
          if (n > 0) bytes += 1 + 8 * n;
        }
      }
      if (bytes <= 0xFFFF) break;
      tolerance = tolerance == 0 ? 8 : tolerance * 2;
      if (tolerance > 65536) {
        if (error) *error = "the shapes of tile " + std::to_string(key) + " pass 65535 bytes";
        return false;
      }
    }
    std::string names, shapes;
    std::map<std::string, std::uint16_t> nameOffset;
    std::uint32_t count = 0;
    for (; it != tileEnd; ++it, ++count) {
      Node& n = it->second;
      if (n.edges.size() > maxEdges) {
        if (error) *error = "a node has " + std::to_string(n.edges.size()) + " edges; at most " +
                            std::to_string(maxEdges) + " fit";
        return false;
      }
      if (edgeNumber > firstMask) {
        if (error) *error = "too many edges for the node records";
        return false;
      }
      Put32(nodeBytes, n.at.x);
      Put32(nodeBytes, n.at.y);
      Put32(nodeBytes, (static_cast<std::uint32_t>(n.edges.size()) << (32 - kConnectivityEdgeBits)) |
                           edgeNumber);
      Put32(ids, n.osmId);
      Put32(ids, n.roadEnds >= 2 ? 1 : 0);
      for (const Edge& e : n.edges) {
        // 0xFFFF stands for no name or no shape. It can't be a real offset, because each block
        // ends within 65535 bytes and no entry in it is empty.
        std::uint16_t nameOff = 0xFFFF, shapeOff = 0xFFFF;
        if (!e.name.empty()) {
          auto found = nameOffset.find(e.name);
          if (found == nameOffset.end()) {
            if (names.size() + e.name.size() + 1 > 0xFFFF) {
              if (error) *error = "the names of tile " + std::to_string(key) + " pass 65535 bytes";
              return false;
            }
            found = nameOffset.emplace(e.name, static_cast<std::uint16_t>(names.size())).first;
            names += e.name;
            names.push_back('\0');
          }
          nameOff = found->second;
        }
        // This must be the tolerance the sizing loop settled on, or the offsets could outgrow
        // their 16 bits.
        const std::vector<geoPoint> shape = Thinned(n.at, e.shape, e.targetAt, tolerance);
        if (!shape.empty()) {
          shapeOff = static_cast<std::uint16_t>(shapes.size());
          shapes.push_back(static_cast<char>(shape.size()));
          for (const geoPoint& p : shape) {
            Put32(shapes, p.x);
            Put32(shapes, p.y);
          }
        }
        Put32(edgeBytes, numberOf[e.targetAt]);
        Put16(edgeBytes, 0);
        Put16(edgeBytes, nameOff);
        Put16(edgeBytes, shapeOff);
        edgeBytes.push_back(static_cast<char>(e.classByte));
        ++edgeNumber;
      }
    }
    if (count > 0xFFFF) {
      if (error) *error = "tile " + std::to_string(key) + " holds more than 65535 nodes";
      return false;
    }
    // The offset into nameShap is taken before this tile's bytes are appended. Names come first,
    // so a shape lies at that offset plus the size of the names plus its own shapeOff.
    Put32(index, key);
    Put32(index, firstNode);
    Put16(index, static_cast<std::uint16_t>(count));
    Put32(index, static_cast<std::uint32_t>(nameShap.size()));
    Put16(index, static_cast<std::uint16_t>(names.size()));
    Put16(index, static_cast<std::uint16_t>(shapes.size()));
    nameShap += names;
    nameShap += shapes;
  }

  // An error here is not tested: if the folder is missing, the first WriteFile can't open its file
  // and reports that.
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  const std::filesystem::path dir(folder);
  return WriteFile(dir / "ConnVer.dat", ver, error) && WriteFile(dir / "Nodes.dat", nodeBytes, error) &&
         WriteFile(dir / "Edges.dat", edgeBytes, error) &&
         WriteFile(dir / "NameShap.dat", nameShap, error) &&
         WriteFile(dir / "NodeIDs.dat", ids, error) && WriteFile(dir / "Nodes.ind", index, error);
}

}  // namespace host
