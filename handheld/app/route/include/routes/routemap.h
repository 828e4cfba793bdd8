// Routes built on the map: the two route modes of the map view (3 direct,
// 4 road), the route points tapped in them, making and naming the route
// file, the road router's call with its messages, and showing routes and GPS
// logs as line marks. Beside them two small map operations: the scale of a
// zoom level and the grey cross-hair.
//
// Route points are the map view's list (g_routePoints below): 72-byte
// entries, a 32-character name and the position, at most 100 of them. The placement state is g_routeStage (0 the next tap is the start,
// 2 taps are appended, -1 no route mode); g_routeStopSelection doubles as
// the insertion counter of taps placed before the finish (-1 unset).
//
// All calls are for the user-interface thread. Results are 1 for success and
// 0 otherwise; failures are told to the user in message boxes captioned
// "Create Route" or in the message panel, as each call says.
#pragma once

#include <cstdint>
#include <string>

#include "map/geo.h"
#include "map/storage.h"
#include "map/types.h"
#include "platform/ui.h"

inline constexpr std::int32_t kMaxRoutePoints = 100;
inline constexpr std::int32_t kRouteFileNameChars = 260;

// Route kinds of RouteCreate.
inline constexpr std::int32_t kRouteQuickest = 0;
inline constexpr std::int32_t kRouteShortest = 1;
inline constexpr std::int32_t kRouteDirect = 2;

// Colour indexes of the line marks.
inline constexpr UInt8 kRouteLineColour = 7;
inline constexpr UInt8 kTrackLineColour = 5;

// A route point is 72 bytes whose last 8 are its position; the list is grown
// with std::realloc and freed with std::free (the map view's
// RoutePointsFree).
struct RoutePoint {
  std::uint8_t fields[64];
  geoPoint at;
};
static_assert(sizeof(RoutePoint) == 72);
extern RoutePoint* g_routePoints;
extern std::int16_t g_routePointCount;
extern std::int16_t g_routeStopSelection;    // -1 none, else counted from 1
extern std::int16_t g_routeFinishSelection;  // -1 none, else counted from 1
extern std::int32_t g_routeStage;            // -1 none, 0 no start yet, 2 after a tap
// Whether the polyline through the points being placed is drawn.
extern std::uint8_t g_rubberBand;

// Enters route mode `mode` (3 direct, 4 road). The same mode again leaves
// the tool modes; another tool mode beeps (48). Running tracking is ended
// once the user agrees; a road route over maps of different sources warns
// first while WarnForRouting is on.
void RouteStartCreate(std::int32_t mode);
// Adds a route point at a tap: named after the feature under it, else
// "Point<index + 1>". 0 without a view, outside a route mode's placement,
// at 100 points ("Maximum number of route segments.") or without memory.
std::int32_t RouteAddTappedPoint(POINT at);
// The undo button of the route modes: the last point goes (the placement
// starts again with the last one); a beep (64) when there is none.
void RoutePointListRemoveLast();
// The calculate button: the Create Route dialog on the route points
// (direct in mode 3); the route points are freed afterwards.
void RouteCreateDialogRun();
// Draws the two route-mode buttons at the view's button places: 227
// (direct) or 222 (road) and 223; outside the route modes 165 and 228.
void RouteDrawModeButtons(HWND window, std::int32_t mode);

// Makes a route file of `count` points: kind 2 a direct route through the
// tapped-point list, kinds 0 (Quickest) and 1 (Shortest) a road route.
// `dialog` owns the messages.
std::int32_t RouteCreate(HWND dialog, std::int32_t count, const geoPoint* points, std::int32_t kind);
// The direct route of the map view's tapped-point list, written as an
// 'RteP' database in "\My Documents" and catalogued.
std::int32_t RouteCreateDirect(HWND owner);
// A road route through the router over every catalogued map.
std::int32_t RouteCreateRoad(HWND owner, const geoPoint* points, std::int32_t count, std::int32_t kind);
// The route's name from the features at its points (see the note in
// docs/routes_on_map.md) into `buffer` of kRouteFileNameChars characters; 0
// with fewer than two points or no map view.
std::int32_t RouteMakeName(char16_t* buffer, const geoPoint* points, std::int32_t count);
// The name of the map feature at a position (up to 31 characters), made a
// valid file name when `validFileName` is set; 0 and an empty text when none
// lies there or the position is off the view.
std::int32_t RouteFeatureNameAt(geoPoint at, char16_t* out, bool validFileName);

// Shows the route file's shape as line mark 0x1000001 (colour 7); a failure
// shows "Error displaying route:" and the path in the panel.
void RouteShowFromPackage(const char16_t* path);
// Shows the GPS log's fixes as line mark 0x1000002 (colour 5).
void TrackShowFromFile(const char16_t* path);

// For levels 2 to 14: the scale denominator and the zoom factor of the
// level, and 1; otherwise 0 with the outputs untouched.
std::int32_t MapZoomLevelScale(std::int32_t level, std::int32_t* denominator, double* factor);
// The dashed light-grey cross through the middle of `rect` on the window.
void DrawCrossHair(HWND window, const RECT& rect);
// The polyline through the tapped-point list, while g_rubberBand is set
// (nothing here sets it).
void DrawRubberBand(HWND window);

// The router's callbacks while the Create Route dialog calculates: the
// cancel poll pumps the dialog's Cancel button and answers the cancel flag;
// the percentage and the leg (index of the leg about to be searched) move
// the progress bar. Without the dialog they only answer the flag.
UInt8 RouteCancelPoll();
void RouteProgressPercent(UInt8 percent);
void RouteProgressLeg(UInt16 leg);

namespace routes_test {
// The name stored in a route point.
std::u16string RoutePointName(std::int32_t index);
// Makes the next growth of the route-point list fail, as when memory is out.
void FailNextRoutePointGrowth();
// The router in place of the map library's (null: the library's again).
using RouterFn = UInt16 (*)(UInt16 sourceCount, const DataSourceDBRef* sources, UInt16 pointCount,
                            const geoPoint* points, const Char* dbName, const Char* startName, const Char* endName,
                            UInt32 preference, UInt8 (*cancel)(), void (*progress)(UInt8), void (*idle)(),
                            void (*leg)(UInt16));
void SetRouter(RouterFn router);
}  // namespace routes_test
