// The graphics layer: the library's drawing back end over a device context.
//
// Colours are 8-bit indexes of the handheld's palette (PaletteRGBFromIndex);
// the library's fixed foreground is 215 and its background 0 (white).
// Polygons are filled by the library's own scan-line filler with 8 x 8
// one-bit patterns (row 0 first, bit 7 the leftmost pixel); clear pattern
// bits leave the surface untouched. Pens and brushes are made for each call
// and deleted before it returns, but for the pens of a map draw's lines,
// which a view's graphics context keeps until the draw ends; the objects
// they replaced are selected back.
//
// Drawing goes to the device context of the current draw: the graphics
// context's (set by the map draw) or, for the calls without a context, the
// one gfxSetDC made current. Nothing is drawn when there is none.
//
// Threads: every call holds the library lock.
#pragma once

#include "map/api.h"
#include "map/types.h"
#include "map/view.h"
#include "platform/gdi.h"

namespace maplib::view {
struct GraphicsContext;
}
// A map view's graphics context: the device context it draws into and the
// draw routine chosen by the last gfxInitPrimitive.
using GfxContext = maplib::view::GraphicsContext;

// Starts the drawing globals: default colours, symbol shapes, the declutter
// grid (8 x 8 cells over the screen) and the labelled-name table. Returns 0.
MAP_API Err gfxInit();
// Frees the labelled-name table and the declutter grid.
MAP_API void gfxDeInit();
// A new graphics context (no device context, draws nothing); null when
// memory is short. gfxDestroyGC ignores null.
MAP_API GfxContext* gfxCreateGC();
MAP_API void gfxDestroyGC(GfxContext* gc);
// Makes `dc` the device context of the current draw; returns the previous.
MAP_API HDC gfxSetDC(HDC dc);
// The side of a fill pattern: 8.
MAP_API Int32 gfxGetBitmapSize();
// Chooses the context's draw routine by the feature's kind byte: 3 and 10
// lines, 4 areas, 128-131 points and labels, anything else nothing. A null
// feature chooses nothing.
MAP_API void gfxInitPrimitive(GfxContext* gc, const UInt8* feature);

// Fills the polygon of `count` vertices (non-zero winding rule), rows from
// its top vertex to its bottom one and columns from its left edge to its
// right edge, both included, in the foreground colour: solid when `solid`
// is set, else through the 8-byte pattern (null: solid pattern), whose set
// bits are painted and clear bits left alone (the background is not
// painted). Clipped to `clip` (null: the screen): columns clip.x to
// clip.x + width - 1, rows clip.y to clip.y + height. Fewer than 3
// vertices draw nothing. Coordinates may lie anywhere in 32 bits; only the
// rows inside the clip cost anything.
MAP_API void gfxPolygonDraw(Int32 count, const devPoint* points, UInt8 foreground, UInt8 background, Int8 solid,
                            const UInt8* pattern, const RectangleType* clip, GfxContext* gc);

// Start and end of a map draw; the end also frees the declutter grid's
// cells and empties the labelled-name table.
MAP_API void BeginDrawResources();
MAP_API void EndDrawResources();

// Liang-Barsky clipping of the segment p1-p2 against [x, x + width] x
// [y, y + height]: 1 with the points moved onto the rectangle when part of
// the segment lies inside, 0 (points unchanged) when none does. Null
// arguments give 0.
MAP_API Int32 ClipSegmentToRect(const RectangleType* clip, devPoint* p1, devPoint* p2);

// A rectangle filled and outlined in the colour, right and bottom edges
// included.
MAP_API void FillRectangle(GfxContext* gc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour);
// An ellipse in the box (right and bottom edges left out), filled and
// outlined in the colour.
MAP_API void FillEllipse(GfxContext* gc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour);
// FillRectangle on the device context of the current draw.
MAP_API void FillWindowRectangle(Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour);
// A one-pixel solid line from (x1, y1) up to, not including, (x2, y2).
MAP_API void DrawLineSegment(HDC dc, Int32 x1, Int32 y1, Int32 x2, Int32 y2, UInt8 colour);
