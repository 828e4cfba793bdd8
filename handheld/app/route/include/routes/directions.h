// The Directions dialog: a route file's directions, a road route as a list
// (one row per item, with START, STOP and FINISH rows for its vias) and a
// direct route as a tree (each point with its position and its leg), with
// the trip and next-leg read-outs that the GPS tick refreshes while it is
// open. A tap on a row shows that point on the map and closes the dialog and
// the one that opened it.
//
// The dialog lists the loaded route (routedb.h); it loads the file it is
// asked for when that is not the loaded one, and loads the tracked route
// again when it closes. All calls are for the user-interface thread.
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "platform/ui.h"

// Opens the dialog on a route file, owned by `owner` (the Data dialog's
// Directions).
void OpenDirectionsDialog(HWND owner, const char16_t* path);
// Whether the dialog is open, which the GPS tick asks before it refreshes
// the read-outs.
bool DirectionsIsOpen();
// The read-outs are for road routes: the trip read-out, and while tracking
// the next leg at the fix with the list row of the next item selected (mode
// 2 and above). They give 0 while no road route is listed, or when the
// dialog's file is not the loaded one ("No itinerary file loaded"); else 1.
std::int32_t DirectionsUpdateReadouts(geoPoint* fix, std::int32_t mode);

namespace routes {
// The dialog's window (null when closed), for tests.
HWND DirectionsWindow();
// The icon of a list row by the item's class code (images 0 to 5 of the
// directions bitmap).
int DirectionsIconOf(std::int32_t classCode);
}  // namespace routes
