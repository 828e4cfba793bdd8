// Guidance text: what the traveller reads (two lines of 80 characters) and
// hears while tracking a road route, the status text at a next-segment
// target, the trip read-outs, and loading a route for tracking.
//
// Guidance runs only for road routes, while tracking against a route is on,
// a route is loaded, that route is the tracked file and the Directions dialog
// has not been asked for another one (the route-changed flag).
#pragma once

#include <cstddef>
#include <cstdint>

#include "map/geo.h"
#include "map/types.h"
#include "routes/routedb.h"

namespace routes {

inline constexpr std::size_t kGuidanceLineChars = 80;

// Guidance step results beside the next item's index.
inline constexpr Int32 kGuidanceOffRoute = -999;
inline constexpr Int32 kGuidanceUnknownStart = 998;  // item 0 next, its time unknown
inline constexpr Int32 kGuidanceLastLeg = 999;
inline constexpr Int32 kGuidanceFirstItem = 997;  // item 0 next, its time known

// The route-type flag: 1 road route, 0 direct route, -1 unknown (the map
// view's guidance kind, g_guidanceKind below).
Int32 RouteTypeFlag();
void SetRouteTypeFlag(Int32 type);
// Set when the Directions dialog was asked for a file other than the loaded
// one; guidance is silent while it is set.
bool RouteChanged();
void SetRouteChanged(bool changed);

// Splits miles (already rounded to hundredths by adding 0.005) into whole
// miles and the truncated first decimal.
void SplitMiles(double miles, int* whole, int* tenths);

// The guidance step for one fix; see above for the results.
std::int32_t NavComputeGuidance(geoPoint position, char16_t* line1, char16_t* line2);
// The status text at a next-segment target: "No route active", "At start",
// "At destination", "Destination error" or "At <item name>" (31 characters).
// The text lives until the next call.
const char16_t* RouteStateStatusText(geoPoint target);

}  // namespace routes

// Next-segment guidance kind, which the map view reads: the loaded route's
// type flag (1 road, 0 direct, -1 unknown).
extern std::int32_t g_guidanceKind;
// The next-turn lines (each of 80 characters) while following a route;
// non-zero when there are lines (routes::NavComputeGuidance).
std::int32_t NavComputeGuidance(geoPoint position, char16_t* line1, char16_t* line2);
// The status text at a next-segment target (routes::RouteStateStatusText).
const char16_t* RouteStateStatusText(geoPoint target);

// Feeds the speed statistics of the loaded road route while tracking it.
void NavFeedSpeed(Int32 mph);
// Loads the route at `path` for tracking (type: 1 road, 0 direct) unless it
// is the loaded file, stores the type and sets the direction. 1 on success.
Boolean TrackingLoadRoute(const char16_t* path, Int32 type);
// The trip read-out, in the finish form (" Time to Finish: ...") or the trip
// form (" Trip Time: ..."); seconds -1000 is unknown. Writes at most `size`
// characters with the terminator; returns the characters written.
Int32 RouteTripText(const RouteState* state, Int32 seconds, double miles, char16_t* buffer, std::size_t size,
                    bool finish);
