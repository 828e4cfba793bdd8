// What the window stand-in and the program's panels draw with: rounded
// rectangles, DrawText on one line and wrapped, GetObject of fonts and bitmaps, and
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

// A wider page for wrapped text, white on black.
class Page : public ::testing::Test {
 protected:
  static constexpr int kW = 160, kH = 80;
  void SetUp() override {
    dc = CreateCompatibleDC(nullptr);
    bmp = CreateBitmap(kW, kH, 1, 32, nullptr);
    old = SelectObject(dc, bmp);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkMode(dc, TRANSPARENT);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  int Width(const char16_t* s) {
    SIZE size{};
    GetTextExtentPoint32W(dc, s, static_cast<int>(std::char_traits<char16_t>::length(s)), &size);
    return size.cx;
  }
  int LineHeight() {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    return tm.tmHeight;
  }
  void Clear() {
    RECT all{0, 0, kW, kH};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  }
  // Whether any pixel in the rows [top, bottom) and columns [left, right) is lit.
  bool Lit(int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x)
        if (GetPixel(dc, x, y) != RGB(0, 0, 0)) return true;
    return false;
  }
  std::string Pixels() {
    std::string out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) out += GetPixel(dc, x, y) == RGB(0, 0, 0) ? '.' : '#';
    return out;
  }
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(Page, WordBreakWrapsAtSpacesAndLineBreaks) {
  const int h = LineHeight();
  const int twoWords = Width(u"one two");
  struct Case {
    const char16_t* text;
    UINT format;
    int width;
    int lines;
    int right;  // the measured rectangle's right; -1: the rectangle's own
  } cases[] = {
      {u"one two three", DT_WORDBREAK, twoWords, 2, -1},        // "three" moves down
      {u"one two three", DT_WORDBREAK, twoWords - 1, 3, -1},    // one word a line
      {u"one two three", 0, twoWords, 1, Width(u"one two three")},  // no wrapping asked
      {u"one\ntwo", DT_WORDBREAK, 150, 2, -1},                  // a line break starts a line
      {u"one\r\ntwo", DT_WORDBREAK, 150, 2, -1},
      {u"one\ntwo", 0, 150, 1, Width(u"onetwo")},               // dropped without wrapping
      {u"one\ntwo", DT_WORDBREAK | DT_SINGLELINE, 150, 1, Width(u"onetwo")},
      {u"a\n\nb", DT_WORDBREAK, 150, 3, -1},                    // an empty line keeps its place
      {u"Hospital", DT_WORDBREAK, 10, 1, Width(u"Hospital")},  // a word wider than the width
  };
  for (const auto& c : cases) {
    RECT r{0, 0, c.width, 0};
    const int got = DrawTextW(dc, c.text, -1, &r, c.format | DT_CALCRECT);
    const std::u16string name(c.text);
    SCOPED_TRACE(std::string(name.begin(), name.end()) + " format " + std::to_string(c.format));
    EXPECT_EQ(got, c.lines * h);
    EXPECT_EQ(r.bottom, c.lines * h);
    EXPECT_EQ(r.right, c.right < 0 ? c.width : c.right);
  }
  // Drawn: the second line lies below the first and the height is returned.
  Clear();
  RECT r{0, 0, twoWords, kH};
  EXPECT_EQ(DrawTextW(dc, u"one two three", -1, &r, DT_WORDBREAK), 2 * h);
  EXPECT_TRUE(Lit(0, 0, kW, h));
  EXPECT_TRUE(Lit(0, h, kW, 2 * h));
  EXPECT_FALSE(Lit(0, 2 * h, kW, kH));
  EXPECT_FALSE(Lit(Width(u"three") + 1, h, kW, 2 * h));  // "three" alone on its line
}

TEST_F(Page, EllipsisEndsALineThatDoesNotFit) {
  const int width = Width(u"Memorial");
  for (UINT ellipsis : {DT_WORD_ELLIPSIS, DT_END_ELLIPSIS}) {
    SCOPED_TRACE(ellipsis);
    // Drawn without clipping, the cut line stays inside the rectangle where
    // the whole one runs past it.
    Clear();
    RECT r{0, 0, width, kH};
    DrawTextW(dc, u"Memorial Hospital", -1, &r, DT_NOCLIP | DT_SINGLELINE | ellipsis);
    EXPECT_TRUE(Lit(0, 0, width, kH));
    EXPECT_FALSE(Lit(width, 0, kW, kH));
    const std::string cut = Pixels();
    // The dots are drawn: the picture differs from the clipped whole line.
    Clear();
    DrawTextW(dc, u"Memorial Hospital", -1, &r, DT_SINGLELINE);
    EXPECT_NE(Pixels(), cut);
    // A line that fits is drawn as it is.
    Clear();
    DrawTextW(dc, u"Memorial", -1, &r, DT_SINGLELINE | ellipsis);
    const std::string fits = Pixels();
    Clear();
    DrawTextW(dc, u"Memorial", -1, &r, DT_SINGLELINE);
    EXPECT_EQ(Pixels(), fits);
    // Measured: one line no wider than the rectangle.
    RECT calc{0, 0, width, 0};
    EXPECT_EQ(DrawTextW(dc, u"Memorial Hospital", -1, &calc, DT_CALCRECT | DT_SINGLELINE | ellipsis),
              LineHeight());
    EXPECT_LE(calc.right, width);
  }
}

TEST_F(Page, DrawTextAWidensBytesOneToOne) {
  RECT r{0, 0, 60, kH};
  const char bytes[] = "A&&b \xE9t\xE9 wraps";
  const char16_t wide[] = u"A&&b \u00E9t\u00E9 wraps";
  Clear();
  const int a = DrawTextA(dc, bytes, -1, &r, DT_WORDBREAK);
  const std::string fromBytes = Pixels();
  Clear();
  EXPECT_EQ(DrawTextW(dc, wide, -1, &r, DT_WORDBREAK), a);
  EXPECT_EQ(Pixels(), fromBytes);
  EXPECT_EQ(DrawTextA(dc, nullptr, -1, &r, 0), 0);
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
