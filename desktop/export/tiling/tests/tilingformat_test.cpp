/*
 * Checks CTilingFormat at chosen points: first column counts, rectangles and bounds against the
 * tables of tiling_fixture.inc, then the world's edges, kinds and levels out of range, the 180
 * degree meridian, polygons, and the CList forms beside the vector ones. An object remembers its
 * kind between calls, so a call's answer depends on the last SetKind or kind argument; a new
 * object has kind 5. Result vectors used for several rectangles are cleared in between, so that
 * each expectation sees one call's tiles only.
 */
#include "export/tilingformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A run of consecutive rows with the same column count. Kind 5 at level 3, with 1, 4, 8, 8, 8, 8,
// 4, 1 columns, takes five runs of 1, 1, 4, 1 and 1 rows. Runs of one kind and level must stand
// together and in row order, since the test adds their rows up.
struct ColumnRun {
  int kind, level;
  std::uint32_t rows, columns;
};
struct TileRectCase {
  int kind, level;
  std::uint32_t row, column, x1, y1, x2, y2;
};
// With columns 0 the coordinate is a y and the result a row; otherwise the coordinate is an x in a
// row of that many columns and the result a column.
struct BoundCase {
  int kind, level;
  std::uint32_t coordinate, columns;
  std::int64_t result;
};
#include "tiling_fixture.inc"

constexpr std::uint32_t kWest = CTilingFormat::kWest, kEast = CTilingFormat::kEast;
constexpr std::uint32_t kNorth = CTilingFormat::kNorth, kSouth = CTilingFormat::kSouth;

// Keeps order and repeats, so a far tile listed after the overlapped ones stays visible.
std::vector<std::uint32_t> Columns(const std::vector<_tile_region_info>& tiles) {
  std::vector<std::uint32_t> out;
  for (const auto& t : tiles) out.push_back(t.column);
  return out;
}

}  // namespace

TEST(TilingFixture, ColumnCountsOfEveryRowMatchAnIndependentCalculation) {
  CTilingFormat t;
  // A level of -1 marks that no run has been read yet, so the row total is not checked before the
  // first group.
  int lastKind = 0, lastLevel = -1;
  std::uint32_t row = 0;
  for (const ColumnRun& run : kColumnRuns) {
    if (run.kind != lastKind || run.level != lastLevel) {
      // The rows of the group just finished must add up to the level's row count. This has to come
      // before SetKind below, as RowCount is to answer for the old kind.
      if (lastLevel >= 0) {
        EXPECT_EQ(row, t.RowCount(lastLevel)) << "kind " << lastKind << " level " << lastLevel;
      }
      row = 0;
      lastKind = run.kind;
      lastLevel = run.level;
      t.SetKind(run.kind);
    }
    for (std::uint32_t i = 0; i < run.rows; ++i, ++row) {
      ASSERT_EQ(t.ColumnCount(row, run.level), run.columns)
          << "kind " << run.kind << " level " << run.level << " row " << row;
      // The divisor is how many times fewer columns the row has than the level has rows: at level
      // 3, a row of 4 columns gives 8 / 4 = 2. Runs in the table therefore need a column count
      // above 0.
      EXPECT_EQ(t.ColumnDivisor(row, run.level), t.RowCount(run.level) / run.columns);
    }
  }
}

TEST(TilingFixture, TileRectanglesAndBoundsMatchAnIndependentCalculation) {
  CTilingFormat t;
  for (const TileRectCase& c : kTileRects) {
    geoRect r{};
    // The kind goes in as an argument here, so no SetKind is needed before it.
    ASSERT_EQ(t.GetTileRect(&r, c.row, c.column, c.level, c.kind), 1);
    EXPECT_EQ(r.xmin, c.x1) << c.kind << "/" << c.level << " " << c.row << "," << c.column;
    EXPECT_EQ(r.ymin, c.y1) << c.kind << "/" << c.level << " " << c.row << "," << c.column;
    EXPECT_EQ(r.xmax, c.x2) << c.kind << "/" << c.level << " " << c.row << "," << c.column;
    EXPECT_EQ(r.ymax, c.y2) << c.kind << "/" << c.level << " " << c.row << "," << c.column;
  }
  for (const BoundCase& c : kBounds) {
    t.SetKind(c.kind);
    const std::int64_t got =
        c.columns ? t.ColumnOfX(c.level, c.coordinate, c.columns) : t.RowOfY(c.level, c.coordinate);
    EXPECT_EQ(got, c.result) << c.kind << "/" << c.level << " " << std::hex << c.coordinate << std::dec << " "
                             << c.columns;
  }
}

