// A feature's text, its address range and a place's text.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "featdesc/featdesc.h"
#include "map/data.h"
#include "map/search.h"
#include "map/str.h"
#include "map/view.h"
#include "testing/mapbuilder.h"

using namespace qarnhh;
namespace mb = mapbuilder;

namespace {

// A line or point primitive over records the test owns (never passed to
// destroyPrimitive).
struct Feature {
  // Its record pointer is set by Get(), not by the factories. A copied Feature may therefore still
  // point at the records of the object it was copied from until Get() is called on the copy.
  Primitive prim;
  PrimShapeRecord line;
  PrimPointRecord point;
  // Owns the characters that line.name or point.text points to. A copy or move can place them
  // elsewhere, which is why Get() takes the address again.
  std::string name;

  // range needs at least four numbers, as the loop reads indexes 0 to 3. A null name makes an
  // unnamed line.
  static Feature Line(UInt32 classCode, const char* name, UInt32 flags = 0, std::vector<UInt32> range = {0, 0, 0, 0},
                      UInt8 kind = kFeatureLine) {
    Feature f;
    f.prim.kind = kind;
    // Must be neither kRouteLayer nor kTrackLayer: DescribeLine tests for those before it looks at
    // the name.
    f.prim.word0 = 0x01000000;
    f.prim.classCode = classCode;
    f.line.flags = flags;
    for (int i = 0; i < 4; ++i) f.line.range[i] = range[i];
    if (name) f.name = name;
    f.line.hasName = name ? 1 : 0;
    return f;
  }
  static Feature Point(UInt32 classCode, const char* name) {
    Feature f;
    f.prim.kind = kFeaturePoint;
    f.prim.word0 = 0x01000000;
    f.prim.classCode = classCode;
    if (name) f.name = name;
    f.point.text = name ? f.name.data() : nullptr;  // refreshed by Get()
    return f;
  }
  // The primitive with its record pointing into this object.
  const Primitive* Get() {
    if (prim.kind == kFeaturePoint) {
      // From here on the old pointer matters only as a flag for having a name; its target is
      // replaced by this object's own characters.
      point.text = point.text ? name.data() : nullptr;
      prim.record = &point;
    } else {
      line.name = line.hasName ? name.data() : nullptr;
      prim.record = &line;
    }
    // Valid only while this Feature lives and stays where it is.
    return &prim;
  }
};

// Takes the feature by value because the case tables are const and Get() writes to the object; the
// copy is repointed and then described.
std::string Describe(Feature f, Boolean withAddresses, Int16* made) {
  // Filled with 'x' so that the buffer holds no terminator of its own: the text ends properly only
  // if FeatureDescribe wrote the zero.
  std::vector<Char> text(kFeatureTextSize, 'x');
  *made = FeatureDescribe(f.Get(), text.data(), withAddresses);
  return text.data();
}

TEST(FeatureDescribe, TextsOfPointsAndLines) {
  const struct {
    const char* what;
    Feature f;
    Boolean addresses;
    const char* text;
    // Not the same as having a text: a point returns 1 even when its class is unknown and the text
    // stays empty, while such a line returns 0.
    Int16 made;
  } cases[] = {
      {"exit point", Feature::Point(0x08812801, "12"), 0, "Exit 12", 1},
      {"exit block top", Feature::Point(0x08812BFF, "7A"), 0, "Exit 7A", 1},
      {"rest area is no exit", Feature::Point(0x08812C00, "Elm"), 0, "Elm", 1},
      {"named point", Feature::Point(0x08813CE1, "Inn"), 0, "Inn", 1},
      {"unnamed point", Feature::Point(0x08813CE1, nullptr), 0, "Hotel or Motel", 1},
      {"empty name", Feature::Point(0x08813CE1, ""), 0, "Hotel or Motel", 1},
      {"unnamed point, unknown class", Feature::Point(0x12345678, nullptr), 0, "", 1},
      {"unnamed line", Feature::Line(0x11070C35, nullptr), 0, "Connecting Road", 1},
      {"unnamed line, unknown class", Feature::Line(0x12345678, nullptr), 0, "", 0},
      {"second line kind", Feature::Line(0x11071010, "Oak St", 0, {0, 0, 0, 0}, kFeatureLine2), 0, "Oak St", 1},
      {"contour in feet", Feature::Line(0x110E0411, "1200", kFlagContourFeet), 0, "Contour line: 1200 ft", 1},
      {"contour in metres", Feature::Line(0x110E0411, "350", kFlagContourMetres), 0, "Contour line: 350 m", 1},
      {"feet before metres", Feature::Line(0x110E0411, "9", kFlagContourFeet | kFlagContourMetres), 0,
       "Contour line: 9 ft", 1},
      {"railroad", Feature::Line(0x11080420, "Union Pacific", kFlagRailroad), 0, "Union Pacific Railroad", 1},
      {"ranges", Feature::Line(0x11071010, "Main St", 0, {100, 198, 101, 199}), 1, "100-199 Main St", 1},
      {"ranges not asked for", Feature::Line(0x11071010, "Main St", 0, {100, 198, 101, 199}), 0, "Main St", 1},
      {"one-way", Feature::Line(0x11071010, "!Main St", 0, {100, 198, 101, 199}), 1, "100-199 Main St (one-way)", 1},
      {"one-way without ranges", Feature::Line(0x11071010, "!Main St"), 1, "Main St (one-way)", 1},
      {"first range empty", Feature::Line(0x11071010, "Elm St", 0, {0, 0, 2, 50}), 1, "2-50 Elm St", 1},
      {"a single number", Feature::Line(0x11071010, "Elm St", 0, {0, 0, 12, 0}), 1, "12 Elm St", 1},
      {"ranges run backwards", Feature::Line(0x11071010, "Elm St", 0, {198, 100, 0, 0}), 1, "100-198 Elm St", 1},
      {"no addresses", Feature::Line(0x11071010, "Elm St"), 1, "Elm St", 1},
      // 0 stands for no number; a real number above its stand-in still counts.
      {"number above 9999999", Feature::Line(0x11071010, "Elm St", 0, {0, 0, 0, 12000000}), 1,
       "12000000 Elm St", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Int16 made = -1;
    EXPECT_EQ(Describe(c.f, c.addresses, &made), c.text);
    EXPECT_EQ(made, c.made);
  }
}

TEST(FeatureDescribe, RouteAndTrackByLayerWhateverTheRecord) {
  for (const UInt8 kind : {kFeatureLine, kFeatureLine2}) {
    // Name, railroad flag and address range are all set, and addresses are asked for, so any of
    // them getting ahead of the layer test would change the text.
    Feature route = Feature::Line(0x11071010, "Main St", kFlagRailroad, {1, 9, 0, 0}, kind);
    route.prim.word0 = kRouteLayer;
    // Without the layer this one would give an empty text and 0, as it has neither a name nor a
    // known class.
    Feature track = Feature::Line(0x12345678, nullptr, 0, {0, 0, 0, 0}, kind);
    track.prim.word0 = kTrackLayer;
    Int16 made = 0;
    EXPECT_EQ(Describe(route, 1, &made), "Route");
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Describe(track, 1, &made), "Track");
    EXPECT_EQ(made, 1);
    // A point on those layers is still a point.
    Feature point = Feature::Point(0x08813CE1, "Inn");
    point.prim.word0 = kRouteLayer;
    EXPECT_EQ(Describe(point, 1, &made), "Inn");
  }
}

TEST(FeatureDescribe, NothingWithoutFeatureOutputOrDescribableKind) {
  // Starts with old content to show that the buffer is emptied even when there is nothing to
  // describe.
  Char text[kFeatureTextSize] = "old";
  EXPECT_EQ(FeatureDescribe(nullptr, text, 1), 0);
  EXPECT_STREQ(text, "");
  Feature f = Feature::Line(0x11071010, "Main St");
  EXPECT_EQ(FeatureDescribe(f.Get(), nullptr, 1), 0);
  for (const UInt8 kind : {UInt8{0}, UInt8{1}, UInt8{2}, UInt8{4}, UInt8{11}}) {
    SCOPED_TRACE(kind);
    // The feature is passed as &f.prim from here on, since Get() chooses the record by kind and
    // would attach the point record to these.
    f.prim.kind = kind;
    StrCopy(text, "old");
    EXPECT_EQ(FeatureDescribe(&f.prim, text, 1), 0);
    EXPECT_STREQ(text, "");
  }
  // A line or point without a record reads as unnamed.
  Feature bare = Feature::Line(0x11071010, "Main St");
  // Get() would set the record again, so the primitive is passed directly.
  bare.prim.record = nullptr;
  EXPECT_EQ(FeatureDescribe(&bare.prim, text, 1), 1);
  EXPECT_STREQ(text, "Local or Rural Road");
  bare.prim.kind = kFeaturePoint;
  EXPECT_EQ(FeatureDescribe(&bare.prim, text, 1), 1);
  EXPECT_STREQ(text, "Local or Rural Road");
}

// Names come from the map; whatever their length, no form writes past the
// caller's 300 characters (the buffer is exactly that long, so ASan sees a
// byte too many).
TEST(FeatureDescribe, LongNamesAreCutToFit) {
  // The names must be longer than kFeatureNameMax for the cut to happen. In the one-way case the
  // "!" is dropped before cutting, so kFeatureNameMax letters still remain.
  const std::string huge(1000, 'n');
  const std::string cut(kFeatureNameMax, 'n');
  const struct {
    Feature f;
    std::string text;
  } cases[] = {
      {Feature::Point(0x08812801, huge.c_str()), "Exit " + cut},
      {Feature::Line(0x110E0411, huge.c_str(), kFlagContourFeet), "Contour line: " + cut + " ft"},
      {Feature::Line(0x110E0411, huge.c_str(), kFlagContourMetres), "Contour line: " + cut + " m"},
      {Feature::Line(0x11080420, huge.c_str(), kFlagRailroad), cut + " Railroad"},
      {Feature::Line(0x11071010, ("!" + huge).c_str(), 0, {2147483647, 1, 0, 0}),
       "1-2147483647 " + cut + " (one-way)"},
  };
  for (const auto& c : cases) {
    Int16 made = 0;
    EXPECT_EQ(Describe(c.f, 1, &made), c.text);
    // Strictly less, to leave room for the terminating zero.
    EXPECT_LT(c.text.size(), static_cast<std::size_t>(kFeatureTextSize));
  }
}

TEST(FeatureDescribe, WideFormGivesTheSameTextAndResult) {
  Feature f = Feature::Line(0x11071010, "!Main St", 0, {100, 198, 101, 199});
  std::vector<WChar> wide(kFeatureTextSize, u'x');
  EXPECT_EQ(FeatureDescribeW(f.Get(), wide.data(), 1), 1);
  EXPECT_EQ(std::u16string(wide.data()), u"100-199 Main St (one-way)");
  Feature unknown = Feature::Line(0x12345678, nullptr);
  EXPECT_EQ(FeatureDescribeW(unknown.Get(), wide.data(), 1), 0);
  // The buffer still held the previous text, so a zero here shows that the wide form copies the
  // empty text even when the result is 0.
  EXPECT_EQ(wide[0], 0);
  EXPECT_EQ(FeatureDescribeW(f.Get(), nullptr, 1), 0);
}

// Find's worker describes features while the user-interface thread does:
// neither may see the other's text.
TEST(FeatureDescribe, TwoThreadsAtOnce) {
  // Each thread builds its own Feature and buffers, so the describing code is all they share. The
  // loop ends at the first mismatch.
  auto run = [](const char* name, std::string expected, bool* ok) {
    Feature f = Feature::Line(0x11071010, name, 0, {10, 20, 0, 0});
    for (int i = 0; i < 2000 && *ok; ++i) {
      std::vector<WChar> wide(kFeatureTextSize);
      Int16 made = 0;
      *ok = Describe(f, 1, &made) == expected && FeatureDescribeW(f.Get(), wide.data(), 1) == 1 &&
            std::u16string(wide.data()).size() == expected.size();
    }
  };
  bool a = true, b = true;
  // The expected texts differ in length, 19 and 18 characters, which matters because the wide form
  // is compared by length alone.
  std::thread other(run, "!Oak", "10-20 Oak (one-way)", &a);
  run("Birch Avenue", "10-20 Birch Avenue", &b);
  // The other thread writes to a, so a may be read only after the join.
  other.join();
  EXPECT_TRUE(a);
  EXPECT_TRUE(b);
}

// -2 means not a line at all, -1 a line without any number. In {5, 0, 0, 3} the zeros are skipped
// for the low end, giving 3, and the high end is 5.
TEST(FeatureAddress, LowAndHigh) {
  const struct {
    std::vector<UInt32> range;
    Int32 low, high;
  } cases[] = {
      {{0, 0, 0, 0}, -1, -1},
      {{100, 198, 101, 199}, 100, 199},
      {{198, 100, 199, 101}, 100, 199},
      {{0, 0, 2, 50}, 2, 50},
      {{0, 7, 0, 0}, 7, 7},
      {{5, 0, 0, 3}, 3, 5},
      {{0, 0, 0, 12000000}, 12000000, 12000000},
      {{9999999, 0, 0, 0}, 9999999, 9999999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.range));
    for (const UInt8 kind : {kFeatureLine, kFeatureLine2}) {
      Feature f = Feature::Line(0x11071010, "Elm", 0, c.range, kind);
      EXPECT_EQ(FeatureAddressLow(f.Get()), c.low);
      EXPECT_EQ(FeatureAddressHigh(f.Get()), c.high);
    }
  }
  Feature point = Feature::Point(0x08813CE1, "Inn");
  EXPECT_EQ(FeatureAddressLow(point.Get()), -2);
  EXPECT_EQ(FeatureAddressHigh(point.Get()), -2);
  EXPECT_EQ(FeatureAddressLow(nullptr), -2);
  EXPECT_EQ(FeatureAddressHigh(nullptr), -2);
  Feature bare = Feature::Line(0x11071010, "Elm");
  bare.prim.record = nullptr;
  EXPECT_EQ(FeatureAddressLow(&bare.prim), -1);
  EXPECT_EQ(FeatureAddressHigh(&bare.prim), -1);
}

