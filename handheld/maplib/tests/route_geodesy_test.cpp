// Geodesy on the sphere used by the route builder.
#include <gtest/gtest.h>

#include "geo/geodesy.h"

namespace {

using namespace maplib::geo;

constexpr std::uint32_t kDeg = 1u << 23;
geoPoint At(double latDeg, double lonDeg) {
  return geoPoint{static_cast<std::uint32_t>((lonDeg + 256.0) * kDeg), static_cast<std::uint32_t>((256.0 - latDeg) * kDeg)};
}

TEST(Geodesy, DistancesAndBearings) {
  EXPECT_NEAR(GeoDistanceKm(At(0, 0), At(1, 0)), 111.2222, 1e-3);
  EXPECT_EQ(GeoDistanceKm(At(10, 10), At(10, 10)), 0.0);
  EXPECT_EQ(GeoBearing(At(10, 10), At(10, 10), 1), 0.0);
  EXPECT_NEAR(GeoBearing(At(0, 0), At(60, 90), 1), 30.0, 1e-9);
  EXPECT_NEAR(GeoBearing(At(0, 0), At(0, -1), 1), 270.0, 1e-9);
  EXPECT_NEAR(GeoBearing(At(0, 0), At(0, -1), 0), 3 * 3.141592653589793 / 2, 1e-12);
  // Across the 180th meridian the short way.
  EXPECT_NEAR(DistanceToSegmentKm(At(0, 179.99), At(0.1, 179.95), At(0.1, -179.95), nullptr), 11.12, 0.01);
}

TEST(Geodesy, NearestPointOnPolyline) {
  const geoPoint line[3] = {At(0, 0), At(0, 1), At(1, 1)};
  geoPoint nearest{};
  std::int32_t index = -5;
  // Beside the middle of the first segment: the index of its end vertex.
  const geoPoint p = At(0.01, 0.5);
  EXPECT_NEAR(NearestPointOnPolyline(&p, line, 3, &nearest, &index), 1.112, 0.01);
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(nearest.x, At(0, 0.5).x, 2.0);
  // Nearest to a vertex: that vertex's index.
  const geoPoint q = At(-0.5, -0.5);
  NearestPointOnPolyline(&q, line, 3, &nearest, &index);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(nearest.x, line[0].x);
  EXPECT_EQ(NearestPointOnPolyline(&q, line, 0, &nearest, &index), -1.0);
  EXPECT_EQ(NearestPointOnPolyline(nullptr, line, 3, &nearest, &index), -1.0);
  EXPECT_EQ(NearestPointOnPolyline(&q, line, 1, &nearest, &index), GeoDistanceKm(q, line[0]));
}

TEST(Geodesy, OddStepRoot) {
  EXPECT_EQ(OddStepRoot(0), 0);
  EXPECT_EQ(OddStepRoot(100), 11);
  EXPECT_EQ(OddStepRoot(10), 3);
  EXPECT_EQ(OddStepRoot(2), 2);
  EXPECT_EQ(OddStepRoot(0xFFFFFFFFu), 65535);
}

}  // namespace
