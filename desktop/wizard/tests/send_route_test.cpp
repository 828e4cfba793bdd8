// Host routes sent to a handheld as route files: a road route the map
// library's router computed across the sample town and a direct route
// between three West Oakland street corners of the OSM host, each through
// the host's route export; the file is byte for byte the export driver's
// database of that route, and QarnHH's own route loading (in a program of
// its own) reads it back as sent. Then the edges: names and turn kinds,
// running values past 32 bits, headings that are no number, names that try
// to leave the folder, the overwrite question, writes that fail part-way,
// no synchronised folder, and the sync and HotSync steps failing.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "export/hotsync/hotsync.h"
#include "handheld/exportdriver.h"
#include "host/import.h"
#include "host/route_export_host.h"
#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "panekit/compass.h"
#include "platform/bytes.h"
#include "platform/classlib/time.h"
#include "platform/files.h"
#include "platform/shellexecute.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "wizard/codes.h"
#include "wizard/handheld_files.h"
#include "send_sync_standins.h"
#include "wizard_fixture.h"
#include "route_sources.h"
#include "test_files.h"

namespace {

using namespace wizard;
namespace fs = std::filesystem;
using Route = host::RouteExportHost::Route;
using Item = host::RouteExportHost::Item;
using Via = host::RouteExportHost::Via;
using route_sources::TownRouteRecord;
using route_sources::WestOaklandCorners;

// SetUp installs this clock before a test sends anything, so the file the wizard writes and the
// one DriverDatabase builds carry the same time. Without it the byte comparisons would depend on
// when the test ran.
constexpr std::int64_t kNow = 1700000000;  // the fixed clock of the route files
constexpr double kMilesPerKm = 0.621371192237334;

using test_files::SetText;
using test_files::Bytes;

// Builds the line the fixture logs for a message box. The flags are the Win32 ones in decimal: 64
// is the information icon, 16 the error icon, and 52 is Yes/No (4) plus the warning icon (48). The
// answer 1 is OK.
std::string Box(const std::string& text, const std::string& caption, int flags, int answer = 1) {
  return "MessageBox(\"" + text + "\", \"" + caption + "\", " + std::to_string(flags) + ") = " +
         std::to_string(answer);
}
const std::string kHotSyncBox =
    Box("The route will be sent to your device during your next HotSync operation.", "Swapkit", 64);
const std::string kSentBox = Box("The route was successfully sent to the device.", "Swapkit", 64);
const std::string kFailedBox = Box("An error occurred sending the route to the device.", "Data Exchange Error", 16);
std::string OverwriteBox(int answer) {
  return Box("A route with this name already exists in the sync directory.  Would you like to overwrite this file?",
             "Exchange Warning", 52, answer);
}

// The handheld's turn codes of the host's turn kinds 1 to 9.
std::int32_t TurnCode(LONG kind) {
  switch (kind) {
    case 1: return 0;
    case 2: return 2;
    case 3: return 3;
    case 4: return 5;
    case 5: return 1;
    case 6: return 6;
    case 7: return 7;
    case 8: return 4;
    // Kind 9 ends here, and so does a number outside 1 to 9, such as 0 or 12.
    default: return 8;
  }
}

// Record 0 of a handheld database's bytes.
std::string Record0(const std::string& db) {
  // 86 bytes are the 78-byte Palm database header and one 8-byte record entry. The record count is
  // at 76, the first record's offset at 78, and a second entry, if there is one, starts at 86.
  // Record 0 therefore ends where record 1 begins, or at the end of the file when it is alone.
  if (db.size() < 86) return {};
  const auto* p = reinterpret_cast<const std::uint8_t*>(db.data());
  const std::uint32_t at = platform::GetBE32(p + 78);
  const std::uint32_t end = platform::GetBE16(p + 76) > 1 ? platform::GetBE32(p + 86) : std::uint32_t(db.size());
  // Offsets out of order or past the end give an empty string, where substr would throw for a
  // start beyond the data.
  return at <= end && end <= db.size() ? db.substr(at, end - at) : std::string();
}

// One itinerary item of a route record, decoded.
struct FileItem {
  // An item takes 60 bytes: the name in 32, the direction in 4, then six big-endian 32-bit values
  // in the order time, feet, via, code, x, y. Time and feet are running values from the start of
  // the route, not those of one leg.
  std::string name, dir;
  std::int32_t time, feet, via, code;
  std::uint32_t x, y;
};
// Walks the items behind the record's 76-byte head, whose count is at offset 56. The byte order is
// turned here, so tests compare plain numbers.
std::vector<FileItem> Items(const std::string& record) {
  std::vector<FileItem> out;
  const auto* p = reinterpret_cast<const std::uint8_t*>(record.data());
  const std::uint32_t count = platform::GetBE32(p + 56);
  // Stops at the last whole item even if the count promises more: a record of 200 bytes yields two
  // items, since 76 + 120 fits and 76 + 180 does not. Callers check the size of the result to
  // notice a short record.
  for (std::uint32_t i = 0; i < count && 76 + 60 * (i + 1) <= record.size(); ++i) {
    const std::uint8_t* it = p + 76 + 60 * i;
    const auto text = [&](std::size_t at, std::size_t n) {
      const char* c = reinterpret_cast<const char*>(it + at);
      // A name that fills its field has no terminating zero, so the length is bounded by the
      // field.
      return std::string(c, strnlen(c, n));
    };
    out.push_back({text(0, 32), text(32, 4), static_cast<std::int32_t>(platform::GetBE32(it + 36)),
                   static_cast<std::int32_t>(platform::GetBE32(it + 40)),
                   static_cast<std::int32_t>(platform::GetBE32(it + 44)),
                   static_cast<std::int32_t>(platform::GetBE32(it + 48)), platform::GetBE32(it + 52),
                   platform::GetBE32(it + 56)});
  }
  return out;
}

// Gives each test a desktop and a handheld made of temporary folders. A test adds a route to
// exports_, sends it through a TestWizard by its id, and then judges the outcome from the file
// written, the message boxes logged, the install queue and the shell requests.
class SendRoute : public WizardTest {
 protected:
  // The base class goes first, because the export host is built on F() and the folders lie under
  // dir_. Both kinds of handheld are set up, so a test can send to either and take away just the
  // part it wants to miss.
  void SetUp() override {
    WizardTest::SetUp();
    classlib::SetClockForTests(kNow);
    exports_ = std::make_unique<host::RouteExportHost>(F());
    SetText(HKEY_LOCAL_MACHINE, "Software\\Vantrel\\QarnHH\\PalmOS", "DatabasePath", "C:\\Palm");
    fs::create_directories(Desktop("Palm"));
    Briefcase("C:\\Sync");
    fs::create_directories(Desktop("Sync"));
    fs::create_directories(handheld_.path() / "My Documents");
    InstallAide("Ann\nBob\n");
    sync_ = std::make_unique<sync_standins::ActiveSync>(Desktop("Sync"), handheld_.path() / "My Documents");
    platform::shell::ClearShellRequests();
  }
  // Undoes SetUp and what a test may have left switched on. The disk limit and the clock are reset
  // here as well because an ASSERT can leave a test early, and the next one would inherit them.
  // The export host goes before the base class that it was built on.
  void TearDown() override {
    sync_.reset();
    platform::shell::ClearShellRequests();
    platform::SimulateDiskFullAfter(-1);
    classlib::SetClockForTests(std::nullopt);
    exports_.reset();
    WizardTest::TearDown();
  }

