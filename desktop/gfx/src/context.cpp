// The drawing context: creation, device, options, ratios, clipping, feature
// tables, the data callback, the offscreen buffer and batches, the caller's
// DIB section.
#include <cstring>
#include <new>

#include "internal.h"
#include "layer_cache.h"
#include "platform/sysinfo.h"

// Creates and tears down the drawing context and holds the state that drawing relies on: the
// attached DC, the GDI objects selected into it, clipping, options and an offscreen copy. Pens,
// brushes and fonts enter the DC through one helper that remembers what they displaced, so that
// clearing can restore the DC before deleting them. Attaching a DC clears the previous one first.
// A batch copies part of the DC into a memory bitmap and copies it back when it ends; offscreen
// pairs nested in a batch share its buffer.
void gfxDebug(const char* text) { OutputDebugStringA(text); }

// Stands in for TransparentBlt until the real one is found, so the pointer can be called without a
// null test; FALSE reports that nothing was drawn.
BOOL gfxNoTransparentBlt(HDC, int, int, int, int, HDC, int, int, int, int, UINT) { return FALSE; }

// Returns null only when memory runs out. A missing msimg32.dll or entry point is not a failure:
// the stub stays in place, or the AlphaBlend flag stays clear.
gfxContext* gfxCreateGC() {
  auto* c = new (std::nothrow) gfxContext{};
  if (c == nullptr) return nullptr;
  c->textDpiRatio = c->lineDpiRatio = c->symbolDpiRatio = 1.0;
  c->dpiX = c->dpiY = 82.0;
  c->deviceRect = devRect{0, 0, 1000000, 1000000};
  c->transparentBlt = &gfxNoTransparentBlt;

  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  if (GetVersionExA(&v)) {
    if (v.dwPlatformId == VER_PLATFORM_WIN32_NT) {
      c->osKind = 1;
      c->osMajor = static_cast<std::int32_t>(v.dwMajorVersion);
      c->osMinor = static_cast<std::int32_t>(v.dwMinorVersion);
    } else if (v.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
      // Windows 9x with minor version 0 gives 3 and later ones give 2; 4.10, for example, gives 2.
      c->osKind = v.dwMinorVersion > 0 ? 2 : 3;
      // 9x keeps major and minor in the top two bytes of the build number
      c->osMajor = static_cast<std::int32_t>((v.dwBuildNumber >> 24) & 0xFF);
      // A build number of 0x040A08AE yields major 4 above and minor 10 here.
      c->osMinor = static_cast<std::int32_t>((v.dwBuildNumber >> 16) & 0xFF);
    }
  }

  c->imagingModule = LoadLibraryA("msimg32.dll");
  if (c->imagingModule != nullptr) {
    // The flag is set only together with the pointer, so testing the flag is enough before calling
    // alphaBlend.
    if (FARPROC f = GetProcAddress(c->imagingModule, "AlphaBlend")) {
      c->alphaBlend = reinterpret_cast<gfxAlphaBlendFn>(f);
      c->flags |= gfxFlagAlphaBlend;
    }
    if (FARPROC f = GetProcAddress(c->imagingModule, "TransparentBlt"))
      c->transparentBlt = reinterpret_cast<gfxTransparentBltFn>(f);
  }
  gfxSetDIBSection(c, nullptr);
  if (gfxBuildHasATIFix()) c->flags |= gfxFlagATIFix;
  return c;
}

// The DC must still be valid here, because gfxClearDC selects the displaced objects back into it.
// The function pointers taken from the imaging module die with FreeLibrary, so nothing may draw
// through this context afterwards.
void gfxDestroyGC(gfxContext* c) {
  if (c == nullptr) return;
  gfxClearDC(c);
  gfxDropLayers(c);
  if (c->imagingModule != nullptr) FreeLibrary(c->imagingModule);
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  delete c;
}

namespace {

void DeleteOwned(HGDIOBJ& o) {
  if (o != nullptr) DeleteObject(o);
  o = nullptr;
}

// Nulling the handle makes a second call do nothing, and lets the next Take record a fresh
// displaced object.
void PutBack(HDC dc, HGDIOBJ& displaced) {
  if (displaced != nullptr) SelectObject(dc, displaced);
  displaced = nullptr;
}

// Selects the object and takes ownership of it; a null object changes nothing.
void Take(gfxContext* c, HGDIOBJ object, HGDIOBJ& owned, HGDIOBJ& displaced) {
  if (object == nullptr) return;
  HGDIOBJ old = SelectObject(c->dc, object);
  // Only the first displaced object is kept, since that one belongs to the DC. Selecting pen A and
  // then B leaves the DC's original pen here, while A is deleted below.
  if (displaced == nullptr) displaced = old;
  // The old object is deleted only after the new one has replaced it, because GDI does not delete
  // a pen or brush that is still selected. Selecting the same object again must not delete it.
  if (owned != nullptr && owned != object) DeleteObject(owned);
  owned = object;
}

}  // namespace

