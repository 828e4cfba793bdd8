// The map view: a display rectangle onto the map at a centre, magnification
// and rotation, with the loaded map databases and what is drawn on it.
//
// Positions are geoPoints (map/geo.h); pixels are devPoints, y growing
// downward. The projection is equirectangular with one horizontal scale for
// the whole view (the cosine of the centre's latitude); at magnification m
// the circle of longitude at the equator is 1024 * 2^m pixels wide. Points
// are always placed within 180 degrees east or west of the centre.
//
// Codes: 0 success, 0x8203 no memory for the view, 0x8205 no map view,
// 0x8206 bad argument (missing output, value out of range), 0x8208 not
// supported, 0x8500 bad data (map/types.h). Every call that returns a code
// answers 0x8205 for a missing view before it touches anything.
//
// Setters store; the projection is rebuilt by mapSetMag and mapSetCenter
// (and by dataQuery), so a device centre moved by mapUpdateDisplayArea
// shows at the next of those.
//
// Threads: every call holds the library lock, but the palette's two
// conversions, which read constants only.
#pragma once

#include "map/api.h"
#include "map/geo.h"
#include "map/types.h"
#include "platform/gdi.h"

// A device pixel.
struct devPoint {
  Int32 x;
  Int32 y;
};

// A device rectangle; right and bottom lie just outside it.
struct devRect {
  Int32 left;
  Int32 top;
  Int32 right;
  Int32 bottom;
};

// The eye of a perspective view; stored by mapSetRotation, used by nothing.
struct eyePoint {
  Int32 x;
  Int32 y;
  Int32 z;
};

// A screen rectangle as top-left corner and extent, in 16-bit pixels.
struct RectangleType {
  Int16 left;
  Int16 top;
  Int16 width;
  Int16 height;
};

// Label font sizes: small (13 pixels, turned street names 12) and large
// (15, turned 14).
enum MapFont : UInt8 { mapFontSmall = 0, mapFontLarge = 1 };

struct MapViewRecord;
using MapHandle = MapViewRecord*;

// Polled while drawing; a non-zero answer stops the draw.
using MapAbortCallback = Boolean (*)();

// Makes a view over `area` (its device centre at the area's middle), at
// latitude 0, longitude 0, magnification 0, not rotated, dirty. *out is set
// to none first. 0x8206 for a null out, 0x8203 when the view cannot be
// allocated, 0x8500 when its source list cannot.
MAP_API Err mapCreate(MapHandle* out, devRect area);
// Frees the view and everything it holds. The library forgets it if it was
// the last created, so mapGetRect and mapGetDrawRect then give an empty
// rectangle. 0x8205 for none; otherwise the result of freeing its source
// list.
MAP_API Err mapDestroy(MapHandle map);
// Paints the display area white (the context's pen draws its border), then
// draws the view. 0x8205 for no view, 0x8206 for no context.
MAP_API Err mapDraw(MapHandle map, HDC dc, UInt16 first, UInt16 count);
// The function drawing polls to abort; null for none. Nothing without a view.
MAP_API void mapSetCallback(MapHandle map, MapAbortCallback callback);
// Stores the display area and moves the projection's device centre to its
// middle (shown at the next recomputation). Does not mark dirty. Nothing
// without a view.
MAP_API void mapUpdateDisplayArea(MapHandle map, devRect area);
// Turns the view: heading, tilt and a third angle in whole degrees, and the
// eye point (null keeps the stored one). The view is unrotated exactly when
// the angles are 0, 90 and 0. Marks dirty.
MAP_API Err mapSetRotation(MapHandle map, Int16 heading, Int16 tilt, Int16 third, const eyePoint* eye);
// Geographic point to device pixel (turned when the view is rotated), and
// back (within a pixel when rotated). 0x8206 without an output.
MAP_API Err mapProjPt(MapHandle map, devPoint* out, geoPoint pt);
MAP_API Err mapDeprojPt(MapHandle map, geoPoint* out, devPoint pt);
// Magnification 2 to 14 (0x8206 otherwise, nothing changed); marks dirty
// and rebuilds the projection.
MAP_API Err mapSetMag(MapHandle map, Int8 mag);
MAP_API Err mapGetMag(MapHandle map, Int8* out);
// Centres the view (marks dirty, rebuilds the projection). mapGetCenter
// gives the centre as the projection holds it, its longitude brought into
// [-180, +180).
MAP_API Err mapSetCenter(MapHandle map, geoPoint center);
MAP_API Err mapGetCenter(MapHandle map, geoPoint* out);
// 2^magnification * 0.014469626373626374.
MAP_API Err mapGetPixelsPerMile(MapHandle map, double* out);
// Zoom factors are not supported: mapGetZoom writes 1.0 when it has an
// output; both always answer 0x8208.
MAP_API Err mapGetZoom(MapHandle map, double* out);
MAP_API Err mapSetZoom(MapHandle map, double zoom);
// The dirty flag: the view must be drawn again.
MAP_API Err mapGetDirty(MapHandle map, UInt8* out);
MAP_API Err mapSetDirty(MapHandle map, UInt8 dirty);
// The label font, library-wide: returns the previous one; values other than
// 0 and 1 change nothing.
MAP_API MapFont mapSetFont(MapFont font);
MAP_API MapFont mapGetFont();
// The last created view's display area as corner and extent, and the same
// clipped to the screen; an empty rectangle when that view was destroyed or
// none was made. Nothing for a null output.
MAP_API void mapGetRect(RectangleType* out);
MAP_API void mapGetDrawRect(RectangleType* out);

// Turns `count` points in place about `center`: with s and c the given sine
// and cosine (s negated for direction 1, the inverse), x = cx + trunc(dy s +
// dx c) and y = cy + trunc(dy c - dx s). A positive angle turns the picture
// counter-clockwise on screen. Nothing for s = 0 and c = 1.
MAP_API void RotatePoints(devPoint* points, UInt16 count, double sine, double cosine, const devPoint* center,
                          Int32 direction);

// The handheld's 8-bit palette: a 6x6x6 cube of the levels FF CC 99 66 33
// 00, greys 215-224, specials 225-229 and black 255. Index to colour gives
// black for the indices 230-254, which hold no colour.
MAP_API UInt8 PaletteIndexFromRGB(UInt8 red, UInt8 green, UInt8 blue);
MAP_API void PaletteRGBFromIndex(UInt8 index, UInt8* red, UInt8* green, UInt8* blue);
