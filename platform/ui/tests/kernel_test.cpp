// The window kernel on one thread: handles, classes, subclassing, message
// order, queues, timers under the manual clock, and modal loops.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/lasterror.h"
#include "platform/ticks.h"
#include "platform/resources.h"
#include "platform/threads.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"

namespace {

using platform::ui::DialogItem;
using platform::ui::DialogTemplate;
using platform::ui::ResourceModule;

// What LoggingProc saw, oldest first, as a window's tag and a message name, for example
// "p:create". Tests compare it whole, so an unexpected extra entry fails as well as a missing one.
std::vector<std::string> g_log;

// Messages without a name here stay out of the log. Naming another one changes the sequences the
// order tests expect.
std::string Name(UINT msg) {
  switch (msg) {
    case WM_CREATE: return "create";
    case WM_SIZE: return "size";
    case WM_MOVE: return "move";
    case WM_SHOWWINDOW: return "show";
    case WM_ACTIVATE: return "activate";
    case WM_DESTROY: return "destroy";
    case WM_NCDESTROY: return "ncdestroy";
    case WM_SETFOCUS: return "setfocus";
    case WM_KILLFOCUS: return "killfocus";
    case WM_TIMER: return "timer";
    default: return "";
  }
}

LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::string n = Name(msg);
  if (!n.empty()) {
    wchar_t tag = static_cast<wchar_t>(GetWindowLongW(hwnd, GWL_USERDATA));
    // The tag is kept in the window's user data, but that is still empty when WM_CREATE arrives,
    // so for this one message it is read from the creation parameter. The block below then stores
    // it, in time for the size and move messages that follow.
    if (msg == WM_CREATE) tag = static_cast<wchar_t>(reinterpret_cast<std::uintptr_t>(
                              reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    g_log.push_back(std::string(1, static_cast<char>(tag)) + ":" + n);
  }
  if (msg == WM_CREATE)
    SetWindowLongW(hwnd, GWL_USERDATA,
                   static_cast<LONG_PTR>(reinterpret_cast<std::uintptr_t>(
                       reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams)));
  if (msg == WM_TIMER) g_log.push_back("timer " + std::to_string(wParam));
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Packs the letter into the pointer value itself; it points at nothing and must never be
// dereferenced.
void* Tag(char c) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(c)); }

// Runs windows, queue and clock all on the test's own thread, so nothing is delivered until a test
// pumps, sends or advances the clock.
class Kernel : public ::testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    platform::base::SetClock(&clock);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &LoggingProc;
    wc.lpszClassName = u"Logging";
    RegisterClassW(&wc);  // a second registration in a later test fails harmlessly
  }
  void TearDown() override {
    // Windows go before the queue is drained: removing a WM_PAINT does not validate its window, so
    // a live window with something to paint would keep the loop below going. A handle already dead
    // by its turn merely makes DestroyWindow fail.
    for (HWND h : platform::ui::Screen::ZOrder()) DestroyWindow(h);
    MSG m;
    // Messages are dropped without dispatch so that none reaches the next test, which shares this
    // thread's queue.
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
    // The clock is a member of the fixture, so it must be uninstalled before the fixture is
    // destroyed.
    platform::base::SetClock(nullptr);
  }
  // Visible by default, with a one-letter title. Giving a parent adds WS_CHILD, and the position
  // then counts from the parent's client area.
  HWND Make(char tag, HWND parent = nullptr, DWORD style = WS_VISIBLE) {
    if (parent) style |= WS_CHILD;
    return CreateWindowExW(0, u"Logging", u"w", style, 0, 26, 100, 100, parent, nullptr, nullptr, Tag(tag));
  }
  // Dispatches until nothing is left, paints and due timers included, and returns instead of
  // waiting for more.
  void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  platform::base::ManualClock clock{0};
};

