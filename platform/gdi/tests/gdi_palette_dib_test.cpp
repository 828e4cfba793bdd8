// Logical palettes and reading bitmaps back as DIBs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi.h"

namespace {

// Packs the entries into a byte buffer laid out as a LOGPALETTE. The struct has room for one entry
// already, so the buffer ends up one entry longer than needed. Callers cast data() to a LOGPALETTE
// pointer, so the vector must outlive its use.
std::vector<BYTE> LogPalette(const std::vector<PALETTEENTRY>& entries) {
  std::vector<BYTE> store(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * entries.size());
  auto* lp = reinterpret_cast<LOGPALETTE*>(store.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(entries.size());
  // The copy starts at palPalEntry, inside the struct. Starting at sizeof(LOGPALETTE) would shift
  // each colour by one index.
  std::memcpy(store.data() + offsetof(LOGPALETTE, palPalEntry), entries.data(),
              sizeof(PALETTEENTRY) * entries.size());
  return store;
}

TEST(Palette, NearestEntryCountAndEntries) {
  const std::vector<PALETTEENTRY> e = {
      {0, 0, 0, 0}, {255, 0, 0, 0}, {0, 0, 255, 0}, {255, 0, 0, 0}, {100, 100, 100, 0}, {100, 100, 102, 0}};
  auto store = LogPalette(e);
  HPALETTE pal = CreatePalette(reinterpret_cast<LOGPALETTE*>(store.data()));
  ASSERT_NE(pal, nullptr);
  struct Case {
    COLORREF c;
    UINT index;
  } cases[] = {{RGB(0, 0, 0), 0}, {RGB(250, 3, 3), 1},  // 1 and 3 alike: the first
               {RGB(0, 10, 240), 2}, {RGB(100, 100, 101), 4}, {RGB(100, 100, 102), 5}};
  // RGB(100, 100, 101) is one blue step from both entry 4 and entry 5, so it checks that a tie
  // goes to the lower index.
  for (const Case& c : cases) EXPECT_EQ(GetNearestPaletteIndex(pal, c.c), c.index) << std::hex << c.c;
  WORD n = 0;
  // For a palette GetObject writes a WORD holding the entry count and returns its size, 2 bytes.
  EXPECT_EQ(GetObjectA(pal, sizeof n, &n), 2);
  EXPECT_EQ(n, 6);
  EXPECT_EQ(GetPaletteEntries(pal, 0, 0, nullptr), 6u);
  PALETTEENTRY out[3]{};
  // Three entries are asked for from index 4 of 6, so just 4 and 5 are copied, and out[1] is entry
  // 5.
  EXPECT_EQ(GetPaletteEntries(pal, 4, 3, out), 2u);
  EXPECT_EQ(out[1].peBlue, 102);
  EXPECT_TRUE(DeleteObject(pal));
  EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 0)), CLR_INVALID);

  LOGPALETTE empty{0x300, 0, {}};
  EXPECT_EQ(CreatePalette(&empty), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  // A DC handle cast to HPALETTE must be told apart by its kind, not merely by being a live
  // handle.
  EXPECT_EQ(GetNearestPaletteIndex(reinterpret_cast<HPALETTE>(dc), 0), CLR_INVALID);
  DeleteDC(dc);
}

