// The projection of a map view: geoPoint to device pixel and back, for the
// view's centre, magnification and device centre. Equirectangular with one
// horizontal scale (the cosine of the reference latitude), placing every
// point within 180 degrees of the centre's longitude.
//
// Setters only store; the conversions use the state of the last
// ProjectionRecompute, which also brings the centre's longitude into
// [-180, +180) (x in [0x26000000, 0xDA000000)).
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "map/units.h"
#include "map/view.h"

namespace maplib::proj {

// Everything that depends only on the view, rebuilt by each recomputation.
struct ProjectionState {
  double scale = 0;        // pixels per radian of latitude
  double centerLon = 0;    // radians
  double hScale = 0;       // pixels per radian of longitude
  std::uint32_t seam = 0;  // x of the meridian opposite the reference point
  std::int32_t xOffset = 0;
  std::int32_t yOffset = 0;
  std::int32_t eastEdge = 0;  // device x of the easternmost meridian shown
  std::int32_t westEdge = 0;  // device x of the seam
  std::uint32_t eastEdgeX = 0;
  std::uint32_t westEdgeX = 0;
};

struct ViewProjection {
  geoPoint center{0x80000000u, 0x80000000u};
  devPoint deviceCenter{0, 0};
  std::int8_t mag = 0;
  geoPoint reference{0x80000000u, 0x80000000u};  // gives the horizontal scale and the seam
  ProjectionState* state = nullptr;               // owned; made by the first recomputation
};

// 2^-23 degree per unit, in radians and back.
inline constexpr double kUnit = 1.0 / units::kUnitsPerDegree;
using units::kDegToRad;
using units::kPi;
using units::kRadToDeg;
inline constexpr double kHalfPi = 1.5707963267948966;
inline constexpr double kPixelsPerRadian = 162.97466172610083;  // at magnification 0
inline constexpr std::uint32_t kWest180 = 0x26000000u;           // -180 degrees
inline constexpr std::uint32_t kEast180 = 0xDA000000u;           // +180 degrees
inline constexpr std::uint32_t kTurn = 0xB4000000u;              // +360 degrees, modulo 2^32
inline constexpr std::uint32_t kHalfTurn = 0x5A000000u;          // 180 degrees

// Null when memory is short.
ViewProjection* ProjectionCreate();
void ProjectionDestroy(ViewProjection* p);
void ProjectionSetCenter(ViewProjection* p, geoPoint center);
void ProjectionGetCenter(const ViewProjection* p, geoPoint* out);
void ProjectionSetDeviceCenter(ViewProjection* p, devPoint center);
void ProjectionGetDeviceCenter(const ViewProjection* p, devPoint* out);
void ProjectionSetMag(ViewProjection* p, std::int8_t mag);
std::int8_t ProjectionGetMag(const ViewProjection* p);
// False only when the derived state cannot be allocated; the projection
// then keeps converting with its last state (none: every point to the
// device centre's offsets of 0).
bool ProjectionRecompute(ViewProjection* p);
void ProjectPoint(const ViewProjection* p, devPoint* out, geoPoint in);
void DeprojectPoint(const ViewProjection* p, geoPoint* out, devPoint in);
void ProjectRect(const ViewProjection* p, devPoint* out1, devPoint* out2, geoPoint in1, geoPoint in2);
void DeprojectRect(const ViewProjection* p, geoPoint* out1, geoPoint* out2, devPoint in1, devPoint in2);

}  // namespace maplib::proj
