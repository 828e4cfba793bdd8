// A leg of a route as the export's pages pass it around: a name, two flag
// bytes, a start and an end point and the intermediate points between them.
// Its points are numbered along the leg: 0 the start, 1 .. count the
// intermediate points, count + 1 the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"

struct RouteLeg {
  std::string name;
  std::uint8_t flags[2] = {0, 0};
  geoPoint start{0, 0};
  geoPoint end{0, 0};
  std::vector<geoPoint> intermediates;

  int intermediateCount() const { return static_cast<int>(intermediates.size()); }
  // The points along the leg: start, intermediates, end.
  int pointCount() const { return intermediateCount() + 2; }

  // Point i along the leg; none for i below 0 or above count + 1.
  const geoPoint* PointAt(int i) const {
    if (i < 0 || i > intermediateCount() + 1) return nullptr;
    if (i == 0) return &start;
    if (i == intermediateCount() + 1) return &end;
    return &intermediates[static_cast<std::size_t>(i - 1)];
  }
};
