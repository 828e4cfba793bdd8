// The handheld side of the transfers: queueing a file for HotSync through
// the install aide stand-in, the map files of a folder, compass sectors,
// route files read back (as the export driver writes them, and damaged),
// and whether a handheld left waypoints to receive.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <tuple>

#include "export/hotsync/hotsync.h"
#include "handheld/exportareainfo.h"
#include "handheld/exportdriver.h"
#include "handheld/palmdatabase.h"
#include "handheld/pointtextfile.h"
#include "host/drawlayer_host.h"
#include "host/route_host.h"
#include "platform/classlib/file.h"
#include "platform/module.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "wizard/route_file.h"
#include "wizard/transfer_folders.h"
#include "wizard_fixture.h"
#include "test_files.h"

namespace {

using namespace wizard;
namespace fs = std::filesystem;

using test_files::SetText;
using test_files::Bytes;

// Tests name a file in two ways: the code under test gets a drive path such as
// "C:\\Sync\\Trip.RTE", while the fixture reaches the same file as Desktop("Sync/Trip.RTE"), under
// the folder "C" of the test's own directory. A path changed in one form must be changed in the
// other.
class Handheld : public WizardTest {
 protected:
  fs::path Desktop(const std::string& relative) const { return dir_.path() / "C" / relative; }
  // Replaces whatever the file held before. Binary mode keeps the bytes exact, which the hand-made
  // databases need, and the temporary stream closes at the end of its statement, so the content is
  // on disk before the code under test opens it.
  void Put(const std::string& relative, const std::string& bytes) {
    fs::create_directories(Desktop(relative).parent_path());
    std::ofstream(Desktop(relative), std::ios::binary) << bytes;
  }
};

// --- HotSync ----------------------------------------------------------------------

class HotSyncQueue : public Handheld {
 protected:
  static constexpr char kLibrary[] = "C:\\Palm\\Instaide.dll";
  // The load count is read before the base class tears down, so a test of this fixture that leaves
  // the library loaded fails even when its own checks passed.
  void TearDown() override {
    EXPECT_EQ(platform::ModuleLoadCount(kLibrary), 0) << "the aide is freed after each call";
    Handheld::TearDown();
  }
  // Can be called repeatedly in one test: the library is overwritten, users and queue are
  // rewritten, and the log is removed so that Calls() shows only what happened since. The registry
  // value comes last and points at the folder just filled.
  void Install(const std::string& users, const std::string& queue = "") {
    fs::create_directories(Desktop("Palm"));
    fs::copy_file(QARN_INSTAIDE, Desktop("Palm") / "Instaide.dll", fs::copy_options::overwrite_existing);
    std::ofstream(Desktop("Palm") / "Users.txt") << users;
    std::ofstream(Desktop("Palm") / "Queue.txt") << queue;
    fs::remove(Desktop("Palm") / "Instaide.log");
    SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", "C:\\Palm");
  }
  std::string Queue() { return Bytes(Desktop("Palm") / "Queue.txt"); }
  std::string Calls() { return Bytes(Desktop("Palm") / "Instaide.log"); }
};

TEST_F(HotSyncQueue, FilesAreQueuedForTheChosenOrTheFirstUser) {
  // Runs before Install(), so neither the registry value nor the library exists yet; moving it
  // below the loop would test something else.
  EXPECT_FALSE(InstallForHotSync("C:\\Maps\\Trip.PDB", "Bob")) << "no aide";

  struct Case {
    const char* name;
    std::string users, queued, user;
    bool result;
    std::string queue;
  };
  // A queue line is the user, a tab, the path and a newline. The two failing cases expect an empty
  // queue, so a refused user must leave no entry behind.
  const Case cases[] = {
      {"the chosen user", "Ann\nBob\n", "", "Bob", true, "Bob\tC:\\Maps\\Trip.PDB\n"},
      {"no user chosen: the first", "Ann\nBob\n", "", "", true, "Ann\tC:\\Maps\\Trip.PDB\n"},
      // Queued before: the first install is refused, the entry removed and
      // the file queued again.
      {"queued before", "Ann\nBob\n", "Bob\tC:\\Maps\\Trip.PDB\n", "Bob", true, "Bob\tC:\\Maps\\Trip.PDB\n"},
      {"a user the aide does not know", "Ann\n", "", "Zed", false, ""},
      {"no users at all", "", "", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Install(c.users, c.queued);
    EXPECT_EQ(InstallForHotSync("C:\\Maps\\Trip.PDB", c.user), c.result);
    EXPECT_EQ(Queue(), c.queue);
  }
  // The calls of the "queued before" case, in order.
  Install("Ann\nBob\n", "Bob\tC:\\Maps\\Trip.PDB\n");
  // The log spells out how a duplicate is handled: the first install returns 1, the removal
  // returns 0, and the second install returns 0. Success is therefore 0 in these calls, unlike the
  // bool of InstallForHotSync.
  InstallForHotSync("C:\\Maps\\Trip.PDB", "Bob");
  EXPECT_EQ(Calls(),
            "PltInstallFile(\"Bob\", \"C:\\Maps\\Trip.PDB\") = 1\n"
            "PltRemoveInstallFile(\"Bob\", \"C:\\Maps\\Trip.PDB\") = 0\n"
            "PltInstallFile(\"Bob\", \"C:\\Maps\\Trip.PDB\") = 0\n");
}

// --- Map files -------------------------------------------------------------------------

constexpr std::uint32_t Code(const char (&c)[5]) {
  // Packs four characters with the first in the highest byte, so "RteP" gives 0x52746550 and BE32
  // writes it back in reading order. The casts to an unsigned byte stop a character above 0x7F
  // from being sign-extended over its neighbours.
  return (std::uint32_t(std::uint8_t(c[0])) << 24) | (std::uint8_t(c[1]) << 16) | (std::uint8_t(c[2]) << 8) |
         std::uint8_t(c[3]);
}

// A map database whose record 0 has the version and level and one tile.
void WriteMap(const std::string& path, std::uint16_t version, std::uint8_t level) {
  // The record is laid out by hand, so the order and width of the writes are the format: the
  // version takes bytes 0 and 1, zeros fill 2 to 49, and the level lands at byte 50. Adding or
  // dropping one write shifts everything after it.
  CPalmDatabase db(path.c_str(), "map", Code("CMap"), Code("Qarn"), 1);
  db.AddRecord();
  db.WriteWord(version);
  for (int i = 2; i < 50; ++i) db.WriteByte(0);
  db.WriteByte(level);
  db.WriteByte(0);
  db.WriteWord(1);
  for (std::uint32_t v : {0x80000000u, 0x70000000u, 0x80100000u, 0x70100000u}) db.WriteDWord(v);
  db.WriteWord(level);
  db.WriteDWord(0);
  // A failed ASSERT leaves only this function; the calling test is marked failed but carries on,
  // and its later checks then run without the map.
  ASSERT_EQ(db.Create(), 1) << path;
}

TEST_F(Handheld, MapFilesAreTheReadableMapsOfAFolder) {
  fs::create_directories(Desktop("Maps"));
  std::vector<std::string> names{"kept"};
  // Both failures return -1 and must leave the list alone, which the "kept" entry shows.
  EXPECT_EQ(ListMapFiles("C:\\Maps\\", names), -1) << "an empty folder";
  EXPECT_EQ(ListMapFiles("C:\\Nowhere\\", names), -1) << "no folder";
  EXPECT_EQ(names, std::vector<std::string>{"kept"});
  WriteMap("C:\\Maps\\Boston-Map.pdb", std::uint16_t{352}, 12);
  WriteMap("C:\\Maps\\Old.pdb", 351, 10);  // a version no map reader takes
  WriteMap("C:\\Maps\\Town.PDB", std::uint16_t{352}, 10);
  Put("Maps/notes.pdb", "not a database");
  Put("Maps/readme.txt", "text");
  names.clear();
  // The result is a status, not a count: it is 1 although two names are returned. Old.pdb drops
  // out for its version and notes.pdb for its content despite a matching extension, while the
  // upper-case extension of Town.PDB is accepted.
  EXPECT_EQ(ListMapFiles("C:\\Maps\\", names), 1);
  EXPECT_EQ(names, (std::vector<std::string>{"Boston-Map.pdb", "Town.PDB"}));
}

// --- Compass sectors ----------------------------------------------------------------------

TEST(CompassSectors, EdgesBelongToTheLowerSector) {
  const double inf = std::numeric_limits<double>::infinity();
  // Sixteen sectors of 22.5 degrees are centred on their bearings, so sector 1 runs from 11.25 to
  // 33.75 and owns both edges. Sector 0 owns neither: 11.25 gives 1 and 348.75 gives 15. Bearings
  // out of range are not wrapped: 400 gives 0, although 400 - 360 = 40 would lie in sector 2. NaN
  // and infinity give 0 too.
  const std::pair<double, int> cases[] = {{0, 0},       {11.24, 0},  {11.25, 1},  {22.5, 1},
                                          {33.75, 1},   {33.76, 2},  {180, 8},    {348.75, 15},
                                          {348.76, 0},  {350, 0},    {360, 0},    {-11.25, 0},
                                          {400, 0},     {std::nan(""), 0},        {inf, 0}};
  for (const auto& [bearing, sector] : cases) EXPECT_EQ(CompassSector(bearing), sector) << bearing;
}

// --- Route files --------------------------------------------------------------------------

struct Stop {
  const char* name;
  // x comes first here, whereas the export driver's calls take y first; the helpers below swap
  // them when passing a stop on.
  std::uint32_t x, y;
};

// A route database as the export driver writes it for a handheld.
std::string DriverRoute(const char* name, const std::vector<Stop>& items, const std::vector<Stop>& vias) {
  CExportDriver d;
  ExportAreaInfo info;
  info.deviceKind = 1;
  d.SetTarget(info);
  d.SetTotalTime(900);
  d.SetTotalMiles(2.5);
  // Item i gets 60 * i and 1000 * i, so the third carries 120 and 2000 and the items differ in
  // more than name and position.
  for (std::size_t i = 0; i < items.size(); ++i)
    d.addRouteItin(items[i].name, "NNE", static_cast<std::int32_t>(60 * i), static_cast<std::int32_t>(1000 * i), 0, 1,
                   items[i].y, items[i].x);
  for (const Stop& v : vias) d.addRouteVia(v.name, v.y, v.x);
  CMemFile out;
  // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that returns
  // a value.
  EXPECT_EQ(d.WriteRouteToStream(name, &out, true), 0);
  std::string bytes(static_cast<std::size_t>(out.GetLength()), '\0');
  // Writing left the position at the end of the memory file; without the rewind, Read would
  // deliver nothing and the string would stay all zeros.
  out.SeekToBegin();
  out.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Big-endian writers for hand-made files.
void BE32(std::string& s, std::uint32_t v) {
  // Shifts instead of copying memory, so the result does not depend on the byte order of the
  // machine: 0x49544E32 becomes 49 54 4E 32.
  for (int shift : {24, 16, 8, 0}) s += static_cast<char>((v >> shift) & 0xFF);
}
void BE16(std::string& s, std::uint16_t v) {
  s += static_cast<char>(v >> 8);
  s += static_cast<char>(v & 0xFF);
}

// A database of `count` records: record 0 holds `record0`, the others are
// empty.
std::string Database(const std::string& record0, std::uint32_t count) {
  // The fixed header adds up to 78 bytes: 32 for the name, 28 for the fields zeroed next, four
  // values of 4 bytes and the 2-byte record count.
  std::string s(32, '\0');
  s.replace(0, 4, "Trip");
  s.append(28, '\0');  // attributes, version, times, backup, modification, app info, sort info
  BE32(s, Code("RteP"));
  BE32(s, Code("Qarn"));
  BE32(s, 0);  // unique id seed
  BE32(s, 0);  // next record list
  BE16(s, static_cast<std::uint16_t>(count));
  // Record data starts after the header, an 8-byte list entry per record and a 2-byte gap: 78 + 8
  // + 2 = 88 for one record, 524240 for 65520.
  const std::uint32_t data = 78 + 8 * count + 2;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The format stores no record lengths; a record ends where the next one starts, or at the end
    // of the file. Pointing each later record at the end of record 0 makes them empty and bounds
    // record 0 correctly.
    BE32(s, i == 0 ? data : data + static_cast<std::uint32_t>(record0.size()));
    // This word holds the attributes in its top byte and the unique id in the other three. The
    // index stays far below 2^24, so the attributes remain 0.
    BE32(s, i);
  }
  // These two bytes are counted in `data`; removing them here alone would make the offset of
  // record 0 point 2 bytes into it.
  s.append(2, '\0');
  return s + record0;
}

// A route record: the header's counts and offsets as given, then the
// tables (`items` and `vias` whole entries each).
std::string Record(std::uint32_t itemOffset, std::uint32_t itemCount, std::uint32_t viaOffset, std::uint32_t viaCount,
                   const std::vector<Stop>& items, const std::vector<Stop>& vias) {
  // The header is 76 bytes: 4 + 32 + 4 + 4 + 8 + 6 * 4. Items therefore start at offset 76 when
  // the tables are whole. The offsets and counts are not checked against the tables, which lets a
  // test make them disagree.
  std::string s;
  BE32(s, 0x49544E32);
  std::string name(32, '\0');
  name.replace(0, 4, "Trip");
  s += name;
  BE32(s, 0);
  BE32(s, 900);
  s.append(8, '\0');
  for (std::uint32_t v : {itemOffset, itemCount, viaOffset, viaCount, 0u, 0u}) BE32(s, v);
  // An item takes 36 + 16 + 4 + 4 = 60 bytes, so with one item the vias start at 76 + 60 = 136. A
  // name must be shorter than its 36 bytes, or the entry would lose its terminator or grow and
  // shift what follows.
  for (const Stop& i : items) {
    std::string n(36, '\0');
    n.replace(0, std::strlen(i.name), i.name);
    s += n;
    s.append(16, '\0');
    BE32(s, i.x);
    BE32(s, i.y);
  }
  // A via takes 32 + 4 + 4 = 40 bytes, so one item and two vias make a record of 136 + 80 = 216
  // bytes.
  for (const Stop& v : vias) {
    std::string n(32, '\0');
    n.replace(0, std::strlen(v.name), v.name);
    s += n;
    BE32(s, v.x);
    BE32(s, v.y);
  }
  return s;
}

std::vector<std::string> Names(const std::vector<RouteImagePoint>& points) {
  std::vector<std::string> names;
  for (const auto& p : points) names.push_back(p.name);
  return names;
}

TEST_F(Handheld, RouteFilesWrittenByTheDriverReadBack) {
  // The third name has 34 characters, long enough to show the cut to 31. The coordinates differ
  // between the entries, so swapped axes or a wrong entry size would show.
  const std::vector<Stop> items{{"Start at Main St", 0x80010000, 0x70020000},
                                {"Turn left", 0x80030000, 0x70040000},
                                {"1234567890123456789012345678901234", 0x80050000, 0x70060000}};
  const std::vector<Stop> vias{{"Home", 0x80010000, 0x70020000}, {"Work", 0x80050000, 0x70060000}};
  Put("Sync/Trip.v2.RTE", DriverRoute("Trip.v2", items, vias));
  RouteImage image;
  ASSERT_TRUE(ReadRouteFile("C:\\Sync\\Trip.v2.RTE", image));
  ASSERT_TRUE(image.valid);
  EXPECT_EQ(image.signature, 0x49544E32u);
  EXPECT_EQ(image.name, "Trip.v2");
  EXPECT_EQ(image.totalTime, 900);
  EXPECT_DOUBLE_EQ(image.totalDistance, 2.5);
  // Names are kept to 31 characters by the route.
  EXPECT_EQ(Names(image.items),
            (std::vector<std::string>{"Start at Main St", "Turn left", "1234567890123456789012345678901"}));
  // Fatal, because the loop below indexes three items.
  ASSERT_EQ(image.items.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(image.items[i].x, items[i].x) << i;
    EXPECT_EQ(image.items[i].y, items[i].y) << i;
  }
  EXPECT_EQ(Names(image.vias), (std::vector<std::string>{"Home", "Work"}));
  EXPECT_EQ(image.vias[1].x, 0x80050000u);
  EXPECT_EQ(image.vias[1].y, 0x70060000u);

  // Two vias and no items.
  Put("Sync/Direct.RTE", DriverRoute("Direct", {}, vias));
  // The same image is read into again while it still holds the three items of the first file, so
  // the empty list below also shows that a read clears old content.
  ASSERT_TRUE(ReadRouteFile("C:\\Sync\\Direct.RTE", image));
  EXPECT_TRUE(image.valid);
  EXPECT_TRUE(image.items.empty());
  EXPECT_EQ(Names(image.vias), (std::vector<std::string>{"Home", "Work"}));
}

TEST_F(Handheld, DamagedRouteFilesReadNothingOutsideTheirRecord) {
  RouteImage image;
  EXPECT_FALSE(ReadRouteFile("C:\\Sync\\Missing.RTE", image)) << "a file that does not open";

  const std::vector<Stop> one{{"A", 1, 2}};
  const std::vector<Stop> two{{"Home", 3, 4}, {"Work", 5, 6}};
  struct Case {
    const char* name;
    std::string file;
    bool valid;
    std::size_t items, vias;
  };
  // The 75-byte record is one short of the header. Three vias would need 136 + 120 = 256 of 216
  // bytes, and the table is dropped whole, not cut to two. Two cases target 32-bit overflow:
  // 0xFFFFFFF0 + 60 wraps to 44, and 0x44444445 * 60 also wraps to 44, so either sum would seem to
  // fit in the record if computed in 32 bits.
  const Case cases[] = {
      {"not a database", "short", false, 0, 0},
      {"a record too short for the header", Database(std::string(75, 'x'), 1), false, 0, 0},
      {"a whole route", Database(Record(76, 1, 136, 2, one, two), 1), true, 1, 2},
      {"65520 records", Database(Record(76, 1, 136, 2, one, two), 65520), true, 1, 2},
      {"65521 records: no database", Database(Record(76, 1, 136, 2, one, two), 65521), false, 0, 0},
      {"more vias than the record holds", Database(Record(76, 1, 136, 3, one, two), 1), true, 1, 0},
      {"items past the record's end", Database(Record(0xFFFFFFF0, 1, 136, 2, one, two), 1), true, 0, 2},
      {"a count that wraps the size", Database(Record(76, 0x44444445, 136, 2, one, two), 1), true, 0, 2},
      {"a count at the limit", Database(Record(76, kRouteTableLimit, 136, 2, one, two), 1), true, 0, 2},
  };
  // One image serves all cases, so the rejected file that follows the whole routes must also clear
  // what they left.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Put("Sync/Trip.RTE", c.file);
    ASSERT_TRUE(ReadRouteFile("C:\\Sync\\Trip.RTE", image));
    EXPECT_EQ(image.valid, c.valid);
    EXPECT_EQ(image.items.size(), c.items);
    EXPECT_EQ(image.vias.size(), c.vias);
  }
}

// --- Waypoints left on the handheld ---------------------------------------------------------

TEST_F(Handheld, WaypointsToReceiveByDeviceKind) {
  // The "Pocket" in this key must match the "Last Device" value set below: that value names the
  // partner whose key holds the synchronised folder.
  const char* syncKey = "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization";
  TestWizard w(Host(), "Swapkit", nullptr);
  EXPECT_TRUE(w.HandheldWaypointsAvailable(kGpsReceiver));
  EXPECT_FALSE(w.HandheldWaypointsAvailable(3));
  // Palm OS: the received-points file.
  EXPECT_FALSE(w.HandheldWaypointsAvailable(kPalmOS));
  WaypointEntry point;
  point.name = "Corner";
  point.y = 0x70000000;
  point.x = 0x80000000;
  fs::create_directories(Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer"));
  ASSERT_EQ(pointfile::AppendPointToTextFile(kDefaultPointReceiveFile, point), 1);
  EXPECT_TRUE(w.HandheldWaypointsAvailable(kPalmOS));
  // Pocket PC: the ".WPT" files of its synchronised folder, none without one.
  EXPECT_FALSE(w.HandheldWaypointsAvailable(kPocketPC));
  SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", "Last Device", "Pocket");
  SetText(HKEY_CURRENT_USER, syncKey, "Briefcase Path", "C:\\Sync");
  fs::create_directories(Desktop("Sync"));
  // The folder is known and exists but is empty, so the answer depends on the files in it and not
  // on the registry values alone.
  EXPECT_FALSE(w.HandheldWaypointsAvailable(kPocketPC));
  {
    // The inner scope destroys the CFile, which closes it before the wizard looks for the
    // waypoint.
    CFile file;
    ASSERT_TRUE(file.Open("C:\\Sync\\Corner.WPT", CFile::modeCreate | CFile::modeWrite));
    w.driver().WriteWaypointLine(file, "Corner", point.y, point.x, "", "");
  }
  EXPECT_TRUE(w.HandheldWaypointsAvailable(kPocketPC));
  // A waypoint file at the drive's root is no synchronised folder's.
  RegDeleteKeyA(HKEY_CURRENT_USER, syncKey);
  // With the key gone there is no folder path. A search that still ran with an empty path would
  // look at the drive's root and find this file, so it is moved there to catch that.
  fs::rename(Desktop("Sync/Corner.WPT"), Desktop("Corner.WPT"));
  EXPECT_FALSE(w.HandheldWaypointsAvailable(kPocketPC));
}

}  // namespace

namespace {

// --- A route file received into the host ---------------------------------------------------

class HandheldRoute : public Handheld {
 protected:
  // The base fixture goes first because the route host is built from F(). The setting 1 and
  // current route 5 are marks set in advance, so that a test can see whether receiving a route put
  // them back.
  void SetUp() override {
    Handheld::SetUp();
    routes_ = std::make_unique<host::RouteHost>(F());
    routes_->SetSetting(1, 1);
    routes_->SetCurrent(5);
  }
  // The reverse of SetUp: the route host goes before the fixture it was built from.
  void TearDown() override {
    routes_.reset();
    Handheld::TearDown();
  }
  std::vector<std::string> Boxes() const { return Logged("MessageBox("); }
  std::unique_ptr<host::RouteHost> routes_;
};

const std::string kRouteReceived =
    "MessageBox(\"The route has been successfully received from the device.\", \"Swapkit\", 64) = 1";

TEST_F(HandheldRoute, TheFilesViasAreTheEndsAndItsItemsTheStops) {
  const std::vector<Stop> items{{"Start at Main St", 0x80010000, 0x70020000},
                                {"Turn left", 0x80030000, 0x70040000},
                                {"Arrive", 0x80050000, 0x70060000}};
  // "Shop" shares its position with the item "Turn left", so the names are what show that the
  // stops came from the items and not from the vias.
  const std::vector<Stop> vias{{"Home", 0x80010000, 0x70020000}, {"Shop", 0x80030000, 0x70040000},
                               {"Work", 0x80050000, 0x70060000}};
  Put("Sync/Trip.RTE", DriverRoute("Trip", items, vias));
  TestWizard w(Host(), "Swapkit", nullptr);
  // Cleared after the wizard is built, so that Boxes() holds only what the receive call showed.
  F().ClearLog();
  // The name given here wins over the "Trip" stored in the file.
  w.ReceiveRouteFromHandheld("C:\\Sync\\Trip.RTE", kNewItem, "From Pocket PC");
  ASSERT_EQ(routes_->routes().size(), 1u);
  const host::RouteHost::Route& r = routes_->routes()[0];
  EXPECT_EQ(r.name, "From Pocket PC");
  EXPECT_EQ(r.start.name, "Home");
  EXPECT_EQ(r.start.position.x, 0x80010000u);
  EXPECT_EQ(r.start.position.y, 0x70020000u);
  EXPECT_EQ(r.end.name, "Work");
  EXPECT_EQ(r.end.position.x, 0x80050000u);
  ASSERT_EQ(r.stops.size(), 3u) << "the items, the middle via not";
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.stops[i].name, items[i].name) << i;
    EXPECT_EQ(r.stops[i].kind, 1) << i;
    EXPECT_EQ(r.stops[i].position.x, items[i].x) << i;
    EXPECT_EQ(r.stops[i].position.y, items[i].y) << i;
  }
  EXPECT_TRUE(r.ready);
  EXPECT_EQ(r.calculations, 1);
  // The host's setting and current route as they were.
  EXPECT_EQ(routes_->setting(1), 1);
  EXPECT_EQ(routes_->current(), 5);
  EXPECT_EQ(routes_->refreshes(), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{kRouteReceived});
}

