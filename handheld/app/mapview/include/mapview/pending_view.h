// Calls into Parts not built yet whose least forms need the map view
// (src/pending_view.cpp): the Data dialog's Go To. Route creation is
// qarnhh_routemap's (routes/routemap.h).
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "mapview/interact.h"  // MapGotoPoint, which the catalogues call with these
#include "platform/ui.h"
#include "routes/routemap.h"  // RouteStartCreate, RouteAddTappedPoint

// The Data dialog's Go To for the selected route (least form: recorded).
void DataGoToSelectedRoute(HWND owner);