// The first half runs on kind 5, the second on kind 4, whose expected edges are the row or column
// number shifted left by 32 - level and then clamped to the world.
TEST(Tiling, WorldEdgesRoundAndClamp) {
  CTilingFormat t;
  EXPECT_EQ(t.ColumnLeftX(3, 0, 8), 0x26000001u) << "the half unit rounds up";
  EXPECT_EQ(t.ColumnLeftX(3, 8, 8), kEast) << "the last right edge clamps";
  EXPECT_EQ(t.RowTopY(3, 0), kNorth);
  EXPECT_EQ(t.RowTopY(3, 8), kSouth);
  EXPECT_EQ(t.RowOfY(3, kSouth), 7) << "the southern bound is in the last row";
  // The last bound belongs to the last tile, though tiles otherwise end where the next one begins.
  EXPECT_EQ(t.ColumnOfX(3, kEast, 8), 7);
  EXPECT_EQ(t.RowCount(0), 1u);
  EXPECT_EQ(t.ColumnCount(0, 0), 1u) << "kind 5 level 0: one tile";
  // Kind 4's shifts take the same clamps as every other kind, and its
  // columns no "C becomes C - 1".
  t.SetKind(4);
  EXPECT_EQ(t.RowTopY(1, 0), kNorth);
  // Row 1 at level 1 starts at 1 << 31, which is inside the world and so needs no clamp.
  EXPECT_EQ(t.RowTopY(1, 1), 0x80000000u);
  EXPECT_EQ(t.RowTopY(1, 2), kSouth);
  EXPECT_EQ(t.RowTopY(3, 1), kNorth) << "0x20000000 lies north of +90";
  // The unclamped edge would be 2^32, which does not fit the 32-bit coordinate.
  EXPECT_EQ(t.ColumnLeftX(0, 1, 1), kEast);
  EXPECT_EQ(t.ColumnLeftX(3, 0, 8), kWest);
  EXPECT_EQ(t.ColumnLeftX(3, 7, 8), kEast) << "0xE0000000 lies east of +180";
  // 0xFFFFFFFF >> 29 is 7 although the row is said to have 4 columns; below, 0x40000000 >> 29 is 2
  // with 2 columns. The column count does not limit the result for kind 4.
  EXPECT_EQ(t.ColumnOfX(3, 0xFFFFFFFF, 4), 7) << "the shifted column, not C - 1";
  EXPECT_EQ(t.ColumnOfX(3, 0x40000000, 2), 2);
  geoRect r{};
  ASSERT_EQ(t.GetTileRect(&r, 0, 0, 3), 1);
  EXPECT_EQ(r.xmin, r.xmax) << "a tile wholly west of -180 is empty";
  EXPECT_EQ(r.ymin, r.ymax);
  // Column 3 starts at 3 << 29 = 0x60000000 and row 3 ends at 4 << 29 = 0x80000000, both inside
  // the world and so unchanged.
  ASSERT_EQ(t.GetTileRect(&r, 3, 3, 3), 1);
  EXPECT_EQ(r.xmin, 0x60000000u);
  EXPECT_EQ(r.ymax, 0x80000000u);
}

// An object used without SetKind must give the same rectangles as one set to kind 5.
TEST(Tiling, TheConstructorFillsKind5sBounds) {
  CTilingFormat fresh;
  CTilingFormat set;
  set.SetKind(5);
  geoRect a{}, b{};
  ASSERT_EQ(fresh.GetTileRect(&a, 1, 2, 3), 1);
  ASSERT_EQ(set.GetTileRect(&b, 1, 2, 3), 1);
  EXPECT_EQ(a.xmin, b.xmin);
  EXPECT_EQ(a.ymin, b.ymin);
  EXPECT_EQ(a.xmax, b.xmax);
  EXPECT_EQ(a.ymax, b.ymax);
  // Level 4 has 16 rows, and the southern bound falls in the last one.
  EXPECT_EQ(fresh.RowOfY(4, kSouth), 15);
}

