// Line primitives: the private record (colours, pixel width, scaled dash
// pattern), pens, solid polylines and dash patterns cut with Bresenham steps.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "internal.h"
#include "ztutil/ztutil.h"

namespace {

__extension__ typedef __int128 Wide;

// A scaled length stored in its signed byte: clamped rather than wrapped,
// so a long dash stays a long dash and a cut stays a cut.
char DashByte(double v) {
  return static_cast<char>(static_cast<signed char>(std::clamp(std::floor(v + 0.5), -128.0, 127.0)));
}

std::uint32_t PrivColour(std::int32_t c) {
  return c < 0 ? 0u : 0x02000000u | (static_cast<std::uint32_t>(c) & 0x00FFFFFFu);
}

// The pattern of an emulated pen style; null for other styles or no memory.
// The whole buffer is kept: a byte that scaled to 0 ends the pattern there,
// and the walk may read on to the buffer's last 0.
char* EmulatedDash(std::uint32_t style, double w, double r) {
  const char dot = DashByte(r);
  char buffer[7] = {};
  std::size_t n = 0;
  switch (style & 0xF) {
    case 1: buffer[0] = DashByte(22 * r), buffer[1] = DashByte((w + 10) * r * 1.25), n = 3; break;
    case 2: buffer[0] = dot, buffer[1] = DashByte((w + 8) * r * 1.25), n = 3; break;
    case 3:
    case 4: {
      const char g = DashByte((w + 4) * r * 1.25);
      buffer[0] = DashByte(12 * r), buffer[1] = g, buffer[2] = dot, buffer[3] = g;
      if ((style & 0xF) == 4) buffer[4] = dot, buffer[5] = g;
      n = (style & 0xF) == 3 ? 5 : 7;
      break;
    }
    default: return nullptr;
  }
  auto* out = static_cast<char*>(std::malloc(n));
  if (out != nullptr) std::memcpy(out, buffer, n);
  return out;
}

char* ScaledDash(const symFeatTable* table, std::uint32_t offset, double r) {
  if (static_cast<std::int32_t>(offset) < 0 || table == nullptr || table->dashPool == nullptr) return nullptr;
  if (offset >= table->dashPoolSize) return nullptr;
  const char* s = table->dashPool + offset;
  const std::size_t n = strnlen(s, table->dashPoolSize - offset);
  if (n == 0 || n == table->dashPoolSize - offset) return nullptr;  // empty, or not ended inside the pool
  auto* out = static_cast<char*>(std::malloc(n + 1));
  if (out == nullptr) return nullptr;
  for (std::size_t i = 0; i < n; ++i) {
    const double b = static_cast<signed char>(s[i]);
    out[i] = DashByte(i % 2 == 0 ? b * r : b * r * 1.25);
  }
  out[n] = 0;
  return out;
}

gfxLinePriv* LinePriv(symPrimitive* p) {
  if (p == nullptr || p->type != symTypeLine) return nullptr;
  return static_cast<gfxLinePriv*>(p->priv);
}

}  // namespace

int gfxInitLinePriv(gfxContext* c, symPrimitive* p, symFeatTable* table) {
  auto* priv = static_cast<gfxLinePriv*>(std::calloc(1, sizeof(gfxLinePriv)));
  if (priv == nullptr) return -1;
  const bool translucent = (p->mode & 0xA000) == 0xA000;
  const std::uint16_t mode = p->mode;
  if (translucent) p->mode = 3;
  const double r = c->lineDpiRatio;
  priv->dash = ScaledDash(table, p->line.dashOffset, r);
  const float w = p->line.width;
  priv->width = w < 0 ? -w : static_cast<float>(std::floor(double(w) * r + 0.5));
  if (c->osKind != 1 && priv->width > 1.0f && priv->dash == nullptr)
    priv->dash = EmulatedDash(static_cast<std::uint32_t>(p->line.penStyle), priv->width, r);
  symDrawFn draw = priv->dash != nullptr ? &gfxDrawDashedLine : &gfxDrawSolidLine;
  priv->colour = PrivColour(p->line.colour);
  priv->background = PrivColour(p->line.background);
  const bool hidden = (p->flags & symFlagHidden) != 0;
  if (p->mode == 5 || hidden) draw = &gfxDrawNothing;
  gfxLineFreePriv(p);
  p->priv = priv;
  gfxInstallDraw(p, draw, translucent && !hidden, mode, priv->savedDraw);
  return 0;
}

void gfxLineFreePriv(symPrimitive* p) {
  auto* priv = static_cast<gfxLinePriv*>(p->priv);
  if (priv == nullptr) return;
  std::free(priv->dash);
  priv->dash = nullptr;
  MemIfFree(&p->priv);
}

