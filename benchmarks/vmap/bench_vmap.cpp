// The first map serializer's share of a cut: a whole cut of Liechtenstein
// at level 12 (magnification 14, as the export cuts a single area) into
// PalmSerializer, database written into memory, against the same cut into
// the recording serializer, which keeps the calls and nothing else. Both
// draw and pick the same pieces; the difference is the serializer.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "export/cutter.h"
#include "export/palmserializer.h"
#include "host/host_object.h"
#include "platform/classlib/file.h"
#include "testing/recordserializer.h"

namespace {

struct Fixture {
  Fixture() : host("/tmp/bench_vmap_connectivity") {
    // The serializer's working file goes to the desktop root's C: folder.
    char dir[] = "/tmp/bench_vmap_XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    root = dir;
    std::filesystem::create_directories(root / "C");
    setenv("QARN_DESKTOP_ROOT", dir, 1);
    std::string error;
    if (!host.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error)) std::abort();
    area = host.map().NextSource(nullptr)->store().bounds;
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
  std::filesystem::path root;
  host::HostObject host;
  geoRect area;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_CutIntoTheRecorder(benchmark::State& state) {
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
}
BENCHMARK(BM_CutIntoTheRecorder)->Unit(benchmark::kMillisecond);

void BM_CutIntoPalmSerializer(benchmark::State& state) {
  Fixture& f = Shared();
  std::int32_t bytes = 0;
  for (auto _ : state) {
    CDCutter cutter(0);
    auto* palm = new PalmSerializer();
    palm->ConnectProgress(&f.host);
    cutter.AddSerializer(palm, &f.host.map(), false);
    CMemFile out;
    cutter.OpenSerializer("PalmSerializer", "C:\\bench.pdb", &out);
    cutter.CutArea(&f.area, 12, nullptr, nullptr, nullptr, 14);
    cutter.FinishSerializer(&bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CutIntoPalmSerializer)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
