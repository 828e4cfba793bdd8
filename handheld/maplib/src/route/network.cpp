// Road network reading over routing records, and the per-node bookkeeping.
#include "route/network.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>

#include "map/mem.h"
#include "mapdb/mapdb.h"
#include "platform/bytes.h"
#include "str/binsearch.h"

namespace maplib::route {

namespace {

// The size of Snap's neighbour list, and so the most neighbours it measures for one node.
constexpr int kSnapCapacity = 10;

// Read each time RecordSlow notes a record, so a change leaves the records a running state has
// already noted as they were.
std::atomic<bool> g_useDecodedEdges{true};
// Copied into a state by Create, so a change reaches only states made later.
std::atomic<bool> g_useNearReads{true};

// The foot of a long segment needs products wider than 64 bits.
__extension__ using Int128 = __int128;

// One 8-byte entry of a node's edge list, with a 24-bit length. A target below 0x8000 is a node of
// the same record; from 0x8000 up it is one of the record's boundary points or, past those, a link
// into another record. Neighbours skips the target 0xFFFF.
struct Edge {
  UInt16 target;
  UInt16 street;
  UInt8 classByte;
  UInt32 length;
};

// Edge k of an edge list whose whole extent EdgeList has checked: its
// eight big-endian bytes read as one number.
Edge EdgeAt(const platform::ByteReader& list, UInt32 k) {
  // Two bytes, the flags and the count, come before the edges, so edge 2 starts at byte 18. The
  // bytes 00 05 00 0C 01 00 01 2C read as target 5, street 12, class 1, length 300.
  const UInt8* p = list.data() + 2 + 8 * k;
  const std::uint64_t v = (std::uint64_t{platform::GetBE32(p)} << 32) | platform::GetBE32(p + 4);
  return Edge{static_cast<UInt16>(v >> 48), static_cast<UInt16>(v >> 32), static_cast<UInt8>(v >> 24),
              static_cast<UInt32>(v & 0xFFFFFF)};
}

// The bounds-checked counterpart of EdgeAt, which also moves the reader on; its false at the end
// of the list is what stops the loop in ParentEdgeClass.
bool ReadEdge(platform::ByteReader& r, Edge* e) {
  UInt8 hi = 0, mid = 0, lo = 0;
  if (!r.GetBE16(e->target) || !r.GetBE16(e->street) || !r.GetU8(e->classByte) || !r.GetU8(hi) ||
      !r.GetU8(mid) || !r.GetU8(lo))
    return false;
  e->length = (UInt32(hi) << 16) | (UInt32(mid) << 8) | lo;
  return true;
}

// Orders by x, then by y, both unsigned; MatchBoundary's binary search needs the node table sorted
// this way. It compares instead of subtracting because a 32-bit difference would not fit the Int16
// result.
Int16 CompareNodePoint(const void* key, const void* element, void*) {
  const auto* k = static_cast<const geoPoint*>(key);
  const auto* p = static_cast<const UInt8*>(element);
  const UInt32 x = platform::GetBE32(p);
  const UInt32 y = platform::GetBE32(p + 4);
  if (k->x != x) return k->x > x ? 1 : -1;
  if (k->y != y) return k->y > y ? 1 : -1;
  return 0;
}

}  // namespace

// ------------------------------------------------------------ lifecycle --

RoutingState* RoutingState::Create(UInt16 sourceCount, const DataSourceDBRef* sources) {
  auto* s = new (std::nothrow) RoutingState();
  if (!s) return nullptr;
  try {
    // A null list counts as no sources. The sources are only recorded here; OpenSource opens each
    // one when it is first needed.
    s->sourceCount_ = sources ? sourceCount : 0;
    s->sources_.resize(s->sourceCount_);
    for (UInt16 i = 0; i < s->sourceCount_; ++i) s->sources_[i].ref = sources[i];
    s->space_ = std::make_unique<SearchSpace>();
    s->nearReads_ = g_useNearReads.load(std::memory_order_relaxed);
  } catch (const std::bad_alloc&) {
    delete s;
    return nullptr;
  }
  return s;
}

RoutingState::~RoutingState() {
  // The order matters: record locks are given back while their maps are still open, then the
  // search space is handed over, and the cache references go before the maps close.
  for (Source& src : sources_) {
    for (const RoutingRecordCache::Record& r : src.used)
      if (r.handle) MemHandleUnlock(r.handle);
  }
  // The working state waits in the first open map's cache for the next call.
  for (Source& src : sources_) {
    if (!src.isOpen) continue;
    if (space_ && (!src.cache || src.cache->dropped())) src.cache = RoutingRecordCache::Of(src.open);
    if (space_ && src.cache) src.cache->KeepSearchSpace(std::move(space_));
    // Only the first open source is tried, which is also where TakeKeptSpace looks. Without a
    // cache there, the space is freed with the state.
    break;
  }
  for (Source& src : sources_) {
    src.cache.reset();
    src.opened.reset();
    if (src.isOpen) DStorageMgrClose(src.open);
  }
}

// Locks a record once, at its first use, and keeps that lock until the destructor, so addresses
// inside the record hold for the state's whole life. The reference itself points into src.used,
// which a later call may grow, so callers copy what must last. An entry with a null handle stands
// for every failure.
const RoutingRecordCache::Record& RoutingState::SourceRecord(UInt16 s, UInt16 r) {
  static const RoutingRecordCache::Record kNone{};
  if (s >= sourceCount_ || !sources_[s].isOpen) return kNone;
  Source& src = sources_[s];
  if (r < src.used.size() && src.used[r].handle) return src.used[r];
  if (!src.cache || src.cache->dropped()) src.cache = RoutingRecordCache::Of(src.open);
  if (!src.cache) return kNone;
  const RoutingRecordCache::Record& rec = src.cache->At(src.open, r);
  if (!rec.handle) return kNone;
  try {
    // Room is made before the lock is taken, so a failed growth leaves nothing to unlock.
    if (r >= src.used.size()) src.used.resize(std::size_t(r) + 1);
  } catch (const std::bad_alloc&) {
    return kNone;
  }
  if (!MemHandleLock(rec.handle)) return kNone;
  src.used[r] = rec;
  return src.used[r];
}

// Turns a global number into its source, record and view, and notes the result in globals_. Null
// comes back only when Locate fails; a record that cannot be read or noted is given in unnoted_,
// which the next such call overwrites. Growing globals_ moves its entries, so a returned pointer
// must not be used after another record is asked for.
const RoutingState::Global* RoutingState::RecordSlow(UInt16 global) {
  UInt16 s = 0, r = 0;
  if (Locate(global, &s, &r) != errNone) return nullptr;
  const RoutingRecordCache::Record& rec = SourceRecord(s, r);
  if (rec.handle) {
    try {
      if (global >= globals_.size()) {
        globals_.resize(std::size_t(global) + 1);
        globalCount_ = globals_.size();
      }
      globals_[global] = Global{true, s, r, rec.view, nullptr, 0};
      Global& e = globals_[global];
      const Source& src = sources_[s];
      if (g_useDecodedEdges.load(std::memory_order_relaxed) && src.cache && rec.view.ok()) {
        e.edges = src.cache->EdgesOf(r, rec.view, src.first, src.count);
        // The source's first global number, placed in the high half as in a node identifier: base
        // 5 gives 0x00050000.
        e.base = UInt32(src.base) << 16;
      }
      return &e;
    } catch (const std::bad_alloc&) {
      // Not noted: asked for again next time.
    }
  }
  unnoted_ = Global{false, s, r, rec.view, nullptr, 0};
  return &unnoted_;
}

Err RoutingState::Reset() {
  space_->Begin();
  pendingPop_ = false;
  return errNone;
}

// ------------------------------------------------------------ numbering --

Err RoutingState::OpenSource(UInt16 s) {
  if (s >= sourceCount_) return mapErrBadData;
  if (sources_[s].isOpen) return errNone;
  // Sources stay open for the whole call; their records are read once and
  // kept while the map is open (record_cache.h).
  if (Err err = DStorageMgrOpen(sources_[s].ref, &sources_[s].open)) return err;
  sources_[s].isOpen = true;
  sources_[s].cache = RoutingRecordCache::Of(sources_[s].open);
  // This reference stays with the cache found at opening, while src.cache may be replaced once
  // dropped; MatchBoundary takes its notes from this one.
  sources_[s].opened = sources_[s].cache;
  return errNone;
}

// The source must be open. The section's record is locked through SourceRecord, which is why the
// address kept in ctData stays good for later calls. The reader is empty when the section is
// missing, runs past its record or is shorter than its 8-byte header.
platform::ByteReader RoutingState::CtSection(UInt16 s) {
  Source& src = sources_[s];
  if (src.ctData) return platform::ByteReader(src.ctData, src.ctSize);
  if (!src.cache || src.cache->dropped()) src.cache = RoutingRecordCache::Of(src.open);
  UInt16 record = 0xFFFF, offset = 0, length = 0;
  if (!src.cache || !src.cache->CtLocation(src.open, &record, &offset, &length)) return {};
  const HeldBytes held = SourceRecord(s, record).bytes;
  if (!held.data || UInt32(offset) + length > held.size || length < 8) return {};
  src.ctData = held.data + offset;
  src.ctSize = length;
  return platform::ByteReader(src.ctData, src.ctSize);
}

// Gives the source's routing records consecutive global numbers, starting at 1 and following the
// order in which sources are first numbered. With 7 numbers given out and a section naming records
// 20 to 24, base becomes 8, count 5 and the total 12. A base of 0 means not numbered yet.
Err RoutingState::NumberSource(UInt16 s) {
  if (s >= sourceCount_) return mapErrBadData;
  Source& src = sources_[s];
  if (src.base) return errNone;
  if (Err err = OpenSource(s)) return err;
  const platform::ByteReader ct = CtSection(s);
  if (ct.size() < 8 || platform::GetBE16(ct.data()) != 100) return mapErrBadData;
  const UInt16 first = platform::GetBE16(ct.data() + 2);
  const UInt16 last = platform::GetBE16(ct.data() + 4);
  if (last < first) return mapErrBadData;
  const UInt32 count = UInt32(last) - first + 1;
  // A global number must fit the 16-bit high half of a node identifier.
  if (UInt32(total_) + count > 0xFFFF) return mapErrBadData;
  const UInt32 newTotal = total_ + count;
  try {
    // Grown before any field is set, so a failure leaves the source unnumbered and the total as it
    // was.
    sourceOfGlobal_.resize(newTotal, s);
  } catch (const std::bad_alloc&) {
    return memErrNotEnoughSpace;
  }
  src.base = static_cast<UInt16>(total_ + 1);
  src.first = first;
  src.count = static_cast<UInt16>(count);
  total_ = static_cast<UInt16>(newTotal);
  return errNone;
}

// With base 8 and first record 20, record 22 and index 3 give 0x000A0003. Since global numbers
// start at 1, 0 is free to mean no node.
UInt32 RoutingState::GlobalId(UInt16 s, UInt16 record, UInt16 index) const {
  if (s >= sourceCount_) return 0;
  const Source& src = sources_[s];
  if (!src.base || record < src.first || UInt32(record) >= UInt32(src.first) + src.count) return 0;
  return (UInt32(src.base + (record - src.first)) << 16) | index;
}

// Undoes GlobalId's numbering: with base 8 and first record 20, global 10 is record 10 - 8 + 20 =
// 22.
Err RoutingState::Locate(UInt16 global, UInt16* source, UInt16* record) const {
  if (global < 1 || global > total_) return mapErrBadData;
  const UInt16 s = sourceOfGlobal_[global - 1];
  if (s >= sourceCount_) return mapErrBadData;
  *source = s;
  *record = static_cast<UInt16>(global - sources_[s].base + sources_[s].first);
  return errNone;
}

// Gives the global number of the record whose area holds the point, or 0. The first source with a
// box of level above 10 around the point decides: its range of records is tried in order, and
// later sources are not asked even when none of those records holds the point.
UInt16 RoutingState::RecordHoldingPoint(UInt32 x, UInt32 y, bool* settled) {
  for (UInt16 s = 0; s < sourceCount_; ++s) {
    if (OpenSource(s) != errNone) continue;
    UInt16 first = 0, last = 0;
    bool picked = false;
    {
      const platform::ByteReader ct = CtSection(s);
      if (ct.size() < 8 || platform::GetBE16(ct.data()) != 100) continue;
      const UInt32 d = platform::GetBE16(ct.data() + 6);
      for (UInt32 e = 0; e < d; ++e) {
        // After the 8-byte header come entries of 22 bytes: four 32-bit bounds, the level, and the
        // first and last record. Entry 1 starts at byte 30.
        const UInt32 at = 8 + 22 * e;
        if (at + 22 > ct.size()) break;
        const UInt8* p = ct.data() + at;
        const UInt32 xmin = platform::GetBE32(p), ymin = platform::GetBE32(p + 4);
        const UInt32 xmax = platform::GetBE32(p + 8), ymax = platform::GetBE32(p + 12);
        const UInt16 level = platform::GetBE16(p + 16);
        if (level > 10 && xmin <= x && x <= xmax && ymin <= y && y <= ymax) {
          first = platform::GetBE16(p + 18);
          last = platform::GetBE16(p + 20);
          picked = true;
          break;
        }
      }
    }
    if (!picked) continue;
    if (NumberSource(s) != errNone) return 0;
    for (UInt32 r = first; r <= last; ++r) {
      const UInt32 id = GlobalId(s, static_cast<UInt16>(r), 0);
      const Global* e = id ? Record(static_cast<UInt16>(id >> 16)) : nullptr;
      // Keeps MatchBoundary from noting the result for later searches, since a record that could
      // not be noted may be the one that holds the point.
      if (settled && !(e && e->known)) *settled = false;
      const RoutingRecordView view = e ? e->view : SourceRecord(s, static_cast<UInt16>(r)).view;
      if (view.ok() && view.Holds(x, y)) return static_cast<UInt16>(id >> 16);
    }
    return 0;
  }
  return 0;
}

// ----------------------------------------------------------- nodes, edges --

int RoutingState::EdgeCount(UInt32 id) {
  const Global* e = Record(static_cast<UInt16>(id >> 16));
  if (!e) return 0;
  const UInt16 low = static_cast<UInt16>(id & 0xFFFF);
  if (low & kBoundaryBit) {
    Neighbour n[2];
    return Neighbours(id, n, 2, false);
  }
  const RoutingRecordView& view = e->view;
  platform::ByteReader list;
  if (!view.ok() || !view.EdgeList(low, &list)) return 0;
  return list.data()[1];
}

// Gives the class of the edge by which the search reached a boundary point, taken from the first
// entry in its parent's list that names it. The answer follows the parent now held in the search
// space. It is false when the parent is missing, is itself a boundary point or lies in another
// record.
bool RoutingState::ParentEdgeClass(UInt32 id, UInt8* classByte) {
  UInt32 parent = 0, cost = 0;
  GetNode(id, &parent, &cost);
  if (!parent || (parent >> 16) != (id >> 16) || (parent & kBoundaryBit)) return false;
  const Global* entry = Record(static_cast<UInt16>(id >> 16));
  if (!entry) return false;
  const RoutingRecordView& view = entry->view;
  platform::ByteReader list;
  if (!view.ok() || !view.EdgeList(static_cast<UInt16>(parent & 0xFFFF), &list)) return false;
  list.Skip(2);
  Edge e{};
  while (ReadEdge(list, &e)) {
    if (e.target != 0xFFFF && e.target >= kBoundaryBit && (e.target & 0x7FFF) == (id & 0x7FFF)) {
      *classByte = e.classByte;
      return true;
    }
  }
  return false;
}

// Finds the node that stands at a boundary point's position, trying this search's kept matches,
// then the notes kept with the map, then a search by position. Where two nodes share the position,
// wantHighway picks between them, but a match already kept is given whatever the wish. 0 means no
// match.
UInt32 RoutingState::MatchBoundary(UInt32 id, bool wantHighway) {
  if (!Cell(id)) return 0;
  if (const UInt32 kept = space_->FindMatch(id)) return kept;  // the first match found is kept
  // A match of the first source's map alone may have been noted with its
  // records by an earlier search (boundary_matches.h).
  BoundaryMatches* notes = nullptr;
  UInt16 ownRecord = 0, ownBoundary = 0;
  const auto j = static_cast<UInt16>(id & 0x7FFF);
  const Global* own = Record(static_cast<UInt16>(id >> 16));
  RoutingRecordCache* const first = sources_.empty() ? nullptr : sources_[0].opened.get();
  // The notes name records of source 0 by their own numbers, so they serve only boundary points of
  // that source, and only while its cache has not been dropped.
  if (own && own->known && own->source == 0 && first && !first->dropped()) {
    notes = &first->boundaryMatches();
    // Copied out because RecordHoldingPoint, further down, may grow globals_ and move the entry
    // that own points at.
    ownRecord = own->record;
    ownBoundary = own->view.boundary();
    UInt16 rec = 0, node = 0;
    if (notes->Find(ownRecord, j, wantHighway, &rec, &node)) {
      const UInt32 match = GlobalId(0, rec, node);
      if (match) space_->NoteMatch(id, match);
      return match;
    }
  }
  geoPoint p{};
  if (NodePoint(id, &p) != errNone) return 0;
  bool settled = true;
  const UInt16 g = RecordHoldingPoint(p.x, p.y, &settled);
  const Global* entry = g ? Record(g) : nullptr;
  if (!entry) return 0;
  const UInt16 s = entry->source, r = entry->record;
  const bool entryKnown = entry->known;
  const RoutingRecordView view = entry->view;
  if (!view.ok() || view.nodes() == 0) return 0;
  // The node table lies inside the record (checked by the view).
  Int32 pos = 0;
  // The search takes its count as an Int16, hence the cap at 0x7FFF.
  const bool found = SysBinarySearch(view.data() + kNodeTable, static_cast<Int16>(view.nodes() > 0x7FFF ? 0x7FFF : view.nodes()),
                                     kNodeEntry, CompareNodePoint, &p, nullptr, &pos);
  if (!found) return 0;
  auto highway = [&](Int32 i) {
    platform::ByteReader list;
    return view.EdgeList(static_cast<UInt16>(i), &list) && (list.data()[0] & 0x02) != 0;
  };
  auto samePoint = [&](Int32 i) {
    const geoPoint q = view.Node(static_cast<UInt16>(i));
    return q.x == p.x && q.y == p.y;
  };
  Int32 chosen = pos;
  // Nodes at one position are neighbours in the sorted table, and the search may land on either.
  // With node 4 flagged as highway and node 5 not, landing on 5 while wanting a highway gives 4.
  // When neither fits the wish, the node found stays.
  if (highway(pos) != wantHighway) {
    if (pos > 0 && samePoint(pos - 1)) {
      if (highway(pos - 1) == wantHighway) chosen = pos - 1;
    } else if (pos + 1 < view.nodes() && samePoint(pos + 1) && highway(pos + 1) == wantHighway) {
      chosen = pos + 1;
    }
  }
  const UInt32 match = GlobalId(s, r, static_cast<UInt16>(chosen));
  if (match) space_->NoteMatch(id, match);
  // A note outlives this search, so it is made only when both ends lie in source 0 and every
  // record tried could be noted.
  if (match && notes && settled && s == 0 && entryKnown)
    notes->Note(ownRecord, j, ownBoundary, wantHighway, r, static_cast<UInt16>(chosen));
  return match;
}

// Fills at most `capacity` entries and returns how many. In search mode a boundary point leads to
// a single match, chosen by the class of the edge that reached it; otherwise both wishes are asked
// for. A node's entries come from its edge list, less those whose target cannot be resolved.
int RoutingState::Neighbours(UInt32 id, Neighbour* out, int capacity, bool searchMode) {
  if (!out || capacity <= 0) return 0;
  const Global* entry = Record(static_cast<UInt16>(id >> 16));
  if (!entry) return 0;
  const UInt16 low = static_cast<UInt16>(id & 0xFFFF);
  if (low & kBoundaryBit) {
    if (searchMode) {
      UInt8 cls = 0;
      // Only the low four bits of the class count here: 0x25 gives 5 and asks for the highway
      // node.
      const bool highway = ParentEdgeClass(id, &cls) && ((cls & 0x0F) == 1 || (cls & 0x0F) == 5);
      const UInt32 m = MatchBoundary(id, highway);
      if (!m) return 0;
      out[0] = Neighbour{m, 0, kConnectorClass, 0};
      return 1;
    }
    int n = 0;
    const UInt32 a = MatchBoundary(id, true);
    const UInt32 b = MatchBoundary(id, false);
    if (a) out[n++] = Neighbour{a, 0, kConnectorClass, 0};
    // Both wishes often name the same node, for instance when the match was already kept, and it
    // must not be listed twice.
    if (b && b != a && n < capacity) out[n++] = Neighbour{b, 0, kConnectorClass, 0};
    return n;
  }
  const RoutingRecordView& view = entry->view;
  const UInt16 s = entry->source;
  platform::ByteReader list;
  if (!view.ok() || !view.EdgeList(low, &list)) return 0;
  const UInt32 global = id >> 16;
  const UInt32 count = list.data()[1];
  int n = 0;
  for (UInt32 i = 0; n < capacity && i < count; ++i) {
    const Edge e = EdgeAt(list, i);
    if (e.target == 0xFFFF) continue;
    UInt32 target = 0;
    if (e.target < kBoundaryBit) {
      if (e.target >= view.nodes()) continue;  // damaged: names no node
      target = (global << 16) | e.target;
      view.PrefetchNodeEntry(e.target);
      space_->PrefetchNode(global, e.target);
    } else {
      // Indices past the record's own boundary points number its links: with 4 boundary points,
      // target 0x8006 is link 2, which names a record and node of the same source.
      const UInt32 k = e.target & 0x7FFF;
      if (k < view.boundary()) {
        target = (global << 16) | kBoundaryBit | k;
      } else {
        UInt16 rec = 0, node = 0;
        if (!view.Link(k - view.boundary(), &rec, &node) || (node & kBoundaryBit)) continue;
        target = GlobalId(s, rec, node);  // 0 for a record outside the source's routing records
        if (!target) continue;
      }
    }
    out[n++] = Neighbour{target, e.street, e.classByte, e.length};
  }
  return n;
}

// The source is open by now, since NumberSource opens it before giving out the global numbers that
// lead here.
Err RoutingState::StreetTile(UInt32 id, DataSourceDBOpenRef* source, UInt16* tile) {
  const Global* e = Record(static_cast<UInt16>(id >> 16));
  if (!e) return mapErrBadData;
  if (!e->view.ok()) return mapErrBadData;
  *source = sources_[e->source].open;
  *tile = e->view.tileRecord();
  return errNone;
}

// --------------------------------------------------------------- snapping --

UInt32 SegmentDistance(Int32 px, Int32 py, Int32 ax, Int32 ay, Int32 bx, Int32 by) {
  // Gives the squared distance from p to the nearest point of segment a-b. The value t is p's
  // projection on the segment, scaled by the squared length. For p (3,4), a (0,0) and b (10,0), t
  // is 30 and len2 100, so the foot is (3,0) and the result 16.
  const std::int64_t vx = std::int64_t(bx) - ax, vy = std::int64_t(by) - ay;
  const std::int64_t t = (std::int64_t(px) - ax) * vx + (std::int64_t(py) - ay) * vy;
  const std::int64_t len2 = vx * vx + vy * vy;
  std::int64_t cx = 0, cy = 0;
  // A segment of no length has t 0 and is settled here, so the divisions below never meet a len2
  // of 0.
  if (t <= 0) {
    cx = ax;
    cy = ay;
  } else if (len2 <= t) {
    cx = bx;
    cy = by;
  } else {
    // len2 and t fit in 63 bits for 31-bit coordinates; the quotient of
    // each product stays within the segment.
    cx = ax + static_cast<std::int64_t>((static_cast<Int128>(vx) * t) / len2);
    cy = ay + static_cast<std::int64_t>((static_cast<Int128>(vy) * t) / len2);
  }
  const std::int64_t dx = px - cx, dy = py - cy;
  // The value given is 32767 squared. Within the limit the sum is at most twice that, which fits
  // in 32 bits.
  if (dx > 32767 || dx < -32767 || dy > 32767 || dy < -32767) return 0x3FFF0001;
  return static_cast<UInt32>(dx * dx + dy * dy);
}

// Finds the edge nearest to the point among those of the one record that holds it, and gives its
// two ends. When no edge could be measured it still returns errNone with both ends 0, so callers
// must look at *first.
Err RoutingState::Snap(UInt32 x, UInt32 y, UInt32* first, UInt32* second, UInt8* oneWay) {
  *first = *second = 0;
  *oneWay = 0;
  const UInt16 g = RecordHoldingPoint(x, y);
  if (!g) return mapErrStopOutside;
  const Global* e = Record(g);
  if (!e) return mapErrBadData;
  if (!e->view.ok()) return mapErrBadData;
  const UInt16 nodeCount = e->view.nodes();
  // Halved so that a full 32-bit coordinate fits a signed one. The nodes' coordinates are halved
  // alike, so distances are in squared half units.
  const Int32 px = static_cast<Int32>(x >> 1), py = static_cast<Int32>(y >> 1);
  // Above the largest value SegmentDistance gives, so the first segment measured is always taken.
  UInt32 best = 0x7FFFFFFF;
  Neighbour list[kSnapCapacity];
  // Taken out of the entry now, because reading a neighbour in another record may grow globals_
  // and leave e pointing at the old place.
  const SearchEdges* const lists = e->edges.get();
  // Nothing can beat a distance of 0, so the walk ends once one is found.
  for (UInt32 i = 0; i < nodeCount && i < kBoundaryBit && best >= 1; ++i) {
    const UInt32 node = (UInt32(g) << 16) | i;
    geoPoint a{};
    if (NodePoint(node, &a) != errNone) continue;
    // A node whose edges all end within its reach of it, while the point
    // lies farther than that on an axis: every segment's distance is at
    // least the square of the difference (or the far segments' value, once
    // it passes 32767), and none that is not below the best replaces it.
    if (lists && i < lists->nodes() && lists->Reach(i) != SearchEdges::kFar) {
      const std::int64_t dx = std::int64_t{px} - static_cast<Int32>(a.x >> 1);
      const std::int64_t dy = std::int64_t{py} - static_cast<Int32>(a.y >> 1);
      // For a point 500 away on x and 20 on y, with a reach of 100, off is 400; its square,
      // 160000, rules the node out once best is 160000 or less.
      const std::int64_t off = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy) - lists->Reach(i);
      if (off > 0 && (off > 32767 ? 0x3FFF0001u : static_cast<UInt32>(off * off)) >= best) continue;
    }
    // A node's own list (not a boundary point's) is the same in search
    // mode, and its decoded copy is the quicker read.
    const int n = SearchNeighbours(node, list, kSnapCapacity);
    for (int k = 0; k < n; ++k) {
      geoPoint b{};
      if (NodePoint(list[k].id, &b) != errNone) continue;
      const UInt32 d = SegmentDistance(px, py, static_cast<Int32>(a.x >> 1), static_cast<Int32>(a.y >> 1),
                                       static_cast<Int32>(b.x >> 1), static_cast<Int32>(b.y >> 1));
      // On a tie the earlier segment stays, so a street listed at both of its ends keeps the
      // direction met first.
      if (d < best) {
        best = d;
        *first = list[k].id;
        *second = node;
      }
    }
  }
  if (!*first) return errNone;
  // The edge found runs from *second to *first; it counts as one-way unless the list of *first
  // leads back.
  UInt8 flag = 1;
  // Outside a search there is no parent edge to choose a match by, so both matches of a boundary
  // point are asked for.
  const int n = Neighbours(*first, list, kSnapCapacity, false);
  for (int k = 0; k < n; ++k) {
    if (list[k].id == *second) flag = 0;
  }
  *oneWay = flag;
  // The swap puts the node whose list holds the edge in *first and the boundary point in *second.
  if (flag == 1 && (*first & kBoundaryBit)) {
    const UInt32 t = *first;
    *first = *second;
    *second = t;
  }
  return errNone;
}

