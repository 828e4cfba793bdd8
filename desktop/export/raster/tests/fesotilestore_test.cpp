#include "export/fesotilestore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "fesoreader.h"
#include "platform/bytes.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using raster::FesoTileStore;

namespace {

class FesoStore : public ::testing::Test {
 protected:
  FesoStore() { fs::create_directories(root.path() / "C"); }
  Bytes File(const char* name) const {
    std::ifstream in(root.path() / "C" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const char* name, const Bytes& b) const {
    std::ofstream(root.path() / "C" / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                     static_cast<std::streamsize>(b.size()));
  }
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};
};

int AddGrid(FesoTileStore& s, std::uint32_t key, geoRect rect, int level, int rows, int columns,
            std::uint32_t dataLength, raster::FesoRecord** out = nullptr) {
  return s.AddRecord(key, 3, level, 2, 7, 3, 0, "", rect, 0, 0, rows - 1, 0, columns - 1, 6, 1, dataLength, out);
}

}  // namespace

TEST_F(FesoStore, OneSectionWithoutEntriesInBothByteOrders) {
  for (int big : {0, 1}) {
    SCOPED_TRACE(big);
    FesoTileStore s;
    ASSERT_EQ(s.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion), 0);
    ASSERT_EQ(s.OpenFile("C:\\one.fes", 2), 0);
    s.SetByteOrder(big);
    const int levels[] = {12};
    ASSERT_EQ(s.AddSection(8, levels, 1, 1, 2), 0);
    EXPECT_EQ(s.Write(), 74);
    s.CloseFile();
    const Bytes b = File("one.fes");
    ASSERT_EQ(b.size(), 74u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), big ? "OSEF" : "FESO");
    const raster_test::FesoFile f = raster_test::FesoParser(b, big).Parse();
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.headerLength, 60u);
    EXPECT_EQ(f.version, 0x00020001u);
    EXPECT_EQ(f.magic, 0x4F534546u);
    EXPECT_EQ(f.sectionCount, 1u);
    EXPECT_EQ(f.sectionOffsets[0], 60u);
    EXPECT_EQ(f.sectionOffsets[1], 0u);
    ASSERT_EQ(f.sections.size(), 1u);
    EXPECT_EQ(f.sections[0].key, 8u);
    EXPECT_EQ(f.sections[0].levelMask, 1u << 12);
    EXPECT_EQ(f.sections[0].count, 0u);
    EXPECT_EQ(f.sections[0].sorted, 1);
    EXPECT_EQ(f.sections[0].entryKind, 2);
  }
}

