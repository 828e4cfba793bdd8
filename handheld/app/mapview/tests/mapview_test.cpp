// The map view over the fixture root: first start, loading, the fast path,
// drawing cut short and finished by timer 5, and its mends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "catalog/catalog.h"
#include "coords/units.h"
#include "fixture.h"
#include "map/data.h"
#include "map/dm.h"
#include "map/mapdb.h"
#include "map/primitive.h"
#include "mapview/interact.h"
#include "mapview/mapview.h"
#include "platform/sound.h"
#include "qarnhh/msgpanel.h"
#include "prefs/prefs.h"
#include "qarnhh/resources.h"
#include "qarnhh/resource_ids.h"
#include "settings/settings.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "testing/tempdir.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;
namespace mb = mapbuilder;

HWND g_main = nullptr;
HWND g_panel = nullptr;

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The main window over the work area less the menu bar, with the message
// panel at its bottom, as the program makes them.
void MakeMain() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &MainProc;
  wc.lpszClassName = u"MapViewMain";
  RegisterClassW(&wc);
  g_main = CreateWindowExW(0, u"MapViewMain", u"QarnHH", WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr, nullptr,
                           nullptr);
  RECT client;
  GetClientRect(g_main, &client);
  g_panel = MsgPanelCreate(g_main, &client);
}

geoPoint StartingCentre(const char16_t* name, Int8* mag) {
  geoPoint centre{};
  MapGetStartingMagCenter(DataSourceMakeSourceRef(0, DmFindDatabase(0, name)), mag, &centre);
  return centre;
}

bool Dirty() {
  UInt8 dirty = 0;
  mapGetDirty(MapGetHandle(), &dirty);
  return dirty != 0;
}

class View : public ::testing::Test {
 protected:
  // Starts the program's side: catalogues, then the view. `answer` is the
  // text of a message box the creation is expected to show.
  void Start(const std::u16string& answer = {}) {
    app_ = std::make_unique<ui::test::App>([] { MakeMain(); });
    app_->run([] {
      CatalogsInit();
      MapViewCreate(g_main);
    });
    if (!answer.empty()) app_->answer(IDOK, answer);
    ASSERT_FALSE(app_->topModal().has_value());
  }
  void TearDown() override {
    if (app_) {
      app_->run([] {
        MapViewDestroy();
        CatalogsShutdown();
      });
      app_.reset();
    }
  }
  ui::test::App& app() { return *app_; }
  void Redraw() {
    app().run([] { MapViewRedraw(MapViewGet()); });
  }

  catalog_fixture::Root root_;
  std::unique_ptr<ui::test::App> app_;
};

TEST_F(View, FirstStartShowsTheTownAtItsOwnStartAndUpdatesTheSettings) {
  Start();
  Int8 mag = 0;
  DmSuppSetActivePath(u"\\My Documents");
  const geoPoint start = StartingCentre(u"HarborFalls.pdb", &mag);
  EXPECT_EQ(MapViewMapCount(), 2);
  EXPECT_EQ(std::u16string(SettingsGetActiveMap()), u"HarborFalls.pdb");
  EXPECT_EQ(SettingsGetMag(), mag);
  double lat = 0, lon = 0, wantLat = 0, wantLon = 0;
  SettingsGetMapCenter(&lat, &lon);
  GeoPointToDegrees(start, &wantLat, &wantLon);
  EXPECT_NEAR(lat, wantLat, 1e-6);
  EXPECT_NEAR(lon, wantLon, 1e-6);
  EXPECT_EQ(MapViewGet()->level, mag);
  // The town is routable: the map view marks it so in the catalogue.
  const int town = CatalogFindName(kKindMaps, u"HarborFalls.pdb");
  EXPECT_EQ(CatalogItemFlag(kKindMaps, town) & kCatalogFlagLoaded, kCatalogFlagLoaded);
  // Both towns carry the same name.
  EXPECT_EQ(MapViewGet()->differentlyNamed, 0);

  Redraw();
  EXPECT_EQ(mapview_test::DrawCount(), 1);
  EXPECT_FALSE(Dirty());
  const std::string png = "/tmp/qarnhh_mapview_first_start.png";
  ASSERT_TRUE(app().screenshot(png));
}

