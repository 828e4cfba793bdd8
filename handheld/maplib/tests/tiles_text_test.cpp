// Label text writers and the geometry of street names along their runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "display/display.h"
#include "testing/mapbuilder.h"
#include "tiles/street_name.h"
#include "tiles/text.h"

namespace {

using namespace maplib::tiles;
namespace d = maplib::display;

// A white 64 x 40 surface that is the current draw's context.
struct Surface {
  Surface() {
    dc = CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);  // a memory DC's own bitmap is monochrome
    bmp = CreateCompatibleBitmap(screen, 64, 40);
    ReleaseDC(nullptr, screen);
    old = SelectObject(dc, bmp);
    HGDIOBJ pen = SelectObject(dc, GetStockObject(WHITE_PEN));
    Rectangle(dc, 0, 0, 64, 40);  // the context starts with a white brush
    SelectObject(dc, pen);
    previous = d::SetDrawDC(dc);
  }
  ~Surface() {
    d::SetDrawDC(previous);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  // Pixels of that colour, within what a 16-bit surface keeps of it.
  bool Is(int x, int y, COLORREF c) const {
    const COLORREF p = GetPixel(dc, x, y);
    auto near = [](int a, int b) { return a - b <= 8 && b - a <= 8; };
    return near(GetRValue(p), GetRValue(c)) && near(GetGValue(p), GetGValue(c)) && near(GetBValue(p), GetBValue(c));
  }
  int Count(COLORREF c) const {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x) n += Is(x, y, c);
    return n;
  }
  HDC dc, previous;
  HBITMAP bmp;
  HGDIOBJ old;
};

TEST(TextWriters, PlainTextWithGreyShadowBelowRight) {
  Surface s;
  LOGFONTW lf{};
  lf.lfHeight = 20;
  HFONT mine = CreateFontIndirectW(&lf);
  HGDIOBJ before = SelectObject(s.dc, mine);
  SetBkMode(s.dc, OPAQUE);
  TextDrawPlain("IIII", 4, 4, 4, true);
  EXPECT_GT(s.Count(RGB(0, 0, 0)), 0);
  EXPECT_GT(s.Count(kTextShadow), 0);
  // The shadow lies one pixel right and down of the black text: the pixel
  // to the right of a black pixel's column end is grey somewhere.
  bool shadowRight = false;
  for (int y = 0; y + 1 < 40; ++y)
    for (int x = 0; x + 1 < 64; ++x)
      if (s.Is(x, y, RGB(0, 0, 0)) && s.Is(x + 1, y + 1, kTextShadow)) shadowRight = true;
  EXPECT_TRUE(shadowRight);
  // Font and background mode are the context's own again.
  EXPECT_EQ(SelectObject(s.dc, before), mine);
  EXPECT_EQ(SetBkMode(s.dc, OPAQUE), OPAQUE);
  DeleteObject(mine);
}

TEST(TextWriters, PlainTextWithoutShadowAndOutsideADraw) {
  {
    Surface s;
    SetTextColor(s.dc, RGB(255, 0, 0));
    TextDrawPlain("IIII", 4, 4, 4, false);
    EXPECT_EQ(s.Count(kTextShadow), 0);
    EXPECT_GT(s.Count(RGB(255, 0, 0)), 0);
    // Transparent: the white around the strokes stays.
    EXPECT_GT(s.Count(RGB(255, 255, 255)), 64 * 40 / 2);
  }
  TextDrawPlain("IIII", 4, 4, 4, true);  // no draw: nothing happens
  TextDrawRotated("IIII", 4, devPoint{0, 0}, devPoint{10, 0});
}

TEST(TextWriters, RotatedTextAngle) {
  struct Case {
    devPoint end;
    LONG tenths;
  } cases[] = {{{10, 0}, 0}, {{0, -10}, 900}, {{-10, 0}, 1800}, {{0, 10}, 2700}, {{10, -10}, 450}, {{10, 10}, 3150}};
  for (const Case& c : cases) EXPECT_EQ(TextAngleTenths(devPoint{0, 0}, c.end), c.tenths) << c.end.x << "," << c.end.y;

  Surface s;
  TextDrawRotated("IIII", 4, devPoint{10, 30}, devPoint{50, 5});
  EXPECT_GT(s.Count(RGB(0, 0, 0)), 0);
}

