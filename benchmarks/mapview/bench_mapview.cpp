// The map view's redraw at 240 x 320: a full MapViewRedraw (synchronising,
// query with its fallback, draw into the window, copy into the off-screen
// bitmap) of the sample town and of a dense builder town, and the fast path
// that only copies the bitmap back. The peer is the library's own query and
// draw of the same view (BM_LibraryQueryAndDraw), which the view's redraw
// wraps.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "catalog/catalog.h"
#include "map/data.h"
#include "map/dm.h"
#include "map/primitive.h"
#include "map/storage.h"
#include "map/view.h"
#include "mapview/mapview.h"
#include "platform/gdi.h"
#include "platform/ui.h"
#include "settings/settings.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "testing/tempdir.h"

namespace mb = mapbuilder;

namespace {

mb::TownOptions Dense() {
  mb::TownOptions o;
  o.avenues = 200;
  o.streets = 200;
  o.tilesX = 16;
  o.tilesY = 16;
  o.spanLon = 0.10;
  o.spanLat = 0.075;
  // Away from the sample town, so that each shows alone.
  o.west = -121.50;
  o.north = 47.00;
  return o;
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// A handheld root holding the sample town and the dense town in
// "\My Documents", the catalogues and the view over a 240 x 320 main window.
struct Scene {
  testing_support::TempDir root;
  testing_support::ScopedEnv env{"QARN_HANDHELD_ROOT", root.str()};
  HWND main = nullptr;
  DataSourceDBOpenRef held[2]{};

  Scene() {
    std::filesystem::create_directories(root.path() / "My Documents");
    qarnhh::SettingsLoad();
    DmSuppSetActivePath(u"\\My Documents");
    mb::BuildTown().Write("town.pdb");
    mb::BuildTown(Dense()).Write("dense.pdb");
    // Held open so that the write-back of a database this process made
    // stays out of the figures (a map on a device was made elsewhere).
    DStorageMgrOpen(DataSourceMakeSourceRef(0, DmFindDatabase(0, "town.pdb")), &held[0]);
    DStorageMgrOpen(DataSourceMakeSourceRef(0, DmFindDatabase(0, "dense.pdb")), &held[1]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MainProc;
    wc.lpszClassName = u"BenchMain";
    RegisterClassW(&wc);
    main = CreateWindowExW(0, u"BenchMain", u"QarnHH", WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr, nullptr,
                           nullptr);
    SetForegroundWindow(main);
    qarnhh::CatalogsInit();
    MapViewCreate(main);
  }

  // Shows one town at magnification 13 and draws it once.
  MapView* Show(bool dense) {
    const mb::TownOptions town = dense ? Dense() : mb::TownOptions{};
    MapView* view = MapViewGet();
    MapViewSetCenter(view, geoPoint{mb::TownCenterX(town), mb::TownCenterY(town)});
    MapViewSetLevel(view, 13);
    mapSetMag(MapGetHandle(), 13);
    view->follow = 1;
    MapViewRedraw(view);
    return view;
  }
};

Scene& TheScene() {
  static Scene* scene = new Scene;  // kept for the whole run
  return *scene;
}

void BM_MapViewRedraw(benchmark::State& state) {
  MapView* view = TheScene().Show(state.range(0) != 0);
  for (auto _ : state) {
    mapSetDirty(MapGetHandle(), 1);
    MapViewRedraw(view);
  }
  // 0 when every drawing ran to its end (none was cut short).
  UInt8 dirty = 0;
  mapGetDirty(MapGetHandle(), &dirty);
  state.counters["dirty"] = dirty;
}
BENCHMARK(BM_MapViewRedraw)->ArgNames({"dense"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_MapViewFastPath(benchmark::State& state) {
  MapView* view = TheScene().Show(state.range(0) != 0);
  for (auto _ : state) MapViewRedraw(view);
}
BENCHMARK(BM_MapViewFastPath)->ArgNames({"dense"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The peer: the library's query and draw of the same view into the window.
void BM_LibraryQueryAndDraw(benchmark::State& state) {
  MapView* view = TheScene().Show(state.range(0) != 0);
  for (auto _ : state) {
    UInt16 total = 0;
    dataQuery(MapGetHandle(), view->dc, &view->rect, &total, static_cast<Int16>(view->displayFlags), nullptr,
              nullptr);
    mapDraw(MapGetHandle(), view->dc, 0, 65535);
  }
}
BENCHMARK(BM_LibraryQueryAndDraw)->ArgNames({"dense"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