TEST_F(View, TheActiveMapOfTheSettingsIsShownWhereTheSettingsSay) {
  SettingsSetActiveMap(u"Second.pdb");
  SettingsSetMag(13);
  mb::TownOptions small;
  small.avenues = 4;
  small.streets = 3;
  small.west = -122.60;
  small.north = 47.50;
  const auto p = mb::TownPoint(200, 200, small);
  double lat = 0, lon = 0;
  GeoPointToDegrees(geoPoint{p.x, p.y}, &lat, &lon);
  SettingsSetMapCenter(lat, lon);
  Start();
  EXPECT_EQ(std::u16string(MapViewGet()->mapPath), u"Second.pdb");
  EXPECT_EQ(MapViewGet()->level, 13);
  EXPECT_NEAR(static_cast<double>(MapViewGet()->centre.x), p.x, 2.0);
  EXPECT_EQ(std::u16string(SettingsGetActiveMap()), u"Second.pdb");
}

TEST_F(View, ADamagedMapIsReportedOnceAndTheOthersLoad) {
  DmSuppSetActivePath(u"\\My Documents");
  ASSERT_EQ(mb::BuildTown().SetVersion(999).Write("Broken.pdb"), 0);
  Start(u"Invalid map:\nBroken.pdb");
  EXPECT_EQ(MapViewMapCount(), 2);
  EXPECT_EQ(std::u16string(SettingsGetActiveMap()), u"HarborFalls.pdb");
}

TEST_F(View, ASmallStoreWarnsAndTheViewGoesOn) {
  testing_support::ScopedEnv small{"QARN_HANDHELD_FREE_STORE", "511999"};
  Start(u"Insufficient memory! QarnHH may not run properly.");
  EXPECT_TRUE(MapViewExists());
  EXPECT_EQ(MapViewMapCount(), 2);
}

TEST_F(View, PreferencesAtConstruction) {
  struct Case {
    std::uint32_t filters;
    std::int32_t font;
    std::uint16_t flags;
    MapFont mapFont;
  };
  for (const Case& c : {Case{0xFFFF, 1, 0x03BF, mapFontSmall}, Case{0x0007, 0, 0x0007, mapFontLarge},
                        Case{0x03BF, 2, 0x03BF, mapFontLarge}}) {
    SettingsSetFilters(c.filters);
    SettingsSetFont(c.font);
    Start();
    EXPECT_EQ(MapViewGetDisplayFlags(), c.flags);
    EXPECT_EQ(app().read<int>([] { return static_cast<int>(mapGetFont()); }), c.mapFont);
    TearDown();
  }
}

TEST_F(View, ACleanMapIsCopiedNotDrawn) {
  Start();
  Redraw();
  ASSERT_EQ(mapview_test::DrawCount(), 1);
  app().advance(200);
  Redraw();
  app().run([] { MapViewPaint(); });
  EXPECT_EQ(mapview_test::DrawCount(), 1);
  // A change of the display flags makes the next redraw draw.
  app().run([] { MapViewSetDisplayFlags(0x0007); });
  Redraw();
  EXPECT_EQ(mapview_test::DrawCount(), 2);
}

TEST_F(View, InputWaitingCutsADrawShortAndTimerFiveFinishesIt) {
  struct Case {
    const char* what;
    UINT msg;
    WPARAM key;
    bool stops;
  };
  Start();
  Redraw();
  for (const Case& c : {Case{"tap", WM_LBUTTONDOWN, 0, true}, Case{"key 132", WM_KEYDOWN, 132, false},
                        Case{"another key", WM_KEYDOWN, 37, true}}) {
    SCOPED_TRACE(c.what);
    const int before = mapview_test::DrawCount();
    // The library polls once its tick has moved on since its last poll.
    app().advance(200);
    app().run([&c] {
      mapSetDirty(MapGetHandle(), 1);
      PostMessageW(g_main, c.msg, c.key, 0);
      MapViewRedraw(MapViewGet());
    });
    EXPECT_EQ(mapview_test::DrawCount(), before + 1);
    EXPECT_EQ(Dirty(), c.stops);
    EXPECT_EQ(mapview_test::RedrawTimerSet(), c.stops);
    app().advance(1000);
    EXPECT_EQ(mapview_test::DrawCount(), before + (c.stops ? 2 : 1));
    EXPECT_FALSE(Dirty());
    EXPECT_FALSE(mapview_test::RedrawTimerSet());
  }
}