TEST_F(HandheldRoute, AnExistingRouteIsReplacedOnlyOnYesAndNoViasIsSilence) {
  host::RouteHost::Route old;
  old.name = "Old";
  old.stops.push_back({0, 1, geoPoint{1, 2}, "Old stop"});
  const LONG existing = routes_->AddRoute(old);
  Put("Sync/Direct.RTE", DriverRoute("Direct", {}, {{"Home", 0x80010000, 0x70020000}, {"Work", 0x80050000, 0x70060000}}));
  TestWizard w(Host(), "Swapkit", nullptr);
  // Left open after "= " so that each check can append the answer: 7 is IDNO and 6 is IDYES.
  const std::string question =
      "MessageBox(\"This action will overwrite existing data.  Are you sure you would like to continue?\", \"Data "
      "Exchange\", 36) = ";

  F().ClearLog();
  // The answer has to be set before the call, since the box is shown and answered inside it.
  F().AnswerMessageBox(IDNO);
  w.ReceiveRouteFromHandheld("C:\\Sync\\Direct.RTE", existing, "");
  EXPECT_EQ(routes_->route(existing)->stops.size(), 1u);
  EXPECT_EQ(Boxes(), std::vector<std::string>{question + "7"});

  F().ClearLog();
  F().AnswerMessageBox(IDYES);
  // With an empty name the route keeps its own, "Old", even though its ends and stops are
  // replaced.
  w.ReceiveRouteFromHandheld("C:\\Sync\\Direct.RTE", existing, "");
  const host::RouteHost::Route& r = *routes_->route(existing);
  EXPECT_EQ(r.name, "Old");
  EXPECT_TRUE(r.stops.empty()) << "two vias and no items: a start and an end only";
  EXPECT_EQ(r.start.name, "Home");
  EXPECT_EQ(r.end.name, "Work");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{question + "6", kRouteReceived}));

  // No vias, no file, no database: nothing changes and nothing is said.
  Put("Sync/Empty.RTE", DriverRoute("Empty", {{"Lone", 1, 2}}, {}));
  Put("Sync/Bad.RTE", "not a database");
  for (const char* path : {"C:\\Sync\\Empty.RTE", "C:\\Sync\\Missing.RTE", "C:\\Sync\\Bad.RTE"}) {
    SCOPED_TRACE(path);
    F().ClearLog();
    w.ReceiveRouteFromHandheld(path, kNewItem, "New");
    EXPECT_TRUE(Boxes().empty());
    // The one route is "Old" from above. Although a new item is asked for, none may be added
    // before the file has proved usable.
    EXPECT_EQ(routes_->routes().size(), 1u);
  }
}

}  // namespace

