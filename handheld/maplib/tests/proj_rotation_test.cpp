/*
 * Checks the sine and cosine look-up, the turning of device points about a centre, and the stored
 * heading, tilt and eye. RotatePoints takes a sine and cosine rather than an angle, and its last
 * argument selects forward (0) or back (1). Exact values at quarter turns matter because they keep
 * turned pixels whole.
 */
#include <gtest/gtest.h>

#include "proj/rotation.h"

namespace {

// Angles are not folded into one turn first: -90 and 450 miss the exact cases and are computed,
// leaving a cosine near 6e-17 instead of 0.
TEST(ProjRotation, AngleSinCosRecognisesOnlyTheFourQuarterTurns) {
  struct Case {
    std::int16_t deg;
    double s, c;
    bool exact;
  } cases[] = {
      {0, 0, 1, true},  {90, 1, 0, true},   {180, 0, -1, true},  {270, -1, 0, true},
      {-90, -1, 6.123233995736766e-17, false},  // 0xFFA6 as 16 bits: computed
      {450, 1, 0, false},  {45, 0.7071067811865476, 0.7071067811865476, false},
  };
  for (const auto& c : cases) {
    double s = 9, co = 9;
    maplib::proj::AngleSinCos(c.deg, &s, &co);
    if (c.exact) {
      EXPECT_EQ(s, c.s) << c.deg;
      EXPECT_EQ(co, c.c) << c.deg;
    } else {
      EXPECT_NEAR(s, c.s, 1e-15) << c.deg;
      EXPECT_NEAR(co, c.c, 1e-15) << c.deg;
    }
  }
  // The tolerance of 1e-15 above cannot tell 6e-17 from 0, so this separate check is needed.
  double s, c;
  maplib::proj::AngleSinCos(-90, &s, &c);
  EXPECT_NE(c, 0.0);  // not looked up
}

TEST(ProjRotation, RotatePointsTurnsAboutTheCentre) {
  const devPoint center{100, 100};
  struct Case {
    double s, c;
    devPoint in, forward;
  } cases[] = {
      {1, 0, {110, 100}, {100, 90}},    // heading 90: right of the centre goes above it
      {0, -1, {110, 93}, {90, 107}},    // 180: mirrored through the centre
      {-1, 0, {110, 100}, {100, 110}},  // 270
      {0.5, 0.8660254037844387, {110, 100}, {108, 95}},  // 30: truncated toward zero
  };
  for (const auto& c : cases) {
    devPoint p = c.in;
    RotatePoints(&p, 1, c.s, c.c, &center, 0);
    EXPECT_EQ(p.x, c.forward.x) << c.s;
    EXPECT_EQ(p.y, c.forward.y) << c.s;
    RotatePoints(&p, 1, c.s, c.c, &center, 1);
    // Truncation loses up to a pixel: at 30 degrees the offset (10,0) becomes (8.66,-5), is cut to
    // (8,-5), and turns back to x 109 instead of 110.
    EXPECT_NEAR(p.x, c.in.x, 1) << c.s;
    EXPECT_NEAR(p.y, c.in.y, 1) << c.s;
  }
}

TEST(ProjRotation, IdentityAndEmptyCallsLeaveThePointsAlone) {
  const devPoint center{5, 5};
  devPoint pts[2] = {{1, 2}, {3, 4}};
  RotatePoints(pts, 2, 0, 1, &center, 0);
  RotatePoints(pts, 0, 1, 0, &center, 0);
  RotatePoints(pts, 2, -0.0, 1, &center, 1);
  EXPECT_EQ(pts[0].x, 1);
  EXPECT_EQ(pts[1].y, 4);
  // Far-off points do not overflow.
  devPoint far{2147483647, -2147483647};
  // The y offset, -2147483647 - 5, already lies outside 32 bits, so the arithmetic has to be wider
  // than the coordinates.
  RotatePoints(&far, 1, 0.6, 0.8, &center, 0);
}

TEST(ProjRotation, SetStoresAnglesAndEyeAndDecidesTheRotatedFlag) {
  maplib::proj::RotationState* r = maplib::proj::RotationCreate();
  ASSERT_NE(r, nullptr);
  // A tilt of 90 is the untilted state, which is why the identity check below expects 90 rather
  // than 0 in second place.
  EXPECT_EQ(r->tilt, 90);
  EXPECT_EQ(r->tiltSin, 1);
  const eyePoint eye{1, 2, 3};
  EXPECT_EQ(maplib::proj::RotationSet(r, 90, 45, 0, &eye), 0);
  EXPECT_EQ(r->headingSin, 1);
  EXPECT_EQ(r->headingCos, 0);
  EXPECT_NEAR(r->tiltSin, 0.7071067811865476, 1e-15);
  EXPECT_EQ(r->eye.z, 3);
  EXPECT_EQ(maplib::proj::RotationSet(r, 90, 45, 0, nullptr), 0);  // a missing eye keeps the stored one
  EXPECT_EQ(r->eye.y, 2);
  maplib::proj::RotationDestroy(r);
  maplib::proj::RotationDestroy(nullptr);

  EXPECT_TRUE(maplib::proj::RotationIsIdentity(0, 90, 0));
  EXPECT_FALSE(maplib::proj::RotationIsIdentity(0, 45, 0));
  EXPECT_FALSE(maplib::proj::RotationIsIdentity(30, 90, 0));
  EXPECT_FALSE(maplib::proj::RotationIsIdentity(1, 90, 0));
  // A full turn counts as rotated, since the angle is compared as given and not reduced.
  EXPECT_FALSE(maplib::proj::RotationIsIdentity(360, 90, 0));
}

}  // namespace
