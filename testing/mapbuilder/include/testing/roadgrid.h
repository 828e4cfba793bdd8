// Street grids with routing records, for routing tests and benchmarks.
//
// A grid of cols x rows road nodes, spaced evenly, split into routing
// records of blockCols x blockRows nodes. Every street segment gets a
// length of at least the router's great-circle distance between its ends
// plus 2 (so the straight-line estimate stays consistent), stretched by a
// random jitter; some segments are one-way, some slow, and each row and
// column has a road class. Segments that cross between records use a
// boundary point (east-west) or a link entry (north-south).
//
// Edge direction: a node's edge list holds the edges that arrive at it;
// an edge with target u in the list of v lets traffic run from u to v.
//
// With `streets`, one tile carries a named line feature per segment (a
// ring of features per row and per column, labelled "Row <r> St" and
// "Col <c> Ave") and the edges refer to them; the grid must then fit one
// tile (cols and rows at most 17 with 15 tile units between nodes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "map/geo.h"
#include "testing/mapbuilder.h"

namespace mapbuilder {

struct GridSpec {
  int cols = 8, rows = 8;
  int blockCols = 8, blockRows = 8;      // nodes per routing record
  std::uint32_t x0 = 0x7F000000, y0 = 0x7F000000;  // top-left node
  std::uint32_t spacing = 15 * 64;       // geoPoint units between nodes
  std::uint32_t seed = 1;
  double jitter = 0.3;                   // up to +30% length
  double oneWayShare = 0.0;              // share of one-way segments
  double slowShare = 0.0;                // share of slow segments
  bool classes = false;                  // rows and columns of varied classes
  bool streets = false;                  // a tile with named line features
  std::string nameSuffix;                // appended to every street name
};

struct GridEdge {
  int from = 0, to = 0;  // grid indices (r * cols + c); traffic runs from -> to
  std::uint32_t length = 0;
  std::uint8_t classByte = 0;
};

struct RoadGrid {
  GridSpec spec;
  std::vector<geoPoint> points;   // by grid index
  std::vector<std::uint32_t> ids; // the router's node identifier per grid index (one source)
  std::vector<GridEdge> edges;
  MapImage image;

  int Index(int c, int r) const { return r * spec.cols + c; }
  // The grid index of the node at a position; -1 when none.
  int IndexAt(geoPoint p) const;
};

RoadGrid BuildRoadGrid(const GridSpec& spec);

// The router's great-circle distance between two points in tenths of a
// metre, rounded up, plus 1: an edge at least this long never makes the
// straight-line estimate overshoot.
std::uint32_t RoutingDistance(geoPoint a, geoPoint b);

}  // namespace mapbuilder
