// Existing map areas read from a folder of databases written by
// CPalmDatabase, and the point helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/mapareas.h"
#include "handheld/palmdatabase.h"
#include "testing/tempdir.h"

namespace {

// Writes small map databases into a temporary desktop root and checks what the search, the file
// readers and the point helpers make of them. Code packs four letters, first one highest, into the
// type and creator values a database needs: "CMap" becomes 0x434D6170. The MapFolder fixture lays
// out good, foreign, damaged and non-database files for its tests, with WriteMap building the
// databases. The PointHelpers tests need no files; they use plain coordinates or those G makes
// from degrees.
constexpr std::uint32_t Code(const char (&c)[5]) {
  return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint8_t(c[1]) << 16) | (std::uint8_t(c[2]) << 8) |
         std::uint8_t(c[3]);
}

struct Entry {
  geoRect r;
  std::uint16_t level;
};

// Writes a map database at a desktop path: record 0 with the version, the
// level byte, the count and the entries (`count` may claim more than are
// written), and a record 1 whose bytes look like further entries.
void WriteMap(const std::string& path, std::uint16_t version, std::uint8_t level, const std::vector<Entry>& entries,
              int count = -1) {
  CPalmDatabase db(path.c_str(), "map", Code("CMap"), Code("Qarn"), 1);
  db.AddRecord();
  db.WriteWord(version);
  // Filler for bytes 2 to 49, so that the level lands on byte 50; the zero after it is byte 51 and
  // puts the count at 52.
  for (int i = 2; i < 50; ++i) db.WriteByte(0xEE);
  db.WriteByte(level);
  db.WriteByte(0);
  db.WriteWord(static_cast<std::uint16_t>(count < 0 ? entries.size() : count));
  for (const Entry& e : entries) {
    db.WriteDWord(e.r.xmin);
    db.WriteDWord(e.r.ymin);
    db.WriteDWord(e.r.xmax);
    db.WriteDWord(e.r.ymax);
    db.WriteWord(e.level);
    db.WriteDWord(0);  // the rest of the 22-byte entry
  }
  db.AddRecord();
  for (int i = 0; i < 10; ++i) {
    // These values would stretch the bounds far beyond those of the test entries, and level 7 is
    // used by none of them, so reading into record 1 cannot go unnoticed.
    db.WriteDWord(0x01000000);
    db.WriteDWord(0x02000000);
    db.WriteDWord(0xF1000000);
    db.WriteDWord(0xF2000000);
    db.WriteWord(7);
    db.WriteDWord(0);
  }
  // A fatal assertion needs a void function, and it leaves only WriteMap: the calling test carries
  // on.
  ASSERT_EQ(db.Create(), 1) << path;
}

bool Same(const geoRect& a, const geoRect& b) {
  return a.xmin == b.xmin && a.ymin == b.ymin && a.xmax == b.xmax && a.ymax == b.ymax;
}

std::vector<geoRect> Tiles(const CList<geoRect>& list) {
  std::vector<geoRect> v;
  for (POSITION p = list.GetHeadPosition(); p != nullptr;) v.push_back(list.GetNext(p));
  return v;
}

// The level 11 entry sits between two of level 12, so file order and level order differ.
const std::vector<Entry> kThree = {
    {{0x9A000000, 0x6A000000, 0x9A100000, 0x6A100000}, 12},
    {{0x99F00000, 0x6A100000, 0x9A000000, 0x6A200000}, 11},
    {{0x9A100000, 0x69F00000, 0x9A200000, 0x6A000000}, 12},
};
// The left and bottom-most values come from different entries: xmin and ymax from the second, ymin
// and xmax from the third. A reader that kept just one rectangle would fail.
constexpr geoRect kThreeBounds{0x99F00000, 0x69F00000, 0x9A200000, 0x6A200000};

class MapFolder : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  // Members are initialised in declaration order, so dir has to stay above root, which uses its
  // path.
  testing_support::ScopedEnv root{"QARN_DESKTOP_ROOT", dir.str()};

  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "C" / "Maps");
    WriteMap("C:\\Maps\\alpha.pdb", 352, 12, kThree);
    // The entries are good, so only the version keeps this file from being a map.
    WriteMap("C:\\Maps\\beta.pdb", 351, 9, kThree);  // another version
    WriteMap("C:\\Maps\\empty.pdb", 352, 5, {});
    WriteMap("C:\\Maps\\full.pdb", 352, 5, kThree);
    // A damaged database: cut inside its record list.
    std::filesystem::resize_file(dir.path() / "C" / "Maps" / "full.pdb", 80);
    // Does not match "*.pdb" and must not turn up in the search, while text.pdb matches but cannot
    // be read.
    std::ofstream(dir.path() / "C" / "Maps" / "notes.txt") << "not a map";
    std::ofstream(dir.path() / "C" / "Maps" / "text.pdb") << "not a database either";
  }
};

