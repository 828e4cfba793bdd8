// Tile record and feature accessors. Everything is read in place from the
// locked record through bounded readers; see tile.h for the contract.
#include "tiles/tile.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <vector>

#include "proj/rotation.h"

#if defined(__SSE2__)
#include <immintrin.h>

#include <atomic>
#endif

namespace maplib::tiles {
namespace {

using platform::ByteReader;

ByteReader Reader(TileRecord t) { return ByteReader(t.data, t.data ? t.size : 0); }
ByteReader Reader(Feature f) { return ByteReader(f.data, f.data ? f.size : 0); }

using detail::TableEntry;

bool IsLabelKind(UInt8 kind) { return kind >= kKindLabelPoint && kind <= kKindLabelBadge; }

// Where the bytes after a shape's points begin; false when the shape's fixed
// part and points do not fit.
bool AfterPoints(Feature f, ShapeHeader* h, std::size_t* at) {
  if (!ShapeReadHeader(f, h)) return false;
  *at = 16 + 2 * std::size_t{h->points};
  return true;
}

bool HasName(const ShapeHeader& h) {
  return (h.kind == kKindLine || h.kind == kKindLineRuns) && (h.flags & kShapeHasName);
}

// Bytes of a range table of that kind, width and count (after the count
// word for kind 10).
std::size_t RangeEntrySize(UInt8 kind, UInt8 width) { return kind == kKindLineRuns ? 4u * width + 2 : 4u * width; }

}  // namespace

// --- Tile --------------------------------------------------------------------

bool TileReadHeader(TileRecord tile, TileHeader* out) {
  ByteReader r = Reader(tile);
  if (!out || r.size() < kTileHeaderSize) return false;
  TileHeader h;
  r.Seek(2);
  r.GetBE32(h.box.xmin);
  r.GetBE32(h.box.ymin);
  r.GetBE32(h.box.xmax);
  r.GetBE32(h.box.ymax);
  r.GetBE32(h.xstep);
  r.GetBE32(h.ystep);
  r.GetBE16(h.shift);
  r.Skip(1);
  r.GetU8(h.background);
  r.Skip(1);
  r.GetU8(h.flags);
  r.GetBE16(h.shapes);
  r.GetBE16(h.searchable);
  r.GetBE16(h.labels);
  r.GetBE16(h.groups);
  r.GetBE16(h.groupOffset);
  *out = h;
  return true;
}

Feature TileGetFeature(TileRecord tile, UInt16 index) {
  TileHeader h;
  if (!TileReadHeader(tile, &h)) return {};
  return TileFeatureAt(tile, h, index);
}

Feature TileGetLabel(TileRecord tile, UInt16 index) {
  TileHeader h;
  if (!TileReadHeader(tile, &h)) return {};
  return TileLabelAt(tile, h, index);
}

Feature TileGetSearchable(TileRecord tile, UInt16 index) {
  TileHeader h;
  if (!TileReadHeader(tile, &h) || index >= h.searchable) return {};
  Feature f = TableEntry(tile, std::size_t{h.shapes} + h.labels + index);
  return f && IsLabelKind(f.kind()) ? f : Feature{};
}

bool TileGetGroup(TileRecord tile, UInt16 index, TileGroup* out) {
  TileHeader h;
  if (!out || !TileReadHeader(tile, &h) || index >= h.groups) return false;
  ByteReader r = Reader(tile);
  TileGroup g;
  if (!r.Seek(std::size_t{h.groupOffset} + kGroupEntrySize * index) || r.remaining() < kGroupEntrySize)
    return false;
  r.Skip(2);
  r.GetBE16(g.place);
  r.GetBE16(g.firstShape);
  r.GetBE16(g.lastShape);
  r.GetBE16(g.firstLabel);
  r.GetBE16(g.lastLabel);
  *out = g;
  return true;
}

UInt16 TileGroupOfOffset(TileRecord tile, UInt16 offset, bool labels) {
  TileHeader h;
  if (!TileReadHeader(tile, &h)) return kNoPlace;
  for (UInt16 i = 0; i < h.groups; ++i) {
    TileGroup g;
    if (!TileGetGroup(tile, i, &g)) break;  // the rest of the table lies outside the record
    const UInt16 first = labels ? g.firstLabel : g.firstShape;
    const UInt16 last = labels ? g.lastLabel : g.lastShape;
    // A first field of 0 is an empty list; a last field of 0 a list of one,
    // which covers its first item.
    if (first != 0 && first <= offset && offset <= (last ? last : first)) return g.place;
  }
  return kNoPlace;
}

// --- Features ----------------------------------------------------------------

UInt16 FeaturePointCount(Feature f) {
  if (FeatureIsLabel(f)) {
    LabelHeader h;
    if (!LabelReadHeader(f, &h)) return 0;
    return (h.kind == kKindLabelPoint || h.kind == kKindLabelPoint2) ? 1 : 0;
  }
  ShapeHeader h;
  return ShapeReadHeader(f, &h) ? h.points : 0;
}

namespace {

// Calls put(i, bx, by) for each stored point; false on damage.
template <typename Put>
bool ForEachPoint(Feature f, UInt16* count, UInt16 capacity, Put put) {
  if (count) *count = 0;
  if (!f) return false;
  const UInt16 n = FeaturePointCount(f);
  if (FeatureIsLabel(f)) {
    LabelHeader h;
    if (!LabelReadHeader(f, &h)) return false;
    if (n > capacity) return false;
    if (n == 1) put(0, h.x, h.y);
  } else {
    ShapeHeader h;
    if (!ShapeReadHeader(f, &h) || n > capacity) return false;
    for (UInt16 i = 0; i < n; ++i) put(i, f.data[16 + 2 * i], f.data[17 + 2 * i]);
  }
  if (count) *count = n;
  return true;
}

}  // namespace

namespace {

// Whether every point of a tile lies within 2^30 of the centre, without
// wrapping in 32 bits: its turned offsets are then below 2^31, where
// RotatePoints' truncation into 32 bits is the plain conversion.
bool TurnsNearCentre(UInt32 xstep, UInt32 ystep, devPoint origin, devPoint centre) {
  constexpr std::int64_t kNear = std::int64_t{1} << 30;
  auto axis = [&](Int32 o, UInt32 step, Int32 c) {
    const std::int64_t lo = o, hi = lo + static_cast<std::int64_t>((std::uint64_t{255} * step) >> 16);
    return hi <= INT32_MAX && lo - c > -kNear && hi - c < kNear;
  };
  return axis(origin.x, xstep, centre.x) && axis(origin.y, ystep, centre.y);
}

}  // namespace

namespace {

#if defined(__SSE2__)
std::atomic<bool> g_eightPointPlacing{false};

// Placing sixteen points at a time (PlacePoints' sums in 256-bit lanes):
// where the processor has AVX2, unless a test asks for eight.
bool SixteenPointPlacing() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && !g_eightPointPlacing.load(std::memory_order_relaxed);
}

// PlacePoints' eight-point step twice over in 256-bit lanes, for steps below
// 2^24 (hi and lo as PlacePoints makes them, a 16-bit lane each), for at
// least sixteen points: the last sixteen placed last, some of them twice, to
// the same values.
template <typename P>
__attribute__((target("avx2"))) void PlaceBySixteens(const UInt8* data, UInt16 n, P* out, UInt32 xstep,
                                                     UInt32 ystep, devPoint origin) {
  auto lanes = [](UInt32 x, UInt32 y) { return static_cast<int>((x & 0xFFFFu) | (y << 16)); };
  const __m256i hi = _mm256_set1_epi32(lanes(xstep >> 16, ystep >> 16));
  const __m256i lo = _mm256_set1_epi32(lanes(xstep & 0xFFFFu, ystep & 0xFFFFu));
  const __m256i at = _mm256_set_epi32(origin.y, origin.x, origin.y, origin.x, origin.y, origin.x, origin.y, origin.x);
  for (UInt16 next = 0; next < n; next = static_cast<UInt16>(next + 16)) {
    const UInt16 i = next + 16 <= n ? next : static_cast<UInt16>(n - 16);
    for (int k = 0; k < 2; ++k) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i + 16 * k));
      const __m256i w = _mm256_cvtepu8_epi16(b);
      const __m256i d = _mm256_add_epi16(_mm256_mullo_epi16(w, hi), _mm256_mulhi_epu16(w, lo));
      auto* const to = reinterpret_cast<__m256i*>(out + i + 8 * k);
      _mm256_storeu_si256(to, _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(d)), at));
      _mm256_storeu_si256(to + 1, _mm256_add_epi32(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(d, 1)), at));
    }
  }
}
#endif

