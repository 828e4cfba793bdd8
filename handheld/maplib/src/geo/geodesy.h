// Distances, bearings and nearest points on the sphere, for the route
// builder. The Earth is a sphere of radius 6372.56392139949 km (a
// circumference of 40,040 km). Angles are radians unless a unit flag of 1
// asks for degrees; distances are kilometres. Internal to the library.
#pragma once

#include <cstdint>

#include "map/geo.h"

namespace maplib {

inline constexpr double kEarthRadiusKm = 6372.56392139949;

// Latitude and longitude of a geoPoint, in radians.
double GeoLatitude(geoPoint p);
double GeoLongitude(geoPoint p);
// Back to geoPoint units (add one half, then floor).
geoPoint GeoFromRadians(double latitude, double longitude);

// Central angle (haversine); degrees when unitFlag is 1.
double GreatCircleAngle(double lat1, double lon1, double lat2, double lon2, std::int32_t unitFlag);
double GeoPointAngle(geoPoint a, geoPoint b, std::int32_t unitFlag);
double GeoDistanceKm(geoPoint a, geoPoint b);
// Initial bearing from point 1 to point 2, clockwise from north, in
// [0, 2 pi), or [0, 360) degrees when unitFlag is 1.
double GreatCircleBearing(double lat1, double lon1, double lat2, double lon2, std::int32_t unitFlag);
double GeoBearing(geoPoint from, geoPoint to, std::int32_t unitFlag);
// The point of segment AB nearest to P (lat0, lon0, with cosLat0 its
// latitude's cosine), in a flat plane around P; returns the squared
// distance in radians squared. `nearest` may be null.
double NearestOnSegmentLocal(double lat0, double lon0, double cosLat0, geoPoint a, geoPoint b,
                             geoPoint* nearest);
double DistanceToSegmentKm(geoPoint p, geoPoint a, geoPoint b, geoPoint* nearest);
// Km from P to the polyline of n points, the nearest point and the index of
// the vertex at or after it (ties go to the earlier segment). -1.0 for a null
// point or array or n below 1, nothing written then.
double NearestPointOnPolyline(const geoPoint* p, const geoPoint* points, std::int32_t n, geoPoint* nearest,
                              std::int32_t* index);
// A rough square root by odd steps (100 gives 11, 10 gives 3, 2 gives 2).
std::uint16_t OddStepRoot(std::uint32_t n);

}  // namespace maplib
