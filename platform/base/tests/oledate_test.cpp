/*
 * Checks conversion of calendar times to day counts whose fraction is the time of day, first from
 * fixed cases, then from a manual clock.
 */
#include "platform/oledate.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace {

// Before day 0 the time still adds to the magnitude: 29 December at 06:00 is day -1 with fraction
// 0.25, giving -1.25, not -0.75.
TEST(OleDate, DaysSinceTheEndOf1899) {
  struct Case {
    WORD year, month, day, hour, minute;
    double date;
  } cases[] = {
      {1899, 12, 30, 0, 0, 0.0},   {1899, 12, 31, 6, 0, 1.25},  {1899, 12, 29, 6, 0, -1.25},
      {1900, 1, 1, 0, 0, 2.0},     {1900, 3, 1, 0, 0, 61.0},    {2000, 2, 29, 12, 0, 36585.5},
      {2026, 12, 13, 18, 0, 46369.75},
  };
  for (const Case& c : cases) {
    SYSTEMTIME t{c.year, c.month, 0, c.day, c.hour, c.minute, 0, 0};
    double date = -99;
    ASSERT_TRUE(SystemTimeToVariantTime(&t, &date));
    EXPECT_DOUBLE_EQ(date, c.date) << c.year << "-" << c.month << "-" << c.day;
  }
  SYSTEMTIME bad{2026, 13, 0, 1, 0, 0, 0, 0};
  double untouched = 7;
  EXPECT_FALSE(SystemTimeToVariantTime(&bad, &untouched));
  EXPECT_EQ(untouched, 7);
}

TEST(OleDate, CurrentIsTheClocksLocalTime) {
  // 2010-01-01 00:00 UTC, one hour east of Greenwich: 01:00 local.
  platform::base::ManualClock clock;
  // Bias is UTC minus local time, so zones to the east are negative.
  clock.SetBiasMinutes(-60);
  platform::base::SetClock(&clock);
  EXPECT_DOUBLE_EQ(platform::CurrentOleDate(), 40179.0 + 1.0 / 24);
  platform::base::SetClock(nullptr);
}

}  // namespace