TEST_F(Kernel, ClassesRegisterOnceInAnyLetterCase) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &DefWindowProcW;
  // Differs only in case from the class SetUp registered, so it must clash; the creation below
  // finds the class by a third spelling.
  wc.lpszClassName = u"LOGGING";
  EXPECT_EQ(RegisterClassW(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
  HWND h = CreateWindowExW(0, u"logging", u"x", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, Tag('a'));
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetWindowLongW(h, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&LoggingProc));  // the first stays
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"x", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(Kernel, StaleHandlesFailEvenWhenTheirSlotIsReused) {
  HWND a = Make('a');
  ASSERT_TRUE(DestroyWindow(a));
  // With the slot taken again, a handle that was only a slot number would now reach b. The calls
  // on a must fail instead.
  HWND b = Make('b');  // takes the freed slot
  EXPECT_NE(a, b);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(SetWindowTextW(a, u"x"));
  EXPECT_EQ(SendMessageW(a, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_FALSE(PostMessageW(a, WM_USER, 0, 0));
  EXPECT_FALSE(DestroyWindow(a));
  EXPECT_TRUE(IsWindow(b));
  EXPECT_EQ(GetWindowTextLengthW(b), 1);
}

TEST_F(Kernel, CreateAndDestroySendTheirMessagesInOrder) {
  HWND top = Make('p');
  HWND child = Make('c', top);
  (void)child;
  // A visible top-level window is also activated and given the focus; the child stops after its
  // show message.
  EXPECT_EQ(g_log, (std::vector<std::string>{"p:create", "p:size", "p:move", "p:show", "p:activate", "p:setfocus",
                                             "c:create", "c:size", "c:move", "c:show"}));
  g_log.clear();
  // The first p:activate below is the window losing its activation, sent before it hears
  // WM_DESTROY.
  DestroyWindow(top);
  // Parents hear WM_DESTROY first, children WM_NCDESTROY first.
  EXPECT_EQ(g_log, (std::vector<std::string>{"p:activate", "p:destroy", "c:destroy", "c:ncdestroy", "p:ncdestroy"}));
}

TEST_F(Kernel, CreateFailsWhenWmCreateSaysSo) {
  WNDCLASSW wc{};
  wc.lpszClassName = u"Refuses";
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    // Refusing creation must undo it completely: the caller gets null, and no half-made window
    // stays in the stacking order even though WS_VISIBLE was asked for.
    if (m == WM_CREATE) return -1;
    return DefWindowProcW(h, m, w, l);
  };
  RegisterClassW(&wc);
  EXPECT_EQ(CreateWindowExW(0, u"Refuses", u"", WS_VISIBLE, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_TRUE(platform::ui::Screen::ZOrder().empty());
}

// The procedure that Subclass replaced. It is a global because a window procedure is handed no
// context of its own, and it must be set before the window gets its next message.
WNDPROC g_base = nullptr;
// Answers one private message itself and hands the rest to the old procedure through
// CallWindowProcW, so text and default handling keep working.
LRESULT Subclass(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER + 1) return 77;
  return CallWindowProcW(g_base, hwnd, msg, wParam, lParam);
}

TEST_F(Kernel, SubclassingTakesSomeMessagesAndPassesTheRest) {
  HWND h = Make('s');
  g_base = reinterpret_cast<WNDPROC>(SetWindowLongW(h, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Subclass)));
  EXPECT_EQ(g_base, &LoggingProc);
  EXPECT_EQ(SendMessageW(h, WM_USER + 1, 0, 0), 77);
  SetWindowTextW(h, u"passed on");
  char16_t buf[32];
  EXPECT_EQ(GetWindowTextW(h, buf, 32), 9);
  EXPECT_EQ(std::u16string(buf), u"passed on");
  // A buffer of 4 holds three characters and the terminator; the count returned leaves the
  // terminator out.
  EXPECT_EQ(GetWindowTextW(h, buf, 4), 3);  // cut to the buffer
  EXPECT_EQ(std::u16string(buf), u"pas");
}

TEST_F(Kernel, ClosingTheForegroundActivatesTheNextAndRepaintsIt) {
  HWND a = Make('a');
  HWND b = Make('b');
  EXPECT_EQ(GetForegroundWindow(), b);
  // Paints both windows, so a has nothing left to repaint. Any update region found on it later
  // must come from b going away, since b has the same rectangle and covers it.
  Pump();
  RECT r;
  EXPECT_FALSE(GetUpdateRect(a, &r, FALSE));
  g_log.clear();
  DestroyWindow(b);
  EXPECT_EQ(GetForegroundWindow(), a);
  // Both windows get WM_ACTIVATE: b first as it loses the foreground, then a as it gains it.
  EXPECT_EQ(g_log.front(), "b:activate");
  EXPECT_EQ(g_log[1], "a:activate");
  EXPECT_TRUE(GetUpdateRect(a, &r, FALSE));  // uncovered: painted again
}

TEST_F(Kernel, PeekingLeavesATapQueuedAndFiltersTakeByWindowAndRange) {
  HWND a = Make('a');
  HWND b = Make('b');
  // Works off the first paints. A WM_PAINT still pending for b would make the look that expects
  // nothing for b succeed.
  Pump();
  // The queue now holds the tap for a, WM_USER for b and WM_USER + 5 for a. The looks below take
  // them in the order second, third, first.
  PostMessageW(a, WM_LBUTTONDOWN, 1, MAKELPARAM(5, 6));
  PostMessageW(b, WM_USER, 0, 0);
  PostMessageW(a, WM_USER + 5, 0, 0);
  MSG m;
  // A draw that looks for waiting input sees the tap and leaves it.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, a);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  // By window: b's message only.
  ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  // Two messages for a are still queued, but the window filter hides them.
  EXPECT_FALSE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
  // By range: skips the tap, which stays first in line.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 5);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_LBUTTONDOWN);
  EXPECT_EQ(GET_X_LPARAM(m.lParam), 5);
}

TEST_F(Kernel, QuitComesAfterPostedMessagesAndPaintAfterThem) {
  HWND a = Make('a');
  // The new window already has a paint pending, so all three kinds wait together: a posted
  // message, the quit and the paint.
  PostMessageW(a, WM_USER, 0, 0);
  PostQuitMessage(3);
  MSG m;
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER);
  // GetMessageW returns zero for WM_QUIT, with the exit code in wParam. The quit is used up by
  // this, so the next call goes on to the paint.
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.wParam, 3u);
  ASSERT_TRUE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_PAINT);  // made only once the queue is empty
}

