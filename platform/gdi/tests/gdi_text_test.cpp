#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdi_testing.h"
#include "surface.h"

using gdi_test::kBlack;
using gdi_test::kBlue;
using gdi_test::kRed;
using gdi_test::kWhite;
using gdi_test::Surface;

namespace {

HFONT MakeFont(LONG height, LONG escapement = 0, LONG weight = FW_NORMAL, BYTE family = FF_SWISS) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = family;
  return CreateFontIndirectW(&lf);
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -(1 << 30), bottom = -(1 << 30);  // right, bottom inclusive
  int count = 0;
};

Box LitBox(const Surface& s, int w, int h, COLORREF ink) {
  Box b;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (GetPixel(s.dc(), x, y) == ink) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
        ++b.count;
      }
  return b;
}

// Extents of the label fonts: a positive height is the cell height.
TEST(GdiText, ExtentsAndMetrics) {
  struct Case {
    LONG height;
    LONG weight;
    const char16_t* text;
    SIZE want;
  } cases[] = {
      {15, FW_NORMAL, u"Tg", {15, 15}}, {13, FW_NORMAL, u"Tg", {14, 13}},  {14, FW_NORMAL, u"Tg", {15, 14}},
      {12, FW_NORMAL, u"Tg", {11, 12}}, {-12, FW_NORMAL, u"Tg", {15, 14}}, {13, FW_NORMAL, u"", {0, 13}},
      {13, FW_NORMAL, u"MAIN ST", {46, 13}}, {13, FW_BOLD, u"MAIN ST", {52, 13}},
  };
  Surface s(4, 4);
  for (const auto& c : cases) {
    HFONT f = MakeFont(c.height, 0, c.weight);
    ASSERT_NE(f, nullptr);
    HGDIOBJ old = SelectObject(s.dc(), f);
    SIZE got{-1, -1};
    const int n = static_cast<int>(std::char_traits<char16_t>::length(c.text));
    ASSERT_TRUE(GetTextExtentPoint32W(s.dc(), c.text, n, &got));
    TEXTMETRICW tm;
    ASSERT_TRUE(GetTextMetricsW(s.dc(), &tm));
    EXPECT_EQ(got.cy, c.want.cy) << c.height;
    EXPECT_EQ(tm.tmHeight, got.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(got.cx, c.want.cx) << c.height << " " << c.weight << " " << n;
    SelectObject(s.dc(), old);
    DeleteObject(f);
  }
  SIZE none;
  EXPECT_FALSE(GetTextExtentPoint32W(s.dc(), nullptr, 2, &none));
}

// Text is measured and drawn in the context's font: what is drawn stays in
// the measured cell, top-left at the reference point.
TEST(GdiText, DrawnTextStaysInItsCell) {
  for (LONG h : {15, 13}) {
    Surface s(40, 24);
    HFONT f = MakeFont(h);
    HGDIOBJ old = SelectObject(s.dc(), f);
    SIZE ext;
    GetTextExtentPoint32W(s.dc(), u"Tg", 2, &ext);
    SetTextColor(s.dc(), kRed);
    SetBkMode(s.dc(), TRANSPARENT);
    ASSERT_TRUE(TextOutW(s.dc(), 5, 4, u"Tg", 2));
    Box b = LitBox(s, 40, 24, kRed);
    EXPECT_GT(b.count, 10);
    EXPECT_GE(b.left, 5);
    EXPECT_GE(b.top, 4);
    EXPECT_LT(b.right, 5 + ext.cx);
    EXPECT_LT(b.bottom, 4 + ext.cy);
    EXPECT_EQ(LitBox(s, 40, 24, kWhite).count, 40 * 24 - b.count);  // transparent: nothing else changed
    SelectObject(s.dc(), old);
    DeleteObject(f);
  }
}

TEST(GdiText, OpaqueModeFillsTheCellAndEtoOpaqueWithoutRectangleFillsNothing) {
  Surface s(40, 20);
  HFONT f = MakeFont(13);
  HGDIOBJ old = SelectObject(s.dc(), f);
  SIZE ext;
  GetTextExtentPoint32W(s.dc(), u"Tg", 2, &ext);
  SetBkColor(s.dc(), kBlue);
  SetBkMode(s.dc(), OPAQUE);
  TextOutW(s.dc(), 2, 3, u"Tg", 2);
  Box bg = LitBox(s, 40, 20, kBlue), ink = LitBox(s, 40, 20, kBlack);
  EXPECT_EQ(bg.left, 2);
  EXPECT_EQ(bg.top, 3);
  EXPECT_EQ(bg.right, 2 + ext.cx - 1);
  EXPECT_EQ(bg.bottom, 3 + ext.cy - 1);
  EXPECT_EQ(bg.count + ink.count, ext.cx * ext.cy);

  // ETO_OPAQUE with no rectangle: transparent mode leaves the background alone.
  s.Clear(kWhite);
  SetBkMode(s.dc(), TRANSPARENT);
  ASSERT_TRUE(ExtTextOutW(s.dc(), 2, 3, ETO_OPAQUE, nullptr, u"Tg", 2, nullptr));
  EXPECT_EQ(LitBox(s, 40, 20, kBlue).count, 0);
  EXPECT_EQ(LitBox(s, 40, 20, kBlack).count, ink.count);

  // With a rectangle it fills that rectangle; ETO_CLIPPED keeps the text inside it.
  s.Clear(kWhite);
  const RECT r{0, 0, 6, 20};
  ASSERT_TRUE(ExtTextOutW(s.dc(), 2, 3, ETO_OPAQUE | ETO_CLIPPED, &r, u"Tg", 2, nullptr));
  Box inkClipped = LitBox(s, 40, 20, kBlack);
  EXPECT_LE(inkClipped.right, 5);
  EXPECT_EQ(LitBox(s, 40, 20, kBlue).count + inkClipped.count, 6 * 20);
  const int dx[2] = {7, 7};
  EXPECT_FALSE(ExtTextOutW(s.dc(), 2, 3, 0, nullptr, u"Tg", 2, dx));
  SelectObject(s.dc(), old);
  DeleteObject(f);
}

// The escapement turns the text counter-clockwise about its reference point.
TEST(GdiText, TurnedTextTurnsAboutTheReferencePoint) {
  HDC probe = CreateCompatibleDC(nullptr);
  HFONT plain = MakeFont(14);
  HGDIOBJ oldProbe = SelectObject(probe, plain);
  SIZE ext;
  GetTextExtentPoint32W(probe, u"Tg", 2, &ext);
  SelectObject(probe, oldProbe);
  DeleteObject(plain);
  DeleteDC(probe);

  struct Case {
    LONG escapement;
    // Expected cell of the turned text, inclusive, relative to the reference point.
    int left, top, right, bottom;
  } cases[] = {
      {0, 0, 0, ext.cx - 1, ext.cy - 1},
      {900, 0, -ext.cx, ext.cy - 1, -1},
      {1800, -ext.cx, -ext.cy, -1, -1},
      {2700, -ext.cy, 0, -1, ext.cx - 1},
      {-900, -ext.cy, 0, -1, ext.cx - 1},
  };
  const int rx = 20, ry = 20;
  for (const auto& c : cases) {
    Surface s(40, 40);
    HFONT f = MakeFont(14, c.escapement);
    HGDIOBJ old = SelectObject(s.dc(), f);
    SetBkMode(s.dc(), TRANSPARENT);
    ASSERT_TRUE(ExtTextOutW(s.dc(), rx, ry, ETO_OPAQUE, nullptr, u"Tg", 2, nullptr));
    Box b = LitBox(s, 40, 40, kBlack);
    EXPECT_GT(b.count, 10) << c.escapement;
    EXPECT_GE(b.left, rx + c.left - 1) << c.escapement;
    EXPECT_GE(b.top, ry + c.top - 1) << c.escapement;
    EXPECT_LE(b.right, rx + c.right + 1) << c.escapement;
    EXPECT_LE(b.bottom, ry + c.bottom + 1) << c.escapement;
    // Opaque mode paints the whole turned cell.
    s.Clear(kWhite);
    SetBkMode(s.dc(), OPAQUE);
    SetBkColor(s.dc(), kBlue);
    ExtTextOutW(s.dc(), rx, ry, 0, nullptr, u"Tg", 2, nullptr);
    Box cell = LitBox(s, 40, 40, kBlue), ink = LitBox(s, 40, 40, kBlack);
    EXPECT_EQ(cell.count + ink.count, ext.cx * ext.cy) << c.escapement;
    EXPECT_EQ(cell.left, rx + c.left) << c.escapement;
    EXPECT_EQ(cell.bottom, ry + c.bottom) << c.escapement;
    SelectObject(s.dc(), old);
    DeleteObject(f);
  }
}

// Quarter turns are exact: each lit pixel of the plain text reappears turned.
TEST(GdiText, QuarterTurnsMoveEveryPixel) {
  const int rx = 20, ry = 20;
  Surface plain(40, 40);
  HFONT f0 = MakeFont(13);
  HGDIOBJ old0 = SelectObject(plain.dc(), f0);
  TextOutW(plain.dc(), rx, ry, u"Rg", 2);
  struct Case {
    LONG escapement;
    int a, b, c, d;  // (col, row) of the plain text lands at (rx + a*col + b*row, ry + c*col + d*row) + offset
    int ox, oy;
  } cases[] = {{900, 0, 1, -1, 0, 0, -1}, {1800, -1, 0, 0, -1, -1, -1}, {2700, 0, -1, 1, 0, -1, 0}};
  for (const auto& c : cases) {
    Surface s(60, 60);
    HFONT f = MakeFont(13, c.escapement);
    HGDIOBJ old = SelectObject(s.dc(), f);
    SetBkMode(s.dc(), OPAQUE);
    SetBkColor(s.dc(), kBlue);
    TextOutW(s.dc(), rx + 10, ry + 10, u"Rg", 2);
    int lit = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        if (GetPixel(plain.dc(), x, y) != kBlack) continue;
        ++lit;
        const int col = x - rx, row = y - ry;
        const int tx = rx + 10 + c.a * col + c.b * row + c.ox, ty = ry + 10 + c.c * col + c.d * row + c.oy;
        EXPECT_EQ(GetPixel(s.dc(), tx, ty), kBlack) << c.escapement << " " << col << "," << row;
      }
    EXPECT_EQ(LitBox(s, 60, 60, kBlack).count, lit) << c.escapement;
    SelectObject(s.dc(), old);
    DeleteObject(f);
  }
  SelectObject(plain.dc(), old0);
  DeleteObject(f0);
}

