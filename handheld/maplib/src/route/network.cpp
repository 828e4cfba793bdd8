// Road network reading over routing records, and the per-node bookkeeping.
#include "route/network.h"

#include <cstring>
#include <new>

#include "map/mem.h"
#include "mapdb/mapdb.h"
#include "platform/bytes.h"
#include "str/binsearch.h"

namespace maplib::route {

namespace {

constexpr int kSnapCapacity = 10;

// The foot of a long segment needs products wider than 64 bits.
__extension__ using Int128 = __int128;

struct Edge {
  UInt16 target;
  UInt16 street;
  UInt8 classByte;
  UInt32 length;
};

// Edge k of an edge list whose whole extent EdgeList has checked.
Edge EdgeAt(const platform::ByteReader& list, UInt32 k) {
  const UInt8* p = list.data() + 2 + 8 * k;
  return Edge{platform::GetBE16(p), platform::GetBE16(p + 2), p[4],
              (UInt32(p[5]) << 16) | (UInt32(p[6]) << 8) | p[7]};
}

bool ReadEdge(platform::ByteReader& r, Edge* e) {
  UInt8 hi = 0, mid = 0, lo = 0;
  if (!r.GetBE16(e->target) || !r.GetBE16(e->street) || !r.GetU8(e->classByte) || !r.GetU8(hi) ||
      !r.GetU8(mid) || !r.GetU8(lo))
    return false;
  e->length = (UInt32(hi) << 16) | (UInt32(mid) << 8) | lo;
  return true;
}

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
  s->sourceCount_ = sources ? sourceCount : 0;
  if (s->sourceCount_) {
    s->sources_ = static_cast<Source*>(MemPtrNew(sizeof(Source) * s->sourceCount_));
    if (!s->sources_) {
      delete s;
      return nullptr;
    }
    for (UInt16 i = 0; i < s->sourceCount_; ++i) {
      new (&s->sources_[i]) Source();
      s->sources_[i].ref = sources[i];
    }
  }
  if (s->MakeScratch() != errNone) {
    delete s;
    return nullptr;
  }
  return s;
}

RoutingState::~RoutingState() {
  DropScratch();
  ReleaseSourceRecords();
  if (sources_) {
    for (UInt16 i = 0; i < sourceCount_; ++i) {
      if (sources_[i].isOpen) DStorageMgrClose(sources_[i].open);
    }
    MemChunkFree(sources_);
  }
  if (map_) {
    if (mapData_) MemHandleUnlock(map_);
    MemHandleFree(map_);
  }
}

HeldBytes RoutingState::SourceRecord(UInt16 s, UInt16 r) {
  const UInt32 key = (UInt32(s) << 16) | r;
  if (lastSource_.bytes.data && lastSource_.key == key) return lastSource_.bytes;
  const auto it = heldSource_.find(key);
  if (it != heldSource_.end()) {
    lastSource_ = LastSource{key, it->second};
    return it->second;
  }
  if (s >= sourceCount_) return HeldBytes{};
  const void* p = nullptr;
  UInt32 size = 0;
  if (DStorageMgrLockRecord(sources_[s].open, r, &p, &size) != errNone) return HeldBytes{};
  const HeldBytes bytes{static_cast<const UInt8*>(p), size};
  try {
    heldSource_.emplace(key, bytes);
  } catch (const std::bad_alloc&) {
    // Not held: the lock goes at once, as a view's lock used to after its
    // one use. The record stays loaded while its source is open.
    DStorageMgrUnlockRecord(sources_[s].open, r);
  }
  return bytes;
}

const RecordEntry* RoutingState::RecordSlow(UInt16 global) {
  UInt16 s = 0, r = 0;
  if (Locate(global, &s, &r) != errNone) return nullptr;
  const HeldBytes bytes = SourceRecord(s, r);
  views_.Note(global, s, r, bytes);
  if (const RecordEntry* e = views_.Find(global)) return e;
  unnoted_ = RecordEntry{false, s, r, RoutingRecordView(bytes)};
  return &unnoted_;
}

void RoutingState::ReleaseSourceRecords() {
  views_.Clear();
  unnoted_ = RecordEntry{};
  lastSource_ = LastSource{};
  for (const auto& [key, bytes] : heldSource_)
    DStorageMgrUnlockRecord(sources_[key >> 16].open, static_cast<UInt16>(key & 0xFFFF));
  heldSource_.clear();
}

Err RoutingState::MakeScratch() {
  scratchNames_.Forget();
  if (!TempDbCreate(&openDb_, &scratchNames_) || !TempDbCreate(&closedDb_, &scratchNames_) ||
      !TempDbCreate(&nodeStore_, &scratchNames_) || !queue_.Create(&scratchNames_)) {
    DropScratch();
    return memErrInvalidParam;
  }
  pendingPop_ = false;
  return errNone;
}

void RoutingState::DropScratch() {
  held_.ReleaseAll();
  if (nodeStore_) {
    // Every per-record database listed in the node store goes too.
    const UInt16 size = RecordSize(nodeStore_, 0);
    for (UInt32 off = 0; off + sizeof(DmOpenRef) <= size; off += sizeof(DmOpenRef)) {
      DmOpenRef db = nullptr;
      RecordRead(nodeStore_, 0, off, sizeof db, &db);
      TempDbDelete(&db);
    }
  }
  TempDbDelete(&nodeStore_);
  TempDbDelete(&openDb_);
  TempDbDelete(&closedDb_);
  queue_.Destroy();
  pendingPop_ = false;
  perRecord_.clear();
  lastPlace_ = Place{};
  slots_.Reset(held_.generation());
}

Err RoutingState::Reset() {
  DropScratch();
  return MakeScratch();
}

// ------------------------------------------------------------ numbering --

Err RoutingState::OpenSource(UInt16 s) {
  if (s >= sourceCount_) return mapErrBadData;
  if (sources_[s].isOpen) return errNone;
  // Sources stay open for the whole call: their records are read once and
  // kept in memory while open.
  if (Err err = DStorageMgrOpen(sources_[s].ref, &sources_[s].open)) return err;
  sources_[s].isOpen = true;
  return errNone;
}

platform::ByteReader RoutingState::CtSection(UInt16 s) {
  Source& src = sources_[s];
  if (src.ctData) return platform::ByteReader(src.ctData, src.ctSize);
  UInt16 record = 0xFFFF, offset = 0, length = 0;
  if (MapFindSection(src.open, kMapTagCT, &record, &offset, &length) != errNone || record == 0xFFFF) return {};
  const HeldBytes held = SourceRecord(s, record);
  if (!held.data || UInt32(offset) + length > held.size || length < 8) return {};
  src.ctData = held.data + offset;
  src.ctSize = length;
  return platform::ByteReader(src.ctData, src.ctSize);
}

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
  if (UInt32(total_) + count > 0xFFFF) return mapErrBadData;
  const UInt32 newTotal = total_ + count;
  if (!map_) {
    map_ = MemHandleNew(newTotal * 2);
    if (!map_) return memErrNotEnoughSpace;
  } else if (Err err = MemHandleResize(map_, newTotal * 2)) {
    return err;
  }
  // map_ stays locked from here on; a resize may have moved its bytes.
  auto* m = static_cast<UInt8*>(MemHandleLock(map_));
  if (mapData_) MemHandleUnlock(map_);
  mapData_ = nullptr;
  if (!m) return memErrInvalidParam;
  mapData_ = m;
  for (UInt32 g = total_; g < newTotal; ++g) std::memcpy(m + 2 * g, &s, 2);
  src.base = static_cast<UInt16>(total_ + 1);
  src.first = first;
  src.count = static_cast<UInt16>(count);
  total_ = static_cast<UInt16>(newTotal);
  return errNone;
}

