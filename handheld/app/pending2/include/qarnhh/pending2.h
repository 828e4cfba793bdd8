// Calls into Parts of the map view and the Data dialog that have not landed
// yet, in their least form, and the doubles with which tests reach what
// lies behind them and behind the services of services.h.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "map/geo.h"
#include "map/storage.h"
#include "platform/ui.h"

struct MapViewRecord;
using MapHandle = MapViewRecord*;

// True while the map view exists.
bool MapViewExists();
// The map object of the view; null without a view.
MapHandle MapGetHandle();
// The main window the view draws into; null without one.
HWND MapViewMainWindow();
// Loads one more map database into the view.
std::int32_t MapViewLoadSource(DataSourceDBRef source, const char16_t* path);
// Unloads a map database from the view.
std::int32_t MapViewDropSource(DataSourceDBRef source);
// Draws the map now; 1.
std::int32_t MapViewRedrawNow();
// Centres the view on a position, with an optional label mark; non-zero
// on success. The least form centres nothing and answers 1 while a view
// exists.
std::int32_t MapGotoPoint(geoPoint point, const char16_t* label, std::int32_t addMark);
// The Data dialog's Go To for the selected route, owned by `owner`.
void DataGoToSelectedRoute(HWND owner);

namespace qarnhh::pending {

// What the least forms answer. Every member left empty gives the least
// form's answer; `calls` records each call as "Name(argument)".
struct Doubles {
  bool viewExists = false;
  MapHandle map = nullptr;
  HWND mainWindow = nullptr;
  std::function<const char16_t*(const char16_t*)> waypointName;
  std::function<bool(const char16_t*, geoPoint*)> waypointPosition;
  std::function<bool(const char16_t*, std::uint32_t*)> waypointId;
  std::function<bool(const char16_t*, std::int32_t, geoPoint*)> routeShapePoint;
  std::function<bool(const char16_t*, std::int32_t, geoPoint*)> logPoint;
  std::function<std::int32_t(geoPoint, const char16_t*)> gotoPoint;
  std::vector<std::u16string> calls;
};

// The doubles; Reset puts back the least forms. For one thread at a time.
Doubles& TestDoubles();
void ResetDoubles();

}  // namespace qarnhh::pending