// A street of two runs, named "!main st".
struct Street {
  mapbuilder::Tile t = mapbuilder::Tile::Spanning({0x40000000, 0x50000000, 0x40010000, 0x50010000});
  mapbuilder::Bytes bytes;
  std::vector<std::uint16_t> off;
  int a, b, label;
  Street(std::vector<mapbuilder::Pt> first, std::vector<mapbuilder::Pt> second, std::uint8_t secondKind = 3) {
    a = t.AddShape({.kind = 3, .points = std::move(first)});
    b = t.AddShape({.kind = secondKind, .points = std::move(second)});
    label = t.AddLabel({.kind = 130, .shapes = {a, b}, .names = {"!main st", "HWY 9"}});
    bytes = t.Encode(&off);
  }
  TileRecord rec() const { return {bytes.data(), static_cast<UInt32>(bytes.size())}; }
  Feature at(int id) const { return TilePointer(rec(), off.at(id)); }
};

TEST(StreetNames, TextAndChosenRun) {
  Street equal({{0, 0}, {10, 0}}, {{5, 5}, {5, 15}});
  char text[32];
  EXPECT_EQ(StreetNameText(equal.at(equal.label), text, sizeof text), 7);
  EXPECT_STREQ(text, "MAIN ST");
  char small[5];
  StreetNameText(equal.at(equal.label), small, sizeof small);
  EXPECT_STREQ(small, "MAIN");
  // Equal squared lengths keep the first run.
  EXPECT_EQ(LabelChooseStreetRun(equal.rec(), equal.at(equal.label)).data, equal.at(equal.a).data);
  // A longer later run wins; the score is over all segments.
  Street longer({{0, 0}, {10, 0}}, {{0, 0}, {6, 0}, {6, 6}, {0, 6}});  // 100 against 108
  EXPECT_EQ(ShapeRunScore(longer.at(longer.b)), 108u);
  EXPECT_EQ(LabelChooseStreetRun(longer.rec(), longer.at(longer.label)).data, longer.at(longer.b).data);
  // The chosen run must be a line with at least two points.
  Street area({{0, 0}, {1, 0}}, {{0, 0}, {50, 0}, {50, 50}}, 4);
  EXPECT_FALSE(LabelChooseStreetRun(area.rec(), area.at(area.label)));
  Street single({{0, 0}}, {{3, 3}});
  EXPECT_FALSE(LabelChooseStreetRun(single.rec(), single.at(single.label)));
}

TEST(StreetNames, LongestSegmentKeepsTheEarlierOnTies) {
  const devPoint pts[] = {{0, 0}, {3, 4}, {6, 8}, {6, 0}, {0, 0}};  // 25, 25, 64, 36
  UInt16 i = 9;
  ASSERT_TRUE(LongestSegment(pts, 5, &i));
  EXPECT_EQ(i, 2);
  ASSERT_TRUE(LongestSegment(pts, 3, &i));
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(LongestSegment(pts, 1, &i));
}

// A segment grows over its neighbours only while they go on along its line,
// and the stretch is cut to the rectangle (0, 0)-(239, 319).
TEST(StreetNames, TheStraightStretchOfASegment) {
  struct Case {
    const char* what;
    std::vector<devPoint> points;
    UInt16 segment;
    bool found;
    devPoint from, to;
  } cases[] = {
      {"a lone segment", {{20, 50}, {60, 50}}, 0, true, {20, 50}, {60, 50}},
      {"a street through a point every 19 pixels", {{10, 50}, {29, 50}, {48, 50}, {67, 50}, {86, 50}}, 2, true,
       {10, 50}, {86, 50}},
      {"points a pixel off its line still count", {{10, 50}, {30, 50}, {50, 51}, {70, 49}, {90, 52}}, 0, true,
       {10, 50}, {70, 50}},
      {"a bend ends the stretch", {{10, 50}, {30, 50}, {50, 50}, {50, 90}, {50, 130}}, 0, true, {10, 50}, {50, 50}},
      {"so does a turn back along the line", {{10, 50}, {40, 50}, {70, 50}, {20, 50}}, 0, true, {10, 50}, {70, 50}},
      {"a slanting stretch", {{0, 0}, {10, 10}, {20, 20}, {30, 30}}, 1, true, {0, 0}, {30, 30}},
      {"cut where it leaves the rectangle", {{-100, 200}, {-50, 200}, {100, 200}, {300, 200}, {400, 200}}, 1, true,
       {0, 200}, {239, 200}},
      {"nothing of it inside", {{-100, 10}, {-50, 10}, {-10, 10}}, 0, false, {}, {}},
      {"a segment of no length", {{5, 5}, {5, 5}, {30, 5}}, 0, false, {}, {}},
      {"no such segment", {{5, 5}, {30, 5}}, 1, false, {}, {}},
  };
  for (const Case& c : cases) {
    devPoint from{-1, -1}, to{-1, -1};
    EXPECT_EQ(StraightStretchIn(c.points.data(), static_cast<UInt16>(c.points.size()), c.segment, 0, 0, 239, 319,
                                &from, &to),
              c.found)
        << c.what;
    if (!c.found) continue;
    EXPECT_EQ(from.x, c.from.x) << c.what;
    EXPECT_EQ(from.y, c.from.y) << c.what;
    EXPECT_EQ(to.x, c.to.x) << c.what;
    EXPECT_EQ(to.y, c.to.y) << c.what;
  }
}

