// Bitmaps as device-independent bitmaps, corner text and frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "export/mapareas.h"
#include "testing/image.h"
#include "testing/tempdir.h"

namespace {

// A DIB section of the given depth with a grey-ramp colour table where it
// has one, drawn on by the test through its memory context.
struct Section {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  std::uint8_t* bits = nullptr;
  Section(int w, int h, int bpp) {
    std::vector<std::uint8_t> store(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(store.data());
    bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(bpp), BI_RGB, 0, 0, 0, 0, 0};
    auto* table = reinterpret_cast<RGBQUAD*>(store.data() + sizeof(BITMAPINFOHEADER));
    const int n = bpp <= 8 ? 1 << bpp : 0;
    for (int i = 0; i < n; ++i) {
      const BYTE v = static_cast<BYTE>(n == 2 ? i * 255 : i);
      table[i] = RGBQUAD{v, static_cast<BYTE>(255 - v), v, 0};
    }
    void* p = nullptr;
    bmp = CreateDIBSection(dc, bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint8_t*>(p);
    old = SelectObject(dc, bmp);
  }
  ~Section() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
};

struct Block {
  HGLOBAL h;
  const std::uint8_t* p;
  explicit Block(HGLOBAL b) : h(b), p(static_cast<const std::uint8_t*>(GlobalLock(b))) {}
  ~Block() {
    GlobalUnlock(h);
    GlobalFree(h);
  }
};

TEST(GetBitmapDIBData, OneEightAndTwentyFourBits) {
  struct Case {
    int bpp;
    std::size_t colours;
  } cases[] = {{1, 2}, {8, 256}, {24, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bpp);
    const int w = 13, h = 5;
    Section s(w, h, c.bpp);
    ASSERT_NE(s.bmp, nullptr);
    const int stride = (w * c.bpp + 31) / 32 * 4;
    // Distinct bytes in the section's own rows (bottom-up, as stored).
    for (int i = 0; i < stride * h; ++i) s.bits[i] = static_cast<std::uint8_t>(i * 7 + 3);
    HGLOBAL info = nullptr, bits = nullptr;
    ASSERT_TRUE(GetBitmapDIBData(s.dc, s.bmp, &info, &bits));
    Block bi(info), px(bits);
    EXPECT_EQ(GlobalSize(info), 40 + 4 * c.colours);
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, bi.p, sizeof hdr);
    EXPECT_EQ(hdr.biSize, 40u);
    EXPECT_EQ(hdr.biWidth, w);
    EXPECT_EQ(hdr.biHeight, h);
    EXPECT_EQ(hdr.biBitCount, c.bpp);
    EXPECT_EQ(hdr.biSizeImage, static_cast<DWORD>(stride * h));
    ASSERT_EQ(GlobalSize(bits), static_cast<std::size_t>(stride * h));
    // The pixels come back as they are stored (padding bits aside).
    const int used = w * c.bpp;
    for (int row = 0; row < h; ++row) {
      for (int bit = 0; bit < used; bit += c.bpp) {
        const int byte = row * stride + bit / 8;
        const int mask = c.bpp == 1 ? 0x80 >> (bit % 8) : 0xFF;
        ASSERT_EQ(px.p[byte] & mask, s.bits[byte] & mask) << row << "," << bit;
      }
    }
    // The colour table is the section's.
    for (std::size_t i = 0; i < c.colours; ++i) {
      RGBQUAD q;
      std::memcpy(&q, bi.p + 40 + 4 * i, 4);
      const BYTE v = static_cast<BYTE>(c.colours == 2 ? i * 255 : i);
      EXPECT_EQ(q.rgbBlue, v);
      EXPECT_EQ(q.rgbGreen, 255 - v);
    }
  }
}

TEST(GetBitmapDIBData, Failures) {
  Section s(4, 4, 8);
  HGLOBAL info = reinterpret_cast<HGLOBAL>(1), bits = reinterpret_cast<HGLOBAL>(1);
  EXPECT_FALSE(GetBitmapDIBData(s.dc, nullptr, &info, &bits));
  EXPECT_EQ(info, nullptr);
  EXPECT_EQ(bits, nullptr);
  EXPECT_FALSE(GetBitmapDIBData(s.dc, s.bmp, nullptr, &bits));
}

// A 32-bit bitmap has no palette: 2^32 entries would not even be a size.
TEST(GetBitmapDIBData, NoPaletteAboveEightBits) {
  for (int bpp : {16, 32}) {
    Section s(3, 2, bpp);
    HGLOBAL info = nullptr, bits = nullptr;
    ASSERT_TRUE(GetBitmapDIBData(s.dc, s.bmp, &info, &bits)) << bpp;
    EXPECT_EQ(GlobalSize(info), 40u) << bpp;
    GlobalFree(info);
    GlobalFree(bits);
  }
}

constexpr std::uint32_t kGrey = 0x848284;

// 60 x 24 of grey, a frame of width 1 and 3 inside it and the text at the
// bottom right. Written as a PNG to look at, and checked pixel by pixel.
TEST(CornerTextAndOutline, DrawnInsideTheRectangle) {
  const int w = 60, hgt = 24;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, w, hgt);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  HBRUSH grey = CreateSolidBrush(RGB(132, 130, 132));  // kept exactly by a 5-6-5 surface
  RECT all{0, 0, w, hgt};
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  SetTextColor(dc, RGB(255, 0, 0));  // the helpers pick their own colours
  DrawRectOutline(dc, 2, 2, 30, 20, 1);
  DrawCornerText(dc, "L12", -1, 0, 0, w, hgt);