// Stored points n (bx, by at data[2 i], data[2 i + 1]) placed at origin +
// (b * step) >> 16, each coordinate wrapping in 32 bits. A zoomed-out street
// is a hundred points, and every point of every line drawn comes through
// here: eight at a time where both steps are below 2^24 (sixteen where the
// processor has AVX2). There step = hi 2^16 + lo with hi below 2^8, so that
// b hi (below 2^16) and the top half of b lo are exact in 16-bit lanes, and
// (b * step) >> 16 is their sum.
template <typename P>
void PlacePoints(const UInt8* data, UInt16 n, P* out, UInt32 xstep, UInt32 ystep, devPoint origin) {
#if defined(__SSE2__)
  static_assert(sizeof(P) == 8 && sizeof(out->x) == 4 && offsetof(P, y) == 4, "two 32-bit coordinates");
  if (xstep < (1u << 24) && ystep < (1u << 24)) {
    if (n >= 16 && SixteenPointPlacing()) {
      PlaceBySixteens(data, n, out, xstep, ystep, origin);
      return;
    }
    auto lanes = [](UInt32 x, UInt32 y) { return _mm_set1_epi32(static_cast<int>((x & 0xFFFFu) | (y << 16))); };
    const __m128i hi = lanes(xstep >> 16, ystep >> 16), lo = lanes(xstep & 0xFFFFu, ystep & 0xFFFFu);
    const __m128i at = _mm_set_epi32(origin.y, origin.x, origin.y, origin.x);
    const __m128i zero = _mm_setzero_si128();
    // From eight points on, the last eight go last, some placed twice, to
    // the same values.
    for (UInt16 next = 0; n >= 8 && next < n; next = static_cast<UInt16>(next + 8)) {
      const UInt16 at8 = next + 8 <= n ? next : static_cast<UInt16>(n - 8);
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * at8));
      const __m128i b0 = _mm_unpacklo_epi8(b, zero), b1 = _mm_unpackhi_epi8(b, zero);
      const __m128i d0 = _mm_add_epi16(_mm_mullo_epi16(b0, hi), _mm_mulhi_epu16(b0, lo));
      const __m128i d1 = _mm_add_epi16(_mm_mullo_epi16(b1, hi), _mm_mulhi_epu16(b1, lo));
      auto* const to = reinterpret_cast<__m128i*>(out + at8);
      _mm_storeu_si128(to, _mm_add_epi32(_mm_unpacklo_epi16(d0, zero), at));
      _mm_storeu_si128(to + 1, _mm_add_epi32(_mm_unpackhi_epi16(d0, zero), at));
      _mm_storeu_si128(to + 2, _mm_add_epi32(_mm_unpacklo_epi16(d1, zero), at));
      _mm_storeu_si128(to + 3, _mm_add_epi32(_mm_unpackhi_epi16(d1, zero), at));
    }
    if (n >= 8) return;
  }
