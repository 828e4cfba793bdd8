#include <gtest/gtest.h>

#include <vector>

#include "platform/gdi_fill.h"
#include "platform/gdi_testing.h"
#include "surface.h"

using gdi_test::kBlack;
using gdi_test::kBlue;
using gdi_test::kGrey;
using gdi_test::kRed;
using gdi_test::kWhite;
using gdi_test::Selected;
using gdi_test::Surface;
using Rows = std::vector<std::string>;

namespace {

// Filled shapes cover their box without its right and bottom edges.
TEST(GdiShapes, RectangleLeavesOutRightAndBottom) {
  struct Case {
    const char* name;
    int pen;  // stock pen
    bool brush;
    RECT r;
    Rows want;
  } cases[] = {
      {"pen and brush", BLACK_PEN, true, {1, 1, 6, 5}, {".......", ".#####.", ".#ggg#.", ".#ggg#.", ".#####.", "......."}},
      {"corners swapped", BLACK_PEN, true, {6, 5, 1, 1}, {".......", ".#####.", ".#ggg#.", ".#ggg#.", ".#####.", "......."}},
      {"null pen", NULL_PEN, true, {1, 1, 6, 5}, {".......", ".ggggg.", ".ggggg.", ".ggggg.", ".ggggg.", "......."}},
      {"null brush", BLACK_PEN, false, {1, 1, 6, 5}, {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}},
      {"one pixel", BLACK_PEN, true, {2, 2, 3, 3}, {".......", ".......", "..#....", ".......", ".......", "......."}},
      {"one column", BLACK_PEN, true, {2, 1, 3, 4}, {".......", "..#....", "..#....", "..#....", ".......", "......."}},
      {"empty", BLACK_PEN, true, {2, 2, 2, 5}, {".......", ".......", ".......", ".......", ".......", "......."}},
      {"far off", BLACK_PEN, true, {-2000000000, 2, 2000000000, 2000000000},
       {".......", ".......", "#######", "ggggggg", "ggggggg", "ggggggg"}},
  };
  for (const auto& c : cases) {
    Surface s(7, 6);
    SelectObject(s.dc(), GetStockObject(c.pen));
    SelectObject(s.dc(), GetStockObject(c.brush ? GRAY_BRUSH : NULL_BRUSH));
    ASSERT_TRUE(Rectangle(s.dc(), c.r.left, c.r.top, c.r.right, c.r.bottom));
    EXPECT_EQ(s.Rows(), c.want) << c.name;
    SelectObject(s.dc(), GetStockObject(BLACK_PEN));
    SelectObject(s.dc(), GetStockObject(WHITE_BRUSH));
  }
}

TEST(GdiShapes, EllipseFillsPixelCentresInsideAndOutlinesWithThePen) {
  struct Case {
    int pen;  // width, 0 for the null pen
    RECT r;
    Rows want;
  } cases[] = {
      {1, {0, 0, 8, 6}, {"..####...", ".#gggg#..", "#gggggg#.", "#gggggg#.", ".#gggg#..", "..####...", "........."}},
      {2, {0, 0, 8, 6}, {"..####...", ".######..", "##gggg##.", "##gggg##.", ".######..", "..####...", "........."}},
      {0, {8, 6, 0, 0}, {"..gggg...", ".gggggg..", "gggggggg.", "gggggggg.", ".gggggg..", "..gggg...", "........."}},
      {1, {1, 1, 4, 4}, {".........", ".###.....", ".#g#.....", ".###.....", ".........", ".........", "........."}},
      {1, {0, 0, 2, 2}, {"##.......", "##.......", ".........", ".........", ".........", ".........", "........."}},
      {1, {3, 3, 3, 9}, {".........", ".........", ".........", ".........", ".........", ".........", "........."}},
  };
  for (const auto& c : cases) {
    Surface s(9, 7);
    Selected brush(s.dc(), CreateSolidBrush(kGrey));
    HPEN pen = c.pen == 0 ? static_cast<HPEN>(GetStockObject(NULL_PEN)) : CreatePen(PS_SOLID, c.pen, kBlack);
    Selected p(s.dc(), pen);
    ASSERT_TRUE(Ellipse(s.dc(), c.r.left, c.r.top, c.r.right, c.r.bottom));
    EXPECT_EQ(s.Rows(), c.want) << c.pen << " " << c.r.left << "," << c.r.top;
  }
}

TEST(GdiShapes, HugeEllipseIsDrawnRowByRowOnTheSurfaceOnly) {
  Surface s(4, 3);
  SelectObject(s.dc(), GetStockObject(NULL_PEN));
  SelectObject(s.dc(), GetStockObject(BLACK_BRUSH));
  // The surface lies well inside an ellipse two billion pixels wide.
  Ellipse(s.dc(), -1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(s.Rows(), (Rows{"####", "####", "####"}));
  SelectObject(s.dc(), GetStockObject(BLACK_PEN));
  SelectObject(s.dc(), GetStockObject(WHITE_BRUSH));
}

TEST(GdiPixels, SixteenBitSurfacesKeepFiveSixFiveBits) {
  Surface s(2, 1, 16);
  EXPECT_EQ(SetPixel(s.dc(), 0, 0, RGB(0x12, 0x34, 0x56)), RGB(0x10, 0x34, 0x52));
  EXPECT_EQ(GetPixel(s.dc(), 0, 0), RGB(0x10, 0x34, 0x52));
  EXPECT_EQ(SetPixel(s.dc(), 1, 0, RGB(0xF8, 0xFC, 0xF8)), RGB(0xFF, 0xFF, 0xFF));
  EXPECT_EQ(SetPixel(s.dc(), 2, 0, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(s.dc(), -1, 0), CLR_INVALID);
  Surface t(1, 1, 32);
  EXPECT_EQ(SetPixel(t.dc(), 0, 0, RGB(0x12, 0x34, 0x56)), RGB(0x12, 0x34, 0x56));
}

TEST(GdiPixels, BitBltCopiesAcrossDepthsAndWithinOneSurface) {
  Surface src(4, 2, 32), dst(5, 3, 16);
  SetPixel(src.dc(), 0, 0, kRed);
  SetPixel(src.dc(), 3, 1, kBlue);
  // Source pixels beyond the source surface are not copied.
  ASSERT_TRUE(BitBlt(dst.dc(), 1, 1, 6, 6, src.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(dst.Rows(), (Rows{".....", ".r...", "....b"}));
  // Overlapping copy within one surface reads the old pixels.
  Surface one(5, 1);
  SetPixel(one.dc(), 0, 0, kRed);
  SetPixel(one.dc(), 1, 0, kBlue);
  ASSERT_TRUE(BitBlt(one.dc(), 1, 0, 4, 1, one.dc(), 0, 0, SRCCOPY));
  EXPECT_EQ(one.Rows()[0], "rrb..");
  // A raster operation without a source ignores the source context.
  EXPECT_TRUE(BitBlt(one.dc(), 0, 0, 1, 1, one.dc(), 0, 0, PATINVERT));
  EXPECT_EQ(one.Rows()[0], "?rb..");  // red XOR the white brush: cyan
}

TEST(GdiPixels, PatBltInvertsWithTheBrushAndTwiceRestores) {
  Surface s(3, 2, 16);
  SetPixel(s.dc(), 0, 0, kBlack);
  Selected brush(s.dc(), CreateSolidBrush(RGB(255, 255, 0)));
  ASSERT_TRUE(PatBlt(s.dc(), 0, 0, 2, 1, PATINVERT));
  EXPECT_EQ(GetPixel(s.dc(), 0, 0), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(s.dc(), 1, 0), kBlue);
  EXPECT_EQ(GetPixel(s.dc(), 2, 0), kWhite);
  ASSERT_TRUE(PatBlt(s.dc(), -100, -100, 102, 101, PATINVERT));
  EXPECT_EQ(s.Rows(), (Rows{"#..", "..."}));
  EXPECT_FALSE(PatBlt(s.dc(), 0, 0, 1, 1, SRCCOPY));
}

TEST(GdiObjects, SelectReturnsThePreviousObjectAndSelectedObjectsStay) {
  HDC dc = CreateCompatibleDC(nullptr);
  HPEN pen = CreatePen(PS_SOLID, 2, kRed);
  EXPECT_EQ(SelectObject(dc, pen), GetStockObject(BLACK_PEN));
  EXPECT_FALSE(DeleteObject(pen));  // still selected: refused, nothing freed
  EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(dc, pen), nullptr);  // a freed handle is unknown
  EXPECT_FALSE(DeleteObject(pen));
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_PEN)));  // stock objects stay
  EXPECT_NE(SelectObject(dc, GetStockObject(WHITE_PEN)), nullptr);
  EXPECT_EQ(CreatePen(7, 1, 0), nullptr);

  // A bitmap goes into one memory context at a time.
  HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
  HDC other = CreateCompatibleDC(dc);
  HGDIOBJ own = SelectObject(dc, bmp);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(SelectObject(other, bmp), nullptr);
  EXPECT_EQ(SelectObject(other, own), nullptr);  // a context's own bitmap stays with it
  EXPECT_EQ(SelectObject(dc, own), bmp);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_EQ(CreateCompatibleBitmap(nullptr, 0, 4), nullptr);
  EXPECT_EQ(CreateBitmap(2, 2, 1, 8, nullptr), nullptr);
}

TEST(GdiObjects, NewContextDefaults) {
  HDC dc = CreateCompatibleDC(nullptr);
  EXPECT_EQ(GetTextColor(dc), kBlack);
  EXPECT_EQ(GetBkColor(dc), kWhite);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_PEN)), GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(dc, GetStockObject(NULL_BRUSH)), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
  EXPECT_EQ(SetBkMode(dc, 7), 0);
  EXPECT_FALSE(Rectangle(dc, 0, 0, 2, 2));  // no bitmap selected yet: nothing to draw on
  DeleteDC(dc);
}

