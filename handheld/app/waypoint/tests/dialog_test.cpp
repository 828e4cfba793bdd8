// The Wpt Info dialog over the catalogue fixture's root and the map view
// made as the program makes it: a new waypoint at a tap (its name, the
// limits of the texts, Ok and Cancel), an existing one edited (its marks),
// "Coords:", and a file that is no waypoint.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "coords/units.h"
#include "coordsdlg/coordsdlg.h"
#include "fixture.h"
#include "map/primitive.h"
#include "mapview/mapview.h"
#include "qarnhh/msgpanel.h"
#include "qarnhh/resource_ids.h"
#include "testing/mainwindow.h"
#include "ui/test_app.h"
#include "platform/gdi.h"
#include "qarnhh/resources.h"
#include "waypoint/dialog.h"
#include "waypoint/symbol.h"
#include "waypoint/waypoint.h"

namespace {

using namespace qarnhh;
using catalog_fixture::Root;

HWND g_main = nullptr;

void MakeMain() { g_main = testing_support::MakeMainWithPanel(u"WptMain"); }

struct Mark {
  geoPoint at;
  std::string name;
};

// The point marks of the view's map that carry an id.
std::vector<Mark> MarksOf(std::uint32_t id) {
  std::vector<Mark> marks;
  MapHandle map = MapGetHandle();
  // The first call rewinds the cursor; each next answers the mark at it.
  dataGetFirstMark(map);
  for (const Primitive* p = dataGetNextMark(map); p; p = dataGetNextMark(map)) {
    if (p->word0 != id || p->kind != kPrimPoint || !p->points) continue;
    const auto* record = static_cast<const PrimPointRecord*>(p->record);
    marks.push_back(Mark{p->points[0], record ? std::string(record->text, record->textLength) : ""});
  }
  return marks;
}

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class WptInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    DegreesToGeoPoint(43.5, -70.25, &lake);
    root.WriteWaypoint(u"\\My Documents\\Lake.wpt", u"Lake", 4242, lake, u"by the dam");
    app = std::make_unique<ui::test::App>([] { MakeMain(); });
    app->run([] {
      CatalogsInit();
      MapViewCreate(g_main);
    });
    while (auto top = app->topModal()) app->answer(IDOK);
  }
  void TearDown() override {
    while (app->topModal()) app->answer(IDCANCEL);
    app->run([] {
      MapViewDestroy();
      CatalogsShutdown();
    });
    app.reset();
  }

  HWND Dialog() {
    auto top = app->topModal();
    return top && !top->messageBox && top->caption == u"Wpt Info" ? top->hwnd : nullptr;
  }
  HWND Item(int id) {
    HWND d = Dialog();
    return app->read<HWND>([d, id] { return GetDlgItem(d, id); });
  }
  std::u16string Text(int id) { return app->text(Item(id)); }
  void OpenAt(POINT at) {
    result = -7;
    app->run([this, at] { result = WaypointDialogRunAt(at); });
    ASSERT_TRUE(Dialog()) << "no Wpt Info";
  }
  void OpenFile(const char16_t* path) {
    result = -7;
    app->run([this, path] { result = WaypointOpenFile(g_main, path); });
  }
  void Close(int id) {
    app->command(Dialog(), id);
    EXPECT_FALSE(Dialog());
  }
  WaypointRecord Read(const char16_t* path) {
    WaypointRecord r;
    EXPECT_EQ(app->read<std::int32_t>([&] { return WaypointFileRead(path, &r); }), 1) << "cannot read";
    return r;
  }
  void Keep(const char* name) {
    const std::string path = "/tmp/qarnhh_" + std::string(name) + ".png";
    ASSERT_TRUE(app->screenshot(path));
    if (const char* keep = std::getenv("WAYPOINT_KEEP_PNG"))
      std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
  }

  Root root;
  geoPoint lake{};
  std::unique_ptr<ui::test::App> app;
  std::int32_t result = -7;
};