TEST(StreetNames, PlacementAlongASegment) {
  // A 9 x 9 segment (squared length 162) holds a name up to 25 pixels wide.
  NamePlacement p;
  EXPECT_TRUE(PlaceNameAlongSegment({0, 0}, {9, 9}, 25, 12, 0, &p));
  EXPECT_FALSE(PlaceNameAlongSegment({0, 0}, {9, 9}, 26, 12, 0, &p));
  EXPECT_FALSE(PlaceNameAlongSegment({0, 0}, {9, 4}, 1, 12, 0, &p));  // 97 < 100

  // A level street from right to left: the text runs left to right, lifted
  // h above it (screen y grows downward), the declutter lines h / 2 and h
  // back toward the street.
  ASSERT_TRUE(PlaceNameAlongSegment({100, 50}, {20, 50}, 40, 12, 0, &p));
  EXPECT_EQ(p.start.x, 40);
  EXPECT_EQ(p.end.x, 80);
  EXPECT_EQ(p.start.y, 38);
  EXPECT_EQ(p.end.y, 38);
  EXPECT_EQ(p.midStart.y, 44);
  EXPECT_EQ(p.lowStart.y, 50);
  EXPECT_EQ(p.lowEnd.x, 80);

  // Rising to the right at 45 degrees: the text goes up to the right.
  ASSERT_TRUE(PlaceNameAlongSegment({0, 100}, {100, 0}, 20, 10, 0, &p));
  EXPECT_LT(p.end.y, p.start.y);
  EXPECT_GT(p.end.x, p.start.x);
}

// The bound from tile units never says "too short" of a run that has a
// segment of the length on the screen, turned or not: checked against the
// points FeatureGetPoints really gives, over random runs, steps and turns.
TEST(StreetNames, RunMayReachNeverMissesALongEnoughSegment) {
  std::mt19937 rng(36);
  std::uniform_int_distribution<int> unit(0, 255), near(-6, 6), points(2, 8), heading(0, 359), pick(0, 3);
  std::uniform_int_distribution<UInt32> step(1u << 12, 12u << 16);
  int shortRuns = 0;
  for (int n = 0; n < 4000; ++n) {
    const int count = points(rng);
    std::vector<UInt8> rec(16 + 2 * count, 0);
    rec[0] = 3;
    rec[15] = static_cast<UInt8>(count);
    int x = unit(rng), y = unit(rng);
    for (int i = 0; i < count; ++i) {
      // Mostly short steps, as a dense street's blocks are; now and then a jump.
      if (pick(rng) == 0) {
        x = unit(rng), y = unit(rng);
      } else {
        x = std::clamp(x + near(rng), 0, 255), y = std::clamp(y + near(rng), 0, 255);
      }
      rec[16 + 2 * i] = static_cast<UInt8>(x);
      rec[17 + 2 * i] = static_cast<UInt8>(y);
    }
    const Feature run{rec.data(), static_cast<UInt32>(rec.size())};
    const UInt32 xs = step(rng), ys = pick(rng) == 0 ? xs : step(rng);
    const devPoint origin{near(rng) * 40, near(rng) * 40};
    const bool turned = n % 2 == 1;
    PointRotation rotation;
    if (turned) {
      const double a = heading(rng) * 3.14159265358979323846 / 180;
      rotation = PointRotation{std::sin(a), std::cos(a), devPoint{120, 160}};
    }
    std::vector<devPoint> pts(count);
    UInt16 got = 0;
    ASSERT_TRUE(FeatureGetPoints(run, &got, pts.data(), static_cast<UInt16>(count), xs, ys, origin,
                                 turned ? &rotation : nullptr));
    std::int64_t longest = 0;
    for (int i = 0; i + 1 < count; ++i) {
      const std::int64_t dx = std::int64_t{pts[i + 1].x} - pts[i].x, dy = std::int64_t{pts[i + 1].y} - pts[i].y;
      longest = std::max(longest, dx * dx + dy * dy);
    }
    for (UInt32 length : {3u, 10u, 25u}) {
      const bool may = RunMayReach(run, xs, ys, origin, turned ? &rotation : nullptr, length);
      if (longest >= std::int64_t{length} * length) {
        EXPECT_TRUE(may) << "run " << n << " length " << length << " longest^2 " << longest;
      }
      if (!may) ++shortRuns;
    }
  }
  // And it is worth asking: many runs are known to be too short.
  EXPECT_GT(shortRuns, 300);
  // A run it cannot read may be anything.
  const UInt8 damaged[16] = {3};
  EXPECT_TRUE(RunMayReach(Feature{damaged, 10}, 1u << 16, 1u << 16, devPoint{0, 0}, nullptr, 10));
}