TEST_F(View, ANoDataQueryBeforeAnyTapKeepsTheViewsCentre) {
  Start();
  Redraw();
  // Far from any map, not following: the query and its neighbour level
  // find nothing.
  const geoPoint empty{mb::TownCenterX() + 0x01000000u, mb::TownCenterY()};
  platform::sound::ClearLog();
  app().run([&] {
    MapView* view = MapViewGet();
    view->follow = 0;
    MapViewSetCenter(view, empty);
    MapViewRedraw(view);
  });
  const auto log = platform::sound::Log();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const auto& e) { return e.id == static_cast<int>(MB_ICONEXCLAMATION); }), 1);
  geoPoint centre{};
  mapGetCenter(MapGetHandle(), &centre);
  EXPECT_EQ(centre.x, empty.x);
  EXPECT_EQ(centre.y, empty.y);
}

TEST_F(View, DifferentlyNamedMapsAreToldByTheirFirst31Characters) {
  struct Case {
    const char* second;
    std::uint8_t expected;
  };
  const std::string first(32, 'A');
  int round = 0;
  for (const Case& c : {Case{"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAB", 0}, Case{"AAAAABAAAAAAAAAAAAAAAAAAAAAAAAAA", 1}}) {
    SCOPED_TRACE(c.second);
    catalog_fixture::Root root(false);
    auto named = [](const std::string& name) {
      mb::MapImage image = mb::BuildTown();
      for (std::size_t i = 0; i < 32; ++i) image.PatchU8(0, 10 + i, static_cast<std::uint8_t>(name[i]));
      return image;
    };
    DmSuppSetActivePath(u"\\My Documents");
    // Names of their own each round: the database table outlives a root.
    ++round;
    ASSERT_EQ(named(first).Write(("One" + std::to_string(round) + ".pdb").c_str()), 0);
    ASSERT_EQ(named(c.second).Write(("Two" + std::to_string(round) + ".pdb").c_str()), 0);
    Start();
    EXPECT_EQ(MapViewMapCount(), 2);
    EXPECT_EQ(MapViewGet()->differentlyNamed, c.expected);
    TearDown();
  }
}

TEST_F(View, RoutesAndLogsOpenOnTheMap) {
  // A log shorter than one record: no track line of its own, which would
  // count as data where it lies.
  root_.WriteFile(u"\\My Documents\\Trip.gpl", 30);
  Start();
  const std::u16string route = u"\\My Documents\\Walk.rte", log = u"\\My Documents\\Trip.gpl";
  bool ok = true;
  app().run([&] { ok = RouteOpenAndShow(route.c_str(), true); });
  EXPECT_FALSE(ok);  // its start cannot be read
  const geoPoint start{mb::TownPoint(300, 300).x, mb::TownPoint(300, 300).y};
  // Far from every map, with the view not following, only the file's own
  // line is there to go to; with marks hidden (the Preferences' filters)
  // going there fails.
  const geoPoint nowhere{start.x + 0x01000000u, start.y};
  struct Case {
    bool log;
    bool far;
    bool marksShown;
    bool centreWorks;
  };
  for (const Case& c : {Case{false, false, true, true}, Case{false, true, true, true}, Case{false, true, false, false},
                        Case{true, false, true, true}, Case{true, true, true, true}, Case{true, true, false, false}}) {
    SCOPED_TRACE(std::string(c.log ? "log" : "route") + (c.far ? " far" : "") + (c.marksShown ? "" : " marks hidden"));
    SettingsSetActiveItin(u"old");
    SettingsSetActiveTrack(u"old");
    SettingsSetMapCenter(1, 2);
    const geoPoint at = c.far ? nowhere : start;
    root_.WriteDirectRoute(route, at);
    const geoPoint logStart = root_.WriteLog(log, at);
    app().run([&] {
      MapViewGet()->follow = 0;
      MapViewSetDisplayFlags(c.marksShown ? kAllDisplayFlags : static_cast<std::uint16_t>(kAllDisplayFlags & ~0x4u));
    });
    const geoPoint before = MapViewGet()->centre;
    const std::u16string& path = c.log ? log : route;
    app().run([&] { ok = c.log ? LogOpenAndShow(path.c_str(), true) : RouteOpenAndShow(path.c_str(), true); });
    EXPECT_EQ(ok, c.centreWorks);
    const std::u16string active = c.log ? SettingsGetActiveTrack() : SettingsGetActiveItin();
    double lat = 0, lon = 0;
    SettingsGetMapCenter(&lat, &lon);
    if (c.centreWorks) {
      EXPECT_EQ(active, path);
      EXPECT_NE(lat, 1);
      EXPECT_EQ(MapViewGet()->centre.x, c.log ? logStart.x : at.x);
    } else {
      EXPECT_EQ(active, u"");
      EXPECT_EQ(lat, 1);
      EXPECT_EQ(MapViewGet()->centre.x, before.x);
    }
    // Back where the maps are, for the next case.
    app().run([&] {
      MapViewSetDisplayFlags(kAllDisplayFlags);
      MapGotoPoint(MapViewGet(), start, nullptr, 0);
    });
  }
}

