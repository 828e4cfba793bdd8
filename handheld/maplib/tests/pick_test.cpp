// Primitives, their lists, the geometric tests and the pick engine.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "map/data.h"
#include "map/gfx.h"
#include "map/primitive.h"
#include "map/view.h"
#include "pick/pick.h"
#include "testing/mapbuilder.h"

namespace mb = mapbuilder;
using namespace maplib;

namespace {

// Geographic units are 2^23 (8388608) to the degree, offset by 256 degrees, so longitude 0 becomes
// 0x80000000 and western longitudes fall below it.
std::uint32_t GeoX(double lon) { return static_cast<std::uint32_t>(std::llround((lon + 256.0) * 8388608.0)); }
// Latitude is subtracted, so y grows southward: the northern edge of a box has the smaller y and
// becomes its ymin.
std::uint32_t GeoY(double lat) { return static_cast<std::uint32_t>(std::llround((256.0 - lat) * 8388608.0)); }

// The two corner cases differ only in distance. The line x + y = 12 passes outside the corner
// (10,10), whose sum is 20, while x + y = 22 enters at (10,12) and leaves at (12,10). The last
// case has a bounding box that covers the rectangle though neither segment touches it, so a test
// of bounds alone would fail here.
TEST(PickGeometry, PolylineHitsRect) {
  const pick::HitRect r{10, 10, 20, 20};
  const struct {
    std::vector<devPoint> pts;
    bool hit;
    UInt8 inside;
  } cases[] = {
      {{}, false, 0},
      {{{15, 15}}, true, 1},                       // a vertex inside, no segment needed
      {{{0, 0}, {15, 15}}, true, 0},               // the segment hits before the vertex is reached
      {{{0, 15}, {30, 15}}, true, 0},              // horizontal, through
      {{{15, 0}, {15, 30}}, true, 0},              // vertical, through
      {{{0, 0}, {30, 30}}, true, 0},               // diagonal, through
      {{{0, 30}, {30, 0}}, true, 0},
      {{{0, 0}, {30, 5}}, false, 0},               // above
      {{{0, 25}, {5, 35}}, false, 0},              // left and below
      {{{0, 12}, {12, 0}}, false, 0},              // cuts the corner region outside
      {{{0, 22}, {22, 0}}, true, 0},               // cuts across the corner
      {{{25, 0}, {25, 30}, {5, 30}}, false, 0},    // goes round it
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Starting from 9, which no case expects, shows that the flag is written in each case, the
    // empty line and the misses included.
    UInt8 inside = 9;
    EXPECT_EQ(pick::PolylineHitsRect(cases[i].pts.data(), static_cast<UInt16>(cases[i].pts.size()), r, &inside),
              cases[i].hit)
        << i;
    EXPECT_EQ(inside, cases[i].inside) << i;
  }
}

// The doubled outline goes round (5,5) twice, so a ray from there crosses an even number of edges
// and the point counts as outside. A count of 0 gives false as well.
TEST(PickGeometry, PointInPolygonCountsTwoTurnsAsOutside) {
  const devPoint square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_TRUE(pick::PointInPolygon({5, 5}, square, 4));
  EXPECT_FALSE(pick::PointInPolygon({15, 5}, square, 4));
  const devPoint twice[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_FALSE(pick::PointInPolygon({5, 5}, twice, 8));
  EXPECT_FALSE(pick::PointInPolygon({5, 5}, square, 0));
}

// The sort key decides the place in the list; word0 is just a tag by which Words reads the
// resulting order back.
Primitive Keyed(UInt8 key, UInt32 word0) {
  Primitive p;
  p.kind = 9;
  p.sortKey = key;
  p.word0 = word0;
  return p;
}

// Walks by index until PrimitiveListGet returns null, which it does for an index one past the last
// item.
std::vector<UInt32> Words(display::ListNode* list) {
  std::vector<UInt32> out;
  for (UInt16 i = 0; auto* item = pick::PrimitiveListGet(list, i); ++i) out.push_back(item->prim.word0);
  return out;
}

// The same four items go into both lists. The two with key 5 carry tags 1 and 3: the descending
// list leaves 1 before 3, the ascending one puts 3 in front of 1. Code that draws or picks in list
// order depends on how such ties fall.
TEST(PrimitiveLists, KeyOrder) {
  display::ListNode* desc = nullptr;
  display::ListNode* asc = nullptr;
  for (auto [key, word] : std::vector<std::pair<UInt8, UInt32>>{{5, 1}, {7, 2}, {5, 3}, {1, 4}}) {
    ASSERT_TRUE(pick::PrimitiveListInsert(&desc, Keyed(key, word), 1, nullptr, true));
    ASSERT_TRUE(pick::PrimitiveListInsert(&asc, Keyed(key, word), 1, nullptr, false));
  }
  EXPECT_EQ(Words(desc), (std::vector<UInt32>{2, 1, 3, 4}));  // equal keys keep arrival order
  EXPECT_EQ(Words(asc), (std::vector<UInt32>{4, 3, 1, 2}));   // a new item goes before its equals
  EXPECT_EQ(pick::PrimitiveListGet(desc, 4), nullptr);
  pick::PrimitiveListFree(&desc);
  pick::PrimitiveListFree(&asc);
  // Freeing takes the address of the head so that it can reset it to null, leaving no dangling
  // list pointer.
  EXPECT_EQ(desc, nullptr);
}

// Ownership differs by kind. A copied line gets its own record and name but keeps pointing at the
// caller's points while its owns-points flag is clear, so those points must outlive the copy. A
// copied point primitive gets its own points too. Either copy is released with destroyPrimitive.
TEST(PrimitiveLists, CopiesAreDeepUnlessPointsAreShared) {
  geoPoint shared[2] = {{1, 2}, {3, 4}};
  PrimShapeRecord rec;
  char name[] = "Main St";
  rec.name = name;
  Primitive line;
  line.kind = kPrimShape;
  line.count = 2;
  line.points = shared;
  line.record = &rec;
  Primitive copy;
  ASSERT_TRUE(pick::PrimitiveCopy(line, &copy));
  EXPECT_EQ(copy.points, shared);  // owns-points clear: shared
  const auto* cr = static_cast<const PrimShapeRecord*>(copy.record);
  EXPECT_NE(cr->name, name);
  EXPECT_STREQ(cr->name, "Main St");
  EXPECT_TRUE(destroyPrimitive(&copy));  // frees the name, leaves the caller's points
  EXPECT_EQ(copy.points, nullptr);
  EXPECT_EQ(shared[1].y, 4u);

  PrimPointRecord prec;
  char text[] = "Cafe";
  prec.text = text;
  Primitive point;
  point.kind = kPrimPoint;
  point.count = 1;
  point.points = shared;
  point.record = &prec;
  ASSERT_TRUE(pick::PrimitiveCopy(point, &copy));
  EXPECT_NE(copy.points, shared);
  EXPECT_STREQ(static_cast<PrimPointRecord*>(copy.record)->text, "Cafe");
  destroyPrimitive(&copy);
}

// A tile of 0.01 degree square around the view's centre: a park over all of
// it, a street along its top and a point label in the middle.
class Picking : public ::testing::Test {
 protected:
  static constexpr double kLon = -122.30, kLat = 47.60, kSpan = 0.01;
  // Order matters: graphics start before the map is created, and the data must be loaded and the
  // view set before the query. The tile is stored at level 13 and the view uses magnification 13,
  // centred on the tile's middle.
  void SetUp() override {
    gfxInit();
    mb::Tile t = mb::Tile::Spanning({GeoX(kLon), GeoY(kLat + kSpan), GeoX(kLon + kSpan), GeoY(kLat)});
    tile = t;
    const auto park = t.AddShape({.kind = 4, .flags = 1, .classCode = 0x11870000,
                                  .points = {{0, 0}, {255, 0}, {255, 255}, {0, 255}}});
    const auto street = t.AddShape({.kind = 3, .classCode = 0x11070C10, .points = {{0, 20}, {255, 20}}});
    const auto name = t.AddLabel({.kind = 130, .classCode = 0x11070C10, .shapes = {street}, .names = {"Pine St"}});
    // Street and label refer to each other, so the link back to the label can be set only once
    // AddLabel has returned its index. The line pick test reads "Pine St" through this link.
    t.shape(street).label = name;
    const auto hall = t.AddLabel({.kind = 128, .classCode = 0x08814C00, .point = {128, 128}, .names = {"City Hall"}});
    t.AddGroup({.place = 0, .firstShape = park, .lastShape = street, .firstLabel = name, .lastLabel = hall});
    tile = t;
    mb::MapBuilder b;
    b.AddTile(13, t);
    b.Places({{"WA", "Ames", "98101"}});
    ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
    ASSERT_EQ(dataLoad(map, folder.Add("p.pdb", b.Build()), nullptr), 0);
    mapSetMag(map, 13);
    mapSetCenter(map, geoPoint{GeoX(kLon + kSpan / 2), GeoY(kLat + kSpan / 2)});
    Query();
  }
  // Undoes SetUp in reverse, so the map is gone before graphics shut down.
  void TearDown() override {
    mapDestroy(map);
    gfxDeInit();
  }
  void Query() {
    UInt16 total = 0;
    ASSERT_EQ(dataQuery(map, nullptr, nullptr, &total, 0x3, nullptr, nullptr), 0);
    ASSERT_EQ(total, 1);
  }
  // Turns a position in tile steps, 0 to 255 from the north-west corner, into a screen pixel, so
  // tests can aim at features by the numbers used in SetUp.
  devPoint At(std::uint8_t bx, std::uint8_t by) const {
    devPoint d{};
    mapProjPt(map, &d, geoPoint{tile.box.xmin + tile.xstep * bx, tile.box.ymin + tile.ystep * by});
    return d;
  }
  static devRect Around(devPoint p, int r = 3) { return devRect{p.x - r, p.y - r, p.x + r, p.y + r}; }

  // Copies the eight table entries and releases the table at once. An empty result means that no
  // table was handed out, which differs from a table whose entries are all free.
  std::vector<UInt32> Table(devRect rect, Err* err = nullptr) {
    UInt32* table = nullptr;
    const Err e = mapCreatePick(map, rect, &table);
    if (err) *err = e;
    std::vector<UInt32> out;
    if (table) out.assign(table, table + 8);
    if (table) mapDestroyPick(map, table);
    return out;
  }

  mb::Tile tile;
  mb::MapFolder folder;
  MapHandle map = nullptr;
};

// Marks a free entry in a pick table.
constexpr UInt32 F = 0xFFFFFFFF;

// The park also lies under this spot, yet the table holds one entry: a label keeps the area
// beneath it out. Entries for loaded data carry the top bit, hence 0x80000000 for the first of
// them.
TEST_F(Picking, ALabelOverAnAreaIsPickedAlone) {
  EXPECT_EQ(Table(Around(At(128, 128))), (std::vector<UInt32>{0x80000000, F, F, F, F, F, F, F}));
  UInt32* table = nullptr;
  ASSERT_EQ(mapCreatePick(map, Around(At(128, 128)), &table), 0);
  mapPickInfo info;
  Primitive p;
  // Successive calls with the same table step through its entries, and the primitive handed back
  // belongs to the caller, who must destroy it.
  ASSERT_EQ(mapPick(map, table, &info, &p), 0);
  EXPECT_EQ(p.kind, kPrimPoint);
  EXPECT_EQ(info.word0, 0x01000000u);
  EXPECT_EQ(info.id, 0u);  // place 0 of source 0
  EXPECT_STREQ(static_cast<PrimPointRecord*>(p.record)->text, "City Hall");
  // The point comes back geographic, within a pixel of the label's.
  EXPECT_NEAR(double(p.points[0].x), double(tile.box.xmin + tile.xstep * 128), 2.0 * tile.xstep);
  destroyPrimitive(&p);
  EXPECT_EQ(mapPick(map, table, &info, &p), 0x8206);  // a free entry
  EXPECT_EQ(mapDestroyPick(map, table), 0);
  EXPECT_EQ(mapDestroyPick(map, nullptr), 0x8206);
}

// (60,200) is well away from the street at y 20 and the label at (128,128), so the park is all
// that is left. Its count of 4 is the corners given in SetUp, with no closing point added.
TEST_F(Picking, AnAreaAloneIsPicked) {
  UInt32* table = nullptr;
  ASSERT_EQ(mapCreatePick(map, Around(At(60, 200)), &table), 0);
  mapPickInfo info;
  Primitive p;
  ASSERT_EQ(mapPick(map, table, &info, &p), 0);
  EXPECT_EQ(p.kind, kPrimShape);
  EXPECT_EQ(p.id, 0xFFFFFFFFu);
  EXPECT_EQ(p.count, 4);
  destroyPrimitive(&p);
  mapDestroyPick(map, table);
}

// (60,20) is on the street and also inside the park; the line wins and the area is dropped, as it
// is under a label.
TEST_F(Picking, ALineWithoutTheAreaAndItsName) {
  UInt32* table = nullptr;
  ASSERT_EQ(mapCreatePick(map, Around(At(60, 20)), &table), 0);
  mapPickInfo info;
  Primitive p;
  ASSERT_EQ(mapPick(map, table, &info, &p), 0);
  EXPECT_EQ(p.kind, kPrimShape);
  EXPECT_EQ(p.classCode, 0x11070C10u);
  EXPECT_STREQ(static_cast<PrimShapeRecord*>(p.record)->name, "Pine St");
  destroyPrimitive(&p);
  EXPECT_EQ(mapPick(map, table, &info, &p), 0x8206);  // the area was not taken
  mapDestroyPick(map, table);
}

TEST_F(Picking, NothingOutsideTheTile) {
  Err err = 0;
  EXPECT_TRUE(Table(devRect{-400, -400, -390, -390}, &err).empty());
  EXPECT_EQ(err, 0x8204);
  // Map and table pointer are both null here, and the code for the map, 0x8205, is the one
  // reported.
  EXPECT_EQ(mapCreatePick(nullptr, devRect{}, nullptr), 0x8205);
  EXPECT_EQ(mapCreatePick(map, devRect{}, nullptr), 0x8206);
}

// The primitive only points at storage, so storage must stay alive and unchanged while the
// primitive is in use.
Primitive DevicePoint(Int32 x, Int32 y, PrimPoint* storage) {
  *storage = PrimFromDev(x, y);
  Primitive p;
  p.kind = kPrimPoint;
  p.count = 1;
  p.points = storage;
  return p;
}

// Added items are numbered from 0 without the top bit and come before loaded data. Two of them
// leave room for the label in third place; nine exceed the eight entries, so the ninth and the
// label are both left out.
TEST_F(Picking, AddedItemsComeFirstAndNineFillEverySlot) {
  const devPoint hall = At(128, 128);
  PrimPoint pt;
  for (int i = 0; i < 2; ++i) {
    const Primitive p = DevicePoint(hall.x + i, hall.y, &pt);
    ASSERT_EQ(mapAddData(map, nullptr, &p), 0);
  }
  EXPECT_EQ(Table(Around(hall)), (std::vector<UInt32>{0, 1, 0x80000000, F, F, F, F, F}));
  for (int i = 2; i < 9; ++i) {
    const Primitive p = DevicePoint(hall.x, hall.y + 1, &pt);
    ASSERT_EQ(mapAddData(map, nullptr, &p), 0);
  }
  const auto table = Table(Around(hall));
  EXPECT_EQ(table, (std::vector<UInt32>{0, 1, 2, 3, 4, 5, 6, 7}));
  UInt32* t = nullptr;
  ASSERT_EQ(mapCreatePick(map, Around(hall), &t), 0);
  mapPickInfo info;
  // A null primitive is accepted: the call still advances and there is nothing to destroy.
  for (int i = 0; i < 8; ++i) EXPECT_EQ(mapPick(map, t, &info, nullptr), 0);
  EXPECT_EQ(mapPick(map, t, &info, nullptr), 0x8206);  // the ninth
  mapDestroyPick(map, t);
}

}  // namespace