// The box of a run's points and its longest steps along each axis, for
// runs of every length from 2 to 70 points (a long street's run is read
// sixteen or eight points at a time, both ways, a short one point by
// point), against a plain
// scan: the box as `units`, each axis's longest step by the length at which
// the answer turns, with one pixel per unit along that axis and a step of
// one pixel at most along the other.
// Turned, a run may reach `length` when the square root of its longest
// steps' squared length, plus the truncations' 2.8285, squares to at least
// length^2: the answer for every step length near and far from the bound.
TEST(StreetNames, TurnedReachIsTheRootBound) {
  const PointRotation rotation{0.5, std::sqrt(0.75), {0, 0}};
  for (UInt32 length = 1; length <= 60; ++length) {
    for (int ax = 0; ax <= 70; ++ax) {
      for (int ay = 0; ay <= 70; ay += 1 + ax % 3) {
        NameRun name;
        name.run = Feature{nullptr, 0};
        name.scanned = true;
        name.ax = static_cast<UInt8>(ax);
        name.ay = static_cast<UInt8>(ay);
        // One pixel a unit: the longest steps are ax and ay pixels.
        const double bound = std::sqrt(double(ax * ax + ay * ay)) + 2.8285;
        ASSERT_EQ(NameRunMayReach(name, 1u << 16, 1u << 16, devPoint{0, 0}, &rotation, length),
                  bound * bound >= double(length) * length)
            << "length " << length << ", steps " << ax << " " << ay;
      }
    }
  }
}

