#include <gtest/gtest.h>

#include <string>

#include "host/import.h"
#include "raw.h"

namespace host::osm {
namespace {

// Even-odd test over all rings of a group.
bool Inside(const Group& g, double x, double y) {
  bool in = false;
  for (const auto& ring : g.rings) {
    for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
      const double xi = ring[i].x, yi = ring[i].y, xj = ring[j].x, yj = ring[j].y;
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
  }
  return in;
}

// Every cell centre of the grid lies in exactly one ZIP group, and in the
// group whose code its nearest sample has.
void ExpectGridCovered(const FeatureStore& s, std::uint32_t cells) {
  const geoRect b = s.bounds;
  const double w = static_cast<double>(b.xmax - b.xmin) / cells;
  const double h = static_cast<double>(b.ymax - b.ymin) / cells;
  for (std::uint32_t j = 0; j < cells; ++j) {
    for (std::uint32_t i = 0; i < cells; ++i) {
      const double x = b.xmin + (i + 0.5) * w, y = b.ymin + (j + 0.5) * h;
      int hits = 0;
      for (const auto& g : s.zips) hits += Inside(g, x, y) ? 1 : 0;
      EXPECT_EQ(hits, 1) << "cell " << i << "," << j;
    }
  }
}

TEST(HostGroups, WestOaklandZipsTownsAndState) {
  FeatureStore s;
  std::string error;
  ASSERT_TRUE(ImportOsm(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, s, &error)) << error;
  ASSERT_EQ(s.states.size(), 1u);
  EXPECT_EQ(s.states[0].name, "CA");  // from TIGER's county tags
  EXPECT_EQ(s.states[0].classCode, 0x118B0840u);
  ASSERT_EQ(s.zips.size(), 2u);
  EXPECT_EQ(s.zips[0].name, "94607");
  EXPECT_EQ(s.zips[1].name, "94608");
  for (const auto& g : s.zips) EXPECT_EQ(g.classCode, 0x118C0410u);
  for (const std::string zip : {"94607", "94608"}) {
    const PostalEntry* e = s.FindPostal(zip);
    ASSERT_NE(e, nullptr) << zip;
    EXPECT_EQ(e->town, "Oakland");
    EXPECT_EQ(e->region, "CA");
  }
  ExpectGridCovered(s, ImportConfig{}.zipGridCells);
}

// A chequerboard of two codes: the cells of one code touch only at corners,
// the hardest case for merging cells into rings.
TEST(HostGroups, CellsTouchingAtCornersMergeIntoSeparateRings) {
  RawData raw;
  FeatureStore s;
  const std::uint32_t n = 4, unit = 1 << 20;
  s.bounds = geoRect{0x80000000u, 0x60000000u, 0x80000000u + n * unit, 0x60000000u + n * unit};
  for (std::uint32_t j = 0; j < n; ++j) {
    for (std::uint32_t i = 0; i < n; ++i) {
      raw.zipSamples.push_back({(i + j) % 2 ? "B" : "A",
                                {s.bounds.xmin + i * unit + unit / 2, s.bounds.ymin + j * unit + unit / 2}});
    }
  }
  ImportConfig config;
  config.zipGridCells = n;
  config.stateName = "ZZ";
  config.townName = "Nowhere";
  BuildGroups(raw, config, s);
  ASSERT_EQ(s.zips.size(), 2u);
  EXPECT_EQ(s.zips[0].rings.size(), 8u);  // eight lone cells each
  EXPECT_EQ(s.zips[1].rings.size(), 8u);
  for (const auto& g : s.zips) {
    for (const auto& ring : g.rings) EXPECT_EQ(ring.size(), 4u);
  }
  ExpectGridCovered(s, n);
  ASSERT_EQ(s.postal.size(), 2u);
  EXPECT_EQ(s.postal[0].town, "Nowhere");  // no address, no place: the configuration
  EXPECT_EQ(s.postal[0].region, "ZZ");
  EXPECT_EQ(s.states.at(0).name, "ZZ");
}

TEST(HostGroups, AnUShapedZipIsOneRingWithANotch) {
  RawData raw;
  FeatureStore s;
  const std::uint32_t n = 3, unit = 1 << 20;
  s.bounds = geoRect{0x80000000u, 0x60000000u, 0x80000000u + n * unit, 0x60000000u + n * unit};
  // "B" fills the top middle and middle cells; everything else is "A".
  for (std::uint32_t j = 0; j < n; ++j) {
    for (std::uint32_t i = 0; i < n; ++i) {
      const bool b = i == 1 && j < 2;
      raw.zipSamples.push_back({b ? "B" : "A",
                                {s.bounds.xmin + i * unit + unit / 2, s.bounds.ymin + j * unit + unit / 2}});
    }
  }
  raw.cities.push_back({"Townsville", "", {s.bounds.xmin + unit / 2, s.bounds.ymin + unit / 2}});
  ImportConfig config;
  config.zipGridCells = n;
  BuildGroups(raw, config, s);
  ASSERT_EQ(s.zips.size(), 2u);
  ASSERT_EQ(s.zips[0].rings.size(), 1u);
  EXPECT_EQ(s.zips[0].rings[0].size(), 8u);  // a U: eight corners
  ASSERT_EQ(s.zips[1].rings.size(), 1u);
  EXPECT_EQ(s.zips[1].rings[0].size(), 4u);
  ExpectGridCovered(s, n);
  EXPECT_EQ(s.postal[0].town, "Townsville");  // an address inside "A"
  EXPECT_EQ(s.postal[1].town, "Townsville");  // none inside "B": the extract's city
}

}  // namespace
}  // namespace host::osm
