// The scan-line polygon filler and segment clipping.
//
// Edges keep their ends in 32 bits and their x on a scan line is worked out
// in 128-bit integers, so vertices anywhere in the 32-bit plane (large areas
// at magnifications 13 and 14, polygons partly or far off the screen) fill
// exactly the pixels they cover; only the scan lines inside the clip are
// visited, whatever the polygon's height.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/lock.h"
#include "display/display.h"
#include "gfx/gfx.h"
#include "platform/gdi_fill.h"

namespace maplib::gfx {
namespace {

__extension__ using Wide = __int128;

// One non-horizontal edge from its upper end (yTop) to its lower end. Left
// unset when made (a polygon's edges are a few on the stack): the filler
// sets the ends, the way and `stepping`, and the rest as it steps.
struct Edge {
  Int32 xTop, yTop;
  Int32 xBottom, yBottom;
  bool downward;  // the polygon walks it from top to bottom
  Int32 x;        // on the current scan line
  // EdgeX's quotient q and remainder r (0 <= r < den) on scan line `row`,
  // and what one line down adds to them: kept while the 64-bit form holds.
  bool stepping;
  Int32 row;
  std::int64_t q, r, den, dq, dr;
};

// x of the edge on scan line y (yTop <= y <= yBottom): the nearest pixel to
// the exact crossing, halves toward +x, in integers only.
Int32 EdgeX(const Edge& e, Int32 y) {
  // Ends and line within 2^29 of each other (every edge of a screen's worth
  // of map) keep 2 dx t below 2^61: the same floor in 64 bits.
  const std::int64_t dx64 = std::int64_t{e.xBottom} - e.xTop, dy64 = std::int64_t{e.yBottom} - e.yTop;
  const std::int64_t t64 = std::int64_t{y} - e.yTop;
  constexpr std::int64_t kNear = std::int64_t{1} << 29;
  if (dx64 > -kNear && dx64 < kNear && dy64 < kNear && t64 >= 0 && t64 < kNear) {
    const std::int64_t num = 2 * dx64 * t64 + dy64, den = 2 * dy64;  // den > 0
    std::int64_t q = num / den;
    if (num % den != 0 && num < 0) --q;
    return static_cast<Int32>(e.xTop + q);
  }
  const Wide dx = Wide{e.xBottom} - e.xTop;
  const Wide dy = Wide{e.yBottom} - e.yTop;
  const Wide t = Wide{y} - e.yTop;
  const Wide num = 2 * dx * t + dy;
  const Wide den = 2 * dy;
  Wide q = num / den;
  if ((num % den != 0) && ((num < 0) != (den < 0))) --q;  // floor
  return static_cast<Int32>(Wide{e.xTop} + q);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

// EdgeX on scan line y for an edge not stepped to it: the division, and the
// stepping set up while the 64-bit form holds.
Int32 EdgeXStart(Edge& e, Int32 y) {
  const std::int64_t dx64 = std::int64_t{e.xBottom} - e.xTop, dy64 = std::int64_t{e.yBottom} - e.yTop;
  const std::int64_t t64 = std::int64_t{y} - e.yTop;
  constexpr std::int64_t kNear = std::int64_t{1} << 29;
  e.stepping = dx64 > -kNear && dx64 < kNear && dy64 < kNear && t64 >= 0 && t64 < kNear;
  if (!e.stepping) return EdgeX(e, y);
  e.den = 2 * dy64;
  e.q = FloorDiv(2 * dx64 * t64 + dy64, e.den);
  e.r = 2 * dx64 * t64 + dy64 - e.q * e.den;
  e.dq = FloorDiv(2 * dx64, e.den);
  e.dr = 2 * dx64 - e.dq * e.den;
  e.row = y;
  return static_cast<Int32>(e.xTop + e.q);
}

// EdgeX on scan line y, which the polygon filler visits from top to bottom:
// from the line before, the numerator grows by 2 dx, so the quotient and
// remainder step on without a division (the same floor, exactly).
inline Int32 EdgeXOn(Edge& e, Int32 y) {
  if (!e.stepping || std::int64_t{y} != std::int64_t{e.row} + 1) return EdgeXStart(e, y);
  e.row = y;
  e.q += e.dq;
  e.r += e.dr;
  // The carry as a mask, not a branch: a slanted edge carries on rows in
  // no pattern a processor can foresee.
  const std::int64_t carry = -static_cast<std::int64_t>(e.r >= e.den);
  e.r -= e.den & carry;
  e.q -= carry;
  return static_cast<Int32>(e.xTop + e.q);
}

// An edge's crossings down the rows of a stretch in 32.32 fixed point: x is
// the high half, so a row costs an add. The fraction is rounded up at the
// start and in the step, so the walk never falls below the exact crossing
// and gains less than one 2^-32 a row on it; while (rows + 1) * den <= 2^32
// it stays below the next multiple of 1 / den, and the high half is EdgeX's
// floor row for row.
struct FixedWalk {
  std::int64_t at = 0, step = 0;
};

// The walk from the edge's stepping state on its current row, for `rows`
// rows after it; false where it would not be exact (the caller steps the
// quotient and remainder instead).
bool FixedWalkFrom(const Edge& e, std::int64_t rows, FixedWalk* w) {
  constexpr std::int64_t kOne = std::int64_t{1} << 32;
  // (rows + 1) den <= 2^32, without a division: rows is below the clip's
  // height and den below 2^30, so the product fits.
  if (!e.stepping || rows < 1 || (rows + 1) * e.den > kOne) return false;
  // r < den <= 2^31: r * 2^32 + den - 1 fits 64 unsigned bits.
  const std::uint64_t den = static_cast<std::uint64_t>(e.den);
  auto up = [den](std::int64_t r) {
    return static_cast<std::int64_t>(((static_cast<std::uint64_t>(r) << 32) + den - 1) / den);
  };
  // x and dq are within 32 bits of the edge's ends: times 2^32 they fit.
  w->at = (std::int64_t{e.xTop} + e.q) * kOne + up(e.r);
  w->step = e.dq * kOne + up(e.dr);
  return true;
}

// Puts the edge's stepping state on row y, which a walk from its row has
// reached at `at`: the quotient is the walk's x, the remainder what is left
// of the numerator (no division).
void LandWalk(Edge& e, Int32 y, std::int64_t at) {
  const std::int64_t dx = std::int64_t{e.xBottom} - e.xTop, dy = std::int64_t{e.yBottom} - e.yTop;
  const std::int64_t t = std::int64_t{y} - e.yTop;
  e.q = (at >> 32) - e.xTop;
  e.r = 2 * dx * t + dy - e.q * e.den;
  e.row = y;
}

// Runs of `n` rows between two edges' walks, each walk stepped before its
// row, clipped to columns left .. lastCol (a run clipped away keeps to <=
// from, which fills nothing). kOrdered: the first walk is on the left of
// the second on every row; kClip: some run may pass the clip's columns.
template <bool kOrdered, bool kClip>
void WalkRowsAs(FixedWalk* d, FixedWalk* u, int left, int lastCol, int* from, int* to, std::size_t n) {
  std::int64_t ad = d->at, au = u->at;
  const std::int64_t sd = d->step, su = u->step;
  for (std::size_t i = 0; i < n; ++i) {
    ad += sd;
    au += su;
    const int a = static_cast<int>(ad >> 32), b = static_cast<int>(au >> 32);
    const int lo = kOrdered ? a : std::min(a, b), hi = kOrdered ? b : std::max(a, b);
    from[i] = kClip ? std::max(lo, left) : lo;
    to[i] = (kClip ? std::min(hi, lastCol) : hi) + 1;
  }
  d->at = ad;
  u->at = au;
}

#if defined(__x86_64__)
// WalkRowsAs eight rows a step in 512-bit lanes, where the processor has
// AVX-512: lane k of a walk is at + (i + k + 1) step, the same sums, and the
// high halves of both walks' eight lanes are gathered into one register by
// a single permutation. The last rows of a stretch are stored under a mask.
template <bool kOrdered, bool kClip>
__attribute__((target("avx512f,avx512dq,avx512vl"))) void WalkRowsByEights(FixedWalk* d, FixedWalk* u, int left,
                                                                           int lastCol, int* from, int* to,
                                                                           std::size_t n) {
  const std::int64_t ad = d->at, au = u->at, sd = d->step, su = u->step;
  const __m512i k = _mm512_setr_epi64(1, 2, 3, 4, 5, 6, 7, 8);
  __m512i wd = _mm512_add_epi64(_mm512_set1_epi64(ad), _mm512_mullo_epi64(k, _mm512_set1_epi64(sd)));
  __m512i wu = _mm512_add_epi64(_mm512_set1_epi64(au), _mm512_mullo_epi64(k, _mm512_set1_epi64(su)));
  const __m512i eightD = _mm512_set1_epi64(8 * sd), eightU = _mm512_set1_epi64(8 * su);
  // The high 32 bits of each 64-bit lane: wd's eight, then wu's.
  const __m512i highs = _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  const __m256i lo = _mm256_set1_epi32(left), hi = _mm256_set1_epi32(lastCol), one = _mm256_set1_epi32(1);
  // (Zero-masked forms with every lane kept: the plain ones start from an
  // undefined vector, which GCC takes for an uninitialised read.)
  const __mmask8 kAll = 0xFF;
  for (std::size_t i = 0; i < n; i += 8) {
    const __m512i x = _mm512_permutex2var_epi32(wd, highs, wu);
    const __m256i a = _mm512_maskz_extracti64x4_epi64(kAll, x, 0), b = _mm512_maskz_extracti64x4_epi64(kAll, x, 1);
    const __m256i first = kOrdered ? a : _mm256_min_epi32(a, b), second = kOrdered ? b : _mm256_max_epi32(a, b);
    const __m256i f = kClip ? _mm256_max_epi32(first, lo) : first;
    const __m256i t = _mm256_add_epi32(kClip ? _mm256_min_epi32(second, hi) : second, one);
    const std::size_t left8 = n - i;
    if (left8 >= 8) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(from + i), f);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i), t);
    } else {
      const __mmask8 m = static_cast<__mmask8>((1u << left8) - 1);
      _mm256_mask_storeu_epi32(from + i, m, f);
      _mm256_mask_storeu_epi32(to + i, m, t);
    }
    wd = _mm512_add_epi64(wd, eightD);
    wu = _mm512_add_epi64(wu, eightU);
  }
  d->at = ad + static_cast<std::int64_t>(n) * sd;
  u->at = au + static_cast<std::int64_t>(n) * su;
}
#endif

