// Per-thread queues: posted and sent messages, the waits that carry out
// sends from other threads, WM_PAINT and WM_TIMER, and the timers on the
// clock of platform/clock.h.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "internal.h"
#include "platform/clock.h"
#include "platform/lasterror.h"
#include "platform/threads.h"
#include "platform/ticks.h"
#include "platform/ui_screen.h"

namespace platform::ui {
namespace {

std::map<DWORD, std::shared_ptr<Queue>>& Queues() {
  static auto* queues = new std::map<DWORD, std::shared_ptr<Queue>>;
  return *queues;
}

void ServeInbox();
void StepTimers(platform::base::ManualClock& clock, std::uint64_t target);

// Made once, the first time any thread makes a queue.
void InstallHooks() {
  static bool installed = [] {
    platform::base::SetServeHook(&ServeInbox);
    platform::base::SetAdvanceHook(&StepTimers);
    return true;
  }();
  (void)installed;
}

void Finish(SentMessage& sm, LRESULT result) {
  {
    UI_LOCK();
    sm.result = result;
    sm.done = true;
  }
  if (!sm.notify) platform::base::WakeThread(sm.sender);
}

// Ends a thread's queue when the thread ends: senders waiting on it get 0,
// its timers stop and its windows go without messages (there is no thread
// left to run their procedures).
struct QueueHolder {
  std::shared_ptr<Queue> queue;
  ~QueueHolder() {
    if (!queue) return;
    std::deque<std::shared_ptr<SentMessage>> pending;
    std::vector<WindowPtr> windows;
    {
      UI_LOCK();
      queue->alive = false;
      pending.swap(queue->inbox);
      Queues().erase(queue->thread);
      auto& timers = Timers();
      timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.thread == queue->thread; }),
                   timers.end());
      for (auto& w : AllWindows())
        if (w->thread == queue->thread) windows.push_back(w);
    }
    for (auto& sm : pending) Finish(*sm, 0);
    for (auto& w : windows) {
      UI_LOCK();
      w->proc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; };
    }
    for (auto& w : windows)
      if (!IsChild(*w)) DestroyWindow(w->handle);
  }
};
thread_local QueueHolder t_queue;

bool InRange(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool ForFilter(HWND target, HWND filter) {
  if (!filter) return true;
  for (HWND h = target; h;) {
    if (h == filter) return true;
    WindowPtr w = Get(h);
    if (!w || !IsChild(*w)) return false;
    h = w->parent;
  }
  return false;
}

MSG Make(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = GetTickCount();
  return m;
}

// Takes (or looks at) the next message of the calling thread's queue for
// the filter: posted messages, then WM_QUIT, then WM_PAINT, then the
// earliest due timer.
bool Take(MSG* out, HWND filter, UINT min, UINT max, bool remove) {
  UI_LOCK();
  Queue& q = ThisQueue();
  for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
    if (!InRange(it->message, min, max) || !ForFilter(it->hwnd, filter)) continue;
    if (it->hwnd && !Get(it->hwnd)) continue;
    *out = *it;
    if (remove) {
      q.posted.erase(it);
      // The thread's key state follows the key messages it takes.
      if ((out->message == WM_KEYDOWN || out->message == WM_KEYUP) && out->wParam < 256) {
        std::uint8_t& k = q.keys[out->wParam];
        if (out->message == WM_KEYDOWN) {
          if (!(k & 0x80)) k ^= 0x01;
          k |= 0x80;
        } else {
          k &= static_cast<std::uint8_t>(~0x80);
        }
      }
    }
    return true;
  }
  if (q.quit && !filter && InRange(WM_QUIT, min, max)) {
    *out = Make(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
    if (remove) q.quit = false;
    return true;
  }
  if (InRange(WM_PAINT, min, max)) {
    // Top-level windows first, then children, each in z-order.
    std::vector<HWND> order;
    std::function<void(HWND)> add = [&](HWND h) {
      WindowPtr w = Get(h);
      if (!w) return;
      order.push_back(h);
      for (HWND c : w->children) add(c);
    };
    for (HWND h : ZOrder()) add(h);
    for (HWND h : order) {
      WindowPtr w = Get(h);
      if (w && w->thread == q.thread && w->dirty && IsWindowVisible(h) && ForFilter(h, filter)) {
        *out = Make(h, WM_PAINT, 0, 0);
        return true;
      }
    }
  }
  if (InRange(WM_TIMER, min, max)) {
    std::uint64_t now = platform::base::CurrentClock().Ticks();
    Timer* best = nullptr;
    for (auto& t : Timers()) {
      if (t.thread != q.thread || t.due > now) continue;
      if (filter && !ForFilter(t.hwnd, filter)) continue;
      if (!best || t.due < best->due) best = &t;
    }
    if (best) {
      *out = Make(best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc));
      // Late ticks coalesce: the next one is a whole period after this.
      if (remove) best->due = now + std::max<UINT>(best->period, 10);
      return true;
    }
  }
  return false;
}

