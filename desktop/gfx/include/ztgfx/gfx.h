// ztGfx: the GDI back end of the symbolizer. It holds a drawing context over
// a device context, builds the private GDI part of the symbolizer's records
// (primitives, colours, fonts, bitmaps), installs in each primitive the
// function that draws it, and gives the bounding rectangles of data items.
//
// The library exports exactly the 54 functions declared with ZTGFX_API
// below; their linker names carry their argument types. It starts no
// threads and takes no locks: a context and the records it draws belong to
// one thread at a time. Its only diagnostics are debugger texts.
//
// Results: set-up operations give 0 for success and -1 for lack of memory;
// option setters give 1 done and 0 refused. Private records hung on the
// symbolizer's records are freed by the matching release call. GDI objects
// the context selects belong to it and are deleted by gfxClearDC; ztGfx
// never frees what its caller passes.
//
// Two builds share one source list: ztGfx and ztGfxATI, whose new contexts
// start with the ATI fix on. Nothing else differs.
#pragma once

#include <cstdint>

#include "platform/gdi.h"
#include "platform/module.h"
#include "symrec/records.h"

#define ZTGFX_API __attribute__((visibility("default")))

// Options of gfxSetOption (the numbers are fixed, the names are ours).
enum gfxOption : std::int32_t {
  gfxOptionATIFix = 0,              // the ATI fix on or off
  gfxOptionTransparentBlt = 1,      // transparency through TransparentBlt (method 2), else method 0
  gfxOptionNoTransparency = 2,      // transparent rasters and patterns draw nothing (method 4), else 0
  gfxOptionMaskTransparency = 3,    // transparency through masks (method 0), whatever the value
  gfxOptionDIBSections = 4,         // bitmaps become DIB sections
};

// Context flags.
constexpr std::uint32_t gfxFlagATIFix = 0x01;
constexpr std::uint32_t gfxFlagTransparencyMask = 0x06;  // bits 1-2: 0, 2 TransparentBlt, 4 none
constexpr std::uint32_t gfxFlagAlphaBlend = 0x08;
constexpr std::uint32_t gfxFlagDIBSections = 0x10;
constexpr std::uint32_t gfxFlagPolyFill = 0x20;

// Device flags: bit 0 the device is not a raster display.
constexpr std::uint32_t gfxDeviceNotDisplay = 0x01;

using gfxDataCallback = std::int32_t (*)(void* user, OBJID id, void* out);
using gfxAlphaBlendFn = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using gfxTransparentBltFn = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// The offscreen buffer: a DIB section that mirrors a device area.
struct gfxBatchBuffer {
  HBITMAP section;
  DIBSECTION sectionInfo;
  HDC memoryDC;
  HGDIOBJ displacedBitmap;
  std::int32_t x, y, width, height;  // the device area mirrored
};

struct gfxContext {
  HDC dc;         // drawn into; not owned
  HDC metricsDC;  // text is measured on it when set; no operation of ours sets it
  HGDIOBJ pen, penDisplaced;
  HGDIOBJ brush, brushDisplaced;
  HGDIOBJ secondBrush;  // a second owned pattern brush (two-pass pattern fills)
  HGDIOBJ font, fontDisplaced;
  symFont* fontRecord;
  std::int32_t fontRotation, fontSize;
  std::uint8_t fontMetrics[212];  // the current font's outline metrics, kept by the text primitives
  HRGN clipRegion;                // owned, null when none
  devRect clipRect;
  std::int32_t offsetX, offsetY;
  symPrimitive* currentPrimitive;  // whose pen, brush and raster operation are selected now
  std::uint32_t flags;
  double textDpiRatio, lineDpiRatio, symbolDpiRatio;
  double dpiX, dpiY;
  devRect deviceRect;
  gfxDataCallback dataCallback;
  void* dataCallbackUser;
  symFeatTable* featTable[3];
  std::uint32_t deviceFlags;
  HMODULE imagingModule;  // msimg32.dll when it loaded
  gfxTransparentBltFn transparentBlt;
  std::int32_t osKind;  // 1 NT family, 2 Windows 9x with minor above 0, 3 Windows 95; 0 other
  std::int32_t osMajor, osMinor;
  HBITMAP dibSection;  // the caller's, selected into dc; not owned
  DIBSECTION dibInfo;
  gfxBatchBuffer batch;
  std::int32_t batchActive;
  gfxAlphaBlendFn alphaBlend;
  struct gfxLayerCache* layers;  // the raster blitters' kept layers; owned, null when none
};

// Text metrics of the text primitives (filled by gfxGetGfxMetrics): the
// height and width of the text rectangle, the descent below the baseline
// kept in it, the gap above the letters left out of it, the descent cut
// from it, and the font's overhang.
struct gfxMetrics {
  std::int32_t height, width, descent, topGap, descentCut, overhang;
};

