// The place search: one searchable feature per step, results scored and
// ordered, the kinds that give results and the filters that skip maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/data.h"
#include "map/search.h"
#include "map/view.h"
#include "testing/mapbuilder.h"

namespace mb = mapbuilder;

namespace {

struct Found {
  UInt8 kind;
  std::string name;
  UInt16 score;
  UInt32 id;
  UInt16 points;
  UInt32 from1;
};

mb::MapImage SearchMap() {
  mb::Tile t = mb::Tile::Spanning({0x40000000, 0x50000000, 0x40010000, 0x50010000});
  const auto main = t.AddShape({.kind = 3, .classCode = 0x11070C10, .points = {{0, 10}, {200, 10}},
                                .ranges = {{100, 198, 101, 199, 0}}});
  const auto oak = t.AddShape({.kind = 10, .classCode = 0x11070C10, .points = {{10, 0}, {10, 100}, {10, 200}},
                               .ranges = {{1, 99, 2, 98, 0}, {101, 199, 102, 198, 1}}});
  const auto hwy = t.AddShape({.kind = 3, .classCode = 0x110610D0, .points = {{0, 0}, {255, 255}}});
  const auto hall = t.AddSearchable({.kind = 128, .classCode = 0x08814C00, .point = {50, 60}, .names = {"City Hall"}});
  t.AddSearchable({.kind = 130, .classCode = 0x11070C10, .shapes = {main}, .names = {"Main St"}});
  t.AddSearchable({.kind = 130, .classCode = 0x11070C10, .shapes = {oak}, .names = {"Oak Ave", "Old Rd"}});
  const auto badge = t.AddSearchable({.kind = 131, .badge = 1, .classCode = 0x110610D0, .shapes = {hwy}, .names = {"5"}});
  t.AddGroup({.place = 1, .firstShape = main, .lastShape = hwy, .firstLabel = hall, .lastLabel = badge});
  // Outside every group: never a result.
  t.AddSearchable({.kind = 128, .classCode = 0x08814C00, .point = {5, 5}, .names = {"Lost Shack"}});
  mb::MapBuilder b;
  b.AddTile(12, t);
  b.Places({{"WA", "Ames", "98101"}, {"OR", "Salem", "97301"}});
  return b.Build();
}

class PlaceSearch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
    ASSERT_EQ(dataLoad(map, folder.Add("s.pdb", SearchMap()), nullptr), 0);
  }
  void TearDown() override { mapDestroy(map); }

  // Runs the search to its end; each step's results in order.
  std::vector<std::vector<Found>> Run(const char16_t* name, const char16_t* state = nullptr, UInt32 cls = 0,
                                      UInt8 shift = 0, int* steps = nullptr) {
    DataQueryHandle q = nullptr;
    EXPECT_EQ(dataOpenQuery(map, &q, name, state, nullptr, nullptr, 1u << 12, cls, shift), 0);
    std::vector<std::vector<Found>> out;
    int n = 0;
    while (dataQuerySearchNextTile(q) == 0 && n < 100) {
      ++n;
      std::vector<Found> step;
      while (const Primitive* p = dataQueryGetNext(q)) {
        Found f{p->kind, "", p->score, p->id, p->count, 0};
        if (p->kind == kPrimPoint) f.name = static_cast<const PrimPointRecord*>(p->record)->text;
        if (p->kind == kPrimShape) {
          const auto* r = static_cast<const PrimShapeRecord*>(p->record);
          f.name = r->name ? r->name : "";
          f.from1 = r->range[0];
        }
        EXPECT_EQ(p->sortKey, p->score >> 8);
        step.push_back(f);
      }
      if (!step.empty()) out.push_back(step);
    }
    if (steps) *steps = n;
    EXPECT_EQ(dataCloseQuery(q), 0);
    return out;
  }

  mb::MapFolder folder;
  MapHandle map = nullptr;
};

TEST_F(PlaceSearch, EmptyNameFindsEveryCoveredFeatureWithScoreZero) {
  int steps = 0;
  const auto found = Run(u"", nullptr, 0, 0, &steps);
  EXPECT_EQ(steps, 5);  // one step per searchable feature
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].size(), 1u);
  EXPECT_EQ(found[0][0].kind, kPrimPoint);
  EXPECT_EQ(found[0][0].name, "City Hall");
  EXPECT_EQ(found[0][0].id, 1u);  // source 0, place 1
  ASSERT_EQ(found[1].size(), 1u);
  EXPECT_EQ(found[1][0].name, "Main St");
  EXPECT_EQ(found[1][0].from1, 100u);
  EXPECT_EQ(found[1][0].points, 2);
  // A kind-10 line gives one result per range entry, each with its run; the
  // newer goes before its equal.
  ASSERT_EQ(found[2].size(), 2u);
  EXPECT_EQ(found[2][0].name, "Oak Ave | Old Rd");
  EXPECT_EQ(found[2][0].from1, 101u);
  EXPECT_EQ(found[2][0].points, 2);
  EXPECT_EQ(found[2][1].from1, 1u);
  for (const auto& s : found)
    for (const auto& f : s) EXPECT_EQ(f.score, 0);
}

TEST_F(PlaceSearch, NamesAreScored) {
  const auto found = Run(u"old");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0][0].score, 10);  // after "Oak Ave | ": w = 0, v = 1 (the space), r = 0
}

TEST_F(PlaceSearch, ClassFilterAndStateFilter) {
  EXPECT_EQ(Run(u"", nullptr, 0x0881, 16).size(), 1u);  // the point label only
  int steps = 0;
  EXPECT_TRUE(Run(u"", u"TX", 0, 0, &steps).empty());
  EXPECT_EQ(steps, 0);  // no place of the map matches: no tile is opened
  EXPECT_EQ(Run(u"", u"or").size(), 3u);  // place 1 is in OR
  EXPECT_TRUE(Run(u"", u"WA").empty());
}

TEST_F(PlaceSearch, ClosedOrMissingQueries) {
  EXPECT_EQ(dataQuerySearchNextTile(nullptr), 0x8500);
  EXPECT_EQ(dataCloseQuery(nullptr), 0x8500);
  EXPECT_EQ(dataQueryGetNext(nullptr), nullptr);
}

}  // namespace