std::atomic<EventPump> g_pump{nullptr};
std::atomic<DWORD> g_pumpThread{0};

void ServeInbox() {
  if (EventPump pump = g_pump.load(); pump && g_pumpThread.load() == GetCurrentThreadId()) pump();
  std::shared_ptr<Queue> q = t_queue.queue;
  if (!q) return;
  for (;;) {
    std::shared_ptr<SentMessage> sm;
    {
      UI_LOCK();
      if (q->inbox.empty()) return;
      sm = q->inbox.front();
      q->inbox.pop_front();
    }
    if (sm->run) {
      sm->run();
      Finish(*sm, 0);
    } else {
      Finish(*sm, Deliver(sm->hwnd, sm->msg, sm->wParam, sm->lParam));
    }
  }
}

// Lets every thread that owns a due timer carry it out: the calling
// thread by pumping its own queue, the others by waking them and waiting
// until they sit idle again.
void Settle(std::uint64_t now) {
  std::vector<DWORD> threads;
  {
    UI_LOCK();
    for (auto& t : Timers())
      if (t.due <= now && std::find(threads.begin(), threads.end(), t.thread) == threads.end())
        threads.push_back(t.thread);
  }
  for (DWORD th : threads) {
    if (th == GetCurrentThreadId()) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (m.message == WM_QUIT) {
          PostQuitMessage(static_cast<int>(m.wParam));
          break;
        }
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    } else {
      platform::base::WakeThread(th);
      // Bounded, so that a thread that never pumps cannot hang the test.
      for (int i = 0; i < 5000 && QueueOf(th) && !platform::base::IsThreadBlocked(th); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

void StepTimers(platform::base::ManualClock& clock, std::uint64_t target) {
  std::uint64_t last = ~std::uint64_t{0};
  for (int guard = 0; guard < 100000; ++guard) {
    std::uint64_t next = ~std::uint64_t{0};
    {
      UI_LOCK();
      for (auto& t : Timers()) next = std::min(next, t.due);
    }
    if (next > target) break;
    std::uint64_t now = std::max(next, clock.Ticks());
    if (now == last && next <= last) {
      // Nobody carried the due timer out (its thread does not pump): move
      // on rather than spin.
      break;
    }
    last = now;
    clock.SetTicks(now);
    Settle(now);
  }
  clock.SetTicks(target);
  Settle(target);
}

}  // namespace

Queue& ThisQueue() {
  if (!t_queue.queue) {
    InstallHooks();
    auto q = std::make_shared<Queue>();
    q->thread = GetCurrentThreadId();
    UI_LOCK();
    Queues()[q->thread] = q;
    t_queue.queue = q;
  }
  return *t_queue.queue;
}

std::shared_ptr<Queue> QueueOf(DWORD thread) {
  UI_LOCK();
  auto it = Queues().find(thread);
  return it == Queues().end() || !it->second->alive ? nullptr : it->second;
}

std::vector<Timer>& Timers() {
  static auto* timers = new std::vector<Timer>;
  return *timers;
}

LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WNDPROC proc;
  {
    WindowPtr w = Get(hwnd);
    if (!w) return 0;
    UI_LOCK();
    proc = w->proc;
  }
  return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}

bool RunOnThread(DWORD thread, std::function<void()> fn) {
  auto sm = std::make_shared<SentMessage>();
  sm->run = std::move(fn);
  sm->notify = true;
  sm->sender = GetCurrentThreadId();
  {
    UI_LOCK();
    auto q = QueueOf(thread);
    if (!q) return false;
    q->inbox.push_back(sm);
  }
  platform::base::WakeThread(thread);
  return true;
}

void KillWindowTimers(HWND hwnd) {
  UI_LOCK();
  auto& timers = Timers();
  timers.erase(std::remove_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && hwnd; }),
               timers.end());
}

