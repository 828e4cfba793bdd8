// A redraw of the program's map view (Liechtenstein at level 14, 1280 x 574
// pixels) while display items are hidden, as the program starts (the
// selection outlines) and as the export's tab leaves it (the quadrangle
// borders too): every feature drawn is checked against the hidden class
// families. The peer is the same redraw with nothing hidden, in the same run.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "testing/map_view_scene.h"

namespace {

constexpr RECT kView{0, 0, 1280, 574};
constexpr LONG kOutlines = 0x11850410, kBorders = 0x18840000;

struct Scene : testing_support::MapViewScene {
  Scene() : MapViewScene("/tmp/qarn-bench-display-items", QARN_OSM_EXTRACT, 14, kView) {}
  // Shows or hides both items; the primitives the redraw emits, so the
  // cases can be seen to draw the same map.
  std::size_t Set(bool outlines, bool borders) {
    framework->ShowDisplayItem(kOutlines, outlines);
    framework->ShowDisplayItem(kBorders, borders);
    host.map().Draw(dc, kView);
    return host.map().LastDraw().size();
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept for the process: the run ends with it
  return *scene;
}

void Redraw(benchmark::State& state, bool outlines, bool borders) {
  Scene& s = TheScene();
  if (!s.framework) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  const std::size_t primitives = s.Set(outlines, borders);
  for (auto _ : state) benchmark::DoNotOptimize(s.host.map().Draw(s.dc, kView));
  state.counters["primitives"] = static_cast<double>(primitives);
}

void BM_MapRedrawAtTheStart(benchmark::State& state) { Redraw(state, false, true); }
BENCHMARK(BM_MapRedrawAtTheStart)->Unit(benchmark::kMillisecond);

void BM_MapRedrawBothHidden(benchmark::State& state) { Redraw(state, false, false); }
BENCHMARK(BM_MapRedrawBothHidden)->Unit(benchmark::kMillisecond);

// The peer: nothing hidden, no family to test a feature against.
void BM_Peer_MapRedrawNothingHidden(benchmark::State& state) { Redraw(state, true, true); }
BENCHMARK(BM_Peer_MapRedrawNothingHidden)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
