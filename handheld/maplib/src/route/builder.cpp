// The route builder: stops to a route database.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "core/lock.h"
#include "geo/geodesy.h"
#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "map/str.h"
#include "map/text.h"
#include "map/units.h"
#include "platform/bytes.h"
#include "route/builder.h"
#include "route/network.h"
#include "route/scratch.h"
#include "route/search.h"

namespace maplib::route {

using geo::GeoDistanceKm;
using geo::GeoBearing;
using geo::NearestPointOnPolyline;
namespace {

constexpr UInt32 kWorkBytes = 10000;
constexpr UInt32 kShapeCapacity = kWorkBytes / 8;
constexpr UInt32 kNameMax = 32;
constexpr int kKeptMax = 32;
constexpr UInt32 kImageHeader = 76;
constexpr UInt32 kItemBytes = 60;
constexpr UInt32 kStopBytes = 40;

enum class Mode { kPlain, kStart, kEnd };

struct Item {
  geoPoint at{};
  Char name[kNameMax + 1] = {};
  UInt8 classByte = 0;
  UInt32 length = 0;
  UInt32 time = 0;
};

// Distances in a route image are whole feet: edge lengths come in tenths of
// a metre, straight pieces in kilometres.
constexpr double kFeetPerTenthMetre = 0.32808398950131235;
constexpr double kMilesPerFoot = 0.00018939356275901343;
// A straight piece with no road under it is timed at 25 miles an hour, in
// tenths of a metre per second.
constexpr double kStraightSpeed = 111.76;

// A non-negative amount truncated to a whole number, capped at the largest
// one rather than wrapped or left undefined.
UInt32 Whole(double v) { return v >= 4294967295.0 ? 0xFFFFFFFFu : v > 0.0 ? static_cast<UInt32>(v) : 0u; }
UInt32 TenthsToFeet(UInt32 tenths) { return Whole(tenths * kFeetPerTenthMetre); }
UInt32 KmToFeet(double km) { return Whole(km * units::kFeetPerKm); }
UInt32 KmToSeconds(double km) { return Whole(km * 10000.0 / kStraightSpeed + 0.5); }

// Seconds to drive `length` tenths of a metre on a road of the class, added
// to `before`, rounded.
UInt32 RoundTime(double length, UInt8 classByte, UInt32 before = 0) {
  const double speed = ClassSpeed(classByte);
  // Connectors have speed 0 and length 0: no time. A negative speed
  // (class 0) gives no time either.
  if (!(speed > 0.0)) return before;
  return Whole(before + length / speed + 0.5);
}

UInt32 RoadCode(UInt8 classByte) {
  switch (classByte & 0x0F) {
    case 1: return 0;
    case 5: return 1;
    case 2: return 2;
    case 8: return 3;
    case 3: return 4;
    case 4: return 5;
    case 6: return 6;
    case 7: return 7;
    default: return 8;
  }
}

// A locked map tile and its geometry.
struct Tile {
  DataSourceDBOpenRef source{};
  UInt16 record = 0;
  const UInt8* data = nullptr;
  UInt32 size = 0;
  bool Valid() const { return data && size >= 50; }
  UInt32 U32(UInt32 at) const { return platform::GetBE32(data + at); }
  UInt16 U16(UInt32 at) const { return platform::GetBE16(data + at); }
  UInt32 xmin() const { return U32(2); }
  UInt32 ymin() const { return U32(6); }
  UInt32 xmax() const { return U32(10); }
  UInt32 ymax() const { return U32(14); }
  bool Holds(geoPoint p) const { return xmin() <= p.x && p.x <= xmax() && ymin() <= p.y && p.y <= ymax(); }
  // Grid position (0..255 per axis) of a point in the tile; callers check
  // Holds first, and a point outside still lands on the nearest edge.
  void Grid(geoPoint p, UInt32* gx, UInt32* gy) const {
    auto axis = [](UInt32 v, UInt32 lo, UInt32 hi) -> UInt32 {
      if (hi <= lo || v <= lo) return 0;
      if (v >= hi) return 255;
      return static_cast<UInt32>((double(v) - lo) * 255.0 / (double(hi) - lo) + 0.5);
    };
    *gx = axis(p.x, xmin(), xmax());
    *gy = axis(p.y, ymin(), ymax());
  }
  geoPoint Decode(UInt32 gx, UInt32 gy) const {
    const UInt32 shift = U16(26);
    if (shift >= 32) return geoPoint{xmin(), ymin()};
    return geoPoint{static_cast<UInt32>(xmin() + ((std::uint64_t(U32(18)) * gx) >> shift)),
                    static_cast<UInt32>(ymin() + ((std::uint64_t(U32(22)) * gy) >> shift))};
  }
  // A line feature at `offset`: its point count and where the points and
  // the link lie; false when it does not fit.
  bool Line(UInt32 offset, UInt8* kind, UInt32* count, UInt32* points, bool* hasLink, UInt16* link) const {
    if (offset == 0 || offset % 2 || offset + 16 > size) return false;
    *kind = data[offset];
    const UInt8 flags = data[offset + 3];
    *count = U16(offset + 14);
    *points = offset + 16;
    UInt32 at = *points + 2 * *count;
    if (at > size) return false;
    if (flags & 0x80) at += 2;
    if (flags & 0x30) {
      const bool wide = flags & 0x20;
      if (*kind == 10) {
        if (at + 2 > size) return false;
        at += 2 + U16(at) * (wide ? 18u : 10u);
      } else {
        at += wide ? 16 : 8;
      }
    }
    *hasLink = (flags & 0x08) != 0;
    if (*hasLink) {
      if (at + 2 > size) return false;
      *link = U16(at);
    }
    return true;
  }
  // The first name of the label feature at `offset` (cut to 32 bytes).
  bool FirstName(UInt32 offset, Char* out) const {
    if (offset == 0 || offset % 2 || offset + 12 > size) return false;
    const UInt32 r = data[offset + 8] & 0x1F;
    const UInt32 parts = data[offset + 9];
    UInt32 at = offset + 12 + 2 * r;
    if (parts == 0 || at + 1 > size) return false;
    const UInt32 len = data[at];
    if (at + 1 + len > size) return false;
    const UInt32 n = len < kNameMax ? len : kNameMax;
    std::memcpy(out, data + at + 1, n);
    out[n] = 0;
    return true;
  }
};

// The share of an edge from F to T that a route running to or from a stop on
// it covers: the street's points (F's position, those kept, T's position)
// are measured from the stop's nearest point on them to T (start) or from F
// to that point (end). `road` receives the nearest point.
double TravelledShare(geoPoint f, const geoPoint* kept, int keptCount, geoPoint t, geoPoint stop, bool start,
                      geoPoint* road) {
  geoPoint line[kKeptMax + 2];
  int n = 0;
  line[n++] = f;
  for (int i = 0; i < keptCount && i < kKeptMax; ++i) line[n++] = kept[i];
  line[n++] = t;
  Int32 index = 0;
  NearestPointOnPolyline(&stop, line, n, road, &index);
  double whole = 0, before = 0;
  for (int i = 1; i < n; ++i) {
    const double d = GeoDistanceKm(line[i - 1], line[i]);
    whole += d;
    if (i < index) before += d;
  }
  if (index > 0) before += GeoDistanceKm(line[index - 1], *road);
  if (!(whole > 0.0)) return start ? 1.0 : 0.0;
  const double share = (start ? whole - before : before) / whole;
  return share < 0.0 ? 0.0 : share > 1.0 ? 1.0 : share;
}

class Builder {
 public:
  Builder(RoutingState* state, DmOpenRef db) : state_(state), db_(db) {}
  ~Builder() { ReleaseTile(); }

