// The desktop host's feature store: what an OpenStreetMap extract becomes
// once imported. Map production reaches it only through the host's map
// object, data driver and services; tests and the host's tools read it
// directly.
//
// Positions are geoPoints (geo/point.h): units of 2^-23 degree, x grows east,
// y grows south. Every feature has a stable index in `features`; the pair of
// pick-record words (3, 4) names it as (source << 16 | index >> 32, index).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"

namespace host {

enum class Geometry : std::uint8_t { kPoint, kLine, kArea };

// Feature flags as the map data carries them.
inline constexpr std::uint32_t kFlagSlow = 0x2;  // unpaved surface: slow road

struct Feature {
  std::uint32_t classCode = 0;
  std::uint32_t flags = 0;
  Geometry geometry = Geometry::kPoint;
  // A one-way road's name starts with "!" (an unnamed one is "!" alone); its
  // points run in the direction of travel.
  std::string name;
  std::string ref;     // road number shown on a shield, or empty
  std::string phone;   // points of interest: the phone look-up's answer
  std::string zip;     // roads: postal code of the street, when known
  // Lines and points: the points. Areas: every ring in turn, outer ring
  // first; ringStarts[i] is where ring i begins (ringStarts[0] == 0).
  std::vector<geoPoint> points;
  std::vector<std::uint32_t> ringStarts;
  // Address ranges of a road piece: left side odd, right side even; 0 = none.
  std::uint32_t leftFrom = 0, leftTo = 0, rightFrom = 0, rightTo = 0;
  // Where it came from: 'n', 'w' or 'r' and the object's id ('g' for a
  // postal or state group, which no OSM object is); `piece` numbers
  // the pieces of one way after it was split at junctions (0 for the first).
  char osmType = 'n';
  std::int64_t osmId = 0;
  std::uint32_t piece = 0;
  // OSM node ids of `points` (lines only): the connectivity writer needs them
  // for its node identifiers and for telling real junctions.
  std::vector<std::int64_t> nodeIds;
};

// Postal and state groups are areas of their own classes; they carry their
// name (the ZIP code, or the state's abbreviation) and their rings.
struct Group {
  std::uint32_t classCode = 0;
  std::string name;
  std::vector<std::vector<geoPoint>> rings;
};

// ZIP -> town, and the region (the state group's name) of that town.
struct PostalEntry {
  std::string zip;
  std::string town;
  std::string region;
};

struct ImportStats {
  std::size_t roadWays = 0;             // OSM ways that became roads
  std::size_t roadPieces = 0;           // road features after the junction splits
  std::size_t oneWays = 0;              // road ways imported as one-way
  std::size_t cutWays = 0;              // ways cut where the extract lacks nodes
  std::size_t brokenMultipolygons = 0;  // multipolygons that could not be assembled
  std::size_t pointsOfInterest = 0;
  std::size_t pointsWithPhone = 0;
};

struct FeatureStore {
  std::vector<Feature> features;
  std::vector<Group> states;
  std::vector<Group> zips;
  std::vector<PostalEntry> postal;
  geoRect bounds{0, 0, 0, 0};  // the extract's extent
  ImportStats stats;

  // The postal entry of a ZIP code, or null.
  const PostalEntry* FindPostal(const std::string& zip) const;
};

// What the importer cannot learn from the data.
struct ImportConfig {
  std::string stateName;  // state group's name when the data names none
  std::string townName;   // town of a ZIP when neither addresses nor places tell
  std::uint32_t zipGridCells = 64;  // cells per side of the ZIP grid
};

// A road's name without its one-way mark.
inline std::string UnmarkedName(const std::string& name) {
  return !name.empty() && name[0] == '!' ? name.substr(1) : name;
}

// Converts between degrees and geoPoints, rounding to the nearest unit.
geoPoint GeoFromDegrees(double lon, double lat);
void GeoToDegrees(geoPoint p, double* lon, double* lat);

}  // namespace host
