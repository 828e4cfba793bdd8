/*
 * Keeps a view's angles with their sines and cosines, and turns device points about a centre.
 * RotationSet passes each angle through SetAngle, which calls AngleSinCos only on a change.
 * RotatePoints reads no RotationState: it works in place from its caller's sine and cosine.
 */
#include "proj/rotation.h"

#include <cmath>
#include <new>

#include "core/lock.h"
#include "proj/projection.h"

namespace maplib::proj {
namespace {

void SetAngle(std::int16_t value, std::int16_t* angle, double* sine, double* cosine) {
  // Skipping relies on RotationState's defaults already pairing each starting angle with its sine
  // and cosine.
  if (*angle == value) return;
  *angle = value;
  AngleSinCos(value, sine, cosine);
}

// trunc toward zero into 32 bits; a product past the 32-bit range (points
// far off the screen) wraps rather than being undefined.
std::int64_t Trunc(double v) {
  // NaN fails this test too and gives 0, so the cast below stays defined.
  if (!(v > -9.2e18 && v < 9.2e18)) return 0;
  return static_cast<std::int64_t>(static_cast<std::int32_t>(static_cast<std::int64_t>(v)));
}

}  // namespace

RotationState* RotationCreate() { return new (std::nothrow) RotationState; }

void RotationDestroy(RotationState* r) { delete r; }

Err RotationSet(RotationState* r, std::int16_t heading, std::int16_t tilt, std::int16_t third, const eyePoint* eye) {
  SetAngle(heading, &r->heading, &r->headingSin, &r->headingCos);
  SetAngle(tilt, &r->tilt, &r->tiltSin, &r->tiltCos);
  SetAngle(third, &r->third, &r->thirdSin, &r->thirdCos);
  if (eye) r->eye = *eye;
  return 0;
}

void AngleSinCos(std::int16_t degrees, double* sine, double* cosine) {
  // Exactness matters once a turn is truncated: a computed cosine of 6e-17 at 90 degrees makes 10
  // - 100 * 6e-17 truncate to 9.
  switch (static_cast<std::uint16_t>(degrees)) {
    case 0: *sine = 0, *cosine = 1; return;
    case 90: *sine = 1, *cosine = 0; return;
    case 180: *sine = 0, *cosine = -1; return;
    case 270: *sine = -1, *cosine = 0; return;
    default:
      *sine = std::sin(degrees * kDegToRad);
      *cosine = std::cos(degrees * kDegToRad);
  }
}

bool RotationIsIdentity(std::int16_t heading, std::int16_t tilt, std::int16_t third) {
  return static_cast<std::uint16_t>(heading) == 0 && static_cast<std::uint16_t>(tilt) == 90 &&
         static_cast<std::uint16_t>(third) == 0;
}
}  // namespace maplib::proj

MAP_API void RotatePoints(devPoint* points, UInt16 count, double sine, double cosine, const devPoint* center,
                          Int32 direction) {
  MAP_LOCK();
  double s = sine;
  const double c = cosine;
  // Direction 1 turns the opposite way: with sine 1 and cosine 0, offset (10, 0) goes to (0, 10)
  // instead of (0, -10).
  if (direction == 1) s = -s;
  if (s == 0 && c == 1) return;
  if (!points || !center) return;
  const std::int64_t cx = center->x, cy = center->y;
  for (UInt16 i = 0; i < count; ++i) {
    // Both offsets are taken before x is overwritten, because the new y needs the old x.
    const double dx = static_cast<double>(points[i].x - cx), dy = static_cast<double>(points[i].y - cy);
    points[i].x = static_cast<Int32>(cx + maplib::proj::Trunc(maplib::proj::TurnedOffsetX(dx, dy, s, c)));
    points[i].y = static_cast<Int32>(cy + maplib::proj::Trunc(maplib::proj::TurnedOffsetY(dx, dy, s, c)));
  }
}
