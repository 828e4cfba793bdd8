// The street maps of the real extracts in the running handheld program: the
// map opened from the catalogue and drawn at levels 10, 12 and 13, north up
// and turned 30 degrees by a receiver's course; Find's lists and results,
// Go To; a road route between two streets drawn on the map and named in
// Directions.
//
// The pictures are written into the folder QARN_KEEP_PNGS names, when set.
// The maps are made from OpenStreetMap data: (c) OpenStreetMap contributors,
// ODbL 1.0.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "find/find.h"
#include "fixture.h"
#include "catalog/catalog.h"
#include "host/host_object.h"
#include "host/import.h"
#include "internal.h"
#include "lists/lists.h"
#include "makemap.h"
#include "map/view.h"
#include "mapview/mapview.h"
#include "platform/views.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "routes/directions.h"
#include "routes/routedb.h"
#include "routes/routemap.h"
#include "settings/settings.h"
#include "shell/gpsapi.h"
#include "testing/runningprogram.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;
using namespace std::chrono_literals;
using testing_support::WaitFor;
namespace fs = std::filesystem;

// The map file of an extract as qarn_makemap writes it, made once.
const std::vector<char>& MapFile(const std::string& extract, const std::string& name) {
  static std::map<std::string, std::vector<char>> made;
  auto it = made.find(extract);
  if (it != made.end()) return it->second;
  std::vector<char>& bytes = made[extract];
  testing_support::TempDir dir;
  testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", dir.str());
  fs::create_directories(dir.path() / "C");
  fs::create_directories(dir.path() / "D");
  host::HostObject host((dir.path() / "D" / "conn").string());
  std::string error;
  EXPECT_TRUE(host.AddExtract(std::string(QARN_OSM_DATA) + "/" + extract, {}, &error)) << error;
  makemap::Options options;
  EXPECT_EQ(makemap::ExportMap(host, "C:\\" + name + ".pdb", options).result, 0);
  std::ifstream in(dir.path() / "C" / (name + ".pdb"), std::ios::binary);
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return bytes;
}

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

