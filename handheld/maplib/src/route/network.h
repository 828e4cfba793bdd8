// The road network over the routing records of one or more map databases:
// node numbering across databases, the record that holds a point, a node's
// position and edges, boundary points joined to the adjacent record, and
// snapping a point to the nearest road segment. It also keeps the search's
// per-node bookkeeping (parent, cost, open and closed flags) and its open
// queue, all in scratch databases.
//
// A node identifier is (global record number << 16) | index; an index with
// bit 15 set names boundary point (index & 0x7FFF) of the record; 0 is no
// node. Global record numbers (from 1) are given out to each source on its
// first use, in that order, and stay fixed for the state's life.
//
// Every count, offset and index read from a routing record is checked
// against the record before it is used: a damaged record gives 0x8500 (or
// no edges), never a read outside it.
#pragma once

#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"
#include "platform/bytes.h"
#include "route/held_records.h"
#include "route/node_slots.h"
#include "route/record_views.h"
#include "route/routing_record.h"
#include "route/scratch.h"

namespace maplib::route {

inline constexpr UInt8 kConnectorClass = 15;

// One entry of a neighbour list: the node at the other end of an edge, the
// edge's street reference, class byte and length (tenths of a metre).
struct Neighbour {
  UInt32 id = 0;
  UInt16 street = 0;
  UInt8 classByte = 0;
  UInt32 length = 0;
};

class RoutingState {
 public:
  // Copies the sources and makes the scratch databases and the queue;
  // null when any of it cannot be made.
  static RoutingState* Create(UInt16 sourceCount, const DataSourceDBRef* sources);
  ~RoutingState();
  RoutingState(const RoutingState&) = delete;
  RoutingState& operator=(const RoutingState&) = delete;

  // Between legs: fresh scratch databases and queue; the numbering stays.
  // 0 on success, 259 when they cannot be made again.
  Err Reset();

  // Global identifier of (source, record, index); 0 when the source has not
  // been numbered or the record is not one of its routing records.
  UInt32 GlobalId(UInt16 source, UInt16 record, UInt16 index) const;
  // Gives the source its global numbers on first use. 0x8500 for a 'CT'
  // section that is missing, not of version 100 or names no records.
  Err NumberSource(UInt16 source);
  // The source and record index of a global record number; 0x8500 when it
  // was never given out.
  Err Locate(UInt16 global, UInt16* source, UInt16* record) const;

  // The global number of the routing record that holds the point; 0 when
  // none does.
  UInt16 RecordHoldingPoint(UInt32 x, UInt32 y);
  // The node's (or boundary point's) position. 0x8500 when there is none.
  Err NodePoint(UInt32 id, geoPoint* out) {
    const RecordEntry* e = Record(static_cast<UInt16>(id >> 16));
    if (!e || !e->view.ok()) return mapErrBadData;
    const UInt16 low = static_cast<UInt16>(id & 0xFFFF);
    if (low & kBoundaryBit) {
      const UInt16 j = low & 0x7FFF;
      if (j >= e->view.boundary()) return mapErrBadData;
      *out = e->view.Boundary(j);
    } else {
      if (low >= e->view.nodes()) return mapErrBadData;
      *out = e->view.Node(low);
    }
    return errNone;
  }
  // Hints that ask the processor for map bytes a search reads soon; they
  // read nothing and change nothing, and a node whose record is not noted
  // yet is passed over. The start of a node's edge list, ahead of the
  // node's expansion: a node waits in the open queue between its push
  // (which reads its node table entry for the estimate) and its
  // expansion, and nothing else brings its edge list in.
  void PrefetchEdges(UInt32 id) const {
    const RecordEntry* e = views_.Find(static_cast<UInt16>(id >> 16));
    const UInt16 low = static_cast<UInt16>(id & 0xFFFF);
    if (e && e->view.ok() && !(low & kBoundaryBit)) e->view.PrefetchEdgeList(low);
  }
  // Up to `capacity` neighbours of a node or boundary point; their number.
  // In search mode a boundary point gives one connector, chosen by the
  // class of the edge from its parent; otherwise one per highway flag (one
  // when both give the same node). A damaged or unknown node gives 0. Each
  // neighbour's node table entry (its position, which a search reads for
  // the neighbour's estimate right after) is prefetched as its edge is
  // read, so that the waits for them overlap.
  int Neighbours(UInt32 id, Neighbour* out, int capacity, bool searchMode);
  // The number of entries of a node's whole edge list (entries of 0xFFFF
  // included); for a boundary point the number of its connectors.
  int EdgeCount(UInt32 id);
  // The two identifiers (first: the neighbour end, second: the node end of
  // the nearest segment) and the one-way flag. 0x8503 when no routing
  // record holds the point.
  Err Snap(UInt32 x, UInt32 y, UInt32* first, UInt32* second, UInt8* oneWay);

