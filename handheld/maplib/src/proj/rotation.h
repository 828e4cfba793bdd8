// The rotation of a map view about its device centre: the heading turns the
// picture; a tilt, a third angle and an eye point are kept for a
// perspective view that no drawing path uses.
#pragma once

#include <cstdint>

#include "map/view.h"

namespace maplib::proj {

struct RotationState {
  std::int16_t heading = 0;
  double headingCos = 1;
  double headingSin = 0;
  std::int16_t tilt = 90;
  double tiltCos = 0;
  double tiltSin = 1;
  std::int16_t third = 0;
  double thirdCos = 1;
  double thirdSin = 0;
  eyePoint eye{0, 0, 0};
};

// Null when memory is short.
RotationState* RotationCreate();
void RotationDestroy(RotationState* r);
// Stores each angle that differs from the stored one with its sine and
// cosine, and the eye point (a null eye keeps the stored one). Returns 0.
Err RotationSet(RotationState* r, std::int16_t heading, std::int16_t tilt, std::int16_t third, const eyePoint* eye);
// Exact for 0, 90, 180 and 270 taken as unsigned 16-bit values (so -90 is
// computed, not looked up); sin and cos of the signed angle otherwise.
void AngleSinCos(std::int16_t degrees, double* sine, double* cosine);
// Whether the angles leave the view unturned: 0, 90 and 0.
bool RotationIsIdentity(std::int16_t heading, std::int16_t tilt, std::int16_t third);
// Whether some point of a box of unturned device points (x0 <= x1, y0 <= y1,
// relative to `center`) can land, turned as RotatePoints turns it (sine and
// cosine, then truncated), within the rectangle [left, right] x [top, bottom]
// (also relative to the centre). The coordinates must stay well inside 32
// bits (RotatePoints wraps beyond).
// The turned offset of a point (dx, dy) from the centre, before RotatePoints
// truncates it: everything that turns points turns them with these same
// products and sums, so that they land on the same pixels.
inline double TurnedOffsetX(double dx, double dy, double sine, double cosine) { return dy * sine + dx * cosine; }
inline double TurnedOffsetY(double dx, double dy, double sine, double cosine) { return dy * cosine - dx * sine; }
inline bool TurnedBoxMayMeet(double x0, double y0, double x1, double y1, double sine, double cosine, double left,
                             double top, double right, double bottom) {
  // A point turns to u = cos x + sin y, v = cos y - sin x, truncated (by
  // less than 1); a pixel more allows for the rounding of the doubles.
  const double c = cosine, s = sine;
  const double uMin = c * (c >= 0 ? x0 : x1) + s * (s >= 0 ? y0 : y1);
  const double uMax = c * (c >= 0 ? x1 : x0) + s * (s >= 0 ? y1 : y0);
  const double vMin = c * (c >= 0 ? y0 : y1) - s * (s >= 0 ? x1 : x0);
  const double vMax = c * (c >= 0 ? y1 : y0) - s * (s >= 0 ? x0 : x1);
  return uMax >= left - 2 && uMin <= right + 2 && vMax >= top - 2 && vMin <= bottom + 2;
}

}  // namespace maplib::proj