struct Info {
  // Zero-filled, with space for a full 8-bit colour table. The zero biBitCount makes the first
  // GetDIBits call a query that fills in the header.
  std::vector<BYTE> store = std::vector<BYTE>(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  BITMAPINFO* bi() { return reinterpret_cast<BITMAPINFO*>(store.data()); }
  RGBQUAD Colour(int i) {
    RGBQUAD q;
    // BITMAPINFO declares one colour only, so entry i is read by byte offset: entry 215 lies 860
    // bytes past the header.
    std::memcpy(&q, store.data() + sizeof(BITMAPINFOHEADER) + 4 * i, 4);
    return q;
  }
};

TEST(GetDIBits, DescribesThenCopiesABitmap) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 5, 3);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));      // top left
  SetPixel(dc, 4, 2, RGB(0, 0, 255));      // bottom right
  SetPixel(dc, 2, 1, RGB(255, 255, 255));

  Info info;
  info.bi()->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(dc, bmp, 0, 0, nullptr, info.bi(), DIB_RGB_COLORS), 0);
  // A reference into info.store, so it shows what later GetDIBits calls write, such as biSizeImage
  // below.
  const BITMAPINFOHEADER& h = info.bi()->bmiHeader;
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_TRUE(h.biBitCount == 16 || h.biBitCount == 32);

  // As 24 bits, bottom-up: rows of 16 bytes (15 padded to 4).
  info.bi()->bmiHeader.biBitCount = 24;
  std::vector<BYTE> bits(16 * 3, 0xEE);
  ASSERT_EQ(GetDIBits(dc, bmp, 0, 3, bits.data(), info.bi(), DIB_RGB_COLORS), 3);
  EXPECT_EQ(h.biSizeImage, 48u);
  auto px = [&](int x, int row) { return bits.data() + row * 16 + 3 * x; };  // row 0 = bottom
  EXPECT_EQ(px(4, 0)[0], 255);  // blue at the bottom right: blue byte first
  EXPECT_EQ(px(4, 0)[2], 0);
  EXPECT_EQ(px(0, 2)[2], 255);  // red at the top left
  EXPECT_EQ(px(2, 1)[1], 255);

  // Two scan lines from line 1: the bottom row is left alone.
  std::fill(bits.begin(), bits.end(), 0xEE);
  EXPECT_EQ(GetDIBits(dc, bmp, 1, 5, bits.data(), info.bi(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(bits[0], 0xEE);
  EXPECT_EQ(px(0, 2)[2], 255);

  // As 8 bits: the colour cube, each pixel its nearest entry.
  info.bi()->bmiHeader.biBitCount = 8;
  std::vector<BYTE> idx(8 * 3, 0);
  ASSERT_EQ(GetDIBits(dc, bmp, 0, 3, idx.data(), info.bi(), DIB_RGB_COLORS), 3);
  // The index is 36 r + 6 g + b with levels 0 to 5: red gives 180, white 215. Five one-byte pixels
  // pad to rows of 8, and row 2 is the top.
  EXPECT_EQ(idx[2 * 8 + 0], 5 * 36);  // red: (5, 0, 0)
  EXPECT_EQ(idx[4], 5);               // blue: (0, 0, 5)
  EXPECT_EQ(info.Colour(5 * 36).rgbRed, 255);
  EXPECT_EQ(info.Colour(215).rgbBlue, 255);

  // Another width or size is refused.
  info.bi()->bmiHeader.biWidth = 6;
  EXPECT_EQ(GetDIBits(dc, bmp, 0, 3, idx.data(), info.bi(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(GetDIBits(dc, nullptr, 0, 3, idx.data(), info.bi(), DIB_RGB_COLORS), 0);
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(GetDIBits, IndexedSectionsKeepTheirIndicesAndTable) {
  for (int bpp : {1, 4, 8}) {
    SCOPED_TRACE(bpp);
    Info in;
    in.bi()->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 7, 2, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
    const int n = 1 << bpp;
    for (int i = 0; i < n; ++i) {
      const RGBQUAD q{static_cast<BYTE>(i), 9, static_cast<BYTE>(255 - i), 0};
      std::memcpy(in.store.data() + sizeof(BITMAPINFOHEADER) + 4 * i, &q, 4);
    }
    void* p = nullptr;
    HBITMAP sec = CreateDIBSection(nullptr, in.bi(), DIB_RGB_COLORS, &p, nullptr, 0);
    ASSERT_NE(sec, nullptr);
    // Rows round up to 4 bytes: 7 pixels take 4 bytes at 1 and 4 bits, 8 bytes at 8 bits.
    const int stride = (7 * bpp + 31) / 32 * 4;
    for (int i = 0; i < stride * 2; ++i) static_cast<BYTE*>(p)[i] = static_cast<BYTE>(i * 37 + 1);
    HDC dc = CreateCompatibleDC(nullptr);
    Info out;
    out.bi()->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    ASSERT_NE(GetDIBits(dc, sec, 0, 0, nullptr, out.bi(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(out.bi()->bmiHeader.biBitCount, bpp);
    std::vector<BYTE> bits(static_cast<std::size_t>(stride) * 2, 0);
    // The query left the section's own depth in out, so the indices come back without colour
    // conversion.
    ASSERT_EQ(GetDIBits(dc, sec, 0, 2, bits.data(), out.bi(), DIB_RGB_COLORS), 2);
    const int usedBits = 7 * bpp;
    for (int row = 0; row < 2; ++row) {
      for (int b = 0; b < usedBits; ++b) {
        // The leftmost pixel sits in the highest bit: bit 9 of a row is mask 0x40 of byte 1.
        // Stopping at usedBits keeps the row padding out of the comparison.
        const int byte = row * stride + b / 8, mask = 0x80 >> (b % 8);
        ASSERT_EQ(bits[byte] & mask, static_cast<BYTE*>(p)[byte] & mask) << row << "," << b;
      }
    }
    for (int i = 0; i < n; ++i) EXPECT_EQ(out.Colour(i).rgbRed, 255 - i);
    DeleteDC(dc);
    DeleteObject(sec);
  }
}

}  // namespace
