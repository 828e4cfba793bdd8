// The GPS link in the running program: the shell headless under the manual
// clock, receiver 1 on a simulated receiver at "COM1:". The library polls
// in real time, so each step waits (within a bound) until it reports what
// the step fed before the clock moves on to the next tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "coords/units.h"
#include "fixture.h"
#include "gpsdlg/logging.h"
#include "gpsdlg/monitor.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/files.h"
#include "platform/sound.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpslog.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "settings/settings.h"
#include "shell/gpsapi.h"
#include "shell/shell.h"
#include "testing/runningprogram.h"
#include "testing/simreceiver.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace fs = std::filesystem;

namespace {

using namespace qarnhh;
using testing_support::NmeaSecond;
using testing_support::WaitFor;

std::vector<GpsLogRecord> ReadLog(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<GpsLogRecord> out;
  for (std::size_t at = 0; at + kGpsLogRecordSize <= bytes.size(); at += kGpsLogRecordSize)
    out.push_back(GpsLogRecordDecode(reinterpret_cast<const std::uint8_t*>(bytes.data() + at)));
  return out;
}

class Link : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::RunningProgram::ResetState();
    root_ = std::make_unique<catalog_fixture::Root>();
    program_.AttachReceiver();
  }
  void TearDown() override {
    program_.Close();
    platform::SimulateDiskFullAfter(-1);
  }

  // Starts the program; the receiver model is an NMEA one unless the test
  // wants the stored setting.
  void Start(bool nmea = true) { program_.Start(nmea); }
  ui::test::App& app() { return program_.app(); }
  HWND Main() { return program_.MainWindow(); }
  void Connect() { program_.Connect(); }

  // Sends one second of the receiver and waits until the library reports
  // it.
  void Feed(int status, double lat = 40.0, double lon = -75.0, double knots = 0.0, double course = 0.0) {
    ASSERT_TRUE(program_.receiver().Send(NmeaSecond(status, lat, lon, knots, course)));
    ASSERT_TRUE(WaitFor([&] {
      return g_GPSapi.ChkConnection(kGpsReceiver) && g_GPSapi.Status(kGpsReceiver) == status &&
             (status < 2 || (std::fabs(g_GPSapi.Latitude(kGpsReceiver) - lat) < 1e-5 &&
                             std::fabs(g_GPSapi.Longitude(kGpsReceiver) - lon) < 1e-5));
    })) << "status " << g_GPSapi.Status(kGpsReceiver) << " latitude " << g_GPSapi.Latitude(kGpsReceiver);
  }
  // One tick of timer 1, with what the panel drew and the beeps of it.
  struct TickSeen {
    bool drawn;
    std::u16string text;
    int button;
    std::vector<int> beeps;
  };
  TickSeen Tick() {
    app().run([] { panel::ForgetDrawn(); });
    platform::sound::ClearLog();
    app().advance(1000);
    TickSeen seen{};
    const panel::Drawn d = app().read<panel::Drawn>([] { return panel::LastDrawn(); });
    seen.drawn = d.drawn;
    seen.text = d.first;
    seen.button = app().read<int>([] { return ShellGpsStatusShown(); });
    // The link's beeps: status changes (0) and low memory (MB_ICONHAND); the
    // map view has beeps of its own.
    for (const auto& p : platform::sound::Log())
      if (p.kind == platform::sound::Played::Kind::Beep && (p.id == 0 || p.id == static_cast<int>(MB_ICONHAND)))
        seen.beeps.push_back(p.id);
    return seen;
  }
  GpsFixState State() {
    return app().read<GpsFixState>([] { return g_gpsState ? *g_gpsState : GpsFixState{.fixStatus = -100}; });
  }
  bool HasState() { return app().read<bool>([] { return g_gpsState != nullptr; }); }
  std::u16string PanelText() {
    return app().read<std::u16string>([] { return panel::LastDrawn().first; });
  }
  void StartLogging(std::int16_t interval) {
    app().run([interval] {
      g_gpsSettings->logInterval = interval;
      g_gpsState->logging = 1;
    });
  }
  fs::path Docs() const { return root_->Linux(u"\\My Documents"); }

  // A roomy store whatever the disk under the tests holds: the low-memory
  // beep follows the real free share (the low-memory test makes its own).
  testing_support::ScopedEnv roomy_{"QARN_HANDHELD_FREE_STORE", "4294967295"};
  std::unique_ptr<catalog_fixture::Root> root_;
  testing_support::RunningProgram program_;
};

