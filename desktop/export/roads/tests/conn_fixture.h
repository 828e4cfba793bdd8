// Small routing connectivity folders written from a description, for the
// reader's and the writer's tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "map/geo.h"

namespace roads_test {

// Turns a list of nodes into a connectivity folder, building each file as a byte string in memory
// and writing them all out at the end. Neighbouring nodes that share a tile key form one tile,
// which gets one index entry and its own block of names and shapes. Nodes and edges are numbered
// through the whole folder, while name and shape offsets count from within the tile's block.
struct FEdge {
  std::uint32_t target = 0;
  std::vector<geoPoint> shape;  // empty: offset 0xFFFF
  std::uint8_t classByte = 9;
  std::string name;
};
struct FNode {
  geoPoint at{0, 0};
  std::vector<FEdge> edges;
  std::uint32_t id1 = 0, id2 = 1;
};

// Writes the six files; nodes must be given in tile order (key, then y,
// then x). `version` holds the ConnVer.dat integers.
inline void WriteFolder(const std::filesystem::path& dir, const std::vector<FNode>& nodes,
                        std::vector<std::int32_t> version = {4, 4, 10, 0}, int tileBits = 9, int edgeBits = 4) {
  std::filesystem::create_directories(dir);
  auto le = [](std::string& s, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  const int shift = 32 - tileBits;
  // The row goes above bit 16 and the column below it: at 9 tile bits, column 300 of row 200 gives
  // 200 * 65536 + 300 = 13107500.
  auto key = [&](geoPoint p) { return (p.y >> shift) * 65536u + (p.x >> shift); };
  std::string ver, nd, ed, ns, ids, ind;
  for (std::int32_t v : version) le(ver, static_cast<std::uint32_t>(v), 4);
  std::uint32_t edge = 0;
  for (std::size_t i = 0; i < nodes.size();) {
    const std::uint32_t k = key(nodes[i].at);
    std::size_t j = i;
    std::string names, shapes;
    while (j < nodes.size() && key(nodes[j].at) == k) {
      const FNode& n = nodes[j];
      le(nd, n.at.x, 4);
      le(nd, n.at.y, 4);
      // The edge count takes the top edgeBits bits and the first edge's number the rest. With 4
      // bits, one edge starting at number 1 gives 0x10000001, and a count above 15 would not fit.
      le(nd, (static_cast<std::uint64_t>(n.edges.size()) << (32 - edgeBits)) | edge, 4);
      le(ids, n.id1, 4);
      le(ids, n.id2, 4);
      for (const FEdge& e : n.edges) {
        std::uint16_t nameOff = 0xFFFF, shapeOff = 0xFFFF;
        if (!e.name.empty()) {
          nameOff = static_cast<std::uint16_t>(names.size());
          names += e.name;
          names.push_back('\0');
        }
        if (!e.shape.empty()) {
          shapeOff = static_cast<std::uint16_t>(shapes.size());
          shapes.push_back(static_cast<char>(e.shape.size()));
          for (geoPoint p : e.shape) {
            le(shapes, p.x, 4);
            le(shapes, p.y, 4);
          }
        }
        le(ed, e.target, 4);
        le(ed, 0, 2);
        le(ed, nameOff, 2);
        le(ed, shapeOff, 2);
        ed.push_back(static_cast<char>(e.classByte));
        ++edge;
      }
      ++j;
    }
    le(ind, k, 4);
    le(ind, i, 4);
    le(ind, j - i, 2);
    // Taken before the tile's block is appended, so it is the block's start; the names' size after
    // it tells where the shapes begin.
    le(ind, ns.size(), 4);
    le(ind, names.size(), 2);
    le(ind, shapes.size(), 2);
    ns += names + shapes;
    i = j;
  }
  auto put = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  };
  put("ConnVer.dat", ver);
  put("Nodes.dat", nd);
  put("Edges.dat", ed);
  put("NameShap.dat", ns);
  put("NodeIDs.dat", ids);
  put("Nodes.ind", ind);
}

}  // namespace roads_test
