// Geometric pens (widths, caps, joins, dashes, inside frames), paths and
// polygon regions: pixel tables on small surfaces, and a geometric model of
// the stroke (distance to segments, join and cap shapes) that every pixel
// well inside or well outside the model must agree with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/msimg32.h"
#include "surface.h"

using gdi_test::kBlack;
using gdi_test::kBlue;
using gdi_test::kRed;
using gdi_test::kWhite;
using gdi_test::Selected;
using gdi_test::Surface;
using Rows = std::vector<std::string>;

namespace {

// The solid brush gives the stroke its colour, and no custom dash array is passed, so style must
// name one of the predefined patterns.
HPEN Geo(DWORD style, DWORD width, COLORREF c = kBlack) {
  const LOGBRUSH lb{BS_SOLID, c, 0};
  return ExtCreatePen(style | PS_GEOMETRIC, width, &lb, 0, nullptr);
}

// Strokes the points on a fresh surface and returns its rows from the top, read as rows[y][x]: '.'
// is the untouched ground and '#' black. The surface is new for each call, so strokes never mix.
Rows Draw(int w, int h, HPEN pen, const std::vector<POINT>& pts) {
  Surface s(w, h);
  Selected sel(s.dc(), pen);
  EXPECT_TRUE(Polyline(s.dc(), pts.data(), static_cast<int>(pts.size())));
  return s.Rows();
}

TEST(GdiGeometric, EndCapsOfAWidthFiveLine) {
  const std::vector<POINT> line{{3, 4}, {9, 4}};
  // Pixel centres lie on whole coordinates and the far end is exclusive: x from 3 up to but not
  // including 9 gives columns 3 to 8, and 2.5 either side of y = 4 gives rows 2 to 6.
  const Rows flat{"..............", "..............", "...######.....", "...######.....", "...######.....",
                  "...######.....", "...######.....", "..............", ".............."};
  // Square caps add half the width, 2.5, at both ends: 0.5 to 11.5 holds columns 1 to 11.
  const Rows square{"..............", "..............", ".###########..", ".###########..", ".###########..",
                    ".###########..", ".###########..", "..............", ".............."};
  // On rows 2 and 6, two pixels off the axis, the half circle reaches sqrt(6.25 - 4) = 1.5 beyond
  // the ends, so these rows hold columns 2 to 10 only.
  const Rows round{"..............", "..............", "..#########...", ".###########..", ".###########..",
                   ".###########..", "..#########...", "..............", ".............."};
  EXPECT_EQ(Draw(14, 9, Geo(PS_ENDCAP_FLAT, 5), line), flat);
  EXPECT_EQ(Draw(14, 9, Geo(PS_ENDCAP_SQUARE, 5), line), square);
  EXPECT_EQ(Draw(14, 9, Geo(PS_ENDCAP_ROUND, 5), line), round);
  // A line of no length: the dot of its caps.
  const std::vector<POINT> dot{{3, 3}, {3, 3}};
  EXPECT_EQ(Draw(7, 7, Geo(PS_ENDCAP_SQUARE, 3), dot),
            (Rows{".......", ".......", "..###..", "..###..", "..###..", ".......", "......."}));
  // Flat caps add nothing to a line without length, so nothing is drawn.
  EXPECT_EQ(Draw(7, 7, Geo(PS_ENDCAP_FLAT, 3), dot), Rows(7, "......."));
  // Width 0 draws as 1: the pixels of the line and, with round caps, both ends.
  EXPECT_EQ(Draw(8, 3, Geo(PS_ENDCAP_FLAT, 0), {{1, 1}, {6, 1}}), (Rows{"........", ".#####..", "........"}));
  // The round caps add column 6, the end point that flat caps leave out.
  EXPECT_EQ(Draw(8, 3, Geo(PS_ENDCAP_ROUND, 1), {{1, 1}, {6, 1}}), (Rows{"........", ".######.", "........"}));
}

TEST(GdiGeometric, JoinsOfARightAngle) {
  const std::vector<POINT> corner{{1, 5}, {5, 5}, {5, 9}};
  // Flat caps, so only the join differs: the outer corner square (miter),
  // cut across (bevel) or rounded.
  const Rows miter{"..........", "..........", "..........", "..........", ".######...", ".######...",
                   ".######...", "....###...", "....###...", ".........."};
  // Differs from the miter in a single pixel, (6,4). The bevel cuts from (5,3.5) to (6.5,5), the
  // line x - y = 1.5, and that pixel with x - y = 2 lies beyond it.
  const Rows bevel{"..........", "..........", "..........", "..........", ".#####....", ".######...",
                   ".######...", "....###...", "....###...", ".........."};
  EXPECT_EQ(Draw(10, 10, Geo(PS_ENDCAP_FLAT | PS_JOIN_MITER, 3), corner), miter);
  EXPECT_EQ(Draw(10, 10, Geo(PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3), corner), bevel);
}

TEST(GdiGeometric, MiterLimitBevelsSharpCorners) {
  // A turn of almost 180 degrees: the miter would reach far beyond the
  // limit of 10 widths, so the corner is bevelled; a right angle is not.
  const std::vector<POINT> sharp{{2, 10}, {40, 12}, {2, 14}};
  // The two directions have a dot product of about -0.9945, so the miter would be sqrt(2 /
  // 0.0055), about 19 widths long, well over the limit.
  Rows m = Draw(60, 25, Geo(PS_ENDCAP_FLAT | PS_JOIN_MITER, 3), sharp);
  Rows b = Draw(60, 25, Geo(PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 3), sharp);
  EXPECT_EQ(m, b);
  // A turn of 90 degrees (miter length 1.41 widths) keeps its miter.
  const std::vector<POINT> right{{2, 10}, {20, 10}, {20, 20}};
  // Guards against a stroker that bevels whatever the angle, which would pass the comparison
  // above.
  EXPECT_NE(Draw(30, 25, Geo(PS_ENDCAP_FLAT | PS_JOIN_MITER, 5), right),
            Draw(30, 25, Geo(PS_ENDCAP_FLAT | PS_JOIN_BEVEL, 5), right));
}

// The stroke as geometry, every boundary moved out by e (in by -e): the
// point lies within h + e of a segment's body (its projection inside the
// segment, or within h beyond an end with square caps), within h + e of a
// point with round joins or caps, or inside a join's bevel triangle or
// miter quadrilateral of half-width h + e.
struct Pt {
  double x, y;
};
// The z part of the cross product. With y growing downwards a positive value is a clockwise turn
// on the screen, and with a unit vector a its size is the distance of b from the line along a.
double Cross(Pt a, Pt b) { return a.x * b.y - a.y * b.x; }
// True when p lies on the same side of all edges. The first nonzero side sets the sign to match,
// so the corners may be listed in either direction, as the joins below need for left and right
// turns.
bool InConvex(const std::vector<Pt>& poly, Pt p) {
  int sign = 0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Pt a = poly[i], b = poly[(i + 1) % poly.size()];
    const double c = Cross(Pt{b.x - a.x, b.y - a.y}, Pt{p.x - a.x, p.y - a.y});
    const int s = c > 0 ? 1 : c < 0 ? -1 : 0;
    // A point on the line of an edge does not decide anything; the other edges do, so the border
    // counts as inside.
    if (s == 0) continue;
    if (sign == 0) sign = s;
    if (s != sign) return false;
  }
  return true;
}
// Tests q against bodies, caps and joins in turn and returns true at the first hit. Neighbouring
// points of p must differ, because the segment length is a divisor. h0 is half the pen width; e
// above 0 gives an outer bound of the stroke, below 0 an inner one.
bool InStroke(const std::vector<Pt>& p, double h0, double e, int cap, int join, Pt q) {
  const std::size_t n = p.size();
  const double h = h0 + e;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Pt a = p[i], b = p[i + 1];
    const double l = std::hypot(b.x - a.x, b.y - a.y);
    const Pt d{(b.x - a.x) / l, (b.y - a.y) / l};
    // t is how far q lies along the segment from a, and off how far it lies to the side of it.
    const double t = (q.x - a.x) * d.x + (q.y - a.y) * d.y, off = std::abs(Cross(d, Pt{q.x - a.x, q.y - a.y}));
    // Only the two outer ends of the polyline get square caps. With h0 = 2.5 and e = 0, a single
    // segment of length 6 covers t from -2.5 to 8.5; with flat caps it covers 0 to 6.
    const double lo = cap == PS_ENDCAP_SQUARE && i == 0 ? -h : -e;
    const double hi = cap == PS_ENDCAP_SQUARE && i + 2 == n ? l + h : l + e;
    if (t >= lo && t <= hi && off <= h) return true;
  }
  auto near = [&](Pt v) { return std::hypot(q.x - v.x, q.y - v.y) <= h; };
  if (cap == PS_ENDCAP_ROUND && (near(p.front()) || near(p.back()))) return true;
  // Joins exist only at inner points, since the polyline is not closed.
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const Pt v = p[k];
    if (join == PS_JOIN_ROUND) {
      if (near(v)) return true;
      continue;
    }
    auto unit = [](Pt a, Pt b) {
      const double l = std::hypot(b.x - a.x, b.y - a.y);
      return Pt{(b.x - a.x) / l, (b.y - a.y) / l};
    };
    const Pt d1 = unit(p[k - 1], v), d2 = unit(v, p[k + 1]);
    const double c = Cross(d1, d2), dot = d1.x * d2.x + d1.y * d2.y;
    // Straight on, the bodies already meet and there is no gap to fill. An exact reversal lands
    // here too, which keeps 1 + dot from being a zero divisor below.
    if (std::abs(c) < 1e-12) continue;
    // Chooses the outer side of the turn, where the gap between the bodies is. Going right and
    // then down, d1 = (1,0) and d2 = (0,1) give c = 1 and s = -1, so n1 = (0,-h) points up and n2
    // = (h,0) to the right.
    const double s = c > 0 ? -1 : 1;
    const Pt n1{-d1.y * h * s, d1.x * h * s}, n2{-d2.y * h * s, d2.x * h * s};
    const Pt a{v.x + n1.x, v.y + n1.y}, b{v.x + n2.x, v.y + n2.y};
    // This root is the miter length in pen widths: 1.41 for a right angle, growing without bound
    // as the turn nears 180 degrees. Beyond 10 the bevel triangle is tested instead.
    if (join == PS_JOIN_MITER && std::sqrt(2 / (1 + dot)) <= 10) {
      // The sum of the normals has length h * sqrt(2 * (1 + dot)), so dividing by 1 + dot puts the
      // tip where the outer edges meet; for the right angle above that is v + (h,-h).
      const Pt tip{v.x + (n1.x + n2.x) / (1 + dot), v.y + (n1.y + n2.y) / (1 + dot)};
      if (InConvex({v, a, tip, b}, q)) return true;
    } else if (InConvex({v, a, b}, q)) {
      return true;
    }
  }
  return false;
}

