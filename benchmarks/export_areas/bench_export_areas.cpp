// A redraw of the host's map view with 400 selected export areas, drawn
// through the areas' data connection as the program draws them (each filled
// and outlined in its class's style), against the same redraw without the
// connection, in the same run: the map of Liechtenstein at level 14 in the
// program's map view (1280 x 574 pixels).
//
// The areas are a 20 x 20 block of cells over the view, one highlighted, as
// a user who selected grid cells and picked one would have them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "component/host_lookup.h"
#include "export/dataobjects/dataconnection.h"
#include "export/dataobjects/datdata.h"
#include "export/dataobjects/mapdrawdata.h"
#include "export/dataobjects/registration.h"
#include "host/connection_drawing.h"
#include "testing/map_view_scene.h"

namespace {

constexpr RECT kView{0, 0, 1280, 574};
constexpr SHORT kViewId = 7;
constexpr int kCells = 20;

struct Scene : testing_support::MapViewScene {
  IVantrel_FrameworkService* service = nullptr;
  IUnknown* view = nullptr;
  CKelvoExport_MapDrawData areas;
  DataConnectionRegistration registration;
  bool ready = false;

  Scene() : MapViewScene("/tmp/qarn-bench-export-areas", QARN_OSM_EXTRACT, 14, kView) {
    if (!framework) return;
    // The export's tab is up: the view shows its selection's outlines.
    framework->ShowDisplayItem(0x11850410, true);
    void* p = nullptr;
    if (!QueryHostInterface(framework->framework(), IID_IVantrel_Map2D_Set, &p)) return;
    view = static_cast<IUnknown*>(p);
    framework->framework()->QueryInterface(IID_IVantrel_FrameworkService, &p);
    service = static_cast<IVantrel_FrameworkService*>(p);
    SetAreaClassService(service);
    host.map().Draw(dc, kView);  // the view's rectangle, so device points land in it
    const int w = kView.right / kCells, h = kView.bottom / kCells;
    for (int row = 0; row < kCells; ++row)
      for (int col = 0; col < kCells; ++col) {
        const geoPoint a = host.map().DeviceToGeo(POINT{col * w + 2, row * h + 2});
        const geoPoint b = host.map().DeviceToGeo(POINT{(col + 1) * w - 2, (row + 1) * h - 2});
        areas.AddArea(geoRect{a.x, a.y, b.x, b.y}, nullptr, nullptr);
      }
    areas.Highlight(areas.Count() / 2);
    ready = registration.Register([this] { return std::make_unique<CKelvoExport_DataConnection>(&areas); }, view,
                                  kViewId);
    if (!ready) {
      error = "the areas' connection was not registered";
      return;
    }
    // Every area is on the map, filled: the middle of the first cell is
    // the normal areas' grey after a redraw.
    const int drawn = host::DrawConnection(*registration.Connection(), host.map(), dc, kView);
    host.map().Draw(dc, kView);
    if (drawn != kCells * kCells || GetPixel(dc, w / 2, h / 2) != RGB(0xC8, 0xC8, 0xC8)) {
      ready = false;
      error = "the areas are not drawn (" + std::to_string(drawn) + " drawn)";
    }
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept for the process: the run ends with it
  return *scene;
}

void BM_MapRedrawWith400Areas(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ready) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(s.host.map().Draw(s.dc, kView));
  state.counters["areas"] = s.areas.Count();
}
BENCHMARK(BM_MapRedrawWith400Areas)->Unit(benchmark::kMillisecond);

// The peer: the same view with the connection taken off the map.
void BM_Peer_MapRedrawWithoutAreas(benchmark::State& state) {
  Scene& s = TheScene();
  if (!s.ready) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  ztDataConnection* connection = s.registration.Connection();
  s.host.map().RemoveDataSource(connection);
  for (auto _ : state) benchmark::DoNotOptimize(s.host.map().Draw(s.dc, kView));
  s.host.map().AddDataSource(connection);
}
BENCHMARK(BM_Peer_MapRedrawWithoutAreas)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
