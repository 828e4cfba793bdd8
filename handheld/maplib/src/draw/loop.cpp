// The draw loop of a map view: uncovered areas, the shapes of every cached
// tile, the caller's added data and marks, then the labels and symbols of
// every cached tile, polling the caller's abort callback on the way.
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <vector>

#include "core/lock.h"
#include "display/display.h"
#include "draw/cache_access.h"
#include "draw/draw.h"
#include "map/str.h"
#include "platform/gdi_batch.h"
#include "pick/pick.h"
#include "proj/projection.h"
#include "style/style.h"
#include "tiles/cover.h"

namespace maplib::draw {
namespace {

// The tick count of the last poll, shared by every view.
UInt32 g_lastPoll = 0;

// Tests compare the passes with and without the index.
std::atomic<bool> g_usePlaceIndex{true};

void PutBE16(UInt8* p, UInt16 v) {
  p[0] = static_cast<UInt8>(v >> 8);
  p[1] = static_cast<UInt8>(v);
}

// A record the loop builds for the graphics layer; zeroed, freed on scope
// exit. Empty when memory is short.
class BuiltRecord {
 public:
  explicit BuiltRecord(std::size_t size) : data_(static_cast<UInt8*>(std::calloc(size, 1))), size_(size) {}
  ~BuiltRecord() { std::free(data_); }
  BuiltRecord(const BuiltRecord&) = delete;
  BuiltRecord& operator=(const BuiltRecord&) = delete;
  UInt8* data() { return data_; }
  tiles::Feature feature() const { return tiles::Feature{data_, static_cast<UInt32>(size_)}; }

