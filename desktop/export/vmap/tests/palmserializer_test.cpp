// The first map serializer's records against bytes worked out by hand, and
// its handling of the database, the host and the raster path.
//
// The golden piece (vmaptestutil.h) spans 255 x 4096 units each way from
// x1 = 0x80000000, y1 = 0x60000000 at level 12, so a point's grid byte is its
// offset / 4096 rounded, and both steps are (0xFF000 << 11) / 255 = 0x800000.
// Palette indices of the colours used (the handheld palette: white first,
// ten greys at the end): white 0, red 125, blue 95, 0x99CCFF 37.
#include <gtest/gtest.h>

#include <filesystem>

#include "export/palmserializer.h"
#include "host/host_object.h"
#include "platform/classlib/file.h"
#include "vmaptestutil.h"

namespace {

using namespace vmaptest;
using Bytes = std::vector<std::uint8_t>;

// The vector records of a finished database, in the order they were
// committed.
std::vector<Bytes> RecordsOf(const Bytes& file) {
  VMapFile v;
  std::string why;
  EXPECT_TRUE(ReadVMap(file, &v, &why)) << why;
  std::vector<Bytes> out;
  for (const Entry* e : v.vectorEntries) {
    out.emplace_back(v.stream.begin() + e->dataOffset, v.stream.begin() + e->dataOffset + e->dataLength);
  }
  return out;
}

// The golden piece's header; `size` is the record's whole length.
Expect Header(std::uint32_t size, std::uint32_t version = 200) {
  Expect e;
  e.u32(0x60000000).u32(0x80000000).u32(0x600FF000).u32(0x800FF000);
  e.u8(12).u32(100).u32(200).u16(version).u32(size);
  e.u32(0x800000).u32(0x800000).u16(11);
  e.u8(0).u16(1).u32(0);
  return e;
}

class Golden : public ::testing::Test {
 protected:
  // Cuts the pieces into a fresh serializer and reads its database back.
  std::vector<Bytes> Records(const std::vector<std::vector<Prim>>& pieces, float version = 2.0f) {
    PalmSerializer s(version);
    CMemFile out;
    EXPECT_TRUE(s.Open("C:\\golden", &out, "CDCutter"));
    for (const auto& prims : pieces) EXPECT_EQ(CutPiece(s, Piece(), prims), 0);
    EXPECT_GT(s.Finish(), 0);
    return RecordsOf(ReadAll(out));
  }
  DesktopRoot root_;
};

TEST_F(Golden, APieceWithoutAreasIsOneGroupWithThreeEmptyNames) {
  // Header 48, G at 48 (2 bytes), one entry (6), three empty names (3): the
  // features start at 59, which counts G's two bytes.
  const auto records = Records({{Text(0x08815020, "Oak", At(10, 20))}});
  ASSERT_EQ(records.size(), 1u);
  Expect e = Header(71);
  e.u16(1).u16(1).u32(59).u8(0).u8(0).u8(0);
  e.u8(5).u8(0).u8(90).u8(1).text("Oak").u8(10).u8(20).u16(0x0080);  // style word 128 of 0x0881502x
  EXPECT_EQ(records[0], e.b);
}

TEST_F(Golden, TwoPostalAreasOfOneCodeAreOneGroupOfTwoRings) {
  std::vector<Prim> prims = {
      Area(0x118C0410, "94607", Square(10, 10, 40, 40)),
      Area(0x118C0410, "94607", Square(100, 100, 140, 140)),
      Text(0x08815020, "A1", At(20, 20)),    // in the first ring
      Text(0x08815020, "B1", At(120, 120)),  // in the second
      Text(0x08815020, "C1", At(200, 50)),   // in neither: the piece's
  };
  const auto records = Records({prims});
  ASSERT_EQ(records.size(), 1u);
  // Entries at 50 and 56; names from 62: the piece's three empty ones, then
  // region and town (no host to ask) and the code; features from 73.
  Expect e = Header(106);
  e.u16(2).u16(1).u32(73).u16(2).u32(84);
  e.u8(0).u8(0).u8(0).u8(0).u8(0).text("94607");
  e.u8(5).u8(0).u8(90).u8(1).text("C1").u8(200).u8(50).u16(0x80);
  e.u8(5).u8(0).u8(90).u8(1).text("A1").u8(20).u8(20).u16(0x80);
  e.u8(5).u8(0).u8(90).u8(1).text("B1").u8(120).u8(120).u16(0x80);
  EXPECT_EQ(records[0], e.b);
}

TEST_F(Golden, ALineCrossingTwiceIsTwoParts) {
  // In from the west at grid y 100, out over the north edge, back in over
  // it, out to the east. The crossings over the north edge lie 100 / 116 of
  // the way from the inside point to the outside one: x 50 + 43.10 and
  // 150 - 43.10 grid steps, units 381352 and 437848, grid 93 and 107.
  Prim line = Line(0x11071010, "Elm St",
                   {At(-16, 100), At(50, 100), At(100, -16), At(150, 100), geoPoint{kX2 + 16 * kUnit, At(0, 100).y}});
  const auto records = Records({{line}});
  ASSERT_EQ(records.size(), 1u);
  Expect e = Header(109);
  e.u16(1).u16(2).u32(59).u8(0).u8(0).u8(0);
  // Road word 4 (residential), no addresses; colours red and blue.
  e.u8(3).u8(125).u8(0x34).u8(1).text("Elm St").u16(3).u8(95).u32(4).u8(3).points({{0, 100}, {50, 100}, {93, 0}});
  e.u8(3).u8(125).u8(0x34).u8(1).text("Elm St").u16(3).u8(95).u32(4).u8(3).points({{107, 0}, {150, 100}, {255, 100}});
  EXPECT_EQ(records[0], e.b);
}

TEST_F(Golden, ALinePassingBetweenGroupsSharesThePoint) {
  // Two place areas, west and east of grid x 128 (reaching past the piece);
  // the line runs inside from the west one into the east one.
  std::vector<Prim> prims = {
      Area(0x118B0840, "West", Square(-16, -16, 128, 271)),
      Area(0x118B0841, "East", Square(128, -16, 271, 271)),
      Line(0x11071010, "Elm St", {At(20, 50), At(60, 60), At(180, 70), At(220, 80)}),
  };
  const auto records = Records({prims});
  ASSERT_EQ(records.size(), 1u);
  // Entries 50, 56, 62; names from 68 (3 + 7 + 7); features from 85.
  Expect e = Header(133);
  e.u16(3).u16(0).u32(85).u16(1).u32(85).u16(1).u32(110);
  e.u8(0).u8(0).u8(0).text("West").u8(0).u8(0).text("East").u8(0).u8(0);
  e.u8(3).u8(125).u8(0x34).u8(1).text("Elm St").u16(3).u8(95).u32(4).u8(3).points({{20, 50}, {60, 60}, {180, 70}});
  e.u8(3).u8(125).u8(0x34).u8(1).text("Elm St").u16(2).u8(95).u32(4).u8(3).points({{180, 70}, {220, 80}});
  EXPECT_EQ(records[0], e.b);
}

TEST_F(Golden, FiftyThousandBytesFitAndOneMoreIsTooBig) {
  // 59 bytes of header and directory, then one area: 9 + 2n bytes without
  // names (n = 24966 gives 50000), 12 + 2n with a two-letter name (n = 24965
  // gives 50001).
  auto zigzag = [](std::size_t n) {
    std::vector<geoPoint> pts;
    for (std::size_t k = 0; k < n; ++k) pts.push_back(geoPoint{kX1 + 1000 + 40 * static_cast<std::uint32_t>(k),
                                                              kY1 + 1000 + 1000 * static_cast<std::uint32_t>(k % 2)});
    return pts;
  };
  PalmSerializer s;
  CMemFile out;
  ASSERT_TRUE(s.Open("C:\\big", &out, "CDCutter"));
  EXPECT_EQ(CutPiece(s, Piece(), {Area(0x11841020, "", zigzag(24966))}), 0);
  EXPECT_EQ(CutPiece(s, Piece(), {Area(0x11841020, "ab", zigzag(24965))}), 1);
  ASSERT_GT(s.Finish(), 0);
  const auto records = RecordsOf(ReadAll(out));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].size(), 50000u);
}