// Parity comes from the first number of a pair: in {101, 200} the number 200 lies inside but is
// even, so it is refused, while 199 passes. 0xFFFFFFFF is turned away before the ranges are tried,
// even where it is an end with the right parity.
TEST(FeatureAddress, InRangeByEndsAndParity) {
  const struct {
    UInt32 range[4];
    UInt32 number;
    Boolean in;
  } cases[] = {
      {{100, 198, 101, 199}, 100, 1},
      {{100, 198, 101, 199}, 198, 1},
      {{100, 198, 101, 199}, 150, 1},
      {{100, 198, 101, 199}, 151, 1},   // odd: the second range
      {{100, 198, 101, 199}, 199, 1},
      {{100, 198, 101, 199}, 99, 0},
      {{100, 198, 101, 199}, 200, 0},
      {{100, 198, 101, 199}, 201, 0},
      {{198, 100, 0, 0}, 150, 1},       // ends either way round
      {{198, 100, 0, 0}, 151, 0},
      {{101, 200, 0, 0}, 200, 0},       // the from number's parity, not the to's
      {{101, 200, 0, 0}, 199, 1},
      {{200, 101, 0, 0}, 102, 1},
      {{200, 101, 0, 0}, 101, 0},
      {{0, 0, 2, 50}, 24, 1},
      {{0, 0, 2, 50}, 0, 0},            // an empty range holds no 0
      {{0, 0, 0, 0}, 0, 0},
      {{0, 10, 0, 0}, 0, 1},
      {{1, 0xFFFFFFFF, 0, 0}, 0xFFFFFFFF, 0},
      {{0xFFFFFFFF, 1, 0, 0}, 0xFFFFFFFF, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    // Only range is filled in, as FeatureAddressInRange reads nothing else of the record.
    PrimShapeRecord r;
    for (int i = 0; i < 4; ++i) r.range[i] = c.range[i];
    EXPECT_EQ(FeatureAddressInRange(c.number, &r), c.in);
  }
  EXPECT_EQ(FeatureAddressInRange(5, nullptr), 0);
}

// Gives each test a fresh map loaded with four places. If an ASSERT in SetUp fails, the test body
// is skipped but TearDown still runs.
class PlaceTexts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
    mb::MapBuilder b;
    b.AddTile(12, mb::Tile::Spanning({0x40000000, 0x50000000, 0x40001000, 0x50001000}));
    // Each row is state, town, ZIP, and its position is the key the test uses: 0 is complete, and
    // 1 to 3 each lack a different one of the three.
    b.Places({{"WA", "Ames", "98101"}, {"OR", "", "97301"}, {"ID", "Boise", ""}, {"", "Salem", "97301"}});
    ASSERT_EQ(dataLoad(map, folder.Add("a.pdb", b.Build()), nullptr), 0);
  }
  void TearDown() override {
    dataDeInit();
    mapDestroy(map);
  }
  mb::MapFolder folder;
  MapHandle map = nullptr;
};

