// Geodesy on geoPoints: great-circle distance and initial bearing on a
// sphere of 40040 km circumference, nearest points on segments and
// polylines, and the length of one coordinate unit.
//
// Every function is pure and reentrant; none allocates. The map library has
// internal functions of the same names, so these live in namespace geodesy
// to keep the two apart when both link into one program.
//
// Pointer arguments must be valid unless documented as optional.
#pragma once

#include <cstdint>

#include "geo/units.h"
#include "route/geopoint.h"

namespace geodesy {

using units::kDegToRad;
using units::kEarthRadiusKm;
using units::kPi;
using units::kRadToDeg;
using units::kTwoPi;

// Latitude and longitude of a point in radians (latitude = 256 - y * 2^-23
// degrees, longitude = x * 2^-23 - 256 degrees).
double GeoLatRadians(const geoPoint* p);
double GeoLonRadians(const geoPoint* p);

// Central angle between two positions given in radians (haversine form).
// Radians, or degrees when inDegrees is exactly 1.
double GeoArcAngle(double lat1, double lon1, double lat2, double lon2, int inDegrees);
double GeoPointArcAngle(const geoPoint* a, const geoPoint* b, int inDegrees);

// Great-circle distance in kilometres.
double GeoDistanceKm(const geoPoint* a, const geoPoint* b);

// Initial great-circle course from the first position to the second,
// clockwise from north: [0, 2 pi) radians, or [0, 360) degrees when
// inDegrees is 1. Identical positions give 0.
double GeoBearingRadians(double lat1, double lon1, double lat2, double lon2, int inDegrees);
double GeoBearing(const geoPoint* a, const geoPoint* b, int inDegrees);

// Nearest point of segment a-b to the reference point (lat0, lon0, radians)
// in a local equirectangular plane whose east components are scaled by
// cosLat0. Returns the squared planar distance (radians squared) and writes
// the nearest point to out when out is not null. When the nearest point is
// an end of the segment, that end's words are copied exactly.
double GeoNearestPointOnSegment(double lat0, double lon0, double cosLat0, const geoPoint* a,
                                const geoPoint* b, geoPoint* out);

// Great-circle kilometres from p to the nearest point of segment a-b; that
// point goes to out when out is not null.
double GeoDistanceToSegmentKm(const geoPoint* p, const geoPoint* a, const geoPoint* b, geoPoint* out);

// Kilometres from p to the nearest point of the polyline shape[0..count-1].
// nearest (optional) receives that point; index (optional) the shape index at
// which it lies, or the next shape index ahead of it. Equal distances keep the
// earlier segment. p or shape null, or count < 1: -1.0 and nothing written.
double GeoDistanceToPolylineKm(const geoPoint* p, const geoPoint* shape, int count, geoPoint* nearest,
                               int* index);

// Metres spanned by one y unit (the same on every meridian), and by one x
// unit on row y.
double GeoMetresPerLatUnit(std::uint32_t x);
double GeoMetresPerLonUnit(std::uint32_t y);

}  // namespace geodesy