TEST_F(Golden, VersionTwoNeverJoinsAndVersionThreeJoinsWithAddresses) {
  Prim a = Line(0x11071010, "Elm St", {At(10, 10), At(20, 10), At(30, 10)});
  Prim b = Line(0x11071010, "Elm St", {At(30, 10), At(40, 10)});
  a.runFlags = b.runFlags = 0x400;
  a.address = {101, 199, 102, 198};
  b.address = {201, 299, 202, 298};
  {
    const auto records = Records({{a, b}}, 2.0f);
    ASSERT_EQ(records.size(), 1u);
    Expect e = Header(59 + 33 + 31);
    e.u16(1).u16(2).u32(59).u8(0).u8(0).u8(0);
    e.u8(3).u8(125).u8(0x34).u8(1).text("Elm St").u16(3).u8(95).u32(0x1004).u8(3);
    e.points({{10, 10}, {20, 10}, {30, 10}}).u16(101).u16(199).u16(102).u16(198);
    e.u8(3).u8(125).u8(0x34).u8(1).text("Elm St").u16(2).u8(95).u32(0x1004).u8(3);
    e.points({{30, 10}, {40, 10}}).u16(201).u16(299).u16(202).u16(298);
    EXPECT_EQ(records[0], e.b);
  }
  {
    const auto records = Records({{a, b}}, 3.0f);
    ASSERT_EQ(records.size(), 1u);
    // One line of kind 10: both parts' points, the part count, each part's
    // numbers and its first point's index.
    Expect e = Header(59 + 48, 300);
    e.u16(1).u16(1).u32(59).u8(0).u8(0).u8(0);
    e.u8(10).u8(125).u8(0x34).u8(1).text("Elm St").u16(5).u8(95).u32(0x1004).u8(3);
    e.points({{10, 10}, {20, 10}, {30, 10}, {30, 10}, {40, 10}});
    e.u8(2).u16(101).u16(199).u16(102).u16(198).u16(201).u16(299).u16(202).u16(298).u8(0).u8(3);
    EXPECT_EQ(records[0], e.b);
  }
}