std::atomic<bool> g_narrowRowWalks{false};

// Whether a stretch's rows are walked eight at a time.
bool WideRowWalks() {
#if defined(__x86_64__)
  static const bool wide = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                           __builtin_cpu_supports("avx512vl");
  return wide && !g_narrowRowWalks.load(std::memory_order_relaxed);
#else
  return false;
#endif
}

// WalkRowsAs, or WalkRowsByEights where the processor has AVX-512 (`wide`),
// for a stretch of any length: its last rows are stored under a mask.
template <bool kOrdered, bool kClip>
void WalkRowsOf(FixedWalk* d, FixedWalk* u, int left, int lastCol, int* from, int* to, std::size_t n, bool wide) {
#if defined(__x86_64__)
  if (wide) {
    WalkRowsByEights<kOrdered, kClip>(d, u, left, lastCol, from, to, n);
    return;
  }
#endif
  (void)wide;
  WalkRowsAs<kOrdered, kClip>(d, u, left, lastCol, from, to, n);
}

// WalkRowsAs, its case chosen from the walks' first and last rows. Each
// walk's x goes one way only (the rounding of a line), so two runs inside
// the clip's columns mean every run between is. Two crossings whose pixels
// are apart lie apart the same way (a pixel is its crossing rounded), and
// two lines apart the same way at both ends do not cross between: the
// left one then keeps to the left (rounding keeps the order). Kept out of
// line: inlined into the filler, its loops ran short of registers.
[[gnu::noinline]] void WalkRows(FixedWalk* d, FixedWalk* u, int left, int lastCol, int* from, int* to, std::size_t n) {
  // n steps of a walk move x by less than 2^31: no overflow.
  const std::int64_t steps = static_cast<std::int64_t>(n);
  const int d0 = static_cast<int>((d->at + d->step) >> 32), dn = static_cast<int>((d->at + steps * d->step) >> 32);
  const int u0 = static_cast<int>((u->at + u->step) >> 32), un = static_cast<int>((u->at + steps * u->step) >> 32);
  const bool inside = std::min({d0, dn, u0, un}) >= left && std::max({d0, dn, u0, un}) <= lastCol;
  const bool wide = WideRowWalks();
  if (d0 < u0 && dn < un) {
    inside ? WalkRowsOf<true, false>(d, u, left, lastCol, from, to, n, wide)
           : WalkRowsOf<true, true>(d, u, left, lastCol, from, to, n, wide);
  } else if (u0 < d0 && un < dn) {
    inside ? WalkRowsOf<true, false>(u, d, left, lastCol, from, to, n, wide)
           : WalkRowsOf<true, true>(u, d, left, lastCol, from, to, n, wide);
  } else {
    inside ? WalkRowsOf<false, false>(d, u, left, lastCol, from, to, n, wide)
           : WalkRowsOf<false, true>(d, u, left, lastCol, from, to, n, wide);
  }
}

