#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "display/display.h"
#include "geo/geodesy.h"
#include "map/gfx.h"
#include "map/mem.h"
#include "style/style.h"

namespace {

namespace st = maplib::style;
using maplib::tiles::Feature;

UInt8 Idx(UInt8 r, UInt8 g, UInt8 b) { return PaletteIndexFromRGB(r, g, b); }

// A shape (kind < 128) or label record with just the fields styling reads.
std::vector<UInt8> Shape(UInt8 kind, UInt8 c1, UInt8 c2, UInt8 flags, UInt32 code) {
  std::vector<UInt8> f(16, 0);
  f[0] = kind;
  f[1] = c1;
  f[2] = c2;
  f[3] = flags;
  platform::PutBE32(&f[6], code);
  return f;
}
std::vector<UInt8> Label(UInt8 kind, UInt8 c1, UInt8 flags, UInt32 code, const std::string& name = "") {
  std::vector<UInt8> f(12, 0);
  f[0] = kind;
  f[1] = c1;
  f[3] = flags;
  platform::PutBE32(&f[4], code);
  if (!name.empty()) {
    f[9] = 1;
    f.push_back(static_cast<UInt8>(name.size()));
    f.insert(f.end(), name.begin(), name.end());
  }
  return f;
}
Feature Ref(const std::vector<UInt8>& f) { return Feature{f.data(), static_cast<UInt32>(f.size())}; }

TEST(StyleRules, StylesByKindAndClass) {
  const std::vector<UInt8> hatch = {0x22, 0x88, 0x22, 0x88, 0x22, 0x88, 0x22, 0x88};
  const std::vector<UInt8> marsh = {0x52, 0x29, 0x02, 0x88, 0x50, 0x05, 0x10, 0x88};
  const std::vector<UInt8> dots = {0x00, 0x00, 0x00, 0x18, 0x00, 0x3C, 0x00, 0x00};
  const std::vector<UInt8> preset(8, 0xA5);  // what the caller put there
  struct Case {
    const char* what;
    std::vector<UInt8> feature;
    UInt8 fg, bg, solid;
    std::vector<UInt8> pattern;
  } cases[] = {
      {"label 0x08814000", Label(128, 7, 0, 0x08814123), Idx(128, 128, 128), 0, 1, preset},
      {"label 0x08814400", Label(129, 7, 0, 0x08814400), Idx(51, 153, 51), 0, 1, preset},
      {"label 0x08814800", Label(130, 7, 0, 0x08814800), Idx(0, 51, 204), 0, 1, preset},
      {"label 0x08812400", Label(131, 7, 0, 0x088127FF), Idx(51, 204, 102), 0, 1, preset},
      {"label 0x08813C00", Label(128, 7, 0, 0x08813C00), Idx(85, 85, 85), 0, 1, preset},
      {"label 0x08814C00", Label(128, 7, 0, 0x08814C00), Idx(128, 0, 128), 0, 1, preset},
      {"label, white foreground", Label(128, 0, 0, 0x12345678), Idx(128, 128, 128), 0, 1, preset},
      {"label, other colour kept", Label(128, 9, 0, 0x12345678), 9, 0, 1, preset},
      {"line 0x11020800", Shape(3, 7, 8, 0, 0x11020BFF), 215, 8, 1, preset},
      {"line 0x11040800", Shape(10, 7, 8, 0, 0x11040800), Idx(0, 153, 255), 8, 1, preset},
      {"line, other", Shape(3, 7, 8, 0, 0x11070440), 7, 8, 1, preset},
      {"area hatched by flag bit 2", Shape(4, 7, 8, 0x05, 0x11870000), 7, 7, 0, hatch},
      {"area 0x11864400", Shape(4, 7, 8, 0, 0x11864400), 215, 215, 0, marsh},
      {"area 0x118A1C00 over the hatch", Shape(11, 7, 8, 0x04, 0x118A1C00), Idx(144, 110, 88),
       Idx(144, 110, 88), 0, marsh},
      {"area 0x118A1400", Shape(12, 7, 8, 0, 0x118A1400), Idx(144, 144, 24), Idx(144, 144, 24), 0, marsh},
      {"area 0x118A1000", Shape(4, 7, 8, 0, 0x118A1000), Idx(0, 121, 164), Idx(0, 121, 164), 0, dots},
      {"area 0x118D0400", Shape(4, 7, 8, 0, 0x118D0400), Idx(238, 238, 238), Idx(238, 238, 238), 1, preset},
      {"area 0x1184 over the hatch", Shape(4, 7, 8, 0x04, 0x11841234), Idx(0, 153, 255), Idx(0, 153, 255), 1,
       hatch},
      {"area, plain", Shape(4, 7, 8, 0x01, 0x11870000), 7, 8, 1, preset},
      {"kind 65 keeps its colours", Shape(65, 7, 8, 0x04, 0x11841234), 7, 8, 1, preset},
  };
  for (const auto& c : cases) {
    UInt8 fg = 0, bg = 0, solid = 9;
    std::vector<UInt8> pattern = preset;
    ASSERT_TRUE(st::StyleFeature(Ref(c.feature), &fg, &bg, pattern.data(), &solid)) << c.what;
    EXPECT_EQ(fg, c.fg) << c.what;
    EXPECT_EQ(bg, c.bg) << c.what;
    EXPECT_EQ(solid, c.solid) << c.what;
    EXPECT_EQ(pattern, c.pattern) << c.what;
  }
  // Short records are not read past their end.
  const UInt8 shortLabel[5] = {128, 0, 0, 0, 0x08};
  UInt8 fg, bg;
  EXPECT_FALSE(st::StyleFeature(Feature{shortLabel, 5}, &fg, &bg, nullptr, nullptr));
  EXPECT_FALSE(st::StyleFeature(Feature{}, &fg, &bg, nullptr, nullptr));
}

// The labelled-name table, set up by gfxInit.
class StyleLabelTable : public ::testing::Test {
 protected:
  void SetUp() override { gfxInit(); }
  void TearDown() override { gfxDeInit(); }
};

TEST_F(StyleLabelTable, NamesAreCountedByTheirEightByteKey) {
  const auto a = Label(128, 1, 0x12, 0, "Seattle");
  EXPECT_EQ(st::LabelCount(Ref(a)), 0);
  EXPECT_TRUE(st::LabelRecord(Ref(a)));
  EXPECT_TRUE(st::LabelRecord(Ref(a)));
  EXPECT_EQ(st::LabelCount(Ref(a)), 2);
  // The key: kind XOR the swapped flags, length, checksum, four characters.
  st::LabelKey key;
  ASSERT_TRUE(st::LabelKeyOf(Ref(a), &key));
  EXPECT_EQ(key.kindKey, 128 ^ 0x21);
  EXPECT_EQ(key.length, 7);
  EXPECT_EQ(key.checksum, static_cast<UInt8>('S' + 'e' + 'a' + 't' + 't' + 'l' + 'e'));
  EXPECT_EQ(std::memcmp(key.start, "Seat", 4), 0);
  // Kind 130 keys on its kind alone; the flags do not matter.
  ASSERT_TRUE(st::LabelKeyOf(Ref(Label(130, 1, 0x77, 0, "Pike")), &key));
  EXPECT_EQ(key.kindKey, 130);
  // Same kind key, length, checksum and start: the same name to the table.
  EXPECT_EQ(st::LabelCount(Ref(Label(128, 1, 0x12, 0, "Seatlte"))), 2);
  // Another kind, other flags, or another spelling: another name.
  EXPECT_EQ(st::LabelCount(Ref(Label(129, 1, 0x12, 0, "Seattle"))), 0);
  EXPECT_EQ(st::LabelCount(Ref(Label(128, 1, 0x13, 0, "Seattle"))), 0);
  EXPECT_EQ(st::LabelCount(Ref(Label(128, 1, 0x12, 0, "Seattle2"))), 0);
  // No name: nothing to count or record.
  EXPECT_FALSE(st::LabelRecord(Ref(Label(128, 1, 0, 0))));
  // The end of a draw empties the table.
  EndDrawResources();
  EXPECT_EQ(st::LabelCount(Ref(a)), 0);
  EXPECT_EQ(st::LabelTableCount(), 0);
}

TEST_F(StyleLabelTable, GrowsPast256EntriesKeepingEarlierNames) {
  EXPECT_EQ(st::LabelTableCapacity(), 256);
  std::vector<std::vector<UInt8>> labels;
  for (int i = 0; i < 600; ++i) labels.push_back(Label(128, 1, 0, 0, "N" + std::to_string(i)));
  for (const auto& l : labels) ASSERT_TRUE(st::LabelRecord(Ref(l)));
  EXPECT_EQ(st::LabelTableCount(), 600);
  EXPECT_EQ(st::LabelTableCapacity(), 768);
  for (const auto& l : labels) EXPECT_EQ(st::LabelCount(Ref(l)), 1);
}

TEST(StyleLabelTableAbsent, WithoutATableCountsAre255AndNothingIsRecorded) {
  gfxDeInit();
  const auto a = Label(128, 1, 0, 0, "X");
  EXPECT_EQ(st::LabelCount(Ref(a)), 255);
  EXPECT_FALSE(st::LabelRecord(Ref(a)));
}

// Records the decorations a walk asks for.
struct Recorder : st::DecorationSink {
  std::vector<std::pair<devPoint, devPoint>> ticks;
  std::vector<devPoint> squares;
  void Tick(devPoint a, devPoint b) override { ticks.emplace_back(a, b); }
  void Square(devPoint c) override { squares.push_back(c); }
};

TEST(StyleDecorations, TicksAndSquaresAlongTheLine) {
  // A 40-pixel segment measures L = 41 by the odd-step root; stations at
  // s + 8k from s = 4: ticks at 4 (twice: the start tick and k = 0), 12, 20,
  // 28 and 36; squares at s / 2 = 2 and, for k + p = 1, at 16. A station t
  // lies at t * 40 / 41, and the tick vector is (0, 240 / 41 = 5), halved 2.
  const devPoint line[] = {{10, 100}, {50, 100}};
  Recorder r;
  st::WalkDecorations(line, 2, true, true, 0, &r);
  std::vector<int> tickX;
  for (const auto& t : r.ticks) {
    EXPECT_EQ(t.first.x, t.second.x);
    EXPECT_EQ(t.first.y, 98);
    EXPECT_EQ(t.second.y, 102);
    tickX.push_back(t.first.x);
  }
  EXPECT_EQ(tickX, (std::vector<int>{13, 13, 21, 29, 37, 45}));
  ASSERT_EQ(r.squares.size(), 2u);
  EXPECT_EQ(r.squares[0].x, 11);
  EXPECT_EQ(r.squares[1].x, 25);

  // The station and parity carry on: after the first segment s = 3, p = 1,
  // so the second segment has no start tick and its first tick is at 3.
  const devPoint bent[] = {{10, 100}, {50, 100}, {50, 140}};
  Recorder r2;
  st::WalkDecorations(bent, 3, true, false, 0, &r2);
  ASSERT_EQ(r2.ticks.size(), 11u);
  EXPECT_EQ(r2.ticks[6].first.y, 100 + 3 * 40 / 41);
  EXPECT_EQ(r2.ticks[6].first.x, 52);  // across the downward segment: x - (-5/2)
  EXPECT_TRUE(r2.squares.empty());

  // Zero-length segments are skipped.
  const devPoint still[] = {{5, 5}, {5, 5}};
  Recorder r3;
  st::WalkDecorations(still, 2, true, true, 0, &r3);
  EXPECT_TRUE(r3.ticks.empty());
}

TEST(StyleDecorations, FarOffSegmentsCostOnlyTheirVisibleStations) {
  // Two billion pixels long, crossing the screen: only the stations near the
  // screen are visited, and they lie where the whole walk would put them.
  const devPoint line[] = {{-2000000000, 50}, {2000000000, 50}};
  Recorder r;
  const auto start = std::chrono::steady_clock::now();
  st::WalkDecorations(line, 2, true, true, 10, &r);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ASSERT_FALSE(r.ticks.empty());
  EXPECT_LT(r.ticks.size(), 100u);
  // Stations every 8 pixels (the line's pixels match its length here), all
  // near the screen.
  for (std::size_t i = 0; i < r.ticks.size(); ++i) {
    EXPECT_GE(r.ticks[i].first.x, -30);
    EXPECT_LE(r.ticks[i].first.x, 270);
    if (i > 0) {
      EXPECT_EQ(r.ticks[i].first.x - r.ticks[i - 1].first.x, 8) << i;
    }
  }
}

TEST(StyleClip, ClipSegmentToScreenTable) {
  // The default screen is 240 x 320: columns 0..239, rows 0..319.
  struct Case {
    devPoint a, b;
    Int32 result;
    devPoint wantA, wantB;
  } cases[] = {
      {{10, 10}, {100, 200}, 1, {10, 10}, {100, 200}},       // on screen: unchanged
      {{-100, 50}, {100, 50}, 1, {0, 50}, {100, 50}},        // left end moved to column 0
      {{120, -20}, {120, 400}, 1, {120, 0}, {120, 319}},     // through, top and bottom rows
      {{-50, -50}, {-10, -10}, 0, {-50, -50}, {-10, -10}},   // wholly off
      {{300, 10}, {400, 300}, 0, {300, 10}, {400, 300}},
      {{-2000000000, 100}, {2000000000, 100}, 1, {0, 100}, {239, 100}},
      {{-2000000000, -2000000000}, {2000000000, 2000000000}, 1, {0, 0}, {239, 239}},
      // A shallow slope from far away: the crossing lands on its own row
      // (within the pixel that truncation toward the moved end gives).
      {{-2000000000, 0}, {2000000000, 300}, 1, {0, 150}, {239, 151}},
      {{100, -2000000000}, {140, 2000000000}, 1, {120, 0}, {121, 319}},
  };
  for (const auto& c : cases) {
    devPoint a = c.a, b = c.b;
    EXPECT_EQ(st::ClipSegmentToScreen(&a, &b), c.result) << c.a.x << "," << c.a.y;
    EXPECT_EQ(a.x, c.wantA.x) << c.a.x << "," << c.a.y;
    EXPECT_EQ(a.y, c.wantA.y) << c.a.x << "," << c.a.y;
    EXPECT_EQ(b.x, c.wantB.x) << c.a.x << "," << c.a.y;
    EXPECT_EQ(b.y, c.wantB.y) << c.a.x << "," << c.a.y;
  }
}

}  // namespace