// The stored order is state, town, ZIP but the text reads town, state, ZIP, so the complete row
// also catches swapped arguments.
TEST_F(PlaceTexts, TownStateZipOnlyWhenAllThreeExist) {
  const struct {
    UInt32 key;
    const char* text;
  } cases[] = {
      {0, "Ames, WA 98101"},
      {1, ""},            // no town
      {2, ""},            // no ZIP
      {3, ""},            // no state
      {4000, ""},         // no such entry
      {1u << 16, ""},     // no such map
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Char text[kPlaceTextSize] = "old";
    EXPECT_EQ(PlaceText(map, c.key, text), c.text[0] ? 1 : 0);
    EXPECT_STREQ(text, c.text);
    WChar wide[kPlaceTextSize] = u"old";
    EXPECT_EQ(PlaceTextW(map, c.key, wide), c.text[0] ? 1 : 0);
    // Compares lengths only: 14 for "Ames, WA 98101", and 0 where the old content must be gone.
    EXPECT_EQ(std::u16string(wide).size(), std::string(c.text).size());
  }
  // Key 0 would succeed with a buffer, so the 0 here can only come from the null output.
  EXPECT_EQ(PlaceText(map, 0, nullptr), 0);
  EXPECT_EQ(PlaceTextW(map, 0, nullptr), 0);
}

}  // namespace
