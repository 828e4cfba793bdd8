// The map component's drawing of an area and its display items, as the
// export's raster and grid modes meet them: an area drawn by the program is
// the window's own drawing of it, pixel for pixel, and display items switch
// by id and by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "component/host_lookup.h"
#include "component/host_service.h"
#include "host/export_services.h"
#include "host/framework.h"
#include "platform/ui.h"
#include "platform/variant.h"
#include "testing/tempdir.h"

namespace {

// A 32-bit top-down bitmap selected into its own memory context.
struct Canvas {
  Canvas(int w, int h) : width(w), height(h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<std::uint32_t*>(p);
    old = SelectObject(dc, bitmap);
    std::memset(bits, 0x5A, static_cast<std::size_t>(w) * h * 4);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  std::uint32_t At(int x, int y) const {
    GdiFlush();
    return bits[static_cast<std::size_t>(y) * width + x];
  }
  bool Untouched() const {
    GdiFlush();
    for (int i = 0; i < width * height; ++i)
      if (bits[i] != 0x5A5A5A5Au) return false;
    return true;
  }
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  std::uint32_t* bits = nullptr;
};

class MapDrawing : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, &error)) << error;
    framework_ = std::make_unique<host::HostFramework>(host_);
    exports_ = std::make_unique<host::ExportServices>(*framework_, host_);
    // The middle of the extract's first feature, at a street-level zoom.
    host::HostSource* source = host_.map().NextSource(nullptr);
    ASSERT_NE(source, nullptr);
    const geoRect box = source->BoxOf(0);
    host_.map().SetCenter(geoPoint{box.xmin + (box.xmax - box.xmin) / 2, box.ymin + (box.ymax - box.ymin) / 2});
    host_.map().SetMagnification(12);
  }
  void TearDown() override {
    ClearHostService();
    exports_.reset();
    framework_.reset();
    CoUninitialize();
  }
  template <class I>
  I* Map(const IID& iid) {
    void* p = nullptr;
    EXPECT_TRUE(QueryHostInterface(framework_->framework(), iid, &p));
    return static_cast<I*>(p);
  }

  testing_support::TempDir dir_;
  host::HostObject host_{(dir_.path() / "connectivity").string()};
  std::unique_ptr<host::HostFramework> framework_;
  std::unique_ptr<host::ExportServices> exports_;
};

TEST_F(MapDrawing, AnAreaIsTheViewsOwnDrawingOfItWhateverTheKnownTable) {
  auto* drawing = Map<IVantrel_MapDrawingTables>(IID_IVantrel_MapDrawingTables);
  ASSERT_NE(drawing, nullptr);
  // The view on the program's ground, as its window paints it; the areas'
  // contexts start out another colour, so the ground must come with them.
  constexpr COLORREF kGround = RGB(0xF2, 0xF0, 0xE8);
  framework_->SetMapGround(kGround);
  Canvas view(640, 480);
  const RECT whole{0, 0, 640, 480};
  HBRUSH ground = CreateSolidBrush(kGround);
  FillRect(view.dc, &whole, ground);
  DeleteObject(ground);
  ASSERT_EQ(drawing->MapDrawing_Draw(view.dc, nullptr), S_OK);
  const RECT viewRect = host_.map().ViewRect();
  const geoPoint centre = host_.map().GetCenter();

  // Odd and even sizes, and an area reaching past the window's edge.
  const RECT areas[] = {{100, 80, 300, 230}, {37, 11, 338, 212}, {500, 400, 700, 520}};
  enum Table { kView, kNamed, kNumbered };
  for (const RECT& area : areas) {
    for (Table table : {kView, kNamed, kNumbered}) {
      SCOPED_TRACE(std::to_string(area.left) + "," + std::to_string(area.top) + " table " + std::to_string(table));
      const int w = area.right - area.left, h = area.bottom - area.top;
      Canvas out(w, h);
      HRESULT hr = E_FAIL;
      if (table == kView) hr = drawing->MapDrawing_DrawArea(out.dc, &area);
      if (table == kNumbered) hr = drawing->MapDrawing_DrawAreaNumbered(out.dc, &area, 5);
      if (table == kNamed) {
        BSTR name = platform::com::BstrFromNarrow("Color");
        hr = drawing->MapDrawing_DrawAreaNamed(out.dc, &area, name);
        SysFreeString(name);
      }
      ASSERT_EQ(hr, S_OK);
      int differing = 0, inside = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const int vx = area.left + x, vy = area.top + y;
          if (vx >= view.width || vy >= view.height) continue;
          ++inside;
          differing += out.At(x, y) != view.At(vx, vy);
        }
      EXPECT_GT(inside, 0);
      EXPECT_EQ(differing, 0);
      // The window's view is as it was.
      EXPECT_EQ(host_.map().GetCenter().x, centre.x);
      EXPECT_EQ(host_.map().GetCenter().y, centre.y);
      EXPECT_EQ(std::memcmp(&host_.map().ViewRect(), &viewRect, sizeof viewRect), 0);
    }
  }
  // The view is not one colour: the comparison saw the streets.
  bool varied = false;
  for (int x = 0; x < 640 && !varied; ++x) varied = view.At(x, 240) != view.At(0, 240);
  EXPECT_TRUE(varied);
  drawing->Release();
}