TEST_F(Golden, ALabelMovesToItsAreasSixthPointOrIsDropped) {
  auto run = [](geoPoint sixth) {
    Prim text = Text(0x40000100, "Peak", At(50, 50));
    text.runFlags = 4;
    text.call = Call::kOpen;
    Prim area = Area(0x40000200, "", {At(60, 60), At(70, 60), At(80, 60), At(90, 60), At(100, 60), sixth, At(60, 80)});
    area.runFlags = 8;
    area.call = Call::kLast;
    return std::vector<Prim>{text, area};
  };
  const auto records = Records({run(At(110, 70)), run(At(300, 70))});
  ASSERT_EQ(records.size(), 2u);
  // The area itself is no record: its run began with a text.
  Expect moved = Header(59 + 13);
  moved.u16(1).u16(1).u32(59).u8(0).u8(0).u8(0);
  moved.u8(5).u8(0).u8(90).u8(1).text("Peak").u8(110).u8(70).u16(16);
  EXPECT_EQ(records[0], moved.b);
  Expect dropped = Header(59);
  dropped.u16(1).u16(0).u32(59).u8(0).u8(0).u8(0);
  EXPECT_EQ(records[1], dropped.b);
}

TEST_F(Golden, StepsOfAPieceTooWideForTheLevelKeepAShiftThatFits) {
  // 0x01000000 units (two degrees) wide at level 12: << 11 would wrap 32
  // bits; shift 7 is the largest that fits: 0x80000000 / 255 = 0x808080,
  // and the height's step at that shift (0xFF000 << 7) / 255 = 0x80000.
  PalmSerializer s;
  CMemFile out;
  ASSERT_TRUE(s.Open("C:\\wide", &out, "CDCutter"));
  ASSERT_EQ(CutPiece(s, Piece(12, geoRect{kX1, kY1, kX1 + 0x01000000, kY2}), {}), 0);
  ASSERT_GT(s.Finish(), 0);
  const auto records = RecordsOf(ReadAll(out));
  ASSERT_EQ(records.size(), 1u);
  const Bytes steps(records[0].begin() + 31, records[0].begin() + 41);
  EXPECT_EQ(steps, (Bytes{0x00, 0x80, 0x80, 0x80, 0x00, 0x08, 0x00, 0x00, 0x00, 0x07}));
}

TEST_F(Golden, GridBytesAreClampedToThePiece) {
  // A label of family 0x40000000 may stand outside the piece.
  const auto records = Records({{Text(0x40000100, "Far", At(-20, 300))}});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(Bytes(records[0].end() - 4, records[0].end() - 2), (Bytes{0, 255}));
  EXPECT_EQ(vmap::GridByte(5, 10, 10), 0);  // no width
  EXPECT_EQ(vmap::GridByte(0xFFFFFFFF, 0, 100), 255);
}

TEST_F(Golden, BackgroundAndPieceFlags) {
  Prim land = Area(0x11851010, "", Square(0, 0, 255, 255));  // family 0x11851000: no kind word, not written
  land.colour1 = 0x808080;                                   // grey, index 220
  Prim skipped;
  skipped.kind = kSymSkipped6;
  const auto records = Records({{land, skipped}});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0][41], 220);
  EXPECT_EQ(records[0][43], 0);  // piece flags: bit 0 cleared
}

