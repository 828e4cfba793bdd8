/*
 * Checks the tile store by writing files below a temporary C: drive and reading them back, either
 * through the independent FesoParser or through the store's own loader. A store is built in a set
 * order: CreateHeader, OpenFile with mode 2, sections, records with their cells, then Write and
 * CloseFile. Files of the older kinds load again with mode 1, and some are built or damaged byte
 * by byte to see them refused. The remaining tests query entries by area, index live areas, and
 * read tiles from separate data files. The return codes are part of what is checked.
 */
#include "export/fesotilestore.h"

#include <gtest/gtest.h>

#include <algorithm>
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
  // The store is given paths such as C:\one.fes, and File() and Put() reach the same files through
  // this folder.
  FesoStore() { fs::create_directories(root.path() / "C"); }
  Bytes File(const char* name) const {
    std::ifstream in(root.path() / "C" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const char* name, const Bytes& b) const {
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when Put() returns.
    std::ofstream(root.path() / "C" / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                                     static_cast<std::streamsize>(b.size()));
  }
  testing_support::TempDir root;
  // Must follow root, whose path it takes when the members are built.
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};
};

// Adds a grid record with fixed detail 2, tag 7 and storage 3, values that other tests read back.
// Rows and columns are given as counts and stored as the last index from 0, so 2 rows become first
// 0 and last 1.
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
    // The 60-byte header and one 14-byte section header, with no entries behind them.
    EXPECT_EQ(s.Write(), 74);
    // The file is closed before it is read back, so that all written bytes are in it.
    s.CloseFile();
    const Bytes b = File("one.fes");
    ASSERT_EQ(b.size(), 74u);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), big ? "OSEF" : "FESO");
    const raster_test::FesoFile f = raster_test::FesoParser(b, big).Parse();
    ASSERT_TRUE(f.ok) << f.error;
    EXPECT_EQ(f.headerLength, 60u);
    EXPECT_EQ(f.version, 0x00020001u);
    // The parser swaps the word by its byte order, so both files give the same number although
    // their bytes are reversed.
    EXPECT_EQ(f.magic, 0x4F534546u);
    EXPECT_EQ(f.sectionCount, 1u);
    EXPECT_EQ(f.sectionOffsets[0], 60u);
    // Unused section slots stay zero.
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
    // Cells are set through east and west after further records were added, so the store has to
    // keep a record at its address while the section grows.
    raster::FesoRecord *east = nullptr, *west = nullptr, *north = nullptr;
    ASSERT_EQ(AddGrid(s, 8, {0x90000000, 0x70000000, 0x91000000, 0x71000000}, 33, 2, 3, 100, &east), 0);
    ASSERT_EQ(AddGrid(s, 8, {0x80000000, 0x70000000, 0x81000000, 0x71000000}, 12, 1, 1, 50, &west), 0);
    ASSERT_EQ(AddGrid(s, 8, {0x85000000, 0x60000000, 0x86000000, 0x61000000}, 12, 1, 2, 10, &north), 0);
    // East has 2 x 3 = 6 cells and takes 24 bytes in the cell arrays, west 4 and north 8. The
    // offsets below follow from these sizes.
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
    // The length counts the header data too: 60 + 5.
    EXPECT_EQ(f.headerLength, 65u);
    EXPECT_EQ(f.headerData, (Bytes{'a', 'b', 'c', 'd', 'e'}));
    const auto& sec = f.sections[0];
    // The section was added without levels, so both bits come from its records. The bit is the
    // level modulo 32, which lets 33 fall on 1.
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
    // Records start at 65 + 14 + 84 = 163 and are 26 bytes each, so east is at 163, west at 189
    // and north at 215. Sorting moves the directory entries only.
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
    // The file ends at 277, which is cells + 36, and this is where east's data is to start.
    // Write() reserves the places by dataLength without writing the data: east's 100 bytes put
    // west at 377, and west's 50 put north at 427.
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

