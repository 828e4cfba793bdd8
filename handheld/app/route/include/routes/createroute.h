// The Create Route dialog: the route points as an ordered list to which
// points are added (Find, waypoints, the screen centre), deleted and moved,
// the routing method of a road route, and the calculation with its progress
// bar and Cancel button. Closing it ends the route mode. Also the Select Wpt
// list it adds waypoints from, and the warning when fewer than two points
// were tapped for a direct route.
//
// User-interface thread only. The calculation runs inside the Calculate
// command; meanwhile only the Cancel button's messages are pumped, through
// the router's cancel poll (routes/routemap.h).
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "platform/ui.h"
#include "routes/routemap.h"

// Runs the "Create Route" dialog modally over copies of `count` preset
// points (direct route when `direct` is non-zero), then finishes the route
// mode: with a created route (and no route tracked) the newest catalogued
// route is opened, else the previous one again; the tool modes end.
void CreateRouteDialogRun(std::int32_t count, const RoutePoint* points, std::int32_t direct);
// The "Select Wpt" dialog: 1 with the chosen waypoint's list text (at most
// 31 characters) and position, 0 when none was chosen.
std::int32_t SelectWptDialogRun(HWND owner, char16_t* name, geoPoint* position);
// "At least two points are needed  to create a route.": 1 for Continue, 0
// for End Routing.
std::int32_t RouteTwoPointsWarning(HWND owner);

namespace routes_test {
// The open Create Route dialog, or null.
HWND CreateRouteDialog();
// The points added through "Add:" since the program started.
std::int32_t CreateRouteAddedCount();
}  // namespace routes_test