  Err Build(DmOpenRef nodeList, UInt32 n, geoPoint first, geoPoint last, UInt32 startFar, UInt32 endFar,
            const Char* startName, const Char* endName, const Char* dbName);

 private:
  void Trace(DmOpenRef nodeList, UInt32 n, geoPoint first, geoPoint last, UInt32 startFar, UInt32 endFar);
  void Items(DmOpenRef nodeList, RouteItem* out, UInt32 count);
  void Bearings(DmOpenRef nodeList, geoPoint first, RouteItem* out, UInt32 count);
  std::vector<std::uint8_t> Encode(DmOpenRef nodeList, geoPoint first, geoPoint last, const RouteItem* out,
                                   UInt32 itemCount, UInt32 pointCount, UInt32 totalFeet, UInt32 totalTime,
                                   const Char* startName, const Char* endName, const Char* dbName);

  // The node list's nodes, read a record at a time before the route is
  // built: each node is asked for several times, and a record read per
  // node cost more than the rest of the building.
  void ReadNodes(DmOpenRef list, UInt32 n) {
    try {
      nodes_.assign(n, 0);
    } catch (const std::bad_alloc&) {
      nodes_.clear();  // NodeAt reads each node from the list instead
      return;
    }
    for (UInt32 k = 0; k < n; k += 256) {
      const UInt32 count = std::min<UInt32>(256, n - k);
      RecordRead(list, static_cast<UInt16>(k / 256), 0, 4 * count, nodes_.data() + k);
    }
  }
  UInt32 NodeAt(DmOpenRef list, UInt32 k) {
    if (k < nodes_.size()) return nodes_[k];
    UInt32 v = 0;
    RecordRead(list, static_cast<UInt16>(k / 256), 4 * (k % 256), 4, &v);
    return v;
  }
  void AddPoint(geoPoint p) {
    // The work record holds 1250 points: a longer shape stops growing.
    if (points_ >= kShapeCapacity) return;
    std::memcpy(shape_ + 8 * points_, &p, 8);
    ++points_;
  }
  geoPoint PointAt(UInt32 i) const {
    geoPoint p{};
    std::memcpy(&p, shape_ + 8 * i, 8);
    return p;
  }
  void RecordItem(geoPoint at, const Char* name, UInt8 classByte, UInt32 length) {
    if (items_ > 0 && StrCompare(item_[items_ - 1].name, name) == 0) {
      Item& it = item_[items_ - 1];
      it.length = SatAdd(it.length, length);
      it.time = RoundTime(length, classByte, it.time);
      return;
    }
    if (itemBytes_ + ItemSize(name) > kWorkBytes) return;  // the work record is full
    Item& it = item_[items_++];
    it.at = at;
    std::strncpy(it.name, name, kNameMax);
    it.name[kNameMax] = 0;
    it.classByte = classByte;
    it.length = length;
    it.time = RoundTime(length, classByte);
    itemBytes_ += ItemSize(it.name);
  }
  static UInt32 ItemSize(const Char* name) {
    UInt32 l = static_cast<UInt32>(std::strlen(name));
    if (l > kNameMax) l = kNameMax;
    if (l % 2 == 0) ++l;
    return l + 18;
  }
  bool LockTileFor(UInt32 t);
  void ReleaseTile() {
    if (tile_.data) DStorageMgrUnlockRecord(tile_.source, tile_.record);
    tile_ = Tile{};
    cachedGlobal_ = 0;
  }
  UInt32 Emit(UInt32 f, UInt32 t, Mode mode, bool last, const geoPoint* stop);
  void WalkStreet(UInt32 featureOffset, bool forward, bool haveF, UInt32 fgx, UInt32 fgy, bool haveT, UInt32 tgx,
                  UInt32 tgy, Mode mode, geoPoint* kept, int* keptCount, UInt32* written);

