// Small fixtures of the graphics library's tests: contexts over DIB
// sections, feature tables holding bitmap file images, primitives.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "internal.h"
#include "platform/sysinfo.h"

namespace gfxtest {

// A bitmap file image: 14-byte file header, 40-byte info header, colour
// table, rows bottom-up (top-down when `topDown`) padded to 4 bytes. Pixels
// are given top row first: palette indexes for 1/4/8 bits, 0x00RRGGBB
// values for 24/32 bits, 5-5-5 words for 16 bits.
inline std::vector<std::uint8_t> BitmapFile(int width, int height, int bits, const std::vector<std::uint32_t>& pixels,
                                            const std::vector<std::uint32_t>& palette = {}, bool topDown = false) {
  const int stride = gfxDibStride(width, bits);
  const std::uint32_t colours = static_cast<std::uint32_t>(palette.size());
  const std::uint32_t offset = 14 + 40 + colours * 4;
  std::vector<std::uint8_t> f(offset + static_cast<std::size_t>(stride) * height, 0);
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  };
  f[0] = 'B';
  f[1] = 'M';
  put32(2, static_cast<std::uint32_t>(f.size()));
  put32(10, offset);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(width));
  put32(22, static_cast<std::uint32_t>(topDown ? -height : height));
  f[26] = 1;
  f[28] = static_cast<std::uint8_t>(bits);
  put32(46, colours);
  for (std::uint32_t i = 0; i < colours; ++i) put32(54 + 4 * i, palette[i]);
  for (int y = 0; y < height; ++y) {
    const int row = topDown ? y : height - 1 - y;
    std::uint8_t* r = f.data() + offset + static_cast<std::size_t>(row) * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint32_t v = pixels[static_cast<std::size_t>(y) * width + x];
      switch (bits) {
        case 1: r[x / 8] |= static_cast<std::uint8_t>((v & 1) << (7 - x % 8)); break;
        case 4: r[x / 2] |= static_cast<std::uint8_t>((v & 15) << (x % 2 ? 0 : 4)); break;
        case 8: r[x] = static_cast<std::uint8_t>(v); break;
        case 16:
          r[2 * x] = static_cast<std::uint8_t>(v);
          r[2 * x + 1] = static_cast<std::uint8_t>(v >> 8);
          break;
        default:
          r[x * (bits / 8)] = static_cast<std::uint8_t>(v);
          r[x * (bits / 8) + 1] = static_cast<std::uint8_t>(v >> 8);
          r[x * (bits / 8) + 2] = static_cast<std::uint8_t>(v >> 16);
      }
    }
  }
  return f;
}

// A feature table over bitmap file images laid one after another.
struct Table {
  std::vector<std::uint8_t> block;
  std::vector<symBitmap> bitmaps;
  symFeatTable table{};

  int Add(const std::vector<std::uint8_t>& file, std::int32_t transparentPixel = -1, bool pad = true) {
    symBitmap b{};
    b.imageOffset = static_cast<std::uint32_t>(block.size());
    b.transparentPixel = transparentPixel;
    block.insert(block.end(), file.begin(), file.end());
    while (pad && block.size() % 4 != 2) block.push_back(0);  // keep images unaligned, as in a packed table
    bitmaps.push_back(b);
    return static_cast<int>(bitmaps.size()) - 1;
  }
  symFeatTable* Get() {
    table.bitmaps = bitmaps.data();
    table.bitmapCount = static_cast<std::int32_t>(bitmaps.size());
    table.dataBlock = block.data();
    table.dataBlockSize = static_cast<std::uint32_t>(block.size());
    return &table;
  }
  ~Table() {
    for (symBitmap& b : bitmaps) gfxDestroyBitmapPriv(&b);
  }
};

// A memory DC holding a DIB section of the given format, cleared to `fill`.
struct Section {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  std::uint8_t* bits = nullptr;
  int width = 0, height = 0, bpp = 0, stride = 0;
  bool topDown = false;

  Section(int w, int h, int bitsPerPixel, bool topdown = false, COLORREF fill = RGB(255, 255, 255))
      : width(w), height(h), bpp(bitsPerPixel), topDown(topdown) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = w;
    info.h.biHeight = topdown ? -h : h;
    info.h.biPlanes = 1;
    info.h.biBitCount = static_cast<WORD>(bitsPerPixel);
    info.h.biCompression = BI_RGB;
    for (int i = 0; i < 256; ++i)
      info.c[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    if (bitsPerPixel == 1) info.c[1] = RGBQUAD{255, 255, 255, 0};
    if (bitsPerPixel == 4)
      for (int i = 0; i < 16; ++i) info.c[i] = RGBQUAD{static_cast<BYTE>(i * 17), static_cast<BYTE>(i * 17), static_cast<BYTE>(i * 17), 0};
    dc = CreateCompatibleDC(nullptr);
    void* b = nullptr;
    bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &b, nullptr, 0);
    bits = static_cast<std::uint8_t*>(b);
    old = SelectObject(dc, bitmap);
    stride = gfxDibStride(w, bitsPerPixel);
    Fill(fill);
  }
  ~Section() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  void Fill(COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    HGDIOBJ o = SelectObject(dc, b);
    HGDIOBJ p = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, width + 1, height + 1);
    SelectObject(dc, o);
    SelectObject(dc, p);
    DeleteObject(b);
  }
  std::uint8_t* Row(int y) const { return bits + static_cast<std::size_t>(topDown ? y : height - 1 - y) * stride; }
  std::size_t Size() const { return static_cast<std::size_t>(stride) * height; }
};

// Puts the system version, the imaging module and the debugger output back
// after each test.
class GfxTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::TakeDebugOutput(); }
  void TearDown() override {
    platform::RestoreModules();
    platform::RestoreSystemVersion();
  }
};

}  // namespace gfxtest
