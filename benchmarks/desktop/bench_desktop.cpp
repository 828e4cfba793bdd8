// The desktop screen's hot paths against named peers, on the host program's
// own windows over Liechtenstein (1280 x 800):
// - one frame: the screen composed, read as pixels and handed to SDL's
//   window surface (Presenter::Present, forced). Peer: SDL_ConvertSurface
//   of the same 1280 x 800 pixels (XRGB to ARGB), SDL's own pass over a
//   frame of that size;
// - one pan step: a move of a drag over the map view, which moves the
//   centre, clears the view, draws the map and its attribution. Peer:
//   HostMap::Draw of that view alone into a bitmap of the view's size.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "hostapp/hostapp.h"
#include "platform/gdi.h"
#include "platform/ui.h"
#include "platform/ui_screen.h"
#include "presenter.h"

namespace {

using platform::present::Presenter;
using platform::ui::Screen;

void Drain() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

// The host program, started once for every benchmark of the run.
hostapp::HostApp* Host() {
  static hostapp::HostApp* app = [] {
    Screen::UseDesktop(1280, 800);
    hostapp::HostApp* a = hostapp::StartHost(nullptr, {QARN_OSM_EXTRACT}, SW_SHOW);
    Drain();
    return a;
  }();
  return app;
}

void BM_DesktopFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!Host()) {
    state.SkipWithError("the host program did not start");
    return;
  }
  Presenter presenter(nullptr);
  std::string error;
  if (!presenter.Open(true, &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(presenter.Present(true));
  presenter.Close();
}
BENCHMARK(BM_DesktopFrame)->Unit(benchmark::kMicrosecond);

void BM_Peer_SDL_ConvertSurface(benchmark::State& state) {
  if (!Host()) {
    state.SkipWithError("the host program did not start");
    return;
  }
  HBITMAP bmp = Screen::Composite();
  std::vector<std::uint32_t> pixels;
  platform::present::ReadScreenPixels(bmp, &pixels);
  DeleteObject(bmp);
  SDL_Surface* src =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), 1280, 800, 32, 1280 * 4, SDL_PIXELFORMAT_RGB888);
  SDL_PixelFormat* to = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
  for (auto _ : state) {
    SDL_Surface* out = SDL_ConvertSurface(src, to, 0);
    benchmark::DoNotOptimize(out->pixels);
    SDL_FreeSurface(out);
  }
  SDL_FreeFormat(to);
  SDL_FreeSurface(src);
}
BENCHMARK(BM_Peer_SDL_ConvertSurface)->Unit(benchmark::kMicrosecond);

void BM_PanStep(benchmark::State& state) {
  hostapp::HostApp* app = Host();
  if (!app) {
    state.SkipWithError("the host program did not start");
    return;
  }
  HWND view = app->MapView();
  SendMessageW(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(600, 300));
  int step = 0;
  for (auto _ : state) {
    // Back and forth a few pixels, so the map stays over the same ground.
    const int dx = (step++ & 1) ? 0 : 5;
    SendMessageW(view, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(600 + dx, 300 + dx));
  }
  SendMessageW(view, WM_LBUTTONUP, 0, MAKELPARAM(600, 300));
  Drain();
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMicrosecond);

void BM_Peer_HostMapDraw(benchmark::State& state) {
  hostapp::HostApp* app = Host();
  if (!app) {
    state.SkipWithError("the host program did not start");
    return;
  }
  RECT r{};
  GetClientRect(app->MapView(), &r);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = CreateBitmap(r.right, r.bottom, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bmp);
  for (auto _ : state) benchmark::DoNotOptimize(app->Host().map().Draw(dc, r));
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}
BENCHMARK(BM_Peer_HostMapDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