#endif
  for (UInt16 i = 0; i < n; ++i) {
    const std::uint64_t dx = (std::uint64_t{data[2 * i]} * xstep) >> 16;
    const std::uint64_t dy = (std::uint64_t{data[2 * i + 1]} * ystep) >> 16;
    out[i].x = static_cast<Int32>(static_cast<UInt32>(origin.x) + static_cast<UInt32>(dx));
    out[i].y = static_cast<Int32>(static_cast<UInt32>(origin.y) + static_cast<UInt32>(dy));
  }
}

#if defined(__SSE2__)
// Placed points within 2^30 of the centre (TurnsNearCentre) turned about it
// in place, a point in two double lanes, {dy s + dx c, dy c + dx (-s)}: the
// products and sums of the turn below, so the same doubles and, truncated,
// the same pixels. A placed coordinate there is the 64-bit one, and its
// offset from the centre fits in 32 bits.
template <typename P>
void TurnPlaced(P* out, UInt16 n, double s, double c, devPoint centre) {
  const __m128d byY = _mm_set_pd(c, s), byX = _mm_set_pd(-s, c);  // {s, c}, {c, -s}
  const __m128i at = _mm_set_epi32(0, 0, centre.y, centre.x);
  for (UInt16 i = 0; i < n; ++i) {
    const __m128i offset = _mm_sub_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(out + i)), at);
    const __m128d d = _mm_cvtepi32_pd(offset);
    const __m128d dx = _mm_unpacklo_pd(d, d), dy = _mm_unpackhi_pd(d, d);
    const __m128i turned = _mm_cvttpd_epi32(_mm_add_pd(_mm_mul_pd(dy, byY), _mm_mul_pd(dx, byX)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_add_epi32(turned, at));
  }
}

