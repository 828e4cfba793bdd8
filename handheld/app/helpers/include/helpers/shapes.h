// Small screen shapes: the square around a point and the five points of a
// direction arrow.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

namespace qarnhh {

// The rectangle from (x - r, y - r) to (x + r, y + r).
void RectAroundPoint(RECT* out, POINT point, std::int32_t r);

// An arrow at (x, y) pointing `angle` degrees clockwise from up: the centre,
// the point `side` pixels away at angle + 120, the tip `tip` pixels away at
// the angle, the point `side` pixels away at angle - 120, and the centre
// again. The arrows fill the triangles (centre, first wing, tip) and (tip,
// second wing, centre) and draw the five points as the outline.
void ArrowPoints(double angle, std::int32_t side, std::int32_t tip, POINT* points, std::int32_t x,
                 std::int32_t y);

}  // namespace qarnhh