TEST_F(WptInfo, ANewWaypointAtATap) {
  const POINT tap{100, 120};
  OpenAt(tap);
  // No route line lies under the tap, so the name is the one the first file
  // of an empty "Qarn" series gives.
  EXPECT_EQ(Text(IDC_WPT_NAME), u"Wpt");
  EXPECT_EQ(Text(IDC_WPT_CLOSETO), u"");
  EXPECT_EQ(Text(IDC_WPT_COMMENT), u"");
  EXPECT_FALSE(Text(IDC_WPT_COORDS).empty());
  // The texts stop at 31, 31 and 79 characters.
  const std::u16string many(100, u'x');
  app->type(Item(IDC_WPT_NAME), many);
  app->type(Item(IDC_WPT_CLOSETO), many);
  app->type(Item(IDC_WPT_COMMENT), many);
  EXPECT_EQ(Text(IDC_WPT_NAME), u"Wpt" + std::u16string(28, u'x'));
  EXPECT_EQ(Text(IDC_WPT_CLOSETO), std::u16string(31, u'x'));
  EXPECT_EQ(Text(IDC_WPT_COMMENT), std::u16string(79, u'x'));
  Keep("wpt_info_new");
  Close(IDOK);
  EXPECT_EQ(result, 1);

  const char16_t* path = u"\\My Documents\\Qarn.wpt";
  const WaypointRecord r = Read(path);
  geoPoint under{};
  app->run([&] { MapDeprojectPoint(MapViewGet(), ::devPoint{tap.x, tap.y}, &under); });
  EXPECT_EQ(r.y, under.y);
  EXPECT_EQ(r.x, under.x);
  EXPECT_EQ(std::u16string(r.name), u"Wpt" + std::u16string(28, u'x'));
  EXPECT_EQ(std::u16string(r.comment), std::u16string(79, u'x'));
  EXPECT_EQ(app->read<std::u16string>([] { return CatalogFindWptFile(kKindWaypoints, u"Wpt" u"xxxxxxxxxxxxxxxxxxxxxxxxxxxx"); }),
            path);
  const auto marks = app->read<std::vector<Mark>>([&] { return MarksOf(r.id); });
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].at.x, under.x);

  // The next one is named after the next file; Cancel writes nothing.
  OpenAt(tap);
  EXPECT_EQ(Text(IDC_WPT_NAME), u"Wpt1");
  Close(IDCANCEL);
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_FALSE(std::filesystem::exists(root.Linux(u"\\My Documents\\Qarn1.wpt")));
}