// Goes through the answers of the store: 1 for an argument it does not accept, -1 for an item it
// cannot find, -3 for a missing header, section or folder, and -6 for writing with no file open.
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
  // Types 1 and 4 are the file-list records of the older kinds, which a FESO store does not take.
  EXPECT_EQ(s.AddRecord(8, 1, 1, 0, 0, 3, 0, "", r, 0, 0, 0, 0, 0, 6, 1, 0, nullptr), 1);
  EXPECT_EQ(s.AddRecord(8, 4, 1, 0, 0, 3, 0, "", r, 0, 0, 0, 0, 0, 6, 1, 0, nullptr), 1);
  // 257 rows make the last row 256, one more than a byte can hold; 256 columns make the last
  // column 255.
  EXPECT_EQ(AddGrid(s, 8, r, 1, 257, 1, 0), 1) << "rows are single bytes";
  EXPECT_EQ(AddGrid(s, 8, r, 1, 1, 256, 0), 0) << "columns 0 to 255 still fit";
  // Nine keys, 100 to 108, join key 8 and fill the ten places.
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
  // Removing a section frees a place in the full header, which key 7 then takes.
  EXPECT_EQ(s.RemoveSection(101), 0);
  EXPECT_EQ(s.AddSection(7, nullptr, 0, 0, 1), 0);
  // Section 7 was added with entry kind 1, the 8-byte form, while the byte order is set to
  // big-endian. That pairing makes the whole write fail.
  EXPECT_EQ(s.Write(), -3) << "8-byte entries only little-endian";
}

TEST_F(FesoStore, OlderKindsLoadAndFesoFilesDoNot) {
  // Version 0x20000, kind 2: one section of one 52-byte file-list record
  // with a name, and its cell array of 2 cells of type 6.
  platform::ByteWriter w;
  // Header length, version, kind, section count and the first of ten section offsets; nine empty
  // offsets and a data length of zero complete the 60 bytes.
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
  // 13 words of 4 bytes and the 6 bytes of the name with its zero.
  w.LE32(52 + 6);
  // Header 60, section header 16 and record 58 put the cells at byte 134.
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
  // The cells are offsets into the file the record names, so there is no place in this file to
  // give.
  EXPECT_EQ(FesoTileStore::CellOffset(r, 0, 1), -1) << "its data lies in other files";

  // Damaged: the cell array runs past the end.
  Bytes cut = w.bytes();
  // The array needs bytes 134 to 141, and the shortened file ends after 137.
  cut.erase(cut.end() - 4, cut.end());
  Put("cut.fes", cut);
  EXPECT_EQ(s.OpenFile("C:\\cut.fes", 1), -5);

  // A FESO file is not an older kind.
  FesoTileStore feso;
  feso.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
  feso.OpenFile("C:\\new.fes", 2);
  feso.Write();
  feso.CloseFile();
  // The same answer as for a file that does not exist: this mode loads only the older kinds.
  EXPECT_EQ(s.OpenFile("C:\\new.fes", 1), -3);
  EXPECT_EQ(s.OpenFile("C:\\missing.fes", 1), -3);
}