// A filled run of one scan line, both ends included.
struct Span {
  Int32 xStart, xEnd, y;
};
constexpr std::size_t kSpanBatch = 511;

class SpanPainter {
 public:
  SpanPainter(HDC dc, UInt8 colour, bool solid, const UInt8* pattern, const RectangleType& clip, PenCache* cache)
      : dc_(dc), solid_(solid), clip_(clip) {
    std::copy(pattern, pattern + 8, pattern_);
    const COLORREF c = PaletteColor(colour);
    // A one-pixel line along a row lights the pixels a rectangle one row
    // high fills with a brush of its colour, as long as the ROP2 code copies
    // (rectangles ignore it): the runs go to the surface as rectangles, a
    // batch in one call, and need no pen.
    if (GetROP2(dc_) == R2_COPYPEN) {
      // The brush is only lent to the fills, so a kept one serves.
      if (cache) brush_ = cache->FindSolidBrush(c);
      if (!brush_) {
        brush_ = CreateSolidBrush(c);
        ownBrush_ = true;
      }
    }
    if (!brush_) {
      pen_ = CreatePen(PS_SOLID, 1, c);
      if (pen_) oldPen_ = SelectObject(dc_, pen_);
    }
  }
  ~SpanPainter() {
    Flush();
    FlushRuns();
    FlushRows();
    // Runs drawn as rectangles leave the current position where their lines
    // would have.
    if (moved_) MoveToEx(dc_, lastX_, lastY_, nullptr);
    if (oldPen_) SelectObject(dc_, oldPen_);
    if (pen_) DeleteObject(pen_);
    if (ownBrush_ && brush_) DeleteObject(brush_);
  }
  SpanPainter(const SpanPainter&) = delete;
  SpanPainter& operator=(const SpanPainter&) = delete;