TEST(StreetNames, RunMayReachReadsEveryPointOfARun) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> unit(0, 255), near(-9, 9), pick(0, 5);
  // Sixteen points a step where the processor can, and eight.
  struct NarrowScans {
    explicit NarrowScans(bool on) { maplib::tiles::for_tests::UseNarrowRunScans(on); }
    ~NarrowScans() { maplib::tiles::for_tests::UseNarrowRunScans(false); }
  };
  for (int count = 2; count <= 70; ++count) {
    for (int round = 0; round < 6; ++round) {
      const NarrowScans narrow(round % 2 == 1);
      std::vector<UInt8> rec(16 + 2 * count, 0);
      rec[0] = 3;
      rec[15] = static_cast<UInt8>(count);
      int x = unit(rng), y = unit(rng);
      int box[4] = {255, 255, 0, 0}, ax = 0, ay = 0;
      for (int i = 0; i < count; ++i) {
        const int px = x, py = y;
        if (pick(rng) == 0) {
          x = unit(rng), y = unit(rng);  // now and then a jump, now at the start, now at the end
        } else {
          x = std::clamp(x + near(rng), 0, 255), y = std::clamp(y + near(rng), 0, 255);
        }
        if (i == 0) x = px, y = py;
        rec[16 + 2 * i] = static_cast<UInt8>(x);
        rec[17 + 2 * i] = static_cast<UInt8>(y);
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
        if (i > 0) ax = std::max(ax, std::abs(x - px)), ay = std::max(ay, std::abs(y - py));
      }
      const Feature run{rec.data(), static_cast<UInt32>(rec.size())};
      UInt8 units[4] = {};
      RunMayReach(run, 1u << 16, 1u << 16, devPoint{0, 0}, nullptr, 1, units);
      EXPECT_EQ(std::vector<int>(units, units + 4), std::vector<int>(box, box + 4)) << count << " points";
      // One pixel per unit along x, a step of at most one pixel along y: the
      // longest segment is ax pixels, or a little more when y moves too.
      const bool yMoves = ay > 0, xMoves = ax > 0;
      EXPECT_TRUE(RunMayReach(run, 1u << 16, 1, devPoint{0, 0}, nullptr, std::max(ax, 1) - (xMoves || yMoves ? 0 : 1)))
          << count << " points, x steps of " << ax;
      EXPECT_FALSE(RunMayReach(run, 1u << 16, 1, devPoint{0, 0}, nullptr, ax + 1 + (xMoves ? 0 : 1)))
          << count << " points, x steps of " << ax;
      EXPECT_TRUE(RunMayReach(run, 1, 1u << 16, devPoint{0, 0}, nullptr, std::max(ay, 1) - (xMoves || yMoves ? 0 : 1)))
          << count << " points, y steps of " << ay;
      EXPECT_FALSE(RunMayReach(run, 1, 1u << 16, devPoint{0, 0}, nullptr, ay + 1 + (yMoves ? 0 : 1)))
          << count << " points, y steps of " << ay;
    }
  }
}

// What LabelNameRun reads once answers as LabelChooseStreetRun and
// RunMayReach read every time: over names of one to three random runs, at
// steps that make x, then y, the longer axis, turned and not.
TEST(StreetNames, AKeptNameRunAnswersAsTheRunItself) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> unit(0, 255), count(2, 40), refs(1, 3);
  mapbuilder::Tile t = mapbuilder::Tile::Spanning({1000, 1000, 2000, 2000});
  std::vector<mapbuilder::FeatureId> lines, names;
  for (int k = 0; k < 30; ++k) {
    mapbuilder::Shape s;
    s.kind = 3;
    for (int i = count(rng); i > 0; --i)
      s.points.push_back({static_cast<std::uint8_t>(unit(rng)), static_cast<std::uint8_t>(unit(rng) / 8)});
    lines.push_back(t.AddShape(s));
  }
  for (int k = 0; k < 30; ++k) {
    mapbuilder::Label l;
    l.kind = 130;
    for (int r = refs(rng); r > 0; --r) l.shapes.push_back(lines[static_cast<std::size_t>(unit(rng)) % lines.size()]);
    l.names = {"Elm St"};
    names.push_back(t.AddLabel(l));
  }
  std::vector<std::uint16_t> offsets;
  const mapbuilder::Bytes bytes = t.Encode(&offsets);
  const TileRecord tile{bytes.data(), static_cast<UInt32>(bytes.size())};
  const PointRotation turn{0.5, 0.8660254037844386, devPoint{120, 160}};
  for (const mapbuilder::FeatureId id : names) {
    const Feature label = TilePointer(tile, offsets[id]);
    const NameRun kept = LabelNameRun(tile, label);
    const Feature run = LabelChooseStreetRun(tile, label);
    ASSERT_EQ(kept.run.data, run.data);
    for (const PointRotation* rotation : {static_cast<const PointRotation*>(nullptr), &turn}) {
      for (const auto& [xstep, ystep] : {std::pair<UInt32, UInt32>{1u << 16, 1u << 12}, {1u << 12, 1u << 16}}) {
        for (UInt32 length = 1; length < 300; length += 7) {
          UInt8 a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 4};
          EXPECT_EQ(NameRunMayReach(kept, xstep, ystep, devPoint{5, 7}, rotation, length, a),
                    RunMayReach(run, xstep, ystep, devPoint{5, 7}, rotation, length, b))
              << "length " << length;
          EXPECT_EQ(std::vector<UInt8>(a, a + 4), std::vector<UInt8>(b, b + 4));
        }
      }
    }
  }
}

}  // namespace
