// Route class behaviour shared by both text widths: loading images, refusing
// damaged ones, limits, building item by item and running out of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "route/geodesy.h"
#include "route_test_util.h"
#include "routealloc.h"

using namespace route_test;
using testing_route::EncodeRouteImage;
using testing_route::GeoFromDegrees;
using testing_route::ImageSpec;
using testing_route::PatchNative32;

namespace {

// Every test leaves the allocation budget unlimited.
class RouteMgrTest : public ::testing::Test {
 protected:
  // This also runs after a failed ASSERT has left a test early, so a small budget can't carry over
  // and break the tests that follow.
  void TearDown() override { route_internal::SetAllocationBudget(-1); }
};

// Items are compared by the five indexes of the image and their total is not checked, because the
// two text widths count the finish differently.
TEST_F(RouteMgrTest, LoadsEveryPartOfAnImage) {
  Route r;
  ImageSpec spec = SampleSpec();
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);

  EXPECT_EQ(Str(r.getRouteName()), "Sample route");
  EXPECT_EQ(r.totalTime_, 900);
  EXPECT_EQ(r.totalMiles_, 5.5);
  EXPECT_EQ(r.getNumberOfShape(), 9);
  EXPECT_EQ(r.getNumberOfVias(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Str(r.getViaName(i)), spec.vias[i].name);
    geoPoint p{0, 0};
    r.getViaGeo(i, &p);
    EXPECT_EQ(p, spec.vias[i].pt);
  }
  for (int i = 0; i < 9; ++i) {
    geoPoint p{0, 0};
    r.getShapeGeo(i, &p);
    EXPECT_EQ(p, spec.shape[i]);
  }
  for (int i = 0; i < 5; ++i) {
    const auto& it = spec.items[i];
    EXPECT_EQ(Str(r.getItinName(i)), it.name);
    EXPECT_EQ(Str(r.getItinDir(i)), it.dir);
    EXPECT_EQ(r.getItinTime(i), it.time);
    EXPECT_EQ(r.getItinDist(i), it.dist);
    // The factor turns feet into kilometres at about 3280 feet per kilometre, so an item 1000 feet
    // along answers about 0.305.
    EXPECT_DOUBLE_EQ(r.getItinDistKm(i), it.dist * 0.00030487805143982654);
    EXPECT_EQ(r.getItinCfcc(i), it.cfcc);
    geoPoint p{0, 0};
    r.getItinGeo(i, &p);
    EXPECT_EQ(p, it.pt);
  }
  // The accessor hands out the route's own array, not a copy, when the requested number of points
  // is there. Asking for 10 of 9 gives null, so a caller can't run past the end.
  EXPECT_EQ(r.getAllShapeGeo(9), r.shape_);
  EXPECT_EQ(r.getAllShapeGeo(3), r.shape_);
  EXPECT_EQ(r.getAllShapeGeo(10), nullptr);
}

// A field may be filled to its last byte without a terminator. Of 32 name bytes 31 are read, and
// of 4 direction letters 3, which leaves room for the closing zero.
TEST_F(RouteMgrTest, TextFieldsReadAtMostTheirWidthLessOne) {
  ImageSpec spec = SampleSpec();
  spec.name = std::string(32, 'R');          // no terminator in the field
  spec.items[0].name = std::string(32, 'N');
  spec.items[0].dir = "ENEX";                // 4 letters: 3 are read
  spec.vias[0].name = std::string(32, 'V');
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(Str(r.getRouteName()), std::string(31, 'R'));
  EXPECT_EQ(Str(r.getItinName(0)), std::string(31, 'N'));
  EXPECT_EQ(Str(r.getItinDir(0)), "ENE");
  EXPECT_EQ(Str(r.getViaName(0)), std::string(31, 'V'));
}

TEST_F(RouteMgrTest, HighBytesInNamesAreZeroExtended) {
  ImageSpec spec = SampleSpec();
  spec.name = "Caf\xE9";
  spec.vias[2].name = "\xE9t\xE9";
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  const RouteChar* name = r.getRouteName();
  // Where RouteChar is a signed 8-bit type, 0xE9 is negative and would widen to 0xFFFFFFE9. Going
  // through the unsigned type first makes the check hold for both widths.
  EXPECT_EQ(static_cast<unsigned>(static_cast<std::make_unsigned_t<RouteChar>>(name[3])), 0xE9u);
  EXPECT_EQ(RString(name), RT("Caf\xE9"));
  EXPECT_EQ(RString(r.getViaName(2)), RT("\xE9t\xE9"));
}

