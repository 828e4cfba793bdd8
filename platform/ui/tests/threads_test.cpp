// Sends across threads and the headless driver: a worker that sends to the
// user-interface thread while it sleeps, runs a modal loop or joins the
// worker must be served, never deadlock.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <atomic>

#include "platform/clock.h"
#include "platform/threads.h"
#include "platform/ticks.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "ui/test_app.h"

namespace {

std::atomic<int> g_served{0};

LRESULT Counter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) {
    g_served.fetch_add(1);
    return static_cast<LRESULT>(wParam) * 2;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND g_main = nullptr;

void MakeMain() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Counter;
  wc.lpszClassName = u"Counter";
  RegisterClassW(&wc);
  g_main = CreateWindowExW(0, u"Counter", u"Main", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

struct Job {
  HWND target;
  LRESULT answer = 0;
};

DWORD SendFromWorker(void* p) {
  auto* job = static_cast<Job*>(p);
  job->answer = SendMessageW(job->target, WM_USER, 21, 0);
  return 0;
}

enum class Wait { Sleep, Join, MessageBox };

class CrossThread : public ::testing::TestWithParam<Wait> {};

TEST_P(CrossThread, AWorkerSendingToTheUiThreadIsServedInEveryWait) {
  g_served = 0;
  ui::test::App app(&MakeMain);
  static Job job;
  job = Job{g_main};
  static HANDLE worker = nullptr;
  static std::atomic<int> joined{0};
  joined = 0;
  Wait how = GetParam();
  app.run([how] {
    worker = CreateThread(nullptr, 0, &SendFromWorker, &job, 0, nullptr);
    switch (how) {
      case Wait::Sleep:
        Sleep(1000);  // ends only when the test moves the clock
        break;
      case Wait::Join:
        WaitForSingleObject(worker, INFINITE);
        joined = 1;
        break;
      case Wait::MessageBox:
        MessageBoxW(g_main, u"Waiting", u"Test", MB_OK);
        break;
    }
  });
  // The worker got its answer while the thread still waits (or after the
  // join it was waiting for).
  for (int i = 0; i < 2000 && WaitForSingleObject(worker, 0) == WAIT_TIMEOUT; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(WaitForSingleObject(worker, 0), WAIT_OBJECT_0);
  // The worker's end wakes the joining thread, which then runs what follows
  // its wait: look once it has gone idle again.
  app.waitIdle();
  EXPECT_EQ(job.answer, 42);
  EXPECT_EQ(g_served.load(), 1);
  if (how == Wait::Join) {
    EXPECT_EQ(joined.load(), 1);
  }
  if (how == Wait::Sleep) app.advance(1000);
  if (how == Wait::MessageBox) app.answer(IDOK, u"Waiting");
  EXPECT_FALSE(app.topModal());
  platform::base::CloseWaitable(worker);
}

INSTANTIATE_TEST_SUITE_P(Waits, CrossThread, ::testing::Values(Wait::Sleep, Wait::Join, Wait::MessageBox));

// Under the real clock: a timer set by a sent message's handler while the
// thread waits in GetMessage fires on time, not at the next unrelated wake.
LRESULT SetsATimer(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) SetTimer(hwnd, 1, 20, nullptr);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(CrossThreadSends, ATimerSetWhileTheThreadWaitsFiresOnTheRealClock) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &SetsATimer;
  wc.lpszClassName = u"SetsATimer";
  RegisterClassW(&wc);
  static HWND h = CreateWindowExW(0, u"SetsATimer", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  static DWORD self = GetCurrentThreadId();
  HANDLE worker = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        SendMessageW(h, WM_USER, 0, 0);
        Sleep(3000);  // long after the timer: only a late timer lets this come first
        PostThreadMessageW(self, WM_APP, 0, 0);
        return 0;
      },
      nullptr, 0, nullptr);
  MSG m;
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_TIMER);
  KillTimer(h, 1);
  while (m.message != WM_APP) GetMessageW(&m, nullptr, 0, 0);
  WaitForSingleObject(worker, INFINITE);
  platform::base::CloseWaitable(worker);
  DestroyWindow(h);
}

TEST(CrossThreadSends, ToADeadWindowOrEndedThreadReturnZeroAtOnce) {
  static HWND made = nullptr;
  HANDLE t = CreateThread(
      nullptr, 0,
      [](void*) -> DWORD {
        MakeMain();
        made = g_main;
        return 0;  // ends with its window alive
      },
      nullptr, 0, nullptr);
  WaitForSingleObject(t, INFINITE);
  platform::base::CloseWaitable(t);
  EXPECT_EQ(SendMessageW(made, WM_USER, 1, 0), 0);
  EXPECT_FALSE(IsWindow(made));  // went with its thread
}

