// The GPS Settings dialog run as the program runs it, over ports that are
// pseudo-terminals, missing devices or held by another opener: the lists
// it fills, the start positions it offers, and what OK leaves in the hive
// and in the link's settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "coords/text.h"
#include "coords/units.h"
#include "coordsdlg/coordsdlg.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/registry.h"
#include "platform/serial.h"
#include "platform/shell.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpssettingsdlg.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "settings/settings.h"
#include "testing/simreceiver.h"
#include "testing/tempdir.h"
#include "testing/mainwindow.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

namespace sp = platform::serial;

// Parent window for the dialog and the map view. SetUp's App callback makes it anew for each test,
// so a handle from an earlier test must not be kept.
HWND g_main = nullptr;

void MakeMain() { g_main = testing_support::MakeMainWithPanel(u"GpsSettingsMain"); }

// Expected text for a position in degrees. The degrees pass through a geoPoint first, so the text
// carries that type's rounding and a test can compare it with the dialog's line character by
// character.
std::u16string PositionText(double latitude, double longitude, std::int32_t format = 1) {
  geoPoint point{};
  DegreesToGeoPoint(latitude, longitude, &point);
  std::u16string text;
  FormatPosition(point, &text, 12, format);
  return text;
}

// A number of the GPS section as the hive file holds it (read after the
// hives were dropped from memory), or -1 when it is not there.
std::int64_t StoredGps(const char16_t* name) {
  platform::RegistryUnload();
  HKEY key = nullptr;
  // Without a GPS key there is no handle to close, so the answer is given at once.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"QarnHH\\GPS", 0, 0, &key) != ERROR_SUCCESS) return -1;
  DWORD value = 0, size = 4, type = 0;
  const LONG r = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return r == ERROR_SUCCESS && type == REG_DWORD ? value : -1;
}

// Puts a string under HKEY_LOCAL_MACHINE, creating the key when it is absent. The assertions sit
// in a helper, so a failure leaves this function but the calling test runs on.
void SetMachineText(const char16_t* path, const char16_t* name, const std::u16string& text) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, nullptr), ERROR_SUCCESS);
  // The size is in bytes and counts the closing zero: "COM7:" has 5 characters, so (5 + 1) * 2 =
  // 12.
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

