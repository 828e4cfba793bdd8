// Point rotation helpers of the symbol and raster primitives.
#include <cmath>

#include "internal.h"

namespace {

// Scales each axis first, then rotates the scaled vector about the origin; the whole-pixel offset
// is added last.
devPoint Turn(double px, double py, double c, double s, double sx, double sy, std::int32_t ox, std::int32_t oy) {
  // floor(v + 0.5) rounds halves upward for either sign (2.5 to 3, -2.5 to -2), where a bare cast
  // would cut towards zero. Rounding before the offset keeps a figure's shape the same wherever it
  // is placed.
  return devPoint{static_cast<std::int32_t>(std::floor(px * c * sx - py * s * sy + 0.5)) + ox,
                  static_cast<std::int32_t>(std::floor(py * c * sy + px * s * sx + 0.5)) + oy};
}

}  // namespace

void gfxRotatePointsScaled(const gfxPointD* points, std::int32_t count, double angle, double scaleX, double scaleY,
                           std::int32_t offsetX, std::int32_t offsetY, double translateX, double translateY,
                           devPoint* out) {
  // The negated angle makes positive angles counter-clockwise where y grows downwards: at 90
  // degrees (10, 0) goes to (0, -10).
  const double c = std::cos(angle), s = std::sin(-angle);
  for (std::int32_t i = 0; i < count; ++i)
    out[i] = Turn(points[i].x + translateX, points[i].y + translateY, c, s, scaleX, scaleY, offsetX, offsetY);
}

void gfxRotatePointsTranslated(const devPoint* points, std::int32_t count, double angle, double scale,
                               std::int32_t offsetX, std::int32_t offsetY, std::int32_t translateX,
                               std::int32_t translateY, devPoint* out) {
  const double c = std::cos(angle), s = std::sin(-angle);
  // Widening to double before adding the translation avoids 32-bit overflow.
  for (std::int32_t i = 0; i < count; ++i)
    out[i] = Turn(double(points[i].x) + translateX, double(points[i].y) + translateY, c, s, scale, scale, offsetX,
                  offsetY);
}

void gfxRotatePoints(const devPoint* points, std::int32_t count, double angle, std::int32_t offsetX,
                     std::int32_t offsetY, devPoint* out) {
  gfxRotatePointsTranslated(points, count, angle, 1.0, offsetX, offsetY, 0, 0, out);
}
