// The program shell on a fixture root, through the headless driver: start
// and shut-down, the menu bar in both GPS states, the command table, keys,
// and the forced creation failures with their mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "demo_root.h"
#include "fixture.h"
#include "map/primitive.h"
#include "mapview/mapview.h"
#include "mapview/marks.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "shell/about.h"
#include "shell/gpsapi.h"
#include "shell/shell.h"
#include "testing/image.h"
#include "testing/sampletown.h"
#include "testing/simreceiver.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;

std::string Out(const std::string& name) { return ::testing::TempDir() + "qarnhh_shell_" + name + ".png"; }
std::string Reference(const std::string& name) { return std::string(SHELL_TEST_DATA) + "/" + name + ".png"; }

std::uint32_t StoredNumber(const char16_t* key, const char16_t* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != 0) return 0xFFFFFFFF;
  DWORD value = 0, size = 4, type = 0;
  const LONG r = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size);
  RegCloseKey(k);
  return r == 0 ? value : 0xFFFFFFFF;
}

// Waits in real time (the receiver library polls in real time) until
// `done` holds; false after three seconds.
bool WaitFor(const std::function<bool()>& done) {
  for (int waited = 0; waited < 3000 && !done(); waited += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return done();
}

class Shell : public ::testing::Test {
 protected:
  void SetUp() override {
    shell_test::Reset();
    root_ = std::make_unique<catalog_fixture::Root>();
  }
  void TearDown() override {
    // WinMain's loop must end before the driver's own: close the program
    // the way the shell's close command does.
    if (app_ && !returned_) {
      app_->run([] {
        if (IsWindow(ShellMainWindow())) PostMessageW(ShellMainWindow(), WM_CLOSE, 0, 0);
      });
    }
    if (app_ && !returned_) app_->run([] { PostQuitMessage(0); });
    app_.reset();
    returned_ = false;
    result_ = -1;
    g_GPSapi.Stop(1);
    UnregisterClassW(u"QARNHH", QarnHHInstance());
    shell_test::Reset();
  }

  // Runs WinMain on the user-interface thread; it returns when the message
  // loop ends (or at once), leaving its code in result_.
  void Start() {
    app_ = std::make_unique<ui::test::App>();
    app_->run([this] {
      result_ = WinMain(QarnHHInstance(), nullptr, nullptr, SW_SHOW);
      returned_ = true;
    });
  }
  ui::test::App& app() { return *app_; }
  HWND Main() { return app().read<HWND>([] { return ShellMainWindow(); }); }
  HWND Bar() { return app().read<HWND>([] { return ShellMenuBar(); }); }
  bool ButtonHidden(int command) {
    return app().read<bool>(
        [command] { return SendMessageW(ShellMenuBar(), TB_ISBUTTONHIDDEN, command, 0) != 0; });
  }
  bool ButtonEnabled(int command) {
    return app().read<bool>(
        [command] { return SendMessageW(ShellMenuBar(), TB_ISBUTTONENABLED, command, 0) != 0; });
  }
  bool ItemGreyed(int command) {
    return app().read<bool>(
        [command] { return (GetMenuState(ShellGpsMenu(), command, MF_BYCOMMAND) & MF_GRAYED) != 0; });
  }
  // Taps a button of the menu bar (a drop-down button or a toolbar button).
  void TapBar(int command) {
    RECT r{};
    ASSERT_TRUE(app().read<bool>([&] { return platform::shell::MenuBarButtonRect(ShellMenuBar(), command, &r); }))
        << "no button " << command;
    app().tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  bool SipButtonShown() {
    return app().read<bool>([] {
      RECT r{};
      return platform::shell::MenuBarSipButtonRect(ShellMenuBar(), &r);
    });
  }
  // Connects receiver 1 to a simulated receiver at "COM1:" and lets it
  // speak, so that the link counts it as connected.
  void Connect() {
    sim_ = std::make_unique<testing_support::SimReceiver>();
    sim_->AttachAs(1);
    app().run([] { g_gpsSettings->device = kGpsDeviceNmea; });
    app().command(Main(), IDT_CONNECT);
    ASSERT_TRUE(sim_->Send("$GPGSA,A,1,,,,,,,,,,,,,,,*1E\r\n"));
    ASSERT_TRUE(WaitFor([] { return g_GPSapi.ChkConnection(1) != 0; }));
  }
  testing_support::NoRealPorts noPorts_;
  std::unique_ptr<testing_support::SimReceiver> sim_;

  std::unique_ptr<catalog_fixture::Root> root_;
  std::unique_ptr<ui::test::App> app_;
  int result_ = -1;
  bool returned_ = false;
};

TEST_F(Shell, StartsWithTheMapThePanelAndTheMenuBarOfGpsOff) {
  Start();
  ASSERT_FALSE(returned_);
  HWND main = Main();
  ASSERT_NE(main, nullptr);
  char16_t title[80] = {};
  app().run([&] { GetWindowTextW(main, title, 80); });
  EXPECT_EQ(std::u16string(title), u"QarnHH");
  EXPECT_TRUE(app().read<bool>([] { return MapViewExists(); }));
  EXPECT_NE(app().read<HWND>([] { return ShellPanel(); }), nullptr);
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 0);
  // The GPS link was prepared.
  EXPECT_NE(app().read<GpsSettings*>([] { return g_gpsSettings; }), nullptr);
  EXPECT_FALSE(ButtonHidden(IDT_CONNECT));
  EXPECT_FALSE(ButtonHidden(IDT_TRACKING));
  EXPECT_FALSE(ButtonHidden(IDT_EXIT));
  EXPECT_FALSE(ItemGreyed(IDM_GPS_CONNECT));
  EXPECT_TRUE(ItemGreyed(IDM_GPS_DISCONNECT));
  ASSERT_TRUE(app().screenshot(Out("start_town")));
}

TEST_F(Shell, ConnectShowsTheGpsOnBarWithOneStatusButtonAtATime) {
  Start();
  Connect();
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 1);
  EXPECT_TRUE(ItemGreyed(IDM_GPS_CONNECT));
  EXPECT_FALSE(ItemGreyed(IDM_GPS_DISCONNECT));
  EXPECT_FALSE(ButtonHidden(IDT_DISCONNECT));
  // The GPS-on strip: Disconnect, Tracking and Exit from bitmap 112, and
  // the status images past the count it was added with.
  const struct {
    int command, cell;
  } images[] = {{IDT_DISCONNECT, 0}, {IDT_TRACKING, 1}, {IDT_EXIT, 2}, {IDT_STATUS_NONE, 3},
                {IDT_STATUS_ACQUIRING_A, 4}, {IDT_STATUS_ACQUIRING_C, 5}, {IDT_STATUS_ACQUIRING_B, 6},
                {IDT_STATUS_2D, 7}, {IDT_STATUS_3D, 8}};
  for (const auto& image : images) {
    int bitmap = 0, cell = -1;
    EXPECT_TRUE(app().read<bool>([&] {
      return platform::shell::MenuBarButtonImage(ShellMenuBar(), image.command, &bitmap, &cell);
    })) << image.command;
    EXPECT_EQ(bitmap, IDB_TOOLBAR_GPS_ON) << image.command;
    EXPECT_EQ(cell, image.cell) << image.command;
  }
  const auto tips = app().read<std::vector<std::u16string>>(
      [] { return platform::shell::MenuBarTooltips(ShellMenuBar()); });
  EXPECT_EQ(tips.size(), 12u);
  EXPECT_EQ(tips.at(1), u"Disconnect GPS");
  EXPECT_EQ(tips.at(11), u"GPS Status");

  const int statuses[] = {IDT_STATUS_NONE,        IDT_STATUS_ACQUIRING_A, IDT_STATUS_ACQUIRING_C,
                          IDT_STATUS_ACQUIRING_B, IDT_STATUS_2D,          IDT_STATUS_3D};
  for (int shown : statuses) {
    app().run([shown] { ToolbarSetGpsState(shown); });
    for (int other : statuses) {
      EXPECT_EQ(ButtonHidden(other), other != shown) << shown << " shown, " << other << " asked";
    }
    EXPECT_TRUE(ButtonEnabled(shown));
    ASSERT_TRUE(app().screenshot(Out("gps_on_" + std::to_string(shown))));
  }
}

