// Street-name geometry (see street_name.h).
#include "tiles/street_name.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <numbers>
#include <utility>

namespace maplib::tiles {
namespace {

Int32 Round(double v) { return static_cast<Int32>(v + 0.5); }

std::int64_t SquaredLength(devPoint a, devPoint b) {
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  return dx * dx + dy * dy;
}

devPoint Offset(devPoint p, double dx, double dy) { return devPoint{Round(p.x + dx), Round(p.y + dy)}; }

}  // namespace

UInt16 StreetNameText(Feature label, char* out, UInt16 capacity) {
  if (!out || capacity == 0) return 0;
  out[0] = '\0';
  const UInt8* text = nullptr;
  UInt8 n = 0;
  if (!LabelGetNamePart(LabelGetNames(label), 0, &text, &n)) return 0;
  if (n > 0 && text[0] == '!') {
    ++text;
    --n;
  }
  UInt16 len = 0;
  for (; len < n && len + 1 < capacity; ++len) {
    const char c = static_cast<char>(text[len]);
    out[len] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  out[len] = '\0';
  return len;
}

std::uint64_t ShapeRunScore(Feature shape) {
  ShapeHeader h;
  if (!ShapeReadHeader(shape, &h) || h.points < 2) return 0;
  std::uint64_t sum = 0;
  for (UInt16 i = 0; i + 1 < h.points; ++i) {
    const std::int64_t dx = std::int64_t{shape.data[18 + 2 * i]} - shape.data[16 + 2 * i];
    const std::int64_t dy = std::int64_t{shape.data[19 + 2 * i]} - shape.data[17 + 2 * i];
    sum += static_cast<std::uint64_t>(dx * dx + dy * dy);
  }
  return sum;
}

Feature LabelChooseStreetRun(TileRecord tile, Feature label) {
  LabelHeader h;
  if (!LabelReadHeader(label, &h) || h.refs == 0) return {};
  Feature best = TilePointer(tile, LabelGetShapeRef(label, 0));
  // A label of one run has nothing to choose from: its score is not needed.
  std::uint64_t bestScore = h.refs > 1 ? ShapeRunScore(best) : 0;
  for (UInt8 i = 1; i < h.refs; ++i) {
    const Feature f = TilePointer(tile, LabelGetShapeRef(label, i));
    const std::uint64_t score = ShapeRunScore(f);
    if (score > bestScore) {
      best = f;
      bestScore = score;
    }
  }
  ShapeHeader s;
  if (!ShapeReadHeader(best, &s) || (s.kind != kKindLine && s.kind != kKindLineRuns) || s.points < 2) return {};
  return best;
}

namespace {

// What RunMayReach needs of a run's points (x, y bytes in turn from
// data[0]): their box and the longest step along each axis between
// consecutive points. Eight points (16 bytes) at a time, a run of fewer than
// nine one by one; a street at a zoomed-out magnification has a hundred
// points and a redraw looks at every street's name.
struct RunUnits {
  UInt8 box[4];  // x low, y low, x high, y high
  int ax = 0, ay = 0;
};

using Bytes = UInt8 __attribute__((vector_size(16)));
using Words = std::uint32_t __attribute__((vector_size(16)));
using Halves = std::uint64_t __attribute__((vector_size(16)));

// Folded in registers down to byte 0 (the even bytes, x) and byte 1 (the
// odd ones, y), by moves of whole halves and words, which the processor has
// (lane by lane, the bytes went through memory one at a time; a shuffle of
// bytes is many instructions without SSSE3).
template <typename Pick>
Bytes Fold(Bytes v, Pick pick) {
  v = pick(v, reinterpret_cast<Bytes>(__builtin_shufflevector(reinterpret_cast<Halves>(v), reinterpret_cast<Halves>(v),
                                                              1, 0)));
  v = pick(v, reinterpret_cast<Bytes>(__builtin_shufflevector(reinterpret_cast<Words>(v), reinterpret_cast<Words>(v),
                                                              1, 0, 3, 2)));
  return pick(v, reinterpret_cast<Bytes>(reinterpret_cast<Words>(v) >> 16));
}

RunUnits FromFolds(Bytes low, Bytes high, Bytes step) {
  auto least = [](Bytes a, Bytes b) { return a < b ? a : b; };
  auto most = [](Bytes a, Bytes b) { return a > b ? a : b; };
  const Bytes lows = Fold(low, least), highs = Fold(high, most), steps = Fold(step, most);
  RunUnits u;
  u.box[0] = lows[0];
  u.box[1] = lows[1];
  u.box[2] = highs[0];
  u.box[3] = highs[1];
  u.ax = steps[0];
  u.ay = steps[1];
  return u;
}

#if defined(__SSE2__)
std::atomic<bool> g_narrowRunScans{false};

// ScanRun's step sixteen points at a time in 256-bit lanes (a zoomed-out
// street's hundred points), for runs of 17 points or more, where the
// processor has AVX2.
bool WideRunScans() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && !g_narrowRunScans.load(std::memory_order_relaxed);
}

__attribute__((target("avx2"))) RunUnits ScanRunBySixteens(const UInt8* data, UInt16 points) {
  using Wide = UInt8 __attribute__((vector_size(32)));
  Wide low, high, step = {};
  std::memcpy(&low, data, 32);
  high = low;
  // Points i .. i + 15 and their successors i + 1 .. i + 16; the last
  // sixteen steps once more, overlapping, for the rest.
  auto add = [&](UInt16 i) __attribute__((target("avx2"))) {
    Wide v, w;
    std::memcpy(&v, data + 2 * i, 32);
    std::memcpy(&w, data + 2 * i + 2, 32);
    low = v < low ? v : low;
    high = v > high ? v : high;
    low = w < low ? w : low;
    high = w > high ? w : high;
    const Wide d = (v > w ? v : w) - (v > w ? w : v);
    step = d > step ? d : step;
  };
  UInt16 i = 0;
  for (; i + 16 < points; i += 16) add(i);
  add(static_cast<UInt16>(points - 17));
  // The two halves' even and odd bytes hold x and y alike: their lesser and
  // greater fold as ScanRun's sixteen bytes do.
  auto half = [](Wide v, int k) __attribute__((target("avx2"))) {
    Bytes b;
    std::memcpy(&b, reinterpret_cast<const UInt8*>(&v) + 16 * k, 16);
    return b;
  };
  auto least = [](Bytes a, Bytes b) { return a < b ? a : b; };
  auto most = [](Bytes a, Bytes b) { return a > b ? a : b; };
  return FromFolds(least(half(low, 0), half(low, 1)), most(half(high, 0), half(high, 1)),
                   most(half(step, 0), half(step, 1)));
}
#endif

RunUnits ScanRun(const UInt8* data, UInt16 points) {
  RunUnits u{{255, 255, 0, 0}};
#if defined(__SSE2__)
  if (points >= 17 && WideRunScans()) return ScanRunBySixteens(data, points);
#endif
  if (points >= 9) {
    Bytes low, high, step = {};
    std::memcpy(&low, data, 16);
    high = low;
    // Points i .. i + 7 and their successors i + 1 .. i + 8; the last
    // eight steps once more, overlapping, for the rest.
    auto add = [&](UInt16 i) {
      Bytes v, w;
      std::memcpy(&v, data + 2 * i, 16);
      std::memcpy(&w, data + 2 * i + 2, 16);
      low = v < low ? v : low;
      high = v > high ? v : high;
      low = w < low ? w : low;
      high = w > high ? w : high;
      const Bytes d = (v > w ? v : w) - (v > w ? w : v);
      step = d > step ? d : step;
    };
    UInt16 i = 0;
    for (; i + 8 < points; i += 8) add(i);
    add(static_cast<UInt16>(points - 9));
    return FromFolds(low, high, step);
  }
  for (UInt16 i = 0; i < points; ++i) {
    const UInt8 x = data[2 * i], y = data[2 * i + 1];
    u.box[0] = std::min(u.box[0], x);
    u.box[1] = std::min(u.box[1], y);
    u.box[2] = std::max(u.box[2], x);
    u.box[3] = std::max(u.box[3], y);
    if (i + 1 < points) {
      u.ax = std::max(u.ax, std::abs(int{data[2 * i + 2]} - x));
      u.ay = std::max(u.ay, std::abs(int{data[2 * i + 3]} - y));
    }
  }
  return u;
}

}  // namespace

namespace {

// RunMayReach's bound from a run's longest steps along each axis (in tile
// units).
bool StepsMayReach(int ax, int ay, UInt32 xstep, UInt32 ystep, devPoint origin, const PointRotation* rotation,
                   UInt32 length) {
  // Each tile unit lands at origin + floor(b * step / 2^16), so a step of d
  // units moves at most ceil(d * step / 2^16) pixels along its axis: exact
  // bounds while no coordinate wraps, which is all the bound is used for.
  const std::int64_t spanX = static_cast<std::int64_t>((std::uint64_t{255} * xstep) >> 16);
  const std::int64_t spanY = static_cast<std::int64_t>((std::uint64_t{255} * ystep) >> 16);
  const std::int64_t limit = rotation ? (std::int64_t{1} << 29) : INT32_MAX;
  auto within = [&](std::int64_t v) { return v >= -limit && v <= limit; };
  if (!within(origin.x) || !within(origin.x + spanX) || !within(origin.y) || !within(origin.y + spanY)) return true;
  if (rotation && (!within(rotation->center.x) || !within(rotation->center.y))) return true;
  // The longest steps along each axis, from any segments: a bound of every
  // segment's squared length, loose only for runs that turn.
  const std::uint64_t bx = (std::uint64_t(ax) * xstep + 0xFFFF) >> 16;
  const std::uint64_t by = (std::uint64_t(ay) * ystep + 0xFFFF) >> 16;
  const std::uint64_t longest = bx * bx + by * by;
  const double want = double(length) * length;
  if (!rotation) return double(longest) >= want;
  // Turned, a segment keeps its length L but each end's coordinates are
  // truncated, which moves each coordinate of the difference by less than
  // 2: the length stays below L + 2 sqrt(2) (a little more is allowed for
  // the rounding of the square root).
  constexpr double kTruncations = 2.8285;
  // (sqrt(L) + 2.8285)^2 >= length^2 is L >= (length - 2.8285)^2 but for
  // the roundings of the doubles, a few parts in 10^16: away from that
  // square (almost every name), the comparison answers without the root.
  const double d = double(length) - kTruncations;
  if (d > 0) {
    const double square = d * d, slack = square * 1e-9 + 1e-9;
    if (double(longest) > square + slack) return true;
    if (double(longest) < square - slack) return false;
  }
  const double bound = std::sqrt(double(longest)) + kTruncations;
  return bound * bound >= want;
}

}  // namespace

bool RunMayReach(Feature run, UInt32 xstep, UInt32 ystep, devPoint origin, const PointRotation* rotation,
                 UInt32 length, UInt8* units) {
  ShapeHeader h;
  if (!ShapeReadHeader(run, &h) || h.points < 2) return true;
  const RunUnits u = ScanRun(run.data + 16, h.points);
  if (units) std::copy(u.box, u.box + 4, units);
  return StepsMayReach(u.ax, u.ay, xstep, ystep, origin, rotation, length);
}

NameRun LabelNameRun(TileRecord tile, Feature label) {
  NameRun n;
  n.run = LabelChooseStreetRun(tile, label);
  ShapeHeader h;
  if (!n.run || !ShapeReadHeader(n.run, &h) || h.points < 2) return n;
  const RunUnits u = ScanRun(n.run.data + 16, h.points);
  n.scanned = true;
  std::copy(u.box, u.box + 4, n.box);
  // A step between two bytes is at most 255.
  n.ax = static_cast<UInt8>(u.ax);
  n.ay = static_cast<UInt8>(u.ay);
  return n;
}

bool NameRunMayReach(const NameRun& name, UInt32 xstep, UInt32 ystep, devPoint origin, const PointRotation* rotation,
                     UInt32 length, UInt8* units) {
  if (!name.scanned) return true;
  if (units) std::copy(name.box, name.box + 4, units);
  return StepsMayReach(name.ax, name.ay, xstep, ystep, origin, rotation, length);
}

namespace for_tests {

void UseNarrowRunScans(bool on) {
#if defined(__SSE2__)
  g_narrowRunScans.store(on, std::memory_order_relaxed);
#else
  (void)on;
#endif
}

}  // namespace for_tests

bool LongestSegment(const devPoint* points, UInt16 count, UInt16* index) {
  if (!points || count < 2) return false;
  UInt16 best = 0;
  std::int64_t bestLength = SquaredLength(points[0], points[1]);
  for (UInt16 i = 1; i + 1 < count; ++i) {
    const std::int64_t l = SquaredLength(points[i], points[i + 1]);
    if (l > bestLength) {
      best = i;
      bestLength = l;
    }
  }
  if (index) *index = best;
  return true;
}

bool StraightStretchIn(const devPoint* points, UInt16 count, UInt16 i, Int32 left, Int32 top, Int32 right,
                       Int32 bottom, devPoint* from, devPoint* to) {
  if (!points || std::uint32_t{i} + 1 >= count) return false;
  const devPoint a = points[i], b = points[i + 1];
  const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return false;
  // Along the segment's line (in pixels from a) and off it.
  auto along = [&](devPoint p) { return ((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length; };
  auto off = [&](devPoint p) { return std::abs((double(p.x) - a.x) * dy - (double(p.y) - a.y) * dx) / length; };
  // Device points are whole pixels: a straight street's points stray from
  // the line through two of them by less than a pixel.
  constexpr double kStray = 1.0;
  UInt16 first = i, last = static_cast<UInt16>(i + 1);
  while (first > 0 && off(points[first - 1]) <= kStray && along(points[first - 1]) < along(points[first])) --first;
  while (last + 1 < count && off(points[last + 1]) <= kStray && along(points[last + 1]) > along(points[last])) ++last;
  // The stretch on the segment's own line, from its first point's place
  // along it to its last one's, cut to the rectangle (Liang-Barsky).
  const double ux = dx / length, uy = dy / length;
  double t0 = along(points[first]), t1 = along(points[last]);
  const double p[4] = {-ux, ux, -uy, uy};
  const double q[4] = {a.x - double(left), double(right) - a.x, a.y - double(top), double(bottom) - a.y};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
  }
  if (t0 > t1) return false;
  if (from) *from = devPoint{Round(a.x + t0 * ux), Round(a.y + t0 * uy)};
  if (to) *to = devPoint{Round(a.x + t1 * ux), Round(a.y + t1 * uy)};
  return true;
}

bool PlaceNameAlongSegment(devPoint a, devPoint b, Int32 w, Int32 h, Int32 s, NamePlacement* out) {
  const std::int64_t sq = SquaredLength(a, b);
  if (sq < 100 || 4 * sq < std::int64_t{w} * w) return false;
  if (b.x < a.x) std::swap(a, b);
  const double angle = std::atan2(static_cast<double>(a.y) - b.y, static_cast<double>(b.x) - a.x);
  const double cx = std::cos(angle), cy = -std::sin(angle);  // along the text
  const double px = std::cos(angle + std::numbers::pi / 2), py = -std::sin(angle + std::numbers::pi / 2);  // away from the street
  const double mx = (static_cast<double>(a.x) + b.x) / 2, my = (static_cast<double>(a.y) + b.y) / 2;
  const double half = w / 2.0;
  const devPoint start{Round(mx - half * cx), Round(my - half * cy)};
  const devPoint end{Round(mx + half * cx), Round(my + half * cy)};
  const double lift = static_cast<double>(h) + s;
  NamePlacement p;
  p.start = Offset(start, lift * px, lift * py);
  p.end = Offset(end, lift * px, lift * py);
  p.midStart = Offset(p.start, -(h / 2.0) * px, -(h / 2.0) * py);
  p.midEnd = Offset(p.end, -(h / 2.0) * px, -(h / 2.0) * py);
  p.lowStart = Offset(p.start, -h * px, -h * py);
  p.lowEnd = Offset(p.end, -h * px, -h * py);
  if (out) *out = p;
  return true;
}

}  // namespace maplib::tiles
