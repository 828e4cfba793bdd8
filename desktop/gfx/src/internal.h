// What the parts of ztGfx share and do not export.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ztgfx/gfx.h"

// Text of the debugger output.
void gfxDebug(const char* text);

// --- Context (context.cpp) ---------------------------------------------------------
// Select an object that the context takes over: a null object does nothing;
// the first object displaced is kept to be put back by gfxClearDC, and the
// object the context owned before in that pair is deleted.
void gfxSelectPen(gfxContext* context, HGDIOBJ pen);
void gfxSelectBrush(gfxContext* context, HGDIOBJ brush);
void gfxSelectFont(gfxContext* context, HGDIOBJ font);
// featTable[1] for flag 0x0002, else featTable[2] for 0x0010, else featTable[0].
symFeatTable* gfxGetFeatTable(gfxContext* context, const symPrimitive* primitive);
// The offscreen buffer over the device area; 1 made (or a batch is open), 0 not.
int gfxBeginOffscreen(gfxContext* context, int x, int y, int width, int height, int markActive);
void gfxEndOffscreen(gfxContext* context);
void gfxFreeOffscreen(gfxContext* context);
// The stand-in for a missing TransparentBlt: does nothing, fails.
BOOL gfxNoTransparentBlt(HDC, int, int, int, int, HDC, int, int, int, int, UINT);
// Set in the second build only.
bool gfxBuildHasATIFix();

// --- Dispatch (dispatch.cpp) ------------------------------------------------------
void gfxSetDataMBR(gfxContext* context, datRect* rect, symData* item);
void gfxDrawTranslucent(gfxContext* context, symData* item);
void gfxDrawSaved(gfxContext* context, symData* item);
void gfxDrawNothing(gfxContext* context, symData* item);
// True for a translucent draw mode of a shown primitive: a set-up then
// installs gfxDrawTranslucent and keeps the real draw function.
bool gfxIsTranslucent(const symPrimitive* primitive);
// Installs the draw function a set-up chose: `draw` itself, or for a
// translucent primitive gfxDrawTranslucent, with `draw` kept in `saved` and
// the mode the set-up put aside (`kept`) back in place for the blend.
inline void gfxInstallDraw(symPrimitive* p, symDrawFn draw, bool translucent, std::uint16_t kept, symDrawFn& saved) {
  if (translucent) {
    p->mode = kept;
    saved = draw;
    p->draw = &gfxDrawTranslucent;
  } else {
    p->draw = draw;
  }
}

// --- Raster operations and pixels (rop.cpp, pixel.cpp, span.cpp, rotate.cpp) ------
constexpr std::uint16_t gfxModeShade = 0x9000;
constexpr std::uint16_t gfxModeBlend = 0xA000;
inline bool gfxIsShade(std::uint16_t mode) { return (mode & gfxModeShade) == gfxModeShade; }
inline bool gfxIsBlend(std::uint16_t mode) { return (mode & gfxModeBlend) == gfxModeBlend; }

struct gfxRopEntry {
  int rop2;
  DWORD sourceRop;
  DWORD patternThroughSource;
};
// Row m for draw mode m; modes of 16 or more use row 3.
const gfxRopEntry& gfxRopOf(std::uint16_t mode);
void gfxSetRop2(HDC dc, std::uint16_t mode);
DWORD gfxSourceRop(std::uint16_t mode);
DWORD gfxPatternThroughSourceRop(std::uint16_t mode);

// Shade of one 8-bit channel by factor f (127 unchanged, 0 black, 255 white).
int gfxShadeChannel(int c, int f);
// The same on a channel of `max` (31 for 5 bits).
int gfxShadeChannelMax(int c, int f, int max);
// (c (255 - a) + a C) / 255.
int gfxBlendChannel(int c, int a, int colour);

void gfxShadePixel(HDC dc, int x, int y, COLORREF value, std::uint16_t mode);

