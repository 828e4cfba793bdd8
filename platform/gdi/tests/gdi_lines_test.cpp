/*
 * Draws lines through GDI calls and compares the resulting pixels with small text pictures, where
 * '#' is a black pixel, 'r' a red one and '.' one left untouched. Tests that draw make their own
 * Surface and work through its device context, so nothing carries over between them. Pen,
 * background mode, current position and clip live in that context and must be set before the line
 * they affect. One test compares two surfaces pixel by pixel instead, and the last checks only
 * which pens are refused.
 */
#include <gtest/gtest.h>

#include <vector>

#include "surface.h"

using gdi_test::kBlack;
using gdi_test::kRed;
using gdi_test::Selected;
using gdi_test::Surface;
using Rows = std::vector<std::string>;

namespace {

// One line from a to b on an 8 by 4 surface. Each string in want is a row from the top, so a new
// case needs four strings of eight characters.
struct LineCase {
  const char* name;
  POINT a, b;
  Rows want;
};

// A line lights its walk from the first point up to, not including, the last.
TEST(GdiLines, EndPixels) {
  // Off-axis pixels go to the nearest row or column. In "shallow", y is 2x/7: x = 1 gives 0.29 and
  // stays on row 0, x = 2 gives 0.57 and moves to row 1, x = 6 gives 1.71 and lands on row 2.
  const LineCase cases[] = {
      {"right", {1, 1}, {6, 1}, {"........", ".#####..", "........", "........"}},
      {"left", {6, 1}, {1, 1}, {"........", "..#####.", "........", "........"}},
      {"down", {2, 0}, {2, 3}, {"..#.....", "..#.....", "..#.....", "........"}},
      {"diagonal", {0, 0}, {3, 3}, {"#.......", ".#......", "..#.....", "........"}},
      {"shallow", {0, 0}, {7, 2}, {"##......", "..####..", "......#.", "........"}},
      {"steep up", {1, 3}, {2, 0}, {"........", "..#.....", ".#......", ".#......"}},
      {"zero length", {3, 2}, {3, 2}, {"........", "........", "........", "........"}},
  };
  for (const auto& c : cases) {
    Surface s(8, 4);
    MoveToEx(s.dc(), c.a.x, c.a.y, nullptr);
    ASSERT_TRUE(LineTo(s.dc(), c.b.x, c.b.y));
    EXPECT_EQ(s.Rows(), c.want) << c.name;
  }
}

// Each segment omits its end point and the next one starts there, so (4,0) and (4,3) are lit once
// and only the final (1,3) stays blank. Fewer than two points, or a null array, makes the call
// fail.
TEST(GdiLines, PolylineDrawsEachVertexOnceAndLeavesOutTheLast) {
  Surface s(6, 4);
  const POINT pts[] = {{0, 0}, {4, 0}, {4, 3}, {1, 3}};
  ASSERT_TRUE(Polyline(s.dc(), pts, 4));
  EXPECT_EQ(s.Rows(), (Rows{"#####.", "....#.", "....#.", "..###."}));
  EXPECT_FALSE(Polyline(s.dc(), pts, 1));
  EXPECT_FALSE(Polyline(s.dc(), nullptr, 2));
}

TEST(GdiLines, MoveToAndLineToKeepTheCurrentPosition) {
  Surface s(4, 4);
  // Starts at -1 so that reading 0 below proves the call wrote the context's initial position.
  POINT old{-1, -1};
  MoveToEx(s.dc(), 1, 1, &old);
  EXPECT_EQ(old.x, 0);
  EXPECT_EQ(old.y, 0);
  LineTo(s.dc(), 3, 1);
  LineTo(s.dc(), 3, 3);
  // Reads back where the last LineTo ended: the position is (3,3) even though that pixel is not
  // lit.
  MoveToEx(s.dc(), 0, 0, &old);
  EXPECT_EQ(old.x, 3);
  EXPECT_EQ(old.y, 3);
  EXPECT_EQ(s.Rows(), (Rows{"....", ".###", "...#", "...."}));
}

// Lines that start and end far off the surface give the same pixels on it as
// the same line drawn in full on a surface big enough to hold it.
TEST(GdiLines, ClippingKeepsTheWalk) {
  struct Case {
    POINT a, b;
  } cases[] = {
      {{-37, -5}, {81, 23}}, {{90, -40}, {-25, 31}}, {{5, -60}, {9, 70}}, {{-3, 17}, {70, -2}}, {{50, 9}, {-80, 10}},
  };
  // With this shift every case lies within 20..190 across and 40..170 down, so the large surface
  // clips nothing. Coordinates in a new case must stay within -100..199 to keep that true.
  const int ox = 100, oy = 100;  // the small surface's place in the large one
  for (const auto& c : cases) {
    Surface big(300, 300), small(24, 16);
    MoveToEx(big.dc(), c.a.x + ox, c.a.y + oy, nullptr);
    LineTo(big.dc(), c.b.x + ox, c.b.y + oy);
    MoveToEx(small.dc(), c.a.x, c.a.y, nullptr);
    LineTo(small.dc(), c.b.x, c.b.y);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 24; ++x)
        ASSERT_EQ(GetPixel(small.dc(), x, y), GetPixel(big.dc(), x + ox, y + oy))
            << "(" << c.a.x << "," << c.a.y << ")-(" << c.b.x << "," << c.b.y << ") at " << x << "," << y;
  }
}

