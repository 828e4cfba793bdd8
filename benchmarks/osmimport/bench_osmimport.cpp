// The host's import of the Liechtenstein extract (read, assemble areas,
// split roads, address ranges, groups) against the peer: libosmium reading
// the same file and writing it out again as PBF, which is what `osmium cat
// FILE -o OUT.osm.pbf` does.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>

#include "host/import.h"

namespace {

const std::string kExtract = std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf";

void BM_HostImport(benchmark::State& state) {
  for (auto _ : state) {
    host::FeatureStore store;
    std::string error;
    if (!host::ImportOsm(kExtract, {}, store, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(store.features.size());
  }
}
BENCHMARK(BM_HostImport)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OsmiumCat(benchmark::State& state) {
  const std::string out = "/tmp/bench_osmimport_" + std::to_string(getpid()) + ".osm.pbf";
  for (auto _ : state) {
    osmium::io::Reader reader{kExtract};
    osmium::io::Writer writer{out, reader.header(), osmium::io::overwrite::allow};
    while (osmium::memory::Buffer buffer = reader.read()) writer(std::move(buffer));
    writer.close();
    reader.close();
  }
  std::remove(out.c_str());
}
BENCHMARK(BM_OsmiumCat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
