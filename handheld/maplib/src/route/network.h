// The road network over the routing records of one or more map databases:
// node numbering across databases, the record that holds a point, a node's
// position and edges, boundary points joined to the adjacent record, and
// snapping a point to the nearest road segment. It also keeps the search's
// per-node bookkeeping (parent, cost, open and closed flags) and its open
// queue, in a working state (search_space.h) that the map's record cache
// keeps from one routing call to the next.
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
#include <memory>
#include <new>
#include <vector>

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"
#include "platform/bytes.h"
#include "route/record_cache.h"
#include "route/routing_record.h"
#include "route/scratch.h"
#include "route/search_edges.h"
#include "route/search_space.h"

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
  // Copies the sources; null when memory runs out.
  static RoutingState* Create(UInt16 sourceCount, const DataSourceDBRef* sources);
  ~RoutingState();
  RoutingState(const RoutingState&) = delete;
  RoutingState& operator=(const RoutingState&) = delete;

  // Between legs: every node unwritten and the queue empty (search_space.h:
  // nothing is cleared); the numbering stays. Always 0.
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
  // none does. `settled`, when given, turns false when a record looked at
  // could not be had (a later look might answer otherwise).
  UInt16 RecordHoldingPoint(UInt32 x, UInt32 y, bool* settled = nullptr);
  // The node's (or boundary point's) position. 0x8500 when there is none.
  Err NodePoint(UInt32 id, geoPoint* out) {
    const Global* e = Record(static_cast<UInt16>(id >> 16));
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
  // Hints that ask the processor for bytes a search reads soon; they read
  // nothing and change nothing, and a node whose record is not noted yet is
  // passed over. The start of a node's edge list, ahead of the node's
  // expansion: a node waits in the open queue between its push
  // (which reads its node table entry for the estimate) and its expansion,
  // and nothing else brings them in.
  void PrefetchEdges(UInt32 id) const {
    const UInt16 g = static_cast<UInt16>(id >> 16);
    const UInt16 low = static_cast<UInt16>(id & 0xFFFF);
    if (g >= globalCount_ || !globals_[g].known || !globals_[g].view.ok() || (low & kBoundaryBit)) return;
    if (const SearchEdges* lists = globals_[g].edges.get()) {
      lists->Prefetch(low);
    } else {
      globals_[g].view.PrefetchEdgeList(low);
    }
  }
  // Up to `capacity` neighbours of a node or boundary point; their number.
  // In search mode a boundary point gives one connector, chosen by the
  // class of the edge from its parent; otherwise one per highway flag (one
  // when both give the same node). A damaged or unknown node gives 0. Each
  // neighbour's node table entry (its position, which a search reads for
  // the neighbour's estimate right after) is prefetched as its edge is
  // read, so that the waits for them overlap.
  int Neighbours(UInt32 id, Neighbour* out, int capacity, bool searchMode);
  // The decoded edge list of a node (search_edges.h), as Neighbours gives
  // it in search mode and without the street references, which the search
  // never reads: its first `capacity` edges from *begin to *end, and what
  // turns their nodes into identifiers (added to each). False when the node
  // has no decoded list (a boundary point, a record without lists): then
  // Neighbours answers.
  bool DecodedEdges(UInt32 id, int capacity, const SearchEdge** begin, const SearchEdge** end, UInt32* base) const {
    const UInt16 g = static_cast<UInt16>(id >> 16);
    const UInt32 low = id & 0xFFFF;
    if (low & kBoundaryBit || g >= globalCount_ || !globals_[g].edges) return false;
    const Global& e = globals_[g];
    const SearchEdges& lists = *e.edges;
    *base = e.base;
    if (low >= lists.nodes()) {
      *begin = *end = nullptr;  // names no node: no edges
      return true;
    }
    *begin = lists.begin(low);
    *end = lists.end(low);
    if (*end - *begin > capacity) *end = *begin + capacity;
    return true;
  }
  // Neighbours(id, out, capacity, true), from the decoded lists when the
  // node has them (street references left 0).
  int SearchNeighbours(UInt32 id, Neighbour* out, int capacity) {
    const SearchEdge *p = nullptr, *end = nullptr;
    UInt32 base = 0;
    if (!DecodedEdges(id, capacity, &p, &end, &base)) return Neighbours(id, out, capacity, true);
    int n = 0;
    for (; p != end; ++p) out[n++] = Neighbour{p->node + base, 0, p->classByte(), p->length()};
    return n;
  }
  // One routing record's nodes as the search reads them while it expands a
  // node of the record and walks after an improvement there: most of the
  // nodes it meets are the record's own. Node `first + i`, for i below
  // `nodes`, has its cell at cells[i] (what Look gives), its position at
  // entry i of the node table (what NodePoint gives) and its decoded edges in
  // `edges` (what DecodedEdges gives, with `base`), read without the
  // look-ups and checks that the calls make for any identifier. `nodes` is
  // 0, so that every node takes the calls, when the record has no cells,
  // view or decoded lists, and never passes the node count the cells, the
  // view and the lists share, nor the boundary bit (an index from it names
  // a boundary point to NodePoint). Good while the record's cells stay laid
  // out, that is for the rest of the search.
  struct NearRecord {
    UInt32 first = 0;
    UInt32 nodes = 0;
    SearchSpace::Cell* cells = nullptr;
    const UInt8* table = nullptr;
    const SearchEdges* edges = nullptr;
    UInt32 base = 0;
    // The index of a node of the record, or a number not below `nodes`.
    UInt32 Index(UInt32 id) const { return id - first; }
    geoPoint Point(UInt32 i) const {
      const UInt8* p = table + kNodeEntry * i;
      return geoPoint{platform::GetBE32(p), platform::GetBE32(p + 4)};
    }
    // Node i's edges, the first `capacity` of them.
    void Edges(UInt32 i, int capacity, const SearchEdge** begin, const SearchEdge** end) const {
      *begin = edges->begin(i);
      *end = edges->end(i);
      if (*end - *begin > capacity) *end = *begin + capacity;
    }
  };
  NearRecord Near(UInt32 id) const {
    NearRecord r;
    const UInt32 g = id >> 16;
    if (!nearReads_ || g >= globalCount_) return r;
    const Global& e = globals_[g];
    if (!e.known || !e.view.ok() || !e.edges) return r;
    UInt32 cellNodes = 0;
    SearchSpace::Cell* cells = space_->NodeCells(g, &cellNodes);
    if (!cells) return r;
    UInt32 n = e.view.nodes();
    if (e.edges->nodes() < n) n = e.edges->nodes();
    if (cellNodes < n) n = cellNodes;
    if (kBoundaryBit < n) n = kBoundaryBit;
    r.first = g << 16;
    r.nodes = n;
    r.cells = cells;
    r.table = e.view.data() + kNodeTable;
    r.edges = e.edges.get();
    r.base = e.base;
    return r;
  }
  // Near(id), noted per record the first time it gives nodes: a record's
  // cells, once laid out, stay so for the state's life (a working state is
  // taken from the cache only before the first record is laid out), and
  // its view and lists stay noted, so a noted answer holds until the state
  // goes.
  NearRecord NearNoted(UInt32 id) {
    const UInt32 g = id >> 16;
    if (g < nears_.size() && nears_[g].nodes != 0) return nears_[g];
    const NearRecord r = Near(id);
    if (r.nodes != 0) {
      try {
        if (g >= nears_.size()) nears_.resize(std::size_t{g} + 1);
        nears_[g] = r;
      } catch (const std::bad_alloc&) {
        // Asked again next time.
      }
    }
    return r;
  }
  // The number of entries of a node's whole edge list (entries of 0xFFFF
  // included); for a boundary point the number of its connectors.
  int EdgeCount(UInt32 id);
  // The two identifiers (first: the neighbour end, second: the node end of
  // the nearest segment) and the one-way flag. 0x8503 when no routing
  // record holds the point.
  Err Snap(UInt32 x, UInt32 y, UInt32* first, UInt32* second, UInt8* oneWay);

  // Per-node bookkeeping (zeros for a node never written). A node has a
  // cell when its routing record is one of the state's and can be read (for
  // a node, when its index is below the record's node count); writes to a
  // node without one are dropped (SetNode gives 0).
  void GetNode(UInt32 id, UInt32* parent, UInt32* cost) const {
    const SearchSpace::Cell* c = space_->Find(id);
    if (c && space_->Current(*c)) {
      *parent = c->parent;
      *cost = c->cost;
    } else {
      *parent = *cost = 0;
    }
  }
  int SetNode(UInt32 id, UInt32 parent, UInt32 cost) {
    SearchSpace::Cell* c = Cell(id);
    if (!c) return 0;
    c->parent = parent;
    c->cost = cost;
    return 1;
  }
  bool IsOpen(UInt32 id) const { return Marked(id, SearchSpace::kOpen); }
  bool IsClosed(UInt32 id) const { return Marked(id, SearchSpace::kClosed); }
  void SetOpen(UInt32 id, bool v) { Mark(id, SearchSpace::kOpen, v); }
  void SetClosed(UInt32 id, bool v) { Mark(id, SearchSpace::kClosed, v); }

  // The open queue with deferred removal of its top: TakeMin reads entry
  // 1 and marks it for removal; the next push replaces it, any other
  // operation first removes it.
  UInt32 QueueSize() const { return space_->Count() - (pendingPop_ ? 1 : 0); }
  HeapEntry TakeMin() {
    FlushPop();
    const HeapEntry top = space_->Top();
    if (space_->Count()) pendingPop_ = true;
    return top;
  }
  void QueuePush(UInt32 value, UInt32 key);
  // Lowers (or raises) the key of a node still in the queue; false when it
  // is not there.
  bool QueueChangeKey(UInt32 value, UInt32 oldKey, UInt32 newKey);
  bool InQueue(UInt32 value, UInt32 key);

  // The search's own reads and writes of a node's cell, one look-up for
  // several of the calls above, as they would read and write it:
  // The cell as it stands (null: the node has none); what GetNode and the
  // marks read is in it only when Fresh.
  SearchSpace::Cell* Look(UInt32 id) { return space_->FindToUpdate(id); }
  bool Fresh(const SearchSpace::Cell* c) const { return c && space_->Current(*c); }
  // SetClosed(id, true) then SetOpen(id, false); the node's cell or null.
  SearchSpace::Cell* Close(UInt32 id) {
    SearchSpace::Cell* c = Cell(id);
    if (c) c->mark = (c->mark | SearchSpace::kClosed) & ~SearchSpace::kOpen;
    return c;
  }
  // SetNode(id, parent, cost) then SetOpen(id, true); the cell or null.
  // `seen`: what Look gave for the node just before, if anything.
  SearchSpace::Cell* Open(UInt32 id, UInt32 parent, UInt32 cost, SearchSpace::Cell* seen = nullptr) {
    SearchSpace::Cell* c = seen ? space_->Refresh(seen) : Cell(id);
    if (c) {
      c->parent = parent;
      c->cost = cost;
      c->mark |= SearchSpace::kOpen;
    }
    return c;
  }
  // QueuePush of a node whose cell was just looked up.
  void QueuePush(UInt32 value, UInt32 key, SearchSpace::Cell* cell) {
    spaceTouched_ = true;
    if (pendingPop_) {
      pendingPop_ = false;
      space_->ReplaceTop(value, key, cell);
      return;
    }
    space_->Push(value, key, cell);
  }

  // The key a node is queued with, read from its noted place (after the
  // pending removal of the top): false when the queue's places are off or
  // the node is not queued.
  bool QueuedKey(UInt32 value, UInt32* key) {
    FlushPop();
    return space_->KeyByPlace(value, key);
  }
  // Whether no value has been queued twice since the search began.
  bool QueueFindsByPlace() const { return space_->PlacesOn(); }
  // Where the queue holds a node (0: not queued), from its noted place after
  // the pending removal of the top; false when the places are off.
  bool QueuedPlace(UInt32 value, UInt32* at) {
    FlushPop();
    if (!space_->PlacesOn()) return false;
    *at = space_->PlaceOf(value);
    return true;
  }
  // The queue entry at a place QueuedPlace gave, and a new key for it (a
  // lower one climbs, a higher one sinks).
  HeapEntry QueueAt(UInt32 at) const { return space_->Read(at); }
  void QueueChangeKeyAt(UInt32 at, UInt32 key) { space_->ChangeKey(at, key); }

  UInt16 sourceCount() const { return sourceCount_; }
  // The listing of the folder's scratch names that the call's scratch
  // databases are named with.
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
    // The map's routing records (record_cache.h), while the source is open.
    std::shared_ptr<RoutingRecordCache> cache;
    // The cache the source was opened with: while it is not dropped the map
    // is as it was when the state began reading it, and what the state
    // works out from its records may be noted there.
    std::shared_ptr<RoutingRecordCache> opened;
    // The records this state has read, by index: each locked on first use
    // and let go when the state goes.
    std::vector<RoutingRecordCache::Record> used;
    // The 'CT' section inside its record, once found.
    const UInt8* ctData = nullptr;
    UInt32 ctSize = 0;
  };
  // What the state knows of a global record number: its source, record
  // index and view, once looked up.
  struct Global {
    bool known = false;
    UInt16 source = 0, record = 0;
    RoutingRecordView view;
    // The record's decoded edge lists (only for a known record), and what
    // turns their targets into this state's identifiers: the source's
    // first global number, shifted.
    std::shared_ptr<const SearchEdges> edges;
    UInt32 base = 0;
  };
  Err OpenSource(UInt16 s);
  // Record r of open source s, locked for the state's life on first use
  // (map records do not change while a route is made); without a handle
  // when it cannot be had.
  const RoutingRecordCache::Record& SourceRecord(UInt16 s, UInt16 r);
  // The source, record index and view of a global record number; null when
  // the number was never given out. A record that cannot be had gives a
  // view that is not ok, and is asked for again next time.
  const Global* Record(UInt16 global) {
    if (global < globalCount_ && globals_[global].known) return &globals_[global];
    return RecordSlow(global);
  }
  const Global* RecordSlow(UInt16 global);
  Global unnoted_;  // what RecordSlow answers for a record it could not note
  // The 'CT' section of open source s; fewer than 8 bytes when it is
  // missing or short.
  platform::ByteReader CtSection(UInt16 s);
  // Before the first record is laid out in the working state: a state's
  // own working state, untouched so far, gives way to the one the first
  // open source's cache kept from an earlier call.
  void TakeKeptSpace();
  // The node's cell made current for writing, its record laid out in the
  // working state on first need; null when it has none.
  SearchSpace::Cell* Cell(UInt32 id) {
    if (SearchSpace::Cell* c = space_->Write(id)) return c;
    return CellSlow(id);
  }
  SearchSpace::Cell* CellSlow(UInt32 id);
  bool Marked(UInt32 id, UInt32 flag) const {
    const SearchSpace::Cell* c = space_->Find(id);
    return c && space_->Current(*c) && (c->mark & flag);
  }
  void Mark(UInt32 id, UInt32 flag, bool v) {
    if (SearchSpace::Cell* c = Cell(id)) c->mark = v ? (c->mark | flag) : (c->mark & ~flag);
  }
  void FlushPop() {
    if (pendingPop_) {
      pendingPop_ = false;
      space_->Pop();
    }
  }
  UInt32 MatchBoundary(UInt32 id, bool wantHighway);
  bool ParentEdgeClass(UInt32 id, UInt8* classByte);

  UInt16 sourceCount_ = 0;
  std::vector<Source> sources_;
  UInt16 total_ = 0;                  // global numbers given out
  std::vector<UInt16> sourceOfGlobal_;  // by global number - 1
  std::vector<Global> globals_;       // by global number
  std::size_t globalCount_ = 0;       // globals_.size(), beside it for the hot look-ups
  // Names the call's scratch databases (the node list).
  FolderNames scratchNames_ = ScratchFolderNames();
  // The working state (never null): the state's own, or one a cache kept;
  // given to the first open source's cache when the state goes.
  std::unique_ptr<SearchSpace> space_;
  bool spaceTouched_ = false;  // a record laid out or a value queued
  bool nearReads_ = true;      // Near gives records (for_tests::UseNearReads)
  std::vector<NearRecord> nears_;  // NearNoted's answers, by global number
  bool pendingPop_ = false;
};

namespace for_tests {
// Off, searches read every edge list from the record's bytes, as they did
// before the lists were kept decoded.
void UseDecodedEdges(bool on);
// Off, routing states made after it read every node through the calls that
// take any identifier (RoutingState::Near gives no record).
void UseNearReads(bool on);
}  // namespace for_tests

// Squared distance from p to segment a-b in integer units (the snap's
// halved coordinates); 0x3FFF0001 when a coordinate difference exceeds
// 32767. Products are 64-bit.
UInt32 SegmentDistance(Int32 px, Int32 py, Int32 ax, Int32 ay, Int32 bx, Int32 by);

}  // namespace maplib::route
