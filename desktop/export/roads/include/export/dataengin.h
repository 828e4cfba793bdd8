// DataEngin: the reader of the host's routing connectivity folder (five
// little-endian files: ConnVer.dat, Nodes.dat, Edges.dat, NameShap.dat,
// NodeIDs.dat, and the tile index Nodes.ind).
//
// Only the tile index is held whole; nodes come in tiles, edges in blocks of
// 128, names and shapes one tile at a time, each through a cache that
// recycles its slots in order. Every count, offset and length read from the
// files is checked against the file or block it points into: a damaged
// folder gives the failure values (0, null, false), never a read outside.
//
// Paths are the desktop's ("C:\conn"); the files are opened for reading with
// writing by others denied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "geo/point.h"

class CFile;

namespace roads {

inline constexpr int kNodeRecord = 12;
inline constexpr int kEdgeRecord = 11;
inline constexpr int kIndexRecord = 18;

// One tile index entry as read from Nodes.ind.
struct TileEntry {
  std::uint32_t key = 0;
  std::uint32_t firstNode = 0;
  std::uint16_t nodeCount = 0;
  std::uint32_t nameOffset = 0;
  std::uint16_t nameLength = 0;
  std::uint16_t shapeLength = 0;
};

// A node as the walk and the queries hand it out.
struct ConnNode {
  std::uint32_t number = 0;
  geoPoint at{0, 0};
  std::uint32_t edgeCount = 0;
  std::uint32_t firstEdge = 0;
};

// An edge record's fields.
struct ConnEdge {
  std::uint32_t target = 0;
  std::uint16_t nameOffset = 0xFFFF;
  std::uint16_t shapeOffset = 0xFFFF;
  std::uint8_t classByte = 0;
};

class DataEngin {
 public:
  static constexpr int kMinTileSlots = 1000;
  static constexpr int kMinBuckets = 1201;
  static constexpr int kMinBlock = 128;
  static constexpr int kMaxPath = 260;

  DataEngin();
  ~DataEngin();
  DataEngin(const DataEngin&) = delete;
  DataEngin& operator=(const DataEngin&) = delete;

  // 1 open, 0 not. The same non-empty path (letter case ignored) already
  // open reads nothing and answers 1; a null path closes.
  int Open(const char* path, int tileBits);
  // As Open with cache sizes raised to at least 1000 slots, 1201 buckets and
  // 128 edges a block; an empty path gives 0.
  int Init(const char* path, int tileBits, int tileSlots, int buckets, int blockSize);
  // Empties both caches; 1.
  int InitCache();
  // 1, or 0 on a file error.
  int Close();
  bool IsOpen() const { return open_; }

  // The version file's values.
  int Version() const { return version_; }
  int EdgeBits() const { return edgeBits_; }
  int Value() const { return value_; }
  std::uint32_t NodeCount() const { return nodeCount_; }
  std::uint32_t EdgeCount() const { return edgeCount_; }
  std::uint32_t TileCount() const { return static_cast<std::uint32_t>(index_.size()); }
  const TileEntry* Tile(std::uint32_t i) const { return i < index_.size() ? &index_[i] : nullptr; }
  std::uint32_t TileKeyOf(geoPoint p) const;

  // The tile's node records (count in *count), from the cache or read.
  const std::uint8_t* GetNodeTile(std::uint32_t tileIndex, std::uint32_t* count);
  bool NodeByNumber(std::uint32_t number, ConnNode* out);
  // The node at exactly the point, found in its tile.
  bool NodeAtPoint(geoPoint p, ConnNode* out);
  // The node of the point's tile nearest to it.
  bool NearestNodeInTile(geoPoint p, ConnNode* out);
  bool EdgeByNumber(std::uint32_t number, ConnEdge* out);
  // The first (which 0) or second (1) value of the node's identifier pair;
  // 0 when it cannot be read.
  std::uint32_t Identifier(std::uint32_t node, int which);