namespace {

// --- Waypoints received into a draw layer ------------------------------------------------------

class HandheldWaypointReceive : public Handheld {
 protected:
  // Same order as for the route host: the base fixture first, then the layers built from F(), and
  // TearDown in reverse.
  void SetUp() override {
    Handheld::SetUp();
    layers_ = std::make_unique<host::DrawLayerHost>(F());
  }
  void TearDown() override {
    layers_.reset();
    Handheld::TearDown();
  }
  std::vector<std::string> Boxes() const { return Logged("MessageBox("); }
  std::unique_ptr<host::DrawLayerHost> layers_;
};

TEST_F(HandheldWaypointReceive, EachWaypointIsAPointOfTheLayer) {
  const char* syncKey = "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization";
  SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", "Last Device", "Pocket");
  SetText(HKEY_CURRENT_USER, syncKey, "Briefcase Path", "C:\\Sync");
  fs::create_directories(Desktop("Sync"));
  TestWizard w(Host(), "Swapkit", nullptr);
  const std::string none =
      "MessageBox(\"No waypoints were found.  Please synchronize your handheld device and try to import the file "
      "again.\", \"Swapkit\", 64) = 1";
  const std::string received =
      "MessageBox(\"Waypoints have been successfully received from the device.\", \"Swapkit\", 64) = 1";

  F().ClearLog();
  // The synchronised folder exists but is empty. The user is told so, and no layer is created on
  // the way, not even an empty one.
  w.ReceiveWaypointsFromHandheld(kPocketPC, kNewItem, "From Pocket PC", kLayerWaypoints);
  EXPECT_EQ(Boxes(), std::vector<std::string>{none});
  EXPECT_TRUE(layers_->layers().empty());

  // Each waypoint gets a file of its own, closed at the end of its pass through the loop.
  // WriteWaypointLine takes y before x, the reverse of the tuple.
  for (const auto& [name, x, y] : {std::tuple{"Corner", 0x80010000u, 0x70020000u},
                                   std::tuple{"Gate", 0x80030000u, 0x70040000u}}) {
    CFile file;
    ASSERT_TRUE(file.Open((std::string("C:\\Sync\\") + name + ".WPT").c_str(), CFile::modeCreate | CFile::modeWrite));
    w.driver().WriteWaypointLine(file, name, y, x, "", "");
  }
  F().ClearLog();
  w.ReceiveWaypointsFromHandheld(kPocketPC, kNewItem, "From Pocket PC", kLayerWaypoints);
  ASSERT_EQ(layers_->layers().size(), 1u);
  const host::DrawLayerHost::Layer& layer = layers_->layers()[0];
  EXPECT_EQ(layer.name, "From Pocket PC");
  EXPECT_EQ(layer.type, kLayerWaypoints);
  // The new layer, at index 0, has also become the current one.
  EXPECT_EQ(layers_->current(), 0);
  ASSERT_EQ(layer.objects.size(), 2u);
  EXPECT_EQ(layer.objects[0].label, "Corner");
  EXPECT_EQ(layer.objects[0].kind, host::kDrawPointKind);
  ASSERT_EQ(layer.objects[0].points.size(), 1u);
  EXPECT_EQ(layer.objects[0].points[0].x, 0x80010000u);
  EXPECT_EQ(layer.objects[0].points[0].y, 0x70020000u);
  EXPECT_EQ(layer.objects[1].label, "Gate");
  EXPECT_EQ(layers_->refreshes(), 1);
  EXPECT_EQ(Boxes(), std::vector<std::string>{received});

  // Into an existing layer; one that does not open takes nothing.
  const LONG closed = layers_->AddLayer("Closed", kLayerWaypoints);
  layers_->SetOpenable(closed, false);
  F().ClearLog();
  // Unlike an empty folder, a layer that cannot be opened is passed over without any message.
  w.ReceiveWaypointsFromHandheld(kPocketPC, closed, "", 0);
  EXPECT_TRUE(layers_->layers()[1].objects.empty());
  EXPECT_TRUE(Boxes().empty());
  w.ReceiveWaypointsFromHandheld(kPocketPC, 0, "", 0);
  // The two files are still in the folder, so this second import adds them again: 2 + 2 = 4.
  // Points are appended without a check for duplicates, and existing ones are kept.
  EXPECT_EQ(layers_->layers()[0].objects.size(), 4u);

  // A Palm OS handheld's points come from the received-points file.
  WaypointEntry point;
  point.name = "Summit";
  point.y = 0x70000000;
  point.x = 0x80000000;
  fs::create_directories(Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer"));
  ASSERT_EQ(pointfile::AppendPointToTextFile(kDefaultPointReceiveFile, point), 1);
  w.ReceiveWaypointsFromHandheld(kPalmOS, kNewItem, "From Palm", kLayerWaypoints);
  // Layer 0 is the first import and layer 1 "Closed", so the Palm layer is at index 2. It holds
  // only "Summit", which shows that the ".WPT" files still in the folder are not read for this
  // device.
  ASSERT_EQ(layers_->layers().size(), 3u);
  ASSERT_EQ(layers_->layers()[2].objects.size(), 1u);
  EXPECT_EQ(layers_->layers()[2].objects[0].label, "Summit");
  EXPECT_EQ(layers_->layers()[2].objects[0].points[0].x, 0x80000000u);
}

}  // namespace
