// The index of a cached tile's features by place: how it groups a tile's
// shapes and street names, that a turned draw through it lights exactly the
// pixels of a draw that looks at every feature, and that it lives and dies
// with its cache entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cache/tile_cache.h"
#include "cache/tile_index.h"
#include "draw/draw.h"
#include "draw/kept_reach.h"
#include "map/data.h"
#include "map/primitive.h"
#include "map/gfx.h"
#include "map/view.h"
#include "platform/gdi.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "view/view.h"

namespace mb = mapbuilder;
using namespace maplib;
using Box = std::array<std::uint8_t, 4>;

namespace {

mb::Shape Line(Box box, std::vector<mb::Pt> points = {{0, 0}, {1, 1}}) {
  mb::Shape s;
  s.kind = 3;
  s.classCode = 0x11070C10u;
  s.box = box;
  s.points = std::move(points);
  return s;
}

mb::Label Name(std::vector<mb::FeatureId> lines) {
  mb::Label l;
  l.kind = 130;
  l.classCode = 0x11070C10u;
  l.shapes = std::move(lines);
  l.names = {"Elm St"};
  return l;
}

Box GroupBox(const view::TilePlaceIndex::Groups& g, int feature) {
  const UInt8* b = g.boxes + 4 * g.of[feature];
  return {b[0], b[1], b[2], b[3]};
}

TEST(TilePlaceIndex, GroupsShapesAndNamesByTheCellsTheirBoxesSpan) {
  mb::Tile t = mb::Tile::Spanning({1000, 1000, 2000, 2000});
  // Shapes, by id: the boxes and what the index must make of them.
  const mb::FeatureId a = t.AddShape(Line({10, 10, 20, 20}));
  const mb::FeatureId b = t.AddShape(Line({30, 40, 50, 60}));     // a's cells: a's group
  const mb::FeatureId c = t.AddShape(Line({10, 10, 200, 20}));    // across four cells
  const mb::FeatureId d = t.AddShape(Line({50, 10, 20, 20}));     // upside down: group 0
  const mb::FeatureId e = t.AddShape(Line({0, 192, 255, 255}));   // the last row of cells
  const mb::FeatureId f = t.AddShape(Line({192, 200, 255, 255}));  // the last cell alone
  mb::Shape area;
  area.kind = 4;
  area.flags = 1;
  area.classCode = 0x11840000u;
  area.points = {{100, 100}, {140, 100}, {140, 130}};  // its box from its points
  const mb::FeatureId g = t.AddShape(area);
  // A zero entry among the shapes: no feature.
  t.shapeTable.push_back(mb::Tile::RawEntry(0));

  // Labels: a name over two lines spans both; names the draw cannot judge
  // by a box, point labels and badges go to group 0.
  const mb::FeatureId two = t.AddLabel(Name({a, c}));
  const mb::FeatureId one = t.AddLabel(Name({f}));
  const mb::FeatureId upsideDown = t.AddLabel(Name({d}));
  mb::Label point;
  point.kind = 128;
  point.point = {5, 5};
  point.names = {"City Hall"};
  const mb::FeatureId poi = t.AddLabel(point);
  mb::Label badge = Name({a});
  badge.kind = 131;
  badge.badge = 1;
  const mb::FeatureId shield = t.AddLabel(badge);
  const mb::FeatureId none = t.AddLabel(Name({}));
  const mb::FeatureId onALabel = t.AddLabel(Name({poi}));  // its "line" is a point label

  std::vector<std::uint16_t> offsets;
  const mb::Bytes bytes = t.Encode(&offsets);
  const tiles::TileRecord rec{bytes.data(), static_cast<UInt32>(bytes.size())};
  const auto index = view::TilePlaceIndex::Make(rec);
  ASSERT_NE(index, nullptr);
  EXPECT_TRUE(index->Describes(rec));
  const mb::Bytes copy = bytes;
  EXPECT_FALSE(index->Describes({copy.data(), static_cast<UInt32>(copy.size())}));

  const view::TilePlaceIndex::Groups& s = index->shapes();
  ASSERT_EQ(s.features, 8);
  // The table's position of each shape: the order they were added.
  const struct {
    mb::FeatureId shape;
    bool zero;
    Box box;  // the group's box
  } shapes[] = {
      {a, false, {10, 10, 50, 60}}, {b, false, {10, 10, 50, 60}},    {c, false, {10, 10, 200, 20}},
      {d, true, {0, 0, 255, 255}},  {e, false, {0, 192, 255, 255}},  {f, false, {192, 200, 255, 255}},
      {g, false, {100, 100, 140, 130}},
  };
  for (int i = 0; i < 7; ++i) {
    SCOPED_TRACE("shape " + std::to_string(i));
    EXPECT_EQ(s.of[i] == 0, shapes[i].zero);
    EXPECT_EQ(GroupBox(s, i), shapes[i].box);
  }
  EXPECT_EQ(s.of[0], s.of[1]);
  EXPECT_EQ(s.of[7], 0);  // the zero entry
  EXPECT_TRUE(s.anyInGroupZero);
  EXPECT_EQ(s.groups, 6);  // group 0 and five spans

  const view::TilePlaceIndex::Groups& l = index->labels();
  ASSERT_EQ(l.features, 7);
  const struct {
    mb::FeatureId label;
    bool zero;
    Box box;
  } labels[] = {
      {two, false, {10, 10, 200, 20}},     {one, false, {192, 200, 255, 255}}, {upsideDown, true, {0, 0, 255, 255}},
      {poi, true, {0, 0, 255, 255}},       {shield, true, {0, 0, 255, 255}},   {none, true, {0, 0, 255, 255}},
      {onALabel, true, {0, 0, 255, 255}},
  };
  for (int j = 0; j < 7; ++j) {
    SCOPED_TRACE("label " + std::to_string(j));
    EXPECT_EQ(l.of[j] == 0, labels[j].zero);
    EXPECT_EQ(GroupBox(l, j), labels[j].box);
  }
  EXPECT_TRUE(l.anyInGroupZero);
  // The one point label, whose dot the shapes pass draws.
  ASSERT_EQ(index->points().count, 1);
  EXPECT_EQ(index->points().at[0], 3);

  // A record too short for a tile header has no index.
  EXPECT_EQ(view::TilePlaceIndex::Make({bytes.data(), 49}), nullptr);
}

// A denser town than the sample (more tiles, streets and names on screen),
// drawn into a 240 x 320 bitmap.
class TurnedIndex : public ::testing::Test {
 protected:
  static mb::TownOptions Town() {
    mb::TownOptions o;
    o.avenues = 40;
    o.streets = 30;
    o.tilesX = 8;
    o.tilesY = 6;
    return o;
  }
  void SetUp() override {
    gfxInit();
    draw::ResetPollClock();
    ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateBitmap(240, 320, 1, 32, nullptr);
    old = SelectObject(dc, bitmap);
  }
  void Load(const mb::MapImage& image) {
    loaded = folder.Add("map.pdb", image);
    ASSERT_EQ(dataLoad(map, loaded, nullptr), 0);
  }
  void TearDown() override {
    draw::for_tests::UseTilePlaceIndex(true);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    dataUnload(map);
    mapDestroy(map);
    gfxDeInit();
  }
  std::vector<BYTE> Pixels() {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = 240;
    info.bmiHeader.biHeight = 320;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<BYTE> bits(240 * 320 * 4);
    EXPECT_EQ(GetDIBits(dc, bitmap, 0, 320, bits.data(), &info, DIB_RGB_COLORS), 320);
    return bits;
  }
  // The view drawn with the index and without; false when they differ.
  ::testing::AssertionResult SameWithAndWithout() {
    draw::for_tests::UseTilePlaceIndex(false);
    if (mapDraw(map, dc, 0, 65535) != 0) return ::testing::AssertionFailure() << "draw failed";
    const std::vector<BYTE> every = Pixels();
    draw::for_tests::UseTilePlaceIndex(true);
    // Twice: the first draw makes the indexes, the second finds them made.
    for (int round = 0; round < 2; ++round) {
      if (mapDraw(map, dc, 0, 65535) != 0) return ::testing::AssertionFailure() << "draw failed";
      const std::vector<BYTE> indexed = Pixels();
      if (indexed != every) {
        std::size_t differ = 0;
        for (std::size_t k = 0; k < every.size(); k += 4) differ += std::memcmp(&every[k], &indexed[k], 4) != 0;
        return ::testing::AssertionFailure() << differ << " pixels differ in round " << round;
      }
    }
    return ::testing::AssertionSuccess();
  }

