// Areas, distances and nearest points against outside references (PROJ's
// geod and a numerical integration; see data/make_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "orbenth/orbenth.h"

namespace {

// Splits a data file into rows of whitespace-separated fields, passing over blank lines and those
// that begin with '#'. A file that cannot be opened is reported as a failure but still yields an
// empty table, so callers assert a row count before looping.
std::vector<std::vector<std::string>> ReadTable(const std::string& name) {
  std::ifstream in(std::string(ORBENTH_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::vector<std::string> row;
    for (std::string f; fields >> f;) row.push_back(f);
    rows.push_back(row);
  }
  return rows;
}

std::uint32_t U(const std::string& s) { return static_cast<std::uint32_t>(std::stoul(s)); }

constexpr double kR = orbenth::kEarthRadiusKm;
constexpr double kPi = 3.14159265358979323846;

// The world: longitude -180 to 180, latitude 90 to -90.
constexpr geoRect kWorld{0x26000000, 0x53000000, 0xDA000000, 0xAD000000};

// Each row holds xmin, ymin, xmax, ymax and the expected area. The tolerance is relative, so small
// and large zones are held to the same number of digits.
TEST(GeoArea, MatchesNumericalIntegration) {
  const auto rows = ReadTable("zone_areas.txt");
  ASSERT_GE(rows.size(), 10u);
  for (const auto& r : rows) {
    geoRect rect{U(r[0]), U(r[1]), U(r[2]), U(r[3])};
    const double expected = std::stod(r[4]);
    EXPECT_NEAR(geoArea(&rect, GEO_UNIT_AREA_KM2), expected, expected * 1e-9) << r[0] << " " << r[1];
  }
}

// The rectangle spans 360 by 180 degrees, so in geoArea dLon is 2 pi and band is 2 * cos(0) *
// sin(pi/2) = 2, which gives 4 pi R squared.
TEST(GeoArea, WholeWorldIsTheSphere) {
  EXPECT_NEAR(geoArea(&kWorld, GEO_UNIT_AREA_KM2), 4 * kPi * kR * kR, 4 * kPi * kR * kR * 1e-14);
}

TEST(GeoArea, EmptyInvertedAndNullAreZero) {
  const geoRect cases[] = {
      {100, 100, 100, 200},  // no width
      {100, 100, 200, 100},  // no height
      {200, 100, 100, 200},  // west of east
      {100, 200, 200, 100},  // south above north
  };
  for (const geoRect& r : cases) EXPECT_EQ(geoArea(&r, GEO_UNIT_AREA_KM2), 0.0);
  EXPECT_EQ(geoArea(nullptr, GEO_UNIT_AREA_KM2), 0.0);
}

// The cutter divides the areas of its pieces by the area of the whole, so
// the pieces of a random grid must add up to it.
TEST(GeoArea, RandomGridSumsToTheWhole) {
  // The fixed seed draws the same grids on every run, so a failing round can be repeated.
  std::mt19937 rng(37);
  auto draw = [&rng](std::uint32_t mod) { return static_cast<std::uint32_t>(rng() % mod); };
  for (int round = 0; round < 20; ++round) {
    // The ranges keep the rectangle inside kWorld and clear of 32-bit overflow: xmax reaches at
    // most 0xD7FFFFFF and ymax 0x9FFFFFFF. The added 1 keeps width and height above zero.
    const std::uint32_t x1 = 0x30000000 + draw(0xA0000000u), y1 = 0x58000000 + draw(0x40000000u);
    const geoRect whole{x1, y1, x1 + 1 + draw(0x8000000u), y1 + 1 + draw(0x8000000u)};
    // Both ends plus 15 random cuts, sorted, make 16 strips. Cuts may coincide with each other or
    // with an end; such a piece has no extent and adds 0 to the sum.
    auto cuts = [&](std::uint32_t lo, std::uint32_t hi) {
      std::vector<std::uint32_t> c{lo, hi};
      for (int i = 0; i < 15; ++i) c.push_back(lo + draw(hi - lo + 1));
      std::sort(c.begin(), c.end());
      return c;
    };
    const auto xs = cuts(whole.xmin, whole.xmax), ys = cuts(whole.ymin, whole.ymax);
    double sum = 0;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i) {
      for (std::size_t j = 0; j + 1 < ys.size(); ++j) {
        const geoRect piece{xs[i], ys[j], xs[i + 1], ys[j + 1]};
        sum += geoArea(&piece, GEO_UNIT_AREA_KM2);
      }
    }
    const double all = geoArea(&whole, GEO_UNIT_AREA_KM2);
    EXPECT_NEAR(sum, all, all * 1e-12) << round;
  }
}

TEST(GeoDistance, MatchesGeodWithinAMillimetre) {
  const auto rows = ReadTable("geod_distances.txt");
  ASSERT_GE(rows.size(), 40u);
  for (const auto& r : rows) {
    const geoPoint a{U(r[0]), U(r[1])}, b{U(r[2]), U(r[3])};
    const double metres = std::stod(r[4]);
    EXPECT_NEAR(geoDistance(&a, &b) * 1000.0, metres, 1e-3) << r[0] << " " << r[1];
    // Exact equality holds because swapping the points only flips the signs of the half-angle
    // sines, which Haversine squares.
    EXPECT_EQ(geoDistance(&a, &b), geoDistance(&b, &a));
  }
  const geoPoint p{0x9A000000, 0x6A000000};
  EXPECT_EQ(geoDistance(&p, &p), 0.0);
}

// Degrees to units, the inverse of Longitude and Latitude: 256 degrees at 2^23 units each are
// 2^31, so G(0, 0) is {0x80000000, 0x80000000}. Latitude is subtracted because y grows southward.
geoPoint G(double lonDeg, double latDeg) {
  return {static_cast<std::uint32_t>(std::llround((lonDeg + 256.0) * 8388608.0)),
          static_cast<std::uint32_t>(std::llround((256.0 - latDeg) * 8388608.0))};
}

// Ends of the segment come back bit for bit: the road writer tests the
// nearest point for equality with them.
TEST(GeoDistanceToLine, EndsAreExact) {
  const geoPoint s = G(7.0, 45.0), e = G(7.1, 45.05);
  struct Case {
    const char* what;
    geoPoint p, start, end, expected;
  } cases[] = {
      {"before start", G(6.95, 44.98), s, e, s},
      {"past end", G(7.2, 45.1), s, e, e},
      {"on the start", s, s, e, s},
      {"on the end", e, s, e, e},
      {"zero-length segment", G(7.3, 45.2), s, s, s},
      {"beside a zero-length segment", G(6.0, 40.0), e, e, e},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a point that is no case's answer, so an output left unwritten fails the
    // comparison.
    geoPoint nearest{1, 1};
    const double d = geoDistanceToLine(&c.p, &c.start, &c.end, &nearest);
    EXPECT_EQ(nearest, c.expected);
    EXPECT_EQ(d, geoDistance(&c.p, &c.expected));
  }
}

TEST(GeoDistanceToLine, InteriorNearestIsNoFartherThanAnySampledPoint) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // The first twenty rounds stay within 0.05 degree and the rest within 2 degrees, where the
    // flat first guess in geoDistanceToLine strays further from the sphere.
    const double lon = 120 * u(rng), lat = 70 * u(rng), span = round < 20 ? 0.05 : 2.0;
    const geoPoint s = G(lon, lat), e = G(lon + span * u(rng), lat + span * u(rng));
    const geoPoint p = G(lon + span * u(rng), lat + span * u(rng));
    geoPoint nearest{};
    const double d = geoDistanceToLine(&p, &s, &e, &nearest);
    // The distance is measured to the rounded point that is handed back, not to the unrounded
    // minimum, so the two agree exactly.
    EXPECT_EQ(d, geoDistance(&p, &nearest));
    double best = 1e30;
    for (int k = 0; k <= 1000; ++k) {
      const double t = k / 1000.0;
      // The differences are taken in double: in unsigned arithmetic they would wrap when the
      // segment runs west or north.
      const geoPoint q{static_cast<std::uint32_t>(std::llround(s.x + t * (double(e.x) - s.x))),
                       static_cast<std::uint32_t>(std::llround(s.y + t * (double(e.y) - s.y)))};
      best = std::min(best, geoDistance(&p, &q));
    }
    // Rounding the nearest point to whole units moves it by under a unit
    // (about 13 mm): that is the slack.
    EXPECT_LE(d, best + 2e-5);
    // Interior points lie on the segment's box.
    EXPECT_GE(nearest.x, std::min(s.x, e.x));
    EXPECT_LE(nearest.x, std::max(s.x, e.x));
    EXPECT_GE(nearest.y, std::min(s.y, e.y));
    EXPECT_LE(nearest.y, std::max(s.y, e.y));
  }
}

}  // namespace
