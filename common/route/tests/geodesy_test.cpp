#include "route/geodesy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

using namespace geodesy;

namespace {

geoPoint Deg(double lat, double lon) {
  return geoPoint{static_cast<std::uint32_t>(std::llround((lon + 256.0) * 8388608.0)),
                  static_cast<std::uint32_t>(std::llround((256.0 - lat) * 8388608.0))};
}

constexpr double kKmPerDegree = 40040.0 / 360.0;  // 111.2222

TEST(GeodesyDistance, KnownLengths) {
  geoPoint a = Deg(45, 10);
  EXPECT_EQ(GeoDistanceKm(&a, &a), 0.0);

  geoPoint p = Deg(0, 0), q = Deg(1, 0);
  EXPECT_NEAR(GeoDistanceKm(&p, &q), kKmPerDegree, 1e-6);

  geoPoint r = Deg(60, 0), s = Deg(60, 1);
  EXPECT_NEAR(GeoDistanceKm(&r, &s), kKmPerDegree / 2, 1e-3);

  // Antipodes: rounding must not push the haversine past 1 (NaN).
  geoPoint e = Deg(0, 0), w = Deg(0, 180);
  EXPECT_NEAR(GeoDistanceKm(&e, &w), 20020.0, 1e-6);
}

TEST(GeodesyDistance, ArcAngleUnits) {
  geoPoint p = Deg(0, 0), q = Deg(0, 2);
  EXPECT_NEAR(GeoPointArcAngle(&p, &q, 1), 2.0, 1e-9);
  EXPECT_NEAR(GeoPointArcAngle(&p, &q, 0), 2.0 * kDegToRad, 1e-12);
  // Only exactly 1 asks for degrees.
  EXPECT_NEAR(GeoPointArcAngle(&p, &q, 2), 2.0 * kDegToRad, 1e-12);
}

TEST(GeodesyBearing, CardinalDirections) {
  struct Case {
    double lat, lon, expected;
  } cases[] = {{1, 0, 0}, {0, 1, 90}, {-1, 0, 180}, {0, -1, 270}, {1, 1, 45}, {0, 0, 0}};
  geoPoint o = Deg(0, 0);
  for (const Case& c : cases) {
    geoPoint t = Deg(c.lat, c.lon);
    EXPECT_NEAR(GeoBearing(&o, &t, 1), c.expected, 0.01) << c.lat << "," << c.lon;
  }
  geoPoint t = Deg(0, 1);
  EXPECT_NEAR(GeoBearing(&o, &t, 0), kPi / 2, 1e-12);
}

TEST(GeodesyBearing, JustWestOfNorthStaysBelowFullCircle) {
  for (std::uint32_t units : {1u, 2u, 1000u}) {
    geoPoint a = Deg(10, 20);
    geoPoint b{a.x - units, a.y - 100000000u};
    double deg = GeoBearing(&a, &b, 1);
    EXPECT_LT(deg, 360.0);
    EXPECT_GT(deg, 359.0);
    EXPECT_LT(GeoBearing(&a, &b, 0), kTwoPi);
  }
}

TEST(GeodesySegment, FootInsideAndBeyondTheEnds) {
  geoPoint a = Deg(0, 0), b = Deg(0, 1);
  geoPoint out{0, 0};

  // Beside the middle: the foot lies on the segment at the query's longitude.
  geoPoint p = Deg(0.01, 0.5);
  double km = GeoDistanceToSegmentKm(&p, &a, &b, &out);
  EXPECT_NEAR(km, 0.01 * kKmPerDegree, 1e-3);
  EXPECT_NEAR(static_cast<double>(out.x), static_cast<double>(p.x), 2.0);
  EXPECT_EQ(out.y, a.y);

  // Beyond either end: that end's words exactly.
  geoPoint before = Deg(0.3, -0.5);
  GeoDistanceToSegmentKm(&before, &a, &b, &out);
  EXPECT_EQ(out, a);
  geoPoint after = Deg(-0.3, 1.5);
  GeoDistanceToSegmentKm(&after, &a, &b, &out);
  EXPECT_EQ(out, b);

  // A zero-length segment gives its point without dividing by zero.
  double d2 = GeoNearestPointOnSegment(GeoLatRadians(&p), GeoLonRadians(&p), 1.0, &a, &a, &out);
  EXPECT_EQ(out, a);
  EXPECT_TRUE(std::isfinite(d2));
}

TEST(GeodesySegment, NeighboursAcrossLongitude180) {
  geoPoint a = Deg(10, 179.9), b = Deg(10, -179.9);
  geoPoint p = Deg(10.01, 180.0);
  geoPoint out{0, 0};
  double km = GeoDistanceToSegmentKm(&p, &a, &b, &out);
  EXPECT_LT(km, 2.0);
}

TEST(GeodesySegment, WildWordsGiveDefinedResults) {
  // Words far outside the earth's latitudes (the word allows +-256 degrees).
  geoPoint p{0, 0}, a{0xFFFFFFFFu, 0xFFFFFFFFu}, b{0x12345678u, 0x9ABCDEF0u};
  geoPoint out{0, 0};
  double km = GeoDistanceToSegmentKm(&p, &a, &b, &out);
  EXPECT_TRUE(std::isfinite(km));
  geoPoint shape[] = {a, b, p};
  EXPECT_TRUE(std::isfinite(GeoDistanceToPolylineKm(&p, shape, 3, &out, nullptr)));
}

TEST(GeodesyPolyline, BadArgumentsAndSinglePoint) {
  geoPoint p = Deg(1, 1), shape[] = {Deg(0, 0)};
  geoPoint nearest{7, 7};
  int index = 7;
  EXPECT_EQ(GeoDistanceToPolylineKm(&p, shape, 0, &nearest, &index), -1.0);
  EXPECT_EQ(GeoDistanceToPolylineKm(nullptr, shape, 1, &nearest, &index), -1.0);
  EXPECT_EQ(GeoDistanceToPolylineKm(&p, nullptr, 1, &nearest, &index), -1.0);
  EXPECT_EQ(nearest, (geoPoint{7, 7}));
  EXPECT_EQ(index, 7);

  double km = GeoDistanceToPolylineKm(&p, shape, 1, &nearest, &index);
  EXPECT_DOUBLE_EQ(km, GeoDistanceKm(&p, &shape[0]));
  EXPECT_EQ(nearest, shape[0]);
  EXPECT_EQ(index, 0);
}

TEST(GeodesyPolyline, IndexNamesTheShapePointAtOrAheadOfTheNearest) {
  geoPoint shape[] = {Deg(0, 0), Deg(0, 1), Deg(1, 1), Deg(1, 2)};
  struct Case {
    geoPoint p;
    int index;
  } cases[] = {
      {Deg(-0.01, 0.5), 1},  // beside segment 0-1: the point ahead
      {Deg(0.5, 1.01), 2},   // beside segment 1-2
      {Deg(1.2, 2.5), 3},    // past the end: the last point
      {Deg(0.3, -0.4), 0},   // before the start: foot is shape[0], start of kept segment
  };
  for (const Case& c : cases) {
    int index = -5;
    geoPoint nearest{0, 0};
    EXPECT_GE(GeoDistanceToPolylineKm(&c.p, shape, 4, &nearest, &index), 0.0);
    EXPECT_EQ(index, c.index);
  }

  // Outside the corner: the nearest point is shape[1] itself, and the index
  // names it whichever of its two segments is kept.
  geoPoint corner = Deg(-0.3, 1.3);
  int index = -5;
  geoPoint nearest{0, 0};
  GeoDistanceToPolylineKm(&corner, shape, 4, &nearest, &index);
  EXPECT_EQ(nearest, shape[1]);
  EXPECT_EQ(index, 1);
}

TEST(GeodesyPolyline, EqualDistancesKeepTheEarlierSegment) {
  // There and back again: both segments are the same distance away.
  geoPoint shape[] = {Deg(0, 0), Deg(0, 1), Deg(0, 0)};
  geoPoint p = Deg(0.01, 0.5);
  int index = -5;
  GeoDistanceToPolylineKm(&p, shape, 3, nullptr, &index);
  EXPECT_EQ(index, 1);
}

TEST(GeodesyUnits, MetresPerUnit) {
  EXPECT_NEAR(GeoMetresPerLatUnit(0), 0.013258722, 5e-9);
  EXPECT_NEAR(GeoMetresPerLatUnit(0x80000000u), 0.013258722, 5e-9);
  EXPECT_NEAR(GeoMetresPerLonUnit(Deg(0, 0).y), 0.013258722, 5e-9);
  EXPECT_NEAR(GeoMetresPerLonUnit(Deg(60, 0).y), 0.013258722 / 2, 5e-9);
}

}  // namespace