  RoutingState* state_;
  DmOpenRef db_;
  std::vector<UInt32> nodes_;
  UInt8 shape_[kWorkBytes] = {};
  UInt32 points_ = 0;
  Item item_[kWorkBytes / 19 + 1];
  UInt32 items_ = 0;
  UInt32 itemBytes_ = 0;
  Tile tile_;
  UInt16 cachedGlobal_ = 0;
  // The end edge's point nearest the last stop, once the end edge's part up
  // to it is counted: the straight tail then starts there.
  geoPoint endRoad_{};
  bool endCounted_ = false;
};

bool Builder::LockTileFor(UInt32 t) {
  const UInt16 g = static_cast<UInt16>(t >> 16);
  if (cachedGlobal_ == g && tile_.data) return true;
  ReleaseTile();
  DataSourceDBOpenRef src{};
  UInt16 record = 0;
  if (state_->StreetTile(t, &src, &record) != errNone) return false;
  const void* p = nullptr;
  UInt32 size = 0;
  if (DStorageMgrLockRecord(src, record, &p, &size) != errNone) return false;
  tile_.source = src;
  tile_.record = record;
  tile_.data = static_cast<const UInt8*>(p);
  tile_.size = size;
  cachedGlobal_ = g;
  if (!tile_.Valid()) {
    ReleaseTile();
    return false;
  }
  return true;
}

void Builder::WalkStreet(UInt32 featureOffset, bool forward, bool haveF, UInt32 fgx, UInt32 fgy, bool haveT,
                         UInt32 tgx, UInt32 tgy, Mode mode, geoPoint* kept, int* keptCount, UInt32* written) {
  // The ring: follow the links from the street's feature around once and
  // list the features in ring order, the first being the one the wrapping
  // link points back to.
  constexpr int kRingMax = 256;
  UInt32 ring[kRingMax];
  int count = 0;
  int firstIndex = 0;
  UInt32 at = featureOffset;
  for (;;) {
    UInt8 kind = 0;
    UInt32 n = 0, pts = 0;
    bool hasLink = false;
    UInt16 link = 0;
    if (count >= kRingMax || !tile_.Line(at, &kind, &n, &pts, &hasLink, &link)) break;
    ring[count++] = at;
    if (!hasLink) break;
    const UInt32 next = link & 0xFFFE;
    if (link & 1) firstIndex = count % kRingMax;  // the next one starts the ring
    if (next == featureOffset) break;
    at = next;
  }
  if (count == 0) return;
  if (firstIndex >= count) firstIndex = 0;
  bool started = false;
  auto emit = [&](geoPoint p) {
    if (mode == Mode::kPlain) {
      AddPoint(p);
      ++*written;
    } else if (*keptCount < kKeptMax) {
      kept[(*keptCount)++] = p;
    }
  };
  for (int step = 0; step < count; ++step) {
    const int idx = forward ? (firstIndex + step) % count : (firstIndex - 1 - step + 2 * count) % count;
    UInt8 kind = 0;
    UInt32 n = 0, pts = 0;
    bool hasLink = false;
    UInt16 link = 0;
    if (!tile_.Line(ring[idx], &kind, &n, &pts, &hasLink, &link)) return;
    if (n > 32000) return;
    if (kind != 3 && kind != 10) continue;
    for (UInt32 i = 0; i < n; ++i) {
      const UInt32 k = forward ? i : n - 1 - i;
      const UInt32 gx = tile_.data[pts + 2 * k], gy = tile_.data[pts + 2 * k + 1];
      if (!started) {
        if (haveF && gx == fgx && gy == fgy) {
          started = true;
          emit(tile_.Decode(gx, gy));
        }
        continue;
      }
      const int dx = int(gx) - int(tgx), dy = int(gy) - int(tgy);
      if (haveT && dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) return;
      emit(tile_.Decode(gx, gy));
    }
  }
}

UInt32 Builder::Emit(UInt32 f, UInt32 t, Mode mode, bool last, const geoPoint* stop) {
  if (f == t) return 0;
  const UInt32 before = points_;
  UInt32 written = 0;
  geoPoint fp{}, tp{};
  geoPoint pf{};
  bool havePf = false;
  geoPoint kept[kKeptMax];
  int keptCount = 0;
  const bool posOk = state_->NodePoint(f, &fp) == errNone && state_->NodePoint(t, &tp) == errNone;
  // Without a tile to draw from, F's own position stands for PF so that the
  // shape still follows the nodes.
  pf = fp;
  havePf = posOk;
  if (posOk && LockTileFor(t)) {
    UInt32 fgx = 0, fgy = 0, tgx = 0, tgy = 0;
    bool haveF = false;
    if (tile_.Holds(fp)) {
      tile_.Grid(fp, &fgx, &fgy);
      pf = tile_.Decode(fgx, fgy);
      haveF = true;
    } else {
      // F's own tile, looked at without disturbing the cache.
      DataSourceDBOpenRef src{};
      UInt16 record = 0;
      const void* p = nullptr;
      UInt32 size = 0;
      if (state_->StreetTile(f, &src, &record) == errNone &&
          DStorageMgrLockRecord(src, record, &p, &size) == errNone) {
        Tile own{src, record, static_cast<const UInt8*>(p), size};
        if (own.Valid() && own.Holds(fp)) {
          own.Grid(fp, &fgx, &fgy);
          pf = own.Decode(fgx, fgy);
          haveF = true;
        }
        DStorageMgrUnlockRecord(src, record);
      }
    }
    // T outside its own tile (a damaged record) has no grid position: the
    // walk then runs to the street's end instead of stopping near it.
    const bool haveT = tile_.Holds(tp);
    if (haveT) tile_.Grid(tp, &tgx, &tgy);
    Neighbour nb[10];
    const int n = state_->Neighbours(t, nb, 10, false);
    UInt32 best = 0x8FFFF;
    const Neighbour* edge = nullptr;
    for (int k = 0; k < n; ++k) {
      if (nb[k].id == f && nb[k].length < best) {
        best = nb[k].length;
        edge = &nb[k];
      }
    }
    // Every edge of the route counts: a street without a name, or whose
    // line cannot be read, is told as "road", as a road without a feature
    // is, rather than left out of the items and the totals.
    Char name[kNameMax + 1] = "road";
    if (edge && edge->street != 0) {
      const UInt32 feature = edge->street & 0xFFFE;
      const bool forward = (edge->street & 1) == 0;
      UInt8 kind = 0;
      UInt32 count = 0, pts = 0;
      bool hasLink = false;
      UInt16 link = 0;
      if (tile_.Line(feature, &kind, &count, &pts, &hasLink, &link)) {
        if (!tile_.FirstName(tile_.U16(feature + 4), name)) std::strcpy(name, "road");
        WalkStreet(feature, forward, haveF, fgx, fgy, haveT, tgx, tgy, mode, kept, &keptCount, &written);
      }
    }
    if (edge) {
      UInt32 length = edge->length;
      if (mode != Mode::kPlain && stop) {
        // The stop lies on this edge: the route runs only the part between
        // the stop and the node it leaves from (start) or reaches (end).
        geoPoint road{};
        length = static_cast<UInt32>(edge->length * TravelledShare(fp, kept, keptCount, tp, *stop,
                                                                   mode == Mode::kStart, &road) + 0.5);
        if (mode == Mode::kEnd) {
          endRoad_ = road;
          endCounted_ = true;
        }
      }
      RecordItem(pf, name, edge->classByte, length);
    }
  }
  if (mode != Mode::kPlain && stop) {
    if (mode == Mode::kStart) {
      AddPoint(*stop);
      if (keptCount > 0) {
        geoPoint nearest{};
        Int32 index = 0;
        NearestPointOnPolyline(stop, kept, keptCount, &nearest, &index);
        AddPoint(nearest);
        for (int i = index; i < keptCount; ++i) AddPoint(kept[i]);
      }
    } else {
      if (keptCount > 0) {
        geoPoint nearest{};
        Int32 index = 0;
        NearestPointOnPolyline(stop, kept, keptCount, &nearest, &index);
        for (int i = 0; i < index; ++i) AddPoint(kept[i]);
        AddPoint(nearest);
      } else if (havePf) {
        AddPoint(pf);
      }
      AddPoint(*stop);
    }
  }
  if (points_ == before) {
    if (mode != Mode::kStart && havePf) AddPoint(pf);
    if (stop) AddPoint(*stop);
  }
  if (last) {
    ReleaseTile();
    if (mode == Mode::kPlain && posOk) AddPoint(tp);
  }
  return points_ - before;
}

void PutName(platform::ByteWriter& w, const Char* text, std::size_t width) {
  w.FixedText(text ? std::string_view(text) : std::string_view(), width);
}

// Trace: the shape and the street items, edge by edge along the node list.
void Builder::Trace(DmOpenRef nodeList, UInt32 n, geoPoint first, geoPoint last, UInt32 startFar,
                    UInt32 endFar) {
  if (startFar && n > 0) {
    Emit(startFar, NodeAt(nodeList, 0), Mode::kStart, false, &first);
  } else {
    AddPoint(first);
  }
  for (UInt32 k = 1; k < n; ++k) {
    Emit(NodeAt(nodeList, k - 1), NodeAt(nodeList, k), Mode::kPlain, k == n - 1 && !endFar, nullptr);
  }
  if (endFar && n > 0) {
    Emit(NodeAt(nodeList, n - 1), endFar, Mode::kEnd, true, &last);
  } else {
    AddPoint(last);
  }
  ReleaseTile();
}

// Items: the street items traced, or, when no street gave one, a "point"
// item per inner node.
void Builder::Items(DmOpenRef nodeList, RouteItem* out, UInt32 count) {
  for (UInt32 i = 0; i < count; ++i) {
    RouteItem& o = out[i];
    if (items_) {
      const Item& it = item_[i];
      std::memcpy(o.name, it.name, sizeof o.name);
      o.at = (i == 0 && points_ >= 2) ? PointAt(1) : it.at;
      o.feet = TenthsToFeet(it.length);
      o.time = it.time;
      o.code = RoadCode(it.classByte);
      continue;
    }
    const UInt32 k = i + 1;
    StrPrintF(o.name, "point %ld", static_cast<long>(k));
    const UInt32 a = NodeAt(nodeList, k - 1), b = NodeAt(nodeList, k);
    geoPoint pa{};
    state_->NodePoint(a, &pa);
    state_->NodePoint(b, &o.at);
    UInt32 from = a;
    if (a & kBoundaryBit) {
      Neighbour c[2];
      if (state_->Neighbours(a, c, 1, false) == 1) from = c[0].id;
    }
    // An edge from a to b is listed at b (travel runs from the target to
    // the listing node), so a's list holds it only when the street also
    // runs back; otherwise the straight line between the two stands in.
    Neighbour nb[10];
    const int cnt = state_->Neighbours(from, nb, 10, false);
    int j = 0;
    while (j < cnt && nb[j].id != b) ++j;
    if (j < cnt) {
      o.feet = TenthsToFeet(nb[j].length);
      o.time = RoundTime(nb[j].length, nb[j].classByte);
      o.code = RoadCode(nb[j].classByte);
    } else {
      const double km = GeoDistanceKm(pa, o.at);
      o.feet = KmToFeet(km);
      o.time = KmToSeconds(km);
      o.code = 8;
    }
  }
}

// Bearings: each item's compass direction, from the previous item's
// position (the first item: from its traced position to the second shape
// point, or from the first stop when the shape has no points).
void Builder::Bearings(DmOpenRef nodeList, geoPoint first, RouteItem* out, UInt32 count) {
  geoPoint prev{};
  for (UInt32 i = 0; i < count; ++i) {
    geoPoint from = prev, to = out[i].at;
    if (items_) {
      if (i == 0) {
        from = points_ >= 2 ? item_[0].at : first;
        to = points_ >= 2 ? PointAt(1) : item_[0].at;
      }
    } else {
      state_->NodePoint(NodeAt(nodeList, i), &from);
    }
    out[i].dir = Azimuth2Abbrev(static_cast<Int16>(GeoBearing(from, to, 1)), 2);
    prev = out[i].at;
  }
}

// Totals: the running feet and seconds of each item, then of the whole
// route with the straight piece from the last node to the shape's end.
// Every sum saturates, so a long route can never wrap to a short one.
}  // namespace

void RunningTotals(RouteItem* items, UInt32 count, UInt32 tailFeet, UInt32 tailTime, UInt32* totalFeet,
                   UInt32* totalTime) {
  UInt32 feet = 0, time = 0;
  for (UInt32 i = 0; i < count; ++i) {
    feet = SatAdd(feet, items[i].feet);
    time = SatAdd(time, items[i].time);
    items[i].runFeet = feet;
    items[i].runTime = time;
  }
  *totalFeet = SatAdd(feet, tailFeet);
  *totalTime = SatAdd(time, tailTime);
}

namespace {

// Encoding: the image record's bytes, header, items, stops and points.
std::vector<std::uint8_t> Builder::Encode(DmOpenRef nodeList, geoPoint first, geoPoint last, const RouteItem* out,
                                          UInt32 itemCount, UInt32 pointCount, UInt32 totalFeet, UInt32 totalTime,
                                          const Char* startName, const Char* endName, const Char* dbName) {
  platform::ByteWriter w;
  w.BE32(MapFourCC("ITN2"));
  {
    // The route name: the file name after the last backslash, up to its
    // first full stop.
    const Char* base = dbName;
    for (const Char* p = dbName; *p; ++p) {
      if (*p == '\\') base = p + 1;
    }
    std::string_view name(base);
    name = name.substr(0, name.find('.'));
    w.FixedText(name, 32);
  }
  w.BE32(0);
  w.BE32(totalTime);
  {
    const double miles = totalFeet * kMilesPerFoot;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &miles, 8);
    w.BE32(static_cast<UInt32>(bits >> 32));
    w.BE32(static_cast<UInt32>(bits));
  }
  w.BE32(kImageHeader);
  w.BE32(itemCount);
  w.BE32(kImageHeader + kItemBytes * itemCount);
  w.BE32(2);
  w.BE32(kImageHeader + kItemBytes * itemCount + 2 * kStopBytes);
  w.BE32(pointCount);
  for (UInt32 i = 0; i < itemCount; ++i) {
    const RouteItem& it = out[i];
    PutName(w, it.name, 32);
    PutName(w, it.dir, 4);
    w.BE32(it.runTime);
    w.BE32(it.runFeet);
    w.BE32(i == 0 ? 1 : 0);
    w.BE32(it.code);
    w.BE32(it.at.x);
    w.BE32(it.at.y);
  }
  const geoPoint stopA = points_ ? PointAt(0) : first;
  const geoPoint stopB = points_ ? PointAt(points_ - 1) : last;
  PutName(w, startName, 32);
  w.BE32(stopA.x);
  w.BE32(stopA.y);
  PutName(w, endName, 32);
  w.BE32(stopB.x);
  w.BE32(stopB.y);
  for (UInt32 i = 0; i < pointCount; ++i) {
    geoPoint p{};
    if (points_) {
      p = PointAt(i);
    } else {
      state_->NodePoint(NodeAt(nodeList, i), &p);
    }
    w.BE32(p.x);
    w.BE32(p.y);
  }
  return w.bytes();
}

Err Builder::Build(DmOpenRef nodeList, UInt32 n, geoPoint first, geoPoint last, UInt32 startFar, UInt32 endFar,
                   const Char* startName, const Char* endName, const Char* dbName) {
  ReadNodes(nodeList, n);
  Trace(nodeList, n, first, last, startFar, endFar);

  const UInt32 itemCount = items_ ? items_ : (n >= 2 ? n - 2 : 0);
  const UInt32 pointCount = points_ ? points_ : n;
  const std::uint64_t imageSize =
      kImageHeader + std::uint64_t(kItemBytes) * itemCount + 2 * kStopBytes + 8ull * pointCount;
  if (imageSize > kMaxRecordBytes) return mapErrBadData;  // would not fit one record

  std::vector<RouteItem> out(itemCount);
  Items(nodeList, out.data(), itemCount);
  Bearings(nodeList, first, out.data(), itemCount);

  // The straight piece from the last node to the end of the shape; when the
  // end edge counted the road up to the stop, only what lies beyond it.
  const geoPoint lastShape = points_ ? PointAt(points_ - 1) : last;
  geoPoint lastNode = last;
  if (n > 0) state_->NodePoint(NodeAt(nodeList, n - 1), &lastNode);
  if (endCounted_) lastNode = endRoad_;
  const double tailKm = GeoDistanceKm(lastNode, lastShape);
  UInt32 totalFeet = 0, totalTime = 0;
  RunningTotals(out.data(), itemCount, KmToFeet(tailKm), KmToSeconds(tailKm), &totalFeet, &totalTime);

  const std::vector<std::uint8_t> image = Encode(nodeList, first, last, out.data(), itemCount, pointCount,
                                                 totalFeet, totalTime, startName, endName, dbName);
  // Record 0 holds the image; it was made at its largest size and is
  // trimmed to the bytes written.
  MemHandle h = DmResizeRecord(db_, 0, static_cast<UInt32>(image.size()));
  if (!h) return DmGetLastErr() ? DmGetLastErr() : dmErrMemError;
  void* p = MemHandleLock(h);
  if (!p) return memErrInvalidParam;
  const Err err = DmWrite(p, 0, image.data(), static_cast<UInt32>(image.size()));
  MemHandleUnlock(h);
  return err;
}

Err BuildRouteDatabase(RoutingState* state, DmOpenRef nodeList, UInt32 n, geoPoint first, geoPoint last,
                       UInt32 startFar, UInt32 endFar, const Char* startName, const Char* endName,
                       const Char* dbName) {
  if (Err err = DmCreateDatabase(0, dbName, kCreatorQarn, kTypeRoadRoute, false)) return err;
  const LocalID id = DmFindDatabase(0, dbName);
  if (!id) return DmGetLastErr() ? DmGetLastErr() : dmErrCantFind;
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadWrite);
  if (!db) return DmGetLastErr() ? DmGetLastErr() : dmErrCantOpen;
  const std::uint64_t want = 1060ull + 220ull * n;
  const UInt32 sizes[3] = {static_cast<UInt32>(want > kMaxRecordBytes ? kMaxRecordBytes : want), kWorkBytes,
                           kWorkBytes};
  for (UInt16 i = 0; i < 3; ++i) {
    UInt16 at = i;
    if (!DmNewRecord(db, &at, sizes[i])) {
      const Err err = DmGetLastErr() ? DmGetLastErr() : dmErrMemError;
      for (UInt16 j = 0; j < i; ++j) DmReleaseRecord(db, j, false);
      DmCloseDatabase(db);
      return err;
    }
  }
  Err err = errNone;
  {
    auto* b = new (std::nothrow) Builder(state, db);
    err = b ? b->Build(nodeList, n, first, last, startFar, endFar, startName, endName, dbName)
            : memErrNotEnoughSpace;
    delete b;
  }
  // The work records go; the image stays.
  DmReleaseRecord(db, 2, false);
  DmReleaseRecord(db, 1, false);
  DmRemoveRecord(db, 2);
  DmRemoveRecord(db, 1);
  DmReleaseRecord(db, 0, true);
  const Err closed = DmCloseDatabase(db);
  return err ? err : closed;
}

