#include <gtest/gtest.h>

#include <cmath>

#include "geo/geodesy.h"

namespace {

using namespace maplib::geo;

// A geoPoint from degrees (north and east positive).
geoPoint Deg(double lat, double lon) { return GeoFromRadians(lat * kDegToRad, lon * kDegToRad); }

TEST(GeoGeodesy, ConversionsRoundTripAndRoundHalfUp) {
  EXPECT_EQ(Deg(0, 0).x, 0x80000000u);
  EXPECT_EQ(Deg(0, 0).y, 0x80000000u);
  EXPECT_EQ(Deg(90, -180).y, 0x53000000u);
  EXPECT_EQ(Deg(90, -180).x, 0x26000000u);
  EXPECT_DOUBLE_EQ(GeoLatitude(0x80000000u - 0x800000u), 1.0 * kDegToRad);
  const geoPoint p{0x3D8A1234u, 0x5A123457u};
  const geoPoint back = GeoFromRadians(GeoLatitude(p.y), GeoLongitude(p.x));
  EXPECT_EQ(back.x, p.x);
  EXPECT_EQ(back.y, p.y);
}

TEST(GeoGeodesy, DistancesAndBearings) {
  // One degree of latitude is 40,040 / 360 km.
  EXPECT_NEAR(GeoDistanceKm(Deg(0, 0), Deg(1, 0)), 111.2222, 1e-4);
  EXPECT_EQ(GeoDistanceKm(Deg(47, -122), Deg(47, -122)), 0.0);
  EXPECT_EQ(GeoBearing(Deg(47, -122), Deg(47, -122), 1), 0.0);
  EXPECT_NEAR(GeoPointAngle(Deg(0, 0), Deg(0, 90), 1), 90.0, 1e-9);

  struct Case {
    double lat1, lon1, lat2, lon2, degrees;
  } cases[] = {
      {0, 0, 60, 90, 30},   // the classic: 60 N 90 E seen from 0/0
      {0, 0, 1, 0, 0},      // north
      {0, 0, 0, 1, 90},     // east
      {0, 0, -1, 0, 180},   // south
      {0, 0, 0, -1, 270},   // west is 270, never -90
      {10, 179, 10, -179, 89.826},  // across the 180th meridian: east, the short way
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(GeoBearing(Deg(c.lat1, c.lon1), Deg(c.lat2, c.lon2), 1), c.degrees, 0.01)
        << c.lat2 << "/" << c.lon2;
  }
  const double west = GeoBearing(Deg(0, 0), Deg(0, -1), 0);
  EXPECT_NEAR(west, 3 * kPi / 2, 1e-12);
  // Across the antimeridian the distance is the short way round.
  EXPECT_NEAR(GeoDistanceKm(Deg(0, 179.5), Deg(0, -179.5)), 111.2222, 1e-3);
}

TEST(GeoGeodesy, NearestPointOnSegments) {
  // A segment along the equator from 0 to 2 degrees east; P one degree north of its middle.
  const geoPoint a = Deg(0, 0), b = Deg(0, 2), p = Deg(1, 1);
  geoPoint q{};
  EXPECT_NEAR(DistanceToSegmentKm(p, a, b, &q), 111.2222, 1e-3);
  EXPECT_EQ(q.x, Deg(0, 1).x);
  EXPECT_EQ(q.y, 0x80000000u);
  // Beyond an end the nearest point is that end.
  EXPECT_NEAR(DistanceToSegmentKm(Deg(0, -1), a, b, &q), 111.2222, 1e-3);
  EXPECT_EQ(q.x, a.x);
  EXPECT_NEAR(DistanceToSegmentKm(Deg(0, 3), a, b, &q), 111.2222, 1e-3);
  EXPECT_EQ(q.x, b.x);
  // A segment across the 180th meridian is measured the short way round.
  const geoPoint e = Deg(0, 179), w = Deg(0, -179);
  EXPECT_NEAR(DistanceToSegmentKm(Deg(1, 180 - 1e-9), e, w, &q), 111.2222, 1e-2);
  EXPECT_NEAR(DistanceToSegmentKm(Deg(0.5, -179.5), e, w, nullptr), 55.611, 1e-2);
}

TEST(GeoGeodesy, NearestPointOnPolyline) {
  const geoPoint line[] = {Deg(0, 0), Deg(0, 1), Deg(0, 2), Deg(1, 2)};
  geoPoint q{};
  std::int32_t index = -5;
  // Nearest at a vertex: that vertex's index.
  NearestPointOnPolyline(&line[0], line, 4, &q, &index);
  EXPECT_EQ(index, 0);
  const geoPoint nearOne = Deg(0.5, 1);
  EXPECT_NEAR(NearestPointOnPolyline(&nearOne, line, 4, &q, &index), 55.611, 1e-2);
  EXPECT_EQ(index, 1);  // the vertex (0, 1) itself
  EXPECT_EQ(q.x, line[1].x);
  // Inside a segment: the index of the segment's end vertex.
  const geoPoint inside = Deg(0.2, 1.5);
  NearestPointOnPolyline(&inside, line, 4, &q, &index);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(q.y, 0x80000000u);
  // One vertex, and bad input.
  EXPECT_NEAR(NearestPointOnPolyline(&inside, line, 1, &q, &index), GeoDistanceKm(inside, line[0]), 1e-12);
  EXPECT_EQ(index, 0);
  index = 7;
  EXPECT_EQ(NearestPointOnPolyline(&inside, line, 0, &q, &index), -1.0);
  EXPECT_EQ(NearestPointOnPolyline(nullptr, line, 4, &q, &index), -1.0);
  EXPECT_EQ(NearestPointOnPolyline(&inside, nullptr, 4, &q, &index), -1.0);
  EXPECT_EQ(index, 7);
  // Ties go to the earlier segment: P equally near the first and the last of a U.
  const geoPoint u[] = {Deg(1, 0), Deg(0, 0), Deg(0, 2), Deg(1, 2)};
  const geoPoint mid = Deg(0.5, 1);
  NearestPointOnPolyline(&mid, u, 4, &q, &index);
  EXPECT_EQ(index, 2);  // the bottom segment (0,0)-(0,2) is the nearest, not a tie
}

TEST(GeoGeodesy, OddStepRoot) {
  struct Case {
    std::uint32_t n;
    std::uint16_t root;
  } cases[] = {{0, 0}, {1, 2}, {2, 2}, {3, 1}, {10, 3}, {15, 3}, {16, 5}, {100, 11}, {101, 11}, {144, 13},
               // The top of the range ends without v * v wrapping in 32 bits.
               {0xFFFFFFFFu, 65535}, {0xFFFE0001u, 65535}, {4000000000u, 63245}};
  for (const auto& c : cases) EXPECT_EQ(OddStepRoot(c.n), c.root) << c.n;
}

}  // namespace
