// A 32-bit top-down DIB section selected into its own memory context: what
// a test draws into and then reads pixel by pixel (0x00RRGGBB).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"

namespace testing_canvas {

class Canvas {
 public:
  Canvas(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint32_t*>(p);
    old = SelectObject(dc, bitmap);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The pixel as stored, its fourth byte included.
  std::uint32_t At(int x, int y) const {
    GdiFlush();
    return bits[static_cast<std::size_t>(y) * width + x];
  }

  int width, height;
  HDC dc;
  HBITMAP bitmap;
  std::uint32_t* bits;

 private:
  HGDIOBJ old;
};

}  // namespace testing_canvas
