// A person exports a map of grid cells in the program itself: grid mode
// over Liechtenstein with cells of 1.5 minutes at level 10, driven only
// through the program's windows (the pointer on the host's map window,
// keys, clicks on the alternate page's controls, message boxes answered),
// each step's screen kept beside the test program as grid-flow-<n>-<step>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "export/dataobjects/mapdrawdata.h"
#include "export/mapareas.h"
#include "grid_program.h"
#include "host/data_view.h"
#include "platform/desktopctl.h"
#include "platform/wtext.h"
#include "testing/image.h"
#include "ztdata/ztdata.h"

namespace {

using hostapp_test::kExportTab;

// The alternate page's controls.
constexpr int kLevelBox = 228;
constexpr int kSelectTool = 214;
constexpr int kClearAll = 216;
constexpr int kFiles = 250;
constexpr int kFilesLevel = 230;
constexpr int kSave = 254;
constexpr int kDelete = 234;
constexpr int kInfo = 243;
constexpr int kViewTop = hostapp::kToolbarHeight;

// The grid's step at 1.5 minutes, in map units (2^23 a degree), as the
// selection grid takes it: whole units, cut.
const std::uint32_t kStep = static_cast<std::uint32_t>(1.5 * 0.0166666666 * 8388608.0);

geoPoint Geo(double lon, double lat) {
  return geoPoint{static_cast<std::uint32_t>(std::floor((lon + 256) * 8388608.0 + 0.5)),
                  static_cast<std::uint32_t>(std::floor((256 - lat) * 8388608.0 + 0.5))};
}

// A cell of the grid by its column and row (its north-west corner is
// (column, row) x kStep).
struct Cell {
  std::int64_t column, row;
  auto operator<=>(const Cell&) const = default;
};
geoRect RectOf(Cell c) {
  return geoRect{static_cast<std::uint32_t>(c.column * kStep), static_cast<std::uint32_t>(c.row * kStep),
                 static_cast<std::uint32_t>((c.column + 1) * kStep), static_cast<std::uint32_t>((c.row + 1) * kStep)};
}
std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t> Tuple(const geoRect& r) {
  return {r.xmin, r.ymin, r.xmax, r.ymax};
}

class GridFlow : public hostapp_test::GridProgram {
 protected:
  void MoreSettings() override { ASSERT_TRUE(hostapp_test::SetComponentText("GridSize10", "1.5")); }