  testing_support::TempDir dir;
  const std::string png = dir.str() + "/corner.png";
  ASSERT_TRUE(platform::gdi::SaveBitmapPng(bmp, png.c_str()));
  if (const char* keep = std::getenv("QARN_KEEP_PNG")) platform::gdi::SaveBitmapPng(bmp, keep);
  testing_image::Image img;
  ASSERT_TRUE(testing_image::ReadPng(png, &img));

  // The frame: corners at (2, 2) and (29, 19), inside of it untouched.
  EXPECT_EQ(img.At(2, 2), 0x000000u);
  EXPECT_EQ(img.At(29, 2), 0x000000u);
  EXPECT_EQ(img.At(29, 19), 0x000000u);
  EXPECT_EQ(img.At(2, 19), 0x000000u);
  EXPECT_EQ(img.At(30, 2), kGrey);
  EXPECT_EQ(img.At(2, 20), kGrey);
  EXPECT_EQ(img.At(10, 10), kGrey);

  // The text: black on white in a box that touches the right and bottom
  // edges; the top-left corner stays grey.
  EXPECT_EQ(img.At(0, 0), kGrey);
  int left = w, top = hgt, black = 0;
  for (int y = 0; y < hgt; ++y) {
    for (int x = 31; x < w; ++x) {
      const std::uint32_t p = img.At(x, y);
      if (p == kGrey) continue;
      EXPECT_TRUE(p == 0xFFFFFFu || p == 0x000000u) << x << "," << y << " " << std::hex << p;
      left = std::min(left, x);
      top = std::min(top, y);
      black += p == 0 ? 1 : 0;
    }
  }
  EXPECT_GT(black, 10);
  EXPECT_EQ(img.At(w - 1, hgt - 1), 0xFFFFFFu);  // the opaque cell reaches the corner
  EXPECT_LT(left, w - 10);
  EXPECT_GT(top, 0);

  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST(CornerTextAndOutline, WidePenStaysOnTheFrameLine) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 40, 40);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 40, 40};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetROP2(dc, R2_XORPEN);  // the frame draws in copy mode whatever was set
  DrawRectOutline(dc, 10, 10, 30, 30, 3);
  EXPECT_EQ(GetROP2(dc), R2_XORPEN);
  EXPECT_EQ(GetPixel(dc, 10, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 9, 20), RGB(0, 0, 0));   // three wide, centred on the line
  EXPECT_EQ(GetPixel(dc, 11, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 12, 20), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 20, 20), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

}  // namespace
