// Primitive set-up and release by type, colours, the translucent wrapper and
// the bounding rectangle of a data item.
#include <cstdlib>

#include "internal.h"
#include "ztutil/ztutil.h"

// Sends each primitive by its type to the set-up, release, bounding-box and draw code of its kind,
// and draws translucent ones itself. The real draw function of a translucent primitive waits in
// its private record, where gfxDrawSaved finds it for gfxDrawTranslucent. That one changes the
// primitive's mode in place while it draws and puts it back at the end.
int gfxInitPrimitivePriv(gfxContext* c, symPrimitive* p, symFeatTable* table) {
  switch (p->type) {
    case symTypeSymbol: gfxSymbolInit(c, p, table); return 0;
    case symTypeLine: gfxLineInit(c, p, table); return 0;
    case symTypePolygon: gfxPolygonInit(c, p, table); return 0;
    case symTypeText: return gfxTextInit(c, p, table);
    case symTypeRaster: return gfxRasterInit(c, p);
    case 64:
    case 128:
    case 256: return 0;
    default: gfxDebug("Geez - I don't know how to render this primitive...\n"); return 0;
  }
}

void gfxDestroyPrimitivePriv(symPrimitive* p) {
  switch (p->type) {
    case symTypeLine: gfxLineRelease(p); break;
    case symTypeText: gfxTextRelease(p); break;
    // A symbol's points or elements follow its record in the same block, so one free releases them
    // too.
    case symTypeSymbol:
    case symTypePolygon:
    case symTypeRaster: MemIfFree(&p->priv); break;
    case 64:
    case 128:
    case 256: break;
    default: gfxDebug("gfxDestroyPrimitivePriv: uknown primitive type\n"); break;
  }
  p->priv = nullptr;
}

int gfxInitColorPriv(symColor* colour) {
  // A value already made is kept, so a second call does not pick up changed components.
  if (colour->priv != nullptr) return 0;
  auto* value = static_cast<std::uint32_t*>(std::calloc(1, sizeof(std::uint32_t)));
  if (value == nullptr) return -1;
  *value = 0x02000000u | (std::uint32_t{colour->component[1] & 0xFFu} << 16) |
           (std::uint32_t{colour->component[2] & 0xFFu} << 8) | (colour->component[0] & 0xFFu);
  colour->priv = value;
  return 0;
}

void gfxDestroyColorPriv(symColor* colour) {
  if (colour == nullptr) return;
  MemIfFree(&colour->priv);
}

bool gfxIsTranslucent(const symPrimitive* p) {
  // Both bits of 0xA000 must be set: 0xA080 passes, while the shade mode 0x9000 lacks 0x2000 and
  // fails.
  return (p->mode & 0xA000) == 0xA000 && !(p->flags & symFlagHidden);
}

void gfxDrawNothing(gfxContext*, symData*) {}

void gfxDrawSaved(gfxContext* c, symData* item) {
  symPrimitive* p = item->primitive;
  if (p->priv == nullptr) return;
  symDrawFn saved = nullptr;
  switch (p->type) {
    // savedDraw does not sit at the same offset in every record, so the type has to choose the
    // cast.
    case symTypeSymbol: saved = static_cast<gfxSymbolPriv*>(p->priv)->savedDraw; break;
    case symTypeLine: saved = static_cast<gfxLinePriv*>(p->priv)->savedDraw; break;
    case symTypePolygon: saved = static_cast<gfxPolygonPriv*>(p->priv)->savedDraw; break;
    case symTypeText: saved = static_cast<gfxTextPriv*>(p->priv)->savedDraw; break;
    case symTypeRaster: saved = static_cast<gfxRasterPriv*>(p->priv)->savedDraw; break;
    default: return;
  }
  if (saved != nullptr) saved(c, item);
}

namespace {

// Draws the item with `mode` for the length of the call.
void DrawSavedInMode(gfxContext* c, symData* item, std::uint16_t mode) {
  symPrimitive* p = item->primitive;
  // The new mode is still in the primitive on return; gfxDrawTranslucent writes the kept one back
  // after its last draw.
  p->mode = mode;
  if (c->currentPrimitive == p) gfxSetRop2(c->dc, mode);
  gfxDrawSaved(c, item);
}

}  // namespace

void gfxDrawTranslucent(gfxContext* c, symData* item) {
  if (c == nullptr || item == nullptr) return;
  symPrimitive* p = item->primitive;
  const std::uint16_t kept = p->mode;
  if (!(c->flags & gfxFlagAlphaBlend) || c->alphaBlend == nullptr) {
    DrawSavedInMode(c, item, 1);
    p->mode = kept;
    return;
  }
  if (c->batchActive) return;
  datRect r{};
  gfxSetDataMBR(c, &r, item);
  gfxClipMBR(c, &r);
  HDC mem = CreateCompatibleDC(c->dc);
  if (mem == nullptr) return;
  // With left 10 and right 19 the width is 11, so columns 10 to 20 are saved; a raster blends only
  // the first 9.
  const int width = r.right - r.left + 2, height = r.bottom - r.top + 2;
  // compatible with the drawing DC: the fresh memory DC holds a 1 x 1
  // monochrome bitmap, and the background must keep its colours
  HBITMAP bitmap = CreateCompatibleBitmap(c->dc, width, height);
  if (bitmap == nullptr) {
    DeleteDC(mem);
    return;
  }
  HGDIOBJ displaced = SelectObject(mem, bitmap);
  BitBlt(mem, 0, 0, width, height, c->dc, r.left, r.top, SRCCOPY);
  DrawSavedInMode(c, item, 3);
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(kept & 0xFF), 0};
  const bool raster = p->type == symTypeRaster;
  const int bw = raster ? width - 2 : width, bh = raster ? height - 2 : height;
  // The DC now shows the opaque item and mem the old background, so the item is blended into mem.
  // With opacity 128, a channel of 200 over 100 gives (200 x 128 + 100 x 127) / 255, about 150;
  // pixels the item did not touch are equal on both sides and stay.
  const BOOL blended = c->alphaBlend(mem, 0, 0, bw, bh, c->dc, r.left, r.top, bw, bh, blend);
  BitBlt(c->dc, r.left, r.top, width, height, mem, 0, 0, SRCCOPY);
  // After a failed blend mem still held the plain background, so the copy above wiped the first
  // drawing and the item is drawn again, opaque.
  if (!blended) DrawSavedInMode(c, item, 1);
  p->mode = kept;
  // GDI does not delete a bitmap that is selected into a DC, so the old one goes back first.
  SelectObject(mem, displaced);
  DeleteObject(bitmap);
  DeleteDC(mem);
}

void gfxSetDataMBR(gfxContext* c, datRect* r, symData* item) {
  switch (item->primitive->type) {
    case symTypeSymbol: gfxSymbolSetMBR(c, static_cast<symDataSymbol*>(item), r); break;
    case symTypeLine: gfxLineSetMBR(c, static_cast<symDataLine*>(item), r); break;
    case symTypePolygon: gfxPolySetMBR(static_cast<symDataPolygon*>(item), r); break;
    case symTypeText: {
      auto* text = static_cast<symDataText*>(item);
      gfxTextSetMBR(c, text, r, text->corner);  // four corners
      break;
    }
    case symTypeRaster: gfxRasterSetMBR(c, static_cast<symDataRaster*>(item), r); break;
    default: break;
  }
}
