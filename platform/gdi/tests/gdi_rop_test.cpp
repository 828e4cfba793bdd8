// Raster operations against truth tables computed bit by bit here: every
// ROP2 code on pen and brush output, every ROP3 code through BitBlt,
// StretchBlt, PatBlt and StretchDIBits, on 1-bit and 16/24/32-bit surfaces,
// and the conversions between monochrome and colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/gdi.h"

namespace {

// The result of a ROP2 code for pen p over destination d, bit by bit.
std::uint32_t Rop2Oracle(int code, std::uint32_t p, std::uint32_t d, int bits) {
  std::uint32_t out = 0;
  for (int i = 0; i < bits; ++i) {
    const int pb = (p >> i) & 1, db = (d >> i) & 1;
    // ROP2 codes run from 1 to 16, and code - 1 is a four-bit truth table indexed by pen * 2 +
    // destination. R2_COPYPEN is 13, so 12 = 1100b: bits 2 and 3 are set, the two cases where the
    // pen bit is 1.
    out |= static_cast<std::uint32_t>(((code - 1) >> (pb * 2 + db)) & 1) << i;
  }
  return out;
}

// The result of a ROP3 truth byte, bit by bit.
std::uint32_t Rop3Oracle(int code, std::uint32_t p, std::uint32_t s, std::uint32_t d, int bits) {
  std::uint32_t out = 0;
  for (int i = 0; i < bits; ++i) {
    // The code byte is a table of eight results with the pattern as the high index bit, then
    // source, then destination. For 0xCC, the byte of SRCCOPY, bits 2, 3, 6 and 7 are set, exactly
    // the indices where the source bit is 1.
    const int idx = static_cast<int>(((p >> i) & 1) * 4 + ((s >> i) & 1) * 2 + ((d >> i) & 1));
    out |= static_cast<std::uint32_t>((code >> idx) & 1) << i;
  }
  return out;
}

// The truth byte belongs in bits 16 to 23. The low word stays zero, unlike in named constants such
// as SRCCOPY, so these tests need the blits to go by the byte alone.
DWORD Rop3Code(int truth) { return static_cast<DWORD>(truth) << 16; }

// A DIB section of 16, 24 or 32 bits in a memory DC, read back as native
// values (5-5-5 words, 0xRRGGBB).
struct Dib {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  // Points into the section's memory, which belongs to bmp and goes away with it.
  std::uint8_t* bits = nullptr;
  int w, h, bpp, stride;
  Dib(int width, int height, int bitsPerPixel) : w(width), h(height), bpp(bitsPerPixel) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    // A negative height makes the section top-down, so row y starts at y * stride and Get and Set
    // need no flip.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    dc = CreateCompatibleDC(nullptr);
    void* b = nullptr;
    bmp = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &b, nullptr, 0);
    bits = static_cast<std::uint8_t*>(b);
    old = SelectObject(dc, bmp);
    // Rows are padded to 4 bytes: 6 pixels of 24 bits are 144 bits, which round up to 160, or 20
    // bytes.
    stride = (w * bpp + 31) / 32 * 4;
  }
  ~Dib() {
    // The bitmap has to leave the DC before it can be deleted, so the DC's first bitmap goes back
    // in before either handle is freed.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  // How many bits of a native value carry colour. The top bit of a 5-5-5 word and the fourth byte
  // of a 32-bit pixel are left out, so the oracles compute nothing for them.
  int Bits() const { return bpp == 16 ? 15 : 24; }
  std::uint32_t Get(int x, int y) const {
    const std::uint8_t* p = bits + y * stride + x * (bpp / 8);
    // Pixels are little-endian. The mask drops bit 15, which a raster operation may set but which
    // is no part of the colour.
    if (bpp == 16) return static_cast<std::uint32_t>(p[0] | (p[1] << 8)) & 0x7FFF;
    return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
  }
  void Set(int x, int y, std::uint32_t v) {
    std::uint8_t* p = bits + y * stride + x * (bpp / 8);
    if (bpp == 16) {
      p[0] = static_cast<std::uint8_t>(v);
      p[1] = static_cast<std::uint8_t>(v >> 8);
      return;
    }
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    // At 32 bits the fourth byte is left as it was, and Get does not read it either.
    p[2] = static_cast<std::uint8_t>(v >> 16);
  }
  // The colour whose native value is v.
  COLORREF Colour(std::uint32_t v) const {
    if (bpp == 16) {
      // Widens 5 bits to 8 by repeating the top bits below: 31 gives 255 and 16 gives 132.
      // Shifting right by 3 returns the original value, so a colour made here can map back to
      // exactly v.
      auto wide = [](std::uint32_t c) { return static_cast<BYTE>((c << 3) | (c >> 2)); };
      return RGB(wide((v >> 10) & 31), wide((v >> 5) & 31), wide(v & 31));
    }
    return RGB(static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v));
  }
};

