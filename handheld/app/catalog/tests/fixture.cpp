/*
 * Builds a small device file system in a temporary folder and points the program at it through an
 * environment variable, so that tests work on real files. The constructor makes two folders, loads
 * the settings, stores the map folder list and, if asked, writes maps, routes, waypoints and logs.
 * The write methods turn device paths into host paths, or go through the database manager, which
 * writes to its active path. That path and the database table are shared by the whole process, so
 * the destructor has to clear the table before the next test.
 */
#include "fixture.h"

#include <gtest/gtest.h>

#include <fstream>

#include "catalog/datacatalog.h"
#include "coords/units.h"
#include "map/dm.h"
#include "map/route.h"
#include "qarnhh/gpslog.h"
#include "routes/routedb.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "waypoint/waypoint.h"

namespace catalog_fixture {

namespace mb = mapbuilder;

// env_ is built from dir_, so dir_ must come first in the class. The variable is then set before
// SettingsLoad, which has to read from this root.
Root::Root(bool withFiles) : env_("QARN_HANDHELD_ROOT", dir_.str()) {
  routes::TrackingReset();
  std::filesystem::create_directories(Linux(u"\\My Documents"));
  std::filesystem::create_directories(Linux(kSecondFolder));
  qarnhh::SettingsLoad();
  // The length 14 is given because a plain pointer would stop at the zero and lose the separator
  // between the two folders.
  SetFolders(std::u16string(u"\\My Documents\0", 14) + kSecondFolder + u'\0', 2);
  if (!withFiles) return;

  // Maps are written by bare name, so the active path decides the folder.
  DmSuppSetActivePath(u"\\My Documents");
  EXPECT_EQ(mb::BuildTown().Write("HarborFalls.pdb"), 0);
  // The route is worked out over the town's roads, so the town map has to be written before its
  // reference can be made.
  const DataSourceDBRef town = DataSourceMakeSourceRef(0, DmFindDatabase(0, "HarborFalls.pdb"));
  const auto a = mb::TownPoint(150, 100), b = mb::TownPoint(1450, 1000);
  const geoPoint stops[] = {{a.x, a.y}, {b.x, b.y}};
  EXPECT_EQ(RouteBetweenGeopoints(1, &town, 2, stops, "Town.rte", "From", "To", 0, nullptr, nullptr, nullptr,
                                  nullptr),
            0);
  // This is a route by type only: its single record is filler, enough for listing but not for
  // opening.
  WriteDb(u"\\My Documents", "Walk.rte", qarnhh::kTypeRteP, 100);
  WriteFile(u"\\My Documents\\Home.wpt", 30);
  WriteFile(u"\\My Documents\\Work.wpt", 31);
  WriteFile(u"\\My Documents\\Trip.gpl", 400);

  DmSuppSetActivePath(kSecondFolder);
  mb::TownOptions small;
  small.avenues = 4;
  small.streets = 3;
  small.tilesX = 1;
  small.tilesY = 1;
  small.extras = false;
  small.routing = false;
  // Away from the town, so that each map shows on its own.
  small.west = -122.60;
  small.north = 47.50;
  EXPECT_EQ(mb::BuildTown(small).Write("Second.pdb"), 0);
  WriteFile(std::u16string(kSecondFolder) + u"\\Far.wpt", 32);
  WriteFile(std::u16string(kSecondFolder) + u"\\Loop.gpl", 800);
  // Tests start with "\My Documents" active, not the folder used last.
  DmSuppSetActivePath(u"\\My Documents");
}

// The database table belongs to the process and knows a database by its
// name whatever folder it was made in, so the next root's "HarborFalls.pdb"
// would meet this one's slot. Every slot goes with its file (open ones stay:
// their owner closes them first). A slot whose file a test renamed or
// deleted behind the table's back is given an empty file to delete, since
// the table frees a slot only with its file.
Root::~Root() {
  routes::TrackingReset();
  for (LocalID id = 1; id < 1000; ++id) {
    const std::u16string path = DmSuppGetFullFilename(0, id);
    if (path.empty()) continue;
    if (!std::filesystem::exists(Linux(path))) std::ofstream(Linux(path), std::ios::binary);
    DmDeleteDatabase(0, id);
  }
}

// Splits at backslashes and skips empty parts, so the leading one does no harm: "\My
// Documents\Home.wpt" becomes "My Documents/Home.wpt" under the root. Characters are narrowed to
// one byte, so paths must be ASCII.
std::filesystem::path Root::Linux(const std::u16string& path) const {
  std::filesystem::path out = dir_.path();
  std::string part;
  for (char16_t c : path) {
    if (c == u'\\') {
      if (!part.empty()) out /= part;
      part.clear();
    } else {
      part += static_cast<char>(c);
    }
  }
  if (!part.empty()) out /= part;
  return out;
}

void Root::WriteFile(const std::u16string& path, std::size_t bytes) const {
  std::ofstream(Linux(path), std::ios::binary) << std::string(bytes, 'w');
}

// Names are cut at 34 characters, and copy adds no closing zero, so that has to come from the
// record itself.
void Root::WriteWaypoint(const std::u16string& path, const std::u16string& name, std::uint32_t id, geoPoint at,
                         const std::u16string& closeTo) const {
  WaypointRecord r;
  r.y = at.y;
  r.x = at.x;
  r.id = id;
  name.copy(r.name, 34);
  closeTo.copy(r.closeTo, 34);
  std::ofstream(Linux(path), std::ios::binary) << WaypointFormatLine(r);
}

// Leaves the given folder as the active path; callers that go on by bare name have to set it back.
void Root::WriteDb(const std::u16string& folder, const char* name, std::uint32_t type, std::size_t bytes) const {
  DmSuppSetActivePath(folder.c_str());
  mb::MapImage image;
  image.records.push_back(mb::Bytes(bytes, 0x5A));
  ASSERT_EQ(image.Write(name, type), 0);
}

void Root::WriteDirectRoute(const std::u16string& path, geoPoint start) const {
  const std::u16string file = path.substr(path.rfind(u'\\') + 1);
  // Databases are known by name whatever their folder, so an older one of this name is deleted
  // before the route is written.
  const LocalID old = DmFindDatabase(0, std::string(file.begin(), file.end()).c_str());
  if (old) DmDeleteDatabase(0, old);
  const geoPoint points[] = {start, {start.x + 400, start.y + 300}};
  DataSourceDBRef ref{};
  ASSERT_TRUE(RouteDbWriteDirect(path.c_str(), routes::kCreatorQarn, routes::kTypeDirect, 2, points, &ref));
}

// Returns the point after its trip through degrees, as a reader of the log would get it. Rounding
// can make it differ from the one passed in, so tests should compare with the result.
geoPoint Root::WriteLog(const std::u16string& path, geoPoint at) const {
  qarnhh::GpsLogRecord fix{};
  fix.status = 2;
  qarnhh::GeoPointToDegrees(at, &fix.latitude, &fix.longitude);
  std::uint8_t bytes[qarnhh::kGpsLogRecordSize];
  qarnhh::GpsLogRecordEncode(fix, bytes);
  std::ofstream(Linux(path), std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
  // The reader may still hold the old contents of this same file, so it is cleared.
  if (path == qarnhh::GpsLogReaderName()) qarnhh::GpsLogReaderClear();
  geoPoint read{};
  qarnhh::DegreesToGeoPoint(fix.latitude, fix.longitude, &read);
  return read;
}

// The length is taken from the string object, so zeros inside the list are counted. The number of
// folders is passed on unchecked, which lets a test give one that does not fit the list.
void Root::SetFolders(const std::u16string& list, int count) const {
  qarnhh::SettingsSetMapDirs(list.c_str(), count, static_cast<int>(list.size()));
}

}  // namespace catalog_fixture