TEST_F(MapFolder, AreasOfTheMapsThatCarryALevel) {
  CList<DovozaDodoDedUdav> areas;
  areas.AddTail(DovozaDodoDedUdav{});  // emptied first
  EXPECT_TRUE(LoadExistingMapAreas("C:\\Maps", &areas));
  // Of five .pdb files, alpha and empty remain: beta has another version, full and text fail to
  // read, and all three end with level -1.
  ASSERT_EQ(areas.GetCount(), 2);
  const DovozaDodoDedUdav& alpha = areas.GetHead();
  EXPECT_EQ(alpha.name, "alpha");
  EXPECT_EQ(alpha.level, 12);
  EXPECT_TRUE(Same(alpha.rect, kThreeBounds));
  const auto tiles = Tiles(alpha.tiles);
  ASSERT_EQ(tiles.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Same(tiles[i], kThree[i].r)) << i;

  const DovozaDodoDedUdav& empty = areas.GetTail();
  EXPECT_EQ(empty.name, "empty");
  EXPECT_EQ(empty.level, 5);
  // A map without tiles is still listed, with the untouched starting bounds, minimum above
  // maximum.
  EXPECT_TRUE(Same(empty.rect, geoRect{0xFFFFFFFF, 0xFFFFFFFF, 0, 0}));
  EXPECT_TRUE(empty.tiles.IsEmpty());

  // The areas of the previous call must go even though no search starts.
  EXPECT_TRUE(LoadExistingMapAreas("C:\\Nowhere", &areas));
  EXPECT_TRUE(areas.IsEmpty());
}

TEST_F(MapFolder, SearchStepsThroughEveryDatabaseFile) {
  // With and without the trailing backslash, the folder must give the same pattern and files.
  for (const char* folder : {"C:\\Maps", "C:\\Maps\\"}) {
    SCOPED_TRACE(folder);
    MapSearch* s = nullptr;
    ASSERT_TRUE(StartMapSearch(folder, &s));
    EXPECT_EQ(s->pattern, "C:\\Maps\\*.pdb");  // one "\", never doubled
    struct Seen {
      std::string name;
      std::int32_t level;
    };
    std::vector<Seen> seen;
    std::string name;
    geoRect rect{1, 1, 1, 1};
    std::int32_t level = 0;
    CList<geoRect> tiles;
    while (NextMapFile(s, &name, &rect, &level, &tiles)) seen.push_back({name, level});
    // After the end: outputs cleared, false.
    EXPECT_TRUE(Same(rect, geoRect{0, 0, 0, 0}));
    EXPECT_EQ(level, -1);
    EXPECT_TRUE(CloseMapSearch(s));
    // Fatal, because the loop below indexes five elements.
    ASSERT_EQ(seen.size(), 5u);
    // beta keeps its name because its file was readable; the two unreadable files, full and text,
    // come back with an empty one.
    const Seen expect[] = {{"alpha", 12}, {"beta", -1}, {"empty", 5}, {"", -1}, {"", -1}};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(seen[i].name, expect[i].name) << i;
      EXPECT_EQ(seen[i].level, expect[i].level) << i;
    }
  }
  // A non-null start value shows that a failed start sets the handle to null.
  MapSearch* s = reinterpret_cast<MapSearch*>(1);
  EXPECT_FALSE(StartMapSearch("", &s));
  EXPECT_EQ(s, nullptr);
  EXPECT_FALSE(StartMapSearch("C:\\Nowhere", &s));
  EXPECT_EQ(s, nullptr);
  EXPECT_FALSE(StartMapSearch("C:\\Maps", nullptr));
  EXPECT_FALSE(CloseMapSearch(nullptr));
  std::int32_t level = 3;
  // The other outputs are null to show that each is optional, and the level is cleared even
  // without a handle.
  EXPECT_FALSE(NextMapFile(nullptr, nullptr, nullptr, &level, nullptr));
  EXPECT_EQ(level, -1);
}

