// Mask bits of a drawn bitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "export/colour.h"
#include "platform/classlib/gdiobj.h"

namespace {

// A memory context over a 32-bit bitmap of the given size.
struct Canvas {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp;
  HGDIOBJ old;
  Canvas(int w, int h) {
    HDC screen = GetDC(nullptr);
    bmp = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

const RGBQUAD kPal[] = {
    {0, 0, 255, 0},    // red
    {255, 0, 0, 0},    // blue
    {0, 0, 255, 0},    // red again: never reached, the first match wins
};
const BYTE kList[] = {1, 1, 0};

// 10 x 3: row 0 (top) red at x 0 and 9; row 1 red at x 0, blue at x 3,
// green (no entry) at x 5; row 2 (bottom) red at x 1 and 8, a near red
// (differs below the top five bits) at x 2.
void Draw(HDC dc) {
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  SetPixel(dc, 9, 0, RGB(255, 0, 0));
  SetPixel(dc, 0, 1, RGB(255, 0, 0));
  SetPixel(dc, 3, 1, RGB(0, 0, 255));
  SetPixel(dc, 5, 1, RGB(0, 255, 0));
  SetPixel(dc, 1, 2, RGB(255, 0, 0));
  SetPixel(dc, 8, 2, RGB(255, 0, 0));
  SetPixel(dc, 2, 2, RGB(250, 4, 3));
}

TEST(ColorMask, TenByThreeBottomRowFirstWithoutPadding) {
  Canvas c(10, 3);
  Draw(c.dc);
  std::vector<BYTE> bits(5, 0);
  BuildColorMaskBits(c.dc, 10, 3, kPal, kList, 3, bits.data(), bits.size());
  // Bits in walk order: row 2 then row 1 then row 0, 10 each:
  // row 2: 0110000010  row 1: 1001000000  row 0: 1000000001  (+2 spare)
  // 01100000 10100100 00001000 00000100 00000000
  const BYTE expect[] = {0x60, 0xA4, 0x08, 0x04, 0x00};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(bits[i], expect[i]) << i;
  // The second row's first pixel (x 0 of row 1) is bit 5 of byte 1.
  EXPECT_TRUE(bits[1] & 0x20);
}

TEST(ColorMask, OrsIntoTheBufferAndStopsAtItsEnd) {
  Canvas c(10, 3);
  Draw(c.dc);
  // Two bytes of room for 30 pixels: nothing is written past them (the
  // heap checker sees a write into the guard).
  auto buf = std::make_unique<BYTE[]>(2);
  buf[0] = 0x01;
  buf[1] = 0x00;
  BuildColorMaskBits(c.dc, 10, 3, kPal, kList, 3, buf.get(), 2);
  EXPECT_EQ(buf[0], 0x61);  // ORed onto what was there
  EXPECT_EQ(buf[1], 0xA4);
  BuildColorMaskBits(c.dc, 10, 3, kPal, kList, 3, nullptr, 0);  // no buffer: nothing
}

}  // namespace

namespace {

// The nearest-entry walk over the colour cube: every pixel has a value.
TEST(ColorMask, NearestOverTheCube) {
  RGBQUAD cube[217];
  BuildColorCube(cube);
  BYTE list[216];
  // Mask bit 1 for the cube's reds (red component 255), 0 otherwise.
  for (int i = 0; i < 216; ++i) list[i] = cube[i].rgbRed == 255 ? 1 : 0;
  Canvas c(10, 3);
  Draw(c.dc);
  SetPixel(c.dc, 5, 1, RGB(230, 30, 20));  // no exact entry, nearest (255, 51, 0)
  std::vector<BYTE> bits(4, 0);
  BuildColorMaskBitsNearest(c.dc, 10, 3, cube, list, 216, bits.data(), bits.size());
  // Every red, near red and the reddish pixel at (5, 1) give 1; black,
  // blue and green give 0: rows 0110000010 1000010000 1000000001.
  const BYTE expect[] = {0x60, 0xA1, 0x08, 0x04};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bits[i], expect[i]) << i;
}

TEST(CubePalette, TwoHundredFiftySixEntriesFromTheCubeFormula) {
  CPalette pal;
  EXPECT_EQ(CreateCubePalette(&pal), 217);
  ASSERT_EQ(pal.GetEntryCount(), 256);
  PALETTEENTRY e[256];
  ASSERT_EQ(pal.GetPaletteEntries(0, 256, e), 256u);
  RGBQUAD cube[217];
  BuildColorCube(cube);
  for (int i = 0; i < 216; ++i) {
    EXPECT_EQ(e[i].peRed, cube[i].rgbRed) << i;
    EXPECT_EQ(e[i].peGreen, cube[i].rgbGreen) << i;
    EXPECT_EQ(e[i].peBlue, cube[i].rgbBlue) << i;
  }
  // From 216 on the formula runs on, cut to eight bits: red 6 * 51 = 306
  // gives 50 up to entry 251, and 7 * 51 = 357 gives 101 from 252.
  EXPECT_EQ(e[216].peRed, 50);
  EXPECT_EQ(e[216].peGreen, 0);
  EXPECT_EQ(e[251].peRed, 50);
  EXPECT_EQ(e[251].peGreen, 255);
  EXPECT_EQ(e[251].peBlue, 255);
  EXPECT_EQ(e[255].peRed, 101);
  EXPECT_EQ(e[255].peGreen, 0);
  EXPECT_EQ(e[255].peBlue, 153);
  // A second call replaces the palette.
  EXPECT_EQ(CreateCubePalette(&pal), 217);
  EXPECT_EQ(CreateCubePalette(nullptr), 0);
}

}  // namespace
