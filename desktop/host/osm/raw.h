// What the OSM reader collects before the features are built: ways with
// their node ids and locations, samples for addresses and postal codes, and
// names that say which state the data lies in. The builders after the read
// work on these alone, so they can be tested without an extract.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "host/store.h"
#include "classify.h"

namespace host::osm {

struct RawNode {
  std::int64_t id = 0;
  bool valid = false;  // the extract holds the node's location
  geoPoint at{0, 0};
};

struct RawRoad {
  std::int64_t wayId = 0;
  LineClass cls;
  std::string name;
  std::string zipLeft, zipRight;
  std::vector<RawNode> nodes;
};

struct HouseNumber {
  std::uint32_t number = 0;
  std::string street;
  geoPoint at{0, 0};
  bool interpolated = false;  // an end of an addr:interpolation way
};

struct ZipSample {
  std::string zip;
  geoPoint at{0, 0};
};

struct PlaceName {
  std::string name;
  geoPoint at{0, 0};
};

struct CitySample {
  std::string city;
  std::string zip;  // the object's own postcode, or empty
  geoPoint at{0, 0};
};

struct RawData {
  std::vector<RawRoad> roads;
  std::vector<HouseNumber> houses;
  std::vector<ZipSample> zipSamples;
  std::vector<PlaceName> places;
  std::vector<CitySample> cities;                                // addr:city of any object
  std::map<std::string, int> stateVotes;                         // addr:state and county suffixes
};

// Cuts each road at gaps in the extract and at every node it shares with
// another road, reverses ways tagged against their direction, marks one-way
// names with "!", and appends the pieces to the store.
void BuildRoads(const RawData& raw, FeatureStore& store);

// Gives each named road piece its address ranges: from interpolation ends,
// else from house numbers near the street, else 100 numbers a piece.
void AssignAddressRanges(const RawData& raw, FeatureStore& store);

// ZIP groups from the samples over a grid on the store's bounds, the postal
// table, and the state group.
void BuildGroups(const RawData& raw, const ImportConfig& config, FeatureStore& store);

// Appends the groups to the features, as areas named by their code.
void AddGroupFeatures(FeatureStore& store);

}  // namespace host::osm
