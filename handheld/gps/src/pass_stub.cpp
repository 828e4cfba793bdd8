// TEMPORARY: stand-in bodies for the polling thread, the receiver pass and
// the per-type commands, so that the receiver object builds and runs before
// the readers and parsers exist. The file that brings the real pass, the
// NMEA and binary commands replaces this one whole.
//
// What is here: the serial defaults of each type (complete), a polling
// thread that keeps the object's running / stop-requested words as the real
// one will but whose pass does nothing, and commands that send nothing.
#include <chrono>
#include <thread>

#include "pass.h"
#include "receiver.h"

namespace ztgps {

void ApplySerialDefaults(_NAVIGATE& rec) {
  if (rec.port.kind != 1) return;
  switch (rec.type) {
    case 0: rec.port.baud = 4800; break;
    case 1:
    case 2:
    case 3:
    case 5: rec.port.baud = 9600; break;
    default: break;  // baud unchanged
  }
  rec.port.dataBits = 8;
  rec.port.parity = rec.type == 3 ? 'O' : 'N';
  rec.port.stopBits = 1;
}

int ApplyRate(_NAVIGATE&, std::uint16_t) { return 0; }
int SendStartCommands(_NAVIGATE&) { return 0; }
int SendTimeMarkRequest(_NAVIGATE&) { return 0; }

}  // namespace ztgps

void CGPSapi::RunGPSThread() {
  auto& running = ztgps::ObjectAccess::ThreadRunning(*this);
  if (running.load()) return;
  auto& thread = ztgps::ObjectAccess::Thread(*this);
  if (thread.joinable()) thread.join();  // an earlier thread that has ended
  ztgps::ObjectAccess::StopRequested(*this) = 0;
  running = 1;
  thread = std::thread([this] {
    auto& stop = ztgps::ObjectAccess::StopRequested(*this);
    while (!stop.load()) {
      GPS_Run();
      for (int i = 0; i < 10 && !stop.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ztgps::ObjectAccess::ThreadRunning(*this) = 0;
  });
}

void CGPSapi::EndGPSThread() {
  auto& thread = ztgps::ObjectAccess::Thread(*this);
  if (!ztgps::ObjectAccess::ThreadRunning(*this).load()) {
    if (thread.joinable()) thread.join();
    return;
  }
  ztgps::ObjectAccess::StopRequested(*this) = 1;
  while (ztgps::ObjectAccess::ThreadRunning(*this).load()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (thread.joinable()) thread.join();
}

void CGPSapi::GPS_Run() {}
