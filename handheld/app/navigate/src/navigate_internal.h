// Internals of the guidance class that tests reach directly.
#pragma once

#include "route/geopoint.h"

namespace navigate_internal {

// Nearest-segment search over pts[0..n-1] and the query q, in integers: the
// coordinates are made relative to the bounding box of the points and q and
// shifted right until the larger side spans at most 32768, then each segment
// A-B gets |QA|^2 or |QB|^2 when the foot falls beyond an end, else the
// squared perpendicular distance. Squares and cross products are 64-bit.
// Returns the index of the first point of the nearest segment (the earlier
// one on a tie), or -1 with fewer than two points.
int NearestSegment(const geoPoint* pts, int n, geoPoint q);

// Clears the process-wide speed statistics and the warning's armed flag, so
// that each test starts as a fresh process would.
void ResetProcessState();

}  // namespace navigate_internal
