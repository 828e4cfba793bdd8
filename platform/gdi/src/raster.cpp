// Lines, filled shapes, pixels and blits.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <type_traits>
#include <vector>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "internal.h"
#include "outline.h"
#include "platform/gdi_fill.h"
#include "platform/gdi_testing.h"

namespace platform::gdi {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
bool gWideFills = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
__attribute__((target("avx2"))) void FillValuesWide(std::uint32_t* r, int n, std::uint32_t v) {
  const __m256i vv = _mm256_set1_epi32(static_cast<int>(v));
  std::uint32_t* const e = r + n;
  for (; e - r >= 32; r += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r), vv);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + 8), vv);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + 16), vv);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r + 24), vv);
  }
  for (; e - r >= 8; r += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(r), vv);
  if (r != e) _mm256_storeu_si256(reinterpret_cast<__m256i*>(e - 8), vv);  // the last eight, overlapping
}
#else
bool gWideFills = false;
void FillValuesWide(std::uint32_t* r, int n, std::uint32_t v) { std::fill(r, r + n, v); }
#endif

namespace {

// Line walks reach 2^32 steps, and their products 2^66: wider than 64 bits.
__extension__ using i128 = __int128;

template <class I>
I FloorDiv(I a, I b) {  // b > 0
  I q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}
template <class I>
I CeilDiv(I a, I b) {
  return -FloorDiv<I>(-a, b);
}

// The steps [*lo, *hi] of a walk whose pixels fall in the grown box, and
// the minor offset *k and error term *rem of step *lo; false for none. `I`
// must hold 2 * aMaj * (box reach): 64 bits do for walks under 2^29 steps.
template <class I>
bool VisibleSteps(std::int64_t aMaj, std::int64_t aMin, int sMaj, int sMin, std::int64_t a0, std::int64_t b0,
                  std::int64_t majLo, std::int64_t majHi, std::int64_t minLo, std::int64_t minHi, std::int64_t* first,
                  std::int64_t* last, std::int64_t* k, std::int64_t* rem) {
  I lo = 0, hi = aMaj - 1;
  if (sMaj > 0) {
    lo = std::max<I>(lo, I{majLo} - a0);
    hi = std::min<I>(hi, I{majHi} - a0);
  } else {
    lo = std::max<I>(lo, I{a0} - majHi);
    hi = std::min<I>(hi, I{a0} - majLo);
  }
  // Minor offset of step i: k(i) = floor((2 i aMin + aMaj) / (2 aMaj)),
  // which is monotonic, so the steps whose minor coordinate is visible
  // form one range too.
  const I kLo = sMin > 0 ? I{minLo} - b0 : I{b0} - minHi;
  const I kHi = sMin > 0 ? I{minHi} - b0 : I{b0} - minLo;
  if (aMin == 0) {
    if (kLo > 0 || kHi < 0) return false;
  } else {
    lo = std::max<I>(lo, CeilDiv<I>(2 * I{aMaj} * kLo - aMaj, 2 * I{aMin}));
    hi = std::min<I>(hi, CeilDiv<I>(2 * I{aMaj} * (kHi + 1) - aMaj, 2 * I{aMin}) - 1);
  }
  if (lo > hi) return false;
  const I num0 = 2 * lo * aMin + aMaj, den = 2 * I{aMaj};
  const I k0 = FloorDiv<I>(num0, den);
  *first = static_cast<std::int64_t>(lo);
  *last = static_cast<std::int64_t>(hi);
  *k = static_cast<std::int64_t>(k0);
  *rem = static_cast<std::int64_t>(num0 - k0 * den);  // in [0, 2 aMaj)
  return true;
}

// The styled pens' patterns, on and off pixels in turn along the walk:
// PS_DASH 6 on 4 off, PS_DOT 1 on 2 off, PS_DASHDOT 6 on 3 off 1 on 3 off,
// PS_DASHDOTDOT 6 on 3 off 1 on 3 off 1 on 3 off.
bool IsStyled(int style) { return style >= PS_DASH && style <= PS_DASHDOTDOT; }
int PeriodOf(int style) {
  static constexpr int kPeriod[] = {1, 10, 3, 13, 17};
  return kPeriod[style];
}
bool OnAt(int style, int phase) {
  switch (style) {
    case PS_DASH: return phase < 6;
    case PS_DOT: return phase < 1;
    case PS_DASHDOT: return phase < 6 || phase == 9;
    default: return phase < 6 || phase == 9 || phase == 13;
  }
}

// Calls plot(i, x, y) for every pixel i of the walk from (x0, y0) toward
// (x1, y1), the end excluded, that lies in the box [left, right) x [top,
// bottom) grown by `margin` on every side. The visible part of the walk is
// found by arithmetic, so a line millions of pixels long costs only what
// is inside the box. Returns the length of the whole walk.
template <class Plot>
std::int64_t Walk(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, const Target& t, int margin,
                  Plot plot) {
  const std::int64_t dx = x1 - x0, dy = y1 - y0;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
  if (aMaj == 0) return 0;
  if (t.Empty()) return aMaj;
  const int sMaj = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const int sMin = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
  const std::int64_t majLo = std::int64_t{xMajor ? t.left : t.top} - margin;
  const std::int64_t majHi = std::int64_t{xMajor ? t.right : t.bottom} - 1 + margin;
  const std::int64_t minLo = std::int64_t{xMajor ? t.top : t.left} - margin;
  const std::int64_t minHi = std::int64_t{xMajor ? t.bottom : t.right} - 1 + margin;
  // Most segments of a map lie wholly outside the view: their box says so.
  const std::int64_t b1 = xMajor ? y1 : x1, a1 = xMajor ? x1 : y1;
  if (std::max(a0, a1) < majLo || std::min(a0, a1) > majHi || std::max(b0, b1) < minLo ||
      std::min(b0, b1) > minHi) {
    return aMaj;
  }
  std::int64_t lo = 0, hi = aMaj - 1, k0 = 0, rem = aMaj;  // step 0: k 0, error aMaj
  const bool inside = std::min(a0, a1) >= majLo && std::max(a0, a1) <= majHi && std::min(b0, b1) >= minLo &&
                      std::max(b0, b1) <= minHi;
  // A walk wholly inside the box is visible from its first step to its
  // last, which is where lo, hi, k0 and rem start: only one that crosses
  // the box's edge needs its visible steps worked out.
  const bool any = inside || (aMaj < (std::int64_t{1} << 29)
                                  ? VisibleSteps<std::int64_t>(aMaj, aMin, sMaj, sMin, a0, b0, majLo, majHi, minLo,
                                                               minHi, &lo, &hi, &k0, &rem)
                                  : VisibleSteps<i128>(aMaj, aMin, sMaj, sMin, a0, b0, majLo, majHi, minLo, minHi, &lo,
                                                       &hi, &k0, &rem));
  if (!any) return aMaj;
  // From the first visible step on, the minor offset advances by
  // Bresenham's error term, which stays below 2 aMaj (< 2^34): the same
  // k(i) as the division, without it.
  const std::int64_t den64 = 2 * aMaj, step = 2 * aMin;
  // Every plotted pixel lies in the grown box, so its coordinates fit int.
  int maj = static_cast<int>(a0 + sMaj * lo), mnr = static_cast<int>(b0 + sMin * k0);
  const std::int64_t last = hi;
  for (std::int64_t i = lo;; ++i) {
    if (xMajor) {
      plot(i, maj, mnr);
    } else {
      plot(i, mnr, maj);
    }
    if (i == last) break;
    maj += sMaj;
    rem += step;
    if (rem >= den64) {
      rem -= den64;
      mnr += sMin;
    }
  }
  return aMaj;
}

// The round dot of a wide pen: (2dx - c)^2 + (2dy - c)^2 <= w^2, with c 1
// for even widths, so even dots reach one pixel further right and down.
template <class F>
void ForDot(int width, F f) {
  const int c = width % 2 == 0 ? 1 : 0;
  for (int dy = -(width - 1) / 2; dy <= width / 2; ++dy) {
    for (int dx = -(width - 1) / 2; dx <= width / 2; ++dx) {
      if ((2 * dx - c) * (2 * dx - c) + (2 * dy - c) * (2 * dy - c) <= width * width) f(dx, dy);
    }
  }
}

// Rows of the round dot: row dy covers columns [lo, hi] around the centre.
// Every row holds the centre column, which is what lets a wide line be
// drawn as one span per row (see StrokeWide).
struct DotRows {
  int first = 0, count = 0;  // dy of the first row, number of rows
  int lo[5] = {}, hi[5] = {};
};
constexpr DotRows MakeDot(int width) {
  DotRows d;
  d.first = -(width - 1) / 2;
  d.count = width;
  for (int i = 0; i < 5; ++i) {
    d.lo[i] = 1 << 20;
    d.hi[i] = -(1 << 20);
  }
  const int c = width % 2 == 0 ? 1 : 0;
  for (int dy = -(width - 1) / 2; dy <= width / 2; ++dy) {
    for (int dx = -(width - 1) / 2; dx <= width / 2; ++dx) {
      if ((2 * dx - c) * (2 * dx - c) + (2 * dy - c) * (2 * dy - c) <= width * width) {
        const int i = dy - d.first;
        d.lo[i] = std::min(d.lo[i], dx);
        d.hi[i] = std::max(d.hi[i], dx);
      }
    }
  }
  return d;
}
// By width; known when compiling, so that a filler made for one width has
// its dot's rows as constants.
constexpr std::array<DotRows, 6> kDots = {MakeDot(1), MakeDot(1), MakeDot(2), MakeDot(3), MakeDot(4), MakeDot(5)};
const DotRows& DotOf(int width) { return kDots[static_cast<std::size_t>(std::clamp(width, 1, 5))]; }
// A dot whose rows all span the same columns (widths 2 and 3): a filler
// takes its offsets once, after folding the runs' ends.
constexpr bool SquareDot(const DotRows& d) {
  for (int r = 1; r < d.count; ++r) {
    if (d.lo[r] != d.lo[0] || d.hi[r] != d.hi[0]) return false;
  }
  return true;
}

// Per-row extent of a wide line, rows [first, last] of the target.
struct RowSpans {
  std::vector<int> lo, hi;
  int first = 0, last = -1;
};

// Widens row `row`'s span to take in [a, b], first growing the rows held
// [first, last] to reach it (new rows start empty). The bounds are passed as
// references to the caller's locals so they stay in registers in the loops.
inline void WidenRowSpan(int* lo, int* hi, int& first, int& last, int row, int a, int b) {
  if (first > last) {
    first = last = row;
    lo[row] = a;
    hi[row] = b;
    return;
  }
  while (row < first) {
    --first;
    lo[first] = 1 << 30;
    hi[first] = -(1 << 30);
  }
  while (row > last) {
    ++last;
    lo[last] = 1 << 30;
    hi[last] = -(1 << 30);
  }
  lo[row] = std::min(lo[row], a);
  hi[row] = std::max(hi[row], b);
}

void StampPen(const DC& dc, const Target& t, const Pen& pen, int x, int y) {
  const std::uint32_t v = ToNative(*t.bmp, pen.color);
  WithPix(dc, *t.bmp, [&](auto pix) {
    auto put = [&](int px, int py) {
      if (px >= t.left && px < t.right && py >= t.top && py < t.bottom) pix.Put(px, py, v);
    };
    if (pen.style == PS_SOLID && pen.width > 1) {
      ForDot(pen.width, [&](int dx, int dy) { put(x + dx, y + dy); });
    } else {
      put(x, y);
    }
  });
}

// A solid wide pen stamps its round dot on every pixel of the walk. Each
// dot row holds the dot's centre column and consecutive walk pixels differ
// by at most one in each axis, so the stamps that reach a row join into one
// unbroken span there: the line is drawn as the union of those spans, one
// fill per row, which lights exactly the pixels the stamps would.
template <class Pix>
void StrokeWide(const Pix& pix, const Target& t, const DotRows& dot, std::uint32_t v, std::int64_t x0,
                std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  // A short segment wholly inside the view (most of a zoomed-out map) is
  // cheaper stamped dot row by dot row than gathered into spans.
  const std::int64_t reach = 2;  // of the widest dot from its centre
  // (only when each pixel may be written more than once: not under a ROP2)
  if (std::is_same_v<Pix, DirectPix> && std::max(x0 < x1 ? x1 - x0 : x0 - x1, y0 < y1 ? y1 - y0 : y0 - y1) <= 4 && std::min(x0, x1) - reach >= t.left &&
      std::max(x0, x1) + reach < t.right && std::min(y0, y1) - reach >= t.top && std::max(y0, y1) + reach < t.bottom) {
    Walk(x0, y0, x1, y1, t, 3, [&](std::int64_t, int x, int y) {
      for (int r = 0; r < dot.count; ++r) pix.Fill(y + dot.first + r, x + dot.lo[r], x + dot.hi[r] + 1, v);
    });
    return;
  }
  static RowSpans spans;  // every drawing call holds the library lock
  const int rows = t.bottom - t.top;
  if (static_cast<int>(spans.lo.size()) < rows) {
    spans.lo.resize(static_cast<std::size_t>(rows));
    spans.hi.resize(static_cast<std::size_t>(rows));
  }
  int* lo = spans.lo.data();
  int* hi = spans.hi.data();
  int first = 0, last = -1;  // rows (relative to t.top) holding a span
  // Stamps on a run of walk pixels in one row [xa, xb] at row y reach
  // [xa + lo, xb + hi] in each dot row: added once per run.
  auto addRun = [&](int y, int xa, int xb) {
    for (int r = 0; r < dot.count; ++r) {
      const int row = y + dot.first + r - t.top;
      if (row < 0 || row >= rows) continue;
      const int a = xa + dot.lo[r], b = xb + dot.hi[r];
      WidenRowSpan(lo, hi, first, last, row, a, b);
    }
  };
  bool open = false;
  int runY = 0, runA = 0, runB = 0;
  Walk(x0, y0, x1, y1, t, 3, [&](std::int64_t, int x, int y) {
    if (open && y == runY) {
      runA = std::min(runA, x);
      runB = std::max(runB, x);
      return;
    }
    if (open) addRun(runY, runA, runB);
    open = true;
    runY = y;
    runA = runB = x;
  });
  if (open) addRun(runY, runA, runB);
  for (int row = first; row <= last; ++row) {
    const int a = std::max(lo[row], t.left), b = std::min(hi[row], t.right - 1);
    if (a > b) continue;
    pix.Fill(row + t.top, a, b + 1, v);
  }
}

// One segment with the context's pen; `phase` is the dash count carried
// from segment to segment.
void Stroke(const DC& dc, const Target& t, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
            int& phase) {
  const Pen& pen = *dc.pen;
  if (pen.style == PS_NULL) return;
  if (IsStyled(pen.style)) {
    const int start = phase;
    const int period = PeriodOf(pen.style);
    const bool opaque = dc.bkMode == OPAQUE;
    if (t.Empty()) {
      phase = static_cast<int>((start + Walk(x0, y0, x1, y1, t, 0, [](std::int64_t, int, int) {})) % period);
      return;
    }
    // The walk keeps to the visible box, so pixels go straight to the surface.
    const std::uint32_t on = ToNative(*t.bmp, pen.color), off = ToNative(*t.bmp, dc.bkColor);
    std::int64_t n = 0;
    WithPix(dc, *t.bmp, [&](auto pix) {
      n = Walk(x0, y0, x1, y1, t, 0, [&](std::int64_t i, int x, int y) {
        if (OnAt(pen.style, static_cast<int>((start + i) % period))) {
          pix.Put(x, y, on);
        } else if (opaque) {
          pix.Put(x, y, off);
        }
      });
    });
    phase = static_cast<int>((start + n) % period);
    return;
  }
  if (t.Empty()) return;
  WithPix(dc, *t.bmp, [&](auto pix) {
    if (pen.width > 1) {
      StrokeWide(pix, t, DotOf(pen.width), ToNative(*t.bmp, pen.color), x0, y0, x1, y1);
      return;
    }
    const std::uint32_t v = ToNative(*t.bmp, pen.color);
    Walk(x0, y0, x1, y1, t, 0, [&](std::int64_t, int x, int y) { pix.Put(x, y, v); });
  });
}

// True when no pixel of the walk from (x0, y0) to (x1, y1) can fall in the
// target grown by `margin`: Walk plots nothing for such a segment.
bool Outside(const Target& t, int margin, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1) {
  return std::max(x0, x1) < std::int64_t{t.left} - margin || std::min(x0, x1) > std::int64_t{t.right} - 1 + margin ||
         std::max(y0, y1) < std::int64_t{t.top} - margin || std::min(y0, y1) > std::int64_t{t.bottom} - 1 + margin;
}

// The walk from (x0, y0) toward (x1, y1), its end excluded, as runs along
// its major axis in walk order: an x-major walk (|dx| >= |dy|) calls
// across(y, xa, xb) for each of its rows, pixels xa to xb (xa <= xb); a
// y-major one calls down(x, ya, n) for each of its columns, n pixels from row
// ya on in the walk's direction. The pixels are Walk's: the same error term
// decides where a run ends, a step at a time, but nothing is done for a
// pixel inside a run. Every coordinate and difference must fit in 30 bits.
template <class Across, class Down>
inline void WalkRuns(int x0, int y0, int x1, int y1, Across across, Down down) {
  const int dx = x1 - x0, dy = y1 - y0;
  const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  if (adx >= ady) {
    if (adx == 0) return;
    if (ady == 0) {
      const int xe = x1 - sx;
      across(y0, std::min(x0, xe), std::max(x0, xe));
      return;
    }
    // Step i moves the row on when the error term passes 2 |dx| (Walk's).
    int y = y0, start = x0, x = x0;
    for (int i = 1, rem = adx; i < adx; ++i) {
      x += sx;
      rem += 2 * ady;
      if (rem >= 2 * adx) {
        rem -= 2 * adx;
        across(y, std::min(start, x - sx), std::max(start, x - sx));
        y += sy;
        start = x;
      }
    }
    across(y, std::min(start, x), std::max(start, x));
    return;
  }
  if (adx == 0) {
    down(x0, y0, ady);
    return;
  }
  int x = x0, start = y0, y = y0;
  for (int i = 1, rem = ady; i < ady; ++i) {
    y += sy;
    rem += 2 * adx;
    if (rem >= 2 * ady) {
      rem -= 2 * ady;
      down(x, start, (y - start) * sy);
      x += sx;
      start = y;
    }
  }
  down(x, start, (y - start) * sy + 1);
}

// The walks of the segments of up to kShortSteps steps along each axis, as
// their runs: rows (from the first point) and columns from and to, in walk
// order, from the rule of Walk. The walk of no steps is its point alone (see
// WideChain::Inside).
constexpr int kShortSteps = 4;
struct ShortWalk {
  int runs = 0;
  int step = 0;  // the way its rows go, 1 down or -1 up
  int row[kShortSteps] = {}, from[kShortSteps] = {}, to[kShortSteps] = {};
};
constexpr std::array<ShortWalk, (2 * kShortSteps + 1) * (2 * kShortSteps + 1)> MakeShortWalks() {
  std::array<ShortWalk, (2 * kShortSteps + 1) * (2 * kShortSteps + 1)> walks{};
  for (int dy = -kShortSteps; dy <= kShortSteps; ++dy) {
    for (int dx = -kShortSteps; dx <= kShortSteps; ++dx) {
      ShortWalk& w = walks[static_cast<std::size_t>((dy + kShortSteps) * (2 * kShortSteps + 1) + dx + kShortSteps)];
      const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
      const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
      w.step = sy;
      const bool xMajor = adx >= ady;
      const int aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
      for (int i = 0; i < std::max(aMaj, 1); ++i) {
        const int k = aMaj == 0 ? 0 : (2 * i * aMin + aMaj) / (2 * aMaj);
        const int x = sx * (xMajor ? i : k), y = sy * (xMajor ? k : i);
        if (w.runs > 0 && w.row[w.runs - 1] == y) {
          w.from[w.runs - 1] = std::min(w.from[w.runs - 1], x);
          w.to[w.runs - 1] = std::max(w.to[w.runs - 1], x);
        } else {
          w.row[w.runs] = y;
          w.from[w.runs] = w.to[w.runs] = x;
          ++w.runs;
        }
      }
    }
  }
  return walks;
}
constexpr auto kShortWalks = MakeShortWalks();

// A stretch of a polyline along a row (Axis 0: x moves, y stays) or a column
// (Axis 1), the moving coordinate going up (Up) or down: from p on, the last
// point such that each point up to it has its predecessor's fixed coordinate,
// moves on the same way or not at all, and stays within `bound` (the grown
// view's far edge that way). Zoomed out, most of a street's points are such
// stretches (WideChain::Inside).
template <int Axis, bool Up>
const POINT* StretchEndOneByOne(const POINT* p, const POINT* end, int bound) {
  for (; p + 1 != end; ++p) {
    const int fixed0 = Axis == 0 ? p[0].y : p[0].x, fixed1 = Axis == 0 ? p[1].y : p[1].x;
    const int moved0 = Axis == 0 ? p[0].x : p[0].y, moved1 = Axis == 0 ? p[1].x : p[1].y;
    if (fixed1 != fixed0 || (Up ? (moved1 < moved0 || moved1 > bound) : (moved1 > moved0 || moved1 < bound))) break;
  }
  return p;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QARN_GDI_STRETCH_AVX2 1
// The same four points at a time: each point against its predecessor in one
// comparison of eight lanes, and only the fourth against the bound (the
// points before it lie between it and the start).
template <int Axis, bool Up>
__attribute__((target("avx2"))) const POINT* StretchEndByFours(const POINT* p, const POINT* end, int bound) {
  static_assert(sizeof(POINT) == 8, "two 32-bit coordinates");
  constexpr unsigned kFixed = Axis == 0 ? 0xF0F0F0F0u : 0x0F0F0F0Fu;
  constexpr unsigned kMoved = ~kFixed;
  while (end - p >= 5) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const auto same = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi32(a, b)));
    const auto back = static_cast<unsigned>(_mm256_movemask_epi8(Up ? _mm256_cmpgt_epi32(a, b) : _mm256_cmpgt_epi32(b, a)));
    const int last = Axis == 0 ? p[4].x : p[4].y;
    if ((same & kFixed) != kFixed || (back & kMoved) != 0 || (Up ? last > bound : last < bound)) break;
    p += 4;
  }
  return StretchEndOneByOne<Axis, Up>(p, end, bound);
}
#endif