// Appends the path from `origin` along the parent links to the node list.
// A cycle anywhere in the links leaves the list as it was.
//
// The nodes go into each record of the list in one write: a write grows
// its record to one byte past its end, so a node at a time would resize the
// record for every node of the route. The record ends at the same size with
// the same bytes either way.
void AppendPath(RoutingState* state, DmOpenRef list, UInt32* count, UInt32 origin) {
  constexpr UInt32 kPerRecord = 256;
  UInt32 root = 0, steps = 0;
  if (!WalkToRoot(state, origin, &root, &steps)) return;
  UInt32 node = origin;
  UInt32 chunk[kPerRecord];
  for (std::uint64_t left = std::uint64_t{steps} + 1; left > 0;) {
    const UInt32 k = *count;
    if (k / kPerRecord > 0xFFFF || !EnsureRecordCount(list, k / kPerRecord + 1)) return;
    const UInt32 n = static_cast<UInt32>(std::min<std::uint64_t>(left, kPerRecord - k % kPerRecord));
    for (UInt32 i = 0; i < n; ++i) {
      chunk[i] = node;
      UInt32 parent = 0, cost = 0;
      state->GetNode(node, &parent, &cost);
      node = parent;
    }
    const auto record = static_cast<UInt16>(k / kPerRecord);
    const UInt32 offset = 4 * (k % kPerRecord);
    if (!RecordWrite(list, record, offset, 4 * n, chunk)) {
      // What could not be written at once goes a node at a time, as far as
      // it will.
      for (UInt32 i = 0; i < n; ++i) RecordWrite(list, record, offset + 4 * i, 4, &chunk[i]);
    }
    *count += n;
    left -= n;
  }
}

}  // namespace
}  // namespace maplib::route

