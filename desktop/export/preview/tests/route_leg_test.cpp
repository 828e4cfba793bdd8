/*
 * Checks that a RouteLeg numbers its points as start, intermediates, end, and gives null outside
 * that range.
 */
#include "export/preview/route_leg.h"

#include <gtest/gtest.h>

namespace {

TEST(RouteLeg, PointsAlongTheLeg) {
  RouteLeg leg;
  leg.start = {1, 1};
  leg.end = {9, 9};
  leg.intermediates = {{2, 2}, {3, 3}};
  struct Case {
    int i;
    const geoPoint* want;
  };
  const Case cases[] = {{-1, nullptr},         {0, &leg.start}, {1, &leg.intermediates[0]},
                        {2, &leg.intermediates[1]}, {3, &leg.end},   {4, nullptr}};
  // Compares addresses, so PointAt must point into the leg itself; index i between the ends is
  // intermediates[i - 1].
  for (const Case& c : cases) EXPECT_EQ(leg.PointAt(c.i), c.want) << c.i;

  // Without intermediate points the end follows the start at once.
  RouteLeg bare;
  EXPECT_EQ(bare.pointCount(), 2);
  EXPECT_EQ(bare.PointAt(1), &bare.end);
  EXPECT_EQ(bare.PointAt(2), nullptr);
  EXPECT_TRUE(bare.name.empty());
}

}  // namespace