TEST_F(Link, ConnectStartsTheReceiverAndTheState) {
  Start(false);
  Connect();
  EXPECT_TRUE(HasState());
  EXPECT_EQ(PanelText(), u"Initializing GPS");
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 1);
  const _INITIAL in = app().read<_INITIAL>([] { return g_gpsStartParams; });
  EXPECT_EQ(in.comPort, 1u);
  EXPECT_STREQ(in.settings, "9600,8,N,1");  // device 0, the binary receiver
  EXPECT_EQ(in.make, 2);
  EXPECT_EQ(in.pending, 0u);
  EXPECT_EQ(in.counter, 0u);
  EXPECT_EQ(in.year, 2010);  // the manual clock's date
  EXPECT_EQ(in.month, 1);
  EXPECT_EQ(in.day, 1);
  // No start position chosen yet: the stored map centre.
  double lat = 0, lon = 0;
  app().run([&] { SettingsGetMapCenter(&lat, &lon); });
  EXPECT_DOUBLE_EQ(in.refLatitude, lat);
  EXPECT_DOUBLE_EQ(in.refLongitude, lon);
  EXPECT_EQ(g_GPSapi.GPSType(kGpsReceiver), 2);
  const GpsFixState s = State();
  EXPECT_NE(s.timer1, 0u);
  EXPECT_NE(s.timer2, 0u);
  EXPECT_NE(s.timer3, 0u);
  EXPECT_NE(s.timer4, 0u);
}

TEST_F(Link, TheDeviceSettingChoosesTheSerialLineAndTheReceiverType) {
  const struct {
    std::int32_t device;
    const char* serial;
    std::uint16_t make;
    int type;
  } cases[] = {{1, "4800,8,N,1", 0, 0}, {3, "4800,8,N,1", 0, 0}, {4, "57600,8,N,1", 0, 0}, {9, "9600,8,N,1", 2, 2}};
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    app().run([&] {
      g_gpsSettings->device = static_cast<std::uint16_t>(c.device);
      g_gpsChosenLatitude = 43.01;
      g_gpsChosenLongitude = -107.61;
    });
    Connect();
    const _INITIAL in = app().read<_INITIAL>([] { return g_gpsStartParams; });
    EXPECT_STREQ(in.settings, c.serial);
    EXPECT_EQ(in.make, c.make);
    EXPECT_EQ(g_GPSapi.GPSType(kGpsReceiver), c.type);
    EXPECT_DOUBLE_EQ(in.refLatitude, 43.01);
    EXPECT_DOUBLE_EQ(in.refLongitude, -107.61);
    app().command(Main(), IDT_DISCONNECT);
    EXPECT_FALSE(HasState());
  }
}

// A port that cannot be opened: the receiver is stopped and the thread
// ended, so nothing goes on probing behind the message, and the next
// Connect starts afresh.
TEST_F(Link, AFailedStartLeavesNothingRunning) {
  program_.RemoveReceiver();  // COM1 is missing now
  Start();
  Connect();
  EXPECT_EQ(PanelText(), u"Error connecting GPS");
  EXPECT_FALSE(HasState());
  EXPECT_EQ(g_GPSapi.IsValidId(kGpsReceiver), 0);
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 0);

  program_.AttachReceiver();
  Connect();
  EXPECT_TRUE(HasState());
  EXPECT_EQ(PanelText(), u"Initializing GPS");
}

// Each row is one tick after feeding a status: what the panel shows (empty:
// nothing drawn), the status button, and whether it beeped.
TEST_F(Link, StatusButtonsTextsAndBeeps) {
  Start();
  Connect();
  const struct {
    int status;
    const char16_t* text;
    int button;
    bool beep;
  } steps[] = {
      {1, u"Gps Status: Acquiring", 145, true},  // 0 -> 1
      {1, u"Gps Status: Acquiring", 146, false},
      {1, u"Gps Status: Acquiring", 144, false},
      {1, u"Gps Status: Acquiring", 145, false},
      {3, u"Gps Status: 3D", 147, true},  // 1 -> 3
      {3, u"Gps Status: 3D", 147, false},  // the first repeat of a fix, once a run
      {3, u"", 147, false},
      {2, u"Gps Status: 2D", 148, false},  // 3 -> 2: no beep where 2 is involved
      {2, u"", 148, false},                // the repeat was shown already this run
      {3, u"Gps Status: 3D", 147, false},  // 2 -> 3
      {1, u"Gps Status: Acquiring", 145, true},
  };
  int i = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    Feed(step.status);
    const TickSeen seen = Tick();
    EXPECT_EQ(seen.drawn ? seen.text : u"", std::u16string(step.text));
    EXPECT_EQ(seen.button, step.button);
    EXPECT_EQ(seen.beeps, step.beep ? std::vector<int>{0} : std::vector<int>{});
  }
  EXPECT_EQ(State().fixStatus, 1);
}