TEST(GdiScreen, ConfigurableScreenAndWindowSurfaces) {
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 320);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 240);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 16);
  EXPECT_FALSE(platform::gdi::ConfigureScreen(320, 240, 32));  // a context still draws on it
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
  ASSERT_TRUE(platform::gdi::ConfigureScreen(320, 240, 32));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 320);
  HDC mem = CreateCompatibleDC(nullptr);
  HDC screen32 = GetDC(nullptr);  // a memory DC's own bitmap is monochrome
  HBITMAP bmp = CreateCompatibleBitmap(screen32, 2, 2);
  ReleaseDC(nullptr, screen32);
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
  EXPECT_FALSE(platform::gdi::ConfigureScreen(10, 10, 8));

  // A window draws into the surface attached to it; GetActiveWindow reports
  // the window set active.
  auto* hwnd = reinterpret_cast<HWND>(0x1234);
  platform::gdi::SetWindowSurface(hwnd, bmp);
  platform::gdi::SetActiveWindow(hwnd);
  EXPECT_EQ(GetActiveWindow(), hwnd);
  HDC wdc = GetDC(GetActiveWindow());
  SetPixel(wdc, 1, 1, kRed);
  EXPECT_FALSE(DeleteObject(bmp));  // attached to a window
  ReleaseDC(hwnd, wdc);
  HGDIOBJ old = SelectObject(mem, bmp);
  EXPECT_EQ(GetPixel(mem, 1, 1), kRed);
  SelectObject(mem, old);
  platform::gdi::SetWindowSurface(hwnd, nullptr);
  platform::gdi::SetActiveWindow(nullptr);
  EXPECT_TRUE(DeleteObject(bmp));
  DeleteDC(mem);
  ASSERT_TRUE(platform::gdi::ConfigureScreen(240, 320, 16));
}

