// A person exports an area chosen on the map: the program on Liechtenstein
// with the export component in preview mode, driven as a person would, one
// step after another, each step's screen written as a PNG beside the test
// program (export-preview-<n>-<step>.png):
//   1. the tab chosen: the grey border of the export rectangle, centred on
//      the map view;
//   2. the border dragged: the export rectangle moves by the drag;
//   3. level 12: a rectangle 6 miles tall, "Export Area:" with both sizes;
//   4. Save: the export leaves its file and a grey saved area on the map;
//   5. the select tool and a click on the area: highlighted, its file
//      chosen in the file box (204);
//   6. Delete: the area and its file are gone;
//   7. the units switch: the size in kilometres.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop_program.h"
#include "host/map_items.h"
#include "hostapp/hostapp.h"
#include "testing/image.h"

namespace {

using namespace hostapp_test;

constexpr COLORREF kBorderGrey = RGB(0x80, 0x80, 0x80);
constexpr COLORREF kAreaGrey = RGB(0xC8, 0xC8, 0xC8);
constexpr COLORREF kHighlightedGrey = RGB(0xE1, 0xE1, 0xE1);
// Statute miles in a degree of latitude.
constexpr double kMilesPerDegree = 69.05;

class ExportPreview : public DesktopProgram {
 protected:
  // The export rectangle's outline item as the host keeps it, in the map
  // view's pixels; false when there is none.
  bool Outline(RECT* out) {
    return app_->read<bool>([out] {
      hostapp::HostApp* app = hostapp::Running();
      const host::HostMap& map = app->Host().map();
      for (const auto& r : app->Framework().items().Registrations())
        for (const auto& item : r.list) {
          auto p = item.properties.find(host::kPropertyRect);
          if (item.kind != host::kItemOutline || p == item.properties.end() || p->second.size() < 4) continue;
          const auto& v = p->second;
          const POINT a = map.GeoToDevice(geoPoint{static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1])});
          const POINT b = map.GeoToDevice(geoPoint{static_cast<std::uint32_t>(v[2]), static_cast<std::uint32_t>(v[3])});
          *out = RECT{a.x, a.y, b.x, b.y};
          return true;
        }
      return false;
    });
  }
  // The outline's rectangle on the map, in geoPoint units.
  bool OutlineGeo(geoRect* out) {
    return app_->read<bool>([out] {
      for (const auto& r : hostapp::Running()->Framework().items().Registrations())
        for (const auto& item : r.list) {
          auto p = item.properties.find(host::kPropertyRect);
          if (item.kind != host::kItemOutline || p == item.properties.end() || p->second.size() < 4) continue;
          const auto& v = p->second;
          *out = geoRect{static_cast<std::uint32_t>(v[0]), static_cast<std::uint32_t>(v[1]),
                         static_cast<std::uint32_t>(v[2]), static_cast<std::uint32_t>(v[3])};
          return true;
        }
      return false;
    });
  }
  RECT View() {
    return app_->read<RECT>([] {
      RECT r{};
      GetClientRect(hostapp::Running()->MapView(), &r);
      return r;
    });
  }
  // The step's screen, written beside the test program; its pixels.
  // A pixel as COLORREF (red in the low byte).
  struct Shot {
    testing_image::Image image;
    COLORREF At(int x, int y) const {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) return CLR_INVALID;
      const std::uint32_t v = image.At(x, y);
      return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
  };
  Shot Step(const std::string& name) {
    const std::string path = std::string(QARN_HOSTAPP_PICTURES) + "/export-preview-" + name + ".png";
    Shot shot;
    EXPECT_TRUE(app_->screenshot(path)) << name;
    EXPECT_TRUE(testing_image::ReadPng(path, &shot.image)) << name;
    return shot;
  }
  std::filesystem::path MapsFolder() const { return dir_.path() / "C" / "Palm" / "Maps"; }
  std::vector<std::string> MapFiles() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(MapsFolder(), ec)) out.push_back(e.path().filename());
    return out;
  }
};

