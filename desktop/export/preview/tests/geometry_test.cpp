#include <gtest/gtest.h>

#include <cstring>

#include "export/preview/geometry.h"
#include "platform/gdi.h"

namespace {

// Longitude and latitude in whole degrees as geoPoint units.
constexpr std::uint32_t X(int longitude) { return static_cast<std::uint32_t>(longitude + 256) << 23; }
constexpr std::uint32_t Y(int latitude) { return static_cast<std::uint32_t>(256 - latitude) << 23; }

TEST(Globe, LimitsAndValidRectangles) {
  EXPECT_TRUE(OnGlobe({kGlobeWest, kGlobeNorth}));
  EXPECT_TRUE(OnGlobe({kGlobeEast, kGlobeSouth}));
  EXPECT_FALSE(OnGlobe({kGlobeWest - 1, 0x80000000}));
  EXPECT_FALSE(OnGlobe({kGlobeEast + 1, 0x80000000}));
  EXPECT_FALSE(OnGlobe({0x80000000, kGlobeNorth - 1}));
  EXPECT_FALSE(OnGlobe({0x80000000, kGlobeSouth + 1}));
  // Compared unsigned: the top bit set is east of Greenwich, not negative.
  EXPECT_TRUE(OnGlobe({0xD0000000, 0xA0000000}));

  struct Case {
    geoRect rect;
    bool valid, validWithWrap;
  } cases[] = {
      {{X(-10), Y(50), X(10), Y(40)}, true, true},
      {{X(10), Y(50), X(10), Y(50)}, true, true},    // a point
      {{X(10), Y(40), X(-10), Y(50)}, false, false},  // south above north
      {{X(170), Y(50), X(-170), Y(40)}, false, true},  // east west of west
      {{kGlobeWest - 1, Y(50), X(10), Y(40)}, false, false},
      {{X(-10), Y(50), X(10), kGlobeSouth + 1}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidGeoRect(c.rect), c.valid) << std::hex << c.rect.xmin << " " << c.rect.ymin;
    EXPECT_EQ(IsValidGeoRect(c.rect, true), c.validWithWrap) << std::hex << c.rect.xmin << " " << c.rect.ymin;
  }
}

TEST(Globe, Midpoint) {
  EXPECT_EQ(Midpoint(0xFFFFFFFF, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(Midpoint(0x7F800000, 0x80800000), 0x80000000u);
  EXPECT_EQ(Midpoint(1, 2), 2u);  // 0.5 + 1 + 0.5
  EXPECT_EQ(Midpoint(0, 0xFFFFFFFF), 0x80000000u);
  EXPECT_EQ(Midpoint(0xFFFFFFFF, 0xFFFFFFFE), 0xFFFFFFFFu);  // no overflow on the way
}

TEST(Globe, RectCentreAcrossTheDateLine) {
  struct Case {
    geoRect rect;
    bool wrap;
    bool result;
    geoPoint centre;
  } cases[] = {
      {{X(-10), Y(50), X(10), Y(40)}, false, true, {X(0), Y(45)}},
      // 170 to -170: the west edge is nearer its limit and moves once round;
      // the centre lies one unit east of -180.
      {{X(170), Y(50), X(-170), Y(40)}, true, true, {kGlobeWest + 1, Y(45)}},
      {{X(170), Y(50), X(-170), Y(40)}, false, false, {0, 0}},
      // 160 to -178: the east edge is nearer -180 and moves; centre 171.
      {{X(160), Y(50), X(-178), Y(40)}, true, true, {X(171), Y(45)}},
      {{X(10), Y(40), X(-10), Y(50)}, true, false, {0, 0}},
  };
  for (const Case& c : cases) {
    geoPoint out{1, 1};
    EXPECT_EQ(RectCentre(c.rect, &out, c.wrap), c.result) << std::hex << c.rect.xmin << " " << c.rect.xmax;
    EXPECT_EQ(out.x, c.centre.x) << std::hex << c.rect.xmin << " " << c.rect.xmax;
    EXPECT_EQ(out.y, c.centre.y);
  }
}

TEST(Magnification, SubLevels) {
  EXPECT_DOUBLE_EQ(SubLevelScale(0), 1.0);
  EXPECT_DOUBLE_EQ(SubLevelScale(4), 16.0 / 12.0);
  EXPECT_DOUBLE_EQ(SubLevelScale(7), 16.0 / 9.0);
  EXPECT_DOUBLE_EQ(SubLevelScale(8), 1.0);
  EXPECT_DOUBLE_EQ(SubLevelScale(-1), 1.0);

  struct Case {
    double scale;
    int subLevel, rounded;
  } cases[] = {
      {0.5, 0, 0}, {1.0, 0, 0},  {1.5, 5, 5},  // 5.33
      {2.0, 7, 8}, {2.5, 7, 10},               // 9.6
      {32.0, 7, 15},                           // 15.5 rounds down
      {16.0 / 12.0, 4, 4},                     // the scale of sub-level 4 reads back as 4
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleToSubLevel(c.scale), c.subLevel) << c.scale;
    EXPECT_EQ(ScaleToSubLevelRounded(c.scale), c.rounded) << c.scale;
  }
}

// Worked by hand: at level 10 a pixel spans 40040000 m * K / 2^20.
TEST(Magnification, GroundResolution) {
  struct Case {
    int level, subLevel;
    std::int32_t metres;
  } cases[] = {
      {10, 0, 200000}, {12, 0, 50000}, {13, 0, 25000},
      {13, 4, 19200},  // the other K, scale 4/3
      {14, 0, 12800},  {-40, 0, 0},   // out of range
  };
  for (const Case& c : cases) {
    std::int32_t out = -1;
    GroundResolution(c.level, c.subLevel, &out);
    EXPECT_EQ(out, c.metres) << c.level << " " << c.subLevel;
  }
  GroundResolution(10, 0, nullptr);
}

TEST(PackedDib, HeaderPaletteAndPixels) {
  struct Case {
    int w, h, bits;
    DWORD entries, stride;
  } cases[] = {{33, 2, 1, 2, 8}, {5, 3, 8, 256, 8}, {3, 4, 24, 0, 12}};
  for (const Case& c : cases) {
    void* pixels = nullptr;
    HGLOBAL block = AllocPackedDib(c.w, c.h, c.bits, &pixels, true);
    ASSERT_NE(block, nullptr) << c.bits;
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    const SIZE_T offset = 44 + 4 * c.entries;
    EXPECT_EQ(GlobalSize(block), offset + c.stride * c.h) << c.bits;
    EXPECT_EQ(pixels, bytes + offset) << c.bits;
    BITMAPINFOHEADER h;
    std::memcpy(&h, bytes, sizeof h);
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, c.w);
    EXPECT_EQ(h.biHeight, c.h);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, c.bits);
    EXPECT_EQ(h.biCompression, BI_RGB);
    EXPECT_EQ(h.biSizeImage, c.stride * c.h) << c.bits;
    EXPECT_EQ(h.biClrUsed, c.entries) << c.bits;
    bool zero = true;
    for (SIZE_T i = sizeof h; i < GlobalSize(block); ++i) zero = zero && bytes[i] == 0;
    EXPECT_TRUE(zero) << c.bits;
    GlobalUnlock(block);
    EXPECT_EQ(GlobalFree(block), nullptr);
  }
  // Without asking, the pointer is left alone.
  void* pixels = &pixels;
  HGLOBAL block = AllocPackedDib(2, 2, 8, &pixels, false);
  EXPECT_EQ(pixels, &pixels);
  GlobalFree(block);
  // No bitmap that its header cannot describe.
  EXPECT_EQ(AllocPackedDib(-1, 2, 8, &pixels, true), nullptr);
  EXPECT_EQ(AllocPackedDib(0x7FFFFFFF, 0x7FFFFFFF, 32, &pixels, true), nullptr);
  EXPECT_EQ(AllocPackedDib(4, 4, 0, &pixels, true), nullptr);
}

}  // namespace