  void Add(Int32 xStart, Int32 xEnd, Int32 y) {
    if (solid_ && brush_) {
      Paint(Span{xStart, xEnd, y});  // a rectangle at once, in the same order
      return;
    }
    spans_[count_++] = Span{xStart, xEnd, y};
    if (count_ == kSpanBatch) Flush();
  }

  // Runs come down the rows one at a time: AddRow takes them.
  bool TakesRows() const { return solid_ && brush_; }

  // The run xStart .. xEnd of row y, which is inside the clip's rows and
  // the row after the last one added (what Add does with it, but the runs
  // are clipped without a branch and handed on a batch of rows at a time).
  void AddRow(Int32 xStart, Int32 xEnd, Int32 y) {
    if (rowCount_ == kSpanBatch || std::int64_t{y} != std::int64_t{rowTop_} + static_cast<std::int64_t>(rowCount_)) {
      FlushRows();
      rowTop_ = y;
    }
    // A run clipped away keeps to <= from, which fills nothing.
    rowFrom_[rowCount_] = static_cast<int>(std::max<std::int64_t>(xStart, clip_.left));
    rowTo_[rowCount_] = static_cast<int>(std::min<std::int64_t>(std::int64_t{xEnd} + 1, right_));
    ++rowCount_;
  }

  // AddRow for the `n` rows from y on, their runs between the two walks
  // (WalkRows), a batch at a time.
  void AddWalkedRows(Int32 y, std::int64_t n, FixedWalk* d, FixedWalk* u) {
    std::int64_t row = y;
    while (n > 0) {
      if (rowCount_ == kSpanBatch || row != std::int64_t{rowTop_} + static_cast<std::int64_t>(rowCount_)) {
        FlushRows();
        rowTop_ = static_cast<Int32>(row);
      }
      const std::size_t k = static_cast<std::size_t>(std::min<std::int64_t>(n, kSpanBatch - rowCount_));
      WalkRows(d, u, clip_.left, lastCol_, rowFrom_ + rowCount_, rowTo_ + rowCount_, k);
      rowCount_ += k;
      row += static_cast<std::int64_t>(k);
      n -= static_cast<std::int64_t>(k);
    }
  }