  // Maps a path on drive C: to the real folder behind it: "Palm" is the folder the code under test
  // knows as C:\Palm.
  fs::path Desktop(const std::string& relative) const { return dir_.path() / "C" / relative; }
  // The device name written here must be the one inside kSyncKey, Pocket, since the synchronised
  // folder is kept under that partner's key.
  void Briefcase(const char* folder) {
    SetText(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows CE Services", "Last Device", "Pocket");
    SetText(HKEY_CURRENT_USER, kSyncKey, "Briefcase Path", folder);
  }
  // Takes the HotSync users one to a line. It can be called again within a test: the library is
  // copied over the old one and both text files are truncated, which also empties the queue.
  void InstallAide(const std::string& users) {
    fs::create_directories(Desktop("PalmDesktop"));
    fs::copy_file(QARN_INSTAIDE, Desktop("PalmDesktop") / "Instaide.dll", fs::copy_options::overwrite_existing);
    std::ofstream(Desktop("PalmDesktop") / "Users.txt") << users;
    std::ofstream(Desktop("PalmDesktop") / "Queue.txt");
    SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", "C:\\PalmDesktop");
  }
  std::string Queue() { return Bytes(Desktop("PalmDesktop") / "Queue.txt"); }
  std::vector<std::string> Boxes() const { return Logged("MessageBox("); }
  // Counts the requests to start the sync manager, matched on program, parameters and verb, so
  // another shell request does not pass for a sync.
  int Syncs() const {
    int n = 0;
    for (const auto& r : platform::shell::ShellRequests())
      if (r.file == "syncmgr.exe" && r.parameters == "/syncnow" && r.verb == "open") ++n;
    return n;
  }

  // What QarnHH's route loading reads of a file in the handheld's
  // "\My Documents".
  std::vector<std::string> LoadOnHandheld(const std::string& file) {
    // The loader runs as its own process and prints to a file that is read back line by line. The
    // single quotes keep the shell from splitting "My Documents" and from eating the backslashes;
    // `file` must therefore hold no single quote.
    const fs::path out = dir_.path() / "readback.txt";
    const std::string command = std::string(QARN_ROUTE_READBACK) + " '" + handheld_.str() + "' '\\My Documents\\" +
                                file + "' > '" + out.string() + "'";
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so cannot stand in a
    // function that returns one.
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // The export driver's database of the route the host holds, as the send
  // must write it: `router` gives the running values the router wrote (null:
  // the host's legs summed), the rest comes from the host's route.
  static std::string DriverDatabase(const Route& r, const std::vector<FileItem>* router) {
    CExportDriver d;
    ExportAreaInfo info;
    // The target is the same whichever handheld the test sends to: the router test compares both
    // the Palm OS and the Pocket PC file with this database, so both sends must give the same
    // bytes.
    info.deviceKind = 1;
    d.SetTarget(info);
    d.SetRouteKind(r.type == kVantrelRouteDirect ? 2 : 1);
    // -1000 stands for a time that is not known, in the total as in the items below.
    d.SetTotalTime(r.totalTime < 1 ? -1000 : r.totalTime);
    d.SetTotalMiles(r.km * kMilesPerKm);
    // Summed in 64 bits and narrowed by a plain cast further down, without clamping. This helper
    // is therefore for routes whose sums fit 32 bits; the table test checks larger sums against
    // written-out values.
    std::int64_t time = 0, feet = 0;
    for (std::size_t i = 0; i < r.items.size(); ++i) {
      const Item& it = r.items[i];
      // An item starts where the one before it ended. In SmallRoute the first item has shapeEnd 1,
      // so the second is placed at shape[1]; the first takes shape[0].
      const geoPoint at = r.shape[i == 0 ? 0 : static_cast<std::size_t>(r.items[i - 1].shapeEnd)];
      // A leg of unknown time adds nothing, so later items keep counting from the last known
      // total.
      time += it.time >= 1 ? it.time : 0;
      // Each leg is cut to whole feet before it is added, and the order matters for the bytes:
      // legs of 1 km and 2 km give 3280 + 6561 = 9841, while 3 km cut once would give 9842.
      feet += static_cast<std::int64_t>(it.km * 3280.839895013123);
      // The host's item decides whether a time is known, even when the router's running values are
      // used.
      const std::int32_t running = it.time >= 1 ? static_cast<std::int32_t>(router ? (*router)[i].time : time) : -1000;
      const std::int32_t runningFeet = router ? (*router)[i].feet : static_cast<std::int32_t>(feet);
      const std::string name = it.text.empty() ? "Itin" + std::to_string(i + 1) : it.text;
      // The driver takes y before x, here and for vias and shape points, although the record
      // stores x first. Swapping them would still compile.
      d.addRouteItin(name.c_str(), PanekitFormatCompassDirection(CompassSector(it.heading)).c_str(), running,
                     runningFeet, it.value, TurnCode(it.turn), at.y, at.x);
    }
    for (std::size_t i = 0; i < r.vias.size(); ++i) {
      const std::string name = r.vias[i].name.empty() ? "Stop" + std::to_string(i + 1) : r.vias[i].name;
      d.addRouteVia(name.c_str(), r.vias[i].position.y, r.vias[i].position.x);
    }
    for (const geoPoint& p : r.shape) d.addShapePoint(p.y, p.x);
    CMemFile out;
    EXPECT_EQ(d.WriteRouteToStream(r.name.c_str(), &out, true), 0);
    std::string bytes(static_cast<std::size_t>(out.GetLength()), '\0');
    // Writing leaves the position at the end, and a read from there would return nothing.
    out.SeekToBegin();
    out.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
  }

  static constexpr char kSyncKey[] =
      "Software\\Microsoft\\Windows CE Services\\Partners\\Pocket\\Services\\Synchronization";
  testing_support::TempDir handheld_;
  // Plays the user's next HotSync: what is queued goes to the handheld, and the route files come
  // back to the desktop's Route Transfer folder, where the router test looks for them.
  void HotSync() {
    sync_standins::HotSync(Desktop("PalmDesktop"), handheld_.path() / "My Documents", Desktop("Route Transfer"));
  }

  // Held by pointer so that a test can drop the export host and send without one.
  std::unique_ptr<host::RouteExportHost> exports_;
  std::unique_ptr<sync_standins::ActiveSync> sync_;
};

// The lines the handheld's loader prints for what the file should hold.
std::vector<std::string> Expected(const std::string& record) {
  // Renders the record in the loader's own line format, so one comparison covers the head, items,
  // vias and shape. The formats here must change together with those the readback program prints.
  std::vector<std::string> lines;
  const auto* p = reinterpret_cast<const std::uint8_t*>(record.data());
  const auto text = [&](std::size_t at) {
    const char* c = reinterpret_cast<const char*>(p + at);
    // The handheld keeps 31 characters and a terminating zero, so a name filling all 32 bytes of
    // its field loses its last one.
    return std::string(c, strnlen(c, 31));
  };
  const std::uint32_t items = platform::GetBE32(p + 56), vias = platform::GetBE32(p + 64),
                      shapes = platform::GetBE32(p + 72);
  // The miles are a big-endian double, read as two 32-bit halves with the high one first and then
  // copied bit for bit into a double.
  const std::uint64_t bits = (std::uint64_t{platform::GetBE32(p + 44)} << 32) | platform::GetBE32(p + 48);
  double miles;
  std::memcpy(&miles, &bits, 8);
  char line[256];
  std::snprintf(line, sizeof line, "route %s|%d|%.6f|%u|%u|%u", text(4).c_str(),
                static_cast<std::int32_t>(platform::GetBE32(p + 40)), miles, items, vias, shapes);
  lines.push_back(line);
  for (const FileItem& it : Items(record)) {
    std::snprintf(line, sizeof line, "item %s|%s|%d|%d|%d|%u|%u", it.name.substr(0, 31).c_str(), it.dir.c_str(),
                  it.time, it.feet, it.code, it.x, it.y);
    lines.push_back(line);
  }
  // Vias follow the items directly, 40 bytes each: a 32-byte name, then x and y. With two items
  // they start at 76 + 120 = 196.
  const std::size_t viaAt = 76 + 60 * items;
  for (std::uint32_t i = 0; i < vias; ++i) {
    std::snprintf(line, sizeof line, "via %s|%u|%u", text(viaAt + 40 * i).c_str(),
                  platform::GetBE32(p + viaAt + 40 * i + 32), platform::GetBE32(p + viaAt + 40 * i + 36));
    lines.push_back(line);
  }
  // Shape points close the record, 8 bytes each. Two items and three vias put the first at 196 +
  // 120 = 316.
  const std::size_t shapeAt = viaAt + 40 * vias;
  for (std::uint32_t i = 0; i < shapes; ++i) {
    std::snprintf(line, sizeof line, "shape %u|%u", platform::GetBE32(p + shapeAt + 8 * i),
                  platform::GetBE32(p + shapeAt + 8 * i + 4));
    lines.push_back(line);
  }
  return lines;
}

TEST_F(SendRoute, ARouterRouteArrivesAsTheDriversDatabaseAndLoadsOnTheHandheld) {
  const std::string router = TownRouteRecord();
  Route r;
  ASSERT_TRUE(host::RouteExportHost::FromRouteRecord(reinterpret_cast<const std::uint8_t*>(router.data()),
                                                     router.size(), r));
  ASSERT_GE(r.items.size(), 3u);
  // A name longer than the handheld keeps, for the route and an item.
  r.name = "Harbor Falls across town by the roads";
  // The names change in the host's route alone. The router's record keeps its own, so below it is
  // compared for feet, positions and the bytes behind the items, not for names.
  r.items[1].text = "Turn onto the long avenue that runs along the harbour";
  const LONG id = exports_->AddRoute(r);
  const std::vector<FileItem> routerItems = Items(router);

  struct Case {
    int kind;
    const char* user;
    fs::path file;
    std::string queue, box;
    int syncs;
  };
  // The order counts: the Palm OS case ends with a HotSync that empties the queue, and the Pocket
  // PC case then expects it empty. Bob is the second user, so a send that ignored the choice and
  // took the first would fail.
  const Case cases[] = {
      {kPalmOS, "Bob", Desktop("Palm/Harbor Falls across town by the roads.PDB"),
       "Bob\tC:\\Palm\\Harbor Falls across town by the roads.PDB\n", kHotSyncBox, 0},
      {kPocketPC, "", Desktop("Sync/Harbor Falls across town by the roads.RTE"), "", kSentBox, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TestWizard w(Host(), "Swapkit", nullptr);
    // Cleared after the wizard is built, so the boxes seen are those of the send.
    F().ClearLog();
    platform::shell::ClearShellRequests();
    EXPECT_TRUE(w.SendRouteToHandheld(c.kind, id, c.user));
    EXPECT_EQ(Boxes(), std::vector<std::string>{c.box});
    EXPECT_EQ(Queue(), c.queue);
    EXPECT_EQ(Syncs(), c.syncs);
    const std::string file = Bytes(c.file);
    EXPECT_EQ(file, DriverDatabase(r, &routerItems));
    // Bytes 60 to 67 of a Palm database are its type and its creator. A road route has the type
    // RteS, a direct one RteP.
    EXPECT_EQ(file.substr(60, 8), "RteSQarn");
    // The router's running seconds and feet, its positions, vias and shape.
    const std::string record = Record0(file);
    const std::vector<FileItem> sent = Items(record);
    ASSERT_EQ(sent.size(), routerItems.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_EQ(sent[i].feet, routerItems[i].feet) << i;
      // On the shape point nearest the router's item: within a few metres.
      EXPECT_NEAR(sent[i].x, routerItems[i].x, 2000.0) << i;
      EXPECT_NEAR(sent[i].y, routerItems[i].y, 2000.0) << i;
    }
    // Vias and shape must come through unchanged, byte for byte. One offset serves both records
    // because the item counts were found equal above.
    EXPECT_EQ(record.substr(76 + 60 * sent.size()), router.substr(76 + 60 * sent.size()));
    // On the handheld after its sync: names cut to 31 characters, compass
    // directions, times, feet, positions, vias, shape.
    if (c.kind == kPalmOS) {
      HotSync();
      EXPECT_EQ(Queue(), "");
      EXPECT_EQ(Bytes(Desktop("Route Transfer") / c.file.filename()), Bytes(c.file)) << "and back to the desktop";
    }
    const std::vector<std::string> loaded = LoadOnHandheld(c.file.filename().string());
    EXPECT_EQ(loaded, Expected(record));
    ASSERT_GE(loaded.size(), 3u);
    // 38 characters are "route ", the 31 the handheld keeps, and the separator. The item line
    // below has "item " in front and so takes 37.
    EXPECT_EQ(loaded[0].substr(0, 38), "route Harbor Falls across town by the|");
    EXPECT_EQ(loaded[2].substr(0, 37), "item Turn onto the long avenue that |");
  }
  // The Palm OS send must not have started a sync; the single run is the Pocket PC's.
  EXPECT_EQ(sync_->runs(), 1);
}

TEST_F(SendRoute, ADirectRouteOfStreetCornersGoesToThePocketPC) {
  const std::vector<Via> corners = WestOaklandCorners();
  ASSERT_EQ(corners.size(), 3u);
  const Route r = host::RouteExportHost::DirectRoute("West Oakland corners", corners);
  const LONG id = exports_->AddRoute(r);
  TestWizard w(Host(), "Swapkit", nullptr);
  F().ClearLog();
  EXPECT_TRUE(w.SendRouteToHandheld(kPocketPC, id, ""));
  EXPECT_EQ(Boxes(), std::vector<std::string>{kSentBox});
  EXPECT_EQ(Syncs(), 1);
  const std::string file = Bytes(Desktop("Sync/West Oakland corners.RTE"));
  EXPECT_EQ(file, DriverDatabase(r, nullptr));
  EXPECT_EQ(file.substr(60, 8), "RtePQarn");
  const std::vector<FileItem> sent = Items(Record0(file));
  // Three corners make two legs, each an item that starts at its own corner; the last corner
  // appears as a via and a shape point.
  ASSERT_EQ(sent.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sent[i].time, -1000) << "a direct route has no times";
    EXPECT_EQ(sent[i].x, corners[i].position.x);
    EXPECT_EQ(sent[i].y, corners[i].position.y);
    EXPECT_EQ(sent[i].dir, PanekitFormatCompassDirection(CompassSector(r.items[i].heading)));
  }
  const std::vector<std::string> loaded = LoadOnHandheld("West Oakland corners.RTE");
  EXPECT_EQ(loaded, Expected(Record0(file)));
  ASSERT_EQ(loaded.size(), 1u + 2 + 3 + 3);
  EXPECT_EQ(loaded[3], "via " + corners[0].name.substr(0, 31) + "|" + std::to_string(corners[0].position.x) + "|" +
                           std::to_string(corners[0].position.y));
}

TEST(CompassDirections, SixteenPointsClockwiseFromNorth) {
  const char* points[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                          "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};
  // Index k stands for k times 22.5 degrees, so 4 is east and 12 is west. Indexes outside 0 to 15
  // give an empty string instead of wrapping round.
  for (int k = 0; k < 16; ++k) EXPECT_EQ(PanekitFormatCompassDirection(k), points[k]) << k;
  EXPECT_EQ(PanekitFormatCompassDirection(-1), "");
  EXPECT_EQ(PanekitFormatCompassDirection(16), "");
}

// A small route of the host's, with everything the table below changes.
Route SmallRoute(const std::string& name) {
  // Distances add up (1 + 2 = 3 km) but the times do not (60 + 120 against 600), so a total taken
  // from the legs would show in the byte comparison. Each shapeEnd must stay within the three
  // shape points, as it is used as an index.
  Route r;
  r.name = name;
  r.totalTime = 600;
  r.km = 3;
  r.shape = {{0x80000000, 0x70000000}, {0x80010000, 0x70000000}, {0x80010000, 0x70010000}};
  r.items = {{"Depart", 60, 1.0, 1, 90, 0, 1}, {"Turn", 120, 2.0, 2, 180, 0, 2}};
  r.vias = {{"Home", r.shape[0]}, {"Work", r.shape[2]}};
  return r;
}

TEST_F(SendRoute, ItemsAndViasAsTheHandheldTakesThem) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<Item> items;
    std::vector<Via> vias;
    // Values left out are zero, and a zero time or feet is not compared. A row states just what
    // its case is about.
    std::vector<FileItem> want;  // name, dir, time, feet, code (the rest unchecked)
    std::vector<std::string> viaNames;
  };
  // The N band reaches across 0: 11.25 already belongs to NNE, 348.75 still to NNW, and 350 is N
  // again. A heading that is no number or infinite becomes N. In the last case the feet stop at
  // the top, drop to the bottom after the huge negative leg, and stay there when a leg's length is
  // no number.
  const Case cases[] = {
      {"empty names",
       {{"", 60, 1.0, 1, 90, 0, 1}, {"", 60, 1.0, 1, 90, 0, 2}},
       {{"", {}}, {"", {}}},
       {{"Itin1", "E", 60, 3280}, {"Itin2", "E", 120, 6560}},
       {"Stop1", "Stop2"}},
      {"headings: band edges, not a number",
       {{"a", 60, 0, 1, 11.25, 0, 1}, {"b", 60, 0, 1, 11.24, 0, 1}, {"c", 60, 0, 1, 348.75, 0, 1},
        {"d", 60, 0, 1, 350, 0, 1}, {"e", 60, 0, 1, nan, 0, 1}, {"f", 60, 0, 1, -std::log(0.0), 0, 1}},
       {},
       {{"a", "NNE"}, {"b", "N"}, {"c", "NNW"}, {"d", "N"}, {"e", "N"}, {"f", "N"}},
       {}},
      {"times: unknown legs keep the total",
       {{"a", 0, 0, 1, 0, 0, 1}, {"b", 30, 0, 1, 0, 0, 1}, {"c", -5, 0, 1, 0, 0, 1}, {"d", 30, 0, 1, 0, 0, 1}},
       {},
       {{"a", "N", -1000}, {"b", "N", 30}, {"c", "N", -1000}, {"d", "N", 60}},
       {}},
      {"running values past 32 bits stay at the end",
       {{"a", kMax, 1e9, 1, 0, 0, 1}, {"b", kMax, 1e9, 1, 0, 0, 1}, {"c", 1, -1e12, 1, 0, 0, 1},
        {"d", 1, nan, 1, 0, 0, 1}},
       {},
       {{"a", "N", kMax, kMax}, {"b", "N", kMax, kMax}, {"c", "N", kMax, kMin}, {"d", "N", kMax, kMin}},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Route r = SmallRoute("Table");
    r.items = c.items;
    r.vias = c.vias;
    const LONG id = exports_->AddRoute(r);
    // The cases share a name, so a file left by the one before would bring up the overwrite
    // question. Removing a file that is not there, as in the first case, is no error.
    fs::remove(Desktop("Palm/Table.PDB"));
    TestWizard w(Host(), "Swapkit", nullptr);
    ASSERT_TRUE(w.SendRouteToHandheld(kPalmOS, id, ""));
    const std::string record = Record0(Bytes(Desktop("Palm/Table.PDB")));
    const std::vector<FileItem> got = Items(record);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.want[i].name) << i;
      EXPECT_EQ(got[i].dir, c.want[i].dir) << i;
      if (c.want[i].time) {
        EXPECT_EQ(got[i].time, c.want[i].time) << i;
      }
      if (c.want[i].feet) {
        EXPECT_EQ(got[i].feet, c.want[i].feet) << i;
      }
    }
    for (std::size_t i = 0; i < c.viaNames.size(); ++i) {
      const std::size_t at = 76 + 60 * got.size() + 40 * i;
      EXPECT_EQ(std::string(record.c_str() + at), c.viaNames[i]) << i;
    }
  }
}

TEST_F(SendRoute, TurnKindsBecomeTheHandheldsCodes) {
  Route r = SmallRoute("Turns");
  r.items.clear();
  // Kind 0 and kinds 10 to 12 have no turn of their own and come out as 8, like kind 9.
  for (LONG kind = 0; kind <= 12; ++kind) r.items.push_back({"t", 60, 0.1, kind, 0, 0, 1});
  const LONG id = exports_->AddRoute(r);
  TestWizard w(Host(), "Swapkit", nullptr);
  ASSERT_TRUE(w.SendRouteToHandheld(kPalmOS, id, ""));
  const std::vector<FileItem> got = Items(Record0(Bytes(Desktop("Palm/Turns.PDB"))));
  // Indexed by kind. Entries 1 to 9 repeat what TurnCode returns, so a change to the codes has to
  // be made in both places.
  const std::int32_t want[] = {8, 0, 2, 3, 5, 1, 6, 7, 4, 8, 8, 8, 8};
  ASSERT_EQ(got.size(), 13u);
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(got[i].code, want[i]) << "kind " << i;
}

TEST_F(SendRoute, TheRoutesNameStaysInsideTheFolder) {
  // The backslashes, slash, colon, star and question mark each become one underscore while the
  // dots stay, so the two leading ".." are ordinary characters of a file name and no longer steps
  // up.
  const LONG id = exports_->AddRoute(SmallRoute("..\\..\\Windows/System:x*?"));
  TestWizard w(Host(), "Swapkit", nullptr);
  ASSERT_TRUE(w.SendRouteToHandheld(kPalmOS, id, ""));
  std::vector<std::string> made;
  // Searches the whole drive, not just the Palm folder, so a file that had climbed out would be
  // listed too.
  for (const auto& e : fs::recursive_directory_iterator(dir_.path() / "C"))
    if (e.path().extension() == ".PDB") made.push_back(fs::relative(e.path(), dir_.path() / "C").string());
  EXPECT_EQ(made, std::vector<std::string>{"Palm/.._.._Windows_System_x__.PDB"});
}

TEST_F(SendRoute, AnExistingFileIsReplacedOnlyOnYes) {
  const LONG id = exports_->AddRoute(SmallRoute("Trip"));
  std::ofstream(Desktop("Palm/Trip.PDB")) << "kept";
  TestWizard w(Host(), "Swapkit", nullptr);
  F().ClearLog();
  // 7 is the message box answer No, and 6 further down is Yes. After No the send returns false
  // without the error box, as the user chose it.
  F().AnswerMessageBox(7);
  EXPECT_FALSE(w.SendRouteToHandheld(kPalmOS, id, ""));
  EXPECT_EQ(Boxes(), std::vector<std::string>{OverwriteBox(7)}) << "No: nothing more said";
  EXPECT_EQ(Bytes(Desktop("Palm/Trip.PDB")), "kept");
  EXPECT_EQ(Queue(), "");
  F().ClearLog();
  F().AnswerMessageBox(6);
  EXPECT_TRUE(w.SendRouteToHandheld(kPalmOS, id, ""));
  EXPECT_EQ(Boxes(), (std::vector<std::string>{OverwriteBox(6), kHotSyncBox}));
  EXPECT_EQ(Bytes(Desktop("Palm/Trip.PDB")), DriverDatabase(SmallRoute("Trip"), nullptr));
  EXPECT_EQ(Queue(), "Ann\tC:\\Palm\\Trip.PDB\n") << "no user chosen: the first";
}

TEST_F(SendRoute, FailuresSayRouteNotSent) {
  Route big = SmallRoute("Big");
  // The 1500 extra points add 12000 bytes to the record, so the limit of 100 bytes is met during
  // the write itself and not first at the close.
  for (int i = 0; i < 1500; ++i) big.shape.push_back({0x80000000u + static_cast<std::uint32_t>(i), 0x70000000});
  Route noDistance = SmallRoute("Nowhere");
  // A route without a total distance is refused, although its items have lengths of their own.
  noDistance.km = 0;
  struct Case {
    const char* what;
    Route route;
    int kind;
    std::function<void()> arrange;
    fs::path file;  // must not be left behind
  };
  const Case cases[] = {
      {"a short write", big, kPalmOS, [] { platform::SimulateDiskFullAfter(100); }, Desktop("Palm/Big.PDB")},
      // The file fits the stream's buffer: the write is whole, the close
      // fails.
      {"a failed close", SmallRoute("Small"), kPalmOS, [] { platform::SimulateDiskFullAfter(100); },
       Desktop("Palm/Small.PDB")},
      {"no total distance", noDistance, kPalmOS, [] {}, Desktop("Palm/Nowhere.PDB")},
      {"no synchronised folder", SmallRoute("Lost"), kPocketPC,
       [] { RegDeleteKeyA(HKEY_CURRENT_USER, kSyncKey); }, Desktop("Lost.RTE")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LONG id = exports_->AddRoute(c.route);
    TestWizard w(Host(), "Swapkit", nullptr);
    F().ClearLog();
    platform::shell::ClearShellRequests();
    // Run last before the send, so that the fault hits the send and not the building of the route
    // or the wizard.
    c.arrange();
    EXPECT_FALSE(w.SendRouteToHandheld(c.kind, id, ""));
    // Lifted before the checks, so the limit does not reach into the next case.
    platform::SimulateDiskFullAfter(-1);
    EXPECT_EQ(Boxes(), std::vector<std::string>{kFailedBox});
    EXPECT_FALSE(fs::exists(c.file));
    EXPECT_EQ(Queue(), "");
    EXPECT_EQ(Syncs(), 0);
    // Puts back the synchronised folder that the last case removes from the registry.
    Briefcase("C:\\Sync");
  }
  // Nothing of the Pocket PC's reached the drive's root.
  for (const auto& e : fs::directory_iterator(dir_.path() / "C")) EXPECT_NE(e.path().extension(), ".RTE");
}

TEST_F(SendRoute, TheSyncOrHotSyncStepFailing) {
  const LONG id = exports_->AddRoute(SmallRoute("Trip"));
  {
    TestWizard w(Host(), "Swapkit", nullptr);
    // ShellExecute reports failure by a value of 32 or less, and 2 means file not found. The
    // request is still recorded, which is why one sync is counted although the send fails.
    sync_->SetAnswer(2);  // the sync manager is not there
    F().ClearLog();
    EXPECT_FALSE(w.SendRouteToHandheld(kPocketPC, id, ""));
    EXPECT_EQ(Boxes(), std::vector<std::string>{kFailedBox});
    EXPECT_EQ(Syncs(), 1);
  }
  {
    // The earlier send wrote to the Sync folder and this one writes to Palm, so the same route
    // name raises no overwrite question here.
    TestWizard w(Host(), "Swapkit", nullptr);
    InstallAide("");  // no HotSync user to queue for
    F().ClearLog();
    EXPECT_FALSE(w.SendRouteToHandheld(kPalmOS, id, ""));
    EXPECT_EQ(Boxes(), std::vector<std::string>{kFailedBox});
  }
  {
    // Without the host's route export nothing happens.
    exports_.reset();
    // Built after the export host is gone. This failure is silent, unlike the two above: the send
    // returns false and shows no box.
    TestWizard w(Host(), "Swapkit", nullptr);
    F().ClearLog();
    EXPECT_FALSE(w.SendRouteToHandheld(kPalmOS, id, ""));
    EXPECT_TRUE(Boxes().empty());
  }
}

}  // namespace
