#include <gtest/gtest.h>

#include <vector>

#include "navigate_internal.h"

using navigate_internal::NearestSegment;

namespace {

TEST(NearestSegment, FewerThanTwoPoints) {
  geoPoint one[] = {{5, 5}};
  EXPECT_EQ(NearestSegment(nullptr, 0, {0, 0}), -1);
  EXPECT_EQ(NearestSegment(one, 1, {0, 0}), -1);
}

TEST(NearestSegment, PicksTheClosestAndTheEarlierOnATie) {
  // An open square: segments 0 (bottom), 1 (right), 2 (top).
  std::vector<geoPoint> pts = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
  struct Case {
    geoPoint q;
    int expected;
  } cases[] = {
      {{500, 100}, 0},   // above the bottom
      {{900, 500}, 1},   // left of the right side
      {{500, 950}, 2},   // below the top
      {{500, 500}, 0},   // equally far from all three: the first
      {{2000, 0}, 0},    // beyond the bottom-right corner: both segments end there
  };
  for (const Case& c : cases) EXPECT_EQ(NearestSegment(pts.data(), 4, c.q), c.expected) << c.q.x << "," << c.q.y;
}

TEST(NearestSegment, ScalingMergesNearValuesIntoATie) {
  // The far point makes the box 2^20 wide, so coordinates are shifted right
  // by 5 and both verticals (x = 84 and x = 65) fall onto the query's column
  // (x = 64). The exact nearest is segment 3, but the scaled tie keeps 0.
  std::vector<geoPoint> pts = {{84, 0}, {84, 200}, {1u << 20, 200}, {65, 200}, {65, 0}};
  EXPECT_EQ(NearestSegment(pts.data(), 5, {64, 64}), 0);
  // Without the far point there is no scaling and the exact answer wins.
  std::vector<geoPoint> small = {{84, 0}, {84, 200}, {65, 200}, {65, 0}};
  EXPECT_EQ(NearestSegment(small.data(), 4, {64, 64}), 2);
}

TEST(NearestSegment, CrossProductsBeyond32Bits) {
  // Segment 0 (x = 0, 32768 long) lies 32 units from the query: its cross
  // product is 32768 x 32 = 2^20, whose square is 2^40 (a multiple of 2^32,
  // so 32-bit arithmetic would see 0 and pick it). Segment 2 (x = 37) lies
  // 5 units away and is the nearest.
  std::vector<geoPoint> pts = {{0, 0}, {0, 32768}, {37, 32768}, {37, 0}};
  EXPECT_EQ(NearestSegment(pts.data(), 4, {32, 16384}), 2);
}

TEST(NearestSegment, WordsWiderThanHalfTheRange) {
  // A box wider than 2^31 units must still be scaled.
  std::vector<geoPoint> pts = {{0, 0}, {0xF0000000u, 0}, {0xF0000000u, 0x10000000u}};
  EXPECT_EQ(NearestSegment(pts.data(), 3, {0x70000000u, 0x100u}), 0);
  EXPECT_EQ(NearestSegment(pts.data(), 3, {0xEFFFFF00u, 0x08000000u}), 1);
}

}  // namespace