TEST(GdiGeometric, StrokesAgreeWithTheModelAwayFromTheirEdges) {
  // The fixed seed makes a failure repeat on the next run with the same library.
  std::mt19937 rng(29);
  // Points keep 4 pixels from the border, but half of width 13 is 6.5, so some wide strokes may
  // also run off the surface.
  std::uniform_int_distribution<int> coord(4, 56);
  const int caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
  const int joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
  int checked = 0;
  for (int width : {1, 2, 3, 5, 8, 13}) {
    for (int cap : caps) {
      for (int join : joins) {
        std::vector<POINT> pts;
        for (int i = 0; i < 4; ++i) pts.push_back(POINT{coord(rng), coord(rng)});
        Surface s(60, 60);
        {
          Selected sel(s.dc(), Geo(static_cast<DWORD>(cap | join), static_cast<DWORD>(width)));
          Polyline(s.dc(), pts.data(), 4);
        }
        std::vector<Pt> model;
        for (const POINT& p : pts) {
          // Drops a point equal to the one before it, since InStroke divides by the segment
          // length. The stroke itself is drawn with all four points.
          if (model.empty() || model.back().x != p.x || model.back().y != p.y) model.push_back(Pt{double(p.x), double(p.y)});
        }
        // All four points fell together, leaving no segment to model.
        if (model.size() < 2) continue;
        const Rows rows = s.Rows();
        // Circles are drawn as polygons within 1/8 pixel of them.
        const double h = width / 2.0, band = 0.2;
        for (int y = 0; y < 60; ++y)
          for (int x = 0; x < 60; ++x) {
            const Pt q{double(x), double(y)};
            const bool lit = rows[y][x] == '#';
            // Inside the stroke shrunk by the band a pixel must be lit; outside the stroke grown
            // by it, it must not be.
            if (InStroke(model, h, -band, cap, join, q)) {
              EXPECT_TRUE(lit) << "w " << width << " cap " << cap << " join " << join << " at " << x << "," << y;
            } else if (!InStroke(model, h, band, cap, join, q)) {
              EXPECT_FALSE(lit) << "w " << width << " cap " << cap << " join " << join << " at " << x << "," << y;
            }
            ++checked;
          }
      }
    }
  }
  // Fails if the loops never came to compare a pixel.
  EXPECT_GT(checked, 0);
}