// Damaged images are refused with 1003 and leave a loaded route as it was.
TEST_F(RouteMgrTest, RefusesShortOrDamagedImages) {
  const std::vector<std::uint8_t> good = EncodeRouteImage(SampleSpec());
  struct Case {
    const char* what;
    std::size_t at;      // field to patch, or SIZE_MAX
    // Written as a raw 32-bit word, so 0xFFFFFFFF in a count field stands for -1.
    std::uint32_t value;
    // The 75 used below is one byte less than the 76-byte header.
    std::size_t size;    // bytes given to create (SIZE_MAX: all)
  } cases[] = {
      {"bad magic", 0, 0x324E5449, SIZE_MAX},
      {"empty", SIZE_MAX, 0, 0},
      {"short header", SIZE_MAX, 0, 75},
      {"one byte short", SIZE_MAX, 0, good.size() - 1},
      {"item count past the end", testing_route::kHdrItemCount, 9, SIZE_MAX},
      {"negative item count", testing_route::kHdrItemCount, 0xFFFFFFFF, SIZE_MAX},
      {"items offset past the end", testing_route::kHdrItemsOffset, 0xFFFFFFF0, SIZE_MAX},
      {"via count past the end", testing_route::kHdrViaCount, 50, SIZE_MAX},
      {"negative via count", testing_route::kHdrViaCount, 0x80000000, SIZE_MAX},
      {"vias offset past the end", testing_route::kHdrViasOffset, static_cast<std::uint32_t>(good.size()),
       SIZE_MAX},
      {"shape count past the end", testing_route::kHdrShapeCount, 10, SIZE_MAX},
      {"shape offset past the end", testing_route::kHdrShapeOffset, 0xFFFFFFFF, SIZE_MAX},
  };
  // The route loaded first has a different name from the damaged image, so a refused create that
  // had already copied the header would be noticed.
  ImageSpec other = SampleSpec();
  other.name = "Loaded before";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case patches a fresh copy, so exactly one thing is wrong at a time.
    std::vector<std::uint8_t> img = good;
    if (c.at != SIZE_MAX) PatchNative32(img, c.at, c.value);
    std::size_t size = c.size == SIZE_MAX ? img.size() : c.size;
    Route r;
    ASSERT_EQ(Load(r, EncodeRouteImage(other)), kRouteOk);
    // The count is taken from the loaded route instead of a constant, since it depends on how the
    // text width treats the finish.
    int itin = r.getNumberOfItin();
    EXPECT_EQ(r.create(img.data(), size), kRouteNotImage);
    EXPECT_EQ(Str(r.getRouteName()), "Loaded before");
    EXPECT_EQ(r.getNumberOfItin(), itin);
    EXPECT_EQ(r.getNumberOfShape(), 9);
    EXPECT_EQ(r.getNumberOfVias(), 3);
  }
  // A null pointer is refused even when the size given would be large enough for a header.
  Route r;
  EXPECT_EQ(r.create(nullptr, 1000), kRouteNotImage);
}

TEST_F(RouteMgrTest, OffsetsAreFollowedWhereverThePartsLie) {
  // Parts need not lie in the canonical order; they are read where the
  // header says, as long as they fit.
  ImageSpec spec = SampleSpec();
  std::vector<std::uint8_t> img = EncodeRouteImage(spec);
  // Header, five 60-byte items and three 40-byte vias: 76 + 300 + 120 = 496, where the encoder
  // puts the shape points. After the padding they start at 512.
  const std::size_t shapeOff = 76 + 60 * 5 + 40 * 3;
  std::vector<std::uint8_t> moved(img.begin(), img.begin() + shapeOff);
  moved.insert(moved.end(), 16, 0xAA);  // padding before the shape points
  moved.insert(moved.end(), img.begin() + shapeOff, img.end());
  PatchNative32(moved, testing_route::kHdrShapeOffset, static_cast<std::uint32_t>(shapeOff + 16));
  Route r;
  ASSERT_EQ(Load(r, moved), kRouteOk);
  geoPoint p{0, 0};
  // The 16 bytes of padding are as long as two points. A reader that ignored the offset and
  // started at 496 would find shape[6] at index 8, so the last point shows the shift.
  r.getShapeGeo(8, &p);
  EXPECT_EQ(p, spec.shape[8]);
}