TEST(Tiling, KindsAndLevelsOutsideTheirRangesAnswerZero) {
  CTilingFormat t;
  const geoRect world{kWest, kNorth, kEast, kSouth};
  // The whole world and a closed triangle over it would meet tiles at a valid level, so an empty
  // answer can come only from the kind or the level.
  const geoPoint tri[] = {{kWest, kNorth}, {kEast, kNorth}, {kEast, kSouth}, {kWest, kNorth}};
  struct Case {
    int kind, level;
  } cases[] = {{6, 3}, {-1, 3}, {5, 32}, {5, -1}, {1, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " level " << c.level);
    // An unknown kind is kept, not replaced by a default: the calls answer zero until a valid kind
    // is set.
    t.SetKind(c.kind);
    std::vector<_tile_region_info> tiles;
    std::vector<_subtile_region_info> subs;
    geoRect r{};
    EXPECT_EQ(t.GetTileRect(&r, 0, 0, c.level), 0);
    EXPECT_FALSE(t.TileExists(&r, 0, 0, c.level));
    EXPECT_EQ(t.TilesOfRectStd(c.level, world, tiles), 0);
    EXPECT_EQ(t.TilesOfPolygonStd(c.level, tri, 4, tiles), 0);
    EXPECT_EQ(t.NeighbourTilesStd(c.level, world, tiles), 0);
    EXPECT_EQ(t.SubTilesOfRectStd(c.level, world, subs), 0);
    EXPECT_EQ(t.NeighbourSubTilesStd(c.level, world, subs), 0);
    EXPECT_TRUE(tiles.empty() && subs.empty());
    EXPECT_EQ(t.RowCount(c.level), 0u);
    EXPECT_EQ(t.ColumnCount(0, c.level), 0u);
    EXPECT_EQ(t.ColumnDivisor(0, c.level), 0u);
    EXPECT_EQ(t.RowEdgeFlags(0, c.level), 0u);
    EXPECT_EQ(t.TileNumber(1, 1, c.level), 0u);
    EXPECT_EQ(t.TileWidth(c.level), 0u);
    EXPECT_EQ(t.TileHeight(c.level), 0u);
    EXPECT_EQ(t.QuarterTileWidth(c.level), 0u);
    // Row 0 and column 0 are also ordinary answers, so a caller cannot tell a bad kind or level
    // from this result and has to check beforehand.
    EXPECT_EQ(t.RowOfY(c.level, kSouth), 0);
    EXPECT_EQ(t.ColumnOfX(c.level, kEast, 4), 0);
    EXPECT_EQ(t.RowTopY(c.level, 1), 0u);
    EXPECT_EQ(t.ColumnLeftX(c.level, 1, 4), 0u);
  }
  // A kind argument selects the kind and it sticks; 0 keeps it.
  t.SetKind(6);
  EXPECT_EQ(t.ColumnCount(0, 3), 0u);
  geoRect r{};
  EXPECT_EQ(t.GetTileRect(&r, 0, 7, 3, 1), 1);
  EXPECT_EQ(t.kind(), 1);
  EXPECT_EQ(t.ColumnCount(0, 3), 8u);
  // As an argument of GetTileRect, 0 means the current kind, here 1. Passed to SetKind below, 0
  // selects kind 5 instead.
  EXPECT_EQ(t.GetTileRect(&r, 0, 7, 3, 0), 1);
  t.SetKind(0);
  EXPECT_EQ(t.kind(), 5);
}