TEST(GdiGeometric, DashesInProportionToTheWidth) {
  struct Case {
    DWORD style;
    const char* row;
  } cases[] = {
      {PS_DASH, "######..######..####"},
      {PS_DOT, "##..##..##..##..##.."},
      {PS_DASHDOT, "######..##..######.."},
      {PS_DASHDOTDOT, "######..##..##..####"},
      {PS_SOLID, "####################"},
      {PS_INSIDEFRAME, "####################"},
      {PS_NULL, "...................."},
  };
  for (const Case& c : cases) {
    const Rows rows = Draw(21, 3, Geo(c.style | PS_ENDCAP_FLAT, 2), {{0, 1}, {20, 1}});
    // The line ends before column 20, hence the extra dot on each row. Width 2 about y = 1 covers
    // rows 0 and 1 and leaves row 2 blank.
    EXPECT_EQ(rows, (Rows{std::string(c.row) + ".", std::string(c.row) + ".", std::string(21, '.')})) << c.style;
  }
  // The pattern runs on across LineTo and restarts at MoveToEx.
  Surface s(21, 3);
  {
    Selected sel(s.dc(), Geo(PS_DASH | PS_ENDCAP_FLAT, 2));
    MoveToEx(s.dc(), 0, 1, nullptr);
    LineTo(s.dc(), 7, 1);
    // Column 7 is the second pixel of the first gap. As the pattern runs on, the next dash begins
    // at 8; a restart would have painted column 7.
    LineTo(s.dc(), 20, 1);
  }
  EXPECT_EQ(s.Rows()[1], "######..######..####.");
}

TEST(GdiGeometric, FarOffLinesDrawTheirVisiblePartQuickly) {
  // The dash pattern of a line begun 800 million pixels away (a whole
  // number of periods) is where it is for the line begun at 0.
  EXPECT_EQ(Draw(21, 3, Geo(PS_DASH | PS_ENDCAP_FLAT, 2), {{-800000000, 1}, {20, 1}}),
            Draw(21, 3, Geo(PS_DASH | PS_ENDCAP_FLAT, 2), {{0, 1}, {20, 1}}));
  // The ends fit a LONG but the length, 4000000000, does not fit 32 signed bits, so differences of
  // coordinates need a wider type.
  const Rows across = Draw(6, 5, Geo(PS_ENDCAP_ROUND, 3), {{-2000000000, 2}, {2000000000, 2}});
  EXPECT_EQ(across, (Rows{"......", "######", "######", "######", "......"}));
  const Rows dashedAcross =
      Draw(6, 5, Geo(PS_DOT | PS_JOIN_MITER, 3), {{-2000000000, -2000000000}, {2000000000, 2000000000}, {3, -2000000000}});
  // No pixels are compared here; what counts is that the call comes back with a drawn surface.
  EXPECT_EQ(dashedAcross.size(), 5u);
}

