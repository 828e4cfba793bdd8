// Styles by kind and class, and the area, line and symbol routines.
#include "style/style.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "display/display.h"
#include "geo/geodesy.h"
#include "view/view.h"

namespace maplib::style {
namespace {

__extension__ using Wide = __int128;

constexpr UInt8 kHatch[8] = {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88};
constexpr UInt8 kMarsh[8] = {0x52, 0x29, 0x02, 0x88, 0x50, 0x05, 0x10, 0x88};
constexpr UInt8 kWaterDots[8] = {0x00, 0x00, 0x00, 0x18, 0x00, 0x3C, 0x00, 0x00};

UInt8 Index(UInt8 r, UInt8 g, UInt8 b) { return PaletteIndexFromRGB(r, g, b); }

UInt32 ReadBE32(FeatureRef f, UInt32 at) {
  return at + 4 <= f.size ? platform::GetBE32(f.data + at) : 0;
}

// Selects a pen (and optionally a brush) for the life of the scope, and
// deletes it after unless it is kept elsewhere.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ obj, bool owned = true) : dc_(dc), obj_(obj), owned_(owned) {
    if (obj_) old_ = SelectObject(dc_, obj_);
  }
  ~Selected() {
    if (old_) SelectObject(dc_, old_);
    if (obj_ && owned_) DeleteObject(obj_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;
  bool ok() const { return old_ != nullptr; }

 private:
  HDC dc_;
  HGDIOBJ obj_;
  bool owned_;
  HGDIOBJ old_ = nullptr;
};

// Symbol vertices in units of the symbol size.
struct Vertex {
  double x, y;
};
struct Shape {
  Vertex v[6];
  int n = 0;
};
Shape g_shapes[4];

}  // namespace

bool StyleFeature(FeatureRef f, UInt8* foreground, UInt8* background, UInt8* pattern, UInt8* solid) {
  if (!f || f.size < 4 || !foreground || !background) return false;
  const UInt8 kind = f.data[0];
  UInt8 fg = f.data[1], bg = f.data[2], sol = 1;
  const UInt8 flags = f.data[3];
  const UInt8* pat = nullptr;
  if (kind >= 128 && kind <= 131) {
    if (f.size < 8) return false;
    switch (ReadBE32(f, 4) & ~0x3FFu) {
      case 0x08814000: fg = Index(128, 128, 128); break;
      case 0x08814400: fg = Index(51, 153, 51); break;
      case 0x08814800: fg = Index(0, 51, 204); break;
      case 0x08812400: fg = Index(51, 204, 102); break;
      case 0x08813C00: fg = Index(85, 85, 85); break;
      case 0x08814C00: fg = Index(128, 0, 128); break;
      default:
        if (fg == 0) fg = Index(128, 128, 128);
        break;
    }
  } else if (kind == 3 || kind == 10) {
    if (f.size < 10) return false;
    const UInt32 code = ReadBE32(f, 6) & ~0x3FFu;
    if (code == 0x11020800) fg = 215;
    if (code == 0x11040800) fg = Index(0, 153, 255);
  } else if (kind == 4 || kind == 11 || kind == 12) {
    if (f.size < 10) return false;
    const UInt32 full = ReadBE32(f, 6);
    const UInt32 code = full & ~0x3FFu;
    if (flags & 0x04) {
      pat = kHatch;
      sol = 0;
      bg = fg;
    }
    if (code == 0x11864400) {
      pat = kMarsh;
      sol = 0;
      fg = bg = 215;
    } else if (code == 0x118A1C00) {
      pat = kMarsh;
      sol = 0;
      fg = bg = Index(144, 110, 88);
    } else if (code == 0x118A1400) {
      pat = kMarsh;
      sol = 0;
      fg = bg = Index(144, 144, 24);
    } else if (code == 0x118A1000) {
      pat = kWaterDots;
      sol = 0;
      fg = bg = Index(0, 121, 164);
    } else if (code == 0x118D0400) {
      sol = 1;
      fg = bg = Index(238, 238, 238);
    }
    if ((full >> 16) == 0x1184) {
      sol = 1;
      fg = bg = Index(0, 153, 255);
    }
  }
  *foreground = fg;
  *background = bg;
  if (pattern && pat) std::memcpy(pattern, pat, 8);
  if (solid) *solid = sol;
  return true;
}

Style StyleOf(FeatureRef feature) {
  Style s;
  StyleFeature(feature, &s.foreground, &s.background, s.pattern, &s.solid);
  return s;
}

namespace {

// A feature's points placed (and turned) by a tile's transform into out,
// which has room for them; count is how many there are.
template <typename P>
bool PlacedPoints(FeatureRef feature, const view::TileTransform& t, std::vector<P>* out, UInt16* count) {
  tiles::PointRotation rotation{t.sine, t.cosine, t.center};
  return tiles::FeatureGetPoints(feature, count, out->data(), static_cast<UInt16>(out->size()), t.xstep, t.ystep,
                                 devPoint{t.originX, t.originY}, t.rotated ? &rotation : nullptr);
}

}  // namespace

bool FeatureDevicePoints(FeatureRef feature, const DrawRequest& request, std::vector<devPoint>* out) {
  if (!out) return false;
  out->clear();
  try {
    if (!request.transform) {
      if (!request.points) return request.count == 0;
      out->assign(request.points, request.points + request.count);
      return true;
    }
    const UInt16 n = tiles::FeaturePointCount(feature);
    if (n == 0) return false;
    out->resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  UInt16 count = 0;
  if (!PlacedPoints(feature, *request.transform, out, &count)) {
    out->clear();
    return false;
  }
  out->resize(count);
  return true;
}

namespace {

// FeatureDevicePoints into the GDI's points, which a line is drawn with. The
// vector keeps its size from line to line: only what a longer line adds is
// made (and cleared) anew.
bool LinePoints(FeatureRef feature, const DrawRequest& request, std::vector<POINT>* out) {
  try {
    if (!request.transform) {
      if (!request.points) return false;
      out->resize(request.count);
      for (UInt16 i = 0; i < request.count; ++i) (*out)[i] = POINT{request.points[i].x, request.points[i].y};
      return true;
    }
    const UInt16 n = tiles::FeaturePointCount(feature);
    if (n == 0) return false;
    if (out->size() < n) out->resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  UInt16 count = 0;
  if (!PlacedPoints(feature, *request.transform, out, &count)) {
    return false;
  }
  out->resize(count);
  return true;
}

}  // namespace

void DrawAreaFeature(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request) {
  Style s;
  if (!StyleFeature(feature, &s.foreground, &s.background, s.pattern, &s.solid)) return;
  // The view's own vector, kept from area to area: no allocation an area.
  std::vector<devPoint> ownPoints;
  std::vector<devPoint>& pts = gc ? gc->linePoints : ownPoints;
  if (!FeatureDevicePoints(feature, request, &pts)) return;
  gfx::PolygonFill(gfx::TargetDC(gc), static_cast<Int32>(pts.size()), pts.data(), s.foreground, s.solid,
                   s.solid ? nullptr : s.pattern, nullptr, gc ? &gc->pens : nullptr);
}

void WalkDecorations(const devPoint* points, std::size_t count, bool ticks, bool squares, Int32 margin,
                     DecorationSink* sink) {
  if (!points || count < 2 || !sink || (!ticks && !squares)) return;
  RectangleType screen;
  display::DisplayExtent(&screen);
  // The visible box grown by the margin, for finding the stations worth
  // visiting; 16 bits hold it (a screen is far smaller).
  const Int32 m = std::clamp<Int32>(margin, 0, 1000);
  const RectangleType box{static_cast<Int16>(-m), static_cast<Int16>(-m), static_cast<Int16>(screen.width + 2 * m),
                          static_cast<Int16>(screen.height + 2 * m)};
  std::int64_t s = 4;
  int p = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const devPoint a = points[i], b = points[i + 1];
    const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
    // dx^2 + dy^2 may pass 64 bits; beyond that the length is held at the
    // root of the largest 64-bit value.
    const Wide sqWide = Wide{dx} * dx + Wide{dy} * dy;
    const std::uint64_t sq = sqWide > Wide{UINT64_MAX} ? UINT64_MAX : static_cast<std::uint64_t>(sqWide);
    const std::int64_t L = geo::OddStepRoot64(sq);
    if (L == 0) continue;
    // t * dx can pass 64 bits for segments billions of pixels long.
    auto at = [&](std::int64_t t) {
      return devPoint{static_cast<Int32>(a.x + static_cast<std::int64_t>(Wide{t} * dx / L)),
                      static_cast<Int32>(a.y + static_cast<std::int64_t>(Wide{t} * dy / L))};
    };
    const std::int64_t nx = (std::int64_t{a.y} - b.y) * 6 / L, ny = (std::int64_t{b.x} - a.x) * 6 / L;
    auto tick = [&](std::int64_t t) {
      if (!ticks) return;
      const devPoint c = at(t);
      sink->Tick(devPoint{static_cast<Int32>(c.x - nx / 2), static_cast<Int32>(c.y - ny / 2)},
                 devPoint{static_cast<Int32>(c.x + nx / 2), static_cast<Int32>(c.y + ny / 2)});
    };
    auto square = [&](std::int64_t t) {
      if (squares && t <= L) sink->Square(at(t));
    };
    // Stations are s + 8k for k = 0 .. n - 1.
    const std::int64_t n = L > s ? (L - s + 7) / 8 : 0;
    devPoint c1 = a, c2 = b;
    if (gfx::ClipSegment(box, &c1, &c2)) {
      // Only the stations along the visible piece (a station or two either
      // side of it) are visited.
      auto offsetOf = [&](devPoint q) {
        const std::int64_t ex = std::int64_t{q.x} - a.x, ey = std::int64_t{q.y} - a.y;
        return static_cast<std::int64_t>(std::abs(dx) >= std::abs(dy) ? Wide{ex} * L / dx : Wide{ey} * L / dy);
      };
      std::int64_t t1 = offsetOf(c1), t2 = offsetOf(c2);
      if (t1 > t2) std::swap(t1, t2);
      auto near = [&](std::int64_t t) { return t >= t1 - 16 && t <= t2 + 16; };
      if (p == 0 && s != 0) {
        if (near(s)) tick(s);
        if (near(s / 2)) square(s / 2);
      }
      const std::int64_t kFrom = std::max<std::int64_t>(0, (t1 - s) / 8 - 2);
      const std::int64_t kTo = std::min<std::int64_t>(n - 1, (t2 - s) / 8 + 2);
      for (std::int64_t k = kFrom; k <= kTo; ++k) {
        tick(s + 8 * k);
        const std::int64_t c = k + p;
        if (c % 2 == 1 && (c / 2) % 2 == 0) square(s + 8 * k + 4);
      }
    }
    p = static_cast<int>((n + p) % 2);
    s = s + 8 * n - L;
  }
}

namespace {

class DecorationPainter : public DecorationSink {
 public:
  DecorationPainter(HDC dc, Int32 width) : dc_(dc), half_((width + 3) / 2) {}
  void Tick(devPoint from, devPoint to) override {
    MoveToEx(dc_, from.x, from.y, nullptr);
    LineTo(dc_, to.x, to.y);
  }
  void Square(devPoint c) override {
    Rectangle(dc_, c.x - half_, c.y - half_, c.x + half_, c.y + half_);
  }

 private:
  HDC dc_;
  Int32 half_;
};

}  // namespace

void DrawLineFeature(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request) {
  HDC dc = gfx::TargetDC(gc);
  if (!dc || !feature || feature.size < 10) return;
  Style s;
  if (!StyleFeature(feature, &s.foreground, &s.background, nullptr, nullptr)) return;
  const UInt8 flags = feature.data[3];
  const UInt32 code = ReadBE32(feature, 6);
  UInt8 lineColour = s.foreground, centreColour = s.background;
  bool centre = (flags & 0x01) != 0;
  bool dashed = false;        // the line itself
  bool centreDashed = false;  // the centre line
  if (code == 0x110610D0) {
    lineColour = 215;
    centreColour = Index(255, 255, 0);
    centre = true;
    centreDashed = true;
  }
  const Int32 width = request.transform ? tiles::LineWidthForClass(request.transform->mag, code) : request.width;
  if (code == 0x110610D0 && width < 3) centre = false;
  const bool squares = LineHasSquares(code);
  if ((flags & 0x02) || squares) dashed = true;
  if ((code & ~0x3FFu) == 0x11020800) {
    dashed = true;
    centre = false;
  }
  if (dashed) centreDashed = true;
  const bool ticks = LineHasTicks(code);

  // The points go straight into the GDI's points, in the view's graphics
  // context (a draw of a thousand streets allocates nothing).
  std::vector<POINT> ownLine;
  std::vector<POINT>& line = gc ? gc->line : ownLine;
  if (!LinePoints(feature, request, &line) || line.size() < 2) return;
  const COLORREF colour = gfx::PaletteColor(lineColour);
  // Dashed pens draw their gaps in the background colour: opaque mode, so
  // that the gaps do not depend on what the context was left in.
  const int oldMode = SetBkMode(dc, OPAQUE);
  {
    const gfx::CachedPen linePen(gc ? &gc->pens : nullptr, dashed ? PS_DASH : PS_SOLID, dashed ? 1 : width, colour);
    Selected pen(dc, linePen.get(), false);
    if (!pen.ok()) {
      SetBkMode(dc, oldMode);
      return;
    }
    if (ticks || squares) {
      Selected solidPen(dc, squares ? CreatePen(PS_SOLID, 1, colour) : nullptr);
      Selected brush(dc, squares ? CreateSolidBrush(colour) : nullptr);
      DecorationPainter painter(dc, width);
      std::vector<devPoint> ownPoints;
      std::vector<devPoint>& pts = gc ? gc->linePoints : ownPoints;
      try {
        pts.resize(line.size());
        for (std::size_t i = 0; i < line.size(); ++i) pts[i] = devPoint{line[i].x, line[i].y};
        WalkDecorations(pts.data(), pts.size(), ticks, squares, width + 8, &painter);
      } catch (const std::bad_alloc&) {
        // no decorations when memory is short; the line is still drawn
      }
    }
    Polyline(dc, line.data(), static_cast<int>(line.size()));
  }
  if (centre) {
    const gfx::CachedPen centrePen(gc ? &gc->pens : nullptr, centreDashed ? PS_DASH : PS_SOLID, 1,
                                   gfx::PaletteColor(centreColour));
    Selected pen(dc, centrePen.get(), false);
    const COLORREF oldBk = SetBkColor(dc, colour);
    if (pen.ok()) Polyline(dc, line.data(), static_cast<int>(line.size()));
    SetBkColor(dc, oldBk);
  }
  SetBkMode(dc, oldMode);
}

void BuildSymbolShapes() {
  g_shapes[1] = Shape{{{0, -0.5}, {0.5, 0}, {0, 0.5}, {-0.5, 0}}, 4};
  g_shapes[2] = Shape{{{0, -0.5}, {0.5, 0}, {0.5, 0.5}, {-0.5, 0.5}, {-0.5, 0}, {0, -0.5}}, 6};
  g_shapes[3] = Shape{{{0, 0}, {0, -1.5}, {1.0, -1.0}, {0, -0.5}, {0, 0}}, 5};
}

void DrawSymbol(GraphicsContext* gc, Int32 shape, Int16 xSize, Int16 ySize, UInt8 foreground, UInt8 /*background*/,
                devPoint center) {
  if (shape < 1 || shape > 3 || g_shapes[shape].n == 0) return;
  const Shape& sh = g_shapes[shape];
  devPoint pts[6];
  for (int i = 0; i < sh.n; ++i) {
    pts[i].x = center.x + static_cast<Int32>(std::floor(xSize * sh.v[i].x + 0.5));
    pts[i].y = center.y + static_cast<Int32>(std::floor(ySize * sh.v[i].y + 0.5));
  }
  gfx::PolygonFill(gfx::TargetDC(gc), sh.n, pts, foreground, 1, nullptr, nullptr, gc ? &gc->pens : nullptr);
}

}  // namespace maplib::style