class StreetMapInQarnHH : public ::testing::Test {
 protected:
  // Writes the map into "\My Documents" and starts the program on it.
  void StartOn(const std::string& extract, const std::string& name) {
    const std::vector<char>& bytes = MapFile(extract, name);
    ASSERT_GT(bytes.size(), 1000u);
    testing_support::RunningProgram::ResetState();
    root_ = std::make_unique<catalog_fixture::Root>(false);
    std::ofstream(root_->Linux(u"\\My Documents\\" + std::u16string(name.begin(), name.end()) + u".pdb"),
                  std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    name_ = name;
    program_.AttachReceiver();
    ASSERT_NO_FATAL_FAILURE(program_.Start());
  }
  void TearDown() override {
    for (int i = 0; i < 6 && app().topModal(); ++i) {
      if (app().topModal()->caption == u"Save Logfile As") app().answerFile(u"", IDCANCEL);
      else app().answer(IDOK);
    }
    program_.Close();
    RouteStateReleaseRoute();
  }
  ui::test::App& app() { return program_.app(); }

  geoPoint Centre() {
    return app().read<geoPoint>([] {
      geoPoint c{};
      mapGetCenter(MapGetHandle(), &c);
      return c;
    });
  }
  int Level() {
    return app().read<int>([] {
      Int8 m = 0;
      mapGetMag(MapGetHandle(), &m);
      return static_cast<int>(m);
    });
  }
  // Zooms with the keys, as the user does (down zooms in, up out).
  void ShowLevel(int level) {
    for (int i = 0; i < 8 && Level() != level; ++i) app().key(Level() < level ? VK_DOWN : VK_UP);
    app().run([] { MapViewRedraw(MapViewGet()); });
    app().waitIdle();
  }
  void Shot(const std::string& what) {
    const std::string file = name_ + "-" + what + ".png";
    const std::string path = (png_.path() / file).string();
    ASSERT_TRUE(app().screenshot(path));
    if (const char* keep = std::getenv("QARN_KEEP_PNGS"))
      fs::copy_file(path, std::string(keep) + "/" + file, fs::copy_options::overwrite_existing);
  }
  // Levels 10, 12 and 13 north up; then, with the receiver heading 30
  // degrees at the map's centre and the map turned to the course, again.
  void Pictures() {
    for (int level : {10, 12, 13}) {
      ShowLevel(level);
      EXPECT_EQ(Level(), level);
      Shot("l" + std::to_string(level));
    }
    // Course up, with a fix at the map's centre heading 30 degrees. (The
    // simulated receiver's course is not taken from its sentences here, so
    // the fix's course is set where the one-second tick leaves it.)
    app().run([] { SettingsSetOrientation(0); });
    program_.Connect();
    const geoPoint c = Centre();
    const double lat = 256.0 - c.y / 8388608.0, lon = c.x / 8388608.0 - 256.0;
    ASSERT_TRUE(program_.receiver().Send(testing_support::NmeaSecond(3, lat, lon, 10.0, 30.0)));
    ASSERT_TRUE(WaitFor([lat] {
      return g_GPSapi.Status(kGpsReceiver) == 3 && std::fabs(g_GPSapi.Latitude(kGpsReceiver) - lat) < 1e-5;
    }));
    app().advance(1000);
    ASSERT_TRUE(app().read<bool>([] { return g_gpsState && g_gpsState->fixStatus >= 2; }));
    app().run([] { g_gpsState->heading = 30; });
    for (int level : {10, 12, 13}) {
      ShowLevel(level);
      EXPECT_EQ(app().read<int>([] { return static_cast<int>(MapViewGet()->rotation); }), 30);
      Shot("l" + std::to_string(level) + "-turned");
    }
    app().run([] { SettingsSetOrientation(1); });
    app().command(program_.MainWindow(), IDM_GPS_DISCONNECT);
  }

  // Find.
  HWND Dialog(const char16_t* caption) {
    auto top = app().topModal();
    return top && !top->messageBox && top->caption == caption ? top->hwnd : nullptr;
  }
  HWND WaitDialog(const char16_t* caption) {
    for (int i = 0; i < 3000; ++i) {
      if (HWND h = Dialog(caption)) return h;
      std::this_thread::sleep_for(1ms);
    }
    return nullptr;
  }
  HWND Item(HWND dialog, int id) {
    return app().read<HWND>([dialog, id] { return GetDlgItem(dialog, id); });
  }
  void WaitWorkers() {
    auto idle = [this] { return app().read<bool>([] { return find::FindWorkersIdle(); }); };
    for (int i = 0; i < 8000; ++i) {
      if (idle()) {
        app().waitIdle();
        if (idle()) return;
      }
      std::this_thread::sleep_for(2ms);
    }
    FAIL() << "the workers did not end";
  }
  void OpenFind() {
    app().run([] { FindDialogShow(MapViewMainWindow()); });
    ASSERT_TRUE(WaitDialog(u"Find"));
    WaitWorkers();
  }
  std::vector<std::u16string> Entries(int id) { return app().entries(Item(Dialog(u"Find"), id)); }
  // Searches for the text: the rows' names.
  std::vector<std::u16string> Search(const std::u16string& text) {
    HWND f = Dialog(u"Find");
    app().run([f, text] { SetDlgItemTextW(f, IDC_FIND_TEXT, text.c_str()); });
    app().command(f, IDC_FIND_SEARCH);
    EXPECT_TRUE(WaitDialog(u"Find Results")) << "no results";
    WaitWorkers();
    std::vector<std::u16string> names;
    for (const auto& row : app().rows(Item(Dialog(u"Find Results"), IDC_RESULTS_LIST))) names.push_back(row.at(0));
    return names;
  }
  // Goes to the result of the row: the map's centre afterwards and the
  // result's position.
  std::pair<geoPoint, geoPoint> GoTo(int row) {
    HWND results = Dialog(u"Find Results");
    HWND list = Item(results, IDC_RESULTS_LIST);
    const find::FindResult r = app().read<find::FindResult>([list, row] {
      find::FindResult out{};
      find::Results().Get(static_cast<int>(ListViewGetItemParam(list, row)), &out);
      return out;
    });
    const POINT at = app().read<POINT>([list, row] {
      RECT item{};
      item.left = LVIR_BOUNDS;
      SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      POINT p{item.left + 20, (item.top + item.bottom) / 2};
      ClientToScreen(list, &p);
      return p;
    });
    app().tap(at.x, at.y);
    app().command(results, IDC_RESULTS_GOTO);
    EXPECT_FALSE(app().topModal().has_value()) << "Go To closes Find";
    return {Centre(), r.position};
  }
  // A point of a street of the map's extract: a middle point of the first
  // piece of that name.
  geoPoint StreetPoint(const std::string& name) {
    auto store = std::make_shared<host::FeatureStore>();
    std::string error;
    EXPECT_TRUE(host::ImportOsm(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, *store, &error)) << error;
    for (const host::Feature& f : store->features)
      if (f.geometry == host::Geometry::kLine && f.name == name && f.points.size() >= 3) return f.points[f.points.size() / 2];
    for (const host::Feature& f : store->features)
      if (f.geometry == host::Geometry::kLine && f.name == name)
        return geoPoint{f.points[0].x / 2 + f.points[1].x / 2, f.points[0].y / 2 + f.points[1].y / 2};
    ADD_FAILURE() << "no street " << name;
    return geoPoint{};
  }
  static int RowOf(const std::vector<std::u16string>& rows, const std::u16string& name) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i] == name || rows[i].rfind(name + u" ", 0) == 0) return static_cast<int>(i);
    return -1;
  }

  testing_support::RunningProgram program_;
  std::unique_ptr<catalog_fixture::Root> root_;
  testing_support::TempDir png_;
  std::string name_;
};

