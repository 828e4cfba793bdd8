/*
 * Converts between geographic points, held as unsigned 32-bit angles, and device pixels. Both axes
 * are linear, with the horizontal one shrunk by the cosine of the reference latitude. The setters
 * only store the centers and the magnification; ProjectionRecompute derives from them the scales,
 * offsets and edges that ProjectPoint and DeprojectPoint read, so it must run after any change.
 * Until it first succeeds, both work from a default state. The world is cut at a seam half a turn
 * from the reference longitude.
 */
#include "proj/projection.h"

#include <cmath>
#include <new>

namespace maplib::proj {
namespace {

// Shifts by one turn at most, so the input may be no further out than that. A value equal to
// kEast180 is moved too, which gives the meridian a single form.
std::uint32_t WrapLongitude(std::uint32_t x) {
  if (x < kWest180) return x + kTurn;
  if (x >= kEast180) return x - kTurn;
  return x;
}

// The angle is offset by 256 degrees, so 0x80000000 is the equator and larger values lie further
// south.
double Latitude(std::uint32_t y) { return (256.0 - y * kUnit) * kDegToRad; }
double Longitude(std::uint32_t x) { return (x * kUnit - 256.0) * kDegToRad; }

// Rounds by adding one half and flooring; out-of-range values (points far
// beyond the poles at high magnification cannot reach them, but a stale or
// absent state might) wrap instead of being undefined.
std::int32_t RoundToInt(double v) {
  const double r = std::floor(v + 0.5);
  // Written as a negated range test so that NaN, which fails every comparison, also gives 0.
  if (!(r > -9.2e18 && r < 9.2e18)) return 0;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(r));
}

std::uint32_t RoundToUnsigned(double v) {
  const double r = std::floor(v + 0.5);
  // Out-of-range values stop at the nearest limit here instead of wrapping; NaN gives 0xFFFFFFFF.
  if (!(r >= 0 && r < 4294967296.0)) return r < 0 ? 0 : 0xFFFFFFFFu;
  return static_cast<std::uint32_t>(r);
}

}  // namespace

ViewProjection* ProjectionCreate() { return new (std::nothrow) ViewProjection; }

void ProjectionDestroy(ViewProjection* p) {
  if (!p) return;
  delete p->state;
  delete p;
}

void ProjectionSetCenter(ViewProjection* p, geoPoint center) {
  // The center is what appears at the device center; the reference sets the horizontal scale and
  // the seam. Both are replaced together here.
  p->center = center;
  p->reference = center;
}

void ProjectionGetCenter(const ViewProjection* p, geoPoint* out) { *out = p->center; }
void ProjectionSetDeviceCenter(ViewProjection* p, devPoint center) { p->deviceCenter = center; }
void ProjectionGetDeviceCenter(const ViewProjection* p, devPoint* out) { *out = p->deviceCenter; }
void ProjectionSetMag(ViewProjection* p, std::int8_t mag) { p->mag = mag; }
std::int8_t ProjectionGetMag(const ViewProjection* p) { return p->mag; }