TEST_F(View, WithoutMapsTheRouteIsOpenedThroughTheCatalogue) {
  root_.SetFolders(u"", 0);
  // Both routes start there.
  const geoPoint start{mb::TownPoint(300, 300).x, mb::TownPoint(300, 300).y};
  root_.WriteDirectRoute(u"\\My Documents\\Walk.rte", start);
  root_.WriteDirectRoute(u"\\My Documents\\Town.rte", start);
  // The log starts elsewhere: were it opened, the view would go there.
  root_.WriteLog(u"\\My Documents\\Trip.gpl", geoPoint{start.x + 5000, start.y});
  Start();
  EXPECT_EQ(MapViewMapCount(), 0);
  // The route's start is the centre; the log loader then runs with the show
  // flag 1, so the log is not opened.
  EXPECT_EQ(MapViewGet()->centre.x, start.x);
  EXPECT_EQ(std::u16string(SettingsGetActiveItin()).substr(std::u16string(SettingsGetActiveItin()).size() - 4),
            u".rte");
}

TEST_F(View, AMapAddedLaterIsLoadedAndFlagged) {
  Start();
  std::filesystem::create_directories(root_.Linux(u"\\Temp"));
  DmSuppSetActivePath(u"\\Temp");
  ASSERT_EQ(mb::BuildTown().Write("Third.pdb"), 0);
  bool ok = false;
  app().run([&] { ok = CatalogAddAndLoad(kKindMaps, u"\\Temp\\Third.pdb"); });
  EXPECT_TRUE(ok);
  const int third = CatalogFindName(kKindMaps, u"Third.pdb");
  ASSERT_GE(third, 0);
  EXPECT_EQ(CatalogItemFlag(kKindMaps, third) & kCatalogFlagLoaded, kCatalogFlagLoaded);
  EXPECT_TRUE(mapSourceIsQueried(MapGetHandle(), CatalogItemSourceRef(kKindMaps, 2)) ||
              MapViewMapCount() >= 2);
}

TEST_F(View, TheCopyKeepsWhiteUnderACollapsedPanelsButton) {
  Start();
  // The display area ends at the panel's top, as the layout makes it.
  const int panelTop = 268 - MsgPanelGetHeight();
  app().run([panelTop] {
    const devRect area{0, 0, 240, panelTop};
    MapViewSetDisplayArea(MapViewGet(), &area);
  });
  Redraw();
  RECT toggle;
  GetWindowRect(GetDlgItem(g_panel, IDC_MSGPANEL_TOGGLE), &toggle);
  app().advance(200);
  // Collapsing gives the panel's height to the map, which redraws.
  app().tap((toggle.left + toggle.right) / 2, (toggle.top + toggle.bottom) / 2);
  ASSERT_FALSE(MsgPanelIsExpanded());
  ASSERT_EQ(MapViewGet()->rect.bottom, 268);
  const int y = 268 - 5;
  const auto pixels = [&](int x) {
    return app().read<std::pair<COLORREF, COLORREF>>([&] {
      return std::make_pair(GetPixel(MapViewGet()->dc, x, y), GetPixel(mapview_test::OffscreenDC(), x, y));
    });
  };
  // Under the button the copy is white; beside it the copy is the map.
  EXPECT_EQ(pixels(5).second, RGB(255, 255, 255));
  const auto beside = pixels(60);
  EXPECT_EQ(beside.first, beside.second);
}

