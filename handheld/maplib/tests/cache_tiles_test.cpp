// The view tile cache over builder-made map databases: level order, the
// 64-tile limit, tiles that cannot be locked, dropping a source, the
// refresh a query runs and the bounds of a rotated view.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cache/tile_cache.h"
#include "map/data.h"
#include "mapdb/mapdb.h"
#include "testing/mapbuilder.h"
#include "tiles/cover.h"
#include "view/view.h"

namespace mb = mapbuilder;
using namespace maplib::view;

namespace {

class TileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mapCreate(&map_, devRect{0, 0, 240, 320}), 0);
    ASSERT_EQ(mapSetCenter(map_, geoPoint{0x80000000u, 0x80000000u}), 0);
    ASSERT_EQ(mapSetMag(map_, 10), 0);
    MapGetViewBounds(map_, &bounds_);
  }
  void TearDown() override { mapDestroy(map_); }

  // A part of the view bounds: columns and rows of a grid, in cells of 1/n.
  mb::Box Cell(int n, int col, int row, int cols = 1, int rows = 1) const {
    const std::uint64_t w = bounds_.xmax - bounds_.xmin, h = bounds_.ymax - bounds_.ymin;
    // Grown a little on the outer edges so that the view is covered whole.
    const auto x = [&](int c) { return c <= 0 ? bounds_.xmin - 100 : c >= n ? bounds_.xmax + 100 : static_cast<std::uint32_t>(bounds_.xmin + w * c / n); };
    const auto y = [&](int r) { return r <= 0 ? bounds_.ymin - 100 : r >= n ? bounds_.ymax + 100 : static_cast<std::uint32_t>(bounds_.ymin + h * r / n); };
    return mb::Box{x(col), y(row), x(col + cols), y(row + rows)};
  }
  // A map whose directory holds these runs of tiles (one entry per run).
  DataSourceDBRef Load(const char* name, const std::vector<std::pair<Int8, std::vector<mb::Box>>>& runs) {
    mb::MapBuilder b;
    b.Name(name);
    for (const auto& [level, boxes] : runs) {
      std::vector<mb::Tile> tiles;
      for (const auto& box : boxes) tiles.push_back(mb::Tile::Spanning(box));
      b.AddTiles(level, tiles);
    }
    const DataSourceDBRef ref = folder_.Add((std::string(name) + ".pdb").c_str(), b.Build());
    EXPECT_EQ(dataLoad(map_, ref, nullptr), 0);
    return ref;
  }
  std::vector<Int8> Levels() const {
    std::vector<Int8> v;
    for (UInt16 i = 0; i < TileCacheCount(map_); ++i) v.push_back(TileCacheEntryAt(map_, i)->tile.level);
    return v;
  }

  mb::MapFolder folder_;
  MapHandle map_ = nullptr;
  geoRect bounds_{};
};

TEST_F(TileCacheTest, OwnLevelFirstThenCloserLevelsThenCoarser) {
  // Level 10 covers the whole view: nothing of level 11 or 9 is taken.
  Load("own", {{11, {Cell(1, 0, 0)}}, {10, {Cell(2, 0, 0, 1, 2), Cell(2, 1, 0, 1, 2)}}, {9, {Cell(1, 0, 0)}}});
  ASSERT_EQ(TileCacheFill(map_), 0);
  EXPECT_EQ(Levels(), (std::vector<Int8>{10, 10}));
  EXPECT_EQ(map_->coverRoot, nullptr);  // fully covered
  EXPECT_EQ(map_->itemCounter, 2);
  EXPECT_EQ(map_->cacheMag, 10);
  for (UInt16 i = 0; i < TileCacheCount(map_); ++i) {
    const auto* e = TileCacheEntryAt(map_, i);
    ASSERT_NE(e->record, nullptr);
    EXPECT_EQ(e->record[0], 'V');  // the locked tile record
  }
}

