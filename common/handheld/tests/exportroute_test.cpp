// Routes through the export driver: the ".ITN" image for Windows CE and the
// 'RteS' / 'RteP' database for Palm OS, read back from the files and loaded
// with the route class.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handheld/exportdriver.h"
#include "platform/bytes.h"
#include "platform/classlib/time.h"
#include "platform/files.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The fixture stops the clock here, so the stamp at offset 36 of an image has a known value.
constexpr std::int64_t kNow = 1234567890;

// The driver with the route fields a route builder would fill.
class TestDriver : public CExportDriver {
 public:
  // Both totals must be nonzero before a route can be written; the Codes test sets each to zero in
  // turn.
  void SetTotals(std::int32_t time, double miles) {
    totalTime_ = time;
    totalMiles_ = miles;
  }
  // Tells the writer that the last item is a via, which it then drops from the route.
  void SetLastItemIsVia() { lastItemIsVia_ = 1; }
  int ItemCount() const { return numItems_; }
};

// The caller makes sure that four bytes are there. Each byte is widened before its shift, so a
// high bit never lands in the sign of an int.
std::uint32_t Be32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The records of a handheld database file and its type, read as the
// handheld reads them: a 78-byte header (the type at 60, the record count
// at 76), then one 8-byte entry per record whose first word is the record's
// offset; a record runs to the next one's offset, the last to the file's
// end. Offsets that do not rise inside the file fail the test.
std::vector<Bytes> DatabaseRecords(const Bytes& file, std::uint32_t* type) {
  std::vector<Bytes> out;
  // EXPECT records the failure but lets the function run on, so each check is repeated as a plain
  // condition that returns before bytes outside the file are read.
  EXPECT_GE(file.size(), 80u);
  if (file.size() < 80) return out;
  *type = Be32(file, 60);
  const std::size_t count = std::size_t(file[76]) << 8 | file[77];
  // Two bytes follow the entries, so a file with one record has its data at 88 or later.
  const std::size_t tableEnd = 78 + 8 * count + 2;
  EXPECT_LE(tableEnd, file.size());
  if (tableEnd > file.size()) return out;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t begin = Be32(file, 78 + 8 * i);
    const std::size_t end = i + 1 < count ? Be32(file, 78 + 8 * (i + 1)) : file.size();
    EXPECT_TRUE(tableEnd <= begin && begin <= end && end <= file.size()) << "record " << i;
    if (!(tableEnd <= begin && begin <= end && end <= file.size())) return {};
    out.emplace_back(file.begin() + std::ptrdiff_t(begin), file.begin() + std::ptrdiff_t(end));
  }
  return out;
}

// A big-endian image turned into native order, word by word, as the
// handheld's route database code does (names stay bytes).
Bytes ToNative(const Bytes& be) {
  // Words are read from `be` and written to `out`, so the counts below still decode correctly
  // after their own places have been turned.
  Bytes out = be;
  auto word = [&](std::size_t at) {
    // A word that would run past the image is left alone, which keeps counts larger than the data
    // from writing outside it.
    if (at + 4 > out.size()) return;
    const std::uint32_t v = Be32(be, at);
    std::memcpy(out.data() + at, &v, 4);
  };
  word(0);
  word(36);
  word(40);
  if (be.size() >= 52) {  // the double
    // The two halves are joined into one 64-bit value, because turning each word alone would leave
    // them in the wrong order on a little-endian host.
    const std::uint64_t hi = Be32(be, 44), lo = Be32(be, 48);
    const std::uint64_t v = hi << 32 | lo;
    std::memcpy(out.data() + 44, &v, 8);
  }
  for (std::size_t at = 52; at < 76; at += 4) word(at);
  // Behind the 76-byte header come items of 60 bytes, vias of 40 and shape points of two words.
  // With 2 items and 2 vias, the vias start at 196 and the shape at 276.
  const std::uint32_t items = Be32(be, 56), vias = Be32(be, 64), shape = Be32(be, 72);
  for (std::uint32_t i = 0; i < items; ++i)
    for (std::size_t f = 36; f < 60; f += 4) word(76 + 60 * i + f);
  for (std::uint32_t i = 0; i < vias; ++i)
    for (std::size_t f = 32; f < 40; f += 4) word(76 + 60 * items + 40 * i + f);
  for (std::uint32_t i = 0; i < 2 * shape; ++i) word(76 + 60 * items + 40 * vias + 4 * i);
  return out;
}

