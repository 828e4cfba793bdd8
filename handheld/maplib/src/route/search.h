// The route search: a best-first (A*-style) search over the road network
// for one leg, seeded with the leg's destination candidates and ended when
// an origin candidate is taken off the queue, so that following the parent
// links from the origin gives the path in travel order.
#pragma once

#include <cstdint>

#include "map/geo.h"
#include "map/types.h"
#include "route/network.h"

namespace maplib::route {

using CancelCallback = UInt8 (*)();
using ProgressCallback = void (*)(UInt8 percent);

// Costs and sums of costs saturate at this value rather than wrap.
inline constexpr UInt32 kCostMax = 0xFFFFFFFFu;
inline UInt32 SatAdd(UInt32 a, UInt32 b) { return a > kCostMax - b ? kCostMax : a + b; }

// Great-circle distance in tenths of a metre (law of cosines, haversine
// for short distances), rounded.
UInt32 StraightLineDistance(geoPoint a, geoPoint b);
// Initial course from a to b in degrees, 0 to 360.
double SearchBearing(geoPoint a, geoPoint b);
// Speed of the road class byte's class and slow flag, tenths of a metre per
// second.
double ClassSpeed(UInt8 classByte);
// The cost of the edge from `node` (whose parent the bearing preferences
// read) to the neighbour, under the preference.
UInt32 EdgeCost(RoutingState* state, UInt32 preference, UInt32 node, const Neighbour& edge);

// The callbacks of the current routing call; either may be null.
void SetSearchCallbacks(ProgressCallback progress, CancelCallback cancel);

struct SearchOutcome {
  UInt32 seedUsed = 0;
  UInt32 targetReached = 0;
  UInt8 found = 0;
  UInt8 cancelled = 0;
};
// Runs one search on a freshly reset state. Seeds and targets are node
// identifiers (a few each).
SearchOutcome Search(RoutingState* state, const UInt32* seeds, UInt16 seedCount, const UInt32* targets,
                     UInt16 targetCount, UInt32 preference);

// Follows parent links from `node` to the node whose parent is 0; *steps
// gets the number of links followed. False when the walk meets a cycle (any
// cycle, not only a node that is its own parent).
bool WalkToRoot(RoutingState* state, UInt32 node, UInt32* root, UInt32* steps);

}  // namespace maplib::route
