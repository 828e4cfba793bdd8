// The labelled-name table, point labels, road-number badges, placement on
// the screen and the label text writers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "display/display.h"
#include "map/declutter.h"
#include "map/mem.h"
#include "platform/wtext.h"
#include "proj/rotation.h"
#include "style/style.h"
#include "tiles/street_name.h"
#include "tiles/text.h"
#include "view/view.h"

namespace maplib::style {
namespace {

__extension__ using Wide = __int128;

// --- The labelled-name table: one memory handle holding u16 capacity, u16
// count, then 8-byte entries (times labelled, kind key, name length,
// checksum, four characters). ---
constexpr UInt16 kTableStep = 256;
constexpr UInt32 kEntrySize = 8;
MemHandle g_table = 0;

UInt32 TableBytes(UInt32 capacity) { return 4 + capacity * kEntrySize; }

bool KeyMatches(const UInt8* entry, const LabelKey& key) {
  return entry[1] == key.kindKey && entry[2] == key.length && entry[3] == key.checksum &&
         std::memcmp(entry + 4, key.start, 4) == 0;
}

// The locked table, unlocked when the scope ends.
class LockedTable {
 public:
  LockedTable() : p_(g_table ? static_cast<UInt8*>(MemHandleLock(g_table)) : nullptr) {}
  ~LockedTable() {
    if (p_) MemHandleUnlock(g_table);
  }
  LockedTable(const LockedTable&) = delete;
  LockedTable& operator=(const LockedTable&) = delete;
  UInt8* get() const { return p_; }
  UInt16 capacity() const { return platform::GetBE16(p_); }
  UInt16 count() const { return platform::GetBE16(p_ + 2); }
  UInt8* entry(UInt16 i) const { return p_ + 4 + UInt32{i} * kEntrySize; }
  // The entry of a key, or null.
  UInt8* Find(const LabelKey& key) const {
    for (UInt16 i = 0; i < count(); ++i)
      if (KeyMatches(entry(i), key)) return entry(i);
    return nullptr;
  }

