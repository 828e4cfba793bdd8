// The shortcuts under the route search: scratch databases that go without
// ever being written, and the distance estimate's terms worked out once.
// Each must answer exactly as the plain path does.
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

// StraightLineDistance's formula written out in full for the two points.
UInt32 FullDistance(geoPoint a, geoPoint b) {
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
}

// The estimate measures from each node to targets whose terms it worked
// out once; the distance must be the very same number as the formula
// written out in full for the two points.
TEST(RouteDistance, TermsWorkedOutOnceGiveTheSameDistance) {
  const auto full = FullDistance;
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

// The quick distance (haversine series with bounds) against the formula
// written out, at every scale from neighbouring nodes to regions and at
// every latitude of a map.
TEST(RouteDistance, TheQuickFormAgreesWithTheFullOneAtEveryScale) {
  std::mt19937 rng(29);
  for (int scale = 8; scale <= 26; ++scale) {
    const UInt32 spread = 1u << scale;
    for (int i = 0; i < 3000; ++i) {
      // 80 degrees south to 80 north.
      const geoPoint a{static_cast<UInt32>(rng()), 0x58000000u + static_cast<UInt32>(rng() % 0x50000000u)};
      const geoPoint b{a.x + static_cast<UInt32>(rng() % spread) - spread / 2,
                       a.y + static_cast<UInt32>(rng() % spread) - spread / 2};
      ASSERT_EQ(StraightLineDistance(a, b), FullDistance(a, b)) << "scale " << scale << " pair " << i;
    }
  }
}

}  // namespace