TEST(Tiling, ShiftsAndProductsStayInRange) {
  CTilingFormat t;
  t.SetKind(4);
  EXPECT_EQ(t.RowOfY(0, 0xFFFFFFFF), 0) << "no shift by 32 at level 0";
  EXPECT_EQ(t.ColumnOfX(0, 0xFFFFFFFF, 1), 0);
  // At level 31 the shift is by one: 0xFFFFFFFF >> 1 is 0x7FFFFFFF, the last row.
  EXPECT_EQ(t.RowOfY(31, 0xFFFFFFFF), 0x7FFFFFFF);
  t.SetKind(2);
  // Level 8: d = 32, so row 0 would be 256 >> 32.
  EXPECT_EQ(t.ColumnCount(0, 8), 4u);
  // Going from row 32 towards the pole the count halves: row 31 has 256 >> 1 = 128. Near the pole
  // it stops at 4, and the southern rows mirror the northern ones.
  EXPECT_EQ(t.ColumnCount(31, 8), 128u);
  EXPECT_EQ(t.ColumnCount(32, 8), 256u);
  EXPECT_EQ(t.ColumnCount(255, 8), 4u);
  EXPECT_EQ(t.ColumnCount(0, 31), 4u);
  // The number is row * 2^level + column. At level 31 this comes close to 2^62, so the product
  // must be formed in 64 bits.
  EXPECT_EQ(t.TileNumber(0x7FFFFFFF, 5, 31), 0x7FFFFFFFull * 0x80000000ull + 5);
  // Level 8 has 256 rows, so row 300 has 0 columns, and dividing by that count has to be avoided.
  EXPECT_EQ(t.ColumnDivisor(300, 8), 0u) << "a row with no columns";
  EXPECT_EQ(t.ColumnCount(256, 8), 0u);
}

TEST(Tiling, RowEdgeFlagsCompareTheRowsAboveAndBelow) {
  CTilingFormat t;  // kind 5, level 3: 1, 4, 8, 8, 8, 8, 4, 1 columns
  // Bit 1 means fewer columns in the row above, 2 more above, 4 fewer below, 8 more below. Row 1
  // with 4 columns lies between 1 and 8, so it has 1 and 8; row 6 lies between 8 and 1 and has 2
  // and 4. The first and last rows get no bit for the side without a row.
  const std::uint32_t expected[] = {8, 8 | 1, 1, 0, 0, 4, 4 | 2, 2};
  for (std::uint32_t r = 0; r < 8; ++r) EXPECT_EQ(t.RowEdgeFlags(r, 3), expected[r]) << r;
}

TEST(Tiling, TileSizesMeasureTheMiddleRow) {
  CTilingFormat t;
  t.SetKind(1);
  EXPECT_EQ(t.TileHeight(1), 0x2D000000u);  // 90 degrees
  // Taken from the real column edges, since the first one is rounded and a plain division of the
  // world's width could differ by a unit.
  EXPECT_EQ(t.TileWidth(1), t.ColumnLeftX(1, 1, 2) - t.ColumnLeftX(1, 0, 2));
  EXPECT_EQ(t.QuarterTileHeight(1), 0x2D000000u >> 2);
  EXPECT_EQ(t.QuarterTileWidth(1), t.TileWidth(1) >> 2);
}

TEST(Tiling, RectanglesAcrossTheMeridianGiveBothSides) {
  CTilingFormat t;
  t.SetKind(1);
  std::vector<_tile_region_info> across, west, east;
  // The band crosses the boundary of rows 3 and 4 at level 3, so each column found shows up once
  // for each of two rows.
  const std::uint32_t y1 = 0x80000000 - 0x100, y2 = 0x80000000 + 0x100;  // around the equator
  t.TilesOfRectStd(3, geoRect{0xD0000000, y1, 0x30000000, y2}, across);
  t.TilesOfRectStd(3, geoRect{kWest, y1, 0x30000000, y2}, west);
  t.TilesOfRectStd(3, geoRect{0xD0000000, y1, kEast, y2}, east);
  west.insert(west.end(), east.begin(), east.end());
  EXPECT_EQ(Columns(across), Columns(west));
  // Both rows of the western side come before both of the eastern, so the result is row-major
  // within each side but not over the whole rectangle.
  EXPECT_EQ(Columns(across), (std::vector<std::uint32_t>{0, 0, 7, 7}));

  // A western side that is itself empty (x2 west of the world) is not split
  // again, and so not again and again: only the eastern side answers.
  std::vector<_tile_region_info> tiles;
  // The eastern side spans all 8 columns in 2 rows, which makes 16.
  EXPECT_EQ(t.TilesOfRectStd(3, geoRect{0x30000000, y1, 0x20000000, y2}, tiles), 16);
  tiles.clear();
  EXPECT_EQ(t.TilesOfRectStd(3, geoRect{0x20000000, y1, 0x20000000, y2}, tiles), 18)
      << "the eastern side reaches past -180: each row's far tile again";
}

