// The route builder's steps that stand on their own: the items of a route
// image and their running totals.
#pragma once

#include "map/geo.h"
#include "map/types.h"

namespace maplib::route {

// One item of a route image (a street, or a node when no street was
// traced): its name, position, compass direction, road code, its own feet
// and seconds, and the running sums up to and including it.
struct RouteItem {
  Char name[33] = {};
  geoPoint at{};
  const Char* dir = "";
  UInt32 feet = 0, time = 0, code = 8;
  UInt32 runFeet = 0, runTime = 0;
};

// Fills each item's running feet and seconds in order and gives the route's
// totals with the tail (the straight piece after the last node) added.
// Every sum saturates at 0xFFFFFFFF.
void RunningTotals(RouteItem* items, UInt32 count, UInt32 tailFeet, UInt32 tailTime, UInt32* totalFeet,
                   UInt32* totalTime);

}  // namespace maplib::route
