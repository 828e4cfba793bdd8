// Distances and point tests on geoPoints.
#include "export/mapareas.h"
#include "orbenth/orbenth.h"

// Compares geoPoints and turns the library's distances in kilometres into whole metres.
// DistanceToSegmentMetres relies on SamePoint, with poles on, to tell a nearest point inside the
// segment from one at its ends.
bool SamePoint(const geoPoint& a, const geoPoint& b, bool poles) {
  if (a.y != b.y) return false;
  if (a.x == b.x) return true;
  return poles && (a.y == 0xAD000000u || a.y == 0x53000000u);
}

bool PointStrictlyInside(const geoPoint& point, const geoPoint& lower, const geoPoint& upper) {
  return lower.x < point.x && point.x < upper.x && lower.y < point.y && point.y < upper.y;
}

std::uint64_t DistanceMetres(const geoPoint& a, const geoPoint& b) {
  return static_cast<std::uint64_t>(geoDistance(&a, &b) * 1000.0);
}

bool DistanceToSegmentMetres(const geoPoint& start, const geoPoint& end, const geoPoint& point, geoPoint* nearest,
                             std::uint64_t* metres) {
  geoPoint n{};
  const double km = geoDistanceToLine(&point, &start, &end, &n);
  // Both outputs are written even when the result is false, so the caller still gets the end point
  // and its distance.
  if (nearest != nullptr) *nearest = n;
  if (metres != nullptr) *metres = static_cast<std::uint64_t>(km * 1000.0);
  return !SamePoint(n, start, true) && !SamePoint(n, end, true);
}
