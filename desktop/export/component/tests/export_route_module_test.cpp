// Command 3 as the host meets it: KelvoExport.ztc registered from its file
// and loaded by its ProgID, the active route read from the host's route
// line, and the route database it writes read back the handheld's way
// (DmOpenDatabase, then CRouteMgr::create on record 0).
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "desktop_host.h"
#include "export/hotsync/hotsync.h"
#include "export/kelvoexport.h"
#include "export/protocol.h"
#include "export/run.h"
#include "host/export_services.h"
#include "map/dm.h"
#include "map/mem.h"
#include "platform/bytes.h"
#include "platform/comserver.h"
#include "platform/files.h"
#include "platform/variant.h"
#include "recording_page.h"
#include "route/routemgr.h"
#include "testing/mapbuilder.h"

namespace {

namespace fs = std::filesystem;
using platform::com::Variant;
using Bytes = std::vector<std::uint8_t>;

// The drive letter paths here are found under the "C" folder of the desktop root, which SetUp
// fills before anything is loaded.
constexpr char kModule[] = "C:\\Program Files\\Qarn\\KelvoExport.ztc";
constexpr char kPalm[] = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr char kComponent[] = "Software\\Vantrel\\Host\\Components\\Vantrel.QarnHHSA.KelvoExport_Component.1";
constexpr char kAideFolder[] = "C:\\Palm";

// The ASSERT leaves only this helper, so the caller goes on after a failure. An existing key is
// opened and keeps its other values.
void SetNumber(HKEY root, const char* key, const char* name, DWORD value) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
  RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}
