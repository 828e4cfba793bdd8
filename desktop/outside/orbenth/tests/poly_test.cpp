// Polygons: import, the inside test and clipping against shapely's answers
// (data/clip_shapely.txt, made by data/make_fixtures.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "orbenth/orbenth.h"

namespace {

// One case of the data file: the polygon and the rectangle to clip it to, the area expected of the
// result, and probe points with the inside test's expected answer on the clipped polygon.
struct ClipCase {
  std::string name;
  geoRect rect{};
  geoPoly poly;
  double area = 0;
  struct Probe {
    geoPoint p;
    bool inside;
  };
  std::vector<Probe> probes;
};

// Builds the cases line by line: "case" opens a new one and the other keys fill the last one
// opened. The file must therefore begin with a "case" line, since back() on an empty vector is
// undefined. Unknown keys are passed over.
std::vector<ClipCase> ReadCases() {
  std::ifstream in(std::string(ORBENTH_TEST_DATA) + "/clip_shapely.txt");
  EXPECT_TRUE(in.good());
  std::vector<ClipCase> cases;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream f(line);
    std::string key;
    f >> key;
    if (key == "case") {
      cases.emplace_back();
      f >> cases.back().name;
    } else if (key == "rect") {
      geoRect& r = cases.back().rect;
      f >> r.xmin >> r.ymin >> r.xmax >> r.ymax;
    } else if (key == "contour") {
      int n = 0;
      f >> n;
      std::vector<geoPoint> pts(static_cast<std::size_t>(n));
      for (geoPoint& p : pts) f >> p.x >> p.y;
      cases.back().poly.importContour(pts.data(), n);
    } else if (key == "area") {
      f >> cases.back().area;
    } else if (key == "point") {
      ClipCase::Probe pr{};
      int inside = 0;
      f >> pr.p.x >> pr.p.y >> inside;
      pr.inside = inside != 0;
      cases.back().probes.push_back(pr);
    }
  }
  return cases;
}

// Signed shoelace area in square units; contours wound against the first
// (holes) count negative.
double SignedArea(const geoContour& c) {
  double twice = 0;
  const std::size_t n = c.points.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    // Moving the origin to the middle of the range leaves the area of a closed contour unchanged
    // but makes the products smaller, so less is lost to rounding in double.
    twice += (double(c.points[j].x) - 2147483648.0) * (double(c.points[i].y) - 2147483648.0) -
             (double(c.points[i].x) - 2147483648.0) * (double(c.points[j].y) - 2147483648.0);
  }
  return twice / 2;
}

TEST(ClipPolyToRect, AgreesWithShapely) {
  auto cases = ReadCases();
  // Stops here if the file was not read or cases are missing; an empty list would otherwise pass
  // without checking anything.
  ASSERT_EQ(cases.size(), 6u);
  for (ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    geoPoly out;
    clipPolyToRect(&c.poly, &c.rect, &out);
    double area = 0, sign = 0;
    for (const geoContour& k : out.contours) {
      const double a = SignedArea(k);
      // The first contour decides which winding counts as positive, as the result may run either
      // way round. Holes wound the other way are then subtracted.
      if (sign == 0) sign = a < 0 ? -1 : 1;
      area += sign * a;
      for (const geoPoint& p : k.points) {
        EXPECT_GE(p.x, c.rect.xmin);
        EXPECT_LE(p.x, c.rect.xmax);
        EXPECT_GE(p.y, c.rect.ymin);
        EXPECT_LE(p.y, c.rect.ymax);
      }
    }
    // Crossing points are rounded to whole units; each such shift of under
    // a unit moves the area by at most half a unit times the edges beside
    // it (millions of units long here): a millionth of the rectangle.
    EXPECT_NEAR(area, c.area, 4e6);
    ASSERT_FALSE(c.probes.empty());
    for (const auto& pr : c.probes) {
      EXPECT_EQ(out.pointInsidePoly(pr.p), pr.inside) << pr.p.x << " " << pr.p.y;
    }
  }
}

TEST(ClipPolyToRect, ShapesOfTheResult) {
  for (ClipCase& c : ReadCases()) {
    geoPoly out;
    clipPolyToRect(&c.poly, &c.rect, &out);
    // The checks are chosen by the name given in the data file, so renaming a case there drops its
    // checks here without a failure.
    if (c.name == "outside") {
      EXPECT_EQ(out.contourCount(), 0);
    }
    if (c.name == "inside") {
      // Unchanged, except that the repeated first point is dropped.
      ASSERT_EQ(out.contourCount(), 1);
      EXPECT_EQ(out.contours[0].count(), 3);
    }
    if (c.name == "around") {
      ASSERT_EQ(out.contourCount(), 1);
      EXPECT_EQ(out.contours[0].count(), 4);
      // The four corners must enclose 4e12 square units, a million times the 4e6 tolerance above.
      // fabs removes the sign that comes from the winding.
      EXPECT_DOUBLE_EQ(std::fabs(SignedArea(out.contours[0])), 4e12);
    }
    if (c.name == "hole") {
      EXPECT_EQ(out.contourCount(), 2);
    }
  }
}