TEST_F(FesoStore, DirectorySortedByTopThenLeftWhileRecordsKeepTheirOrder) {
  for (int big : {0, 1}) {
    SCOPED_TRACE(big);
    FesoTileStore s;
    s.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
    ASSERT_EQ(s.OpenFile("C:\\two.fes", 2), 0);
    s.SetByteOrder(big);
    s.AddSection(8, nullptr, 0, 1, 2);
    ASSERT_EQ(s.SetHeaderData("abc", 3), 0);
    ASSERT_EQ(s.AppendHeaderData("de", 2), 0);
    raster::FesoRecord *east = nullptr, *west = nullptr, *north = nullptr;
    ASSERT_EQ(AddGrid(s, 8, {0x90000000, 0x70000000, 0x91000000, 0x71000000}, 33, 2, 3, 100, &east), 0);
    ASSERT_EQ(AddGrid(s, 8, {0x80000000, 0x70000000, 0x81000000, 0x71000000}, 12, 1, 1, 50, &west), 0);
    ASSERT_EQ(AddGrid(s, 8, {0x85000000, 0x60000000, 0x86000000, 0x61000000}, 12, 1, 2, 10, &north), 0);
    for (std::uint32_t c = 0; c < 6; ++c) east->SetCell(c, 1000 + c);
    west->SetCell(0, 16);
    const std::int64_t written = s.Write();
    s.CloseFile();
    const Bytes b = File("two.fes");
    // 65 header + 14 + 3 x 28 + 3 x 26 records + (6 + 1 + 2) x 4 cells
    ASSERT_EQ(written, 65 + 14 + 84 + 78 + 36);
    ASSERT_EQ(b.size(), static_cast<std::size_t>(written));
    const raster_test::FesoFile f = raster_test::FesoParser(b, big).Parse();
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.headerLength, 65u);
    EXPECT_EQ(f.headerData, (Bytes{'a', 'b', 'c', 'd', 'e'}));
    const auto& sec = f.sections[0];
    EXPECT_EQ(sec.levelMask, (1u << 1) | (1u << 12)) << "level 33 sets bit 1";
    ASSERT_EQ(sec.entries.size(), 3u);
    // north (top 0x60...), then west and east on the same top by left x
    EXPECT_EQ(sec.entries[0].x1, 0x85000000u);
    EXPECT_EQ(sec.entries[1].x1, 0x80000000u);
    EXPECT_EQ(sec.entries[2].x1, 0x90000000u);
    EXPECT_EQ(sec.entries[2].level, 33);
    EXPECT_EQ(sec.entries[2].tag, 7);
    EXPECT_EQ(sec.entries[2].detail, 2);
    // Records in added order: east, west, north.
    const std::uint32_t records = 65 + 14 + 84;
    EXPECT_EQ(sec.entries[2].offset, records);
    EXPECT_EQ(sec.entries[1].offset, records + 26);
    EXPECT_EQ(sec.entries[0].offset, records + 52);
    for (const auto& e : sec.entries) {
      EXPECT_EQ(e.length, 26);
      EXPECT_EQ(e.type, 3);
    }
    // Cell arrays in record order, then the data blocks laid out after them.
    const std::uint32_t cells = records + 78;
    const auto& g = sec.grids;
    EXPECT_EQ(g[2].cellArray, cells);
    EXPECT_EQ(g[1].cellArray, cells + 24);
    EXPECT_EQ(g[0].cellArray, cells + 28);
    EXPECT_EQ(g[2].dataOffset, cells + 36);
    EXPECT_EQ(g[1].dataOffset, cells + 136);
    EXPECT_EQ(g[0].dataOffset, cells + 186);
    EXPECT_EQ(g[2].cells, (std::vector<std::uint32_t>{1000, 1001, 1002, 1003, 1004, 1005}));
    EXPECT_EQ(g[1].cells, std::vector<std::uint32_t>{16});
    EXPECT_EQ(g[2].lastRow, 1);
    EXPECT_EQ(g[2].lastColumn, 2);
    EXPECT_EQ(g[2].cellCount, 6);
    EXPECT_EQ(g[2].cellType, 6);
    EXPECT_EQ(g[2].cellSize, 4);
    EXPECT_EQ(g[2].one, 1);
    EXPECT_EQ(g[2].storage, 3);
    EXPECT_EQ(g[2].dataLength, 100u);
  }
}

TEST_F(FesoStore, RefusalsAndErrorCodes) {
  FesoTileStore s;
  EXPECT_EQ(s.Write(), -3) << "no header";
  EXPECT_EQ(s.SetHeaderData("x", 1), -3);
  s.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
  EXPECT_EQ(s.Write(), -6) << "no file";
  EXPECT_EQ(s.SetHeaderData(nullptr, 1), 1);
  EXPECT_EQ(s.OpenFile("C:\\x.fes", 4), 1);
  EXPECT_EQ(s.OpenFile("C:\\NoFolder\\x.fes", 2), -3);
  const geoRect r{1, 1, 2, 2};
  EXPECT_EQ(AddGrid(s, 8, r, 1, 1, 1, 0), -3) << "no such section";
  s.AddSection(8, nullptr, 0, 1, 2);
  EXPECT_EQ(s.AddRecord(8, 1, 1, 0, 0, 3, 0, "", r, 0, 0, 0, 0, 0, 6, 1, 0, nullptr), 1);
  EXPECT_EQ(s.AddRecord(8, 4, 1, 0, 0, 3, 0, "", r, 0, 0, 0, 0, 0, 6, 1, 0, nullptr), 1);
  EXPECT_EQ(AddGrid(s, 8, r, 1, 257, 1, 0), 1) << "rows are single bytes";
  EXPECT_EQ(AddGrid(s, 8, r, 1, 1, 256, 0), 0) << "columns 0 to 255 still fit";
  for (std::uint32_t key = 100; key < 109; ++key) EXPECT_EQ(s.AddSection(key, nullptr, 0, 1, 2), 0);
  EXPECT_EQ(s.GetSectionCount(), 10u);
  EXPECT_EQ(s.AddSection(200, nullptr, 0, 1, 2), 1) << "the header holds ten sections";
  EXPECT_EQ(s.AddSection(8, nullptr, 0, 1, 2), 0) << "an existing key is no new section";
  // Value records and 8-byte entries.
  EXPECT_EQ(s.AddRecord(100, 2, 0, 0, 0, 0, 1, std::string("a.bmp\0", 6), r, 42, 0, 0, 0, 0, 0, 0, 0, nullptr), 0);
  ASSERT_EQ(s.OpenFile("C:\\x.fes", 2), 0);
  EXPECT_GT(s.Write(), 0);
  s.AddSection(300 - 100, nullptr, 0, 0, 1);
  s.SetByteOrder(1);
  EXPECT_EQ(s.RemoveSection(999), -1);
  EXPECT_EQ(s.RemoveSection(101), 0);
  EXPECT_EQ(s.AddSection(7, nullptr, 0, 0, 1), 0);
  EXPECT_EQ(s.Write(), -3) << "8-byte entries only little-endian";
}

