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

}  // namespace qarnhh
