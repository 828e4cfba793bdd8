// The raster export's own cost: RunRasterExport of 1024 x 1024 pixels of
// Vaduz at level 14 (8 bits, the colour cube) through the stand-in host,
// against the host's drawing of the same area into the same kind of
// bitmap alone, in the same run. What lies between the two is the view
// saved, centred and put back, the notice and the frame, and the export
// driver's tiles (cut, compressed) and its map database.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "component/component.h"
#include "component/raster_export.h"
#include "export/colour.h"
#include "host/framework.h"
#include "host/own_component.h"
#include "platform/comobject.h"
#include "testing/export_setup.h"

namespace {

namespace fs = std::filesystem;

constexpr int kSide = 1024;

// The host's map drawing: the view's centre drawn over the area's size.
class Drawing final : public platform::com::ComObject<IVantrel_MapDrawingTables> {
 public:
  Drawing(IUnknown* outer, std::weak_ptr<host::HostObject*> host) : ComObject(outer), host_(std::move(host)) {}
  HRESULT MapDrawing_Draw(HDC, const RECT*) override { return E_NOTIMPL; }
  HRESULT MapDrawing_DrawAreaNamed(HDC dc, const RECT* area, BSTR) override { return Draw(dc, area); }
  HRESULT MapDrawing_DrawAreaNumbered(HDC dc, const RECT* area, LONG) override { return Draw(dc, area); }
  HRESULT MapDrawing_DrawArea(HDC dc, const RECT* area) override { return Draw(dc, area); }

 protected:
  IUnknown* Find(REFIID iid) override {
    return iid == IID_IVantrel_MapDrawingTables ? static_cast<IVantrel_MapDrawingTables*>(this) : nullptr;
  }

 private:
  HRESULT Draw(HDC dc, const RECT* area) {
    const RECT size{0, 0, area->right - area->left, area->bottom - area->top};
    return (*host_.lock())->map().Draw(dc, size) ? S_OK : E_FAIL;
  }
  std::weak_ptr<host::HostObject*> host_;
};

struct World {
  World() : host((desktop.path() / "connectivity").string()) {
    testing_support::UsePalmMapsFolder(desktop);
    std::string error;
    if (!host.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error)) std::abort();
    testing_support::RegisterExportClasses();
    framework = std::make_unique<host::HostFramework>(host);
    hostRef = std::make_shared<host::HostObject*>(&host);
    // The host's own map component draws areas only for the feature tables
    // a loaded component lists (none here): this program's drawing answers
    // in its place, as the drawing alone that BM_HostDrawing times.
    framework->Withhold(host::kMapComponentCookie, IID_IVantrel_MapDrawingTables);
    host::OwnComponent::ListComponent<Drawing>(*framework, 1011, hostRef, {});
    component = &testing_support::LoadExportComponent(*framework, &cookie);
    // Vaduz at level 14, the area 1024 pixels square round the centre.
    host.map().SetMagnification(14);
    host.map().SetCenter(geoPoint{static_cast<std::uint32_t>((9.5209 + 256) * 8388608.0),
                                  static_cast<std::uint32_t>((256 - 47.1410) * 8388608.0)});
    const std::uint32_t upp = host.map().UnitsPerPixel();
    const geoPoint c = host.map().GetCenter();
    area = {c.x - kSide / 2 * upp, c.y - kSide / 2 * upp, c.x + kSide / 2 * upp, c.y + kSide / 2 * upp};
  }

  testing_support::DesktopRoot desktop;
  host::HostObject host;
  std::shared_ptr<host::HostObject*> hostRef;
  geoRect area{};
  std::unique_ptr<host::HostFramework> framework;
  SHORT cookie = 0;
  CKelvoExport_Component* component = nullptr;
};

LONG ExportOnce(World& w, LONG* size) {
  fs::remove(w.desktop.path() / "C" / "Maps" / "Raster.PDB");
  const LONG code = RunRasterExport(*w.component, w.area, "Raster", size);
  w.framework->ClearLog();
  return code;
}

// The host's drawing alone: the same 8-bit bitmap with the cube, the same
// view, drawn once.
void DrawOnce(World& w) {
  HDC dc = CreateCompatibleDC(nullptr);
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } bi{};
  bi.header = {sizeof(BITMAPINFOHEADER), kSide, kSide, 1, 8, BI_RGB, 0, 0, 0, 217, 0};
  BuildColorCube(bi.colours);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  w.host.map().Draw(dc, RECT{0, 0, kSide, kSide});
  GdiFlush();
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

World& Shared() {
  // One of each before anything is timed (fonts, caches).
  static World* w = [] {
    auto* world = new World;
    LONG size = 0;
    if (ExportOnce(*world, &size) != 0) std::abort();
    DrawOnce(*world);
    return world;
  }();
  return *w;
}

void BM_RasterExport(benchmark::State& state) {
  World& w = Shared();
  LONG size = 0;
  for (auto _ : state)
    if (ExportOnce(w, &size) != 0) state.SkipWithError("RunRasterExport failed");
  state.counters["bytes"] = static_cast<double>(fs::file_size(w.desktop.path() / "C" / "Maps" / "Raster.PDB"));
}
BENCHMARK(BM_RasterExport)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_HostDrawing(benchmark::State& state) {
  World& w = Shared();
  for (auto _ : state) DrawOnce(w);
}
BENCHMARK(BM_HostDrawing)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