// One run of pixels into a DIB.
struct gfxPixelWriter {
  std::int32_t width, height;  // of the DIB (height positive)
  std::uint8_t* bits;
  std::uint32_t imageSize;
  bool topDown;
  std::uint32_t offset;  // of the current pixel
  std::int32_t x, y;     // of the current pixel inside the DIB (y from the top)
  COLORREF colour;
  std::int32_t factor;       // shade factor
  std::int32_t inverse;      // 255 - opacity
  std::int32_t premul[3];    // opacity x red, green, blue
  std::uint16_t mode;
  bool sixteen;              // 5-5-5 pixels
  std::int32_t channelMax;   // 31 or 255
  std::int32_t bytesPerPixel;
  std::int32_t stride;
};
// ((width x bits + 31) / 32) x 4.
std::int32_t gfxDibStride(std::int32_t width, std::int32_t bitsPerPixel);
// Sets the writer up over a DIB; false when pixels cannot be written into it
// directly (not BI_RGB 16, 24 or 32 bits, or no bits).
bool gfxPixelWriterInit(gfxPixelWriter* w, const DIBSECTION& dib, COLORREF colour, std::uint16_t mode);
// Byte offset of (x, y) (y from the top) in the writer's DIB.
std::uint32_t gfxDibOffset(const gfxPixelWriter& w, std::int32_t x, std::int32_t y);
void gfxWriteDibPixel(gfxPixelWriter* w);
// n pixels from the writer's current one, all inside its row and image: the
// same result as gfxWriteDibPixel on each.
void gfxWriteDibRun(const gfxPixelWriter& w, std::int32_t n);
void gfxWritePixelRuns(gfxContext* context, symPrimitive* primitive, std::int32_t count, const devPoint* runs,
                       const std::int32_t* lengths);
void gfxSpanTiledBitmap(gfxContext* context, symPrimitive* primitive, std::int32_t count, const devPoint* runs,
                        const std::int32_t* lengths);
void gfxSpanTiledMonochrome(gfxContext* context, symPrimitive* primitive, std::int32_t count, const devPoint* runs,
                            const std::int32_t* lengths);
void gfxSpanTiledBrushMask(gfxContext* context, symPrimitive* primitive, std::int32_t count, const devPoint* runs,
                           const std::int32_t* lengths);
void gfxSpanTiledKeyed(gfxContext* context, symPrimitive* primitive, std::int32_t count, const devPoint* runs,
                       const std::int32_t* lengths);
// Non-negative remainder: tiles of negative coordinates continue the pattern.
inline std::int32_t gfxTileMod(std::int64_t v, std::int32_t n) {
  const std::int64_t r = v % n;
  return static_cast<std::int32_t>(r < 0 ? r + n : r);
}
struct gfxPointD {
  double x, y;
};
void gfxRotatePointsScaled(const gfxPointD* points, std::int32_t count, double angle, double scaleX, double scaleY,
                           std::int32_t offsetX, std::int32_t offsetY, double translateX, double translateY,
                           devPoint* out);
void gfxRotatePointsTranslated(const devPoint* points, std::int32_t count, double angle, double scale,
                               std::int32_t offsetX, std::int32_t offsetY, std::int32_t translateX,
                               std::int32_t translateY, devPoint* out);
void gfxRotatePoints(const devPoint* points, std::int32_t count, double angle, std::int32_t offsetX,
                     std::int32_t offsetY, devPoint* out);
void gfxSetCurrentPrimitive(gfxContext* context, symData* item);

// --- Sections (section.cpp) ----------------------------------------------------------
// A bottom-up 32-bit DIB section of width x height compatible with dc, its
// pixels all zero; *bits points at them (null, as the result, on failure).
HBITMAP gfxMakeSection32(HDC dc, std::int32_t width, std::int32_t height, void** bits);

// --- Bitmap records (bitmap.cpp) -----------------------------------------------------
constexpr std::uint32_t gfxKindPlain = 1, gfxKindBlackKeyed = 2, gfxKindWhiteKeyed = 4, gfxKindMask = 8;

struct gfxBitmapPriv {
  std::int32_t width, height;  // after scaling
  std::int32_t bitCount;       // of the source image
  std::uint32_t kinds;
  COLORREF keyColour;
  HBITMAP plain, blackKeyed, whiteKeyed, mask;
};

