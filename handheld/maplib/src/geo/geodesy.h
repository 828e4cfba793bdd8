// Distances, bearings and nearest points on the sphere, for the route
// builder, and the small integer root that line styling uses.
//
// The Earth is a sphere of circumference 40,040 km (radius
// 6372.56392139949 km). Angles are radians unless a unit flag of 1 asks for
// degrees; distances are kilometres. All of this is internal to the
// library: the handheld program has geodesy of its own under the same
// names (GeoDistanceKm, GeoBearing), so none of it is exported.
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "map/units.h"

namespace maplib::geo {

using units::kDegToRad;
using units::kEarthRadiusKm;
using units::kPi;
using units::kRadToDeg;
using units::kTwoPi;
using units::kUnitsPerDegree;
inline constexpr double kUnit = 1.0 / kUnitsPerDegree;  // 2^-23 degree

// A geoPoint's latitude and longitude in radians, and back (add one half,
// floor; the result taken modulo 2^32).
double GeoLatitude(std::uint32_t y);
double GeoLongitude(std::uint32_t x);
geoPoint GeoFromRadians(double latitude, double longitude);

// Haversine central angle between two points; degrees when unit is 1.
double GreatCircleAngle(double lat1, double lon1, double lat2, double lon2, std::int32_t unit);
double GeoPointAngle(geoPoint a, geoPoint b, std::int32_t unit);
// The angle in radians times the Earth's radius.
double GeoDistanceKm(geoPoint a, geoPoint b);
// Initial bearing from point 1 to point 2, clockwise from north, in
// [0, 2 pi), or [0, 360) degrees when unit is 1. Equal points give 0.
double GreatCircleBearing(double lat1, double lon1, double lat2, double lon2, std::int32_t unit);
double GeoBearing(geoPoint from, geoPoint to, std::int32_t unit);

// The point of segment AB nearest to P (lat0, lon0; cosLat0 its latitude's
// cosine) in a flat plane around P, east = longitude difference x cos(lat0),
// north = latitude difference, longitude differences taken the short way
// round. Writes it to *out when given; returns its squared distance
// (radians squared).
double NearestOnSegmentLocal(double lat0, double lon0, double cosLat0, geoPoint a, geoPoint b, geoPoint* out);
// Km from P to the nearest point of AB, that point into *out when given.
double DistanceToSegmentKm(geoPoint p, geoPoint a, geoPoint b, geoPoint* out);
// Km from P to the polyline of n vertices, its nearest point and the index
// of the vertex at or after it (ties go to the earlier segment). -1.0 and no
// output for a null point or array or n below 1.
double NearestPointOnPolyline(const geoPoint* p, const geoPoint* points, std::int32_t n, geoPoint* nearest,
                              std::int32_t* index);

// An approximate square root that steps v by 2 while v * v <= n (v - 1 when
// v * v passes n, v when v reaches n first): 100 gives 11, 10 gives 3, 2
// gives 2, 0 gives 0. Worked in 64 bits, so every 32-bit n ends (within
// about 33,000 steps) instead of wrapping v * v.
std::uint16_t OddStepRoot(std::uint32_t n);
// The same rule over 64 bits (segment lengths of far-off lines), in closed
// form rather than by stepping.
std::uint64_t OddStepRoot64(std::uint64_t n);

}  // namespace maplib::geo