using namespace maplib::route;

MAP_API UInt16 RouteBetweenGeopoints(UInt16 sourceCount, const DataSourceDBRef* sources, UInt16 pointCount,
                                     const geoPoint* points, const Char* dbName, const Char* startName,
                                     const Char* endName, RoutePreference preference, RouteCancelProc cancel,
                                     RouteProgressProc progress, RouteIdleProc idle, RouteLegProc leg) {
  MAP_LOCK();
  if (!points || pointCount < 2 || !dbName) return mapErrBadArgument;
  TempDbDeleteStale();
  RoutingState* state = RoutingState::Create(sourceCount, sources);
  if (!state) return memErrInvalidParam;
  DmOpenRef list = nullptr;
  UInt32 count = 0;
  // The call's scratch database (the node list) goes here, on every way
  // out. It never gets a file, so a call that dies half way leaves none on
  // disk either; the sweep on the way out still clears 'TEMP' databases
  // that something else left in the folder while the call ran.
  auto finish = [&](UInt16 result) {
    SetSearchCallbacks(nullptr, nullptr);
    delete state;
    TempDbDelete(&list);
    TempDbDeleteStale();
    return result;
  };
  if (!TempDbCreate(&list, state->scratchNames())) return finish(memErrInvalidParam);
  SetSearchCallbacks(progress, cancel);
  auto poll = [&]() {
    if (idle) idle();
    return cancel && cancel() == 1;
  };

  if (poll()) return finish(mapErrCancelled);
  UInt32 a[2] = {}, b[2] = {};
  UInt8 fa = 0, fb = 0;
  if (Err err = state->Snap(points[0].x, points[0].y, &a[0], &a[1], &fa)) return finish(err);
  if (poll()) return finish(mapErrCancelled);
  UInt32 startFar = 0, endFar = 0;
  for (UInt16 i = 0; i + 1 < pointCount; ++i) {
    if (Err err = state->Snap(points[i + 1].x, points[i + 1].y, &b[0], &b[1], &fb)) return finish(err);
    if (poll()) return finish(mapErrCancelled);
    if (!a[0] || !a[1] || !b[0] || !b[1]) return finish(mapErrBadData);
    const UInt16 origins = fa == 1 ? 1 : 2;
    const UInt16 dests = fb == 1 ? 1 : 2;
    // The state starts with every node unwritten: only a later leg resets
    // it.
    if (i > 0 && state->Reset() != errNone) return finish(memErrInvalidParam);
    if (leg) leg(i);
    const SearchOutcome r = Search(state, b, dests, a, origins, preference);
    if (r.cancelled) return finish(mapErrCancelled);
    if (!r.found) return finish(mapErrNoPath);
    AppendPath(state, list, &count, r.targetReached);
    if (i == 0) startFar = origins == 2 ? (r.targetReached == a[0] ? a[1] : a[0]) : 0;
    if (i + 2 == pointCount) endFar = dests == 2 ? (r.seedUsed == b[0] ? b[1] : b[0]) : 0;
    a[0] = b[0];
    a[1] = b[1];
    fa = fb;
  }
  return finish(BuildRouteDatabase(state, list, count, points[0], points[pointCount - 1], startFar, endFar,
                                   startName, endName, dbName));
}
