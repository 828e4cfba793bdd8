// The "Wpt Info" dialog: makes a waypoint at a tapped point of the map, or
// edits the waypoint of a file. Main thread only.
//
// The dialog's state (the waypoint shown, its file, whether it is new, the
// tapped point, the position on its "Coords:" button) is kept between runs
// until the next dialog, as the program keeps it.
#pragma once

#include <cstdint>

#include "platform/ui.h"
#include "waypoint/waypoint.h"

// A new waypoint at a point of the main window's client area (the pushpin):
// runs "Wpt Info" owned by the main window. The dialog's result: 1 after
// "Ok" (which writes the waypoint), 2 for "Cancel", -1 when it could not
// run.
std::int32_t WaypointDialogRunAt(POINT at);
// Reads the waypoint file and, when it reads, edits it in "Wpt Info" owned
// by `owner`. 1 when the dialog ran, 0 (no dialog) when the file does not
// read as a waypoint.
std::int32_t WaypointOpenFile(HWND owner, const char16_t* path);
// Edits `record` (of the current file, the one WaypointOpenFile read) in
// "Wpt Info" owned by `owner`. The dialog's result.
std::int32_t WaypointEditDialogRun(HWND owner, const WaypointRecord& record);