TEST_F(Shell, ConnectWhileConnectedChangesNothing) {
  Start();
  Connect();
  HWND bar = Bar();
  app().run([] { panel::ForgetDrawn(); });
  app().command(Main(), IDM_GPS_CONNECT);
  EXPECT_FALSE(panel::LastDrawn().drawn);  // no "Initializing GPS" again
  EXPECT_EQ(Bar(), bar);
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 1);
}

TEST_F(Shell, AFailedConnectLeavesTheGpsOff) {
  Start();
  HWND bar = Bar();
  app().command(Main(), IDM_GPS_CONNECT);  // no receiver at any port
  EXPECT_EQ(panel::LastDrawn().first, u"Error connecting GPS");
  EXPECT_EQ(Bar(), bar);
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 0);
}

TEST_F(Shell, DisconnectGoesBackToTheGpsOffBarAndSaysSo) {
  Start();
  Connect();
  app().command(Main(), IDM_GPS_DISCONNECT);
  EXPECT_EQ(app().read<GpsFixState*>([] { return g_gpsState; }), nullptr);
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 0);
  EXPECT_FALSE(ItemGreyed(IDM_GPS_CONNECT));
  EXPECT_TRUE(ItemGreyed(IDM_GPS_DISCONNECT));
  EXPECT_FALSE(ButtonHidden(IDT_CONNECT));
  EXPECT_EQ(panel::LastDrawn().first, u"GPS Disconnected");
  EXPECT_TRUE(app().read<bool>([] { return MsgPanelIsExpanded() != FALSE; }));
}

