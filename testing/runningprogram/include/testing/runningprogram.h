// The whole handheld program in a test: WinMain on a headless ui::test::App
// under the manual clock, receiver 1 ("COM1:") on a simulated receiver, and
// no real serial port within reach. A fixture keeps one as a member and
// calls, in order:
//
//   testing_support::RunningProgram::ResetState();  // in SetUp, first
//   ... the fixture's own files (a handheld root, routes) ...
//   program_.AttachReceiver();
//   program_.Start();                               // WinMain runs
//   ... the test ...
//   program_.Close();                               // in TearDown
//   ... the fixture's own resets ...
//
// ASSERTs inside these calls end only the call; wrap them in
// ASSERT_NO_FATAL_FAILURE where the caller must stop too.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui.h"
#include "testing/simreceiver.h"
#include "ui/test_app.h"

namespace testing_support {

// Waits in real time until `done` holds; false after the bound. The GPS
// library polls its port on its own thread, whatever the program's clock.
bool WaitFor(const std::function<bool()>& done, int ms = 3000);

// One second of an NMEA receiver: the fix mode (1 none, 2 2-D, 3 3-D),
// position in degrees, speed over ground in knots and course, as GSA, RMC
// and GGA sentences. The position sentence comes last: once the library has
// read it, it has the whole second.
std::string NmeaSecond(int status, double lat, double lon, double knots = 0.0, double course = 0.0);

class RunningProgram {
 public:
  RunningProgram();
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  // Forgets what an earlier run left behind: the shell's values, the GPS
  // link's memory, the test doubles and the GPS log's state.
  static void ResetState();

  // Points "COM1:" at a new simulated receiver (the previous one, if any,
  // goes first); RemoveReceiver leaves COM1 missing.
  void AttachReceiver();
  void RemoveReceiver();
  SimReceiver& receiver() { return *sim_; }

  // Runs WinMain, which waits in its message loop for the test, and checks
  // that the main window and the GPS settings exist. With `nmea` the
  // receiver model becomes an NMEA one; without, the stored setting stays.
  void Start(bool nmea = true);
  // GPS > Connect on the main window.
  void Connect();
  ui::test::App& app() { return *app_; }
  HWND MainWindow();

  // Closes the program if it runs (cancelling the file dialogs it opens on
  // the way out, as the offer to save an open log), ends the receiver's
  // thread, lets the simulated receiver go, unregisters the main window's
  // class and resets the shell. Safe without a Start.
  void Close();

 private:
  NoRealPorts noPorts_;
  std::unique_ptr<SimReceiver> sim_;
  std::unique_ptr<ui::test::App> app_;
  bool returned_ = false;  // WinMain came back (its loop has ended)
};

}  // namespace testing_support