 private:
  UInt8* p_;
};

// Writes the key's 8 bytes of a new entry.
void PutEntry(UInt8* e, const LabelKey& key) {
  e[0] = 1;
  e[1] = key.kindKey;
  e[2] = key.length;
  e[3] = key.checksum;
  std::memcpy(e + 4, key.start, 4);
}

// --- Text ---

std::u16string Wide16(const char* text, Int32 length) {
  if (!text || length <= 0) return {};
  return platform::Widen(std::string_view(text, ::strnlen(text, static_cast<std::size_t>(length))));
}

RectangleType DrawRect() {
  RectangleType r{};
  mapGetDrawRect(&r);
  return r;
}

// The shape feature a label references at `offset` in the tile, when it is
// a line (kind 3 or 10); none otherwise. TilePointer and the shape header
// check that it lies in the record.
tiles::Feature ReferencedLine(tiles::TileRecord tile, UInt16 offset) {
  const tiles::Feature f = tiles::TilePointer(tile, offset);
  tiles::ShapeHeader h;
  if (!f || !tiles::ShapeReadHeader(f, &h) || (h.kind != 3 && h.kind != 10)) return {};
  return f;
}

// The references of a label (bounds-checked): false when the label cannot
// be read.
bool LabelRefs(FeatureRef label, std::vector<UInt16>* refs) {
  tiles::LabelHeader h;
  if (!tiles::LabelReadHeader(label, &h)) return false;
  refs->clear();
  for (UInt8 i = 0; i < h.refs; ++i) refs->push_back(platform::GetBE16(label.data + 12 + 2 * i));
  return true;
}

}  // namespace

// --- Labelled names ---------------------------------------------------------------

void LabelTableCreate() {
  if (g_table) return;
  g_table = MemHandleNew(TableBytes(kTableStep));
  if (!g_table) return;
  LockedTable t;
  if (!t.get()) return;
  platform::PutBE16(t.get(), kTableStep);
  platform::PutBE16(t.get() + 2, 0);
}

void LabelTableEmpty() {
  LockedTable t;
  if (t.get()) platform::PutBE16(t.get() + 2, 0);
}

void LabelTableFree() {
  if (g_table) MemHandleFree(g_table);
  g_table = 0;
}

UInt16 LabelTableCount() {
  LockedTable t;
  return t.get() ? t.count() : 0;
}

UInt16 LabelTableCapacity() {
  LockedTable t;
  return t.get() ? t.capacity() : 0;
}

std::string FeatureName(FeatureRef feature) {
  const tiles::NameArea names = tiles::LabelGetNames(feature);
  if (!names) return {};
  char buffer[256];
  const UInt16 n = tiles::LabelJoinNames(names, buffer, sizeof buffer);
  return std::string(buffer, n);
}

bool LabelKeyOf(FeatureRef feature, LabelKey* key) {
  if (!feature || feature.size < 4 || !key) return false;
  // The key is made of the first name part as stored (its length byte and
  // characters): the part a street name is drawn from, and what point labels
  // and badges of the same place share.
  const tiles::NameArea names = tiles::LabelGetNames(feature);
  const UInt8* part = nullptr;
  UInt8 length = 0;
  if (!names || !tiles::LabelGetNamePart(names, 0, &part, &length) || length == 0) return false;
  const UInt8 kind = feature.data[0], flags = feature.data[3];
  *key = LabelKey{};
  key->kindKey = kind == 130 ? kind : static_cast<UInt8>(kind ^ (((flags << 4) | (flags >> 4)) & 0xFF));
  key->length = length;
  UInt32 sum = 0;
  for (UInt8 i = 0; i < length; ++i) sum += part[i];
  key->checksum = static_cast<UInt8>(sum);
  std::memcpy(key->start, part, std::min<std::size_t>(4, length));
  return true;
}

UInt8 LabelCount(FeatureRef feature) {
  LockedTable t;
  if (!t.get()) return 255;
  LabelKey key;
  if (!LabelKeyOf(feature, &key)) return 0;
  const UInt8* e = t.Find(key);
  return e ? e[0] : 0;
}

bool LabelRecord(FeatureRef feature) {
  LabelKey key;
  if (!g_table || !LabelKeyOf(feature, &key)) return false;
  {
    LockedTable t;
    if (!t.get()) return false;
    if (UInt8* e = t.Find(key)) {
      if (e[0] < 255) ++e[0];
      return true;
    }
    if (t.count() < t.capacity()) {
      PutEntry(t.entry(t.count()), key);
      platform::PutBE16(t.get() + 2, static_cast<UInt16>(t.count() + 1));
      return true;
    }
  }
  // Full: grow by 256 entries (the capacity is 16 bits and must not wrap).
  UInt16 capacity = 0;
  {
    LockedTable t;
    capacity = t.capacity();
  }
  if (capacity > 0xFFFF - kTableStep) return false;
  const UInt16 grown = static_cast<UInt16>(capacity + kTableStep);
  if (MemHandleResize(g_table, TableBytes(grown)) != errNone) return false;
  LockedTable t;
  if (!t.get()) return false;
  platform::PutBE16(t.get(), grown);
  PutEntry(t.entry(t.count()), key);
  platform::PutBE16(t.get() + 2, static_cast<UInt16>(t.count() + 1));
  return true;
}

// --- Placement ----------------------------------------------------------------------

Int32 ClipSegmentToScreen(devPoint* p1, devPoint* p2) {
  if (!p1 || !p2) return 0;
  RectangleType screen;
  display::DisplayExtent(&screen);
  const std::int64_t xMax = std::int64_t{screen.width} - 1, yMax = std::int64_t{screen.height} - 1;
  if (xMax < 0 || yMax < 0) return 0;
  enum { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8 };
  auto code = [&](const devPoint& p) {
    int c = 0;
    if (p.x < 0) c |= kLeft;
    if (p.x > xMax) c |= kRight;
    if (p.y < 0) c |= kTop;
    if (p.y > yMax) c |= kBottom;
    return c;
  };
  devPoint a = *p1, b = *p2;
  for (int round = 0; round < 8; ++round) {
    const int ca = code(a), cb = code(b);
    if ((ca | cb) == 0) {
      *p1 = a;
      *p2 = b;
      return 1;
    }
    if (ca & cb) return 0;
    devPoint& p = ca ? a : b;
    const devPoint& q = ca ? b : a;
    const int c = ca ? ca : cb;
    const std::int64_t dx = std::int64_t{q.x} - p.x, dy = std::int64_t{q.y} - p.y;
    // The crossing is worked exactly in 128-bit integers: a 16.16 slope
    // loses up to a pixel per 65536 pixels of distance, which for ends
    // billions of pixels away puts the crossing far off its pixel (or, in
    // 32 bits, overflows).
    if (c & (kTop | kBottom)) {
      const std::int64_t edge = (c & kTop) ? 0 : yMax;
      p.x = static_cast<Int32>(p.x + static_cast<std::int64_t>(Wide{edge - p.y} * dx / dy));
      p.y = static_cast<Int32>(edge);
    } else {
      const std::int64_t edge = (c & kLeft) ? 0 : xMax;
      p.y = static_cast<Int32>(p.y + static_cast<std::int64_t>(Wide{edge - p.x} * dy / dx));
      p.x = static_cast<Int32>(edge);
    }
  }
  return 0;
}

bool PlaceLabelOnLines(MapViewRecord* map, FeatureRef label, const DrawRequest& request, Int16 width, UInt16 height,
                       Int16* x, Int16* y) {
  if (!map || !label || !x || !y || !request.transform) return false;
  std::vector<UInt16> refs;
  if (!LabelRefs(label, &refs) || refs.empty()) return false;
  for (UInt16 r : refs)
    if (r & 1) return false;
  for (UInt16 r : refs) {
    const tiles::Feature line = ReferencedLine(request.tile, r);
    if (!line) return false;
    DrawRequest projected = request;
    std::vector<devPoint> pts;
    if (!FeatureDevicePoints(line, projected, &pts)) continue;
    bool found = false;
    std::int64_t bestLength = 0;
    devPoint best{0, 0};
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
      devPoint a = pts[i], b = pts[i + 1];
      if (!ClipSegmentToScreen(&a, &b)) continue;
      const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
      const std::int64_t length = dx * dx + dy * dy;
      const devPoint mid{static_cast<Int32>((std::int64_t{a.x} + b.x) / 2),
                         static_cast<Int32>((std::int64_t{a.y} + b.y) / 2)};
      const RectangleType rect{static_cast<Int16>(mid.x - width / 2), static_cast<Int16>(mid.y - height / 2), width,
                               static_cast<Int16>(height)};
      if (DeclutterRectCollides(&rect)) continue;
      if (!found || length > bestLength) {
        found = true;
        bestLength = length;
        best = mid;
      }
    }
    if (found) {
      *x = static_cast<Int16>(best.x);
      *y = static_cast<Int16>(best.y);
      return true;
    }
  }
  return false;
}