struct PathCase {
  const char* path;
  const char* file;
  const char* name;
};

TEST(VMapFilePaths, NameAndFile) {
  const PathCase cases[] = {
      {"C:\\maps\\west.pdb", "C:\\maps\\west.pdb", "west"},
      {"C:\\maps\\west", "C:\\maps\\west.pdb", "west"},
      {"C:\\maps.v2\\west", "C:\\maps.v2\\west.pdb", "west"},  // a folder's '.' is no extension
      {"C:\\maps.v2\\west.x.pdb", "C:\\maps.v2\\west.x.pdb", "west.x"},
      {"west", "west.pdb", "west"},
      {"C:/maps/west.vmap", "C:/maps/west.vmap", "west"},
  };
  for (const PathCase& c : cases) {
    const vmap::VMapPaths p = vmap::VMapFilePaths(c.path);
    EXPECT_EQ(p.file, c.file) << c.path;
    EXPECT_EQ(p.name, c.name) << c.path;
  }
}

class Serializer : public ::testing::Test {
 protected:
  DesktopRoot root_;
};

TEST_F(Serializer, AFolderWithADotGetsTheExtensionOnTheFileName) {
  std::filesystem::create_directories(root_.C() / "maps.v2");
  PalmSerializer s;
  ASSERT_TRUE(s.Open("C:\\maps.v2\\west", nullptr, "CDCutter"));
  ASSERT_EQ(CutPiece(s, Piece(), {}), 0);
  ASSERT_GT(s.Finish(), 0);
  const auto file = root_.C() / "maps.v2" / "west.pdb";
  ASSERT_TRUE(std::filesystem::exists(file));
  Pdb pdb;
  std::string why;
  ASSERT_TRUE(ReadPdb(ReadFile(file), &pdb, &why)) << why;
  EXPECT_EQ(pdb.name, "west");
  EXPECT_EQ(pdb.type, vmap::kTypeVMap);
  EXPECT_EQ(pdb.creator, vmap::kCreatorZTAP);
}

TEST_F(Serializer, FinishAnswersZeroWhenTheDatabaseIsNotCreated) {
  PalmSerializer s;
  ASSERT_TRUE(s.Open("C:\\missing\\out.pdb", nullptr, "CDCutter"));  // no such folder
  ASSERT_EQ(CutPiece(s, Piece(), {}), 0);
  EXPECT_EQ(s.Finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(root_.C() / "missing"));
}

TEST_F(Serializer, OpenAndFinishOrder) {
  PalmSerializer s;
  EXPECT_EQ(s.Finish(), 0);  // nothing open
  s.BeginPiece(Piece());
  EXPECT_FALSE(s.MorePasses());
  CMemFile out;
  ASSERT_TRUE(s.Open("C:\\a", &out, "CDCutter"));
  EXPECT_FALSE(s.Open("C:\\b", &out, "CDCutter"));  // one at a time
  // OpenForTiles drops the open database unwritten and writes to its target.
  const std::uint32_t tiles[1] = {0};
  ASSERT_TRUE(s.OpenForTiles(tiles, 1, "C:\\tiles", "CDCutter"));
  ASSERT_EQ(CutPiece(s, Piece(), {Text(0x08815020, "Oak", At(10, 20))}), 0);
  EXPECT_GT(s.Finish(), 0);
  EXPECT_EQ(out.GetLength(), 0u);
  EXPECT_TRUE(std::filesystem::exists(root_.C() / "tiles.pdb"));
  EXPECT_FALSE(s.OpenForTilesSecondary(tiles, 1, "C:\\x", "CDCutter"));
  EXPECT_STREQ(s.GetName(), "PalmSerializer");
}

TEST_F(Serializer, NoWorkingFileOutlivesAnUnfinishedSerializer) {
  {
    PalmSerializer s;
    CMemFile out;
    ASSERT_TRUE(s.Open("C:\\cancelled", &out, "CDCutter"));
    ASSERT_EQ(CutPiece(s, Piece(), {}), 0);
  }
  for (const auto& f : std::filesystem::directory_iterator(root_.C())) ADD_FAILURE() << f.path();
}

TEST(SerializerWithoutRoot, OpenFailsWithoutItsWorkingFile) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv root{"QARN_DESKTOP_ROOT", (dir.path() / "nowhere").string()};
  PalmSerializer s;
  CMemFile out;
  EXPECT_FALSE(s.Open("C:\\x", &out, "CDCutter"));
}