// Placed and turned four points at a time in 256-bit lanes, their x in one
// register and their y in another, where the processor has AVX2: placing in
// doubles is exact (b step is below 2^40, its 2^-16th and that floor too,
// and the origin's offset from the centre and its sum with it are whole
// numbers below 2^33), so each offset is the whole number TurnPlaced
// converts, and the turn is its products and sums, lane by lane. No fused
// multiply-add: the target leaves FMA out, so the compiler cannot contract
// them. Returns how many points it did: all of them, or none for a shape of
// fewer than four, which the caller does.
template <typename P>
__attribute__((target("avx2"))) UInt16 PlaceTurnByFours(const UInt8* data, UInt16 n, P* out, UInt32 xstep,
                                                        UInt32 ystep, devPoint origin, double s, double c,
                                                        devPoint centre) {
  if (n < 4) return 0;
  const __m256d kx = _mm256_set1_pd(xstep / 65536.0), ky = _mm256_set1_pd(ystep / 65536.0);
  const __m256d ox = _mm256_set1_pd(double(origin.x) - centre.x), oy = _mm256_set1_pd(double(origin.y) - centre.y);
  const __m256d vs = _mm256_set1_pd(s), vc = _mm256_set1_pd(c), vns = _mm256_set1_pd(-s);
  const __m128i cx = _mm_set1_epi32(centre.x), cy = _mm_set1_epi32(centre.y);
  // The four x units (even bytes) and y units (odd bytes) as 32-bit lanes.
  const __m128i xs = _mm_setr_epi8(0, -1, -1, -1, 2, -1, -1, -1, 4, -1, -1, -1, 6, -1, -1, -1);
  const __m128i ys = _mm_setr_epi8(1, -1, -1, -1, 3, -1, -1, -1, 5, -1, -1, -1, 7, -1, -1, -1);
  const UInt16 last = static_cast<UInt16>(n - 4);
  // A shape of 4 m + r points (r of 1 to 3) ends with its last four points,
  // r of them placed and turned twice, to the same values.
  for (UInt16 i = 0;; i = static_cast<UInt16>(i + 4 > last ? last : i + 4)) {
    std::uint64_t eight;
    std::memcpy(&eight, data + 2 * i, sizeof eight);
    const __m128i b = _mm_cvtsi64_si128(static_cast<long long>(eight));
    const __m256d dx = _mm256_add_pd(_mm256_floor_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_shuffle_epi8(b, xs)), kx)), ox);
    const __m256d dy = _mm256_add_pd(_mm256_floor_pd(_mm256_mul_pd(_mm256_cvtepi32_pd(_mm_shuffle_epi8(b, ys)), ky)), oy);
    // {dy s + dx c, dy c + dx (-s)}, as RotatePoints turns a point.
    const __m128i u = _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(dy, vs), _mm256_mul_pd(dx, vc))), cx);
    const __m128i v = _mm_add_epi32(_mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(dy, vc), _mm256_mul_pd(dx, vns))), cy);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi32(u, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 2), _mm_unpackhi_epi32(u, v));
    if (i == last) break;
  }
  return n;
}

// The compiler may not fuse a product into a sum: the turn must give the
// doubles RotatePoints gives. (GCC contracts across intrinsics wherever the
// target has fused multiply-adds, as AVX-512 always has; clang does not.)
#if defined(__clang__)
#define MAPLIB_NO_CONTRACT
#else
#define MAPLIB_NO_CONTRACT __attribute__((optimize("fp-contract=off")))
#endif

// Four points' offsets from the centre, {dx, dy} a pair of lanes, turned
// and stored at `to` with the centre added back: {dx c + dy s, dy c + dx (-s)}
// from byOwn = c and bySwapped = {s, -s} times the pair swapped.
template <typename P>
__attribute__((target("avx512f"), always_inline)) MAPLIB_NO_CONTRACT inline void TurnFourPairs(
    __m256i offsets, __m512d byOwn, __m512d bySwapped, __m256i centre, P* to) {
  // (The zero-masked forms with every lane kept: the plain ones start from
  // an undefined vector, which GCC takes for an uninitialised read.)
  const __mmask8 kAll = 0xFF;
  const __m512d d = _mm512_maskz_cvtepi32_pd(kAll, offsets);
  const __m512d swapped = _mm512_maskz_permute_pd(kAll, d, 0x55);
  const __m512d turned = _mm512_add_pd(_mm512_mul_pd(d, byOwn), _mm512_mul_pd(swapped, bySwapped));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_add_epi32(_mm512_maskz_cvttpd_epi32(kAll, turned), centre));
}

