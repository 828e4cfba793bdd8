// The selected areas: one record's rectangle, texts, classes and points for
// the host; the list's look-ups, removal, union, highlight, sizes and names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/dataobjects/mapdrawdata.h"
#include "service_fake.h"

namespace {

// Checks one area record and the list that holds such records, with a fake style service standing
// behind them. The classes of the records are kept per process and asked for once, so the fixture
// clears them and plugs in a new fake around each test. The record tests settle how a rectangle
// becomes points and how texts are kept. The list tests build a few areas from three fixed
// rectangles, then check that positions, index values, highlight and classes still agree after
// each change. Look-ups answer a position, or -1 when nothing matches.
constexpr geoRect kA{100, 200, 300, 400};
constexpr geoRect kB{300, 200, 500, 400};
// Lies clear of the other two, so a union with them has to span the gap between.
constexpr geoRect kC{1000, 1000, 2000, 2000};

bool Same(const geoRect& a, const geoRect& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

class Areas : public ::testing::Test {
 protected:
  void SetUp() override {
    // Classes kept from an earlier test would stop the new fake from being asked, so they go
    // before the service is set.
    ForgetAreaClasses();
    SetAreaClassService(&service_);
  }
  void TearDown() override {
    // The service is a member of the fixture and dies with it, so the process-wide pointer must be
    // cleared first.
    SetAreaClassService(nullptr);
    ForgetAreaClasses();
  }
  StyleServiceFake service_;
};

TEST_F(Areas, ARectangleIsFiveClosedPointsReadBackFromTheFirstAndThird) {
  CKelvoExport_DatData area(7);
  EXPECT_EQ(area.Kind(), 10);
  EXPECT_EQ(area.IndexValue(), 7);
  EXPECT_EQ(area.PointCount(), 0);
  EXPECT_TRUE(Same(area.GetRect(), geoRect{0, 0, 0, 0}));
  // Filled with nines, so the zeros below show that a failing call still overwrites all eight
  // numbers.
  std::int32_t four[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(area.FirstFourPoints(four));
  for (std::int32_t v : four) EXPECT_EQ(v, 0);

  ASSERT_TRUE(area.SetRect(kA));
  // The corners run (xmin, ymin), (xmax, ymin), (xmax, ymax), (xmin, ymax) and back to the start.
  // The first and third are opposite corners, which is enough to rebuild the rectangle.
  const geoPoint expected[5] = {{100, 200}, {300, 200}, {300, 400}, {100, 400}, {100, 200}};
  ASSERT_EQ(area.PointCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(area.PointAt(i) == expected[i]) << i;
  EXPECT_TRUE(Same(area.GetRect(), kA));
  EXPECT_TRUE(area.EqualsRect(kA));
  // One unit more in ymax is already another rectangle: the comparison has no tolerance, unlike
  // the merging of areas.
  EXPECT_FALSE(area.EqualsRect(geoRect{100, 200, 300, 401}));
  ASSERT_TRUE(area.FirstFourPoints(four));
  const std::int32_t fourExpected[8] = {100, 200, 300, 200, 300, 400, 100, 400};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(four[i], fourExpected[i]) << i;
}

TEST_F(Areas, TextsGrowToTheIndexSetAndANameIsTextZero) {
  CKelvoExport_DatData area(0);
  // Not empty at the start, so that the check after the failing call shows the string was cleared.
  std::string name = "old";
  EXPECT_FALSE(area.Name(&name));
  EXPECT_EQ(name, "");
  // Index 3 on a record without texts makes four slots; 0 to 2 stay null until they are set.
  ASSERT_TRUE(area.SetText(3, "fourth"));
  EXPECT_EQ(area.TextCount(), 4);
  EXPECT_EQ(area.Text(0), nullptr);
  EXPECT_STREQ(area.Text(3), "fourth");
  // The record has four slots by now, but slot 0 is null, and that alone decides whether there is
  // a name.
  EXPECT_FALSE(area.Name(&name));
  ASSERT_TRUE(area.SetText(0, "Oakland"));
  EXPECT_EQ(area.TextCount(), 4);
  EXPECT_TRUE(area.Name(&name));
  EXPECT_EQ(name, "Oakland");
  EXPECT_FALSE(area.SetText(-1, "x"));
  EXPECT_EQ(area.Text(4), nullptr);
  EXPECT_EQ(area.Text(-1), nullptr);

  // A copy is a record of its own.
  CKelvoExport_DatData copy(area);
  copy.SetText(0, "Emeryville");
  // The source gets its rectangle after the copy was made, so the copy must still have no points.
  area.SetRect(kA);
  EXPECT_STREQ(area.Text(0), "Oakland");
  EXPECT_STREQ(copy.Text(0), "Emeryville");
  EXPECT_EQ(copy.PointCount(), 0);
  EXPECT_EQ(copy.IndexValue(), 0);
}

TEST_F(Areas, TheClassesAreAskedOncePerProcessWhenTheFirstRecordIsBuilt) {
  // A record built without a service gets class 0, and this does not use up the one time of
  // asking: the next record built with a service still sends the requests.
  SetAreaClassService(nullptr);
  CKelvoExport_DatData early(0);  // no host service yet
  EXPECT_EQ(early.FeatureClass(), 0u);
  EXPECT_TRUE(service_.requests.empty());

  SetAreaClassService(&service_);
  CKelvoExport_DatData first(1);
  // One request for each style, the normal one first; the fake's class 0 and class 1 follow that
  // order.
  ASSERT_EQ(service_.requests.size(), 2u);
  EXPECT_EQ(service_.requests[0].kind, 3);
  const std::vector<LONG> normal(kNormalAreaStyle, kNormalAreaStyle + 6);
  const std::vector<LONG> highlighted(kHighlightedAreaStyle, kHighlightedAreaStyle + 6);
  EXPECT_EQ(service_.requests[0].record, normal);
  EXPECT_EQ(service_.requests[1].record, highlighted);
  EXPECT_EQ(normal, (std::vector<LONG>{329125, 3, 0, 3, 13158600, 1}));
  EXPECT_EQ(highlighted, (std::vector<LONG>{4408315, 3, 0, 3, 14803425, 1}));
  // The same colours in hexadecimal: 5 * 65536 + 5 * 256 + 165 = 329125. Read as a COLORREF, the
  // lowest byte is red.
  EXPECT_EQ(kNormalAreaStyle[0], 0x0505A5);
  EXPECT_EQ(kNormalAreaStyle[4], 0xC8C8C8);
  EXPECT_EQ(kHighlightedAreaStyle[0], 0x4343FB);
  EXPECT_EQ(kHighlightedAreaStyle[4], 0xE1E1E1);
  EXPECT_EQ(first.FeatureClass(), service_.Class(0));

  // Neither another record, nor a copy, nor a change of highlight may ask again; the request count
  // at the end is still 2.
  CKelvoExport_DatData second(2);
  CKelvoExport_DatData copy(first);
  first.SetHighlight(true);
  EXPECT_EQ(first.FeatureClass(), service_.Class(1));
  first.SetHighlight(false);
  EXPECT_EQ(first.FeatureClass(), service_.Class(0));
  EXPECT_EQ(service_.requests.size(), 2u);
}

TEST_F(Areas, OutOfRangeLookupsAnswerTheEmptyRecord) {
  CKelvoExport_MapDrawData list;
  list.AddArea(kA, "a", nullptr);
  // With one area in the list, -1 and 1 are the nearest positions outside it on either side.
  for (int position : {-1, 1, 99}) {
    const CKelvoExport_DatData& area = list.AreaAt(position);
    // The addresses are compared, not the contents: each miss answers the same shared record, so
    // the caller gets a usable reference and needs no null check.
    EXPECT_EQ(&area, &CKelvoExport_MapDrawData::EmptyArea()) << position;
    EXPECT_TRUE(Same(area.GetRect(), geoRect{0, 0, 0, 0}));
    // A null output is allowed and only asks whether there is a name.
    EXPECT_FALSE(area.Name(nullptr));
    EXPECT_EQ(area.IndexValue(), -1);
  }
  EXPECT_TRUE(Same(list.AreaAt(0).GetRect(), kA));
}

TEST_F(Areas, AddedAreasTakeTheCountAsIndexValueAndTheirTexts) {
  CKelvoExport_MapDrawData list;
  // Each returned reference is read before the next area is added, so the test does not depend on
  // references outliving a growing list.
  const CKelvoExport_DatData& a = list.AddArea(kA, "north", "N");
  EXPECT_EQ(a.IndexValue(), 0);
  EXPECT_STREQ(a.Text(0), "north");
  EXPECT_STREQ(a.Text(1), "N");
  // A null first text leaves slot 0 null but keeps the second text in slot 1, so the area has no
  // name.
  const CKelvoExport_DatData& b = list.AddArea(kB, nullptr, "second only");
  EXPECT_EQ(b.IndexValue(), 1);
  EXPECT_FALSE(b.Name(nullptr));
  EXPECT_STREQ(b.Text(1), "second only");
  EXPECT_EQ(b.FeatureClass(), service_.Class(0));

  const char* names[2] = {"Quad", "Q-7"};
  ztFeatureRecord quadrangle{};
  quadrangle.nameCount = 2;
  quadrangle.names[0] = names[0];
  quadrangle.names[1] = names[1];
  const CKelvoExport_DatData& c = list.AddAreaRect(kC, &quadrangle);
  EXPECT_EQ(c.IndexValue(), 2);
  EXPECT_STREQ(c.Text(0), "Quad");
  EXPECT_STREQ(c.Text(1), "Q-7");
  // Without a feature record the area is still added, only without texts; it is the fourth in the
  // count below.
  EXPECT_EQ(list.AddAreaRect(kC, nullptr).TextCount(), 0);
  EXPECT_EQ(list.Count(), 4);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(Areas, FindsTheFirstMatch) {
  CKelvoExport_MapDrawData list;
  list.AddArea(kA, "a", nullptr);
  list.AddArea(kB, "b", nullptr);
  list.AddArea(kC, "c", nullptr);
  // The same rectangle as position 0, so that a search by rectangle has two candidates and must
  // answer the first.
  list.AddArea(kA, "a again", nullptr);
  EXPECT_EQ(list.FindByRect(kA), 0);
  EXPECT_EQ(list.FindByRect(kC), 2);
  EXPECT_EQ(list.FindByRect(geoRect{100, 200, 300, 399}), -1);
  // Index values equal positions here because nothing has been removed.
  EXPECT_EQ(list.FindByIndexValue(3), 3);
  EXPECT_EQ(list.FindByIndexValue(4), -1);
  EXPECT_EQ(list.FindByName("b"), 1);
  EXPECT_EQ(list.FindByName("a again"), 3);
  EXPECT_EQ(list.FindByName("B"), -1);  // byte for byte
  EXPECT_EQ(list.FindByName("a "), -1);
  EXPECT_EQ(list.FindByName(nullptr), -1);

  // Every edge of an area belongs to it; kA and kB share x = 300.
  struct Case {
    geoPoint point;
    int position;
  };
  // (300, 300) lies on the shared edge and goes to position 0, the first match; (301, 300) is past
  // kA and goes to 1. The misses sit one unit outside an edge.
  const Case cases[] = {
      {{100, 300}, 0}, {{99, 300}, -1},   {{300, 300}, 0},   {{301, 300}, 1},  {{200, 200}, 0},
      {{200, 199}, -1}, {{200, 400}, 0}, {{200, 401}, -1},   {{500, 400}, 1},  {{501, 400}, -1},
      {{1000, 1000}, 2}, {{2000, 2000}, 2}, {{2001, 1500}, -1}, {{999, 1500}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.FindContaining(c.point), c.position) << c.point.x << "," << c.point.y;
}

TEST_F(Areas, RemovingKeepsTheHighlightOnItsArea) {
  CKelvoExport_MapDrawData list;
  list.AddArea(kA, "a", nullptr);
  list.AddArea(kB, "b", nullptr);
  list.AddArea(kC, "c", nullptr);
  ASSERT_TRUE(list.Highlight(2));
  // Removing position 0 moves "c" from 2 to 1, and the highlight has to move down with it.
  EXPECT_TRUE(list.Remove(0));
  EXPECT_EQ(list.HighlightedPosition(), 1);
  EXPECT_STREQ(list.Highlighted()->Text(0), "c");
  // Two areas are left, so position 2 is now out of range.
  EXPECT_FALSE(list.Remove(2));
  EXPECT_FALSE(list.RemoveByRect(kA));
  EXPECT_TRUE(list.RemoveByRect(kB));
  EXPECT_EQ(list.HighlightedPosition(), 0);
  EXPECT_FALSE(list.RemoveByName("b"));
  // This removes the highlighted area itself, which leaves no highlight rather than passing it to
  // a neighbour.
  EXPECT_TRUE(list.RemoveByName("c"));
  EXPECT_EQ(list.Highlighted(), nullptr);
  EXPECT_EQ(list.HighlightedPosition(), -1);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(Areas, AMovedHighlightGivesThePreviousAreaBackItsClass) {
  CKelvoExport_MapDrawData list;
  list.AddArea(kA, "a", nullptr);
  list.AddArea(kB, "b", nullptr);
  list.AddArea(kC, "c", nullptr);
  const std::uint32_t normal = service_.Class(0), highlighted = service_.Class(1);
  auto classes = [&] {
    std::vector<std::uint32_t> out;
    for (int i = 0; i < list.Count(); ++i) out.push_back(list.AreaAt(i).FeatureClass());
    return out;
  };
  EXPECT_EQ(list.Highlighted(), nullptr);
  ASSERT_TRUE(list.Highlight(0));
  EXPECT_EQ(classes(), (std::vector<std::uint32_t>{highlighted, normal, normal}));
  ASSERT_TRUE(list.Highlight(2));
  EXPECT_EQ(classes(), (std::vector<std::uint32_t>{normal, normal, highlighted}));
  EXPECT_EQ(list.Highlighted(), &list.AreaAt(2));
  // A position out of range fails, yet the old highlight is given up all the same: all three
  // classes are normal afterwards.
  EXPECT_FALSE(list.Highlight(3));
  EXPECT_EQ(classes(), (std::vector<std::uint32_t>{normal, normal, normal}));
  EXPECT_EQ(list.HighlightedPosition(), -1);
  ASSERT_TRUE(list.Highlight(1));
  list.ClearHighlight();
  EXPECT_EQ(classes(), (std::vector<std::uint32_t>{normal, normal, normal}));
  EXPECT_EQ(list.Highlighted(), nullptr);
}

TEST_F(Areas, TheUnionReplacesEveryArea) {
  CKelvoExport_MapDrawData list;
  geoRect first{1, 1, 1, 1};
  EXPECT_FALSE(list.FirstRect(&first));
  list.MergeToUnion();
  EXPECT_EQ(list.Count(), 0);
  // The smallest corner comes from kA, added last, and the largest from kC, so no single area
  // already equals the union.
  list.AddArea(kB, "b", nullptr);
  list.AddArea(kC, "c", nullptr);
  list.AddArea(kA, "a", nullptr);
  list.Highlight(1);
  list.MergeToUnion();
  ASSERT_EQ(list.Count(), 1);
  ASSERT_TRUE(list.FirstRect(&first));
  EXPECT_TRUE(Same(first, geoRect{100, 200, 2000, 2000}));
  EXPECT_EQ(list.AreaAt(0).IndexValue(), 0);
  EXPECT_EQ(list.Highlighted(), nullptr);
}

TEST_F(Areas, SizesAddUpAndNamedAreasAreListed) {
  CKelvoExport_MapDrawData list;
  list.AddArea(kA, "Downtown", nullptr).SetSizeEstimate(1536);
  list.AddArea(kB, nullptr, "no name").SetSizeEstimate(100);
  list.AddArea(kC, "Port", nullptr).SetSizeEstimate(3 * 1024 * 1024);
  // The largest 32-bit size. Together with the others it makes 2150631011, which only a 64-bit
  // total can hold.
  list.AddArea(kC, "", nullptr).SetSizeEstimate(0x7FFFFFFF);
  EXPECT_EQ(list.TotalSize(), 1536 + 100 + 3 * 1024 * 1024 + std::int64_t{0x7FFFFFFF});

  // The entry already there must survive, since the list of names is appended to.
  std::vector<std::string> names = {"kept"};
  list.NameList(names, false);
  // The area with a null name is left out, while the one with an empty name is listed.
  EXPECT_EQ(names, (std::vector<std::string>{"kept", "Downtown", "Port", ""}));
  names.clear();
  list.NameList(names, true);
  // 1536 / 1024 gives 1.50 KB; 2147483647 bytes fall one short of 2 GB and round to 2.00.
  EXPECT_EQ(names, (std::vector<std::string>{"Downtown, 1.50 KB", "Port, 3.00 MB", ", 2.00 GB"}));
}

}  // namespace