void gfxSelectPen(gfxContext* c, HGDIOBJ pen) { Take(c, pen, c->pen, c->penDisplaced); }
void gfxSelectBrush(gfxContext* c, HGDIOBJ brush) { Take(c, brush, c->brush, c->brushDisplaced); }
void gfxSelectFont(gfxContext* c, HGDIOBJ font) { Take(c, font, c->font, c->fontDisplaced); }

// Restores come before deletions, so none of our objects is still selected when it is deleted. The
// DC itself stays attached and is not deleted.
void gfxClearDC(gfxContext* c) {
  PutBack(c->dc, c->brushDisplaced);
  PutBack(c->dc, c->fontDisplaced);
  PutBack(c->dc, c->penDisplaced);
  DeleteOwned(c->pen);
  DeleteOwned(c->brush);
  DeleteOwned(c->secondBrush);
  DeleteOwned(c->font);
  DeleteOwned(c->clipRegion);
  gfxFreeOffscreen(c);
  c->currentPrimitive = nullptr;
  c->fontRecord = nullptr;
  c->fontRotation = 0;
  c->fontSize = 0;
}

void gfxSetDC(gfxContext* c, void* handle) {
  // This has to run while c->dc is still the old handle. It happens even when the same handle is
  // set again, so selected objects do not survive the call.
  if (c->dc != nullptr) gfxClearDC(c);
  c->currentPrimitive = nullptr;
  c->dc = static_cast<HDC>(handle);
  if (c->dc == nullptr) {
    c->deviceFlags = 0;
    c->dpiX = c->dpiY = 82.0;
    return;
  }
  // A font taken over while no DC was attached goes into the new DC; what it
  // displaces is kept, so that gfxClearDC puts that back before deleting ours.
  if (c->font != nullptr) {
    HGDIOBJ old = SelectObject(c->dc, c->font);
    if (c->fontDisplaced == nullptr) c->fontDisplaced = old;
  }
  c->deviceFlags = GetDeviceCaps(c->dc, TECHNOLOGY) != DT_RASDISPLAY ? gfxDeviceNotDisplay : 0;
  const int hmm = GetDeviceCaps(c->dc, HORZSIZE), vmm = GetDeviceCaps(c->dc, VERTSIZE);
  // a device without a physical size keeps the default resolution
  c->dpiX = hmm > 0 ? GetDeviceCaps(c->dc, HORZRES) * 25.4 / hmm : 82.0;
  // Pixels per inch from the pixel count and the size in millimetres: 1200 rows over 317 mm give
  // about 96.
  c->dpiY = vmm > 0 ? GetDeviceCaps(c->dc, VERTRES) * 25.4 / vmm : 82.0;
}

void* gfxGetDC(gfxContext* c) { return c->dc; }

int gfxSetOption(gfxContext* c, gfxOption option, const void* value) {
  // The unsigned cast turns a negative option into a huge number, so one comparison rejects both
  // ends of the range.
  if (c == nullptr || static_cast<std::uint32_t>(option) >= 5) return 0;
  // A null value reads as off rather than as an error.
  const bool on = value != nullptr && *static_cast<const std::int32_t*>(value) != 0;
  switch (option) {
    case gfxOptionATIFix: gfxSetATIFix(c, on); break;
    case gfxOptionTransparentBlt: gfxSetTransparencyMethod(c, on ? 2 : 0); break;
    case gfxOptionNoTransparency: gfxSetTransparencyMethod(c, on ? 4 : 0); break;
    // This option ignores the value: on or off, it selects method 0.
    case gfxOptionMaskTransparency: gfxSetTransparencyMethod(c, 0); break;
    case gfxOptionDIBSections:
      c->flags = on ? (c->flags | gfxFlagDIBSections) : (c->flags & ~gfxFlagDIBSections);
      break;
  }
  return 1;
}

int gfxSetTransparencyMethod(gfxContext* c, unsigned method) {
  if (c == nullptr) return 0;
  // Bits of the method outside the mask are dropped, so they cannot disturb the other flags.
  c->flags = (c->flags & ~gfxFlagTransparencyMask) | (method & gfxFlagTransparencyMask);
  return 1;
}