bool gScalarStretches = false;  // tests: the stretches one point at a time
bool gFourRowFills = false;     // tests: a wide chain's rows four at a time
#if defined(QARN_GDI_STRETCH_AVX2)
const bool gAvx2 = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
// Slanted steps folded into target rows (WideChain::Slants): where the
// processor has AVX2, unless a test asks for the walk rows' runs. Set when
// the library is loaded, so that a polyline pays one load for it.
bool gSlants = [] {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") != 0;
}();
// A finished span of up to eight pixels stored with a mask, where the
// processor has AVX-512 (WideChain::LaySpansMasked), unless a test asks for
// the stores chosen by the span's length.
bool MaskedStores() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512vl") != 0;
}
bool gMaskedSpans = MaskedStores();
// Rows of a solid fill on a direct surface (FillRows) stored inline with
// AVX-512, unless a test asks for a call a row: a turned view's backgrounds
// are some 1,400 rows a redraw, most of 30 to 80 pixels, where the call, its
// choice by length and the wide fill's own call cost as much as the stores.
bool gMaskedRows = MaskedStores();
// Rows [i0, i1) of runs [from[i], to[i]) clipped to columns [left, right),
// `line` row i0: sixteen pixels a store, the last few one masked store.
__attribute__((target("avx512f"))) void FillRowsMasked(std::uint32_t* line, std::ptrdiff_t pitch, const int* from,
                                                       const int* to, int i0, int i1, int left, int right,
                                                       std::uint32_t v) {
  const __m512i vv = _mm512_set1_epi32(static_cast<int>(v));
  for (int i = i0; i < i1; ++i, line += pitch) {
    const int x0 = std::max(from[i], left), x1 = std::min(to[i], right);
    if (x0 >= x1) continue;
    std::uint32_t* p = line + x0;
    unsigned n = static_cast<unsigned>(x1 - x0);
    for (; n >= 16; n -= 16, p += 16) _mm512_storeu_si512(p, vv);
    if (n != 0) _mm512_mask_storeu_epi32(p, static_cast<__mmask16>((1u << n) - 1), vv);
  }
}
#else
bool gSlants = false;
#endif
bool gStepFolds = false;  // tests: a slanted chain's steps tested one by one in the loop (FoldSteps)

