// A street map of Liechtenstein as qarn_makemap makes it, from a host that
// has imported the extract to the written file (levels 10 and 12, road
// records with the connectivity folder, all in one run of the export),
// against the host's import of the extract alone, in the same run. A third
// case cuts the same area and levels into the recording serializer, which
// keeps nothing: what the cutter and the host's drawing cost without the
// street map serializer.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "export/harness.h"
#include "host/host_object.h"
#include "host/import.h"
#include "makemap.h"
#include "testing/recordserializer.h"
#include "testing/tempdir.h"

namespace {

const std::string kExtract = std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf";

struct Fixture {
  Fixture() : env("QARN_DESKTOP_ROOT", dir.str()), host((dir.path() / "D" / "conn").string()) {
    std::filesystem::create_directories(dir.path() / "C");
    std::filesystem::create_directories(dir.path() / "D");
    std::string error;
    // The connectivity folder (under drive D) is written once, at the first
    // export.
    if (!host.AddExtract(kExtract, {}, &error)) std::abort();
  }
  testing_support::TempDir dir;
  testing_support::ScopedEnv env;
  host::HostObject host;
  makemap::Options options;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_MakeMap(benchmark::State& state) {
  Fixture& f = Shared();
  std::uintmax_t bytes = 0;
  for (auto _ : state) {
    const makemap::Made made = makemap::ExportMap(f.host, "C:\\Liechtenstein.pdb", f.options);
    if (made.result != 0) state.SkipWithError("the export failed");
  }
  bytes = std::filesystem::file_size(f.dir.path() / "C" / "Liechtenstein.pdb");
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MakeMap)->Unit(benchmark::kMillisecond);

// The peer: the host's import of the extract.
void BM_HostImport(benchmark::State& state) {
  for (auto _ : state) {
    host::FeatureStore store;
    std::string error;
    if (!host::ImportOsm(kExtract, {}, store, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(store.features.data());
  }
}
BENCHMARK(BM_HostImport)->Unit(benchmark::kMillisecond);

// A recorder that tells how many pieces it saw when the cutter deletes it.
struct CountingRecorder final : testing_support::RecordingSerializer {
  explicit CountingRecorder(std::size_t* count) : count_(count) {}
  ~CountingRecorder() override { *count_ = pieces.size(); }
  std::size_t* count_;
};

// The same area and levels cut into the recording serializer.
void BM_RecorderCut(benchmark::State& state) {
  Fixture& f = Shared();
  const geoRect area = makemap::MapArea(f.host.map().NextSource(nullptr)->store());
  std::size_t pieces = 0;
  for (auto _ : state) {
    VectorExport job;
    job.makeSerializer = [&] { return new CountingRecorder(&pieces); };
    job.areas = {area};
    job.levelMask = (1u << 10) | (1u << 12);
    job.outputPath = "C:\\recorded.pdb";
    ExportComponent component;
    RunVectorExport(f.host, component, job);
  }
  state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_RecorderCut)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