// Each test gets its own hive directory, simulated receivers on COM1 and COM7, and a GpsSettings
// that the program reaches through g_gpsSettings. Windows are touched through the App's calls.
class GpsSettingsDialog : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the environment already names the new root
  // when the hives of the previous test are dropped.
  GpsSettingsDialog() {
    platform::RegistryUnload();
    com1.AttachAs(1);
    com7.AttachAs(7);
  }
  // The globals must point at the fixture before the App is built, since its callback already runs
  // program code.
  void SetUp() override {
    settings.device = 3;
    settings.comPort = 7;
    settings.startArea = kGpsStartAreaMapCenter;
    settings.startLatitude = 47.6;
    settings.startLongitude = -122.3;
    settings.zone = 0;
    g_gpsSettings = &settings;
    g_gpsState = nullptr;
    // The port table is global to the process. It is cleared here so that a port found or set by
    // another test cannot show up in this one's list.
    std::memset(g_gpsPortPresent, 0, sizeof g_gpsPortPresent);
    g_gpsChosenLatitude = g_gpsChosenLongitude = 0.0;
    app = std::make_unique<ui::test::App>([] {
      SettingsLoad();
      MakeMain();
    });
  }
  // The order matters: a dialog left open by a failed test is cancelled while the App still
  // exists, the map view goes before the catalogs, and the global pointers are cleared before the
  // members they point at are destroyed.
  void TearDown() override {
    if (GpsSettingsDialogWindow()) app->command(GpsSettingsDialogWindow(), IDCANCEL);
    if (mapView) app->run([] {
        MapViewDestroy();
        CatalogsShutdown();
      });
    app.reset();
    g_gpsSettings = nullptr;
    g_gpsState = nullptr;
    platform::RegistryUnload();
  }

  // The run call comes back while the dialog is still up. The assignment to result is finished
  // when the dialog ends, giving 1 for OK and 2 for Cancel; until then the -5 stays.
  void Open() {
    result = -5;
    app->run([this] { result = GpsSettingsDialogRun(g_main); });
    dialog = GpsSettingsDialogWindow();
    ASSERT_NE(dialog, nullptr);
  }
  // Looked up at each use, because a test may close the dialog and open it again, which gives the
  // controls new handles.
  HWND Item(int id) { return app->read<HWND>([&] { return GetDlgItem(dialog, id); }); }
  std::vector<std::u16string> Lines(int id) { return app->entries(Item(id)); }
  int Selected(int id) { return app->selection(Item(id)); }
  std::u16string Coords() { return app->text(Item(IDC_GPSSET_COORDS)); }
  // Closes the dialog and checks that it ended with 1 and that its window is gone, so what follows
  // can look at the stored results.
  void Ok() {
    app->command(dialog, IDOK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GpsSettingsDialogWindow(), nullptr);
  }
  // A map view centred on a known place.
  void StartMapView(double latitude, double longitude) {
    // The catalogs come up before the view. Message boxes raised on the way are answered below,
    // before the centre is set.
    app->run([] {
      CatalogsInit();
      MapViewCreate(g_main);
    });
    while (app->topModal()) app->answer(IDOK);
    // Tells TearDown that there is a view and catalogs to take down.
    mapView = true;
    app->run([&] {
      geoPoint centre{};
      DegreesToGeoPoint(latitude, longitude, &centre);
      MapViewSetCenter(MapViewGet(), centre);
    });
  }

  // Must stay above rootEnv, whose initializer reads root.str(); members are built in the order of
  // declaration.
  testing_support::TempDir root;
  testing_support::ScopedEnv rootEnv{"QARN_HANDHELD_ROOT", root.str()};
  testing_support::NoRealPorts noRealPorts;
  testing_support::SimReceiver com1, com7;
  GpsSettings settings{};
  // Unknown to the program until a test sets g_gpsState to its address.
  GpsFixState fix{};
  std::unique_ptr<ui::test::App> app;
  HWND dialog = nullptr;
  // -5 is neither of the dialog's results, so a dialog that has not ended cannot be taken for OK
  // or Cancel.
  INT_PTR result = -5;
  bool mapView = false;
};

TEST_F(GpsSettingsDialog, OpensOnTheStoredChoices) {
  Open();
  EXPECT_EQ(app->text(dialog), u"GPS Settings");
  const auto states = Lines(IDC_GPSSET_STATE);
  // Two fixed entries and 66 table rows: the rows have the indexes 2 to 67, which are also the
  // values of startArea.
  ASSERT_EQ(states.size(), 68u);
  EXPECT_EQ(states[0], u"Last Location");
  EXPECT_EQ(states[1], u"Map Center");
  EXPECT_EQ(states[2], u"AK");
  EXPECT_EQ(states[52], u"WY");
  EXPECT_EQ(states[67], u"ZAC");
  EXPECT_EQ(Selected(IDC_GPSSET_STATE), 1);
  EXPECT_EQ(Lines(IDC_GPSSET_DEVICE), (std::vector<std::u16string>{u"Vantrel Glinder", u"Vantrel GpsPathro",
                                                                    u"Korlin Wayhand", u"NMEA 0183",
                                                                    u"NMEA 0183 (57600)"}));
  EXPECT_EQ(Selected(IDC_GPSSET_DEVICE), 3);
  // There is no map view here, so "Map Center" shows the position held in the settings.
  EXPECT_EQ(Coords(), PositionText(47.6, -122.3));
}