std::uint64_t NextTimerDue(DWORD thread) {
  UI_LOCK();
  std::uint64_t next = platform::base::kNoDeadline;
  for (auto& t : Timers())
    if (t.thread == thread) next = std::min(next, t.due);
  return next;
}

}  // namespace platform::ui

using namespace platform::ui;

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = Get(hwnd);
  if (!w) return 0;
  DWORD self = GetCurrentThreadId();
  if (w->thread == self) return Deliver(hwnd, msg, wParam, lParam);
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = hwnd;
  sm->msg = msg;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->sender = self;
  {
    UI_LOCK();
    auto q = QueueOf(w->thread);
    if (!q) return 0;  // the window's thread has ended
    q->inbox.push_back(sm);
  }
  platform::base::WakeThread(w->thread);
  // Our own inbox is served meanwhile, so two threads sending to each
  // other never deadlock. Waiting for the answer is not idleness: the
  // answer is on its way.
  platform::base::WaitUntil(
      [&] {
        UI_LOCK();
        return sm->done;
      },
      platform::base::kNoDeadline, false);
  UI_LOCK();
  return sm->result;
}

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) {
    ThisQueue();
    return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
  }
  if (!Get(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return PostWindowMessage(hwnd, msg, wParam, lParam, POINT{0, 0});
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    UI_LOCK();
    auto q = QueueOf(threadId);
    if (!q) return FALSE;
    MSG m{};
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    q->posted.push_back(m);
  }
  platform::base::WakeThread(threadId);
  return TRUE;
}

namespace {
// PostThreadMessageW without a window: the window is filled in here.
BOOL PostTo(HWND hwnd, const MSG& m) {
  WindowPtr w = Get(hwnd);
  if (!w) return FALSE;
  {
    UI_LOCK();
    auto q = QueueOf(w->thread);
    if (!q) return FALSE;
    q->posted.push_back(m);
  }
  platform::base::WakeThread(w->thread);
  return TRUE;
}
}  // namespace

namespace platform::ui {
BOOL PostWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, POINT pt) {
  MSG m{};
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = GetTickCount();
  m.pt = pt;
  return PostTo(hwnd, m);
}
}  // namespace platform::ui

void PostQuitMessage(int exitCode) {
  UI_LOCK();
  Queue& q = ThisQueue();
  q.quit = true;
  q.quitCode = exitCode;
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT min, UINT max) {
  if (!msg) return FALSE;
  ThisQueue();
  const DWORD self = GetCurrentThreadId();
  for (;;) {
    // The wait ends at the earliest timer; a timer set meanwhile (by a
    // sent message's handler, say) makes it start again with the new one.
    const std::uint64_t due = NextTimerDue(self);
    bool took = false;
    platform::base::WaitUntil(
        [&] {
          took = Take(msg, hwnd, min, max, true);
          return took || NextTimerDue(self) != due;
        },
        due);
    if (took) break;
  }
  {
    UI_LOCK();
    ThisQueue().current = *msg;
  }
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT min, UINT max, UINT remove) {
  if (!msg) return FALSE;
  ThisQueue();
  ServeInboxNow();
  if (!Take(msg, hwnd, min, max, (remove & PM_REMOVE) != 0)) return FALSE;
  if (remove & PM_REMOVE) {
    UI_LOCK();
    ThisQueue().current = *msg;
  }
  return TRUE;
}

