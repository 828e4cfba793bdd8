// The presenter's hot paths against named peers:
// - one frame: the screen composite of a busy screen (a full-size main
//   window, a child panel, a dialog with controls), read as 32-bit pixels
//   and scaled x2 by nearest neighbour; and the scaling alone. Peers: SDL's
//   own nearest-neighbour stretches of the same 240 x 320 surface to
//   480 x 640 (SDL_BlitScaled, SDL_SoftStretch);
// - one pen move while dragging: the SDL motion event read, turned into
//   WM_MOUSEMOVE for the capture window and dispatched. Peers: the headless
//   driver's move (ui::test::App::drag, per step) and the kernel's
//   Screen::TapMove and dispatch that both end in.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>

#include <vector>

#include "platform/gdi.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "presenter.h"
#include "ui/test_app.h"

namespace {

using platform::present::Presenter;
using platform::ui::Screen;

int g_moves = 0;

LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_LBUTTONDOWN:
      SetCapture(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      ++g_moves;
      return 0;
    case WM_LBUTTONUP:
      ReleaseCapture();
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      GetClientRect(hwnd, &r);
      // Something like a map: bands of colour and lines across them.
      for (int y = 0; y < r.bottom; y += 8) {
        RECT band{0, y, r.right, y + 8};
        HBRUSH b = CreateSolidBrush(RGB((y * 3) & 255, 200 - (y & 127), 120));
        FillRect(dc, &band, b);
        DeleteObject(b);
      }
      for (int i = 0; i < 30; ++i) {
        MoveToEx(dc, i * 8, 0, nullptr);
        LineTo(dc, r.right - i * 8, r.bottom);
      }
      TextOutW(dc, 10, 10, u"Main Street", 11);
      EndPaint(hwnd, &ps);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// A busy screen: the main window, a panel child, and a modeless dialog
// with a few controls over it.
HWND MakeScreen() {
  static bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = u"BenchMap";
    RegisterClassW(&wc);
    return true;
  }();
  (void)registered;
  HWND main = CreateWindowExW(0, u"BenchMap", u"QarnHH", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                              nullptr);
  CreateWindowExW(0, u"STATIC", u"Panel text that runs along", WS_CHILD | WS_VISIBLE, 0, 238, 240, 30, main,
                  nullptr, nullptr, nullptr);
  HWND box = CreateWindowExW(0, u"BenchMap", u"Box", WS_VISIBLE, 20, 120, 200, 80, main, nullptr, nullptr, nullptr);
  CreateWindowExW(0, u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 20, 40, 60, 24, box, nullptr,
                  nullptr, nullptr);
  CreateWindowExW(0, u"BUTTON", u"Cancel", WS_CHILD | WS_VISIBLE, 110, 40, 60, 24, box, nullptr, nullptr, nullptr);
  Drain();
  return main;
}

void DestroyAll() {
  for (HWND h : Screen::ZOrder()) DestroyWindow(h);
  Drain();
}

// --- One frame -------------------------------------------------------------------------
void BM_ComposeAndScale(benchmark::State& state) {
  MakeScreen();
  std::vector<std::uint32_t> pixels;
  std::vector<std::uint32_t> scaled(480 * 640);
  for (auto _ : state) {
    HBITMAP bmp = Screen::Composite();
    platform::present::ReadScreenPixels(bmp, &pixels);
    DeleteObject(bmp);
    platform::present::ScaleX2(pixels.data(), 240, 320, 240, scaled.data(), 480);
    benchmark::DoNotOptimize(scaled.data());
  }
  DestroyAll();
}
BENCHMARK(BM_ComposeAndScale)->Unit(benchmark::kMicrosecond);

void BM_ComposeOnly(benchmark::State& state) {
  MakeScreen();
  for (auto _ : state) {
    HBITMAP bmp = Screen::Composite();
    benchmark::DoNotOptimize(bmp);
    DeleteObject(bmp);
  }
  DestroyAll();
}
BENCHMARK(BM_ComposeOnly)->Unit(benchmark::kMicrosecond);

void BM_ReadPixels(benchmark::State& state) {
  MakeScreen();
  HBITMAP bmp = Screen::Composite();
  std::vector<std::uint32_t> pixels;
  for (auto _ : state) {
    platform::present::ReadScreenPixels(bmp, &pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  DeleteObject(bmp);
  DestroyAll();
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMicrosecond);

std::vector<std::uint32_t> Picture() {
  std::vector<std::uint32_t> src(240 * 320);
  for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  return src;
}

void BM_ScaleX2(benchmark::State& state) {
  std::vector<std::uint32_t> src = Picture();
  std::vector<std::uint32_t> dst(480 * 640);
  for (auto _ : state) {
    platform::present::ScaleX2(src.data(), 240, 320, 240, dst.data(), 480);
    benchmark::DoNotOptimize(dst.data());
  }
}
BENCHMARK(BM_ScaleX2)->Unit(benchmark::kMicrosecond);

void BM_Peer_SDL_BlitScaled(benchmark::State& state) {
  std::vector<std::uint32_t> pixels = Picture();
  SDL_Surface* src =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 240, 320, 32, 240 * 4, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 480, 640, 32, SDL_PIXELFORMAT_RGB888);
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
  for (auto _ : state) {
    SDL_BlitScaled(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
  }
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
}
BENCHMARK(BM_Peer_SDL_BlitScaled)->Unit(benchmark::kMicrosecond);

void BM_Peer_SDL_SoftStretch(benchmark::State& state) {
  std::vector<std::uint32_t> pixels = Picture();
  SDL_Surface* src =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 240, 320, 32, 240 * 4, SDL_PIXELFORMAT_RGB888);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 480, 640, 32, SDL_PIXELFORMAT_RGB888);
  for (auto _ : state) {
    SDL_SoftStretch(src, nullptr, dst, nullptr);
    benchmark::DoNotOptimize(dst->pixels);
  }
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
}
BENCHMARK(BM_Peer_SDL_SoftStretch)->Unit(benchmark::kMicrosecond);

// --- One pen move while dragging ---------------------------------------------------------
void BM_PresenterPenMove(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  MakeScreen();
  Presenter presenter(nullptr);
  std::string error;
  if (!presenter.Open(true, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 100;
  down.button.y = 100;
  presenter.Handle(down);
  Drain();
  g_moves = 0;
  int x = 0;
  SDL_Event e;
  for (auto _ : state) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100 + (x++ & 255);
    move.motion.y = 300;
    move.motion.state = SDL_BUTTON_LMASK;
    SDL_PushEvent(&move);
    while (SDL_PollEvent(&e)) presenter.Handle(e);
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) DispatchMessageW(&m);
  }
  if (g_moves != static_cast<int>(state.iterations())) state.SkipWithError("a move went astray");
  presenter.Close();
  DestroyAll();
}
BENCHMARK(BM_PresenterPenMove);

void BM_Peer_KernelTapMove(benchmark::State& state) {
  MakeScreen();
  Screen::TapDown(50, 50);
  Drain();
  g_moves = 0;
  int x = 0;
  for (auto _ : state) {
    Screen::TapMove(50 + (x++ & 127), 150);
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) DispatchMessageW(&m);
  }
  Screen::TapUp(50, 150);
  DestroyAll();
}
BENCHMARK(BM_Peer_KernelTapMove);

// The headless driver carries each step of a drag to its UI thread and
// waits until that thread is idle again.
void BM_Peer_HeadlessDriverDragStep(benchmark::State& state) {
  ui::test::App app([] { MakeScreen(); });
  for (auto _ : state) app.drag(50, 50, 150, 150, 16);
  state.SetItemsProcessed(state.iterations() * 16);
  app.run([] { DestroyAll(); });
}
BENCHMARK(BM_Peer_HeadlessDriverDragStep)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
