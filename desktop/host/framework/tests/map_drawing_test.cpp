// The map component's drawing of an area and its display items, as the
// export's raster and grid modes meet them: an area drawn by the program is
// the window's own drawing of it, pixel for pixel; display items switch by
// id and by name, and a hidden item takes exactly its classes off the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "component/host_lookup.h"
#include "component/host_service.h"
#include "host/export_services.h"
#include "host/framework.h"
#include "host/store.h"
#include "platform/gdi.h"
#include "platform/ui.h"
#include "platform/variant.h"
#include "testing/canvas.h"
#include "testing/tempdir.h"

namespace {

// The shared canvas, filled with a pattern no drawing leaves, so that a
// call that must draw nothing can be seen to have drawn nothing.
struct Canvas : testing_canvas::Canvas {
  Canvas(int w, int h) : testing_canvas::Canvas(w, h) {
    std::memset(bits, 0x5A, static_cast<std::size_t>(w) * h * 4);
  }
  bool Untouched() const {
    GdiFlush();
    for (int i = 0; i < width * height; ++i)
      if (bits[i] != 0x5A5A5A5Au) return false;
    return true;
  }
};

// Pixels in which two canvases of one size differ.
int Differing(const Canvas& a, const Canvas& b) {
  GdiFlush();
  int n = 0;
  for (int i = 0; i < a.width * a.height; ++i) n += (a.bits[i] & 0xFFFFFF) != (b.bits[i] & 0xFFFFFF);
  return n;
}

// Another connection's items over the map, as the program's map has them
// while the export's tab is up: the selected areas in the class the export's
// style record was given, the borders of a quadrangle data set, the
// selection grid's lines. A predicate leaves classes out, to draw what the
// view must show when they are hidden.
class Overlay final : public ztDataConnection {
 public:
  struct Item {
    std::int32_t kind;
    std::uint32_t classCode;
    std::vector<geoPoint> points;
  };
  std::vector<Item> items;
  std::function<bool(std::uint32_t)> leaveOut;

  int BeginQuery(ztQuery* query, ztFilter, ParameterSet*) override {
    query_ = query;
    next_ = 0;
    return 0;
  }
  int NextItem(std::int32_t) override {
    while (query_ && query_->result && next_ < items.size()) {
      const Item& item = items[next_++];
      if (leaveOut && leaveOut(item.classCode)) continue;
      ztFeatureRecord& r = *query_->result;
      r.kind = item.kind;
      r.classCode = item.classCode;
      r.pointCount = static_cast<std::int32_t>(std::min<std::size_t>(item.points.size(), r.pointCapacity));
      std::copy_n(item.points.begin(), r.pointCount, r.points);
      return 0;
    }
    return -9;
  }
  int EndQuery(std::int32_t) override {
    query_ = nullptr;
    return 0;
  }

  // Pixel (dx, dy) from the middle of a view centred on `centre`, `u` units
  // a pixel.
  static geoPoint At(geoPoint centre, std::uint32_t u, int dx, int dy) {
    return geoPoint{static_cast<std::uint32_t>(centre.x + static_cast<std::int64_t>(dx) * u),
                    static_cast<std::uint32_t>(centre.y + static_cast<std::int64_t>(dy) * u)};
  }
  // A closed ring (kind 10, as the export's areas come) over pixels
  // (x0, y0) - (x1, y1) from the middle.
  void AddRing(std::uint32_t classCode, geoPoint c, std::uint32_t u, int x0, int y0, int x1, int y1) {
    items.push_back({10, classCode, {At(c, u, x0, y0), At(c, u, x1, y0), At(c, u, x1, y1), At(c, u, x0, y1),
                                     At(c, u, x0, y0)}});
  }
  void AddLine(std::uint32_t classCode, geoPoint c, std::uint32_t u, int x0, int y0, int x1, int y1) {
    items.push_back({10, classCode, {At(c, u, x0, y0), At(c, u, x1, y1)}});
  }

 private:
  ztQuery* query_ = nullptr;
  std::size_t next_ = 0;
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

