// Map drawing: what is shown by class and magnification, the tile window,
// the draw loop's items, marks and the abort callback.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "draw/draw.h"
#include "map/data.h"
#include "map/gfx.h"
#include "map/primitive.h"
#include "map/str.h"
#include "platform/ticks.h"
#include "map/view.h"
#include "platform/gdi.h"
#include "testing/mapbuilder.h"
#include "testing/image.h"
#include "testing/sampletown.h"
#include "testing/tempdir.h"
#include "view/view.h"

namespace mb = mapbuilder;
using namespace maplib;

namespace {

// One encoded tile and its features by id.
struct Encoded {
  mb::Bytes bytes;
  std::vector<std::uint16_t> offsets;
  tiles::TileRecord rec() const { return {bytes.data(), static_cast<UInt32>(bytes.size())}; }
  tiles::Feature at(mb::FeatureId id) const { return tiles::TilePointer(rec(), offsets.at(id)); }
};

Encoded Encode(const mb::Tile& t) {
  Encoded e;
  e.bytes = t.Encode(&e.offsets);
  return e;
}

TEST(FeatureIsShown, ByKindClassFlagsAndMagnification) {
  mb::Tile t = mb::Tile::Spanning({0, 0, 0x10000, 0x10000});
  auto line = [&](UInt32 code, bool named = false) {
    mb::Shape s{.kind = 3, .classCode = code, .points = {{0, 0}, {9, 9}}};
    const auto id = t.AddShape(s);
    if (named) t.shape(id).name = t.AddLabel({.kind = 128, .names = {"n"}});
    return id;
  };
  auto area = [&](UInt32 code) {
    return t.AddShape({.kind = 4, .flags = 1, .classCode = code, .points = {{0, 0}, {9, 0}, {9, 9}}});
  };
  const auto highway = line(0x11040000), tram = line(0x11050C00), road = line(0x11050400);
  const auto street = line(0x11070400), lane = line(0x11070C00), track = line(0x11071000), street2 = line(0x11070000);
  const auto rail = line(0x11080000), ferry = line(0x110E0410), ferry2 = line(0x110E0800), hidden = line(0x11851400);
  const auto water = area(0x11840000), never = area(0x11850000), wood = area(0x11860000), sand = area(0x118A1000);
  const auto grass = area(0x118A0400), town = area(0x11870000), other = area(0x12000000);
  const auto poi = t.AddLabel({.kind = 128, .classCode = 0x08814C00, .names = {"p"}});
  const auto name = t.AddLabel({.kind = 130, .classCode = 0x11070400, .shapes = {street}, .names = {"s"}});
  const auto namedLine = line(0x11050400, true);
  const auto nameOfNamed = t.AddLabel({.kind = 130, .classCode = 0x11050400, .shapes = {namedLine}, .names = {"s"}});
  const auto badge = t.AddLabel({.kind = 131, .classCode = 0x11040000, .shapes = {highway}, .names = {"5"}});
  const auto noRefs = t.AddLabel({.kind = 130, .classCode = 0x11050400, .names = {"x"}});
  const auto highCode = t.AddLabel({.kind = 128, .classCode = 0x80000000, .names = {"x"}});
  const Encoded e = Encode(t);
  const struct {
    mb::FeatureId id;
    UInt16 flags;
    Int8 mag;
    bool shown;
  } cases[] = {
      {highway, 0x10, 11, true},  {highway, 0x10, 10, false}, {highway, 0, 13, false},
      {tram, 0, 13, false},       {tram, 0x40, 2, true},       {road, 0, 2, true},
      {street, 0x2, 2, true},     {street, 0, 13, false},      {lane, 0x2, 8, false},
      {lane, 0x2, 9, true},       {track, 0x2, 13, false},     {track, 0xA, 11, true},
      {track, 0xA, 10, false},    {street2, 0x2, 2, true},     {rail, 0x2, 2, true},
      {rail, 0, 2, false},        {ferry, 0x80, 9, true},      {ferry, 0x80, 8, false},
      {ferry2, 0x80, 10, false},  {ferry2, 0x80, 11, true},    {ferry2, 0, 14, false},
      {hidden, 0xFFFF, 14, false}, {water, 0x10, 2, true},     {water, 0, 2, false},
      {never, 0xFFFF, 14, false}, {wood, 0x100, 2, true},      {wood, 0, 2, false},
      {sand, 0, 2, true},         {grass, 0, 2, false},        {grass, 0x100, 2, true},
      {town, 0, 2, true},         {other, 0, 2, true},         {poi, 1, 2, true},
      {poi, 0, 14, false},        {name, 0x22, 2, true},       {name, 0x2, 2, false},
      {name, 0x20, 2, false},     {nameOfNamed, 0xFFFF, 14, false}, {badge, 0x10, 11, true},
      {badge, 0x10, 10, false},   {noRefs, 0xFFFF, 14, false}, {highCode, 0xFFFF, 14, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(draw::FeatureIsShown(c.flags, e.rec(), e.at(c.id), c.mag), c.shown)
        << "feature " << c.id << " flags " << c.flags << " mag " << int(c.mag);
  }
  EXPECT_FALSE(draw::FeatureIsShown(0xFFFF, e.rec(), tiles::Feature{}, 14));
}

TEST(FeatureIsShown, LabelLevelsAndAreasThatMayNotBeDrawn) {
  mb::Tile t = mb::Tile::Spanning({0, 0, 0x10000, 0x10000});
  mb::FeatureId labels[4];
  for (UInt8 c = 0; c < 4; ++c) labels[c] = t.AddLabel({.kind = 128, .levelClass = c, .point = {10, 10}});
  const auto undrawable = t.AddShape({.kind = 4, .classCode = 0x11870000, .points = {{0, 0}, {9, 0}, {9, 9}}});
  const Encoded e = Encode(t);
  const Int8 dots[4] = {12, 13, 10, 8}, symbols[4] = {13, 14, 11, 9};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(draw::LabelDotLevel(e.at(labels[c])), dots[c]);
    EXPECT_EQ(draw::LabelSymbolLevel(e.at(labels[c])), symbols[c]);
  }
  EXPECT_FALSE(draw::FeatureInWindow(e.rec(), e.at(undrawable), draw::TileWindow{}));
  EXPECT_TRUE(draw::FeatureInWindow(e.rec(), e.at(labels[0]), draw::TileWindow{0, 0, 10, 10}));
  EXPECT_FALSE(draw::FeatureInWindow(e.rec(), e.at(labels[0]), draw::TileWindow{11, 0, 255, 255}));
  EXPECT_EQ(draw::FeatureClassCode(tiles::Feature{}), 0xFFFFFFFFu);
}

TEST(TileWindow, EdgesRoundAndZeroWidthBoxesDoNotDivide) {
  const geoRect tile{1000, 1000, 2000, 2000};
  auto same = [](draw::TileWindow a, draw::TileWindow b) {
    return a.xlow == b.xlow && a.ylow == b.ylow && a.xhigh == b.xhigh && a.yhigh == b.yhigh;
  };
  EXPECT_TRUE(same(draw::TileWindowFor({0, 0, 5000, 5000}, tile), {0, 0, 255, 255}));
  EXPECT_TRUE(same(draw::TileWindowFor({0, 0, 1500, 5000}, tile), {0, 0, 128, 255}));  // 127.5 rounds up
  EXPECT_TRUE(same(draw::TileWindowFor({1500, 1250, 5000, 5000}, tile), {128, 64, 255, 255}));
  // A view that starts beyond the tile: the low edge would pass 255; clamped.
  EXPECT_TRUE(same(draw::TileWindowFor({2600, 0, 5000, 5000}, tile), {255, 0, 255, 255}));
  // A tile box of no width: no division by zero, the whole axis.
  const draw::TileWindow w = draw::TileWindowFor({1500, 1500, 1500, 1500}, geoRect{1500, 1000, 1500, 2000});
  EXPECT_EQ(w.xlow, 0);
  EXPECT_EQ(w.xhigh, 255);
  EXPECT_EQ(w.ylow, 128);
}

// In a turned view a tile's features are skipped by their boxes: no tile
// unit that turns onto the reach of the surface may be left out, neither by
// the window nor by the test on the view's axes. Random tiles, turns and
// boxes around a unit, checked against the unit's turned point.
TEST(TurnedReach, NoUnitThatLandsNearTheSurfaceIsLeftOut) {
  std::mt19937 rng(30);
  std::uniform_int_distribution<int> unit(0, 255), heading(1, 359), origin(-900, 900);
  std::uniform_int_distribution<UInt32> step(1u << 14, 6u << 16);
  const RECT visible{0, 0, 240, 320};
  constexpr Int32 kMargin = 16;
  int left = 0, shown = 0;
  for (int n = 0; n < 20000; ++n) {
    view::TileTransform t;
    t.xstep = step(rng);
    t.ystep = step(rng);
    t.originX = origin(rng);
    t.originY = origin(rng);
    t.rotated = 1;
    const double a = heading(rng) * 3.14159265358979323846 / 180;
    t.sine = std::sin(a);
    t.cosine = std::cos(a);
    t.center = devPoint{120, 160};
    const draw::TurnedReach reach = draw::TurnedReachFor(t, visible, kMargin);
    const UInt8 bx = static_cast<UInt8>(unit(rng)), by = static_cast<UInt8>(unit(rng));
    devPoint p{t.originX + static_cast<Int32>((std::uint64_t{bx} * t.xstep) >> 16),
               t.originY + static_cast<Int32>((std::uint64_t{by} * t.ystep) >> 16)};
    RotatePoints(&p, 1, t.sine, t.cosine, &t.center, 0);
    const UInt8 ox = static_cast<UInt8>(unit(rng)), oy = static_cast<UInt8>(unit(rng));
    const UInt8 box[4] = {std::min(bx, ox), std::min(by, oy), std::max(bx, ox), std::max(by, oy)};
    const bool near = p.x >= visible.left - kMargin && p.x < visible.right + kMargin &&
                      p.y >= visible.top - kMargin && p.y < visible.bottom + kMargin;
    const bool kept = reach.any && bx >= reach.window.xlow && bx <= reach.window.xhigh &&
                      by >= reach.window.ylow && by <= reach.window.yhigh && draw::TurnedBoxMayShow(reach, box);
    if (near) {
      ++shown;
      EXPECT_TRUE(kept) << "unit (" << int{bx} << ", " << int{by} << ") lands at (" << p.x << ", " << p.y << ")";
    } else if (!kept) {
      ++left;
    }
  }
  // Both kinds occur, and the test leaves out a good share of what lands
  // away from the surface.
  EXPECT_GT(shown, 300);
  EXPECT_GT(left, 5000);
}

// A view over nothing (no maps) onto a white 240 x 320 bitmap.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override {
    gfxInit();
    draw::ResetPollClock();
    ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
    mapSetCenter(map, geoPoint{mb::TownCenterX(), mb::TownCenterY()});
    mapSetMag(map, 13);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(240, 320, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  void TearDown() override {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    mapDestroy(map);
    gfxDeInit();
  }
  bool White(int x, int y) const { return GetPixel(dc, x, y) == RGB(255, 255, 255); }
  void Query(Int16 flags = mb::kTownQueryFlags) { ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, flags, nullptr, nullptr), 0); }
  geoPoint Geo(Int32 x, Int32 y) const {
    geoPoint g{};
    mapDeprojPt(map, &g, devPoint{x, y});
    return g;
  }

  mb::MapFolder folder;  // outlives the view, whose cache holds its tiles
  MapHandle map = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

