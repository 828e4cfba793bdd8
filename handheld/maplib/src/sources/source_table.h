// The source table of a map view and the tile iterator over it.
//
// For each magnification level 2..13 the table lists the loaded map
// databases that have tiles at that level, in a fixed order of preference
// (SourceEntryCompare), with each one's tile count and bounding box. dataLoad
// only queues a source on the pending list; the level slots are built from
// it when the iterator is restarted. The iterator hands out, one per call,
// the tile records of a level whose bounding boxes meet a rectangle.
#pragma once

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"

namespace maplib::view {

// A source opened through the storage manager for the length of a scope,
// closed when it goes.
class OpenSource {
 public:
  explicit OpenSource(DataSourceDBRef ref) { err_ = DStorageMgrOpen(ref, &opened_); }
  ~OpenSource() {
    if (err_ == 0) DStorageMgrClose(opened_);
  }
  OpenSource(const OpenSource&) = delete;
  OpenSource& operator=(const OpenSource&) = delete;
  Err error() const { return err_; }
  DataSourceDBOpenRef& ref() { return opened_; }

 private:
  DataSourceDBOpenRef opened_{};
  Err err_ = 0;
};


inline constexpr Int8 kFirstTileLevel = 2;
inline constexpr Int8 kLastTileLevel = 13;
inline constexpr int kTileLevels = kLastTileLevel - kFirstTileLevel + 1;
// Header flags bit: the tiles of every directory entry are ordered so that
// the iterator may skip ahead and stop early.
inline constexpr UInt8 kMapFlagSortedTiles = 0x10;
// The union of nothing: every real rectangle widens it.
inline constexpr geoRect kEmptyLevelRect{0xD9FFFFFF, 0xAD000000, 0x26000000, 0x53000000};

struct SourceEntry {
  DataSourceDBRef source{};
  UInt32 type = 0;      // 'CVec'
  UInt16 layer = 0;     // always 0
  UInt16 tiles = 0;     // tiles at this level (saturating at 65535)
  geoRect rect{};       // union of the level's directory entries
  UInt8 sorted = 0;     // header flag 0x10
};

struct SourceLevel {
  UInt16 count = 0;
  SourceEntry* entries = nullptr;  // malloc'd, exactly count entries
};

struct SourceTable {
  SourceLevel levels[kTileLevels];
  UInt16 pendingCount = 0;
  UInt16 pendingCapacity = 0;
  DataSourceDBRef* pending = nullptr;  // malloc'd, grown 8 at a time
};

// Where the iterator stands: source index within the level slot, the next
// tile record of the current directory entry (0: the entry's first), and
// the directory entry index.
struct TileIterState {
  UInt16 source = 0;
  UInt16 tile = 0;
  UInt16 entry = 0;
  // The current source's record count, read from its database once when the
  // walk comes to the source (0: not read yet). Each read goes to the file's
  // header, and a walk hands out one tile a call.
  UInt32 records = 0;
};

// A tile handed out by the iterator.
struct TileRef {
  UInt32 type = 0;
  DataSourceDBRef source{};
  geoRect rect{};  // the tile's bounding box
  Int8 level = 0;
  UInt16 record = 0;
  UInt16 reserved = 0;
};

// An empty table; null when memory is short.
SourceTable* SourceTableCreate();
// Frees the pending list and every level array; all counts 0.
void SourceTableClear(SourceTable* table);
// Clears and frees the table (null is accepted).
void SourceTableDestroy(SourceTable* table);
// Queues a source; 258 (list unchanged) when the list cannot grow.
Err SourceTableAddPending(SourceTable* table, DataSourceDBRef source);
// Removes the first equivalent source from the pending list and every entry
// of an equivalent source from the level slots. Always 0.
Err SourceTableRemove(SourceTable* table, DataSourceDBRef source);
// Moves the pending sources into the level slots (what a restart of the
// iterator does) and empties the pending list whatever happens. Returns the
// code of the last failing source: 0x8500 for a database that is not a map
// ('CMap'), the storage manager's code for one that cannot be opened, 258
// when a slot could not grow; the other sources are still taken in.
Err SourceTableBuild(SourceTable* table);
// The next tile of level `level` whose box meets `rect`; false when there is
// none (or for a level outside 2..13 or no table). With `restart` the state
// starts over and the level slots are first built from the pending list.
bool SourceTableNextTile(SourceTable* table, bool restart, Int8 level, const geoRect& rect, TileIterState* state,
                         TileRef* out);
// The order of entries within a level slot: negative puts a first. A strict
// weak ordering: 0 only for entries of equivalent sources that agree in
// every field, and entries that agree in everything but the source are
// ordered by volume, card and local id.
int SourceEntryCompare(const SourceEntry& a, const SourceEntry& b);

}  // namespace maplib::view
