// Orbenth's distance units and the point at a distance and bearing from
// another, as far as the export's preview sizing calls them.
#pragma once

#include <cstdint>

#include "geo/point.h"

// The distance units Orbenth converts between. Its own unit, in which
// geoTargetPoint and geoDistance measure, is the kilometre.
enum GEO_UNIT_DISTANCE : std::int32_t {
  GEO_UNIT_KILOMETRE = 0,
  GEO_UNIT_METRE = 1,
  GEO_UNIT_MILE = 2,  // the statute mile, 1.609344 km
};

// `distance` in unit `from` expressed in unit `to`. A unit outside the
// enumeration gives 0.
double GeoUnits_ConvertDistance(double distance, std::int32_t from, std::int32_t to);

// The point reached from *start by going `distanceKm` along the great
// circle that leaves it at `bearing` (radians, 0 north, pi/2 east), on the
// sphere of kEarthRadiusKm; each coordinate rounded to whole units and
// held to the unsigned range. False, writing nothing, for a null point.
bool geoTargetPoint(const geoPoint* start, double distanceKm, double bearing, geoPoint* out);