// --- Text ---------------------------------------------------------------------------

LabelFontState SelectLabelFont(HDC dc) {
  LabelFontState s;
  if (!dc) return s;
  s.font = display::CreateTextFont(display::TextFont::Label, 0);
  if (s.font) s.oldFont = SelectObject(dc, s.font);
  s.oldMode = SetBkMode(dc, TRANSPARENT);
  return s;
}

void RestoreLabelFont(HDC dc, const LabelFontState& s) {
  if (!dc) return;
  if (s.oldMode) SetBkMode(dc, s.oldMode);
  if (s.oldFont) SelectObject(dc, s.oldFont);
  if (s.font) DeleteObject(s.font);
}

void DrawLabelText(HDC dc, const char* text, Int32 length, Int32 x, Int32 y, UInt8 white) {
  const std::u16string w = Wide16(text, length);
  if (!dc || w.empty()) return;
  const COLORREF old = SetTextColor(dc, white ? RGB(255, 255, 255) : RGB(0, 0, 0));
  ExtTextOutW(dc, x, y, 0, nullptr, w.data(), static_cast<UINT>(w.size()), nullptr);
  SetTextColor(dc, old);
}

bool PlaceTextAlongSegment(devPoint a, devPoint b, Int32 w, Int32 h, devPoint* start, devPoint* end) {
  tiles::NamePlacement p;
  if (!tiles::PlaceNameAlongSegment(a, b, w, h, 0, &p)) return false;
  auto i16 = [](Int32 v) { return static_cast<Int16>(std::clamp<Int32>(v, INT16_MIN, INT16_MAX)); };
  auto collides = [&](devPoint from, devPoint to) {
    return DeclutterLineCollides(i16(from.x), i16(from.y), i16(to.x), i16(to.y)) != 0;
  };
  if (collides(p.start, p.end) || collides(p.midStart, p.midEnd)) return false;
  const RectangleType draw = DrawRect();
  auto inside = [&](devPoint q) {
    return q.x >= draw.left && q.x < draw.left + draw.width && q.y >= draw.top && q.y < draw.top + draw.height;
  };
  if (!inside(p.midStart) || !inside(p.midEnd) || collides(p.lowStart, p.lowEnd)) return false;
  AddLineToDeclutter(i16(p.start.x), i16(p.start.y), i16(p.end.x), i16(p.end.y));
  AddLineToDeclutter(i16(p.midStart.x), i16(p.midStart.y), i16(p.midEnd.x), i16(p.midEnd.y));
  AddLineToDeclutter(i16(p.lowStart.x), i16(p.lowStart.y), i16(p.lowEnd.x), i16(p.lowEnd.y));
  if (start) *start = p.start;
  if (end) *end = p.end;
  return true;
}