  // Vaduz's streets at level 13 (Liechtenstein), on a host of its own; a
  // quadrangle corner (9.5 E, 47.125 N) lies left of and below the middle.
  static void StreetView(host::HostObject& host) {
    std::string error;
    ASSERT_TRUE(host.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error))
        << error;
    host.map().SetCenter(host::GeoFromDegrees(9.5209, 47.1410));
    host.map().SetMagnification(13);
  }
  // The overlay over the fixture's view: two selected areas in the class
  // the framework service gives the export's normal style, quadrangle
  // borders of a class under 0x18840000 every 7.5 minutes, the grid's lines
  // every 90 pixels.
  void FillOverlay(Overlay& overlay, std::uint32_t areaClass) {
    const geoPoint c = host_.map().GetCenter();
    const std::uint32_t u = host_.map().UnitsPerPixel();
    overlay.AddRing(areaClass, c, u, -200, -150, -60, -40);
    overlay.AddRing(areaClass, c, u, 30, 20, 250, 170);
    const std::int64_t sheet = 1048575;  // 7.5 minutes
    const std::int64_t x0 = (c.x - 400 * static_cast<std::int64_t>(u)) / sheet * sheet;
    const std::int64_t y0 = (c.y - 300 * static_cast<std::int64_t>(u)) / sheet * sheet;
    for (std::int64_t x = x0; x < c.x + 400 * static_cast<std::int64_t>(u); x += sheet)
      for (std::int64_t y = y0; y < c.y + 300 * static_cast<std::int64_t>(u); y += sheet) {
        const auto a = static_cast<std::uint32_t>(x), b = static_cast<std::uint32_t>(y);
        const auto a2 = static_cast<std::uint32_t>(x + sheet), b2 = static_cast<std::uint32_t>(y + sheet);
        overlay.items.push_back({12, kQuadrangleClass, {{a, b}, {a2, b}, {a2, b2}, {a, b2}, {a, b}}});
      }
    for (int k = -3; k <= 3; ++k) {
      overlay.AddLine(kGridClass, c, u, k * 90 + 7, -240, k * 90 + 7, 240);
      overlay.AddLine(kGridClass, c, u, -320, k * 90 + 7, 320, k * 90 + 7);
    }
  }
  // The class the framework service gives the export's normal areas.
  std::uint32_t AreaClass() {
    void* p = nullptr;
    EXPECT_EQ(framework_->framework()->QueryInterface(IID_IVantrel_FrameworkService, &p), S_OK);
    auto* service = static_cast<IVantrel_FrameworkService*>(p);
    LONG record[6] = {329125, 3, 0, 3, 13158600, 1};
    LONG answer = 0;
    EXPECT_EQ(service->FrameworkService_Request(kServiceRequestStyleClass, record, &answer), S_OK);
    service->Release();
    return static_cast<std::uint32_t>(answer);
  }
  // The view as the window shows it, on the program's ground.
  static void Paint(IVantrel_MapDrawingTables* drawing, Canvas& canvas) {
    const RECT all{0, 0, canvas.width, canvas.height};
    HBRUSH ground = CreateSolidBrush(RGB(0xF2, 0xF0, 0xE8));
    FillRect(canvas.dc, &all, ground);
    DeleteObject(ground);
    ASSERT_EQ(drawing->MapDrawing_Draw(canvas.dc, nullptr), S_OK);
  }

