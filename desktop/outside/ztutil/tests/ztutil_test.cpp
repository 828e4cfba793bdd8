/*
 * Checks the memory and integer geometry helpers on hand-worked cases, including null pointers,
 * empty point lists and coordinates that overflow 32 bits.
 */
#include "ztutil/ztutil.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ZtUtil, MemIfFreeFreesAndClears) {
  void* p = std::malloc(8);
  MemIfFree(&p);
  EXPECT_EQ(p, nullptr);
  MemIfFree(&p);  // already clear
  MemIfFree(nullptr);
  MemFreeTempBuf(nullptr);
}

TEST(ZtUtil, PointInPolygon) {
  const devPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // The outline counts as inside: (0, 5) lies on an edge and (10, 10) is a corner.
  struct Case {
    devPoint p;
    bool inside;
  } cases[] = {{{5, 5}, true}, {{0, 5}, true}, {{10, 10}, true}, {{11, 5}, false}, {{-1, -1}, false}, {{5, 11}, false}};
  for (const Case& c : cases) EXPECT_EQ(utlPtInPoly(&c.p, square, 4), c.inside) << c.p.x << "," << c.p.y;
  const devPoint p{0, 0};
  EXPECT_FALSE(utlPtInPoly(&p, square, 0));
}

TEST(ZtUtil, DistanceToSegmentRectangleAndTurn) {
  const devPoint a{0, 0}, b{10, 0}, p{5, 3}, q{13, 4};
  // Distances are squared, so they compare exactly: p is 3 above the segment, giving 9.
  EXPECT_EQ(utlDistSqToSegI(&p, &a, &b), 9);
  EXPECT_EQ(utlDistSqToSegI(&q, &a, &b), 25);  // beyond the end: to b
  EXPECT_EQ(utlDistSqToSegI(&q, &a, &a), 13 * 13 + 16);

  const devPoint pts[] = {{3, -2}, {-4, 7}, {0, 0}};
  devRect r;
  utlPointsSetMBR(pts, 3, &r);
  EXPECT_EQ(r.left, -4);
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.right, 3);
  EXPECT_EQ(r.bottom, 7);
  utlPointsSetMBR(pts, 0, &r);
  // No points give an inverted rectangle, left beyond right, which marks it as empty.
  EXPECT_GT(r.left, r.right);

  devPoint corners[4];
  // The inverted rectangle must be accepted too; these corners are overwritten before any is read.
  utlRectToPoints(&r, corners);
  const devRect box{1, 2, 3, 4};
  utlRectToPoints(&box, corners);
  EXPECT_EQ(corners[2].x, 3);
  EXPECT_EQ(corners[2].y, 4);

  // A quarter turn counter-clockwise on screen takes (1, 0) to (0, -1).
  const devPoint one{1, 0}, centre{0, 0};
  devPoint out;
  utlRotatePoints(&one, 1, 3.14159265358979 / 2, &centre, &out);
  EXPECT_EQ(out.x, 0);
  EXPECT_EQ(out.y, -1);
  // Turned out of the 32-bit range, a point stops at its edge.
  const devPoint far{2000000000, -2000000000}, origin{-2000000000, 2000000000};
  // The half turn gives x = -2e9 - 4e9 = -6e9 and y = 2e9 + 4e9 = 6e9, so each axis is clamped
  // separately.
  utlRotatePoints(&far, 1, 3.14159265358979, &origin, &out);
  EXPECT_EQ(out.x, -2147483647 - 1);
  EXPECT_EQ(out.y, 2147483647);
}

}  // namespace