// Go To from a dialog moves and draws the map while the dialog is in front;
// once the map is in front again its window shows the new place, as a fresh
// redraw there draws it, not the picture from before the jump.
TEST_F(View, AJumpDrawnUnderADialogShowsWhenTheMapIsInFrontAgain) {
  Start();
  Redraw();
  const auto windowPixels = [&] {
    return app().read<std::vector<COLORREF>>([] {
      std::vector<COLORREF> out;
      const devRect& r = MapViewGet()->rect;
      for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) out.push_back(GetPixel(MapViewGet()->dc, x, y));
      return out;
    });
  };
  const std::vector<COLORREF> before = windowPixels();
  HWND dialog = nullptr;
  app().run([&] {
    dialog = CreateWindowExW(0, u"STATIC", u"Directions", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                             nullptr, nullptr);
    SetForegroundWindow(dialog);
  });
  const auto p = mb::TownPoint(700, 500);
  app().run([&] {
    MapGotoPoint(MapViewGet(), geoPoint{p.x, p.y}, nullptr, 0);
    MapViewRedraw(MapViewGet());
  });
  app().run([&] {
    DestroyWindow(dialog);
    SetForegroundWindow(g_main);
    MapViewPaint();
  });
  const std::vector<COLORREF> shown = windowPixels();
  Redraw();
  EXPECT_NE(shown, before);
  EXPECT_EQ(shown, windowPixels()) << "the window shows the map from before the jump";
}

// Every command that moves the centre or the magnification from a dialog
// goes through one of these calls while the dialog is in front; when the
// map is in front again the window shows what a fresh redraw at the new
// centre shows, never the picture from before the jump.
TEST_F(View, EveryJumpFromADialogShowsTheNewCentre) {
  struct Case {
    const char* command;
    std::function<void(geoPoint)> jump;
  };
  const Case cases[] = {
      {"Find > Go To (level 12 first)",
       [](geoPoint p) {
         mapSetMag(MapGetHandle(), 12);
         MapViewSetLevel(MapViewGet(), 12);
         MapGotoPoint(MapViewGet(), p, u"Elm St", 1);
       }},
      {"Data > Maps or Waypoints > Go To", [](geoPoint p) { MapGotoPoint(MapViewGet(), p, u"GOTO_MARK", 1); }},
      {"Data > Routes or GPS Logs > Go To", [](geoPoint p) { MapGotoPoint(MapViewGet(), p, u"Route start", 1); }},
      {"Log Info > Go To", [](geoPoint p) { MapGotoPoint(MapViewGet(), p, u"", 1); }},
      {"Directions row, Select Location, Wpt Info",
       [](geoPoint p) {
         MapGotoPoint(MapViewGet(), p, nullptr, 0);
         MapViewRedraw(MapViewGet());
       }},
      {"the tracked target", [](geoPoint p) { MapShowTrackedTarget(MapViewGet(), p, p); }},
      {"the next segment's target", [](geoPoint p) { MapViewSetNextTarget(MapViewGet(), p, p); }},
  };
  Start();
  Redraw();
  const auto windowPixels = [&] {
    return app().read<std::vector<COLORREF>>([] {
      std::vector<COLORREF> out;
      const devRect& r = MapViewGet()->rect;
      for (int y = r.top; y < r.bottom; y += 2)
        for (int x = r.left; x < r.right; x += 2) out.push_back(GetPixel(MapViewGet()->dc, x, y));
      return out;
    });
  };
  const auto home = mb::TownPoint(850, 650);
  // The view at the town's centre at level 13, then the jump to `to`, made
  // with the map in front or under a dialog that closes afterwards; the
  // window's pixels once the main window has painted again (its WM_PAINT
  // redraws the view).
  const auto jumpAndShow = [&](const Case& c, geoPoint to, bool underADialog) {
    app().run([&] {
      // The go-to flag a waypoint's Go To leaves (mark 0x1000003) goes, so
      // that each jump starts from the same map.
      dataDeleteMark(MapGetHandle(), 0x1000003);
      mapSetMag(MapGetHandle(), 13);
      MapViewSetLevel(MapViewGet(), 13);
      MapViewSetCenter(MapViewGet(), geoPoint{home.x, home.y});
      mapSetDirty(MapGetHandle(), 1);
    });
    app().advance(200);
    Redraw();
    HWND dialog = nullptr;
    if (underADialog) {
      app().run([&] {
        dialog = CreateWindowExW(0, u"STATIC", u"Dialog", WS_POPUP | WS_VISIBLE, 0, 26, 240, 268, nullptr, nullptr,
                                 nullptr, nullptr);
        SetForegroundWindow(dialog);
      });
    }
    app().advance(200);
    app().run([&] { c.jump(to); });
    app().run([&] {
      if (dialog) DestroyWindow(dialog);
      SetForegroundWindow(g_main);
      MapViewRedraw(MapViewGet());
    });
    return windowPixels();
  };
  double x = 500;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const auto t = mb::TownPoint(x, 300 + x / 3);
    x += 130;
    app().run([&] {
      mapSetMag(MapGetHandle(), 13);
      MapViewSetLevel(MapViewGet(), 13);
      MapViewSetCenter(MapViewGet(), geoPoint{home.x, home.y});
      mapSetDirty(MapGetHandle(), 1);
    });
    app().advance(200);
    Redraw();
    const std::vector<COLORREF> before = windowPixels();
    const std::vector<COLORREF> inFront = jumpAndShow(c, geoPoint{t.x, t.y}, false);
    const std::vector<COLORREF> underADialog = jumpAndShow(c, geoPoint{t.x, t.y}, true);
    EXPECT_NE(underADialog, before) << "nothing moved";
    EXPECT_EQ(underADialog, inFront) << "the window does not show the new centre as a jump in front does";
  }
}