// --- Timers -------------------------------------------------------------------------
std::vector<std::string> g_fired;
// Records a tick as its kind, id and time, for example "proc 5@1000". A timer set without a window
// passes a null handle and is logged as "lone".
void CALLBACK_Proc(HWND hwnd, UINT, UINT_PTR id, DWORD time) {
  g_fired.push_back((hwnd ? "proc " : "lone ") + std::to_string(id) + "@" + std::to_string(time));
}

LRESULT TimerWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_TIMER) {
    g_fired.push_back("timer " + std::to_string(wParam) + "@" + std::to_string(GetTickCount()));
    // Timer 9 ends while its own tick is still being handled, so it must not be scheduled again
    // afterwards.
    if (wParam == 9) KillTimer(hwnd, 9);  // killable in its own handler
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// Adds a window whose ticks are recorded in g_fired. Its first messages are pumped away, so each
// test starts at time 0 with an empty queue.
class Timers : public Kernel {
 protected:
  void SetUp() override {
    Kernel::SetUp();
    g_fired.clear();
    WNDCLASSW wc{};
    wc.lpfnWndProc = &TimerWindow;
    wc.lpszClassName = u"TimerWindow";
    RegisterClassW(&wc);
    w = CreateWindowExW(0, u"TimerWindow", u"t", WS_VISIBLE, 0, 26, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Pump();
  }
  HWND w = nullptr;
};

TEST_F(Timers, FireInDueOrderUnderTheManualClock) {
  SetTimer(w, 1, 300, nullptr);
  SetTimer(w, 2, 200, nullptr);
  SetTimer(w, 9, 250, nullptr);  // kills itself the first time
  // There is no Pump here: advance itself delivers each tick at its due time. Periods of 300 and
  // 200 give 300, 600 and 200, 400, 600, while timer 9 gives only 250.
  clock.advance(650);
  EXPECT_EQ(g_fired, (std::vector<std::string>{"timer 2@200", "timer 9@250", "timer 1@300", "timer 2@400",
                                               "timer 1@600", "timer 2@600"}));  // ties: the older first
}

TEST_F(Timers, LateTicksCoalesceIntoOne) {
  SetTimer(w, 1, 100, nullptr);
  // SetTicks only jumps the clock, unlike advance, and delivers nothing until the queue is pumped.
  clock.SetTicks(1000);  // ten periods pass with nobody pumping
  Pump();
  EXPECT_EQ(g_fired, (std::vector<std::string>{"timer 1@1000"}));
  // The missed ticks are not caught up: the next is due a full period after 1000, so 1099 is still
  // quiet and 1100 fires.
  clock.advance(99);
  EXPECT_EQ(g_fired.size(), 1u);
  clock.advance(1);
  EXPECT_EQ(g_fired.back(), "timer 1@1100");
}

TEST_F(Timers, AProcedureTakesTheTickInPlaceOfTheWindowWithOrWithoutOne) {
  SetTimer(w, 5, 1000, &CALLBACK_Proc);
  // Without a window the id passed in does not count; the returned one is the timer's name, and
  // KillTimer needs it. No window owns this timer, so destroying windows would not end it.
  UINT_PTR lone = SetTimer(nullptr, 0, 1500, &CALLBACK_Proc);
  EXPECT_NE(lone, 0u);
  clock.advance(1500);
  // No "timer 5" entry appears, which shows the window did not get the tick as well.
  EXPECT_EQ(g_fired,
            (std::vector<std::string>{"proc 5@1000", "lone " + std::to_string(lone) + "@1500"}));
  EXPECT_TRUE(KillTimer(nullptr, lone));
  EXPECT_TRUE(KillTimer(w, 5));
  EXPECT_FALSE(KillTimer(w, 5));
}

TEST_F(Timers, PeriodZeroRunsAtTenMilliseconds) {
  // A period of zero is raised to 10; taken literally, the timer would be due again the moment it
  // fired.
  SetTimer(w, 1, 0, nullptr);
  clock.advance(30);
  EXPECT_EQ(g_fired, (std::vector<std::string>{"timer 1@10", "timer 1@20", "timer 1@30"}));
}

TEST_F(Timers, TimersAndPaintWaitForTheQueueToEmpty) {
  SetTimer(w, 1, 10, nullptr);
  // Makes the timer due without delivering it, so that the post, the paint and the tick all wait
  // at once.
  clock.SetTicks(10);
  InvalidateRect(w, nullptr, TRUE);
  PostMessageW(w, WM_USER, 0, 0);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_PAINT);
  // The paint has to be handled here: while the window stays invalid, WM_PAINT would come up again
  // ahead of the timer.
  DispatchMessageW(&m);
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_TIMER);
}