TEST(Tiling, RectanglesPastOneWorldEdgeTakeTheTileAcrossTheMeridian) {
  CTilingFormat t;
  t.SetKind(1);
  const std::uint32_t y1 = 0x80000000 - 0x100, y2 = 0x80000000 + 0x100;
  std::vector<_tile_region_info> tiles;
  t.TilesOfRectStd(3, geoRect{kWest - 5, y1, 0x30000000, y2}, tiles);
  EXPECT_EQ(Columns(tiles), (std::vector<std::uint32_t>{0, 7, 0, 7})) << "per row: overlapped, then the far side";
  tiles.clear();
  // 0xDA000000 / 8388608 - 256 is exactly 180 degrees, already past kEast, so column 0 joins each
  // row.
  t.TilesOfRectStd(3, geoRect{0xD0000000, y1, 0xDA000000, y2}, tiles);
  EXPECT_EQ(Columns(tiles), (std::vector<std::uint32_t>{7, 0, 7, 0}));
  tiles.clear();
  t.TilesOfRectStd(3, geoRect{0xD0000000, y1, kEast, y2}, tiles);
  EXPECT_EQ(Columns(tiles), (std::vector<std::uint32_t>{7, 7})) << "the eastern bound itself is inside";
  tiles.clear();
  t.TilesOfRectStd(3, geoRect{0, y1, 0xFFFFFFFF, y2}, tiles);
  EXPECT_EQ(tiles.size(), 16u) << "beyond both edges: neither";
}

TEST(Tiling, PolygonsTouchTilesByVertexEdgeOrWinding) {
  CTilingFormat t;
  t.SetKind(1);
  geoRect tile{};
  ASSERT_EQ(t.GetTileRect(&tile, 3, 4, 3), 1);
  // Each edge is halved before adding: column 4 of 8 starts at the middle of the range, near
  // 0x80000000, and the sum of its two edges would overflow 32 bits.
  const std::uint32_t cx = tile.xmin / 2 + tile.xmax / 2, cy = tile.ymin / 2 + tile.ymax / 2;
  std::vector<_tile_region_info> tiles;
  // Wholly inside one tile: no edge crosses it, the winding finds it.
  const geoPoint inside[] = {{cx - 10, cy - 10}, {cx + 10, cy - 10}, {cx, cy + 10}, {cx - 10, cy - 10}};
  ASSERT_EQ(t.TilesOfPolygonStd(3, inside, 4, tiles), 1);
  EXPECT_EQ(tiles[0].row, 3u);
  EXPECT_EQ(tiles[0].column, 4u);
  // No points: no tiles.
  EXPECT_EQ(t.TilesOfPolygonStd(3, inside, 0, tiles), 0);
  // A null pointer must be answered with 0 even when the count says there are points.
  EXPECT_EQ(t.TilesOfPolygonStd(3, nullptr, 3, tiles), 0);
  // A band whose level edges run through the tile while its vertices and
  // upright edges lie beside it.
  const geoPoint band[] = {{tile.xmin - 100, cy - 10},
                           {tile.xmax + 100, cy - 10},
                           {tile.xmax + 100, cy + 10},
                           {tile.xmin - 100, cy + 10},
                           {tile.xmin - 100, cy - 10}};
  EXPECT_TRUE(PolygonTouchesRect(band, 5, tile));
  // Around the tile: neither vertices nor edges touch, the winding does.
  const geoPoint around[] = {{tile.xmin - 100, tile.ymin - 100},
                             {tile.xmax + 100, tile.ymin - 100},
                             {tile.xmax + 100, tile.ymax + 100},
                             {tile.xmin - 100, tile.ymax + 100},
                             {tile.xmin - 100, tile.ymin - 100}};
  EXPECT_TRUE(PolygonTouchesRect(around, 5, tile));
  // The triangle shares the tile's heights and stands 100 units to its east, so only the x values
  // keep the two apart.
  const geoPoint beside[] = {{tile.xmax + 100, cy - 10}, {tile.xmax + 300, cy - 10}, {tile.xmax + 200, cy + 10},
                             {tile.xmax + 100, cy - 10}};
  EXPECT_FALSE(PolygonTouchesRect(beside, 4, tile));
}