// PlaceTurnByFours' placing and turn, eight points at a time in 512-bit
// lanes, where the processor has AVX-512: the same products and sums, lane
// by lane. The placing is done in whole numbers, for steps below 2^24: b step
// then fits in 32 bits, its top half is floor(b step / 2^16), and adding the
// origin's offset from the centre gives the placed point's offset (below 2^30
// near the centre), the whole number the doubles' floor and sum make, so it
// converts to the same double. A shape of 8 m + r points ends with its last
// eight, r of them done twice. Returns how many points it did: all, or none
// for fewer than eight or a longer step.
//
// The points stay as they are stored, x and y side by side, from the bytes
// to the stores: a point's offsets {dx, dy} and the same swapped {dy, dx}
// give both turned coordinates at once, {dx c + dy s, dy c + dx (-s)}, the
// very products and sums of {dy s + dx c, dy c + dx (-s)} (a sum does not
// depend on its order). Splitting x from y and putting the points back in
// order cost more shuffles than the turn's arithmetic.
template <typename P>
__attribute__((target("avx512f"))) MAPLIB_NO_CONTRACT UInt16 PlaceTurnByEights(const UInt8* data, UInt16 n, P* out,
                                                                                UInt32 xstep, UInt32 ystep,
                                                                                devPoint origin, double s, double c,
                                                                                devPoint centre) {
  if (n < 8 || xstep >= (1u << 24) || ystep >= (1u << 24)) return 0;
  // A pair of 32-bit lanes {x, y} as one 64-bit lane, to broadcast.
  auto pair = [](std::int64_t x, std::int64_t y) {
    return static_cast<long long>((std::uint64_t{static_cast<UInt32>(y)} << 32) | static_cast<UInt32>(x));
  };
  const __m512i steps = _mm512_set1_epi64(pair(xstep, ystep));
  const __m512i offset = _mm512_set1_epi64(pair(std::int64_t{origin.x} - centre.x, std::int64_t{origin.y} - centre.y));
  const __m256i at = _mm256_set1_epi64x(pair(centre.x, centre.y));
  const __m512d byOwn = _mm512_set1_pd(c), bySwapped = _mm512_setr_pd(s, -s, s, -s, s, -s, s, -s);
  const __mmask8 kAll = 0xFF;  // zero-masked forms, as in TurnFourPairs
  const __mmask16 kAll16 = 0xFFFF;
  const std::size_t last = n - 8u;
  for (std::size_t i = 0;; i = i + 8 > last ? last : i + 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * i));
    const __m512i b = _mm512_maskz_cvtepu8_epi32(kAll16, units);
    const __m512i placed = _mm512_add_epi32(_mm512_maskz_srli_epi32(kAll16, _mm512_mullo_epi32(b, steps), 16), offset);
    TurnFourPairs(_mm512_maskz_extracti64x4_epi64(kAll, placed, 0), byOwn, bySwapped, at, out + i);
    TurnFourPairs(_mm512_maskz_extracti64x4_epi64(kAll, placed, 1), byOwn, bySwapped, at, out + i + 4);
    if (i == last) break;
  }
  return n;
}

std::atomic<bool> g_twoLaneTurns{false};
std::atomic<bool> g_fourPointTurns{false};

// How many points a turn takes at once: 8 where the processor has AVX-512,
// 4 with AVX2, else 1 (two double lanes a point), less as a test asks.
int TurnLanes() {
  static const int widest = __builtin_cpu_supports("avx2") ? (__builtin_cpu_supports("avx512f") ? 8 : 4) : 1;
  if (widest == 1 || g_twoLaneTurns.load(std::memory_order_relaxed)) return 1;
  return widest == 8 && g_fourPointTurns.load(std::memory_order_relaxed) ? 4 : widest;
}

// A shape's n stored points (units at data) placed and turned into out, for
// a tile within 2^30 of the centre (TurnsNearCentre).
template <typename P>
void PlaceTurnShape(const UInt8* data, UInt16 n, P* out, UInt32 xstep, UInt32 ystep, devPoint origin,
                    const PointRotation& r) {
  const int lanes = TurnLanes();
  UInt16 done = 0;
  if (lanes == 8) done = PlaceTurnByEights(data, n, out, xstep, ystep, origin, r.sine, r.cosine, r.center);
  if (done == 0 && lanes >= 4) done = PlaceTurnByFours(data, n, out, xstep, ystep, origin, r.sine, r.cosine, r.center);
  if (done < n) {
    PlacePoints(data + 2 * done, static_cast<UInt16>(n - done), out + done, xstep, ystep, origin);
    TurnPlaced(out + done, static_cast<UInt16>(n - done), r.sine, r.cosine, r.center);
  }
}
#endif

