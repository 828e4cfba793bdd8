// The map view's redraw at 240 x 320: a full MapViewRedraw (synchronising,
// query with its fallback, draw into the window, copy into the off-screen
// bitmap) of the sample town and of a dense builder town, and the fast path
// that only copies the bitmap back. The peer is the library's own query and
// draw of the same view (BM_LibraryQueryAndDraw), which the view's redraw
// wraps.
//
// The interaction's hot paths: one step of a pan drag (the off-screen copy
// shifted under the pen, the uncovered strips white), against the peer of
// drawing the map again at the new place (BM_LibraryQueryAndDraw); and one
// overlay pass (scale bar and compass; in Distance mode also 20 points and
// the buttons), against the peer of the plain copy it follows
// (BM_MapViewFastPath).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "catalog/catalog.h"
#include "map/data.h"
#include "map/dm.h"
#include "map/primitive.h"
#include "map/storage.h"
#include "map/view.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "qarnhh/msgpanel.h"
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
    RECT client{};
    GetClientRect(main, &client);
    panel = MsgPanelCreate(main, &client);
    qarnhh::CatalogsInit();
    MapViewCreate(main);
    MapViewLayout(main, panel, 26);
  }
  HWND panel = nullptr;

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
  static Scene* scene = [] {
    auto* made = new Scene;  // kept for the whole run
    made->root.RemoveAtExit();
    return made;
  }();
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

// One pen move of a drag: the view paints the off-screen copy shifted by
// the pen's offset and whitens the two uncovered strips.
void BM_DragStep(benchmark::State& state) {
  TheScene().Show(state.range(0) != 0);
  MapViewPen(WM_LBUTTONDOWN, MAKELPARAM(120, 120));
  int i = 0;
  for (auto _ : state) {
    const int d = 10 + (i++ & 15);
    MapViewPen(WM_MOUSEMOVE, MAKELPARAM(120 + d, 120 + d / 2));
  }
  // Let go without panning, so the next benchmark starts where this one did.
  MapViewPen(WM_MOUSEMOVE, MAKELPARAM(120, 120));
  MapViewGet()->dragging = 0;
  MapViewPen(WM_LBUTTONUP, MAKELPARAM(120, 120));
}
BENCHMARK(BM_DragStep)->ArgNames({"dense"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The overlay pass with the scale bar and the compass (orientation 3), in
// normal mode and in Distance mode with 20 points and its two buttons.
void BM_OverlayPass(benchmark::State& state) {
  MapView* view = TheScene().Show(false);
  qarnhh::SettingsSetOrientation(3);
  if (state.range(0)) {
    MapCommand(kCmdDistance);
    for (int k = 0; k < 20; ++k) DistanceToolAddPoint(POINT{20 + k * 10, 40 + (k % 5) * 30});
  }
  for (auto _ : state) MapViewDrawOverlays(view, TheScene().main);
  if (state.range(0)) MapViewEndModes(view);
  qarnhh::SettingsSetOrientation(1);
}
BENCHMARK(BM_OverlayPass)->ArgNames({"distance"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
