// Road records ('CT'): the road network of a piece as a small graph the
// handheld routes on. `WriteRoadRecord` collects the roads of a piece
// rectangle (from the host's road features, or from the connectivity folder
// alone), builds the network and appends one record (or, halved, several)
// to the road scratch database; `LinkRoadRecords` then joins the records of
// each level at their outside points before the records are copied into the
// map database.
//
// Record layout (big-endian, offsets from the record's start):
//   0 'CT', 2 piece record index, 4 x min, y min, x max, y max, 20 node
//   count N, 22 link section offset (28 + 10N + edge lists), 24 source (32
//   features, 23 connectivity), 25 0, 26 0; from 28 N nodes of 10 bytes
//   (x, y, u16 edge list offset from the record's start), sorted by x, then
//   y, the node without the twin flag first; the edge lists (u8 flags 0x01
//   confirmed, 0x02 twin; u8 count; 8-byte edges: u16 target, u16 line
//   reference, u8 class byte, u24 length in tenths of a metre); the link
//   section (u16 P, u16 L, P points, L links of u16 record, u16 node).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"

class CPalmDatabase;
class ztDataConnection;

namespace cmap {
class CollectedVectorInfo2;
}

namespace roads {

class DataEngin;

inline constexpr std::uint16_t kRoadTag = 0x4354;  // 'CT'
inline constexpr std::uint8_t kSourceFeatures = 32;
inline constexpr std::uint8_t kSourceConnectivity = 23;
inline constexpr std::uint32_t kRoadFamily = 0x11070000;
inline constexpr std::size_t kMaxRoadPoints = 8192;
inline constexpr std::size_t kMaxRoads = 400000;
inline constexpr std::uint32_t kRecordLimit = 64000;
inline constexpr std::uint32_t kConnectivityMargin = 0x100000;
inline constexpr std::uint8_t kFlagConfirmed = 0x01;
inline constexpr std::uint8_t kFlagTwin = 0x02;

// The road class (1 to 9) of a feature class code, 0 for no road.
int RoadClassOf(std::uint32_t classCode);
// round(10 x metres), metres the sum of the geometry library's distances
// between consecutive points times 1000.
std::uint32_t RoadLength(const geoPoint* points, std::size_t count);

// One entry of the serializer's line end point list: the first (mark 1) or
// last (mark 0) point of a road line of the piece, with its line item.
struct LineEndPoint {
  geoPoint point{0, 0};
  cmap::CollectedVectorInfo2* item = nullptr;
  std::uint8_t mark = 0;
};

// A road, one per direction of travel: the network stores it at its second
// point as an edge that leads to its first point.
struct CollectedRoad {
  std::uint32_t sequence = 0;
  std::string name;            // first name up to "|"
  std::uint32_t featureClass = 0;  // 0 for a road of the connectivity files
  std::uint8_t classByte = 0;
  std::uint8_t direction = 0;
  std::uint32_t length = 0;    // tenths of a metre
  std::uint32_t id[2] = {0, 0};
  geoPoint first{0, 0}, second{0, 0};
};

// The feature source's roads of the rectangle at the level (appended to
// `out`); false when the query fails or yields more than 400000 roads.
bool CollectFeatureRoads(const geoRect& rect, int level, ztDataConnection* source,
                         std::vector<CollectedRoad>* out);
// The connectivity folder's roads of the rectangle (their points shifted
// right by 9 bits).
std::size_t CollectConnectivityRoads(const geoRect& rect, DataEngin* reader, std::vector<CollectedRoad>* out);

// What the writer needs besides the scratch database.
struct RoadPiece {
  geoRect rect{0, 0, 0, 0};
  int level = 0;
  std::uint16_t pieceRecord = 0;
  const std::vector<LineEndPoint>* lineEnds = nullptr;
  ztDataConnection* features = nullptr;  // none: the connectivity files alone
  DataEngin* reader = nullptr;
  // The byte limit of a record's edge lists and link section (tests lower it).
  std::uint32_t limit = kRecordLimit;
};

// Writes the road records of the piece rectangle; true when written. A
// rectangle over the size limit is cut in two across its longer side and
// each half written in turn; a failure in the first half ends it, but a half
// without roads is no failure (the other half's roads are still written).
bool WriteRoadRecord(CPalmDatabase* scratch, const RoadPiece& piece);

enum class BuildStatus { kBuilt, kEmpty, kTooBig, kFailed };
// The record bytes of a set of roads, as WriteRoadRecord would write them
// for the rectangle (no halving); empty unless kBuilt: kEmpty when no node
// lies inside, kTooBig when the size limit asks for halving, kFailed when
// the write check refused it.
std::vector<std::uint8_t> BuildRoadRecord(const std::vector<CollectedRoad>& roads, const RoadPiece& piece,
                                          BuildStatus* status);

// Finds the node at (x, y) in a record's bytes: its index, and its twin's
// (-1 when the point has one node).
bool FindRoadNode(const std::uint8_t* record, std::uint32_t size, std::uint32_t x, std::uint32_t y, int* node,
                  int* twin);
bool FindRoadNode(CPalmDatabase* scratch, int record, std::uint32_t x, std::uint32_t y, int* node, int* twin);

// The linking pass over records first .. first + count - 1 of the scratch
// database; `base` is the number the first will have in the map database,
// `levels[i]` the level of record first + i.
void LinkRoadRecords(CPalmDatabase* scratch, int first, int count, std::uint16_t base,
                     const std::vector<int>& levels);

}  // namespace roads