template <typename P>
bool PointsInto(Feature f, UInt16* count, P* out, UInt16 capacity, UInt32 xstep, UInt32 ystep, devPoint origin,
                const PointRotation* rotation) {
  UInt16 n = 0;
  if (rotation && !(rotation->sine == 0 && rotation->cosine == 1) &&
      TurnsNearCentre(xstep, ystep, origin, rotation->center)) {
#if defined(__SSE2__)
    if (out && f && !FeatureIsLabel(f)) {
      // A shape's points placed at once, then turned.
      if (count) *count = 0;
      ShapeHeader h;
      if (!ShapeReadHeader(f, &h) || h.points > capacity) return false;
      PlaceTurnShape(f.data + 16, h.points, out, xstep, ystep, origin, *rotation);
      if (count) *count = h.points;
      return true;
    }
#endif
    // Placed and turned in one pass, as RotatePoints would turn them: the
    // offsets from the centre (below 2^30) and their turns (below 2^31)
    // fit in 32 bits, where a point's two coordinates are converted and
    // turned side by side, {dy s + dx c, dy c + dx (-s)}: the same products
    // and sums as TurnedOffsetX and TurnedOffsetY, so the same doubles.
    using Pair = double __attribute__((vector_size(16)));
    using IntPair = Int32 __attribute__((vector_size(8)));
    const double s = rotation->sine, c = rotation->cosine;
    const Pair byY = {s, c}, byX = {c, -s};
    const std::int64_t cx = rotation->center.x, cy = rotation->center.y;
    const bool ok = ForEachPoint(f, &n, out ? capacity : 0, [&](UInt16 i, UInt8 bx, UInt8 by) {
      const std::int64_t px = origin.x + static_cast<std::int64_t>((std::uint64_t{bx} * xstep) >> 16);
      const std::int64_t py = origin.y + static_cast<std::int64_t>((std::uint64_t{by} * ystep) >> 16);
      const IntPair offset = {static_cast<Int32>(px - cx), static_cast<Int32>(py - cy)};
      const Pair d = __builtin_convertvector(offset, Pair);
      const Pair dx = {d[0], d[0]}, dy = {d[1], d[1]};
      const IntPair turned = __builtin_convertvector(dy * byY + dx * byX, IntPair);
      out[i].x = static_cast<Int32>(static_cast<UInt32>(cx) + static_cast<UInt32>(turned[0]));
      out[i].y = static_cast<Int32>(static_cast<UInt32>(cy) + static_cast<UInt32>(turned[1]));
    });
    if (count) *count = n;
    return ok;
  }
  bool ok = false;
  if (out && f && !FeatureIsLabel(f)) {
    // A shape's points, as ForEachPoint would hand them over, placed at once.
    if (count) *count = 0;
    ShapeHeader h;
    if (!ShapeReadHeader(f, &h) || h.points > capacity) return false;
    PlacePoints(f.data + 16, h.points, out, xstep, ystep, origin);
    n = h.points;
    ok = true;
  } else {
    ok = ForEachPoint(f, &n, out ? capacity : 0, [&](UInt16 i, UInt8 bx, UInt8 by) {
      const std::uint64_t dx = (std::uint64_t{bx} * xstep) >> 16;
      const std::uint64_t dy = (std::uint64_t{by} * ystep) >> 16;
      out[i].x = static_cast<Int32>(static_cast<UInt32>(origin.x) + static_cast<UInt32>(dx));
      out[i].y = static_cast<Int32>(static_cast<UInt32>(origin.y) + static_cast<UInt32>(dy));
    });
  }
  if (count) *count = n;
  if (!ok) return false;
  if (rotation && n) {
    if constexpr (std::is_same_v<P, devPoint>) {
      RotatePoints(out, n, rotation->sine, rotation->cosine, &rotation->center, 0);
    } else {
      // Far from the centre (never on a screen's worth of map): turned as
      // device points.
      std::vector<devPoint> turned(n);
      for (UInt16 i = 0; i < n; ++i) turned[i] = devPoint{out[i].x, out[i].y};
      RotatePoints(turned.data(), n, rotation->sine, rotation->cosine, &rotation->center, 0);
      for (UInt16 i = 0; i < n; ++i) out[i] = P{turned[i].x, turned[i].y};
    }
  }
  return true;
}

}  // namespace

bool FeatureGetPoints(Feature f, UInt16* count, devPoint* out, UInt16 capacity, UInt32 xstep, UInt32 ystep,
                      devPoint origin, const PointRotation* rotation) {
  return PointsInto(f, count, out, capacity, xstep, ystep, origin, rotation);
}

bool FeatureGetPoints(Feature f, UInt16* count, POINT* out, UInt16 capacity, UInt32 xstep, UInt32 ystep,
                      devPoint origin, const PointRotation* rotation) {
  return PointsInto(f, count, out, capacity, xstep, ystep, origin, rotation);
}