// A monochrome bitmap in a memory DC; pixels 0 black, 1 white.
struct Mono {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  Mono(int w, int h) {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(w, h, 1, 1, nullptr);
    old = SelectObject(dc, bmp);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkColor(dc, RGB(255, 255, 255));
  }
  ~Mono() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  void Set(int x, int y, int v) { SetPixel(dc, x, y, v ? RGB(255, 255, 255) : RGB(0, 0, 0)); }
  // Anything but pure white reads as 0.
  int Get(int x, int y) const { return GetPixel(dc, x, y) == RGB(255, 255, 255) ? 1 : 0; }
};

// Values with every pair (and triple) of bits: the truth columns.
constexpr std::uint32_t kP = 0xF0F0F0, kS = 0xCCCCCC, kD = 0xAAAAAA;

TEST(GdiRop2, EveryCodeOnPenAndBrushOutputOfColourSections) {
  for (int bpp : {16, 24, 32}) {
    for (int code = R2_BLACK; code <= R2_WHITE; ++code) {
      for (bool brush : {false, true}) {
        Dib s(6, 2, bpp);
        const std::uint32_t mask = bpp == 16 ? 0x7FFF : 0xFFFFFF;
        // At 16 bits the pen and destination values are chosen to fit in 15 bits while still
        // showing the four pen and destination bit pairs, so one pixel tests a code's whole table.
        const std::uint32_t p = (bpp == 16 ? 0x7878 : kP) & mask, d = (bpp == 16 ? 0x5555 : kD) & mask;
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 6; ++x) s.Set(x, y, d);
        SetROP2(s.dc, code);
        if (brush) {
          HBRUSH b = CreateSolidBrush(s.Colour(p));
          HGDIOBJ ob = SelectObject(s.dc, b);
          HGDIOBJ op = SelectObject(s.dc, GetStockObject(NULL_PEN));
          // With a null pen the rectangle fills x 1 to 4 of row 0. The line in the other branch
          // covers the same pixels, because LineTo leaves out its end point, so both share the
          // checks below.
          Rectangle(s.dc, 1, 0, 5, 1);
          SelectObject(s.dc, ob);
          SelectObject(s.dc, op);
          DeleteObject(b);
        } else {
          HPEN pen = CreatePen(PS_SOLID, 1, s.Colour(p));
          HGDIOBJ op = SelectObject(s.dc, pen);
          MoveToEx(s.dc, 1, 0, nullptr);
          LineTo(s.dc, 5, 0);
          SelectObject(s.dc, op);
          DeleteObject(pen);
        }
        const std::uint32_t want = Rop2Oracle(code, p, d, s.Bits());
        for (int x = 1; x < 5; ++x) ASSERT_EQ(s.Get(x, 0), want) << bpp << " code " << code << " brush " << brush;
        // The pixels on either side and the one below must keep d, which catches output that runs
        // outside the shape.
        EXPECT_EQ(s.Get(0, 0), d);
        EXPECT_EQ(s.Get(5, 0), d);
        EXPECT_EQ(s.Get(2, 1), d);
      }
    }
  }
}

TEST(GdiRop2, EveryCodeOnMonochromeAndNotOnPixelsTextFillRectOrBlits) {
  for (int code = R2_BLACK; code <= R2_WHITE; ++code) {
    for (int p : {0, 1}) {
      Mono m(4, 1);
      m.Set(0, 0, 0);
      m.Set(1, 0, 1);
      m.Set(2, 0, 0);
      m.Set(3, 0, 1);
      SetROP2(m.dc, code);
      HPEN pen = CreatePen(PS_SOLID, 1, p ? RGB(255, 255, 255) : RGB(0, 0, 0));
      HGDIOBJ op = SelectObject(m.dc, pen);
      MoveToEx(m.dc, 0, 0, nullptr);
      // The line covers pixels 0 and 1, which hold 0 and 1. Together with the two pen values that
      // gives the four rows of each code's table, while pixel 2, the excluded end point, must stay
      // 0.
      LineTo(m.dc, 2, 0);
      SelectObject(m.dc, op);
      DeleteObject(pen);
      EXPECT_EQ(m.Get(0, 0), static_cast<int>(Rop2Oracle(code, p, 0, 1))) << code;
      EXPECT_EQ(m.Get(1, 0), static_cast<int>(Rop2Oracle(code, p, 1, 1))) << code;
      EXPECT_EQ(m.Get(2, 0), 0);
    }
  }
  Dib s(3, 1, 24);
  // R2_NOT ignores the pen and inverts the destination, so SetPixel or FillRect obeying it would
  // not leave the requested colours behind.
  SetROP2(s.dc, R2_NOT);
  SetPixel(s.dc, 0, 0, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(s.dc, 0, 0), RGB(1, 2, 3));
  HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
  const RECT r{1, 0, 2, 1};
  FillRect(s.dc, &r, b);
  DeleteObject(b);
  EXPECT_EQ(GetPixel(s.dc, 1, 0), RGB(9, 9, 9));
  EXPECT_EQ(GetROP2(s.dc), R2_NOT);
}