TEST_F(Drawing, LineMarkVertexDotsFromMagnificationNine) {
  for (Int8 mag : {8, 9}) {
    mapSetMag(map, mag);
    std::vector<geoPoint> pts = {Geo(60, 100), Geo(180, 100), Geo(400, 100)};  // runs off screen
    ASSERT_TRUE(dataAddLineMark(map, pts.data(), 3, 7, 1));
    Query();
    ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
    EXPECT_FALSE(White(100, 100));              // the line
    EXPECT_EQ(!White(60, 98), mag >= 9) << int(mag);   // a dot at the first vertex
    EXPECT_EQ(!White(180, 98), mag >= 9) << int(mag);  // and at the inner one
    EXPECT_TRUE(White(239, 98));                // none at the clipped end
    dataDeleteMark(map, 7);
  }
}

TEST_F(Drawing, LineMarksInTheCornersOfATurnedViewAreDrawn) {
  mapSetRotation(map, 45, 90, 0, nullptr);
  std::vector<geoPoint> pts = {Geo(4, 6), Geo(40, 6)};
  ASSERT_TRUE(dataAddLineMark(map, pts.data(), 2, 7, 1));
  Query();
  ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
  int painted = 0;
  for (int y = 2; y <= 10; ++y) painted += !White(22, y);
  EXPECT_GT(painted, 0);
}

