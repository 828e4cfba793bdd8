// The attribute words over every code of their tables and a few outside
// them (expected values worked out by hand), and the record routines.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/colour.h"
#include "export/vmapattr.h"

namespace {

struct WordCase {
  std::uint32_t code;
  std::uint16_t word;
};

TEST(VMapKindWord, Table) {
  const WordCase cases[] = {
      {0x40000000, 513}, {0x40000217, 513}, {0x60000217, 513},  // all of the top field 01
      {0x08813830, 257}, {0x08813835, 257}, {0x11830800, 257},  // 257 wins over 5
      {0x11830840, 257}, {0x11831420, 257}, {0x11831425, 257},
      {0x11020C00, 5},   {0x11020C10, 5},   {0x11040000, 5},   {0x11041234, 5},
      {0x11840000, 5},   {0x11840C12, 5},   {0x08813820, 5},   {0x08813821, 5},
      {0x08813800, 0},   {0x11831400, 0},   {0x11070C40, 0},   {0x11830000, 0},
      {0x00000000, 0},   {0x80000000, 0},
  };
  for (const WordCase& c : cases) EXPECT_EQ(VMapKindWord(c.code), c.word) << std::hex << c.code;
}

TEST(VMapStyleWord, Table) {
  const WordCase cases[] = {
      {0x08812C00, 16},  {0x08812C10, 16},  {0x08814C00, 16},
      {0x08810400, 32},  {0x08810410, 32},  {0x08810800, 32},  {0x08814400, 32},
      {0x08812410, 32},  // in 0x08812400 (128), but named itself first
      {0x08813400, 64},  {0x08812800, 64},  {0x08812830, 64},
      {0x08812400, 128}, {0x08812420, 128}, {0x08815000, 128},
      {0x60000217, 4096}, {0x60000218, 16},
      // One modifier on the base of 16.
      {0x08813800, 16 | 0x08}, {0x08813820, 16 | 0x08}, {0x08813C00, 16 | 0x02},
      {0x08814000, 16 | 0x04}, {0x08814800, 16 | 0x0100}, {0x08814810, 16 | 0x0100},
      {0x11070C40, 16},  {0x08810000, 16},  {0x00000000, 16},
  };
  for (const WordCase& c : cases) EXPECT_EQ(VMapStyleWord(c.code), c.word) << std::hex << c.code;
}

TEST(VMapRoadWord, EveryTableCode) {
  const WordCase cases[] = {
      // Base 1 (0x110704xx, 0x110708xx) with bit 0x01.
      {0x11070400, 0x01}, {0x11070410, 0x01}, {0x11070420, 0x01},
      {0x11070800, 0x01}, {0x11070810, 0x01}, {0x11070830, 0x01},
      // Base 2 (0x11070Cxx) with bit 0x01; 0x11070CA0 also 0x0400.
      {0x11070C30, 0x03}, {0x11070C40, 0x03}, {0x11070C70, 0x03}, {0x11070C80, 0x03},
      {0x11070C90, 0x03}, {0x11070CA0, 0x0403}, {0x11070CB0, 0x03},
      // Bit 0x08.
      {0x11070430, 0x09}, {0x11070440, 0x09}, {0x11070450, 0x09}, {0x11070820, 0x09},
      // Bit 0x20.
      {0x11070460, 0x21}, {0x11070470, 0x21}, {0x11070840, 0x21}, {0x11070850, 0x21}, {0x11070860, 0x21},
      // Bit 0x10.
      {0x11070480, 0x11}, {0x11070490, 0x11}, {0x11070870, 0x11}, {0x11070880, 0x11},
      // Bit 0x02 on base 2.
      {0x11070C00, 0x02}, {0x11070C10, 0x02}, {0x11070C20, 0x02},
      // Not in the table: the base alone.
      {0x11070000, 0}, {0x11070C50, 0x02}, {0x11070D00, 0x02}, {0x110704A0, 0x01},
      {0x11071000, 0x04}, {0x11071440, 0x04}, {0x11071800, 0x04}, {0x11071C00, 0x04},
      {0x11071C80, 0x0404},  // bit 0x0400 on base 4
      {0x11072000, 0}, {0x110804D0, 0}, {0x11080405, 0}, {0x12345678, 0},
      // Step 3 replaces everything before it.
      {0x11020C00, 8192}, {0x11020C10, 8192}, {0x11040010, 8192}, {0x11840000, 8192},
      {0x11050C00, 128}, {0x11050C40, 128}, {0x11050800, 0},
  };
  for (bool flag : {false, true}) {
    for (const WordCase& c : cases) EXPECT_EQ(VMapRoadWord(c.code, flag), c.word) << std::hex << c.code;
  }
  // The 13 codes 0x11080400 to 0x110804C0: base + 512.
  for (std::uint32_t code = 0x11080400; code <= 0x110804C0; code += 0x10) {
    EXPECT_EQ(VMapRoadWord(code, false), 512) << std::hex << code;
    EXPECT_EQ(VMapRoadWord(code, true), 512) << std::hex << code;
  }
  // The ferry-like codes follow the flag.
  for (std::uint32_t code : {0x110E0400u, 0x110E0410u, 0x110E0411u, 0x110E0420u, 0x110E0421u}) {
    EXPECT_EQ(VMapRoadWord(code, true), 0x40) << std::hex << code;
    EXPECT_EQ(VMapRoadWord(code, false), 0x4000) << std::hex << code;
  }
  EXPECT_EQ(VMapRoadWord(0x110E0430, true), 0);
}

TEST(VMapColourIndex, NearestAtDepthEightElseByBrightness) {
  RGBQUAD cube[217];
  BuildColorCube(cube);
  struct Case {
    std::uint32_t rgb;
    int depth;
    std::uint8_t index;
  } cases[] = {
      {0xFFFFFF, 8, 215}, {0x000000, 8, 0},  {0xFF0000, 8, 180},  // red is the slowest component
      {0x0000FF, 8, 5},   {0x00FF00, 8, 30},
      {0x191919, 8, 0},   {0x1A1A1A, 8, 43},  // 25 is nearer 0, 26 nearer 51 (entry 1, 1, 1)
      {0xFFFFFF, 4, 215}, {0x000000, 4, 0},                        // white and black at depth 4
      {0xC9C9C9, 1, 215}, {0xC8C8C9, 1, 215}, {0xC8C8C8, 1, 0},   // sums 603, 601, 600
      {0xFFFF00, 4, 0},                                            // mean 170
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VMapColourIndex(c.rgb, c.depth, cube, 216), c.index) << std::hex << c.rgb << " @" << c.depth;
  }
  // Two entries equally near: the first.
  const RGBQUAD two[] = {{0, 0, 10, 0}, {0, 0, 30, 0}};
  EXPECT_EQ(VMapColourIndex(0x140000, 8, two, 2), 0);
  EXPECT_EQ(VMapColourIndex(0x150000, 8, two, 2), 1);
}