// Gives each test its own desktop root, export folder and stopped clock. A test sets the device
// kind in `target`, hands it to a driver, fills the route, writes it and reads the result back
// from the Linux side of the same folder.
class ExportRouteTest : public ::testing::Test {
 protected:
  ExportRouteTest() {
    // "C" under the desktop root leads to the temporary directory that holds "My Documents", so
    // the driver's "C:\\My Documents" and linuxFolder() are one place.
    fs::create_directory_symlink(fs::path(folder.linuxFolder()).parent_path(), desk.path() / "C");
    classlib::SetClockForTests(kNow);
    std::strcpy(target.folder, "C:\\My Documents");
  }
  ~ExportRouteTest() override {
    // The clock and the disk limit outlive the fixture, so both are put back even when an
    // assertion ends a test early.
    classlib::SetClockForTests(std::nullopt);
    platform::SimulateDiskFullAfter(-1);
  }

  // Adds `items` items, two vias (one without a name) and one shape point per item. The values
  // differ from item to item, so mixed-up entries or fields show in a comparison. With 3 items and
  // a via at the end, the names are "Road 0", "Road 1" and "Stop".
  void Fill(TestDriver& d, int items, bool endsInVia) {
    for (int i = 0; i < items; ++i) {
      const bool via = endsInVia && i == items - 1;
      const std::string name = via ? "Stop" : "Road " + std::to_string(i);
      ASSERT_EQ(d.addRouteItin(name.c_str(), "NE", 60 * i, 500 * i, via ? 1 : 0, 40 + i, 1000u + i, 2000u + i), 0);
      d.addShapePoint(3000u + i, 4000u + i);
    }
    d.addRouteVia("Start", 10, 20);
    d.addRouteVia("", 30, 40);
    d.SetTotals(600, 12.5);
    if (endsInVia) d.SetLastItemIsVia();
  }