TEST_F(MapFolder, BoundsAndTilesOfOneFile) {
  geoRect rect{};
  std::int32_t level = 0;
  CList<geoRect> tiles;
  struct Case {
    const char* path;
    bool ok;
    std::int32_t level;
  } cases[] = {
      {"C:\\Maps\\alpha.pdb", true, 12}, {"C:\\Maps\\beta.pdb", true, -1},  // read, but no map
      {"C:\\Maps\\full.pdb", false, -1}, {"C:\\Maps\\text.pdb", false, -1},
      {"C:\\Maps\\missing.pdb", false, -1}, {"", false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A leftover tile before each call proves that the list is emptied on failure as well as on
    // success.
    tiles.AddTail(geoRect{});
    EXPECT_EQ(GetMapFileBounds(c.path, &rect, &level, &tiles), c.ok);
    EXPECT_EQ(level, c.level);
    if (c.level == -1) {
      EXPECT_TRUE(Same(rect, geoRect{0, 0, 0, 0}));
      EXPECT_TRUE(tiles.IsEmpty());
    }
  }

  std::multimap<std::uint16_t, geoRect> byLevel;
  ASSERT_TRUE(GetMapFileTiles("C:\\Maps\\alpha.pdb", &rect, &level, &byLevel));
  EXPECT_EQ(level, 12);
  EXPECT_TRUE(Same(rect, kThreeBounds));
  ASSERT_EQ(byLevel.size(), 3u);
  EXPECT_EQ(byLevel.count(11), 1u);
  EXPECT_EQ(byLevel.count(12), 2u);
  // The map sorts by level, so the second entry of the file comes first here.
  EXPECT_EQ(byLevel.begin()->first, 11);
  EXPECT_TRUE(Same(byLevel.begin()->second, kThree[1].r));
}

// A count that claims more entries than record 0 holds: only the entries
// inside the record are read, never the next record's bytes.
TEST_F(MapFolder, ACountPastTheRecordReadsOnlyWhatIsInside) {
  // The header claims 7 entries but two are written, so the bounds below are the union of just
  // those two.
  WriteMap("C:\\Maps\\over.pdb", 352, 12, {kThree[0], kThree[1]}, 7);
  geoRect rect{};
  std::int32_t level = 0;
  CList<geoRect> tiles;
  ASSERT_TRUE(GetMapFileBounds("C:\\Maps\\over.pdb", &rect, &level, &tiles));
  EXPECT_EQ(tiles.GetCount(), 2);
  EXPECT_TRUE(Same(rect, geoRect{0x99F00000, 0x6A000000, 0x9A100000, 0x6A200000}));

  // A record 0 that ends inside its own header leaves everything cleared.
  const std::uint8_t shortRecord[] = {0x01, 0x60, 0, 0, 0};
  std::vector<MapTileEntry> entries;
  // Bytes 0x01 0x60 are 352, so the version passes and it is the length, 5 against the 54 needed,
  // that stops the read.
  EXPECT_FALSE(ReadMapRecord0(shortRecord, sizeof shortRecord, &rect, &level, &entries));
  EXPECT_EQ(level, -1);
}

TEST(PointHelpers, SamePointAndInside) {
  struct Case {
    geoPoint a, b;
    bool plain, poles;
  } cases[] = {
      {{5, 7}, {5, 7}, true, true},
      {{5, 7}, {6, 7}, false, false},
      {{5, 7}, {5, 8}, false, false},
      {{5, 0x53000000}, {900, 0x53000000}, false, true},   // north pole
      {{5, 0xAD000000}, {900, 0xAD000000}, false, true},   // south pole
      {{5, 0xAD000000}, {900, 0x53000000}, false, false},  // different poles
  };
  // Each pair is compared twice; only points on the same pole with different x change their answer
  // with the flag.
  for (const Case& c : cases) {
    EXPECT_EQ(SamePoint(c.a, c.b, false), c.plain);
    EXPECT_EQ(SamePoint(c.a, c.b, true), c.poles);
  }
  const geoPoint lo{10, 10}, hi{20, 20};
  EXPECT_TRUE(PointStrictlyInside({15, 15}, lo, hi));
  // A point on the border, here x equal to the lower x, is not inside.
  EXPECT_FALSE(PointStrictlyInside({10, 15}, lo, hi));
  EXPECT_FALSE(PointStrictlyInside({15, 20}, lo, hi));
  EXPECT_FALSE(PointStrictlyInside({25, 15}, lo, hi));
}

// Converts degrees to map units of 2^23 per degree, offset by 256 so that values stay positive.
// Latitude is subtracted, so y grows southwards: 90 north gives 166 * 2^23 = 0x53000000 and 90
// south gives 346 * 2^23 = 0xAD000000, the two pole values SamePoint knows.
geoPoint G(double lon, double lat) {
  return {static_cast<std::uint32_t>(std::llround((lon + 256.0) * 8388608.0)),
          static_cast<std::uint32_t>(std::llround((256.0 - lat) * 8388608.0))};
}

TEST(PointHelpers, MetresToSegmentsAndPoints) {
  const geoPoint s = G(7.0, 45.0), e = G(7.0, 45.01);  // about 1112 m north
  EXPECT_EQ(DistanceMetres(s, e), 1112u);
  geoPoint n{};
  std::uint64_t m = 0;
  // Beside the middle: an interior nearest point.
  EXPECT_TRUE(DistanceToSegmentMetres(s, e, G(7.001, 45.005), &n, &m));
  EXPECT_EQ(m, 78u);  // 0.001 degree of longitude at 45 degrees: 78.6 m, truncated
  // Before the start and past the end: the ends themselves.
  EXPECT_FALSE(DistanceToSegmentMetres(s, e, G(7.0, 44.99), &n, &m));
  // The nearest point is clamped to the segment, so the distance is the full 0.01 degree back to
  // the start.
  EXPECT_EQ(n, s);
  EXPECT_EQ(m, 1112u);
  EXPECT_FALSE(DistanceToSegmentMetres(s, e, G(7.0, 45.02), &n, &m));
  EXPECT_EQ(n, e);
}

}  // namespace
