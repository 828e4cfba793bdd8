#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <utility>

#include "gfx/gfx.h"
#include "gfx_fixture.h"

namespace {

class GfxPolygon : public GfxSurface {
 protected:
  // Fills solid in black (255) clipped to the whole surface.
  void Fill(std::vector<devPoint> pts, const UInt8* pattern = nullptr, const RectangleType* clip = nullptr) {
    const RectangleType all{0, 0, static_cast<Int16>(width_), static_cast<Int16>(height_)};
    gfxPolygonDraw(static_cast<Int32>(pts.size()), pts.data(), 255, 0, pattern ? 0 : 1, pattern, clip ? clip : &all,
                   nullptr);
  }
};

TEST_F(GfxPolygon, TriangleFillsItsRowsAndColumnsBothIncluded) {
  Fill({{0, 0}, {10, 0}, {0, 10}});
  for (int y = 0; y <= 10; ++y) {
    EXPECT_EQ(Row(y, 0, 12), std::string(11 - y, '#') + std::string(1 + y, '.')) << "row " << y;
  }
  EXPECT_EQ(Row(11), std::string(24, '.'));
  EXPECT_EQ(At(0, 0), RGB(0, 0, 0));
}

TEST_F(GfxPolygon, FewerThanThreeVerticesDrawNothing) {
  Fill({{0, 0}, {10, 10}});
  Fill({{3, 3}});
  gfxPolygonDraw(5, nullptr, 255, 0, 1, nullptr, nullptr, nullptr);
  EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(GfxPolygon, SelfOverlappingStarIsSolidInItsCentre) {
  // A five-pointed star in one stroke: its centre pentagon is wound twice.
  Make(40, 40);
  Fill({{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}});
  EXPECT_TRUE(Painted(20, 20));
  EXPECT_TRUE(Painted(20, 16));
  EXPECT_TRUE(Painted(17, 24));
  EXPECT_TRUE(Painted(20, 2));    // the top point
  EXPECT_FALSE(Painted(20, 34));  // between the two lower points
  EXPECT_FALSE(Painted(4, 30));
  // Each row is one run from the leftmost edge to the rightmost, with no
  // hole in the middle, on the rows through the centre.
  for (int y = 15; y <= 24; ++y) {
    const std::string row = Row(y);
    const auto first = row.find('#'), last = row.rfind('#');
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(row.substr(first, last - first + 1).find('.'), std::string::npos) << "row " << y << ": " << row;
  }
}

TEST_F(GfxPolygon, PatternPaintsSetBitsAndLeavesTheRest) {
  const UInt8 hatch[8] = {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88};
  // Pre-paint a grey background: clear bits must leave it as it was.
  HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(dc_, grey);
  HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
  Rectangle(dc_, 0, 0, 25, 17);
  SelectObject(dc_, old);
  SelectObject(dc_, oldPen);
  DeleteObject(grey);
  Fill({{0, 0}, {23, 0}, {23, 3}, {0, 3}}, hatch);
  auto row = [&](int y) {
    std::string s;
    for (int x = 0; x < 16; ++x) s += At(x, y) == RGB(0, 0, 0) ? '#' : At(x, y) == RGB(128, 128, 128) ? '-' : '?';
    return s;
  };
  EXPECT_EQ(row(0), "--#---#---#---#-");  // x mod 8 = 2 or 6
  EXPECT_EQ(row(1), "#---#---#---#---");  // x mod 8 = 0 or 4
  EXPECT_EQ(row(2), "--#---#---#---#-");
}

// Runs are lit by the context's pen, so they follow its mix mode, and the
// current position is left where the last run's line ends, whichever way
// the runs are drawn (solid or patterned, copied or mixed).
TEST_F(GfxPolygon, RunsFollowTheMixModeAndLeaveThePositionAtTheLastRunsEnd) {
  const UInt8 dots[8] = {0x00, 0x00, 0x00, 0x18, 0x00, 0x3C, 0x00, 0x00};
  auto position = [&] {
    POINT at{};
    MoveToEx(dc_, 0, 0, &at);
    MoveToEx(dc_, at.x, at.y, nullptr);
    return std::make_pair(at.x, at.y);
  };
  for (const UInt8* pattern : {static_cast<const UInt8*>(nullptr), dots}) {
    const RECT all{0, 0, 24, 16};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const std::vector<devPoint> shape{{2, 1}, {20, 3}, {14, 13}, {1, 9}};
    SetROP2(dc_, R2_XORPEN);
    Fill(shape, pattern);
    const auto mixed = position();
    Fill(shape, pattern);  // XOR twice gives back the surface untouched
    EXPECT_EQ(PaintedCount(), 0) << (pattern ? "patterned" : "solid");
    SetROP2(dc_, R2_COPYPEN);
    MoveToEx(dc_, 0, 0, nullptr);
    Fill(shape, pattern);
    EXPECT_GT(PaintedCount(), 0);
    EXPECT_EQ(position(), mixed) << (pattern ? "patterned" : "solid");
    EXPECT_GT(mixed.second, 8);
  }
}

// A polygon that goes down once and up once is filled down its two chains;
// the same polygon walked twice goes down and up twice and takes the general
// winding walk, which must light the same pixels (winding 2 where it was 1).
// Random triangles and convex quadrilaterals, partly off the surface, with
// shared columns and rows among their corners.
TEST_F(GfxPolygon, ChainFillLightsWhatTheWindingWalkLights) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<Int32> x(-6, 29), y(-6, 21);
  for (int n = 0; n < 300; ++n) {
    std::vector<devPoint> shape;
    const int corners = n % 2 ? 3 : 4;
    for (int i = 0; i < corners; ++i) shape.push_back(devPoint{x(rng), y(rng)});
    if (corners == 4) {
      // Convex: the corners in turn around their middle.
      double cx = 0, cy = 0;
      for (const devPoint& p : shape) cx += p.x / 4.0, cy += p.y / 4.0;
      std::sort(shape.begin(), shape.end(), [&](devPoint a, devPoint b) {
        return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
      });
    }
    Fill(shape);
    const auto once = Rows();
    TearDown();
    SetUp();
    std::vector<devPoint> twice = shape;
    twice.insert(twice.end(), shape.begin(), shape.end());
    Fill(twice);
    EXPECT_EQ(Rows(), once) << "polygon " << n;
    TearDown();
    SetUp();
  }
}

TEST_F(GfxPolygon, SpansAreClippedToTheClipRectangle) {
  const RectangleType clip{10, 2, 8, 4};  // columns 10..17, rows 2..6
  Fill({{0, 0}, {6, 0}, {6, 15}, {0, 15}}, nullptr, &clip);  // wholly left of it
  EXPECT_EQ(PaintedCount(), 0);
  Fill({{4, 0}, {12, 0}, {12, 15}, {4, 15}}, nullptr, &clip);  // starts left of it
  EXPECT_EQ(Row(1), std::string(24, '.'));
  for (int y = 2; y <= 6; ++y) EXPECT_EQ(Row(y), "..........###.........." + std::string(1, '.')) << y;
  EXPECT_EQ(Row(7), std::string(24, '.'));
  // Null clip: the screen.
  gfxPolygonDraw(4, std::vector<devPoint>{{20, 10}, {22, 10}, {22, 12}, {20, 12}}.data(), 255, 0, 1, nullptr, nullptr,
                 nullptr);
  EXPECT_TRUE(Painted(22, 12));
}

TEST_F(GfxPolygon, CoordinatesAnywhereIn32BitsFillTheRightPixels) {
  // Vertices far outside 16 bits on every side: the clip is covered whole.
  Fill({{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}, {-2000000000, 2000000000}});
  EXPECT_EQ(PaintedCount(), 24 * 16);
  TearDown();
  SetUp();
  // A triangle partly off to the left, with a slope that needs more than 16
  // bits: the edge from (-40000, 0) to (40000, 16) crosses x = 0 at y = 8.
  Fill({{-40000, 0}, {40000, 16}, {-40000, 16}});
  for (int y = 0; y < 16; ++y) {
    const long long edge = -40000 + 5000LL * y;  // exact crossing on this row
    const int want = edge < 0 ? 0 : static_cast<int>(std::min<long long>(edge + 1, 24));
    EXPECT_EQ(Row(y).find('.') == std::string::npos ? 24 : static_cast<int>(Row(y).find('.')), want) << y;
  }
  TearDown();
  SetUp();
  // Far off the screen, tall and wide: nothing drawn, and quickly.
  const auto start = std::chrono::steady_clock::now();
  Fill({{100000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000}, {100000, 2000000000}});
  Fill({{0, 1000000}, {20, 1000000}, {20, 2000000000}});
  EXPECT_EQ(PaintedCount(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(GfxClip, LiangBarskyTable) {
  const RectangleType clip{0, 0, 100, 100};
  struct Case {
    devPoint a, b;
    Int32 result;
    devPoint wantA, wantB;
  } cases[] = {
      {{-10, 5}, {110, 5}, 1, {0, 5}, {100, 5}},
      {{10, -20}, {90, -5}, 0, {10, -20}, {90, -5}},      // wholly above
      {{20, 30}, {40, 50}, 1, {20, 30}, {40, 50}},        // inside: unchanged
      // Through, upward: the moves round by adding one half and truncating,
      // so going up (negative steps) they land one pixel short.
      {{50, 150}, {50, -50}, 1, {50, 101}, {50, 1}},
      {{-50, -50}, {150, 150}, 1, {0, 0}, {100, 100}},    // diagonal
      {{-10, 50}, {-10, 60}, 0, {-10, 50}, {-10, 60}},    // parallel, outside
      {{100, 20}, {130, 20}, 1, {100, 20}, {100, 20}},    // touching the right edge
      {{-2000000000, 50}, {2000000000, 50}, 1, {0, 50}, {100, 50}},
  };
  for (const auto& c : cases) {
    devPoint a = c.a, b = c.b;
    EXPECT_EQ(ClipSegmentToRect(&clip, &a, &b), c.result) << c.a.x << "," << c.a.y;
    EXPECT_EQ(a.x, c.wantA.x) << c.a.x << "," << c.a.y;
    EXPECT_EQ(a.y, c.wantA.y) << c.a.x << "," << c.a.y;
    EXPECT_EQ(b.x, c.wantB.x) << c.a.x << "," << c.a.y;
    EXPECT_EQ(b.y, c.wantB.y) << c.a.x << "," << c.a.y;
  }
  devPoint a{0, 0};
  EXPECT_EQ(ClipSegmentToRect(nullptr, &a, &a), 0);
}

class GfxShapes : public GfxSurface {};

TEST_F(GfxShapes, RectanglesEllipsesAndLinesInPaletteColours) {
  FillRectangle(nullptr, 2, 2, 5, 4, 95);  // right and bottom edges included
  EXPECT_EQ(At(2, 2), RGB(0, 0, 255));
  EXPECT_EQ(At(5, 4), RGB(0, 0, 255));
  EXPECT_FALSE(Painted(6, 4));
  EXPECT_FALSE(Painted(5, 5));
  FillEllipse(nullptr, 10, 2, 15, 7, 215);  // a 5 x 5 dot, right and bottom left out
  EXPECT_EQ(At(12, 4), Colour(215));
  EXPECT_FALSE(Painted(15, 4));
  EXPECT_FALSE(Painted(12, 7));
  DrawLineSegment(dc_, 0, 10, 5, 10, 255);  // end excluded
  EXPECT_EQ(Row(10, 0, 7), "#####..");
  FillWindowRectangle(20, 12, 21, 13, 0);
  FillWindowRectangle(20, 12, 20, 12, 255);  // one pixel, on the current draw's context
  EXPECT_EQ(At(20, 12), RGB(0, 0, 0));
  // The graphics context's device context wins over the current draw's.
  GfxContext* gc = gfxCreateGC();
  ASSERT_NE(gc, nullptr);
  HDC other = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateBitmap(4, 4, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(other, bm);
  gc->dc = other;
  FillRectangle(gc, 0, 0, 1, 1, 0);
  EXPECT_EQ(GetPixel(other, 1, 1), RGB(255, 255, 255));
  EXPECT_FALSE(Painted(0, 0));
  SelectObject(other, old);
  DeleteObject(bm);
  DeleteDC(other);
  gfxDestroyGC(gc);
  gfxDestroyGC(nullptr);
  EXPECT_EQ(gfxGetBitmapSize(), 8);
}

}  // namespace