  static constexpr LONG kOutlines = 0x11850410, kBorders = 0x18840000;
  static constexpr std::uint32_t kQuadrangleClass = 0x18840410, kGridClass = 0x11101431;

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

// Hiding an item takes exactly the pixels of its classes off the map: the
// refreshed view is the view drawn without those items, pixel for pixel,
// and showing it again gives the view back. The selection outlines are the
// export's selected areas (they start hidden); the quadrangle borders are
// the classes under 0x18840000; the grid and the map's own features are
// neither.
TEST_F(MapDrawing, AHiddenItemTakesExactlyItsClassesOffTheMap) {
  StreetView(host_);
  const std::uint32_t areaClass = AreaClass();
  Overlay overlay;
  FillOverlay(overlay, areaClass);
  host_.map().AddDataSource(&overlay);
  auto* drawing = Map<IVantrel_MapDrawingTables>(IID_IVantrel_MapDrawingTables);
  auto* settings = Map<IVantrel_DisplaySettings>(IID_IVantrel_DisplaySettings);
  ASSERT_NE(drawing, nullptr);
  ASSERT_NE(settings, nullptr);
  Canvas refreshed(640, 480);
  int redraws = 0;
  framework_->SetRedrawHandler([&](bool) {
    ++redraws;
    Paint(drawing, refreshed);
  });
  // What the view shows with some of the overlay left out.
  auto drawnWithout = [&](std::function<bool(std::uint32_t)> leaveOut, Canvas& out) {
    overlay.leaveOut = std::move(leaveOut);
    Paint(drawing, out);
    overlay.leaveOut = nullptr;
  };
  const auto isArea = [areaClass](std::uint32_t c) { return c == areaClass; };
  const auto isBorder = [](std::uint32_t c) { return fcInFamily(c, 0x18840000); };

  // At the start the selection outlines are hidden.
  Canvas start(640, 480), noAreas(640, 480);
  Paint(drawing, start);
  drawnWithout(isArea, noAreas);
  EXPECT_EQ(Differing(start, noAreas), 0);
  platform::gdi::SaveBitmapPng(start.bitmap, (::testing::TempDir() + "display-items-start.png").c_str());

  struct Case {
    LONG id;
    const char* name;
    std::function<bool(std::uint32_t)> classes;
  } cases[] = {{kOutlines, "Selection Outlines", isArea}, {kBorders, "Quadrangle Borders", isBorder}};
  for (bool byId : {true, false}) {
    framework_->SetAllDisplayItems(byId);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (byId ? " by id" : " by name"));
      ASSERT_TRUE(framework_->ShowDisplayItem(kOutlines, true));
      ASSERT_TRUE(framework_->ShowDisplayItem(kBorders, true));
      Canvas all(640, 480), without(640, 480);
      Paint(drawing, all);
      drawnWithout(c.classes, without);
      EXPECT_GT(Differing(all, without), 500) << "the items are on the map";
      auto show = [&](bool on) {
        const VARIANT_BOOL v = on ? VARIANT_TRUE : VARIANT_FALSE;
        if (byId) return settings->DisplaySettings_ShowItem(c.id, v);
        BSTR name = platform::com::BstrFromNarrow(c.name);
        const HRESULT hr = settings->DisplaySettings_ShowNamed(name, v);
        SysFreeString(name);
        return hr;
      };
      ASSERT_EQ(show(false), S_OK);
      redraws = 0;
      ASSERT_EQ(settings->DisplaySettings_Refresh(), S_OK);
      EXPECT_EQ(redraws, 1);
      EXPECT_EQ(Differing(refreshed, without), 0);
      if (byId) {
        std::string stem = ::testing::TempDir() + "display-items-" + c.name;
        std::replace(stem.begin(), stem.end(), ' ', '-');
        platform::gdi::SaveBitmapPng(all.bitmap, (stem + "-shown.png").c_str());
        platform::gdi::SaveBitmapPng(refreshed.bitmap, (stem + "-hidden.png").c_str());
      }
      ASSERT_EQ(show(true), S_OK);
      ASSERT_EQ(settings->DisplaySettings_Refresh(), S_OK);
      EXPECT_EQ(redraws, 2);
      EXPECT_EQ(Differing(refreshed, all), 0);
    }
  }
  // Both hidden: what is left is the map and the grid.
  ASSERT_TRUE(framework_->ShowDisplayItem(kOutlines, false));
  ASSERT_TRUE(framework_->ShowDisplayItem(kBorders, false));
  Canvas neither(640, 480), expected(640, 480), bare(640, 480);
  Paint(drawing, neither);
  drawnWithout([&](std::uint32_t c) { return isArea(c) || isBorder(c); }, expected);
  EXPECT_EQ(Differing(neither, expected), 0);
  drawnWithout([](std::uint32_t) { return true; }, bare);
  EXPECT_GT(Differing(neither, bare), 500) << "the grid is still drawn";
  framework_->SetRedrawHandler(nullptr);
  host_.map().RemoveDataSource(&overlay);
  settings->Release();
  drawing->Release();
}

