/*
 * Tests threads, events and waits, partly on a manual clock and partly on the real one. With the
 * manual clock, time moves only when a test advances it, so a deadline can be checked to the
 * millisecond. The serve hook test has two threads depend on each other: the main thread waits for
 * a worker to end, while the worker waits for the main thread to answer its request. Clock and
 * hook are process-wide, and whoever installs one removes it again.
 */
#include "platform/clock.h"
#include "platform/systemtime.h"
#include "platform/threads.h"
#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using platform::base::ManualClock;

class ManualTime : public ::testing::Test {
 protected:
  void SetUp() override { platform::base::SetClock(&clock); }
  // Takes the clock out of use before the fixture, which owns it, is destroyed.
  void TearDown() override { platform::base::SetClock(nullptr); }
  ManualClock clock{1000};
};

DWORD SleepThenReturn(void* p) {
  Sleep(500);
  // The parameter comes back as the exit code, which shows that both passed through the thread.
  return static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(p));
}

TEST_F(ManualTime, SleepEndsOnlyWhenTheClockPassesItsDeadline) {
  HANDLE t = CreateThread(nullptr, 0, &SleepThenReturn, reinterpret_cast<void*>(42), 0, nullptr);
  ASSERT_NE(t, nullptr);
  // The clock stands still: the sleeper cannot end however long we wait.
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  // Real time for the worker to reach its Sleep, so that its deadline is 1000 + 500 = 1500 before
  // the clock moves.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, STILL_ACTIVE);
  // Now 1499, one short of the deadline; the next step reaches it exactly.
  clock.advance(499);
  EXPECT_EQ(WaitForSingleObject(t, 0), WAIT_TIMEOUT);
  clock.advance(1);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  ASSERT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_TRUE(platform::base::CloseWaitable(t));
  // The first close removed the handle from the table, so the second finds nothing.
  EXPECT_FALSE(platform::base::CloseWaitable(t));
  EXPECT_EQ(GetTickCount(), 1500u);
}

TEST_F(ManualTime, SystemAndLocalTimeFollowTheClockAndItsBias) {
  // The added 3723004 ms are 1 h (3600000), 2 min (120000), 3 s (3000) and 4 ms.
  clock.SetUtcMs(1262304000000 + 3723004);  // 2010-01-01 01:02:03.004 UTC
  clock.SetBiasMinutes(-120);                // two hours east
  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  GetLocalTime(&local);
  EXPECT_EQ(utc.wYear, 2010);
  EXPECT_EQ(utc.wHour, 1);
  EXPECT_EQ(utc.wMinute, 2);
  EXPECT_EQ(utc.wSecond, 3);
  EXPECT_EQ(utc.wMilliseconds, 4);
  EXPECT_EQ(utc.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(local.wHour, 3);
  TIME_ZONE_INFORMATION tz{};
  EXPECT_EQ(GetTimeZoneInformation(&tz), TIME_ZONE_ID_UNKNOWN);
  EXPECT_EQ(tz.Bias, -120);
  clock.advance(60000);
  GetSystemTime(&utc);
  EXPECT_EQ(utc.wMinute, 3);
}

TEST(Events, AutoResetLetsOneWaitThroughManualResetLetsAll) {
  HANDLE autoEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  SetEvent(autoEvent);
  // This wait takes the signal, so the same wait right after it times out.
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(autoEvent, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_OBJECT_0);
  HANDLE both[2] = {autoEvent, manual};
  // Only the second handle is signalled, hence index 1. Waiting for both then times out, as the
  // auto-reset event is still unset.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_TIMEOUT);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(reinterpret_cast<HANDLE>(0x1234), 0), WAIT_FAILED);
  platform::base::CloseWaitable(autoEvent);
  platform::base::CloseWaitable(manual);
}

// The serve hook stands for the window stand-in carrying out messages sent
// from other threads: a thread blocked in any wait must run it when woken.
std::atomic<int> g_requests{0};
std::atomic<int> g_served{0};
// Set only on the thread that should answer. The hook runs in the asker's own wait too, and
// without this flag the asker could serve itself and prove nothing.
thread_local bool t_serves = false;
void ServeRequests() {
  if (!t_serves) return;
  bool any = false;
  while (g_requests.load() > g_served.load()) {
    g_served.fetch_add(1);
    any = true;
  }
  // Waking everyone also bumps this thread's own wake count, so its wait loops once more. Done
  // without the check, each pass would cause another and the thread would never block.
  if (any) platform::base::WakeAll();  // the asker waits for its answer
}

struct Request {
  DWORD target;
};
DWORD AskAndWaitForAnswer(void* p) {
  auto* r = static_cast<Request*>(p);
  // Counted before the wake, so the woken thread finds it. If the target is not waiting yet, it
  // still sees the count, because a wait runs the hook before it first blocks.
  g_requests.fetch_add(1);
  platform::base::WakeThread(r->target);
  // Blocks until the waiting thread served it: it would deadlock if the
  // wait did not run the hook.
  platform::base::WaitUntil([] { return g_served.load() >= 1; }, platform::base::kNoDeadline);
  return 7;
}

TEST(Waits, AJoiningThreadServesRequestsMeanwhile) {
  g_requests = 0;
  g_served = 0;
  t_serves = true;
  platform::base::SetServeHook(&ServeRequests);
  Request r{GetCurrentThreadId()};
  HANDLE worker = CreateThread(nullptr, 0, &AskAndWaitForAnswer, &r, 0, nullptr);
  // This wait keeps `r` alive until the worker, which holds a pointer to it, has finished.
  EXPECT_EQ(WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(worker, &code);
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(g_served.load(), 1);
  platform::base::CloseWaitable(worker);
  platform::base::SetServeHook(nullptr);
  t_serves = false;
}

TEST(Waits, RealClockTimeoutsEnd) {
  HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::uint32_t t0 = GetTickCount();
  EXPECT_EQ(WaitForSingleObject(e, 30), WAIT_TIMEOUT);
  // Unsigned subtraction gives the right span even if the count wraps in between.
  EXPECT_GE(GetTickCount() - t0, 30u);
  platform::base::CloseWaitable(e);
}

}  // namespace