// Seven seconds without a word from the port: the link gives up, says so
// and goes back to the GPS-off bar; no timer of it runs on.
TEST_F(Link, ASilentPortIsGivenUpAfterSevenSeconds) {
  Start();
  Connect();
  for (int second = 1; second <= 6; ++second) {
    const TickSeen seen = Tick();
    EXPECT_EQ(seen.text, u"Gps Status: No GPS") << second;
    EXPECT_EQ(seen.button, IDT_STATUS_NONE);
  }
  EXPECT_TRUE(HasState());
  app().advance(1000);
  EXPECT_FALSE(HasState());
  EXPECT_EQ(PanelText(), u"No GPS device detected.");
  EXPECT_EQ(app().read<int>([] { return int{ShellGpsMenuState()}; }), 0);
  EXPECT_EQ(g_GPSapi.IsValidId(kGpsReceiver), 0);
  app().run([] { panel::ForgetDrawn(); });
  app().advance(5000);
  EXPECT_FALSE(app().read<bool>([] { return panel::LastDrawn().drawn; }));
}

// A receiver pulled out later: every tick says so; the timers run on, and
// connecting again keeps them rather than starting a second set.
TEST_F(Link, UnpluggedLaterThenConnectedAgain) {
  Start();
  Connect();
  Feed(3);
  Tick();
  Feed(3);
  Tick();
  const GpsFixState before = State();
  program_.receiver().Unplug();
  app().advance(11000);
  ASSERT_TRUE(WaitFor([] { return g_GPSapi.ChkConnection(kGpsReceiver) == 0; }));
  for (int i = 0; i < 2; ++i) {
    const TickSeen seen = Tick();
    EXPECT_TRUE(seen.drawn);
    EXPECT_EQ(seen.text, u"Gps Status: No GPS");
    EXPECT_EQ(seen.button, IDT_STATUS_NONE);
  }
  EXPECT_TRUE(HasState());

  program_.AttachReceiver();
  Connect();
  const GpsFixState after = State();
  EXPECT_EQ(after.timer1, before.timer1);
  EXPECT_EQ(after.timer2, before.timer2);
  EXPECT_EQ(after.timer4, before.timer4);
  EXPECT_EQ(after.timer3, 0u);  // the check ran once and is gone
  g_GPSapi.AutoDetect(0);
  Feed(3, 41.0, -74.0);
  const TickSeen seen = Tick();
  EXPECT_EQ(seen.text, u"Gps Status: 3D");
  EXPECT_EQ(State().latitude, 41.0);
}

// Logging armed before the first fix writes nothing; from the first fix of
// 2 or more a record goes out every interval + 1 ticks, with what the
// receiver reported at that tick; "Save Logfile As" names the log.
class LogInterval : public Link, public ::testing::WithParamInterface<std::int16_t> {};

TEST_P(LogInterval, RecordsEveryIntervalPlusOneTicks) {
  const std::int16_t interval = GetParam();
  Start();
  Connect();
  StartLogging(interval);
  for (int i = 0; i < 3; ++i) {
    Feed(1);
    Tick();
  }
  EXPECT_FALSE(fs::exists(Docs() / "Qarn.tmp"));

  constexpr int kTicks = 20;
  std::vector<double> latitudes;
  for (int k = 0; k < kTicks; ++k) {
    latitudes.push_back(40.0 + 0.01 * k);
    Feed(3, latitudes.back(), -75.0);
    Tick();
  }
  ASSERT_TRUE(fs::exists(Docs() / "Qarn.tmp"));
  app().run([] { GpsSetLogging(g_gpsState, 2); });
  app().answerFile(u"Interval.gpl", IDOK, u"Save Logfile As");
  EXPECT_FALSE(fs::exists(Docs() / "Qarn.tmp"));
  EXPECT_EQ(State().logging, 2);

  // The first tick with a fix opens the log; the counter then counts from
  // 0 to the interval, and a record goes out at the tick after.
  const std::vector<GpsLogRecord> records = ReadLog(Docs() / "Interval.gpl");
  const int every = interval + 1;
  ASSERT_EQ(static_cast<int>(records.size()), (kTicks - 1) / every);
  for (std::size_t j = 0; j < records.size(); ++j) {
    SCOPED_TRACE(j);
    EXPECT_EQ(records[j].sequence, j);
    EXPECT_EQ(records[j].status, 3);
    EXPECT_NEAR(records[j].latitude, latitudes[every * (j + 1)], 1e-5);
    EXPECT_NEAR(records[j].longitude, -75.0, 1e-5);
  }
}