BOOL WaitMessage() {
  ThisQueue();
  MSG m;
  const DWORD self = GetCurrentThreadId();
  for (;;) {
    const std::uint64_t due = NextTimerDue(self);
    bool found = false;
    platform::base::WaitUntil(
        [&] {
          found = Take(&m, nullptr, 0, 0, false);
          return found || NextTimerDue(self) != due;
        },
        due);
    if (found) return TRUE;
  }
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM vk = msg->wParam;
  char16_t ch = 0;
  if ((vk >= '0' && vk <= '9') || vk == ' ') ch = static_cast<char16_t>(vk);
  else if (vk >= 'A' && vk <= 'Z') ch = static_cast<char16_t>(vk - 'A' + 'a');
  else if (vk == VK_RETURN || vk == VK_BACK || vk == VK_ESCAPE || vk == VK_TAB) ch = static_cast<char16_t>(vk);
  if (!ch) return FALSE;
  MSG m = *msg;
  m.message = WM_CHAR;
  m.wParam = ch;
  // The character comes next, ahead of anything posted after the key.
  UI_LOCK();
  ThisQueue().posted.push_front(m);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  LRESULT r = Deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  if (msg->message == WM_PAINT) {
    // A procedure that painted nothing still must not be asked again.
    if (WindowPtr w = Get(msg->hwnd)) {
      UI_LOCK();
      w->dirty = false;
      w->erase = false;
    }
  }
  return r;
}

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey > 255) return 0;
  UI_LOCK();
  const std::uint8_t k = ThisQueue().keys[virtualKey];
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

DWORD GetMessageTime() {
  UI_LOCK();
  return ThisQueue().current.time;
}

DWORD GetMessagePos() {
  UI_LOCK();
  const POINT pt = ThisQueue().current.pt;
  return static_cast<DWORD>(MAKELPARAM(pt.x, pt.y));
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT milliseconds, TIMERPROC proc) {
  if (hwnd && !Get(hwnd)) return 0;
  ThisQueue();
  UINT period = milliseconds == 0 ? 10 : milliseconds;
  std::uint64_t due = platform::base::CurrentClock().Ticks() + period;
  DWORD thread = hwnd ? Get(hwnd)->thread : GetCurrentThreadId();
  UI_LOCK();
  auto& timers = Timers();
  if (hwnd) {
    for (auto& t : timers) {
      if (t.hwnd == hwnd && t.id == id) {
        t.period = period;
        t.proc = proc;
        t.due = due;
        return id ? id : 1;
      }
    }
  } else {
    static UINT_PTR nextId = 0x7F00;
    id = ++nextId;
  }
  timers.push_back({thread, hwnd, id, period, proc, due});
  platform::base::WakeThread(thread);
  return hwnd && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  UI_LOCK();
  auto& timers = Timers();
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  // A WM_TIMER already taken from the queue may still be dispatched; the
  // ones not yet made never will be.
  return TRUE;
}

namespace platform::ui {
void ServeInboxNow() { ServeInbox(); }

void SetEventPump(DWORD thread, EventPump pump) {
  g_pumpThread.store(thread);
  g_pump.store(pump);
}

bool QueueIdle(DWORD thread, DWORD soonMs) {
  UI_LOCK();
  auto q = QueueOf(thread);
  if (!q) return true;
  if (!q->posted.empty() || !q->inbox.empty() || q->quit) return false;
  for (auto& w : AllWindows()) {
    if (w->thread == thread && w->dirty && IsWindowVisible(w->handle)) return false;
  }
  const std::uint64_t soon = platform::base::CurrentClock().Ticks() + soonMs;
  for (auto& t : Timers())
    if (t.thread == thread && t.due <= soon) return false;
  return true;
}
}  // namespace platform::ui
