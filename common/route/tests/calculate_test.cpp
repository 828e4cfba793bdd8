// Direct routes calculated from vias, for both text widths.
#include <gtest/gtest.h>

#include <cmath>

#include "route/geodesy.h"
#include "route_test_util.h"
#include "routealloc.h"

using namespace route_test;
using testing_route::GeoFromDegrees;
using testing_route::PointAtBearing;

namespace {

// Close to 3280 feet per kilometre, not the exact 3280.84. Expected lengths must use this same
// factor, because totals are compared as doubles to within a few units in the last place.
constexpr double kFeetPerKm = 3279.9999713897705;

double LegFeet(geoPoint a, geoPoint b) { return geodesy::GeoDistanceKm(&a, &b) * kFeetPerKm; }

// A speed of 0 means no time can be worked out: each item and the total carry -1000, while
// distances are still measured.
TEST(CalculateRoute, UnknownSpeedOnThreeVias) {
  Route r;
  geoPoint a = GeoFromDegrees(45, 7), b = GeoFromDegrees(45.05, 7), c = GeoFromDegrees(45.05, 7.08);
  r.addRouteVia(RT("A").c_str(), a.y, a.x);
  r.addRouteVia(RT("B").c_str(), b.y, b.x);
  r.addRouteVia(RT("Cafe").c_str(), c.y, c.x);
  ASSERT_EQ(r.calculateRoute(0.0), kRouteOk);

  EXPECT_EQ(r.numItems_, 3);
  EXPECT_EQ(r.getNumberOfShape(), 3);
  EXPECT_EQ(r.lastItemIsVia_, 1);
  EXPECT_EQ(r.totalTime_, -1000);
  double leg1 = LegFeet(a, b), leg2 = LegFeet(b, c);
  // The factor is 1 / 5280, feet to miles. The total is converted from the unrounded legs, not
  // from the whole feet stored in the items.
  EXPECT_DOUBLE_EQ(r.totalMiles_, (leg1 + leg2) * 0.0001893939393939394);

  // Item distances run from the start, so the first is 0 and the second is leg 1 cut to whole
  // feet. The last item holds 0 instead of the full length, which is found only in totalMiles_.
  struct Expect {
    const char* name;
    const char* dir;
    std::int32_t time, dist, via;
    geoPoint pt;
  } expect[] = {
      {"Leg 1", "N", -1000, 0, 1, a},
      {"Leg 2", "E", -1000, static_cast<std::int32_t>(leg1), 1, b},
      {"Cafe", "N/A", -1000, 0, 0, c},
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Str(r.getItinName(i)), expect[i].name);
    EXPECT_EQ(Str(r.getItinDir(i)), expect[i].dir);
    EXPECT_EQ(r.getItinTime(i), expect[i].time);
    EXPECT_EQ(r.getItinDist(i), expect[i].dist);
    EXPECT_EQ(r.items_[i].isVia, expect[i].via);
    EXPECT_EQ(r.getItinCfcc(i), 6);
    geoPoint p{0, 0}, s{0, 0};
    r.getItinGeo(i, &p);
    r.getShapeGeo(i, &s);
    EXPECT_EQ(p, expect[i].pt);
    EXPECT_EQ(s, expect[i].pt);
  }
}

// 5280 feet at 30 mph is 1/30 of an hour, or 120 seconds. With two vias there is no inner via, so
// the leg shows up only in the totals and both items keep time 0.
TEST(CalculateRoute, OneMileAtThirtyMphTakesTwoMinutes) {
  Route r;
  geoPoint a = GeoFromDegrees(30, -90);
  geoPoint b = PointAtBearing(a, 0.0, 5280.0 / kFeetPerKm);
  ASSERT_NEAR(LegFeet(a, b), 5280.0, 0.1);
  r.addRouteVia(nullptr, a.y, a.x);
  r.addRouteVia(nullptr, b.y, b.x);
  ASSERT_EQ(r.calculateRoute(30.0), kRouteOk);
  EXPECT_EQ(r.totalTime_, 120);
  EXPECT_NEAR(r.totalMiles_, 1.0, 1e-4);
  EXPECT_EQ(r.numItems_, 2);
  EXPECT_EQ(r.getItinTime(0), 0);
  EXPECT_EQ(r.getItinTime(1), 0);
  EXPECT_EQ(r.getItinDist(1), 0);
  EXPECT_EQ(Str(r.getItinName(1)), "Stop");
}