// Long runs are stored many pixels at a time, the last store overlapping
// the ones before: every run of 0 to 80 pixels from each of eight starting
// columns, as one FillRect and as rows of FillRows, must take exactly its
// own pixels of a 16- and a 32-bit surface, both with the wide stores and
// with the narrow ones, FillRows' rows also stored inline with masks.
TEST(GdiShapes, LongRunsTakeExactlyTheirPixels) {
  for (int way = 0; way < 3; ++way) {
    const bool narrow = way == 2, calls = way != 0;
    platform::gdi::for_tests::UseRowFillCalls(calls);
    platform::gdi::for_tests::UseNarrowFills(narrow);
    for (UINT bpp : {16u, 32u}) {
      Surface got(96, 81 * 8, bpp);
      HBRUSH brush = CreateSolidBrush(kBlue);
      std::vector<int> from, to;
      for (int n = 0; n <= 80; ++n) {
        for (int start = 0; start < 8; ++start) {
          from.push_back(start);
          to.push_back(start + n);
        }
      }
      // The rows' first half by FillRect, the second by FillRows.
      const int half = static_cast<int>(from.size()) / 2;
      for (int y = 0; y < half; ++y) {
        const RECT r{from[y], y, to[y], y + 1};
        FillRect(got.dc(), &r, brush);
      }
      EXPECT_TRUE(platform::gdi::FillRows(got.dc(), half, from.data() + half, to.data() + half,
                                          static_cast<int>(from.size()) - half, brush));
      const std::vector<std::string> rows = got.Rows();
      for (std::size_t y = 0; y < from.size(); ++y) {
        std::string want(96, '.');
        for (int x = from[y]; x < to[y]; ++x) want[static_cast<std::size_t>(x)] = 'b';
        EXPECT_EQ(rows[y], want) << "row " << y << (narrow ? ", narrow stores" : calls ? ", a call a row" : "")
                                 << ", " << bpp << " bits";
      }
      DeleteObject(brush);
    }
  }
  platform::gdi::for_tests::UseNarrowFills(false);
  platform::gdi::for_tests::UseRowFillCalls(false);
}