void SetText(HKEY root, const char* key, const char* name, const char* text) {
  HKEY k = nullptr;
  ASSERT_EQ(RegCreateKeyExA(root, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
  RegCloseKey(k);
}

// The stored route image (big-endian) in the byte order CRouteMgr::create
// takes: every 32-bit number and the total distance's double turned.
Bytes NativeImage(Bytes image) {
  // Skips a number that would run past the end, so an image shorter than its counts claim is not
  // overrun. GetBE32 yields the machine's own value, which makes this a no-op on a big-endian
  // machine.
  auto turn32 = [&](std::size_t at) {
    if (at + 4 > image.size()) return;
    const std::uint32_t v = platform::GetBE32(image.data() + at);
    std::memcpy(image.data() + at, &v, 4);
  };
  if (image.size() < kRouteHeaderSize) return image;
  // The three counts have to be read before the header is turned in place; afterwards GetBE32
  // would read them the wrong way round on a little-endian machine.
  const std::uint32_t items = platform::GetBE32(image.data() + 56);
  const std::uint32_t vias = platform::GetBE32(image.data() + 64);
  const std::uint32_t shape = platform::GetBE32(image.data() + 72);
  // Items, vias and shape points follow the header without gaps. With 4 items, 3 vias and 5 points
  // the vias start at 76 + 240 = 316, the shape at 316 + 120 = 436, and the image ends at 476.
  const std::size_t viaAt = kRouteHeaderSize + kRouteItemSize * items;
  const std::size_t shapeAt = viaAt + kRouteViaSize * vias;
  // Bytes 4 to 35 are left as they are, as are the first 36 bytes of each item and the first 32 of
  // each via below.
  turn32(0);
  turn32(36);
  turn32(40);
  // The double is reversed as one run of eight bytes; turning its two halves separately would
  // leave them in swapped order.
  if constexpr (std::endian::native == std::endian::little) std::reverse(image.begin() + 44, image.begin() + 52);
  for (std::size_t at = 52; at < 76; at += 4) turn32(at);
  for (std::size_t i = 0; i < items; ++i)
    for (std::size_t at = 36; at < kRouteItemSize; at += 4) turn32(kRouteHeaderSize + kRouteItemSize * i + at);
  for (std::size_t i = 0; i < vias; ++i)
    for (std::size_t at = 32; at < kRouteViaSize; at += 4) turn32(viaAt + kRouteViaSize * i + at);
  // A shape point is two 32-bit numbers, hence twice the count and 8 bytes a point.
  for (std::size_t i = 0; i < 2 * shape; ++i) turn32(shapeAt + 4 * i);
  return image;
}

// Runs the component from a copy of its module file inside the temporary desktop root. SetUp lays
// out the folders and registry, registers the module, then loads it; a test sets the route on
// services_, calls ExportRoute and looks at what arrived in the handheld's folder. TearDown lets
// everything go in reverse and checks that the module really left the process.
class RouteFromTheModule : public DesktopHost {
 protected:
  void SetUp() override {
    DesktopHost::SetUp();
    const fs::path c = dir_.path() / "C";
    fs::create_directories(c / "Program Files" / "Qarn");
    fs::copy_file(QARN_KELVOEXPORT_MODULE, c / "Program Files" / "Qarn" / "KelvoExport.ztc");
    // The link makes C:\My Documents, the DatabasePath below, the same folder as the handheld's,
    // so a database the component writes is at once where the tests look for it.
    fs::create_directory_symlink(handheld_.linuxFolder(), c / "My Documents");
    fs::create_directories(c / "Palm");
    fs::copy_file(QARN_INSTAIDE, c / "Palm" / "Instaide.dll");
    // Alice is the only user listed, and the name the install log is expected to show.
    std::ofstream(c / "Palm" / "Users.txt") << "Alice\n";
    SetText(HKEY_CURRENT_USER, kInstallAideKey, "Path", kAideFolder);
    SetNumber(HKEY_LOCAL_MACHINE, kPalm, "Version", 200);
    SetText(HKEY_LOCAL_MACHINE, kPalm, "DatabasePath", "C:\\My Documents");
    SetNumber(HKEY_LOCAL_MACHINE, kComponent, "currentdevice", 1);
    // Registration has to come before the load, which finds the component by its ProgID alone.
    ASSERT_EQ(F().RegisterServer(kModule), S_OK);
    services_ = std::make_unique<host::ExportServices>(F(), host_);
    cookie_ = F().LoadComponent(kKelvoExportComponentProgId);
    ASSERT_GT(cookie_, 0);
    ASSERT_EQ(platform::ModuleLoadCount(kModule), 1) << "made from the module, not the test program";
  }
  // Runs even when an ASSERT in SetUp failed, hence the check of the cookie. The component goes
  // before the services, and the services before the framework they were built on.
  // CoFreeUnusedLibraries then drops the module only if it reports nothing in use, so a leaked
  // object or lock shows as a load count other than 0.
  void TearDown() override {
    if (cookie_ > 0) F().UnloadComponent(cookie_);
    services_.reset();
    framework_.reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(platform::ModuleLoadCount(kModule), 0);
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    DesktopHost::TearDown();
  }

  // Sends command 3 through the component's public interface. The result is a VT_I4 with the
  // image's size on success, or a value that Shown prints as "ERROR" and the code. The checks are
  // EXPECTs because a gtest ASSERT can't be used in a function that returns a value.
  Variant ExportRoute(const char* name) {
    void* p = nullptr;
    EXPECT_EQ(F().ComponentOf(cookie_)->QueryInterface(IID_IVantrel_KelvoExport_Component, &p), S_OK);
    auto* component = static_cast<IVantrel_KelvoExport_Component*>(p);
    Variant result;
    EXPECT_EQ(component->KelvoExport_Component_Message(component_command::kExportRoute, Variant::NarrowText(name),
                                                        Variant(), &result),
              S_OK);
    component->Release();
    return result;
  }
  // Gives empty text when no log was written, so a search in it fails instead of the read.
  std::string AideLog() const {
    std::ifstream in(dir_.path() / "C" / "Palm" / "Instaide.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  mapbuilder::MapFolder handheld_;
  std::unique_ptr<host::ExportServices> services_;
  SHORT cookie_ = 0;
};

// A different point for each index, so a mixed-up order of items or shape points shows in the
// comparisons.
geoPoint At(int i) { return geoPoint{0x80000000u + 1000u * i, 0x6C000000u + 700u * i}; }

// Four legs (two without names or texts, one of unknown time, turn codes
// outside the host's range), three stops (two without names) and five shape
// points. The handheld reads Leg and Stop names, "N/A", the mapped turns,
// the running feet and times (an unknown time makes the rest unknown plus
// what follows), the totals in miles, and the image's size is command 3's.
TEST_F(RouteFromTheModule, TheRouteDatabaseReadsBackOnTheHandheld) {
  host::ExportServices::Route route;
  route.active = true;
  // Only hasData2 is set here and only hasData1 in the other tests, so an export with either one
  // is covered.
  route.hasData2 = true;
  // The totals differ on purpose-built legs: those add up to 180 seconds and 4.5 km, so 1500 and
  // 12.5 can only come back if the route's own totals are stored.
  route.seconds = 1500;
  route.km = 12.5;
  route.items = {{"Main St", "NE", 60, 0.5, 4, 0, At(0)},
                 {"", "", 0, 1.2, 3, 12, At(1)},
                 {"", "W", 90, 0.8, 2, 4, At(2)},
                 {"Market St", "", 30, 2.0, 1, 1, At(3)}};
  route.vias = {{"", At(0)}, {"Depot", At(2)}, {"", At(4)}};
  for (int i = 0; i < 5; ++i) route.shape.push_back(At(i));
  services_->SetRoute(route);

  const Variant result = ExportRoute("Delivery");
  ASSERT_EQ(result.vt, VT_I4) << Shown(result);
  // 76 + 240 + 120 + 40 = 476 bytes. The finish that the reader adds as a fifth item is not part
  // of it.
  EXPECT_EQ(result.lVal, 76 + 60 * 4 + 40 * 3 + 8 * 5);
  EXPECT_NE(AideLog().find("PltInstallFile(\"Alice\", \"C:\\My Documents\\Delivery.PDB\") = 0"), std::string::npos)
      << AideLog();

  const LocalID id = DmFindDatabase(0, "Delivery.PDB");
  ASSERT_NE(id, 0u);
  UInt32 type = 0, creator = 0;
  ASSERT_EQ(DmDatabaseInfo(0, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           &type, &creator),
            0);
  EXPECT_EQ(type, 0x52746553u) << "'RteS'";
  EXPECT_EQ(creator, 0x5161726Eu) << "'Qarn'";
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
  ASSERT_TRUE(db);
  MemHandle record = DmQueryRecord(db, 0);
  ASSERT_TRUE(record);
  const auto* bytes = static_cast<const std::uint8_t*>(MemHandleLock(record));
  // Copied while the handle is locked, since the pointer must not be used after the unlock and the
  // checks below run with the database closed.
  const Bytes stored(bytes, bytes + MemHandleSize(record));
  MemHandleUnlock(record);
  DmCloseDatabase(db);
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(result.lVal));
  EXPECT_EQ(static_cast<std::int32_t>(platform::GetBE32(stored.data() + 40)), 1500);
  // The high half of the big-endian double comes first, at 44, and the low half at 48. The 12.5 km
  // should read as about 7.767 miles.
  const std::uint64_t bits =
      (std::uint64_t{platform::GetBE32(stored.data() + 44)} << 32) | platform::GetBE32(stored.data() + 48);
  const double miles = std::bit_cast<double>(bits);
  EXPECT_NEAR(miles, 12.5 * 0.621371192237334, 1e-12);

  CRouteMgr read;
  // The reader gets a turned copy; stored stays big-endian for the direct reads at fixed offsets.
  const Bytes image = NativeImage(stored);
  ASSERT_EQ(read.create(image.data(), image.size()), 0);
  EXPECT_EQ(platform::GetBE32(stored.data() + 56), 4u) << "items stored";
  // The desktop's route class reads the finish as a fifth item, named after
  // the last stop.
  ASSERT_EQ(read.getNumberOfItin(), 5);
  EXPECT_STREQ(read.getItinName(4), "Stop3");
  ASSERT_EQ(read.getNumberOfVias(), 3);
  ASSERT_EQ(read.getNumberOfShape(), 5);
  // Each leg is cut to whole feet before it is added: 1640, then + 3937 = 5577, + 2624 = 8201, +
  // 6561 = 14762. Converting the running kilometres instead would give 8202 for the third. The
  // unknown second leg sets the time to -1000 and drops the 60 before it; then come -1000 + 90 =
  // -910 and -910 + 30 = -880.
  const struct {
    const char* name;
    const char* dir;
    std::int32_t time, feet, turn;
  } items[] = {
      {"Main St", "NE", 60, 1640, 8},
      {"Leg2", "N/A", -1000, 5577, 8},
      {"Leg3", "W", -910, 8201, 5},
      {"Market St", "N/A", -880, 14762, 0},
  };
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_STREQ(read.getItinName(i), items[i].name);
    EXPECT_STREQ(read.getItinDir(i), items[i].dir);
    EXPECT_EQ(read.getItinTime(i), items[i].time);
    EXPECT_EQ(read.getItinDist(i), items[i].feet);
    EXPECT_EQ(read.getItinCfcc(i), items[i].turn) << "the handheld's turn code";
    geoPoint p{};
    read.getItinGeo(i, &p);
    EXPECT_EQ(p.x, At(i).x);
    EXPECT_EQ(p.y, At(i).y);
  }
  // The number in a made-up name is the stop's position counted from 1, named stops included, so
  // the one after Depot is Stop3 and not Stop2.
  EXPECT_STREQ(read.getViaName(0), "Stop1");
  EXPECT_STREQ(read.getViaName(1), "Depot");
  EXPECT_STREQ(read.getViaName(2), "Stop3");
  geoPoint last{};
  read.getShapeGeo(4, &last);
  EXPECT_EQ(last.x, At(4).x);
}

// A total time below one second is stored as unknown (-1000).
TEST_F(RouteFromTheModule, UnknownTotalTime) {
  host::ExportServices::Route route;
  route.active = true;
  route.hasData1 = true;
  route.seconds = 0;
  route.km = 1.0;
  route.items = {{"Only", "S", 10, 1.0, 1, 2, At(0)}};
  route.shape = {At(0), At(1)};
  services_->SetRoute(route);
  ASSERT_EQ(ExportRoute("Short").vt, VT_I4);
  const fs::path file = fs::path(handheld_.linuxFolder()) / "Short.PDB";
  std::ifstream in(file, std::ios::binary);
  const Bytes db{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(db.size(), 78u);
  // A PDB file has a 78-byte header followed by the record list, whose first entry begins with the
  // file offset of record 0.
  const std::uint8_t* r0 = db.data() + platform::GetBE32(db.data() + 78);
  EXPECT_EQ(static_cast<std::int32_t>(platform::GetBE32(r0 + 40)), -1000);
}

// Each code of command 3 from its cause, and no file written; the export
// driver's own code passes unchanged.
TEST_F(RouteFromTheModule, EachCodeFromItsCause) {
  // A route that would export as it stands. Each case changes one thing in a copy of it, in the
  // name or in the settings, so the code can only come from that cause.
  host::ExportServices::Route route;
  route.active = true;
  route.hasData1 = true;
  route.seconds = 60;
  route.km = 1.0;
  route.items = {{"Only", "S", 60, 1.0, 1, 2, At(0)}};
  route.shape = {At(0), At(1)};
  enum Cause { kNoName, kNotAllowed, kNoRouteLine, kInactive, kNoData, kFolderMissing };
  const struct {
    Cause cause;
    LONG code;
  } cases[] = {
      {kNoName, kRunNoName},       {kNotAllowed, kRunRouteNotAllowed}, {kInactive, kRunNoActiveRoute},
      {kNoData, kRunNoActiveRoute}, {kFolderMissing, 1007},
      {kNoRouteLine, kRunRouteLineMissing},  // last: the host keeps it withheld
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.cause);
    host::ExportServices::Route r = route;
    std::string name = "Coded";
    switch (k.cause) {
      case kNoName:
        name.clear();
        break;
      case kNotAllowed:
        // The list without its Directions entry is what forbids the route. It is written after the
        // component was loaded, so the export must see the registry as it is at the time of the
        // command.
        SetText(HKEY_LOCAL_MACHINE, kComponent, "types", "1;Map,4");
        break;
      case kNoRouteLine:
        F().Withhold(host::kExportServicesCookie, IID_IVantrel_RouteLine);
        break;
      case kInactive:
        r.active = false;
        break;
      case kNoData:
        r.hasData1 = false;
        break;
      case kFolderMissing:
        SetText(HKEY_LOCAL_MACHINE, kPalm, "DatabasePath", "C:\\No Such Folder");
        break;
    }
    services_->SetRoute(r);
    EXPECT_EQ(Shown(ExportRoute(name.c_str())), "ERROR " + std::to_string(k.code));
    EXPECT_FALSE(fs::exists(fs::path(handheld_.linuxFolder()) / "Coded.PDB"));
    // Undo the cause for the next case.
    SetText(HKEY_LOCAL_MACHINE, kComponent, "types", "2;Map,4,Directions,1");
    // Only the registry needs restoring, as the route and the name are made anew for each case.
    SetText(HKEY_LOCAL_MACHINE, kPalm, "DatabasePath", "C:\\My Documents");
  }
}

}  // namespace
