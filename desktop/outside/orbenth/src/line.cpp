/*
 * Finds the bounding rectangle of a line's points in one pass.
 */
#include "orbenth/line.h"

#include <algorithm>

bool geoLineSingleMBR(const geoPoint* points, std::int32_t count, std::int32_t shape, geoRect* mbr) {
  // Cleared before the checks, so a refused call leaves zeros rather than the caller's old values.
  if (mbr) *mbr = geoRect{0, 0, 0, 0};
  if (!points || count < 1 || shape != GEO_LINE_SHAPE_MAP) return false;
  geoRect r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (std::int32_t i = 1; i < count; ++i) {
    r.xmin = std::min(r.xmin, points[i].x);
    r.ymin = std::min(r.ymin, points[i].y);
    r.xmax = std::max(r.xmax, points[i].x);
    r.ymax = std::max(r.ymax, points[i].y);
  }
  if (mbr) *mbr = r;
  return true;
}
