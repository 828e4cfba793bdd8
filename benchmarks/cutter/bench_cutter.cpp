// The cutter's share of a cut: a whole cut of Liechtenstein at level 12 into
// a recording serializer that keeps nothing but the calls, against the host
// drawing the same pieces (centre, draw, pick every primitive) without the
// cutter. The difference is what the cutter adds: tiling, quadrants, the
// data-source swap, the pick passes and the serializer calls.
#include <benchmark/benchmark.h>

#include <memory>

#include "export/cutter.h"
#include "host/host_object.h"
#include "platform/classlib/file.h"
#include "testing/recordserializer.h"

namespace {

struct Fixture {
  Fixture() : host("/tmp/bench_cutter_connectivity") {
    std::string error;
    if (!host.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error)) std::abort();
    area = host.map().NextSource(nullptr)->store().bounds;
  }
  host::HostObject host;
  geoRect area;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_CutLevel12(benchmark::State& state) {
  Fixture& f = Shared();
  std::size_t pieces = 0;
  for (auto _ : state) {
    CDCutter cutter(0);
    auto* recorder = new testing_support::RecordingSerializer();
    cutter.AddSerializer(recorder, &f.host.map(), false);
    CFile file;
    cutter.OpenSerializer("Recorder", "C:\\bench", &file);
    cutter.CutArea(&f.area, 12, nullptr, nullptr, nullptr, 14);
    pieces = recorder->pieces.size();
  }
  state.counters["pieces"] = static_cast<double>(pieces);
  state.counters["per_piece_us"] = benchmark::Counter(static_cast<double>(pieces), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CutLevel12)->Unit(benchmark::kMillisecond);

// The same pieces, drawn and picked by the host alone.
void BM_HostDrawsThePieces(benchmark::State& state) {
  Fixture& f = Shared();
  // The pieces of the cut, as the cutter made them.
  std::vector<_subtile_region_info> pieces;
  {
    CDCutter cutter(0);
    auto* recorder = new testing_support::RecordingSerializer();
    cutter.AddSerializer(recorder, &f.host.map(), false);
    CFile file;
    cutter.OpenSerializer("Recorder", "C:\\bench", &file);
    cutter.CutArea(&f.area, 12, nullptr, nullptr, nullptr, 14);
    for (const auto& p : recorder->pieces) pieces.push_back(p.record);
  }
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateBitmap(1024, 1024, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  host::HostMap& map = f.host.map();
  map.SetMagnification(14);
  for (auto _ : state) {
    std::size_t picked = 0;
    for (const auto& p : pieces) {
      map.SetCenter(geoPoint{(p.x1 >> 1) + (p.x2 >> 1), (p.y1 >> 1) + (p.y2 >> 1)});
      const POINT a = map.GeoToDevice(geoPoint{p.x1, p.y1});
      const POINT b = map.GeoToDevice(geoPoint{p.x2, p.y2});
      map.Draw(dc, RECT{a.x, a.y, b.x, b.y});
      symPick pick = symCreatePickAll(map.GetSymContext(), nullptr);
      pkallData r{};
      for (int pass = 0; pass < 2; ++pass) {
        for (int more = symPickFirst(pick, &r); more == 0; more = symPickNext(pick, &r)) ++picked;
      }
      symClosePickAll(pick);
    }
    benchmark::DoNotOptimize(picked);
  }
  state.counters["pieces"] = static_cast<double>(pieces.size());
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}
BENCHMARK(BM_HostDrawsThePieces)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