TEST(GdiLines, HugeCoordinatesAreClippedWithoutWalking) {
  Surface s(6, 6);
  // The ends are 4,000,000,000 apart on each axis, more than a signed 32-bit int holds, so the
  // drawing code needs wider arithmetic for the differences.
  MoveToEx(s.dc(), -2000000000, -2000000000, nullptr);
  LineTo(s.dc(), 2000000000, 2000000000);  // the diagonal through the surface
  MoveToEx(s.dc(), 2100000000, 4, nullptr);
  LineTo(s.dc(), -2100000000, 4);
  EXPECT_EQ(s.Rows(), (Rows{"#.....", ".#....", "..#...", "...#..", "######", ".....#"}));
  // A far line that misses the surface draws nothing.
  Surface t(4, 4);
  // The x range spans the surface, but y only runs from -1000000000 to -1000000, so the whole line
  // passes above row 0.
  MoveToEx(t.dc(), -2000000000, -1000000000, nullptr);
  LineTo(t.dc(), 2000000000, -1000000);
  EXPECT_EQ(t.Rows(), (Rows{"....", "....", "....", "...."}));
}

// Wide pens stamp a round dot on every pixel of the walk.
TEST(GdiLines, WidePenDots) {
  // Width 0 draws like width 1. Even widths have no centre pixel and reach one further right and
  // down: around (3,3), width 2 covers columns 3 to 4 and width 4 columns 2 to 5. From width 4 up
  // the dot loses its corners.
  struct Case {
    int width;
    Rows want;
  } cases[] = {
      {0, {".......", ".......", ".......", "...#...", ".......", ".......", "......."}},
      {1, {".......", ".......", ".......", "...#...", ".......", ".......", "......."}},
      {2, {".......", ".......", ".......", "...##..", "...##..", ".......", "......."}},
      {3, {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."}},
      {4, {".......", ".......", "...##..", "..####.", "..####.", "...##..", "......."}},
      {5, {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}},
      {9, {".......", "..###..", ".#####.", ".#####.", ".#####.", "..###..", "......."}},  // capped at 5
  };
  for (const auto& c : cases) {
    Surface s(7, 7);
    Selected pen(s.dc(), CreatePen(PS_SOLID, c.width, kBlack));
    MoveToEx(s.dc(), 3, 3, nullptr);
    LineTo(s.dc(), 4, 3);  // a walk of one pixel
    EXPECT_EQ(s.Rows(), c.want) << "width " << c.width;
  }
}

TEST(GdiLines, WidePenPolylineCoversItsCorner) {
  Surface s(10, 9);
  Selected pen(s.dc(), CreatePen(PS_SOLID, 3, kBlack));
  // The walk stops at (6,6), and the dot adds one pixel on every side, hence columns 1 to 7 and
  // rows 1 to 7.
  const POINT pts[] = {{2, 2}, {6, 2}, {6, 7}};
  Polyline(s.dc(), pts, 3);
  EXPECT_EQ(s.Rows(), (Rows{"..........", ".#######..", ".#######..", ".#######..", ".....###..", ".....###..",
                            ".....###..", ".....###..", ".........."}));
}

// Dashes are 6 on, 4 off, counted along the walk and running on across the
// vertices of a polyline.
TEST(GdiLines, DashPatternRunsOnAcrossVertices) {
  Surface s(14, 5);
  Selected pen(s.dc(), CreatePen(PS_DASH, 1, kBlack));
  SetBkMode(s.dc(), TRANSPARENT);
  // The first segment uses counts 0 to 12, so the corner is count 13, phase 3 of 10. Three dash
  // pixels remain, at rows 0 to 2, before the gap begins.
  const POINT pts[] = {{0, 0}, {13, 0}, {13, 5}};
  Polyline(s.dc(), pts, 3);
  EXPECT_EQ(s.Rows(), (Rows{"######....####", ".............#", ".............#", "..............", ".............."}));
}

TEST(GdiLines, DashGapsTakeTheBackgroundOnlyWhenOpaque) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Surface s(12, 1);
    // A three-pixel dot would spill into both ends of the gap; all four gap pixels staying clear
    // in transparent mode shows the width is ignored.
    Selected pen(s.dc(), CreatePen(PS_DASH, 3, kBlack));  // dashes are one pixel wide
    SetBkColor(s.dc(), kRed);
    SetBkMode(s.dc(), mode);
    MoveToEx(s.dc(), 0, 0, nullptr);
    LineTo(s.dc(), 12, 0);
    EXPECT_EQ(s.Rows()[0], mode == OPAQUE ? "######rrrr##" : "######....##");
  }
}

