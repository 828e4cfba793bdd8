// The 8-bit form: no start and finish items; the finish is appended as a
// real item, and items keep the image's 60-byte layout.
#include <gtest/gtest.h>

#include "route_test_util.h"

using namespace route_test;
using testing_route::EncodeRouteImage;
using testing_route::ImageSpec;

namespace {

static_assert(sizeof(RouteItin) == 60);
static_assert(sizeof(RouteChar) == 1);

// The sample has five items, so the finish lands at index 5. Its name and point come from the last
// via, its direction is N/A and its cfcc is -1.
TEST(RouteMgrNarrow, FinishIsAppendedAsARealItem) {
  ImageSpec spec = SampleSpec();
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(r.numItems_, 6);
  EXPECT_EQ(r.getNumberOfItin(), 6);
  EXPECT_EQ(Str(r.getItinName(5)), "Work");
  EXPECT_EQ(Str(r.getItinDir(5)), "N/A");
  EXPECT_EQ(r.getItinTime(5), 0);
  EXPECT_EQ(r.getItinDist(5), 0);
  EXPECT_EQ(r.getItinIsVia(5), 0);
  EXPECT_EQ(r.getItinCfcc(5), -1);
  geoPoint p{0, 0};
  r.getItinGeo(5, &p);
  EXPECT_EQ(p, spec.vias[2].pt);
  EXPECT_EQ(r.lastItemIsVia_, 0);

  // Index 6 equals the item count and is the first one out of range, since the finish is already
  // counted.
  for (int bad : {-1, 6, 7}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(r.getItinName(bad), nullptr);
    EXPECT_EQ(r.getItinTime(bad), kRouteNoValue);
    EXPECT_EQ(r.getItinIsVia(bad), kRouteNoValue);
  }
}

// The stored 3 comes back as 3: the flag is passed through, not reduced to 0 or 1 or forced on for
// the start.
TEST(RouteMgrNarrow, FirstItemAnswersItsStoredViaFlag) {
  ImageSpec spec = SampleSpec();
  spec.items[0].isVia = 0;
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(r.getItinIsVia(0), 0);
  spec.items[0].isVia = 3;
  Route r2;
  ASSERT_EQ(Load(r2, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(r2.getItinIsVia(0), 3);
}

// With no via to copy from, the finish takes the last shape point and an empty name, and it is the
// only item.
TEST(RouteMgrNarrow, ImageWithoutItemsOrViasStillGetsAFinish) {
  ImageSpec spec = SampleSpec();
  spec.items.clear();
  spec.vias.clear();
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(r.getNumberOfItin(), 1);
  EXPECT_EQ(Str(r.getItinName(0)), "");
  geoPoint p{0, 0};
  r.getItinGeo(0, &p);
  EXPECT_EQ(p, spec.shape.back());
}

}  // namespace