// QueueIdle takes a thread and a span in milliseconds. The test adds one kind of waiting work at a
// time, checks that the queue is no longer idle, and clears it before the next.
TEST_F(Timers, QueueIdleSeesPostsPaintsQuitAndTimersDueSoon) {
  const DWORD self = GetCurrentThreadId();
  EXPECT_TRUE(platform::ui::QueueIdle(self, 0));
  PostMessageW(w, WM_USER, 0, 0);
  EXPECT_FALSE(platform::ui::QueueIdle(self, 0));
  Pump();
  InvalidateRect(w, nullptr, FALSE);
  EXPECT_FALSE(platform::ui::QueueIdle(self, 0));
  Pump();
  ShowWindow(w, SW_HIDE);
  InvalidateRect(w, nullptr, FALSE);  // a hidden window is never painted
  EXPECT_TRUE(platform::ui::QueueIdle(self, 0));
  SetTimer(w, 1, 50, nullptr);
  // The timer is due in 50 ms and the limit is inclusive: a span of 49 is still idle, 50 is not.
  EXPECT_TRUE(platform::ui::QueueIdle(self, 49));
  EXPECT_FALSE(platform::ui::QueueIdle(self, 50));
  KillTimer(w, 1);
  PostQuitMessage(0);
  EXPECT_FALSE(platform::ui::QueueIdle(self, 0));
  MSG m;
  // Taking the quit message clears it, so the queue is idle again.
  EXPECT_FALSE(GetMessageW(&m, nullptr, 0, 0));
  EXPECT_TRUE(platform::ui::QueueIdle(self, 0));
}

// --- The presenter's event pump ---------------------------------------------------------
std::vector<DWORD> g_pumpedOn;
// Where RecordingPump posts its tap; set it before the pump is installed.
HWND g_pumpTarget = nullptr;
// Stands in for a presenter: notes the thread of each call, and posts a tap only on the first call
// after g_pumpedOn was cleared.
void RecordingPump() {
  g_pumpedOn.push_back(GetCurrentThreadId());
  // Input found by the pump is posted, as a tap from the screen would be.
  if (g_pumpedOn.size() == 1) PostMessageW(g_pumpTarget, WM_LBUTTONDOWN, 1, MAKELPARAM(3, 4));
}

