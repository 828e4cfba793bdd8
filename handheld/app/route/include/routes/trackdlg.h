// The "Select Track" dialog (the Tracking... command): chooses what the map
// view guides to (a place found with Find, a waypoint, a direct or a road
// route) and starts or stops tracking. What it chooses and the source it
// shows are kept in the tracking state (routes/tracking.h) between runs.
#pragma once

// Runs "Select Track" modally, owned by the main window. It closes with the
// button's id once tracking started, or with 1 from the title bar's OK.
void TrackingDialogRun();
