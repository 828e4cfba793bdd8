// PlgBlt, SetDIBitsToDevice, GetDIBColorTable and the blit trace.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "surface.h"

namespace {

using gdi_test::Surface;

// A 4 x 3 image whose every pixel differs, so turns and flips show.
struct Image {
  static COLORREF At(int x, int y) { return RGB(10 + 40 * x, 20 + 60 * y, 7); }
  Surface s{4, 3};
  Image() {
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) SetPixel(s.dc(), x, y, At(x, y));
  }
};

std::vector<COLORREF> Pixels(HDC dc, int w, int h) {
  std::vector<COLORREF> v;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) v.push_back(GetPixel(dc, x, y));
  return v;
}

// Axis-aligned parallelograms take the pixels StretchBlt picks in
// COLORONCOLOR, shrunk, kept and grown.
TEST(PlgBlt, AxisAlignedMatchesStretchBlt) {
  Image img;
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{4, 3}, {3, 2}, {9, 7}, {2, 5}}) {
    Surface a(12, 10), b(12, 10);
    SetStretchBltMode(a.dc(), COLORONCOLOR);
    ASSERT_TRUE(StretchBlt(a.dc(), 1, 2, w, h, img.s.dc(), 0, 0, 4, 3, SRCCOPY));
    const POINT p[3] = {{1, 2}, {1 + w, 2}, {1, 2 + h}};
    ASSERT_TRUE(PlgBlt(b.dc(), p, img.s.dc(), 0, 0, 4, 3, nullptr, 0, 0));
    EXPECT_EQ(Pixels(a.dc(), 12, 10), Pixels(b.dc(), 12, 10)) << w << " x " << h;
  }
}

// Turns by a quarter and a half, and a mirror: each pixel lands where the
// parallelogram's corners put it.
TEST(PlgBlt, TurnsAndMirrors) {
  Image img;
  struct Case {
    const char* name;
    POINT p[3];
    int (*dx)(int x, int y);
    int (*dy)(int x, int y);
  } cases[] = {
      // a quarter turn clockwise: source (x, y) to (2 - y + 1, x + 1) with the top-left at (4, 1)
      {"quarter", {{4, 1}, {4, 5}, {1, 1}}, [](int, int y) { return 3 - y; }, [](int x, int) { return 1 + x; }},
      {"half", {{5, 4}, {1, 4}, {5, 1}}, [](int x, int) { return 4 - x; }, [](int, int y) { return 3 - y; }},
      {"mirror", {{5, 1}, {1, 1}, {5, 4}}, [](int x, int) { return 4 - x; }, [](int, int y) { return 1 + y; }},
  };
  for (const Case& c : cases) {
    Surface d(8, 8);
    ASSERT_TRUE(PlgBlt(d.dc(), c.p, img.s.dc(), 0, 0, 4, 3, nullptr, 0, 0));
    int drawn = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(GetPixel(d.dc(), c.dx(x, y), c.dy(x, y)), Image::At(x, y)) << c.name << " " << x << "," << y;
      }
    for (COLORREF v : Pixels(d.dc(), 8, 8)) drawn += v != gdi_test::kWhite;
    EXPECT_EQ(drawn, 12) << c.name;
  }
}

// The mask's 1 bits draw; a source rectangle reaching past the bitmap
// leaves the destination alone there.
TEST(PlgBlt, MaskAndSourceBeyondBitmap) {
  Image img;
  HBITMAP mask = CreateBitmap(4, 3, 1, 1, nullptr);  // black: 0 everywhere
  HDC mdc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mdc, mask);
  SetPixel(mdc, 1, 0, RGB(255, 255, 255));
  SetPixel(mdc, 3, 2, RGB(255, 255, 255));
  SelectObject(mdc, old);
  DeleteDC(mdc);
  Surface d(6, 5);
  const POINT p[3] = {{0, 0}, {4, 0}, {0, 3}};
  ASSERT_TRUE(PlgBlt(d.dc(), p, img.s.dc(), 0, 0, 4, 3, mask, 0, 0));
  int drawn = 0;
  for (COLORREF v : Pixels(d.dc(), 6, 5)) drawn += v != gdi_test::kWhite;
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(GetPixel(d.dc(), 1, 0), Image::At(1, 0));
  EXPECT_EQ(GetPixel(d.dc(), 3, 2), Image::At(3, 2));
  DeleteObject(mask);

  Surface e(10, 10);
  const POINT q[3] = {{0, 0}, {8, 0}, {0, 6}};
  ASSERT_TRUE(PlgBlt(e.dc(), q, img.s.dc(), 2, 1, 4, 3, nullptr, 0, 0));
  EXPECT_EQ(GetPixel(e.dc(), 0, 0), Image::At(2, 1));
  EXPECT_EQ(GetPixel(e.dc(), 3, 3), Image::At(3, 2));
  EXPECT_EQ(GetPixel(e.dc(), 4, 0), gdi_test::kWhite);  // source column 4 is beyond the bitmap
  EXPECT_EQ(GetPixel(e.dc(), 0, 4), gdi_test::kWhite);  // source row 3 likewise
}