TEST_F(TileCacheTest, AGapIsFilledFromTheCloserLevelFirst) {
  // The right half is missing at level 10; levels 12 and 9 both cover it.
  Load("gap", {{10, {Cell(2, 0, 0, 1, 2)}}, {9, {Cell(2, 1, 0, 1, 2)}}, {12, {Cell(2, 1, 0, 1, 2)}}});
  TileCacheFill(map_);
  EXPECT_EQ(Levels(), (std::vector<Int8>{10, 12}));
  EXPECT_EQ(map_->coverRoot, nullptr);
  // Without the level 12 tile the gap comes from level 9, after 11, 12, 13.
  TearDown();
  SetUp();
  Load("gap2", {{10, {Cell(2, 0, 0, 1, 2)}}, {8, {Cell(2, 1, 0, 1, 2)}}, {9, {Cell(2, 1, 0, 1, 2)}}});
  TileCacheFill(map_);
  EXPECT_EQ(Levels(), (std::vector<Int8>{10, 9}));
}

TEST_F(TileCacheTest, AtMost64TilesAndTheRestStaysUncovered) {
  std::vector<mb::Box> grid;
  for (int r = 0; r < 9; ++r)
    for (int c = 0; c < 9; ++c) grid.push_back(Cell(9, c, r));
  Load("grid", {{10, grid}});
  TileCacheFill(map_);
  EXPECT_EQ(TileCacheCount(map_), 64);
  EXPECT_EQ(map_->itemCounter, 64);
  ASSERT_NE(map_->coverRoot, nullptr);
  // The 17 tiles not taken are still uncovered area, the 65th included.
  EXPECT_TRUE(CoverTreeIntersects(&map_->coverRoot, geoRect{grid[64].xmin + 10, grid[64].ymin + 10,
                                                              grid[64].xmax - 10, grid[64].ymax - 10}));
  EXPECT_FALSE(CoverTreeIntersects(&map_->coverRoot, geoRect{grid[63].xmin + 10, grid[63].ymin + 10,
                                                               grid[63].xmax - 10, grid[63].ymax - 10}));
  // Adding beyond 64 is refused and changes nothing.
  UInt8 full = 0;
  EXPECT_EQ(TileCacheAdd(map_, TileRef{}, nullptr, 0, nullptr, &full), mapErrBadData);
  EXPECT_EQ(full, 1);
  EXPECT_EQ(map_->itemCounter, 64);
}

TEST_F(TileCacheTest, ATileThatCannotBeLockedIsNotTaken) {
  mb::MapBuilder b;
  b.Name("broken");
  b.AddTile(10, mb::Tile::Spanning(Cell(2, 0, 0, 1, 2)));
  // A directory entry naming a record that does not exist, over the right half.
  const mb::Box right = Cell(2, 1, 0, 1, 2);
  b.AddDirectoryEntry(mb::DirEntry{right, 10, 40, 40});
  const DataSourceDBRef ref = folder_.Add("broken.pdb", b.Build());
  ASSERT_EQ(dataLoad(map_, ref, nullptr), 0);
  TileCacheFill(map_);
  EXPECT_EQ(Levels(), (std::vector<Int8>{10}));
  ASSERT_NE(map_->coverRoot, nullptr);
  EXPECT_TRUE(CoverTreeIntersects(&map_->coverRoot, geoRect{right.xmin + 10, right.ymin + 10, right.xmax - 10,
                                                              right.ymax - 10}));
  // Only 'CVec' tiles lock at all.
  TileRef other;
  other.type = kMapLayerFVec;
  DataSourceDBOpenRef* holder = nullptr;
  const UInt8* record = reinterpret_cast<const UInt8*>(1);
  EXPECT_EQ(TileLock(other, &holder, &record, nullptr), mapErrBadData);
  EXPECT_EQ(record, nullptr);
  EXPECT_EQ(TileUnlock(other, &holder), mapErrBadData);
}