namespace {

// Whether the middle of a segment of a run (its points' box in tile units)
// can lie near enough the draw rectangle to carry a name h high: both ends
// of the name's middle line must lie on the rectangle (PlaceTextAlongSegment),
// so their middle, which lies h / 2 from the segment's middle give or take
// the roundings of PlaceNameAlongSegment (less than 1.5 pixels each, three
// of them), does too. Turned or not, as the points are projected.
bool RunMayMeetDrawRect(const view::TileTransform& t, const UInt8* units, Int16 h) {
  const RectangleType draw = DrawRect();
  const double m = h / 2.0 + 6;
  const double left = draw.left - m, right = double(draw.left) + draw.width - 1 + m;
  const double top = draw.top - m, bottom = double(draw.top) + draw.height - 1 + m;
  auto at = [](Int32 origin, UInt32 step, UInt8 b) {
    return std::int64_t{origin} + static_cast<std::int64_t>((std::uint64_t{b} * step) >> 16);
  };
  const std::int64_t x0 = at(t.originX, t.xstep, units[0]), x1 = at(t.originX, t.xstep, units[2]);
  const std::int64_t y0 = at(t.originY, t.ystep, units[1]), y1 = at(t.originY, t.ystep, units[3]);
  // Where a coordinate could wrap in 32 bits the answer is left open.
  constexpr std::int64_t kNear = std::int64_t{1} << 29;
  for (std::int64_t v : {x0, x1, y0, y1, std::int64_t{t.center.x}, std::int64_t{t.center.y}}) {
    if (v <= -kNear || v >= kNear) return true;
  }
  if (!t.rotated) return double(x1) >= left && double(x0) <= right && double(y1) >= top && double(y0) <= bottom;
  const double cx = t.center.x, cy = t.center.y;
  return proj::TurnedBoxMayMeet(double(x0) - cx, double(y0) - cy, double(x1) - cx, double(y1) - cy, t.sine, t.cosine,
                                left - cx, top - cy, right - cx, bottom - cy);
}

}  // namespace