// A bitmap file image found in a feature table and checked: every field
// below is inside the data block and consistent.
struct gfxBitmapImage {
  const std::uint8_t* file;         // the file image
  const BITMAPINFO* info;           // aligned copy of the info header and colour table
  const std::uint8_t* bits;
  std::int32_t width, height;       // height as in the header (negative top-down)
  std::int32_t bitCount;
  std::int32_t transparentPixel;    // -1 when none or outside the image
};
// Largest image accepted, in pixels, and on a side.
constexpr std::int64_t gfxMaxImagePixels = 16 * 1024 * 1024;
constexpr std::int32_t gfxMaxImageSide = 16384;
// Finds and checks bitmap `index` of the table; `storage` receives the
// aligned header copy. False when the image cannot be used.
struct gfxHeaderCopy {
  BITMAPINFOHEADER header;
  RGBQUAD colours[256];
};
bool gfxLocateBitmap(const symFeatTable* table, std::int32_t index, gfxBitmapImage* image, gfxHeaderCopy* storage);
bool gfxLocateBitmap(const symFeatTable* table, const symBitmap* bitmap, gfxBitmapImage* image,
                     gfxHeaderCopy* storage);
int gfxRealizeBitmap(gfxContext* context, symBitmap* bitmap, symFeatTable* table, unsigned wanted);
HBITMAP gfxCreateBitmapForDevice(gfxContext* context, HDC reference, const gfxBitmapImage& image,
                                 const BITMAPINFOHEADER& scaled);

// --- Scan-line polygon filler (scan.cpp) -------------------------------------------
// An edge of the polygon: rows top..ymax, its x stepped from row to row.
struct gfxScanEdge {
  std::int32_t ymax;  // last row of the edge: the lower end's y less 1
  std::int64_t x, d, m, m1, incr1, incr2;  // the stepper
  gfxScanEdge* next;         // in the edge table, then in the active list
  gfxScanEdge* back;         // previous in the active list
  gfxScanEdge* nextWinding;  // the next edge where the winding state changes
  std::int32_t clockwise;    // 1 when the edge's first point is the upper one
  std::int64_t dy;           // rows from the upper end to the lower one
  std::int32_t top;          // the upper end's y
};
// The edges that start on one row, sorted by x.
struct gfxScanLine {
  std::int32_t y;
  gfxScanEdge* edges;
  gfxScanLine* next;
};
struct gfxScanTable {
  std::int32_t ymax, ymin;
  gfxScanLine* lines;  // sorted by row
  void* firstBlock;    // blocks of row entries: the first one is the caller's
  void* lastBlock;
  std::int32_t used;   // entries taken from the last block
};
// Spans handed to the writer at a time.
constexpr std::int32_t gfxScanBatch = 200;
// Fills the polygon's non-zero winding spans, rows and columns clipped to
// the context's clip box (the device rectangle without a clip region), the
// right end of each span and the bottom row left out. Fewer than 3 points
// draw nothing; otherwise the writer is called for every 200 spans and once
// at the end with the rest, possibly none.
void gfxScanFillPolygon(gfxContext* context, symDataPolygon* item);
inline void gfxScanFillPolygon(gfxContext* context, symData* item) {
  gfxScanFillPolygon(context, static_cast<symDataPolygon*>(item));
}
// 0 when a row block could not be allocated.
int gfxScanBuildEdgeTable(const devPoint* points, std::int32_t count, gfxScanTable* table, gfxScanEdge* edges);
int gfxScanInsertEdge(gfxScanTable* table, gfxScanEdge* edge, std::int32_t y);
gfxScanLine* gfxScanNewEntry(gfxScanTable* table);
void gfxScanLoadActiveEdges(gfxScanEdge* active, gfxScanEdge* edges);
void gfxScanComputeWinding(gfxScanEdge* active);
// Insertion sort on x; 1 when an edge moved.
int gfxScanSortActiveEdges(gfxScanEdge* active);
void gfxScanFreeBlocks(gfxScanTable* table);