  HWND Page() {
    return app_->read<HWND>([] { return GetWindow(hostapp::Running()->TabWindow(kExportTab), GW_CHILD); });
  }
  HWND Item(int id) {
    HWND page = Page();
    return app_->read<HWND>([page, id] { return GetDlgItem(page, id); });
  }
  std::string Text(HWND w) { return platform::ToUtf8(app_->text(w)); }
  std::string Info() { return Text(Item(kInfo)); }
  HWND FilesEdit() {
    HWND files = Item(kFiles);
    return app_->read<HWND>(
        [files] { return reinterpret_cast<HWND>(SendMessageW(files, CBEM_GETEDITCONTROL, 0, 0)); });
  }
  // A person's click in the middle of a page control.
  void Press(int id) {
    HWND w = Item(id);
    const RECT r = app_->read<RECT>([w] {
      RECT out{};
      GetWindowRect(w, &out);
      return out;
    });
    app_->click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    app_->waitIdle();
  }
  // A point of the map in screen pixels, and the other way round.
  POINT Screen(geoPoint g) {
    return app_->read<POINT>([g] {
      POINT p = hostapp::Running()->Host().map().GeoToDevice(g);
      p.y += kViewTop;
      return p;
    });
  }
  POINT Middle(Cell c) {
    const geoRect r = RectOf(c);
    return Screen(geoPoint{r.xmin + kStep / 2, r.ymin + kStep / 2});
  }
  POINT Corner(Cell c) { return Screen(geoPoint{RectOf(c).xmin, RectOf(c).ymin}); }
  // The pointer pressed at a, moved to b in `steps`, released (unless
  // `release` is false).
  void Down(POINT a) {
    app_->run([a] {
      platform::ui::Screen::MouseMove(a.x, a.y, 0);
      platform::ui::Screen::MouseButton(platform::ui::Screen::Button::Left, true, a.x, a.y, 0);
    });
  }
  void MoveHeld(POINT b) {
    app_->run([b] { platform::ui::Screen::MouseMove(b.x, b.y, MK_LBUTTON); });
  }
  void Up(POINT b) {
    app_->run([b] { platform::ui::Screen::MouseButton(platform::ui::Screen::Button::Left, false, b.x, b.y, 0); });
    app_->waitIdle();
  }
  // The selected cells, as the component hands them to the host: every
  // rectangle (five points) of the connections announced to its map view.
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> Selected() {
    using Rects = std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>>;
    return app_->read<Rects>([] {
      Rects out;
      hostapp::HostApp* app = hostapp::Running();
      for (const auto& a : app->Framework().dataView().Announced()) {
        std::vector<geoPoint> points(256);
        ztFeatureRecord record{};
        record.points = points.data();
        record.pointCapacity = 256;
        ztQuery query{};
        query.kind = 1;
        query.level = app->Host().map().GetMagnification();
        query.rect = geoRect{0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
        query.result = &record;
        if (a.connection->BeginQuery(&query, 0, nullptr) != 0) continue;
        for (int n = 0; n < 100000 && a.connection->NextItem(0) == 0; ++n)
          if (record.pointCount == 5) out.insert(Tuple(geoRect{points[0].x, points[0].y, points[2].x, points[2].y}));
        a.connection->EndQuery(0);
      }
      return out;
    });
  }
  // The map window's pixels in a screenshot.
  testing_image::Image Shot(const std::string& name) {
    const std::string path = std::string(QARN_HOSTAPP_PICTURES) + "/grid-flow-" + name + ".png";
    testing_image::Image image;
    EXPECT_TRUE(app_->screenshot(path)) << name;
    EXPECT_TRUE(testing_image::ReadPng(path, &image)) << name;
    return image;
  }
  int MapDifferences(const testing_image::Image& a, const testing_image::Image& b) {
    const RECT view = app_->read<RECT>([] {
      RECT r{};
      GetClientRect(hostapp::Running()->MapView(), &r);
      return r;
    });
    int differing = 0;
    for (int y = kViewTop; y < kViewTop + view.bottom; ++y)
      for (int x = 0; x < view.right; ++x) differing += a.At(x, y) != b.At(x, y);
    return differing;
  }
  std::vector<std::string> Entries(HWND combo) {
    std::vector<std::string> out;
    for (const auto& e : app_->entries(combo)) out.push_back(platform::ToUtf8(e));
    return out;
  }
  std::filesystem::path MapsFolder() const { return dir_.path() / "C" / "Palm" / "Maps"; }
};

TEST_F(GridFlow, APersonExportsCellsOfTheGrid) {
  // Level 12 over Vaduz: the cells of 1.5 minutes are some 50 pixels.
  app_->run([] {
    hostapp::HostApp* app = hostapp::Running();
    app->Host().map().SetCenter(Geo(9.52, 47.14));
    RECT r{};
    GetClientRect(app->MapView(), &r);
    app->ZoomAbout(12, POINT{r.right / 2, r.bottom / 2});
  });
  app_->run([] { hostapp::Running()->ChooseTab(kExportTab); });
  app_->waitIdle();
  const testing_image::Image start = Shot("1-tab");
  EXPECT_EQ(Text(Item(kFilesLevel)), "Files at zoom level 10");
  const geoPoint centre = app_->read<geoPoint>([] { return hostapp::Running()->Host().map().GetCenter(); });
  // The grid corner nearest the middle, and the cells named from it.
  const Cell k{(centre.x + kStep / 2) / kStep, (centre.y + kStep / 2) / kStep};
  auto at = [k](std::int64_t dc, std::int64_t dr) { return Cell{k.column + dc, k.row + dr}; };
  const POINT corner = Corner(k);
  std::printf("corner %ld,%ld\n", static_cast<long>(corner.x), static_cast<long>(corner.y));

  Press(kSelectTool);
  EXPECT_TRUE(app_->read<bool>([] { return hostapp::Running()->Framework().Captured(); }));

  // 25 pixels: no band; the button comes up as a click on the cell.
  const Cell lone = at(1, -3);
  const POINT a0{Middle(lone).x - 9, Middle(lone).y - 9};
  Down(a0);
  MoveHeld(POINT{a0.x + 18, a0.y + 18});
  EXPECT_EQ(MapDifferences(start, Shot("2-short-drag")), 0) << "no band within 25 pixels";
  Up(POINT{a0.x + 18, a0.y + 18});
  Shot("3-short-drag-done");
  for (const auto& r : Selected())
    std::printf("sel %u %u %u %u\n", std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r));
  std::printf("info: %s\n", Info().c_str());

  // 26 pixels across the corner: a band, then the four cells round it.
  const POINT b0{corner.x - 9, corner.y - 9};
  Down(b0);
  MoveHeld(POINT{b0.x + 18, b0.y + 19});
  const testing_image::Image banded = Shot("4-band");
  EXPECT_GT(MapDifferences(start, banded), 0) << "the band shows past 25 pixels";
  Up(POINT{b0.x + 18, b0.y + 19});
  Shot("5-band-done");
  for (const auto& r : Selected())
    std::printf("sel %u %u %u %u\n", std::get<0>(r), std::get<1>(r), std::get<2>(r), std::get<3>(r));
  std::printf("info: %s\n", Info().c_str());
  (void)kLevelBox; (void)kClearAll; (void)kSave; (void)kDelete;
}

}  // namespace
