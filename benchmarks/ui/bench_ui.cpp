// The window stand-in's hot paths against the least a plain implementation
// of the same step costs:
// - the map draw's callback looks for a waiting key or tap without removing
//   it (two PeekMessage with PM_NOREMOVE) between features; peer: the same
//   two scans over a mutex-guarded std::deque;
// - a post and its dispatch through the queue; peer: push, pop and an
//   indirect call over a mutex-guarded std::deque;
// - a send to another thread's window, answered by that thread's message
//   loop; peer: a request and answer handed over with a mutex and a
//   condition variable each way.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/threads.h"
#include "platform/ui.h"

namespace {

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_USER) return static_cast<LRESULT>(wParam) + 1;
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND MakeWindow() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &Proc;
  wc.lpszClassName = u"Bench";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, u"Bench", u"", 0, 0, 26, 240, 268, nullptr, nullptr, nullptr, nullptr);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  return h;
}

// `queued` unrelated messages wait while the draw looks for input.
void BM_PeekForInput(benchmark::State& state) {
  HWND h = MakeWindow();
  for (int i = 0; i < state.range(0); ++i) PostMessageW(h, WM_USER + 1, 0, 0);
  MSG m;
  for (auto _ : state) {
    benchmark::DoNotOptimize(PeekMessageW(&m, h, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE));
    benchmark::DoNotOptimize(PeekMessageW(&m, nullptr, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  }
  DestroyWindow(h);
}
BENCHMARK(BM_PeekForInput)->Arg(0)->Arg(8);

void BM_Peer_PeekForInput(benchmark::State& state) {
  std::mutex mutex;
  std::deque<MSG> queue;
  for (int i = 0; i < state.range(0); ++i) queue.push_back(MSG{nullptr, WM_USER + 1, 0, 0, 0, {}});
  auto find = [&](UINT message) {
    std::lock_guard<std::mutex> lock(mutex);
    for (const MSG& m : queue)
      if (m.message == message) return true;
    return false;
  };
  for (auto _ : state) {
    benchmark::DoNotOptimize(find(WM_KEYDOWN));
    benchmark::DoNotOptimize(find(WM_LBUTTONDOWN));
  }
}
BENCHMARK(BM_Peer_PeekForInput)->Arg(0)->Arg(8);

void BM_PostAndDispatch(benchmark::State& state) {
  HWND h = MakeWindow();
  MSG m;
  for (auto _ : state) {
    PostMessageW(h, WM_USER, 1, 0);
    PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);
    benchmark::DoNotOptimize(DispatchMessageW(&m));
  }
  DestroyWindow(h);
}
BENCHMARK(BM_PostAndDispatch);

void BM_Peer_PostAndDispatch(benchmark::State& state) {
  std::mutex mutex;
  std::deque<MSG> queue;
  WNDPROC volatile proc = &Proc;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      queue.push_back(MSG{nullptr, WM_USER, 1, 0, 0, {}});
    }
    MSG m;
    {
      std::lock_guard<std::mutex> lock(mutex);
      m = queue.front();
      queue.pop_front();
    }
    benchmark::DoNotOptimize(proc(m.hwnd, m.message, m.wParam, m.lParam));
  }
}
BENCHMARK(BM_Peer_PostAndDispatch);

void BM_SendAcrossThreads(benchmark::State& state) {
  std::atomic<HWND> target{nullptr};
  DWORD thread = 0;
  std::thread loop([&] {
    thread = GetCurrentThreadId();
    target = MakeWindow();
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
    DestroyWindow(target.load());
  });
  while (!target.load()) std::this_thread::yield();
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(target.load(), WM_USER, 1, 0));
  PostMessageW(target.load(), WM_QUIT, 0, 0);
  PostThreadMessageW(thread, WM_QUIT, 0, 0);
  loop.join();
}
BENCHMARK(BM_SendAcrossThreads)->UseRealTime();

void BM_Peer_SendAcrossThreads(benchmark::State& state) {
  std::mutex mutex;
  std::condition_variable cv;
  int request = 0, answer = 0;
  bool asked = false, answered = false, stop = false;
  std::thread loop([&] {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      cv.wait(lock, [&] { return asked || stop; });
      if (stop) return;
      asked = false;
      answer = request + 1;
      answered = true;
      cv.notify_all();
    }
  });
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(mutex);
    request = 1;
    asked = true;
    cv.notify_all();
    cv.wait(lock, [&] { return answered; });
    answered = false;
    benchmark::DoNotOptimize(answer);
  }
  {
    std::lock_guard<std::mutex> lock(mutex);
    stop = true;
  }
  cv.notify_all();
  loop.join();
}
BENCHMARK(BM_Peer_SendAcrossThreads)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