INSTANTIATE_TEST_SUITE_P(Link, LogInterval, ::testing::Values(2, 4, 8));

// An interval shortened while logging: the counter has passed the new
// interval, and the next tick writes rather than never again.
TEST_F(Link, AShortenedIntervalWritesAtTheNextTick) {
  Start();
  Connect();
  StartLogging(8);
  for (int k = 0; k < 7; ++k) {  // the log opens, then the counter reaches 6
    Feed(3, 40.0 + 0.01 * k);
    Tick();
  }
  EXPECT_EQ(fs::file_size(Docs() / "Qarn.tmp"), 0u);
  app().run([] { g_gpsSettings->logInterval = 2; });
  Feed(3, 41.0);
  Tick();
  EXPECT_EQ(fs::file_size(Docs() / "Qarn.tmp"), kGpsLogRecordSize);
  app().run([] { GpsSetLogging(g_gpsState, 2); });
  app().answerFile(u"", IDCANCEL, u"Save Logfile As");
}

TEST_F(Link, ACancelledSaveDiscardsTheLog) {
  const auto logs = [this] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Docs()))
      if (e.path().extension() == ".gpl" || e.path().extension() == ".tmp") names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = logs();
  Start();
  Connect();
  StartLogging(2);
  for (int k = 0; k < 5; ++k) {
    Feed(3, 40.0 + 0.01 * k);
    Tick();
  }
  EXPECT_NE(logs(), before);
  app().run([] { GpsSetLogging(g_gpsState, 2); });
  app().answerFile(u"", IDCANCEL, u"Save Logfile As");
  EXPECT_EQ(logs(), before);
}

// Failures while logging: each shows its box once, however many ticks come
// while it is up, and logging is off from then on; an open log is offered
// for saving afterwards.
TEST_F(Link, AFullStoreWhileAppendingStopsLoggingWithOneBox) {
  Start();
  Connect();
  StartLogging(2);
  Feed(3, 40.0);
  Tick();  // the log opens
  app().run([] { platform::SimulateDiskFullAfter(kGpsLogRecordSize + 20); });
  for (int k = 1; k <= 6 && !app().topModal(); ++k) {
    Feed(3, 40.0 + 0.01 * k);
    Tick();
  }
  auto box = app().topModal();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, u"File I/O Error");
  EXPECT_EQ(State().logging, 0);
  app().advance(5000);  // ticks while the box is up do nothing
  app().answer(IDOK, u"Error in writing GPS log file");
  app().run([] { platform::SimulateDiskFullAfter(-1); });
  app().answerFile(u"Full.gpl", IDOK, u"Save Logfile As");
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_EQ(State().logging, 0);
  EXPECT_EQ(ReadLog(Docs() / "Full.gpl").size(), 1u);
  Feed(3, 41.0);
  Tick();
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_FALSE(fs::exists(Docs() / "Qarn.tmp"));
}

TEST_F(Link, LowMemoryBeepsOnceAndStopsLoggingBelowTheFloor) {
  Start();
  // Set after the start: the map view has a low-store warning of its own.
  testing_support::ScopedEnv small("QARN_HANDHELD_FREE_STORE", "40000");
  app().run([] { g_gpsSettings->warnLowMemory = 1; });
  Connect();
  StartLogging(2);
  Feed(3, 40.0);
  TickSeen first = Tick();  // the log opens after the memory check
  EXPECT_EQ(std::count(first.beeps.begin(), first.beeps.end(), static_cast<int>(MB_ICONHAND)), 1);
  EXPECT_FALSE(app().topModal().has_value());
  Feed(3, 40.01);
  Tick();
  auto box = app().topModal();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, u"I/O Error");
  platform::sound::ClearLog();
  app().advance(3000);
  app().answer(IDOK, u"Logging stopped. Memory very low!");
  app().answerFile(u"", IDCANCEL, u"Save Logfile As");
  EXPECT_EQ(State().logging, 0);
  Feed(3, 40.02);
  TickSeen later = Tick();
  EXPECT_TRUE(later.beeps.empty());  // the low-memory beep once a run
  EXPECT_FALSE(app().topModal().has_value());
}

