/*
 * Frees malloc'd blocks and does integer pixel geometry on points, segments, polygons and
 * rectangles. The functions share no state: results go back by value or into the caller's buffers.
 * The polygon test works wholly in 64-bit integers through two local helpers, while distance and
 * rotation compute in double and round at the end.
 */
#include "ztutil/ztutil.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void MemIfFree(void** block) {
  // Since the pointer is cleared after the free, a second call on it does nothing.
  if (block == nullptr || *block == nullptr) return;
  std::free(*block);
  *block = nullptr;
}

void MemFreeTempBuf(void* buffer) { std::free(buffer); }

namespace {

// Twice the signed area of the triangle o, a, b; zero means the three lie on one line.
std::int64_t Cross(const devPoint& o, const devPoint& a, const devPoint& b) {
  return (std::int64_t{a.x} - o.x) * (std::int64_t{b.y} - o.y) - (std::int64_t{a.y} - o.y) * (std::int64_t{b.x} - o.x);
}

// A zero cross product also holds beyond the segment's ends, so the range checks are needed as
// well.
bool OnSegment(const devPoint& p, const devPoint& a, const devPoint& b) {
  return Cross(a, b, p) == 0 && p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) &&
         p.y >= std::min(a.y, b.y) && p.y <= std::max(a.y, b.y);
}

}  // namespace

bool utlPtInPoly(const devPoint* p, const devPoint* points, std::int32_t count) {
  if (p == nullptr || points == nullptr || count < 1) return false;
  bool inside = false;
  // j trails i by one and starts at the last point, so the closing edge is included without
  // repeating the first point.
  for (std::int32_t i = 0, j = count - 1; i < count; j = i++) {
    const devPoint& a = points[i];
    const devPoint& b = points[j];
    if (OnSegment(*p, a, b)) return true;
    // Using > at both ends counts a vertex shared by a rising and a falling edge consistently and
    // skips horizontal edges.
    if ((a.y > p->y) != (b.y > p->y)) {
      // x of the edge at p.y compared with p.x, without division
      const std::int64_t lhs = (std::int64_t{p->x} - a.x) * (std::int64_t{b.y} - a.y);
      const std::int64_t rhs = (std::int64_t{b.x} - a.x) * (std::int64_t{p->y} - a.y);
      // Multiplying by a negative b.y - a.y reverses the comparison. For a (0,0), b (4,4), p
      // (1,2), 4 < 8: the edge lies to the right, so the state flips.
      if ((b.y > a.y) ? lhs < rhs : lhs > rhs) inside = !inside;
    }
  }
  return inside;
}

std::int64_t utlDistSqToSegI(const devPoint* p, const devPoint* a, const devPoint* b) {
  const double dx = double(b->x) - a->x, dy = double(b->y) - a->y;
  const double px = double(p->x) - a->x, py = double(p->y) - a->y;
  const double len = dx * dx + dy * dy;
  // Position of the nearest point along a-b, clamped to the ends next. A segment of zero length
  // uses a. For p (3,4), a (0,0), b (10,0), t is 0.3 and the result 16.
  double t = len > 0 ? (px * dx + py * dy) / len : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = px - t * dx, ey = py - t * dy;
  return static_cast<std::int64_t>(std::llround(ex * ex + ey * ey));
}

void utlPointsSetMBR(const devPoint* points, std::int32_t count, devRect* out) {
  if (out == nullptr) return;
  *out = devRect{0, 0, -1, -1};
  if (points == nullptr || count < 1) return;
  *out = devRect{points[0].x, points[0].y, points[0].x, points[0].y};
  // The box already holds point 0, so the loop starts at 1.
  for (std::int32_t i = 1; i < count; ++i) {
    out->left = std::min(out->left, points[i].x);
    out->top = std::min(out->top, points[i].y);
    out->right = std::max(out->right, points[i].x);
    out->bottom = std::max(out->bottom, points[i].y);
  }
}

void utlRotatePoints(const devPoint* points, std::int32_t count, double angle, const devPoint* centre,
                     devPoint* out) {
  if (points == nullptr || out == nullptr || centre == nullptr) return;
  const double c = std::cos(angle), s = std::sin(angle);
  for (std::int32_t i = 0; i < count; ++i) {
    const double x = double(points[i].x) - centre->x, y = double(points[i].y) - centre->y;
    // y grows downward, so a counter-clockwise turn on screen negates the sine's part
    const double rx = x * c + y * s, ry = -x * s + y * c;
    // clamped to 32 bits: a turned far-off point may leave their range
    auto place = [](double v, std::int32_t at) {
      // Halves round up, so -2.5 becomes -2. The clamp must precede the cast, since converting an
      // out-of-range double is undefined.
      const double r = std::floor(v + 0.5) + at;
      return static_cast<std::int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
    };
    // Both coordinates were read before this write, which lets out be the same array as points.
    out[i] = devPoint{place(rx, centre->x), place(ry, centre->y)};
  }
}

// Corners are the stored edges as they are, with nothing added to right or bottom.
void utlRectToPoints(const devRect* r, devPoint out[4]) {
  if (r == nullptr || out == nullptr) return;
  out[0] = devPoint{r->left, r->top};
  out[1] = devPoint{r->right, r->top};
  out[2] = devPoint{r->right, r->bottom};
  out[3] = devPoint{r->left, r->bottom};
}