TEST(Tiling, ListFormsEqualTheStandardForms) {
  CTilingFormat t;
  const geoRect rect{0x70000000, 0x70000000, 0x90000000, 0x90000000};
  const geoPoint tri[] = {{0x70000000, 0x70000000}, {0x90000000, 0x78000000}, {0x78000000, 0x90000000},
                          {0x70000000, 0x70000000}};
  std::vector<_tile_region_info> v;
  CList<_tile_region_info> l;
  // Compares the list with the vector and then empties both for the next pair of calls. The counts
  // are checked first, as GetNext must not be called past the end; on a mismatch the fatal
  // assertion leaves only the lambda, and the test goes on.
  const auto same = [&] {
    ASSERT_EQ(static_cast<std::size_t>(l.GetCount()), v.size());
    POSITION p = l.GetHeadPosition();
    for (const auto& e : v) {
      const auto& g = l.GetNext(p);
      EXPECT_TRUE(g.row == e.row && g.column == e.column && g.x1 == e.x1 && g.y2 == e.y2);
    }
    v.clear();
    l.RemoveAll();
  };
  EXPECT_EQ(t.TilesOfRect(5, rect, l), t.TilesOfRectStd(5, rect, v));
  same();
  EXPECT_EQ(t.TilesOfPolygon(5, tri, 4, l), t.TilesOfPolygonStd(5, tri, 4, v));
  same();
  EXPECT_EQ(t.NeighbourTiles(5, rect, l), t.NeighbourTilesStd(5, rect, v));
  same();
  std::vector<_subtile_region_info> sv;
  CList<_subtile_region_info> sl;
  EXPECT_EQ(t.SubTilesOfRect(2, rect, sl), t.SubTilesOfRectStd(2, rect, sv));
  EXPECT_EQ(static_cast<std::size_t>(sl.GetCount()), sv.size());
  sv.clear();
  sl.RemoveAll();
  EXPECT_EQ(t.NeighbourSubTiles(2, rect, sl), t.NeighbourSubTilesStd(2, rect, sv));
  EXPECT_EQ(static_cast<std::size_t>(sl.GetCount()), sv.size());
  // The list still holds earlier sub-tiles, so only the returned count is checked.
  _tile_region_info tile{5, 2, 1, 1, 0, 0, 0x70000000, 0x70000000, 0x90000000, 0x90000000, 0};
  EXPECT_EQ(t.SubTilesOfTile(tile, sl), 16);
}

TEST(Tiling, SubTilesOfRectCountEachTileOnce) {
  CTilingFormat t;
  t.SetKind(1);
  // Past the western edge: each row gives column 0 and, again, column 7
  // (overlapped and across the meridian) when the rectangle is wide enough.
  std::vector<_subtile_region_info> subs;
  const geoRect wide{kWest - 5, 0x70000000, kEast, 0x90000000};
  std::vector<_tile_region_info> tiles;
  t.TilesOfRectStd(3, wide, tiles);
  EXPECT_EQ(tiles.size(), 4u * 9u) << "eight columns and the repeated far one, in four rows";
  // The 36 tiles of the search name only 32 different ones, 8 columns in 4 rows. Each is divided
  // once, which gives 32 * 16 = 512 and not 36 * 16 = 576.
  EXPECT_EQ(t.SubTilesOfRectStd(3, wide, subs), 32 * 16);
  EXPECT_EQ(subs.size(), 512u);
}