TEST_F(Link, ATemporaryLogThatCannotBeMadeStopsLogging) {
  fs::create_directories(Docs() / "Qarn.tmp");  // a folder in its place
  Start();
  Connect();
  StartLogging(2);
  Feed(3, 40.0);
  Tick();
  auto box = app().topModal();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, u"File I/O Error");
  app().advance(3000);
  app().answer(IDOK, u"Error creating GPS log file");
  EXPECT_FALSE(app().topModal().has_value());  // no log, nothing to save
  EXPECT_EQ(State().logging, 0);
  Feed(3, 40.01);
  Tick();
  EXPECT_FALSE(app().topModal().has_value());
}

// "Log at connect" arms logging as the connection starts: the Logging
// dialog's buttons go to the logging state and the first fix opens the log.
TEST_F(Link, LogAtConnectArmsLogging) {
  Start();
  app().run([] { g_gpsSettings->logAtConnect = 1; });
  // The Logging dialog is open (without a fix: both buttons off).
  app().run([] { GpsDialogRun(IDM_GPS_LOGGING); });
  HWND logging = app().read<HWND>([] { return qarnhh::LoggingDialogWindow(); });
  ASSERT_NE(logging, nullptr);
  auto enabled = [&](int id) { return app().read<bool>([logging, id] { return IsWindowEnabled(GetDlgItem(logging, id)) != FALSE; }); };
  EXPECT_FALSE(enabled(IDC_LOGGING_STOP));
  Connect();
  EXPECT_EQ(State().logging, 1);
  EXPECT_FALSE(enabled(IDC_LOGGING_START));
  EXPECT_TRUE(enabled(IDC_LOGGING_STOP));
  app().command(logging, IDOK);
  Feed(3, 40.0);
  Tick();
  EXPECT_TRUE(fs::exists(Docs() / "Qarn.tmp"));
}

// Disconnecting while logging closes the log and offers it.
TEST_F(Link, DisconnectOffersTheRunningLog) {
  Start();
  Connect();
  StartLogging(2);
  for (int k = 0; k < 5; ++k) {
    Feed(3, 40.0 + 0.01 * k);
    Tick();
  }
  app().command(Main(), IDT_DISCONNECT);
  app().answerFile(u"Last.gpl", IDOK, u"Save Logfile As");
  EXPECT_FALSE(HasState());
  EXPECT_EQ(ReadLog(Docs() / "Last.gpl").size(), 1u);
  EXPECT_EQ(PanelText(), u"GPS Disconnected");
}

// The receiver's marker goes from the map with the position: the first tick
// without a fix, and Disconnect, take it away without waiting for a repaint.
TEST_F(Link, TheMarkerGoesWithTheReceiver) {
  Start();
  Connect();
  geoPoint centre{};
  app().run([&] { MapViewGetCenter(MapViewGet(), &centre); });
  double lat = 0, lon = 0;
  GeoPointToDegrees(geoPoint{centre.x + 0x400, centre.y}, &lat, &lon);
  Feed(3, lat, lon, 40.0);
  Tick();
  const auto shown = [this] { return app().read<bool>([] { return MapViewGet()->gpsMarkerShown != 0; }); };
  ASSERT_TRUE(shown());
  Feed(1);
  EXPECT_EQ(Tick().text, u"Gps Status: Acquiring");
  EXPECT_FALSE(shown());
  Feed(3, lat, lon, 40.0);
  Tick();
  ASSERT_TRUE(shown());
  app().command(Main(), IDT_DISCONNECT);
  EXPECT_FALSE(shown());
}

