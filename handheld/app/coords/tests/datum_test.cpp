// Datum index test, shift regions, the regression shifts and DatumConvert.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "coords/convert.h"

namespace qarnhh {
namespace {

TEST(DatumIndex, ValidFromZeroToFiftyFive) {
  EXPECT_FALSE(DatumIndexValid(-1));
  EXPECT_TRUE(DatumIndexValid(0));
  EXPECT_TRUE(DatumIndexValid(30));
  EXPECT_TRUE(DatumIndexValid(55));
  EXPECT_FALSE(DatumIndexValid(56));
}

TEST(DatumShiftRegion, FirstRuleThatHoldsWins) {
  struct Case {
    double lat, lon;
    std::int32_t region;
  } cases[] = {
      {61.2, -149.9, 2},   // Alaska
      {55.0, 170.0, 2},    // east of the date line, still the Alaskan region
      {70.0, -149.9, 3},   // 70 is outside rule 1, inside rule 2
      {53.5, -113.5, 3},   // Canada: rule 2 before rule 5
      {49.0, -100.0, 1},   // 49 is not above 49
      {18.5, -66.1, 5},    // Caribbean: rule 3 before rule 4
      {19.4, -99.1, 4},    // Mexico
      {24.5, -81.0, 1},    // 24.5 is not below 24.5
      {39.95, -75.17, 1},  // continental
      {21.3, -157.8, 6},   // Hawaii
      {21.3, -140.0, 0},   // Pacific outside every rule
      {51.5, -0.12, 0},    // Europe
      {-33.9, 151.2, 0},
      {-20.0, -70.0, 1},   // rule 5 holds at any latitude
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DatumShiftRegion(c.lat, c.lon), c.region) << c.lat << ", " << c.lon;
  }
}

// The constant terms of every region's latitude and longitude equations.
TEST(DatumShifter, ShiftAtEachOriginIsTheConstantTerm) {
  struct Case {
    std::int32_t region;
    double phi0, lambda0;  // lambda0 west of Greenwich as a caller passes it
    double dlat, dlon;
  } cases[] = {
      {1, 37, 265 - 360, 0.16984, -0.88437}, {2, 62, 208 - 360, -2.08611, -8.19369},
      {3, 60, 260 - 360, 0.79395, -1.36099}, {4, 20, 290 - 360, 0.67775, -0.33643},
      {5, 20, 283 - 360, 2.18504, 0.94649},  {6, 21, 202 - 360, -11.3772, 9.86069},
  };
  DatumShifter shifter;
  for (const Case& c : cases) {
    double dlat = 0, dlon = 0;
    ASSERT_EQ(shifter.RegionShift(c.region, c.phi0, c.lambda0, &dlat, &dlon), 0);
    EXPECT_NEAR(dlat, c.dlat, 1e-12) << "region " << c.region;
    EXPECT_NEAR(dlon, c.dlon, 1e-12) << "region " << c.region;
    EXPECT_EQ(shifter.loaded_region(), c.region);
  }
}

// The published NAD 27 (CONUS) to WGS 84 multiple-regression equations,
// written out term by term in their published order, independently of the
// coefficient tables of the code.
void PublishedConus(double lat, double lon, double* dlat, double* dlon) {
  const double k = 0.05235988;
  const double u = k * (lat - 37.0);
  const double v = k * ((lon < 0 ? lon + 360.0 : lon) - 265.0);
  auto p = [](double x, int n) { return std::pow(x, n); };
  *dlat = 0.16984 - 0.76173 * u + 0.09585 * v + 1.09919 * p(u, 2) - 4.57801 * p(u, 3) -
          1.13239 * p(u, 2) * v + 0.49831 * p(v, 3) - 0.98399 * p(u, 3) * v +
          0.12415 * u * p(v, 3) + 0.11450 * p(v, 4) + 27.05396 * p(u, 5) +
          2.03449 * p(u, 4) * v + 0.73357 * p(u, 2) * p(v, 3) - 0.37548 * p(v, 5) -
          0.14197 * p(v, 6) - 59.96555 * p(u, 7) + 0.07439 * p(v, 7) - 4.76082 * p(u, 8) +
          0.03385 * p(v, 8) + 49.04320 * p(u, 9) - 1.30575 * p(u, 6) * p(v, 3) -
          0.07653 * p(u, 3) * p(v, 9) + 0.08646 * p(u, 4) * p(v, 9);
  *dlon = -0.88437 + 2.05061 * v + 0.26361 * p(u, 2) - 0.76804 * u * v + 0.13374 * p(v, 2) -
          1.31974 * p(u, 3) - 0.52162 * p(u, 2) * v - 1.05853 * u * p(v, 2) -
          0.49211 * p(u, 2) * p(v, 2) + 2.17204 * u * p(v, 3) - 0.06004 * p(v, 4) +
          0.30139 * p(u, 4) * v + 1.88585 * u * p(v, 4) - 0.81162 * u * p(v, 5) -
          0.05183 * p(v, 6) - 0.96723 * u * p(v, 6) - 0.12948 * p(u, 3) * p(v, 5) +
          3.41827 * p(u, 9) - 0.44507 * p(u, 8) * v + 0.18882 * u * p(v, 8) -
          0.01444 * p(v, 9) + 0.04794 * u * p(v, 9) - 0.59013 * p(u, 9) * p(v, 3);
}

TEST(DatumShifter, ContinentalRegionAgreesWithThePublishedEquations) {
  const double places[][2] = {{39.95, -75.17}, {34.05, -118.25}, {47.6, -122.3}, {25.8, -80.2},
                              {44.98, -93.27}, {29.76, -95.37}, {32.7, -117.16}, {45.5, -69.0}};
  DatumShifter shifter;
  for (const auto& pl : places) {
    double want_lat = 0, want_lon = 0, got_lat = 0, got_lon = 0;
    PublishedConus(pl[0], pl[1], &want_lat, &want_lon);
    ASSERT_EQ(shifter.RegionShift(1, pl[0], pl[1], &got_lat, &got_lon), 0);
    EXPECT_NEAR(got_lat, want_lat, 1e-9) << pl[0] << ", " << pl[1];
    EXPECT_NEAR(got_lon, want_lon, 1e-9) << pl[0] << ", " << pl[1];
    // A few metres at most anywhere in the conterminous states.
    EXPECT_LT(std::fabs(want_lat), 2.0);
    EXPECT_LT(std::fabs(want_lon), 5.0);

    // Out of the regional datum the shift is added, into it subtracted.
    double lat = 0, lon = 0;
    ASSERT_EQ(DatumConvert(pl[0], pl[1], 1, 0, &lat, &lon), 0);
    EXPECT_NEAR((lat - pl[0]) * 3600.0, want_lat, 1e-6);
    EXPECT_NEAR((lon - pl[1]) * 3600.0, want_lon, 1e-6);
    ASSERT_EQ(DatumConvert(pl[0], pl[1], 0, 55, &lat, &lon), 0);
    EXPECT_NEAR((lat - pl[0]) * 3600.0, -want_lat, 1e-6);
    EXPECT_NEAR((lon - pl[1]) * 3600.0, -want_lon, 1e-6);
  }
}

TEST(DatumShifter, UnknownRegionFailsAndLeavesOutputs) {
  DatumShifter shifter;
  double dlat = 7, dlon = 8;
  EXPECT_EQ(shifter.RegionShift(9, 40, -100, &dlat, &dlon), 1);
  EXPECT_EQ(dlat, 7);
  EXPECT_EQ(dlon, 8);
  EXPECT_EQ(shifter.RegionShift(0, 40, -100, &dlat, &dlon), 0);
  EXPECT_EQ(dlat, 0);
  EXPECT_EQ(dlon, 0);
}

TEST(DatumShift, ComponentBeyondFiveHundredMetresIsDroppedTheOtherKept) {
  // Region 1's equations far south-east of their region: the longitude
  // term runs away, the latitude term stays small.
  const double lat = 13.5, lon = -57.0;
  DatumShifter shifter;
  double raw_lat = 0, raw_lon = 0;
  ASSERT_EQ(shifter.RegionShift(1, lat, lon, &raw_lat, &raw_lon), 0);
  ASSERT_GT(std::fabs(raw_lon) * 30.895061728395063, 500.0);
  ASSERT_LT(std::fabs(raw_lat) * 30.895061728395063, 500.0);

  double out_lat = 0, out_lon = 0;
  ASSERT_EQ(DatumShift(shifter, 1, 0, lat, lon, &out_lat, &out_lon), 0);
  EXPECT_DOUBLE_EQ(out_lat, lat + raw_lat / 3600.0);
  EXPECT_DOUBLE_EQ(out_lon, lon);
}

TEST(DatumShift, BetweenTwoRegionsAddsOneAndSubtractsTheOther) {
  DatumShifter shifter;
  const double lat = 45.0, lon = -100.0;
  double lat1 = 0, lon1 = 0, lat3 = 0, lon3 = 0;
  shifter.RegionShift(1, lat, lon, &lat1, &lon1);
  shifter.RegionShift(3, lat, lon, &lat3, &lon3);
  double out_lat = 0, out_lon = 0;
  ASSERT_EQ(DatumShift(shifter, 1, 3, lat, lon, &out_lat, &out_lon), 0);
  EXPECT_NEAR(out_lat, lat + (lat1 - lat3) / 3600.0, 1e-12);
  EXPECT_NEAR(out_lon, lon + (lon1 - lon3) / 3600.0, 1e-12);
}

TEST(DatumConvert, EqualDatumsAndAliasesOfTheBase) {
  double lat = 0, lon = 0;
  ASSERT_EQ(DatumConvert(39.95, -75.17, 3, 3, &lat, &lon), 0);
  EXPECT_EQ(lat, 39.95);
  EXPECT_EQ(lon, -75.17);
  ASSERT_EQ(DatumConvert(39.95, -75.17, 54, 0, &lat, &lon), 0);
  EXPECT_EQ(lat, 39.95);
  EXPECT_EQ(lon, -75.17);
  ASSERT_EQ(DatumConvert(39.95, -75.17, 0, 54, &lat, &lon), 0);
  EXPECT_EQ(lat, 39.95);
  EXPECT_EQ(lon, -75.17);
}

TEST(DatumConvert, OutsideAllRegionsTheRegionalDatumShiftsNothing) {
  double lat = 0, lon = 0;
  ASSERT_EQ(DatumConvert(51.5, -0.12, 0, 55, &lat, &lon), 0);
  EXPECT_EQ(lat, 51.5);
  EXPECT_EQ(lon, -0.12);
  ASSERT_EQ(DatumConvert(51.5, -0.12, 55, 0, &lat, &lon), 0);
  EXPECT_EQ(lat, 51.5);
  EXPECT_EQ(lon, -0.12);
}

TEST(DatumConvert, RefusesBadArgumentsWithoutTouchingOutputs) {
  struct Case {
    double lat, lon;
    std::int32_t from, to;
  } cases[] = {
      {40, -100, -1, 0}, {40, -100, 0, 56}, {90.5, -100, 1, 0}, {40, 180.5, 1, 0},
      {std::nan(""), 0, 1, 0},
  };
  for (const Case& c : cases) {
    double lat = 123, lon = 456;
    EXPECT_EQ(DatumConvert(c.lat, c.lon, c.from, c.to, &lat, &lon), 1);
    EXPECT_EQ(lat, 123);
    EXPECT_EQ(lon, 456);
  }
  double lat = 0;
  EXPECT_EQ(DatumConvert(40, -100, 1, 0, &lat, nullptr), 1);
}

TEST(DatumConvert, DatumWithoutEquationsFailsHoldingTheInput) {
  double lat = 0, lon = 0;
  EXPECT_EQ(DatumConvert(40, -100, 7, 0, &lat, &lon), 1);
  EXPECT_EQ(lat, 40);
  EXPECT_EQ(lon, -100);
  EXPECT_EQ(DatumConvert(40, -100, 0, 53, &lat, &lon), 1);
  EXPECT_EQ(lat, 40);
  EXPECT_EQ(lon, -100);
}

TEST(DatumConvert, ClampsLatitudeAndWrapsLongitude) {
  // Region 6's constant latitude term (-11.4") carries a point a third of
  // an arc-second from the south pole past it.
  double lat = 0, lon = 0;
  ASSERT_EQ(DatumConvert(-89.9999, -158.0, 6, 0, &lat, &lon), 0);
  EXPECT_EQ(lat, -90.0);

  // Region 2's longitude shift carries a point just east of -180 across
  // the date line; its latitude term is beyond 500 m there and dropped.
  ASSERT_EQ(DatumConvert(65.5, -179.9999, 2, 0, &lat, &lon), 0);
  EXPECT_EQ(lat, 65.5);
  EXPECT_GT(lon, 179.999);
  EXPECT_LT(lon, 180.0);
}

// The shared shift object caches the last region's tables; conversions in
// different regions on several threads must each get their own region's
// answer.
TEST(DatumConvert, ThreadsInDifferentRegionsGetTheirOwnShift) {
  struct Job {
    double lat, lon;
    std::int32_t from;
    double want_lat = 0, want_lon = 0;
  };
  std::vector<Job> jobs = {{39.95, -75.17, 1}, {61.2, -149.9, 2}, {53.5, -113.5, 3},
                           {19.4, -99.1, 4},   {18.5, -66.1, 5},  {21.3, -157.8, 6}};
  for (Job& j : jobs) {
    DatumShifter own;
    ASSERT_EQ(DatumShift(own, j.from, 0, j.lat, j.lon, &j.want_lat, &j.want_lon), 0);
  }
  std::vector<std::thread> threads;
  std::vector<int> mismatches(jobs.size(), 0);
  for (std::size_t t = 0; t < jobs.size(); ++t) {
    threads.emplace_back([&, t] {
      const Job& j = jobs[t];
      for (int n = 0; n < 2000; ++n) {
        double lat = 0, lon = 0;
        if (DatumConvert(j.lat, j.lon, j.from, 0, &lat, &lon) != 0 || lat != j.want_lat ||
            lon != j.want_lon) {
          ++mismatches[t];
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  for (std::size_t t = 0; t < jobs.size(); ++t) EXPECT_EQ(mismatches[t], 0) << "region " << jobs[t].from;
}

}  // namespace
}  // namespace qarnhh
