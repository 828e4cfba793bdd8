/*
 * Finds the segment of a polyline closest to a query point by comparing squared distances, with
 * coordinates first shifted down so the products fit 64-bit arithmetic.
 */
#include <cstdint>
#include <limits>

#include "navigate_internal.h"

namespace navigate_internal {

int NearestSegment(const geoPoint* pts, int n, geoPoint q) {
  if (!pts || n < 2) return -1;
  std::uint32_t minX = q.x, maxX = q.x, minY = q.y, maxY = q.y;
  for (int i = 0; i < n; ++i) {
    if (pts[i].x < minX) minX = pts[i].x;
    if (pts[i].x > maxX) maxX = pts[i].x;
    if (pts[i].y < minY) minY = pts[i].y;
    if (pts[i].y > maxY) maxY = pts[i].y;
  }
  // The span is taken unsigned: a box wider than 2^31 units must still be
  // scaled down.
  std::uint32_t w = maxX - minX, h = maxY - minY;
  std::uint32_t span = w > h ? w : h;
  // Scaled offsets stay within 0 to 32768, so the square of a cross product fits in 63 bits. A
  // span of 100000 gives k = 2: 50000 is still too large, 25000 fits.
  int k = 0;
  while ((span >> k) > 32768u) ++k;

  auto sx = [&](std::uint32_t v) { return static_cast<std::int64_t>((v - minX) >> k); };
  auto sy = [&](std::uint32_t v) { return static_cast<std::int64_t>((v - minY) >> k); };
  const std::int64_t qx = sx(q.x), qy = sy(q.y);

  std::uint64_t best = std::numeric_limits<std::uint64_t>::max();
  int bestIndex = -1;
  for (int i = 0; i + 1 < n; ++i) {
    const std::int64_t ax = sx(pts[i].x), ay = sy(pts[i].y);
    const std::int64_t bx = sx(pts[i + 1].x), by = sy(pts[i + 1].y);
    const std::int64_t qa = (qx - ax) * (qx - ax) + (qy - ay) * (qy - ay);
    const std::int64_t qb = (qx - bx) * (qx - bx) + (qy - by) * (qy - by);
    const std::int64_t ab = (bx - ax) * (bx - ax) + (by - ay) * (by - ay);
    std::uint64_t value;
    // With a right or obtuse angle at the first end, that end is the closest point. A zero-length
    // segment also lands here, as qa equals qb.
    if (ab + qa <= qb) {
      value = static_cast<std::uint64_t>(qa);
    } else if (ab + qb <= qa) {
      value = static_cast<std::uint64_t>(qb);
    } else {
      // The squared cross product over the squared length is the squared distance to the line.
      const std::int64_t c = (by - ay) * (qx - ax) - (bx - ax) * (qy - ay);
      const double denom = static_cast<double>(ab != 0 ? ab : 1);
      value = static_cast<std::uint64_t>(static_cast<double>(c * c) / denom);
    }
    // The strict comparison keeps the earlier segment on a tie.
    if (value < best) {
      best = value;
      bestIndex = i;
    }
  }
  return bestIndex;
}

}  // namespace navigate_internal
