// The route run: the host's active route as a route database for the
// handheld, written by the export driver into device 1's folder.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geo/point.h"
#include "handheld/exportdriver.h"
#include "handheld/handheldsettings.h"

class HotSync;

// What the host's route line gives of the active route.
struct RouteLineItem {
  std::string name;      // empty: "Leg<n>"
  std::string text;      // the second text; empty: "N/A"
  std::int32_t seconds = 0;
  double km = 0.0;
  std::int32_t roadClass = 0;
  std::int32_t turn = 0;  // the host's turn code, 1-9
  geoPoint at{};
};
struct RouteLineVia {
  std::string name;  // empty: "Stop<n>"
  geoPoint at{};
};
struct RouteLine {
  bool active = false;
  bool hasData = false;      // either of the two has-data states
  std::int32_t totalSeconds = 0;
  double km = 0.0;
  std::vector<RouteLineItem> items;
  std::vector<RouteLineVia> vias;
  std::vector<geoPoint> shape;
};

inline constexpr double kMilesPerKm = 0.621371192237334;

// The handheld's turn code of a host turn code (anything outside 1-9
// counts as 9).
std::int32_t HandheldTurn(std::int32_t hostTurn);
// The file the driver writes a route of that name to: device 1's folder,
// the name as the driver cuts and cleans it, ".PDB".
std::string RouteExportPath(HandheldSettings& settings, const std::string& name);
// Fills the driver with the route: totals, items, vias and shape points.
void FillRouteDriver(const RouteLine& line, CExportDriver& driver);

struct RouteRun {
  std::string name;
  const HotSync* hotsync = nullptr;
  // The overwrite question for an existing file: 1 No, 2 Yes, 0 no box.
  std::function<int(const std::string& path)> askOverwrite;
  // Shows the wait cursor once the route is known to be there.
  std::function<void()> waitCursor;
};

// 0 with the route image's size, a run code, or the driver's code.
std::int32_t RunRouteExport(const RouteLine* line, HandheldSettings& settings, const RouteRun& run,
                            std::int32_t* size);
