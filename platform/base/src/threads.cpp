#include "platform/threads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/lasterror.h"

namespace platform::base {
namespace {

// What one thread blocks on. Anything that may end its wait bumps `wakes`.
struct Waiter {
  std::mutex m;
  std::condition_variable cv;
  std::uint64_t wakes = 0;
  bool blocked = false;      // inside cv.wait
  std::uint64_t blockedAt = 0;  // `wakes` when it blocked
};

std::mutex g_waitersMutex;
std::map<DWORD, Waiter*>& Waiters() {
  static auto* waiters = new std::map<DWORD, Waiter*>;  // outlives thread_local destructors
  return *waiters;
}
std::atomic<DWORD> g_nextThreadId{1};
std::atomic<ServeHook> g_serveHook{nullptr};

struct ThreadSlot {
  DWORD id = g_nextThreadId.fetch_add(1);
  Waiter waiter;
  bool registered = false;
  ~ThreadSlot() {
    if (registered) {
      std::lock_guard<std::mutex> lock(g_waitersMutex);
      Waiters().erase(id);
    }
  }
  Waiter& Registered() {
    if (!registered) {
      std::lock_guard<std::mutex> lock(g_waitersMutex);
      Waiters()[id] = &waiter;
      registered = true;
    }
    return waiter;
  }
};
thread_local ThreadSlot t_slot;

void Wake(Waiter& w) {
  {
    std::lock_guard<std::mutex> lock(w.m);
    ++w.wakes;
  }
  w.cv.notify_all();
}

// Thread and event handles. Signalled state is read under g_objectsMutex.
struct Waitable {
  bool thread = false;
  bool manualReset = true;
  bool signaled = false;
  DWORD exitCode = STILL_ACTIVE;
  std::thread worker;  // joined or detached when the handle closes
};

std::mutex g_objectsMutex;
std::map<HANDLE, std::shared_ptr<Waitable>>& Objects() {
  static auto* objects = new std::map<HANDLE, std::shared_ptr<Waitable>>;
  return *objects;
}
std::atomic<std::uintptr_t> g_nextHandle{0x7A000000};

HANDLE AddObject(std::shared_ptr<Waitable> w) {
  HANDLE h = reinterpret_cast<HANDLE>(g_nextHandle.fetch_add(4));
  std::lock_guard<std::mutex> lock(g_objectsMutex);
  Objects()[h] = std::move(w);
  return h;
}

std::shared_ptr<Waitable> Find(HANDLE h) {
  std::lock_guard<std::mutex> lock(g_objectsMutex);
  auto it = Objects().find(h);
  return it == Objects().end() ? nullptr : it->second;
}

}  // namespace

void WakeThread(DWORD threadId) {
  std::lock_guard<std::mutex> lock(g_waitersMutex);
  auto it = Waiters().find(threadId);
  if (it != Waiters().end()) Wake(*it->second);
}

void WakeAll() {
  std::lock_guard<std::mutex> lock(g_waitersMutex);
  for (auto& [id, w] : Waiters()) Wake(*w);
}

// A handle turns signalled and its waiters are woken under
// the objects' lock, which this takes too. Otherwise a test driver could see
// a handle signalled (a worker ended) while the thread waiting for it still
// looks blocked with nothing to do, and take it for idle before it has run
// what follows its wait. Lock order: objects, waiters, then one waiter's.
bool IsThreadBlocked(DWORD threadId) {
  std::lock_guard<std::mutex> objects(g_objectsMutex);
  std::lock_guard<std::mutex> lock(g_waitersMutex);
  auto it = Waiters().find(threadId);
  if (it == Waiters().end()) return false;
  Waiter& w = *it->second;
  std::lock_guard<std::mutex> wl(w.m);
  return w.blocked && w.wakes == w.blockedAt;
}

void SetServeHook(ServeHook hook) { g_serveHook.store(hook); }

std::uint64_t DeadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return kNoDeadline;
  return CurrentClock().Ticks() + milliseconds;
}