TEST(ClipPolyToRect, AppendsToOutputAndSkipsSlivers) {
  const geoPoint sq[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
  const geoPoint line[] = {{0, 15}, {30, 15}};  // no area
  const geoPoint far[] = {{100, 100}, {110, 100}, {110, 110}};
  geoPoly in;
  in.importContour(sq, 4);
  in.importContour(line, 2);
  in.importContour(far, 3);
  geoPoly out;
  out.importContour(far, 3);  // the caller's own contour stays first
  const geoRect r{0, 0, 50, 50};
  clipPolyToRect(&in, &r, &out);
  // Only sq is added. The line lies inside the rectangle but has two points, under the minimum of
  // three, and far has every x above 50, so the xmax side empties it.
  ASSERT_EQ(out.contourCount(), 2);
  EXPECT_EQ(out.contours[1].count(), 4);
}

TEST(GeoPoly, ImportCopiesThePoints) {
  geoPoly poly;
  {
    geoPoint tmp[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
    EXPECT_TRUE(poly.importContour(tmp, 4));
    // The source is changed and then goes out of scope, so the checks below need the contour to
    // own its points.
    tmp[0] = {5000, 5000};
  }
  EXPECT_FALSE(poly.importContour(nullptr, 3));
  // A count of 0 is refused even with a usable pointer. Refused calls must add no contour, which
  // is why the count below is still 1.
  EXPECT_FALSE(poly.importContour(poly.contours[0].data(), 0));
  ASSERT_EQ(poly.contourCount(), 1);
  EXPECT_EQ(poly.contours[0].points[0], (geoPoint{0, 0}));
  EXPECT_TRUE(poly.pointInsidePoly({50, 50}));
}

// From {50, 50} the horizontal to the right crosses the hole's edge at x = 60 and the square's at
// x = 100; two flips leave it outside. From {70, 50} it crosses only x = 100, so that point is
// inside. The repeated closing point adds an edge whose ends share one y, which the test skips.
TEST(GeoPoly, InsideTestEvenOddWithOrWithoutClosingPoint) {
  const geoPoint open[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const geoPoint closed[] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  const geoPoint hole[] = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
  for (int variant = 0; variant < 2; ++variant) {
    geoPoly poly;
    if (variant == 0) {
      poly.importContour(open, 4);
    } else {
      poly.importContour(closed, 5);
    }
    poly.importContour(hole, 4);
    struct {
      geoPoint p;
      bool inside;
    } probes[] = {{{10, 10}, true}, {{50, 50}, false}, {{70, 50}, true}, {{150, 50}, false},
                  {{50, 150}, false}, {{0xFFFFFF00u, 50}, false}};
    for (const auto& pr : probes) EXPECT_EQ(poly.pointInsidePoly(pr.p), pr.inside) << pr.p.x << "," << pr.p.y;
  }
  geoPoly empty;
  // With no contours nothing flips the answer, so it stays false.
  EXPECT_FALSE(empty.pointInsidePoly({1, 1}));
}

// Coordinates near both ends of the 32-bit range: the cross products need
// more than 64 bits.
TEST(GeoPoly, ExtremeCoordinates) {
  const geoPoint big[] = {{1, 1}, {0xFFFFFFFEu, 2}, {0xFFFFFFF0u, 0xFFFFFFF0u}, {3, 0xFFFFFFFEu}};
  geoPoly poly;
  poly.importContour(big, 4);
  EXPECT_TRUE(poly.pointInsidePoly({0x80000000u, 0x80000000u}));
  // This point is fewer than sixteen units beyond the right edge, whose x runs from 0xFFFFFFFE to
  // 0xFFFFFFF0, so a test that lost low digits could put it on the wrong side.
  EXPECT_FALSE(poly.pointInsidePoly({0xFFFFFFFFu, 0x80000000u}));
  geoPoly out;
  // A strip around the middle over the full height: the y bounds cut nothing, so the new points
  // come from the two x sides crossing edges almost 2^32 units long.
  const geoRect r{0x7F000000u, 0, 0x81000000u, 0xFFFFFFFFu};
  clipPolyToRect(&poly, &r, &out);
  ASSERT_EQ(out.contourCount(), 1);
  for (const geoPoint& p : out.contours[0].points) {
    EXPECT_GE(p.x, r.xmin);
    EXPECT_LE(p.x, r.xmax);
  }
}

}  // namespace