// Land that covers the whole view leaves none of the cleared display's white
// at any heading: the turned tile backgrounds meet their neighbours without
// a seam.
TEST_F(Drawing, TurnedLandCoversTheWholeView) {
  // A 4 x 5 grid of tiles with backgrounds over more than the turned
  // display's circle, cut at unround places.
  const geoPoint lo = Geo(-117, -83), hi = Geo(357, 403);
  const UInt8 land = PaletteIndexFromRGB(255, 255, 204);
  std::vector<mb::Tile> tiles;
  const int nx = 4, ny = 5;
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) {
      const auto at = [](std::uint32_t a, std::uint32_t b, int k, int n) {
        return static_cast<std::uint32_t>(a + (std::uint64_t{b} - a) * k / n);
      };
      const std::uint32_t ylo = std::min(lo.y, hi.y), yhi = std::max(lo.y, hi.y);
      mb::Tile t = mb::Tile::Spanning({at(lo.x, hi.x, i, nx), at(ylo, yhi, j, ny), at(lo.x, hi.x, i + 1, nx),
                                       at(ylo, yhi, j + 1, ny)});
      t.background = land;
      t.flags = 1;
      tiles.push_back(std::move(t));
    }
  mb::MapBuilder b;
  b.Name("Land").Center(mb::TownCenterX(), mb::TownCenterY()).Mag(13);
  b.AddTiles(13, std::move(tiles));
  ASSERT_EQ(dataLoad(map, folder.Add("land.pdb", b.Build()), nullptr), 0);
  for (const Int16 heading : {30, 45, 100, 200, 333}) {
    mapSetRotation(map, heading, 90, 0, nullptr);
    Query();
    ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
    int white = 0;
    for (int y = 0; y < 320; ++y)
      for (int x = 0; x < 240; ++x) white += White(x, y);
    EXPECT_EQ(white, 0) << "heading " << heading;
  }
  dataUnload(map);
}