#if defined(QARN_GDI_STRETCH_AVX2)
// The stamps of a short slanted walk as spans of the target rows they reach,
// for a chain that folds them in as it goes (WideChain::Slants): eight lanes,
// lane 0 the first target row that the walk's first row reaches, counted the
// way the walk's rows go. Walk pixel (x, y) from the first point (y counted
// the rows' way) reaches lane y + r with dot row r going down and lane
// y + (W - 1 - r) with it going up (the dot's rows read upward). Lanes no
// stamp reaches hold an empty span, far out on both sides.
//
// Lane 7 is never reached: the chain's window slides on by moving every lane
// down (vpermd), and lane 7, copied into the lanes that come in, must be
// empty. So the walks kept are those whose rows and dot fit in seven lanes:
// up to 5 steps for widths 2 and 3, 4 for width 4, 3 for width 5.
constexpr int SlantSteps(int width) { return width <= 3 ? 5 : width == 4 ? 4 : 3; }
constexpr int kSlantFar = 1 << 29;  // an empty span's ends, beyond any coordinate plus a dot
struct alignas(32) SlantFold {
  int lo[8], hi[8];
};
template <int W>
struct SlantTable {
  static constexpr int kSteps = SlantSteps(W), kSide = 2 * kSteps + 1;
  // By the way rows go (down, up), then 1 + (dy + kSteps) * kSide + dx + kSteps
  // (entry 0 is left empty, so that a code of 0 can say "not folded").
  SlantFold fold[2][1 + kSide * kSide];
  // By the way rows go, then (dy + 8) * 16 + dx + 8: 0 for a step the chain
  // does not fold (along a row or a column, against its way, or longer than
  // kSteps), else its fold entry plus 256 times the rows from its first walk
  // row to its last.
  std::uint16_t code[2][256];
  // The same, as the byte offset of the step's fold entry from the way's
  // first (0 for a step not folded).
  std::uint16_t offset[2][256];
  int misses = 0;  // stamps beyond lane 6 (none, checked when compiling)
};
template <int W>
constexpr SlantTable<W> MakeSlantTable() {
  SlantTable<W> t{};
  constexpr DotRows dot = kDots[W];
  constexpr int n = SlantTable<W>::kSteps, side = SlantTable<W>::kSide;
  for (int up = 0; up < 2; ++up) {
    for (int i = 0; i < 8; ++i) {
      t.fold[up][0].lo[i] = kSlantFar;
      t.fold[up][0].hi[i] = -kSlantFar;
    }
    for (int dy = -n; dy <= n; ++dy) {
      for (int dx = -n; dx <= n; ++dx) {
        const int k = 1 + (dy + n) * side + dx + n;
        SlantFold& e = t.fold[up][k];
        for (int i = 0; i < 8; ++i) {
          e.lo[i] = kSlantFar;
          e.hi[i] = -kSlantFar;
        }
        if (up ? dy > 0 : dy < 0) continue;  // its rows go the other way: never folded so
        const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
        const int sx = dx < 0 ? -1 : 1;
        const bool xMajor = adx >= ady;
        const int aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
        int last = 0;
        for (int i = 0; i < std::max(aMaj, 1); ++i) {
          const int m = aMaj == 0 ? 0 : (2 * i * aMin + aMaj) / (2 * aMaj);
          const int x = sx * (xMajor ? i : m), y = xMajor ? m : i;  // y: rows on, the walk's way
          for (int r = 0; r < W; ++r) {
            const int lane = up ? y + (W - 1 - r) : y + r;
            if (lane < 0 || lane > 6) {
              ++t.misses;
              continue;
            }
            e.lo[lane] = std::min(e.lo[lane], x + dot.lo[r]);
            e.hi[lane] = std::max(e.hi[lane], x + dot.hi[r]);
          }
          last = y;
        }
        if ((dx == 0) == (dy == 0)) {
          t.code[up][(dy + 8) * 16 + dx + 8] = static_cast<std::uint16_t>(k + 256 * last);
          t.offset[up][(dy + 8) * 16 + dx + 8] = static_cast<std::uint16_t>(k * sizeof(SlantFold));
        }
      }
    }
  }
  return t;
}
template <int W>
constexpr SlantTable<W> kSlantTables = MakeSlantTable<W>();
static_assert(kSlantTables<2>.misses == 0 && kSlantTables<3>.misses == 0 && kSlantTables<4>.misses == 0 &&
              kSlantTables<5>.misses == 0);
static_assert(SlantSteps(2) <= 7 && 1 + SlantTable<2>::kSide * SlantTable<2>::kSide < 256,
              "codes take steps of up to 7 and hold the entry in a byte");
// The window slid on by s lanes: lane i takes lane i + s, lanes past the end lane 7.
alignas(32) constexpr int kLaneShift[8][8] = {
    {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 7}, {2, 3, 4, 5, 6, 7, 7, 7}, {3, 4, 5, 6, 7, 7, 7, 7},
    {4, 5, 6, 7, 7, 7, 7, 7}, {5, 6, 7, 7, 7, 7, 7, 7}, {6, 7, 7, 7, 7, 7, 7, 7}, {7, 7, 7, 7, 7, 7, 7, 7}};
#endif

template <int Axis, bool Up>
const POINT* StretchEnd(const POINT* p, const POINT* end, int bound) {
#if defined(QARN_GDI_STRETCH_AVX2)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2 && !gScalarStretches) return StretchEndByFours<Axis, Up>(p, end, bound);
#endif
  return StretchEndOneByOne<Axis, Up>(p, end, bound);
}

bool gScalarSkips = false;  // tests: points beyond a side of the view passed over one at a time

// The first of points [i, count) that is not beyond the bound on one axis
// (Axis 0: x, 1: y; Less: below it, else above it), or count.
template <int Axis, bool Less>
int BeyondOneByOne(const POINT* points, int i, int count, int bound) {
  while (i < count && (Less ? (Axis == 0 ? points[i].x : points[i].y) < bound
                            : (Axis == 0 ? points[i].x : points[i].y) > bound)) {
    ++i;
  }
  return i;
}
#if defined(QARN_GDI_STRETCH_AVX2)
// The same four points at a time: a street of a turned view runs on far
// beyond the view, hundreds of points a redraw.
template <int Axis, bool Less>
__attribute__((target("avx2"))) int BeyondByFours(const POINT* points, int i, int count, int bound) {
  const __m256i b = _mm256_set1_epi32(bound);
  constexpr unsigned kAxis = Axis == 0 ? 0x55u : 0xAAu;  // the coordinate's four lanes of eight
  for (; count - i >= 4; i += 4) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(points + i));
    const __m256i beyond = Less ? _mm256_cmpgt_epi32(b, v) : _mm256_cmpgt_epi32(v, b);
    const unsigned notBeyond = ~static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(beyond))) & kAxis;
    if (notBeyond != 0) return i + static_cast<int>(__builtin_ctz(notBeyond) / 2);
  }
  return BeyondOneByOne<Axis, Less>(points, i, count, bound);
}
#endif
template <int Axis, bool Less>
int Beyond(const POINT* points, int i, int count, int bound) {
#if defined(QARN_GDI_STRETCH_AVX2)
  if (gAvx2 && !gScalarSkips) return BeyondByFours<Axis, Less>(points, i, count, bound);
#endif
  return BeyondOneByOne<Axis, Less>(points, i, count, bound);
}

// The stamps of a solid wide pen along a polyline, on a surface where a
// pixel written twice with one colour is the same as written once. While the
// walk runs on without a gap and its rows go one way, the stamps reaching a
// row join into one span (as within one segment, see StrokeWide), so a whole
// street is gathered into one span per row and each row filled once. A gap
// (a segment off the view or cut by it) or a turn back in rows fills what
// was gathered and starts anew.
//
// The walk visits each row of a chain once, as one run of pixels. Only that
// run is kept while the walk goes on (two stores when it changes rows); the
// dot's rows are laid over the runs when the chain is filled: target row R
// is reached by dot row r of the stamps on walk row R - first - r.
//
// The polyline is clipped once: each point is tested against the view grown
// by the widest dot's reach, and a stretch of points inside it is walked run
// by run (WalkRuns) with no clipping arithmetic and no test per pixel; only a
// segment that crosses the grown view's edge is walked through Walk.
class WideChain {
 public:
  WideChain(const DirectPix& pix, const Target& t, const DotRows& dot, std::uint32_t v)
      : pix_(pix),
        t_(t),
        dot_(dot),
        v_(v),
        left_(t.left - 3),
        right_(t.right + 2),
        top_(t.top - 3),
        bottom_(t.bottom + 2),
        spanX_(static_cast<unsigned>(right_ - left_)),
        spanY_(static_cast<unsigned>(bottom_ - top_)) {
    static RowSpans runs;  // the walk rows' runs; every drawing call holds the library lock
    const std::size_t need = static_cast<std::size_t>(t.bottom) + 2 * kPad + 8;
    if (runs.lo.size() < need) {
      runs.lo.resize(need);
      runs.hi.resize(need);
    }
    runLo_ = runs.lo.data() + kPad;
    runHi_ = runs.hi.data() + kPad;
  }
  WideChain(const WideChain&) = delete;
  WideChain& operator=(const WideChain&) = delete;

  // The polyline's segments in turn. Each point's side of the grown view is
  // worked out once: a segment with both ends beyond one side stamps nothing
  // visible (Walk would plot none of it), a stretch of segments inside it
  // goes to Inside, anything else through Walk.
  void Polyline(const POINT* points, int count) {
    // Repeats of the last point light nothing (Inside counts on that).
    while (count > 1 && points[count - 1].x == points[count - 2].x && points[count - 1].y == points[count - 2].y) {
      --count;
    }
    bool joined = false;  // the walk so far ended where the next segment starts
    unsigned prev = Side(points[0]);
    for (int i = 1; i < count;) {
      if (prev == 0) {
        for (;;) {
          i = Inside(points, i, count, joined);  // points[i] is beyond the grown view, or i is count
#if defined(QARN_GDI_STRETCH_AVX2)
          if (i >= 0) [[likely]] break;
          // Or Inside stopped at a slanted step (~i): slanted steps are
          // folded into target rows as they come (Slants), up to a point
          // beyond the grown view or a step along a row or a column, which
          // Inside takes on from.
          i = static_cast<int>(SlantsFor(points + ~i, points + count) - points);
          if (i == count || !InGrown(points[i])) break;
#else
          break;
#endif
        }
        if (i == count) return;
      } else {
        // A street that leaves the view goes on beyond one side: its points
        // there are passed over with one comparison each.
        const int from = i;
        if (prev & 1u) {
          i = Beyond<0, true>(points, i, count, left_);
        } else if (prev & 2u) {
          i = Beyond<0, false>(points, i, count, right_);
        } else if (prev & 4u) {
          i = Beyond<1, true>(points, i, count, top_);
        } else {
          i = Beyond<1, false>(points, i, count, bottom_);
        }
        if (i == count) return;
        if (i != from) {
          joined = false;
          prev = Side(points[i - 1]);
        }
      }
      const unsigned side = Side(points[i]);
      if ((prev & side) == 0) {
        const POINT a = points[i - 1], b = points[i];
        Flush();
        Open o{kNoRow, 0, 0, 0};
        Walk(a.x, a.y, b.x, b.y, t_, 3, [&](std::int64_t, int x, int y) { Add(o, y, x, x); });
        Keep(o);
      }
      joined = false;
      prev = side;
      ++i;
    }
  }

  // Fills the gathered spans and leaves no chain.
  void Flush() {
    if (open_) Fill(runY_, runA_, runB_);
  }

 private:
  // Walk rows lie within the grown view, 3 rows beyond the target's, and a
  // chain's neighbours up to 4 rows further are marked empty when it is
  // filled, and read up to 7 more in blocks of eight rows: the runs are kept
  // for the surface's rows -8 to bottom + 15.
  static constexpr int kPad = 8;
  static constexpr int kNone = 1 << 30;
  static constexpr int kNoRow = INT32_MIN;
  using PixelQuad = std::uint32_t __attribute__((vector_size(16)));  // four pixels

  // The open run of a chain, walk row y's pixels [a, b], and the way the
  // chain's rows go (1 down, -1 up, 0 not yet known); y is kNoRow while no
  // chain is open. Sixteen bytes, passed and returned in registers: kept in
  // the chain while a stretch of segments is walked, the stores of the runs
  // would make the compiler keep them in memory.
  struct Open {
    int y, a, b, dir;
  };

  Open Opened() const { return Open{open_ ? runY_ : kNoRow, runA_, runB_, dir_}; }
  void Keep(Open o) {
    open_ = o.y != kNoRow;
    runY_ = o.y;
    runA_ = o.a;
    runB_ = o.b;
    dir_ = o.dir;
  }

  // Walk row `row`'s pixels [xa, xb], in walk order: they join the open run
  // when the walk stays in its row; otherwise that run is kept and the walk
  // moves one row on, unless it turns back in rows, which fills the chain.
  __attribute__((always_inline)) void Add(Open& o, int row, int xa, int xb) {
    if (o.dir != 0 && row == o.y + o.dir) {  // on, the chain's way
      Next(o, row, xa, xb);
      return;
    }
    if (row == o.y) {
      o.a = std::min(o.a, xa);
      o.b = std::max(o.b, xb);
      return;
    }
    if (o.y == kNoRow) {
      first_ = row;
    } else if (o.dir != 0) {  // back
      Fill(o.y, o.a, o.b);
      first_ = row;
      o.dir = 0;
    } else {
      runLo_[o.y] = o.a;
      runHi_[o.y] = o.b;
      o.dir = row - o.y;
    }
    o.y = row;
    o.a = xa;
    o.b = xb;
  }

  // The walk moves on to row y in the chain's way: keeps the open run and
  // opens [a, b] there.
  void Next(Open& o, int y, int a, int b) {
    runLo_[o.y] = o.a;
    runHi_[o.y] = o.b;
    o.y = y;
    o.a = a;
    o.b = b;
  }

