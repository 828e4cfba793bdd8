/*
 * Answers the current time from the system clock, unless a fixed time is set for the whole
 * process.
 */
#include "platform/classlib/time.h"

#include <atomic>
#include <chrono>
#include <limits>

namespace {
// Marks that no time is fixed, so this one value cannot serve as a fixed time.
constexpr std::int64_t kSystemClock = std::numeric_limits<std::int64_t>::min();
std::atomic<std::int64_t> g_fixed{kSystemClock};
}  // namespace

CTime CTime::GetCurrentTime() {
  const std::int64_t fixed = g_fixed.load();
  if (fixed != kSystemClock) return CTime(fixed);
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return CTime(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

namespace classlib {
void SetClockForTests(std::optional<std::int64_t> seconds) { g_fixed = seconds ? *seconds : kSystemClock; }
}  // namespace classlib