TEST_F(FesoStore, OlderKindsLoadAndFesoFilesDoNot) {
  // Version 0x20000, kind 2: one section of one 52-byte file-list record
  // with a name, and its cell array of 2 cells of type 6.
  platform::ByteWriter w;
  w.LE32(60);
  w.LE32(0x20000);
  w.LE32(2);
  w.LE32(1);
  w.LE32(60);
  for (int i = 0; i < 9; ++i) w.LE32(0);
  w.LE32(0);
  // Section header: key, level mask, record count, records' length.
  w.LE32(4);
  w.LE32(1u << 5);
  w.LE32(1);
  w.LE32(52 + 6);
  const std::uint32_t cellsAt = 60 + 16 + 58;
  const std::uint32_t fields[13] = {5, 0, 0, 0, 1, 2, 6, 4, 9, cellsAt, 1, 1, 6};
  for (std::uint32_t f : fields) w.LE32(f);
  w.Bytes("a.bmp", 6);
  w.LE32(111);
  w.LE32(222);
  Put("old.fes", w.bytes());

  FesoTileStore s;
  ASSERT_EQ(s.OpenFile("C:\\old.fes", 1), 0);
  EXPECT_EQ(s.GetKind(), 2u);
  EXPECT_EQ(s.GetVersion(), 0x20000u);
  ASSERT_EQ(s.GetSectionCount(), 1u);
  EXPECT_EQ(s.GetLevelMask(4), 1u << 5);
  ASSERT_EQ(s.GetRecordCount(4), 1u);
  const raster::FesoRecord& r = *s.Section(4)->records[0];
  EXPECT_EQ(r.type, 1);
  EXPECT_EQ(r.level, 5);
  EXPECT_EQ(r.lastColumn, 1u);
  EXPECT_EQ(r.names, std::string("a.bmp\0", 6));
  EXPECT_EQ(r.cells, (std::vector<std::uint32_t>{111, 222}));
  EXPECT_EQ(FesoTileStore::CellOffset(r, 0, 1), -1) << "its data lies in other files";

  // Damaged: the cell array runs past the end.
  Bytes cut = w.bytes();
  cut.erase(cut.end() - 4, cut.end());
  Put("cut.fes", cut);
  EXPECT_EQ(s.OpenFile("C:\\cut.fes", 1), -5);

  // A FESO file is not an older kind.
  FesoTileStore feso;
  feso.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
  feso.OpenFile("C:\\new.fes", 2);
  feso.Write();
  feso.CloseFile();
  EXPECT_EQ(s.OpenFile("C:\\new.fes", 1), -3);
  EXPECT_EQ(s.OpenFile("C:\\missing.fes", 1), -3);
}