bool WaitUntil(const std::function<bool()>& ready, std::uint64_t deadlineTicks, bool idle) {
  Waiter& w = t_slot.Registered();
  for (;;) {
    // The count is read before the hook and `ready` look, so a wake that
    // comes while they look is never lost.
    std::uint64_t seen;
    {
      std::lock_guard<std::mutex> lock(w.m);
      seen = w.wakes;
    }
    if (ServeHook hook = g_serveHook.load()) hook();
    if (ready()) return true;
    Clock& clock = CurrentClock();
    std::uint64_t now = clock.Ticks();
    if (deadlineTicks != kNoDeadline && now >= deadlineTicks) return false;
    std::unique_lock<std::mutex> lock(w.m);
    w.blocked = idle;
    w.blockedAt = seen;
    if (deadlineTicks == kNoDeadline || clock.Manual()) {
      w.cv.wait(lock, [&] { return w.wakes != seen; });
    } else {
      w.cv.wait_for(lock, std::chrono::milliseconds(deadlineTicks - now), [&] { return w.wakes != seen; });
    }
    w.blocked = false;
  }
}

bool CloseWaitable(HANDLE handle) {
  std::thread ended;
  {
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    auto it = Objects().find(handle);
    if (it == Objects().end()) return false;
    std::shared_ptr<Waitable> w = std::move(it->second);
    Objects().erase(it);
    if (w->thread && w->worker.joinable()) {
      // An ended thread is joined; a running one runs on to its end.
      if (w->signaled && w->worker.get_id() != std::this_thread::get_id()) {
        ended = std::move(w->worker);
      } else {
        w->worker.detach();
      }
    }
  }
  if (ended.joinable()) ended.join();
  return true;
}

}  // namespace platform::base

using namespace platform::base;

DWORD GetCurrentThreadId() { return t_slot.id; }

HANDLE CreateThread(void*, DWORD, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId) {
  if (!start || (flags & CREATE_SUSPENDED)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto w = std::make_shared<Waitable>();
  w->thread = true;
  auto started = std::make_shared<std::promise<DWORD>>();
  std::future<DWORD> startedId = started->get_future();
  std::weak_ptr<Waitable> weak = w;
  {
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    w->worker = std::thread([start, parameter, weak, started] {
      started->set_value(GetCurrentThreadId());  // the creator returns only after this
      DWORD code = start(parameter);
      // Signalled and its waiters woken in one step (see IsThreadBlocked).
      std::lock_guard<std::mutex> lk(g_objectsMutex);
      if (auto self = weak.lock()) {
        self->exitCode = code;
        self->signaled = true;
      }
      WakeAll();
    });
  }
  DWORD id = startedId.get();
  if (threadId) *threadId = id;
  return AddObject(std::move(w));
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
  auto w = Find(thread);
  if (!w || !w->thread || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_objectsMutex);
  *exitCode = w->exitCode;
  return TRUE;
}

HANDLE CreateEventW(void*, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  if (name) {  // named events are not needed by anything here
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto w = std::make_shared<Waitable>();
  w->manualReset = manualReset != FALSE;
  w->signaled = initialState != FALSE;
  return AddObject(std::move(w));
}

BOOL SetEvent(HANDLE event) {
  auto w = Find(event);
  if (!w || w->thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Signalled and its waiters woken in one step (see IsThreadBlocked).
  std::lock_guard<std::mutex> lock(g_objectsMutex);
  w->signaled = true;
  WakeAll();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto w = Find(event);
  if (!w || w->thread) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> lock(g_objectsMutex);
  w->signaled = false;
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::vector<std::shared_ptr<Waitable>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto w = Find(handles[i]);
    if (!w) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(std::move(w));
  }
  DWORD which = WAIT_TIMEOUT;
  // Checks and takes under the objects' lock, so an auto-reset event lets
  // exactly one waiter through.
  auto ready = [&] {
    std::lock_guard<std::mutex> lock(g_objectsMutex);
    if (waitAll) {
      for (auto& w : objects)
        if (!w->signaled) return false;
      for (auto& w : objects)
        if (!w->thread && !w->manualReset) w->signaled = false;
      which = WAIT_OBJECT_0;
      return true;
    }
    for (DWORD i = 0; i < count; ++i) {
      if (objects[i]->signaled) {
        if (!objects[i]->thread && !objects[i]->manualReset) objects[i]->signaled = false;
        which = WAIT_OBJECT_0 + i;
        return true;
      }
    }
    return false;
  };
  if (!WaitUntil(ready, DeadlineAfter(milliseconds))) return WAIT_TIMEOUT;
  return which;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}
