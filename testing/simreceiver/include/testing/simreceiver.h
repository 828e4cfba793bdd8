// A simulated GPS receiver for tests: a pseudo-terminal pair whose slave the
// library opens as "COMn:" (through QARN_COMn) and whose master the test
// drives. Bytes the test sends arrive on the library's port; bytes the
// library writes come back through Received. Unplug closes the master, so
// the library's port hangs up as it does when a receiver is pulled out.
//
//   testing_support::SimReceiver gps;
//   gps.AttachAs(1);                       // "COM1:" is now this receiver
//   gps.Send("$GPGGA,...*47\r\n");
//   std::string out = gps.Received(200);   // what the library answered
//   gps.StartReplay(SimReceiver::LoadCapture("garmin48.log"), Pace::Baud(4800));
//
// Tests must not reach the machine's real ports: NoRealPorts points COM0 to
// COM15 at a path that does not exist for its lifetime; attach receivers
// after creating it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "testing/tempdir.h"

namespace testing_support {

// How fast a replay feeds the receiver.
struct Pace {
  std::size_t bytesPerSecond = 0;  // 0: as fast as the port takes it
  std::size_t chunk = 64;          // bytes per write

  static Pace Fast() { return {}; }
  // The byte rate of a serial line: ten bits a byte.
  static Pace Baud(std::size_t baud) { return {baud / 10, 16}; }
  static Pace BytesPerSecond(std::size_t n, std::size_t chunk = 16) { return {n, chunk}; }
};

class SimReceiver {
 public:
  // Opens the pair and sets the slave raw. Throws std::runtime_error when
  // the machine has no pseudo-terminals.
  SimReceiver();
  ~SimReceiver();
  SimReceiver(const SimReceiver&) = delete;
  SimReceiver& operator=(const SimReceiver&) = delete;

  // The slave's path (/dev/pts/N).
  const std::string& DevicePath() const { return slavePath_; }
  // Points "COM<n>:" at this receiver until the object goes.
  void AttachAs(int n);

  // Writes bytes into the receiver's line. False when the line is unplugged
  // or nobody drained it within a second.
  bool Send(const void* bytes, std::size_t count);
  bool Send(std::string_view text) { return Send(text.data(), text.size()); }

  // What the library wrote: waits up to waitMs for the first byte, then
  // takes everything that follows within quietMs of the previous byte.
  std::string Received(int waitMs = 0, int quietMs = 20);
  // Reads until `count` bytes arrived or waitMs passed.
  std::string ReceivedBytes(std::size_t count, int waitMs);

  // Closes the master: the library's port hangs up. Stops a replay first.
  void Unplug();
  bool Unplugged() const { return master_ < 0; }

  // Replays bytes in the background at the given pace; a second call waits
  // for the first replay to end.
  void StartReplay(std::vector<std::uint8_t> bytes, Pace pace = Pace::Fast());
  // Waits until the replay has sent everything (or was stopped).
  void WaitReplay();
  bool ReplayDone() const { return replayDone_.load(); }
  std::size_t ReplaySent() const { return replaySent_.load(); }

  // The captures folder (QARN_GPS_CAPTURES overrides the build's choice);
  // empty when there is none.
  static std::string CaptureDir();
  // A capture's bytes without its leading '#' comment lines; empty when the
  // file is missing.
  static std::vector<std::uint8_t> LoadCapture(const std::string& name);
  // The capture's lines (each ending in LF as captured) for text captures.
  static std::vector<std::string> CaptureLines(const std::string& name);

 private:
  bool WriteLocked(const std::uint8_t* bytes, std::size_t count, int waitMs);
  void StopReplay();

  int master_ = -1;
  int slaveKeep_ = -1;  // keeps the slave's settings while the library has it closed
  std::string slavePath_;
  std::mutex writeMutex_;
  std::vector<std::unique_ptr<ScopedEnv>> env_;
  std::thread replay_;
  std::atomic<bool> stopReplay_{false};
  std::atomic<bool> replayDone_{true};
  std::atomic<std::size_t> replaySent_{0};
};

// Points every port COM0 to COM15 at a path that does not exist while it
// lives, so that nothing under test can open a real serial port.
class NoRealPorts {
 public:
  NoRealPorts();
  static const char* MissingPath() { return "/nonexistent/qarn-no-port"; }

 private:
  std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace testing_support