TEST_F(FesoStore, QueriesFindOverlappingEntriesAlsoAcrossTheMeridian) {
  FesoTileStore s;
  s.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
  s.AddSection(8, nullptr, 0, 1, 2);
  AddGrid(s, 8, {0x80000000, 0x70000000, 0x81000000, 0x71000000}, 12, 1, 1, 0);
  // Ends one unit short of 0xDA000000, the value of longitude 180 in these coordinates.
  AddGrid(s, 8, {0xD0000000, 0x70000000, 0xD9FFFFFF, 0x71000000}, 12, 1, 1, 0);
  AddGrid(s, 8, {0x80000000, 0x70000000, 0x81000000, 0x71000000}, 13, 1, 1, 0);
  // Expected are entry numbers in the order of adding. Entries 0 and 2 cover the same area at
  // levels 12 and 13, and level -1 accepts both. Edges count as inside. A query whose xmin is
  // greater than its xmax wraps round: 0xD8000000 to 0x30000000 meets entry 1, while 0x80000000
  // lies in the gap between the two ends.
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
  // There are three entries, so 3 is the first number past the end.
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
    // Rows 0 to 1 and columns 0 to 2 give the six cells set below.
    ASSERT_EQ(s.AddFileListRecord(4, 9, 0, 1, 0, 2, 6, 77, 1, 1, std::string("t.bmp\0", 6), "XYZ", &r), 0);
    for (std::uint32_t c = 0; c < 6; ++c) r->SetCell(c, 10 * c);
    // The store has section 4 only.
    EXPECT_EQ(s.AddFileListRecord(5, 9, 0, 0, 0, 0, 6, 0, 1, 0, "", "", nullptr), -3);
    const std::int64_t written = s.Write();
    // Version 0x30000 has 56 fixed bytes and also stores the extra text: 56 + 6 + 3 = 65. Version
    // 0x20000 has 52 and drops the text: 52 + 6 = 58.
    const std::int64_t record = version > 0x20000 ? 56 + 6 + 3 : 52 + 6;
    // Version 0x30000 ends with the live-area lists: a count per cell.
    EXPECT_EQ(written, 62 + 16 + record + 24 + (version == 0x30000 ? 6 * 4 : 0));
    s.CloseFile();

    FesoTileStore back;
    ASSERT_EQ(back.OpenFile("C:\\older.dat", 1), 0);
    EXPECT_EQ(back.GetKind(), 3u);
    EXPECT_EQ(back.GetHeaderData(), (Bytes{'h', 'd'}));
    // Bit 7 comes from the levels given to AddSection(), bit 9 from the record's own level.
    EXPECT_EQ(back.GetLevelMask(4), (1u << 7) | (1u << 9));
    ASSERT_EQ(back.GetRecordCount(4), 1u);
    const raster::FesoRecord& b = *back.Section(4)->records[0];
    // The version decides the type on loading, though both records were added by the same call.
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
  // File-list records belong to the older kinds; a FESO store refuses them even in a section that
  // exists.
  EXPECT_EQ(feso.AddFileListRecord(4, 1, 0, 0, 0, 0, 6, 0, 1, 0, "", "", nullptr), 1);
}

namespace {

// A version 0x30000 store at C:\\live.dat of one section (key 4) holding
// `grids`, each a 2 x 2 file-list record of level 6 whose tiles lie in
// "t.bmp" at offsets 0, 3, 3, 7, with live areas on cells 0 and 3.
void WriteLiveStore(int grids, std::uint32_t rectsOnFirst = 2) {
  FesoTileStore s;
  s.CreateHeader(1, 0x30000);
  ASSERT_EQ(s.OpenFile("C:\\live.dat", 2), 0);
  s.AddSection(4, nullptr, 0, 0, 0);
  for (int g = 0; g < grids; ++g) {
    raster::FesoRecord* r = nullptr;
    ASSERT_EQ(s.AddFileListRecord(4, 6, 0, 1, 0, 1, 6, 0, 1, 1, std::string("t.bmp\0", 6), "", &r), 0);
    // A tile reaches from its own offset to that of the next cell. Cell 0 has 3 bytes, cell 1 has
    // none because 3 is repeated, and cell 2 has 4. The last cell has no successor.
    const std::uint32_t offsets[] = {0, 3, 3, 7};
    for (std::uint32_t c = 0; c < 4; ++c) r->SetCell(c, offsets[c]);
    for (std::uint32_t k = 0; k < rectsOnFirst; ++k) ASSERT_EQ(r->AddLiveArea(0, {k, 2, 3, 4}), 0);
    ASSERT_EQ(r->AddLiveArea(3, {5, 6, 7, 8}), 0);
  }
  ASSERT_GT(s.Write(), 0);
}

}  // namespace

