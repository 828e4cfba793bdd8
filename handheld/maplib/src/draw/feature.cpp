// Which features of a tile are drawn, and where a tile lands on the screen.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "draw/draw.h"
#include "draw/cache_access.h"
#include "proj/projection.h"
#include "proj/rotation.h"

namespace maplib::draw {
namespace {

UInt16 BE16(const UInt8* p) { return static_cast<UInt16>((p[0] << 8) | p[1]); }

bool InRange(UInt32 code, UInt32 lo, UInt32 hi) { return code >= lo && code <= hi; }

bool IsLine(UInt8 kind) { return kind == tiles::kKindLine || kind == tiles::kKindLineRuns; }
bool IsArea(UInt8 kind) { return kind == 4 || kind == 11 || kind == 12; }

// One window edge: (v - lo) * 255 / (hi - lo) + 0.5, clamped to 0-255. A
// zero-width box gives `empty` instead of dividing by zero.
UInt8 Edge(UInt32 v, UInt32 lo, UInt32 hi, UInt8 empty) {
  if (hi <= lo) return empty;
  const double r = double(v - lo) * 255.0 / double(hi - lo) + 0.5;
  if (!(r < 255.0)) return 255;
  return r <= 0 ? 0 : static_cast<UInt8>(r);
}

// 16.16 device pixels per tile unit for a tile `span` pixels across, the
// span taken in unsigned 32-bit arithmetic as before.
UInt32 StepOf(UInt32 span) {
  const UInt32 scaled = span << 16;
  return static_cast<UInt32>((std::uint64_t{scaled} + 254u) / 255u);
}

bool ShapeShown(UInt16 flags, UInt8 kind, UInt32 code, Int8 mag) {
  if (InRange(code, 0x11851400, 0x118517FF)) return false;
  const UInt32 cls = code >> 16;
  auto bit = [&](int b) { return (flags >> b) & 1; };
  if (IsLine(kind)) {
    switch (cls) {
      case 0x1104: return bit(4) && mag >= 11;
      case 0x1105: return InRange(code, 0x11050C00, 0x11050FFF) ? bit(6) : true;
      case 0x1107:
        if (!bit(1)) return false;
        if (InRange(code, 0x11070400, 0x11070BFF)) return mag >= 2;
        if (InRange(code, 0x11070C00, 0x11070FFF)) return mag >= 9;
        if (InRange(code, 0x11071000, 0x110717FF)) return bit(3) && mag >= 11;
        return true;
      case 0x1108: return bit(1);
      case 0x110E:
        if (!bit(7)) return false;
        return InRange(code, 0x110E0410, 0x110E041F) ? mag >= 9 : mag >= 11;
      default: return true;
    }
  }
  if (IsArea(kind)) {
    switch (cls) {
      case 0x1184: return bit(4);
      case 0x1185: case 0x118B: case 0x118C: case 0x118F: return false;
      case 0x1186: case 0x118D: return bit(8);
      case 0x118A:
        if (InRange(code, 0x118A1000, 0x118A13FF) || InRange(code, 0x118A1C00, 0x118A1FFF)) return true;
        return bit(8);
      default: return true;
    }
  }
  return true;
}

}  // namespace

void TileMakeTransform(MapViewRecord* map, view::TileTransform* out, tiles::TileRecord tile) {
  tiles::TileHeader h;
  if (!tiles::TileReadHeader(tile, &h)) {
    *out = view::TileTransform{};
    return;
  }
  TileMakeTransform(map, out, h);
}

void TileMakeTransform(MapViewRecord* map, view::TileTransform* out, const tiles::TileHeader& h) {
  *out = view::TileTransform{};
  devPoint o{0, 0}, f{0, 0};
  proj::ProjectPoint(map->projection, &o, geoPoint{h.box.xmin, h.box.ymin});
  proj::ProjectPoint(map->projection, &f, geoPoint{h.box.xmax, h.box.ymax});
  out->valid = 1;
  // Steps rounded up: (bx * step) >> 16 is then floor(bx * (F - O) / 255)
  // for every bx, so 255 lands on F itself, where the next tile's 0 lands.
  // A truncated step leaves each tile a pixel short of its neighbour (255
  // on F - 1), and a turned view opens that pixel into seams.
  out->xstep = StepOf(static_cast<UInt32>(f.x) - static_cast<UInt32>(o.x));
  out->ystep = StepOf(static_cast<UInt32>(f.y) - static_cast<UInt32>(o.y));
  out->originX = o.x;
  out->originY = o.y;
  SetViewTurn(map, out);
  out->mag = map->mag;
}

void SetViewTurn(MapViewRecord* map, view::TileTransform* out) {
  out->rotated = map->rotated;
  if (map->rotated && map->rotation) {
    out->sine = map->rotation->headingSin;
    out->cosine = map->rotation->headingCos;
    out->center = view::RectMiddle(map->area);
  }
}

TileWindow TileWindowFor(const geoRect& b, const geoRect& t) {
  TileWindow w;
  w.xlow = b.xmin < t.xmin ? 0 : Edge(b.xmin, t.xmin, t.xmax, 0);
  w.ylow = b.ymin < t.ymin ? 0 : Edge(b.ymin, t.ymin, t.ymax, 0);
  w.xhigh = t.xmax < b.xmax ? 255 : Edge(b.xmax, t.xmin, t.xmax, 255);
  w.yhigh = t.ymax < b.ymax ? 255 : Edge(b.ymax, t.ymin, t.ymax, 255);
  return w;
}

TurnedFrame TurnedFrameFor(double sine, double cosine, devPoint centre, const RECT& visible, Int32 margin) {
  TurnedFrame f;
  // A unit b lands at p = origin + floor(b * step / 2^16), turned to
  // q = centre + trunc(R (p - centre)), and trunc moves a coordinate by less
  // than 1: q within the grown box means R (p - centre) lies within that box
  // less the centre and grown by 1 (and by 1 more here for the rounding of
  // the doubles).
  const double cx = centre.x, cy = centre.y, s = sine, c = cosine;
  f.sine = s, f.cosine = c, f.cx = cx, f.cy = cy;
  f.left = double(visible.left) - margin - 2 - cx;
  f.right = double(visible.right) + margin + 2 - cx;
  f.top = double(visible.top) - margin - 2 - cy;
  f.bottom = double(visible.bottom) + margin + 2 - cy;
  // R is a rotation, its inverse its transpose: p - centre lies within the
  // box's corners turned back, whose bounding box gives a tile's window.
  f.xlo = 1e300, f.xhi = -1e300, f.ylo = 1e300, f.yhi = -1e300;
  for (double u : {f.left, f.right}) {
    for (double v : {f.top, f.bottom}) {
      const double x = u * c - v * s, y = u * s + v * c;
      f.xlo = std::min(f.xlo, x), f.xhi = std::max(f.xhi, x), f.ylo = std::min(f.ylo, y), f.yhi = std::max(f.yhi, y);
    }
  }
  // A box's corners turn to u = c x + s y and v = c y - s x (x and y their
  // placed coordinates less the centre), truncated by less than 1; a pixel
  // more allows for the rounding of the doubles: a box can show when some
  // corner's u lies from left - 2 to right + 2 and some corner's v from
  // top - 2 to bottom + 2 (proj::TurnedBoxMayMeet), its placed corners
  // worked out and turned. Most boxes are far from those edges: placed, x
  // is ox + b kx less a fraction below 1 (the floor), so that c x lies
  // within |c| of c (ox + b kx), on the side c's sign gives, and likewise
  // each term. The linear forms without the floors, widened by those
  // amounts (and a little for their own rounding and that of the corners'
  // test), answer no for a box the corners' test turns down, and narrowed
  // by them yes for one it passes. Each form is monotone in each box byte,
  // so that its least and most over a box are at its corners.
  constexpr double kRounding = 1.0 / 1024;
  // A floor lowers x and y: c x + s y falls by up to `uFalls` and rises by
  // up to `uRises`; c y - s x likewise with -s.
  const double uFalls = std::max(c, 0.0) + std::max(s, 0.0), uRises = std::max(-c, 0.0) + std::max(-s, 0.0);
  const double vFalls = std::max(c, 0.0) + std::max(-s, 0.0), vRises = std::max(-c, 0.0) + std::max(s, 0.0);
  f.uLimits[0] = f.right + 2 + uFalls + kRounding;
  f.uLimits[1] = -(f.left - 2 - uRises - kRounding);
  f.vLimits[0] = f.bottom + 2 + vFalls + kRounding;
  f.vLimits[1] = -(f.top - 2 - vRises - kRounding);
  f.uSure[0] = f.right + 2 - uRises - kRounding;
  f.uSure[1] = -(f.left - 2 + uFalls + kRounding);
  f.vSure[0] = f.bottom + 2 - vRises - kRounding;
  f.vSure[1] = -(f.top - 2 + vFalls + kRounding);
  return f;
}

TurnedReach TurnedReachFor(const TurnedFrame& f, const view::TileTransform& t) {
  TurnedReach r;
  const double cx = f.cx, cy = f.cy, s = f.sine, c = f.cosine;
  r.left = f.left, r.right = f.right, r.top = f.top, r.bottom = f.bottom;
  r.sine = s, r.cosine = c, r.cx = cx, r.cy = cy;
  r.originX = t.originX, r.originY = t.originY, r.xstep = t.xstep, r.ystep = t.ystep;
  // floor(b * step / 2^16) within [lo, hi] + centre - origin: b from
  // floor(lo * 2^16 / step) up to ceil((hi + 1) * 2^16 / step), a unit wider
  // still either way.
  auto axis = [](double lo, double hi, double centre, Int32 origin, UInt32 step, UInt8* low, UInt8* high) {
    if (step == 0) return true;  // every unit lands on the origin: no narrowing
    const double a = (lo + centre - origin - 1) * 65536.0 / step - 1;
    const double b = (hi + centre - origin + 2) * 65536.0 / step + 1;
    if (!(b >= 0) || !(a <= 255)) return false;
    *low = a <= 0 ? 0 : static_cast<UInt8>(std::floor(a));
    *high = b >= 255 ? 255 : static_cast<UInt8>(std::ceil(b));
    return true;
  };
  r.any = axis(f.xlo, f.xhi, cx, t.originX, t.xstep, &r.window.xlow, &r.window.xhigh) &&
          axis(f.ylo, f.yhi, cy, t.originY, t.ystep, &r.window.ylow, &r.window.yhigh);
  // The test on the view's axes takes unturned coordinates as they are;
  // where they could wrap in 32 bits it is not made.
  constexpr std::int64_t kNear = std::int64_t{1} << 29;
  const std::int64_t spanX = static_cast<std::int64_t>((std::uint64_t{255} * t.xstep) >> 16);
  const std::int64_t spanY = static_cast<std::int64_t>((std::uint64_t{255} * t.ystep) >> 16);
  auto near = [&](std::int64_t v) { return v > -kNear && v < kNear; };
  r.exact = near(t.originX) && near(t.originX + spanX) && near(t.originY) && near(t.originY + spanY) &&
            near(t.center.x) && near(t.center.y);
  // The box test's forms (the frame's limits hold why), with the tile's
  // placement taken off their limits.
  const double kx = t.xstep / 65536.0, ky = t.ystep / 65536.0;
  const double ox = double(t.originX) - cx, oy = double(t.originY) - cy;
  const double u0 = c * ox + s * oy, v0 = c * oy - s * ox;
  r.u[0] = c * kx;
  r.u[1] = s * ky;
  r.v[0] = -s * kx;
  r.v[1] = c * ky;
  r.uLimits[0] = f.uLimits[0] - u0;
  r.uLimits[1] = f.uLimits[1] + u0;
  r.vLimits[0] = f.vLimits[0] - v0;
  r.vLimits[1] = f.vLimits[1] + v0;
  r.uSure[0] = f.uSure[0] - u0;
  r.uSure[1] = f.uSure[1] + u0;
  r.vSure[0] = f.vSure[0] - v0;
  r.vSure[1] = f.vSure[1] + v0;
  return r;
}

TurnedReach TurnedReachFor(const view::TileTransform& t, const RECT& visible, Int32 margin) {
  return TurnedReachFor(TurnedFrameFor(t.sine, t.cosine, t.center, visible, margin), t);
}

bool TurnedCornersMayShow(const TurnedReach& r, const UInt8* box) {
  auto at = [](std::int64_t origin, UInt32 step, UInt8 b) {
    return double(origin + static_cast<std::int64_t>((std::uint64_t{b} * step) >> 16));
  };
  const double x0 = at(r.originX, r.xstep, box[0]) - r.cx, x1 = at(r.originX, r.xstep, box[2]) - r.cx;
  const double y0 = at(r.originY, r.ystep, box[1]) - r.cy, y1 = at(r.originY, r.ystep, box[3]) - r.cy;
  return proj::TurnedBoxMayMeet(x0, y0, x1, y1, r.sine, r.cosine, r.left, r.top, r.right, r.bottom);
}

namespace {
constexpr Int8 kDotLevel[4] = {12, 13, 10, 8};
constexpr Int8 kSymbolLevel[4] = {13, 14, 11, 9};
UInt8 LevelClass(tiles::Feature label) { return label.size >= 9 ? (label.data[8] >> 6) & 3 : 0; }
}  // namespace

Int8 LabelDotLevel(tiles::Feature label) { return kDotLevel[LevelClass(label)]; }
Int8 LabelSymbolLevel(tiles::Feature label) { return kSymbolLevel[LevelClass(label)]; }

bool FeatureIsShown(UInt16 flags, tiles::TileRecord tile, tiles::Feature f, Int8 mag) {
  // A label's answer is its line's; one step of indirection, never more.
  for (int depth = 0; depth < 2; ++depth) {
    const UInt32 code = FeatureClassCode(f);
    if (!f || code >= 0x80000000u) return false;
    const UInt8 kind = f.kind();
    if (kind < 128) return ShapeShown(flags, kind, code, mag);
    if (kind == 128 || kind == 129) return (flags & 1) != 0;
    if (f.size < 14 || (f.data[8] & 0x1F) == 0) return false;
    const tiles::Feature line = tiles::TilePointer(tile, BE16(f.data + 12));
    if (!line || !IsLine(line.kind()) || line.size < 16) return false;
    if (kind == 130) {
      if ((FeatureClassCode(line) >> 16) == 0x1107 && !(flags & 0x20)) return false;
      if (line.data[3] & tiles::kShapeHasName) return false;
    }
    f = line;
  }
  return false;
}

bool FeatureInWindow(tiles::TileRecord tile, tiles::Feature f, const TileWindow& w) {
  if (!f) return false;
  const UInt8 kind = f.kind();
  if (kind == 128 || kind == 129) {
    if (f.size < 12) return false;
    const UInt8 x = f.data[10], y = f.data[11];
    return x >= w.xlow && x <= w.xhigh && y >= w.ylow && y <= w.yhigh;
  }
  if (kind >= 128) {
    if (f.size < 14 || (f.data[8] & 0x1F) == 0) return false;
    f = tiles::TilePointer(tile, BE16(f.data + 12));
    if (!f || f.kind() >= 128) return false;
  }
  if (f.size < 14) return false;
  const UInt8* box = f.data + 10;
  if (box[0] > w.xhigh || box[1] > w.yhigh || box[2] < w.xlow || box[3] < w.ylow) return false;
  if (IsArea(f.kind())) return (f.data[3] & tiles::kShapeDrawableArea) != 0;
  return true;
}

}  // namespace maplib::draw