// FillRects fills as FillRect does for each rectangle in turn, and FillRows
// as it does for each row's one-row rectangle, whatever the surface, the
// brush, the clip or the context's ROP2 code: a row-by-row fast path for
// solid brushes must not change a pixel.
TEST(GdiShapes, FillRectsAndRowsFillAsFillRectDoesForEach) {
  const std::vector<RECT> rects = {
      {1, 1, 6, 3},  {4, 2, 9, 7},  {-5, 8, 3, 9}, {9, 9, 20, 20}, {6, 5, 2, 1},
      {3, 3, 3, 6},  {0, 0, 1, 1},  {-2000000000, 4, 2000000000, 5}};
  // Runs of rows -2 .. 13 of an 11-row surface: above and below it, off
  // either side, empty, reversed, and the widest.
  const int rowsTop = -2;
  const std::vector<int> from = {0, 1, 2, -3, 4, 7, 9, -2000000000, 3, 10, 11, 5, 0, 2, 1, 0};
  const std::vector<int> to = {5, 6, 2, 2, 9, 6, 15, 2000000000, 4, 11, 14, 8, 11, 3, 1, 4};
  HBITMAP tile = CreateBitmap(2, 2, 1, 32, nullptr);
  {
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, tile);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) SetPixel(m, x, y, (x + y) % 2 ? kBlue : kRed);
    SelectObject(m, old);
    DeleteDC(m);
  }
  const POINT diamond[] = {{5, 0}, {11, 6}, {5, 12}, {-1, 6}};
  struct Case {
    const char* name;
    UINT bpp;
    bool pattern;
    bool clip;
    int rop2;
  } cases[] = {
      {"solid", 32, false, false, R2_COPYPEN},
      {"solid under XOR", 32, false, false, R2_XORPEN},
      {"16 bits", 16, false, false, R2_COPYPEN},
      {"monochrome", 1, false, false, R2_COPYPEN},
      {"pattern", 32, true, false, R2_COPYPEN},
      {"clip region", 32, false, true, R2_NOT},
      {"pattern in a clip region", 32, true, true, R2_COPYPEN},
  };
  for (const Case& c : cases) {
    Surface each(11, 11, c.bpp), all(11, 11, c.bpp), eachRow(11, 11, c.bpp), rows(11, 11, c.bpp);
    HBRUSH brush = c.pattern ? CreatePatternBrush(tile) : CreateSolidBrush(kGrey);
    for (Surface* s : {&each, &all, &eachRow, &rows}) {
      SetROP2(s->dc(), c.rop2);
      if (c.clip) {
        HRGN rgn = CreatePolygonRgn(diamond, 4, WINDING);
        SelectClipRgn(s->dc(), rgn);
        DeleteObject(rgn);
      }
    }
    for (const RECT& r : rects) FillRect(each.dc(), &r, brush);
    EXPECT_TRUE(platform::gdi::FillRects(all.dc(), rects.data(), static_cast<int>(rects.size()), brush)) << c.name;
    EXPECT_EQ(all.Rows(), each.Rows()) << c.name;
    EXPECT_EQ(GetROP2(all.dc()), c.rop2) << c.name;
    for (std::size_t i = 0; i < from.size(); ++i) {
      const int y = rowsTop + static_cast<int>(i);
      const RECT r{from[i], y, to[i], y + 1};
      FillRect(eachRow.dc(), &r, brush);
    }
    EXPECT_TRUE(platform::gdi::FillRows(rows.dc(), rowsTop, from.data(), to.data(), static_cast<int>(from.size()), brush))
        << c.name;
    EXPECT_EQ(rows.Rows(), eachRow.Rows()) << c.name;
    DeleteObject(brush);
  }
  DeleteObject(tile);

  Surface s(4, 4);
  HBRUSH grey = CreateSolidBrush(kGrey);
  EXPECT_TRUE(platform::gdi::FillRects(s.dc(), nullptr, 0, grey));
  EXPECT_FALSE(platform::gdi::FillRects(s.dc(), nullptr, 1, grey));
  EXPECT_FALSE(platform::gdi::FillRects(s.dc(), rects.data(), -1, grey));
  EXPECT_FALSE(platform::gdi::FillRects(s.dc(), rects.data(), 1, nullptr));
  EXPECT_FALSE(platform::gdi::FillRects(nullptr, rects.data(), 1, grey));
  EXPECT_TRUE(platform::gdi::FillRows(s.dc(), 0, nullptr, nullptr, 0, grey));
  EXPECT_FALSE(platform::gdi::FillRows(s.dc(), 0, nullptr, to.data(), 1, grey));
  EXPECT_FALSE(platform::gdi::FillRows(s.dc(), 0, from.data(), to.data(), -1, grey));
  EXPECT_FALSE(platform::gdi::FillRows(s.dc(), 0, from.data(), to.data(), 1, nullptr));
  EXPECT_FALSE(platform::gdi::FillRows(nullptr, 0, from.data(), to.data(), 1, grey));
  DeleteObject(grey);
  EXPECT_EQ(s.Rows(), Rows(4, "...."));
}

}  // namespace
