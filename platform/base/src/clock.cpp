/*
 * Supplies the time that tick counts, sleeps and calendar calls read, from one clock that can be
 * swapped while the process runs. CurrentClock gives the installed clock, or a real one when none
 * is installed. A ManualClock moves only when it is told to, and SetTicks wakes the waiting
 * threads so that they look at their deadlines again.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>

#include "platform/systemtime.h"
#include "platform/threads.h"
#include "platform/ticks.h"

namespace platform::base {
namespace {

class RealClock : public Clock {
 public:
  std::uint64_t Ticks() override {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    return static_cast<std::uint64_t>(ms);
  }
  std::int64_t UtcMs() override {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  std::int32_t BiasMinutes() override {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm_gmtoff counts seconds east of UTC, while the bias is the minutes to add to local time,
    // hence the sign: 7200 gives -120.
    return static_cast<std::int32_t>(-tm.tm_gmtoff / 60);
  }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

RealClock& Real() {
  static RealClock clock;
  return clock;
}

std::atomic<Clock*> g_clock{nullptr};
std::atomic<AdvanceHook> g_advanceHook{nullptr};

}  // namespace

void SetClock(Clock* clock) {
  g_clock.store(clock);
  WakeAll();  // waits measure their deadlines on the new clock
}

Clock& CurrentClock() {
  Clock* c = g_clock.load();
  return c ? *c : Real();
}

void SetAdvanceHook(AdvanceHook hook) { g_advanceHook.store(hook); }

ManualClock::ManualClock(std::uint64_t startTicks, std::int64_t startUtcMs) : ticks_(startTicks), utcMs_(startUtcMs) {}
ManualClock::~ManualClock() = default;

std::uint64_t ManualClock::Ticks() { return ticks_.load(); }
std::int64_t ManualClock::UtcMs() { return utcMs_.load(); }
std::int32_t ManualClock::BiasMinutes() { return bias_.load(); }

void ManualClock::SetTicks(std::uint64_t ticks) {
  std::uint64_t old = ticks_.load();
  // An earlier value is ignored. UTC moves by the same step as the ticks, so going from 1000 to
  // 1050 adds 50 ms to both.
  if (ticks > old) {
    ticks_.store(ticks);
    utcMs_.fetch_add(static_cast<std::int64_t>(ticks - old));
  }
  WakeAll();
}

void ManualClock::SetUtcMs(std::int64_t utcMs) { utcMs_.store(utcMs); }
void ManualClock::SetBiasMinutes(std::int32_t bias) { bias_.store(bias); }

void ManualClock::advance(std::uint32_t ms) {
  // Held across the hook so that overlapping advances add up. A hook must not call advance on the
  // same clock, as this thread would then lock the mutex twice.
  std::lock_guard<std::mutex> lock(advancing_);
  std::uint64_t target = ticks_.load() + ms;
  if (AdvanceHook hook = g_advanceHook.load()) hook(*this, target);
  SetTicks(target);
}

}  // namespace platform::base

std::uint32_t GetTickCount() {
  return static_cast<std::uint32_t>(platform::base::CurrentClock().Ticks());
}

void Sleep(std::uint32_t milliseconds) {
  using namespace platform::base;
  // The condition never holds, so only the deadline ends the wait.
  WaitUntil([] { return false; }, DeadlineAfter(milliseconds));
}