  mb::MapFolder folder;  // outlives the view, whose cache holds its tiles
  DataSourceDBRef loaded{};
  MapHandle map = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

// The index leaves out only features the draw would have left out, at every
// heading (each quadrant's signs of sine and cosine) and magnification, with
// tiles cut by the view's edges every way.
TEST_F(TurnedIndex, DrawsEveryPixelADrawOfEveryFeatureDraws) {
  Load(mb::BuildTown(Town()));
  const std::uint32_t cx = mb::TownCenterX(Town()), cy = mb::TownCenterY(Town());
  const struct {
    Int8 mag;
    geoPoint centre;
  } views[] = {{13, {cx, cy}}, {14, {cx + 3000, cy - 2000}}, {12, {cx - 9000, cy + 5000}}};
  for (const auto& v : views) {
    mapSetMag(map, v.mag);
    mapSetCenter(map, v.centre);
    for (const Int16 heading : {20, 45, 100, 200, 290}) {
      SCOPED_TRACE("mag " + std::to_string(v.mag) + ", heading " + std::to_string(heading));
      mapSetRotation(map, heading, 90, 0, nullptr);
      ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
      EXPECT_TRUE(SameWithAndWithout());
    }
  }
}

// The index keeps what the rule of what is shown answered; the town's
// streets show from magnification 9, so a view drawn at 9 and then at 8
// without a new query must lose them.
TEST_F(TurnedIndex, KeptAnswersFollowTheMagnification) {
  Load(mb::BuildTown(Town()));
  mapSetCenter(map, geoPoint{mb::TownCenterX(Town()), mb::TownCenterY(Town())});
  mapSetRotation(map, 30, 90, 0, nullptr);
  mapSetMag(map, 9);
  ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
  EXPECT_TRUE(SameWithAndWithout());
  mapSetMag(map, 8);
  EXPECT_TRUE(SameWithAndWithout());
}

// A tile's reaches are kept from draw to draw with the frame and placement
// they were worked out from, and the street names' answers with the names
// reach: a view moved at one heading (the same frames, each tile placed
// elsewhere), zoomed and turned, where names come into reach and go out of
// it, draws what a draw that works every reach out afresh draws.
TEST_F(TurnedIndex, KeptReachesFollowThePlacementAndTheTurn) {
  Load(mb::BuildTown(Town()));
  mapSetMag(map, 13);
  mapSetCenter(map, geoPoint{mb::TownCenterX(Town()), mb::TownCenterY(Town())});
  mapSetRotation(map, 30, 90, 0, nullptr);
  // Each step from the view before: moved by (dx, dy) pixels, at a
  // magnification and heading.
  const struct {
    Int32 dx, dy;
    Int8 mag;
    Int16 heading;
  } steps[] = {{0, 0, 13, 30}, {37, 0, 13, 30}, {0, -53, 13, 30}, {0, 0, 14, 30},  {70, 0, 14, 30},
               {0, 90, 14, 30}, {0, 0, 14, 75},  {0, 0, 13, 75},   {0, 0, 14, 160}, {0, 0, 12, 160}};
  for (const auto& v : steps) {
    SCOPED_TRACE("moved " + std::to_string(v.dx) + " " + std::to_string(v.dy) + ", mag " + std::to_string(v.mag) +
                 ", heading " + std::to_string(v.heading));
    geoPoint centre{};
    mapDeprojPt(map, &centre, devPoint{120 + v.dx, 160 + v.dy});
    mapSetCenter(map, centre);
    mapSetMag(map, v.mag);
    mapSetRotation(map, v.heading, 90, 0, nullptr);
    // The tiles taken again keep their indexes and the reaches kept in them.
    ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
    EXPECT_TRUE(SameWithAndWithout());
  }
}

// The answers kept beside the reaches last as long as those do: the street
// names' while the names reach is the same, the shapes' while the plain and
// the decorated reach are; another frame or placement clears them. The
// visits a pass kept go with its answers, and a pass that filled the room
// but did not hand the visits over (one stopped part way) keeps none.
TEST(KeptReaches, AnswersLastAsLongAsTheirReaches) {
  using K = draw::KeptReaches;
  K kept;
  EXPECT_EQ(kept.NameAnswers(5), nullptr);  // no reaches yet
  EXPECT_EQ(kept.ShapeAnswers(7), nullptr);
  const RECT rect{0, 0, 240, 320};
  const draw::TurnedFrame frame = draw::TurnedFrameFor(0.5, std::sqrt(0.75), devPoint{120, 160}, rect, 12);
  const draw::TurnedFrame wider = draw::TurnedFrameFor(0.5, std::sqrt(0.75), devPoint{120, 160}, rect, 13);
  view::TileTransform t;
  t.rotated = 1;
  t.sine = 0.5;
  t.cosine = std::sqrt(0.75);
  t.center = devPoint{120, 160};
  t.originX = -40;
  t.originY = 25;
  t.xstep = t.ystep = 0x6000;
  view::TileTransform moved = t;
  moved.originX += 1;
  kept.For(K::kNames, frame, t);
  kept.For(K::kPlain, frame, t);
  kept.For(K::kDecorated, frame, t);
  struct Step {
    K::Kind kind;
    const draw::TurnedFrame* frame;
    const view::TileTransform* placement;
    bool namesKept, shapesKept;  // the answers before it are still there after it
  } steps[] = {
      {K::kNames, &frame, &t, true, true},        {K::kPlain, &wider, &moved, true, false},
      {K::kNames, &wider, &t, false, true},       {K::kNames, &wider, &t, true, true},
      {K::kDecorated, &wider, &t, true, false},   {K::kPlain, &wider, &moved, true, true},
      {K::kNames, &wider, &moved, false, true},   {K::kDecorated, &wider, &moved, true, false},
  };
  for (const Step& s : steps) {
    UInt8* names = kept.NameAnswers(5);
    UInt8* shapes = kept.ShapeAnswers(7);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(shapes, nullptr);
    names[3] = 2;
    shapes[6] = 1;
    UInt16 visited = 9;
    EXPECT_EQ(kept.ShapeVisitRoom(7)[0] = 6, 6);
    EXPECT_EQ(kept.ShapeVisits(7, &visited), nullptr);  // not handed over yet
    EXPECT_EQ(visited, 0);
    kept.KeepShapeVisits(1);
    kept.NameVisitRoom(5)[0] = 3;
    kept.KeepNameVisits(1);
    const draw::TurnedReach& r = kept.For(s.kind, *s.frame, *s.placement);
    // The reach handed out is the one worked out afresh.
    const draw::TurnedReach fresh = draw::TurnedReachFor(*s.frame, *s.placement);
    EXPECT_EQ(Box({r.window.xlow, r.window.ylow, r.window.xhigh, r.window.yhigh}),
              Box({fresh.window.xlow, fresh.window.ylow, fresh.window.xhigh, fresh.window.yhigh}));
    EXPECT_EQ(std::memcmp(r.uLimits, fresh.uLimits, sizeof fresh.uLimits), 0);
    EXPECT_EQ(std::memcmp(r.vLimits, fresh.vLimits, sizeof fresh.vLimits), 0);
    EXPECT_EQ(kept.NameAnswers(5)[3], s.namesKept ? 2 : 0);
    EXPECT_EQ(kept.ShapeAnswers(7)[6], s.shapesKept ? 1 : 0);
    const UInt16* nameVisits = kept.NameVisits(5, &visited);
    ASSERT_EQ(nameVisits != nullptr, s.namesKept);
    if (nameVisits) {
      EXPECT_TRUE(visited == 1 && nameVisits[0] == 3);
    }
    const UInt16* shapeVisits = kept.ShapeVisits(7, &visited);
    ASSERT_EQ(shapeVisits != nullptr, s.shapesKept);
    if (shapeVisits) {
      EXPECT_TRUE(visited == 1 && shapeVisits[0] == 6);
    }
    // Room asked again drops the kept visits until the pass hands them over.
    kept.ShapeVisitRoom(7);
    EXPECT_EQ(kept.ShapeVisits(7, &visited), nullptr);
  }
}

// Two views of one map, turned differently, each with its own cache: drawn
// in turn, each draws what it draws without an index.
TEST_F(TurnedIndex, TwoViewsKeepTheirOwn) {
  Load(mb::BuildTown(Town()));
  MapHandle other = nullptr;
  ASSERT_EQ(mapCreate(&other, devRect{0, 0, 240, 320}), 0);
  ASSERT_EQ(dataLoad(other, loaded, nullptr), 0);
  const geoPoint centre{mb::TownCenterX(Town()), mb::TownCenterY(Town())};
  mapSetMag(map, 13);
  mapSetMag(other, 14);
  mapSetCenter(map, centre);
  mapSetCenter(other, geoPoint{centre.x + 4000, centre.y + 3000});
  mapSetRotation(map, 30, 90, 0, nullptr);
  mapSetRotation(other, 250, 90, 0, nullptr);
  ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
  ASSERT_EQ(dataQuery(other, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
  for (int round = 0; round < 2; ++round) {
    EXPECT_TRUE(SameWithAndWithout());
    std::swap(map, other);
    EXPECT_TRUE(SameWithAndWithout());
    std::swap(map, other);
  }
  dataUnload(other);
  mapDestroy(other);
}

// Lines with ticks reach 16 pixels beyond their points, plain lines 3: short
// ones of both over tiles cut by the turned view's edges, some of which lie
// just beyond an edge and yet reach into the view.
TEST_F(TurnedIndex, LinesThatReachInFromBeyondTheEdgesAreDrawn) {
  mapSetMag(map, 13);
  mapSetCenter(map, geoPoint{mb::TownCenterX(), mb::TownCenterY()});
  geoPoint lo{}, hi{};
  mapDeprojPt(map, &lo, devPoint{-150, -110});
  mapDeprojPt(map, &hi, devPoint{390, 430});
  const UInt8 ink = PaletteIndexFromRGB(0, 0, 128);
  std::vector<mb::Tile> tiles;
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      auto at = [](std::uint32_t a, std::uint32_t b, int k) {
        return static_cast<std::uint32_t>(std::min(a, b) + (std::uint64_t{std::max(a, b)} - std::min(a, b)) * k / 3);
      };
      mb::Tile t =
          mb::Tile::Spanning({at(lo.x, hi.x, i), at(lo.y, hi.y, j), at(lo.x, hi.x, i + 1), at(lo.y, hi.y, j + 1)});
      // One short line a cell of the index (64 units), each somewhere else
      // in its cell, so that a line near an edge shares its group with none.
      for (int cy = 0; cy < 4; ++cy) {
        for (int cx = 0; cx < 4; ++cx) {
          const int k = 3 * (3 * j + i) + 4 * cy + cx;
          const auto px = static_cast<std::uint8_t>(64 * cx + (37 * k) % 52);
          const auto py = static_cast<std::uint8_t>(64 * cy + (23 * k) % 56);
          mb::Shape s = Line({}, {{px, py}, {static_cast<std::uint8_t>(px + 9), static_cast<std::uint8_t>(py + 4)}});
          s.box.reset();
          s.colour1 = s.colour2 = ink;
          s.classCode = k % 3 ? 0x11080000u : 0x11070C10u;  // mostly ticks, some plain streets
          t.AddShape(s);
        }
      }
      tiles.push_back(std::move(t));
    }
  }
  mb::MapBuilder b;
  b.Name("Lines").Center(mb::TownCenterX(), mb::TownCenterY()).Mag(13);
  b.AddTiles(13, std::move(tiles));
  Load(b.Build());
  for (const Int16 heading : {15, 30, 60, 135, 250, 320}) {
    SCOPED_TRACE("heading " + std::to_string(heading));
    mapSetRotation(map, heading, 90, 0, nullptr);
    ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
    EXPECT_TRUE(SameWithAndWithout());
  }
}

// An index is made at the first turned draw of a cached tile and kept while
// the cache holds the tile: a query that takes the same tile again (its
// record locked throughout) keeps it, a tile newly taken has none until it
// is drawn, and a source dropped from the view takes its tiles' indexes with
// it.
TEST_F(TurnedIndex, LivesWithItsCacheEntry) {
  Load(mb::BuildTown(Town()));
  mapSetMag(map, 13);
  const geoPoint centre{mb::TownCenterX(Town()), mb::TownCenterY(Town())};
  mapSetCenter(map, centre);
  mapSetRotation(map, 30, 90, 0, nullptr);
  ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
  const UInt16 n = view::TileCacheCount(map);
  ASSERT_GT(n, 1);
  for (UInt16 i = 0; i < n; ++i) EXPECT_EQ(view::TileCacheEntryAt(map, i)->index, nullptr);
  ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
  struct Made {
    const UInt8* record;
    const view::TilePlaceIndex* index;
  };
  std::vector<Made> made;
  for (UInt16 i = 0; i < n; ++i) {
    const view::TileCacheEntry* e = view::TileCacheEntryAt(map, i);
    ASSERT_NE(e->index, nullptr);
    EXPECT_TRUE(e->index->Describes({e->record, e->size}));
    made.push_back({e->record, e->index.get()});
  }
  auto madeFor = [&](const UInt8* record) -> const view::TilePlaceIndex* {
    for (const Made& m : made)
      if (m.record == record) return m.index;
    return nullptr;
  };
  // Kept for the next draw, and through a query of the same view.
  ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
  ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
  ASSERT_EQ(view::TileCacheCount(map), n);
  for (UInt16 i = 0; i < n; ++i) {
    const view::TileCacheEntry* e = view::TileCacheEntryAt(map, i);
    EXPECT_EQ(e->index.get(), madeFor(e->record));
  }
  // Moved by about a tile: the tiles still in view keep theirs, the new
  // ones have none yet.
  geoPoint moved{};
  mapDeprojPt(map, &moved, devPoint{120 + 90, 160});
  mapSetCenter(map, moved);
  ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
  int kept = 0, fresh = 0;
  for (UInt16 i = 0; i < view::TileCacheCount(map); ++i) {
    const view::TileCacheEntry* e = view::TileCacheEntryAt(map, i);
    const view::TilePlaceIndex* before = madeFor(e->record);
    EXPECT_EQ(e->index.get(), before);
    (before ? kept : fresh) += 1;
  }
  EXPECT_GT(kept, 0);
  EXPECT_GT(fresh, 0);
  EXPECT_TRUE(SameWithAndWithout());
  const DataSourceDBRef source = view::TileCacheEntryAt(map, 0)->tile.source;
  view::TileCacheDropSource(map, source);
  EXPECT_EQ(map->tileCache->count, 0);
}

}  // namespace
