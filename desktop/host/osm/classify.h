// The tag-to-class table: which OSM objects become which features of the
// host's map, by the feature class codes that map production and the
// handheld know. Kept free of the OSM reader so that it can be tested on its
// own; docs/osm-host.md lists the table.
#pragma once

#include <cstdint>
#include <string>

namespace host::osm {

// Read access to an object's tags: the value of a key, or null.
class Tags {
 public:
  virtual ~Tags() = default;
  virtual const char* Get(const char* key) const = 0;
};

struct LineClass {
  std::uint32_t classCode = 0;  // 0: not a line of the map
  bool road = false;            // takes part in routing (junction splits, connectivity)
  int oneway = 0;               // 1 along the way, -1 against it, 0 both ways
  bool slow = false;            // unpaved
  std::string ref;              // shield text of a road, or empty
};

// A way drawn as a line: roads, paths, railways, water lines.
LineClass ClassifyLine(const Tags& tags);

struct AreaClass {
  std::uint32_t classCode = 0;   // 0: not an area of the map
  std::uint32_t labelCode = 0;   // a point label placed with the area, or 0
};
AreaClass ClassifyArea(const Tags& tags);

// A node: a place label or a point of interest; 0 when neither.
std::uint32_t ClassifyPoint(const Tags& tags);

// The road class (1-9) of a road's class code, 0 for classes that are not
// roads of the network.
int RoadClassOf(std::uint32_t classCode);

// The state abbreviation in a TIGER county tag ("Alameda, CA" -> "CA"), or
// empty.
std::string StateFromCounty(const std::string& county);

}  // namespace host::osm