TEST_F(WptInfo, EditingKeepsTheIdAndMovesTheMark) {
  const char16_t* path = u"\\My Documents\\Lake.wpt";
  ASSERT_EQ(app->read<std::size_t>([] { return MarksOf(4242).size(); }), 1u);
  OpenFile(path);
  ASSERT_TRUE(Dialog());
  EXPECT_EQ(Text(IDC_WPT_NAME), u"Lake");
  EXPECT_EQ(Text(IDC_WPT_CLOSETO), u"by the dam");
  EXPECT_EQ(Text(IDC_WPT_COMMENT), u"");
  Keep("wpt_info_edit");

  // Cancel leaves the file as it was.
  const std::string before = Slurp(root.Linux(path));
  Close(IDCANCEL);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Slurp(root.Linux(path)), before);

  // Only the comment changed: the rewrite keeps one mark, not a second
  // one on top of the first.
  OpenFile(path);
  app->type(Item(IDC_WPT_COMMENT), u"dry");
  Close(IDOK);
  EXPECT_EQ(std::u16string(Read(path).comment), u"dry");
  EXPECT_EQ(app->read<std::size_t>([] { return MarksOf(4242).size(); }), 1u);

  // A new name: the old mark goes, the new one carries the new name.
  OpenFile(path);
  HWND comment = Item(IDC_WPT_COMMENT);
  app->run([comment] { SetWindowTextW(comment, u""); });
  app->type(Item(IDC_WPT_NAME), u" Shore");
  app->type(Item(IDC_WPT_COMMENT), u"boat ramp");
  Close(IDOK);
  WaypointRecord r = Read(path);
  EXPECT_EQ(r.id, 4242u);
  EXPECT_EQ(r.y, lake.y);
  EXPECT_EQ(r.x, lake.x);
  EXPECT_EQ(std::u16string(r.name), u"Lake Shore");
  EXPECT_EQ(std::u16string(r.closeTo), u"by the dam");
  EXPECT_EQ(std::u16string(r.comment), u"boat ramp");
  auto marks = app->read<std::vector<Mark>>([] { return MarksOf(4242); });
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].name, "Lake Shore");

  // "Coords:" moves it: the position comes from the coordinates entry, and
  // the mark at the old place goes.
  OpenFile(path);
  const std::u16string shown = Text(IDC_WPT_COORDS);
  app->command(Dialog(), IDC_WPT_COORDS);
  auto coords = app->topModal();
  ASSERT_TRUE(coords && coords->caption == u"Select Location");
  app->run([&] { SendMessageW(coords->hwnd, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0); });
  app->answer(IDOK, u"Select Location");
  EXPECT_NE(Text(IDC_WPT_COORDS), shown);
  Close(IDOK);
  double latitude = 0, longitude = 0;
  GeoPointToDegrees(lake, &latitude, &longitude);
  app->run([&] { CoordsFormatText(nullptr, &latitude, &longitude); });
  geoPoint moved{};
  DegreesToGeoPoint(latitude, longitude, &moved);
  ASSERT_NE(moved.y, lake.y);
  r = Read(path);
  EXPECT_EQ(r.id, 4242u);
  EXPECT_EQ(r.y, moved.y);
  EXPECT_EQ(r.x, moved.x);
  marks = app->read<std::vector<Mark>>([] { return MarksOf(4242); });
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].at.y, moved.y);
}

TEST_F(WptInfo, AFileThatIsNoWaypointOpensNothing) {
  // The fixture's Home.wpt holds no waypoint line.
  for (const char16_t* path : {u"\\My Documents\\Home.wpt", u"\\My Documents\\None.wpt"}) {
    OpenFile(path);
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(app->topModal().has_value());
  }
}

// The pushpin lands on the main window with its corner at the rectangle's,
// the bitmap's top-left 16 x 16 pixels as they are, but for its white
// background: what lay under it (here blue) shows through.
TEST_F(WptInfo, ThePushpinIsDrawnAtTheRectanglesCorner) {
  const RECT at{50, 60, 90, 100};
  const COLORREF under = RGB(0, 0, 255);
  int through = 0;
  const bool same = app->read<bool>([&] {
    HDC paint = GetDC(g_main);
    HBRUSH blue = CreateSolidBrush(under);
    FillRect(paint, &at, blue);
    DeleteObject(blue);
    ReleaseDC(g_main, paint);
    WaypointDrawSymbol(nullptr, IDB_PUSHPIN);
    WaypointDrawSymbol(&at, IDB_PUSHPIN);
    HDC window = GetDC(g_main);
    HDC memory = CreateCompatibleDC(window);
    HBITMAP pin = LoadBitmapW(QarnHHInstance(), MAKEINTRESOURCE(IDB_PUSHPIN));
    HGDIOBJ old = SelectObject(memory, pin);
    bool equal = pin != nullptr;
    for (int y = 0; y < 16 && equal; ++y)
      for (int x = 0; x < 16 && equal; ++x) {
        const COLORREF own = GetPixel(memory, x, y);
        const bool white = own == RGB(255, 255, 255);
        through += white ? 1 : 0;
        equal = GetPixel(window, at.left + x, at.top + y) == (white ? under : own);
      }
    SelectObject(memory, old);
    DeleteObject(pin);
    DeleteDC(memory);
    ReleaseDC(g_main, window);
    return equal;
  });
  EXPECT_TRUE(same);
  EXPECT_GT(through, 0);  // the bitmap has a background to see through
}

}  // namespace
