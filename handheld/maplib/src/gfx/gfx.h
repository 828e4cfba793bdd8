// Internals of the graphics layer shared with feature styling and the draw
// loop: the graphics context, the draw request, the tile transform and the
// colour helpers.
#pragma once

#include <cstdint>
#include <vector>

#include "map/gfx.h"
#include "map/types.h"
#include "map/view.h"
#include "gfx/pen_cache.h"
#include "platform/gdi.h"
#include "tiles/street_name.h"
#include "tiles/tile.h"

struct MapViewRecord;

namespace maplib::view {

// How a tile's byte coordinates become device pixels: a point (bx, by) lies
// at (origin x + ((bx * x step) >> 16), origin y + ((by * y step) >> 16)),
// then turned about `center` when the view is rotated.
struct TileTransform {
  UInt8 valid = 0;
  UInt32 ystep = 0;
  UInt32 xstep = 0;
  Int32 originX = 0;
  Int32 originY = 0;
  UInt8 rotated = 0;
  double sine = 0;
  double cosine = 1;
  devPoint center{0, 0};
  Int8 mag = 0;
};

// What a draw routine is asked to draw. Either the feature's own points are
// projected through `transform` (a tile feature), or `points` carries them
// already projected (marks and records the draw loop builds), with the line
// width to use.
struct DrawRequest {
  MapViewRecord* map = nullptr;         // the view (street and badge placement)
  tiles::TileRecord tile{};             // the record the feature lies in
  const TileTransform* transform = nullptr;  // set: project the feature's points
  const devPoint* points = nullptr;     // otherwise: these points
  UInt16 count = 0;
  Int32 width = 1;
  // A street name's run and what its points say, kept by the tile's index
  // (tiles::LabelNameRun); null: read them.
  const tiles::NameRun* nameRun = nullptr;
};

// A feature record: its bytes up to the end of the record that holds it
// (the draw loop's own records: their size).
using FeatureRef = tiles::Feature;

using DrawRoutine = void (*)(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request);

struct GraphicsContext {
  HDC dc = nullptr;              // set by the map draw before each draw
  DrawRoutine draw = nullptr;    // chosen by gfxInitPrimitive
  gfx::PenCache pens;            // emptied at the end of each map draw
  // A line's points, kept from line to line so that a draw does not
  // allocate for each (the view's own: no other view or thread uses them).
  std::vector<POINT> line;
  // The same as device points, for its ticks and squares; an area's points
  // too (each routine fills them anew).
  std::vector<devPoint> linePoints;
};

// Chooses the routine for a feature of known size (gfxInitPrimitive takes
// the kind byte only) and runs it; nothing when none is installed.
void GfxDraw(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request);

}  // namespace maplib::view

namespace maplib::gfx {

// The device context drawing goes to: the context's when it has one, else
// the current draw's.
HDC TargetDC(const view::GraphicsContext* gc);
// The Windows colour of a palette index (red in the low byte).
COLORREF PaletteColor(UInt8 index);
// FillRectangle and FillEllipse on a device context; the rectangle's solid
// brush is the cache's when one is given.
void FillRectOn(HDC dc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour, PenCache* cache = nullptr);
void FillEllipseOn(HDC dc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour);
// The polygon filler on a device context (gfxPolygonDraw without the lock);
// its solid brush is the cache's when one is given.
void PolygonFill(HDC dc, Int32 count, const devPoint* points, UInt8 foreground, Int8 solid, const UInt8* pattern,
                 const RectangleType* clip, PenCache* cache = nullptr);
// Liang-Barsky, without the lock.
Int32 ClipSegment(const RectangleType& clip, devPoint* p1, devPoint* p2);

namespace for_tests {
// On, the polygon filler walks a stretch's rows one at a time even where
// the processor could walk eight at once.
void UseNarrowRowWalks(bool on);
}  // namespace for_tests

}  // namespace maplib::gfx
