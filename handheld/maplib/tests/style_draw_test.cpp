#include <string>
#include <vector>

#include "display/display.h"
#include "style_fixture.h"

namespace {

namespace st = maplib::style;
using mapbuilder::FeatureId;
using mapbuilder::Tile;

const COLORREF kWhiteRGB = RGB(255, 255, 255);
const COLORREF kGrey = RGB(128, 128, 128);

class StyleDraw : public StyleSurface {
 protected:
  void PaintGrey() {
    HBRUSH grey = CreateSolidBrush(kGrey);
    HGDIOBJ oldBrush = SelectObject(dc_, grey);
    HGDIOBJ oldPen = SelectObject(dc_, GetStockObject(NULL_PEN));
    Rectangle(dc_, 0, 0, 241, 321);
    SelectObject(dc_, oldBrush);
    SelectObject(dc_, oldPen);
    DeleteObject(grey);
  }
  // Painted rows of column x (anything but white).
  int Thickness(int x) const {
    int n = 0;
    for (int y = 0; y < height_; ++y) n += Painted(x, y);
    return n;
  }
  // A horizontal line across the middle of the tile.
  FeatureId Road(Tile& t, UInt32 code, UInt8 flags = 0, UInt8 colour = 95, UInt8 kind = 3) {
    return t.AddShape({.kind = kind, .colour1 = colour, .colour2 = 0, .flags = flags, .classCode = code,
                       .points = {{10, 128}, {245, 128}}});
  }
};

TEST_F(StyleDraw, LineWidthFollowsClassAndMagnification) {
  Tile t;
  const FeatureId road = Road(t, 0x11070440);
  Use(t);
  Draw(road, 14);
  EXPECT_EQ(Thickness(120), 4);
  TearDown();
  SetUp();
  Use(t);
  Draw(road, 11);
  EXPECT_EQ(Thickness(120), 2);
  EXPECT_EQ(At(120, PxY(128)), RGB(0, 0, 255));
}

TEST_F(StyleDraw, DashedLinesPaintTheirGapsInTheBackgroundColour) {
  PaintGrey();
  SetBkMode(dc_, TRANSPARENT);  // whatever the context was left in
  Tile t;
  const FeatureId road = Road(t, 0x11050000, 0x02);
  Use(t);
  Draw(road, 12);
  const int y = PxY(128), x0 = PxX(10);
  std::string run;
  for (int x = x0; x < x0 + 20; ++x) run += At(x, y) == RGB(0, 0, 255) ? '#' : At(x, y) == kWhiteRGB ? '.' : '?';
  EXPECT_EQ(run, "######....######....");
  EXPECT_EQ(At(x0 + 3, y + 1), kGrey);  // one pixel wide
  EXPECT_EQ(GetBkMode(dc_), TRANSPARENT);  // restored
}

TEST_F(StyleDraw, HighwayCentreLineIsDashedYellowOverTheRoadColour) {
  Tile t;
  const FeatureId road = Road(t, 0x110610D0, 0, 7);
  Use(t);
  Draw(road, 12);  // width 5: centre line wanted
  const int y = PxY(128), x0 = PxX(10);
  const COLORREF dark = Colour(215), yellow = RGB(255, 255, 0);
  std::string run;
  for (int x = x0; x < x0 + 20; ++x) run += At(x, y) == yellow ? 'Y' : At(x, y) == dark ? '#' : '?';
  EXPECT_EQ(run, "YYYYYY####YYYYYY####");
  EXPECT_EQ(At(x0 + 2, y - 2), dark);
  EXPECT_EQ(At(x0 + 2, y + 2), dark);
  EXPECT_EQ(Thickness(120), 5);
  TearDown();
  SetUp();
  Use(t);
  Draw(road, 9);  // width 2: no centre line
  EXPECT_NE(At(x0, y), yellow);
  EXPECT_EQ(At(x0 + 8, y), dark);  // the road itself is solid in the dark colour
}

TEST_F(StyleDraw, RailwaysHaveTicksAndTracksHaveSquares) {
  Tile t;
  const FeatureId rail = Road(t, 0x11080000);
  const FeatureId track = t.AddShape({.kind = 3, .colour1 = 95, .classCode = 0x11090425, .points = {{10, 40}, {245, 40}}});
  Use(t);
  Draw(rail, 12);
  Draw(track, 12);
  const int y = PxY(128), x0 = PxX(10);
  // Ticks reach 2 pixels either side of the line at every 8th station.
  std::vector<int> ticks;
  for (int x = x0; x < x0 + 40; ++x)
    if (Painted(x, y - 2)) ticks.push_back(x - x0);
  ASSERT_GE(ticks.size(), 4u);
  EXPECT_EQ(ticks[1] - ticks[0], 8);
  EXPECT_TRUE(Painted(x0 + ticks[0], y + 1));
  // Squares: side width + 3 = 4 (half 2) centred on the track, dashed line between.
  const int ty = PxY(40);
  int squares = 0;
  for (int x = x0; x < 230; ++x) squares += Painted(x, ty - 2) && !Painted(x - 1, ty - 2);
  EXPECT_GT(squares, 3);
}

TEST_F(StyleDraw, HatchedAreasPaintOnlyTheirPatternInColourOne) {
  PaintGrey();
  Tile t;
  const FeatureId area = t.AddShape(
      {.kind = 4, .colour1 = 95, .colour2 = 120, .flags = 0x05, .classCode = 0x11870000,
       .points = {{0, 0}, {255, 0}, {255, 255}, {0, 255}}});
  Use(t);
  Draw(area);
  std::string row0, row1;
  for (int x = 0; x < 8; ++x) {
    row0 += At(x, 0) == RGB(0, 0, 255) ? '#' : At(x, 0) == kGrey ? '-' : '?';
    row1 += At(x, 1) == RGB(0, 0, 255) ? '#' : At(x, 1) == kGrey ? '-' : '?';
  }
  EXPECT_EQ(row0, "--#---#-");
  EXPECT_EQ(row1, "#---#---");
  // Given points (an area mark): filled solid in its colour.
  std::vector<UInt8> mark(24, 0);
  mark[0] = 4;
  mark[1] = mark[2] = 0;
  DrawGiven(mark, {{100, 100}, {110, 100}, {110, 110}, {100, 110}});
  EXPECT_EQ(At(105, 105), kWhiteRGB);
}

TEST_F(StyleDraw, SymbolsAreScaledWithHalvesRoundedUp) {
  st::DrawSymbol(gc_, 1, 8, 8, 95, 0, devPoint{50, 50});  // diamond (50,46) (54,50) (50,54) (46,50)
  EXPECT_TRUE(Painted(50, 46));
  EXPECT_TRUE(Painted(54, 50));
  EXPECT_TRUE(Painted(46, 50));
  EXPECT_TRUE(Painted(50, 54));
  EXPECT_FALSE(Painted(53, 47));
  EXPECT_FALSE(Painted(55, 50));
  // The flag: pole from (100, 88) to (100, 100), pennant out to (108, 92);
  // 8 * -1.5 + 0.5 = -11.5 floors to -12.
  st::DrawSymbol(gc_, 3, 8, 8, 95, 0, devPoint{100, 100});
  EXPECT_TRUE(Painted(100, 88));
  EXPECT_FALSE(Painted(100, 87));
  EXPECT_TRUE(Painted(108, 92));
  EXPECT_TRUE(Painted(100, 99));
  EXPECT_FALSE(Painted(101, 99));
  const int before = PaintedCount();
  st::DrawSymbol(gc_, 4, 8, 8, 95, 0, devPoint{150, 150});
  st::DrawSymbol(gc_, 0, 8, 8, 95, 0, devPoint{150, 150});
  EXPECT_EQ(PaintedCount(), before);
}

class StylePointLabels : public StyleDraw {
 protected:
  int Width(const char* name) { return maplib::display::TextWidth(name, 100, maplib::display::TextFont::Plain); }
  int Height() { return maplib::display::FontLineHeight(maplib::display::TextFont::Plain); }
};

TEST_F(StylePointLabels, LabelRightOfThePointElseLeftElseOnlyTheSymbol) {
  Tile t;
  // A town with a diamond, a second feature of the same name, a town near
  // the right edge, and one boxed in on both sides.
  const FeatureId a = t.AddLabel({.kind = 128, .badge = 1, .point = {64, 64}, .names = {"Alpha"}});
  const FeatureId again = t.AddLabel({.kind = 128, .badge = 1, .point = {64, 160}, .names = {"Alpha"}});
  const FeatureId edge = t.AddLabel({.kind = 129, .point = {250, 100}, .names = {"Edge"}});
  const FeatureId boxed = t.AddLabel({.kind = 128, .badge = 1, .point = {128, 220}, .names = {"Boxed"}});
  t.label(a).classCode = t.label(again).classCode = t.label(edge).classCode = t.label(boxed).classCode = 0x08814400;
  Use(t);
  const int h = Height();
  const int ax = PxX(64), ay = PxY(64);
  Draw(a);
  EXPECT_GT(Ink(ax + 6, ay - h / 2 - 1, ax + 6 + Width("Alpha"), ay + h / 2), 10);
  EXPECT_EQ(Ink(0, ay - h, ax - 4, ay + h), 0);
  EXPECT_TRUE(DeclutterRectCollides(static_cast<Int16>(ax + 8), static_cast<Int16>(ay), static_cast<Int16>(ax + 9),
                                    static_cast<Int16>(ay)));
  EXPECT_EQ(At(ax, ay), Colour(PaletteIndexFromRGB(51, 153, 51)));  // the diamond
  // The same name again: only its symbol.
  const int gx = PxX(64), gy = PxY(160);
  Draw(again);
  EXPECT_EQ(Ink(gx + 6, gy - h, 240, gy + h), 0);
  EXPECT_TRUE(Painted(gx, gy));
  // No room on the right: left of the point (x - width - 6).
  const int ex = PxX(250), ey = PxY(100);
  Draw(edge);
  EXPECT_GT(Ink(ex - Width("Edge") - 6, ey - h, ex - 5, ey + h), 5);
  // Both sides taken: no label, not counted; the symbol is still drawn.
  const int bx = PxX(128), by = PxY(220);
  AddRectToDeclutter(static_cast<Int16>(bx - 100), static_cast<Int16>(by - 2), static_cast<Int16>(bx + 100),
                     static_cast<Int16>(by + 2));
  Draw(boxed);
  EXPECT_EQ(Ink(0, by - h, 240, by + h), 0);
  EXPECT_TRUE(Painted(bx, by));
  EXPECT_EQ(st::LabelTableCount(), 2);
}

class StyleBadges : public StyleDraw {
 protected:
  // A road whose second segment is the longest, and a badge on it.
  void Build(UInt8 style, const char* name = "5") {
    Tile t;
    road_ = t.AddShape({.kind = 3, .colour1 = 95, .classCode = 0x11070440,
                        .points = {{20, 60}, {60, 60}, {60, 200}, {80, 200}}});
    badge_ = t.AddLabel({.kind = 131, .badge = style, .classCode = 0x08810000, .shapes = {road_}, .names = {name}});
    Use(t);
  }
  void Measure(const char* name) {
    w_ = maplib::display::TextWidth(name, 100, maplib::display::TextFont::Label);
    h_ = maplib::display::FontLineHeight(maplib::display::TextFont::Label);
  }
  FeatureId road_ = 0, badge_ = 0;
  int w_ = 0, h_ = 0;
};

TEST_F(StyleBadges, PlacedOnTheLongestVisibleSegmentOfTheFirstRoadWithRoom) {
  Build(3);
  const auto tr = Transform();
  Int16 x = 0, y = 0;
  ASSERT_TRUE(st::PlaceLabelOnLines(map_, F(badge_), Request(&tr), 10, 10, &x, &y));
  EXPECT_EQ(x, PxX(60));
  EXPECT_EQ(y, (PxY(60) + PxY(200)) / 2);
  // That place taken: the next longest segment.
  AddRectToDeclutter(x, y, x, y);
  ASSERT_TRUE(st::PlaceLabelOnLines(map_, F(badge_), Request(&tr), 10, 10, &x, &y));
  EXPECT_EQ(y, PxY(60));
  EXPECT_EQ(x, (PxX(20) + PxX(60)) / 2);
  // No map, no transform: no place.
  EXPECT_FALSE(st::PlaceLabelOnLines(nullptr, F(badge_), Request(&tr), 10, 10, &x, &y));
  EXPECT_FALSE(st::PlaceLabelOnLines(map_, F(badge_), Request(nullptr), 10, 10, &x, &y));
}

TEST_F(StyleBadges, HighwayShieldPixels) {
  Build(3, "5");
  Measure("5");
  const auto tr = Transform();
  const int W = w_ + 3, H = h_ + 1;
  Int16 x = 0, y = 0;
  ASSERT_TRUE(st::PlaceLabelOnLines(map_, F(badge_), Request(&tr), static_cast<Int16>(W), static_cast<UInt16>(H), &x, &y));
  Draw(badge_);
  const int L = x - W / 2, T = y - H / 2, R = L + W - 1, B = T + H;
  const COLORREF blue = RGB(0, 0, 255), red = RGB(255, 0, 0);
  EXPECT_EQ(At(L, T), red);  // the second red line runs over the top row
  EXPECT_EQ(At(L, T + 1), blue);
  EXPECT_EQ(At(R, B - 1), blue);
  EXPECT_EQ(At(L + 2, B), blue);
  EXPECT_EQ(At(x, B + 2), blue);
  EXPECT_EQ(At(R, T - 1), red);
  EXPECT_EQ(At(L - 1, T - 1), RGB(255, 255, 255));  // the red line ends before L - 1
  EXPECT_EQ(At(L, T - 1), red);
  EXPECT_EQ(At(x, T - 2), red);
  EXPECT_EQ(At(L + 1, T - 2), RGB(255, 255, 255));
  int white = 0;
  for (int yy = T; yy < B; ++yy)
    for (int xx = L; xx <= R; ++xx) white += At(xx, yy) == RGB(255, 255, 255);
  EXPECT_GT(white, 3);  // the number, in white
  EXPECT_EQ(st::LabelTableCount(), 1);
  EXPECT_TRUE(DeclutterRectCollides(static_cast<Int16>(L), static_cast<Int16>(T), static_cast<Int16>(L),
                                    static_cast<Int16>(T)));
  // Labelled once per draw.
  const int before = PaintedCount();
  Draw(badge_);
  EXPECT_EQ(PaintedCount(), before);
}

TEST_F(StyleBadges, BoxAndShieldOutlines) {
  Build(1, "12");
  Measure("12");
  const auto tr = Transform();
  Int16 x = 0, y = 0;
  ASSERT_TRUE(st::PlaceLabelOnLines(map_, F(badge_), Request(&tr), static_cast<Int16>(w_ + 3),
                                    static_cast<UInt16>(h_ + 1), &x, &y));
  Draw(badge_);
  const int left = x - (w_ + 3) / 2, top = y - (h_ + 1) / 2 - 1;
  const COLORREF dark = Colour(215);
  EXPECT_EQ(At(left, top), dark);
  EXPECT_EQ(At(left + w_ + 6, top + h_ + 3), dark);
  EXPECT_EQ(At(left + 1, top + 1), RGB(255, 255, 255));
  EXPECT_NE(At(left + w_ + 7, top), dark);
  EXPECT_GT(Ink(left, top, left + w_ + 6, top + h_ + 3), 5);

  TearDown();
  SetUp();
  Build(2, "I");
  Measure("I");
  const int W0 = std::max(w_ + 3, h_);
  ASSERT_TRUE(st::PlaceLabelOnLines(map_, F(badge_), Request(&tr), static_cast<Int16>(W0),
                                    static_cast<UInt16>(h_ - 2), &x, &y));
  Draw(badge_);
  const int L = x - W0 / 2 - 1, T = y - (h_ - 2) / 2 - 1, R = L + W0 + 1, B = T + h_ - 1;
  EXPECT_EQ(At(L, T + 1), dark);          // left side
  EXPECT_EQ(At(R, B - 1), dark);          // right side
  EXPECT_EQ(At(L - 1, T), dark);          // the rounded corners
  EXPECT_EQ(At(R + 1, T), dark);
  EXPECT_EQ(At(x, T - 1), dark);          // the notch on top
  EXPECT_EQ(At(x, T), RGB(255, 255, 255));
  EXPECT_EQ(At(x, B + 2), dark);          // the point below
  EXPECT_EQ(At(x, B + 1), RGB(255, 255, 255));
  EXPECT_EQ(At(L + 1, B + 1), RGB(255, 255, 255));
}

TEST_F(StyleBadges, AnOddReferenceOrAMissingRoadGetsNoBadge) {
  Build(3);
  const std::uint16_t labelAt = offsets_.at(static_cast<std::size_t>(badge_));
  bytes_[labelAt + 13] |= 1;  // the reference becomes odd
  Draw(badge_);
  EXPECT_EQ(PaintedCount(), 0);
  bytes_[labelAt + 13] &= 0xFE;
  bytes_[labelAt + 12] = 0x7F;  // far beyond the record
  Draw(badge_);
  EXPECT_EQ(PaintedCount(), 0);
  EXPECT_EQ(st::LabelTableCount(), 0);
}

TEST_F(StyleDraw, StreetNamesRunAlongTheLongestSegmentOnce) {
  Tile t;
  const FeatureId shortRun = t.AddShape({.kind = 3, .classCode = 0x11070440, .points = {{20, 30}, {60, 30}}});
  const FeatureId longRun = t.AddShape({.kind = 10, .classCode = 0x11070440, .points = {{20, 150}, {230, 150}}});
  const FeatureId name = t.AddLabel({.kind = 130, .classCode = 0x08810000, .shapes = {shortRun, longRun},
                                     .names = {"!main st", "Other"}});
  const FeatureId same = t.AddLabel({.kind = 130, .classCode = 0x08810000, .shapes = {shortRun}, .names = {"!main st"}});
  Use(t);
  Draw(name);
  const int y = PxY(150);
  const int h = maplib::display::FontLineHeight(maplib::display::TextFont::Turned);
  EXPECT_GT(Ink(0, y - h - 2, 240, y + 1), 20);  // above the long run
  EXPECT_EQ(Ink(0, 0, 240, PxY(30) + 2), 0);
  EXPECT_EQ(st::LabelTableCount(), 1);
  EXPECT_TRUE(DeclutterLineCollides(120, static_cast<Int16>(y - h), 121, static_cast<Int16>(y - h)));
  const int before = PaintedCount();
  Draw(same);  // already labelled
  EXPECT_EQ(PaintedCount(), before);
}

TEST_F(StyleDraw, NamesNeedRoomAlongTheirSegment) {
  // 9 x 9 pixels: squared length 162 holds a text up to 25 pixels wide.
  devPoint s{}, e{};
  EXPECT_FALSE(st::PlaceTextAlongSegment({100, 100}, {109, 109}, 26, 12, &s, &e));
  EXPECT_TRUE(st::PlaceTextAlongSegment({100, 100}, {109, 109}, 25, 12, &s, &e));
  // Squared length below 100: never.
  EXPECT_FALSE(st::PlaceTextAlongSegment({100, 100}, {107, 107}, 1, 12, &s, &e));
  // The same place again collides with the lines just claimed.
  EXPECT_FALSE(st::PlaceTextAlongSegment({100, 100}, {109, 109}, 25, 12, &s, &e));
  // Off the draw rectangle: refused.
  EXPECT_FALSE(st::PlaceTextAlongSegment({-300, 5}, {-200, 5}, 25, 12, &s, &e));
}

}  // namespace