// The sample town turned 30 degrees, pixel for pixel: street names along
// turned streets, the park, the water and the tile backgrounds meeting
// without seams. After a deliberate change of the drawing, run with
// QARN_UPDATE_IMAGES=1, look at the new picture and commit it.
TEST_F(Drawing, TurnedTownMatchesTheReferencePicture) {
  ASSERT_EQ(dataLoad(map, folder.Add("town.pdb", mb::BuildTown()), nullptr), 0);
  mapSetRotation(map, 30, 90, 0, nullptr);
  Query();
  ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
  int white = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) white += White(x, y);
  EXPECT_EQ(white, 0);
  testing_support::TempDir dir;
  const std::string actual = dir.str() + "/turned_town.png";
  ASSERT_TRUE(platform::gdi::SaveBitmapPng(bitmap, actual.c_str()));
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(MAPLIB_TEST_DATA) + "/turned_town.png"), "");
  dataUnload(map);
}

TEST_F(Drawing, FirstAndCountChooseTheAddedItems) {
  Query();
  PrimPoint pts[5][4];
  for (int i = 0; i < 5; ++i) {
    const Int32 x = 10 + 40 * i;
    pts[i][0] = PrimFromDev(x, 10);
    pts[i][1] = PrimFromDev(x + 20, 10);
    pts[i][2] = PrimFromDev(x + 20, 30);
    pts[i][3] = PrimFromDev(x, 30);
    Primitive area;
    area.kind = kPrimArea;
    area.count = 4;
    area.points = pts[i];
    area.colour1 = area.colour2 = PaletteIndexFromRGB(255, 0, 0);
    ASSERT_EQ(mapAddData(map, dc, &area), 0);
  }
  ASSERT_EQ(mapDraw(map, dc, 2, 3), 0);
  // Equal keys: each new item went before the earlier ones, so items 2 to 4
  // of the list are the first three added.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(!White(20 + 40 * i, 20), i <= 2) << i;
  EXPECT_EQ(mapAddData(nullptr, dc, nullptr), 0x8205);
  EXPECT_EQ(mapAddData(map, dc, nullptr), 0x8206);
}