  void Flush() {
    if (pen_ || brush_) {
      for (std::size_t i = 0; i < count_; ++i) Paint(spans_[i]);
    }
    count_ = 0;
  }

 private:
  void Paint(const Span& s) {
    const std::int64_t left = clip_.left, right = std::int64_t{clip_.left} + clip_.width;
    const std::int64_t top = clip_.top, bottom = std::int64_t{clip_.top} + clip_.height;
    if (s.y < top || s.y > bottom) return;
    // The span covers xStart .. xEnd, so it ends (exclusive) at xEnd + 1.
    const std::int64_t from = std::max<std::int64_t>(s.xStart, left);
    const std::int64_t to = std::min<std::int64_t>(std::int64_t{s.xEnd} + 1, right);
    if (from >= to) return;
    if (solid_) {
      Run(static_cast<int>(from), static_cast<int>(to), s.y);
      return;
    }
    const UInt8 row = pattern_[((s.y % 8) + 8) % 8];
    if (row == 0) return;
    // Neighbouring pattern pixels go as one run: each pixel is still lit
    // once, by the same pen.
    for (std::int64_t x = from; x < to;) {
      if (!(row & (0x80 >> (((x % 8) + 8) % 8)))) {
        ++x;
        continue;
      }
      std::int64_t end = x + 1;
      while (end < to && (row & (0x80 >> (((end % 8) + 8) % 8)))) ++end;
      Run(static_cast<int>(x), static_cast<int>(end), s.y);
      x = end;
    }
  }

  // Pixels from .. to - 1 of row y.
  void Run(int from, int to, Int32 y) {
    if (brush_) {
      runs_[runCount_++] = RECT{from, y, to, y + 1};
      if (runCount_ == kSpanBatch) FlushRuns();
      moved_ = true;
      lastX_ = to;
      lastY_ = y;
      return;
    }
    MoveToEx(dc_, from, y, nullptr);
    LineTo(dc_, to, y);
    moved_ = false;
  }

  // Every run is one brush's colour, so the order of the batch's runs
  // does not matter.
  void FlushRuns() {
    if (runCount_ > 0) platform::gdi::FillRects(dc_, runs_, static_cast<int>(runCount_), brush_);
    runCount_ = 0;
  }

  void FlushRows() {
    if (rowCount_ == 0) return;
    platform::gdi::FillRows(dc_, rowTop_, rowFrom_, rowTo_, static_cast<int>(rowCount_), brush_);
    // The position where the last run that lit anything would have left it.
    for (std::size_t i = rowCount_; i-- > 0;) {
      if (rowFrom_[i] < rowTo_[i]) {
        moved_ = true;
        lastX_ = rowTo_[i];
        lastY_ = static_cast<Int32>(std::int64_t{rowTop_} + static_cast<std::int64_t>(i));
        break;
      }
    }
    rowCount_ = 0;
  }