bool FeatureGetTilePoints(Feature f, UInt16* count, geoPoint* out, UInt16 capacity, const TileHeader& tile) {
  auto scale = [&](UInt32 step, UInt8 b) -> UInt32 {
    if (tile.shift >= 64) return 0;
    return static_cast<UInt32>((std::uint64_t{step} * b) >> tile.shift);
  };
  return ForEachPoint(f, count, out ? capacity : 0, [&](UInt16 i, UInt8 bx, UInt8 by) {
    out[i].x = tile.box.xmin + scale(tile.xstep, bx);
    out[i].y = tile.box.ymin + scale(tile.ystep, by);
  });
}

NameArea LabelGetNames(Feature label) {
  LabelHeader h;
  if (!LabelReadHeader(label, &h)) return {};
  const std::size_t at = 12 + 2 * std::size_t{h.refs};
  return NameArea{label.data + at, static_cast<UInt32>(label.size - at), h.parts};
}

bool LabelGetNamePart(NameArea names, UInt8 index, const UInt8** text, UInt8* length) {
  if (!names || index >= names.parts) return false;
  ByteReader r(names.data, names.size);
  for (UInt8 i = 0;; ++i) {
    UInt8 n = 0;
    if (!r.GetU8(n) || r.remaining() < n) return false;
    if (i == index) {
      if (text) *text = r.here();
      if (length) *length = n;
      return true;
    }
    r.Skip(n);
  }
}

UInt16 LabelJoinNames(NameArea names, char* out, UInt16 capacity) {
  if (!out || capacity == 0) return 0;
  std::size_t len = 0;
  auto append = [&](const void* p, std::size_t n) {
    const std::size_t room = capacity - 1 - len;
    if (n > room) n = room;
    std::memcpy(out + len, p, n);
    len += n;
  };
  for (UInt8 i = 0; i < names.parts; ++i) {
    const UInt8* text = nullptr;
    UInt8 n = 0;
    if (!LabelGetNamePart(names, i, &text, &n)) break;
    if (i > 0) append(" | ", 3);
    append(text, n);
  }
  out[len] = '\0';
  return static_cast<UInt16>(len);
}

Feature LineGetName(TileRecord tile, Feature shape) {
  ShapeHeader h;
  std::size_t at = 0;
  if (!AfterPoints(shape, &h, &at) || !HasName(h)) return {};
  ByteReader r = Reader(shape);
  UInt16 offset = 0;
  if (!r.Seek(at) || !r.GetLE16(offset)) return {};  // the one little-endian field
  return TilePointer(tile, offset);
}

bool LineGetRangeTable(Feature shape, RangeTable* out) {
  ShapeHeader h;
  std::size_t at = 0;
  if (!out || !AfterPoints(shape, &h, &at)) return false;
  if (h.kind != kKindLine && h.kind != kKindLineRuns) return false;
  if (!(h.flags & (kShapeRanges16 | kShapeRanges32))) return false;
  if (h.flags & kShapeHasName) at += 2;
  RangeTable t;
  t.kind = h.kind;
  // Values of more than 16 bits set bit 5 beside bit 4: bit 5 decides.
  t.width = (h.flags & kShapeRanges32) ? 4 : 2;
  ByteReader r = Reader(shape);
  if (!r.Seek(at)) return false;
  if (h.kind == kKindLineRuns) {
    if (!r.GetBE16(t.count)) return false;
  } else {
    t.count = 1;
  }
  if (r.remaining() < RangeEntrySize(t.kind, t.width) * t.count) return false;
  t.data = r.here();
  *out = t;
  return true;
}

bool LineGetRangeEntry(Feature shape, UInt16 entry, UInt32* from1, UInt32* to1, UInt32* from2, UInt32* to2) {
  UInt32 v[4] = {0, 0, 0, 0};
  RangeTable t;
  const bool ok = LineGetRangeTable(shape, &t) && entry < t.count;
  if (ok) {
    const UInt8* p = t.data + RangeEntrySize(t.kind, t.width) * entry;
    for (int i = 0; i < 4; ++i) v[i] = t.width == 2 ? platform::GetBE16(p + 2 * i) : platform::GetBE32(p + 4 * i);
  }
  if (from1) *from1 = v[0];
  if (to1) *to1 = v[1];
  if (from2) *from2 = v[2];
  if (to2) *to2 = v[3];
  return ok;
}

bool LineGetRangeStart(Feature shape, UInt16 entry, UInt16* start) {
  RangeTable t;
  const bool ok = LineGetRangeTable(shape, &t) && t.kind == kKindLineRuns && entry < t.count;
  UInt16 v = 0;
  if (ok) v = platform::GetBE16(t.data + RangeEntrySize(t.kind, t.width) * entry + 4u * t.width);
  if (start) *start = v;
  return ok;
}

