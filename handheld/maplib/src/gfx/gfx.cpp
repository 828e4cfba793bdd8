// The graphics layer: graphics contexts, the current draw's device context
// and rectangle, ellipse and line helpers in palette colours. The styling
// (src/style/) stands on it; the exported calls that install the styling
// (gfxInit, gfxInitPrimitive, the draw resources) live there.
#include <algorithm>
#include <new>

#include "core/lock.h"
#include "display/display.h"
#include "gfx/gfx.h"

namespace maplib::gfx {

HDC TargetDC(const view::GraphicsContext* gc) { return gc && gc->dc ? gc->dc : display::DrawDC(); }

COLORREF PaletteColor(UInt8 index) {
  UInt8 r = 0, g = 0, b = 0;
  PaletteRGBFromIndex(index, &r, &g, &b);
  return RGB(r, g, b);
}

namespace {

// Selects a pen and a solid brush of one colour for the life of the scope.
class PenAndBrush {
 public:
  PenAndBrush(HDC dc, COLORREF colour) : dc_(dc) {
    pen_ = CreatePen(PS_SOLID, 1, colour);
    brush_ = CreateSolidBrush(colour);
    if (pen_) oldPen_ = SelectObject(dc_, pen_);
    if (brush_) oldBrush_ = SelectObject(dc_, brush_);
  }
  ~PenAndBrush() {
    if (oldPen_) SelectObject(dc_, oldPen_);
    if (oldBrush_) SelectObject(dc_, oldBrush_);
    if (pen_) DeleteObject(pen_);
    if (brush_) DeleteObject(brush_);
  }
  PenAndBrush(const PenAndBrush&) = delete;
  PenAndBrush& operator=(const PenAndBrush&) = delete;
  bool ok() const { return oldPen_ && oldBrush_; }

 private:
  HDC dc_;
  HPEN pen_ = nullptr;
  HBRUSH brush_ = nullptr;
  HGDIOBJ oldPen_ = nullptr;
  HGDIOBJ oldBrush_ = nullptr;
};

}  // namespace

void FillRectOn(HDC dc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour, PenCache* cache) {
  if (!dc) return;
  // The GDI leaves out the right and bottom edges; this rectangle holds them.
  const std::int64_t r64 = std::int64_t{right} + 1, b64 = std::int64_t{bottom} + 1;
  const int r = static_cast<int>(r64 > INT32_MAX ? INT32_MAX : r64);
  const int b = static_cast<int>(b64 > INT32_MAX ? INT32_MAX : b64);
  const COLORREF c = PaletteColor(colour);
  if (GetROP2(dc) == R2_COPYPEN) {
    // Copied, a rectangle outlined by a one-pixel pen and filled by a brush
    // of one colour lights its box (corners in either order) and nothing
    // else: one fill does that, without a pen or the outline's four lines
    // (a tile's background, drawn on every unturned redraw). The brush is
    // only lent to the fill, so a kept one serves.
    const RECT box{std::min(left, r), std::min(top, b), std::max(left, r), std::max(top, b)};
    HBRUSH brush = cache ? cache->FindSolidBrush(c) : nullptr;
    const bool own = brush == nullptr;
    if (own) brush = CreateSolidBrush(c);
    if (!brush) return;
    FillRect(dc, &box, brush);
    if (own) DeleteObject(brush);
    return;
  }
  PenAndBrush pb(dc, c);
  if (!pb.ok()) return;
  Rectangle(dc, left, top, r, b);
}

void FillEllipseOn(HDC dc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour) {
  if (!dc) return;
  PenAndBrush pb(dc, PaletteColor(colour));
  if (pb.ok()) Ellipse(dc, left, top, right, bottom);
}

}  // namespace maplib::gfx

namespace maplib::view {

void GfxDraw(GraphicsContext* gc, FeatureRef feature, const DrawRequest& request) {
  if (gc && gc->draw) gc->draw(gc, feature, request);
}

}  // namespace maplib::view

using namespace maplib;

MAP_API GfxContext* gfxCreateGC() {
  MAP_LOCK();
  return new (std::nothrow) view::GraphicsContext;
}

MAP_API void gfxDestroyGC(GfxContext* gc) {
  MAP_LOCK();
  delete gc;
}

MAP_API HDC gfxSetDC(HDC dc) {
  MAP_LOCK();
  return display::SetDrawDC(dc);
}

MAP_API Int32 gfxGetBitmapSize() {
  MAP_LOCK();
  return 8;
}

MAP_API void FillRectangle(GfxContext* gc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour) {
  MAP_LOCK();
  gfx::FillRectOn(gfx::TargetDC(gc), left, top, right, bottom, colour, gc ? &gc->pens : nullptr);
}

MAP_API void FillEllipse(GfxContext* gc, Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour) {
  MAP_LOCK();
  gfx::FillEllipseOn(gfx::TargetDC(gc), left, top, right, bottom, colour);
}

MAP_API void FillWindowRectangle(Int32 left, Int32 top, Int32 right, Int32 bottom, UInt8 colour) {
  MAP_LOCK();
  gfx::FillRectOn(display::DrawDC(), left, top, right, bottom, colour);
}

MAP_API void DrawLineSegment(HDC dc, Int32 x1, Int32 y1, Int32 x2, Int32 y2, UInt8 colour) {
  MAP_LOCK();
  if (!dc) return;
  HPEN pen = CreatePen(PS_SOLID, 1, gfx::PaletteColor(colour));
  if (!pen) return;
  HGDIOBJ old = SelectObject(dc, pen);
  if (old) {
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
  }
  DeleteObject(pen);
}