// Source, destination and brush set to the truth columns: the result is
// the code's own byte in every byte.
TEST(GdiRop3, EveryCodeThroughEveryBlitOnColourSections) {
  for (int bpp : {24, 32}) {
    Dib src(4, 2, bpp);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) src.Set(x, y, kS);
    std::vector<std::uint8_t> dibBits(static_cast<std::size_t>(src.stride) * 2);
    // The copied rows are described below as a bottom-up DIB although src is top-down. That makes
    // no difference here, since every pixel is kS.
    std::memcpy(dibBits.data(), src.bits, dibBits.size());
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 4;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp);
    HBRUSH brush = CreateSolidBrush(RGB(0xF0, 0xF0, 0xF0));
    for (int code = 0; code < 256; ++code) {
      // Bit i of kP, kS and kD, within each byte, spells the table index i, so the result byte is
      // the code: 0x5A must give 0x5A5A5A.
      const std::uint32_t want = static_cast<std::uint32_t>(code) * 0x010101u;
      // Tells whether the code depends on the source. Shifting by 2 lines up each result for
      // source 1 with its partner for source 0, and 0x33 keeps those four pairs. 0xF0 (PATCOPY)
      // gives 0, so no source is needed; 0xCC gives 0x33, so one is.
      const bool usesSource = ((code >> 2) ^ code) & 0x33;
      for (int way = 0; way < 5; ++way) {
        // Each way needs a fresh destination, as the one before has overwritten its kD pixels.
        Dib d(4, 2, bpp);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 4; ++x) d.Set(x, y, kD);
        HGDIOBJ ob = SelectObject(d.dc, brush);
        BOOL ok = TRUE;
        switch (way) {
          case 0: ok = BitBlt(d.dc, 0, 0, 4, 2, src.dc, 0, 0, Rop3Code(code)); break;
          case 1: ok = StretchBlt(d.dc, 0, 0, 4, 2, src.dc, 0, 0, 4, 2, Rop3Code(code)); break;
          // Doubles a 2 x 1 source to take the scaling path. The source is one flat colour, so the
          // expected value does not depend on how pixels are picked.
          case 2: ok = StretchBlt(d.dc, 0, 0, 4, 2, src.dc, 0, 0, 2, 1, Rop3Code(code)); break;
          case 3: ok = StretchDIBits(d.dc, 0, 0, 4, 2, 0, 0, 4, 2, dibBits.data(), &info, DIB_RGB_COLORS, Rop3Code(code)) != 0; break;
          case 4: ok = PatBlt(d.dc, 0, 0, 4, 2, Rop3Code(code)); break;
        }
        SelectObject(d.dc, ob);
        // PatBlt has no source, so it must refuse codes that need one; there is then no result to
        // compare.
        if (way == 4 && usesSource) {
          EXPECT_FALSE(ok) << code;
          continue;
        }
        ASSERT_TRUE(ok) << code << " way " << way;
        // For the codes PatBlt accepts, the source bit has no effect, so passing 0 for it is
        // enough.
        const std::uint32_t expect = way == 4 ? Rop3Oracle(code, kP, 0, kD, 24) : want;
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 4; ++x) ASSERT_EQ(d.Get(x, y), expect) << bpp << " code " << code << " way " << way;
      }
    }
    DeleteObject(brush);
  }
}