int gfxLineInit(gfxContext* c, symPrimitive* p, symFeatTable* table) { return gfxInitLinePriv(c, p, table); }
void gfxLineRelease(symPrimitive* p) { gfxLineFreePriv(p); }

const char* gfxLineGetDash(symPrimitive* p) {
  gfxLinePriv* priv = LinePriv(p);
  return priv == nullptr ? nullptr : priv->dash;
}

float gfxLineGetWidth(symPrimitive* p) {
  gfxLinePriv* priv = LinePriv(p);
  return priv == nullptr ? 0.0f : priv->width;
}

void gfxLineSetMBR(gfxContext* c, symDataLine* item, datRect* rect) {
  devRect box;
  utlPointsSetMBR(item->points, item->points == nullptr ? 0 : item->count, &box);
  *rect = datRect{box.left, box.top, box.right, box.bottom};
  const float w = item->primitive->line.width;
  if (w == 1.0f) return;
  const double h = w < 0 ? std::floor((-double(w) + 1.0) * 0.5) : std::floor((double(w) * c->lineDpiRatio + 1.0) * 0.5);
  // Grown in 64 bits and kept inside the 32-bit plane.
  const auto g = static_cast<std::int64_t>(std::clamp(h, 0.0, 4e9));
  auto fit = [](std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  };
  rect->left = fit(rect->left - g);
  rect->top = fit(rect->top - g);
  rect->right = fit(rect->right + g);
  rect->bottom = fit(rect->bottom + g);
}

HPEN gfxLineCreatePen(symPrimitive* p, COLORREF colour) {
  const auto* priv = static_cast<const gfxLinePriv*>(p->priv);
  const auto n = static_cast<std::int32_t>(priv->width);
  const auto style = static_cast<std::uint32_t>(p->line.penStyle);
  if (n == 1) {
    const LOGPEN pen{style & ~0xFF00u, POINT{1, 0}, colour};
    return CreatePenIndirect(&pen);
  }
  const LOGBRUSH brush{BS_SOLID, colour, 0};
  return ExtCreatePen(style | PS_GEOMETRIC, static_cast<DWORD>(std::max(n, 0)), &brush, 0, nullptr);
}

void gfxLineSelectPen(gfxContext* c, HDC dc, symPrimitive* p) {
  if (c->currentPrimitive == p) return;
  c->currentPrimitive = p;
  const auto* priv = static_cast<const gfxLinePriv*>(p->priv);
  SetTextColor(dc, priv->colour);
  if (p->line.background >= 0) {
    SetBkColor(dc, priv->background);
    SetBkMode(dc, OPAQUE);
  } else {
    SetBkMode(dc, TRANSPARENT);
  }
  if (priv->width != 1.0f && p->line.patternBitmap >= 0) {
    symFeatTable* table = gfxGetFeatTable(c, p);
    if (table == nullptr || p->line.patternBitmap >= table->bitmapCount) return;
    symBitmap* bitmap = &table->bitmaps[p->line.patternBitmap];
    if (gfxRealizeBitmap(c, bitmap, table, gfxKindPlain) != 0) return;
    gfxSelectBrush(c, CreatePatternBrush(static_cast<gfxBitmapPriv*>(bitmap->priv)->plain));
    const LOGBRUSH solid{BS_SOLID, priv->colour, 0};
    gfxSelectPen(c, ExtCreatePen(static_cast<std::uint32_t>(p->line.penStyle) | PS_GEOMETRIC,
                                 static_cast<DWORD>(priv->width), &solid, 0, nullptr));
    gfxSetRop2(dc, p->mode);
    return;
  }
  gfxSelectPen(c, gfxLineCreatePen(p, priv->colour));
  gfxSetRop2(dc, p->mode);
}

namespace {
bool PathDue(const symPrimitive* p) { return p->line.patternBitmap >= 0 && p->line.width > 1.0f; }
}  // namespace

bool gfxLineBeginPath(HDC dc, const symPrimitive* p) {
  if (!PathDue(p)) return false;
  BeginPath(dc);
  return true;
}

void gfxLineEndPath(HDC dc, const symPrimitive* p) {
  if (!PathDue(p)) return;
  EndPath(dc);
  WidenPath(dc);
  FillPath(dc);
}

void gfxDrawSolidLine(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataLine*>(data);
  symPrimitive* p = item->primitive;
  if (item->points == nullptr || item->count <= 0) return;
  HDC dc = c->dc;
  gfxLineSelectPen(c, dc, p);
  const bool path = gfxLineBeginPath(dc, p);
  const float w = p->line.width;
  const bool thin = !(w > 1.0f);  // a width that is not a number counts as thin
  const std::int32_t chunk = thin ? 2048 : 1024;
  const auto* pts = reinterpret_cast<const POINT*>(item->points);
  for (std::int32_t at = 0; item->count - at >= 2;) {
    const std::int32_t n = std::min(item->count - at, chunk);
    Polyline(dc, pts + at, n);
    at += n - 1;
  }
  const devPoint last = item->points[item->count - 1];
  if (thin) {
    SetPixelV(dc, last.x, last.y, static_cast<const gfxLinePriv*>(p->priv)->colour);
  } else if (item->count == 1) {
    const POINT twice[2] = {pts[0], pts[0]};
    Polyline(dc, twice, 2);
  }
  if (path) gfxLineEndPath(dc, p);
}