  // The area walk. BeginArea answers 1 when a tile of the index lies in the
  // rectangle (by tile row and column).
  int BeginArea(geoPoint min, geoPoint max);
  // The next node of the walk; *newTile tells that a new tile was entered.
  bool NextNode(ConnNode* out, bool* newTile);
  // As NextNode, skipping nodes outside the rectangle, except the first
  // node after a new tile was entered.
  bool NextNodeInside(ConnNode* out, bool* newTile);
  // kind 0: a new node starts (its first edge current, ordinal 0, when it
  // has one); kind 1: the next edge of the node (ordinal from 1); kind 2: a
  // new tile was entered (its corner in *corner), the next call starts its
  // first node. False at the end.
  bool NextEdge(int* kind, std::uint32_t* ordinal, std::uint32_t* node, geoPoint* corner);
  // The current edge's number, or -1 when the current node has none.
  std::int64_t CurrentEdge() const { return currentEdge_; }
  // The current node's point, the edge's shape points, then the end node's
  // point (left out when it cannot be found): the number placed, 0 when
  // they do not fit.
  int EdgeShape(geoPoint* buffer, int capacity);
  // The current edge's class byte (0 without one).
  std::uint8_t EdgeClass();
  // The current edge's end node (false without one).
  bool EdgeEnd(ConnNode* out);

  // Counters for tests: files opened, tiles read from Nodes.dat.
  std::uint64_t FilesOpened() const { return filesOpened_; }
  std::uint64_t TileReads() const { return tileReads_; }

 private:
  struct Block {
    std::int64_t key = -1;
    std::vector<std::uint8_t> bytes;
  };
  // The cache slot holding `key`, read from `file` at `at` on a miss; null
  // when the read fails.
  const Block* Cached(std::vector<Block>& cache, std::unordered_map<std::uint32_t, int>& map, int& next,
                      std::uint32_t key, int file, std::uint64_t at, std::uint32_t bytes);
  bool LoadVersion();
  bool OpenFile(int which);
  bool LoadIndex();
  bool ReadAt(int which, std::uint64_t at, void* out, std::uint32_t count);
  bool LoadNameShape(std::uint32_t tileIndex);
  std::int64_t FindTile(std::uint32_t key) const;
  bool NodeFromTile(std::uint32_t tileIndex, std::uint32_t k, ConnNode* out);
  void CloseFiles();

  std::string folder_;
  std::string paths_[6];
  std::unique_ptr<CFile> files_[6];
  std::uint64_t lengths_[6] = {0, 0, 0, 0, 0, 0};
  bool open_ = false;
  int tileBits_ = 9;
  int version_ = 0;
  int edgeBits_ = 4;
  int value_ = 10;
  std::uint32_t edgeShift_ = 28;
  std::uint32_t firstMask_ = (1u << 28) - 1;
  std::uint32_t nodeCount_ = 0;
  std::uint32_t edgeCount_ = 0;
  std::vector<TileEntry> index_;

  int tileSlots_ = kMinTileSlots, buckets_ = kMinBuckets, blockSize_ = kMinBlock;
  std::vector<Block> tileCache_;
  std::unordered_map<std::uint32_t, int> tileMap_;
  int nextTileSlot_ = 0;
  std::vector<Block> edgeCache_;
  std::unordered_map<std::uint32_t, int> edgeMap_;
  int nextEdgeSlot_ = 0;

  std::int64_t nameShapeTile_ = -1;
  std::vector<std::uint8_t> names_, shapes_;
  std::int64_t idNode_ = -1;
  std::uint32_t ids_[2] = {0, 0};
  std::uint32_t lastTile_ = 0;

  // The area walk.
  geoPoint areaMin_{0, 0}, areaMax_{0, 0};
  std::uint32_t rowLo_ = 0, rowHi_ = 0, colLo_ = 0, colHi_ = 0, row_ = 0;
  std::int64_t walkTile_ = -1;      // index entry of the current tile
  std::uint32_t walkNode_ = 0;      // next node within the tile
  bool walking_ = false;
  bool tileAnnounced_ = false;      // NextEdge: the tile's kind 2 was given
  bool justEntered_ = false;        // NextNode: the tile's first node is next
  std::uint32_t currentTile_ = 0;   // NextEdge: the current node's tile
  ConnNode current_{};
  bool haveCurrent_ = false;
  std::uint32_t edgeOrdinal_ = 0;
  std::int64_t currentEdge_ = -1;
  std::uint64_t filesOpened_ = 0;
  std::uint64_t tileReads_ = 0;
  bool AdvanceTile();
};

}  // namespace roads