TEST(GdiRop3, EveryCodeOn16BitSections) {
  Dib src(2, 1, 16);
  src.Set(0, 0, 0x3333);
  // The second pixel holds the 15-bit complements of the first one's source and destination, so
  // the two pixels are expected to differ for many codes and a mix-up between them shows.
  src.Set(1, 0, 0x4CCC);
  // Colour widens 0x0F0F to an 8-bit RGB, and the brush has to narrow back to the same 5-5-5 word
  // for the oracle to agree.
  HBRUSH brush = CreateSolidBrush(src.Colour(0x0F0F));
  for (int code = 0; code < 256; ++code) {
    Dib d(2, 1, 16);
    d.Set(0, 0, 0x5555);
    d.Set(1, 0, 0x2AAA);
    HGDIOBJ ob = SelectObject(d.dc, brush);
    ASSERT_TRUE(BitBlt(d.dc, 0, 0, 2, 1, src.dc, 0, 0, Rop3Code(code)));
    SelectObject(d.dc, ob);
    EXPECT_EQ(d.Get(0, 0), Rop3Oracle(code, 0x0F0F, 0x3333, 0x5555, 15)) << code;
    EXPECT_EQ(d.Get(1, 0), Rop3Oracle(code, 0x0F0F, 0x4CCC, 0x2AAA, 15)) << code;
  }
  DeleteObject(brush);
}

// Monochrome: pixel k of 8 has P, S, D = bit 7 - k of 0xF0, 0xCC, 0xAA, so
// its result is bit 7 - k of the code.
TEST(GdiRop3, EveryCodeOnMonochromeBitmaps) {
  // CreateBitmap takes rows padded to 16 bits, hence a second byte for 8 pixels.
  const BYTE pattern[2] = {0xF0, 0};
  HBITMAP pb = CreateBitmap(8, 1, 1, 1, pattern);
  HBRUSH brush = CreatePatternBrush(pb);
  Mono src(8, 1);
  for (int k = 0; k < 8; ++k) src.Set(k, 0, (0xCC >> (7 - k)) & 1);
  for (int code = 0; code < 256; ++code) {
    for (int way = 0; way < 4; ++way) {
      Mono d(8, 1);
      for (int k = 0; k < 8; ++k) d.Set(k, 0, (0xAA >> (7 - k)) & 1);
      HGDIOBJ ob = SelectObject(d.dc, brush);
      if (way == 0) {
        ASSERT_TRUE(BitBlt(d.dc, 0, 0, 8, 1, src.dc, 0, 0, Rop3Code(code)));
      }
      if (way == 1) {
        ASSERT_TRUE(StretchBlt(d.dc, 0, 0, 8, 1, src.dc, 0, 0, 8, 1, Rop3Code(code)));
      }
      if (way == 2) {
        // a 1-bit DIB keeps its bits in a monochrome bitmap
        struct {
          BITMAPINFOHEADER h;
          RGBQUAD c[2];
        } info{};
        info.h.biSize = sizeof(BITMAPINFOHEADER);
        info.h.biWidth = 8;
        info.h.biHeight = 1;
        info.h.biPlanes = 1;
        info.h.biBitCount = 1;
        info.c[1] = RGBQUAD{255, 255, 255, 0};
        // A DIB row is padded to 32 bits, so 8 one-bit pixels take 4 bytes. The colour table maps
        // 0 to black and 1 to white, matching the source bitmap used by the other ways.
        const std::uint8_t bits[4] = {0xCC, 0, 0, 0};
        ASSERT_NE(StretchDIBits(d.dc, 0, 0, 8, 1, 0, 0, 8, 1, bits, reinterpret_cast<BITMAPINFO*>(&info),
                                DIB_RGB_COLORS, Rop3Code(code)),
                  0);
      }
      if (way == 3) {
        const bool usesSource = ((code >> 2) ^ code) & 0x33;
        const BOOL ok = PatBlt(d.dc, 0, 0, 8, 1, Rop3Code(code));
        // The brush is taken out here because the continue below skips the common restore, and d's
        // DC is about to be destroyed.
        SelectObject(d.dc, ob);
        EXPECT_EQ(ok, usesSource ? FALSE : TRUE) << code;
        if (usesSource) continue;
      }
      SelectObject(d.dc, ob);
      // Pixel 0 has pattern, source and destination all 1, index 7, so it shows bit 7 of the code;
      // pixel 7 has all three 0 and shows bit 0.
      for (int k = 0; k < 8; ++k) ASSERT_EQ(d.Get(k, 0), (code >> (7 - k)) & 1) << code << " way " << way << " pixel " << k;
    }
  }
  DeleteObject(brush);
  DeleteObject(pb);
}

