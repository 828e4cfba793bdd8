// The map view's interaction and overlays: the layout of its screen
// regions over the message panel, zoom keys, pen taps and drags, the tap
// modes of the Tools menu (Distance, Add Wpt, route creation) with their
// corner buttons, the distance tool, going to a position, following the GPS,
// the overlays drawn over every map drawing or copy, and what a tap picks.
//
// All calls are for the user-interface thread and do nothing (or answer 0)
// without a view. Device points are client pixels of the main window.
#pragma once

#include <cstdint>
#include <string>

#include "map/geo.h"
#include "platform/ui.h"

struct MapView;

// Modes of the view.
inline constexpr std::int32_t kModeNormal = 0;
inline constexpr std::int32_t kModeDistance = 1;
inline constexpr std::int32_t kModeAddWaypoint = 2;
inline constexpr std::int32_t kModeDirectRoute = 3;
inline constexpr std::int32_t kModeRoadRoute = 4;

// Screen regions, numbered as the hit test knows them.
inline constexpr int kRegionCalculate = 1;  // modes 3, 4
inline constexpr int kRegionClose = 2;      // mode 1, where region 1 is
inline constexpr int kRegionUndo = 3;       // modes 1, 3, 4
inline constexpr int kRegionGpsMarker = 4;  // while the GPS marker is shown
inline constexpr int kRegionBearing = 5;    // while the bearing indicator is shown
inline constexpr int kRegionPushpin = 6;    // mode 2
inline constexpr int kRegionTarget = 8;     // while the target button is shown
inline constexpr int kRegionCount = 9;

// Tools menu commands the view takes.
inline constexpr int kCmdAddWaypoint = 40027;
inline constexpr int kCmdFind = 40030;
inline constexpr int kCmdDistance = 40031;
inline constexpr int kCmdDirectRoute = 40042;
inline constexpr int kCmdRoadRoute = 40043;
inline constexpr int kCmdTracking = 40044;

inline constexpr int kMaxDistancePoints = 100;

// --- Layout, keys, pen and commands -------------------------------------

// Computes the regions, the scale-bar rectangle and the display area from
// the panel's screen rectangle: b = panel top - (topOffset - 3); the display
// area ends at b - 3. The program passes 26, the bar above the main window.
void MapViewLayout(HWND mainWindow, HWND panel, std::int32_t topOffset);
// Key up: 33 and 38 zoom out one level, 34 and 40 in. 1 when the key was
// used.
std::int32_t MapViewKeyUp(std::int32_t key);
// WM_MOUSEMOVE, WM_LBUTTONDOWN and WM_LBUTTONUP of the main window with
// their position word (each 16-bit half signed). 0.
LRESULT MapViewPen(UINT message, LPARAM position);
// The Tools commands above; 1 when the command is the view's.
std::int32_t MapCommand(std::int32_t command);
// Leaves the current mode with its panel text.
void MapViewEndModes(MapView* view);
// Moves the centre by a pixel offset.
void MapViewPan(MapView* view, std::int32_t dx, std::int32_t dy);
// The button region hit at a point in a mode (0 none).
int MapViewHitTest(POINT point, std::int32_t mode);
// A region's rectangle (empty when not shown).
RECT MapViewRegion(int region);
// Sets region 8, the target button subsystem 4 shows with a route.
void MapViewSetTargetButton(const RECT* rect);

// --- Positions --------------------------------------------------------------

// Centres the map on a position (see the note): 1 on success; on failure
// the old centre and level come back and 0. A label other than
// "GOTO_MARK" adds the temporary mark 0x1000003 (32 characters at most),
// removed after the next drawing. Never redraws: callers do.
std::int32_t MapGotoPoint(MapView* view, geoPoint point, const char16_t* label, std::int32_t addMark);
// Once a second from the GPS tick: follows the position (see the note).
void MapFollowGps(MapView* view);
void MapViewSetFollowGps(MapView* view, std::int32_t flag);
void MapViewGetCenter(MapView* view, geoPoint* out);
// The GPS position while there is a fix, else the view's centre.
void MapViewGetGpsOrCenter(MapView* view, geoPoint* out);
// Store a target, go to `position`, and on success set the next-segment
// (MapViewSetNextTarget) or end-point (MapShowTrackedTarget) flag, which
// they answer.
std::int32_t MapViewSetNextTarget(MapView* view, geoPoint position, geoPoint target);
std::int32_t MapShowTrackedTarget(MapView* view, geoPoint position, geoPoint target);
// Guidance: draws the arrow towards a target into the marked rectangle
// (with `recompute`, its bearing from the centre first, and nothing when the
// target lies in that rectangle); MapInvalidateMarkRect repaints the
// rectangle and forgets it and the arrow.
void MapShowTargetArrow(geoPoint target, std::int32_t recompute);
void MapInvalidateMarkRect();

// --- Distance tool ---------------------------------------------------------

// A tap in Distance mode; (0, 0) is the undo after the list lost its last
// entry.
void DistanceToolAddPoint(POINT point);
// 1 when the point was added; at 100 points a message box, on no memory a
// panel text, and 0.
std::int32_t PointListAdd(geoPoint point);
std::int32_t PointListRepeatLast();
void PointListFree();
// Replaces the list by a copy of `count` points (the direct-route writer's
// points); 0, the list as it was, for a bad count or no memory.
std::int32_t PointListSet(const geoPoint* points, std::int32_t count);
// The undo button of Distance mode: the last point goes and the total
// loses its segment; a beep (64) when the list is empty.
void PointListRemoveLast();
// Frees subsystem 4's route points and sets their count to 0, selections
// and stage to -1.
void RoutePointsFree();
// The distance list, for subsystem 4's undo and for tests.
std::int16_t PointListCount();
const geoPoint* PointListPoints();
double DistanceToolTotal();  // metres

// --- Overlays and picks ----------------------------------------------------

// The overlay pass over the window: mode points and texts, scale bar,
// compass, rubber band.
void MapViewDrawOverlays(MapView* view, HWND mainWindow);
// The position under a point in the panel, under a title when one is given.
void MapViewShowPosition(MapView* view, const char16_t* title, POINT point);
// The names of what lies under a tap; 1.
std::int32_t MapViewPickInfo(MapView* view, POINT point);
// Names the route or GPS track under a point (see the note); 1 when the
// picked feature had a name.
std::int32_t MapPickRouteTrack(MapView* view, char16_t* text, POINT point, std::int32_t length,
                               std::int32_t longForm);
// For subsystem 4: a waypoint at a position, named after the route or track
// under it.
void WaypointAddAtPoint(geoPoint point, const char16_t* name);
// The target arrow at the display area's edge; its rectangle goes out.
void MapDrawHeadingArrow(MapView* view, RECT* out, double angle);
// Copies the GPS marker's and bearing indicator's squares back from the
// off-screen bitmap and clears their flags.
void MapViewRestoreOverlayAreas(MapView* view);
// The guidance line (mode 0 without a fix); also subsystem 4's tick.
void NavUpdateStatusLine(MapView* view);
// Draws the GPS marker at a device point, and the bearing indicator
// towards an off-screen position.
void MapViewDrawGpsMarker(MapView* view, POINT at);
void MapViewDrawBearing(MapView* view, geoPoint gps);

namespace qarnhh::mapview_test {
// Makes the next growth of the distance list fail, as when memory is out.
void FailNextPointGrowth();
// The follow tick counter.
int FollowTick();
// The text of the scale bar drawn last.
std::u16string ScaleBarText();
}  // namespace qarnhh::mapview_test
