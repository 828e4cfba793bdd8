// The waypoint symbol on the main window: the pushpin of Add Wpt.
#pragma once

#include <cstdint>

#include "platform/ui.h"

// Draws the 16 x 16 bitmap resource `bitmap` (the pushpin, 161) at the
// rectangle's top-left corner of the main window's client area. Nothing
// without a rectangle or a map view.
void WaypointDrawSymbol(const RECT* rect, std::int32_t bitmap);