  HDC dc_;
  bool solid_;
  RectangleType clip_;
  UInt8 pattern_[8];
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  bool ownBrush_ = false;  // made for this polygon alone, not the cache's
  HGDIOBJ oldPen_ = nullptr;
  Span spans_[kSpanBatch];
  std::size_t count_ = 0;
  RECT runs_[kSpanBatch];  // rectangles not yet filled
  std::size_t runCount_ = 0;
  const std::int64_t right_ = std::int64_t{clip_.left} + clip_.width;
  const int lastCol_ = static_cast<int>(right_ - 1);  // 16-bit edges: within an int
  int rowFrom_[kSpanBatch], rowTo_[kSpanBatch];  // runs of rows rowTop_ on, not yet filled
  Int32 rowTop_ = 0;
  std::size_t rowCount_ = 0;
  bool moved_ = false;  // the last run was a rectangle: the position is not where its line ends
  int lastX_ = 0;
  Int32 lastY_ = 0;
};

// A polygon that goes down once and up once (every convex one: a turned
// tile's background, most areas) crosses each of its lines at one edge of
// either way, one on the way down and one on the way up, and their run is
// the line's only one: from the smaller x to the larger, whichever edge it
// is (the winding walk's span between its two edges). The edges are walked
// down each of the two chains. False, and nothing painted, for any other.
bool FillMonotone(Edge* edges, std::size_t n, Int32 yMax, std::int64_t first, std::int64_t last,
                  SpanPainter* painter) {
  std::size_t turns = 0, down = n;  // down: where the way down starts
  for (std::size_t i = 0; i < n; ++i) {
    const Edge& before = edges[i == 0 ? n - 1 : i - 1];
    if (before.downward != edges[i].downward) ++turns;
    if (edges[i].downward && !before.downward) down = i;
  }
  if (turns != 2 || down == n) return false;
  // Down the polygon's order from `down` while the edges go down; the up
  // chain, walked in the polygon's order, climbs: taken backwards from the
  // edge before `down`.
  // (Indexes wrap by a test: a division a step cost more than the walk.)
  std::size_t d = down, u = down == 0 ? n - 1 : down - 1;
  const bool rows = painter->TakesRows();  // the lines are consecutive and inside the clip's rows
  for (std::int64_t yy = first; yy <= last; ++yy) {
    const Int32 y = static_cast<Int32>(yy);
    // An edge covers the lines from its upper end up to the one before its
    // lower end; on the polygon's last line, the edges that end there.
    const Int32 reach = y == yMax ? y - 1 : y;
    while (edges[d].yBottom <= reach) d = d + 1 == n ? 0 : d + 1;
    while (edges[u].yBottom <= reach) u = u == 0 ? n - 1 : u - 1;
    const Int32 a = EdgeXOn(edges[d], y), b = EdgeXOn(edges[u], y);
    if (!rows) {
      painter->Add(std::min(a, b), std::max(a, b), y);
      continue;
    }
    painter->AddRow(std::min(a, b), std::max(a, b), y);
    // The lines below on which neither edge ends and that are not the
    // polygon's last: both edges step on in locals, which the runs' stores
    // cannot touch (EdgeXOn's steps, exactly), and go back to the edges.
    Edge& ed = edges[d];
    Edge& eu = edges[u];
    if (d == u || !ed.stepping || !eu.stepping) continue;
    const std::int64_t stop = std::min({last, std::int64_t{yMax} - 1, std::int64_t{ed.yBottom} - 1,
                                        std::int64_t{eu.yBottom} - 1});
    if (stop <= yy) continue;
    FixedWalk wd, wu;
    if (FixedWalkFrom(ed, stop - yy, &wd) && FixedWalkFrom(eu, stop - yy, &wu)) {
      painter->AddWalkedRows(static_cast<Int32>(yy + 1), stop - yy, &wd, &wu);
      yy = stop;
      LandWalk(ed, static_cast<Int32>(stop), wd.at);
      LandWalk(eu, static_cast<Int32>(stop), wu.at);
      continue;
    }
    std::int64_t qd = ed.q, rd = ed.r, qu = eu.q, ru = eu.r;
    const std::int64_t dqd = ed.dq, drd = ed.dr, dend = ed.den, dqu = eu.dq, dru = eu.dr, denu = eu.den;
    const Int32 xd = ed.xTop, xu = eu.xTop;
    while (yy < stop) {
      ++yy;
      qd += dqd;
      rd += drd;
      const std::int64_t cd = -static_cast<std::int64_t>(rd >= dend);
      rd -= dend & cd;
      qd -= cd;
      qu += dqu;
      ru += dru;
      const std::int64_t cu = -static_cast<std::int64_t>(ru >= denu);
      ru -= denu & cu;
      qu -= cu;
      const Int32 ad = static_cast<Int32>(xd + qd), au = static_cast<Int32>(xu + qu);
      painter->AddRow(std::min(ad, au), std::max(ad, au), static_cast<Int32>(yy));
    }
    ed.q = qd;
    ed.r = rd;
    ed.row = static_cast<Int32>(stop);
    eu.q = qu;
    eu.r = ru;
    eu.row = static_cast<Int32>(stop);
  }
  return true;
}