// A new menu bar is made at every change of activation; its GPS items
// must still match the state.
TEST_F(Shell, TheGpsItemsStayGreyedAcrossAnActivationChange) {
  Start();
  Connect();
  EXPECT_FALSE(SipButtonShown());
  app().command(Main(), IDM_OPTIONS_ABOUT);
  // Behind the dialog the program's bar shows the input-panel button.
  EXPECT_TRUE(SipButtonShown());
  app().answer(IDOK, u"About QarnHH");
  EXPECT_FALSE(SipButtonShown());
  EXPECT_TRUE(ItemGreyed(IDM_GPS_CONNECT));
  EXPECT_FALSE(ItemGreyed(IDM_GPS_DISCONNECT));
  // The status button comes back with the bar.
  const int shown = app().read<int>([] { return ShellGpsStatusShown(); });
  EXPECT_EQ(shown, IDT_STATUS_NONE);
  EXPECT_FALSE(ButtonHidden(IDT_STATUS_NONE));
}

TEST_F(Shell, StatusButtonsShowTheStatusTextInThePanel) {
  Start();
  Connect();
  const struct {
    int command;
    const char16_t* text;
  } rows[] = {
      {IDT_STATUS_NONE, u"Gps Status: No GPS"},       {IDT_STATUS_ACQUIRING_A, u"Gps Status: Acquiring"},
      {IDT_STATUS_ACQUIRING_B, u"Gps Status: Acquiring"}, {IDT_STATUS_ACQUIRING_C, u"Gps Status: Acquiring"},
      {IDT_STATUS_2D, u"Gps Status: 2D"},             {IDT_STATUS_3D, u"Gps Status: 3D"},
  };
  for (const auto& row : rows) {
    app().command(Main(), row.command);
    EXPECT_EQ(panel::LastDrawn().first, row.text) << row.command;
  }
}

TEST_F(Shell, CommandsGoWhereTheTableSays) {
  Start();
  HWND main = Main();
  // Dialogs of the shell and of Preferences, each closed by "ok".
  const struct {
    int command;
    const char16_t* caption;
  } dialogs[] = {
      {IDM_DATA_MAPS, u"Data"},
      {IDM_DATA_ROUTES, u"Data"},
      {IDM_DATA_WPTS, u"Data"},
      {IDM_DATA_LOGS, u"Data"},
      {IDM_OPTIONS_PREFS, u"Preferences"},
      {IDM_GPS_SETTINGS, u"GPS Settings"},
      {IDM_OPTIONS_ABOUT, u"About QarnHH"},
      {IDM_OPTIONS_LICENSE, u"QarnHH License"},
      {IDM_GPS_LOGGING, u"GPS Logging"},
      {IDM_GPS_MONITOR, u"Monitor GPS"},
      {IDM_GPS_SKYVIEW, u"GPS Sky View"},
      {IDM_GPS_CHANNELS, u"GPS Channel Info"},
      {IDM_GPS_SUNMOON, u"Sun/Moon"},
      {IDT_TRACKING, u"Select Track"},
  };
  for (const auto& d : dialogs) {
    app().command(main, d.command);
    auto top = app().topModal();
    ASSERT_TRUE(top.has_value()) << d.command;
    EXPECT_EQ(top->caption, d.caption);
    app().answer(IDOK, d.caption);
  }
  // An id of no menu is left to the default handling.
  EXPECT_FALSE(app().read<bool>([main] { return OnMainCommand(main, 4242, 0) != FALSE; }));
}