bool ProjectionRecompute(ViewProjection* p) {
  if (!p->state) {
    p->state = new (std::nothrow) ProjectionState;
    if (!p->state) return false;
  }
  ProjectionState& s = *p->state;
  p->reference.x = WrapLongitude(p->reference.x);
  p->center.x = WrapLongitude(p->center.x);
  // Each step of magnification doubles the scale, so 3 gives eight times the base.
  s.scale = std::ldexp(kPixelsPerRadian, p->mag);
  s.centerLon = Longitude(p->center.x);
  s.hScale = s.scale * std::cos(Latitude(p->reference.y));
  s.seam = p->reference.x < 0x80000000u ? p->reference.x + kHalfTurn : p->reference.x - kHalfTurn;

  // With zero offsets ProjectPoint yields the raw position of the center, and the distance to the
  // device center becomes the offset. A raw y of -500 and a device y of 120 give 620, and 620 -
  // 500 is 120 again. The scales, center longitude and seam must be set before this.
  s.xOffset = 0;
  s.yOffset = 0;
  devPoint c;
  ProjectPoint(p, &c, p->center);
  s.xOffset = static_cast<std::int32_t>(static_cast<std::int64_t>(p->deviceCenter.x) - c.x);
  s.yOffset = static_cast<std::int32_t>(static_cast<std::int64_t>(p->deviceCenter.y) - c.y);

  s.westEdgeX = s.seam;
  // The last unit before the seam. When the seam is the western end of the range, that unit is at
  // the eastern end.
  s.eastEdgeX = s.seam == kWest180 ? kEast180 - 1 : s.seam - 1;
  devPoint east, west;
  // The edges are projected only now, because they need the final offsets.
  ProjectPoint(p, &east, geoPoint{s.eastEdgeX, 0x80000000u});
  ProjectPoint(p, &west, geoPoint{s.westEdgeX, 0x80000000u});
  s.eastEdge = east.x;
  s.westEdge = west.x;
  return true;
}

void ProjectPoint(const ViewProjection* p, devPoint* out, geoPoint in) {
  static const ProjectionState kNone;
  const ProjectionState& s = p->state ? *p->state : kNone;
  const double phi = Latitude(in.y);
  double lambda = Longitude(in.x);
  // Moves points across the seam by a full turn so that x runs on without a break around the
  // reference. With the seam at 90 west, a point at 100 west is treated as 260 east.
  if (s.seam < 0x80000000u) {
    if (in.x < s.seam) lambda += 2 * kPi;
  } else if (in.x >= s.seam) {
    lambda -= 2 * kPi;
  }
  // The sum is made in 64 bits, so a large offset cannot overflow a signed 32-bit addition.
  out->x = static_cast<std::int32_t>(static_cast<std::int64_t>(s.xOffset) +
                                     RoundToInt((lambda - s.centerLon) * s.hScale));
  out->y = static_cast<std::int32_t>(static_cast<std::int64_t>(s.yOffset) - RoundToInt(phi * s.scale));
}

void DeprojectPoint(const ViewProjection* p, geoPoint* out, devPoint in) {
  static const ProjectionState kNone;
  const ProjectionState& s = p->state ? *p->state : kNone;
  const double dx = static_cast<double>(in.x) - s.xOffset;
  const double dy = static_cast<double>(s.yOffset) - in.y;
  double phi = s.scale != 0 ? dy / s.scale : 0;
  // Pixels above or below the map are held at the pole.
  if (phi > kHalfPi) phi = kHalfPi;
  if (phi < -kHalfPi) phi = -kHalfPi;
  out->y = RoundToUnsigned((256.0 - phi * kRadToDeg) * 8388608.0);
  // Pixels at or past an edge get that edge's longitude; otherwise they would continue around the
  // world to the other side.
  if (in.x >= s.eastEdge) {
    out->x = s.eastEdgeX;
  } else if (in.x <= s.westEdge) {
    out->x = s.westEdgeX;
  } else {
    double lambda = (s.hScale != 0 ? dx / s.hScale : 0) + s.centerLon;
    // Undoes the full turn ProjectPoint may have added: 260 east becomes 100 west again.
    if (lambda > kPi) {
      lambda -= 2 * kPi;
    } else if (lambda < -kPi) {
      lambda += 2 * kPi;
    }
    out->x = RoundToUnsigned((lambda * kRadToDeg + 256.0) * 8388608.0);
  }
}

// The two points are converted independently and not sorted, so out1 need not be the upper left
// corner.
void ProjectRect(const ViewProjection* p, devPoint* out1, devPoint* out2, geoPoint in1, geoPoint in2) {
  ProjectPoint(p, out1, in1);
  ProjectPoint(p, out2, in2);
}

void DeprojectRect(const ViewProjection* p, geoPoint* out1, geoPoint* out2, devPoint in1, devPoint in2) {
  DeprojectPoint(p, out1, in1);
  DeprojectPoint(p, out2, in2);
}

}  // namespace maplib::proj
