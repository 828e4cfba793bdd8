// The shortcuts under the route search: scratch databases that go without
// ever being written, held records, the heap's places, the distance
// estimate's terms worked out once and the estimates kept per node. Each must answer exactly as the plain
// path does.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "geo/geodesy.h"
#include "map/dm.h"
#include "platform/files.h"
#include "route/estimate_memo.h"
#include "route/held_records.h"
#include "route/scratch.h"
#include "route/search.h"
#include "testing/mapbuilder.h"

using namespace maplib::route;

namespace {

class RouteScratch : public ::testing::Test {
 protected:
  void TearDown() override {
    platform::SimulateDiskFullAfter(-1);
    TempDbDeleteStale();
  }
  int FilesInFolder() const {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder_.linuxFolder())) n += e.is_regular_file();
    return n;
  }
  mapbuilder::MapFolder folder_;
};

// A scratch database lives and goes without a file: the folder never sees
// one, and a full disk cannot keep it (nor its name) in the table.
TEST_F(RouteScratch, AScratchDatabaseGoesWithoutAFile) {
  const int before = FilesInFolder();
  platform::SimulateDiskFullAfter(0);
  DmOpenRef db = nullptr;
  ASSERT_EQ(TempDbCreate(&db), 1);
  const UInt8 data[5] = {1, 2, 3, 4, 5};
  ASSERT_EQ(EnsureRecordCount(db, 3), 1);
  ASSERT_EQ(RecordWrite(db, 2, 100, 5, data), 1);
  EXPECT_EQ(FilesInFolder(), before);
  TempDbDelete(&db);
  EXPECT_EQ(db, nullptr);
  EXPECT_EQ(FilesInFolder(), before);
  EXPECT_EQ(DmFindDatabase(0, "QarnTEMP-0"), 0u);
  // The name is free again: the next scratch database takes it.
  ASSERT_EQ(TempDbCreate(&db), 1);
  LocalID id = 0;
  ASSERT_EQ(DmOpenDatabaseInfo(db, &id, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(DmFindDatabase(0, "QarnTEMP-0"), id);
  TempDbDelete(&db);
}

// The name a scratch database gets, with and without the folder listing:
// files the folder holds (from an older run, or under another letter case)
// keep their names from it either way, and so do databases of the table.
TEST_F(RouteScratch, TheFolderListingNamesAsTheLookUpDoes) {
  auto nameOf = [](DmOpenRef db) {
    LocalID id = 0;
    Char name[dmDBNameBufferSize] = {};
    if (DmOpenDatabaseInfo(db, &id, nullptr, nullptr, nullptr, nullptr) != errNone) return std::string();
    DmDatabaseInfo(0, id, name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                   nullptr);
    return std::string(name);
  };
  const struct {
    std::vector<std::string> files;
    bool tableHoldsFirst;  // QarnTEMP-0 is also a database of the table
    const char* expected;
  } cases[] = {
      {{}, false, "QarnTEMP-0"},
      {{"QarnTEMP-0"}, false, "QarnTEMP-1"},
      {{"qarntemp-0", "QARNTEMP-1"}, false, "QarnTEMP-2"},
      {{"QarnTEMP-0.pdb", "QarnTEMP-00", "xQarnTEMP-0"}, false, "QarnTEMP-0"},
      {{"QarnTEMP-1"}, true, "QarnTEMP-2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    for (const std::string& f : c.files) std::ofstream(folder_.linuxFolder() + "/" + f) << "old";
    if (c.tableHoldsFirst) {
      // Made, opened and closed: written to its file, and kept in the table.
      ASSERT_EQ(DmCreateDatabase(0, "QarnTEMP-0", kCreatorQarn, kTypeScratch, false), errNone);
      DmCloseDatabase(DmOpenDatabase(0, DmFindDatabase(0, "QarnTEMP-0"), dmModeReadWrite));
    }
    maplib::FolderNames names = ScratchFolderNames();
    for (maplib::FolderNames* listing : {static_cast<maplib::FolderNames*>(nullptr), &names}) {
      DmOpenRef db = nullptr;
      ASSERT_EQ(TempDbCreate(&db, listing), 1);
      EXPECT_EQ(nameOf(db), c.expected) << (listing ? "listed" : "looked up");
      TempDbDelete(&db);
    }
    if (c.tableHoldsFirst) DmDeleteDatabase(0, DmFindDatabase(0, "QarnTEMP-0"));
    for (const std::string& f : c.files) std::filesystem::remove(folder_.linuxFolder() + "/" + f);
  }
}

// Reads and writes through held records store what the record calls store,
// also across a write that grows the record.
TEST_F(RouteScratch, HeldRecordsAnswerAsTheRecordCalls) {
  DmOpenRef db = nullptr;
  ASSERT_EQ(TempDbCreate(&db), 1);
  ASSERT_EQ(EnsureRecordCount(db, 3), 1);
  {
    HeldRecords held;
    const UInt32 a = 0x11223344, b = 0x55667788;
    ASSERT_EQ(held.Write(db, 1, 8, 4, &a), 1);   // grows the empty record
    ASSERT_EQ(held.Write(db, 1, 0, 4, &b), 1);   // inside it: by address
    ASSERT_EQ(held.Write(db, 1, 0, 4, &a), 1);   // again, now stored directly
    ASSERT_EQ(held.Write(db, 1, 40, 4, &b), 1);  // grows it again
    held.SetBit(db, 2, 3, true);                 // grows record 2 to one byte
    held.SetBit(db, 2, 5, true);
    held.SetBit(db, 2, 3, false);
    UInt32 v[2] = {};
    ASSERT_EQ(held.Read(db, 1, 0, 8, v), 1);
    EXPECT_EQ(v[0], a);
    EXPECT_EQ(v[1], 0u);
    EXPECT_EQ(held.TestBit(db, 2, 5), 1);
    EXPECT_EQ(held.TestBit(db, 2, 3), 0);
    EXPECT_EQ(held.TestBit(db, 2, 900), 0);
    EXPECT_TRUE(held.Has(db, 1));
    EXPECT_FALSE(held.Has(db, 0) && held.Has(db, 7));
  }
  // Let go: the plain calls see the same bytes.
  UInt32 r[3] = {};
  ASSERT_EQ(RecordRead(db, 1, 0, 12, r), 1);
  EXPECT_EQ(r[0], 0x11223344u);
  EXPECT_EQ(r[2], 0x11223344u);
  UInt32 far = 0;
  ASSERT_EQ(RecordRead(db, 1, 40, 4, &far), 1);
  EXPECT_EQ(far, 0x55667788u);
  EXPECT_EQ(RecordSize(db, 1), 45);
  EXPECT_EQ(RecordSize(db, 2), 1);
  UInt8 bits = 0;
  RecordRead(db, 2, 0, 1, &bits);
  EXPECT_EQ(bits, 0x04);
  TempDbDelete(&db);
}

// A node's estimate is found only after it was noted, under its own
// identifier (a boundary point is not the node of the same index), and
// not after Clear; the largest estimate is never kept, so it is always
// worked out again.
TEST(EstimateMemo, AnswersOnlyWhatWasNotedForTheSameNode) {
  EstimateMemo memo;
  UInt32 e = 7;
  EXPECT_FALSE(memo.Find(0x00030005, &e));
  memo.Note(0x00030005, 0);
  memo.Note(0x00038005, 41);
  memo.Note(0x0FFF7FFF, 0xFFFFFFFE);
  memo.Note(0x00040001, 0xFFFFFFFF);
  memo.Note(0x10000001, 5);  // a record beyond the table: not kept
  ASSERT_TRUE(memo.Find(0x00030005, &e));
  EXPECT_EQ(e, 0u);
  ASSERT_TRUE(memo.Find(0x00038005, &e));
  EXPECT_EQ(e, 41u);
  ASSERT_TRUE(memo.Find(0x0FFF7FFF, &e));
  EXPECT_EQ(e, 0xFFFFFFFEu);
  EXPECT_FALSE(memo.Find(0x00040001, &e));
  EXPECT_FALSE(memo.Find(0x10000001, &e));
  EXPECT_FALSE(memo.Find(0x00030004, &e));
  EXPECT_FALSE(memo.Find(0x00020005, &e));
  memo.Note(0x00030005, 9);  // noted again: the later note counts
  ASSERT_TRUE(memo.Find(0x00030005, &e));
  EXPECT_EQ(e, 9u);
  memo.Clear();
  EXPECT_FALSE(memo.Find(0x00030005, &e));
  EXPECT_FALSE(memo.Find(0x00038005, &e));
  memo.Note(0x00038005, 3);
  ASSERT_TRUE(memo.Find(0x00038005, &e));
  EXPECT_EQ(e, 3u);
}

// Over random pushes, pops, replacements and key changes (into the
// database records past entry 512), every entry is found where it is.
TEST_F(RouteScratch, HeapPlacesFindEveryEntry) {
  Heap h;
  ASSERT_EQ(h.Create(), 1);
  std::mt19937 rng(17);
  UInt32 next = 1;
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = rng() % 10;
    // Node-like values: a record number in the high half, boundary points too.
    const UInt32 value = ((next % 7 + 1) << 16) | (next % 3 == 0 ? 0x8000u : 0u) | (next / 7);
    if (op < 6 || h.Count() == 0) {
      ASSERT_EQ(h.Push(value, rng() % 100000), 1);
      ++next;
    } else if (op < 7) {
      h.Pop();
    } else if (op < 8) {
      h.ReplaceTop(value, rng() % 100000);
      ++next;
    } else {
      const UInt32 i = 1 + rng() % h.Count();
      h.ChangeKey(i, rng() % 100000);
    }
    if (step % 97 == 0 || step > 2900) {
      for (UInt32 i = 1; i <= h.Count(); ++i) {
        const HeapEntry e = h.Read(i);
        ASSERT_EQ(h.Find(e.value, e.key), i) << "step " << step;
        ASSERT_EQ(h.FindByValue(e.value), i);
        EXPECT_EQ(h.Find(e.value, e.key + 1), 0u);
      }
    }
  }
  EXPECT_GT(h.Count(), 600u);
  EXPECT_EQ(h.FindByValue(0xFFFF0000u), 0u);
}

// A value held twice: the finds fall back to the heap's walks, which find
// the first copy in their own order.
TEST_F(RouteScratch, HeapValuesHeldTwiceAreStillFound) {
  Heap h;
  ASSERT_EQ(h.Create(), 1);
  for (UInt32 i = 1; i <= 20; ++i) ASSERT_EQ(h.Push(i, i * 10), 1);
  ASSERT_EQ(h.Push(7, 5), 1);  // a second 7, which climbs to the top
  EXPECT_EQ(h.Read(1).value, 7u);
  EXPECT_EQ(h.Find(7, 5), 1u);
  const UInt32 other = h.Find(7, 70);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(h.Read(other).key, 70u);
  EXPECT_EQ(h.FindByValue(7), 1u);  // the first in the heap's order
  h.Pop();
  EXPECT_EQ(h.FindByValue(7), other == 1 ? 0u : h.Find(7, 70));
}

// The estimate measures from each node to targets whose terms it worked
// out once; the distance must be the very same number as the formula
// written out in full for the two points.
TEST(RouteDistance, TermsWorkedOutOnceGiveTheSameDistance) {
  auto full = [](geoPoint a, geoPoint b) -> UInt32 {
    if (a.x == b.x && a.y == b.y) return 0;
    constexpr double kDeg = 0.017453292519943295;
    const double lat1 = (256.0 - a.y * 1.1920928955078125e-07) * kDeg, lon1 = (a.x * 1.1920928955078125e-07 - 256.0) * kDeg;
    const double lat2 = (256.0 - b.y * 1.1920928955078125e-07) * kDeg, lon2 = (b.x * 1.1920928955078125e-07 - 256.0) * kDeg;
    const double hi = std::nextafter(1.0, 0.0), lo = std::nextafter(-1.0, 0.0);
    double c = std::sin(lat1) * std::sin(lat2) + std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1);
    c = c > hi ? hi : (c < lo ? lo : c);
    double angle = std::acos(c);
    if (angle * 57.29577951308232 <= 0.001) angle = maplib::geo::GreatCircleAngle(lat1, lon1, lat2, lon2, 0);
    const double v = angle * maplib::geo::kEarthRadiusKm * 10000.0 + 0.5;
    if (!(v > 0.0)) return 0;
    if (v >= 4294967295.0) return 0xFFFFFFFFu;
    return static_cast<UInt32>(v);
  };
  std::mt19937 rng(3);
  const geoPoint base{0x80000000u, 0x70000000u};
  for (int i = 0; i < 20000; ++i) {
    // Near pairs (the small-angle branch), town-sized and continental.
    const UInt32 spread = i % 3 == 0 ? 64u : (i % 3 == 1 ? (1u << 18) : (1u << 28));
    auto near = [&](UInt32 c) { return static_cast<UInt32>(c + rng() % spread); };
    const geoPoint a{near(base.x), near(base.y)};
    const geoPoint b{near(base.x), near(base.y)};
    ASSERT_EQ(StraightLineDistance(a, b), full(a, b)) << i;
  }
}

}  // namespace
