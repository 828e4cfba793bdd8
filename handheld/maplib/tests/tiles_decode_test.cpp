// Tile record and feature accessors over records made by the map builder,
// field by field, and over damaged copies of them.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "map/view.h"
#include "testing/mapbuilder.h"
#include "tiles/tile.h"

namespace {

using namespace maplib::tiles;
using mapbuilder::Bytes;

constexpr mapbuilder::Box kBox{0x3D800000, 0x59F00000, 0x3D900000, 0x5A100000};

// One tile with a line of each kind, an area, a kind-65 feature, labels of
// every kind and a group table; ids name the features.
struct StreetTile {
  mapbuilder::Tile t = mapbuilder::Tile::Spanning(kBox);
  int main, runs, area, link65, street, poi, badge, searchPoi;
  Bytes bytes;
  std::vector<std::uint16_t> off;

  StreetTile() {
    main = t.AddShape({.kind = 3, .colour1 = 7, .colour2 = 9, .classCode = 0x11070440,
                       .points = {{0, 0}, {128, 64}, {255, 255}},
                       .ranges = {{1, 99, 2, 100}}});
    runs = t.AddShape({.kind = 10, .classCode = 0x11070830,
                       .points = {{0, 0}, {50, 50}, {100, 100}, {200, 200}},
                       .ranges = {{100, 198, 101, 199, 0}, {200, 298, 201, 299, 2}},
                       .ranges32 = true});
    area = t.AddShape({.kind = 4, .flags = 1, .classCode = 0x11840000,
                       .box = std::array<std::uint8_t, 4>{1, 2, 3, 4}, .points = {{1, 2}, {3, 2}, {3, 4}}});
    link65 = t.AddShape({.kind = 65, .stretch = {{0x3D900100, 0x5A100200}, {0x3D900300, 0x5A100400}}});
    street = t.AddLabel({.kind = 130, .classCode = 0x11040000, .shapes = {main, runs}, .names = {"!MAIN", "HWY 1"}});
    poi = t.AddLabel({.kind = 128, .classCode = 0x40000721, .levelClass = 2, .point = {40, 60}, .names = {"PARK"}});
    badge = t.AddLabel({.kind = 131, .badge = 5, .classCode = 0x11050000, .names = {}});
    searchPoi = t.AddSearchable({.kind = 129, .classCode = 0x40000100, .point = {7, 8}, .names = {"PO"}});
    t.shape(main).name = street;
    t.shape(main).label = street;
    t.shape(link65).link = area;
    t.LinkRing({main, runs});
    t.AddGroup({.place = 3, .firstShape = main, .lastShape = runs, .firstLabel = street, .lastLabel = poi});
    t.AddGroup({.place = 4, .firstShape = area, .lastShape = area, .firstLabel = searchPoi, .lastLabel = searchPoi});
    bytes = t.Encode(&off);
  }
  TileRecord rec() const { return TileRecord{bytes.data(), static_cast<UInt32>(bytes.size())}; }
  Feature at(int id) const { return TilePointer(rec(), off.at(id)); }
};

TEST(TileDecode, HeaderAndOffsetTables) {
  StreetTile s;
  s.t.xstep = 0x10203;
  s.t.background = 29;
  s.t.flags = 1;
  s.bytes = s.t.Encode(&s.off);
  TileHeader h;
  ASSERT_TRUE(TileReadHeader(s.rec(), &h));
  EXPECT_EQ(h.box.xmin, kBox.xmin);
  EXPECT_EQ(h.box.ymax, kBox.ymax);
  EXPECT_EQ(h.xstep, 0x10203u);
  EXPECT_EQ(h.background, 29);
  EXPECT_EQ(h.flags, 1);
  EXPECT_EQ(h.shapes, 4);
  EXPECT_EQ(h.labels, 3);
  EXPECT_EQ(h.searchable, 1);
  EXPECT_EQ(h.groups, 2);

  const TileRecord r = s.rec();
  // Entries 0..A+B-1 are features; the searchable entry lies beyond them.
  EXPECT_EQ(TileGetFeature(r, 0).data, s.at(s.main).data);
  EXPECT_EQ(TileGetFeature(r, 4).data, s.at(s.street).data);
  EXPECT_EQ(TileGetFeature(r, 6).data, s.at(s.badge).data);
  EXPECT_FALSE(TileGetFeature(r, 7));
  EXPECT_EQ(TileGetLabel(r, 1).data, s.at(s.poi).data);
  EXPECT_FALSE(TileGetLabel(r, 3));
  EXPECT_EQ(TileGetSearchable(r, 0).data, s.at(s.searchPoi).data);
  EXPECT_FALSE(TileGetSearchable(r, 1));
  EXPECT_TRUE(FeatureIsLabel(TileGetLabel(r, 0)));
  EXPECT_FALSE(FeatureIsLabel(TileGetFeature(r, 0)));
  EXPECT_FALSE(FeatureIsLabel(Feature{}));

  // Offsets that name no feature.
  EXPECT_FALSE(TilePointer(r, 0));
  EXPECT_FALSE(TilePointer(r, static_cast<UInt16>(s.off[s.main] + 1)));
  EXPECT_FALSE(TilePointer(r, static_cast<UInt16>(s.bytes.size() + (s.bytes.size() % 2))));
  EXPECT_FALSE(TilePointer(TileRecord{}, 50));
}

TEST(TileDecode, OddOrZeroTableEntriesAndLabelKinds) {
  mapbuilder::Tile t = mapbuilder::Tile::Spanning(kBox);
  const int line = t.AddShape({.kind = 3, .points = {{0, 0}, {1, 1}}});
  t.shapeTable.push_back(mapbuilder::Tile::RawEntry(0));
  t.shapeTable.push_back(mapbuilder::Tile::RawEntry(77));
  t.labelTable.push_back(line);  // a shape listed as a label
  const Bytes b = t.Encode();
  const TileRecord r{b.data(), static_cast<UInt32>(b.size())};
  EXPECT_TRUE(TileGetFeature(r, 0));
  EXPECT_FALSE(TileGetFeature(r, 1));
  EXPECT_FALSE(TileGetFeature(r, 2));
  EXPECT_TRUE(TileGetFeature(r, 3));  // any kind by index
  EXPECT_FALSE(TileGetLabel(r, 0));   // but not as a label
}

TEST(TileDecode, ShapeAndLabelFieldsAsStored) {
  StreetTile s;
  ShapeHeader h;
  ASSERT_TRUE(ShapeReadHeader(s.at(s.main), &h));
  EXPECT_EQ(h.kind, 3);
  EXPECT_EQ(h.colour1, 7);
  EXPECT_EQ(h.colour2, 9);
  EXPECT_EQ(h.flags, 0x80 | 0x10 | 0x08);
  EXPECT_EQ(h.label, s.off[s.street]);
  EXPECT_EQ(h.classCode, 0x11070440u);
  EXPECT_EQ(h.box[0], 0);
  EXPECT_EQ(h.box[3], 255);
  EXPECT_EQ(h.points, 3);
  ASSERT_TRUE(ShapeReadHeader(s.at(s.area), &h));
  EXPECT_EQ(std::vector<int>(h.box, h.box + 4), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(h.flags, 1);
  EXPECT_FALSE(ShapeReadHeader(s.at(s.poi), &h));

  LabelHeader l;
  ASSERT_TRUE(LabelReadHeader(s.at(s.street), &l));
  EXPECT_EQ(l.kind, 130);
  EXPECT_EQ(l.classCode, 0x11040000u);
  EXPECT_EQ(l.refs, 2);
  EXPECT_EQ(l.parts, 2);
  EXPECT_EQ(LabelGetShapeRef(s.at(s.street), 0), s.off[s.main]);
  EXPECT_EQ(LabelGetShapeRef(s.at(s.street), 1), s.off[s.runs]);
  EXPECT_EQ(LabelGetShapeRef(s.at(s.street), 2), 0);
  ASSERT_TRUE(LabelReadHeader(s.at(s.poi), &l));
  EXPECT_EQ(l.levelClass, 2);
  EXPECT_EQ(l.x, 40);
  EXPECT_EQ(l.y, 60);
  ASSERT_TRUE(LabelReadHeader(s.at(s.badge), &l));
  EXPECT_EQ(l.badge, 5);
  EXPECT_FALSE(LabelReadHeader(s.at(s.main), &l));
}

TEST(TileDecode, GroupTableGivesShapeAndLabelRanges) {
  StreetTile s;
  TileGroup g;
  ASSERT_TRUE(TileGetGroup(s.rec(), 0, &g));
  EXPECT_EQ(g.place, 3);
  EXPECT_EQ(g.firstShape, s.off[s.main]);
  EXPECT_EQ(g.lastShape, s.off[s.runs]);
  EXPECT_EQ(g.firstLabel, s.off[s.street]);
  EXPECT_EQ(g.lastLabel, s.off[s.poi]);
  EXPECT_FALSE(TileGetGroup(s.rec(), 2, &g));

  EXPECT_EQ(TileGroupOfOffset(s.rec(), s.off[s.runs], false), 3);
  EXPECT_EQ(TileGroupOfOffset(s.rec(), s.off[s.area], false), 4);
  EXPECT_EQ(TileGroupOfOffset(s.rec(), s.off[s.link65], false), kNoPlace);
  EXPECT_EQ(TileGroupOfOffset(s.rec(), s.off[s.poi], true), 3);
  EXPECT_EQ(TileGroupOfOffset(s.rec(), s.off[s.searchPoi], true), 4);
  EXPECT_EQ(TileGroupOfOffset(s.rec(), s.off[s.badge], true), kNoPlace);
}

TEST(TileDecode, PointsOnTheSearchPathUseStepAndShiftIn64Bits) {
  mapbuilder::Tile t;
  t.box = {0x80000000, 0x10000000, 0x90000000, 0x20000000};
  t.xstep = 0x02000000;  // 255 * step overflows 32 bits before the shift
  t.ystep = 0x00100001;
  t.shift = 8;
  t.AddShape({.kind = 3, .points = {{0, 0}, {255, 1}, {3, 255}}});
  const Bytes b = t.Encode();
  const TileRecord r{b.data(), static_cast<UInt32>(b.size())};
  TileHeader h;
  ASSERT_TRUE(TileReadHeader(r, &h));
  geoPoint pts[3];
  UInt16 n = 0;
  ASSERT_TRUE(FeatureGetTilePoints(TileGetFeature(r, 0), &n, pts, 3, h));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(pts[0].x, 0x80000000u);
  EXPECT_EQ(pts[1].x, 0x80000000u + static_cast<UInt32>((std::uint64_t{0x02000000} * 255) >> 8));
  EXPECT_EQ(pts[1].y, 0x10000000u + (0x00100001u >> 8));
  EXPECT_EQ(pts[2].y, 0x10000000u + static_cast<UInt32>((std::uint64_t{0x00100001} * 255) >> 8));
  // Too small an array writes nothing.
  EXPECT_FALSE(FeatureGetTilePoints(TileGetFeature(r, 0), &n, pts, 2, h));
  EXPECT_EQ(n, 0);
}

// Placing and turning gives RotatePoints' points exactly, at any angle,
// centre, origin and step, into device points and into the GDI's points:
// short shapes and long ones (placed eight points at a time, then turned),
// the four-point lanes (every length round a multiple of four) and the
// two-lane turns alike.
TEST(TileDecode, TurnedPointsAreRotatePointsOwn) {
  StreetTile s;
  std::mt19937 rng(36);
  std::uniform_int_distribution<int> unit(0, 255);
  mapbuilder::Tile t = mapbuilder::Tile::Spanning(kBox);
  std::vector<int> ids;
  for (int n : {4, 5, 6, 7, 8, 9, 15, 16, 17, 37}) {
    std::vector<mapbuilder::Pt> pts;
    for (int i = 0; i < n; ++i) pts.push_back({static_cast<std::uint8_t>(unit(rng)), static_cast<std::uint8_t>(unit(rng))});
    ids.push_back(t.AddShape({.kind = 3, .classCode = 0x11040000, .points = pts}));
  }
  std::vector<std::uint16_t> off;
  const Bytes bytes = t.Encode(&off);
  const TileRecord rec{bytes.data(), static_cast<UInt32>(bytes.size())};
  std::vector<Feature> features = {s.at(s.main), s.at(s.runs), s.at(s.area)};
  for (int id : ids) features.push_back(TilePointer(rec, off.at(static_cast<std::size_t>(id))));

  std::uniform_int_distribution<int> angle(0, 3599), near(-4000, 4000);
  std::uniform_int_distribution<UInt32> step(0x100, 0x400000), wide(0x1000000, 0x4000000);
  // Every way the processor allows in turn: the widest, two lanes, four
  // points at a time.
  struct Lanes {
    explicit Lanes(int way) {
      maplib::tiles::for_tests::UseTwoLaneTurns(way == 1);
      maplib::tiles::for_tests::UseFourPointTurns(way == 2);
    }
    ~Lanes() {
      maplib::tiles::for_tests::UseTwoLaneTurns(false);
      maplib::tiles::for_tests::UseFourPointTurns(false);
    }
  };
  for (int n = 0; n < 4000; ++n) {
    const Lanes lanes(n % 3);
    const double a = angle(rng) * 3.14159265358979 / 1800;
    const PointRotation turn{std::sin(a), std::cos(a), {near(rng), near(rng)}};
    // Steps below 2^24 and beyond (placed one point at a time).
    const bool beyond = n % 8 >= 6;
    const UInt32 xstep = beyond ? wide(rng) : step(rng), ystep = beyond ? wide(rng) : step(rng);
    const devPoint origin{near(rng) * 64, near(rng) * 64};
    for (const Feature f : features) {
      devPoint want[40];
      UInt16 n1 = 0, n2 = 0, n3 = 0;
      ASSERT_TRUE(FeatureGetPoints(f, &n2, want, 40, xstep, ystep, origin, nullptr));
      // Arrays of exactly the shape's points: a store past them is a fault.
      std::vector<devPoint> got(n2);
      std::vector<POINT> gdi(n2);
      ASSERT_TRUE(FeatureGetPoints(f, &n1, got.data(), n2, xstep, ystep, origin, &turn));
      ASSERT_TRUE(FeatureGetPoints(f, &n3, gdi.data(), n2, xstep, ystep, origin, &turn));
      ASSERT_EQ(n1, n2);
      ASSERT_EQ(n3, n2);
      RotatePoints(want, n2, turn.sine, turn.cosine, &turn.center, 0);
      for (UInt16 i = 0; i < n1; ++i) {
        ASSERT_EQ(got[i].x, want[i].x) << "case " << n << " point " << i;
        ASSERT_EQ(got[i].y, want[i].y) << "case " << n << " point " << i;
        ASSERT_EQ(gdi[i].x, want[i].x) << "case " << n << " point " << i;
        ASSERT_EQ(gdi[i].y, want[i].y) << "case " << n << " point " << i;
      }
      if (n2 > 0) {
        EXPECT_FALSE(FeatureGetPoints(f, &n1, gdi.data(), static_cast<UInt16>(n2 - 1), xstep, ystep, origin, &turn));
      }
    }
  }
}

// A turn's products are rounded each before they are summed, as RotatePoints
// rounds them: a fused multiply-add (which a compiler may use wherever the
// target has one) keeps one product exact. Sines and cosines a hair from 1
// and from 0 make sums that land on a whole number or just below it either
// way: (5, 1) and (-1, 5) from the centre under the first turn, (1, 5) and
// (-5, 1) under the second, each for one of the four products.
TEST(TileDecode, TurnedPointsRoundEachProduct) {
  const double nearOne = std::nextafter(1.0, 0.0), small = std::ldexp(3.0, -53);
  const PointRotation turns[] = {{small, nearOne, {100, 200}}, {nearOne, small, {100, 200}}};
  // One pixel a unit, the origin 6 to the left of and above the centre.
  const std::vector<mapbuilder::Pt> units = {{11, 7}, {5, 11}, {7, 11}, {1, 7}, {11, 7}, {5, 11}, {7, 11}, {1, 7}, {6, 6}};
  mapbuilder::Tile t = mapbuilder::Tile::Spanning(kBox);
  const int id = t.AddShape({.kind = 3, .classCode = 0x11040000, .points = units});
  std::vector<std::uint16_t> off;
  const Bytes bytes = t.Encode(&off);
  const TileRecord rec{bytes.data(), static_cast<UInt32>(bytes.size())};
  const Feature f = TilePointer(rec, off.at(static_cast<std::size_t>(id)));
  const devPoint origin{94, 194};
  for (const PointRotation& turn : turns) {
    for (int way = 0; way < 3; ++way) {
      maplib::tiles::for_tests::UseTwoLaneTurns(way == 1);
      maplib::tiles::for_tests::UseFourPointTurns(way == 2);
      std::vector<devPoint> want(units.size()), got(units.size());
      UInt16 n1 = 0, n2 = 0;
      ASSERT_TRUE(FeatureGetPoints(f, &n1, want.data(), static_cast<UInt16>(want.size()), 1u << 16, 1u << 16, origin,
                                   nullptr));
      RotatePoints(want.data(), n1, turn.sine, turn.cosine, &turn.center, 0);
      ASSERT_TRUE(FeatureGetPoints(f, &n2, got.data(), static_cast<UInt16>(got.size()), 1u << 16, 1u << 16, origin,
                                   &turn));
      ASSERT_EQ(n1, n2);
      for (UInt16 i = 0; i < n1; ++i) {
        EXPECT_EQ(got[i].x, want[i].x) << "way " << way << " point " << i;
        EXPECT_EQ(got[i].y, want[i].y) << "way " << way << " point " << i;
      }
    }
  }
  maplib::tiles::for_tests::UseTwoLaneTurns(false);
  maplib::tiles::for_tests::UseFourPointTurns(false);
}

TEST(TileDecode, PointsOnTheDrawPathUseOriginAndFixedSteps) {
  StreetTile s;
  devPoint pts[4];
  UInt16 n = 0;
  // 2.5 and 0.75 pixels per unit.
  ASSERT_TRUE(FeatureGetPoints(s.at(s.main), &n, pts, 4, 0x28000, 0xC000, devPoint{-10, 20}, nullptr));
  ASSERT_EQ(n, 3);
  EXPECT_EQ(pts[1].x, -10 + 320);
  EXPECT_EQ(pts[1].y, 20 + 48);
  EXPECT_EQ(pts[2].x, -10 + 637);  // (255 * 2.5) truncated
  // A step large enough that b * step overflows 32 bits.
  ASSERT_TRUE(FeatureGetPoints(s.at(s.main), &n, pts, 4, 0x02000000, 0x10000, devPoint{0, 0}, nullptr));
  EXPECT_EQ(pts[2].x, 255 * 512);

  // Turned a quarter about the centre: (dx, dy) goes to (dy, -dx).
  const PointRotation quarter{1.0, 0.0, {0, 0}};
  ASSERT_TRUE(FeatureGetPoints(s.at(s.main), &n, pts, 4, 0x10000, 0x10000, devPoint{0, 0}, &quarter));
  EXPECT_EQ(pts[1].x, 64);
  EXPECT_EQ(pts[1].y, -128);

  // Labels: kinds 128 and 129 have their own point, 130 and 131 none.
  ASSERT_TRUE(FeatureGetPoints(s.at(s.poi), &n, pts, 4, 0x10000, 0x10000, devPoint{1, 1}, nullptr));
  ASSERT_EQ(n, 1);
  EXPECT_EQ(pts[0].x, 41);
  EXPECT_EQ(pts[0].y, 61);
  ASSERT_TRUE(FeatureGetPoints(s.at(s.street), &n, pts, 4, 0x10000, 0x10000, devPoint{0, 0}, nullptr));
  EXPECT_EQ(n, 0);
  EXPECT_FALSE(FeatureGetPoints(Feature{}, &n, pts, 4, 0x10000, 0x10000, devPoint{0, 0}, nullptr));
}

// Shapes long enough to be placed eight and sixteen points at a time (both
// ways), with steps on both sides of the 2^24 below which that holds, and
// origins where the sum wraps: every point where the formula puts it, into
// both point types, and a capacity one short refused.
TEST(TileDecode, LongShapesPlaceEveryPointByTheFormula) {
  std::mt19937 rng(69);
  std::uniform_int_distribution<int> unit(0, 255);
  mapbuilder::Tile t = mapbuilder::Tile::Spanning(kBox);
  std::vector<int> ids;
  std::vector<std::vector<mapbuilder::Pt>> shapes;
  for (int n : {7, 8, 9, 16, 17, 31, 37, 255}) {
    std::vector<mapbuilder::Pt> pts;
    for (int i = 0; i < n; ++i) pts.push_back({static_cast<std::uint8_t>(unit(rng)), static_cast<std::uint8_t>(unit(rng))});
    pts.front() = {255, 0};
    pts.back() = {0, 255};
    ids.push_back(t.AddShape({.kind = 3, .classCode = 0x11040000, .points = pts}));
    shapes.push_back(pts);
  }
  std::vector<std::uint16_t> off;
  const Bytes bytes = t.Encode(&off);
  const TileRecord rec{bytes.data(), static_cast<UInt32>(bytes.size())};
  std::uniform_int_distribution<UInt32> anyStep(0, 0x2000000);
  const std::vector<UInt32> steps = {0, 1, 0xFFFF, 0x10000, 0x28000, 0xFFFFFF, 0x1000000, 0x1000001, 0xFFFFFFFF};
  const std::vector<devPoint> origins = {{0, 0}, {-10, 20}, {INT32_MAX - 100, INT32_MIN + 5}, {INT32_MIN, INT32_MAX}};
  // Sixteen at a time where the processor can, and eight.
  struct EightPoints {
    explicit EightPoints(bool on) { maplib::tiles::for_tests::UseEightPointPlacing(on); }
    ~EightPoints() { maplib::tiles::for_tests::UseEightPointPlacing(false); }
  };
  for (int round = 0; round < 400; ++round) {
    const EightPoints eight(round >= 200);
    const UInt32 xstep = round % 200 < 81 ? steps[round % 200 % 9] : anyStep(rng);
    const UInt32 ystep = round % 200 < 81 ? steps[round % 200 / 9] : anyStep(rng);
    const devPoint origin = origins[static_cast<std::size_t>(round) % origins.size()];
    for (std::size_t k = 0; k < ids.size(); ++k) {
      const Feature f = TilePointer(rec, off.at(static_cast<std::size_t>(ids[k])));
      const auto& want = shapes[k];
      std::vector<devPoint> dev(want.size());
      std::vector<POINT> gdi(want.size());
      UInt16 n1 = 0, n2 = 0;
      const UInt16 room = static_cast<UInt16>(want.size());
      ASSERT_TRUE(FeatureGetPoints(f, &n1, dev.data(), room, xstep, ystep, origin, nullptr));
      ASSERT_TRUE(FeatureGetPoints(f, &n2, gdi.data(), room, xstep, ystep, origin, nullptr));
      ASSERT_EQ(n1, want.size());
      ASSERT_EQ(n2, want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        const auto x = static_cast<Int32>(static_cast<UInt32>(origin.x) +
                                          static_cast<UInt32>((std::uint64_t{want[i].x} * xstep) >> 16));
        const auto y = static_cast<Int32>(static_cast<UInt32>(origin.y) +
                                          static_cast<UInt32>((std::uint64_t{want[i].y} * ystep) >> 16));
        ASSERT_EQ(dev[i].x, x) << "steps " << xstep << " " << ystep << " shape " << k << " point " << i;
        ASSERT_EQ(dev[i].y, y) << "steps " << xstep << " " << ystep << " shape " << k << " point " << i;
        ASSERT_EQ(gdi[i].x, x) << "point " << i;
        ASSERT_EQ(gdi[i].y, y) << "point " << i;
      }
      EXPECT_FALSE(FeatureGetPoints(f, &n1, dev.data(), static_cast<UInt16>(room - 1), xstep, ystep, origin, nullptr));
      EXPECT_EQ(n1, 0);
    }
  }
}

TEST(TileDecode, NamesJoinedAndLineNameIsLittleEndian) {
  StreetTile s;
  char text[256];
  EXPECT_EQ(LabelJoinNames(LabelGetNames(s.at(s.street)), text, sizeof text), 13);
  EXPECT_STREQ(text, "!MAIN | HWY 1");
  LabelJoinNames(LabelGetNames(s.at(s.badge)), text, sizeof text);
  EXPECT_STREQ(text, "");
  char small[6];
  LabelJoinNames(LabelGetNames(s.at(s.street)), small, sizeof small);
  EXPECT_STREQ(small, "!MAIN");

  // The name offset after the points is stored low byte first.
  const std::size_t after = s.off[s.main] + 16 + 2 * 3;
  EXPECT_EQ(s.bytes[after], s.off[s.street] & 0xFF);
  EXPECT_EQ(s.bytes[after + 1], s.off[s.street] >> 8);
  EXPECT_EQ(LineGetName(s.rec(), s.at(s.main)).data, s.at(s.street).data);
  EXPECT_FALSE(LineGetName(s.rec(), s.at(s.runs)));  // no name bit
  EXPECT_FALSE(LineGetName(s.rec(), s.at(s.area)));

  // Bytes 0x34 0x12 name offset 0x1234.
  Bytes big = s.bytes;
  big.resize(0x1300, 0);
  big[after] = 0x34;
  big[after + 1] = 0x12;
  const TileRecord r{big.data(), static_cast<UInt32>(big.size())};
  EXPECT_EQ(LineGetName(r, TilePointer(r, s.off[s.main])).data, big.data() + 0x1234);
}

TEST(TileDecode, AddressRangesInBothFormsAndWidths) {
  StreetTile s;
  UInt32 v[4];
  UInt16 start = 9;
  // Kind 3, 16-bit, no count: entry 0 only.
  ASSERT_TRUE(LineGetRangeEntry(s.at(s.main), 0, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(std::vector<UInt32>(v, v + 4), (std::vector<UInt32>{1, 99, 2, 100}));
  EXPECT_FALSE(LineGetRangeEntry(s.at(s.main), 1, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(std::vector<UInt32>(v, v + 4), (std::vector<UInt32>{0, 0, 0, 0}));
  EXPECT_FALSE(LineGetRangeStart(s.at(s.main), 0, &start));
  EXPECT_EQ(start, 0);
  // Kind 10, 32-bit entries with their first point.
  ASSERT_TRUE(LineGetRangeEntry(s.at(s.runs), 1, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(std::vector<UInt32>(v, v + 4), (std::vector<UInt32>{200, 298, 201, 299}));
  ASSERT_TRUE(LineGetRangeStart(s.at(s.runs), 1, &start));
  EXPECT_EQ(start, 2);
  EXPECT_FALSE(LineGetRangeEntry(s.at(s.runs), 2, &v[0], &v[1], &v[2], &v[3]));
  RangeTable t;
  ASSERT_TRUE(LineGetRangeTable(s.at(s.runs), &t));
  EXPECT_EQ(s.at(s.runs).data[3] & 0x30, 0x30) << "32-bit values carry both range bits";
  EXPECT_EQ(t.width, 4);
  EXPECT_EQ(t.count, 2);
  EXPECT_FALSE(LineGetRangeTable(s.at(s.area), &t));

  // 32-bit kind 3 and 16-bit kind 10, with a name before the table.
  mapbuilder::Tile o = mapbuilder::Tile::Spanning(kBox);
  const int lbl = o.AddLabel({.kind = 130, .names = {"X"}});
  const int l3 = o.AddShape({.kind = 3, .points = {{0, 0}, {5, 5}}, .name = lbl,
                             .ranges = {{70000, 70098, 70001, 70099}}, .ranges32 = true});
  const int l10 = o.AddShape({.kind = 10, .points = {{0, 0}, {5, 5}, {9, 9}}, .name = lbl,
                              .ranges = {{10, 20, 11, 21, 0}, {22, 30, 23, 31, 1}}});
  std::vector<std::uint16_t> off;
  const Bytes b = o.Encode(&off);
  const TileRecord r{b.data(), static_cast<UInt32>(b.size())};
  ASSERT_TRUE(LineGetRangeEntry(TilePointer(r, off[l3]), 0, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(std::vector<UInt32>(v, v + 4), (std::vector<UInt32>{70000, 70098, 70001, 70099}));
  ASSERT_TRUE(LineGetRangeEntry(TilePointer(r, off[l10]), 1, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(std::vector<UInt32>(v, v + 4), (std::vector<UInt32>{22, 30, 23, 31}));
  ASSERT_TRUE(LineGetRangeStart(TilePointer(r, off[l10]), 1, &start));
  EXPECT_EQ(start, 1);
  UInt32 merged[4];
  ASSERT_TRUE(LineGetAddressRange(TilePointer(r, off[l10]), kAllRanges, merged));
  EXPECT_EQ(std::vector<UInt32>(merged, merged + 4), (std::vector<UInt32>{10, 30, 11, 31}));
  ASSERT_TRUE(LineGetAddressRange(TilePointer(r, off[l10]), 0, merged));
  EXPECT_EQ(merged[1], 20u);
  EXPECT_FALSE(LineGetAddressRange(s.at(s.area), kAllRanges, merged));
  EXPECT_EQ(merged[0], 0u);
}

TEST(TileDecode, MergingRule) {
  struct Case {
    UInt32 f, t, F, T;  // entry pair, running pair
    UInt32 wantF, wantT;
  };
  const Case cases[] = {
      // Ascending: an entry after the running range extends its end ...
      {101, 199, 1, 99, 1, 199},
      // ... one before it extends its start.
      {1, 99, 101, 199, 1, 199},
      // Overlapping or equal ascending entries change nothing.
      {50, 150, 1, 99, 1, 99},
      // Descending: an entry below extends the end downward ...
      {98, 2, 199, 100, 199, 2},
      // ... one above extends the start upward.
      {300, 200, 199, 100, 300, 100},
      // An entry running the other way changes nothing.
      {2, 98, 199, 100, 199, 100},
      // A single address (t = f) never changes the result.
      {500, 500, 1, 99, 1, 99},
  };
  for (const Case& c : cases) {
    UInt32 F = c.F, T = c.T;
    MergeAddressPair(c.f, c.t, &F, &T);
    EXPECT_EQ(F, c.wantF) << c.f << "-" << c.t << " into " << c.F << "-" << c.T;
    EXPECT_EQ(T, c.wantT) << c.f << "-" << c.t << " into " << c.F << "-" << c.T;
  }
}

TEST(TileDecode, GroupsOfOneItemAndEmptyGroups) {
  // As the desktop writes them: a last field of 0 for a list of one, a
  // first field of 0 for an empty list.
  mapbuilder::Tile t = mapbuilder::Tile::Spanning(kBox);
  const int line = t.AddShape({.kind = 3, .classCode = 0x11070440, .points = {{0, 0}, {9, 9}}});
  const int area = t.AddShape({.kind = 4, .classCode = 0x11840000, .points = {{1, 2}, {3, 2}, {3, 4}}});
  const int label = t.AddLabel({.kind = 128, .point = {5, 5}, .names = {"ONE"}});
  t.AddGroup({.place = 7});  // nothing in it
  t.AddGroup({.place = 8, .firstShape = line, .firstLabel = label});
  t.AddGroup({.place = 9, .firstShape = area});
  std::vector<std::uint16_t> off;
  const Bytes b = t.Encode(&off);
  const TileRecord r{b.data(), static_cast<UInt32>(b.size())};
  EXPECT_EQ(TileGroupOfOffset(r, off[line], false), 8);
  EXPECT_EQ(TileGroupOfOffset(r, off[area], false), 9);
  EXPECT_EQ(TileGroupOfOffset(r, off[label], true), 8);
  EXPECT_EQ(TileGroupOfOffset(r, 0, false), kNoPlace) << "an empty list holds nothing";
}

TEST(TileDecode, ShapePointStretches) {
  StreetTile s;
  const Feature f = s.at(s.link65);
  EXPECT_EQ(platform::GetBE16(f.data + 4), 2) << "6 + 8n bytes";
  ShapeHeader h;
  EXPECT_FALSE(ShapeReadHeader(f, &h)) << "no shape header";
  EXPECT_EQ(FeaturePointCount(f), 0) << "no byte points";
  geoPoint p[2];
  UInt16 n = 0;
  ASSERT_TRUE(ShapePointsGet(f, &n, p, 2));
  ASSERT_EQ(n, 2);
  EXPECT_EQ(p[0].x, 0x3D900100u);
  EXPECT_EQ(p[1].y, 0x5A100400u);
  EXPECT_FALSE(ShapePointsGet(f, &n, p, 1)) << "too small an array";
  EXPECT_FALSE(ShapePointsGet(s.at(s.main), &n, p, 2));
  // Cut inside the points: nothing.
  const std::size_t at = s.off[s.link65];
  const TileRecord cut{s.bytes.data(), static_cast<UInt32>(at + 6 + 8 + 7)};
  EXPECT_FALSE(ShapePointsGet(TilePointer(cut, s.off[s.link65]), &n, p, 2));
  UInt16 link = 0;
  EXPECT_TRUE(ShapeGetLink(TilePointer(cut, s.off[s.link65]), &link)) << "the link needs 4 bytes only";
}

TEST(TileDecode, Links) {
  StreetTile s;
  UInt16 link = 0;
  ASSERT_TRUE(ShapeGetLink(s.at(s.main), &link));
  EXPECT_EQ(link, s.off[s.runs]);
  ASSERT_TRUE(ShapeGetLink(s.at(s.runs), &link));
  EXPECT_EQ(link, s.off[s.main] | 1);  // back to the ring's first
  ASSERT_TRUE(ShapeGetLink(s.at(s.link65), &link));
  EXPECT_EQ(link, s.off[s.area]);
  EXPECT_FALSE(ShapeGetLink(s.at(s.area), &link));
}

// Every prefix of the record: nothing may be read past it (the copy is
// exactly that long, so the sanitizer sees any stray read), and what does
// not fit is none.
TEST(TileDecode, TruncatedRecordsNeverReadPastTheirEnd) {
  StreetTile s;
  for (std::size_t n = 0; n < s.bytes.size(); ++n) {
    std::vector<std::uint8_t> copy(s.bytes.begin(), s.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    const TileRecord r{copy.empty() ? nullptr : copy.data(), static_cast<UInt32>(n)};
    TileHeader h;
    EXPECT_EQ(TileReadHeader(r, &h), n >= 50);
    for (UInt16 i = 0; i < 8; ++i) {
      const Feature f = TileGetFeature(r, i);
      devPoint d[8];
      UInt16 cnt;
      FeatureGetPoints(f, &cnt, d, 8, 0x10000, 0x10000, devPoint{0, 0}, nullptr);
      char text[64];
      LabelJoinNames(LabelGetNames(f), text, sizeof text);
      LineGetName(r, f);
      UInt32 range[4];
      LineGetAddressRange(f, kAllRanges, range);
      UInt16 link;
      ShapeGetLink(f, &link);
    }
    TileGroupOfOffset(r, s.off[s.poi], true);
    // The whole line must fit before its fields are read.
    const std::size_t mainEnd = s.off[s.main] + 16 + 2 * 3;
    ShapeHeader sh;
    EXPECT_EQ(ShapeReadHeader(TilePointer(r, s.off[s.main]), &sh), n >= mainEnd) << n;
    UInt32 v[4];
    EXPECT_EQ(LineGetRangeEntry(TilePointer(r, s.off[s.main]), 0, &v[0], &v[1], &v[2], &v[3]),
              n >= mainEnd + 2 + 8)
        << n;
  }
}

TEST(TileDecode, CountsThatClaimTooMuchGiveNothing) {
  StreetTile s;
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> v) {
    Bytes b = s.bytes;
    for (std::size_t i = 0; i < v.size(); ++i) b[at + i] = v[i];
    return b;
  };
  auto rec = [](const Bytes& b) { return TileRecord{b.data(), static_cast<UInt32>(b.size())}; };
  const std::size_t main = s.off[s.main], street = s.off[s.street], runs = s.off[s.runs];

  // A point count beyond the record: no points, no name, no ranges.
  Bytes b = patched(main + 14, {0x7F, 0xFF});
  UInt16 n = 9;
  devPoint d[4];
  EXPECT_FALSE(FeatureGetPoints(TilePointer(rec(b), main), &n, d, 4, 0x10000, 0x10000, {0, 0}, nullptr));
  EXPECT_EQ(FeaturePointCount(TilePointer(rec(b), main)), 0);
  EXPECT_FALSE(LineGetName(rec(b), TilePointer(rec(b), main)));

  // A reference count beyond the record: no names, no references.
  b = patched(street + 8, {0x1F});
  b.resize(street + 12 + 20);
  EXPECT_FALSE(LabelGetNames(TilePointer(rec(b), street)));
  EXPECT_EQ(LabelGetShapeRef(TilePointer(rec(b), street), 0), 0);

  // A name part longer than what is left ends the text before it.
  b = s.bytes;
  b.resize(street + 12 + 4 + 1 + 5 + 1 + 3);  // "HWY 1" cut to "HWY"
  char text[64];
  LabelJoinNames(LabelGetNames(TilePointer(rec(b), street)), text, sizeof text);
  EXPECT_STREQ(text, "!MAIN");

  // A range count beyond the record: no table at all.
  b = patched(runs + 16 + 8, {0x40, 0x00});
  UInt32 v[4];
  RangeTable t;
  EXPECT_FALSE(LineGetRangeTable(TilePointer(rec(b), runs), &t));
  EXPECT_FALSE(LineGetRangeEntry(TilePointer(rec(b), runs), 0, &v[0], &v[1], &v[2], &v[3]));

  // Feature counts and a group table offset beyond the record.
  b = patched(32, {0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0xFF, 0xF0});
  EXPECT_FALSE(TileGetFeature(rec(b), 30000));
  EXPECT_FALSE(TileGetLabel(rec(b), 30000));
  TileGroup g;
  EXPECT_FALSE(TileGetGroup(rec(b), 0, &g));
  EXPECT_EQ(TileGroupOfOffset(rec(b), s.off[s.main], false), kNoPlace);
}

TEST(TileDecode, LineWidthForClass) {
  struct Case {
    UInt32 code;
    int w[4];  // magnifications 8, 10, 12, 14
  };
  const Case cases[] = {
      {0x110610D0, {2, 2, 5, 5}}, {0x11070430, {2, 2, 3, 4}}, {0x11070440, {2, 2, 3, 4}},
      {0x1107049F, {2, 2, 3, 4}}, {0x11070400, {2, 2, 2, 4}}, {0x110707FF, {2, 2, 2, 4}},
      {0x11070820, {2, 3, 3, 4}}, {0x11070870, {2, 3, 3, 4}}, {0x1107088F, {2, 3, 3, 4}},
      {0x11070840, {1, 2, 3, 4}}, {0x1107086F, {1, 2, 3, 4}}, {0x11070800, {1, 1, 2, 4}},
      {0x11070BFF, {1, 1, 2, 4}}, {0x11070C10, {1, 2, 3, 4}}, {0x11070C00, {1, 1, 1, 2}},
      {0x110713FF, {1, 1, 1, 2}}, {0x11072000, {1, 1, 2, 4}}, {0x110727FF, {1, 1, 2, 4}},
      {0x110610D1, {1, 1, 1, 1}}, {0x11071400, {1, 1, 1, 1}}, {0x11072800, {1, 1, 1, 1}},
  };
  const Int8 mags[4] = {8, 10, 12, 14};
  for (const Case& c : cases)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(LineWidthForClass(mags[i], c.code), c.w[i]) << std::hex << c.code << " m" << int(mags[i]);
  // Column edges.
  EXPECT_EQ(LineWidthForClass(9, 0x11070870), 3);
  EXPECT_EQ(LineWidthForClass(11, 0x11070440), 2);
  EXPECT_EQ(LineWidthForClass(13, 0x11070440), 3);
  EXPECT_EQ(LineWidthForClass(20, 0x11070440), 4);
}

}  // namespace