void gfxSetATIFix(gfxContext* c, int on) {
  if (c == nullptr) return;
  c->flags = on ? (c->flags | gfxFlagATIFix) : (c->flags & ~gfxFlagATIFix);
}

void gfxSetPolyFill(gfxContext* c, int on) {
  if (c == nullptr) return;
  c->flags = on ? (c->flags | gfxFlagPolyFill) : (c->flags & ~gfxFlagPolyFill);
}

void gfxSetTextDpiRatio(gfxContext* c, double ratio) {
  if (c == nullptr) return;
  c->textDpiRatio = ratio;
  c->currentPrimitive = nullptr;
  // Only the text ratio also drops fontRecord; the line and symbol setters reset just the current
  // primitive.
  c->fontRecord = nullptr;
}
void gfxSetLineDpiRatio(gfxContext* c, double ratio) {
  c->lineDpiRatio = ratio;
  c->currentPrimitive = nullptr;
}
void gfxSetSymbolDpiRatio(gfxContext* c, double ratio) {
  c->symbolDpiRatio = ratio;
  c->currentPrimitive = nullptr;
}
double gfxGetTextDpiRatio(gfxContext* c) { return c->textDpiRatio; }
double gfxGetLineDpiRatio(gfxContext* c) { return c->lineDpiRatio; }
double gfxGetSymbolDpiRatio(gfxContext* c) { return c->symbolDpiRatio; }
double gfxGetDpiHorz(gfxContext* c) { return c == nullptr ? 82.0 : c->dpiX; }
double gfxGetDpiVert(gfxContext* c) { return c == nullptr ? 82.0 : c->dpiY; }

void gfxSetRect(gfxContext* c, devRect* r) { c->deviceRect = *r; }

void gfxSetOffset(gfxContext* c, int x, int y) {
  c->offsetX = x;
  c->offsetY = y;
}

void gfxSetClipRgn(gfxContext* c, datRect* r) {
  if (c == nullptr) return;
  // SelectClipRgn works on a copy of the region, so the context's own handle can be deleted
  // without touching the DC's clipping.
  DeleteOwned(c->clipRegion);
  // the rectangle is inclusive; a region leaves out its right and bottom
  HRGN rgn = CreateRectRgn(r->left, r->top, r->right + 1, r->bottom + 1);
  if (rgn == nullptr) return;
  c->clipRegion = rgn;
  SelectClipRgn(c->dc, rgn);
  c->clipRect = devRect{r->left, r->top, r->right, r->bottom};
}

void gfxRemoveClipRgn(gfxContext* c) {
  if (c == nullptr) return;
  SelectClipRgn(c->dc, nullptr);
  DeleteOwned(c->clipRegion);
  c->clipRect = devRect{0, 0, 0, 0};
}

// Narrows the rectangle in place, to the clip rectangle if a region is set and otherwise to the
// device rectangle. A rectangle wholly outside comes out inverted: 120..150 against 0..99 becomes
// left 120, right 99, so callers must test for that.
void gfxClipMBR(gfxContext* c, datRect* r) {
  const devRect& b = c->clipRegion != nullptr ? c->clipRect : c->deviceRect;
  if (r->top < b.top) r->top = b.top;
  if (r->left < b.left) r->left = b.left;
  if (r->bottom > b.bottom) r->bottom = b.bottom;
  if (r->right > b.right) r->right = b.right;
}

void gfxClearRect(gfxContext* c, datRect* r) {
  if (c == nullptr || c->dc == nullptr) return;
  HBRUSH brush = CreateSolidBrush(GetBkColor(c->dc));
  if (brush == nullptr) return;
  const RECT rect{r->left, r->top, r->right, r->bottom};
  FillRect(c->dc, &rect, brush);
  DeleteObject(brush);
}

void gfxSetFeatTable(gfxContext* c, symFeatTable* first, symFeatTable* second, symFeatTable* third) {
  c->featTable[0] = first;
  c->featTable[1] = second;
  c->featTable[2] = third;
}

symFeatTable* gfxGetFeatTable(gfxContext* c, const symPrimitive* p) {
  // The second table wins when both flags are set.
  if (p->flags & symFlagSecondTable) return c->featTable[1];
  if (p->flags & symFlagThirdTable) return c->featTable[2];
  return c->featTable[0];
}

void gfxSetDataCallback(gfxContext* c, int (*callback)(void*, OBJID, void*), void* user) {
  c->dataCallback = callback;
  c->dataCallbackUser = user;
}