  // Per-node bookkeeping (zeros for a node never written).
  void GetNode(UInt32 id, UInt32* parent, UInt32* cost) {
    if (const UInt8* p = Slot(id, false)) {
      std::memcpy(parent, p, 4);
      std::memcpy(cost, p + 4, 4);
      return;
    }
    GetNodeSlow(id, parent, cost);
  }
  int SetNode(UInt32 id, UInt32 parent, UInt32 cost) {
    if (UInt8* p = Slot(id, true)) {
      std::memcpy(p, &parent, 4);
      std::memcpy(p + 4, &cost, 4);
      return 1;
    }
    return SetNodeSlow(id, parent, cost);
  }
  bool IsOpen(UInt32 id) { return TestFlag(NodeSlots::kOpen, openDb_, id); }
  bool IsClosed(UInt32 id) { return TestFlag(NodeSlots::kClosed, closedDb_, id); }
  void SetOpen(UInt32 id, bool v) { SetFlag(NodeSlots::kOpen, openDb_, id, v); }
  void SetClosed(UInt32 id, bool v) { SetFlag(NodeSlots::kClosed, closedDb_, id, v); }

  // The open queue with deferred removal of its top: TakeMin reads entry
  // 1 and marks it for removal; the next push replaces it, any other
  // operation first removes it.
  UInt32 QueueSize() const { return queue_.Count() - (pendingPop_ ? 1 : 0); }
  HeapEntry TakeMin();
  void QueuePush(UInt32 value, UInt32 key);
  // Lowers (or raises) the key of a node still in the queue; false when it
  // is not there.
  bool QueueChangeKey(UInt32 value, UInt32 oldKey, UInt32 newKey);
  bool InQueue(UInt32 value, UInt32 key);

  UInt16 sourceCount() const { return sourceCount_; }
  // The listing of the folder's scratch names that this state's scratch
  // databases are named with (for other scratch databases of the same call).
  FolderNames* scratchNames() { return &scratchNames_; }
  // The open source and the index of the map record (tile) whose line
  // features draw the streets of the node's routing record.
  Err StreetTile(UInt32 id, DataSourceDBOpenRef* source, UInt16* tile);

 private:
  RoutingState() = default;
  struct Source {
    DataSourceDBRef ref{};
    DataSourceDBOpenRef open{};
    bool isOpen = false;
    UInt16 base = 0, first = 0, count = 0;
    // The 'CT' section inside its held record, once found.
    const UInt8* ctData = nullptr;
    UInt32 ctSize = 0;
  };
  Err OpenSource(UInt16 s);
  // Routing record r of source s, locked on first use and held until the
  // state goes (map records do not change while a route is made), so that
  // each node read does not lock and unlock it again.
  HeldBytes SourceRecord(UInt16 s, UInt16 r);
  // The source, record index and view of a global record number; null when
  // the number was never given out. A record that cannot be had gives a
  // view that is not ok.
  const RecordEntry* Record(UInt16 global) {
    if (const RecordEntry* e = views_.Find(global)) return e;
    return RecordSlow(global);
  }
  const RecordEntry* RecordSlow(UInt16 global);
  // The 'CT' section of open source s; fewer than 8 bytes when it is
  // missing or short. Found once and then read from its held record, which
  // stays until the state goes, like every routing record.
  platform::ByteReader CtSection(UInt16 s);
  void ReleaseSourceRecords();
  Err MakeScratch();
  void DropScratch();
  // The per-record database of a global record (made on first need) and
  // the record's node count; false when it cannot be had.
  bool PerRecord(UInt16 global, DmOpenRef* db, UInt16* nodes);
  bool PerRecordSlow(UInt16 global, DmOpenRef* db, UInt16* nodes);
  // Appends records to a per-record database until it has `count`, each
  // made at once at the size its entries reach once all are written
  // (zero-filled, as the records read before they are written): the
  // search's writes then store in place instead of growing a record entry
  // by entry. False when a record cannot be made.
  bool EnsureEntryRecords(DmOpenRef per, UInt32 count, UInt32 nodes, UInt32 boundary);
  // Where a node's entry lies: its per-record database, record, offset and
  // bit number. False when the node has no entry (or it cannot be made).
  bool EntryPlace(UInt32 id, DmOpenRef* db, UInt16* record, UInt32* offset, UInt32* bit) {
    if (id != 0 && id == lastPlace_.id) {
      *db = lastPlace_.db;
      *record = lastPlace_.record;
      *offset = lastPlace_.offset;
      *bit = lastPlace_.bit;
      return true;
    }
    // A node (not a boundary point) of a known per-record database whose
    // entry record is known to exist: its place is arithmetic alone.
    const UInt32 global = id >> 16, low = id & 0xFFFF;
    if (global != 0 && global < perRecord_.size() && nodeStore_ && !(low & kBoundaryBit)) {
      const KnownRecord& k = perRecord_[global];
      const UInt32 rec = low / 64;
      if (k.db && low < k.nodes && rec < k.present) {
        lastPlace_ = Place{id, k.db, static_cast<UInt16>(rec), 8 * (low % 64) + (rec == 0 ? 2 : 0), low};
        *db = k.db;
        *record = lastPlace_.record;
        *offset = lastPlace_.offset;
        *bit = low;
        return true;
      }
    }
    return EntryPlaceSlow(id, db, record, offset, bit);
  }
  bool EntryPlaceSlow(UInt32 id, DmOpenRef* db, UInt16* record, UInt32* offset, UInt32* bit);
  // The node's bytes in its entry record, or the byte of its flag, from the
  // table of addresses; null when the full path must answer.
  UInt8* Slot(UInt32 id, bool write) {
    if (slots_.generation() != held_.generation()) return nullptr;
    return slots_.Entry(id >> 16, id & 0xFFFF, write);
  }
  UInt8* FlagSlot(NodeSlots::Flag f, UInt32 id, bool write, UInt32* bit) {
    if (slots_.generation() != held_.generation()) return nullptr;
    return slots_.FlagByte(f, id >> 16, id & 0xFFFF, write, bit);
  }
  // Notes the addresses of the node's entry record and flag records that
  // are held now, for the next calls.
  void NoteSlots(UInt32 id);
  void GetNodeSlow(UInt32 id, UInt32* parent, UInt32* cost);
  int SetNodeSlow(UInt32 id, UInt32 parent, UInt32 cost);
  bool TestFlag(NodeSlots::Flag f, DmOpenRef flags, UInt32 id) {
    UInt32 bit = 0;
    if (const UInt8* p = FlagSlot(f, id, false, &bit)) return (*p >> (7 - bit % 8)) & 1;
    return TestFlagSlow(flags, id);
  }
  void SetFlag(NodeSlots::Flag f, DmOpenRef flags, UInt32 id, bool v) {
    UInt32 bit = 0;
    if (UInt8* p = FlagSlot(f, id, true, &bit)) {
      const UInt8 mask = static_cast<UInt8>(0x80 >> (bit % 8));
      *p = static_cast<UInt8>(v ? (*p | mask) : (*p & ~mask));
      return;
    }
    SetFlagSlow(flags, id, v);
  }
  bool TestFlagSlow(DmOpenRef flags, UInt32 id);
  void SetFlagSlow(DmOpenRef flags, UInt32 id, bool v);
  // The bits of global record g's flag records: one per node and boundary
  // point of its routing record; 0 when it is not known.
  UInt32 FlagBits(UInt32 g) const {
    return g < perRecord_.size() && perRecord_[g].db ? UInt32(perRecord_[g].nodes) + perRecord_[g].boundary : 0;
  }
  void FlushPop();
  UInt32 MatchBoundary(UInt32 id, bool wantHighway);
  bool ParentEdgeClass(UInt32 id, UInt8* classByte);