// ------------------------------------------------------- node bookkeeping --

void RoutingState::TakeKeptSpace() {
  // Replaces the fresh space from Create with one an earlier state left in the first open map's
  // cache. NewLayout must come first, as global numbers may stand for other records in this state.
  // Whatever the present space holds is lost, so this must run before it is used.
  for (Source& src : sources_) {
    if (!src.isOpen) continue;
    if (!src.cache || src.cache->dropped()) src.cache = RoutingRecordCache::Of(src.open);
    if (!src.cache) return;
    if (std::unique_ptr<SearchSpace> kept = src.cache->TakeSearchSpace()) {
      kept->NewLayout();
      space_ = std::move(kept);
    }
    return;
  }
}

// Lays out a record's cells the first time one of its nodes is touched. Null means that the index
// is outside a record already laid out, the record cannot be read or the layout failed.
SearchSpace::Cell* RoutingState::CellSlow(UInt32 id) {
  const UInt16 g = static_cast<UInt16>(id >> 16);
  if (space_->LaidOut(g)) return nullptr;  // no cell for this index
  const Global* e = Record(g);
  if (!e || !e->view.ok()) return nullptr;
  // Past the first successful layout the space holds this state's own data and may no longer be
  // exchanged.
  if (!spaceTouched_) TakeKeptSpace();
  if (!space_->LayOut(g, e->view.nodes(), e->view.boundary())) return nullptr;
  spaceTouched_ = true;
  return space_->Write(id);
}

// ------------------------------------------------------------------ queue --

void RoutingState::QueuePush(UInt32 value, UInt32 key) { QueuePush(value, key, nullptr); }

// A pop may still be waiting, so FlushPop settles it before the look-up. An entry under another
// key counts too, through the search by value alone.
bool RoutingState::InQueue(UInt32 value, UInt32 key) {
  FlushPop();
  return space_->Find(value, key) != 0 || space_->FindByValue(value) != 0;
}

// The old key only speeds the look-up: if no entry has it, the value alone decides. False means
// the value is not queued, and nothing is added.
bool RoutingState::QueueChangeKey(UInt32 value, UInt32 oldKey, UInt32 newKey) {
  FlushPop();
  UInt32 i = space_->Find(value, oldKey);
  if (!i) i = space_->FindByValue(value);
  if (!i) return false;
  space_->ChangeKey(i, newKey);
  return true;
}

namespace for_tests {
// Both switches hold for the whole process and stay as set, so a test that changes one has to put
// it back.
void UseDecodedEdges(bool on) { g_useDecodedEdges.store(on, std::memory_order_relaxed); }
void UseNearReads(bool on) { g_useNearReads.store(on, std::memory_order_relaxed); }
}  // namespace for_tests

}  // namespace maplib::route