// Pieces of ink: 8-connected groups of pixels of the colour.
int InkPieces(const Surface& s, int w, int h, COLORREF ink) {
  std::vector<char> seen(static_cast<std::size_t>(w * h), 0);
  int pieces = 0;
  std::vector<std::pair<int, int>> stack;
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      if (seen[y0 * w + x0] || GetPixel(s.dc(), x0, y0) != ink) continue;
      ++pieces;
      seen[y0 * w + x0] = 1;
      stack.assign(1, {x0, y0});
      while (!stack.empty()) {
        const auto [x, y] = stack.back();
        stack.pop_back();
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h || seen[ny * w + nx]) continue;
            if (GetPixel(s.dc(), nx, ny) != ink) continue;
            seen[ny * w + nx] = 1;
            stack.push_back({nx, ny});
          }
      }
    }
  return pieces;
}

// Turned text at any angle is as whole as plain text: each glyph of one
// stroke stays one piece, carries about as much ink, and the line keeps the
// plain advances along its turned baseline, inside its turned cell.
TEST(GdiText, TurnedGlyphsStayWhole) {
  const LONG angles[] = {150, 300, 450, 600, 1200, 2100, 3000, 3300};
  const struct {
    LONG height, weight;
  } fonts[] = {{14, FW_NORMAL}, {12, FW_NORMAL}, {14, FW_BOLD}};
  const int n = 48, r = 24;
  for (const auto& font : fonts) {
    for (const char16_t ch : std::u16string_view(u"7TH AVE8kMWZ")) {
      if (ch == u' ') continue;
      Surface plain(n, n);
      HFONT f0 = MakeFont(font.height, 0, font.weight);
      HGDIOBJ old0 = SelectObject(plain.dc(), f0);
      SetBkMode(plain.dc(), TRANSPARENT);
      TextOutW(plain.dc(), r, r, &ch, 1);
      ASSERT_EQ(InkPieces(plain, n, n, kBlack), 1) << char(ch);
      const int plainInk = LitBox(plain, n, n, kBlack).count;
      for (const LONG a : angles) {
        Surface s(n, n);
        HFONT f = MakeFont(font.height, a, font.weight);
        HGDIOBJ old = SelectObject(s.dc(), f);
        SetBkMode(s.dc(), TRANSPARENT);
        TextOutW(s.dc(), r, r, &ch, 1);
        EXPECT_EQ(InkPieces(s, n, n, kBlack), 1) << char(ch) << " at " << a << " height " << font.height;
        const int ink = LitBox(s, n, n, kBlack).count;
        EXPECT_GE(ink * 10, plainInk * 6) << char(ch) << " at " << a;
        EXPECT_LE(ink * 10, plainInk * 16) << char(ch) << " at " << a;
        SelectObject(s.dc(), old);
        DeleteObject(f);
      }
      SelectObject(plain.dc(), old0);
      DeleteObject(f0);
    }
  }

  // A whole line: its ink, taken back into the text's own frame, spans what
  // the plain line spans (to a pixel) and stays within the cell.
  const char16_t* line = u"7TH AVE";
  const int w = 120, rx = 60, ry = 60;
  Surface plain(w, w);
  HFONT f0 = MakeFont(14);
  HGDIOBJ old0 = SelectObject(plain.dc(), f0);
  SetBkMode(plain.dc(), TRANSPARENT);
  TextOutW(plain.dc(), rx, ry, line, 7);
  SIZE ext;
  GetTextExtentPoint32W(plain.dc(), line, 7, &ext);
  const Box pb = LitBox(plain, w, w, kBlack);
  for (const LONG a : angles) {
    Surface s(w, w);
    HFONT f = MakeFont(14, a);
    HGDIOBJ old = SelectObject(s.dc(), f);
    SetBkMode(s.dc(), TRANSPARENT);
    TextOutW(s.dc(), rx, ry, line, 7);
    const double t = a * 3.14159265358979323846 / 1800.0, sn = std::sin(t), cs = std::cos(t);
    double lu = 1e9, hu = -1e9, lv = 1e9, hv = -1e9;
    for (int y = 0; y < w; ++y)
      for (int x = 0; x < w; ++x) {
        if (GetPixel(s.dc(), x, y) != kBlack) continue;
        const double dx = x + 0.5 - rx, dy = y + 0.5 - ry;
        const double u = dx * cs - dy * sn, v = dx * sn + dy * cs;
        lu = std::min(lu, u), hu = std::max(hu, u), lv = std::min(lv, v), hv = std::max(hv, v);
      }
    EXPECT_NEAR(lu, pb.left - rx + 0.5, 1.5) << a;
    EXPECT_NEAR(hu, pb.right - rx + 0.5, 1.5) << a;
    EXPECT_GE(lv, -1.0) << a;
    EXPECT_LE(hv, ext.cy + 1.0) << a;
    SelectObject(s.dc(), old);
    DeleteObject(f);
  }
  SelectObject(plain.dc(), old0);
  DeleteObject(f0);
}