// Each part holds one entry more than its limit of 800 items, 100 vias or 8000 shape points. The
// load must succeed and keep the leading entries instead of refusing the image.
TEST_F(RouteMgrTest, CountsBeyondTheLimitsAreCutSilently) {
  ImageSpec spec;
  spec.totalTime = 10;
  geoPoint a = GeoFromDegrees(40, -100);
  for (int i = 0; i < 801; ++i) {
    testing_route::ImageItem it;
    it.name = "I" + std::to_string(i);
    it.dist = i;
    it.pt = a;
    spec.items.push_back(it);
  }
  for (int i = 0; i < 101; ++i) spec.vias.push_back({"V" + std::to_string(i), a});
  spec.shape.assign(8001, a);
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(r.getNumberOfShape(), 8000);
  EXPECT_EQ(r.getNumberOfVias(), 100);
  EXPECT_EQ(Str(r.getViaName(99)), "V99");
#if defined(QARN_ROUTE_NARROW_TEXT)
  EXPECT_EQ(r.getNumberOfItin(), 800);  // no room left to append the finish
#else
  EXPECT_EQ(r.getNumberOfItin(), 801);  // 800 items and the finish
#endif
  EXPECT_EQ(Str(r.getItinName(799)), "I799");

  // Only what is read has to be present: an image whose header counts 801
  // items but holds exactly 800 of them (and no more parts) loads too.
  ImageSpec cut = spec;
  // The item count has to be cut to 800 before the size check. Checking 801 items of 60 bytes
  // would reach past the end of this image and refuse it.
  cut.items.resize(800);
  cut.vias.clear();
  cut.shape.clear();
  std::vector<std::uint8_t> img = EncodeRouteImage(cut);
  // The encoder was given 800 items, so the header is raised to 801 by hand.
  PatchNative32(img, testing_route::kHdrItemCount, 801);
  PatchNative32(img, testing_route::kHdrViaCount, 0);
  Route r2;
  EXPECT_EQ(Load(r2, img), kRouteOk);
}

TEST_F(RouteMgrTest, EmptyPartsLoad) {
  ImageSpec spec;
  spec.name = "Nothing";
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(spec)), kRouteOk);
  EXPECT_EQ(r.getNumberOfShape(), 0);
  EXPECT_EQ(r.getNumberOfVias(), 0);
  // With no shape array there is nothing to point to, so even a request for 0 points answers null.
  EXPECT_EQ(r.getAllShapeGeo(0), nullptr);
  EXPECT_EQ(r.getViaName(0), nullptr);
  // The odd starting value shows that the two getters leave the caller's point alone when the
  // index is out of range.
  geoPoint p{5, 5};
  r.getShapeGeo(0, &p);
  r.getViaGeo(0, &p);
  EXPECT_EQ(p, (geoPoint{5, 5}));
}