// An area drawn for a component is its output (a raster export): the
// outlines of the components' selection and the selection grid stay out of
// it while the view shows them, and the view keeps showing them.
TEST_F(MapDrawing, AnAreaDrawnForAComponentLeavesTheSelectionOutlinesOut) {
  Overlay overlay;
  FillOverlay(overlay, AreaClass());
  host_.map().AddDataSource(&overlay);
  auto* drawing = Map<IVantrel_MapDrawingTables>(IID_IVantrel_MapDrawingTables);
  ASSERT_NE(drawing, nullptr);
  framework_->SetMapGround(RGB(0xF2, 0xF0, 0xE8));  // Paint's ground
  Canvas shown(640, 480), hidden(640, 480), gridded(640, 480), again(640, 480);
  ASSERT_TRUE(framework_->ShowDisplayItem(kOutlines, false));
  Paint(drawing, gridded);
  overlay.leaveOut = [](std::uint32_t c) { return c == kGridClass; };
  Paint(drawing, hidden);
  overlay.leaveOut = nullptr;
  ASSERT_TRUE(framework_->ShowDisplayItem(kOutlines, true));
  Paint(drawing, shown);

  const RECT area{300, 200, 600, 420};  // over the second selected area
  Canvas out(area.right - area.left, area.bottom - area.top);
  ASSERT_EQ(drawing->MapDrawing_DrawArea(out.dc, &area), S_OK);
  int fromHidden = 0, fromGridded = 0, fromShown = 0;
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) {
      const std::uint32_t o = out.At(x, y) & 0xFFFFFF;
      fromHidden += o != (hidden.At(area.left + x, area.top + y) & 0xFFFFFF);
      fromGridded += o != (gridded.At(area.left + x, area.top + y) & 0xFFFFFF);
      fromShown += o != (shown.At(area.left + x, area.top + y) & 0xFFFFFF);
    }
  EXPECT_EQ(fromHidden, 0);
  EXPECT_GT(fromGridded, 100) << "the grid's lines stay out";
  EXPECT_GT(fromShown, 500);
  Paint(drawing, again);
  EXPECT_EQ(Differing(again, shown), 0);
  EXPECT_TRUE(framework_->DisplayItemShown(kOutlines));
  host_.map().RemoveDataSource(&overlay);
  drawing->Release();
}

// The items belong to one map view: hiding the borders in one program's
// view leaves another's as it was, and a map whose framework has gone shows
// everything again.
TEST_F(MapDrawing, EachViewKeepsItsOwnDisplayItems) {
  host::HostObject other{(dir_.path() / "other").string()};
  std::string error;
  ASSERT_TRUE(other.AddExtract(std::string(QARN_OSM_DATA) + "/West-Oakland.osm.bz2", {}, &error)) << error;
  other.map().SetCenter(host_.map().GetCenter());
  other.map().SetMagnification(host_.map().GetMagnification());
  auto second = std::make_unique<host::HostFramework>(other);
  Overlay overlay;
  FillOverlay(overlay, AreaClass());
  host_.map().AddDataSource(&overlay);
  other.map().AddDataSource(&overlay);
  const RECT all{0, 0, 640, 480};
  Canvas everything(640, 480), before(640, 480), after(640, 480), first(640, 480), released(640, 480);
  ASSERT_TRUE(second->ShowDisplayItem(kOutlines, true));
  ASSERT_TRUE(other.map().Draw(everything.dc, all));
  ASSERT_TRUE(second->ShowDisplayItem(kOutlines, false));
  ASSERT_TRUE(other.map().Draw(before.dc, all));

  ASSERT_TRUE(framework_->ShowDisplayItem(kBorders, false));
  ASSERT_TRUE(other.map().Draw(after.dc, all));
  ASSERT_TRUE(host_.map().Draw(first.dc, all));
  EXPECT_EQ(Differing(before, after), 0);
  EXPECT_GT(Differing(first, after), 500);
  EXPECT_TRUE(second->DisplayItemShown(kBorders));

  ASSERT_TRUE(second->ShowDisplayItem(kBorders, false));
  second.reset();
  ASSERT_TRUE(other.map().Draw(released.dc, all));
  EXPECT_EQ(Differing(released, everything), 0);
  host_.map().RemoveDataSource(&overlay);
  other.map().RemoveDataSource(&overlay);
}

}  // namespace
