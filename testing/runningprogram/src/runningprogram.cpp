/*
 * Runs the handheld program's WinMain inside a headless app and makes NMEA text to feed it. Start
 * hands WinMain to the app, and a flag set once WinMain returns tells Close whether there is still
 * a program to shut down. The main window and the GPS settings are reached through the app's own
 * calls. Close takes things down in order: program, GPS thread and port, simulated receiver,
 * window class, shell.
 */
#include "testing/runningprogram.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "linkinternal.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/gpslog.h"
#include "routes/tracking.h"
#include "qarnhh/resource_ids.h"
#include "qarnhh/resources.h"
#include "shell/gpsapi.h"
#include "shell/shell.h"

namespace testing_support {

using namespace qarnhh;

namespace {

// The checksum is the XOR of the characters between $ and *, as two hex digits: "AB" gives 41 ^ 42
// = 03, so "$AB*03".
std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char cs[3];
  std::snprintf(cs, sizeof cs, "%02X", sum);
  return "$" + body + "*" + cs + "\r\n";
}

// NMEA degrees-and-minutes of a coordinate.
std::string Ddmm(double degrees, int width) {
  // The sign is dropped here; the caller's hemisphere letter carries it. -71.5 with width 3 gives
  // "07130.0000".
  const double a = std::fabs(degrees);
  const int whole = static_cast<int>(a);
  char out[32];
  std::snprintf(out, sizeof out, "%0*d%07.4f", width, whole, (a - whole) * 60.0);
  return out;
}

}  // namespace

// Counts 5 ms sleeps, not elapsed time, so the real wait can run longer. The condition is tested
// once more at the end, even when ms is 0.
bool WaitFor(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return done();
}

// A status below 2 still sends the position, but marked V in RMC and with quality 0 in GGA. The
// time is the same in every call.
std::string NmeaSecond(int status, double lat, double lon, double knots, double course) {
  char gsa[96];
  std::snprintf(gsa, sizeof gsa, "GPGSA,A,%d,02,05,07,09,,,,,,,,,2.0,1.2,1.6", status);
  char gga[160];
  std::snprintf(gga, sizeof gga, "GPGGA,120000,%s,%c,%s,%c,%d,04,1.2,30.0,M,-34.0,M,,", Ddmm(lat, 2).c_str(),
                lat < 0 ? 'S' : 'N', Ddmm(lon, 3).c_str(), lon < 0 ? 'W' : 'E', status >= 2 ? 1 : 0);
  char rmc[160];
  std::snprintf(rmc, sizeof rmc, "GPRMC,120000,%c,%s,%c,%s,%c,%.1f,%.1f,210602,,", status >= 2 ? 'A' : 'V',
                Ddmm(lat, 2).c_str(), lat < 0 ? 'S' : 'N', Ddmm(lon, 3).c_str(), lon < 0 ? 'W' : 'E', knots,
                course);
  return Sentence(gsa) + Sentence(rmc) + Sentence(gga);
}

RunningProgram::RunningProgram() = default;
RunningProgram::~RunningProgram() = default;

void RunningProgram::ResetState() {
  shell_test::Reset();
  gpslink::ResetForTests();
  routes::TrackingReset();
  GpsLogResetState();
}

void RunningProgram::AttachReceiver() {
  // The old receiver puts back COM1's earlier value as it goes, so the new one saves that value
  // and not a dead slave's path.
  sim_.reset();
  sim_ = std::make_unique<SimReceiver>();
  sim_->AttachAs(1);
}

void RunningProgram::RemoveReceiver() { sim_.reset(); }

void RunningProgram::Start(bool nmea) {
  app_ = std::make_unique<ui::test::App>();
  app_->run([this] {
    WinMain(QarnHHInstance(), nullptr, nullptr, SW_SHOW);
    returned_ = true;
  });
  ASSERT_NE(MainWindow(), nullptr);
  ASSERT_TRUE(app().read<bool>([] { return g_gpsSettings != nullptr; }));
  if (nmea) app().run([] { g_gpsSettings->device = kGpsDeviceNmea; });
}

void RunningProgram::Connect() { app().command(MainWindow(), IDT_CONNECT); }

HWND RunningProgram::MainWindow() {
  return app().read<HWND>([] { return ShellMainWindow(); });
}

void RunningProgram::Close() {
  if (app_ && !returned_) {
    // Posted, not sent, so this call needn't wait for the closing, which may stop in a dialog that
    // the loop below has to answer.
    app_->run([] {
      if (IsWindow(ShellMainWindow())) PostMessageW(ShellMainWindow(), WM_CLOSE, 0, 0);
    });
    // Closing with a log open offers to save it.
    while (auto top = app_->topModal()) app_->answerFile(u"", IDCANCEL);
  }
  // If WinMain is still in its loop after that, a quit message ends it.
  if (app_ && !returned_) app_->run([] { PostQuitMessage(0); });
  app_.reset();
  g_GPSapi.EndGPSThread();
  g_GPSapi.Stop(kGpsReceiver);
  // Goes after the GPS thread and port are stopped, so the line doesn't hang up under them.
  sim_.reset();
  UnregisterClassW(u"QARNHH", QarnHHInstance());
  shell_test::Reset();
}

}  // namespace testing_support
