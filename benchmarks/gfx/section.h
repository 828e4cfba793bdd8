// The surface every graphics benchmark draws into: a 1024 x 1024 top-down
// 32-bit DIB section selected into a memory context, so ztGfx and its peers
// (pixman, cairo) work on same-size, same-order rows.
#pragma once

#include <cstdint>

#include "internal.h"

namespace bench_gfx {

constexpr int kSide = 1024;

struct Surface {
  HDC dc = nullptr;
  HBITMAP section = nullptr;
  HGDIOBJ old = nullptr;
  std::uint32_t* bits = nullptr;
  Surface() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kSide;
    info.bmiHeader.biHeight = -kSide;  // top-down, like pixman's and cairo's rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    void* b = nullptr;
    section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &b, nullptr, 0);
    bits = static_cast<std::uint32_t*>(b);
    old = SelectObject(dc, section);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteObject(section);
    DeleteDC(dc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

}  // namespace bench_gfx
