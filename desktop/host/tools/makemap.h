// Making a street map ('CMap', the map QarnHH draws, searches and routes on)
// from the extract a desktop host has imported: the export of the host's
// map through the cutter into the second map serializer, set up as the
// export component sets it up for the street map product.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"

namespace host {
class HostObject;
struct FeatureStore;
}  // namespace host

namespace makemap {

struct Options {
  std::vector<int> levels{10, 12};
  bool roads = true;
};

// The extract's bounds widened so that every road node lies strictly inside
// (road records take a road whose end lies above the minimum).
geoRect MapArea(const host::FeatureStore& store);

// What an export made.
struct Made {
  std::int32_t result = 0;  // the export's result: 0 written
  geoRect area{0, 0, 0, 0};
};

// Writes the map of the host's first source to `desktopPath` ("C:\x.pdb").
Made ExportMap(host::HostObject& host, const std::string& desktopPath, const Options& options);

// The line the data's licence asks for wherever a map made from it is shown.
inline constexpr char kAttribution[] = "Map data (c) OpenStreetMap contributors, ODbL 1.0";

}  // namespace makemap