TEST_F(FesoStore, LiveAreaIndexLoadsDumpsAndRefusesRediculusCounts) {
  WriteLiveStore(1);
  FesoTileStore s;
  ASSERT_EQ(s.OpenFile("C:\\live.dat", 1), 0);
  const raster::CIndexEntryUtil& index = s.LiveAreaIndex();
  // One entry for each cell, whether or not it has rectangles.
  ASSERT_EQ(index.Count(), 4u);
  const raster::LiveAreaEntry* e = index.GetEntry(0, 0, 6);
  ASSERT_NE(e, nullptr);
  ASSERT_EQ(e->rects.size(), 2u);
  EXPECT_EQ(e->rects[1].xmin, 1u);
  EXPECT_EQ(e->rects[1].ymax, 4u);
  EXPECT_EQ(e->tileSize, 3u);
  ASSERT_NE(index.GetEntry(1, 1, 6), nullptr);
  EXPECT_EQ(index.GetEntry(1, 1, 6)->rects.size(), 1u);
  EXPECT_EQ(index.GetEntry(1, 1, 7), nullptr);
  // The last cell shows size 0 because no offset follows it, and the data file, which would give
  // its end, is not there.
  const std::string dump =
      "\trow(0), col(0), mag(6), tileSize(3), offset(0), fileInfo(0)\n"
      "\trow(0), col(1), mag(6), tileSize(0), offset(3), fileInfo(0)\n"
      "\trow(1), col(0), mag(6), tileSize(4), offset(3), fileInfo(0)\n"
      "\trow(1), col(1), mag(6), tileSize(0), offset(7), fileInfo(0)\n";
  EXPECT_EQ(index.DumpText(), dump);
  ::testing::internal::CaptureStdout();
  index.Dump();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), dump);
  // The folder is not created by the dump, so the call fails until the test makes it.
  EXPECT_EQ(index.DumpToFile(3), -6) << "no C:\\temp yet";
  fs::create_directories(root.path() / "C" / "temp");
  ASSERT_EQ(index.DumpToFile(3), 0);
  const Bytes written = File("temp/map_3.txt");
  EXPECT_EQ(std::string(written.begin(), written.end()), dump);

  // Two grids of one level cover the same tiles: the second's entries are
  // not inserted, and each says so.
  s.CloseFile();
  WriteLiveStore(2);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(s.OpenFile("C:\\live.dat", 1), 0);
  std::string out = ::testing::internal::GetCapturedStdout();
  // Both grids have four cells at the same rows, columns and level. The first four entries stay,
  // and the four of the second grid are turned away with one line each.
  EXPECT_EQ(s.LiveAreaIndex().Count(), 4u);
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = out.find("ERROR:CIndexEntryUtil::SetEntry: m_LiveAreaRectsMap.insert failed.\n", at)) !=
                           std::string::npos;
       ++at)
    ++lines;
  EXPECT_EQ(lines, 4u);

  // More than 100 rectangles for an entry: the console line, and no load.
  s.CloseFile();
  WriteLiveStore(1, 1);
  Bytes b = File("live.dat");
  // Found by counting back from the end. Cell 3 has a count and one rectangle, 4 + 16 bytes, cells
  // 2 and 1 have a bare count of 4 each, and cell 0 is like cell 3. Its count therefore starts 48
  // bytes before the end.
  const std::size_t firstCount = b.size() - (4 + 16) - 4 - 4 - (4 + 16);
  ASSERT_EQ(platform::GetLE32(&b[firstCount]), 1u);
  platform::PutLE32(&b[firstCount], 101);
  Put("live.dat", b);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(s.OpenFile("C:\\live.dat", 1), -5);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "ERROR: rediculus number of Live Area Rectangles.\n");
  // A load that fails leaves no section behind, though the section was read before the live areas.
  EXPECT_EQ(s.GetSectionCount(), 0u);
  // Made quiet (as the fuzzer makes it), the line is counted, not printed.
  const std::uint64_t counted = raster::ErrorLineCount();
  raster::SetErrorLinesQuiet(true);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(s.OpenFile("C:\\live.dat", 1), -5);
  // The switch is not tied to a store, so it is put back at once for the checks and tests that
  // follow.
  raster::SetErrorLinesQuiet(false);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(raster::ErrorLineCount(), counted + 1);

  // A count that runs past the end of the file.
  platform::PutLE32(&b[firstCount], 2);
  Put("live.dat", b);
  // With a count of 2, cell 0 swallows the counts of the later cells and the first word of cell
  // 3's rectangle. Cell 1 then reads 6 as its count, which needs 96 bytes where 8 are left.
  EXPECT_EQ(s.OpenFile("C:\\live.dat", 1), -5);
  b.resize(b.size() - 4);
  Put("live.dat", b);
  platform::PutLE32(&b[firstCount], 1);
  EXPECT_EQ(s.OpenFile("C:\\live.dat", 1), -5);

  raster::FesoRecord r;
  EXPECT_EQ(r.AddLiveArea(0, {}), 1) << "a record without live areas";
}

