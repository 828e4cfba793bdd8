// The GPS log writer against receiver 1 of a CGPSapi, its save dialog, and
// the track reader on logs written here or damaged on purpose.
#include "qarnhh/gpslog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "coords/units.h"
#include "gps/gpsapi.h"
#include "platform/filedlg.h"
#include "platform/files.h"
#include "ui/test_app.h"
#include "settings/settings.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using namespace qarnhh;

namespace {

// Gives each test a folder of its own as the handheld's root, so that "\\My Documents\\t.gpl" in a
// test is the file t.gpl under docs. The members initialise in the order they are declared: env
// and docs both read root, so root has to stay first.
class GpsLogFiles : public ::testing::Test {
 protected:
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  fs::path docs = root.path() / "My Documents";

  void SetUp() override {
    fs::create_directories(docs);
    // The reader's track and the writer's log are held outside the fixture and would carry over
    // from the test before.
    GpsLogReaderClear();
    GpsLogResetState();
  }
  void TearDown() override {
    GpsLogReaderClear();
    // The simulated limit also outlives the fixture. Lifting it here keeps a test that stopped
    // halfway from leaving a full disk to the next one.
    platform::SimulateDiskFullAfter(-1);
  }

  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(docs / name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(docs / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Returns one encoded record as raw bytes, so that a file is built by joining records. The
  // fields without a parameter hold fixed values that a test can look for after reading, such as
  // the heading 271.25.
  static std::string Record(double lat, double lon, std::uint32_t sequence = 0, std::int32_t status = 3) {
    GpsLogRecord r{};
    r.status = status;
    r.latitude = lat;
    r.longitude = lon;
    r.elevation = 100.5;
    r.heading = 271.25;
    r.speed = 33.5;
    r.sequence = sequence;
    std::uint8_t b[kGpsLogRecordSize];
    GpsLogRecordEncode(r, b);
    // The length is passed because the encoded bytes contain zeros, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(b), sizeof b);
  }
  // Expected points go through the same conversion from degrees, so tests can compare the integer
  // coordinates exactly.
  static geoPoint Point(double lat, double lon) {
    geoPoint p{};
    DegreesToGeoPoint(lat, lon, &p);
    return p;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(docs)) names.push_back(e.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Receiver 1 registered but never started: its position is what the test
// sets, its fix status what the test writes into the record.
struct Receiver {
  CGPSapi api;
  Receiver() { api.InitializeGPS(1, "Pathro", 0, 1); }
  // Takes metres and km/h, while the log is checked in other units: 10 metres is expected as about
  // 32.8 feet of elevation.
  void Set(double lat, double lon, double metres, double course, double kmh, std::int32_t status) {
    _LOCATION loc{};
    loc.latitude = lat;
    loc.longitude = lon;
    loc.altitude = metres;
    loc.course = course;
    loc.speed = kmh;
    loc.headingMode = 'T';
    api.SetLocation(1, &loc);
    // The status is set in the navigation record itself, which is held only between GetNavLock and
    // GetNavUnLock; the two calls must stay paired.
    _NAVIGATE* nav = api.GetNavLock(1);
    nav->fixStatus = status;
    api.GetNavUnLock();
  }
};

// Pins the file layout byte by byte, since a round trip alone would also pass if encoder and
// decoder shared a wrong offset. The checks place the status at 0, the latitude at 8, the speed at
// 40 and the sequence at 48.
TEST(GpsLogRecordBytes, LittleEndianFieldsAtTheirOffsets) {
  GpsLogRecord r{};
  r.status = -1;
  r.latitude = 1.5;
  r.speed = -2.0;
  r.sequence = 0x01020304;
  std::uint8_t b[kGpsLogRecordSize];
  GpsLogRecordEncode(r, b);
  EXPECT_EQ(b[0], 0xFF);
  EXPECT_EQ(b[3], 0xFF);
  // A status of -1 fills bytes 0 to 3 with 0xFF, so a zero here shows that the field ends after
  // four bytes.
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[15], 0x3F);  // 1.5: 0x3FF8000000000000, top byte last
  EXPECT_EQ(b[14], 0xF8);
  EXPECT_EQ(b[47], 0xC0);  // -2.0
  EXPECT_EQ(b[48], 0x04);
  EXPECT_EQ(b[51], 0x01);
  const GpsLogRecord back = GpsLogRecordDecode(b);
  EXPECT_EQ(back.status, -1);
  EXPECT_EQ(back.latitude, 1.5);
  EXPECT_EQ(back.speed, -2.0);
  EXPECT_EQ(back.sequence, 0x01020304u);
}

// Separates a failed load from a load without records: the empty file returns 0, while 55 bytes
// return 1 with a count of 0. A partial record at the end is dropped, so 56 + 44 = 100 bytes count
// as one.
TEST_F(GpsLogFiles, ReaderCountsWholeRecordsOnly) {
  const std::string one = Record(45.5, -122.5);
  struct Case {
    std::string bytes;
    std::int32_t loaded;
    std::int32_t count;
  } cases[] = {
      {"", 0, 0},
      {one.substr(0, 55), 1, 0},
      {one + std::string(44, '\x7f'), 1, 1},
      {one + Record(46.0, -121.0, 1), 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    Put("t.gpl", c.bytes);
    EXPECT_EQ(GpsLogReaderLoad(u"\\My Documents\\t.gpl"), c.loaded);
    EXPECT_EQ(GpsLogReaderCount(), c.count);
    EXPECT_EQ(GpsLogReaderPoints() == nullptr, c.count == 0);
    if (c.loaded) {
      // Starts at a value no count can have, so the check below also proves that GpsLogPoints
      // wrote the count.
      std::int32_t n = -1;
      GpsLogReaderSetName(u"other");  // forget, so GpsLogPoints reads again
      const geoPoint* points = GpsLogPoints(u"\\My Documents\\t.gpl", &n);
      EXPECT_EQ(n, c.count);
      EXPECT_EQ(points == nullptr, c.count == 0);
    }
  }
  // The failed load of the empty file must close its handle just as the successful ones do.
  EXPECT_EQ(platform::OpenHandleCount(), 0u);
}

TEST_F(GpsLogFiles, PointsRecordsAndIndicesPastTheEnd) {
  Put("t.gpl", Record(45.5, -122.5, 0) + Record(46.0, -121.0, 1));
  ASSERT_EQ(GpsLogReaderLoad(u"\\My Documents\\t.gpl"), 1);
  geoPoint p{};
  GpsLogReaderPointAt(1, &p);
  EXPECT_EQ(p.x, Point(46.0, -121.0).x);
  EXPECT_EQ(p.y, Point(46.0, -121.0).y);
  const geoPoint untouched{7, 9};
  // With two records, 2 is the first index past the end. For these indices the outputs must keep
  // the values set beforehand, so a caller's point or record is not overwritten.
  for (std::int32_t index : {2, -1, 40000}) {
    p = untouched;
    GpsLogReaderPointAt(index, &p);
    EXPECT_EQ(p.x, 7);
    EXPECT_EQ(p.y, 9);
    GpsLogRecord r{};
    r.sequence = 77;
    EXPECT_EQ(GpsLogReaderRecordAt(index, &r), 0);
    EXPECT_EQ(r.sequence, 77u);
  }
  GpsLogRecord r{};
  ASSERT_EQ(GpsLogReaderRecordAt(1, &r), 1);
  EXPECT_EQ(r.sequence, 1u);
  EXPECT_EQ(r.heading, 271.25);
}

TEST_F(GpsLogFiles, DamagedPositionsKeepThePointBefore) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // The first record has no point before it and falls back to 0, 0. The latitude 91, the infinity
  // and the huge values each repeat 45, -100, and the last record shows that a longitude of
  // exactly 180 is still accepted.
  Put("t.gpl", Record(nan, 10.0) + Record(45.0, -100.0) + Record(91.0, 0.0) + Record(45.0, inf) +
                   Record(-1e308, 1e308) + Record(-45.0, 180.0));
  ASSERT_EQ(GpsLogReaderLoad(u"\\My Documents\\t.gpl"), 1);
  const geoPoint* pts = GpsLogReaderPoints();
  const geoPoint expected[] = {Point(0, 0), Point(45, -100), Point(45, -100), Point(45, -100), Point(45, -100),
                               Point(-45, 180)};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(pts[i].x, expected[i].x) << i;
    EXPECT_EQ(pts[i].y, expected[i].y) << i;
  }
}

TEST_F(GpsLogFiles, ALongLogStopsAtTheLargestCount) {
  std::string bytes;
  const std::string rec = Record(10.0, 20.0);
  // Two records more than the reader takes: the load still succeeds, the count stops at the limit,
  // and the last record within it stays readable.
  for (int i = 0; i < kGpsLogReaderMaxRecords + 2; ++i) bytes += rec;
  Put("long.gpl", bytes);
  ASSERT_EQ(GpsLogReaderLoad(u"\\My Documents\\long.gpl"), 1);
  EXPECT_EQ(GpsLogReaderCount(), kGpsLogReaderMaxRecords);
  GpsLogRecord r{};
  EXPECT_EQ(GpsLogReaderRecordAt(kGpsLogReaderMaxRecords - 1, &r), 1);
  EXPECT_EQ(r.latitude, 10.0);
}

TEST_F(GpsLogFiles, TheHeldNameIsComparedExactlyAndAFailedReadIsReportedOnce) {
  Put("a.gpl", Record(45.5, -122.5));
  ui::test::App app;
  app.run([] { GpsLogEnsureLoaded(u"\\My Documents\\a.gpl"); });
  EXPECT_EQ(app.read<std::int32_t>([] { return GpsLogReaderCount(); }), 1);
  // Another letter case is another name: read again.
  Put("a.gpl", Record(45.5, -122.5) + Record(1, 2));
  // The file on disk is still a.gpl, so a count of 2 shows that opening ignores letter case while
  // the comparison with the held name does not.
  app.run([] { GpsLogEnsureLoaded(u"\\My Documents\\A.gpl"); });
  EXPECT_EQ(app.read<std::int32_t>([] { return GpsLogReaderCount(); }), 2);
  // The same name is taken as loaded, though the file changed.
  Put("a.gpl", Record(45.5, -122.5));
  app.run([] { GpsLogEnsureLoaded(u"\\My Documents\\A.gpl"); });
  EXPECT_EQ(app.read<std::int32_t>([] { return GpsLogReaderCount(); }), 2);

  app.run([] { GpsLogEnsureLoaded(u"\\My Documents\\gone.gpl"); });
  ASSERT_TRUE(app.topModal());
  EXPECT_EQ(app.topModal()->caption, u"File I/O Error");
  app.answer(IDOK, u"Error reading track \\My Documents\\gone.gpl");
  // Asking again for the same missing file shows no second box and leaves the point as it was. The
  // two records read before are gone, so the old track cannot pass for the missing one.
  app.run([] {
    geoPoint p{3, 4};
    GpsLogFirstPoint(u"\\My Documents\\gone.gpl", &p);
    EXPECT_EQ(p.x, 3);
  });
  EXPECT_FALSE(app.topModal());
  EXPECT_EQ(app.read<std::int32_t>([] { return GpsLogReaderCount(); }), 0);
}

TEST_F(GpsLogFiles, RecordsComeFromReceiverOneRawAndSequenceRestartsPerLog) {
  Receiver gps;
  gps.Set(45.25, -122.75, 10.0, 359.9, 16.09344, 3);  // 10 mph; 32.8 ft
  ASSERT_EQ(GpsLogCreate(), 1);
  EXPECT_EQ(GpsLogIsOpen(), 1);
  EXPECT_EQ(GpsLogAppend(&gps.api), 1);
  // Only the speed in this record is used. It is taken from the library right after the append, so
  // the logged value can be compared exactly, without a rounding allowance for the unit
  // conversion.
  const GpsLogRecord first{0, 0, 0, 0, 0, 0, gps.api.Speed(1), 0, 0};
  gps.Set(45.5, -122.5, 0.0, 400.0, 1000.0, 2);  // out of any range the tick keeps: written raw
  EXPECT_EQ(GpsLogAppend(&gps.api), 1);
  const GpsLogRecord second{0, 0, 0, 0, 0, 0, gps.api.Speed(1), 0, 0};
  // 1000 km/h is about 621 mph, which makes sure that the value compared further down really is an
  // extreme one.
  EXPECT_GT(second.speed, 300.0);
  CGPSapi none;  // receiver 1 not registered: status -1
  EXPECT_EQ(GpsLogAppend(&none), 1);

  std::string bytes = Get("Qarn.tmp");
  ASSERT_EQ(bytes.size(), 3 * kGpsLogRecordSize);
  // Captures bytes by reference, so after the file is read again below the same lambda decodes the
  // new log.
  auto at = [&](int i) { return GpsLogRecordDecode(reinterpret_cast<const std::uint8_t*>(bytes.data()) + i * 56); };
  EXPECT_EQ(at(0).status, 3);
  EXPECT_EQ(at(0).latitude, 45.25);
  EXPECT_EQ(at(0).longitude, -122.75);
  EXPECT_NEAR(at(0).elevation, 32.8084, 1e-3);
  EXPECT_EQ(at(0).speed, first.speed);
  EXPECT_EQ(at(0).heading, 359.9);
  EXPECT_EQ(at(1).heading, 400.0);
  EXPECT_EQ(at(1).speed, second.speed);
  EXPECT_EQ(at(2).status, -1);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(at(i).sequence, static_cast<std::uint32_t>(i));

  // A new log starts at 0 again, replacing the temporary file.
  ASSERT_EQ(GpsLogCreate(), 1);
  EXPECT_EQ(GpsLogAppend(&gps.api), 1);
  bytes = Get("Qarn.tmp");
  ASSERT_EQ(bytes.size(), kGpsLogRecordSize);
  EXPECT_EQ(at(0).sequence, 0u);
  GpsLogResetState();
}

TEST_F(GpsLogFiles, AShortWriteIsAFailureAndAMissingFolderFailsTheCreate) {
  Receiver gps;
  ASSERT_EQ(GpsLogCreate(), 1);
  platform::SimulateDiskFullAfter(60);
  EXPECT_EQ(GpsLogAppend(&gps.api), 1);
  EXPECT_EQ(GpsLogAppend(&gps.api), 0);  // 4 of 56 bytes fit
  // The limit is lifted before the folder is removed, so that the missing folder is the only
  // reason left for GpsLogCreate to fail.
  platform::SimulateDiskFullAfter(-1);
  GpsLogResetState();
  fs::remove_all(docs);
  EXPECT_EQ(GpsLogCreate(), 0);
  EXPECT_EQ(GpsLogIsOpen(), 0);
  // With no log open an append reports failure instead of writing.
  EXPECT_EQ(GpsLogAppend(&gps.api), 0);
}

class GpsLogSaving : public GpsLogFiles {
 protected:
  void SetUp() override {
    // The base comes first because it makes the folders that the settings and catalogs are then
    // set up on; TearDown goes in the reverse order.
    GpsLogFiles::SetUp();
    SettingsLoad();
    CatalogsInit();
  }
  void TearDown() override {
    CatalogsShutdown();
    GpsLogFiles::TearDown();
  }
  // Writes a log of `records` records and starts the save dialog.
  void LogAndClose(ui::test::App& app, int records) {
    // Returns with the save dialog still open, so the caller has to answer it. A failed ASSERT
    // leaves only this lambda: the test itself goes on and then finds no dialog.
    app.run([&] {
      ASSERT_EQ(GpsLogCreate(), 1);
      for (int i = 0; i < records; ++i) ASSERT_EQ(GpsLogAppend(&gps.api), 1);
      GpsLogCloseAndSave(nullptr);
    });
  }
  // Looks for the full device path, compared exactly, among the catalogued logs. The tests call it
  // through app.read, as they do with other program state.
  static bool Catalogued(const std::u16string& path) {
    for (int i = 0; i < CatalogCount(kKindLogs); ++i)
      if (CatalogItemName(kKindLogs, i) == path) return true;
    return false;
  }
  Receiver gps;
};

TEST_F(GpsLogSaving, OkSavesUnderTheChosenNameAndCancelDiscards) {
  gps.Set(45.0, -122.0, 0, 0, 0, 3);
  ui::test::App app;
  Put("Qarn.gpl", "x");  // taken: Qarn1.gpl is offered
  LogAndClose(app, 2);
  ASSERT_TRUE(app.topModal());
  EXPECT_EQ(app.text(GetDlgItem(app.topModal()->hwnd, kFileDialogName)), u"Qarn1.gpl");
  // The name is typed without an extension, and the file is expected as Trip.gpl.
  app.answerFile(u"Trip", IDOK, u"Save Logfile As");
  EXPECT_EQ(Get("Trip.gpl").size(), 2 * kGpsLogRecordSize);
  EXPECT_TRUE(app.read<bool>([] { return Catalogued(u"\\My Documents\\Trip.gpl"); }));
  // Qarn.tmp is not in the list: saving must leave no temporary file behind.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Qarn.gpl", "Trip.gpl"}));
  EXPECT_EQ(app.read<std::uint8_t>([] { return GpsLogIsOpen(); }), 0);

  LogAndClose(app, 1);
  app.answerFile(u"", IDCANCEL, u"Save Logfile As");
  // The unchanged list shows that Cancel removed the temporary log and made no file under the
  // offered name.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Qarn.gpl", "Trip.gpl"}));
  // Closing again does nothing: no log is open.
  app.run([] { GpsLogCloseAndSave(nullptr); });
  EXPECT_FALSE(app.topModal());
}

TEST_F(GpsLogSaving, AFailedCopyKeepsTheTargetAndTheLogUnderTheOfferedName) {
  Put("Trip.gpl", "old log");
  ui::test::App app;
  LogAndClose(app, 3);
  // Set only after the three records are written, so the appends succeed and the copy fails: it
  // needs 3 * 56 = 168 bytes and only 100 fit.
  app.run([] { platform::SimulateDiskFullAfter(100); });
  app.answerFile(u"Trip.gpl", IDOK, u"Save Logfile As");
  app.answer(IDYES, u"Trip.gpl");  // replace it?
  ASSERT_TRUE(app.topModal());
  EXPECT_EQ(app.topModal()->caption, u"I/O error");
  app.answer(IDOK, u"Error saving log file: \\My Documents\\Trip.gpl");
  app.run([] { platform::SimulateDiskFullAfter(-1); });
  EXPECT_EQ(Get("Trip.gpl"), "old log");
  // No Qarn.gpl existed, so that name was offered without a number. The whole log must be there,
  // all 168 bytes, not the part that fitted.
  EXPECT_EQ(Get("Qarn.gpl").size(), 3 * kGpsLogRecordSize);
  EXPECT_EQ(Names(), (std::vector<std::string>{"Qarn.gpl", "Trip.gpl"}));
  EXPECT_TRUE(app.read<bool>([] { return Catalogued(u"\\My Documents\\Qarn.gpl"); }));
  // Trip.gpl is on disk, but it was put there by the test after the catalogs were set up, and a
  // failed save must not add it.
  EXPECT_FALSE(app.read<bool>([] { return Catalogued(u"\\My Documents\\Trip.gpl"); }));
}

TEST_F(GpsLogSaving, ALogSavedOverTheHeldTrackIsReadAgain) {
  Put("Trip.gpl", Record(10, 10));
  ui::test::App app;
  app.run([] { GpsLogEnsureLoaded(u"\\My Documents\\Trip.gpl"); });
  gps.Set(45.0, -122.0, 0, 0, 0, 3);
  LogAndClose(app, 2);
  app.answerFile(u"Trip.gpl", IDOK, u"Save Logfile As");
  app.answer(IDYES, u"Trip.gpl");
  // The reader takes a name it already holds as loaded, so the save has to make it forget
  // Trip.gpl. Otherwise this call would return the old track with its one point at 10, 10.
  app.run([] {
    std::int32_t n = 0;
    const geoPoint* p = GpsLogPoints(u"\\My Documents\\Trip.gpl", &n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(p[0].x, Point(45.0, -122.0).x);
  });
}

}  // namespace