TEST_F(RouteMgrTest, AddRouteItinCutsTextsAndStopsAt800) {
  Route r;
  // Set by hand to the state calculateRoute leaves behind, to show that adding an item clears the
  // flag.
  r.lastItemIsVia_ = 1;
  RString longName = RT(std::string(40, 'x'));
  RString longDir = RT("NNEX");
  ASSERT_EQ(r.addRouteItin(longName.c_str(), longDir.c_str(), 5, 6, 1, 3, 7, 8), kRouteOk);
  EXPECT_EQ(r.lastItemIsVia_, 0);
  EXPECT_EQ(Str(r.getItinName(0)), std::string(31, 'x'));
  EXPECT_EQ(Str(r.getItinDir(0)), "NNE");
  EXPECT_EQ(r.getItinTime(0), 5);
  EXPECT_EQ(r.getItinDist(0), 6);
  EXPECT_EQ(r.getItinCfcc(0), 3);
  geoPoint p{0, 0};
  r.getItinGeo(0, &p);
  EXPECT_EQ(p, (geoPoint{8, 7}));  // y first in the arguments, x first in the point

  EXPECT_EQ(r.addRouteItin(nullptr, nullptr, 0, 0, 0, 0, 0, 0), kRouteOk);
  EXPECT_EQ(Str(r.getItinName(1)), "");
  // Two items are already in, so this loop fills the list to exactly 800 and the next add is the
  // first to be refused.
  for (int i = 2; i < 800; ++i) ASSERT_EQ(r.addRouteItin(nullptr, nullptr, 0, 0, 0, 0, 0, 0), kRouteOk);
  EXPECT_EQ(r.addRouteItin(nullptr, nullptr, 0, 0, 0, 0, 0, 0), kRouteItinFull);
  EXPECT_EQ(r.numItems_, 800);
}

// A via always gets a name: both an empty text and null become "Stop", and a longer name is cut to
// 31 characters.
TEST_F(RouteMgrTest, AddRouteViaNamesEmptyStopsAndStopsAt100) {
  Route r;
  RString empty;
  ASSERT_EQ(r.addRouteVia(empty.c_str(), 1, 2), kRouteOk);
  ASSERT_EQ(r.addRouteVia(nullptr, 3, 4), kRouteOk);
  RString name = RT(std::string(35, 'v'));
  ASSERT_EQ(r.addRouteVia(name.c_str(), 5, 6), kRouteOk);
  EXPECT_EQ(Str(r.getViaName(0)), "Stop");
  EXPECT_EQ(Str(r.getViaName(1)), "Stop");
  EXPECT_EQ(Str(r.getViaName(2)), std::string(31, 'v'));
  geoPoint p{0, 0};
  r.getViaGeo(1, &p);
  // Via 1 was added with 3 and 4, y before x, while geoPoint lists x first.
  EXPECT_EQ(p, (geoPoint{4, 3}));
  for (int i = 3; i < 100; ++i) ASSERT_EQ(r.addRouteVia(nullptr, 0, 0), kRouteOk);
  EXPECT_EQ(r.addRouteVia(nullptr, 0, 0), kRouteViasFull);
  EXPECT_EQ(r.getNumberOfVias(), 100);
}

TEST_F(RouteMgrTest, AddShapePointStopsAt8000) {
  Route r;
  // The two arguments differ by one, so swapped coordinates would show. The last point gets y =
  // 7999 and x = 8000.
  for (int i = 0; i < 8000; ++i) ASSERT_EQ(r.addShapePoint(i, i + 1), kRouteOk);
  EXPECT_EQ(r.addShapePoint(0, 0), kRouteShapeFull);
  EXPECT_EQ(r.getNumberOfShape(), 8000);
  geoPoint p{0, 0};
  r.getShapeGeo(7999, &p);
  EXPECT_EQ(p, (geoPoint{8000, 7999}));
}

// A failed add must leave the array and its count untouched, so the route stays usable with what
// it had.
TEST_F(RouteMgrTest, FailedGrowthKeepsTheOldArrays) {
  Route r;
  ASSERT_EQ(r.addRouteItin(RT("kept").c_str(), nullptr, 1, 2, 0, 0, 3, 4), kRouteOk);
  ASSERT_EQ(r.addRouteVia(RT("via").c_str(), 1, 2), kRouteOk);
  ASSERT_EQ(r.addShapePoint(1, 2), kRouteOk);
  // A budget of 0 fails the very next allocation. With one entry in each array, all three adds
  // need to allocate and so all three fail.
  route_internal::SetAllocationBudget(0);
  EXPECT_EQ(r.addRouteItin(nullptr, nullptr, 0, 0, 0, 0, 0, 0), kRouteNoMemory);
  EXPECT_EQ(r.addRouteVia(nullptr, 0, 0), kRouteNoMemory);
  EXPECT_EQ(r.addShapePoint(0, 0), kRouteNoMemory);
  route_internal::SetAllocationBudget(-1);
  EXPECT_EQ(r.numItems_, 1);
  EXPECT_EQ(Str(r.getItinName(0)), "kept");
  EXPECT_EQ(Str(r.getViaName(0)), "via");
  EXPECT_EQ(r.getNumberOfShape(), 1);
}