TEST_F(FesoStore, TilesAreReadFromDataFilesAlongTheSearchPath) {
  WriteLiveStore(1);
  fs::create_directories(root.path() / "C" / "data");
  const Bytes data = {10, 11, 12, 20, 21, 22, 23, 30, 31, 32};
  Put("data/t.bmp", data);

  FesoTileStore s;
  ASSERT_EQ(s.OpenFile("C:\\live.dat", 1), 0);
  std::uint32_t size = 99;
  // The tile's size depends on the data file, so even the size cannot be told while that file is
  // not found.
  EXPECT_EQ(s.GetTileSize(4, 0, 0, 0, &size), -4) << "not beside the store";
  // A folder that does not exist and an empty part between two semicolons are passed over, and a
  // closing backslash does no harm.
  s.SetSearchPath("C:\\nothere;;C:\\data\\");
  struct Case {
    std::uint32_t row, column;
    Bytes tile;
  } cases[] = {{0, 0, {10, 11, 12}}, {0, 1, {}}, {1, 0, {20, 21, 22, 23}}, {1, 1, {30, 31, 32}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    ASSERT_EQ(s.GetTileSize(4, 0, c.row, c.column, &size), 0);
    EXPECT_EQ(size, c.tile.size());
    Bytes got;
    ASSERT_EQ(s.ReadTile(4, 0, c.row, c.column, got), 0);
    EXPECT_EQ(got, c.tile);
  }
  Bytes got;
  ASSERT_EQ(s.ReadGridData(4, 0, got), 0);
  EXPECT_EQ(got, data);

  // Hooks transform what is read; their failure is the answer.
  s.SetReadHook([](Bytes& b) {
    std::reverse(b.begin(), b.end());
    return 0;
  });
  s.SetReadFileHook([](Bytes& b) {
    b.resize(2);
    return 0;
  });
  ASSERT_EQ(s.ReadTile(4, 0, 0, 0, got), 0);
  EXPECT_EQ(got, (Bytes{12, 11, 10}));
  ASSERT_EQ(s.ReadGridData(4, 0, got), 0);
  EXPECT_EQ(got, (Bytes{10, 11}));
  s.SetReadHook([](Bytes&) { return -5; });
  EXPECT_EQ(s.ReadTile(4, 0, 0, 0, got), -5);
  s.SetReadHook(nullptr);

  // Outside the grid, the section or the records.
  EXPECT_EQ(s.ReadTile(4, 0, 2, 0, got), -1);
  EXPECT_EQ(s.ReadTile(4, 1, 0, 0, got), -1);
  EXPECT_EQ(s.ReadTile(5, 0, 0, 0, got), -3);

  // A cell past the end of its data file, and cells that run backwards.
  Put("data/t.bmp", Bytes(data.begin(), data.begin() + 5));
  // Five bytes are left. This tile would need bytes 3 to 6 and the next one starts at 7, while the
  // tile at 0 to 2 still fits.
  EXPECT_EQ(s.ReadTile(4, 0, 1, 0, got), -5);
  EXPECT_EQ(s.ReadTile(4, 0, 1, 1, got), -5);
  EXPECT_EQ(s.ReadTile(4, 0, 0, 0, got), 0);
  raster::FesoRecord& r = *const_cast<raster::FesoSection*>(s.Section(4))->records[0];
  // The cell now starts at 4 and its successor at 3, which would make the length negative.
  r.SetCell(0, 4);
  EXPECT_EQ(s.ReadTile(4, 0, 0, 0, got), -5);

  // A name with a folder never leaves the search path.
  fs::create_directories(root.path() / "C" / "data" / "sub");
  Put("data/sub/x.bmp", data);
  r.names = std::string("sub\\x.bmp\0", 10);
  // The file exists in that folder, so it is the name that is refused and not a missing file.
  EXPECT_EQ(s.ReadTile(4, 0, 0, 1, got), -5);
  r.names = std::string("..\0", 3);
  EXPECT_EQ(s.ReadTile(4, 0, 0, 1, got), -5);
}

TEST_F(FesoStore, LoadingRefusesGridsThatDisagreeWithTheirCellCount) {
  WriteLiveStore(1);
  Bytes b = File("live.dat");
  // The record starts after the header and the 16-byte section header;
  // its sixth word is the cell count.
  const std::size_t countAt = 60 + 16 + 5 * 4;
  ASSERT_EQ(platform::GetLE32(&b[countAt]), 4u);
  // Rows 0 to 1 and columns 0 to 1 need four cells. The loader compares the count with the grid
  // and does not trust either one alone.
  platform::PutLE32(&b[countAt], 3);
  Put("live.dat", b);
  FesoTileStore s;
  EXPECT_EQ(s.OpenFile("C:\\live.dat", 1), -5);
}

TEST_F(FesoStore, GridTilesNamedFromLevelDetailAndCorner) {
  FesoTileStore s;
  s.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion);
  ASSERT_EQ(s.OpenFile("C:\\named.fes", 2), 0);
  s.AddSection(8, nullptr, 0, 1, 2);
  raster::FesoRecord* r = nullptr;
  // Storage 2, with no name given, means that the tiles lie in a file of their own, whose name is
  // put together from the record.
  ASSERT_EQ(s.AddRecord(8, 3, 5, 2, 0, 2, 0, "", {0x80000000, 0x70000000, 0x81000000, 0x71000000}, 0, 0, 0, 0, 1, 6,
                        1, 0, &r),
            0);
  // Cell 1 is the last, so its tile runs from byte 2 to the end of the file: 3, 4, 5.
  r->SetCell(1, 2);
  Put("05_02_80000000_70000000.bmp", {1, 2, 3, 4, 5});
  Bytes got;
  ASSERT_EQ(s.ReadTile(8, 0, 0, 1, got), 0);
  EXPECT_EQ(got, (Bytes{3, 4, 5}));
  // Its own data (storage 3) is not readable from a file opened to write.
  ASSERT_EQ(AddGrid(s, 8, {0, 0, 1, 1}, 5, 1, 1, 4), 0);
  EXPECT_EQ(s.ReadTile(8, 1, 0, 0, got), -4);
}