  // A segment inside the grown view (of more than one step), a row at a
  // time. Its first row may join the open run and its second may turn the
  // chain back (Add); every later row goes on the same way, so it is kept
  // and the next one opened without a test. The runs come from the error
  // terms without a branch: at 30 degrees a walk changes rows every pixel or
  // two, a pattern no branch predictor follows.
  //
  // It works on the open run kept in the chain (Keep before, Opened after):
  // a run passed in and returned by value went through the stack in pieces
  // of different sizes, which stalled the load that put it back together.
  __attribute__((noinline)) void Segment(int x0, int y0, int x1, int y1) {
    Open o = Opened();
    SegmentRows(o, x0, y0, x1, y1);
    Keep(o);
  }
  void SegmentRows(Open& o, int x0, int y0, int x1, int y1) {
    const int dx = x1 - x0, dy = y1 - y0;
    const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    if (ady == 0) {
      const int xe = x1 - sx;
      Add(o, y0, std::min(x0, xe), std::max(x0, xe));
      return;
    }
    if (adx == 0) {  // a column: rows y0 .. y1 - sy
      Add(o, y0, x0, x0);
      Add(o, y0 + sy, x0, x0);
      o.dir = sy;  // also when the second row turned the chain back
      // Next for each later row keeps the row before it as [x0, x0]: rows
      // y0 + sy .. y1 - 2 sy, kept at once, and the last row left open.
      if (y1 != y0 + 2 * sy) {
        const int from = std::min(y0 + sy, y1 - 2 * sy), to = std::max(y0 + sy, y1 - 2 * sy);
        std::fill(runLo_ + from, runLo_ + to + 1, x0);
        std::fill(runHi_ + from, runHi_ + to + 1, x0);
        o.y = y1 - sy;
      }
      return;
    }
    if (adx >= ady) {
      // Row k holds steps [i_k, i_k+1), i_k = ceil((2k - 1) adx / 2 ady)
      // (Walk's rounding), runs of q = adx / ady steps or one more; r is
      // i_k 2 ady - (2k - 1) adx, which says which.
      const int q = adx / ady, rq = 2 * (adx % ady), twoN = 2 * ady;
      int next = (q & 1) != 0 ? (q + 1) / 2 : q / 2 + (adx % ady != 0 ? 1 : 0);  // i_1 = ceil(adx / 2 ady)
      int r = next * twoN - adx;
      auto advance = [&] {
        const int longer = r < rq ? 1 : 0;
        next += q + longer;
        r += longer * twoN - rq;
      };
      int i = 0, end = std::min(next, adx), y = y0;
      int a = x0 + sx * i, b = x0 + sx * (end - 1);
      Add(o, y, std::min(a, b), std::max(a, b));
      if (end == adx) return;
      for (int k = 1; end < adx; ++k) {
        i = end;
        advance();
        end = std::min(next, adx);
        y += sy;
        a = x0 + sx * i;
        b = x0 + sx * (end - 1);
        if (k == 1) {
          Add(o, y, std::min(a, b), std::max(a, b));
          o.dir = sy;  // also when this row turned the chain back
        } else {
          Next(o, y, std::min(a, b), std::max(a, b));
        }
      }
      return;
    }
    // y-major: every step is a row; the column moves on when Walk's error
    // term passes 2 |dy|.
    int x = x0, rem = ady + 2 * adx;  // the error term of step 1
    Add(o, y0, x0, x0);
    {
      const int moved = rem >= 2 * ady ? 1 : 0;
      rem -= moved * 2 * ady;
      x += moved * sx;
      Add(o, y0 + sy, x, x);
      o.dir = sy;
    }
    for (int y = y0 + 2 * sy; y != y1; y += sy) {
      rem += 2 * adx;
      const int moved = rem >= 2 * ady ? 1 : 0;
      rem -= moved * 2 * ady;
      x += moved * sx;
      Next(o, y, x, x);
    }
  }

  // Which sides of the grown view the point lies beyond, one bit a side.
  unsigned Side(POINT p) const {
    return (p.x < left_ ? 1u : 0u) | (p.x > right_ ? 2u : 0u) | (p.y < top_ ? 4u : 0u) | (p.y > bottom_ ? 8u : 0u);
  }

  // A stretch of segments from points[i - 1] (inside the grown view) on, as
  // long as their ends lie inside it; returns the index of the first point
  // beyond it (or count), or ~ the index of the end of a slanted step left
  // for Slants. `count` leaves out repeats of the last point.
  //
  // Most segments of a map are short: a zoomed-out street is a hundred of
  // no, one or two steps, a street at 13 a few dozen of three or four. Most
  // of them also go on along the row or column of the segment before, the
  // same way (a street of a grid drawn unturned): such segments are joined
  // into one before anything is lit, since the walk of the whole lights
  // exactly the pixels of the pieces' walks (one run along that row or
  // column, each joint lit once as the first pixel of the piece after it;
  // a repeated point on the way lights nothing). A segment of up to
  // kShortSteps steps takes its runs from a table (kShortWalks), with
  // nothing worked out; a longer one goes by Segment. A segment of no steps
  // lights its point here, as one of one step does, without asking which it
  // is (a street's repeated points come in no pattern a branch predictor
  // follows): the point is the next segment that moves' first pixel, and
  // there is one, as the last point is not repeated.
  int Inside(const POINT* points, int i, int count, bool& joined) {
    Open o = Opened();
    const POINT* p = points + i;
    const POINT* const end = points + count;
    if (!joined) {
      // The segment before was cut by the view's edge or left out: the first
      // one that lights a pixel need not touch the chain's last pixel.
      while (p != end && InGrown(*p) && p->x == p[-1].x && p->y == p[-1].y) ++p;
      if (p == end || !InGrown(*p)) return static_cast<int>(p - points);
      if (o.y != kNoRow) Fill(o.y, o.a, o.b);
      o = Open{kNoRow, 0, 0, 0};
      joined = true;
    }
    // The view's edges in locals: kept in the chain, they would be loaded
    // again after every store of a run.
    const unsigned left = static_cast<unsigned>(left_), top = static_cast<unsigned>(top_);
    const unsigned spanX = spanX_, spanY = spanY_;
    const int right = right_, bottom = bottom_;
    const bool slants = gSlants;
    int x0 = p[-1].x, y0 = p[-1].y;
    for (; p != end; ++p) {
      int x1 = p->x, y1 = p->y;
      if (static_cast<unsigned>(x1) - left > spanX || static_cast<unsigned>(y1) - top > spanY) break;
      // A step along a row or a column: the points that go on along it the
      // same way inside the grown view are taken into it at a few
      // comparisons each. Other steps pay the one test.
      if ((x1 == x0) != (y1 == y0)) {
        if (y1 == y0) {
          p = x1 > x0 ? StretchEnd<0, true>(p, end, right) : StretchEnd<0, false>(p, end, left_);
          x1 = p->x;
        } else {
          p = y1 > y0 ? StretchEnd<1, true>(p, end, bottom) : StretchEnd<1, false>(p, end, top_);
          y1 = p->y;
        }
      }
      if (!Light(o, x0, y0, x1, y1, slants)) [[unlikely]] {
        // A slanted step of more than one pixel (a street of a turned view):
        // Polyline hands it and the slanted steps after it to Slants.
        Keep(o);
        return ~static_cast<int>(p - points);
      }
      x0 = x1;
      y0 = y1;
    }
    Keep(o);
    return static_cast<int>(p - points);
  }

  // The runs of the segment from (x0, y0) to (x1, y1), inside the grown view,
  // added to the chain (see Inside). With `slants`, a slanted segment of
  // more than one step is left for Slants: false.
  __attribute__((always_inline)) bool Light(Open& o, int x0, int y0, int x1, int y1, bool slants) {
    const int dx = x1 - x0, dy = y1 - y0;
    if (static_cast<unsigned>(dx + 1) <= 2u && static_cast<unsigned>(dy + 1) <= 2u) {
      Add(o, y0, x0, x0);  // no step or one
    } else if (dx != 0 && dy != 0 && slants) {
      return false;
    } else if (static_cast<unsigned>(dx + kShortSteps) <= 2u * kShortSteps &&
               static_cast<unsigned>(dy + kShortSteps) <= 2u * kShortSteps) {
      const ShortWalk& w = kShortWalks[(dy + kShortSteps) * (2 * kShortSteps + 1) + dx + kShortSteps];
      Add(o, y0 + w.row[0], x0 + w.from[0], x0 + w.to[0]);
      // Each later run is the next row the walk's way: where the chain goes
      // that way too (nearly always), it is kept and the next one opened
      // without Add's tests.
      if (o.dir == w.step) {
        for (int k = 1; k < w.runs; ++k) Next(o, y0 + w.row[k], x0 + w.from[k], x0 + w.to[k]);
      } else {
        for (int k = 1; k < w.runs; ++k) Add(o, y0 + w.row[k], x0 + w.from[k], x0 + w.to[k]);
      }
    } else {
      Keep(o);
      Segment(x0, y0, x1, y1);
      o = Opened();
    }
    return true;
  }

  // Inside the grown view: two unsigned comparisons.
  bool InGrown(POINT p) const {
    return static_cast<unsigned>(p.x) - static_cast<unsigned>(left_) <= spanX_ &&
           static_cast<unsigned>(p.y) - static_cast<unsigned>(top_) <= spanY_;
  }

  // Keeps the open run (walk row y's [a, b]) and fills the chain's rows,
  // leaving no chain open.
  __attribute__((noinline)) void Fill(int y, int a, int b) {
    runLo_[y] = a;
    runHi_[y] = b;
    open_ = false;
    dir_ = 0;
    const int low = std::min(first_, y), high = std::max(first_, y);
    switch (dot_.count) {
      case 1: FillRows<1>(low, high); break;
      case 2: FillRows<2>(low, high); break;
      case 3: FillRows<3>(low, high); break;
      case 4: FillRows<4>(low, high); break;
      default: FillRows<5>(low, high); break;
    }
  }

  // Stamps on walk pixels [a, b] of walk row y reach [a + lo[r], b + hi[r]]
  // in row y + first + r, for each of the W dot rows r; each target row is
  // the union of what reaches it, clipped to the target. The chain holds walk
  // rows [low, high]. When every run of the
  // chain is the same (a street along a column), the rows that all W dot rows
  // reach are one span, filled without looking at the runs.
  template <int W>
  void FillRows(int low, int high) {
    int* const runLo = runLo_;
    int* const runHi = runHi_;
    const int sameA = runLo[low], sameB = runHi[low];
    const bool same = RunsAllAre(low + 1, high, sameA, sameB);
    for (int k = 1; k < W; ++k) {  // rows beyond the chain reach nothing
      runLo[low - k] = runLo[high + k] = kNone;
      runHi[low - k] = runHi[high + k] = -kNone;
    }
    static constexpr DotRows kDot = kDots[W];
    const int* const dlo = kDot.lo;
    const int* const dhi = kDot.hi;
    constexpr int f = kDot.first;
    const int left = t_.left, right = t_.right - 1;
    const int first = std::max(low + f, t_.top), last = std::min(high + f + W - 1, t_.bottom - 1);
    if (first > last) return;
    const Bitmap& bmp = pix_.b;
    auto rows = [&](int from, int to) __attribute__((always_inline)) {
#if defined(QARN_GDI_STRETCH_AVX2)
      static const bool avx2 = __builtin_cpu_supports("avx2");
      if (avx2 && !gFourRowFills) {
        LayRowsByEights<W>(runLo, runHi, from, to, left, right, bmp.Row(from), bmp.pitch, v_);
        return;
      }
#endif
      LayRows<W>(runLo, runHi, from, to, left, right, bmp.Row(from), bmp.pitch, v_);
    };
    const int middleFrom = std::max(low + f + W - 1, first), middleTo = std::min(high + f, last);
    if (same && middleFrom <= middleTo) {
      if (first < middleFrom) rows(first, middleFrom - 1);
      int a = sameA + dlo[0], b = sameB + dhi[0];
      for (int r = 1; r < W; ++r) {
        a = std::min(a, sameA + dlo[r]);
        b = std::max(b, sameB + dhi[r]);
      }
      a = std::max(a, left);
      b = std::min(b, right);
      if (a <= b) FillColumn(middleFrom, middleTo, a, b);
      if (middleTo < last) rows(middleTo + 1, last);
      return;
    }
    rows(first, last);
  }

  // The spans of a block of N rows folded at once, from `line` down, of
  // which rows 0 .. `last` are the chain's (all N but at the chain's end);
  // `line` is left under them. A whole block's loop has a constant count,
  // so that it unrolls.
  template <int N>
  __attribute__((always_inline)) static void StoreBlock(std::uint32_t*& line, std::ptrdiff_t pitch, const int* as,
                                                        const int* bs, int last, const PixelQuad& vv) {
    if (last >= N - 1) {
      for (int k = 0; k < N; ++k, line += pitch) StoreSpan(line, as[k], bs[k], vv);
    } else {
      for (int k = 0; k <= last; ++k, line += pitch) StoreSpan(line, as[k], bs[k], vv);
    }
  }

