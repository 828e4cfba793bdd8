// The 16-bit form: start and finish items around the real ones.
#include <gtest/gtest.h>

#include "route/geodesy.h"
#include "route_test_util.h"

using namespace route_test;
using testing_route::EncodeRouteImage;
using testing_route::GeoFromDegrees;
using testing_route::ImageSpec;

namespace {

// Encodes route specs, loads them into a Route and checks what the item getters answer at the two
// ends. Index -1 stands for the start and the highest index for the finish, so the item count
// includes the finish but not the start. LegFeet gives the expected length of the extra leg to the
// finish, in feet with the fraction dropped. The last test builds a route through the add calls
// instead, where the ends must be set without an image.
std::int32_t LegFeet(geoPoint a, geoPoint b) {
  return static_cast<std::int32_t>(geodesy::GeoDistanceKm(&a, &b) * 3279.9999713897705);
}

TEST(RouteMgrWide, StartAndFinishSurroundTheItems) {
  ImageSpec spec = SampleSpec();
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(r.getNumberOfItin(), 6);

  EXPECT_EQ(Str(r.getItinName(-1)), "Start");
  EXPECT_EQ(Str(r.getItinDir(-1)), "N/A");
  EXPECT_EQ(r.getItinTime(-1), 0);
  EXPECT_EQ(r.getItinDist(-1), 0);
  EXPECT_EQ(r.getItinIsVia(-1), 0);
  EXPECT_EQ(r.getItinCfcc(-1), 0);
  geoPoint p{0, 0};
  r.getItinGeo(-1, &p);
  EXPECT_EQ(p, spec.shape.front());

  EXPECT_EQ(Str(r.getItinName(5)), "Work");
  EXPECT_EQ(Str(r.getItinDir(5)), "N/A");
  EXPECT_EQ(r.getItinTime(5), 900);
  EXPECT_EQ(r.getItinIsVia(5), 0);
  // The two ends differ here: the start answers 0, the finish -1.
  EXPECT_EQ(r.getItinCfcc(5), -1);
  // Last item (4000 ft, at shape 7) plus the leg to the last via (shape 8).
  EXPECT_EQ(r.getItinDist(5), 4000 + LegFeet(spec.shape[7], spec.vias[2].pt));
  r.getItinGeo(5, &p);
  EXPECT_EQ(p, spec.shape.back());

  // Outside -1 .. count.
  for (int bad : {-2, 6, 7, 1 << 30}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(r.getItinName(bad), nullptr);
    EXPECT_EQ(r.getItinDir(bad), nullptr);
    EXPECT_EQ(r.getItinTime(bad), kRouteNoValue);
    EXPECT_EQ(r.getItinDist(bad), kRouteNoValue);
    EXPECT_EQ(r.getItinCfcc(bad), kRouteNoValue);
    EXPECT_EQ(r.getItinIsVia(bad), kRouteNoValue);
    // A value no item supplies, so an unchanged q proves that a bad index writes nothing.
    geoPoint q{3, 3};
    r.getItinGeo(bad, &q);
    EXPECT_EQ(q, (geoPoint{3, 3}));
  }
  // The factor is the reciprocal of the one in LegFeet: 1000 ft come to about 0.305 km.
  EXPECT_DOUBLE_EQ(r.getItinDistKm(7), 1000 * 0.00030487805143982654);
}

TEST(RouteMgrWide, FirstItemIsAlwaysAVia) {
  ImageSpec spec = SampleSpec();
  spec.items[1].isVia = 7;
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  // The stored field stays 0, so it is the getter that reports 1 for item 0; other items pass
  // their value through, even 7.
  EXPECT_EQ(r.items_[0].isVia, 0);
  EXPECT_EQ(r.getItinIsVia(0), 1);
  EXPECT_EQ(r.getItinIsVia(1), 7);
  EXPECT_EQ(r.getItinIsVia(2), 0);
}

TEST(RouteMgrWide, FinishWithoutItemsViasOrShape) {
  ImageSpec spec = SampleSpec();
  spec.items.clear();
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  // Only the finish is counted, and it moves to index 0.
  EXPECT_EQ(r.getNumberOfItin(), 1);
  // Measured from the start item at the first shape point.
  EXPECT_EQ(r.getItinDist(0), LegFeet(spec.shape[0], spec.vias[2].pt));
  EXPECT_EQ(Str(r.getItinName(0)), "Work");
  EXPECT_EQ(Str(r.getItinName(-1)), "Start");

  ImageSpec noVias = SampleSpec();
  noVias.vias.clear();
  Route r2;
  ASSERT_EQ(Load(r2, EncodeRouteImage(noVias)), kRouteOk);
  EXPECT_EQ(Str(r2.getItinName(5)), "");
  // Without a via there is no last leg to add, so the distance stays that of the last item.
  EXPECT_EQ(r2.getItinDist(5), 4000);

  ImageSpec bare;
  Route r3;
  ASSERT_EQ(Load(r3, EncodeRouteImage(bare)), kRouteOk);
  EXPECT_EQ(r3.getItinDist(0), 0);
  geoPoint p{9, 9};
  r3.getItinGeo(-1, &p);
  EXPECT_EQ(p, (geoPoint{0, 0}));
}

TEST(RouteMgrWide, EndsAreInitialisedForRoutesBuiltItemByItem) {
  Route r;
  geoPoint a = GeoFromDegrees(1, 1), b = GeoFromDegrees(1.1, 1);
  r.addRouteVia(nullptr, a.y, a.x);
  r.addRouteVia(nullptr, b.y, b.x);
  ASSERT_EQ(r.calculateRoute(0.0), kRouteOk);
  EXPECT_EQ(Str(r.getItinName(-1)), "Start");
  // Two vias take indexes 0 and 1, which puts the finish at 2.
  EXPECT_EQ(Str(r.getItinName(2)), "");
  EXPECT_EQ(Str(r.getItinDir(2)), "N/A");
  EXPECT_EQ(r.getItinTime(2), 0);
  EXPECT_EQ(r.getItinCfcc(2), -1);

  // A cleared route forgets the ends of the one loaded before.
  Route loaded;
  ASSERT_EQ(Load(loaded, EncodeRouteImage(SampleSpec())), kRouteOk);
  loaded.clearRoute();
  // One fresh item puts the finish at index 1, where "Work" and 900 would show if clearRoute had
  // kept them.
  loaded.addRouteItin(nullptr, nullptr, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(Str(loaded.getItinName(1)), "");
  EXPECT_EQ(loaded.getItinTime(1), 0);
  geoPoint p{9, 9};
  loaded.getItinGeo(-1, &p);
  EXPECT_EQ(p, (geoPoint{0, 0}));
}

}  // namespace
