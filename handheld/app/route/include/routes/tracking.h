// The tracking state: whether the map view guides along a route file or
// straight to a location, and what the "Select Track" dialog keeps between
// its runs. The route side starts and stops the map view's tracking here:
// route tracking through the view's next-segment target, location tracking
// through its end-point target.
//
// The map view, the Data dialog, the GPS tick and the route side ask this
// state through the calls below. All calls are for the user-interface
// thread.
#pragma once

#include <cstdint>

#include "map/geo.h"

namespace routes {

inline constexpr std::size_t kTrackedFileChars = 260;  // 259 and the terminator
inline constexpr std::size_t kFindTextChars = 260;

// The "Source:" entries of the Select Track dialog.
inline constexpr std::int32_t kSourceFind = 0;
inline constexpr std::int32_t kSourceWaypoints = 1;
inline constexpr std::int32_t kSourceDirectRoutes = 2;
inline constexpr std::int32_t kSourceRoadRoutes = 3;

// All zero or empty at start; the mode is -1 until a route is started.
struct TrackingState {
  std::uint8_t route = 0;         // tracking along the tracked file
  std::uint8_t location = 0;      // tracking to the target
  std::uint8_t towardsStart = 0;  // follow the route from its finish to its start
  char16_t file[kTrackedFileChars] = {};
  geoPoint target{};
  std::int32_t source = 0;         // kSource...
  std::int32_t selectedRoute = 0;  // index in the route catalogue, -1 none
  char16_t findText[kFindTextChars] = {};
  geoPoint findPoint{};
  std::uint8_t findValid = 0;
  std::uint8_t buttonStarts = 0;  // 1 while the dialog's button reads "Start Tracking"
  std::int32_t mode = -1;         // TrackingStartRoute's mode (1 road, 0 direct), -1 none
};

// The process's tracking state, for the Select Track dialog and tests.
TrackingState& Tracking();
// Puts the state back as at start.
void TrackingReset();

}  // namespace routes

// 1 while tracking runs against a route file; 1 while it runs to a location.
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
// The next item's point seen from the map view's centre, as the next-segment
// target; 1, or 0 without a loaded route or a map view.
std::int32_t RouteStateNextPoint(geoPoint* target);

// The tracked file path (empty when none).
const char16_t* TrackingGetFile();
// The towards-start flag.
std::int32_t TrackingTowardsStart();
void TrackingSetTowardsStart(std::int32_t towardsStart);

// Starts the map view's route tracking with `mode` (1 road, 0 direct): the
// view goes to the tracked end (shape point 0, or the last one backwards) and
// marks the first item to reach (item 0, or the last item). 1 when the view
// took it; 0 without route tracking, a tracked file or a map view, when a
// read of the route file fails or the view could not go there.
std::int32_t TrackingStartRoute(std::int32_t mode);
// Starts the map view's location tracking: the view goes to the position
// TrackingGetTarget gives (the GPS fix or the view's centre) and marks the
// target. 1 when the view took it.
std::int32_t TrackingStartLocation();
// Ends the map view's location tracking (the flag of the tracking state is
// the caller's): clears the view's end-point target and the marked
// rectangle and shows "Tracking off.".
void TrackingStopLocation();