TEST(GdiGeometric, InsideFrameKeepsTheRectanglesOutlineInItsBox) {
  Surface in(14, 11), out(14, 11);
  {
    Selected a(in.dc(), Geo(PS_INSIDEFRAME | PS_JOIN_MITER, 3));
    Selected b(out.dc(), Geo(PS_SOLID | PS_JOIN_MITER, 3));
    // Without a brush the inside stays white, so the inner edge of the outline can be seen.
    SelectObject(in.dc(), GetStockObject(NULL_BRUSH));
    SelectObject(out.dc(), GetStockObject(NULL_BRUSH));
    Rectangle(in.dc(), 2, 2, 12, 9);
    Rectangle(out.dc(), 2, 2, 12, 9);
  }
  // The box ends before column 12 and row 9, so the outline fills columns 2 to 11 of rows 2 to 8
  // and leaves a hole of four pixels in row 5.
  EXPECT_EQ(in.Rows(), (Rows{"..............", "..............", "..##########..", "..##########..",
                             "..##########..", "..###....###..", "..##########..", "..##########..",
                             "..##########..", "..............", ".............."}));
  // Centred on the corner pixels, the plain pen reaches one pixel outside.
  EXPECT_EQ(out.Rows()[1], ".############.");
}

TEST(GdiGeometric, EachPixelIsWrittenOnceUnderARasterOperation) {
  // A polyline that crosses itself, with joins and caps overlapping its
  // bodies: inverting gives exactly the pixels that copying paints.
  const std::vector<POINT> pts{{3, 3}, {25, 20}, {25, 4}, {3, 20}, {14, 2}};
  for (DWORD style : {DWORD(PS_SOLID), DWORD(PS_DASH | PS_ENDCAP_SQUARE | PS_JOIN_MITER)}) {
    Surface copy(30, 24), inverted(30, 24);
    {
      Selected a(copy.dc(), Geo(style, 5));
      Selected b(inverted.dc(), Geo(style, 5));
      // R2_NOT ignores the pen colour and flips the ground. A pixel written twice would be white
      // again, so an overlap painted twice shows up as a hole.
      SetROP2(inverted.dc(), R2_NOT);
      Polyline(copy.dc(), pts.data(), 5);
      Polyline(inverted.dc(), pts.data(), 5);
    }
    EXPECT_EQ(copy.Rows(), inverted.Rows()) << style;
  }
}

// Paths: a widened path filled by a solid brush is the pen's stroke; an
// unwidened closed figure fills as Polygon does.
TEST(GdiPath, WidenedPathFillsAsThePenDraws) {
  const std::vector<POINT> pts{{3, 3}, {25, 20}, {25, 4}, {8, 14}};
  for (DWORD style : {DWORD(PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_BEVEL), DWORD(PS_DASHDOT | PS_JOIN_MITER),
                      DWORD(PS_SOLID | PS_ENDCAP_SQUARE)}) {
    Surface drawn(30, 24), filled(30, 24);
    {
      Selected a(drawn.dc(), Geo(style, 4, kRed));
      Polyline(drawn.dc(), pts.data(), 4);
    }
    {
      // The pen is blue and the brush red, so the rows can match the red stroke only if the pen
      // gives the shape and the brush the colour. The pen must still be selected when WidenPath
      // runs.
      Selected pen(filled.dc(), Geo(style, 4, kBlue));
      Selected brush(filled.dc(), CreateSolidBrush(kRed));
      EXPECT_TRUE(BeginPath(filled.dc()));
      EXPECT_TRUE(Polyline(filled.dc(), pts.data(), 4));
      EXPECT_EQ(filled.Rows(), Rows(24, std::string(30, '.')));  // recorded, not drawn
      EXPECT_TRUE(EndPath(filled.dc()));
      EXPECT_TRUE(WidenPath(filled.dc()));
      EXPECT_TRUE(FillPath(filled.dc()));
      EXPECT_FALSE(FillPath(filled.dc()));  // the path is gone
    }
    EXPECT_EQ(filled.Rows(), drawn.Rows()) << style;
  }
}