// Each drop-down button opens its menu above the strip; a picture of each.
TEST_F(Shell, TheDropDownButtonsOpenTheirMenus) {
  Start();
  const struct {
    int button;
    const char* name;
    int firstItem;
  } menus[] = {
      {IDM_DATA, "menu_data", IDM_DATA_MAPS},
      {IDM_GPS, "menu_gps", IDM_GPS_CONNECT},
      {IDM_TOOLS, "menu_tools", IDM_TOOLS_ADDWPT},
  };
  for (const auto& m : menus) {
    TapBar(m.button);
    RECT item{};
    EXPECT_TRUE(app().read<bool>([&] { return platform::ui::DropDownItemRect(m.firstItem, u"", &item); })) << m.name;
    ASSERT_TRUE(app().screenshot(Out(m.name)));
    app().run([] { platform::ui::CloseDropDowns(); });
  }
  TapBar(IDM_TOOLS);
  app().tapMenuItem(u"Options");
  RECT about{};
  EXPECT_TRUE(app().read<bool>([&] { return platform::ui::DropDownItemRect(IDM_OPTIONS_ABOUT, u"", &about); }));
  ASSERT_TRUE(app().screenshot(Out("menu_tools_options")));
  app().run([] { platform::ui::CloseDropDowns(); });
}

// Taps on the menu bar's menus and buttons dispatch as the command table
// says.
TEST_F(Shell, TapsOnTheMenuBarDispatchAsTheTableSays) {
  Start();
  // GPS Settings... opens its dialog.
  TapBar(IDM_GPS);
  app().tapMenuItem(IDM_GPS_SETTINGS);
  auto settings = app().topModal();
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->caption, u"GPS Settings");
  app().answer(IDCANCEL, u"GPS Settings");
  // The GPS menu's Logging opens GPS Logging.
  TapBar(IDM_GPS);
  app().tapMenuItem(IDM_GPS_LOGGING);
  auto logging = app().topModal();
  ASSERT_TRUE(logging.has_value());
  EXPECT_EQ(logging->caption, u"GPS Logging");
  app().answer(IDOK, u"GPS Logging");
  // The Data menu opens the Data dialog.
  TapBar(IDM_DATA);
  app().tapMenuItem(IDM_DATA_ROUTES);
  auto data = app().topModal();
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->caption, u"Data");
  app().answer(IDOK, u"Data");
  // Tools' Tracking opens Select Track.
  TapBar(IDM_TOOLS);
  app().tapMenuItem(IDM_TOOLS_TRACKING);
  auto track = app().topModal();
  ASSERT_TRUE(track.has_value());
  EXPECT_EQ(track->caption, u"Select Track");
  app().answer(IDOK, u"Select Track");
  // The GPS-off toolbar: Tracking, then Connect.
  TapBar(IDT_TRACKING);
  track = app().topModal();
  ASSERT_TRUE(track.has_value());
  EXPECT_EQ(track->caption, u"Select Track");
  app().answer(IDOK, u"Select Track");
  TapBar(IDT_CONNECT);  // no receiver at any port
  EXPECT_EQ(panel::LastDrawn().first, u"Error connecting GPS");
  // Help, and About through the Options cascade.
  platform::shell::ClearProcessRequests();
  TapBar(IDM_TOOLS);
  app().tapMenuItem(u"Options");
  app().tapMenuItem(IDM_OPTIONS_HELP);
  auto started = platform::shell::ProcessRequests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].image, u"peghelp");
  EXPECT_EQ(started[0].commandLine, u"file:qn_contents.htm#Main_Contents");
  TapBar(IDM_TOOLS);
  app().tapMenuItem(u"Options");
  app().tapMenuItem(IDM_OPTIONS_ABOUT);
  app().answer(IDOK, u"About QarnHH");
}