TEST_F(Kernel, TheEventPumpRunsAtEveryLookOfItsOwnThreadOnly) {
  g_pumpedOn.clear();
  g_pumpTarget = Make('a');
  Pump();
  // The list must be empty when the pump is installed, or the call that posts the tap would
  // already be spent.
  g_pumpedOn.clear();
  const DWORD self = GetCurrentThreadId();
  platform::ui::SetEventPump(self, &RecordingPump);
  // A draw's look for a tap finds the one the pump posted in that look.
  MSG m;
  // Succeeds only if the pump runs before the queue is searched, as nothing else has posted a tap.
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  EXPECT_EQ(m.hwnd, g_pumpTarget);
  ASSERT_FALSE(g_pumpedOn.empty());
  // A wait pumps too; another thread's waits do not.
  std::size_t before = g_pumpedOn.size();
  DWORD other = 0;
  // The second thread peeks and sleeps, both of which would pump on the first thread. The calls
  // counted during this time come from the wait below, and the loop over the ids shows that none
  // came from the other thread.
  HANDLE t = CreateThread(
      nullptr, 0,
      [](void* p) -> DWORD {
        *static_cast<DWORD*>(p) = GetCurrentThreadId();
        MSG mm;
        PeekMessageW(&mm, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(0);
        return 0;
      },
      &other, 0, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
  platform::base::CloseWaitable(t);
  EXPECT_GT(g_pumpedOn.size(), before);
  for (DWORD id : g_pumpedOn) EXPECT_EQ(id, self);
  // A null pump uninstalls it; later tests on this thread would otherwise keep calling
  // RecordingPump.
  platform::ui::SetEventPump(self, nullptr);
  before = g_pumpedOn.size();
  PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  EXPECT_EQ(g_pumpedOn.size(), before);
}

// --- Dialogs ------------------------------------------------------------------------
ResourceModule& TestModule() {
  // Built on first use and never freed, because the module is registered by its bare pointer and
  // the dialog tests share it. Dialog 100 is its only template; sizes and positions are in dialog
  // units.
  static ResourceModule* module = [] {
    auto* m = new ResourceModule("kernel tests");
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.cx = 137;
    t.cy = 130;
    t.caption = u"Toy";
    t.items.push_back(DialogItem{u"STATIC", u"Hello", 10, 4, 4, 100, 10, WS_CHILD | WS_VISIBLE});
    t.items.push_back(DialogItem{u"BUTTON", u"OK", IDOK, 4, 20, 40, 14, WS_CHILD | WS_VISIBLE | WS_TABSTOP});
    m->AddDialog(100, t);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return *module;
}

// Shared record of the nested dialogs: dialogs holds them in opening order with the outermost at
// index 0, and log notes what each inner call returned.
struct Nest {
  int depth = 0;
  std::vector<HWND> dialogs;
  std::vector<std::string> log;
};
// Points at a local of the running test, so it is set before the first dialog opens and cleared at
// the end.
Nest* g_nest = nullptr;

// Opens dialogs up to level 4, each from within the one before. Level 4 ends level 1 with 101 and
// itself with 104; level 3 then logs 104 and ends with 103, level 2 logs 103 and ends with 102,
// and level 1 logs 102. Its own loop can return 101 only then.
BOOL NestProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    g_nest->dialogs.push_back(hwnd);
    SetWindowLongW(hwnd, DWL_USER, lParam);
    // Posted rather than handled at once, so the next dialog opens from this one's running message
    // loop and not during its initialisation.
    PostMessageW(hwnd, WM_APP, 0, 0);
    return TRUE;
  }
  if (msg == WM_APP) {
    int level = static_cast<int>(GetWindowLongW(hwnd, DWL_USER));
    if (level < 4) {
      INT_PTR r = DialogBoxParamW(TestModule().instance(), MAKEINTRESOURCE(100), hwnd, &NestProc, level + 1);
      g_nest->log.push_back("inner of " + std::to_string(level) + " gave " + std::to_string(r));
      // A middle dialog ends when its inner one returns; the outermost
      // was ended meanwhile by the innermost, and its loop unwinds last.
      if (level > 1) EndDialog(hwnd, 100 + level);
    } else {
      // The innermost ends the outermost first, then itself.
      EndDialog(g_nest->dialogs[0], 100 + 1);
      // EndDialog only sets the result and a mark; the window lives until its own loop gets
      // control back.
      EXPECT_TRUE(IsWindow(g_nest->dialogs[0]));  // only marked
      EndDialog(hwnd, 100 + level);
    }
    return TRUE;
  }
  return FALSE;
}

TEST_F(Kernel, NestedModalDialogsEndedOutOfOrderUnwindInOrder) {
  HWND owner = Make('o');
  Nest nest;
  g_nest = &nest;
  INT_PTR r = DialogBoxParamW(TestModule().instance(), MAKEINTRESOURCE(100), owner, &NestProc, 1);
  EXPECT_EQ(r, 101);
  EXPECT_EQ(nest.log, (std::vector<std::string>{"inner of 3 gave 104", "inner of 2 gave 103", "inner of 1 gave 102"}));
  for (HWND d : nest.dialogs) EXPECT_FALSE(IsWindow(d));
  // Each dialog disabled the window that owned it, so the full unwinding must leave the outermost
  // owner enabled and in front.
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(GetForegroundWindow(), owner);
  g_nest = nullptr;
}

TEST_F(Kernel, AModalDialogDisablesItsOwnerWhileItRuns) {
  HWND owner = Make('o');
  struct P {
    // A static member cannot see the test's locals, so the address of the result travels as the
    // dialog's parameter and is kept in DWL_USER for the later message.
    static BOOL Proc(HWND h, UINT m, WPARAM, LPARAM l) {
      if (m == WM_INITDIALOG) {
        *reinterpret_cast<BOOL*>(l) = -1;
        SetWindowLongW(h, DWL_USER, l);
        PostMessageW(h, WM_APP, 0, 0);
        return TRUE;
      }
      if (m == WM_APP) {
        *reinterpret_cast<BOOL*>(GetWindowLongW(h, DWL_USER)) = IsWindowEnabled(GetParent(h));
        EndDialog(h, 7);
        return TRUE;
      }
      return FALSE;
    }
  };
  // The start value shows how far things got: 5 means the dialog never initialised, -1 that WM_APP
  // never came. Only the check inside the running dialog can leave FALSE.
  BOOL enabledInside = 5;
  EXPECT_EQ(DialogBoxParamW(TestModule().instance(), MAKEINTRESOURCE(100), owner, &P::Proc,
                            reinterpret_cast<LPARAM>(&enabledInside)),
            7);
  EXPECT_EQ(enabledInside, FALSE);
  EXPECT_TRUE(IsWindowEnabled(owner));
  // There is no template 999, so the call fails before any dialog exists and the null parameter is
  // never used by the procedure.
  EXPECT_EQ(DialogBoxParamW(TestModule().instance(), MAKEINTRESOURCE(999), owner, &P::Proc, 0), -1);
}

TEST_F(Kernel, TemplatesFillTheScreenWidthAndKeepTheirFont) {
  HWND d = CreateDialogParamW(TestModule().instance(), MAKEINTRESOURCE(100), nullptr,
                              [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }, 0);
  ASSERT_NE(d, nullptr);
  RECT r;
  GetWindowRect(d, &r);
  // Four horizontal units make 7 pixels and eight vertical ones 16, so 137 units are 239.75,
  // rounded to 240, and 130 units are 260.
  EXPECT_EQ(r.right - r.left, 240);  // 137 units
  EXPECT_EQ(r.bottom - r.top, 260);  // 130 units, between the bars
  EXPECT_EQ(r.top, 26);
  HWND ok = GetDlgItem(d, IDOK);
  ASSERT_NE(ok, nullptr);
  GetWindowRect(ok, &r);
  EXPECT_EQ(r.left, 7);   // 4 units
  EXPECT_EQ(r.top, 66);   // 26 + 20 units
  // The label comes first in the template but has no WS_TABSTOP, so the button gets the focus.
  EXPECT_EQ(GetFocus(), ok);  // the first tab stop
  auto font = reinterpret_cast<HFONT>(SendMessageW(d, WM_GETFONT, 0, 0));
  EXPECT_NE(font, nullptr);
  EXPECT_EQ(SendMessageW(ok, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  LOGFONTW lf{};
  ASSERT_EQ(GetObject(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
  // The template set no font, so this is the default one: 8 * 96 / 72 is 10.67, rounded to 11. The
  // minus sign means character height, not cell height.
  EXPECT_EQ(lf.lfHeight, -11);  // 8 points at 96 pixels per inch
  EXPECT_EQ(std::u16string(lf.lfFaceName), u"System");
  RECT units{0, 0, 4, 8};
  MapDialogRect(d, &units);
  EXPECT_EQ(units.right, 7);
  EXPECT_EQ(units.bottom, 16);
}

}  // namespace

// --- Resources compiled in from tests/res --------------------------------------------
void AddTestResources(platform::ui::ResourceModule& module);

namespace {

TEST(Resources, EmbeddedFilesLoadByTypeAndIdAndStringsCut) {
  // Static because it is registered by address and the registration outlives this test.
  static ResourceModule module("embedded");
  AddTestResources(module);
  module.AddString(5, u"Hello there");
  module.AddAccelerators(1);
  platform::ui::RegisterModule(&module);
  HINSTANCE inst = module.instance();
  // One id, three types.
  EXPECT_NE(module.Binary(platform::ui::BinaryType::Sound, 7).first, nullptr);
  HBITMAP bmp = LoadBitmapW(inst, MAKEINTRESOURCE(7));
  ASSERT_NE(bmp, nullptr);
  int w = 0, h = 0;
  ASSERT_TRUE(platform::gdi::GetBitmapSize(bmp, &w, &h));
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(0, 0, 255));
  // A bitmap must leave the context before it is deleted, so the original is selected back first.
  SelectObject(dc, old);
  DeleteObject(bmp);
  // Icons leave their transparent pixels alone.
  HICON icon = LoadIconW(inst, MAKEINTRESOURCE(7));
  ASSERT_NE(icon, nullptr);
  HBITMAP canvas = CreateBitmap(3, 3, 1, 16, nullptr);
  SelectObject(dc, canvas);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
  // PATINVERT combines the white brush with the canvas by exclusive or, turning its zero pixels
  // white. The untouched corner and the black centre then tell clear pixels from drawn ones.
  PatBlt(dc, 0, 0, 3, 3, PATINVERT);  // black to white
  EXPECT_TRUE(DrawIcon(dc, 0, 0, icon));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteObject(canvas);
  DeleteDC(dc);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(LoadBitmapW(inst, MAKEINTRESOURCE(8)), nullptr);
  // The id exists in the module, but a null instance does not search it.
  EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCE(7)), nullptr);

  char16_t buf[6];
  // Six units hold five characters and the terminator, so "Hello there" is cut to "Hello".
  EXPECT_EQ(LoadStringW(inst, 5, buf, 6), 5);
  EXPECT_EQ(std::u16string(buf), u"Hello");
  EXPECT_EQ(LoadStringW(inst, 6, buf, 6), 0);
  // A missing string still writes a terminator, so the earlier "Hello" does not linger in the
  // buffer.
  EXPECT_EQ(buf[0], 0);
  EXPECT_NE(LoadAcceleratorsW(inst, MAKEINTRESOURCE(1)), nullptr);
  EXPECT_EQ(LoadAcceleratorsW(inst, MAKEINTRESOURCE(2)), nullptr);
}

}  // namespace

namespace {
// A copy of the last help request, with g_helps counting how many came.
HELPINFO g_help{};
int g_helps = 0;
}  // namespace

TEST_F(Kernel, TheHelpKeyAsksTheDialogForHelpNamingTheFocus) {
  g_helps = 0;
  HWND d = CreateDialogParamW(TestModule().instance(), MAKEINTRESOURCE(100), nullptr,
                              [](HWND, UINT m, WPARAM, LPARAM l) -> BOOL {
                                if (m == WM_HELP) {
                                  // Copied by value, as the structure behind lParam is only good
                                  // while the message is being handled.
                                  g_help = *reinterpret_cast<const HELPINFO*>(l);
                                  ++g_helps;
                                  return TRUE;
                                }
                                return FALSE;
                              },
                              0);
  ASSERT_NE(d, nullptr);
  HWND ok = GetDlgItem(d, IDOK);
  // Built by hand and passed straight to IsDialogMessageW, which turns the key into a WM_HELP for
  // the dialog. The message names the button, so the request must carry the button's id and
  // handle.
  MSG help{ok, WM_KEYDOWN, static_cast<WPARAM>(VK_F1), 1, 0, {0, 0}};
  EXPECT_TRUE(IsDialogMessageW(d, &help));
  EXPECT_EQ(g_helps, 1);
  EXPECT_EQ(g_help.iContextType, HELPINFO_WINDOW);
  EXPECT_EQ(g_help.iCtrlId, IDOK);
  EXPECT_EQ(g_help.hItemHandle, ok);
  // Other keys are no help.
  MSG other{ok, WM_KEYDOWN, static_cast<WPARAM>(VK_DOWN), 1, 0, {0, 0}};
  IsDialogMessageW(d, &other);
  EXPECT_EQ(g_helps, 1);
  DestroyWindow(d);
}
