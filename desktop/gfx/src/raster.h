// The raster primitive's inner parts, shared with its tests.
#pragma once

#include <cstdint>

#include "internal.h"

struct rasterImage;

// The image drawn for one raster item, loaded before and released after.
struct gfxRasterSource {
  std::int32_t kind;          // 0 GDI bitmap, 1 image buffer, 2 table bitmap
  std::int32_t bitsPerPixel;
  std::int32_t colourCount;   // 2^bits for 8 bits or fewer, else 0
  std::int32_t width, height; // height positive
  bool topDown;
  std::int32_t stride;        // bytes per row
  const std::uint8_t* bits;
  gfxHeaderCopy header;       // the info header and colour table, as StretchDIBits takes them
  bool hasKey;
  COLORREF key;
  HBITMAP gdiBitmap;          // kind 0: the item's bitmap, drawn as it is where it can be
  void* temp;                 // kind 0: its bits, read with GetDIBits (MemFreeTempBuf)
};

// One piece of the unrotated geometry: source rectangle (rows from the top
// of the image) to destination rectangle.
struct gfxRasterPiece {
  std::int32_t x, y, width, height;
  std::int32_t srcX, srcY, srcWidth, srcHeight;
};

enum class gfxRasterPath {
  Nothing,
  StretchDIBits,     // unkeyed, unrotated
  StretchBlt,        // the item's GDI bitmap
  Monochrome,        // a keyed 1-bit source, palette passes
  KeyedBlitter,
  PlgBlt,            // unkeyed (or keyed off the NT family) and turned
  StretchBlitter,    // the second group of kinds, band by band
  WholeSource,       // kind 23
  ComposeUnrotated,  // shaded or translucent, direct scaling
  ComposeGeneral,    // pixel by pixel through the projection
};

int gfxInitRasterPriv(gfxContext* context, symPrimitive* primitive);
void gfxRasterDraw(gfxContext* context, symData* item);
// The buffer's fields are consistent with its size: width, height and bit
// count (1, 4, 8, 16, 24 or 32), colours within 2^bits, every row inside.
bool gfxRasterImageUsable(const rasterImage* image);
int gfxLoadRasterSource(gfxContext* context, symDataRaster* item, projRasterInfo* info, gfxRasterSource* source);
// One kind of source only (0 the item's GDI bitmap, 1 the buffer, 2 the
// table's bitmap), as the blitters of each source load it.
int gfxLoadRasterSourceOf(gfxContext* context, symDataRaster* item, projRasterInfo* info, std::int32_t kind,
                          gfxRasterSource* source);
// The raster's device rectangle: the item's corners for kinds 1 and 17, the
// projection's rectangle shifted by the offsets for the others.
devRect gfxRasterDeviceRect(const gfxContext* context, const symDataRaster* item, const projRasterInfo* info);
void gfxReleaseRasterSource(gfxRasterSource* source);
bool gfxRasterHasKey(const gfxRasterSource* source);
COLORREF gfxRasterKeyColour(const gfxRasterSource* source);
// Pixel (x, y) of the source, y from the top, as a colour.
COLORREF gfxRasterSourcePixel(const gfxRasterSource& source, std::int32_t x, std::int32_t y);
// The clip rectangle widened by one pixel, else the device rectangle.
devRect gfxRasterBounds(const gfxContext* context);
// The unrotated geometry, with the ATI fix: pieces written (0 to maxPieces).
int gfxRasterRect(gfxRasterPiece* out, int maxPieces, gfxContext* context, symDataRaster* item, projRasterInfo* info);
// The piece's first source row as StretchDIBits counts it.
int gfxDibSourceY(const gfxRasterSource& source, const gfxRasterPiece& piece);
gfxRasterPath gfxRasterChoosePath(const gfxContext* context, const symDataRaster* item, const projRasterInfo* info,
                                  const gfxRasterSource& source);
// Nearest-neighbour composition pixel by pixel; `direct` scales the item's
// first two corners instead of going through the projection.
void gfxRasterCompose(gfxContext* context, symDataRaster* item, projRasterInfo* info, const gfxRasterSource& source,
                      bool direct);