TEST(SetDIBitsToDevice, BottomUpRowsFromTheBottomAndWholeDibsOnly) {
  // 2 x 3, 24 bits, bottom-up: rows stored bottom first.
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 3;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  std::vector<BYTE> bits(8 * 3, 0);
  for (int row = 0; row < 3; ++row)  // stored row r is image row 2 - r
    for (int x = 0; x < 2; ++x) {
      const COLORREF c = Image::At(x, 2 - row);
      bits[row * 8 + x * 3] = GetBValue(c);
      bits[row * 8 + x * 3 + 1] = GetGValue(c);
      bits[row * 8 + x * 3 + 2] = GetRValue(c);
    }
  Surface d(4, 4);
  EXPECT_EQ(SetDIBitsToDevice(d.dc(), 1, 1, 2, 2, 0, 0, 0, 3, bits.data(), &bi, DIB_RGB_COLORS), 3);
  // srcY 0 of a bottom-up DIB is its bottom: the lower two image rows
  EXPECT_EQ(GetPixel(d.dc(), 1, 1), Image::At(0, 1));
  EXPECT_EQ(GetPixel(d.dc(), 2, 2), Image::At(1, 2));
  EXPECT_EQ(SetDIBitsToDevice(d.dc(), 0, 0, 2, 2, 0, 0, 1, 2, bits.data(), &bi, DIB_RGB_COLORS), 0);
}

TEST(GetDIBColorTable, IndexedSectionsOnly) {
  std::vector<BYTE> store(sizeof(BITMAPINFOHEADER) + 4 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(store.data());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biWidth = 2;
  bi->bmiHeader.biHeight = 2;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = 4;
  bi->bmiHeader.biClrUsed = 4;
  for (int i = 0; i < 4; ++i) bi->bmiColors[i] = RGBQUAD{static_cast<BYTE>(i), static_cast<BYTE>(10 * i), 3, 0};
  void* bits = nullptr;
  HBITMAP sec = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(sec, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  RGBQUAD out[4]{};
  EXPECT_EQ(GetDIBColorTable(dc, 0, 4, out), 0u);  // its own 1 x 1 bitmap
  HGDIOBJ old = SelectObject(dc, sec);
  const UINT n = GetDIBColorTable(dc, 1, 8, out);
  ASSERT_GE(n, 3u);
  EXPECT_EQ(out[0].rgbGreen, 10);
  EXPECT_EQ(out[2].rgbBlue, 3);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(sec);
}

TEST(BlitTrace, RecordsCallsRectanglesAndModes) {
  Image img;
  Surface d(8, 8);
  SetStretchBltMode(d.dc(), COLORONCOLOR);
  platform::gdi::trace::Start();
  StretchBlt(d.dc(), 1, 2, 3, 4, img.s.dc(), 0, 1, 2, 2, SRCAND);
  const POINT p[3] = {{0, 0}, {4, 0}, {0, 3}};
  PlgBlt(d.dc(), p, img.s.dc(), 0, 0, 4, 3, nullptr, 0, 0);
  auto calls = platform::gdi::trace::Stop();
  BitBlt(d.dc(), 0, 0, 1, 1, img.s.dc(), 0, 0, SRCCOPY);  // not recorded once stopped
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_STREQ(calls[0].call, "StretchBlt");
  EXPECT_EQ(calls[0].width, 3);
  EXPECT_EQ(calls[0].srcY, 1);
  EXPECT_EQ(calls[0].rop, static_cast<DWORD>(SRCAND));
  EXPECT_EQ(calls[0].stretchMode, COLORONCOLOR);
  EXPECT_STREQ(calls[1].call, "PlgBlt");
  EXPECT_EQ(calls[1].points[1].x, 4);
  EXPECT_FALSE(calls[1].masked);
  EXPECT_TRUE(platform::gdi::trace::Stop().empty());
}

}  // namespace