namespace {

// The position after i steps of a segment's Bresenham walk: the minor axis
// has moved floor(i minor / major + 1/2) pixels.
struct Segment {
  std::int64_t x0, y0, sx, sy, major, minor;
  bool xMajor;
  POINT At(std::int64_t i) const {
    const auto c = static_cast<std::int64_t>((Wide(2) * i * minor + major) / (Wide(2) * major));
    const std::int64_t a = xMajor ? i : c, b = xMajor ? c : i;
    return POINT{static_cast<LONG>(x0 + sx * a), static_cast<LONG>(y0 + sy * b)};
  }
};

// Steps [first, last] of the walk whose pixels can lie in `box`.
void VisibleSteps(const Segment& s, const gfxBox& box, std::int64_t* first, std::int64_t* last) {
  const std::int64_t m0 = s.xMajor ? s.x0 : s.y0, n0 = s.xMajor ? s.y0 : s.x0;
  const std::int64_t mLo = s.xMajor ? box.left : box.top, mHi = s.xMajor ? box.right : box.bottom;
  const std::int64_t nLo = s.xMajor ? box.top : box.left, nHi = s.xMajor ? box.bottom : box.right;
  const std::int64_t smaj = s.xMajor ? s.sx : s.sy, smin = s.xMajor ? s.sy : s.sx;
  std::int64_t lo = smaj > 0 ? mLo - m0 : m0 - mHi, hi = smaj > 0 ? mHi - m0 : m0 - mLo;
  const std::int64_t L = smin > 0 ? nLo - n0 : n0 - nHi, H = smin > 0 ? nHi - n0 : n0 - nLo;
  if (s.minor == 0) {
    if (L > 0 || H < 0) hi = lo - 1;
  } else {
    const Wide two = 2;
    auto ceilDiv = [](Wide a, Wide b) { return a >= 0 ? (a + b - 1) / b : a / b; };
    if (L > 0) lo = std::max<std::int64_t>(lo, static_cast<std::int64_t>(ceilDiv((two * L - 1) * s.major, two * s.minor)));
    if (H < 0) {
      hi = lo - 1;
    } else {
      const Wide h = ceilDiv((two * H + 1) * s.major, two * s.minor) - 1;
      if (h < hi) hi = static_cast<std::int64_t>(h);
    }
  }
  *first = lo;
  *last = hi;
}

// Runs of at most 127 + 3 points: a run's steps number at most its dash
// byte plus one, and each takes at most one segment start.
constexpr int kRunPoints = 136;

struct DashState {
  const char* dash;
  gfxDashSink sink;
  void* user;
  std::int32_t counter = 0, index = 0;
  bool on = true;
  POINT run[kRunPoints];
  int n = 0;

  signed char Byte() const { return static_cast<signed char>(dash[index]); }
  void Append(POINT p) {
    if (n == kRunPoints) {  // cannot happen with the bound above; kept safe
      sink(user, run, n, on);
      run[0] = run[n - 1];
      n = 1;
    }
    run[n++] = p;
  }
  // Steps left before the next cut, counting the cutting step.
  std::int64_t ToCut() const { return std::max<std::int64_t>(1, std::int64_t(Byte()) + 1 - counter); }
  void Cut(POINT p) {
    Append(p);
    sink(user, run, n, on);
    on = !on;
    ++index;
    if (dash[index] == 0) index = 0;
    run[0] = p;
    n = 1;
    counter = 1;
  }
  // From a cut at `index`, the steps until the index comes back to it with
  // the next cut, and the runs that takes (0 bytes send the index to 0).
  void Cycle(std::int64_t* steps, std::int64_t* runs) const {
    *steps = 0;
    *runs = 0;
    std::int32_t i = index;
    do {
      *steps += std::max<std::int64_t>(1, static_cast<signed char>(dash[i]));
      ++*runs;
      ++i;
      if (dash[i] == 0) i = 0;
    } while (i != index);
  }
};

// Steps i .. i + k - 1 of the segment, none of them visible: the pattern
// is advanced arithmetically; only the first cut (which may end a visible
// run) and the last one (where the next run starts) are placed.
void SkipSteps(DashState& st, const Segment& s, std::int64_t i, std::int64_t k) {
  std::int64_t toCut = st.ToCut();
  if (toCut > k) {
    st.counter += static_cast<std::int32_t>(k);
    return;
  }
  std::int64_t at = i + toCut - 1;
  st.Cut(s.At(at));
  std::int64_t left = k - toCut;  // steps after `at`
  std::int64_t steps, runs;
  st.Cycle(&steps, &runs);
  // Whole cycles return the index to where it is (the index sits at a cut).
  bool cutAgain = false;
  if (left >= steps) {
    const std::int64_t cycles = left / steps;
    at += cycles * steps;
    left -= cycles * steps;
    if ((cycles * runs) % 2 != 0) st.on = !st.on;
    cutAgain = true;
  }
  for (toCut = st.ToCut(); toCut <= left; toCut = st.ToCut()) {
    at += toCut;
    left -= toCut;
    st.on = !st.on;
    ++st.index;
    if (st.dash[st.index] == 0) st.index = 0;
    st.counter = 1;
    cutAgain = true;
  }
  if (cutAgain) {
    st.run[0] = s.At(at);
    st.n = 1;
  }
  st.counter += static_cast<std::int32_t>(left);
}

}  // namespace

