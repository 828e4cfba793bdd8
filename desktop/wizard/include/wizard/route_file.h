// Reading a handheld route file (a ".PDB" the Palm OS handheld synchronised,
// or a ".RTE" of the Pocket PC): a handheld database whose record 0 is a
// route image, stored big-endian. Texts are 8-bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wizard {

// A named position of the route: an itinerary item or a via.
struct RouteImagePoint {
  std::string name;  // up to its zero, at most 32 characters
  std::uint32_t x = 0;
  std::uint32_t y = 0;
};

// Record 0 decoded into host order. The shape points are not read: the
// receiving side rebuilds the route from its stops.
struct RouteImage {
  bool valid = false;  // a record 0 with a whole header was decoded
  std::uint32_t signature = 0;
  std::string name;
  std::uint32_t created = 0;
  std::int32_t totalTime = 0;
  double totalDistance = 0;
  std::uint32_t itemOffset = 0, itemCount = 0;
  std::uint32_t viaOffset = 0, viaCount = 0;
  std::uint32_t shapeOffset = 0, shapeCount = 0;
  std::vector<RouteImagePoint> items;
  std::vector<RouteImagePoint> vias;
};

// Tables holding this many entries or more are not read.
inline constexpr std::uint32_t kRouteTableLimit = 32000;

// Reads record 0 of the database file at `path` (a desktop path) into
// `image`: false when the file cannot be opened. `image.valid` tells
// whether a record was decoded; the item and via tables are read only when
// their count is below kRouteTableLimit and they lie wholly inside the
// record (else they stay empty).
bool ReadRouteFile(const std::string& path, RouteImage& image);
// The same over record 0's bytes.
void DecodeRouteRecord(const std::uint8_t* record, std::size_t size, RouteImage& image);

}  // namespace wizard