TEST_F(FesoStore, QueriesFindOverlappingEntriesAlsoAcrossTheMeridian) {
  FesoTileStore s;
  s.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
  s.AddSection(8, nullptr, 0, 1, 2);
  AddGrid(s, 8, {0x80000000, 0x70000000, 0x81000000, 0x71000000}, 12, 1, 1, 0);
  AddGrid(s, 8, {0xD0000000, 0x70000000, 0xD9FFFFFF, 0x71000000}, 12, 1, 1, 0);
  AddGrid(s, 8, {0x80000000, 0x70000000, 0x81000000, 0x71000000}, 13, 1, 1, 0);
  struct Case {
    geoRect q;
    int level;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      {{0x80800000, 0x70800000, 0x80900000, 0x70900000}, -1, {0, 2}},
      {{0x80800000, 0x70800000, 0x80900000, 0x70900000}, 13, {2}},
      {{0x81000000, 0x71000000, 0x82000000, 0x72000000}, -1, {0, 2}},  // corners touch
      {{0xD8000000, 0x70000000, 0x30000000, 0x71000000}, -1, {1}},     // across the meridian
      {{0x82000000, 0x70000000, 0x83000000, 0x71000000}, -1, {}},
      {{0x80000000, 0x72000000, 0x81000000, 0x73000000}, -1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint32_t> got;
    ASSERT_EQ(s.QueryEntries(8, c.q, c.level, got), 0);
    EXPECT_EQ(got, c.expected) << std::hex << c.q.xmin << " " << c.q.ymin;
  }
  std::vector<std::uint32_t> got;
  EXPECT_EQ(s.QueryEntries(9, cases[0].q, -1, got), -3);
  geoRect r{};
  std::uint16_t tag = 0;
  int level = 0, detail = 0;
  ASSERT_EQ(s.GetEntryInfo(8, 1, &r, &tag, &level, &detail), 0);
  EXPECT_EQ(r.xmin, 0xD0000000u);
  EXPECT_EQ(tag, 7);
  EXPECT_EQ(level, 12);
  EXPECT_EQ(detail, 2);
  EXPECT_EQ(s.GetEntryInfo(8, 3, &r, nullptr, nullptr, nullptr), -1);
}

TEST_F(FesoStore, OlderKindsWriteAndLoadBackTheirRecords) {
  for (std::uint32_t version : {0x20000u, 0x30000u}) {
    SCOPED_TRACE(version);
    FesoTileStore s;
    s.CreateHeader(3, version);
    s.SetHeaderData("hd", 2);
    ASSERT_EQ(s.OpenFile("C:\\older.dat", 2), 0);
    const int levels[] = {7};
    s.AddSection(4, levels, 1, 0, 0);
    raster::FesoRecord* r = nullptr;
    ASSERT_EQ(s.AddFileListRecord(4, 9, 0, 1, 0, 2, 6, 77, 1, 1, std::string("t.bmp\0", 6), "XYZ", &r), 0);
    for (std::uint32_t c = 0; c < 6; ++c) r->SetCell(c, 10 * c);
    EXPECT_EQ(s.AddFileListRecord(5, 9, 0, 0, 0, 0, 6, 0, 1, 0, "", "", nullptr), -3);
    const std::int64_t written = s.Write();
    const std::int64_t record = version > 0x20000 ? 56 + 6 + 3 : 52 + 6;
    EXPECT_EQ(written, 62 + 16 + record + 24);
    s.CloseFile();

    FesoTileStore back;
    ASSERT_EQ(back.OpenFile("C:\\older.dat", 1), 0);
    EXPECT_EQ(back.GetKind(), 3u);
    EXPECT_EQ(back.GetHeaderData(), (Bytes{'h', 'd'}));
    EXPECT_EQ(back.GetLevelMask(4), (1u << 7) | (1u << 9));
    ASSERT_EQ(back.GetRecordCount(4), 1u);
    const raster::FesoRecord& b = *back.Section(4)->records[0];
    EXPECT_EQ(b.type, version > 0x20000 ? 4 : 1);
    EXPECT_EQ(b.level, 9);
    EXPECT_EQ(b.value, 77u);
    EXPECT_EQ(b.lastColumn, 2u);
    EXPECT_EQ(b.extra, version > 0x20000 ? "XYZ" : "");
    EXPECT_EQ(b.cells, (std::vector<std::uint32_t>{0, 10, 20, 30, 40, 50}));
  }
  FesoTileStore feso;
  feso.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
  feso.AddSection(4, nullptr, 0, 1, 2);
  EXPECT_EQ(feso.AddFileListRecord(4, 1, 0, 0, 0, 0, 6, 0, 1, 0, "", "", nullptr), 1);
}