TEST_F(Serializer, TheHostCanChangeTheRoadWordFlag) {
  host::HostObject host((root_.path() / "conn").string());
  PalmSerializer s;
  EXPECT_FALSE(s.ConnectProgress(nullptr));
  ASSERT_TRUE(s.ConnectProgress(&host));
  ASSERT_NE(host.lineFlagSetting(), nullptr);
  EXPECT_EQ(*host.lineFlagSetting(), 1);
  // 0x110E0400's road word is bit 0x40 with the flag set and base + 0x4000
  // without: the line flags at 66 (59, then a head without names and the
  // point count and second colour).
  auto flagsOf = [&](PalmSerializer& ser) {
    CMemFile out;
    EXPECT_TRUE(ser.Open("C:\\ferry", &out, "CDCutter"));
    EXPECT_EQ(CutPiece(ser, Piece(), {Line(0x110E0400, "", {At(10, 10), At(20, 20)})}), 0);
    EXPECT_GT(ser.Finish(), 0);
    const auto records = RecordsOf(ReadAll(out));
    return platform::GetBE32(records.at(0).data() + 59 + 4 + 3);
  };
  EXPECT_EQ(flagsOf(s), 0x40u);
  *host.lineFlagSetting() = 0;
  EXPECT_EQ(flagsOf(s), 0x4000u);
}

TEST_F(Serializer, RasterFormatAndImages) {
  PalmSerializer s;
  const char* list = nullptr;
  std::int32_t bits = 0;
  EXPECT_FALSE(s.GetRasterFormat(&list, &bits));  // no area information
  ExportAreaInfo info;
  info.deviceKind = kDevicePalmOS;
  info.tileWidth = 32;
  info.tileHeight = 2;
  info.compression = 0;
  info.level = 12;
  info.bitDepth = 1;
  std::strcpy(info.levelList, "0,31,0,");
  s.SetAreaInfo(info);
  CMemFile out;
  ASSERT_TRUE(s.Open("C:\\raster", &out, "CDCutter"));
  ASSERT_TRUE(s.GetRasterFormat(&list, &bits));
  EXPECT_STREQ(list, "0,31,0,");
  EXPECT_EQ(bits, 1);

  // A one-bit image, 32 x 2, rows bottom-up, entry 0 black: the handheld
  // gets its bits inverted and its rows top-down.
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } bmi{};
  bmi.h.biSize = sizeof(BITMAPINFOHEADER);
  bmi.h.biWidth = 32;
  bmi.h.biHeight = 2;
  bmi.h.biPlanes = 1;
  bmi.h.biBitCount = 1;
  bmi.colours[1] = RGBQUAD{255, 255, 255, 0};
  const std::uint8_t pixels[8] = {0x0F, 0x00, 0x00, 0x01, 0xF0, 0x00, 0x00, 0x02};
  const geoRect area{kX1, kY1, kX2, kY2};
  EXPECT_FALSE(s.PutRaster(nullptr, pixels, area));
  EXPECT_TRUE(s.PutRaster(reinterpret_cast<const BITMAPINFO*>(&bmi), pixels, area));
  ASSERT_EQ(CutPiece(s, Piece(), {}), 0);  // a piece after the image
  ASSERT_GT(s.Finish(), 0);

  VMapFile v;
  std::string why;
  ASSERT_TRUE(ReadVMap(ReadAll(out), &v, &why)) << why;  // the piece's record is where its entry says
  ASSERT_EQ(v.records.size(), 1u);
  const Entry* raster = nullptr;
  for (const Entry& e : v.feso.entries) raster = e.key == 8 ? &e : raster;
  ASSERT_NE(raster, nullptr);
  EXPECT_EQ(raster->level, 12);
  // After every vector record: the raster block, its 16-byte header, the
  // two-colour palette and one raw tile of two 4-byte rows.
  EXPECT_GT(raster->dataOffset, v.vectorEntries.back()->dataOffset);
  const std::uint8_t* block = v.stream.data() + raster->dataOffset;
  ASSERT_EQ(raster->dataLength, 16u + 6 + 8);
  EXPECT_EQ(platform::GetBE32(block), 32u);
  EXPECT_EQ(block[12], 1);  // bits
  const Bytes tile(block + 22, block + 30);
  EXPECT_EQ(tile, (Bytes{0x0F, 0xFF, 0xFF, 0xFD, 0xF0, 0xFF, 0xFF, 0xFE}));
}

}  // namespace