TEST(GdiPath, FiguresFillByTheFillModeAndCallsOutOfOrderFail) {
  // The edges of this five-pointed star cross, so the modes differ in the middle: WINDING fills
  // the centre and ALTERNATE leaves it open.
  const std::vector<POINT> star{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (int mode : {ALTERNATE, WINDING}) {
    Surface poly(21, 21), path(21, 21);
    {
      Selected brush(poly.dc(), CreateSolidBrush(kRed));
      // Polygon would also draw its outline with the pen; without one only the fill is left to
      // compare with FillPath.
      SelectObject(poly.dc(), GetStockObject(NULL_PEN));
      SetPolyFillMode(poly.dc(), mode);
      Polygon(poly.dc(), star.data(), 5);
    }
    {
      Selected brush(path.dc(), CreateSolidBrush(kRed));
      SetPolyFillMode(path.dc(), mode);
      BeginPath(path.dc());
      MoveToEx(path.dc(), star[0].x, star[0].y, nullptr);
      // The edge back to the first point is not recorded; FillPath closes the open figure itself.
      for (int i = 1; i < 5; ++i) LineTo(path.dc(), star[i].x, star[i].y);
      EndPath(path.dc());
      EXPECT_TRUE(FillPath(path.dc()));
    }
    EXPECT_EQ(path.Rows(), poly.Rows()) << mode;
  }
  // A lone MoveToEx adds no figure (no dot of the pen's caps); LineTo goes
  // on from the current position, a MoveToEx between begins a new figure.
  {
    Surface drawn(20, 12), widened(20, 12);
    auto lines = [](HDC dc) {
      // This point gets no line before the next MoveToEx. Were it taken as a figure, its square
      // caps would leave a 3 x 3 block around (15,9) that the other surface lacks.
      MoveToEx(dc, 15, 9, nullptr);
      MoveToEx(dc, 2, 2, nullptr);
      LineTo(dc, 10, 2);
      LineTo(dc, 10, 8);
      MoveToEx(dc, 14, 2, nullptr);
      LineTo(dc, 17, 6);
    };
    {
      Selected pen(drawn.dc(), Geo(PS_JOIN_MITER | PS_ENDCAP_SQUARE, 3));
      MoveToEx(drawn.dc(), 2, 2, nullptr);
      // The same two figures as direct polylines, the reference for what the recorded calls should
      // have built.
      const POINT first[] = {{2, 2}, {10, 2}, {10, 8}};
      Polyline(drawn.dc(), first, 3);
      const POINT second[] = {{14, 2}, {17, 6}};
      Polyline(drawn.dc(), second, 2);
    }
    {
      Selected pen(widened.dc(), Geo(PS_JOIN_MITER | PS_ENDCAP_SQUARE, 3));
      Selected brush(widened.dc(), CreateSolidBrush(kBlack));
      BeginPath(widened.dc());
      lines(widened.dc());
      EndPath(widened.dc());
      WidenPath(widened.dc());
      FillPath(widened.dc());
    }
    EXPECT_EQ(widened.Rows(), drawn.Rows());
  }
  Surface s(4, 4);
  // No path has been begun yet, so there is nothing to end or to widen.
  EXPECT_FALSE(EndPath(s.dc()));
  EXPECT_FALSE(WidenPath(s.dc()));
  EXPECT_TRUE(BeginPath(s.dc()));
  EXPECT_FALSE(FillPath(s.dc()));  // still open
  // The refused FillPath left the open path in place, so it can still be ended.
  EXPECT_TRUE(EndPath(s.dc()));
  EXPECT_FALSE(WidenPath(s.dc()));  // the black one-pixel pen does not widen
  EXPECT_TRUE(AbortPath(s.dc()));
  // AbortPath has thrown the path away, so there is nothing left to fill.
  EXPECT_FALSE(FillPath(s.dc()));
}

TEST(GdiPath, PatternBrushFillsAWidenedPathTiledFromTheOrigin) {
  HBITMAP tile = CreateBitmap(3, 2, 1, 32, nullptr);
  {
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, tile);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x) SetPixel(m, x, y, (x + y) % 2 ? kBlue : kRed);
    // The tile has to leave this context before it is used as a pattern, as a bitmap should not be
    // selected anywhere when a brush is made from it.
    SelectObject(m, old);
    DeleteDC(m);
  }
  Surface s(20, 12);
  {
    Selected pen(s.dc(), Geo(PS_ENDCAP_FLAT, 6));
    Selected brush(s.dc(), CreatePatternBrush(tile));
    SetROP2(s.dc(), R2_COPYPEN);
    BeginPath(s.dc());
    const POINT pts[] = {{2, 5}, {17, 5}};
    Polyline(s.dc(), pts, 2);
    EndPath(s.dc());
    WidenPath(s.dc());
    FillPath(s.dc());
  }
  DeleteObject(tile);
  const Rows rows = s.Rows();
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 20; ++x) {
      // Width 6 about y = 5 covers rows 2 to 7, and the flat ends give columns 2 to 16.
      const bool in = x >= 2 && x < 17 && y >= 2 && y < 8;
      // The tile is counted from the surface's origin, not from the shape's corner: pixel (3,2)
      // takes tile cell (0,0), red, where counting from (2,2) would give cell (1,0), blue.
      const char want = !in ? '.' : ((x % 3) + (y % 2)) % 2 ? 'b' : 'r';
      EXPECT_EQ(rows[y][x], want) << x << "," << y;
    }
}

