// The date picker: setting and reading dates, refusing dates that do not
// exist, and which user actions tell the parent the new date.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/datepick.h"
#include "platform/gdi.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "testing/tempdir.h"

namespace {

// Drives a date picker as a child of a recording parent window and compares dates as text. Input
// arrives as messages sent straight to the picker or as pen taps on the screen, each tap followed
// by a drain of the message queue. ParentProc turns each date-change notification into a line in
// g_changes, which the tests read to see what the parent heard and in which order. SetUp empties
// that shared list, so no test sees another's entries.
std::vector<std::string> g_changes;

// The last number is the weekday counted from Sunday as 0, so 2002-06-21, a Friday, reads
// "2002-06-21 5".
std::string DateText(const SYSTEMTIME& st) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04u-%02u-%02u %u", st.wYear, st.wMonth, st.wDay, st.wDayOfWeek);
  return buf;
}

LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_NOTIFY) {
    // Other notifications may carry a smaller record, so st is read only once the code has
    // matched.
    const auto* change = reinterpret_cast<const NMDATETIMECHANGE*>(lParam);
    if (change->nmhdr.code == DTN_DATETIMECHANGE) {
      g_changes.push_back(std::to_string(change->nmhdr.idFrom) + " " + DateText(change->st));
    }
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class DatePicker : public ::testing::Test {
 protected:
  void SetUp() override {
    g_changes.clear();
    // The clock must be set before the picker is created, since the picker starts on the clock's
    // today.
    platform::base::SetClock(&clock);
    InitCommonControls();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &ParentProc;
    wc.lpszClassName = u"DateParent";
    RegisterClassW(&wc);
    parent = CreateWindowExW(0, u"DateParent", u"p", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                             nullptr);
    picker = CreateWindowExW(0, DATETIMEPICK_CLASS, u"", WS_CHILD | WS_VISIBLE, 10, 10, 120, 20, parent,
                             reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(1013)), nullptr, nullptr);
    ASSERT_NE(picker, nullptr);
  }
  void TearDown() override {
    for (HWND h : platform::ui::Screen::ZOrder()) DestroyWindow(h);
    Pump();
    // The clock is a member of the fixture, so the global pointer to it is dropped before the
    // fixture is destroyed.
    platform::base::SetClock(nullptr);
  }
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  void Tap(int x, int y) {  // picker client coordinates
    // The parent stands at (0, 26) and the picker at (10, 10) inside it, so Tap(112, 4) lands on
    // screen point (122, 40).
    platform::ui::Screen::TapDown(10 + x, 26 + 10 + y);
    Pump();
    platform::ui::Screen::TapUp(10 + x, 26 + 10 + y);
    Pump();
  }
  // The weekday stays 0 here; the picker works it out itself, as 2002-06-10 reads back with 1.
  // DTM_SETSYSTEMTIME changes the date silently, while kDatePick also notifies the parent.
  bool Set(int y, int m, int d, UINT msg = DTM_SETSYSTEMTIME) {
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(m);
    st.wDay = static_cast<WORD>(d);
    return SendMessageW(picker, msg, GDT_VALID, reinterpret_cast<LPARAM>(&st)) != FALSE;
  }
  std::string Get() {
    SYSTEMTIME st{};
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st)),
              static_cast<LRESULT>(GDT_VALID));
    return DateText(st);
  }
  // 2002-06-21 12:00 UTC.
  platform::base::ManualClock clock{0, 1024660800000LL};
  HWND parent = nullptr;
  HWND picker = nullptr;
};

TEST_F(DatePicker, StartsOnTodayAndSetsOnlyDatesThatExist) {
  EXPECT_EQ(Get(), "2002-06-21 5");
  EXPECT_TRUE(Set(2004, 2, 29));
  EXPECT_EQ(Get(), "2004-02-29 0");
  struct Bad {
    int y, m, d;
  };
  // The last two are real calendar days, refused for their year alone.
  for (const Bad& b : {Bad{2002, 2, 29}, Bad{2002, 13, 1}, Bad{2002, 0, 1}, Bad{2002, 4, 31}, Bad{2002, 1, 0},
                       Bad{1600, 12, 31}, Bad{10000, 1, 1}}) {
    EXPECT_FALSE(Set(b.y, b.m, b.d)) << b.y << "-" << b.m << "-" << b.d;
    EXPECT_FALSE(Set(b.y, b.m, b.d, platform::ui::kDatePick)) << b.y << "-" << b.m << "-" << b.d;
  }
  EXPECT_EQ(Get(), "2004-02-29 0");
  EXPECT_TRUE(g_changes.empty()) << "setting by message tells nothing";
  EXPECT_TRUE(Set(2002, 6, 10, platform::ui::kDatePick));
  EXPECT_EQ(g_changes, std::vector<std::string>{"1013 2002-06-10 1"});
}

TEST_F(DatePicker, UserStepsEachFieldAndTheParentHearsEveryChange) {
  ASSERT_TRUE(Set(2002, 1, 31));
  // The day is selected first; the upper half of the step box steps up and
  // the day wraps within its month.
  Tap(112, 4);
  EXPECT_EQ(Get(), "2002-01-01 2");
  Tap(112, 16);
  EXPECT_EQ(Get(), "2002-01-31 4");
  // The month field (left) steps and keeps the day inside February.
  Tap(4, 10);
  SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Get(), "2002-02-28 4");
  // January keeps day 28, not the earlier 31, and the next step wraps to December within the same
  // year.
  SendMessageW(picker, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageW(picker, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Get(), "2002-12-28 6");
  // The year, reached with the right key.
  SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Get(), "2003-12-28 0");
  // The list also holds 2002-01-28, passed between the two down keys; moving between fields adds
  // no entry.
  EXPECT_EQ(g_changes, (std::vector<std::string>{"1013 2002-01-01 2", "1013 2002-01-31 4", "1013 2002-02-28 4",
                                                 "1013 2002-01-28 1", "1013 2002-12-28 6", "1013 2003-12-28 0"}));
  // The year stops at the end of its range and tells nothing there.
  ASSERT_TRUE(Set(9999, 3, 1));
  g_changes.clear();
  SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
  EXPECT_EQ(Get(), "9999-03-01 1");
  EXPECT_TRUE(g_changes.empty());
}

}  // namespace