// --- Private records of the primitive kinds -----------------------------------------
// Each kind's private record keeps, among its fields, the real draw function
// of a translucent primitive.
struct gfxSymbolPriv {
  std::uint32_t fill;                  // 0x02BBGGRR, 0 when none
  std::uint32_t outline;               // the fill colour when none
  std::int32_t hotX, hotY;             // bitmap symbols
  std::uint8_t transparentBackground;  // the outline colour was negative
  symDrawFn savedDraw;                 // word 5
  std::int16_t count;                  // shape points
  std::int32_t left, top, right, bottom;  // relative to the symbol position
  // Ours: the set-up's half outline, whether the words hold a vector
  // symbol, and how many 32-bit words follow the record: the shape points,
  // or the element count, one (type, word, point count) header per element
  // and then all their points.
  std::int32_t half;
  std::uint8_t vector;
  std::int32_t words;
};
inline std::int32_t* gfxSymbolData(gfxSymbolPriv* p) { return reinterpret_cast<std::int32_t*>(p + 1); }
inline const std::int32_t* gfxSymbolData(const gfxSymbolPriv* p) {
  return reinterpret_cast<const std::int32_t*>(p + 1);
}
inline devPoint* gfxSymbolPoints(gfxSymbolPriv* p) { return reinterpret_cast<devPoint*>(p + 1); }
inline const devPoint* gfxSymbolPoints(const gfxSymbolPriv* p) { return reinterpret_cast<const devPoint*>(p + 1); }
// A vector symbol's elements in its private record (count 0 for others).
struct gfxVectorView {
  std::int32_t count;
  const std::int32_t* headers;  // type, word, point count of each element
  const devPoint* points;       // all elements' points one after another
};
gfxVectorView gfxSymbolVector(const gfxSymbolPriv* priv);
struct gfxLinePriv {
  std::uint32_t colour;      // 0x02BBGGRR, 0 when none
  std::uint32_t background;  // the same for the background colour
  float width;               // in pixels
  char* dash;                // scaled pattern ended by 0; null when not dashed
  symDrawFn savedDraw;
};
struct gfxPolygonPriv {
  std::uint32_t colour;                // 0x02BBGGRR, 0 when none
  std::uint32_t background;            // 0x02BBGGRR, 0x00FFFFFF when none
  std::uint8_t transparentBackground;  // the background colour was negative
  symDrawFn savedDraw;
};
struct gfxTextPriv {
  std::uint32_t colour;      // 0x02BBGGRR, 0 when none
  std::uint32_t background;  // 0x02BBGGRR, 0x00FFFFFF when none (white)
  symDrawFn savedDraw;       // word 2
};
struct gfxRasterPriv {
  std::uint8_t colour1[3];       // red, green, blue; 0, 0, 0 when the primitive gives none
  std::uint8_t colour2[3];       // 255, 255, 255 when none
  std::uint8_t keyFromPrimitive;  // a first colour and no second: colour1 keys sources without a key
  std::uint8_t special;           // translucent or shaded
  void* reserved;
  symDrawFn savedDraw;  // word 2
};
// --- Lines (line.cpp) -----------------------------------------------------------
int gfxInitLinePriv(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
void gfxLineFreePriv(symPrimitive* primitive);
void gfxDrawSolidLine(gfxContext* context, symData* item);
void gfxDrawDashedLine(gfxContext* context, symData* item);
HPEN gfxLineCreatePen(symPrimitive* primitive, COLORREF colour);
void gfxLineSelectPen(gfxContext* context, HDC dc, symPrimitive* primitive);
// Pattern-filled wide lines are drawn as a path: begun before the
// polylines (when the line has a pattern bitmap and a width field above
// 1.0), then widened by the pen and filled with the pattern brush.
bool gfxLineBeginPath(HDC dc, const symPrimitive* primitive);
void gfxLineEndPath(HDC dc, const symPrimitive* primitive);
// An inclusive box in 64 bits.
struct gfxBox {
  std::int64_t left, top, right, bottom;
};
// The context's clip box (the device rectangle without a clip region) grown
// by `margin`.
gfxBox gfxVisibleBox(const gfxContext* context, std::int64_t margin);
// Receives each run of a dash walk: its points and whether it is a dash
// (else a gap).
using gfxDashSink = void (*)(void* user, const POINT* run, int count, bool on);
// Cuts the polyline into runs by the dash pattern. Runs that no pixel of
// `box` can see may be left out and runs partly outside it shortened to
// their cut points outside; the pixels inside are those of the full walk.
void gfxLineWalkDashes(const devPoint* points, std::int32_t count, const char* dash, const gfxBox& box,
                       gfxDashSink sink, void* user);

// --- Polygons (polygon.cpp) ------------------------------------------------------------
int gfxInitPolygonPriv(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
void gfxPolyDrawSolid(gfxContext* context, symData* item);
void gfxPolyDrawScan(gfxContext* context, symData* item);
void gfxPolyDrawPatternBrush(gfxContext* context, symData* item);
void gfxPolyDrawMonoPattern(gfxContext* context, symData* item);
void gfxPolyDrawMonoMasked(gfxContext* context, symData* item);
void gfxPolyDrawMaskedPattern(gfxContext* context, symData* item);
void gfxPolyDrawBrushTransparent(gfxContext* context, symData* item);
void gfxPolyDrawTiledTransparent(gfxContext* context, symData* item);
void gfxPolyDrawSymbolFill(gfxContext* context, symData* item);
void gfxPolyDrawNothing(gfxContext* context, symData* item);

// --- Point and vector symbols (symbol.cpp), symbol fills (symfill.cpp) ------------
int gfxInitSymbolPriv(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
void gfxSymbolDrawShape(gfxContext* context, symData* item);
void gfxSymbolDrawPixel(gfxContext* context, symData* item);
void gfxSymbolDrawVector(gfxContext* context, symData* item);
void gfxSymbolDrawBitmap(gfxContext* context, symData* item);
void gfxSymbolDrawBitmapTransparent(gfxContext* context, symData* item);
void gfxSymbolDrawBitmapMasked(gfxContext* context, symData* item);
void gfxSymbolDrawMono(gfxContext* context, symData* item);
void gfxSymbolDrawMonoMasked(gfxContext* context, symData* item);
void gfxSymbolDrawNothing(gfxContext* context, symData* item);
void gfxSymbolSelectShape(gfxContext* context, symPrimitive* primitive);
void gfxSymbolDrawShapeOnly(gfxContext* context, symDataSymbol* item);
// The elements of a vector symbol, without touching currentPrimitive.
void gfxSymbolDrawElements(gfxContext* context, symDataSymbol* item);
// The fill symbol of a polygon: a copy of it as a symbol primitive.
void gfxPolyMakeSymbolPrim(const symPrimitive* polygon, symPrimitive* symbol);
// Step of the polygon set-up for a symbol fill: the fill symbol's private
// record becomes the polygon's.
int gfxPolyInitSymbolFill(gfxContext* context, symPrimitive* polygon, symFeatTable* table);
// The grid positions of a symbol fill that can reach the clip box (jitter
// included), in drawing order, before the inside test.
using gfxFillVisit = void (*)(void* user, devPoint position);
void gfxSymbolFillWalk(gfxContext* context, const symPrimitive* polygon, const devPoint* points, std::int32_t count,
                       gfxFillVisit visit, void* user);

// --- Text (text.cpp) ------------------------------------------------------------------
// 0, or -1 when the record cannot be allocated (the primitive then draws
// nothing).
int gfxInitTextPriv(symPrimitive* primitive, symFeatTable* table);
void gfxTextDrawPlain(gfxContext* context, symData* item);
void gfxTextDrawShadow(gfxContext* context, symData* item);
void gfxTextDrawHalo(gfxContext* context, symData* item);
void gfxTextDrawBoxed(gfxContext* context, symData* item);
void gfxTextDrawNothing(gfxContext* context, symData* item);
HFONT gfxTextCreateFont(gfxContext* context, const symFont* font, std::int32_t rotation);
void gfxTextSelectFont(gfxContext* context, symFont* font, std::int32_t rotation);
// Font, colours, background mode and alignment of the item's primitive;
// its font record (null when none).
symFont* gfxTextSelect(gfxContext* context, symDataText* item);
void gfxTextOutShadow(gfxContext* context, std::int32_t x, std::int32_t y, const char* text, std::size_t count);
void gfxTextOutHalo(gfxContext* context, std::int32_t x, std::int32_t y, const char* text, std::size_t count);

int gfxSymbolInit(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
int gfxLineInit(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
int gfxPolygonInit(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
int gfxTextInit(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
int gfxRasterInit(gfxContext* context, symPrimitive* primitive);
void gfxLineRelease(symPrimitive* primitive);
void gfxTextRelease(symPrimitive* primitive);