// Ports 1 and 7 answer (7 held by another program the whole time), every
// other port is a missing device. The wanted port is selected when it is
// listed, else the first line.
TEST_F(GpsSettingsDialog, ListsThePortsThatAnswerAndSelectsTheWantedOne) {
  // Share mode 0 keeps the port to this handle, so the dialog's own attempt to open COM7 meets a
  // busy port, which still has to be listed.
  HANDLE holder =
      sp::CreateFileW(u"COM7:", sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const struct {
    std::uint16_t wanted;
    int selected;
  } cases[] = {{7, 1}, {1, 0}, {4, 0}, {16, 0}, {0, 0}};
  // COM7 is the second line, hence index 1. Ports 4, 16 and 0 are not in the list and fall back to
  // index 0.
  for (const auto& c : cases) {
    settings.comPort = c.wanted;
    Open();
    EXPECT_EQ(Lines(IDC_GPSSET_PORT), (std::vector<std::u16string>{u"COM1", u"COM7"}));
    EXPECT_EQ(Selected(IDC_GPSSET_PORT), c.selected) << "COM" << c.wanted;
    app->command(dialog, IDCANCEL);
    EXPECT_EQ(result, 2);
  }
  sp::CloseHandle(holder);
  // The table is indexed by the port number itself, not by the line in the list, so entry 0 stays
  // 0.
  for (int n = 0; n < kGpsPortCount; ++n) EXPECT_EQ(g_gpsPortPresent[n], n == 1 || n == 7 ? 1 : 0) << n;
}

TEST_F(GpsSettingsDialog, APortTheMachineDescribesCarriesItsDescription) {
  // The driver entries name the ports in the opposite order to the list, which goes by port
  // number. A built-in driver shows the last part of its key, while the USB one shows a fixed
  // text.
  SetMachineText(u"Drivers\\Active\\03", u"Name", u"COM7:");
  SetMachineText(u"Drivers\\Active\\03", u"Key", u"Drivers\\BuiltIn\\Serial2");
  SetMachineText(u"Drivers\\Active\\05", u"Name", u"COM1:");
  SetMachineText(u"Drivers\\Active\\05", u"Key", u"Drivers\\USB\\ClientDrivers\\Gps");
  Open();
  EXPECT_EQ(Lines(IDC_GPSSET_PORT), (std::vector<std::u16string>{u"COM1 Added device", u"COM7 Serial2"}));
  // COM7 is still found as the wanted port although its line now carries a description.
  EXPECT_EQ(Selected(IDC_GPSSET_PORT), 1);
  // OK takes the number that follows "COM", not the description.
  app->choose(Item(IDC_GPSSET_PORT), 0);
  Ok();
  EXPECT_EQ(settings.comPort, 1);
  EXPECT_EQ(StoredGps(u"ComPort"), 1);
}

// While a fix is held the receiver has its port and the table of the last
// connection stands: no probe, so a port that has gone since stays listed.
TEST_F(GpsSettingsDialog, WithAFixTheLastProbeStands) {
  // Port 3 has no device behind it while 1 and 7 do, so a probe would turn this list into COM1 and
  // COM7.
  g_gpsPortPresent[3] = 1;
  fix.fixStatus = 3;
  g_gpsState = &fix;
  Open();
  EXPECT_EQ(Lines(IDC_GPSSET_PORT), (std::vector<std::u16string>{u"COM3"}));
  EXPECT_EQ(Selected(IDC_GPSSET_PORT), 0);
  app->command(dialog, IDCANCEL);
  // Acquiring is no fix: the ports are probed again.
  fix.fixStatus = 1;
  Open();
  EXPECT_EQ(Lines(IDC_GPSSET_PORT), (std::vector<std::u16string>{u"COM1", u"COM7"}));
}

TEST_F(GpsSettingsDialog, WyomingIsSavedAndShownAgainAtTheNextOpening) {
  // Differs from the zone 2 of the WY row, so a dialog that copied the row's zone would be
  // noticed.
  settings.zone = 3;
  Open();
  app->choose(Item(IDC_GPSSET_STATE), u"WY");
  EXPECT_EQ(Coords(), PositionText(43.01, -107.61));
  app->choose(Item(IDC_GPSSET_DEVICE), 1);
  Ok();

  EXPECT_EQ(StoredGps(u"State"), 52);
  EXPECT_EQ(StoredGps(u"Device"), 1);
  EXPECT_EQ(StoredGps(u"ComPort"), 7);
  EXPECT_EQ(settings.startArea, 52);
  EXPECT_EQ(settings.device, 1);
  EXPECT_EQ(settings.comPort, 7);
  // Compared exactly: the row's own doubles arrive here, not values rounded through a geoPoint as
  // in the shown text.
  EXPECT_EQ(settings.startLatitude, 43.01);
  EXPECT_EQ(settings.startLongitude, -107.61);
  EXPECT_EQ(settings.zone, 3) << "the zone follows the start area only at start-up";
  EXPECT_EQ(g_gpsChosenLatitude, 43.01);
  EXPECT_EQ(g_gpsChosenLongitude, -107.61);

  Open();
  EXPECT_EQ(Selected(IDC_GPSSET_STATE), 52);
  EXPECT_EQ(Selected(IDC_GPSSET_DEVICE), 1);
  EXPECT_EQ(Coords(), PositionText(43.01, -107.61));
}

TEST_F(GpsSettingsDialog, LastLocationIsTheFixOrElseTheMapCentre) {
  StartMapView(39.95, -75.17);
  geoPoint centre{};
  // The centre is read back rather than taken from the numbers above, as the view holds it as a
  // geoPoint and the degrees may come back slightly rounded.
  app->run([&] { MapViewGetCenter(MapViewGet(), &centre); });
  double centreLat = 0, centreLon = 0;
  GeoPointToDegrees(centre, &centreLat, &centreLon);

  Open();
  app->choose(Item(IDC_GPSSET_STATE), u"Last Location");
  EXPECT_EQ(Coords(), PositionText(centreLat, centreLon));
  // A detour: both fixed entries show the same centre, so without WY in between the second check
  // could pass on text left over from the first.
  app->choose(Item(IDC_GPSSET_STATE), u"WY");
  app->choose(Item(IDC_GPSSET_STATE), u"Map Center");
  EXPECT_EQ(Coords(), PositionText(centreLat, centreLon));
  Ok();
  EXPECT_EQ(StoredGps(u"State"), 1);
  EXPECT_EQ(settings.startLatitude, centreLat);

  // Status 2 is a 2D fix, which is enough to put the receiver's position ahead of the map centre.
  fix.fixStatus = 2;
  fix.latitude = 44.5;
  fix.longitude = -68.8;
  g_gpsState = &fix;
  Open();
  app->choose(Item(IDC_GPSSET_STATE), u"Last Location");
  EXPECT_EQ(Coords(), PositionText(44.5, -68.8));
  Ok();
  EXPECT_EQ(StoredGps(u"State"), 0);
  EXPECT_EQ(g_gpsChosenLatitude, 44.5);
  EXPECT_EQ(g_gpsChosenLongitude, -68.8);
}

// With neither a fix nor a map view there is nothing to take a position from, so the stored one
// stays.
TEST_F(GpsSettingsDialog, WithoutAMapViewTheCentreLeavesThePositionAlone) {
  Open();
  app->choose(Item(IDC_GPSSET_STATE), u"Last Location");
  EXPECT_EQ(Coords(), PositionText(47.6, -122.3));
}

// "Coords:" opens the coordinates entry on the dialog position; its OK
// hands back a new position (the focused cell stepped once), its Cancel
// none.
TEST_F(GpsSettingsDialog, CoordsEntersTheStartPosition) {
  Open();
  const std::u16string before = Coords();
  app->command(dialog, IDC_GPSSET_COORDS);
  app->answer(IDCANCEL, u"Select Location");
  EXPECT_EQ(Coords(), before);

  app->command(dialog, IDC_GPSSET_COORDS);
  auto entry = app->topModal();
  ASSERT_TRUE(entry.has_value());
  ASSERT_EQ(entry->caption, u"Select Location");
  // Sent to the entry dialog itself, which passes the step on to its focused cell.
  app->run([&] { SendMessageW(entry->hwnd, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0); });
  app->answer(IDOK, u"Select Location");
  char16_t entered[30] = {};
  double latitude = 0, longitude = 0;
  // The expected position is asked from the coordinates module after its OK, so the test need not
  // know which cell had the focus or how large a step is.
  app->run([&] { CoordsFormatText(entered, &latitude, &longitude); });
  EXPECT_EQ(Coords(), std::u16string(entered));
  EXPECT_NE(Coords(), before);
  EXPECT_TRUE(latitude != 47.6 || longitude != -122.3) << "the step changed nothing";
  Ok();
  EXPECT_EQ(settings.startLatitude, latitude);
  EXPECT_EQ(settings.startLongitude, longitude);
  EXPECT_EQ(g_gpsChosenLatitude, latitude);
}

// Cancel, by its command or by the Escape key, changes nothing.
TEST_F(GpsSettingsDialog, CancelChangesNothing) {
  for (const bool byKey : {false, true}) {
    SCOPED_TRACE(byKey ? "Escape" : "IDCANCEL");
    Open();
    app->choose(Item(IDC_GPSSET_STATE), u"WY");
    app->choose(Item(IDC_GPSSET_DEVICE), 0);
    if (byKey) {
      app->key(VK_ESCAPE);
    } else {
      app->command(dialog, IDCANCEL);
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(GpsSettingsDialogWindow(), nullptr);
    // No State value was written. Both passes share one hive, so the second also confirms the
    // first left nothing behind.
    EXPECT_EQ(StoredGps(u"State"), -1);
    EXPECT_EQ(settings.startArea, kGpsStartAreaMapCenter);
    EXPECT_EQ(settings.device, 3);
    EXPECT_EQ(settings.startLatitude, 47.6);
    EXPECT_EQ(g_gpsChosenLatitude, 0.0);
  }
}

// A damaged setting: an area past the table shows "Map Center"; a device
// past the list leaves "Device:" empty and OK keeps the stored device.
TEST_F(GpsSettingsDialog, StoredIndexesOutsideTheLists) {
  // The bad device goes into the settings module as well as the struct: OK leaves the device alone
  // when nothing is selected, and the 9 expected in the hive below comes from here.
  app->run([] { SettingsSetDevice(9); });
  // One past the last valid index, 67.
  settings.startArea = 68;
  settings.device = 9;
  Open();
  EXPECT_EQ(Selected(IDC_GPSSET_STATE), 1);
  EXPECT_EQ(Selected(IDC_GPSSET_DEVICE), -1);
  Ok();
  // OK stores what is shown, so the damaged area becomes 1, while the device, with no selection to
  // take, remains 9.
  EXPECT_EQ(StoredGps(u"State"), 1);
  EXPECT_EQ(StoredGps(u"Device"), 9);
  EXPECT_EQ(settings.startArea, 1);
  EXPECT_EQ(settings.device, 9);
}

TEST_F(GpsSettingsDialog, HelpOpensTopicSixAndThePictureIsKept) {
  Open();
  // The request list outlives a single action; it is emptied so that the one entry counted below
  // belongs to the help call.
  platform::shell::ClearProcessRequests();
  app->run([this] { SendMessageW(dialog, WM_HELP, 0, 0); });
  const auto started = platform::shell::ProcessRequests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].commandLine, u"file:qn_gps_settings.htm#Main_Contents");

  // The start areas open below their label, the table's rows after the two
  // fixed entries.
  app->choose(Item(IDC_GPSSET_STATE), u"WY");
  app->run([this] { SendMessageW(GetDlgItem(dialog, IDC_GPSSET_STATE), CB_SHOWDROPDOWN, TRUE, 0); });
  testing_support::TempDir dir;
  const std::string path = (dir.path() / "gps_settings.png").string();
  // The picture goes to a temporary directory and its content is not compared. To look at it, set
  // GPSSET_KEEP_PNG to an existing directory; a copy from an earlier run is replaced.
  ASSERT_TRUE(app->screenshot(path));
  if (const char* keep = std::getenv("GPSSET_KEEP_PNG")) {
    std::filesystem::copy_file(path, std::string(keep) + "/gps_settings.png",
                               std::filesystem::copy_options::overwrite_existing);
  }
}

}  // namespace
}  // namespace qarnhh
