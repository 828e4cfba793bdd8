#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "host/import.h"
#include "testing/tempdir.h"

namespace host {
namespace {

const std::string kData = QARN_OSM_DATA;

// Counts made by reference_counts.py from osmium-tool's OPL output.
std::map<std::string, std::size_t> ReferenceCounts(const std::string& file) {
  std::map<std::string, std::size_t> out;
  std::ifstream in(kData + "/reference_counts.txt");
  std::string name, key;
  std::size_t value;
  while (in >> name >> key >> value) {
    if (name == file) out[key] = value;
  }
  return out;
}

FeatureStore Import(const std::string& file, ImportConfig config = {}) {
  FeatureStore store;
  std::string error;
  EXPECT_TRUE(ImportOsm(kData + "/" + file, config, store, &error)) << error;
  return store;
}

std::vector<const Feature*> Named(const FeatureStore& s, const std::string& name) {
  std::vector<const Feature*> out;
  for (const auto& f : s.features) {
    if (f.name == name) out.push_back(&f);
  }
  return out;
}

TEST(HostImport, CountsAgreeWithAnIndependentCount) {
  for (const std::string file :
       {"West-Oakland.osm.bz2", "liechtenstein-2013-08-03.osm.pbf", "west-oakland-extra.osm",
        "dense-grid.osm"}) {
    SCOPED_TRACE(file);
    const auto ref = ReferenceCounts(file);
    ASSERT_FALSE(ref.empty());
    const FeatureStore s = Import(file);
    EXPECT_EQ(s.stats.roadWays, ref.at("road_ways"));
    EXPECT_EQ(s.stats.roadPieces, ref.at("road_pieces"));
    EXPECT_EQ(s.stats.oneWays, ref.at("one_ways"));
    EXPECT_EQ(s.stats.pointsWithPhone, ref.at("pois_with_phone"));
    EXPECT_EQ(Named(s, "!7th Street").empty() ? 0u : 1u, ref.at("one_ways_7th_Street") ? 1u : 0u);
  }
}

// The bytes of an extract imported from memory (parsed on the caller's
// thread) give the store its file gives (read by the library's threads), in
// each format and packing; bytes that are no extract give an error and an
// empty store.
TEST(HostImport, FromMemoryAsFromTheFile) {
  const struct {
    const char* file;
    const char* format;
  } cases[] = {
      {"west-oakland-extra.osm", "osm"},
      {"West-Oakland.osm.bz2", "osm.bz2"},
      {"dense-grid.osm", "osm"},
      {"liechtenstein-2013-08-03.osm.pbf", "pbf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::ifstream in(kData + "/" + c.file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    const FeatureStore fromFile = Import(c.file);
    FeatureStore fromMemory;
    std::string error;
    ASSERT_TRUE(ImportOsmBytes(bytes.data(), bytes.size(), c.format, {}, fromMemory, &error)) << error;
    ASSERT_EQ(fromMemory.features.size(), fromFile.features.size());
    for (std::size_t i = 0; i < fromFile.features.size(); ++i) {
      EXPECT_EQ(fromMemory.features[i].classCode, fromFile.features[i].classCode) << i;
      EXPECT_EQ(fromMemory.features[i].name, fromFile.features[i].name) << i;
      EXPECT_EQ(fromMemory.features[i].points, fromFile.features[i].points) << i;
    }
    EXPECT_EQ(fromMemory.states.size(), fromFile.states.size());
    EXPECT_EQ(fromMemory.stats.brokenMultipolygons, fromFile.stats.brokenMultipolygons);
    EXPECT_EQ(fromMemory.bounds.xmin, fromFile.bounds.xmin);
    EXPECT_EQ(fromMemory.bounds.ymax, fromFile.bounds.ymax);
  }

  FeatureStore fromMemory;
  std::string error;
  const std::string broken = "<osm version=\"0.6\"><node id=\"1\" lat=";
  EXPECT_FALSE(ImportOsmBytes(broken.data(), broken.size(), "osm", {}, fromMemory, &error));
  EXPECT_TRUE(fromMemory.features.empty());
  EXPECT_NE(error.find("cannot import"), std::string::npos) << error;
  error.clear();
  EXPECT_FALSE(ImportOsmBytes(broken.data(), broken.size(), "osm.bz2", {}, fromMemory, &error));
  EXPECT_NE(error.find("cannot import"), std::string::npos) << error;
}

TEST(HostImport, WestOaklandOneWaysCarryTheMark) {
  const FeatureStore s = Import("West-Oakland.osm.bz2");
  std::map<std::int64_t, int> ways;
  for (const auto* f : Named(s, "!7th Street")) ++ways[f->osmId];
  EXPECT_EQ(ways.size(), 5u);
  EXPECT_TRUE(Named(s, "7th Street").empty());
  EXPECT_EQ(s.stats.oneWays, 8u);
}

TEST(HostImport, HandWrittenAdditions) {
  const FeatureStore s = Import("west-oakland-extra.osm");
  auto one = [&](const std::string& name) {
    const auto v = Named(s, name);
    EXPECT_EQ(v.size(), 1u) << name;
    return v.empty() ? nullptr : v.front();
  };
  // Water: a closed way, and a multipolygon with its island as a second ring.
  const Feature* pond = one("Test Pond");
  ASSERT_NE(pond, nullptr);
  EXPECT_EQ(pond->classCode, 0x11841020u);
  EXPECT_EQ(pond->geometry, Geometry::kArea);
  EXPECT_EQ(pond->ringStarts.size(), 1u);
  const Feature* reservoir = one("Test Reservoir");
  ASSERT_NE(reservoir, nullptr);
  EXPECT_EQ(reservoir->classCode, 0x11841080u);
  EXPECT_EQ(reservoir->ringStarts.size(), 2u);
  EXPECT_EQ(reservoir->osmType, 'r');
  EXPECT_EQ(s.stats.brokenMultipolygons, 1u);
  // Places.
  const Feature* city = one("Oakland");
  ASSERT_NE(city, nullptr);
  EXPECT_EQ(city->classCode, 0x08815020u);
  ASSERT_NE(one("Prescott"), nullptr);
  EXPECT_EQ(one("Prescott")->classCode, 0x08815080u);
  // The motorway: an Interstate, then a toll stretch; one-way by default.
  const auto motorway = Named(s, "!Nimitz Freeway");
  ASSERT_EQ(motorway.size(), 2u);
  EXPECT_EQ(motorway[0]->classCode, 0x11070430u);
  EXPECT_EQ(motorway[1]->classCode, 0x11070440u);
  EXPECT_EQ(motorway[0]->ref, "I 880");
  // The roundabout is one-way and unnamed: "!" alone.
  const auto roundabout = Named(s, "!");
  ASSERT_FALSE(roundabout.empty());
  EXPECT_EQ(roundabout[0]->classCode, 0x11071880u);
  // oneway=-1: the points run against the way's node order, the road is slow.
  const Feature* back = one("!Back Street");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->nodeIds.size(), 3u);
  EXPECT_EQ(back->nodeIds.front(), 1061);
  EXPECT_EQ(back->nodeIds.back(), 1053);
  EXPECT_EQ(back->flags & kFlagSlow, kFlagSlow);
  // A node missing from the file cuts the way: the stretch 1073-1075 is
  // left, the lone node 1071 before the gap is not a line.
  const auto gap = Named(s, "Gap Road");
  ASSERT_EQ(gap.size(), 1u);
  EXPECT_EQ(gap[0]->nodeIds, (std::vector<std::int64_t>{1073, 1074, 1075}));
  EXPECT_EQ(gap[0]->classCode, 0x11070870u);
  EXPECT_EQ(s.stats.cutWays, 1u);
  // Mill Street: odd numbers from the interpolation ends, even ones from
  // the loose house numbers.
  const Feature* mill = one("Mill Street");
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(mill->leftFrom, 11u);
  EXPECT_EQ(mill->leftTo, 41u);
  EXPECT_EQ(mill->rightFrom, 12u);
  EXPECT_EQ(mill->rightTo, 36u);
  // The roundabout's node shared with Back Street splits the roundabout.
  EXPECT_EQ(roundabout.size(), 2u);
}

TEST(HostImport, StreetsWithoutNumbersGetAHundredAPiece) {
  const FeatureStore s = Import("West-Oakland.osm.bz2");
  for (const auto& f : s.features) {
    if (f.name.empty() || f.geometry != Geometry::kLine || f.classCode >> 16 != 0x1107) continue;
    if (f.leftFrom == 0) continue;
    EXPECT_EQ(f.leftFrom % 2, 1u) << f.name;
    EXPECT_EQ(f.rightFrom % 2, 0u) << f.name;
    EXPECT_LE(f.leftFrom, f.leftTo);
    EXPECT_LE(f.rightFrom, f.rightTo);
  }
  // 7th Street's house numbers 1612 and 1666 are even, so land on the right.
  bool seen = false;
  for (const auto* f : Named(s, "!7th Street")) {
    if (f->rightFrom == 1612 || f->rightTo == 1666) seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST(HostImport, FailuresAreValuesNotExceptions) {
  testing_support::TempDir dir;
  FeatureStore s;
  std::string error;
  EXPECT_FALSE(ImportOsm(dir.str() + "/missing.osm", {}, s, &error));
  EXPECT_NE(error.find("missing.osm"), std::string::npos);
  const std::string garbage = dir.str() + "/garbage.osm";
  std::ofstream(garbage) << "<osm><node id='1' lat='x' lon='1'><tag k=";
  error.clear();
  EXPECT_FALSE(ImportOsm(garbage, {}, s, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(s.features.empty());
}

}  // namespace
}  // namespace host
