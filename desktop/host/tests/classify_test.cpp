/*
 * Pins down how OpenStreetMap tags turn into numeric class codes for lines, areas and points, and
 * how those codes turn into road classes. MapTags stands in for an element's tags and is passed
 * straight to the classifiers. Lines are checked through a table, the rest through single
 * expectations, where 0 means that the element gets no class.
 */
#include "classify.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace host::osm {
namespace {

// Get hands out a pointer into the stored string, so it is good as long as this object lives.
class MapTags final : public Tags {
 public:
  MapTags(std::initializer_list<std::pair<const std::string, std::string>> t) : tags_(t) {}
  const char* Get(const char* key) const override {
    // A missing key gives null rather than an empty string, so the classifiers can tell the two
    // apart.
    auto it = tags_.find(key);
    return it == tags_.end() ? nullptr : it->second.c_str();
  }

 private:
  std::map<std::string, std::string> tags_;
};

struct LineCase {
  MapTags tags;
  std::uint32_t classCode;
  bool road;
  // 1 is one way in the order of the points, -1 one way against it, 0 both ways.
  int oneway;
  // Expected for a road with a poor surface: gravel sets it and asphalt does not. The dirt track
  // stays false, as it is no road.
  bool slow;
};

// Ref and toll choose the code together: a motorway with US 101 and a toll is 0x11070490, but with
// I-80 listed before US 101 it is 0x11070440. A motorway or roundabout is one way without a tag,
// and oneway=no overrides that for the motorway. A footway ignores oneway.
TEST(HostClassify, LinesByTags) {
  const LineCase cases[] = {
      {{{"highway", "motorway"}}, 0x11070410, true, 1, false},
      {{{"highway", "motorway"}, {"ref", "I 80"}}, 0x11070430, true, 1, false},
      {{{"highway", "motorway"}, {"ref", "I-80;US 101"}, {"toll", "yes"}}, 0x11070440, true, 1, false},
      {{{"highway", "motorway"}, {"ref", "US 101"}}, 0x11070480, true, 1, false},
      {{{"highway", "motorway"}, {"ref", "US 101"}, {"toll", "yes"}}, 0x11070490, true, 1, false},
      {{{"highway", "motorway"}, {"ref", "CA 24"}}, 0x11070460, true, 1, false},
      {{{"highway", "motorway"}, {"ref", "CA 24"}, {"toll", "yes"}}, 0x11070470, true, 1, false},
      {{{"highway", "motorway"}, {"toll", "yes"}, {"oneway", "no"}}, 0x11070420, true, 0, false},
      {{{"highway", "trunk"}}, 0x11070810, true, 0, false},
      {{{"highway", "primary"}, {"ref", "US 101"}}, 0x11070870, true, 0, false},
      {{{"highway", "primary"}, {"ref", "CA 13"}}, 0x11070840, true, 0, false},
      {{{"highway", "primary"}, {"ref", "28"}}, 0x11070810, true, 0, false},
      {{{"highway", "secondary"}}, 0x11070C20, true, 0, false},
      {{{"highway", "tertiary"}}, 0x11070C30, true, 0, false},
      {{{"highway", "motorway_link"}}, 0x11070CB0, true, 0, false},
      {{{"highway", "primary_link"}}, 0x11071810, true, 0, false},
      {{{"highway", "residential"}, {"oneway", "yes"}}, 0x11071010, true, 1, false},
      {{{"highway", "residential"}, {"oneway", "-1"}}, 0x11071010, true, -1, false},
      {{{"highway", "residential"}, {"junction", "roundabout"}}, 0x11071880, true, 1, false},
      {{{"highway", "unclassified"}, {"surface", "gravel"}}, 0x11071410, true, 0, true},
      {{{"highway", "service"}, {"surface", "asphalt"}}, 0x11071830, true, 0, false},
      {{{"route", "ferry"}}, 0x11071C80, true, 0, false},
      // Drawn, never roads.
      {{{"highway", "footway"}, {"oneway", "yes"}}, 0x11071C30, false, 0, false},
      {{{"highway", "cycleway"}}, 0x11071C30, false, 0, false},
      {{{"highway", "steps"}}, 0x11071C40, false, 0, false},
      {{{"highway", "track"}, {"surface", "dirt"}}, 0x11071860, false, 0, false},
      {{{"waterway", "river"}}, 0x11040830, false, 0, false},
      {{{"waterway", "stream"}}, 0x11040820, false, 0, false},
      {{{"waterway", "canal"}}, 0x11040870, false, 0, false},
      {{{"railway", "rail"}}, 0x11080420, false, 0, false},
      {{{"highway", "bus_stop"}}, 0, false, 0, false},
      {{{"building", "yes"}}, 0, false, 0, false},
  };
  for (const auto& c : cases) {
    const LineClass got = ClassifyLine(c.tags);
    // Names the failing row by its expected code in hex. Some rows share a code, such as the two
    // plain residential ones, so the failed value is needed as well to tell them apart.
    SCOPED_TRACE(::testing::Message() << std::hex << c.classCode);
    EXPECT_EQ(got.classCode, c.classCode);
    EXPECT_EQ(got.road, c.road);
    EXPECT_EQ(got.oneway, c.oneway);
    EXPECT_EQ(got.slow, c.slow);
  }
}

TEST(HostClassify, AreasAndPoints) {
  EXPECT_EQ(ClassifyArea(MapTags{{"natural", "water"}}).classCode, 0x11841020u);
  EXPECT_EQ(ClassifyArea(MapTags{{"waterway", "riverbank"}}).classCode, 0x11841020u);
  EXPECT_EQ(ClassifyArea(MapTags{{"landuse", "reservoir"}}).classCode, 0x11841080u);
  // The more specific water tag wins: natural=water alone gives 0x11841020, with water=reservoir
  // it gives the same code as landuse=reservoir.
  EXPECT_EQ(ClassifyArea(MapTags{{"natural", "water"}, {"water", "reservoir"}}).classCode, 0x11841080u);
  const AreaClass park = ClassifyArea(MapTags{{"leisure", "park"}});
  EXPECT_EQ(park.classCode, 0x118608F0u);
  // A park carries a second code, for its label, beside that of the area.
  EXPECT_EQ(park.labelCode, 0x08812410u);
  EXPECT_EQ(ClassifyArea(MapTags{{"landuse", "forest"}}).classCode, 0x118A0840u);
  EXPECT_EQ(ClassifyArea(MapTags{{"natural", "wood"}}).classCode, 0x118A0840u);
  EXPECT_EQ(ClassifyArea(MapTags{{"boundary", "administrative"}, {"admin_level", "8"}}).classCode,
            0x118D0430u);
  // The level decides for boundaries: 8 has a class, 2 has none.
  EXPECT_EQ(ClassifyArea(MapTags{{"boundary", "administrative"}, {"admin_level", "2"}}).classCode, 0u);

  EXPECT_EQ(ClassifyPoint(MapTags{{"place", "city"}}), 0x08815020u);
  EXPECT_EQ(ClassifyPoint(MapTags{{"place", "town"}}), 0x08815070u);
  EXPECT_EQ(ClassifyPoint(MapTags{{"place", "village"}}), 0x08815090u);
  EXPECT_EQ(ClassifyPoint(MapTags{{"place", "neighbourhood"}}), 0x08815080u);
  EXPECT_EQ(ClassifyPoint(MapTags{{"amenity", "post_office"}}), 0x08814410u);
  EXPECT_EQ(ClassifyPoint(MapTags{{"shop", "bakery"}}), 0x08813C90u);
  EXPECT_EQ(ClassifyPoint(MapTags{{"shop", "bicycle"}}), 0x08813C60u);
  EXPECT_EQ(ClassifyPoint(MapTags{{"amenity", "bench"}}), 0u);
  // A name alone does not make a point worth keeping.
  EXPECT_EQ(ClassifyPoint(MapTags{{"name", "Nothing"}}), 0u);
}

TEST(HostClassify, RoadClassesAndStates) {
  EXPECT_EQ(RoadClassOf(0x11070410), 1);
  EXPECT_EQ(RoadClassOf(0x11070440), 5);
  EXPECT_EQ(RoadClassOf(0x11070840), 3);
  EXPECT_EQ(RoadClassOf(0x11071C80), 7);
  EXPECT_EQ(RoadClassOf(0x11071880), 9);
  // The footway's code differs from the ferry's 0x11071C80 in its last byte alone, yet one is no
  // road and the other is class 7, so the whole code must be compared.
  EXPECT_EQ(RoadClassOf(0x11071C30), 0);
  EXPECT_EQ(StateFromCounty("Alameda, CA"), "CA");
  // A list of counties still gives a single state; without a comma there is no state to find and
  // the result is empty.
  EXPECT_EQ(StateFromCounty("Alameda, CA; Contra Costa, CA"), "CA");
  EXPECT_EQ(StateFromCounty("Alameda"), "");
}

}  // namespace
}  // namespace host::osm