void gfxLineWalkDashes(const devPoint* pts, std::int32_t count, const char* dash, const gfxBox& box, gfxDashSink sink,
                       void* user) {
  if (pts == nullptr || count <= 0 || dash == nullptr) return;
  DashState st;
  st.dash = dash;
  st.sink = sink;
  st.user = user;
  for (std::int32_t i = 1; i < count; ++i) {
    const devPoint a = pts[i - 1], b = pts[i];
    if (a.x == b.x && a.y == b.y) continue;
    st.Append(POINT{a.x, a.y});
    Segment s{};
    s.x0 = a.x;
    s.y0 = a.y;
    const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
    s.sx = dx < 0 ? -1 : 1;
    s.sy = dy < 0 ? -1 : 1;
    s.xMajor = std::abs(dx) > std::abs(dy);
    s.major = s.xMajor ? std::abs(dx) : std::abs(dy);
    s.minor = s.xMajor ? std::abs(dy) : std::abs(dx);
    std::int64_t first, last;
    VisibleSteps(s, box, &first, &last);
    first = std::max<std::int64_t>(first, 1);
    last = std::min(last, s.major);
    if (first > last) {
      SkipSteps(st, s, 1, s.major);
      continue;
    }
    if (first > 1) SkipSteps(st, s, 1, first - 1);
    POINT p;
    for (std::int64_t k = first; k <= last; ++k) {
      p = s.At(k);
      ++st.counter;
      if (st.counter > st.Byte()) st.Cut(p);
    }
    if (last < s.major) SkipSteps(st, s, last + 1, s.major - last);
  }
  st.Append(POINT{pts[count - 1].x, pts[count - 1].y});
  if (st.n > 1) sink(user, st.run, st.n, st.on);
}

namespace {

struct DashDraw {
  HDC dc;
  HPEN gap;
  HGDIOBJ pen;
};

void DrawRun(void* user, const POINT* run, int n, bool on) {
  auto* d = static_cast<DashDraw*>(user);
  if (on) {
    Polyline(d->dc, run, n);
  } else if (d->gap != nullptr) {
    SelectObject(d->dc, d->gap);
    Polyline(d->dc, run, n);
    SelectObject(d->dc, d->pen);
  }
}

}  // namespace

gfxBox gfxVisibleBox(const gfxContext* c, std::int64_t margin) {
  const devRect& r = c->clipRegion != nullptr ? c->clipRect : c->deviceRect;
  return gfxBox{r.left - margin, r.top - margin, std::int64_t(r.right) + margin, std::int64_t(r.bottom) + margin};
}

void gfxDrawDashedLine(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataLine*>(data);
  symPrimitive* p = item->primitive;
  auto* priv = static_cast<gfxLinePriv*>(p->priv);
  const std::int32_t style = p->line.penStyle;
  p->line.penStyle = style & ~7;
  if (item->points != nullptr && item->count > 0) {
    HDC dc = c->dc;
    gfxLineSelectPen(c, dc, p);
    DashDraw d{dc, nullptr, c->pen};
    if ((priv->background & 0x00FFFFFFu) != 0 && p->line.patternBitmap < 0)
      d.gap = gfxLineCreatePen(p, priv->background);
    const bool path = gfxLineBeginPath(dc, p);
    // Pixels beyond the box by more than the pen reaches stay unseen.
    const gfxBox box = gfxVisibleBox(c, static_cast<std::int64_t>(std::min(priv->width, 1e6f)) + 2);
    gfxLineWalkDashes(item->points, item->count, priv->dash, box, &DrawRun, &d);
    if (path) gfxLineEndPath(dc, p);
    if (d.gap != nullptr) DeleteObject(d.gap);
  }
  p->line.penStyle = style;
}