void MergeAddressPair(UInt32 f, UInt32 t, UInt32* F, UInt32* T) {
  if (t < f) {
    if (f < *T && *T < *F) *T = t;
    else if (t > *F && *F > *T) *F = f;
  } else if (t > f) {
    if (f > *T && *T > *F) *T = t;
    else if (t < *F && *F < *T) *F = f;
  }
}

bool LineGetAddressRange(Feature shape, UInt16 entry, UInt32 range[4]) {
  range[0] = range[1] = range[2] = range[3] = 0;
  if (entry != kAllRanges) return LineGetRangeEntry(shape, entry, &range[0], &range[1], &range[2], &range[3]);
  RangeTable t;
  if (!LineGetRangeTable(shape, &t) || t.count == 0) return false;
  LineGetRangeEntry(shape, 0, &range[0], &range[1], &range[2], &range[3]);
  for (UInt16 i = 1; i < t.count; ++i) {
    UInt32 v[4];
    LineGetRangeEntry(shape, i, &v[0], &v[1], &v[2], &v[3]);
    MergeAddressPair(v[0], v[1], &range[0], &range[1]);
    MergeAddressPair(v[2], v[3], &range[2], &range[3]);
  }
  return true;
}

bool ShapeGetLink(Feature shape, UInt16* link) {
  if (!link || !shape) return false;
  ByteReader r = Reader(shape);
  if (shape.kind() == kKindLink65) return r.Seek(2) && r.GetBE16(*link);
  ShapeHeader h;
  std::size_t at = 0;
  if (!AfterPoints(shape, &h, &at)) return false;
  if (!(h.flags & kShapeHasLink)) return false;
  if (HasName(h)) at += 2;
  if (h.flags & (kShapeRanges16 | kShapeRanges32)) {
    RangeTable t;
    if (!LineGetRangeTable(shape, &t)) return false;  // no table form for this kind, or damaged
    at = static_cast<std::size_t>(t.data - shape.data) + RangeEntrySize(t.kind, t.width) * t.count;
  }
  return r.Seek(at) && r.GetBE16(*link);
}

bool ShapePointsGet(Feature shape, UInt16* count, geoPoint* out, UInt16 capacity) {
  if (count) *count = 0;
  if (!shape || shape.kind() != kKindLink65) return false;
  ByteReader r = Reader(shape);
  UInt16 n = 0;
  if (!r.Seek(4) || !r.GetBE16(n) || r.remaining() < 8 * std::size_t{n}) return false;
  if (n > (out ? capacity : 0)) return false;
  for (UInt16 i = 0; i < n; ++i) {
    r.GetBE32(out[i].x);
    r.GetBE32(out[i].y);
  }
  if (count) *count = n;
  return true;
}

// --- Line widths ---------------------------------------------------------------

Int32 LineWidthForClass(Int8 mag, UInt32 code) {
  struct Widths {
    Int32 w[4];
  };
  const int col = mag < 9 ? 0 : mag <= 11 ? 1 : mag <= 13 ? 2 : 3;
  const UInt32 h = code >> 4;
  auto pick = [&](Widths w) { return w.w[col]; };
  if (code == 0x110610D0u) return pick({{2, 2, 5, 5}});
  if (code >= 0x11070400u && code <= 0x110707FFu)
    return (h >= 0x1107043u && h <= 0x1107049u) ? pick({{2, 2, 3, 4}}) : pick({{2, 2, 2, 4}});
  if (code >= 0x11070800u && code <= 0x11070BFFu) {
    if (h == 0x1107082u || h == 0x1107087u || h == 0x1107088u) return pick({{2, 3, 3, 4}});
    if (h >= 0x1107084u && h <= 0x1107086u) return pick({{1, 2, 3, 4}});
    return pick({{1, 1, 2, 4}});
  }
  if (code >= 0x11070C00u && code <= 0x110713FFu)
    return h == 0x11070C1u ? pick({{1, 2, 3, 4}}) : pick({{1, 1, 1, 2}});
  if (code >= 0x11072000u && code <= 0x110727FFu) return pick({{1, 1, 2, 4}});
  return 1;
}

namespace for_tests {

void UseTwoLaneTurns(bool on) {
#if defined(__SSE2__)
  g_twoLaneTurns.store(on, std::memory_order_relaxed);
#else
  (void)on;
#endif
}

void UseFourPointTurns(bool on) {
#if defined(__SSE2__)
  g_fourPointTurns.store(on, std::memory_order_relaxed);
#else
  (void)on;
#endif
}

void UseEightPointPlacing(bool on) {
#if defined(__SSE2__)
  g_eightPointPlacing.store(on, std::memory_order_relaxed);
#else
  (void)on;
#endif
}

}  // namespace for_tests

}  // namespace maplib::tiles
