// ztUtil: the outside library's memory and point utilities that the graphics
// library uses.
#pragma once

#include <cstdint>

#include "symrec/records.h"

// Frees a block allocated with malloc when *block is set, and clears it.
// A null `block` is ignored.
void MemIfFree(void** block);
// Frees a temporary buffer handed out by the symbolizer (malloc'd); null is
// ignored.
void MemFreeTempBuf(void* buffer);

// True when `p` lies inside the closed polygon of `count` points (even-odd
// rule; points on an edge count as inside).
bool utlPtInPoly(const devPoint* p, const devPoint* points, std::int32_t count);
// Square of the distance from `p` to the segment a-b, in 64 bits.
std::int64_t utlDistSqToSegI(const devPoint* p, const devPoint* a, const devPoint* b);
// The bounding rectangle of `count` points (inclusive); left at
// (0, 0, -1, -1), empty, for no points.
void utlPointsSetMBR(const devPoint* points, std::int32_t count, devRect* out);
// Turns `count` points by `angle` radians (counter-clockwise on screen, y
// down) about `centre`, rounding to the nearest pixel, into `out` (which may
// be `points`).
void utlRotatePoints(const devPoint* points, std::int32_t count, double angle, const devPoint* centre,
                     devPoint* out);
// The four corners of `r` clockwise from the top left.
void utlRectToPoints(const devRect* r, devPoint out[4]);