 private:
  UInt8* data_;
  std::size_t size_;
};

void Rotate(MapViewRecord* map, devPoint* pts, UInt16 n) {
  if (!map->rotated || !map->rotation) return;
  const devPoint c = view::RectMiddle(map->area);
  RotatePoints(pts, n, map->rotation->headingSin, map->rotation->headingCos, &c, 0);
}

struct FillContext {
  MapViewRecord* map;
};

void MapFillUncovered(const geoRect& r, MapViewRecord* map) {
  devPoint a{0, 0}, b{0, 0};
  proj::ProjectRect(map->projection, &a, &b, geoPoint{r.xmin, r.ymin}, geoPoint{r.xmax, r.ymax});
  if (!map->rotated) {
    RectangleType rect{static_cast<Int16>(a.x), static_cast<Int16>(a.y), static_cast<Int16>(b.x - a.x),
                       static_cast<Int16>(b.y - a.y)};
    display::EraseRect(&rect);
    return;
  }
  BuiltRecord rec(24);
  if (!rec.data()) return;
  const UInt8 bg = display::Colors().background;
  rec.data()[0] = 4;
  rec.data()[1] = rec.data()[2] = bg;
  PutBE16(rec.data() + 14, 4);
  devPoint pts[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
  Rotate(map, pts, 4);
  style::InitPrimitive(map->gc, rec.data());
  view::DrawRequest req;
  req.map = map;
  req.points = pts;
  req.count = 4;
  view::GfxDraw(map->gc, rec.feature(), req);
}

void VisitUncovered(const geoRect& leaf, void* context) {
  MapFillUncovered(leaf, static_cast<FillContext*>(context)->map);
}

// Line marks: segment by segment, skipped when wholly beyond one side of
// the bounds, clipped to the screen, with vertex dots from magnification 9.
void DrawLineMark(MapViewRecord* map, const Primitive& p, const geoRect& bounds, const RectangleType& screen) {
  if (p.count < 2 || !p.points) return;
  const auto* shape = static_cast<const PrimShapeRecord*>(p.record);
  BuiltRecord rec(20);
  if (!rec.data()) return;
  rec.data()[0] = 3;
  rec.data()[1] = p.colour1;
  rec.data()[2] = p.colour2;
  rec.data()[3] = static_cast<UInt8>((shape ? shape->flags & 0xFF : 0) | 1);
  PutBE16(rec.data() + 14, 2);
  style::InitPrimitive(map->gc, rec.data());
  view::DrawRequest req;
  req.map = map;
  req.count = 2;
  req.width = shape && shape->style ? shape->style : 1;
  for (UInt16 k = 0; k + 1 < p.count; ++k) {
    const geoPoint g1 = p.points[k], g2 = p.points[k + 1];
    if ((g1.y < bounds.ymin && g2.y < bounds.ymin) || (g1.y > bounds.ymax && g2.y > bounds.ymax) ||
        (g1.x < bounds.xmin && g2.x < bounds.xmin) || (g1.x > bounds.xmax && g2.x > bounds.xmax)) {
      continue;
    }
    devPoint seg[2];
    proj::ProjectPoint(map->projection, &seg[0], g1);
    proj::ProjectPoint(map->projection, &seg[1], g2);
    Rotate(map, seg, 2);
    const devPoint kept[2] = {seg[0], seg[1]};
    if (!gfx::ClipSegment(screen, &seg[0], &seg[1])) continue;
    req.points = seg;
    view::GfxDraw(map->gc, rec.feature(), req);
    if (map->mag > 8) {
      if (seg[0].x == kept[0].x && seg[0].y == kept[0].y) {
        FillEllipse(map->gc, seg[0].x - 2, seg[0].y - 2, seg[0].x + 3, seg[0].y + 3, p.colour1);
      }
      if (k == p.count - 2 && seg[1].x == kept[1].x && seg[1].y == kept[1].y) {
        FillEllipse(map->gc, seg[1].x - 2, seg[1].y - 2, seg[1].x + 3, seg[1].y + 3, p.colour1);
      }
    }
  }
}

void DrawAreaItem(MapViewRecord* map, const Primitive& p) {
  if (!p.points || p.count == 0) return;
  std::vector<devPoint> pts(p.count);
  for (UInt16 i = 0; i < p.count; ++i) pts[i] = devPoint{PrimDevX(p.points[i]), PrimDevY(p.points[i])};
  Rotate(map, pts.data(), p.count);
  BuiltRecord rec(2u * (p.count + 8u));
  if (!rec.data()) return;
  rec.data()[0] = 4;
  rec.data()[1] = p.colour1;
  rec.data()[2] = p.colour2;
  const auto* r = static_cast<const PrimBitmapRecord*>(p.record);
  rec.data()[3] = r ? r->bytes[0] : 0;
  PutBE16(rec.data() + 14, p.count);
  style::InitPrimitive(map->gc, rec.data());
  view::DrawRequest req;
  req.map = map;
  req.points = pts.data();
  req.count = p.count;
  view::GfxDraw(map->gc, rec.feature(), req);
}

void DrawPointItem(MapViewRecord* map, const Primitive& p) {
  if (!p.points || p.count == 0) return;
  devPoint at{PrimDevX(p.points[0]), PrimDevY(p.points[0])};
  Rotate(map, &at, 1);
  const auto* r = static_cast<const PrimPointRecord*>(p.record);
  if (!r) return;
  const std::size_t len = r->text ? std::strlen(r->text) : 0;
  const UInt8 n = static_cast<UInt8>(len > 255 ? 255 : len);
  BuiltRecord rec(n + 14u);
  if (!rec.data()) return;
  rec.data()[0] = 128;
  rec.data()[1] = p.colour1;
  rec.data()[3] = static_cast<UInt8>(r->symbol & 0xFF);
  rec.data()[8] = 0;
  rec.data()[9] = 1;
  rec.data()[12] = n;
  if (n) std::memcpy(rec.data() + 13, r->text, n);
  style::InitPrimitive(map->gc, rec.data());
  view::DrawRequest req;
  req.map = map;
  req.points = &at;
  req.count = 1;
  view::GfxDraw(map->gc, rec.feature(), req);
}

// The frames of a draw's tiles, one a cache entry, each made when the first
// pass reaches its tile: a draw looks at a few of the 64 entries, and
// clearing room for all of them cost more than reading a tile twice.
class TileFrames {
 public:
  // Entry i's frame when it was made from this record, else null.
  TileFrame* Find(UInt16 i, tiles::TileRecord rec) {
    if (!made_[i]) return nullptr;
    TileFrame* f = std::launder(reinterpret_cast<TileFrame*>(slots_[i]));
    return f->record.data == rec.data && f->record.size == rec.size ? f : nullptr;
  }
  TileFrame* Make(UInt16 i) {
    made_[i] = 1;
    return new (slots_[i]) TileFrame;
  }

 private:
  static_assert(std::is_trivially_destructible_v<TileFrame>);
  alignas(TileFrame) unsigned char slots_[view::kTileCacheSize][sizeof(TileFrame)];
  UInt8 made_[view::kTileCacheSize] = {};
};

// Each tile's features are drawn under one taking of the GDI's lock (a
// street is some five GDI calls); the abort callback is called with it let
// go (MapPollAbort). `frames` (one a cache entry) keeps what the first pass
// read of each tile for the second.
template <typename DrawTile>
void TilePass(MapViewRecord* map, UInt8* abort, bool labels, TileFrames* frames, DrawTile drawTile) {
  const PassView pass = PassViewFor(map, labels);
  const UInt16 n = view::TileCacheCount(map);
  for (Int32 i = Int32{n} - 1; i >= 0 && !*abort; --i) {
    tiles::TileRecord rec;
    DataSourceDBRef src{};
    geoRect box{};
    if (!view::CachedTile(map, static_cast<UInt16>(i), &rec, &src, &box)) continue;
    // A frame is its record's: the abort callback might have filled the
    // cache afresh in between.
    TileFrame* frame = frames->Find(static_cast<UInt16>(i), rec);
    if (!frame) {
      frame = frames->Make(static_cast<UInt16>(i));
      TileFrameFor(map, pass, rec, frame);
    }
    if (!frame->readable) continue;
    // Only a turned view's passes use the index: unturned, the bounds are
    // the display's and most features of a tile show.
    view::TilePlaceIndex* index =
        map->rotated && g_usePlaceIndex.load(std::memory_order_relaxed)
            ? view::TileCachePlaceIndex(map, static_cast<UInt16>(i))
            : nullptr;
    const platform::gdi::DrawingBatch batch;
    drawTile(map, pass, rec, *frame, index, abort);
  }
}

}  // namespace

void ResetPollClock() { g_lastPoll = 0; }

void MapPollAbortNow(MapViewRecord* map, UInt8* abort) {
  if (!map->abortCallback) return;
  const UInt32 now = TimGetTicks();
  // Ticks below the last poll mean the count wrapped round (or a test
  // started a new clock): poll then too, or no draw would poll again until
  // the ticks caught up.
  if (now > g_lastPoll + 10u || now < g_lastPoll) {
    // The caller's code may wait on threads that draw: the GDI's lock goes
    // for the call.
    const platform::gdi::BatchPause pause;
    *abort = map->abortCallback();
    g_lastPoll = now;
  }
}

Err MapDrawLayers(MapViewRecord* map, UInt16 first, UInt16 count, UInt8* abort) {
  RectangleType screen;
  display::DisplayExtent(&screen);
  *abort = 0;
  FillContext fill{map};
  view::CoverTreeVisit(&map->coverRoot, VisitUncovered, &fill);
  geoPoint b1{0, 0}, b2{0, 0};
  proj::DeprojectRect(map->projection, &b1, &b2, devPoint{map->area.left, map->area.top},
                      devPoint{map->area.right, map->area.bottom});
  geoRect bounds{b1.x, b1.y, b2.x, b2.y};
  // A turned view shows more than its unturned rectangle: line-mark segments
  // are tested against the bounds that hold the whole turned display, or
  // those in its corners would be skipped.
  if (map->rotated) view::MapGetViewBounds(map, &bounds);
  if (!map->gc) return mapErrNothingPicked;
  BeginDrawResources();
  TileFrames frames;
  TilePass(map, abort, false, &frames, TileDrawShapes);
  Int32 end = static_cast<Int16>(map->itemCounter);
  if (Int32{first} + count <= end) end = Int32{first} + count;
  display::ListNode* node = display::ListNodeAt(map->addedData, first);
  for (Int32 i = first; i < end && !*abort; ++i, node = node ? node->next : nullptr) {
    MapPollAbort(map, abort);
    const auto* item = node ? reinterpret_cast<const pick::PrimItem*>(node->value) : nullptr;
    if (!item) continue;
    switch (item->prim.kind) {
      case 3: DrawLineMark(map, item->prim, bounds, screen); break;
      case 4: DrawAreaItem(map, item->prim); break;
      case 5: DrawPointItem(map, item->prim); break;
      default: break;
    }
  }
  TilePass(map, abort, true, &frames, TileDrawLabels);
  if (*abort) map->dirty = 1;
  EndDrawResources();
  return errNone;
}

Err MapDrawWithDC(MapViewRecord* map, HDC dc, UInt16 first, UInt16 count, UInt8* abort) {
  UInt8 local = 0;
  if (!abort) abort = &local;
  HDC previous = ::gfxSetDC(dc);
  if (map->gc) map->gc->dc = dc;
  const Err result = MapDrawLayers(map, first, count, abort);
  if (map->gc) map->gc->pens.Clear();
  ::gfxSetDC(previous);
  return result;
}

namespace for_tests {
void UseTilePlaceIndex(bool on) { g_usePlaceIndex.store(on, std::memory_order_relaxed); }
}  // namespace for_tests

}  // namespace maplib::draw