  Bytes File(const std::string& name) const {
    // A file that cannot be opened gives empty bytes, so callers check the size before they look
    // inside.
    std::ifstream in(fs::path(folder.linuxFolder()) / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return fs::exists(fs::path(folder.linuxFolder()) / name); }

  // The records of a database the driver wrote, and its type; the file goes.
  std::vector<Bytes> ReadDatabase(const std::string& name, std::uint32_t* type) {
    EXPECT_TRUE(Exists(name)) << name;
    const auto records = DatabaseRecords(File(name), type);
    // Later cases write under the same name; a file left behind could pass for theirs.
    fs::remove(fs::path(folder.linuxFolder()) / name);
    return records;
  }

  // Both routes hold the same items, vias and shape; the loaded one has the
  // finish item that the 8-bit route class appends on loading besides.
  static void ExpectSameRoute(const CRouteMgr& got, TestDriver& want, bool viaNumbers) {
    // `want` must already have been written: writing drops a last via item, and the counts are
    // compared after that.
    ASSERT_EQ(got.getNumberOfItin(), want.getNumberOfItin() + 1);
    ASSERT_EQ(got.getNumberOfVias(), want.getNumberOfVias());
    ASSERT_EQ(got.getNumberOfShape(), want.getNumberOfShape());
    int via = 0;
    for (int i = 0; i < want.getNumberOfItin(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_STREQ(got.getItinName(i), want.getItinName(i));
      EXPECT_STREQ(got.getItinDir(i), want.getItinDir(i));
      EXPECT_EQ(got.getItinTime(i), want.getItinTime(i));
      EXPECT_EQ(got.getItinDist(i), want.getItinDist(i));
      // With `viaNumbers`, the loaded items carry 1, 2, 3 and so on in place of the flag;
      // otherwise the flag comes back as it was.
      EXPECT_EQ(got.getItinIsVia(i), viaNumbers && want.getItinIsVia(i) ? ++via : want.getItinIsVia(i));
      EXPECT_EQ(got.getItinCfcc(i), want.getItinCfcc(i));
      geoPoint a{}, b{};
      got.getItinGeo(i, &a);
      want.getItinGeo(i, &b);
      EXPECT_EQ(a, b);
    }
    for (int i = 0; i < want.getNumberOfVias(); ++i) {
      EXPECT_STREQ(got.getViaName(i), want.getViaName(i));
      geoPoint a{}, b{};
      got.getViaGeo(i, &a);
      want.getViaGeo(i, &b);
      EXPECT_EQ(a, b);
    }
    for (int i = 0; i < want.getNumberOfShape(); ++i) {
      geoPoint a{}, b{};
      got.getShapeGeo(i, &a);
      want.getShapeGeo(i, &b);
      EXPECT_EQ(a, b);
    }
  }

  // The folder the driver writes to: "C:\My Documents" on the desktop.
  struct Folder {
    testing_support::TempDir dir;
    Folder() { fs::create_directories(dir.path() / "My Documents"); }
    std::string linuxFolder() const { return (dir.path() / "My Documents").string(); }
  } folder;
  testing_support::TempDir desk;
  // Stands after `desk`, since members are built in order and this one reads its path.
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", desk.str()};
  ExportAreaInfo target;
};

TEST_F(ExportRouteTest, BothDeviceKindsLoadBackItemByItem) {
  const int sizes[] = {0, 1, 40};
  for (const bool via : {false, true}) {
    for (const int n : sizes) {
      // Without items there is no last one to be a via.
      if (via && n == 0) continue;
      SCOPED_TRACE(std::to_string(n) + (via ? " items, via at the end" : " items"));
      // Windows CE: the image as it is.
      TestDriver ce;
      target.deviceKind = kDeviceWinCE;
      ce.SetTarget(target);
      Fill(ce, n, via);
      ASSERT_EQ(ce.WriteRoute("Trip", false), kExportOk);
      const Bytes itn = File("Trip.ITN");
      ASSERT_GE(itn.size(), 76u);
      // The same tag reads "ITN2" in the Palm OS record: here its word is stored lowest byte
      // first.
      EXPECT_EQ(std::string(itn.begin(), itn.begin() + 4), "2NTI");
      std::uint32_t stamp = 0;
      std::memcpy(&stamp, itn.data() + 36, 4);
      EXPECT_EQ(stamp, kNow);
      CRouteMgr fromItn;
      ASSERT_EQ(fromItn.create(itn.data(), itn.size()), 0);
      ExpectSameRoute(fromItn, ce, false);
      EXPECT_STREQ(fromItn.getRouteName(), "Trip");
      fs::remove(fs::path(folder.linuxFolder()) / "Trip.ITN");

      // Palm OS: a road route database whose record 0 is the big-endian image.
      TestDriver palm;
      target.deviceKind = kDevicePalmOS;
      palm.SetTarget(target);
      Fill(palm, n, via);
      ASSERT_EQ(palm.WriteRoute("Trip", false), kExportOk);
      std::uint32_t type = 0;
      const auto records = ReadDatabase("Trip.PDB", &type);
      ASSERT_EQ(records.size(), 1u);
      EXPECT_EQ(type, platform::FourCC("RteS"));
      EXPECT_EQ(std::string(records[0].begin(), records[0].begin() + 4), "ITN2");
      EXPECT_EQ(Be32(records[0], 36), kNow);
      const Bytes native = ToNative(records[0]);
      CRouteMgr fromPdb;
      ASSERT_EQ(fromPdb.create(native.data(), native.size()), 0);
      ExpectSameRoute(fromPdb, palm, true);
      EXPECT_EQ(palm.ItemCount(), ce.ItemCount());
      // The via at the end is gone from both drivers after writing, so 40 items become 39.
      EXPECT_EQ(palm.ItemCount(), via ? n - 1 : n);
    }
  }
}

// The via word of an item, at its offset 44, holds a running number in the Palm OS image, and
// route kind 2 changes the database type to 'RteP'.
TEST_F(ExportRouteTest, ViaNumbersCountThroughTheItems) {
  TestDriver d;
  target.deviceKind = kDevicePalmOS;
  d.SetTarget(target);
  for (int i = 0; i < 5; ++i) d.addRouteItin("x", "", i, i, i % 2, 0, 1, 1);
  d.SetTotals(1, 1.0);
  d.SetRouteKind(2);
  ASSERT_EQ(d.WriteRoute("Direct", false), kExportOk);
  std::uint32_t type = 0;
  const auto records = ReadDatabase("Direct.PDB", &type);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(type, platform::FourCC("RteP"));
  // The flags go in as 0, 1, 0, 1, 0, so item 3 is the second via; its word lies at 76 + 180 + 44
  // = 300.
  const std::uint32_t want[] = {0, 1, 0, 2, 0};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Be32(records[0], 76 + 60 * i + 44), want[i]) << i;
}

TEST_F(ExportRouteTest, LastViaItemIsDroppedOnce) {
  for (const std::int32_t kind : {kDeviceWinCE, kDevicePalmOS}) {
    TestDriver d;
    target.deviceKind = kind;
    d.SetTarget(target);
    Fill(d, 3, true);
    CMemFile first, second;
    ASSERT_EQ(d.WriteRouteToStream("R", &first, false), kExportOk);
    // Writing the same driver again must not drop another item: 3 become 2 on the first write and
    // stay 2, so both streams have one length.
    ASSERT_EQ(d.WriteRouteToStream("R", &second, false), kExportOk);
    EXPECT_EQ(d.ItemCount(), 2);
    EXPECT_EQ(first.GetLength(), second.GetLength());
    EXPECT_EQ(d.getNumberOfItin(), 2);
  }
}

TEST_F(ExportRouteTest, NamesAreCutForImagesAndMadeSafeForFiles) {
  const std::string longName = "A very long route name that runs on";  // 35 bytes
  TestDriver ce;
  target.deviceKind = kDeviceWinCE;
  ce.SetTarget(target);
  Fill(ce, 2, false);
  ASSERT_EQ(ce.WriteRoute(longName.c_str(), false), kExportOk);
  const Bytes itn = File(longName + ".ITN");
  ASSERT_GE(itn.size(), 76u);
  // The name takes bytes 4 to 35, right up to the stamp at 36. A name that fills them has no
  // terminating zero, so exactly 32 bytes are compared.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(itn.data() + 4), 32), longName.substr(0, 32));

  TestDriver palm;
  target.deviceKind = kDevicePalmOS;
  palm.SetTarget(target);
  Fill(palm, 2, false);
  ASSERT_EQ(palm.WriteRoute(longName.c_str(), false), kExportOk);
  // The database's file name is cut to 32 bytes as well, while the ".ITN" file above kept all 35.
  EXPECT_TRUE(Exists(longName.substr(0, 32) + ".PDB"));

  // A name with path characters stays in the folder; the image keeps it.
  ASSERT_EQ(ce.WriteRoute("..\\..\\x:y", false), kExportOk);
  // Backslashes and the colon each become '_' and the dots stay, so nothing in the name can lead
  // out of the folder.
  const Bytes safe = File(".._.._x_y.ITN");
  ASSERT_GE(safe.size(), 76u);
  EXPECT_STREQ(reinterpret_cast<const char*>(safe.data() + 4), "..\\..\\x:y");
  // Two steps up from "C:\\My Documents" would be the desktop root itself.
  EXPECT_FALSE(fs::exists(desk.path() / "x:y.ITN"));
}

// The steps build on one driver: each changes only the target or the totals, and passing false to
// the write keeps the route for the next step.
TEST_F(ExportRouteTest, Codes) {
  TestDriver d;
  Fill(d, 2, false);
  EXPECT_EQ(d.WriteRoute("R", false), kExportNothing);  // no target
  target.deviceKind = 2;
  d.SetTarget(target);
  EXPECT_EQ(d.WriteRoute("R", false), kExportNothing);  // unknown device kind
  CMemFile stream;
  for (const std::int32_t kind : {kDeviceWinCE, kDevicePalmOS}) {
    target.deviceKind = kind;
    d.SetTarget(target);
    d.SetTotals(0, 1.0);
    EXPECT_EQ(d.WriteRouteToStream("R", &stream, false), kExportRouteNotWritten);
    d.SetTotals(1, 0.0);
    EXPECT_EQ(d.WriteRouteToStream("R", &stream, false), kExportRouteNotWritten);
  }
  // The totals are checked before anything goes out, so the refused writes left the stream empty.
  EXPECT_EQ(stream.GetLength(), 0u);
  target.deviceKind = kDeviceWinCE;
  d.SetTarget(target);
  // The loop left the miles at zero.
  EXPECT_EQ(d.WriteRoute("R", false), kExportRouteNotWritten);  // no totals
  d.SetTotals(1, 1.0);
  std::strcpy(target.folder, "C:\\Missing");
  d.SetTarget(target);
  // A missing folder gives a different code for each device kind: the route code for Windows CE,
  // the file creation code for Palm OS.
  EXPECT_EQ(d.WriteRoute("R", false), kExportRouteNotWritten);
  target.deviceKind = kDevicePalmOS;
  d.SetTarget(target);
  EXPECT_EQ(d.WriteRoute("R", false), kExportNotCreated);
  std::strcpy(target.folder, "C:\\My Documents");
  d.SetTarget(target);
  // Passing true empties the route once it has been written.
  EXPECT_EQ(d.WriteRoute("R", true), kExportOk);
  EXPECT_EQ(d.getNumberOfItin(), 0);  // cleared
}

TEST_F(ExportRouteTest, DiskFullLeavesNoFile) {
  for (const std::int32_t kind : {kDeviceWinCE, kDevicePalmOS}) {
    TestDriver d;
    target.deviceKind = kind;
    d.SetTarget(target);
    Fill(d, 50, false);
    // 50 items take 3,000 bytes by themselves, so the limit of 500 strikes partway through the
    // image.
    platform::SimulateDiskFullAfter(500);
    EXPECT_EQ(d.WriteRoute("Full", false), kind == kDeviceWinCE ? kExportRouteNotWritten : kExportNotCreated);
    platform::SimulateDiskFullAfter(-1);
    EXPECT_FALSE(Exists("Full.ITN"));
    EXPECT_FALSE(Exists("Full.PDB"));
    // The name with ".new" is checked too, so that no partly written database stays under it.
    EXPECT_FALSE(Exists("Full.PDB.new"));
  }
}

TEST_F(ExportRouteTest, LongImageGoesOnInRecordOne) {
  TestDriver d;
  target.deviceKind = kDevicePalmOS;
  d.SetTarget(target);
  Fill(d, 2, false);
  for (int i = 0; i < 8000; ++i) d.addShapePoint(i, i);  // 64,000 bytes of shape alone
  ASSERT_EQ(d.WriteRoute("Long", false), kExportOk);
  std::uint32_t type = 0;
  const auto records = ReadDatabase("Long.PDB", &type);
  ASSERT_EQ(records.size(), 2u);
  // The image is 76 + 120 + 80 + 8 * 8002 = 64,292 bytes, so record 1 holds the last 292.
  EXPECT_EQ(records[0].size(), 64000u);
  EXPECT_EQ(records[0].size() + records[1].size(), std::size_t(d.GetRouteSize(nullptr, nullptr)));
  // The cut falls between the two words of a shape point, as (64,000 - 276) / 8 is 7965.5. The
  // records therefore have to be joined before the image is turned and loaded.
  Bytes joined = records[0];
  joined.insert(joined.end(), records[1].begin(), records[1].end());
  const Bytes native = ToNative(joined);
  CRouteMgr back;
  ASSERT_EQ(back.create(native.data(), native.size()), 0);
  EXPECT_EQ(back.getNumberOfShape(), d.getNumberOfShape());
}

}  // namespace