// Regions: a polygon region holds the pixels Polygon fills, and clips
// every kind of output to them.
TEST(GdiRegion, PolygonRegionHoldsThePolygonsPixels) {
  const std::vector<POINT> star{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  for (int mode : {ALTERNATE, WINDING}) {
    Surface poly(21, 21), clipped(21, 21);
    {
      Selected brush(poly.dc(), CreateSolidBrush(kRed));
      SelectObject(poly.dc(), GetStockObject(NULL_PEN));
      SetPolyFillMode(poly.dc(), mode);
      Polygon(poly.dc(), star.data(), 5);
    }
    HRGN rgn = CreatePolygonRgn(star.data(), 5, mode);
    ASSERT_NE(rgn, nullptr);
    // COMPLEXREGION because the star is more than a single rectangle.
    EXPECT_EQ(SelectClipRgn(clipped.dc(), rgn), COMPLEXREGION);
    EXPECT_TRUE(DeleteObject(rgn));  // the context keeps its own copy
    RECT box{};
    EXPECT_EQ(GetClipBox(clipped.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    // The star's rightmost point is x = 20 and the box's right edge is exclusive, so column 19 is
    // the last it can hold.
    EXPECT_EQ(box.right, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, 21, 21};
    // The fill asks for the whole surface, so what appears is exactly what the region lets
    // through.
    FillRect(clipped.dc(), &all, red);
    DeleteObject(red);
    SelectClipRgn(clipped.dc(), nullptr);
    EXPECT_EQ(clipped.Rows(), poly.Rows()) << mode;
  }
  EXPECT_EQ(CreatePolygonRgn(nullptr, 3, WINDING), nullptr);
  const POINT two[] = {{0, 0}, {5, 5}};
  // 7 is neither ALTERNATE nor WINDING, so no region is made.
  EXPECT_EQ(CreatePolygonRgn(two, 2, 7), nullptr);
  // Two points enclose no area. That is still a valid region, only an empty one, and selecting it
  // clips everything away.
  HRGN empty = CreatePolygonRgn(two, 2, WINDING);
  Surface s(4, 4);
  EXPECT_EQ(SelectClipRgn(s.dc(), empty), NULLREGION);
  DeleteObject(empty);
}

// The region stays with the context: a rectangle narrows it, and a bitmap
// of another size selected later is clipped to the region's pixels on it.
TEST(GdiRegion, NarrowedAndCarriedToAnotherBitmap) {
  // The triangle is larger than both bitmaps, so a clip cut down to the 8 x 8 bitmap would lose
  // pixels that the 30 x 30 one needs.
  const POINT tri[] = {{0, 0}, {40, 0}, {0, 40}};
  HRGN rgn = CreatePolygonRgn(tri, 3, ALTERNATE);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP small = CreateBitmap(8, 8, 1, 32, nullptr), large = CreateBitmap(30, 30, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, small);
  SelectClipRgn(dc, rgn);
  DeleteObject(rgn);
  HBRUSH red = CreateSolidBrush(kRed);
  const RECT all{0, 0, 30, 30};
  FillRect(dc, &all, red);  // makes the mask for 8 x 8
  SelectObject(dc, large);
  // Narrows the region on the left after the bitmap has changed; the slanted edge remains, so the
  // result is still COMPLEXREGION.
  EXPECT_EQ(IntersectClipRect(dc, 5, 0, 30, 30), COMPLEXREGION);
  FillRect(dc, &all, red);
  DeleteObject(red);
  // The region must go before reading back, because GetPixel gives CLR_INVALID for pixels outside
  // the clip.
  SelectClipRgn(dc, nullptr);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      // centres inside x + y < 40 (the hypotenuse is a right edge: out)
      const bool in = x >= 5 && (x + 0.5) + (y + 0.5) < 40;
      EXPECT_EQ(GetPixel(dc, x, y), in ? kRed : kBlack) << x << "," << y;
    }
  SelectObject(dc, old);
  DeleteObject(small);
  DeleteObject(large);
  DeleteDC(dc);
}

TEST(GdiRegion, EveryKindOfOutputIsClippedToTheRegion) {
  // The shape has a notch at (12,12), so clipping to its bounding box, or to a single span in each
  // row, would not pass.
  const std::vector<POINT> shape{{2, 1}, {30, 6}, {20, 22}, {12, 12}, {3, 24}};
  HRGN rgn = CreatePolygonRgn(shape.data(), 5, WINDING);
  Surface src(32, 26);
  for (int y = 0; y < 26; ++y)
    for (int x = 0; x < 32; ++x) SetPixel(src.dc(), x, y, RGB(x * 8, y * 9, 77));
  HMODULE img = LoadLibraryA("msimg32.dll");
  // Both functions come from the loaded module, so it is freed only after the loop that calls
  // them.
  auto alpha = reinterpret_cast<AlphaBlendFn>(GetProcAddress(img, "AlphaBlend"));
  auto keyed = reinterpret_cast<TransparentBltFn>(GetProcAddress(img, "TransparentBlt"));
  const LOGFONTW lf{-14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, {}};
  // One kind of output under a name for the messages. draw runs on an unclipped and on a clipped
  // surface, so it must do the same on both and put back what it selects.
  struct Out {
    const char* name;
    std::function<void(HDC)> draw;
  } outs[] = {
      {"thin lines", [](HDC dc) { for (int y = 0; y < 26; y += 3) { MoveToEx(dc, 0, y, nullptr); LineTo(dc, 32, y + 5); } }},
      {"wide cosmetic pen", [](HDC dc) { Selected p(dc, CreatePen(PS_SOLID, 4, kRed)); const POINT q[] = {{0, 0}, {31, 25}, {0, 25}}; Polyline(dc, q, 3); }},
      {"dashed pen", [](HDC dc) { Selected p(dc, CreatePen(PS_DASH, 1, kRed)); Rectangle(dc, 1, 1, 30, 24); }},
      {"geometric pen", [](HDC dc) { Selected p(dc, Geo(PS_DASHDOT, 5, kBlue)); const POINT q[] = {{0, 3}, {31, 20}, {5, 25}}; Polyline(dc, q, 3); }},
      {"rectangle and ellipse", [](HDC dc) { Selected b(dc, CreateSolidBrush(kBlue)); Rectangle(dc, 0, 0, 20, 15); Ellipse(dc, 8, 6, 32, 26); }},
      {"polygon with a pattern brush", [](HDC dc) {
         HBITMAP t = CreateBitmap(5, 3, 1, 32, nullptr);
         { Selected b(dc, CreatePatternBrush(t)); const POINT q[] = {{0, 0}, {32, 2}, {16, 26}}; Polygon(dc, q, 3); }
         // The inner braces end the brush's use before its bitmap is deleted.
         DeleteObject(t); }},
      {"pixels", [](HDC dc) { for (int i = 0; i < 26 * 32; i += 7) SetPixel(dc, i % 32, i / 32, kRed); }},
      {"text", [&lf](HDC dc) { HFONT f = CreateFontIndirectW(&lf); HGDIOBJ o = SelectObject(dc, f); TextOutW(dc, 0, 4, u"Clip me", 7); SelectObject(dc, o); DeleteObject(f); }},
      {"blits", [&src](HDC dc) { BitBlt(dc, 0, 0, 32, 13, src.dc(), 0, 0, SRCCOPY); StretchBlt(dc, 0, 13, 32, 13, src.dc(), 0, 0, 16, 26, SRCCOPY); PatBlt(dc, 10, 0, 8, 26, DSTINVERT); }},
      {"imaging", [&](HDC dc) { const BLENDFUNCTION bf{AC_SRC_OVER, 0, 128, 0}; alpha(dc, 0, 0, 32, 13, src.dc(), 0, 0, 32, 13, bf); keyed(dc, 0, 13, 32, 13, src.dc(), 0, 0, 32, 13, RGB(0, 0, 77)); }},
      {"fill path", [](HDC dc) { Selected b(dc, CreateSolidBrush(kRed)); Selected p(dc, Geo(PS_SOLID, 7)); BeginPath(dc); const POINT q[] = {{0, 20}, {31, 2}}; Polyline(dc, q, 2); EndPath(dc); WidenPath(dc); FillPath(dc); }},
  };
  for (const Out& o : outs) {
    // plain shows the output unclipped, clipped the same output through the region, and inside the
    // region itself. A clipped pixel must equal plain inside the region and stay white outside it.
    Surface plain(32, 26), clipped(32, 26), inside(32, 26);
    o.draw(plain.dc());
    SelectClipRgn(clipped.dc(), rgn);
    o.draw(clipped.dc());
    // Taken off so that GetPixel below can read the pixels outside the region as well.
    SelectClipRgn(clipped.dc(), nullptr);
    // Which pixels the region holds: a fill through it.
    SelectClipRgn(inside.dc(), rgn);
    HBRUSH black = CreateSolidBrush(kBlack);
    const RECT all{0, 0, 32, 26};
    FillRect(inside.dc(), &all, black);
    DeleteObject(black);
    SelectClipRgn(inside.dc(), nullptr);
    int changed = 0;
    for (int y = 0; y < 26; ++y)
      for (int x = 0; x < 32; ++x) {
        const bool in = GetPixel(inside.dc(), x, y) == kBlack;
        const COLORREF want = in ? GetPixel(plain.dc(), x, y) : kWhite;
        EXPECT_EQ(GetPixel(clipped.dc(), x, y), want) << o.name << " at " << x << "," << y;
        // Counts pixels that lie in the region and were really painted; without them a draw that
        // does nothing would pass.
        changed += in && want != kWhite;
      }
    EXPECT_GT(changed, 0) << o.name;
  }
  FreeLibrary(img);
  DeleteObject(rgn);
}

// A pattern brush of an odd size (5 x 3), tiled from the brush origin, on
// every kind of fill, combined with the destination by the ROP2 code: each
// pixel of the shape once, the others untouched.
TEST(GdiFills, PatternBrushesOfAnySizeUnderRop2OnEveryFill) {
  HBITMAP tile = CreateBitmap(5, 3, 1, 32, nullptr);
  {
    HDC m = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(m, tile);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) SetPixel(m, x, y, RGB(40 * x, 80 * y, 200 - 30 * x));
    SelectObject(m, old);
    DeleteDC(m);
  }
  const std::vector<POINT> star{{16, 1}, {27, 30}, {2, 11}, {30, 11}, {5, 30}};
  // One way of filling a shape. fill uses whatever brush, origin and ROP2 code the caller has
  // selected, so the same call can mark the shape and draw the pattern.
  struct Kind {
    const char* name;
    std::function<void(HDC)> fill;
  } kinds[] = {
      {"rectangle", [](HDC dc) { Rectangle(dc, 3, 2, 29, 27); }},
      {"ellipse", [](HDC dc) { Ellipse(dc, 1, 3, 31, 29); }},
      {"round rectangle", [](HDC dc) { RoundRect(dc, 2, 2, 30, 30, 12, 9); }},
      {"polygon", [&star](HDC dc) {
         SetPolyFillMode(dc, WINDING);
         Polygon(dc, star.data(), 5);
       }},
      {"path of figures", [&star](HDC dc) {
         BeginPath(dc);
         Polygon(dc, star.data(), 5);
         EndPath(dc);
         FillPath(dc);
       }},
      {"widened path", [&star](HDC dc) {
         HPEN pen = Geo(PS_JOIN_MITER, 5);
         // Takes the place of the null pen the caller selected, because WidenPath needs a
         // geometric pen; the null pen is put back before this one is deleted.
         HGDIOBJ old = SelectObject(dc, pen);
         BeginPath(dc);
         Polyline(dc, star.data(), 5);
         EndPath(dc);
         WidenPath(dc);
         FillPath(dc);
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
  };
  // A ground that changes from pixel to pixel, so both a wrong combination and a write outside the
  // shape show.
  auto ground = [](int x, int y) { return RGB(x * 7, 255 - y * 5, (x + y) % 2 ? 255 : 0); };
  for (const Kind& k : kinds) {
    Surface cover(32, 32), s(32, 32);
    {
      // A plain black fill on white records which pixels the shape holds; the pattern is then
      // checked against this cover.
      Selected brush(cover.dc(), CreateSolidBrush(kBlack));
      SelectObject(cover.dc(), GetStockObject(NULL_PEN));
      k.fill(cover.dc());
    }
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) SetPixel(s.dc(), x, y, ground(x, y));
    {
      Selected brush(s.dc(), CreatePatternBrush(tile));
      SelectObject(s.dc(), GetStockObject(NULL_PEN));
      // Moves the start of the tile, so that pixel (2,1) takes cell (0,0).
      SetBrushOrgEx(s.dc(), 2, 1, nullptr);
      // XOR makes repeated writes visible: a second one would bring the ground back.
      SetROP2(s.dc(), R2_XORPEN);
      k.fill(s.dc());
    }
    int filled = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // The remainder of a negative number is negative in C++, so the size is added and the
        // remainder taken again: x = 0 gives -2, then 3, the tile column two left of the origin's.
        const int px = ((x - 2) % 5 + 5) % 5, py = ((y - 1) % 3 + 3) % 3;
        const COLORREF pat = RGB(40 * px, 80 * py, 200 - 30 * px);
        const bool in = GetPixel(cover.dc(), x, y) == kBlack;
        filled += in;
        // The XOR works on whole COLORREF values, which covers the three channels at once.
        EXPECT_EQ(GetPixel(s.dc(), x, y), in ? ground(x, y) ^ pat : ground(x, y)) << k.name << " at " << x << "," << y;
      }
    EXPECT_GT(filled, 50) << k.name;
  }
  DeleteObject(tile);
}

// A picture to look at (written when GDI_PNG_DIR is set): widths 1 to 16
// with each cap, a zigzag with each join, each style at widths 2 and 6, an
// inside frame beside a plain one, and a star region clipping a fill and a
// wide line.
TEST(GdiGeometric, Gallery) {
  // Nothing is compared in this test; without the variable it is skipped before any object is
  // made.
  const char* dir = std::getenv("GDI_PNG_DIR");
  if (dir == nullptr) GTEST_SKIP() << "GDI_PNG_DIR not set";
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateBitmap(420, 330, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  const RECT all{0, 0, 420, 330};
  HBRUSH white = CreateSolidBrush(kWhite);
  FillRect(dc, &all, white);
  DeleteObject(white);
  const int caps[] = {PS_ENDCAP_ROUND, PS_ENDCAP_SQUARE, PS_ENDCAP_FLAT};
  const int joins[] = {PS_JOIN_ROUND, PS_JOIN_BEVEL, PS_JOIN_MITER};
  const int widths[] = {1, 2, 3, 5, 8, 12, 16};
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 7; ++i) {
      Selected pen(dc, Geo(static_cast<DWORD>(caps[c]), static_cast<DWORD>(widths[i]), RGB(0, 0, 160)));
      const int x = 20 + c * 80, y = 14 + i * 22;
      MoveToEx(dc, x, y, nullptr);
      LineTo(dc, x + 50, y + 4);
      // Red dots mark the two given points on top of the line, so one sees how far each cap goes
      // beyond them.
      SetPixel(dc, x, y, kRed);
      SetPixel(dc, x + 50, y + 4, kRed);
    }
  for (int j = 0; j < 3; ++j) {
    Selected pen(dc, Geo(static_cast<DWORD>(joins[j] | PS_ENDCAP_FLAT), 10, RGB(0, 120, 0)));
    const int x = 260, y = 20 + j * 50;
    const POINT zig[] = {{x, y + 30}, {x + 30, y}, {x + 60, y + 30}, {x + 120, y + 10}};
    Polyline(dc, zig, 4);
  }
  const DWORD styles[] = {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int k = 0; k < 4; ++k)
    for (int w : {2, 6}) {
      Selected pen(dc, Geo(styles[k] | PS_ENDCAP_FLAT, static_cast<DWORD>(w), RGB(120, 0, 120)));
      // The four styles lie 16 pixels apart from y = 180 to 228 at width 2, and the same four 64
      // lower, from 244 to 292, at width 6.
      const int y = 180 + k * 16 + (w == 6 ? 64 : 0);
      MoveToEx(dc, 20, y, nullptr);
      LineTo(dc, 220, y);
    }
  {
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Selected pen(dc, Geo(PS_INSIDEFRAME | PS_JOIN_MITER, 8, RGB(200, 120, 0)));
    Rectangle(dc, 240, 180, 300, 240);
    // Declared after pen and so destroyed before it, which puts the pens back in reverse order of
    // their selection.
    Selected pen2(dc, Geo(PS_SOLID | PS_JOIN_MITER, 8, RGB(0, 120, 200)));
    Rectangle(dc, 320, 180, 380, 240);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // Thin black outlines of the same two boxes show where each wide pen lies against its
    // rectangle. The pen replaced here is put back before the Selected objects end.
    HGDIOBJ thin = SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 240, 180, 300, 240);
    Rectangle(dc, 320, 180, 380, 240);
    SelectObject(dc, thin);
  }
  {
    const POINT star[] = {{330, 250}, {360, 328}, {290, 278}, {372, 278}, {302, 328}};
    HRGN rgn = CreatePolygonRgn(star, 5, WINDING);
    SelectClipRgn(dc, rgn);
    HBRUSH fill = CreateSolidBrush(RGB(255, 220, 120));
    FillRect(dc, &all, fill);
    DeleteObject(fill);
    // Drawn while the star is still the clip, so the line shows only inside it.
    Selected pen(dc, Geo(PS_SOLID, 9, RGB(200, 0, 0)));
    MoveToEx(dc, 280, 250, nullptr);
    LineTo(dc, 380, 330);
    SelectClipRgn(dc, nullptr);
    DeleteObject(rgn);
  }
  platform::gdi::SaveBitmapPng(bmp, (std::string(dir) + "/geometric_pens.png").c_str());
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

}  // namespace
