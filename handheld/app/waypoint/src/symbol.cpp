// The waypoint symbol drawn straight onto the main window, over the map.
#include "waypoint/symbol.h"

#include "helpers/window.h"
#include "mapview/mapview.h"
#include "qarnhh/resources.h"

namespace {
constexpr std::int32_t kSymbolPixels = 16;
}  // namespace

// The symbol's white is its background: the map shows through it, so the
// pushpin stands on the map rather than on a white square over its names.
void WaypointDrawSymbol(const RECT* rect, std::int32_t bitmap) {
  if (!rect || !MapViewExists()) return;
  HBITMAP image = LoadBitmapW(QarnHHInstance(), MAKEINTRESOURCE(bitmap));
  if (!image) return;
  HWND window = MapViewMainWindow();
  if (HDC dc = GetDC(window)) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, image);
    for (int y = 0; y < kSymbolPixels; ++y)
      for (int x = 0; x < kSymbolPixels; ++x) {
        const COLORREF c = GetPixel(memory, x, y);
        if (c != RGB(255, 255, 255) && c != CLR_INVALID) SetPixel(dc, rect->left + x, rect->top + y, c);
      }
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, dc);
  }
  DeleteObject(image);
}