std::vector<std::uint8_t> TileBuffer(std::uint8_t depth, std::uint16_t dataLength, std::size_t paletteBytes,
                                     std::size_t dataBytes) {
  std::vector<std::uint8_t> b(16, 0);
  b[0] = 1;    // word 0 = 1
  b[7] = 0x80;  // word 1 = 0x80000000
  b[8] = 0x34;
  b[9] = 0x12;  // word 2 = 0x1234
  b[12] = depth;
  b[14] = static_cast<std::uint8_t>(dataLength);
  b[15] = static_cast<std::uint8_t>(dataLength >> 8);
  for (std::size_t i = 0; i < paletteBytes; ++i) b.push_back(static_cast<std::uint8_t>(0xA0 + i));
  for (std::size_t i = 0; i < dataBytes; ++i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

TEST(VMapRasterTile, CopiesWhatFitsAndNothingMore) {
  struct Case {
    const char* what;
    std::uint8_t depth;
    std::uint16_t dataLength;
    std::size_t paletteBytes, dataBytes;
    bool palette, data;
  } cases[] = {
      {"all there", 2, 5, 12, 5, true, true},
      {"buffer ends inside the data", 2, 5, 12, 4, true, false},
      {"buffer ends inside the palette", 2, 5, 11, 0, false, false},
      {"header only", 1, 0, 0, 0, false, false},
      {"depth 0, one palette entry", 0, 3, 3, 3, true, true},
      {"depth 8", 8, 1, 768, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An exact-size heap copy, so a read past the end is caught.
    const auto b = TileBuffer(c.depth, c.dataLength, c.paletteBytes, c.dataBytes);
    auto exact = std::make_unique<std::uint8_t[]>(b.size());
    std::memcpy(exact.get(), b.data(), b.size());
    VMapRasterTile* t = VMapCopyRasterTile(exact.get(), b.size());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->words[0], 1u);
    EXPECT_EQ(t->words[1], 0x80000000u);
    EXPECT_EQ(t->words[2], 0x1234u);
    EXPECT_EQ(t->depth, c.depth);
    EXPECT_EQ(t->dataLength, c.dataLength);
    EXPECT_EQ(t->palette.size(), c.palette ? 3u << c.depth : 0u);
    EXPECT_EQ(t->data.size(), c.data ? c.dataLength : 0u);
    if (c.palette) {
      EXPECT_EQ(t->palette[0], 0xA0);
    }
    if (c.data && c.dataLength > 0) {
      EXPECT_EQ(t->data.back(), c.dataLength - 1);
    }
    VMapReleaseRasterTile(t);
  }
}

TEST(VMapRasterTile, RefusesShortHeaderAndDeepPalettes) {
  const auto b = TileBuffer(2, 0, 12, 0);
  EXPECT_EQ(VMapCopyRasterTile(b.data(), 15), nullptr);
  EXPECT_EQ(VMapCopyRasterTile(nullptr, 100), nullptr);
  // 2^9 entries would be 1536 bytes of palette from a record that cannot
  // have them; 2^255 would not even be a size.
  for (std::uint8_t depth : {9, 16, 255}) {
    auto deep = TileBuffer(depth, 0, 0, 0);
    deep.resize(4096, 0);
    EXPECT_EQ(VMapCopyRasterTile(deep.data(), deep.size()), nullptr) << int(depth);
  }
}

class Vector98Source : public ztDataConnection {};

class Vector98Driver : public ztDataDriver {
 public:
  static inline std::string lastIndex;
  int GetParameter(ztDataParameter*) override { return -6; }
  int CreateDataSource(ztDataConnection** out, ParameterSet* params, std::int32_t, std::int32_t) override {
    void *index = nullptr, *mode = nullptr, *magmap = nullptr;
    if (paramGet(params, "ZTS.DataDriver.Vect.IndexFile", &index) != 0 ||
        paramGet(params, "ZTS.DataDriver.Vect.MagmapMode", &mode) != 0 ||
        paramGet(params, "ZTS.DataDriver.Vect.MagmapString", &magmap) != 0 || index == nullptr) {
      return -1;
    }
    lastIndex = static_cast<const char*>(index);
    *out = new Vector98Source;
    return 0;
  }
};

TEST(VMapVectorSource, OpensThroughTheHostsDriver) {
  char index[] = "C:\\Maps\\streets.idx";
  std::int32_t mode = 2;
  char magmap[] = "0,31,1,x";
  VMapVectorSource vs;
  EXPECT_FALSE(VMapOpenVectorSource(index, &mode, magmap, &vs));  // no driver registered
  EXPECT_EQ(vs.driver, nullptr);

  ASSERT_EQ(dataRegisterDriver("vector98", [] { return new Vector98Driver; }), 0);
  ASSERT_TRUE(VMapOpenVectorSource(index, &mode, magmap, &vs));
  EXPECT_NE(vs.source, nullptr);
  EXPECT_EQ(Vector98Driver::lastIndex, index);
  VMapReleaseVectorSource(&vs);
  EXPECT_EQ(vs.source, nullptr);
  EXPECT_NE(vs.driver, nullptr);
  VMapReleaseVectorDriver(&vs);
  EXPECT_EQ(vs.driver, nullptr);

  // A source the driver refuses leaves nothing open (the leak checker
  // would see a driver left behind).
  EXPECT_FALSE(VMapOpenVectorSource(nullptr, &mode, magmap, &vs));
  EXPECT_EQ(vs.driver, nullptr);
  EXPECT_EQ(vs.source, nullptr);
  dataUnregisterDriver("vector98");
}

}  // namespace
