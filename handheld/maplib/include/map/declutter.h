// The label declutter grid: one process-wide bit grid over the screen, one
// bit per cell (8 x 8 pixels once gfxInit has run). A placed label claims
// the cells under its rectangle or along its baseline; a label that would
// cover a claimed cell is not drawn.
//
// Coordinates are device pixels. A pixel becomes a cell by signed division
// by the cell size, truncating toward zero (pixels -7 to 7 all fall into
// cell 0 with 8-pixel cells). Cells outside the grid are passed over: they
// are never taken and never collide.
//
// Without a grid (before InitDeclutterBuffer, after DeInitDeclutterBuffer,
// or when the buffer could not be allocated) every test answers "free" and
// every add answers false, so labels are drawn without decluttering.
//
// The adds do not test first: ask the Collides call before adding.
//
// Threads: every call holds the library lock; the grid is one for the
// process and is meant for the drawing thread.
#pragma once

#include "map/api.h"
#include "map/types.h"
#include "map/view.h"

// Stores the cell size, used from the next InitDeclutterBuffer. A width or
// height of 0 is refused (nothing changes).
MAP_API void SetDeclutterCellSize(UInt8 width, UInt8 height);
// (Re)creates the grid for an area of width x height pixels: width / cell
// width + 1 columns, height / cell height + 1 rows, all free. Nothing when
// either is 0 or no cell size is set; the grid is off when memory is short.
MAP_API void InitDeclutterBuffer(UInt16 width, UInt16 height);
// Frees every cell.
MAP_API void ClearDeclutterBuffer();
// Frees the grid; back to the state before any set-up (cell size 0).
MAP_API void DeInitDeclutterBuffer();

// Rectangles: the cells from (x1, y1) to (x2, y2), both ends included, the
// corners in any order. The RectangleType forms take (left, top, left +
// width, top + height), so a right edge on a cell boundary takes the cell
// beyond it too.
MAP_API Boolean DeclutterRectCollides(Int16 x1, Int16 y1, Int16 x2, Int16 y2);
MAP_API Boolean DeclutterRectCollides(const RectangleType* rect);
MAP_API Boolean AddRectToDeclutter(Int16 x1, Int16 y1, Int16 x2, Int16 y2);
MAP_API Boolean AddRectToDeclutter(const RectangleType* rect);

// Lines: one cell per step along the major axis from the first end's cell
// to the second's (Bresenham over cells).
MAP_API Boolean DeclutterLineCollides(Int16 x1, Int16 y1, Int16 x2, Int16 y2);
MAP_API Boolean AddLineToDeclutter(Int16 x1, Int16 y1, Int16 x2, Int16 y2);
