#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "declutter/declutter.h"
#include "map/declutter.h"

namespace {

using maplib::declutter::CellTaken;
using maplib::declutter::Info;

// A fresh 8 x 8 grid over a 240 x 320 screen; torn down afterwards.
class DeclutterGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    DeInitDeclutterBuffer();
    SetDeclutterCellSize(8, 8);
    InitDeclutterBuffer(240, 320);
  }
  void TearDown() override { DeInitDeclutterBuffer(); }

  static std::vector<std::pair<int, int>> Taken() {
    std::vector<std::pair<int, int>> cells;
    const auto info = Info();
    for (int r = 0; r < static_cast<int>(info.rows); ++r)
      for (int c = 0; c < static_cast<int>(info.columns); ++c)
        if (CellTaken(c, r)) cells.emplace_back(c, r);
    return cells;
  }
};

TEST_F(DeclutterGrid, SizesForTheScreen) {
  const auto info = Info();
  EXPECT_EQ(info.columns, 31u);
  EXPECT_EQ(info.rows, 41u);
  EXPECT_EQ(info.bytesPerRow, 4u);
  EXPECT_EQ(info.size, 164u);
}

TEST_F(DeclutterGrid, RectanglesClaimTheirCells) {
  EXPECT_FALSE(DeclutterRectCollides(0, 0, 100, 100));
  // A right edge on a cell boundary takes the cell beyond it.
  EXPECT_TRUE(AddRectToDeclutter(0, 0, 16, 0));
  EXPECT_EQ(Taken(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}}));
  EXPECT_TRUE(DeclutterRectCollides(16, 0, 20, 4));
  EXPECT_FALSE(DeclutterRectCollides(24, 0, 30, 7));
  // Corners in any order.
  EXPECT_TRUE(AddRectToDeclutter(47, 47, 40, 40));
  EXPECT_TRUE(CellTaken(5, 5));
  EXPECT_TRUE(DeclutterRectCollides(46, 46, 41, 41));
  // The RectangleType form takes (left, top, left + width, top + height).
  const RectangleType r{100, 100, 8, 0};
  EXPECT_TRUE(AddRectToDeclutter(&r));
  EXPECT_TRUE(CellTaken(12, 12));
  EXPECT_TRUE(CellTaken(13, 12));
  EXPECT_FALSE(CellTaken(14, 12));
  EXPECT_TRUE(DeclutterRectCollides(&r));
  EXPECT_FALSE(DeclutterRectCollides(nullptr));
  EXPECT_FALSE(AddRectToDeclutter(nullptr));
}

TEST_F(DeclutterGrid, OffScreenRectanglesTakeOnlyTheirOnScreenCells) {
  // Pixels -7..7 fall into cell 0; a rectangle from -20 takes cells from 0.
  EXPECT_TRUE(AddRectToDeclutter(-20, -20, 3, 3));
  EXPECT_EQ(Taken(), (std::vector<std::pair<int, int>>{{0, 0}}));
  EXPECT_TRUE(AddRectToDeclutter(240, 320, 400, 400));  // into the last column and row only
  EXPECT_TRUE(CellTaken(30, 40));
  EXPECT_EQ(Taken().size(), 2u);
  // Wholly off screen: takes nothing and never collides.
  EXPECT_TRUE(AddRectToDeclutter(-200, -200, -100, -100));
  EXPECT_TRUE(AddRectToDeclutter(1000, 1000, 32767, 32767));
  EXPECT_EQ(Taken().size(), 2u);
  EXPECT_FALSE(DeclutterRectCollides(1000, 1000, 32767, 32767));
  EXPECT_FALSE(DeclutterRectCollides(-32768, -32768, -9, -9));
}

TEST_F(DeclutterGrid, LinesClaimOneCellPerStep) {
  EXPECT_TRUE(AddLineToDeclutter(0, 0, 16, 8));
  EXPECT_EQ(Taken(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 1}}));
  EXPECT_TRUE(DeclutterLineCollides(16, 0, 16, 16));
  EXPECT_FALSE(DeclutterLineCollides(0, 8, 0, 40));
  ClearDeclutterBuffer();
  // Steep, backwards, and partly off the grid.
  EXPECT_TRUE(AddLineToDeclutter(8, 40, -8, -16));
  EXPECT_TRUE(CellTaken(1, 5));
  EXPECT_TRUE(CellTaken(0, 0));
  EXPECT_FALSE(DeclutterLineCollides(100, 0, 100, 300));
  EXPECT_TRUE(DeclutterLineCollides(-100, 24, 100, 24));
  // Lines over the whole 16-bit range pass over the outside cells.
  EXPECT_TRUE(AddLineToDeclutter(-32768, -32768, 32767, 32767));
  EXPECT_TRUE(CellTaken(30, 30));
  EXPECT_FALSE(DeclutterLineCollides(32767, -32768, 32000, -30000));
}

TEST_F(DeclutterGrid, ClearFreesEverything) {
  AddRectToDeclutter(0, 0, 239, 319);
  EXPECT_TRUE(DeclutterRectCollides(120, 160, 121, 161));
  ClearDeclutterBuffer();
  EXPECT_TRUE(Taken().empty());
  EXPECT_FALSE(DeclutterRectCollides(0, 0, 239, 319));
  EXPECT_FALSE(DeclutterLineCollides(0, 0, 239, 319));
}

TEST(DeclutterGridSetup, WithoutAGridTestsAnswerFreeAndAddsFalse) {
  DeInitDeclutterBuffer();
  EXPECT_FALSE(AddRectToDeclutter(0, 0, 10, 10));
  EXPECT_FALSE(AddLineToDeclutter(0, 0, 10, 10));
  EXPECT_FALSE(DeclutterRectCollides(0, 0, 10, 10));
  EXPECT_FALSE(DeclutterLineCollides(0, 0, 10, 10));
  // No cell size yet: nothing is set up.
  InitDeclutterBuffer(240, 320);
  EXPECT_FALSE(Info().allocated);
  // A cell size of 0 is refused; the stored one stays.
  SetDeclutterCellSize(0, 8);
  EXPECT_EQ(Info().cellWidth, 0);
  SetDeclutterCellSize(8, 8);
  SetDeclutterCellSize(8, 0);
  EXPECT_EQ(Info().cellHeight, 8);
  InitDeclutterBuffer(0, 320);
  EXPECT_FALSE(Info().allocated);
  DeInitDeclutterBuffer();
  EXPECT_EQ(Info().cellWidth, 0);
}

TEST(DeclutterGridSetup, LargeAreasAreSizedWithoutWrapping) {
  // 1-pixel cells over 65535 x 65535 pixels: 65536 columns and rows, far more
  // than 16 bits can count; every cell must still be reachable and no more.
  DeInitDeclutterBuffer();
  SetDeclutterCellSize(1, 1);
  InitDeclutterBuffer(65535, 600);
  auto info = Info();
  ASSERT_TRUE(info.allocated);
  EXPECT_EQ(info.columns, 65536u);
  EXPECT_EQ(info.bytesPerRow, 8193u);
  EXPECT_EQ(info.size, 601u * 8193u);
  EXPECT_TRUE(AddRectToDeclutter(32767, 599, 32767, 700));
  EXPECT_TRUE(CellTaken(32767, 599));
  EXPECT_TRUE(DeclutterLineCollides(32767, 0, 32767, 32767));
  DeInitDeclutterBuffer();
}

}  // namespace
