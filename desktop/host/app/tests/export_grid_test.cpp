// The program in grid mode (the export's selection grid over Liechtenstein,
// as the desktop demo's --grid root sets it up) with the export tab: what
// the export asks of the real host reaches it. Choosing the tab shows the
// selection outlines and hides the quadrangle borders, leaving it puts them
// back; an area the raster export would draw is the map view's own pixels,
// less the selection grid's lines.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "component/host_lookup.h"
#include "desktop_program.h"
#include "testing/canvas.h"
#include "testing/image.h"

namespace {

constexpr LONG kOutlines = 0x11850410, kBorders = 0x18840000;
using hostapp_test::kExportTab;
using ExportGrid = hostapp_test::GridProgram;

TEST_F(ExportGrid, TheExportTabSwitchesTheHostsDisplayItemsAndBack) {
  // By id in the all-items state, then by name out of it.
  for (bool all : {true, false}) {
    SCOPED_TRACE(all ? "by id" : "by name");
    app_->run([all] { hostapp::Running()->Framework().SetAllDisplayItems(all); });
    ASSERT_FALSE(Shown(kOutlines));
    ASSERT_TRUE(Shown(kBorders));
    app_->run([] { hostapp::Running()->ChooseTab(kExportTab); });
    app_->waitIdle();
    EXPECT_TRUE(Shown(kOutlines));
    EXPECT_FALSE(Shown(kBorders));
    app_->run([] { hostapp::Running()->ChooseTab(0); });
    app_->waitIdle();
    EXPECT_FALSE(Shown(kOutlines));
    EXPECT_TRUE(Shown(kBorders));
  }
}

TEST_F(ExportGrid, AnAreaDrawnForTheRasterExportIsTheMapViewsOwn) {
  app_->run([] { hostapp::Running()->ChooseTab(kExportTab); });
  app_->waitIdle();
  const std::string path = std::string(QARN_HOSTAPP_PICTURES) + "/export-grid-map.png";
  ASSERT_TRUE(app_->screenshot(path));
  testing_image::Image screen;
  ASSERT_TRUE(testing_image::ReadPng(path, &screen));
  constexpr int kW = 240, kH = 160;
  // The area around the view's middle, drawn by the program for the export.
  struct Drawn {
    HRESULT hr = E_FAIL;
    RECT area{};
    std::uint32_t pixels[kW * kH] = {};
  };
  auto drawn = std::make_unique<Drawn>();
  Drawn* d = drawn.get();
  app_->run([d] {
    hostapp::HostApp* app = hostapp::Running();
    RECT client{};
    GetClientRect(app->MapView(), &client);
    d->area = RECT{client.right / 2 - kW / 2, client.bottom / 2 - kH / 2, client.right / 2 + kW / 2,
                   client.bottom / 2 + kH / 2};
    void* p = nullptr;
    if (!QueryHostInterface(app->Framework().framework(), IID_IVantrel_MapDrawingTables, &p)) return;
    auto* drawing = static_cast<IVantrel_MapDrawingTables*>(p);
    testing_canvas::Canvas canvas(kW, kH);
    RECT all{0, 0, kW, kH};
    FillRect(canvas.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    d->hr = drawing->MapDrawing_DrawArea(canvas.dc, &d->area);
    GdiFlush();
    std::memcpy(d->pixels, canvas.bits, sizeof d->pixels);
    drawing->Release();
  });
  ASSERT_EQ(d->hr, S_OK);
  const POINT origin = app_->read<POINT>([] {
    POINT at{0, 0};
    MapWindowPoints(hostapp::Running()->MapView(), hostapp::Running()->Frame(), &at, 1);
    return at;
  });
  // The selection grid's lines are there for the person choosing cells:
  // the drawn area is the map under them.
  constexpr std::uint32_t kGridLine = 0x9628AA;
  int differing = 0, underGrid = 0, gridDrawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const std::uint32_t drawnPixel = d->pixels[y * kW + x] & 0xFFFFFF;
      const std::uint32_t shown = screen.At(origin.x + d->area.left + x, origin.y + d->area.top + y) & 0xFFFFFF;
      gridDrawn += drawnPixel == kGridLine;
      if (shown == kGridLine)
        ++underGrid;
      else
        differing += drawnPixel != shown;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_GT(underGrid, 100) << "the grid crosses the area on the screen";
  EXPECT_EQ(gridDrawn, 0) << "and stays out of the drawn area";
}

}  // namespace