// The follow window lies over North America: a fix of our own beside the
// sample town, off the screen at 46 mph, brings the view to it on the
// first tick.
TEST_F(Link, AFixInsideTheFollowWindowMovesTheMap) {
  Start();
  Connect();
  geoPoint centre{};
  app().run([&] { MapViewGetCenter(MapViewGet(), &centre); });
  const geoPoint off{centre.x + 0x40000, centre.y};
  double lat = 0, lon = 0;
  GeoPointToDegrees(off, &lat, &lon);
  ASSERT_GT(lat, 15.0);
  ASSERT_LT(lon, -45.0);
  Feed(3, lat, lon, 40.0);
  Tick();
  EXPECT_EQ(State().speed, 46);
  ::devPoint at{};
  app().run([&] { MapProjectPoint(MapViewGet(), off, &at); });
  EXPECT_NEAR(at.x, app().read<int>([] { return int{MapViewGet()->centreX}; }), 2);
}

// With a GPS dialog open the tick refreshes it and leaves the map alone;
// the packet timer writes the Monitor's packet line.
TEST_F(Link, TheOpenDialogIsRefreshedInsteadOfTheMap) {
  Start();
  Connect();
  // Off the screen at speed: without the dialog the map would go to it.
  geoPoint before{};
  app().run([&] { MapViewGetCenter(MapViewGet(), &before); });
  double lat = 0, lon = 0;
  GeoPointToDegrees(geoPoint{before.x + 0x40000, before.y}, &lat, &lon);
  Feed(3, lat, lon, 40.0, 90.0);
  app().command(Main(), IDM_GPS_MONITOR);
  auto dialog = app().topModal();
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->caption, u"Monitor GPS");
  HWND monitor = app().read<HWND>([] { return MonitorDialogWindow(); });
  ASSERT_NE(monitor, nullptr);
  app().run([monitor] {
    SetDlgItemTextW(monitor, IDC_MONITOR_HEADING, u"");
    SetDlgItemTextW(monitor, IDC_MONITOR_PACKET, u"");
  });
  app().advance(250);
  EXPECT_NE(app().text(GetDlgItem(monitor, IDC_MONITOR_PACKET)), u"");
  app().advance(750);
  EXPECT_EQ(app().text(GetDlgItem(monitor, IDC_MONITOR_HEADING)), MonitorHeadingText(90.0));
  geoPoint after{};
  app().run([&] { MapViewGetCenter(MapViewGet(), &after); });
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  app().answer(IDOK, u"Monitor GPS");
}

// The captures of real receivers, replayed through the link a few
// sentences a tick: the state mirrors what the library reports at each
// tick, and a log records the fixes among them.
struct Capture {
  const char* name;
  bool fixes;  // the capture holds fixes of 2 or more
};

class Captures : public Link, public ::testing::WithParamInterface<Capture> {};

