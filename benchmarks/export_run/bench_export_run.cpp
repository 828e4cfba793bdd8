// The export run's own cost: command 2's ExportMap of Liechtenstein at
// level 12 (levels 10 and 12) through the stand-in host and its services
// (view saved, centred and restored, the data server's data sets, the
// feature tables, the progress dialog, the page's messages), against
// RunVectorExport cutting the same rectangle at the same levels with the
// same options into the same street map serializer, in the same run. What
// lies between the two is the run's set-up, its host calls and its
// progress; the cut itself is shared.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "component/component.h"
#include "component/export_run.h"
#include "export/dataobjects/datdata.h"
#include "export/harness.h"
#include "export/preview/geometry.h"
#include "export/run.h"
#include "host/export_services.h"
#include "host/framework.h"
#include "platform/comobject.h"
#include "testing/export_setup.h"

namespace {

namespace fs = std::filesystem;


// The preview over the whole extract at level 12.
class Preview final : public ExportOperations {
 public:
  geoRect rect{};
  bool PreviewArea(Component&, geoRect* r, LONG* level) override {
    *r = rect;
    *level = 12;
    return true;
  }
};

// A desktop root, the host over Liechtenstein with its framework and
// export services, and the component loaded by its ProgID from the classes
// of this program.
struct World {
  World() : host((desktop.path() / "connectivity").string()) {
    testing_support::UsePalmMapsFolder(desktop);
    std::string error;
    if (!host.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error)) std::abort();
    area = host.map().NextSource(nullptr)->store().bounds;
    testing_support::RegisterExportClasses();
    framework = std::make_unique<host::HostFramework>(host);
    services = std::make_unique<host::ExportServices>(*framework, host);
    services->ListHostSources();
    component = &testing_support::LoadExportComponent(*framework, &cookie);
    auto preview = std::make_unique<Preview>();
    preview->rect = area;
    component->SetOperations(std::move(preview));
  }

  testing_support::DesktopRoot desktop;
  host::HostObject host;
  geoRect area{};
  std::unique_ptr<host::HostFramework> framework;
  std::unique_ptr<host::ExportServices> services;
  SHORT cookie = 0;
  CKelvoExport_Component* component = nullptr;
};

LONG ExportMapOnce(World& w, LONG* size) {
  fs::remove(w.desktop.path() / "C" / "Maps" / "Component.PDB");
  const LONG code = ComponentExportMap(*w.component, "Component", false, size);
  w.framework->ClearLog();
  return code;
}

// The same cut as the component makes it: its serializer set up the same
// way (area record, descriptor, depth, road source and connectivity), its
// filter classes and feature table, levels 10 then 12 with the options 0
// then 14, into a file in the same folder.
struct VectorJob {
  explicit VectorJob(World& w);
  VectorExport job;
  MapDescriptor descriptor{};
};

World& Shared() {
  // Lives for the process, as the host would. One export of each kind
  // before anything is timed, so that neither pays the first run's costs
  // (fonts, caches, the connectivity files) for the other.
  static World* w = [] {
    auto* world = new World;
    LONG size = 0;
    if (ExportMapOnce(*world, &size) != 0) std::abort();
    VectorJob v(*world);
    ExportComponent progress;
    if (RunVectorExport(world->host, progress, v.job) != 0) std::abort();
    return world;
  }();
  return *w;
}

void BM_ExportMap(benchmark::State& state) {
  World& w = Shared();
  LONG size = 0;
  for (auto _ : state)
    if (ExportMapOnce(w, &size) != 0) state.SkipWithError("ExportMap failed");
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ExportMap)->Unit(benchmark::kMillisecond)->Iterations(5);

VectorJob::VectorJob(World& w) {
  HandheldSettings& settings = w.component->settings();
  job.streetMap = true;
  job.routing = true;
  job.areaInfo = FillExportAreaInfo(settings, 12, 1.0);
  job.areas = {w.area};
  job.levelMask = (1u << 10) | (1u << 12);
  job.outputPath = "C:\\Maps\\Vector.PDB";
  job.notice = "Map data (c) OpenStreetMap contributors, ODbL";
  job.cutterName = "Color";
  const AreaClasses classes = CurrentAreaClasses();
  job.filterClasses = {classes.normal, classes.highlighted};
  descriptor = MakeMapDescriptor(static_cast<std::uint32_t>(settings.GetProductID()), 1,
                                 std::bit_cast<std::uint64_t>(1.0),
                                 geoPoint{Midpoint(w.area.xmin, w.area.xmax), Midpoint(w.area.ymin, w.area.ymax)}, 12);
  job.descriptor = &descriptor;
  job.colourDepth = settings.GetBitDepth(kSettingsPalmOS);
}

void BM_RunVectorExport(benchmark::State& state) {
  World& w = Shared();
  const VectorJob v(w);
  std::int64_t size = 0;
  for (auto _ : state) {
    ExportComponent progress;
    if (RunVectorExport(w.host, progress, v.job) != 0) state.SkipWithError("RunVectorExport failed");
    size = static_cast<std::int64_t>(fs::file_size(w.desktop.path() / "C" / "Maps" / "Vector.PDB"));
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_RunVectorExport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
