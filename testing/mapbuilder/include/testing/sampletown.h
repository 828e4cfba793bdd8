// A believable small town as a map database, for the demo, the drawing and
// search tests and the benchmarks: a street grid with names and address
// ranges, two arterials, a highway with a route badge, a bay, a lake, a
// park, points of interest and a place list of states, towns and ZIP codes,
// and routing records for its streets (a 'CT' section and one record).
//
// The town is laid out in town units (x east, y south) and cut into tiles:
// a level-13 grid with every feature and a level-11 overview with the main
// roads, the water and the park (and, when asked, a level-12 grid with every
// feature as well). Streets are clipped to each tile, so every tile holds its
// own runs of a street, with the street's name label.
#pragma once

#include <cstdint>

#include "mapbuilder.h"

namespace mapbuilder {

struct TownOptions {
  int avenues = 16;       // north-south streets
  int streets = 12;       // east-west streets
  int tilesX = 4, tilesY = 3;  // the level-13 grid
  double spanLon = 0.040;  // degrees east-west
  double spanLat = 0.030;  // degrees north-south
  double west = -122.36, north = 47.62;
  bool extras = true;     // highway, arterials, water, park, points of interest
  // Routing records for the streets, the highway and the arterials (made
  // when the overview is one tile and the network fits one record).
  bool routing = true;
  // A level-12 grid (half as many tiles each way) with every feature too:
  // level 12 is the level Find searches. Off by default, so the drawing
  // pictures and benchmarks keep the map they were made with.
  bool searchLevel = false;
};

// The sample town (default options), or a denser grid for benchmarks.
MapImage BuildTown(const TownOptions& options = {});

// The town's centre as a geoPoint.
std::uint32_t TownCenterX(const TownOptions& options = {});
std::uint32_t TownCenterY(const TownOptions& options = {});

// A point given in town units (x east, y south; the street crossing of
// avenue i and street j lies at (100 + 100 i, 100 + 100 j)) as a geoPoint.
struct TownGeoPoint {
  std::uint32_t x, y;
};
TownGeoPoint TownPoint(double x, double y, const TownOptions& options = {});

// The query flags that show everything the town holds.
inline constexpr std::int16_t kTownQueryFlags = 0x1B7;

}  // namespace mapbuilder