TEST_P(Captures, ReplayThroughTheLink) {
  const Capture c = GetParam();
  const std::vector<std::string> lines = testing_support::SimReceiver::CaptureLines(c.name);
  ASSERT_FALSE(lines.empty()) << c.name << " not found";
  Start();
  Connect();
  StartLogging(2);
  g_GPSapi.AutoDetect(0);
  int maxStatus = 0, maxSats = 0;
  std::vector<std::pair<double, double>> logged;  // positions at the ticks that wrote a record
  int ticksWithLog = 0;
  constexpr std::size_t kChunk = 6;
  for (std::size_t at = 0; at < lines.size(); at += kChunk) {
    std::string chunk, last;
    for (std::size_t i = at; i < std::min(lines.size(), at + kChunk); ++i) {
      if (lines[i].rfind("#", 0) == 0) continue;
      // A receiver ends its sentences with CR LF; some captures kept only
      // the LF.
      std::string line = lines[i];
      if (line.size() >= 1 && line.back() == '\n' && (line.size() < 2 || line[line.size() - 2] != '\r'))
        line.insert(line.size() - 1, "\r");
      chunk += line;
      if (lines[i].rfind("$", 0) == 0) last = lines[i].substr(0, lines[i].find('*'));
    }
    ASSERT_TRUE(program_.receiver().Send(chunk));
    if (!last.empty()) {
      WaitFor([&] {
        char raw[200] = {};
        const short n = g_GPSapi.RawPacket(kGpsReceiver, raw, sizeof raw);
        return n > 0 && std::string(raw, n).rfind(last, 0) == 0;
      });
    }
    // The polling thread may still be taking the chunk in (its last
    // sentence can repeat the one before, so the wait above may pass
    // early): the tick's state is compared with the library only when the
    // library held the same values before and after the tick, and the tick
    // is taken again until it did. Every tick counts for the log.
    const auto library = [] {
      return std::tuple(g_GPSapi.Status(kGpsReceiver), std::min(g_GPSapi.SatCount(kGpsReceiver), kGpsTableSize),
                        g_GPSapi.Latitude(kGpsReceiver));
    };
    GpsFixState s{};
    bool steady = false;
    for (int attempt = 0; attempt < 50 && !steady; ++attempt) {
      const bool logOpen = app().read<bool>([] { return GpsLogIsOpen() != 0; });
      const auto before = library();
      Tick();
      s = State();
      steady = library() == before;
      if (logOpen && ++ticksWithLog % 3 == 0) logged.emplace_back(s.latitude, s.longitude);
    }
    ASSERT_TRUE(steady) << "the library never held still over a tick at line " << at;
    ASSERT_NE(s.fixStatus, -100) << "the link went at line " << at;
    EXPECT_EQ(s.fixStatus, g_GPSapi.Status(kGpsReceiver));
    EXPECT_EQ(s.satelliteCount, std::min(g_GPSapi.SatCount(kGpsReceiver), kGpsTableSize));
    EXPECT_EQ(s.latitude, g_GPSapi.Latitude(kGpsReceiver));
    maxStatus = std::max(maxStatus, s.fixStatus);
    maxSats = std::max(maxSats, s.satelliteCount);
  }
  EXPECT_GT(maxSats, 0);
  EXPECT_EQ(maxStatus >= 2, c.fixes) << maxStatus;
  app().run([] { GpsSetLogging(g_gpsState, 2); });
  if (!c.fixes) {
    EXPECT_FALSE(app().topModal().has_value());
    return;
  }
  app().answerFile(u"Replay.gpl", IDOK, u"Save Logfile As");
  const std::vector<GpsLogRecord> records = ReadLog(Docs() / "Replay.gpl");
  ASSERT_EQ(records.size(), logged.size());
  for (std::size_t j = 0; j < records.size(); ++j) {
    EXPECT_EQ(records[j].latitude, logged[j].first) << j;
    EXPECT_EQ(records[j].longitude, logged[j].second) << j;
  }
}

INSTANTIATE_TEST_SUITE_P(Link, Captures,
                         ::testing::Values(Capture{"garmin48.log", true}, Capture{"haicom-305N.log", true},
                                           Capture{"foretrex-201.log", true}, Capture{"holux-gm-210.log", false},
                                           Capture{"magellan315.log", true}, Capture{"tr737A+.log", true},
                                           Capture{"GPSmap-76S.log", true}, Capture{"garmin-geko201.log", true}),
                         [](const ::testing::TestParamInfo<Capture>& p) {
                           std::string n = p.param.name;
                           n = n.substr(0, n.find('.'));
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// The binary receiver's capture through the link: device 0, the state
// follows the library's status and channels.
TEST_F(Link, TheBinaryCaptureReplaysThroughTheLink) {
  const std::vector<std::uint8_t> capture = testing_support::SimReceiver::LoadCapture("zodiac.log");
  ASSERT_FALSE(capture.empty()) << "zodiac.log not found";
  Start(false);
  Connect();
  g_GPSapi.AutoDetect(0);
  program_.receiver().StartReplay(capture);
  ASSERT_TRUE(WaitFor(
      [&] {
        program_.receiver().Received(0, 0);  // what the library writes is drained
        char raw[24] = {};
        g_GPSapi.RawPacket(kGpsReceiver, raw, sizeof raw);
        return program_.receiver().ReplayDone() && std::strcmp(raw, "FF81EA032D000000EA79FC") == 0 &&
               g_GPSapi.ChanCount(kGpsReceiver) == 12;
      },
      30000));
  // The capture's fix lies outside the area the map follows: the first tick
  // says so once in the panel, the next one shows the status again.
  Tick();
  const TickSeen seen = Tick();
  const GpsFixState s = State();
  EXPECT_EQ(s.fixStatus, g_GPSapi.Status(kGpsReceiver));
  EXPECT_GE(s.fixStatus, 1);
  EXPECT_EQ(s.channelCount, 12);
  EXPECT_EQ(s.satelliteCount, 0);
  char16_t text[80] = {};
  EXPECT_EQ(seen.text, GpsStatusText(s.fixStatus, text));
  _CHANNEL first{};
  g_GPSapi.Channel(kGpsReceiver, 0, &first);
  EXPECT_EQ(app().read<std::uint32_t>([] { return g_gpsChannels[0].prn; }), first.prn);
}

}  // namespace