TEST_F(ExportPreview, APersonExportsAnAreaChosenOnTheMap) {
  app_->run([] { hostapp::Running()->ChooseTab(1); });
  const RECT view = View();
  const POINT middle{view.right / 2, view.bottom / 2};

  // 1. The grey border, centred on the view.
  RECT outline{};
  ASSERT_TRUE(Outline(&outline)) << "the preview shows its outline";
  EXPECT_NEAR((outline.left + outline.right) / 2.0, middle.x, 1.0);
  EXPECT_NEAR((outline.top + outline.bottom) / 2.0, middle.y, 1.0);
  Shot start = Step("1-start");
  const int midY = kViewTop + (outline.top + outline.bottom) / 2;
  EXPECT_EQ(start.At(outline.left, midY), kBorderGrey);
  EXPECT_EQ(start.At(outline.right, midY), kBorderGrey);

  // 2. Dragged from inside by (60, 40): the rectangle follows within a pixel.
  geoRect before{};
  ASSERT_TRUE(OutlineGeo(&before));
  const POINT grab{(outline.left + outline.right) / 2 + 15, (outline.top + outline.bottom) / 2 + 10};
  app_->mouseDrag(grab.x, kViewTop + grab.y, grab.x + 60, kViewTop + grab.y + 40, 6, MK_LBUTTON);
  RECT moved{};
  ASSERT_TRUE(Outline(&moved));
  EXPECT_NEAR(moved.left - outline.left, 60, 1);
  EXPECT_NEAR(moved.top - outline.top, 40, 1);
  EXPECT_NEAR(moved.right - moved.left, outline.right - outline.left, 1) << "the size is the level's";
  Shot dragged = Step("2-dragged");
  EXPECT_EQ(dragged.At(moved.left, kViewTop + (moved.top + moved.bottom) / 2), kBorderGrey);

  // 3. Level 12: 6 miles tall, both sizes in the text.
  app_->choose(Item(kLevelBox), u"12-0 All Roads (Routable)");
  geoRect level12{};
  ASSERT_TRUE(OutlineGeo(&level12));
  const double tall = (level12.ymax - level12.ymin) / 8388608.0 * kMilesPerDegree;
  EXPECT_NEAR(tall, 6.0, 0.5);
  const std::string size = Text(Item(kAreaSize));
  EXPECT_EQ(size.rfind("Export Area:", 0), 0u) << size;
  EXPECT_NE(size.find(" mi x "), std::string::npos) << size;
  Step("3-level12");

  // 4. Save: the file, and a grey saved area where the rectangle was.
  const std::size_t filesBefore = MapFiles().size();
  app_->command(Page(), kSave);
  app_->waitIdle();
  ASSERT_EQ(MapFiles().size(), filesBefore + 1) << "the export wrote its map";
  RECT saved{};
  ASSERT_TRUE(Outline(&saved));
  const POINT areaAt{(saved.left + saved.right) / 2, (saved.top + saved.bottom) / 2};
  Shot exported = Step("4-exported");
  EXPECT_EQ(exported.At(areaAt.x, kViewTop + areaAt.y), kAreaGrey);

  // 5. The select tool, then a click on the area: highlighted, its file
  // chosen.
  app_->command(Page(), kSelectTool);
  app_->click(areaAt.x, kViewTop + areaAt.y);
  Shot picked = Step("5-picked");
  EXPECT_EQ(picked.At(areaAt.x, kViewTop + areaAt.y), kHighlightedGrey);
  const std::string chosen = Text(Item(kMapName));
  const std::vector<std::string> files = MapFiles();
  ASSERT_EQ(files.size(), filesBefore + 1);
  EXPECT_NE(chosen, "");
  EXPECT_NE(files.back().find(chosen), std::string::npos) << chosen;

  // 6. Delete: the area and its file are gone.
  app_->key(VK_DELETE);
  app_->waitIdle();
  EXPECT_EQ(MapFiles().size(), filesBefore);
  Shot deleted = Step("6-deleted");
  EXPECT_NE(deleted.At(areaAt.x, kViewTop + areaAt.y), kAreaGrey);
  EXPECT_NE(deleted.At(areaAt.x, kViewTop + areaAt.y), kHighlightedGrey);

  // 7. The select tool off again, then the units switch: the size in
  // kilometres.
  app_->command(Page(), kSelectTool);
  app_->command(app_->read<HWND>([] { return hostapp::Running()->Frame(); }), hostapp::kUnits);
  app_->waitIdle();
  const std::string metric = Text(Item(kAreaSize));
  EXPECT_NE(metric.find(" km x "), std::string::npos) << metric;
  EXPECT_EQ(app_->read<LONG>([] { return hostapp::Running()->UnitSystem(); }), 1);
  Step("7-kilometres");
}

}  // namespace