// --- Context, device, options (exports) ---------------------------------------
ZTGFX_API gfxContext* gfxCreateGC();
ZTGFX_API void gfxDestroyGC(gfxContext* context);
ZTGFX_API void gfxSetDC(gfxContext* context, void* dc);
ZTGFX_API void* gfxGetDC(gfxContext* context);
ZTGFX_API void gfxClearDC(gfxContext* context);
ZTGFX_API int gfxSetOption(gfxContext* context, gfxOption option, const void* value);
ZTGFX_API int gfxSetTransparencyMethod(gfxContext* context, unsigned method);
ZTGFX_API void gfxSetATIFix(gfxContext* context, int on);
ZTGFX_API void gfxSetPolyFill(gfxContext* context, int on);
ZTGFX_API void gfxSetTextDpiRatio(gfxContext* context, double ratio);
ZTGFX_API void gfxSetLineDpiRatio(gfxContext* context, double ratio);
ZTGFX_API void gfxSetSymbolDpiRatio(gfxContext* context, double ratio);
ZTGFX_API double gfxGetTextDpiRatio(gfxContext* context);
ZTGFX_API double gfxGetLineDpiRatio(gfxContext* context);
ZTGFX_API double gfxGetSymbolDpiRatio(gfxContext* context);
ZTGFX_API double gfxGetDpiHorz(gfxContext* context);
ZTGFX_API double gfxGetDpiVert(gfxContext* context);
ZTGFX_API void gfxSetRect(gfxContext* context, devRect* rect);
ZTGFX_API void gfxSetOffset(gfxContext* context, int x, int y);
ZTGFX_API void gfxSetClipRgn(gfxContext* context, datRect* rect);
ZTGFX_API void gfxRemoveClipRgn(gfxContext* context);
ZTGFX_API void gfxClipMBR(gfxContext* context, datRect* rect);
ZTGFX_API void gfxClearRect(gfxContext* context, datRect* rect);
ZTGFX_API void gfxSetFeatTable(gfxContext* context, symFeatTable* first, symFeatTable* second, symFeatTable* third);
ZTGFX_API void gfxSetDataCallback(gfxContext* context, int (*callback)(void*, OBJID, void*), void* user);
ZTGFX_API void gfxGetRasterProjInfo(gfxContext* context, symData* item, projRasterInfo* info);
ZTGFX_API int gfxStartBatch(gfxContext* context, int x, int y, int width, int height);
ZTGFX_API void gfxEndBatch(gfxContext* context);
ZTGFX_API void gfxSetDIBSection(gfxContext* context, void* section);

// --- Records (exports) ---------------------------------------------------------
ZTGFX_API int gfxInitPrimitivePriv(gfxContext* context, symPrimitive* primitive, symFeatTable* table);
ZTGFX_API void gfxDestroyPrimitivePriv(symPrimitive* primitive);
// Builds a colour's private value 0x02 | c1 << 16 | c2 << 8 | c0 (low bytes
// of the components); 0 when already built, -1 out of memory.
ZTGFX_API int gfxInitColorPriv(symColor* colour);
ZTGFX_API void gfxDestroyColorPriv(symColor* colour);
ZTGFX_API void gfxInitFontPriv(gfxContext* context, symFont* font, symFeatTable* table);
ZTGFX_API void gfxDestroyFontPriv(symFont* font);
// Bit set: 1 the scaled bitmap is 8 x 8, 4 it has 1 bit per pixel, 2 it is
// transparent (a 1-bit one when `colour` is negative, another when it has a
// transparent pixel). 0 for a null table, an index outside the table or an
// image that cannot be realised.
ZTGFX_API unsigned gfxBmpGetProperties(symFeatTable* table, gfxContext* context, int index, int colour);
ZTGFX_API void gfxDestroyBitmapPriv(symBitmap* bitmap);

// --- Bounding rectangles and primitive queries (exports) -----------------------
ZTGFX_API void gfxLineSetMBR(gfxContext* context, symDataLine* item, datRect* rect);
ZTGFX_API const char* gfxLineGetDash(symPrimitive* primitive);
ZTGFX_API float gfxLineGetWidth(symPrimitive* primitive);
ZTGFX_API void gfxPolySetMBR(symDataPolygon* item, datRect* rect);
ZTGFX_API void gfxPolySetClippedMBR(gfxContext* context, symDataPolygon* item, datRect* rect);
ZTGFX_API int gfxPolyVSymbolGetElementCount(symPrimitive* primitive);
ZTGFX_API int gfxPolyVSymbolGetInfo(gfxContext* context, symData* item, int index, pickDataVectorSymbol* pick,
                                    devPoint* points, int count);
ZTGFX_API void gfxSymbolSetMBR(gfxContext* context, symDataSymbol* item, datRect* rect);
ZTGFX_API void gfxRasterSetMBR(gfxContext* context, symDataRaster* item, datRect* rect);
// The label's rectangle; `corners` (four points, may be null) receive its
// corners, turned with the label.
ZTGFX_API void gfxTextSetMBR(gfxContext* context, symDataText* item, datRect* rect, datPoint* corners);
ZTGFX_API void gfxTextSetMBR2(gfxMetrics* metrics, datPoint* position, int rotation, datRect* rect,
                              datPoint* corners);
ZTGFX_API void gfxTextGetCellRect(gfxContext* context, symDataText* item, datRect* rect);
ZTGFX_API void gfxSetBoxedTextMBR(gfxContext* context, symDataText* item, datRect* rect, datPoint* point);
ZTGFX_API void gfxGetBoxedTextMBR(gfxContext* context, symPrimitive* primitive, char* text, datPoint* point,
                                  datRect* rect);
ZTGFX_API void gfxGetGfxMetrics(gfxContext* context, symDataText* item, gfxMetrics* metrics);
ZTGFX_API std::uint32_t gfxGetTextExtent(gfxContext* context, symDataText* item);
ZTGFX_API void gfxMsgBox(char* text);