TEST_F(StreetMapInQarnHH, WestOakland) {
  ASSERT_NO_FATAL_FAILURE(StartOn("West-Oakland.osm.bz2", "West-Oakland"));
  // The map opened from the catalogue at its own centre and level 12.
  EXPECT_EQ(Level(), 12);
  EXPECT_TRUE(std::u16string(app().read<const char16_t*>([] { return MapViewGet()->mapPath; }))
                  .ends_with(u"West-Oakland.pdb"));
  Pictures();

  OpenFind();
  const auto cities = Entries(IDC_FIND_CITY), zips = Entries(IDC_FIND_ZIP), states = Entries(IDC_FIND_STATE);
  EXPECT_NE(std::find(states.begin(), states.end(), u"CA"), states.end());
  EXPECT_NE(std::find(cities.begin(), cities.end(), u"Oakland"), cities.end());
  for (const char16_t* zip : {u"94607", u"94608"}) EXPECT_NE(std::find(zips.begin(), zips.end(), zip), zips.end());
  const auto rows = Search(u"7th Street");
  const int row = RowOf(rows, u"7th Street");
  ASSERT_GE(row, 0) << "rows: " << rows.size() << (rows.empty() ? "" : ", first " + Narrow(rows[0]));
  const auto [centre, at] = GoTo(row);
  EXPECT_NEAR(double(centre.x), double(at.x), 2);
  EXPECT_NEAR(double(centre.y), double(at.y), 2);
  Shot("goto-7th-street");

  // A road route from Wood Street to 9th Street (points of the streets as
  // the extract has them), made as the Create Route dialog makes it.
  const geoPoint from = StreetPoint("Wood Street"), to = StreetPoint("9th Street");
  const geoPoint stops[2] = {from, to};
  std::int32_t made = 0;
  app().run([&] { made = RouteCreateRoad(MapViewMainWindow(), stops, 2, kRouteShortest); });
  app().answer(IDOK, u"Route created:");
  ASSERT_EQ(made, 1);
  const std::u16string route = app().read<std::u16string>([] {
    CatalogItemInfo item{};
    CatalogItemInfoAt(kKindRoutes, CatalogCount(kKindRoutes) - 1, &item);
    return std::u16string(item.name);
  });
  ASSERT_TRUE(route.ends_with(u".rte")) << Narrow(route);
  app().run([&] {
    RouteShowFromPackage(route.c_str());
    MapViewSetCenter(MapViewGet(), geoPoint{from.x / 2 + to.x / 2, from.y / 2 + to.y / 2});
  });
  ShowLevel(13);
  app().run([] {
    mapSetDirty(MapGetHandle(), 1);
    MapViewRedraw(MapViewGet());
  });
  Shot("route");
  // Directions lists the route's streets.
  app().run([&] { OpenDirectionsDialog(MapViewMainWindow(), route.c_str()); });
  HWND directions = WaitDialog(u"Directions");
  ASSERT_TRUE(directions);
  std::vector<std::u16string> streets;
  for (const auto& line : app().rows(Item(directions, IDC_DIRECTIONS_LIST)))
    if (line.size() > 1 && !line[1].empty()) streets.push_back(line[1]);
  Shot("directions");
  app().answer(IDOK, u"Directions");
  std::string listed;
  for (const auto& street : streets) listed += Narrow(street) + "; ";
  EXPECT_NE(std::find(streets.begin(), streets.end(), u"Wood Street"), streets.end()) << listed;
  EXPECT_NE(std::find(streets.begin(), streets.end(), u"9th Street"), streets.end()) << listed;
}

TEST_F(StreetMapInQarnHH, Liechtenstein) {
  ASSERT_NO_FATAL_FAILURE(StartOn("liechtenstein-2013-08-03.osm.pbf", "Liechtenstein"));
  EXPECT_EQ(Level(), 12);
  Pictures();
  OpenFind();
  for (const std::u16string name : {u"Im B\u00FChl", u"Schaan"}) {
    SCOPED_TRACE(Narrow(name));
    if (!Dialog(u"Find")) OpenFind();
    const auto rows = Search(name);
    const int row = RowOf(rows, name);
    ASSERT_GE(row, 0) << "rows: " << rows.size() << (rows.empty() ? "" : ", first " + Narrow(rows[0]));
    const auto [centre, at] = GoTo(row);
    EXPECT_NEAR(double(centre.x), double(at.x), 2);
    EXPECT_NEAR(double(centre.y), double(at.y), 2);
  }
  Shot("goto-schaan");
}

}  // namespace
