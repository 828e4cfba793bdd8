// The desktop clock: the current time in whole seconds since 1970 (UTC).
// Tests fix it so that files stamped with the time come out byte for byte.
#pragma once

#include <cstdint>
#include <optional>

class CTime {
 public:
  CTime() = default;
  explicit CTime(std::int64_t seconds) : seconds_(seconds) {}
  // Now, or the time a test has set.
  static CTime GetCurrentTime();
  // Seconds since 1970-01-01 00:00:00 UTC.
  std::int64_t GetTime() const { return seconds_; }

 private:
  std::int64_t seconds_ = 0;
};

namespace classlib {
// Test aid: from now on GetCurrentTime answers `seconds`; nullopt returns
// to the system clock. Process-wide.
void SetClockForTests(std::optional<std::int64_t> seconds);
}  // namespace classlib