TEST_F(View, DestructionSavesTheSettingsAndFreesTheBitmap) {
  Start();
  Redraw();
  const HGDIOBJ bitmap = app().read<HGDIOBJ>([] { return GetCurrentObject(mapview_test::OffscreenDC(), OBJ_BITMAP); });
  int width = 0, height = 0;
  ASSERT_TRUE(platform::gdi::GetBitmapSize(static_cast<HBITMAP>(bitmap), &width, &height));
  EXPECT_EQ(width, 240);
  EXPECT_EQ(height, 320);
  const auto p = mb::TownPoint(700, 500);
  app().run([&] { MapViewSetCenter(MapViewGet(), geoPoint{p.x, p.y}); });
  SettingsSetMapCenter(0, 0);
  app().run([] { MapViewDestroy(); });
  EXPECT_FALSE(MapViewExists());
  EXPECT_FALSE(platform::gdi::GetBitmapSize(static_cast<HBITMAP>(bitmap), &width, &height));
  double lat = 0, lon = 0, wantLat = 0, wantLon = 0;
  SettingsGetMapCenter(&lat, &lon);
  GeoPointToDegrees(geoPoint{p.x, p.y}, &wantLat, &wantLon);
  EXPECT_NEAR(lat, wantLat, 1e-6);
  // Every entry point is idle without a view.
  EXPECT_EQ(MapViewRedraw(nullptr), 0);
  EXPECT_EQ(MapGetHandle(), nullptr);
  app().run([] { CatalogsShutdown(); });
  app_.reset();
}

TEST_F(View, ThePanelsChangeOfSizeMovesTheDisplayAreaAndRedraws) {
  Start();
  Redraw();
  const devRect before = MapViewGet()->rect;
  const int draws = mapview_test::DrawCount();
  app().advance(200);
  app().run([] { MapViewGrowDisplayArea(30); });
  EXPECT_EQ(MapViewGet()->rect.bottom, before.bottom + 30);
  EXPECT_EQ(MapViewGet()->scaleBar.bottom, 30);
  EXPECT_EQ(mapview_test::DrawCount(), draws + 1);
  app().run([] { MapViewGrowDisplayArea(-30); });
  EXPECT_EQ(MapViewGet()->rect.bottom, before.bottom);
}

TEST_F(View, PreferencesChangeLabelsAndFontOfTheNextDrawing) {
  Start();
  Redraw();
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_mapview_prefs_before.png"));
  const int draws = mapview_test::DrawCount();
  app().run([] { DialogBoxParamW(QarnHHInstance(), MAKEINTRESOURCE(IDD_PREFS), g_main, &PreferencesDialogProc, 0); });
  ASSERT_TRUE(app().topModal().has_value());
  const HWND dialog = app().topModal()->hwnd;
  app().choose(app().read<HWND>([&] { return GetDlgItem(dialog, IDC_PREFS_POI); }), u"Hidden");
  app().choose(app().read<HWND>([&] { return GetDlgItem(dialog, IDC_PREFS_FONT); }), u"small");
  app().answer(IDOK, u"Preferences");
  EXPECT_EQ(MapViewGetDisplayFlags(), 0x03BE);
  EXPECT_EQ(MapViewGetFont(), 1);
  app().advance(200);
  Redraw();
  EXPECT_EQ(mapview_test::DrawCount(), draws + 1);
  EXPECT_EQ(app().read<int>([] { return static_cast<int>(mapGetFont()); }), mapFontSmall);
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_mapview_prefs_after.png"));
}

}  // namespace
