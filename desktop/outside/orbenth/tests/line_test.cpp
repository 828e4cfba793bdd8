/*
 * Checks geoLineSingleMBR on points in no particular order, on a single point and on input it
 * refuses. The tests fill the rectangle with ones before the call, so an output left untouched
 * fails the comparison.
 */
#include <gtest/gtest.h>

#include "orbenth/line.h"

namespace {

bool Same(const geoRect& a, const geoRect& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

// The rectangle holds every point whatever their order (a line that turns
// back west and north); one point gives a rectangle of no extent.
TEST(LineMbr, HoldsEveryPoint) {
  const geoPoint line[] = {{0x80000000, 0x70000000}, {0x90000000, 0x60000000}, {0x70000000, 0x75000000},
                           {0x85000000, 0x50000000}};
  geoRect r{1, 1, 1, 1};
  ASSERT_TRUE(geoLineSingleMBR(line, 4, GEO_LINE_SHAPE_MAP, &r));
  EXPECT_TRUE(Same(r, geoRect{0x70000000, 0x50000000, 0x90000000, 0x75000000}));
  // With a count of 1, line + 2 offers only the third point, so the larger rectangle of the call
  // before must be fully replaced.
  ASSERT_TRUE(geoLineSingleMBR(line + 2, 1, GEO_LINE_SHAPE_MAP, &r));
  EXPECT_TRUE(Same(r, geoRect{0x70000000, 0x75000000, 0x70000000, 0x75000000}));
}

TEST(LineMbr, NoLineOrAnotherShapeGivesAZeroRectangle) {
  const geoPoint line[] = {{0x80000000, 0x70000000}, {0x90000000, 0x60000000}};
  struct Case {
    const geoPoint* points;
    std::int32_t count, shape;
  } cases[] = {{nullptr, 2, GEO_LINE_SHAPE_MAP}, {line, 0, GEO_LINE_SHAPE_MAP}, {line, -1, GEO_LINE_SHAPE_MAP},
               {line, 2, 0}, {line, 2, 1}};
  for (const Case& c : cases) {
    geoRect r{1, 1, 1, 1};
    EXPECT_FALSE(geoLineSingleMBR(c.points, c.count, c.shape, &r)) << c.count << " " << c.shape;
    EXPECT_TRUE(Same(r, geoRect{0, 0, 0, 0}));
  }
  // The rectangle is optional: with a null mbr the return value still tells whether the line was
  // accepted.
  EXPECT_TRUE(geoLineSingleMBR(line, 2, GEO_LINE_SHAPE_MAP, nullptr));
}

}  // namespace