TEST(CrossThreadSends, TwoThreadsSendingToEachOtherDoNotDeadlock) {
  g_served = 0;
  ui::test::App app(&MakeMain);
  static LRESULT got = 0;
  app.run([] {
    struct W {
      static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        if (m == WM_USER + 1) return SendMessageW(reinterpret_cast<HWND>(l), WM_USER, 5, 0) + 1;
        return DefWindowProcW(h, m, w, l);
      }
    };
    static std::atomic<HWND> peer{nullptr};
    HANDLE worker = CreateThread(
        nullptr, 0,
        [](void* main) -> DWORD {
          WNDCLASSW wc{};
          wc.lpfnWndProc = &W::Proc;
          wc.lpszClassName = u"Peer";
          RegisterClassW(&wc);
          peer = CreateWindowExW(0, u"Peer", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
          MSG m;
          while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
          DestroyWindow(peer.load());
          (void)main;
          return 0;
        },
        nullptr, 0, nullptr);
    while (!IsWindow(peer)) Sleep(0);
    // The peer's handler sends back to us while we wait for its answer.
    got = SendMessageW(peer, WM_USER + 1, 0, reinterpret_cast<LPARAM>(g_main));
    PostThreadMessageW(GetWindowThreadProcessId(peer, nullptr), WM_QUIT, 0, 0);
    WaitForSingleObject(worker, INFINITE);
    platform::base::CloseWaitable(worker);
  });
  EXPECT_EQ(got, 11);
}

// --- Timers in modal loops and message boxes --------------------------------------------
std::atomic<int> g_ticks{0};
void Tick(HWND, UINT, UINT_PTR, DWORD) { g_ticks.fetch_add(1); }

TEST(DriverTimers, FireWhileAMessageBoxWaits) {
  g_ticks = 0;
  ui::test::App app(&MakeMain);
  app.run([] {
    SetTimer(g_main, 1, 1000, &Tick);
    MessageBoxW(g_main, u"Still ticking?", nullptr, MB_YESNO | MB_ICONQUESTION);
  });
  ASSERT_TRUE(app.topModal());
  EXPECT_EQ(app.topModal()->caption, u"Error");  // a null caption
  app.advance(3000);
  EXPECT_EQ(g_ticks.load(), 3);
  app.answer(IDYES, u"Still ticking?");
  EXPECT_FALSE(app.topModal());
}

TEST(Driver, TapsReachButtonsAndTheAnswerIsReturned) {
  ui::test::App app(&MakeMain);
  static int result = 0;
  app.run([] { result = MessageBoxW(g_main, u"Go on?", u"Question", MB_OKCANCEL); });
  auto top = app.topModal();
  ASSERT_TRUE(top);
  HWND cancel = GetDlgItem(top->hwnd, IDCANCEL);
  RECT r;
  GetWindowRect(cancel, &r);
  app.tap((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  EXPECT_FALSE(app.topModal());
  EXPECT_EQ(result, IDCANCEL);
  // The owner was disabled meanwhile and is back.
  EXPECT_TRUE(app.read<BOOL>([] { return IsWindowEnabled(g_main); }));
}

TEST(Driver, AMessageBoxWithoutOwnerAndOnlyTheOwnThreadDestroysAWindow) {
  ui::test::App app(&MakeMain);
  static int result = 0;
  app.run([] { result = MessageBoxW(nullptr, u"No owner", u"Lone", MB_OK | MB_ICONASTERISK); });
  ASSERT_TRUE(app.topModal());
  EXPECT_TRUE(app.read<BOOL>([] { return IsWindowEnabled(g_main); }));  // nothing disabled
  EXPECT_FALSE(DestroyWindow(app.topModal()->hwnd));                      // not from this thread
  app.key(VK_RETURN);
  EXPECT_FALSE(app.topModal());
  EXPECT_EQ(result, IDOK);
}

TEST(Driver, ADragOffAButtonDoesNotClickIt) {
  ui::test::App app(&MakeMain);
  static int result = 0;
  app.run([] { result = MessageBoxW(g_main, u"Sure?", u"Drag", MB_YESNO); });
  HWND yes = GetDlgItem(app.topModal()->hwnd, IDYES);
  RECT r;
  GetWindowRect(yes, &r);
  int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  app.drag(x, y, x, y + 60);  // pressed, then released off the button
  ASSERT_TRUE(app.topModal());
  EXPECT_EQ(app.read<LRESULT>([yes] { return SendMessageW(yes, BM_GETSTATE, 0, 0); }), 0);
  app.drag(x, y, x + 3, y + 2);  // released still on it
  EXPECT_FALSE(app.topModal());
  EXPECT_EQ(result, IDYES);
}

TEST(Driver, AMessageBoxLeftUnansweredIsCancelledAndFailsTheTest) {
  static int result = 0;
  EXPECT_NONFATAL_FAILURE_ON_ALL_THREADS(
      {
        ui::test::App app(&MakeMain);
        app.setDeadline(std::chrono::milliseconds(50));
        app.run([] { result = MessageBoxW(g_main, u"Nobody answers", u"Forgotten", MB_OKCANCEL); });
        for (int i = 0; i < 500 && app.topModal(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(app.topModal());
      },
      "caption \"Forgotten\", text \"Nobody answers\"");
  EXPECT_EQ(result, IDCANCEL);
}

}  // namespace