TEST(CalculateRoute, RunningTimesAndDistancesOnInnerVias) {
  Route r;
  geoPoint v[4] = {GeoFromDegrees(50, 0), GeoFromDegrees(50.1, 0), GeoFromDegrees(50.1, 0.2),
                   GeoFromDegrees(50.3, 0.2)};
  for (const geoPoint& p : v) r.addRouteVia(nullptr, p.y, p.x);
  ASSERT_EQ(r.calculateRoute(40.0), kRouteOk);
  double running = 0;
  std::int64_t time = 0;
  for (int i = 1; i < 3; ++i) {
    double leg = LegFeet(v[i - 1], v[i]);
    running += leg;
    // Each leg is rounded to whole seconds before it is added, so the expected sum must round per
    // leg too. The first leg, 0.1 degree of latitude, is about 36481 feet, which at 40 mph gives
    // 621.8 and is stored as 622.
    time += static_cast<std::int32_t>(leg / (40.0 * 5280) * 3600 + 0.5);
    EXPECT_EQ(r.getItinTime(i), time);
    EXPECT_EQ(r.getItinDist(i), static_cast<std::int32_t>(running));
    EXPECT_EQ(Str(r.getItinName(i)), "Leg " + std::to_string(i + 1));
  }
  // The last leg ends at the finish, so it enters the totals but no inner item.
  double last = LegFeet(v[2], v[3]);
  time += static_cast<std::int32_t>(last / (40.0 * 5280) * 3600 + 0.5);
  EXPECT_EQ(r.totalTime_, time);
  EXPECT_DOUBLE_EQ(r.totalMiles_, (running + last) * 0.0001893939393939394);
}

TEST(CalculateRoute, CompassSectors) {
  // Bearings are truncated to whole degrees before they are named.
  struct Case {
    int degrees;
    const char* text;
  } cases[] = {{0, "N"},    {22, "N"},   {23, "NE"},  {67, "NE"},  {68, "E"},   {112, "E"},
               {113, "SE"}, {157, "SE"}, {158, "S"},  {202, "S"},  {203, "SW"}, {247, "SW"},
               {248, "W"},  {292, "W"},  {293, "NW"}, {337, "NW"}, {338, "N"},  {359, "N"}};
  geoPoint a = GeoFromDegrees(10, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    // The extra half degree keeps the bearing away from a whole number, where a tiny rounding in
    // the point could change the truncated value. Case 22 aims at 22.5, truncates to 22 and is
    // still N; 23 is already NE.
    geoPoint b = PointAtBearing(a, c.degrees + 0.5, 5.0);
    ASSERT_EQ(std::trunc(geodesy::GeoBearing(&a, &b, 1)), c.degrees);
    Route r;
    r.addRouteVia(nullptr, a.y, a.x);
    r.addRouteVia(nullptr, b.y, b.x);
    ASSERT_EQ(r.calculateRoute(25.0), kRouteOk);
    EXPECT_EQ(Str(r.getItinDir(0)), c.text);
  }
}

// The refusal still empties the items and shape points added beforehand, so a caller can't keep an
// old itinerary by passing too few vias.
TEST(CalculateRoute, FewerThanTwoViasIsRefused) {
  for (int vias = 0; vias < 2; ++vias) {
    Route r;
    r.addShapePoint(1, 1);
    r.addRouteItin(nullptr, nullptr, 0, 0, 0, 0, 0, 0);
    if (vias) r.addRouteVia(nullptr, 5, 5);
    EXPECT_EQ(r.calculateRoute(30.0), kRouteNotImage);
    EXPECT_EQ(r.numItems_, 0);
    EXPECT_EQ(r.getNumberOfShape(), 0);
  }
}

// Budgets 0 to 3 let that many allocations succeed before one fails. All four must end in
// kRouteNoMemory with no half-built items or shape left behind.
TEST(CalculateRoute, ReportsAFailedAdd) {
  Route r;
  geoPoint a = GeoFromDegrees(1, 1), b = GeoFromDegrees(1.1, 1);
  r.addRouteVia(nullptr, a.y, a.x);
  r.addRouteVia(nullptr, b.y, b.x);
  for (int budget = 0; budget < 4; ++budget) {
    SCOPED_TRACE(budget);
    // The vias are added again before the budget is set, so the failure falls inside
    // calculateRoute and not in addRouteVia.
    r.clearRoute();
    r.addRouteVia(nullptr, a.y, a.x);
    r.addRouteVia(nullptr, b.y, b.x);
    route_internal::SetAllocationBudget(budget);
    EXPECT_EQ(r.calculateRoute(30.0), kRouteNoMemory);
    route_internal::SetAllocationBudget(-1);
    EXPECT_EQ(r.numItems_, 0);
    EXPECT_EQ(r.getNumberOfShape(), 0);
  }
  // No via is added again here: the failed calculation has kept them, and a retry with memory
  // available succeeds.
  EXPECT_EQ(r.calculateRoute(30.0), kRouteOk);
}

// Each leg spans nearly half the globe, about 65 million feet, so the running distance passes the
// 32-bit maximum after some 33 legs. Time and distance must stop at 2147483647 instead of
// wrapping.
TEST(CalculateRoute, HugeLegsAndCrawlingSpeedsSaturate) {
  Route r;
  for (int i = 0; i < 100; ++i) {
    geoPoint p = GeoFromDegrees(i % 2 ? 60 : -60, i % 2 ? 179 : 0);
    r.addRouteVia(nullptr, p.y, p.x);
  }
  ASSERT_EQ(r.calculateRoute(1e-12), kRouteOk);
  EXPECT_EQ(r.totalTime_, 2147483647);
  // Item 98 is the last inner via, with 98 legs behind it; item 99 is the finish and would hold 0.
  EXPECT_EQ(r.getItinDist(98), 2147483647);
}

}  // namespace
