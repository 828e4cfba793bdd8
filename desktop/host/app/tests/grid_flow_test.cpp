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

#include "desktop_program.h"
#include "export/dataobjects/mapdrawdata.h"
#include "export/mapareas.h"
#include "host/data_view.h"
#include "platform/desktopctl.h"
#include "platform/wtext.h"
#include "testing/image.h"
#include "ztdata/ztdata.h"

namespace {

// The export page's controls and the map view's place on the screen.
using namespace hostapp_test;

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
};
geoRect RectOf(Cell c) {
  return geoRect{static_cast<std::uint32_t>(c.column * kStep), static_cast<std::uint32_t>(c.row * kStep),
                 static_cast<std::uint32_t>((c.column + 1) * kStep), static_cast<std::uint32_t>((c.row + 1) * kStep)};
}
using Rect = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>;
using Rects = std::set<Rect>;
Rect Tuple(const geoRect& r) { return {r.xmin, r.ymin, r.xmax, r.ymax}; }

class GridFlow : public GridProgram {
 protected:
  void MoreSettings() override { ASSERT_TRUE(SetComponentText("GridSize10", "1.5")); }

  std::string Info() { return Text(Item(kInfo)); }
  HWND FilesEdit() {
    HWND files = Item(kFiles);
    return app_->read<HWND>(
        [files] { return reinterpret_cast<HWND>(SendMessageW(files, CBEM_GETEDITCONTROL, 0, 0)); });
  }
  // An entry of one of the page's combo boxes chosen in its list.
  void Choose(int id, int index) {
    app_->choose(Item(id), index);
    app_->waitIdle();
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
  // The pointer on the page, clear of its controls.
  void HoverPage() {
    HWND page = Page();
    const RECT r = app_->read<RECT>([page] {
      RECT out{};
      GetWindowRect(page, &out);
      return out;
    });
    app_->hover(r.left + 2, r.bottom - 2);
  }
  // A point of the map in screen pixels.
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
  // The pointer pressed, moved with the button held, released: each its own
  // step, so that the screen can be seen between them.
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
  Rects Selected() {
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
  // The screen as the step left it, kept as grid-flow-<name>.png.
  testing_image::Image Shot(const std::string& name) {
    const std::string path = std::string(QARN_HOSTAPP_PICTURES) + "/grid-flow-" + name + ".png";
    testing_image::Image image;
    EXPECT_TRUE(app_->screenshot(path)) << name;
    EXPECT_TRUE(testing_image::ReadPng(path, &image)) << name;
    return image;
  }
  // How many of the map window's pixels differ between two screens.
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

  // 1. The tab: the alternate page, and the grid of level 10 on the map.
  app_->run([] { hostapp::Running()->ChooseTab(kExportTab); });
  app_->waitIdle();
  const testing_image::Image start = Shot("1-grid");
  EXPECT_EQ(Text(Item(kFilesLevel)), "Files at zoom level 10");
  const geoPoint centre = app_->read<geoPoint>([] { return hostapp::Running()->Host().map().GetCenter(); });
  // The grid's corner nearest the middle; cells are named from it.
  const Cell k{(centre.x + kStep / 2) / kStep, (centre.y + kStep / 2) / kStep};
  auto at = [k](std::int64_t dc, std::int64_t dr) { return Cell{k.column + dc, k.row + dr}; };
  {
    // The grid's lines run through the corner (a line is a pixel wide).
    const POINT c = Corner(k);
    const std::uint32_t line = start.At(c.x, c.y + 20);
    EXPECT_EQ(line, start.At(c.x + 20, c.y)) << "both lines in one colour";
    EXPECT_NE(line, start.At(c.x + 3, c.y + 20)) << "beside the line the map";
  }

  // 2. The select tool captures the view.
  Press(kSelectTool);
  EXPECT_TRUE(app_->read<bool>([] { return hostapp::Running()->Framework().Captured(); }));

  // 3. (18, 18) is 25 pixels: no band, and the button comes up as a click,
  // which selects the cell under it.
  const Cell lone = at(1, -3);
  const POINT a{Middle(lone).x - 9, Middle(lone).y - 9};
  Down(a);
  MoveHeld(POINT{a.x + 18, a.y + 18});
  EXPECT_EQ(MapDifferences(start, Shot("2-25-pixels")), 0) << "no band within 25 pixels";
  Up(POINT{a.x + 18, a.y + 18});
  EXPECT_EQ(Selected(), Rects{Tuple(RectOf(lone))});

  // 4. (18, 19) is 26: the band shows, and the four cells round the corner
  // under it are selected.
  const testing_image::Image one = Shot("3-one-cell");
  const POINT b{Corner(k).x - 9, Corner(k).y - 9};
  Down(b);
  MoveHeld(POINT{b.x + 18, b.y + 19});
  const testing_image::Image band = Shot("4-26-pixels");
  EXPECT_GT(MapDifferences(one, band), 0) << "the band shows past 25 pixels";
  EXPECT_NE(band.At(b.x + 10, b.y), one.At(b.x + 10, b.y)) << "its top side";
  EXPECT_NE(band.At(b.x, b.y + 10), one.At(b.x, b.y + 10)) << "its left side";
  const HCURSOR arrow = app_->read<HCURSOR>([] { return LoadCursorW(nullptr, IDC_ARROW); });
  const HCURSOR selecting = app_->read<HCURSOR>(
      [] { return static_cast<HCURSOR>(hostapp::Running()->Framework().ViewCursor()); });
  EXPECT_NE(selecting, nullptr) << "the band sets the selection cursor";
  EXPECT_NE(selecting, arrow);
  EXPECT_EQ(app_->cursor(), selecting);
  Up(POINT{b.x + 18, b.y + 19});
  // The select tool still holds the view: the pointer back on the map from
  // the page (which shows the arrow) shows the selection cursor again.
  HoverPage();
  EXPECT_EQ(app_->cursor(), arrow);
  app_->hover(Middle(at(-2, 2)).x, Middle(at(-2, 2)).y);
  EXPECT_EQ(app_->cursor(), selecting);
  Rects expected{Tuple(RectOf(lone)), Tuple(RectOf(at(-1, -1))), Tuple(RectOf(at(0, -1))),
                    Tuple(RectOf(at(-1, 0))), Tuple(RectOf(at(0, 0)))};
  EXPECT_EQ(Selected(), expected);

  // 5. Reversed, from the south-east up to the north-west across the next
  // corner east: its four cells join.
  const POINT c2 = Corner(at(2, 0));
  app_->mouseDrag(c2.x + 14, c2.y + 14, c2.x - 14, c2.y - 14, 4, MK_LBUTTON);
  app_->waitIdle();
  for (const Cell cell : {at(1, -1), at(2, -1), at(1, 0), at(2, 0)}) expected.insert(Tuple(RectOf(cell)));
  EXPECT_EQ(Selected(), expected);

  // 6. A band drawn twice, then Escape: it is gone, the map's pixels as
  // they were, and nothing is selected when the button comes up.
  const testing_image::Image before = Shot("5-nine-cells");
  const POINT d = Middle(at(-1, 3));
  Down(d);
  MoveHeld(POINT{d.x + 30, d.y + 30});
  MoveHeld(POINT{d.x + 45, d.y + 40});
  EXPECT_GT(MapDifferences(before, Shot("6-band-twice")), 0);
  app_->key(VK_ESCAPE);
  EXPECT_EQ(MapDifferences(before, Shot("7-escaped")), 0) << "the band leaves no pixel behind";
  Up(POINT{d.x + 45, d.y + 40});
  EXPECT_EQ(Selected(), expected) << "an escaped drag selects nothing";
  EXPECT_EQ(MapDifferences(before, Shot("8-released")), 0);

  // 7. A click takes the lone cell away (the count line says so), a second
  // one selects it again.
  app_->click(Middle(lone).x, Middle(lone).y);
  app_->waitIdle();
  Rects eight = expected;
  eight.erase(Tuple(RectOf(lone)));
  EXPECT_EQ(Selected(), eight);
  EXPECT_EQ(Info().rfind("You have 8 rectangle(s) currently selected.\r\n\r\n", 0), 0u) << Info();
  app_->click(Middle(lone).x, Middle(lone).y);
  app_->waitIdle();
  EXPECT_EQ(Selected(), expected);

  // 8. Save: "Exported Map-Map.PDB", whose level 10 tiles are the cells
  // merged (the lone cell, and the 4 x 2 block), listed first.
  Press(kSave);
  const std::filesystem::path file = MapsFolder() / "Exported Map-Map.PDB";
  ASSERT_TRUE(std::filesystem::exists(file)) << Info();
  Shot("9-saved");
  EXPECT_EQ(Info().rfind("You have 9 rectangle(s) currently selected.\r\n\r\n", 0), 0u) << Info();
  {
    CKelvoExport_MapDrawData cells, merged;
    for (const auto& [x0, y0, x1, y1] : expected) cells.AddArea(geoRect{x0, y0, x1, y1}, nullptr, nullptr);
    CopyMergedAreas(cells, merged);
    ASSERT_EQ(merged.Count(), 2);
    std::multiset<Rect> want, got;
    for (int i = 0; i < merged.Count(); ++i) want.insert(Tuple(merged.AreaAt(i).GetRect()));
    geoRect whole{};
    std::int32_t level = 0;
    std::multimap<std::uint16_t, geoRect> tiles;
    ASSERT_TRUE(GetMapFileTiles("C:\\Palm\\Maps\\Exported Map-Map.PDB", &whole, &level, &tiles));
    EXPECT_EQ(level, 10);
    for (auto [it, end] = tiles.equal_range(10); it != end; ++it) got.insert(Tuple(it->second));
    EXPECT_EQ(got, want);
  }
  ASSERT_FALSE(Entries(Item(kFiles)).empty());
  EXPECT_EQ(Entries(Item(kFiles)).front(), "Exported Map");

  // 9. A level change clears the cells; back at 10 the files are those of
  // level 10.
  Choose(kLevelBox, 1);
  EXPECT_TRUE(Selected().empty()) << "a level change clears";
  HoverPage();
  app_->hover(Middle(at(-2, 2)).x, Middle(at(-2, 2)).y);
  EXPECT_EQ(app_->cursor(), arrow) << "the select tool let go of the view";
  Choose(kLevelBox, 0);
  EXPECT_EQ(Text(Item(kFilesLevel)), "Files at zoom level 10");
  ASSERT_FALSE(Entries(Item(kFiles)).empty());

  // 10. Choosing the file selects its cells again, and the view shows the
  // whole map: the toolbar names the level it went to.
  Choose(kFiles, 0);
  EXPECT_EQ(Selected(), expected);
  const int level = app_->read<int>([] { return hostapp::Running()->Host().map().GetMagnification(); });
  HWND frame = app_->read<HWND>([] { return hostapp::Running()->Frame(); });
  EXPECT_EQ(Text(app_->read<HWND>([frame] { return GetDlgItem(frame, hostapp::kLevel); })),
            "Level " + std::to_string(level));
  Shot("10-chosen");

  // 11. Shown again, the tab gets the page's state back, the file chosen
  // in it: choosing it so asks for no cells (they stay cleared).
  Press(kClearAll);
  EXPECT_TRUE(Selected().empty());
  app_->run([] { hostapp::Running()->ChooseTab(0); });
  app_->run([] { hostapp::Running()->ChooseTab(kExportTab); });
  app_->waitIdle();
  EXPECT_EQ(Text(FilesEdit()), "Exported Map");
  EXPECT_TRUE(Selected().empty()) << "applying a state chose the file without asking for its cells";

  // 12. Delete: No keeps the file, Yes deletes it, and then it is missing.
  Press(kDelete);
  ASSERT_TRUE(app_->topModal().has_value());
  EXPECT_EQ(app_->topModal()->caption, u"Confirm Delete");
  app_->answer(IDNO, u"C:\\Palm\\Maps\\Exported Map-Map.PDB");
  EXPECT_TRUE(std::filesystem::exists(file));
  const std::string kept = "Deletion cancelled.";
  EXPECT_EQ(Info().substr(Info().size() - std::min(Info().size(), kept.size())), kept) << Info();
  Press(kDelete);
  ASSERT_TRUE(app_->topModal().has_value());
  app_->answer(IDYES, u"C:\\Palm\\Maps\\Exported Map-Map.PDB");
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_NE(Info().find("\"Exported Map-Map.pdb\" deleted."), std::string::npos) << Info();
  EXPECT_TRUE(Entries(Item(kFiles)).empty());
  HWND edit = FilesEdit();
  app_->run([edit] { SetWindowTextW(edit, u"Exported Map"); });
  Press(kDelete);
  EXPECT_FALSE(app_->topModal().has_value()) << "nothing to ask about";
  EXPECT_NE(Info().find("File delete failed. The file named \"Exported Map-Map.pdb\" was not found."),
            std::string::npos)
      << Info();
}

}  // namespace