TEST_F(TileCacheTest, DroppingASourceKeepsTheOthersInOrderButCountsZero) {
  const DataSourceDBRef a = Load("a", {{10, {Cell(2, 0, 0)}}, {10, {Cell(2, 1, 1)}}});
  const DataSourceDBRef b = Load("b", {{10, {Cell(2, 1, 0)}}, {10, {Cell(2, 0, 1)}}});
  TileCacheFill(map_);
  ASSERT_EQ(TileCacheCount(map_), 4);
  EXPECT_TRUE(TileCacheHasSource(map_, a));
  EXPECT_TRUE(mapSourceIsQueried(map_, b));
  std::vector<UInt16> bRecords;
  for (UInt16 i = 0; i < 4; ++i)
    if (TileCacheEntryAt(map_, i)->tile.source.localID == b.localID) bRecords.push_back(TileCacheEntryAt(map_, i)->tile.record);
  TileCacheDropSource(map_, a);
  EXPECT_EQ(TileCacheCount(map_), 0);  // not valid until the next query
  EXPECT_FALSE(TileCacheHasSource(map_, b));
  const TileCache* cache = map_->tileCache;
  ASSERT_EQ(cache->count, 2);
  for (UInt16 i = 0; i < 2; ++i) {
    EXPECT_EQ(cache->entries[i].tile.source.localID, b.localID);
    EXPECT_EQ(cache->entries[i].tile.record, bRecords[i]);
    EXPECT_NE(cache->entries[i].record, nullptr);
  }
  EXPECT_EQ(cache->entries[2].record, nullptr);
  TileCacheFlush(map_);
  EXPECT_EQ(map_->tileCache->count, 0);
}

TEST_F(TileCacheTest, RefreshStartsTheAddedDataAgain) {
  Load("refresh", {{10, {Cell(1, 0, 0)}}});
  map_->dirty = 1;
  map_->itemCounter = 7;
  MapRefreshTiles(map_);
  EXPECT_EQ(map_->itemCounter, 1);
  EXPECT_EQ(map_->dirty, 0);
  EXPECT_EQ(TileCacheCount(map_), 1);
  // The device centre and the projection are as before.
  devPoint p{};
  ASSERT_EQ(mapProjPt(map_, &p, geoPoint{0x80000000u, 0x80000000u}), 0);
  EXPECT_EQ(p.x, 120);
  EXPECT_EQ(p.y, 160);
}

TEST_F(TileCacheTest, RotatedBoundsHoldTheWholeDisplayAtEveryHeading) {
  const eyePoint eye{0, 0, 0};
  for (int heading = 0; heading < 360; heading += 5) {
    ASSERT_EQ(mapSetRotation(map_, static_cast<Int16>(heading), 90, 0, &eye), 0);
    geoRect b{};
    MapGetViewBounds(map_, &b);
    // Every pixel of the display's edge, turned back onto the map, lies inside.
    for (int i = 0; i <= 240; i += 8) {
      for (const devPoint d : {devPoint{i, 0}, devPoint{i, 320}}) {
        geoPoint g{};
        mapDeprojPt(map_, &g, d);
        EXPECT_TRUE(g.x >= b.xmin && g.x <= b.xmax && g.y >= b.ymin && g.y <= b.ymax) << heading << " " << i;
      }
    }
    for (int i = 0; i <= 320; i += 8) {
      for (const devPoint d : {devPoint{0, i}, devPoint{240, i}}) {
        geoPoint g{};
        mapDeprojPt(map_, &g, d);
        EXPECT_TRUE(g.x >= b.xmin && g.x <= b.xmax && g.y >= b.ymin && g.y <= b.ymax) << heading << " " << i;
      }
    }
  }
}

TEST_F(TileCacheTest, WithoutACacheEverythingIsEmpty) {
  TileCacheDestroy(map_);
  EXPECT_EQ(TileCacheFill(map_), mapErrBadData);
  EXPECT_EQ(TileCacheCount(map_), 0);
  UInt8 full = 0;
  EXPECT_EQ(TileCacheAdd(map_, TileRef{}, nullptr, 0, nullptr, &full), mapErrBadData);
  EXPECT_EQ(TileCacheFill(nullptr), mapErrBadData);
}

}  // namespace