  // Target rows [from, to] of a chain's fill (see FillRows), `line` the
  // first of them. Four rows are worked out at once, as vectors of their
  // runs' ends (the last block reads a few rows past the chain, which the
  // padding holds, and draws only its own rows). Everything the loop needs
  // is a parameter or a constant, so that it stays in registers: the dot's
  // rows are known when compiling, and a square dot (widths 2 and 3) takes
  // its offsets once, after the runs' ends are folded.
  template <int W>
  __attribute__((noinline)) static void LayRows(const int* runLo, const int* runHi, int from, int to, int left,
                                                int right, std::uint32_t* line, std::ptrdiff_t pitch,
                                                std::uint32_t v) {
    static constexpr DotRows kDot = kDots[W];
    constexpr int f = kDot.first;
    constexpr bool square = SquareDot(kDot);
    using Ends = int __attribute__((vector_size(16)));
    auto load = [](const int* at) {
      Ends e;
      std::memcpy(&e, at, sizeof e);
      return e;
    };
    const Ends lefts = {left, left, left, left}, rights = {right, right, right, right};
    const PixelQuad vv = {v, v, v, v};
    for (int row = from; row <= to; row += 4) {
      // Target row `row` is reached by walk rows row - f - r, r = 0 .. W - 1.
      const int* const lo = runLo + (row - f);
      const int* const hi = runHi + (row - f);
      Ends a, b;
      if constexpr (square) {
        a = load(lo);
        b = load(hi);
        for (int r = 1; r < W; ++r) {
          const Ends l = load(lo - r), h = load(hi - r);
          a = l < a ? l : a;
          b = h > b ? h : b;
        }
        a += kDot.lo[0];
        b += kDot.hi[0];
      } else {
        a = load(lo) + kDot.lo[0];
        b = load(hi) + kDot.hi[0];
        for (int r = 1; r < W; ++r) {
          const Ends l = load(lo - r) + kDot.lo[r], h = load(hi - r) + kDot.hi[r];
          a = l < a ? l : a;
          b = h > b ? h : b;
        }
      }
      a = a < lefts ? lefts : a;
      b = b > rights ? rights : b;
      int as[4], bs[4];
      std::memcpy(as, &a, sizeof as);
      std::memcpy(bs, &b, sizeof bs);
      StoreBlock<4>(line, pitch, as, bs, to - row, vv);
    }
  }

#if defined(QARN_GDI_STRETCH_AVX2)
  // LayRows eight rows at a time, where the processor has AVX2: the runs'
  // ends folded with one instruction a dot row (SSE2 has no 32-bit minimum
  // or maximum), the spans stored as LayRows stores them.
  template <int W>
  __attribute__((noinline, target("avx2"))) static void LayRowsByEights(const int* runLo, const int* runHi, int from,
                                                                        int to, int left, int right,
                                                                        std::uint32_t* line, std::ptrdiff_t pitch,
                                                                        std::uint32_t v) {
    static constexpr DotRows kDot = kDots[W];
    constexpr int f = kDot.first;
    constexpr bool square = SquareDot(kDot);
    // (a lambda would be compiled without AVX2)
#define QARN_LOAD8(at) _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at))
    const __m256i lefts = _mm256_set1_epi32(left), rights = _mm256_set1_epi32(right);
    const PixelQuad vv = {v, v, v, v};
    for (int row = from; row <= to; row += 8) {
      // Target row `row` is reached by walk rows row - f - r, r = 0 .. W - 1.
      const int* const lo = runLo + (row - f);
      const int* const hi = runHi + (row - f);
      __m256i a, b;
      if constexpr (square) {
        a = QARN_LOAD8(lo);
        b = QARN_LOAD8(hi);
        for (int r = 1; r < W; ++r) {
          a = _mm256_min_epi32(a, QARN_LOAD8(lo - r));
          b = _mm256_max_epi32(b, QARN_LOAD8(hi - r));
        }
        a = _mm256_add_epi32(a, _mm256_set1_epi32(kDot.lo[0]));
        b = _mm256_add_epi32(b, _mm256_set1_epi32(kDot.hi[0]));
      } else {
        a = _mm256_add_epi32(QARN_LOAD8(lo), _mm256_set1_epi32(kDot.lo[0]));
        b = _mm256_add_epi32(QARN_LOAD8(hi), _mm256_set1_epi32(kDot.hi[0]));
        for (int r = 1; r < W; ++r) {
          a = _mm256_min_epi32(a, _mm256_add_epi32(QARN_LOAD8(lo - r), _mm256_set1_epi32(kDot.lo[r])));
          b = _mm256_max_epi32(b, _mm256_add_epi32(QARN_LOAD8(hi - r), _mm256_set1_epi32(kDot.hi[r])));
        }
      }
      a = _mm256_max_epi32(a, lefts);
      b = _mm256_min_epi32(b, rights);
      int as[8], bs[8];
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(as), a);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(bs), b);
      StoreBlock<8>(line, pitch, as, bs, to - row, vv);
    }
  }