// A route opened by its catalogue index from outside the Data dialog gets
// the dialog's own Go To, with the main window as owner: the tracking
// question, then the route shown and made the active one.
TEST_F(Shell, OpeningARouteByIndexRunsTheDataDialogsGoTo) {
  const auto start = mapbuilder::TownPoint(300, 300);
  root_->WriteDirectRoute(u"\\My Documents\\Walk.rte", geoPoint{start.x, start.y});
  routes::Tracking().route = 1;
  TrackingSetFile(u"\\My Documents\\Town.rte");
  Start();
  bool opened = false;
  app().run([&] { opened = CatalogOpenRouteAt(CatalogFindName(kKindRoutes, u"Walk.rte")); });
  auto question = app().topModal();
  ASSERT_TRUE(question && question->messageBox);
  EXPECT_EQ(question->caption, u"Confirm Continue");
  const HWND box = question->hwnd;
  EXPECT_EQ(app().read<HWND>([box] { return GetWindow(box, GW_OWNER); }), Main());
  app().answer(IDYES, u"Opening a new route file will end tracking session.");
  EXPECT_TRUE(opened);
  EXPECT_EQ(app().read<std::u16string>([] { return std::u16string(SettingsGetActiveItin()); }),
            u"\\My Documents\\Walk.rte");
  // The route was shown as the route line.
  EXPECT_TRUE(app().read<bool>([] {
    // The cursor's first step repeats the first mark.
    dataGetFirstMark(MapGetHandle());
    for (const Primitive* m = dataGetNextMark(MapGetHandle()); m; m = dataGetNextMark(MapGetHandle()))
      if (m->word0 == kRouteLineMark) return true;
    return false;
  }));
}

TEST_F(Shell, TheHelpMessageOpensTheMapPage) {
  Start();
  platform::shell::ClearProcessRequests();
  app().run([] { SendMessageW(ShellMainWindow(), WM_HELP, 0, 0); });
  auto started = platform::shell::ProcessRequests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].commandLine, u"file:qn_map.htm#Main_Contents");
}

TEST_F(Shell, AboutAndLicenseShowTheProductAndTheBuild) {
  Start();
  app().command(Main(), IDM_OPTIONS_ABOUT);
  auto top = app().topModal();
  ASSERT_TRUE(top.has_value());
  HWND about = top->hwnd;
  EXPECT_EQ(app().text(GetDlgItem(about, IDC_ABOUT_PRODUCT)), u"Qarn\u00AE Handheld");
  EXPECT_EQ(app().text(GetDlgItem(about, IDC_ABOUT_EDITION)), u"Wendmoor\u00AE Edition");
  const std::u16string build = app().text(GetDlgItem(about, IDC_ABOUT_BUILD));
  EXPECT_EQ(build.rfind(u"Build: ", 0), 0u);
  EXPECT_EQ(build.substr(build.size() - 8), u"v1.4(RS)");
  ASSERT_TRUE(app().screenshot(Out("about")));
  app().answer(IDOK, u"About QarnHH");

  app().command(Main(), IDM_OPTIONS_LICENSE);
  top = app().topModal();
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(app().text(GetDlgItem(top->hwnd, IDC_ABOUT_PRODUCT)), u"Qarn\u00AE Handheld");
  ASSERT_TRUE(app().screenshot(Out("license")));
  app().answer(IDOK, u"QarnHH License");
}

// A program file whose time cannot be read leaves the build line empty.
TEST_F(Shell, AnUnreadableProgramFileLeavesTheBuildLineEmpty) {
  platform::SetProgramFileForTests("/nonexistent/QarnHH");
  Start();
  app().command(Main(), IDM_OPTIONS_ABOUT);
  auto top = app().topModal();
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(app().text(GetDlgItem(top->hwnd, IDC_ABOUT_BUILD)), u"");
  app().answer(IDOK, u"About QarnHH");
  platform::SetProgramFileForTests("");
}