TEST(GdiRop3, MonochromeToColourAndBack) {
  // 1 bit to colour: 0 takes the destination's text colour, 1 its background.
  Mono m(2, 1);
  m.Set(0, 0, 0);
  m.Set(1, 0, 1);
  Dib c(2, 1, 24);
  SetTextColor(c.dc, RGB(10, 20, 30));
  SetBkColor(c.dc, RGB(40, 50, 60));
  ASSERT_TRUE(BitBlt(c.dc, 0, 0, 2, 1, m.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(40, 50, 60));
  // ... and bitwise: a mask of ones (white background) ANDs as all ones
  SetTextColor(c.dc, RGB(0, 0, 0));
  SetBkColor(c.dc, RGB(255, 255, 255));
  SetPixel(c.dc, 0, 0, RGB(7, 8, 9));
  SetPixel(c.dc, 1, 0, RGB(7, 8, 9));
  // The usual masking step: 0 bits become black and clear the pixel, 1 bits become white and keep
  // it. So pixel 0 turns black and pixel 1 keeps RGB(7, 8, 9).
  ASSERT_TRUE(BitBlt(c.dc, 0, 0, 2, 1, m.dc, 0, 0, SRCAND));
  EXPECT_EQ(GetPixel(c.dc, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 1, 0), RGB(7, 8, 9));
  // Colour to 1 bit: the source's background colour becomes 1, any other 0
  // (a 0x02 palette-relative background counts as its RGB).
  Dib src(3, 1, 32);
  SetPixel(src.dc, 0, 0, RGB(200, 0, 200));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 0));
  SetPixel(src.dc, 2, 0, RGB(255, 255, 255));
  // COLORREF stores red in the low byte, so the lower three bytes are RGB(200, 0, 200), the colour
  // of source pixel 0.
  SetBkColor(src.dc, 0x02C800C8);
  Mono to(3, 1);
  ASSERT_TRUE(BitBlt(to.dc, 0, 0, 3, 1, src.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(to.Get(0, 0), 1);
  EXPECT_EQ(to.Get(1, 0), 0);
  // White becomes 0 too: the conversion tests for equality with the background colour, not for
  // brightness.
  EXPECT_EQ(to.Get(2, 0), 0);
  // A 1-bit DIB section as a source uses its colour table.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD c[2];
  } info{};
  info.h.biSize = sizeof(BITMAPINFOHEADER);
  info.h.biWidth = 2;
  info.h.biHeight = 1;
  info.h.biPlanes = 1;
  info.h.biBitCount = 1;
  // RGBQUAD runs blue, green, red, so index 0 is red and index 1 is blue. The blit below must use
  // these instead of dst's text and background colours.
  info.c[0] = RGBQUAD{0, 0, 255, 0};
  info.c[1] = RGBQUAD{255, 0, 0, 0};
  HDC one = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP sec = CreateDIBSection(one, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(sec, nullptr);
  static_cast<std::uint8_t*>(bits)[0] = 0x40;  // pixel 1 is index 1
  HGDIOBJ old = SelectObject(one, sec);
  Dib dst(2, 1, 24);
  ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 2, 1, one, 0, 0, SRCCOPY));
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 255));
  SelectObject(one, old);
  DeleteObject(sec);
  DeleteDC(one);
}

