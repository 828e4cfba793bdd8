/*
 * Draws directly on a window through a device context taken and released within each call, so
 * nothing drawn here is remembered for a later repaint.
 */
#include "helpers/window.h"

namespace qarnhh {

void InvertWindowRect(HWND window, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom) {
  HDC dc = GetDC(window);
  if (!dc) return;
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  PatBlt(dc, left, top, right - left, bottom - top, PATINVERT);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
}

void DrawBitmapResource(HWND window, HINSTANCE instance, std::int32_t id, std::int32_t x,
                        std::int32_t y, std::int32_t size) {
  HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCE(id));
  if (!bitmap) return;
  HDC dc = GetDC(window);
  if (dc) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, x, y, size, size, memory, 0, 0, SRCCOPY);
    // The bitmap must leave the memory context before DeleteObject below, since GDI does not
    // delete a bitmap that is still selected.
    SelectObject(memory, old);
    DeleteDC(memory);
    ReleaseDC(window, dc);
  }
  DeleteObject(bitmap);
}

}  // namespace qarnhh