UInt32 RoutingState::GlobalId(UInt16 s, UInt16 record, UInt16 index) const {
  if (s >= sourceCount_) return 0;
  const Source& src = sources_[s];
  if (!src.base || record < src.first || UInt32(record) >= UInt32(src.first) + src.count) return 0;
  return (UInt32(src.base + (record - src.first)) << 16) | index;
}

Err RoutingState::Locate(UInt16 global, UInt16* source, UInt16* record) const {
  if (global < 1 || global > total_ || !map_ || !mapData_) return mapErrBadData;
  UInt16 s = 0;
  std::memcpy(&s, mapData_ + 2 * (global - 1), 2);
  if (s >= sourceCount_) return mapErrBadData;
  *source = s;
  *record = static_cast<UInt16>(global - sources_[s].base + sources_[s].first);
  return errNone;
}

UInt16 RoutingState::RecordHoldingPoint(UInt32 x, UInt32 y) {
  for (UInt16 s = 0; s < sourceCount_; ++s) {
    if (OpenSource(s) != errNone) continue;
    UInt16 first = 0, last = 0;
    bool picked = false;
    {
      const platform::ByteReader ct = CtSection(s);
      if (ct.size() < 8 || platform::GetBE16(ct.data()) != 100) continue;
      const UInt32 d = platform::GetBE16(ct.data() + 6);
      for (UInt32 e = 0; e < d; ++e) {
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
      const RecordEntry* e = id ? Record(static_cast<UInt16>(id >> 16)) : nullptr;
      const RoutingRecordView view = e ? e->view : RoutingRecordView(SourceRecord(s, static_cast<UInt16>(r)));
      if (view.ok() && view.Holds(x, y)) return static_cast<UInt16>(id >> 16);
    }
    return 0;
  }
  return 0;
}

// ----------------------------------------------------------- nodes, edges --

int RoutingState::EdgeCount(UInt32 id) {
  const RecordEntry* e = Record(static_cast<UInt16>(id >> 16));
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

bool RoutingState::ParentEdgeClass(UInt32 id, UInt8* classByte) {
  UInt32 parent = 0, cost = 0;
  GetNode(id, &parent, &cost);
  if (!parent || (parent >> 16) != (id >> 16) || (parent & kBoundaryBit)) return false;
  const RecordEntry* entry = Record(static_cast<UInt16>(id >> 16));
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

UInt32 RoutingState::MatchBoundary(UInt32 id, bool wantHighway) {
  DmOpenRef db = nullptr;
  UInt16 rec = 0;
  UInt32 offset = 0, bit = 0;
  if (!EntryPlace(id, &db, &rec, &offset, &bit)) return 0;
  UInt32 cached = 0;
  held_.Read(db, rec, offset + 8, 4, &cached);
  if (cached) return cached;  // the first match found is kept
  geoPoint p{};
  if (NodePoint(id, &p) != errNone) return 0;
  const UInt16 g = RecordHoldingPoint(p.x, p.y);
  const RecordEntry* entry = g ? Record(g) : nullptr;
  if (!entry) return 0;
  const UInt16 s = entry->source, r = entry->record;
  const RoutingRecordView view = entry->view;
  if (!view.ok() || view.nodes() == 0) return 0;
  // The node table lies inside the record (checked by the view).
  Int32 pos = 0;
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
  if (highway(pos) != wantHighway) {
    if (pos > 0 && samePoint(pos - 1)) {
      if (highway(pos - 1) == wantHighway) chosen = pos - 1;
    } else if (pos + 1 < view.nodes() && samePoint(pos + 1) && highway(pos + 1) == wantHighway) {
      chosen = pos + 1;
    }
  }
  const UInt32 match = GlobalId(s, r, static_cast<UInt16>(chosen));
  if (match) held_.Write(db, rec, offset + 8, 4, &match);
  return match;
}

int RoutingState::Neighbours(UInt32 id, Neighbour* out, int capacity, bool searchMode) {
  if (!out || capacity <= 0) return 0;
  const RecordEntry* entry = Record(static_cast<UInt16>(id >> 16));
  if (!entry) return 0;
  const UInt16 low = static_cast<UInt16>(id & 0xFFFF);
  if (low & kBoundaryBit) {
    if (searchMode) {
      UInt8 cls = 0;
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
    } else {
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

Err RoutingState::StreetTile(UInt32 id, DataSourceDBOpenRef* source, UInt16* tile) {
  const RecordEntry* e = Record(static_cast<UInt16>(id >> 16));
  if (!e) return mapErrBadData;
  if (!e->view.ok()) return mapErrBadData;
  *source = sources_[e->source].open;
  *tile = e->view.tileRecord();
  return errNone;
}

// --------------------------------------------------------------- snapping --

UInt32 SegmentDistance(Int32 px, Int32 py, Int32 ax, Int32 ay, Int32 bx, Int32 by) {
  const std::int64_t vx = std::int64_t(bx) - ax, vy = std::int64_t(by) - ay;
  const std::int64_t t = (std::int64_t(px) - ax) * vx + (std::int64_t(py) - ay) * vy;
  const std::int64_t len2 = vx * vx + vy * vy;
  std::int64_t cx = 0, cy = 0;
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
  if (dx > 32767 || dx < -32767 || dy > 32767 || dy < -32767) return 0x3FFF0001;
  return static_cast<UInt32>(dx * dx + dy * dy);
}

Err RoutingState::Snap(UInt32 x, UInt32 y, UInt32* first, UInt32* second, UInt8* oneWay) {
  *first = *second = 0;
  *oneWay = 0;
  const UInt16 g = RecordHoldingPoint(x, y);
  if (!g) return mapErrStopOutside;
  const RecordEntry* e = Record(g);
  if (!e) return mapErrBadData;
  if (!e->view.ok()) return mapErrBadData;
  const UInt16 nodeCount = e->view.nodes();
  const Int32 px = static_cast<Int32>(x >> 1), py = static_cast<Int32>(y >> 1);
  UInt32 best = 0x7FFFFFFF;
  Neighbour list[kSnapCapacity];
  for (UInt32 i = 0; i < nodeCount && i < kBoundaryBit && best >= 1; ++i) {
    const UInt32 node = (UInt32(g) << 16) | i;
    geoPoint a{};
    if (NodePoint(node, &a) != errNone) continue;
    const int n = Neighbours(node, list, kSnapCapacity, false);
    for (int k = 0; k < n; ++k) {
      geoPoint b{};
      if (NodePoint(list[k].id, &b) != errNone) continue;
      const UInt32 d = SegmentDistance(px, py, static_cast<Int32>(a.x >> 1), static_cast<Int32>(a.y >> 1),
                                       static_cast<Int32>(b.x >> 1), static_cast<Int32>(b.y >> 1));
      if (d < best) {
        best = d;
        *first = list[k].id;
        *second = node;
      }
    }
  }
  if (!*first) return errNone;
  UInt8 flag = 1;
  const int n = Neighbours(*first, list, kSnapCapacity, false);
  for (int k = 0; k < n; ++k) {
    if (list[k].id == *second) flag = 0;
  }
  *oneWay = flag;
  if (flag == 1 && (*first & kBoundaryBit)) {
    const UInt32 t = *first;
    *first = *second;
    *second = t;
  }
  return errNone;
}

// ------------------------------------------------------- node bookkeeping --

bool RoutingState::PerRecord(UInt16 global, DmOpenRef* db, UInt16* nodes) {
  if (!nodeStore_ || global == 0) return false;
  if (global < perRecord_.size() && perRecord_[global].db) {
    *db = perRecord_[global].db;
    *nodes = perRecord_[global].nodes;
    return true;
  }
  return PerRecordSlow(global, db, nodes);
}

namespace {

// The size entry record `rec` reaches once every entry in it has been
// written (each write leaves its record a byte longer than its end); 0 for
// a record past the entries.
UInt32 FullEntryRecordSize(UInt32 rec, UInt32 nodes, UInt32 boundary) {
  UInt32 end = 0;
  for (UInt32 entry = rec * 64; entry < rec * 64 + 64 && entry < nodes + boundary; ++entry) {
    const UInt32 low = entry < nodes ? entry : (kBoundaryBit | (entry - nodes));
    const EntrySpot e = SpotOf(low, nodes);
    if (e.offset + e.width > end) end = e.offset + e.width;
  }
  return end ? end + 1 : 0;
}

}  // namespace

bool RoutingState::EnsureEntryRecords(DmOpenRef per, UInt32 count, UInt32 nodes, UInt32 boundary) {
  if (count > 0xFFFF) return false;
  while (DmNumRecords(per) < count) {
    if (DmGetLastErr() != errNone) return false;
    const MemHandle h = MemHandleNew(FullEntryRecordSize(DmNumRecords(per), nodes, boundary));
    if (!h) return false;
    UInt16 at = DmNumRecords(per);
    if (DmAttachRecord(per, &at, h, nullptr) != errNone) {
      MemHandleFree(h);
      return false;
    }
  }
  return true;
}

bool RoutingState::PerRecordSlow(UInt16 global, DmOpenRef* db, UInt16* nodes) {
  const UInt32 at = UInt32(global) * sizeof(DmOpenRef);
  DmOpenRef per = nullptr;
  if (!held_.Has(nodeStore_, 0) && !EnsureRecordCount(nodeStore_, 1)) return false;
  held_.Read(nodeStore_, 0, at, sizeof per, &per);
  const RecordEntry* e = Record(global);
  if (!per) {
    if (!e || !e->view.ok()) return false;
    UInt16 n = e->view.nodes();
    if (!TempDbCreate(&per, &scratchNames_)) return false;
    if (!held_.Write(nodeStore_, 0, at, sizeof per, &per) ||
        !EnsureEntryRecords(per, 1, n, e->view.boundary()) || !held_.Write(per, 0, 0, 2, &n)) {
      TempDbDelete(&per);
      return false;
    }
  }
  *db = per;
  held_.Read(per, 0, 0, 2, nodes);
  try {
    if (global >= perRecord_.size()) perRecord_.resize(std::size_t(global) + 1);
    perRecord_[global] = KnownRecord{per, *nodes, 0, e && e->view.ok() ? e->view.boundary() : UInt16(0)};
  } catch (const std::bad_alloc&) {
    // Not remembered: the node store answers next time too.
  }
  return true;
}

bool RoutingState::EntryPlaceSlow(UInt32 id, DmOpenRef* db, UInt16* record, UInt32* offset, UInt32* bit) {
  const UInt16 global = static_cast<UInt16>(id >> 16);
  // The per-record database, from what is known of it when it can be.
  KnownRecord* known = global != 0 && global < perRecord_.size() && perRecord_[global].db ? &perRecord_[global] : nullptr;
  DmOpenRef per = nullptr;
  UInt16 n = 0;
  if (known && nodeStore_) {
    per = known->db;
    n = known->nodes;
  } else {
    if (!PerRecord(global, &per, &n)) return false;
    known = global < perRecord_.size() && perRecord_[global].db == per ? &perRecord_[global] : nullptr;
  }
  const UInt32 low = id & 0xFFFF;
  if (!(low & kBoundaryBit) && low >= n) return false;
  const EntrySpot spot = SpotOf(low, n);
  const UInt16 rec = spot.record;
  // Records are only ever appended, so once the count reached a record it
  // stays reached: the per-record entry remembers how far it is known.
  if (!known || rec >= known->present) {
    UInt16 boundary = 0;
    if (known) {
      boundary = known->boundary;
    } else if (const RecordEntry* e = Record(global); e && e->view.ok()) {
      boundary = e->view.boundary();
    }
    if (!held_.Has(per, rec) && !EnsureEntryRecords(per, UInt32(rec) + 1, n, boundary)) return false;
    if (known) known->present = static_cast<UInt16>(rec + 1);
  }
  *db = per;
  *record = rec;
  *offset = spot.offset;
  *bit = spot.entry;
  lastPlace_ = Place{id, per, rec, spot.offset, spot.entry};
  return true;
}

void RoutingState::GetNodeSlow(UInt32 id, UInt32* parent, UInt32* cost) {
  *parent = *cost = 0;
  DmOpenRef db = nullptr;
  UInt16 rec = 0;
  UInt32 offset = 0, bit = 0;
  if (!EntryPlace(id, &db, &rec, &offset, &bit)) return;
  UInt32 v[2] = {};
  held_.Read(db, rec, offset, 8, v);
  *parent = v[0];
  *cost = v[1];
  NoteSlots(id);
}

int RoutingState::SetNodeSlow(UInt32 id, UInt32 parent, UInt32 cost) {
  DmOpenRef db = nullptr;
  UInt16 rec = 0;
  UInt32 offset = 0, bit = 0;
  if (!EntryPlace(id, &db, &rec, &offset, &bit)) return 0;
  const UInt32 v[2] = {parent, cost};
  const int written = held_.Write(db, rec, offset, 8, v);
  NoteSlots(id);
  return written;
}

bool RoutingState::TestFlagSlow(DmOpenRef flags, UInt32 id) {
  DmOpenRef db = nullptr;
  UInt16 rec = 0;
  UInt32 offset = 0, bit = 0;
  if (!flags || !EntryPlace(id, &db, &rec, &offset, &bit)) return false;
  const bool set = held_.TestBit(flags, static_cast<UInt16>(id >> 16), bit) != 0;
  NoteSlots(id);
  return set;
}

void RoutingState::SetFlagSlow(DmOpenRef flags, UInt32 id, bool v) {
  DmOpenRef db = nullptr;
  UInt16 rec = 0;
  UInt32 offset = 0, bit = 0;
  if (!flags || !EntryPlace(id, &db, &rec, &offset, &bit)) return;
  const UInt16 g = static_cast<UInt16>(id >> 16);
  // A record that a set bit would grow is made at once at the size its bits
  // reach when all are set (zero-filled, as bits read before they are set)
  // instead of bit by bit, so that later bits are set in place.
  const UInt32 bits = v ? FlagBits(g) : 0;
  const UInt32 full = bits / 8 + (bits % 8 ? 1 : 0);
  if (!held_.Has(flags, g) || held_.SizeIfHeld(flags, g) < full) {
    held_.Release(flags, g);
    if (!EnsureRecordCount(flags, UInt32(g) + 1)) return;
    if (full && RecordSize(flags, g) < full && BitRecordResize(flags, g, bits) != errNone) return;
  }
  held_.SetBit(flags, g, bit, v);
  NoteSlots(id);
}

void RoutingState::NoteSlots(UInt32 id) {
  const UInt32 g = id >> 16, low = id & 0xFFFF;
  if (g >= perRecord_.size() || !perRecord_[g].db) return;
  if (slots_.generation() != held_.generation()) slots_.Reset(held_.generation());
  const KnownRecord& k = perRecord_[g];
  if (low & kBoundaryBit ? (low & 0x7FFF) >= k.boundary : low >= k.nodes) return;
  const UInt16 rec = SpotOf(low, k.nodes).record;
  NodeSlots::Bytes b;
  if ((b.data = held_.Address(k.db, rec, 0, &b.size, &b.writable))) slots_.NoteEntries(g, k.nodes, k.boundary, rec, b);
  const struct {
    NodeSlots::Flag f;
    DmOpenRef db;
  } flags[] = {{NodeSlots::kOpen, openDb_}, {NodeSlots::kClosed, closedDb_}};
  // A flag record still short of its full size grows when a bit past its
  // end is set; it is left to the full path until then.
  const UInt32 bits = FlagBits(g);
  const UInt32 full = bits / 8 + (bits % 8 ? 1 : 0);
  for (const auto& f : flags) {
    NodeSlots::Bytes fb;
    if (f.db && (fb.data = held_.Address(f.db, static_cast<UInt16>(g), full, &fb.size, &fb.writable)))
      slots_.NoteFlags(f.f, g, k.nodes, k.boundary, fb);
  }
}

// ------------------------------------------------------------------ queue --

void RoutingState::FlushPop() {
  if (pendingPop_) {
    pendingPop_ = false;
    queue_.Pop();
  }
}

HeapEntry RoutingState::TakeMin() {
  FlushPop();
  const HeapEntry top = queue_.Top();
  if (queue_.Count()) pendingPop_ = true;
  return top;
}

void RoutingState::QueuePush(UInt32 value, UInt32 key) {
  if (pendingPop_) {
    pendingPop_ = false;
    queue_.ReplaceTop(value, key);
    return;
  }
  queue_.Push(value, key);
}

bool RoutingState::InQueue(UInt32 value, UInt32 key) {
  FlushPop();
  return queue_.Find(value, key) != 0 || queue_.FindByValue(value) != 0;
}

bool RoutingState::QueueChangeKey(UInt32 value, UInt32 oldKey, UInt32 newKey) {
  FlushPop();
  UInt32 i = queue_.Find(value, oldKey);
  if (!i) i = queue_.FindByValue(value);
  if (!i) return false;
  queue_.ChangeKey(i, newKey);
  return true;
}

}  // namespace maplib::route
