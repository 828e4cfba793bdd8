// Services of the GPS, route and navigation side of QarnHH that the shell,
// the map view and the catalogues call. Until those libraries land, every
// call here is in its least form (qarnhh_pending2): no GPS state, tracking
// off, and readers of GPS logs and route databases that report "cannot
// read". The waypoint files are qarnhh_waypoint's (waypoint/waypoint.h). Tests put doubles behind them (pending2.h).
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "platform/ui.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpssettingsdlg.h"
#include "routes/routemap.h"
#include "routes/trackdlg.h"
#include "waypoint/dialog.h"
#include "waypoint/waypoint.h"
// The GPS dialogs (qarnhh_gpsdlg): GPS Logging, which the link drives, and
// GPS Log Info, which GpsLogInfoDialogRun below runs.
#include "gpsdlg/logging.h"

// The GPS state (GpsFixState, g_gpsState), the GPS settings and the link's
// calls are the link's (qarnhh/gpslink.h).

// 1 with shape point `index` of the route database file, 0 when the file or
// its route image cannot be read or the index is past its points.
std::int32_t RouteDbGetShapePoint(const char16_t* path, std::int32_t index, geoPoint* out);
// RouteShowFromPackage, TrackShowFromFile, MapZoomLevelScale and the route
// modes' calls below are qarnhh_routemap's (routes/routemap.h).
void RouteShowFromPackage(const char16_t* path);
void TrackShowFromFile(const char16_t* path);

// Loads the GPS log into the process-wide log reader unless it is loaded.
// 1 when it is loaded afterwards.
std::int32_t GpsLogEnsureLoaded(const char16_t* path);
// 1 with record `index` of the log as a geoPoint, else 0.
std::int32_t GpsLogPointAt(const char16_t* path, std::int32_t index, geoPoint* out);

// Destroys the process-wide route state, when one exists; returns 0.
std::int32_t RouteStateRelease();

std::int32_t MapZoomLevelScale(std::int32_t level, std::int32_t* denominator, double* factor);

// Tracking state: against a route file, and to a location (qarnhh_route,
// routes/tracking.h).
std::int32_t TrackingGetState();
std::int32_t TrackingIsToLocation();
// 1 while tracking runs against a route file whose file name is that of
// `path` (file-name parts compared).
std::int32_t TrackingIsActiveFor(const char16_t* path);
// 1 while tracking to a location and a map view exists, with the current
// position (the GPS fix, else the view's centre) and the target.
std::int32_t TrackingGetTarget(geoPoint* position, geoPoint* target);
// Ends the map view's route tracking and shows "Tracking off."; the
// tracking flags are TrackingClear's. TrackingSetFile stores the route file
// tracked against (at most 259 characters; null: no change).
void TrackingStop();
void TrackingClear();
void TrackingSetFile(const char16_t* name);

// The GPS Log Info dialog on a log (qarnhh_gpsdlg): its result, 1 or the Go
// To id. The Directions dialog on a file (qarnhh_route, routes/directions.h).
// The waypoint dialog on a file, WaypointOpenFile, is qarnhh_waypoint's
// (waypoint/dialog.h).
std::int32_t GpsLogInfoDialogRun(HWND owner, const char16_t* path);
void OpenDirectionsDialog(HWND owner, const char16_t* path);

// Next-segment guidance kind: the loaded route's type flag (1 road, 0
// direct, -1 unknown; qarnhh_route).
extern std::int32_t g_guidanceKind;

// The calculate and undo buttons of modes 3 and 4, their drawing, and the
// rubber band drawn while g_rubberBand is set (qarnhh_routemap).
void RouteCreateDialogRun();
void RoutePointListRemoveLast();
void RouteDrawModeButtons(HWND window, std::int32_t mode);
void DrawRubberBand(HWND window);
// The tracking dialog, TrackingDialogRun, is qarnhh_route's
// (routes/trackdlg.h); the waypoint dialog for a new waypoint at a point,
// WaypointDialogRunAt, qarnhh_waypoint's (waypoint/dialog.h).

// Guidance: draws the arrow towards a target (unless it lies in the marked
// rectangle), and notes that the view centred on it (qarnhh_mapview).
void MapShowTargetArrow(geoPoint target, std::int32_t flag);
void MapInvalidateMarkRect();
// The next item's point seen from the map view's centre, as the next-segment
// target; 1, or 0 without a loaded route or a map view (qarnhh_route,
// routes/tracking.h).
std::int32_t RouteStateNextPoint(geoPoint* target);
// The next-turn lines (each of 80 characters) while following a route;
// non-zero when there are lines (qarnhh_route, routes/guidance.h).
std::int32_t NavComputeGuidance(geoPoint position, char16_t* line1, char16_t* line2);
// The status text at a next-segment target (qarnhh_route, routes/guidance.h).
const char16_t* RouteStateStatusText(geoPoint target);
// Speaks the compass word and the distance class (qarnhh_route,
// routes/prompts.h).
void PlayCompassPrompt(HINSTANCE instance, const char16_t* text, double kilometres, std::int32_t flag);


// What the GPS link calls of the Directions dialog: open, and its read-outs
// for a fix and a fix status (qarnhh_route, routes/directions.h).
bool DirectionsIsOpen();
std::int32_t DirectionsUpdateReadouts(geoPoint* fix, std::int32_t mode);