TEST(GdiStretch, SixteenBitsToTwentyFourAndBackIsLossless) {
  for (int bpp : {16}) {
    Dib a(32, 32, bpp);
    std::uint32_t v = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) a.Set(x, y, (v++ * 37) & 0x7FFF);
    Dib wide(32, 32, 24), back(32, 32, bpp);
    ASSERT_TRUE(BitBlt(wide.dc, 0, 0, 32, 32, a.dc, 0, 0, SRCCOPY));
    ASSERT_TRUE(BitBlt(back.dc, 0, 0, 32, 32, wide.dc, 0, 0, SRCCOPY));
    // Whole rows can be compared as memory: 32 pixels of 2 bytes need no padding, and bit 15 is
    // clear in a.
    EXPECT_EQ(std::memcmp(a.bits, back.bits, static_cast<std::size_t>(a.stride) * 32), 0);
  }
  // 5-6-5 screen bitmaps too
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP b565 = CreateCompatibleBitmap(screen, 64, 1);
  HGDIOBJ old = SelectObject(mem, b565);
  for (int x = 0; x < 64; ++x) SetPixel(mem, x, 0, RGB(x * 4, 255 - x * 4, x * 3));
  std::vector<COLORREF> before;
  // The screen format may round the colours just set, so the reference is what the bitmap really
  // stored.
  for (int x = 0; x < 64; ++x) before.push_back(GetPixel(mem, x, 0));
  Dib wide(64, 1, 24);
  BitBlt(wide.dc, 0, 0, 64, 1, mem, 0, 0, SRCCOPY);
  HBRUSH black = CreateSolidBrush(0);
  const RECT all{0, 0, 64, 1};
  // Blacked out so that the copy back must restore the pixels; otherwise a blit that did nothing
  // would pass.
  FillRect(mem, &all, black);
  DeleteObject(black);
  BitBlt(mem, 0, 0, 64, 1, wide.dc, 0, 0, SRCCOPY);
  for (int x = 0; x < 64; ++x) EXPECT_EQ(GetPixel(mem, x, 0), before[static_cast<std::size_t>(x)]) << x;
  SelectObject(mem, old);
  DeleteObject(b565);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST(GdiStretch, SourceRectangleOfBottomUpAndTopDownDibs) {
  // 1 x 4 column: rows from the top 10, 20, 30, 40 (grey levels)
  for (bool topDown : {false, true}) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = topDown ? -4 : 4;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::uint32_t bits[4];
    for (int row = 0; row < 4; ++row) {
      // Stored row 0 of the bottom-up DIB is the image's last row, so it gets 40; in the top-down
      // DIB it gets 10.
      const int fromTop = topDown ? row : 3 - row;
      bits[row] = static_cast<std::uint32_t>((fromTop + 1) * 10) * 0x010101u;
    }
    // srcY 0, one row: the bottom row of a bottom-up DIB, the top row of a top-down one
    Dib one(1, 1, 24);
    ASSERT_EQ(StretchDIBits(one.dc, 0, 0, 1, 1, 0, 0, 1, 1, bits, &info, DIB_RGB_COLORS, SRCCOPY), 1);
    EXPECT_EQ(GetPixel(one.dc, 0, 0), topDown ? RGB(10, 10, 10) : RGB(40, 40, 40));
    // srcY 0, three rows: drawn top row first
    Dib three(1, 3, 24);
    // For the bottom-up DIB these are the lowest three rows, 20, 30 and 40, still drawn upright.
    // For the top-down DIB they are 10, 20 and 30.
    ASSERT_EQ(StretchDIBits(three.dc, 0, 0, 1, 3, 0, 0, 1, 3, bits, &info, DIB_RGB_COLORS, SRCCOPY), 3);
    EXPECT_EQ(GetPixel(three.dc, 0, 0), topDown ? RGB(10, 10, 10) : RGB(20, 20, 20));
    EXPECT_EQ(GetPixel(three.dc, 0, 2), topDown ? RGB(30, 30, 30) : RGB(40, 40, 40));
  }
}

TEST(GdiStretch, UnalignedThirtyTwoBitDibs) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 2;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  std::uint8_t store[12] = {0, 1, 2, 3, 0, 4, 5, 6, 0, 0, 0, 0};
  Dib d(2, 1, 24);
  // The pixels start one byte into the array, so the blit cannot count on 4-byte alignment. The
  // first one is bytes 1, 2, 3, 0, that is blue 1, green 2, red 3.
  ASSERT_EQ(StretchDIBits(d.dc, 0, 0, 2, 1, 0, 0, 2, 1, store + 1, &info, DIB_RGB_COLORS, SRCCOPY), 1);
  EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(3, 2, 1));
  EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(6, 5, 4));
}