// Any polygon: the edges that cover each line, taken by x, and the runs
// where the non-zero winding count leaves 0 and comes back.
void FillAny(Edge* edges, std::size_t n, Int32 yMax, std::int64_t first, std::int64_t last, SpanPainter* painter) {
  // The edges by their upper ends, and those that cover the current line
  // in the order the winding walk takes them: by x, and edges on the same
  // x in their order around the polygon (as a stable sort of the edges by
  // x), which decides where runs that touch begin and end.
  std::vector<Edge*> byTop, active;
  try {
    byTop.reserve(n);
    active.reserve(n);
  } catch (const std::bad_alloc&) {
    return;  // nothing drawn when memory is short
  }
  for (std::size_t i = 0; i < n; ++i) byTop.push_back(&edges[i]);
  std::sort(byTop.begin(), byTop.end(),
            [](const Edge* a, const Edge* b) { return a->yTop < b->yTop || (a->yTop == b->yTop && a < b); });
  auto before = [](const Edge* a, const Edge* b) { return a->x < b->x || (a->x == b->x && a < b); };
  std::size_t next = 0;
  for (std::int64_t yy = first; yy <= last && n > 0; ++yy) {
    const Int32 y = static_cast<Int32>(yy);
    if (y == yMax) {
      // The last line: the edges that end on it.
      active.clear();
      for (std::size_t i = 0; i < n; ++i) {
        if (edges[i].yTop < y && edges[i].yBottom == y) active.push_back(&edges[i]);
      }
    } else {
      std::size_t kept = 0;
      for (Edge* e : active) {
        if (y < e->yBottom) active[kept++] = e;
      }
      active.resize(kept);
      for (; next < byTop.size() && byTop[next]->yTop <= y; ++next) {
        if (y < byTop[next]->yBottom) active.push_back(byTop[next]);
      }
    }
    for (Edge* e : active) e->x = EdgeXOn(*e, y);
    // Insertion sort: the list is short and in last line's order, which
    // is nearly this one's.
    for (std::size_t i = 1; i < active.size(); ++i) {
      Edge* e = active[i];
      std::size_t j = i;
      while (j > 0 && before(e, active[j - 1])) {
        active[j] = active[j - 1];
        --j;
      }
      active[j] = e;
    }
    // Non-zero winding: a span runs from where the count leaves 0 to
    // where it comes back.
    int winding = 0;
    Int32 start = 0;
    for (Edge* e : active) {
      const int was = winding;
      winding += e->downward ? 1 : -1;
      if (was == 0 && winding != 0) start = e->x;
      if (was != 0 && winding == 0) painter->Add(start, e->x, y);
    }
  }
}

}  // namespace