TEST(GdiLines, DashCountRunsOnAcrossLineToAndRestartsAtMoveTo) {
  Surface s(12, 2);
  Selected pen(s.dc(), CreatePen(PS_DASH, 1, kBlack));
  SetBkMode(s.dc(), TRANSPARENT);
  MoveToEx(s.dc(), 0, 0, nullptr);
  LineTo(s.dc(), 4, 0);
  LineTo(s.dc(), 12, 0);
  // Column 4 is phase 0 again after this move, so the dash fills columns 4 to 9. Continuing the
  // old count would give a different row.
  MoveToEx(s.dc(), 4, 1, nullptr);
  LineTo(s.dc(), 12, 1);
  EXPECT_EQ(s.Rows(), (Rows{"######....##", "....######.."}));
}

TEST(GdiLines, DashPhaseSurvivesClipping) {
  Surface s(10, 1);
  Selected pen(s.dc(), CreatePen(PS_DASH, 1, kBlack));
  SetBkMode(s.dc(), TRANSPARENT);
  // Three dash pixels are left at column 0, then four off, then the next dash from column 7.
  // Clipping must therefore add the skipped pixels to the dash count.
  MoveToEx(s.dc(), -1000000003, 0, nullptr);  // 1e9 + 3 pixels before column 0: phase 3 there
  LineTo(s.dc(), 10, 0);
  EXPECT_EQ(s.Rows()[0], "###....###");
}

TEST(GdiLines, NullPenDrawsNothing) {
  Surface s(4, 1);
  SelectObject(s.dc(), GetStockObject(NULL_PEN));
  MoveToEx(s.dc(), 0, 0, nullptr);
  LineTo(s.dc(), 4, 0);
  EXPECT_EQ(s.Rows()[0], "....");
  SelectObject(s.dc(), GetStockObject(BLACK_PEN));
}

