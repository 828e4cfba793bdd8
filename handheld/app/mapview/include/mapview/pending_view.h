// Calls of the map view's interaction and overlay code and of the Data
// dialog, in their least form until those land (src/pending_view.cpp).
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "platform/ui.h"

struct MapView;

// Centres the view on a position (least form: centres it and answers 1,
// 0 without a view; a test double may answer otherwise). Never touches the
// active route.
std::int32_t MapGotoPoint(MapView* view, geoPoint point, const char16_t* label, std::int32_t addMark);
// Draws the overlays onto the window (least form: nothing).
void MapDrawOverlays(MapView* view);
// The Data dialog's Go To for the selected route (least form: recorded).
void DataGoToSelectedRoute(HWND owner);