TEST_F(FesoStore, CellArraysThatShareBytesCannotOutgrowTheFile) {
  // Version 0x20000: `records` file-list records of 1 x 64 cells, all
  // pointing at the one cell array at the end. Each array fits the file;
  // two of them together do not, so the second would be bytes that are
  // not there (and many such records would multiply memory by their count).
  for (const auto& [records, expected] : {std::pair{1u, 0}, std::pair{2u, -5}}) {
    SCOPED_TRACE(records);
    platform::ByteWriter w;
    const std::uint32_t recordBytes = 52 + 6;
    // Behind all the records: byte 134 with one record, 192 with two.
    const std::uint32_t cellsAt = 60 + 16 + records * recordBytes;
    w.LE32(60);
    w.LE32(0x20000);
    w.LE32(2);
    w.LE32(1);
    w.LE32(60);
    for (int i = 0; i < 9; ++i) w.LE32(0);
    w.LE32(0);
    w.LE32(4);
    w.LE32(1u << 5);
    w.LE32(records);
    w.LE32(records * recordBytes);
    for (std::uint32_t r = 0; r < records; ++r) {
      // Each record gives the same cellsAt, so the arrays lie on top of each other.
      const std::uint32_t fields[13] = {5, 0, 0, 0, 63, 64, 6, 4, 0, cellsAt, 1, 1, 6};
      for (std::uint32_t f : fields) w.LE32(f);
      w.Bytes("a.bmp", 6);
    }
    for (std::uint32_t c = 0; c < 64; ++c) w.LE32(c);
    Put("shared.fes", w.bytes());
    FesoTileStore s;
    // An array is 64 x 4 = 256 bytes. One fits the file of 390 bytes. Two add up to 512, more than
    // the 448 bytes of the second file, although each of them lies within it.
    EXPECT_EQ(s.OpenFile("C:\\shared.fes", 1), expected);
  }
}