#undef QARN_LOAD8

  // A chain of slanted steps, gathered as the spans of the target rows its
  // stamps reach rather than as its walk rows' runs: each short step folds
  // its table of target-row spans (kSlantTables) into a window of eight
  // target rows held in registers, one minimum and one maximum, and the
  // window slides on by the rows the walk has left behind, which no later
  // stamp of the chain reaches. Laying the chain is then a clip and a store a
  // row. The chain breaks where the walk's rows turn back, as a walk-row
  // chain does, so each target row holds the union of the same stamps: one
  // span (see StrokeWide).
  //
  // Lanes number target rows the way the chain's rows go (down: lane of row
  // T = T - top + kSlantPad; up: bottom - 1 - T + kSlantPad), so that an
  // upward chain is laid as a downward one with the pitch negated. Each way
  // has its origin (SlantLanes) such that walk row y's stamps reach lanes
  // way * y to way * y + W - 1 from it.
  static constexpr int kSlantPad = 16;  // lanes before the target's first row (and after its last)
  struct Slant {
    __m256i lo, hi;  // the window: the target rows that walk row `at` reaches first, and the next seven
    int way;         // 1 down, -1 up; 0 while the chain holds one walk row (or none)
    int at;          // the walk row the window starts from
    int last;        // the chain's last walk row
    int start;       // its first walk row
    int y, a, b;     // while way is 0: the walk row and its run, y kNoRow with no chain
  };
  // The lanes kept, from each way's origin: lo[up][way * y] and
  // hi[up][way * y] are the first lane walk row y reaches (its dot's first
  // row counted the way rows go).
  struct SlantLanes {
    int* lo[2];  // down, up
    int* hi[2];
  };

  // Where the processor has AVX2, the window stored and slid on to walk row
  // y (at most seven rows further), and a table entry folded in there: its
  // spans moved to start at a and end at b (a = b = the step's first column
  // for a step, a run's ends for a run).
  template <int Way>
  __attribute__((always_inline, target("avx2"))) static void SlantSlide(__m256i& lo, __m256i& hi, int& at, int* los,
                                                                        int* his, int y) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(los + Way * at), lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(his + Way * at), hi);
    const __m256i shift = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneShift[Way * (y - at)]));
    lo = _mm256_permutevar8x32_epi32(lo, shift);
    hi = _mm256_permutevar8x32_epi32(hi, shift);
    at = y;
  }
  __attribute__((always_inline, target("avx2"))) static void SlantFoldIn(__m256i& lo, __m256i& hi, const SlantFold& e,
                                                                         int a, int b) {
    lo = _mm256_min_epi32(lo, _mm256_add_epi32(_mm256_set1_epi32(a),
                                               _mm256_load_si256(reinterpret_cast<const __m256i*>(e.lo))));
    hi = _mm256_max_epi32(hi, _mm256_add_epi32(_mm256_set1_epi32(b),
                                               _mm256_load_si256(reinterpret_cast<const __m256i*>(e.hi))));
  }
  // An empty window whose rows go `way` from walk row y.
  __attribute__((always_inline, target("avx2"))) static void SlantOpen(Slant& s, int way, int y) {
    s.way = way;
    s.at = s.last = s.start = y;
    s.lo = _mm256_set1_epi32(kSlantFar);
    s.hi = _mm256_set1_epi32(-kSlantFar);
  }
  // Lays the chain's rows and leaves no chain.
  template <int W>
  __attribute__((always_inline, target("avx2"))) void SlantLay(Slant& s, const SlantLanes& l) {
    const int up = s.way < 0 ? 1 : 0;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.lo[up] + s.way * s.at), s.lo);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(l.hi[up] + s.way * s.at), s.hi);
    LaySlant<W>(l, s.start, s.last, s.way);
    s.way = 0;
    s.y = kNoRow;
  }
  // Walk row `row`'s pixels [a, b], in walk order, with the rules of Add: on
  // the chain's way or in its last row they join it, a first move off a
  // chain of one row sets its way, and a turn back lays it and starts anew.
  template <int W>
  __attribute__((always_inline, target("avx2"))) void SlantRun(Slant& s, const SlantLanes& l, int row, int a, int b) {
    constexpr int n = SlantTable<W>::kSteps, side = SlantTable<W>::kSide;
    constexpr int pixel = 1 + n * side + n;  // the fold entry of a step of none: a lone pixel
    if (s.way == 0) {
      if (s.y == kNoRow) {
        s.y = row;
        s.a = a;
        s.b = b;
        return;
      }
      if (row == s.y) {
        s.a = std::min(s.a, a);
        s.b = std::max(s.b, b);
        return;
      }
      SlantOpen(s, row > s.y ? 1 : -1, s.y);
      SlantFoldIn(s.lo, s.hi, kSlantTables<W>.fold[s.way < 0 ? 1 : 0][pixel], s.a, s.b);
      if (row != s.y + s.way) {  // not the next row (never on a joined walk): a new chain
        SlantLay<W>(s, l);
        s.y = row;
        s.a = a;
        s.b = b;
        return;
      }
    }
    if (static_cast<unsigned>(s.way * (row - s.last)) <= 1u) {
      if (s.way > 0) {
        SlantSlide<1>(s.lo, s.hi, s.at, l.lo[0], l.hi[0], row);
        SlantFoldIn(s.lo, s.hi, kSlantTables<W>.fold[0][pixel], a, b);
      } else {
        SlantSlide<-1>(s.lo, s.hi, s.at, l.lo[1], l.hi[1], row);
        SlantFoldIn(s.lo, s.hi, kSlantTables<W>.fold[1][pixel], a, b);
      }
      s.last = row;
      return;
    }
    SlantLay<W>(s, l);  // back: the chain so far is laid
    s.y = row;
    s.a = a;
    s.b = b;
  }

  // The steps from p[-1] on while each folds from the table on the chain's
  // way `Way` from its last row; returns the first that does not.
  template <int W, int Way>
  __attribute__((always_inline, target("avx2"))) static const POINT* FoldSteps(const POINT* p, const POINT* end,
                                                                               Slant& s, int* los, int* his,
                                                                               unsigned left, unsigned top,
                                                                               unsigned spanX, unsigned spanY) {
    const SlantTable<W>& table = kSlantTables<W>;
    const std::uint16_t* const codes = table.code[Way < 0 ? 1 : 0];
    const SlantFold* const folds = table.fold[Way < 0 ? 1 : 0];
    __m256i lo = s.lo, hi = s.hi;
    int at = s.at, last = s.last;
    for (; p != end; ++p) {
      const int x1 = p->x, y1 = p->y, x0 = p[-1].x, y0 = p[-1].y;
      if (static_cast<unsigned>(x1) - left > spanX || static_cast<unsigned>(y1) - top > spanY) break;
      const unsigned dx = static_cast<unsigned>(x1 - x0 + 8), dy = static_cast<unsigned>(y1 - y0 + 8);
      if ((dx | dy) >= 16u) break;
      const unsigned code = codes[dy * 16 + dx];
      if (code == 0 || static_cast<unsigned>(Way * (y0 - last)) > 1u) break;
      SlantSlide<Way>(lo, hi, at, los, his, y0);
      SlantFoldIn(lo, hi, folds[code & 255u], x0, x0);
      last = y0 + Way * static_cast<int>(code >> 8);
    }
    s.lo = lo;
    s.hi = hi;
    s.at = at;
    s.last = last;
    return p;
  }

  // FoldSteps with its tests taken out of the loop. Whether the next eight
  // points lie inside the grown view and each steps at most 8 back or 7 on
  // along each axis from the one before is asked of all eight at once
  // (FoldableAhead; the last few points of a polyline one by one). Whether
  // a step starts in or one after the chain's last row is asked of the
  // first step only: a folded step's last walk row is its end point's row
  // or the one before it (an x-major step's rows go to round((n - 1) m / n)
  // of m, a y-major one's to m - 1), so the next step always starts in or
  // after it. What is left a step is the table's load and test, the slide
  // (by the step before's rows, known a step ahead) and the fold; the
  // chain's last row is worked out once, from the last step folded. Inlined
  // into Slants: as a call of its own (the window passed through memory) it
  // took about 5 % longer over a turned redraw and ran more instructions.
  template <int W, int Way>
  __attribute__((always_inline, target("avx2"))) static const POINT* FoldRun(const POINT* p, const POINT* end, Slant& s,
                                                                          int* los, int* his, int left, int top,
                                                                          unsigned spanX, unsigned spanY) {
    if (p == end) return p;
    int x0 = p[-1].x, y0 = p[-1].y;
    if (static_cast<unsigned>(Way * (y0 - s.last)) > 1u) return p;
    const SlantTable<W>& table = kSlantTables<W>;
    const std::uint16_t* const offsets = table.offset[Way < 0 ? 1 : 0];
    const char* const entries = reinterpret_cast<const char*>(table.fold[Way < 0 ? 1 : 0]);
    const __m256i origin = _mm256_setr_epi32(left, top, left, top, left, top, left, top);
    const __m256i span = _mm256_setr_epi32(static_cast<int>(spanX), static_cast<int>(spanY), static_cast<int>(spanX),
                                           static_cast<int>(spanY), static_cast<int>(spanX), static_cast<int>(spanY),
                                           static_cast<int>(spanX), static_cast<int>(spanY));
    // The window's stores and slides: `lanes` at the window's first lane
    // (walk row `at`), `sh` the lanes it moves on before the next step folds.
    __m256i lo = s.lo, hi = s.hi;
    int* lanes = los + Way * s.at;
    const std::ptrdiff_t toHi = his - los;
    int sh = Way * (y0 - s.at);
    const POINT* const from = p;
    for (;;) {
      int n = 0;
      if (end - p >= 8) {
        n = FoldableAhead(p, origin, span);
      } else {
        for (const POINT* q = p; q != end; ++q, ++n) {
          const unsigned x = static_cast<unsigned>(q->x), y = static_cast<unsigned>(q->y);
          const unsigned dx = x - static_cast<unsigned>(q[-1].x) + 8u, dy = y - static_cast<unsigned>(q[-1].y) + 8u;
          if (x - static_cast<unsigned>(left) > spanX || y - static_cast<unsigned>(top) > spanY || (dx | dy) >= 16u) {
            break;
          }
        }
      }
      for (const POINT* const stop = p + n; p != stop; ++p) {
        const int x1 = p->x, y1 = p->y;
        const unsigned at = offsets[static_cast<unsigned>((y1 - y0) * 16 + (x1 - x0) + 8 * 16 + 8)];
        if (at == 0) goto folded;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + toHi), hi);
        const __m256i shift = _mm256_load_si256(reinterpret_cast<const __m256i*>(kLaneShift[sh]));
        lanes += sh;
        lo = _mm256_permutevar8x32_epi32(lo, shift);
        hi = _mm256_permutevar8x32_epi32(hi, shift);
        SlantFoldIn(lo, hi, *reinterpret_cast<const SlantFold*>(entries + at), x0, x0);
        sh = Way * (y1 - y0);
        x0 = x1;
        y0 = y1;
      }
      if (n < 8) break;
    }
  folded:
    s.lo = lo;
    s.hi = hi;
    if (p != from) {  // the last step folded is p[-2] to p[-1]
      s.at = Way * static_cast<int>(lanes - los);
      const unsigned code = table.code[Way < 0 ? 1 : 0][(p[-1].y - p[-2].y + 8) * 16 + p[-1].x - p[-2].x + 8];
      s.last = s.at + Way * static_cast<int>(code >> 8);
    }
    return p;
  }
  // How many of the points p[0 .. 7] in turn lie inside the grown view (its
  // top-left corner `origin`, its spans `span`, both as four x, y pairs) and
  // step at most 8 back or 7 on along each axis from the point before.
  __attribute__((always_inline, target("avx2"))) static unsigned FoldableFour(const POINT* q, __m256i origin,
                                                                               __m256i span) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(q - 1));
    const __m256i d = _mm256_add_epi32(_mm256_sub_epi32(a, b), _mm256_set1_epi32(8));  // 0 .. 15 unsigned when short
    const __m256i r = _mm256_sub_epi32(a, origin);  // 0 .. span unsigned when inside
    const __m256i good = _mm256_and_si256(_mm256_cmpeq_epi32(_mm256_min_epu32(d, _mm256_set1_epi32(15)), d),
                                          _mm256_cmpeq_epi32(_mm256_min_epu32(r, span), r));
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(good)));
  }
  __attribute__((always_inline, target("avx2"))) static int FoldableAhead(const POINT* p, __m256i origin,
                                                                          __m256i span) {
    const unsigned good = FoldableFour(p, origin, span) | FoldableFour(p + 4, origin, span) << 8;  // x and y bits
    return __builtin_ctz(~good | 0x10000u) >> 1;
  }

  // The slanted steps from points[-1] on (see Inside), while they stay
  // inside the grown view and off rows and columns; returns the first point
  // not taken. A step of up to SlantSteps(W) steps each way whose rows go
  // on the chain's way from its last row folds its table entry in; any
  // other (the first of a chain, a turn, a longer step) goes pixel by pixel
  // through SlantRun. The chain is handed back as it came: an open run of
  // one row (Opened), or laid.
  template <int W>
  __attribute__((noinline, target("avx2"))) const POINT* Slants(const POINT* p, const POINT* end) {
    constexpr int f = kDots[W].first;
    static RowSpans folded;  // the target rows of slanted chains, by lane; every drawing call holds the library lock
    const int height = t_.bottom - t_.top;
    const std::size_t lanes = static_cast<std::size_t>(height) + 3 * kSlantPad;
    if (folded.lo.size() < lanes) {
      folded.lo.resize(lanes);
      folded.hi.resize(lanes);
    }
    // Lane of target row T: T - top + kSlantPad down, bottom - 1 - T + kSlantPad up.
    const int down = f - t_.top + kSlantPad, up = t_.bottom - f - W + kSlantPad;
    const SlantLanes l{{folded.lo.data() + down, folded.lo.data() + up}, {folded.hi.data() + down, folded.hi.data() + up}};
    Slant s{_mm256_setzero_si256(), _mm256_setzero_si256(), 0, 0, 0, 0, kNoRow, 0, 0};
    {
      const Open o = Opened();
      if (o.y != kNoRow && o.dir == 0) {
        s.y = o.y;
        s.a = o.a;
        s.b = o.b;
      } else if (o.y != kNoRow) {
        Fill(o.y, o.a, o.b);
      }
    }
    const unsigned left = static_cast<unsigned>(left_), top = static_cast<unsigned>(top_);
    const unsigned spanX = spanX_, spanY = spanY_;
    const bool stepByStep = gStepFolds;
    for (; p != end; ++p) {
      if (s.way > 0) {
        p = stepByStep ? FoldSteps<W, 1>(p, end, s, l.lo[0], l.hi[0], left, top, spanX, spanY)
                       : FoldRun<W, 1>(p, end, s, l.lo[0], l.hi[0], left_, top_, spanX, spanY);
      } else if (s.way < 0) {
        p = stepByStep ? FoldSteps<W, -1>(p, end, s, l.lo[1], l.hi[1], left, top, spanX, spanY)
                       : FoldRun<W, -1>(p, end, s, l.lo[1], l.hi[1], left_, top_, spanX, spanY);
      }
      if (p == end) break;
      const int x0 = p[-1].x, y0 = p[-1].y, x1 = p->x, y1 = p->y;
      if (static_cast<unsigned>(x1) - left > spanX || static_cast<unsigned>(y1) - top > spanY) break;
      const int dx = x1 - x0, dy = y1 - y0;
      if ((dx == 0) != (dy == 0)) break;  // along a row or a column: Inside's
      if (s.way == 0 && s.y == kNoRow && dy != 0) {
        // A chain's first step: its way is the step's, and the step folds.
        SlantOpen(s, dy > 0 ? 1 : -1, y0);
        --p;
        continue;
      }
      // Walk's pixels one by one (its error term, as in SegmentRows); a
      // step of none lights its point, as in Light.
      const int adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
      const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
      const bool xMajor = adx >= ady;
      const int aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
      int x = x0, y = y0;
      SlantRun<W>(s, l, y, x, x);
      for (int i = 1, rem = aMaj; i < aMaj; ++i) {
        rem += 2 * aMin;
        const bool minor = rem >= 2 * aMaj;
        if (minor) rem -= 2 * aMaj;
        x += xMajor || minor ? sx : 0;
        y += !xMajor || minor ? sy : 0;
        SlantRun<W>(s, l, y, x, x);
      }
    }
    if (s.way != 0) {
      SlantLay<W>(s, l);
    } else if (s.y != kNoRow) {
      first_ = s.y;
    }
    Keep(Open{s.y, s.a, s.b, 0});
    return p;
  }
  const POINT* SlantsFor(const POINT* p, const POINT* end) {
    switch (dot_.count) {
      case 2: return Slants<2>(p, end);
      case 3: return Slants<3>(p, end);
      case 4: return Slants<4>(p, end);
      default: return Slants<5>(p, end);
    }
  }
  // The target rows of a slanted chain of walk rows [first, last], its rows
  // going `way`, clipped to the target. Lane i of the way's arrays is target
  // row f + i going down, f + W - 1 - i going up (f the dot's first row), and
  // walk row y's stamps reach lanes way * y to way * y + W - 1.
  template <int W>
  __attribute__((noinline)) void LaySlant(const SlantLanes& l, int first, int last, int way) {
    constexpr int f = kDots[W].first;
    const int up = way < 0 ? 1 : 0;
    const int iMin = up ? f + W - t_.bottom : t_.top - f, iMax = up ? f + W - 1 - t_.top : t_.bottom - 1 - f;
    const int from = std::max(way * first, iMin), to = std::min(way * last + W - 1, iMax);
    if (from > to) return;
    const int row = up ? f + W - 1 - from : f + from;
    const Bitmap& bmp = pix_.b;
    if (gMaskedSpans) {
      LaySpansMasked(l.lo[up], l.hi[up], from, to, t_.left, t_.right - 1, bmp.Row(row), way * bmp.pitch, v_);
      return;
    }
    LayRowsByEights<1>(l.lo[up], l.hi[up], from, to, t_.left, t_.right - 1, bmp.Row(row), way * bmp.pitch, v_);
  }

  // Rows [from, to] of finished spans (lo[i], hi[i]), clipped to columns
  // [left, right], `line` the first row: where the processor has AVX-512
  // (its masked stores), a span of up to eight pixels is one store whose
  // mask keeps its own pixels, with no branch on its length (a slanted
  // street's spans are three to five pixels, in no order a predictor
  // follows); longer ones are filled.
  __attribute__((noinline, target("avx2,avx512f,avx512vl"))) static void LaySpansMasked(
      const int* lo, const int* hi, int from, int to, int left, int right, std::uint32_t* line, std::ptrdiff_t pitch,
      std::uint32_t v) {
    const __m256i lefts = _mm256_set1_epi32(left), rights = _mm256_set1_epi32(right);
    const __m256i values = _mm256_set1_epi32(static_cast<int>(v));
    const __m256i ones = _mm256_set1_epi32(1), zero = _mm256_setzero_si256(), eight = _mm256_set1_epi32(8);
    for (int row = from; row <= to; row += 8) {
      const __m256i a = _mm256_max_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lo + row)), lefts);
      const __m256i b = _mm256_min_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(hi + row)), rights);
      const __m256i n = _mm256_add_epi32(_mm256_sub_epi32(b, a), ones);  // pixels, <= 0 for none
      // Each row's mask: its first n of eight pixels (n clamped to 0 .. 8).
      const __m256i masks = _mm256_sub_epi32(
          _mm256_sllv_epi32(ones, _mm256_min_epi32(_mm256_max_epi32(n, zero), eight)), ones);
      alignas(32) int as[8], ms[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(as), a);
      _mm256_store_si256(reinterpret_cast<__m256i*>(ms), masks);
      const int rows = std::min(8, to - row + 1);
      if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(n, eight)) == 0) {
        for (int k = 0; k < rows; ++k, line += pitch) {
          _mm256_mask_storeu_epi32(line + as[k], static_cast<__mmask8>(ms[k]), values);
        }
      } else {
        alignas(32) int ns[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(ns), n);
        for (int k = 0; k < rows; ++k, line += pitch) {
          if (ns[k] > 8) {
            FillValues(line + as[k], ns[k], v);
          } else {
            _mm256_mask_storeu_epi32(line + as[k], static_cast<__mmask8>(ms[k]), values);
          }
        }
      }
    }
  }
#endif

  // Whether walk rows [from, to] all hold the run [a, b]: four rows a
  // comparison, as a street along a column keeps hundreds.
  bool RunsAllAre(int from, int to, int a, int b) const {
    using Ends = int __attribute__((vector_size(16)));
    const Ends a4 = {a, a, a, a}, b4 = {b, b, b, b};
    int y = from;
    for (; y + 3 <= to; y += 4) {
      Ends l, h;
      std::memcpy(&l, runLo_ + y, sizeof l);
      std::memcpy(&h, runHi_ + y, sizeof h);
      const Ends differ = (l != a4) | (h != b4);
      std::uint64_t halves[2];
      std::memcpy(halves, &differ, sizeof halves);
      if ((halves[0] | halves[1]) != 0) return false;
    }
    for (; y <= to; ++y) {
      if (runLo_[y] != a || runHi_[y] != b) return false;
    }
    return true;
  }

  // Columns [a, b] of a row (none when b < a). A street's spans are a few
  // pixels long: those of 4 to 8 pixels are two stores of four pixels, of 2
  // or 3 two of two, overlapping as they must.
  static void StoreSpan(std::uint32_t* line, int a, int b, PixelQuad v4) {
    const int n = b - a + 1;
    std::uint32_t* p = line + a;
    if (static_cast<unsigned>(n - 4) <= 4u) {
      std::memcpy(p, &v4, 16);
      std::memcpy(p + n - 4, &v4, 16);
    } else if (static_cast<unsigned>(n - 2) <= 1u) {
      std::memcpy(p, &v4, 8);
      std::memcpy(p + n - 2, &v4, 8);
    } else if (n == 1) {
      *p = v4[0];
    } else if (n > 8) {
      FillValues(p, n, v4[0]);
    }
  }

  // Rows [from, to], columns [a, b] of the target: a street's column, its
  // stores worked out once.
  void FillColumn(int from, int to, int a, int b) const {
    const Bitmap& bmp = pix_.b;
    std::uint32_t* p = bmp.Row(from) + a;
    const int n = b - a + 1;
    if (n > 4) {
      for (int y = from; y <= to; ++y, p += bmp.pitch) FillValues(p, n, v_);
      return;
    }
    // One loop a width (the pens' dots are 1 to 5 pixels wide), each row one
    // or two stores.
    const std::ptrdiff_t pitch = bmp.pitch;
    const std::uint32_t two[2] = {v_, v_};
    const std::uint32_t four[4] = {v_, v_, v_, v_};
    switch (n) {
      case 1:
        for (int y = from; y <= to; ++y, p += pitch) *p = v_;
        break;
      case 2:
        for (int y = from; y <= to; ++y, p += pitch) std::memcpy(p, two, sizeof two);
        break;
      case 3:
        for (int y = from; y <= to; ++y, p += pitch) {
          std::memcpy(p, two, sizeof two);
          p[2] = v_;
        }
        break;
      default:
        for (int y = from; y <= to; ++y, p += pitch) std::memcpy(p, four, sizeof four);
        break;
    }
  }

  const DirectPix& pix_;
  const Target& t_;
  const DotRows& dot_;
  const std::uint32_t v_;
  // The view grown by the widest dot's reach, 3 pixels (as Walk's margin),
  // its edges included: pixels beyond it stamp nothing visible.
  const int left_, right_, top_, bottom_;
  const unsigned spanX_, spanY_;  // right_ - left_, bottom_ - top_
  int* runLo_ = nullptr;  // the runs of walk rows, by row of the surface (from -kPad)
  int* runHi_ = nullptr;

  // The chain between stretches: its open run, its first row and the way its rows go.
  bool open_ = false;
  int runY_ = 0, runA_ = 0, runB_ = 0, first_ = 0, dir_ = 0;
};