void PolygonFill(HDC dc, Int32 count, const devPoint* points, UInt8 foreground, Int8 solid, const UInt8* pattern,
                 const RectangleType* clip, PenCache* cache) {
  if (count < 3 || !points || !dc) return;
  RectangleType area;
  if (clip) {
    area = *clip;
  } else {
    display::DisplayExtent(&area);
  }
  // A patterned fill takes the pattern through the display's, as it always
  // has (and puts the display's back); a solid one needs none.
  static constexpr UInt8 kSolid[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  UInt8 saved[8];
  UInt8 current[8];
  std::copy(kSolid, kSolid + 8, current);
  const bool patterned = solid == 0;
  if (patterned) {
    display::PatternGet(saved);
    display::PatternSet(pattern ? pattern : kSolid);
    display::PatternGet(current);
  }

  // The edges of the few corners most polygons have stay on the stack.
  constexpr std::size_t kLocalEdges = 8;
  Edge local[kLocalEdges];
  std::vector<Edge> many;
  Edge* edges = local;
  if (static_cast<std::size_t>(count) > kLocalEdges) {
    try {
      many.resize(static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
      if (patterned) display::PatternSet(saved);
      return;
    }
    edges = many.data();
  }
  std::size_t n = 0;
  Int32 yMin = points[0].y, yMax = points[0].y;
  const devPoint* prev = &points[count - 1];
  for (Int32 i = 0; i < count; ++i) {
    const devPoint* cur = &points[i];
    yMin = std::min(yMin, cur->y);
    yMax = std::max(yMax, cur->y);
    if (prev->y != cur->y) {
      Edge& e = edges[n++];
      e.stepping = false;
      e.downward = prev->y < cur->y;
      const devPoint* top = e.downward ? prev : cur;
      const devPoint* bottom = e.downward ? cur : prev;
      e.xTop = top->x;
      e.yTop = top->y;
      e.xBottom = bottom->x;
      e.yBottom = bottom->y;
    }
    prev = cur;
  }

  {
    SpanPainter painter(dc, foreground, solid != 0, current, area, cache);
    // Scan lines from the top vertex up to the bottom one, both included,
    // and only those inside the clip's rows. An edge covers the lines from
    // its upper end up to the one before its lower end, except on the
    // polygon's last line, where the edges that end there fill it too.
    const std::int64_t clipTop = area.top, clipBottom = std::int64_t{area.top} + area.height;
    const std::int64_t first = std::max<std::int64_t>(yMin, clipTop);
    const std::int64_t last = std::min<std::int64_t>(yMax, clipBottom);
    if (!FillMonotone(edges, n, yMax, first, last, &painter)) FillAny(edges, n, yMax, first, last, &painter);
  }
  if (patterned) display::PatternSet(saved);
}

Int32 ClipSegment(const RectangleType& clip, devPoint* p1, devPoint* p2) {
  const double x1 = p1->x, y1 = p1->y;
  const double dx = static_cast<double>(std::int64_t{p2->x} - p1->x);
  const double dy = static_cast<double>(std::int64_t{p2->y} - p1->y);
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 - clip.left, double(clip.left) + clip.width - x1, y1 - clip.top,
                       double(clip.top) + clip.height - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] < 0) {
      const double r = q[i] / p[i];
      if (r > t1) return 0;
      if (r > t0) t0 = r;
    } else if (p[i] > 0) {
      const double r = q[i] / p[i];
      if (r < t0) return 0;
      if (r < t1) t1 = r;
    } else if (q[i] < 0) {
      return 0;
    }
  }
  const devPoint start = *p1;
  if (t0 > 0) {
    p1->x = static_cast<Int32>(start.x + static_cast<std::int64_t>(dx * t0 + 0.5));
    p1->y = static_cast<Int32>(start.y + static_cast<std::int64_t>(dy * t0 + 0.5));
  }
  if (t1 < 1) {
    p2->x = static_cast<Int32>(start.x + static_cast<std::int64_t>(dx * t1 + 0.5));
    p2->y = static_cast<Int32>(start.y + static_cast<std::int64_t>(dy * t1 + 0.5));
  }
  return 1;
}

namespace for_tests {

void UseNarrowRowWalks(bool on) { g_narrowRowWalks.store(on, std::memory_order_relaxed); }

}  // namespace for_tests

}  // namespace maplib::gfx

MAP_API void gfxPolygonDraw(Int32 count, const devPoint* points, UInt8 foreground, UInt8 /*background*/, Int8 solid,
                            const UInt8* pattern, const RectangleType* clip, GfxContext* gc) {
  MAP_LOCK();
  maplib::gfx::PolygonFill(maplib::gfx::TargetDC(gc), count, points, foreground, solid, pattern, clip,
                           gc ? &gc->pens : nullptr);
}

MAP_API Int32 ClipSegmentToRect(const RectangleType* clip, devPoint* p1, devPoint* p2) {
  MAP_LOCK();
  if (!clip || !p1 || !p2) return 0;
  return maplib::gfx::ClipSegment(*clip, p1, p2);
}