TEST(GdiLines, ClipRectangleLimitsDrawing) {
  Surface s(6, 3);
  // Right and bottom edges are exclusive: columns 2 to 3 and rows 0 to 1 stay drawable.
  EXPECT_EQ(IntersectClipRect(s.dc(), 2, 0, 4, 2), SIMPLEREGION);
  MoveToEx(s.dc(), 0, 1, nullptr);
  LineTo(s.dc(), 6, 1);
  // Outside the clip, both writing and reading a pixel report CLR_INVALID.
  EXPECT_EQ(SetPixel(s.dc(), 0, 0, kRed), CLR_INVALID);
  EXPECT_EQ(GetPixel(s.dc(), 0, 0), CLR_INVALID);
  RECT box;
  EXPECT_EQ(GetClipBox(s.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 2);
  EXPECT_EQ(box.right, 4);
  EXPECT_EQ(box.bottom, 2);
  // Normalised, this is the single pixel (4,2). It lies outside the earlier clip, so its being lit
  // shows that SelectClipRgn replaces the clip rather than intersecting it.
  HRGN r = CreateRectRgn(5, 2, 4, 3);  // corners in either order
  EXPECT_EQ(SelectClipRgn(s.dc(), r), SIMPLEREGION);
  // The context keeps its own copy of the region, so the handle can go before the line is drawn.
  DeleteObject(r);
  MoveToEx(s.dc(), 0, 2, nullptr);
  LineTo(s.dc(), 6, 2);
  EXPECT_EQ(SelectClipRgn(s.dc(), nullptr), SIMPLEREGION);
  EXPECT_EQ(s.Rows(), (Rows{"......", "..##..", "....#."}));
}

}  // namespace

namespace {

// Each styled pen's pattern along a 20-pixel line, made by CreatePenIndirect
// and by ExtCreatePen as a cosmetic pen.
TEST(GdiLines, StyledPensRepeatTheirPatterns) {
  // Patterns restart after a full period: PS_DASHDOT is 6 on, 3 off, 1 on, 3 off, so its second
  // dash begins at column 13.
  struct Case {
    UINT style;
    const char* row;
  } cases[] = {
      {PS_DASH, "######....######...."},
      {PS_DOT, "#..#..#..#..#..#..#."},
      {PS_DASHDOT, "######...#...######."},
      {PS_DASHDOTDOT, "######...#...#...###"},
      {PS_SOLID | PS_ENDCAP_FLAT, "####################"},
      {PS_INSIDEFRAME, "####################"},
      {PS_NULL, "...................."},
  };
  for (const auto& c : cases) {
    for (bool extended : {false, true}) {
      // One column wider than the line, so the "." appended to each expected row checks that the
      // end pixel stays blank.
      Surface s(21, 1);
      // The pen width is the x of the POINT; y is not used.
      const LOGPEN lp{c.style, POINT{1, 0}, kBlack};
      const LOGBRUSH lb{BS_SOLID, kBlack, 0};
      HPEN pen = extended ? ExtCreatePen(c.style | PS_COSMETIC, 1, &lb, 0, nullptr) : CreatePenIndirect(&lp);
      ASSERT_NE(pen, nullptr) << c.style;
      SetBkMode(s.dc(), TRANSPARENT);
      {
        Selected sel(s.dc(), pen);
        const POINT pts[] = {{0, 0}, {20, 0}};
        Polyline(s.dc(), pts, 2);
      }
      EXPECT_EQ(s.Rows(), (Rows{std::string(c.row) + "."})) << c.style << " extended " << extended;
    }
  }
}

// A refusal is a null handle. Refused here are a brush that is not solid, a dash array given
// without a user style, a cosmetic pen wider than 1, a missing brush, and unknown style, cap or
// join values.
TEST(GdiLines, ExtCreatePenRefusesWhatItCannotDraw) {
  const LOGBRUSH solid{BS_SOLID, kRed, 0};
  const LOGBRUSH hatched{2, kRed, 0};
  const DWORD user[] = {2, 2};
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 3, &hatched, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 3, &solid, 2, user), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC, 3, &solid, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 3, nullptr, 0, nullptr), nullptr);
  const LOGPEN bad{9, POINT{1, 0}, kRed};
  EXPECT_EQ(CreatePenIndirect(&bad), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | 0x300, 3, &solid, 0, nullptr), nullptr);  // no such cap
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | 0x3000, 3, &solid, 0, nullptr), nullptr);  // no such join
}

}  // namespace
