// The clock every reading of time and every wait goes through: the tick
// count, the system and local time, the time zone, Sleep and the waits of
// platform/threads.h. The real clock is the machine's; tests install a
// ManualClock, whose time moves only when they say so.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

namespace platform::base {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds of a monotonic count (GetTickCount keeps its low 32 bits).
  virtual std::uint64_t Ticks() = 0;
  // Milliseconds since 1970-01-01 00:00 UTC.
  virtual std::int64_t UtcMs() = 0;
  // Minutes to add to local time to get UTC (west of Greenwich is positive).
  virtual std::int32_t BiasMinutes() = 0;
  // True for a clock whose time moves only when told: waits then have no
  // real-time deadline and end when the clock is moved past it.
  virtual bool Manual() const { return false; }
};

// A clock moved by hand. Ticks start at `startTicks`; system time at
// `startUtcMs`; the bias at 0 (local time is UTC).
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::uint64_t startTicks = 0, std::int64_t startUtcMs = 1262304000000 /* 2010-01-01 */);
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;
  std::uint64_t Ticks() override;
  std::int64_t UtcMs() override;
  std::int32_t BiasMinutes() override;
  bool Manual() const override { return true; }

  // Moves time forward by `ms`. When the window stand-in is present it
  // steps through the timers due on the way, in order, and lets each
  // thread that owns one carry it out before time moves on; otherwise it
  // jumps. Either way every waiting thread wakes to see the new time.
  void advance(std::uint32_t ms);
  // Sets the ticks (never backwards) and wakes every waiting thread; what
  // advance() calls for each step.
  void SetTicks(std::uint64_t ticks);
  void SetUtcMs(std::int64_t utcMs);
  void SetBiasMinutes(std::int32_t bias);

 private:
  std::atomic<std::uint64_t> ticks_;
  std::atomic<std::int64_t> utcMs_;
  std::atomic<std::int32_t> bias_{0};
  std::mutex advancing_;  // one advance at a time
};

// Installs the clock (null: the real one). The caller keeps it alive until
// it installs another; install before threads start reading it.
void SetClock(Clock* clock);
Clock& CurrentClock();

// Steps a manual clock from its time to `target`: the window stand-in
// installs one so that due timers fire in order. It must end with
// clock.SetTicks(target).
using AdvanceHook = void (*)(ManualClock& clock, std::uint64_t target);
void SetAdvanceHook(AdvanceHook hook);

}  // namespace platform::base