namespace {

// The name goes along a segment of at least this many pixels
// (PlaceNameAlongSegment).
constexpr UInt32 kNameSegment = 10;

// A street name placed, its run and what its points say read now or (kKept)
// as the caller kept them.
template <bool kKept>
bool PlaceStreetName(tiles::TileRecord tile, FeatureRef label, const view::TileTransform& transform,
                     const tiles::NameRun* kept) {
  // Every test below only looks, and a name fails at the first that fails
  // it: the cheapest, and those that fail most names, come first.
  const tiles::Feature run = kKept ? kept->run : tiles::LabelChooseStreetRun(tile, label);
  if (!run) return false;
  // The name goes along a segment of at least 10 pixels (PlaceNameAlongSegment):
  // the streets of a zoomed-out map have none, which their tile units tell
  // before a point is projected or the text measured.
  const tiles::PointRotation rotation{transform.sine, transform.cosine, transform.center};
  const devPoint origin{transform.originX, transform.originY};
  const tiles::PointRotation* turn = transform.rotated ? &rotation : nullptr;
  UInt8 units[4] = {0, 0, 255, 255};
  if (kKept ? !tiles::NameRunMayReach(*kept, transform.xstep, transform.ystep, origin, turn, kNameSegment, units)
            : !tiles::RunMayReach(run, transform.xstep, transform.ystep, origin, turn, kNameSegment, units)) {
    return false;
  }
  if (LabelCount(label) > 0) return false;
  char text[256];
  const UInt16 length = tiles::StreetNameText(label, text, sizeof text);
  if (length == 0) return false;
  const Int16 h = display::FontLineHeight(display::TextFont::Turned);
  if (h < 0 || !RunMayMeetDrawRect(transform, units, h)) return false;
  DrawRequest request;
  request.tile = tile;
  request.transform = &transform;
  std::vector<devPoint> pts;
  if (!FeatureDevicePoints(run, request, &pts) || pts.size() < 2) return false;
  UInt16 longest = 0;
  if (!tiles::LongestSegment(pts.data(), static_cast<UInt16>(pts.size()), &longest)) return false;
  // The longest segment must be long enough on its own (10 pixels, as
  // RunMayReach took it); the name then goes along the straight stretch
  // that segment lies on, as far as the draw rectangle shows it. Streets
  // are often drawn through a point every half block or less: their
  // longest segment alone holds a short name only, and the larger label
  // face then lost every name.
  const devPoint a = pts[longest], b = pts[longest + 1];
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  if (dx * dx + dy * dy < 100) return false;
  const RectangleType draw = DrawRect();
  devPoint from{}, to{};
  if (!tiles::StraightStretchIn(pts.data(), static_cast<UInt16>(pts.size()), longest, draw.left, draw.top,
                                draw.left + draw.width - 1, draw.top + draw.height - 1, &from, &to)) {
    return false;
  }
  const Int16 w = display::TextWidth(text, static_cast<Int16>(length), display::TextFont::Turned);
  if (w < 0) return false;
  devPoint start{}, end{};
  if (!PlaceTextAlongSegment(from, to, w, h, &start, &end)) return false;
  tiles::TextDrawRotated(text, static_cast<Int16>(length), start, end);
  LabelRecord(label);
  return true;
}

}  // namespace

bool LabelPlaceRareveName(GraphicsContext* /*gc*/, tiles::TileRecord tile, FeatureRef label,
                          const view::TileTransform& transform) {
  return PlaceStreetName<false>(tile, label, transform, nullptr);
}

bool StreetNameMayFit(const tiles::NameRun& kept, const view::TileTransform& transform) {
  if (!kept.run) return false;
  const tiles::PointRotation rotation{transform.sine, transform.cosine, transform.center};
  return tiles::NameRunMayReach(kept, transform.xstep, transform.ystep, devPoint{transform.originX, transform.originY},
                                transform.rotated ? &rotation : nullptr, kNameSegment);
}

bool LabelPlaceStreetName(GraphicsContext* /*gc*/, tiles::TileRecord tile, FeatureRef label,
                          const view::TileTransform& transform, const tiles::NameRun* kept) {
  return kept ? PlaceStreetName<true>(tile, label, transform, kept)
              : PlaceStreetName<false>(tile, label, transform, nullptr);
}

}  // namespace maplib::style