void gfxGetRasterProjInfo(gfxContext* c, symData* item, projRasterInfo* info) {
  // Without a callback info is left untouched, and the callback's result is not passed on, so the
  // caller should initialise info beforehand. The item must be a raster, as the cast is unchecked.
  if (c->dataCallback == nullptr) return;
  c->dataCallback(c->dataCallbackUser, static_cast<symDataRaster*>(item)->id, info);
}

void gfxFreeOffscreen(gfxContext* c) {
  gfxBatchBuffer& b = c->batch;
  if (b.memoryDC != nullptr) {
    // The section has to leave the memory DC before either is deleted.
    if (b.displacedBitmap != nullptr) SelectObject(b.memoryDC, b.displacedBitmap);
    DeleteDC(b.memoryDC);
  }
  if (b.section != nullptr) DeleteObject(b.section);
  // Zeroing makes a repeated call harmless and tells gfxBeginOffscreen to build a new buffer. The
  // batchActive flag lies outside this structure and is not changed.
  std::memset(static_cast<void*>(&b), 0, sizeof b);
}

int gfxBeginOffscreen(gfxContext* c, int x, int y, int width, int height, int markActive) {
  if (c == nullptr || c->dc == nullptr) return 0;
  // Inside a batch the call succeeds but ignores its rectangle; drawing goes on in the batch's
  // buffer.
  if (c->batchActive) return 1;
  gfxBatchBuffer& b = c->batch;
  // A buffer is reused if it is large enough both ways: one of 800 x 600 serves 640 x 480, but 640
  // x 700 needs a new one.
  if (b.section != nullptr && (b.sectionInfo.dsBm.bmWidth < width || b.sectionInfo.dsBm.bmHeight < height))
    gfxFreeOffscreen(c);
  if (b.section == nullptr) {
    int depth = 24;
    BITMAP current{};
    HGDIOBJ held = GetCurrentObject(c->dc, OBJ_BITMAP);
    if (held != nullptr && GetObjectA(held, sizeof current, &current) != 0 &&
        (current.bmWidth > 1 || current.bmHeight > 1))
      depth = current.bmBitsPixel >= 24 ? current.bmBitsPixel : 24;
    b.memoryDC = CreateCompatibleDC(c->dc);
    if (b.memoryDC == nullptr) return 0;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(depth);
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    b.section = CreateDIBSection(b.memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (b.section == nullptr) {
      gfxFreeOffscreen(c);
      return 0;
    }
    if (GetObjectA(b.section, sizeof b.sectionInfo, &b.sectionInfo) == 0) {
      gfxFreeOffscreen(c);
      return 0;
    }
    b.displacedBitmap = SelectObject(b.memoryDC, b.section);
  }
  // The present contents are copied in first, because the whole rectangle is copied back at the
  // end and pixels nobody drew must come back unchanged.
  BitBlt(b.memoryDC, 0, 0, width, height, c->dc, x, y, SRCCOPY);
  b.x = x;
  b.y = y;
  b.width = width;
  b.height = height;
  if (markActive) c->batchActive = 1;
  return 1;
}

void gfxEndOffscreen(gfxContext* c) {
  // While a batch is active this does nothing, so an inner begin and end pair neither copies back
  // nor frees the shared buffer.
  if (c == nullptr || c->batchActive || c->dc == nullptr || c->batch.memoryDC == nullptr) return;
  const gfxBatchBuffer& b = c->batch;
  BitBlt(c->dc, b.x, b.y, b.width, b.height, b.memoryDC, 0, 0, SRCCOPY);
  gfxFreeOffscreen(c);
}

int gfxStartBatch(gfxContext* c, int x, int y, int width, int height) {
  return gfxBeginOffscreen(c, x, y, width, height, 1);
}

void gfxEndBatch(gfxContext* c) {
  if (c == nullptr) return;
  // The flag must be cleared first, or gfxEndOffscreen would return without copying anything back.
  c->batchActive = 0;
  gfxEndOffscreen(c);
}

// The context only borrows the section: neither replacing it nor destroying the context deletes
// it.
void gfxSetDIBSection(gfxContext* c, void* section) {
  c->dibSection = static_cast<HBITMAP>(section);
  // Cleared first, so a null section leaves no details of the previous one behind.
  std::memset(static_cast<void*>(&c->dibInfo), 0, sizeof c->dibInfo);
  if (c->dibSection != nullptr) GetObjectA(c->dibSection, sizeof c->dibInfo, &c->dibInfo);
}