  UInt16 sourceCount_ = 0;
  Source* sources_ = nullptr;  // MemPtrNew
  UInt16 total_ = 0;           // global numbers given out
  MemHandle map_ = 0;          // UInt16 per global number: its source
  const UInt8* mapData_ = nullptr;  // map_'s bytes, held locked
  std::unordered_map<UInt32, HeldBytes> heldSource_;  // by (source << 16) | record
  // The held record found last: most reads of a run stay in one record.
  // Held records stay until ReleaseSourceRecords, which forgets it.
  struct LastSource {
    UInt32 key = 0;
    HeldBytes bytes;
  };
  LastSource lastSource_;
  RecordViews views_;
  // What RecordSlow answers when its table could not note the record.
  RecordEntry unnoted_;
  // Names the scratch databases: listed again by each MakeScratch, so that
  // it lasts one routing call's leg at most.
  FolderNames scratchNames_ = ScratchFolderNames();
  DmOpenRef openDb_ = nullptr, closedDb_ = nullptr, nodeStore_ = nullptr;
  Heap queue_;
  // The records of openDb_, closedDb_, nodeStore_ and the per-record
  // databases that the search has touched, held locked until DropScratch.
  HeldRecords held_;
  // Addresses of the held bookkeeping records, by global record number.
  NodeSlots slots_;
  bool pendingPop_ = false;
  // The per-record databases looked up so far, by global record number,
  // with their node counts. Their entries in the node store are the
  // authority; this saves reading them for every node. An entry, once made,
  // holds until the scratch databases go (DropScratch clears them).
  struct KnownRecord {
    DmOpenRef db = nullptr;
    UInt16 nodes = 0;
    UInt16 present = 0;  // records of db known to exist
    UInt16 boundary = 0;  // boundary points of the routing record
  };
  std::vector<KnownRecord> perRecord_;
  // EntryPlace's last answer: a search asks for the same node's entry and
  // flags several times in a row. A node's place, once found, holds until
  // the scratch databases go (DropScratch forgets it).
  struct Place {
    UInt32 id = 0;  // 0: none
    DmOpenRef db = nullptr;
    UInt16 record = 0;
    UInt32 offset = 0, bit = 0;
  };
  Place lastPlace_;
};

// Squared distance from p to segment a-b in integer units (the snap's
// halved coordinates); 0x3FFF0001 when a coordinate difference exceeds
// 32767. Products are 64-bit.
UInt32 SegmentDistance(Int32 px, Int32 py, Int32 ax, Int32 ay, Int32 bx, Int32 by);

}  // namespace maplib::route
