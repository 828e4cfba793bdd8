/*
 * Checks that a 20 ms sleep advances the tick count by at least 20, and that a new thread's last
 * error starts at 0.
 */
#include "platform/lasterror.h"
#include "platform/ticks.h"

#include <gtest/gtest.h>

#include <thread>

TEST(Ticks, SleepAdvancesTheTickCount) {
  std::uint32_t t0 = GetTickCount();
  Sleep(20);
  EXPECT_GE(GetTickCount() - t0, 20u);
}

TEST(LastError, IsPerThread) {
  SetLastError(ERROR_FILE_NOT_FOUND);
  std::uint32_t other = 1;
  std::thread([&] { other = GetLastError(); }).join();
  EXPECT_EQ(other, 0u);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}
