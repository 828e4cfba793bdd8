// Polygon: pixel centres inside by the fill mode, left and top edges in,
// right and bottom out, against a brute-force test of each centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "surface.h"

using gdi_test::kBlack;
using gdi_test::kRed;
using gdi_test::Selected;
using gdi_test::Surface;
using Rows = std::vector<std::string>;

namespace {

// Crossings of the ray from (px, py) to the right, half-open in y, with
// their directions: the winding number, and the crossing count for the
// even-odd rule. A centre exactly on an edge counts as right of it (left
// edges in, right edges out).
void Count(const std::vector<POINT>& pts, double px, double py, int* winding, int* crossings) {
  *winding = *crossings = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const POINT a = pts[i], b = pts[(i + 1) % pts.size()];
    if (a.y == b.y) continue;
    const bool down = a.y < b.y;
    const POINT t = down ? a : b, u = down ? b : a;
    if (py < t.y || py >= u.y) continue;
    const double x = t.x + (py - t.y) * (double(u.x) - t.x) / (double(u.y) - t.y);
    if (x <= px) {
      *winding += down ? 1 : -1;
      ++*crossings;
    }
  }
}

Rows Expected(const std::vector<POINT>& pts, int w, int h, bool windingMode) {
  Rows rows(static_cast<std::size_t>(h), std::string(static_cast<std::size_t>(w), '.'));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      int wn, cn;
      Count(pts, x + 0.5, y + 0.5, &wn, &cn);
      if (windingMode ? wn != 0 : cn % 2 != 0) rows[y][x] = 'r';
    }
  return rows;
}

Rows Fill(const std::vector<POINT>& pts, int w, int h, int mode) {
  Surface s(w, h);
  SetPolyFillMode(s.dc(), mode);
  Selected brush(s.dc(), CreateSolidBrush(kRed));
  HGDIOBJ old = SelectObject(s.dc(), GetStockObject(NULL_PEN));
  EXPECT_TRUE(Polygon(s.dc(), pts.data(), static_cast<int>(pts.size())));
  SelectObject(s.dc(), old);
  return s.Rows();
}

TEST(GdiPolygon, FillsTheCentresInsideByEitherMode) {
  const std::vector<std::vector<POINT>> shapes{
      {{2, 1}, {14, 3}, {6, 11}},
      {{10, 0}, {16, 15}, {1, 5}, {19, 5}, {4, 15}},  // a star: hollow centre under ALTERNATE
      {{0, 0}, {18, 0}, {18, 12}, {0, 12}, {4, 3}, {4, 9}, {14, 9}, {14, 3}, {4, 3}, {0, 12}},
      {{3, 2}, {17, 9}, {3, 9}, {17, 2}},  // bow tie
      {{-5, -3}, {25, 4}, {9, 30}},        // off the surface
  };
  for (std::size_t i = 0; i < shapes.size(); ++i)
    for (int mode : {ALTERNATE, WINDING}) {
      EXPECT_EQ(Fill(shapes[i], 20, 16, mode), Expected(shapes[i], 20, 16, mode == WINDING))
          << "shape " << i << " mode " << mode;
    }
  // The star differs between the modes.
  EXPECT_NE(Fill(shapes[1], 20, 16, ALTERNATE), Fill(shapes[1], 20, 16, WINDING));
}

TEST(GdiPolygon, AnAxisAlignedPolygonFillsAsRectangleDoes) {
  Surface a(8, 6), b(8, 6);
  for (Surface* s : {&a, &b}) SelectObject(s->dc(), GetStockObject(NULL_PEN));
  Selected ba(a.dc(), CreateSolidBrush(kBlack)), bb(b.dc(), CreateSolidBrush(kBlack));
  const POINT box[] = {{1, 1}, {6, 1}, {6, 5}, {1, 5}};
  Polygon(a.dc(), box, 4);
  Rectangle(b.dc(), 1, 1, 6, 5);
  EXPECT_EQ(a.Rows(), b.Rows());
  EXPECT_EQ(a.Rows()[1], ".#####..");
}

TEST(GdiPolygon, OutlinesWithThePenAndKeepsFarOffPointsExact) {
  Surface s(8, 6);
  SelectObject(s.dc(), GetStockObject(NULL_BRUSH));
  const POINT tri[] = {{1, 1}, {6, 1}, {1, 5}};
  Polygon(s.dc(), tri, 3);
  EXPECT_EQ(s.Rows()[1], ".######.");
  EXPECT_EQ(s.Rows()[5], ".#......");
  // Corners two billion pixels away: the visible rows only, each exact.
  const std::vector<POINT> far{{-2000000000, -2000000000}, {2000000000, 7}, {-2000000000, 2000000000}};
  EXPECT_EQ(Fill(far, 20, 16, WINDING), Expected(far, 20, 16, true));
  EXPECT_EQ(SetPolyFillMode(s.dc(), WINDING), ALTERNATE);
  EXPECT_EQ(SetPolyFillMode(s.dc(), 7), 0);
  EXPECT_EQ(GetPolyFillMode(s.dc()), WINDING);
  EXPECT_FALSE(Polygon(s.dc(), tri, 1));
}

}  // namespace