TEST(Tiling, NeighbourSubTilesReachAcrossTheMeridian) {
  CTilingFormat t;
  t.SetKind(1);
  geoRect tile{};
  ASSERT_EQ(t.GetTileRect(&tile, 3, 0, 3), 1);
  std::vector<_subtile_region_info> subs;
  t.SubTilesOfTileStd(_tile_region_info{1, 3, 3, 0, 0, 0, tile.xmin, tile.ymin, tile.xmax, tile.ymax, 0}, subs);
  // Row 1, column 0 of the sub-grid, its western edge on the world's bound.
  const _subtile_region_info& westmost = subs[4];
  // The western edge is set to kWest because the tile's own rounds to kWest + 1. The search is to
  // start on the world's bound itself.
  const geoRect rect{kWest, westmost.y1, westmost.x2, westmost.y2};
  std::vector<_subtile_region_info> n;
  t.NeighbourSubTilesStd(3, rect, n);
  // Sub-tiles are numbered row * 4 + column, so around number 4 lie 0 to the north, 8 to the south
  // and 5 to the east in the same tile, and one in column 7 across the meridian.
  ASSERT_EQ(n.size(), 4u);
  int across = 0;
  for (const auto& e : n) {
    if (e.column == 7) {
      ++across;
      // The shared edge is given on the neighbour's side of the meridian, at kEast and not at the
      // rectangle's own kWest, as a strip without width.
      EXPECT_EQ(e.x1, kEast);
      EXPECT_EQ(e.x2, kEast);
      EXPECT_EQ(e.y1, rect.ymin);
      EXPECT_EQ(e.y2, rect.ymax);
    }
  }
  EXPECT_EQ(across, 1);
}

// Runs both ends of the level range, where shifts and products are largest. Calls whose result is
// dropped need only return; their values are not checked here.
TEST(Tiling, LevelsZeroAndThirtyOneAreCleanForEveryKind) {
  for (int kind = 1; kind <= 5; ++kind) {
    CTilingFormat t;
    t.SetKind(kind);
    for (int level : {0, 31}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " level " << level);
      // At level 31 this is 2^31, which fits an unsigned 32-bit value but not an int.
      const std::uint32_t R = t.RowCount(level);
      // The first, middle and last row; at level 0 all three are row 0.
      for (std::uint32_t row : {0u, R / 2, R - 1}) {
        const std::uint32_t C = t.ColumnCount(row, level);
        ASSERT_GT(C, 0u);
        geoRect r{};
        EXPECT_EQ(t.GetTileRect(&r, row, C - 1, level), 1);
        t.RowEdgeFlags(row, level);
        t.ColumnDivisor(row, level);
        t.TileNumber(row, C - 1, level);
        t.ColumnOfX(level, 0xFFFFFFFF, C);
        // Column C is one past the last, so this asks for the right edge of the row.
        t.ColumnLeftX(level, C, C);
      }
      t.RowOfY(level, 0xFFFFFFFF);
      t.RowOfY(level, 0);
      t.RowTopY(level, R);
      t.TileWidth(level);
      t.TileHeight(level);
      std::vector<_tile_region_info> tiles;
      std::vector<_subtile_region_info> subs;
      // Four units wide on purpose: at level 31 a row of 2^31 columns has tiles of only 360 / 256,
      // about 1.4 units, so a large rectangle would return an unmanageable number of them.
      const geoRect small{0x80000000, 0x80000000, 0x80000004, 0x80000004};
      t.TilesOfRectStd(level, small, tiles);
      EXPECT_FALSE(tiles.empty());
      t.NeighbourTilesStd(level, small, tiles);
      t.SubTilesOfRectStd(level, small, subs);
      t.NeighbourSubTilesStd(level, small, subs);
      const geoPoint tri[] = {{0x80000000, 0x80000000}, {0x80000004, 0x80000000}, {0x80000000, 0x80000004},
                              {0x80000000, 0x80000000}};
      t.TilesOfPolygonStd(level, tri, 4, tiles);
    }
  }
}