TEST(GdiStretch, ColorOnColorPicksAndHalftoneAverages) {
  Dib src(2, 1, 24);
  SetPixel(src.dc, 0, 0, RGB(0, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(200, 100, 50));
  Dib pick(3, 1, 24), avg(3, 1, 24), shrink(1, 1, 24);
  SetStretchBltMode(pick.dc, COLORONCOLOR);
  ASSERT_TRUE(StretchBlt(pick.dc, 0, 0, 3, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(pick.dc, 0, 0), RGB(0, 0, 0));  // centres at 1/3, 1, 5/3 of the source
  EXPECT_EQ(GetPixel(pick.dc, 1, 0), RGB(200, 100, 50));
  EXPECT_EQ(GetPixel(pick.dc, 2, 0), RGB(200, 100, 50));
  // The setter returns the mode it replaces, so this also checks that a new DC starts with
  // BLACKONWHITE.
  EXPECT_EQ(SetStretchBltMode(avg.dc, HALFTONE), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(avg.dc, 0, 0, 3, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(avg.dc, 0, 0), RGB(0, 0, 0));
  // Destination pixel 1 covers the source from 2/3 to 4/3, equal parts of both pixels. Pixels 0
  // and 2 each lie within one source pixel and keep its colour.
  EXPECT_EQ(GetPixel(avg.dc, 1, 0), RGB(100, 50, 25));  // half of each
  EXPECT_EQ(GetPixel(avg.dc, 2, 0), RGB(200, 100, 50));
  SetStretchBltMode(shrink.dc, HALFTONE);
  ASSERT_TRUE(StretchBlt(shrink.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY));
  EXPECT_EQ(GetPixel(shrink.dc, 0, 0), RGB(100, 50, 25));
}

TEST(GdiBrush, PatternBrushTilesFromTheBrushOrigin) {
  Dib pat(2, 1, 24);
  SetPixel(pat.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(pat.dc, 1, 0, RGB(0, 0, 255));
  HBRUSH brush = CreatePatternBrush(pat.bmp);
  Dib d(5, 1, 32);
  HGDIOBJ ob = SelectObject(d.dc, brush);
  ASSERT_TRUE(PatBlt(d.dc, 0, 0, 5, 1, PATCOPY));
  EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(d.dc, 3, 0), RGB(0, 0, 255));
  SetBrushOrgEx(d.dc, 1, 0, nullptr);
  ASSERT_TRUE(PatBlt(d.dc, 0, 0, 5, 1, PATCOPY));
  // With the origin at x = 1 the tile starts there, so pixel 0 falls on the tile's second column,
  // blue. The selected brush follows the new origin without being selected again.
  EXPECT_EQ(GetPixel(d.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB(255, 0, 0));
  SelectObject(d.dc, ob);
  DeleteObject(brush);
}

TEST(GdiDib, SectionsOfEveryDepthShareTheirBitsWithDrawing) {
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    struct {
      BITMAPINFOHEADER h;
      RGBQUAD c[256];
    } info{};
    info.h.biSize = sizeof(BITMAPINFOHEADER);
    info.h.biWidth = 5;
    info.h.biHeight = 3;
    info.h.biPlanes = 1;
    info.h.biBitCount = static_cast<WORD>(bpp);
    for (int i = 0; i < 256; ++i) info.c[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    // A 1-bit section uses entries 0 and 1 only, so entry 1 is made white to give it black and
    // white. The deeper indexed sections keep the grey ramp elsewhere.
    info.c[1] = RGBQUAD{255, 255, 255, 0};
    HDC dc = CreateCompatibleDC(nullptr);
    void* bits = nullptr;
    HBITMAP sec = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(sec, nullptr) << bpp;
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectA(sec, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmBits, bits);
    const int stride = (5 * bpp + 31) / 32 * 4;
    EXPECT_EQ(ds.dsBm.bmWidthBytes, stride);
    EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(stride * 3));
    HGDIOBJ old = SelectObject(dc, sec);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BITMAP), sec);
    // GDI writes the bottom row of a bottom-up section: its bits come first
    SetPixel(dc, 0, 2, RGB(255, 255, 255));
    // White is stored as a nonzero value at every depth here: at 4 bits it goes to entry 1, the
    // one white entry among the first 16.
    EXPECT_NE(static_cast<std::uint8_t*>(bits)[0], 0) << bpp;
    // a direct write shows through GDI at once
    std::memset(static_cast<std::uint8_t*>(bits) + 2 * stride, 0xFF, static_cast<std::size_t>(stride));
    GdiFlush();
    EXPECT_EQ(GetPixel(dc, 4, 0), bpp == 4 ? RGB(15, 15, 15) : RGB(255, 255, 255)) << bpp;  // index 15 of a grey ramp
    // The middle row was written by neither route and must still be zero, which catches a wrong
    // stride or row order.
    EXPECT_EQ(GetPixel(dc, 4, 1), RGB(0, 0, 0)) << bpp;
    SelectObject(dc, old);
    DeleteObject(sec);
    DeleteDC(dc);
  }
  BITMAPINFO bad{};
  bad.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bad.bmiHeader.biWidth = 4;
  bad.bmiHeader.biHeight = 4;
  bad.bmiHeader.biPlanes = 1;
  bad.bmiHeader.biBitCount = 7;
  void* bits = nullptr;
  EXPECT_EQ(CreateDIBSection(nullptr, &bad, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
  // A refused depth must also leave no pointer behind in bits.
  EXPECT_EQ(bits, nullptr);
}

TEST(GdiDib, CompatibleBitmapsFollowTheHeldBitmap) {
  HDC mem = CreateCompatibleDC(nullptr);
  BITMAP bm{};
  HBITMAP own = static_cast<HBITMAP>(GetCurrentObject(mem, OBJ_BITMAP));
  ASSERT_EQ(GetObjectA(own, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  // mem still holds its initial 1 x 1 monochrome bitmap, so the compatible bitmap has one bit per
  // pixel. Once a screen bitmap is selected below, the same call gives the screen's depth.
  HBITMAP mono = CreateCompatibleBitmap(mem, 4, 4);
  GetObjectA(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HDC screen = GetDC(nullptr);
  HBITMAP colour = CreateCompatibleBitmap(screen, 4, 4);
  GetObjectA(colour, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL));
  HGDIOBJ old = SelectObject(mem, colour);
  HBITMAP like = CreateCompatibleBitmap(mem, 2, 2);
  GetObjectA(like, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, GetDeviceCaps(screen, BITSPIXEL));
  EXPECT_EQ(GetDeviceCaps(screen, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_GT(GetDeviceCaps(screen, HORZSIZE), 0);
  HDC printer = platform::gdi::CreateTestPrinterDC(850, 1100, 100);
  EXPECT_EQ(GetDeviceCaps(printer, TECHNOLOGY), DT_RASPRINTER);
  // 850 pixels at 100 per inch are 8.5 inches, or 215.9 mm, rounded to 216.
  EXPECT_EQ(GetDeviceCaps(printer, HORZSIZE), 216);
  EXPECT_EQ(GetDeviceCaps(printer, HORZRES), 850);
  EXPECT_EQ(GetPixel(printer, 3, 3), RGB(255, 255, 255));
  DeleteDC(printer);
  // colour is still selected in mem and has to come out before the loop deletes it.
  SelectObject(mem, old);
  for (HBITMAP b : {mono, colour, like}) DeleteObject(b);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

}  // namespace

#include "platform/module.h"
#include "platform/msimg32.h"

namespace {

TEST(GdiImaging, AlphaBlendAndTransparentBltFromTheModule) {
  HMODULE m = LoadLibraryA("MSIMG32.DLL");
  ASSERT_NE(m, nullptr);
  // Both functions are reached through the module handle, so they may be called only until
  // FreeLibrary at the end of the test.
  auto alpha = reinterpret_cast<AlphaBlendFn>(GetProcAddress(m, "AlphaBlend"));
  auto transparent = reinterpret_cast<TransparentBltFn>(GetProcAddress(m, "TransparentBlt"));
  ASSERT_NE(alpha, nullptr);
  ASSERT_NE(transparent, nullptr);
  Dib src(2, 1, 24), dst(4, 1, 24);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 100));
  SetPixel(src.dc, 1, 0, RGB(0, 255, 0));
  for (int x = 0; x < 4; ++x) SetPixel(dst.dc, x, 0, RGB(0, 255, 100));
  // (s a + d (255 - a) + 127) / 255
  ASSERT_TRUE(alpha(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 100, 0}));
  // Red is (255 * 100 + 0 * 155 + 127) / 255 = 100, green (0 * 100 + 255 * 155 + 127) / 255 = 155,
  // and blue is 100 on both sides, so it stays.
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(100, 155, 100));
  ASSERT_TRUE(alpha(dst.dc, 1, 0, 1, 1, src.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 255, 0}));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(255, 0, 100));
  // Per-pixel alpha is refused for this 24-bit source, which has no alpha channel.
  EXPECT_FALSE(alpha(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 100, AC_SRC_ALPHA}));
  EXPECT_FALSE(alpha(dst.dc, 0, 0, 1, 1, src.dc, 1, 0, 2, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 100, 0}));  // past the source
  EXPECT_FALSE(alpha(dst.dc, 0, 0, -1, 1, src.dc, 0, 0, 1, 1, BLENDFUNCTION{AC_SRC_OVER, 0, 100, 0}));
  // TransparentBlt stretches 2 -> 4 and skips the key colour
  for (int x = 0; x < 4; ++x) SetPixel(dst.dc, x, 0, RGB(1, 1, 1));
  // Each source pixel covers two destination pixels. The second is the key colour, so pixels 2 and
  // 3 keep the fill.
  ASSERT_TRUE(transparent(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, RGB(0, 255, 0)));
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(255, 0, 100));
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(255, 0, 100));
  EXPECT_EQ(GetPixel(dst.dc, 2, 0), RGB(1, 1, 1));
  EXPECT_EQ(GetPixel(dst.dc, 3, 0), RGB(1, 1, 1));
  // Three source columns are asked for from a bitmap two wide; like AlphaBlend above, the call
  // must fail.
  EXPECT_FALSE(transparent(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 3, 1, 0));
  EXPECT_TRUE(FreeLibrary(m));
}

}  // namespace