int g_calls = 0;
Boolean Stop() {
  ++g_calls;
  return 1;
}

TEST_F(Drawing, ACallbackThatStopsLeavesTheViewDirty) {
  ASSERT_EQ(dataLoad(map, folder.Add("town.pdb", mb::BuildTown()), nullptr), 0);
  Query();
  UInt8 dirty = 9;
  ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);  // no callback: completes, dirty unchanged
  mapGetDirty(map, &dirty);
  EXPECT_EQ(dirty, 0);
  EXPECT_EQ(map->coverRoot, nullptr);  // the tiles cover the whole display: nothing uncovered
  g_calls = 0;
  mapSetCallback(map, Stop);
  // Polls come more than 10 ticks after the last one (0 at load).
  while (TimGetTicks() <= 11) Sleep(10);
  ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
  mapGetDirty(map, &dirty);
  EXPECT_EQ(dirty, 1);
  EXPECT_EQ(g_calls, 1);  // asked once, then the draw stopped
  dataUnload(map);
}

TEST_F(Drawing, MarksAreReplacedListedAndAddedByQuery) {
  geoPoint inside = Geo(120, 160), outside = Geo(-500, 160);
  ASSERT_TRUE(dataAddMark(map, inside, u"Here", 5, 1));
  ASSERT_TRUE(dataAddMark(map, outside, u"There", 6, 2));
  std::vector<geoPoint> route = {Geo(10, 10), Geo(200, 300)};
  ASSERT_TRUE(dataAddMark(map, inside, u"Again", 5, 1));  // point marks do not replace
  ASSERT_TRUE(dataAddLineMark(map, route.data(), 2, 5, 7));  // line marks do: both point marks of id 5 go
  const Primitive* first = dataGetFirstMark(map);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->word0, 6u);
  EXPECT_EQ(dataGetNextMark(map), first);  // the first again
  const Primitive* line = dataGetNextMark(map);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->kind, kPrimShape);
  EXPECT_EQ(line->sortKey, 245);
  EXPECT_EQ(line->points, route.data());  // the caller's array, not a copy
  EXPECT_EQ(static_cast<const PrimShapeRecord*>(line->record)->flags, 0x100u);
  EXPECT_EQ(static_cast<const PrimShapeRecord*>(line->record)->style, 7);
  EXPECT_EQ(dataGetNextMark(map), nullptr);
  EXPECT_EQ(first->kind, kPrimPoint);
  EXPECT_EQ(first->classCode, 0x40000721u);
  EXPECT_EQ(first->colour1, 95);
  EXPECT_STREQ(static_cast<const PrimPointRecord*>(first->record)->text, "There");
  EXPECT_EQ(static_cast<const PrimPointRecord*>(first->record)->symbol, 2);

  ASSERT_TRUE(dataAddMark(map, inside, u"Here", 8, 1));
  UInt16 total = 0, lines = 0, points = 0;
  ASSERT_EQ(dataQuery(map, dc, nullptr, &total, 0x4, &lines, &points), 0);
  EXPECT_EQ(lines, 1);
  EXPECT_EQ(points, 1);  // the one outside the view is left out
  EXPECT_EQ(total, 2);
  ASSERT_EQ(dataQuery(map, dc, nullptr, &total, 0, &lines, &points), 0);
  EXPECT_EQ(total, 0);  // without flag 4 no mark is added
  EXPECT_EQ(dataDeleteMark(map, 5), 1);
  EXPECT_EQ(dataDeleteMark(map, 5), 0);
}

}  // namespace
