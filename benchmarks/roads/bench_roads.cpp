// The road records of a level-12 cut of Liechtenstein: for every piece the
// roads are collected from the host's road features, the network built and
// confirmed against the connectivity folder, the record written into a
// scratch database, and at the end the records linked. Against it: the
// host's road query alone (the same filter, point buffer and rectangles),
// which the collection runs first for every piece.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "export/cutter.h"
#include "export/dataengin.h"
#include "export/roadrecords.h"
#include "handheld/palmdatabase.h"
#include "host/host_object.h"
#include "platform/classlib/file.h"
#include "testing/recordserializer.h"
#include "ztfc/ztfc.h"

namespace {

std::string DesktopRoot() {
  char pattern[] = "/tmp/bench_roads_XXXXXX";
  const char* made = mkdtemp(pattern);
  if (!made) std::abort();
  setenv("QARN_DESKTOP_ROOT", made, 1);
  std::filesystem::create_directories(std::filesystem::path(made) / "C");
  return made;
}

struct Fixture {
  Fixture() : root(DesktopRoot()), host(root + "/C/conn") {
    std::string error, folder;
    if (!host.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error)) std::abort();
    if (host.GetProductData("?ProductData.RoutingConnectivity", &folder) != 0) std::abort();
    if (reader.Open("C:\\conn", 9) != 1) std::abort();
    source = host.map().NextSource(nullptr);
    CDCutter cutter(0);
    auto* recorder = new testing_support::RecordingSerializer();
    cutter.AddSerializer(recorder, &host.map(), false);
    CFile file;
    cutter.OpenSerializer("Recorder", "C:\\bench", &file);
    const geoRect area = source->store().bounds;
    cutter.CutArea(&area, 12, nullptr, nullptr, nullptr, 14);
    for (const auto& p : recorder->pieces) pieces.push_back(geoRect{p.record.x1, p.record.y1, p.record.x2, p.record.y2});
  }
  ~Fixture() { std::filesystem::remove_all(root); }
  std::string root;
  host::HostObject host;
  roads::DataEngin reader;
  host::HostSource* source = nullptr;
  std::vector<geoRect> pieces;
};

Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_RoadRecords(benchmark::State& state) {
  Fixture& f = Shared();
  std::size_t records = 0, bytes = 0;
  for (auto _ : state) {
    CPalmDatabase scratch("tempCG.pdb", "tempCG", 0x434D6170, 0x5161726E, 1);
    for (const geoRect& r : f.pieces) {
      roads::RoadPiece piece;
      piece.rect = r;
      piece.level = 12;
      piece.features = f.source;
      piece.reader = &f.reader;
      roads::WriteRoadRecord(&scratch, piece);
    }
    const int count = static_cast<int>(scratch.GetRecordCount());
    roads::LinkRoadRecords(&scratch, 0, count, 200, std::vector<int>(static_cast<std::size_t>(count), 12));
    records = scratch.GetRecordCount();
    bytes = scratch.GetTempFileLength();
  }
  state.counters["pieces"] = static_cast<double>(f.pieces.size());
  state.counters["records"] = static_cast<double>(records);
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_RoadRecords)->Unit(benchmark::kMillisecond);

// The peer: the host's road query over the same rectangles, every item
// fetched and nothing kept.
void BM_HostRoadQuery(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<geoPoint> points(roads::kMaxRoadPoints);
  std::size_t items = 0;
  for (auto _ : state) {
    const ztFilter filter = FilterCreate(1);
    FilterAdd(filter, roads::kRoadFamily);
    ParameterSet params;
    items = 0;
    for (const geoRect& r : f.pieces) {
      ztFeatureRecord record{};
      record.points = points.data();
      record.pointCapacity = static_cast<std::int32_t>(points.size());
      ztQuery query{};
      query.level = 12;
      query.rect = r;
      query.state = 1;
      query.result = &record;
      f.source->BeginQuery(&query, filter, &params);
      while (f.source->NextItem(0) == 0) {
        ++items;
        benchmark::DoNotOptimize(record.pointCount);
      }
      f.source->EndQuery(0);
    }
    FilterDestroy(filter);
  }
  state.counters["items"] = static_cast<double>(items);
}
BENCHMARK(BM_HostRoadQuery)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
