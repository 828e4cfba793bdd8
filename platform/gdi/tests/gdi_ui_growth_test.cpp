// What the window stand-in and the program's panels draw with: rounded
// rectangles, one-line DrawText, GetObject of fonts and bitmaps, and
// "Arial" in Liberation Sans.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/gdi.h"

namespace {

class Canvas : public ::testing::Test {
 protected:
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(40, 30, 1, 16, nullptr);
    old = SelectObject(dc, bmp);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  bool Black(int x, int y) { return GetPixel(dc, x, y) == RGB(0, 0, 0); }
  bool White(int x, int y) { return GetPixel(dc, x, y) == RGB(255, 255, 255); }
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(Canvas, RoundRectCutsItsCornersAndOutlinesItsEdges) {
  // Black pen, white brush on a black surface: the cut corners stay black.
  ASSERT_TRUE(RoundRect(dc, 0, 0, 40, 30, 10, 10));
  EXPECT_TRUE(Black(0, 0));    // outside the corner's arc
  EXPECT_TRUE(Black(39, 29));
  EXPECT_TRUE(White(20, 15));  // filled
  SelectObject(dc, GetStockObject(WHITE_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  RoundRect(dc, 0, 0, 40, 30, 10, 10);
  EXPECT_TRUE(White(20, 0));   // top edge, right edge less one
  EXPECT_TRUE(White(39, 15));
  EXPECT_TRUE(White(20, 29));
  EXPECT_TRUE(Black(20, 1));   // inside the one-pixel outline
  EXPECT_TRUE(Black(0, 0));
  // Corners of 0 give a plain rectangle.
  RoundRect(dc, 0, 0, 40, 30, 0, 0);
  EXPECT_TRUE(White(0, 0));
}

TEST_F(Canvas, DrawTextPlacesOneLineAndMeasuresIt) {
  SetTextColor(dc, RGB(255, 255, 255));
  SetBkMode(dc, TRANSPARENT);
  RECT r{0, 0, 40, 30};
  RECT calc = r;
  int h = DrawTextW(dc, u"&&A&b", -1, &calc, DT_CALCRECT);
  SIZE size{};
  GetTextExtentPoint32W(dc, u"&Ab", 3, &size);
  EXPECT_EQ(calc.right, size.cx);
  EXPECT_EQ(calc.bottom, h);
  EXPECT_GT(h, 0);
  // Right and bottom aligned: nothing lands in the left half or the top.
  EXPECT_EQ(DrawTextW(dc, u"ii", 2, &r, DT_RIGHT | DT_BOTTOM | DT_SINGLELINE), h);
  bool leftLit = false, rightLit = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x)
      if (White(x, y)) (x < 20 ? leftLit : rightLit) = true;
  EXPECT_FALSE(leftLit);
  EXPECT_TRUE(rightLit);
  // Clipped to the rectangle unless told not to.
  RECT narrow{0, 0, 3, 30};
  PatBlt(dc, 0, 0, 40, 30, PATINVERT);  // (null brush: no change)
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawTextW(dc, u"WWWW", 4, &narrow, DT_LEFT);
  for (int y = 0; y < 30; ++y)
    for (int x = 3; x < 40; ++x) ASSERT_TRUE(Black(x, y)) << x << "," << y;
}

TEST(GdiObjects, GetObjectGivesAFontsLogfontAndABitmapsSize) {
  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfWeight = FW_BOLD;
  std::memcpy(lf.lfFaceName, u"System", sizeof(u"System"));
  HFONT font = CreateFontIndirectW(&lf);
  LOGFONTW back{};
  EXPECT_EQ(GetObjectW(font, 0, nullptr), static_cast<int>(sizeof(LOGFONTW)));
  EXPECT_EQ(GetObjectW(font, 4, &back), 0);  // too small
  ASSERT_EQ(GetObject(font, sizeof back, &back), static_cast<int>(sizeof(LOGFONTW)));
  EXPECT_EQ(back.lfHeight, -11);
  EXPECT_EQ(back.lfWeight, FW_BOLD);
  EXPECT_EQ(std::u16string(back.lfFaceName), u"System");
  DeleteObject(font);
  HBITMAP bmp = CreateBitmap(12, 7, 1, 16, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof(BITMAP)));
  EXPECT_EQ(bm.bmWidth, 12);
  EXPECT_EQ(bm.bmHeight, 7);
  EXPECT_EQ(bm.bmBitsPixel, 16);
  DeleteObject(bmp);
  EXPECT_EQ(GetObject(reinterpret_cast<HGDIOBJ>(0x1234), sizeof bm, &bm), 0);
}

TEST(GdiFonts, ArialIsLiberationSansAndOtherFacesStayDejaVu) {
  HDC dc = CreateCompatibleDC(nullptr);
  auto width = [&](const char16_t* face) {
    LOGFONTW lf{};
    lf.lfHeight = 14;
    std::memcpy(lf.lfFaceName, face, (std::char_traits<char16_t>::length(face) + 1) * 2);
    HFONT f = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(dc, f);
    SIZE size{};
    GetTextExtentPoint32W(dc, u"Welcome to QarnHH for Pocket PC!", 32, &size);
    SelectObject(dc, old);
    DeleteObject(f);
    return size.cx;
  };
  int arial = width(u"Arial");
  int tahoma = width(u"Tahoma");
  int sans = width(u"");
  EXPECT_GT(arial, 0);
  EXPECT_EQ(tahoma, sans);   // any other face is DejaVu Sans
  EXPECT_LT(arial, sans);    // Arial's widths are narrower than DejaVu's
  EXPECT_EQ(width(u"ARIAL"), arial);
  DeleteDC(dc);
}

}  // namespace