TEST(BuildLine, NamesTheMonthAndPadsTheTime) {
  const struct {
    WORD year, month, day, hour, minute, second;
    const char16_t* line;
  } rows[] = {
      {2026, 1, 9, 7, 5, 3, u"Build: Jan. 9, 2026 07:05:03 v1.4(RS)"},
      {2004, 5, 21, 23, 59, 0, u"Build: May  21, 2004 23:59:00 v1.4(RS)"},
      {2003, 9, 30, 12, 0, 59, u"Build: Sept. 30, 2003 12:00:59 v1.4(RS)"},
      {1999, 12, 31, 0, 0, 0, u"Build: Dec. 31, 1999 00:00:00 v1.4(RS)"},
      {2026, 0, 1, 0, 0, 0, u""},
      {2026, 13, 1, 0, 0, 0, u""},
  };
  for (const auto& row : rows) {
    SYSTEMTIME t{};
    t.wYear = row.year;
    t.wMonth = row.month;
    t.wDay = row.day;
    t.wHour = row.hour;
    t.wMinute = row.minute;
    t.wSecond = row.second;
    char16_t out[128] = {u'x'};
    FormatBuildLine(&t, out, 128);
    EXPECT_EQ(std::u16string(out), row.line);
  }
  char16_t out[8] = {u'x'};
  FormatBuildLine(nullptr, out, 8);
  EXPECT_EQ(out[0], 0);
}

// With the input panel down the window leaves the menu bar's 26 pixels
// free below it.
TEST_F(Shell, TheWindowLeavesTheMenuBarFree) {
  Start();
  RECT r{};
  app().run([&] { GetWindowRect(ShellMainWindow(), &r); });
  EXPECT_EQ(r.top, 26);
  EXPECT_EQ(r.bottom, 294);
  EXPECT_EQ(r.right - r.left, 240);
}

TEST_F(Shell, TimerTicksGoToTheGpsAndTheRestOfTheTableAnswersAsSet) {
  Start();
  HWND main = Main();
  app().run([main] { PostMessageW(main, WM_TIMER, 1, 0); });
  EXPECT_EQ(panel::LastDrawn().first, u"Gps Status: No GPS");  // the tick, not connected
  EXPECT_EQ(app().read<LRESULT>([main] { return SendMessageW(main, WM_ERASEBKGND, 0, 0); }), 1);
  EXPECT_EQ(app().read<LRESULT>([main] { return SendMessageW(main, 1023, 7, 7); }), 0);
}

