// Calls into Parts not built yet whose least forms need the map view
// (src/pending_view.cpp): the Data dialog's Go To, and subsystem 4's route
// creation and distance undo.
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "mapview/interact.h"  // MapGotoPoint, which the catalogues call with these
#include "platform/ui.h"

// The Data dialog's Go To for the selected route (least form: recorded).
void DataGoToSelectedRoute(HWND owner);

// Enters route creation (mode 3 direct, 4 road): refused with a beep from
// another mode; the route points start empty at stage 0.
void RouteStartCreate(std::int32_t mode);
// Adds a route point at a tap of modes 3 and 4.
void RouteAddTappedPoint(POINT at);
// The undo button of Distance mode: removes the last distance point, then
// has the distance tool take it off the total, and repaints.
void PointListRemoveLast();