// Writes the runs of one-pixel walks straight to a direct surface: a row's
// run is one fill, a column's a store a row.
struct ThinRuns {
  const Bitmap& b;
  std::uint32_t v;
  void Segment(int x0, int y0, int x1, int y1) const {
    const std::ptrdiff_t pitch = y1 < y0 ? -b.pitch : b.pitch;
    WalkRuns(
        x0, y0, x1, y1, [&](int y, int xa, int xb) { FillValues(b.Row(y) + xa, xb - xa + 1, v); },
        [&](int x, int ya, int n) {
          std::uint32_t* p = b.Row(ya) + x;
          for (int k = 0; k < n; ++k, p += pitch) *p = v;
        });
  }
};

// A polyline's segments with the context's pen, set up once for all of
// them: each segment is first tested against the target, as a whole, and
// only one that can reach it is walked. Every segment lights the pixels
// Stroke would light for it, in the same order.
void StrokePolyline(const DC& dc, const Target& t, const POINT* points, int count) {
  const Pen& pen = *dc.pen;
  if (pen.style == PS_NULL) return;
  if (IsStyled(pen.style)) {
    int phase = 0;  // the dash pattern runs on across the segments
    for (int i = 1; i < count; ++i) Stroke(dc, t, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, phase);
    return;
  }
  if (t.Empty()) return;
  const std::uint32_t v = ToNative(*t.bmp, pen.color);
  WithPix(dc, *t.bmp, [&](auto pix) {
    if (pen.width > 1) {
      const DotRows& dot = DotOf(pen.width);
      if constexpr (std::is_same_v<decltype(pix), DirectPix>) {
        // Every pixel takes the one colour, however often it is written:
        // the segments' stamps are gathered into spans across the polyline.
        WideChain chain(pix, t, dot, v);
        chain.Polyline(points, count);
        chain.Flush();
        return;
      }
      for (int i = 1; i < count; ++i) {
        const POINT a = points[i - 1], b = points[i];
        if (Outside(t, 3, a.x, a.y, b.x, b.y)) continue;
        StrokeWide(pix, t, dot, v, a.x, a.y, b.x, b.y);
      }
      return;
    }
    // One pixel wide: a segment inside the target is written run by run.
    const unsigned w = static_cast<unsigned>(t.right - t.left), h = static_cast<unsigned>(t.bottom - t.top);
    auto in = [&](POINT p) {
      return static_cast<unsigned>(p.x) - static_cast<unsigned>(t.left) < w &&
             static_cast<unsigned>(p.y) - static_cast<unsigned>(t.top) < h;
    };
    for (int i = 1; i < count; ++i) {
      const POINT a = points[i - 1], b = points[i];
      if (Outside(t, 0, a.x, a.y, b.x, b.y)) continue;
      if constexpr (std::is_same_v<decltype(pix), DirectPix>) {
        if (in(a) && in(b)) {
          ThinRuns{*t.bmp, v}.Segment(a.x, a.y, b.x, b.y);
          continue;
        }
      }
      Walk(a.x, a.y, b.x, b.y, t, 0, [&](std::int64_t, int x, int y) { pix.Put(x, y, v); });
    }
  });
}
// Fills a box with the pen colour `c`, or with the brush when `c` is
// CLR_INVALID, under the context's ROP2 code.
void FillBox(const DC& dc, const Target& t, std::int64_t l, std::int64_t tp, std::int64_t r, std::int64_t b,
             COLORREF c) {
  const int x0 = static_cast<int>(std::max<std::int64_t>(l, t.left));
  const int x1 = static_cast<int>(std::min<std::int64_t>(r, t.right));
  const int y0 = static_cast<int>(std::max<std::int64_t>(tp, t.top));
  const int y1 = static_cast<int>(std::min<std::int64_t>(b, t.bottom));
  if (x0 >= x1 || y0 >= y1) return;
  const bool brush = c == CLR_INVALID;
  if (brush && !BrushIsSolid(dc)) {
    WithPix(dc, *t.bmp, [&](auto pix) {
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) pix.Put(x, y, BrushValue(dc, *t.bmp, x, y));
    });
    return;
  }
  const std::uint32_t v = ToNative(*t.bmp, brush ? dc.brush->color : c);
  WithPix(dc, *t.bmp, [&](auto pix) {
    for (int y = y0; y < y1; ++y) pix.Fill(y, x0, x1, v);
  });
}

// Columns [first, last] of row y whose pixel centres lie inside the ellipse
// inscribed in [l, r) x [t, b); false when none does.
bool EllipseSpan(double l, double t, double r, double b, int y, std::int64_t* first, std::int64_t* last) {
  if (r <= l || b <= t) return false;
  const double cx = (l + r) / 2, cy = (t + b) / 2, rx = (r - l) / 2, ry = (b - t) / 2;
  const double v = (y + 0.5 - cy) / ry;
  if (v * v > 1) return false;
  const double h = rx * std::sqrt(1 - v * v);
  *first = static_cast<std::int64_t>(std::ceil(cx - h - 0.5));
  *last = static_cast<std::int64_t>(std::floor(cx + h - 0.5));
  return *first <= *last;
}

// Columns [first, last] of row y inside the box [l, r) x [t, b) whose
// corners are quarters of a cw x ch ellipse; false when none is.
bool RoundSpan(double l, double t, double r, double b, double cw, double ch, int y, std::int64_t* first,
               std::int64_t* last) {
  if (r <= l || b <= t || y < t || y + 1 > b) return false;
  cw = std::min(cw, r - l);
  ch = std::min(ch, b - t);
  const double cy = y + 0.5;
  if (cw > 0 && ch > 0 && (cy < t + ch / 2 || cy > b - ch / 2)) {
    const double ct = cy < t + ch / 2 ? t : b - ch;
    std::int64_t f1 = 0, l1 = 0, f2 = 0, l2 = 0;
    if (!EllipseSpan(l, ct, l + cw, ct + ch, y, &f1, &l1) || !EllipseSpan(r - cw, ct, r, ct + ch, y, &f2, &l2))
      return false;
    *first = f1;
    *last = l2;
    return true;
  }
  *first = static_cast<std::int64_t>(std::ceil(l));
  *last = static_cast<std::int64_t>(std::ceil(r)) - 1;
  return *first <= *last;
}

void Order(int& a, int& b) {
  if (a > b) std::swap(a, b);
}

}  // namespace
}  // namespace platform::gdi

using namespace platform::gdi;

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->pos;
  if (dc->pathState == 1) PathMoveTo(*dc, x, y);
  dc->pos = {x, y};
  dc->dashPhase = 0;
  dc->geoPhase = 0;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  if (dc->pathState == 1) {
    PathLineTo(*dc, x, y);
    return TRUE;
  }
  if (!dc->surface) return FALSE;
  if (dc->pen->geometric) {
    const POINT line[2] = {dc->pos, POINT{x, y}};
    StrokeGeometric(*dc, TargetOf(*dc), line, 2, false, &dc->geoPhase);
  } else {
    Stroke(*dc, TargetOf(*dc), dc->pos.x, dc->pos.y, x, y, dc->dashPhase);
  }
  dc->pos = {x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->pathState == 1) {
    PathPolyline(*dc, points, count, false);
    return TRUE;
  }
  if (!dc->surface) return FALSE;
  if (dc->pen->geometric) {
    double phase = 0;
    StrokeGeometric(*dc, TargetOf(*dc), points, static_cast<std::size_t>(count), false, &phase);
    return TRUE;
  }
  StrokePolyline(*dc, TargetOf(*dc), points, count);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return FALSE;
  Order(left, right);
  Order(top, bottom);
  if (left == right || top == bottom) return TRUE;
  const Target t = TargetOf(*dc);
  if (!dc->brush->hollow) FillBox(*dc, t, left, top, right, bottom, CLR_INVALID);
  if (dc->pen->style == PS_NULL) return TRUE;
  if (dc->pen->geometric) {
    // Through the corner pixels' centres; an inside-frame pen's path is
    // moved in by half its width, so its outer edge is the box's.
    const double in = dc->pen->insideFrame ? (dc->pen->width - 1) / 2.0 : 0;
    const double l = left + in, tp = top + in;
    const double r = std::max(l, right - 1 - in), b = std::max(tp, bottom - 1 - in);
    const DPoint corners[4] = {{l, tp}, {r, tp}, {r, b}, {l, b}};
    double phase = 0;
    StrokeGeometric(*dc, t, corners, 4, true, &phase);
    return TRUE;
  }
  const std::int64_t r = std::int64_t{right} - 1, b = std::int64_t{bottom} - 1;
  if (r == left && b == top) {
    if (!t.Empty()) StampPen(*dc, t, *dc->pen, left, top);
    return TRUE;
  }
  int phase = 0;
  Stroke(*dc, t, left, top, r, top, phase);
  Stroke(*dc, t, r, top, r, b, phase);
  Stroke(*dc, t, r, b, left, b, phase);
  Stroke(*dc, t, left, b, left, top, phase);
  return TRUE;
}

namespace {

__extension__ typedef __int128 Wide128;

struct Crossing {
  std::int64_t column;  // first pixel whose centre is at or right of the edge
  int direction;        // +1 downward edge, -1 upward
};

// A polygon edge from its upper end down, rows [top, bottom).
struct PolyEdge {
  std::int64_t top, bottom, x0, dx, dy;
  int direction;
};

// Where an edge crosses the centre line of row y: the first column c with
// c + 0.5 >= the edge's x there, exactly (the edge is at x0 + (y + 0.5 -
// top) dx / dy, so c = ceil(N / (2 dy)) with N = (2 x0 - 1) dy + (2 y + 1 -
// 2 top) dx). `small` says every coordinate is below 2^29 in size, so N
// fits in 64 bits.
template <class I>
std::int64_t CrossingColumn(const PolyEdge& e, std::int64_t y) {
  const I n = (2 * I(e.x0) - 1) * e.dy + (2 * y + 1 - 2 * e.top) * I(e.dx);
  const I d = 2 * I(e.dy);
  return static_cast<std::int64_t>(n >= 0 ? (n + d - 1) / d : -((-n) / d));
}

}  // namespace

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !points || count < 2) return FALSE;
  if (dc->pathState == 1) {
    PathPolyline(*dc, points, count, true);
    return TRUE;
  }
  if (!dc->surface) return FALSE;
  const Target t = TargetOf(*dc);
  if (!dc->brush->hollow && !t.Empty()) {
    std::vector<PolyEdge> edges;
    edges.reserve(static_cast<std::size_t>(count));
    std::int64_t top = points[0].y, bottom = points[0].y;
    bool small = true;
    for (int i = 0; i < count; ++i) {
      const POINT a = points[i], b = points[(i + 1) % count];
      top = std::min<std::int64_t>(top, a.y);
      bottom = std::max<std::int64_t>(bottom, a.y);
      small = small && std::abs(std::int64_t{a.x}) < (1 << 29) && std::abs(std::int64_t{a.y}) < (1 << 29);
      if (a.y == b.y) continue;
      const bool down = a.y < b.y;
      const POINT u = down ? a : b, v = down ? b : a;
      edges.push_back(PolyEdge{u.y, v.y, u.x, std::int64_t{v.x} - u.x, std::int64_t{v.y} - u.y, down ? 1 : -1});
    }
    std::vector<Crossing> crossings;
    const std::int64_t y0 = std::max<std::int64_t>(top, t.top), y1 = std::min<std::int64_t>(bottom, t.bottom);
    const bool winding = dc->polyFillMode == WINDING;
    // Spans of a solid brush go straight to the surface, the colour made once.
    const bool solid = BrushIsSolid(*dc);
    const std::uint32_t v = solid ? ToNative(*t.bmp, dc->brush->color) : 0;
    WithPix(*dc, *t.bmp, [&](auto pix) {
    for (std::int64_t y = y0; y < y1; ++y) {
      crossings.clear();
      for (const PolyEdge& e : edges) {
        if (y < e.top || y >= e.bottom) continue;
        const std::int64_t c = small ? CrossingColumn<std::int64_t>(e, y) : CrossingColumn<Wide128>(e, y);
        // insertion keeps the few crossings of a row sorted
        auto at = crossings.end();
        while (at != crossings.begin() && (at - 1)->column > c) --at;
        crossings.insert(at, Crossing{c, e.direction});
      }
      int state = 0;
      for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
        state += winding ? crossings[i].direction : 1;
        const bool inside = winding ? state != 0 : state % 2 != 0;
        if (!inside) continue;
        if (!solid) {
          FillBox(*dc, t, crossings[i].column, y, crossings[i + 1].column, y + 1, CLR_INVALID);
          continue;
        }
        const std::int64_t a = std::max<std::int64_t>(crossings[i].column, t.left);
        const std::int64_t b = std::min<std::int64_t>(crossings[i + 1].column, t.right);
        if (a < b) pix.Fill(static_cast<int>(y), static_cast<int>(a), static_cast<int>(b), v);
      }
    }
    });
  }
  if (dc->pen->geometric) {
    double phase = 0;
    StrokeGeometric(*dc, t, points, static_cast<std::size_t>(count), true, &phase);
  } else if (dc->pen->style != PS_NULL) {
    std::vector<POINT> closed(points, points + count);
    closed.push_back(points[0]);
    StrokePolyline(*dc, t, closed.data(), static_cast<int>(closed.size()));
  }
  return TRUE;
}