TEST_F(MapDrawing, UnknownTablesAndBadAreasDrawNothing) {
  auto* drawing = Map<IVantrel_MapDrawingTables>(IID_IVantrel_MapDrawingTables);
  ASSERT_NE(drawing, nullptr);
  Canvas out(200, 150);
  const RECT area{220, 165, 420, 315};  // around the view's middle, where the streets are
  BSTR unknown = platform::com::BstrFromNarrow("Sepia");
  EXPECT_EQ(drawing->MapDrawing_DrawAreaNamed(out.dc, &area, unknown), E_INVALIDARG);
  SysFreeString(unknown);
  EXPECT_EQ(drawing->MapDrawing_DrawAreaNamed(out.dc, &area, nullptr), E_INVALIDARG);
  EXPECT_EQ(drawing->MapDrawing_DrawAreaNumbered(out.dc, &area, 7), E_INVALIDARG);
  const RECT empty{220, 165, 220, 315}, reversed{420, 315, 220, 165};
  EXPECT_EQ(drawing->MapDrawing_DrawArea(out.dc, &empty), E_INVALIDARG);
  EXPECT_EQ(drawing->MapDrawing_DrawArea(out.dc, &reversed), E_INVALIDARG);
  EXPECT_EQ(drawing->MapDrawing_DrawArea(nullptr, &area), E_POINTER);
  EXPECT_EQ(drawing->MapDrawing_DrawArea(out.dc, nullptr), E_POINTER);
  EXPECT_TRUE(out.Untouched());
  // The tables are the feature-table service's: a table it gains is known.
  exports_->SetFeatureTable(7, "Sepia");
  EXPECT_EQ(drawing->MapDrawing_DrawAreaNumbered(out.dc, &area, 7), S_OK);
  EXPECT_FALSE(out.Untouched());
  drawing->Release();
}

TEST_F(MapDrawing, DisplayItemsSwitchByIdAndByName) {
  constexpr LONG kOutlines = 0x11850410, kBorders = 0x18840000;
  auto* settings = Map<IVantrel_DisplaySettings>(IID_IVantrel_DisplaySettings);
  ASSERT_NE(settings, nullptr);
  VARIANT_BOOL v = VARIANT_FALSE;
  ASSERT_EQ(settings->DisplaySettings_AllItems(&v), S_OK);
  EXPECT_EQ(v, VARIANT_TRUE);
  // The selection outlines start hidden, the quadrangle borders shown.
  ASSERT_EQ(settings->DisplaySettings_IsShown(kOutlines, &v), S_OK);
  EXPECT_EQ(v, VARIANT_FALSE);
  ASSERT_EQ(settings->DisplaySettings_IsShown(kBorders, &v), S_OK);
  EXPECT_EQ(v, VARIANT_TRUE);

  EXPECT_EQ(settings->DisplaySettings_ShowItem(kOutlines, VARIANT_TRUE), S_OK);
  EXPECT_EQ(settings->DisplaySettings_ShowItem(kBorders, VARIANT_FALSE), S_OK);
  EXPECT_TRUE(framework_->DisplayItemShown(kOutlines));
  EXPECT_FALSE(framework_->DisplayItemShown(kBorders));
  EXPECT_EQ(settings->DisplaySettings_ShowItem(0x12345678, VARIANT_TRUE), E_INVALIDARG);
  EXPECT_EQ(settings->DisplaySettings_IsShown(0x12345678, &v), E_INVALIDARG);

  // Names: the list, each item's own, and switching by them.
  BSTR names = nullptr;
  ASSERT_EQ(settings->DisplaySettings_Names(&names), S_OK);
  const std::string list = platform::com::NarrowFromBstr(names);
  SysFreeString(names);
  BSTR name = nullptr;
  for (LONG item : {kOutlines, kBorders}) {
    ASSERT_EQ(settings->DisplaySettings_ItemName(item, &name), S_OK);
    const std::string text = platform::com::NarrowFromBstr(name);
    EXPECT_NE(list.find(text), std::string::npos) << text;
    const bool was = framework_->DisplayItemShown(item);
    EXPECT_EQ(settings->DisplaySettings_ShowNamed(name, was ? VARIANT_FALSE : VARIANT_TRUE), S_OK);
    EXPECT_NE(framework_->DisplayItemShown(item), was) << text;
    SysFreeString(name);
  }
  EXPECT_EQ(settings->DisplaySettings_ItemName(0x12345678, &name), S_FALSE);
  EXPECT_EQ(name, nullptr);
  BSTR unknown = platform::com::BstrFromNarrow("No Such Item");
  EXPECT_EQ(settings->DisplaySettings_ShowNamed(unknown, VARIANT_TRUE), E_INVALIDARG);
  SysFreeString(unknown);

  framework_->SetAllDisplayItems(false);
  ASSERT_EQ(settings->DisplaySettings_AllItems(&v), S_OK);
  EXPECT_EQ(v, VARIANT_FALSE);

  // A refresh asks the program to draw its map again.
  int redraws = 0;
  framework_->SetRedrawHandler([&](bool map) { redraws += map ? 1 : 0; });
  EXPECT_EQ(settings->DisplaySettings_Refresh(), S_OK);
  EXPECT_EQ(redraws, 1);
  EXPECT_EQ(framework_->log().back(), "DisplaySettings_Refresh = 0");
  settings->Release();
}

}  // namespace
