#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

}  // namespace
