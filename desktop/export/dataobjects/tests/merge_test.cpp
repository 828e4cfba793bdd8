// Merging selected grid cells: the shapes a selection takes, the tolerance
// at its bound, and a brute-force check over random selections that the
// merged rectangles cover exactly the selected cells, each once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <utility>
#include <vector>

#include "export/dataobjects/mapdrawdata.h"

namespace {

// The selection grid's spacing at 7.5 minutes, from a corner in West Oakland.
constexpr std::uint32_t kStep = 1048575;
// Far from the top of the 32-bit range: ten steps add about 0xA00000, so no cell of the tests
// wraps round.
constexpr std::uint32_t kX0 = 0x40F6D000, kY0 = 0x6D1A0000;

using Rect = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;

// Each cell ends where the next begins: the xmax of column 0 is the xmin of column 1, a gap of 0.
geoRect Cell(int col, int row, std::uint32_t step = kStep) {
  const std::uint32_t x = kX0 + static_cast<std::uint32_t>(col) * step;
  const std::uint32_t y = kY0 + static_cast<std::uint32_t>(row) * step;
  return geoRect{x, y, x + step, y + step};
}

// Cells (col, row) to (col + w, row + h) as one rectangle.
Rect Block(int col, int row, int w, int h) {
  // Only the first and last cell matter. Block(0, 0, 3, 2) takes its lower corner from cell (0, 0)
  // and its upper from cell (2, 1).
  const geoRect a = Cell(col, row), b = Cell(col + w - 1, row + h - 1);
  return Rect{a.xmin, a.ymin, b.xmax, b.ymax};
}

// Runs one merge and returns the target's rectangles in list order. The tests compare that order
// too, so it is part of the expected result.
std::vector<Rect> Merged(const std::vector<geoRect>& cells) {
  CKelvoExport_MapDrawData source, target;
  for (const geoRect& c : cells) source.AddArea(c, nullptr, nullptr);
  // An area already in the target must be gone afterwards; if the merge only appended, it would
  // turn up in each result.
  target.AddArea(geoRect{1, 2, 3, 4}, "left over", nullptr);
  CopyMergedAreas(source, target);
  std::vector<Rect> out;
  for (int i = 0; i < target.Count(); ++i) {
    const geoRect r = target.AreaAt(i).GetRect();
    out.emplace_back(r.xmin, r.ymin, r.xmax, r.ymax);
  }
  return out;
}

std::vector<geoRect> Cells(std::initializer_list<std::pair<int, int>> cells) {
  std::vector<geoRect> out;
  for (const auto& [col, row] : cells) out.push_back(Cell(col, row));
  return out;
}

struct Case {
  const char* name;
  std::vector<geoRect> cells;
  std::vector<Rect> expected;
};

TEST(CopyMergedAreas, Shapes) {
  std::vector<geoRect> block, checkerboard;
  std::vector<Rect> checkerboardRects;
  for (int row = 0; row < 10; ++row)
    for (int col = 0; col < 10; ++col) block.push_back(Cell(col, row));
  for (int row = 0; row < 4; ++row) {
    // Even rows start at column 0, odd ones at 1, which gives eight cells that touch only at
    // corners. None of them may join.
    for (int col = (row % 2); col < 4; col += 2) {
      checkerboard.push_back(Cell(col, row));
      checkerboardRects.push_back(Block(col, row, 1, 1));
    }
  }
  const geoRect a{kX0, kY0, kX0 + 1000, kY0 + 1000};
  // Moves the 1000-unit square without changing its size, so a shift of 1049 leaves a gap of 49.
  auto shifted = [&](std::uint32_t dx, std::uint32_t dy) {
    return geoRect{a.xmin + dx, a.ymin + dy, a.xmax + dx, a.ymax + dy};
  };
  // Cells join along rows first and then along columns, which is why the L becomes a row of two
  // and a single cell. The tolerance ends below 50: a gap or an offset of 49 joins, one of 50 does
  // not. A joined pair takes the outer edges of both, so a row 49 lower yields ymax + 49.
  const Case cases[] = {
      {"nothing", {}, {}},
      {"one cell", Cells({{3, 3}}), {Block(3, 3, 1, 1)}},
      {"3 x 2", Cells({{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}), {Block(0, 0, 3, 2)}},
      {"3 x 2 listed by columns", Cells({{0, 1}, {0, 0}, {2, 0}, {1, 1}, {1, 0}, {2, 1}}), {Block(0, 0, 3, 2)}},
      {"L: the row of two, then the cell", Cells({{0, 0}, {1, 0}, {0, 1}}), {Block(0, 0, 2, 1), Block(0, 1, 1, 1)}},
      {"three apart, in source order", Cells({{4, 0}, {0, 0}, {2, 0}}),
       {Block(4, 0, 1, 1), Block(0, 0, 1, 1), Block(2, 0, 1, 1)}},
      {"a column", Cells({{5, 2}, {5, 0}, {5, 1}}), {Block(5, 0, 1, 3)}},
      {"10 x 10", block, {Block(0, 0, 10, 10)}},
      {"checkerboard", checkerboard, checkerboardRects},
      {"49 apart in a row", {a, shifted(1049, 0)}, {Rect{a.xmin, a.ymin, a.xmax + 1049, a.ymax}}},
      {"50 apart in a row", {a, shifted(1050, 0)},
       {Rect{a.xmin, a.ymin, a.xmax, a.ymax}, Rect{a.xmin + 1050, a.ymin, a.xmax + 1050, a.ymax}}},
      {"49 apart in a column", {a, shifted(0, 1049)}, {Rect{a.xmin, a.ymin, a.xmax, a.ymax + 1049}}},
      {"50 apart in a column", {a, shifted(0, 1050)},
       {Rect{a.xmin, a.ymin, a.xmax, a.ymax}, Rect{a.xmin, a.ymin + 1050, a.xmax, a.ymax + 1050}}},
      {"a row 49 lower still joins", {a, shifted(1000, 49)}, {Rect{a.xmin, a.ymin, a.xmax + 1000, a.ymax + 49}}},
      {"a row 50 lower does not", {a, shifted(1000, 50)},
       {Rect{a.xmin, a.ymin, a.xmax, a.ymax}, Rect{a.xmin + 1000, a.ymin + 50, a.xmax + 1000, a.ymax + 50}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Merged(c.cells), c.expected) << c.name;
}

TEST(CopyMergedAreas, ChainsJoinWhatNoPairAlone) {
  // Cells 0 and 2 of a row are not neighbours, but each is cell 1's.
  EXPECT_EQ(Merged(Cells({{0, 0}, {2, 0}, {1, 0}})), std::vector<Rect>{Block(0, 0, 3, 1)});
  // Rows 0 and 2 meet through row 1 in the second pass.
  EXPECT_EQ(Merged(Cells({{0, 0}, {1, 0}, {0, 2}, {1, 2}, {0, 1}, {1, 1}})), std::vector<Rect>{Block(0, 0, 2, 3)});
}

// Random selections on grids up to 8 x 8: every cell lies in exactly as many
// merged rectangles as it was selected (1 or 0), the rectangles' areas add up
// to the selected cells' and no two rectangles overlap.
TEST(CopyMergedAreas, CoversExactlyTheSelectedCells) {
  // Well above the tolerance of under 50, so a missing cell is a gap of 1000 that must never be
  // bridged.
  constexpr std::uint32_t kSmall = 1000;
  // A fixed seed makes the generator give the same numbers on each run.
  std::mt19937 random(20240531);
  for (int trial = 0; trial < 300; ++trial) {
    const int cols = 1 + static_cast<int>(random() % 8), rows = 1 + static_cast<int>(random() % 8);
    // Between 20 and 89 percent of the cells, so both scattered and nearly full grids come up; a
    // small grid may also have none selected.
    const unsigned density = 20 + random() % 70;
    std::vector<std::pair<int, int>> chosen;
    for (int row = 0; row < rows; ++row)
      for (int col = 0; col < cols; ++col)
        if (random() % 100 < density) chosen.emplace_back(col, row);
    // The cells were collected row by row; shuffling makes sure the result does not lean on that
    // order.
    std::shuffle(chosen.begin(), chosen.end(), random);
    std::vector<geoRect> cells;
    for (const auto& [col, row] : chosen) cells.push_back(Cell(col, row, kSmall));
    const std::vector<Rect> merged = Merged(cells);

    std::uint64_t area = 0;
    for (const auto& [x0, y0, x1, y1] : merged) area += std::uint64_t{x1 - x0} * (y1 - y0);
    // The sum alone could hide an overlap that makes up for a hole, so the cells and the pairs are
    // checked as well.
    ASSERT_EQ(area, std::uint64_t{kSmall} * kSmall * chosen.size()) << "trial " << trial;
    for (int row = 0; row < rows; ++row) {
      for (int col = 0; col < cols; ++col) {
        const geoRect c = Cell(col, row, kSmall);
        // The cell's centre stands for the whole cell, as it is 500 units from each edge.
        const std::uint32_t mx = c.xmin + kSmall / 2, my = c.ymin + kSmall / 2;
        const auto covering = std::count_if(merged.begin(), merged.end(), [&](const Rect& r) {
          // The lower bounds belong to the rectangle and the upper ones do not, so a point on a
          // shared edge would count once.
          return std::get<0>(r) <= mx && mx < std::get<2>(r) && std::get<1>(r) <= my && my < std::get<3>(r);
        });
        const bool selected = std::find(chosen.begin(), chosen.end(), std::pair{col, row}) != chosen.end();
        ASSERT_EQ(covering, selected ? 1 : 0) << "trial " << trial << " cell " << col << "," << row;
      }
    }
    for (std::size_t i = 0; i < merged.size(); ++i) {
      for (std::size_t j = i + 1; j < merged.size(); ++j) {
        const auto& [ax0, ay0, ax1, ay1] = merged[i];
        const auto& [bx0, by0, bx1, by1] = merged[j];
        // Rectangles that only touch have the larger start equal to the smaller end, and the
        // strict comparison does not call that an overlap.
        const bool overlap = std::max(ax0, bx0) < std::min(ax1, bx1) && std::max(ay0, by0) < std::min(ay1, by1);
        ASSERT_FALSE(overlap) << "trial " << trial << " rectangles " << i << " and " << j;
      }
    }
  }
}

}  // namespace
