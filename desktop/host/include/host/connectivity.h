// The host's routing connectivity folder: every road junction and road end
// as a node with its outgoing edges, their names and shape points, and a
// tile index over the nodes. Map production reads it to build road records.
//
// Layout (all little-endian, packed):
//   ConnVer.dat   int32 version 4, edge-count bits B, value V (10), 0
//   Nodes.dat     12 bytes a node: u32 x, u32 y, u32 edges (count in the top
//                 B bits, first edge number in the rest); nodes ordered by
//                 tile key, then y, then x
//   Edges.dat     11 bytes an edge: u32 target node, 2 bytes 0, u16 name
//                 offset, u16 shape offset (0xFFFF: none), u8 class byte (road
//                 class in the low 4 bits, 0x10 for a slow road); the edges of
//                 a node are consecutive, one per direction a road may be
//                 driven
//   NameShap.dat  per tile: the names (zero-terminated) then the shapes (u8
//                 count n, n x (u32 x, u32 y): the points between the two ends)
//   NodeIDs.dat   8 bytes a node: the OSM node id's low 32 bits, and 1 at a
//                 real junction (a node two roads share), else 0
//   Nodes.ind     18 bytes a tile, by ascending key: u32 key, u32 first node,
//                 u16 node count, u32 name block offset, u16 name block
//                 length, u16 shape block length
// A tile is 2^23 units (one degree) square: key = (y >> 23) * 65536 + (x >> 23).
#pragma once

#include <string>

#include "host/store.h"

namespace host {

inline constexpr int kConnectivityTileBits = 9;
inline constexpr int kConnectivityEdgeBits = 4;
inline constexpr int kConnectivityMaxShape = 255;

// Writes the folder for the store's roads. Refuses (false, with the reason in
// `error`) a tile whose name or shape block would pass 65,535 bytes, a tile
// of more than 65,535 nodes and a node with more edges than B bits count,
// rather than write wrapped fields.
bool WriteConnectivity(const FeatureStore& store, const std::string& folder, std::string* error);

}  // namespace host