TEST_F(Shell, KeyUp132DoesNothingAndOtherKeysGoToTheMap) {
  Start();
  const int level = app().read<int>([] { return int{MapViewGet()->level}; });
  app().run([] { PostMessageW(ShellMainWindow(), WM_KEYUP, 132, 0); });
  EXPECT_EQ(app().read<int>([] { return int{MapViewGet()->level}; }), level);
  // Key messages waiting behind a key-up are dropped: one zoom, not three.
  app().run([] {
    HWND main = ShellMainWindow();
    PostMessageW(main, WM_KEYUP, VK_DOWN, 0);
    PostMessageW(main, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(main, WM_KEYUP, VK_DOWN, 0);
  });
  EXPECT_EQ(app().read<int>([] { return int{MapViewGet()->level}; }), level + 1);
}

// Close and Exit run the same shut-down: once, with the settings written.
class CloseOrExit : public Shell, public ::testing::WithParamInterface<bool> {};

TEST_P(CloseOrExit, RunsTheShutDownOnceAndLeavesTheSettingsInTheHive) {
  Start();
  // Find's text (emptied when the window was made) goes to the settings.
  app().run([] {
    SettingsSetComPort(5);
    SettingsSetQuery(u"Elm");
  });
  if (GetParam()) {
    TapBar(IDT_EXIT);
  } else {
    app().run([] { PostMessageW(ShellMainWindow(), WM_CLOSE, 0, 0); });
  }
  EXPECT_TRUE(returned_);
  EXPECT_EQ(result_, 0);
  EXPECT_EQ(shell_test::ShutdownCount(), 1);
  EXPECT_EQ(app().read<GpsSettings*>([] { return g_gpsSettings; }), nullptr);
  EXPECT_EQ(std::u16string(SettingsGetQuery()), u"");
  EXPECT_FALSE(app().read<bool>([] { return MapViewExists(); }));
  EXPECT_EQ(StoredNumber(u"QarnHH\\GPS", u"ComPort"), 5u);
  EXPECT_EQ(app().read<HWND>([] { return ShellMenuBar(); }), nullptr);
  EXPECT_EQ(app().read<HWND>([] { return ShellPanel(); }), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Shell, CloseOrExit, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Exit" : "Close"; });

// A destroy after a close finds the shut-down done: nothing runs twice.
TEST_F(Shell, ADestroyAfterACloseDoesNotShutDownAgain) {
  Start();
  HWND main = Main();
  app().run([main] { SendMessageW(main, WM_CLOSE, 0, 0); });
  app().run([main] { DestroyWindow(main); });
  EXPECT_EQ(shell_test::ShutdownCount(), 1);
  EXPECT_EQ(app().read<GpsSettings*>([] { return g_gpsSettings; }), nullptr);
}

TEST_F(Shell, NoMenuBarMeansNoWindowAndWinMainZero) {
  shell_test::FailMenuBar(true);
  app_ = std::make_unique<ui::test::App>();
  bool window = true;
  app_->run([&] {
    result_ = WinMain(QarnHHInstance(), nullptr, nullptr, SW_SHOW);
    returned_ = true;
    window = FindWindowW(u"QARNHH", u"QarnHH") != nullptr;
  });
  app().answer(IDOK, u"SHCreateMenuBar Failed");
  EXPECT_TRUE(returned_);
  EXPECT_EQ(result_, 0);
  EXPECT_FALSE(window);
}

// The panel fails: the window lives on without the later steps, and the
// settings it never loaded are not written over the stored ones at exit.
TEST_F(Shell, ErrorInitializingKeepsTheStoredSettings) {
  SettingsSetMag(7);
  SettingsSave(kSectionAll);
  SettingsSetMag(3);  // what the record holds, never loaded from the hive
  shell_test::FailPanel(true);
  app_ = std::make_unique<ui::test::App>();
  app_->run([this] {
    result_ = WinMain(QarnHHInstance(), nullptr, nullptr, SW_SHOW);
    returned_ = true;
  });
  auto top = app().topModal();
  ASSERT_TRUE(top.has_value());
  EXPECT_EQ(top->caption, u"Fatal Error");
  app().answer(IDOK, u"Error initializing");
  EXPECT_FALSE(returned_);
  EXPECT_TRUE(app().read<bool>([] { return IsWindow(ShellMainWindow()) != FALSE; }));
  EXPECT_FALSE(app().read<bool>([] { return MapViewExists(); }));
  EXPECT_EQ(app().read<GpsSettings*>([] { return g_gpsSettings; }), nullptr);
  app().run([] { PostMessageW(ShellMainWindow(), WM_CLOSE, 0, 0); });
  EXPECT_TRUE(returned_);
  EXPECT_EQ(StoredNumber(u"QarnHH\\Map", u"Mag"), 7u);
}

TEST_F(Shell, ASecondStartBringsTheFirstForwardAndEndsAtOnce) {
  Start();
  HWND main = Main();
  // Another window in front of the program.
  app().run([] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = u"Other";
    RegisterClassW(&wc);
    CreateWindowW(u"Other", u"Other", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  });
  ASSERT_NE(app().read<HWND>([] { return GetForegroundWindow(); }), main);
  int second = -1;
  app().run([&] { second = WinMain(QarnHHInstance(), nullptr, nullptr, SW_SHOW); });
  EXPECT_EQ(second, 0);
  EXPECT_EQ(app().read<HWND>([] { return GetForegroundWindow(); }), main);
  app().run([] { DestroyWindow(FindWindowW(u"Other", u"Other")); });
  UnregisterClassW(u"Other", nullptr);
}

// The start screen on the demo's root (the sample town and its route): the
// picture the program saves with --screenshot must equal it pixel for pixel.
TEST(StartScreen, OnTheDemoRootIsTheReferencePicture) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv env("QARN_HANDHELD_ROOT", (dir.path() / "handheld").string());
  ASSERT_EQ(qarnhh_demo::PrepareRoot(dir.path() / "handheld", HELP_DIR), "");
  shell_test::Reset();
  routes::TrackingReset();
  int result = -1;
  {
    ui::test::App app;
    app.run([&] { result = WinMain(QarnHHInstance(), nullptr, nullptr, SW_SHOW); });
    ASSERT_TRUE(app.screenshot(Out("start_screen")));
    EXPECT_EQ(testing_image::CompareWithReference(Out("start_screen"), Reference("start_screen")), "");
    app.run([] { PostMessageW(ShellMainWindow(), WM_CLOSE, 0, 0); });
  }
  EXPECT_EQ(result, 0);
  UnregisterClassW(u"QARNHH", QarnHHInstance());
  shell_test::Reset();
}

}  // namespace
