// Orbenth's bounding rectangles of lines.
#pragma once

#include <cstdint>

#include "geo/point.h"

// How a line runs between its points. The export calls only shape 2: the
// points joined by straight segments on the map, so the line lies within
// the rectangle of its points. The stand-in offers no other shape.
inline constexpr std::int32_t GEO_LINE_SHAPE_MAP = 2;

// The smallest rectangle (west, north, east, south) that holds the line of
// `count` points, into *mbr. False with a zero rectangle for a null point
// array, a count below 1 or a shape other than GEO_LINE_SHAPE_MAP; nothing
// is written without an output.
bool geoLineSingleMBR(const geoPoint* points, std::int32_t count, std::int32_t shape, geoRect* mbr);