// Unlike a refused image, which leaves the old route in place, running out of memory loses it. The
// route ends up empty whichever allocation fails, with no part of the old or new image left.
TEST_F(RouteMgrTest, CreateOutOfMemoryLeavesTheObjectEmpty) {
  const std::vector<std::uint8_t> img = EncodeRouteImage(SampleSpec());
  // Fail the first, second and third allocation in turn.
  for (int budget = 0; budget < 3; ++budget) {
    SCOPED_TRACE(budget);
    Route r;
    ASSERT_EQ(Load(r, img), kRouteOk);
    route_internal::SetAllocationBudget(budget);
    EXPECT_EQ(Load(r, img), kRouteNoMemory);
    route_internal::SetAllocationBudget(-1);
    EXPECT_EQ(r.items_, nullptr);
    EXPECT_EQ(r.vias_, nullptr);
    EXPECT_EQ(r.shape_, nullptr);
    EXPECT_EQ(r.getNumberOfShape(), 0);
    EXPECT_EQ(r.getNumberOfVias(), 0);
    EXPECT_EQ(Str(r.getRouteName()), "");
    EXPECT_EQ(r.getItinName(0), nullptr);
  }
}

// After destroy the pointers are null and the accessors answer as for an empty route, so nothing
// reaches the freed arrays.
TEST_F(RouteMgrTest, DestroyForgetsWhatItFreed) {
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(SampleSpec())), kRouteOk);
  r.destroy();
  EXPECT_EQ(r.items_, nullptr);
  EXPECT_EQ(r.getItinName(0), nullptr);
  EXPECT_EQ(r.getViaName(0), nullptr);
  EXPECT_EQ(r.getAllShapeGeo(0), nullptr);
  geoPoint p{9, 9};
  r.getShapeGeo(0, &p);
  EXPECT_EQ(p, (geoPoint{9, 9}));
  r.clearRoute();  // and the destructor: nothing is freed twice (ASan)
}

// Clearing resets the counts, totals and name, and index 0 is then as far out of range as -1 or 1.
TEST_F(RouteMgrTest, ClearRouteEmptiesAndAccessorsAnswerNoValue) {
  Route r;
  ASSERT_EQ(Load(r, EncodeRouteImage(SampleSpec())), kRouteOk);
  r.clearRoute();
  EXPECT_EQ(r.getNumberOfShape(), 0);
  EXPECT_EQ(r.getNumberOfVias(), 0);
  EXPECT_EQ(r.totalTime_, 0);
  EXPECT_EQ(r.totalMiles_, 0.0);
  EXPECT_EQ(Str(r.getRouteName()), "");
  for (int i : {-1, 0, 1}) {
    EXPECT_EQ(r.getItinName(i), nullptr);
    EXPECT_EQ(r.getItinDir(i), nullptr);
    EXPECT_EQ(r.getItinTime(i), kRouteNoValue);
    EXPECT_EQ(r.getItinDist(i), kRouteNoValue);
    EXPECT_EQ(r.getItinCfcc(i), kRouteNoValue);
    // On a cleared route the via flag answers 0, not kRouteNoValue as the other numeric item
    // getters do.
    EXPECT_EQ(r.getItinIsVia(i), 0);
  }
  // A route can be loaded again after clearing.
  EXPECT_EQ(Load(r, EncodeRouteImage(SampleSpec())), kRouteOk);
  // Nine points, the same as after a first load: the new image doesn't add to earlier contents.
  EXPECT_EQ(r.getNumberOfShape(), 9);
}

// The name is cut to 31 characters and a null name empties it, so getRouteName still returns a
// valid text.
TEST_F(RouteMgrTest, SetRouteNameCutsTo31) {
  Route r;
  r.setRouteName(RT(std::string(50, 'n')).c_str());
  EXPECT_EQ(Str(r.getRouteName()), std::string(31, 'n'));
  r.setRouteName(nullptr);
  EXPECT_EQ(Str(r.getRouteName()), "");
}

}  // namespace