int SetPolyFillMode(HDC hdc, int mode) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
  const int old = dc->polyFillMode;
  dc->polyFillMode = mode;
  return old;
}

int GetPolyFillMode(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  return dc ? dc->polyFillMode : 0;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return FALSE;
  Order(left, right);
  Order(top, bottom);
  const Target t = TargetOf(*dc);
  if (t.Empty()) return TRUE;
  const Pen& pen = *dc->pen;
  const int w = pen.style == PS_NULL ? 0 : (IsStyled(pen.style) ? 1 : pen.width);
  const double l = left, tp = top, r = right, b = bottom;
  const int y0 = std::max(top, t.top), y1 = std::min(bottom, t.bottom);
  for (int y = y0; y < y1; ++y) {
    std::int64_t first = 0, last = 0;
    if (!EllipseSpan(l, tp, r, b, y, &first, &last)) continue;
    if (!dc->brush->hollow) FillBox(*dc, t, first, y, last + 1, y + 1, CLR_INVALID);
    if (w == 0) continue;
    std::int64_t inFirst = 0, inLast = 0;
    if (EllipseSpan(l + w, tp + w, r - w, b - w, y, &inFirst, &inLast)) {
      FillBox(*dc, t, first, y, inFirst, y + 1, pen.color);
      FillBox(*dc, t, inLast + 1, y, last + 1, y + 1, pen.color);
    } else {
      FillBox(*dc, t, first, y, last + 1, y + 1, pen.color);
    }
  }
  return TRUE;
}

// The part of Ellipse's outline whose pixel centres lie, seen from the
// centre, counter-clockwise from the start radial up to the end radial (the
// whole ring when both point the same way). Nothing is filled.
BOOL Arc(HDC hdc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return FALSE;
  Order(left, right);
  Order(top, bottom);
  const Target t = TargetOf(*dc);
  if (t.Empty()) return TRUE;
  const Pen& pen = *dc->pen;
  const int w = pen.style == PS_NULL ? 0 : (IsStyled(pen.style) ? 1 : std::max(1, pen.width));
  if (w == 0) return TRUE;
  const double l = left, tp = top, r = right, b = bottom;
  const double cx = (l + r) / 2, cy = (tp + b) / 2;
  constexpr double kTurn = 6.283185307179586;
  // angles counter-clockwise on the screen (y down)
  const double a0 = std::atan2(-(ys - cy), xs - cx), a1 = std::atan2(-(ye - cy), xe - cx);
  double sweep = std::fmod(a1 - a0, kTurn);
  if (sweep <= 0) sweep += kTurn;
  auto onArc = [&](int x, int y) {
    double d = std::fmod(std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) - a0, kTurn);
    if (d < 0) d += kTurn;
    return d <= sweep;
  };
  auto ring = [&](int y, std::int64_t from, std::int64_t to) {  // columns [from, to)
    const std::int64_t x0 = std::max<std::int64_t>(from, t.left), x1 = std::min<std::int64_t>(to, t.right);
    for (std::int64_t x = x0; x < x1; ++x)
      if (onArc(static_cast<int>(x), y)) FillBox(*dc, t, x, y, x + 1, y + 1, pen.color);
  };
  const int y0 = std::max(top, t.top), y1 = std::min(bottom, t.bottom);
  for (int y = y0; y < y1; ++y) {
    std::int64_t first = 0, last = 0;
    if (!EllipseSpan(l, tp, r, b, y, &first, &last)) continue;
    std::int64_t inFirst = 0, inLast = 0;
    if (EllipseSpan(l + w, tp + w, r - w, b - w, y, &inFirst, &inLast)) {
      ring(y, first, inFirst);
      ring(y, inLast + 1, last + 1);
    } else {
      ring(y, first, last + 1);
    }
  }
  return TRUE;
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || !dc->surface) return FALSE;
  Order(left, right);
  Order(top, bottom);
  const Target t = TargetOf(*dc);
  if (t.Empty()) return TRUE;
  const Pen& pen = *dc->pen;
  const int w = pen.style == PS_NULL ? 0 : (IsStyled(pen.style) ? 1 : std::clamp(pen.width, 1, 5));
  const double l = left, tp = top, r = right, b = bottom;
  const double cw = std::max(0, width), ch = std::max(0, height);
  const int y0 = std::max(top, t.top), y1 = std::min(bottom, t.bottom);
  for (int y = y0; y < y1; ++y) {
    std::int64_t first = 0, last = 0;
    if (!RoundSpan(l, tp, r, b, cw, ch, y, &first, &last)) continue;
    if (!dc->brush->hollow) FillBox(*dc, t, first, y, last + 1, y + 1, CLR_INVALID);
    if (w == 0) continue;
    std::int64_t inFirst = 0, inLast = 0;
    if (RoundSpan(l + w, tp + w, r - w, b - w, std::max(0.0, cw - 2 * w), std::max(0.0, ch - 2 * w), y, &inFirst,
                  &inLast)) {
      FillBox(*dc, t, first, y, inFirst, y + 1, pen.color);
      FillBox(*dc, t, inLast + 1, y, last + 1, y + 1, pen.color);
    } else {
      FillBox(*dc, t, first, y, last + 1, y + 1, pen.color);
    }
  }
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  const Target t = TargetOf(*dc);
  if (t.Empty() || !t.Visible(x, y)) return CLR_INVALID;
  const std::uint32_t v = ToNative(*t.bmp, color);
  Store(*t.bmp, x, y, v);
  return FromNative(*t.bmp, v);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return CLR_INVALID;
  const Target t = TargetOf(*dc);
  if (t.Empty() || !t.Visible(x, y)) return CLR_INVALID;
  return FromNative(*t.bmp, Load(*t.bmp, x, y));
}


namespace {

// The brush fills whatever the ROP2 code: the context lends its state to
// `fill` (a copy of it would copy its clip and path too), which is called
// unless the brush is hollow.
template <class F>
void WithLentBrush(DC& dc, Brush* brush, F fill) {
  struct Lend {
    DC& dc;
    Brush* brush;
    int rop2;
    ~Lend() {
      dc.brush = brush;
      dc.rop2 = rop2;
    }
  } lend{dc, dc.brush, dc.rop2};
  dc.brush = brush;
  dc.rop2 = R2_COPYPEN;
  if (!brush->hollow) fill();
}

}  // namespace

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  Object* o = FindObject(brush);
  if (!dc || !rect || !o || o->kind != Kind::Brush) return 0;
  if (!dc->surface) return 1;
  WithLentBrush(*dc, static_cast<Brush*>(o), [&] {
    FillBox(*dc, TargetOf(*dc), rect->left, rect->top, rect->right, rect->bottom, CLR_INVALID);
  });
  return 1;
}

BOOL platform::gdi::FillRects(HDC hdc, const RECT* rects, int count, HBRUSH brush) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  Object* o = FindObject(brush);
  if (!dc || !o || o->kind != Kind::Brush || count < 0 || (count > 0 && !rects)) return FALSE;
  if (!dc->surface || count == 0) return TRUE;
  WithLentBrush(*dc, static_cast<Brush*>(o), [&] {
    const Target t = TargetOf(*dc);
    if (!BrushIsSolid(*dc)) {
      for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        FillBox(*dc, t, r.left, r.top, r.right, r.bottom, CLR_INVALID);
      }
      return;
    }
    // FillBox for each, with the colour and the way to the pixels found once.
    const std::uint32_t v = ToNative(*t.bmp, dc->brush->color);
    WithPix(*dc, *t.bmp, [&](auto pix) {
      for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        const int x0 = std::max<int>(r.left, t.left), x1 = std::min<int>(r.right, t.right);
        const int y0 = std::max<int>(r.top, t.top), y1 = std::min<int>(r.bottom, t.bottom);
        for (int y = y0; y < y1 && x0 < x1; ++y) pix.Fill(y, x0, x1, v);
      }
    });
  });
  return TRUE;
}

BOOL platform::gdi::FillRows(HDC hdc, int top, const int* from, const int* to, int count, HBRUSH brush) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  Object* o = FindObject(brush);
  if (!dc || !o || o->kind != Kind::Brush || count < 0 || (count > 0 && (!from || !to))) return FALSE;
  if (!dc->surface || count == 0) return TRUE;
  WithLentBrush(*dc, static_cast<Brush*>(o), [&] {
    const Target t = TargetOf(*dc);
    // The rows on the surface, as indices into the runs.
    const int i0 = static_cast<int>(std::max<std::int64_t>(0, std::int64_t{t.top} - top));
    const int i1 = static_cast<int>(std::min<std::int64_t>(count, std::int64_t{t.bottom} - top));
    if (!BrushIsSolid(*dc)) {
      for (int i = i0; i < i1; ++i) FillBox(*dc, t, from[i], top + i, to[i], top + i + 1, CLR_INVALID);
      return;
    }
    const std::uint32_t v = ToNative(*t.bmp, dc->brush->color);
    WithPix(*dc, *t.bmp, [&](auto pix) {
      if constexpr (std::is_same_v<decltype(pix), DirectPix>) {
        // A row of a direct surface is the one before it and the pitch on.
        if (i0 >= i1) return;
        const Bitmap& b = *t.bmp;
        std::uint32_t* line = b.Row(top + i0);
        const int left = t.left, right = t.right;
#if defined(QARN_GDI_STRETCH_AVX2)
        if (gMaskedRows) {
          FillRowsMasked(line, b.pitch, from, to, i0, i1, left, right, v);
          return;
        }
#endif
        for (int i = i0; i < i1; ++i, line += b.pitch) {
          const int x0 = std::max(from[i], left), x1 = std::min(to[i], right);
          if (x0 < x1) FillValues(line + x0, x1 - x0, v);
        }
      } else {
        for (int i = i0; i < i1; ++i) {
          const int x0 = std::max<int>(from[i], t.left), x1 = std::min<int>(to[i], t.right);
          if (x0 < x1) pix.Fill(top + i, x0, x1, v);
        }
      }
    });
  });
  return TRUE;
}

namespace platform::gdi::testing {
void UseFourRowFills(bool on) {
  GDI_LOCK();
  gFourRowFills = on;
}
void UseWalkRowChains(bool on) {
  GDI_LOCK();
#if defined(QARN_GDI_STRETCH_AVX2)
  gSlants = !on && __builtin_cpu_supports("avx2");
#else
  (void)on;
#endif
}
void UseBranchedSpans(bool on) {
  GDI_LOCK();
#if defined(QARN_GDI_STRETCH_AVX2)
  gMaskedSpans = !on && MaskedStores();
#else
  (void)on;
#endif
}
void UseScalarStretches(bool on) {
  GDI_LOCK();
  gScalarStretches = on;
}
}  // namespace platform::gdi::testing

namespace platform::gdi::for_tests {
void UseStepByStepFolds(bool on) {
  GDI_LOCK();
  gStepFolds = on;
}
void UseScalarSkips(bool on) {
  GDI_LOCK();
  gScalarSkips = on;
}
void UseNarrowFills(bool on) {
  GDI_LOCK();
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  gWideFills = !on && __builtin_cpu_supports("avx2");
#else
  (void)on;
#endif
}
void UseRowFillCalls(bool on) {
  GDI_LOCK();
#if defined(QARN_GDI_STRETCH_AVX2)
  gMaskedRows = !on && MaskedStores();
#else
  (void)on;
#endif
}
}  // namespace platform::gdi::for_tests