TEST(GdiText, TextFarOffTheSurfaceDrawsNothing) {
  Surface s(8, 8);
  HFONT f = MakeFont(13, 450);
  HGDIOBJ old = SelectObject(s.dc(), f);
  EXPECT_TRUE(TextOutW(s.dc(), -2000000000, 2000000000, u"MAIN", 4));
  SelectObject(s.dc(), GetStockObject(SYSTEM_FONT));
  EXPECT_TRUE(TextOutW(s.dc(), 2000000000, -5, u"MAIN", 4));
  EXPECT_TRUE(TextOutW(s.dc(), 0, 2147483640, u"MAIN", 4));
  EXPECT_TRUE(TextOutW(s.dc(), -2147483600, 0, u"MAIN", 4));
  EXPECT_EQ(LitBox(s, 8, 8, kWhite).count, 64);
  SelectObject(s.dc(), old);
  DeleteObject(f);
}

// The pixels of a word drawn plain and turned in a font of that height.
std::vector<std::string> Word(LONG height) {
  Surface s(90, 60);
  std::vector<std::string> rows;
  for (LONG escapement : {0, 300}) {
    s.Clear(kWhite);
    HFONT f = MakeFont(height, escapement);
    HGDIOBJ old = SelectObject(s.dc(), f);
    SetBkMode(s.dc(), TRANSPARENT);
    TextOutW(s.dc(), 8, escapement ? 40 : 4, u"Elm 5", 5);
    SelectObject(s.dc(), old);
    DeleteObject(f);
    const std::vector<std::string> r = s.Rows();
    rows.insert(rows.end(), r.begin(), r.end());
  }
  return rows;
}

// A font's face is closed once its last font is gone and a few more faces
// have been let go since (a program making fonts of ever new heights keeps
// what its live fonts use and a few more), and a face opened again draws as
// before: its glyphs are not mistaken for those of a face closed meanwhile.
TEST(GdiText, FacesGoWithTheirFontsButAFew) {
  const std::size_t before = platform::gdi::testing::OpenFaceCount();
  const std::vector<std::string> first = Word(20);
  std::vector<HFONT> live;
  for (LONG h = 60; h < 70; ++h) live.push_back(MakeFont(h));
  const std::vector<std::string> held = Word(65);  // a face a live font keeps open
  for (LONG h = 21; h < 51; ++h) Word(h);
  EXPECT_LE(platform::gdi::testing::OpenFaceCount(), before + live.size() + 8);
  EXPECT_GE(platform::gdi::testing::OpenFaceCount(), before + live.size());
  EXPECT_EQ(Word(65), held);
  EXPECT_EQ(Word(20), first);
  for (HFONT f : live) DeleteObject(f);
  for (LONG h = 21; h < 51; ++h) Word(h);
  EXPECT_LE(platform::gdi::testing::OpenFaceCount(), before + 8);
}

}  // namespace
