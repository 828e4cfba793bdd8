// The polling thread of a CGPSapi object: passes over every receiver until
// each has nothing more to read, then 100 ms of sleep, until the object asks
// it to stop.
#include <chrono>
#include <mutex>
#include <thread>

#include "pass.h"
#include "receiver.h"

namespace ztgps {

namespace {

constexpr auto kPassInterval = std::chrono::milliseconds(100);
constexpr auto kStopPoll = std::chrono::milliseconds(10);

// Serializes starting and ending threads, so that two callers never start
// two threads for one object or join one thread twice. Never held by a
// polling thread.
std::mutex g_threadControl;

void ThreadMain(CGPSapi* api) {
  auto& stop = ObjectAccess::StopRequested(*api);
  while (stop.load() == 0) {
    RunPassesOverBursts(*api);
    // The pause is cut into short naps so that a stop request is answered
    // within a few milliseconds.
    for (auto slept = std::chrono::milliseconds(0); slept < kPassInterval && stop.load() == 0; slept += kStopPoll) {
      std::this_thread::sleep_for(kStopPoll);
    }
  }
  ObjectAccess::ThreadRunning(*api).store(0);
}

}  // namespace

}  // namespace ztgps

void CGPSapi::RunGPSThread() {
  using ztgps::ObjectAccess;
  std::lock_guard<std::mutex> control(ztgps::g_threadControl);
  if (ObjectAccess::ThreadRunning(*this).load() != 0) return;
  std::thread& thread = ObjectAccess::Thread(*this);
  // A thread that ended on its own is collected before a new one starts.
  if (thread.joinable()) thread.join();
  ObjectAccess::StopRequested(*this).store(0);
  ObjectAccess::ThreadRunning(*this).store(1);
  thread = std::thread(ztgps::ThreadMain, this);
}

void CGPSapi::EndGPSThread() {
  using ztgps::ObjectAccess;
  std::lock_guard<std::mutex> control(ztgps::g_threadControl);
  std::thread& thread = ObjectAccess::Thread(*this);
  if (!thread.joinable()) return;
  ObjectAccess::StopRequested(*this).store(1);
  if (thread.get_id() == std::this_thread::get_id()) return;  // cannot wait for itself
  thread.join();
  ObjectAccess::ThreadRunning(*this).store(0);
}
