// The Select Track dialog over the catalogue fixture's root and the map
// view: each source's controls and list, starting and stopping, the two
// questions answered both ways, the "Finish " waypoints, the order in which
// route names are looked up, and the failures.
#include "routes/trackdlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "catalog/catalog.h"
#include "internal.h"  // find::FindWorkersIdle
#include "coords/text.h"
#include "platform/shell.h"
#include "qarnhh/resource_ids.h"
#include "route/geodesy.h"
#include "routes/guidance.h"
#include "routes/routedb.h"
#include "routes/tracking.h"
#include "shell/help.h"
#include "testing/sampletown.h"
#include "view_test_util.h"
#include "waypoint/waypoint.h"

namespace {

namespace mb = mapbuilder;
using routes::Tracking;

constexpr const char16_t* kDocs = u"\\My Documents\\";

geoPoint Town(double x, double y) {
  const mb::TownGeoPoint p = mb::TownPoint(x, y);
  return geoPoint{p.x, p.y};
}

class SelectTrack : public view_test::ViewTest {
 protected:
  void SetUp() override {
    routes::TrackingReset();
    platform::sound::ClearLog();
    lake = Town(300, 300);
    twinA = Town(500, 200);
    twinB = Town(1200, 900);
    root_.WriteWaypoint(std::u16string(kDocs) + u"Lake.wpt", u"Lake", 11, lake);
    root_.WriteWaypoint(std::u16string(kDocs) + u"Nameless.wpt", u"", 12, lake);
    root_.WriteWaypoint(std::u16string(kDocs) + u"TwinA.wpt", u"Twin", 13, twinA);
    root_.WriteWaypoint(std::u16string(kDocs) + u"TwinB.wpt", u"Twin", 14, twinB);
    root_.WriteWaypoint(std::u16string(kDocs) + u"Old.wpt", u"Finish ", 15, twinA);
    // A direct route across the town, and a road route whose name no ending
    // finds (the look-up takes the case as it is).
    const geoPoint stops[] = {Town(200, 200), Town(800, 500), Town(1300, 1000)};
    DataSourceDBRef ref{};
    ASSERT_TRUE(RouteDbWriteDirect(u"\\My Documents\\Path.rte", 0x5161726E, qarnhh::kTypeRteP, 3, stops, &ref));
    root_.WriteDb(u"\\My Documents", "Odd.pdb", qarnhh::kTypeRteS, 100);
  }
  void TearDown() override {
    while (app_ && app_->topModal()) app_->answer(IDOK);
    ViewTest::TearDown();
    RouteStateReleaseRoute();
    routes::TrackingReset();
  }

  void Open() {
    app().run([] { TrackingDialogRun(); });
    ASSERT_TRUE(Dialog()) << "no Select Track";
  }
  HWND Dialog() {
    auto top = app().topModal();
    return top && !top->messageBox && top->caption == u"Select Track" ? top->hwnd : nullptr;
  }
  HWND Item(int id) {
    HWND d = Dialog();
    return app().read<HWND>([d, id] { return GetDlgItem(d, id); });
  }
  void Source(int source) { app().choose(Item(IDC_TRACK_SOURCE), source); }
  std::vector<std::u16string> Lines() {
    HWND list = Item(IDC_TRACK_LIST);
    return app().read<std::vector<std::u16string>>([list] {
      std::vector<std::u16string> out;
      const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char16_t text[260] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
      }
      return out;
    });
  }
  static std::vector<std::u16string> Sorted(std::vector<std::u16string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
  // Chooses a line as a tap on it does.
  void Line(int index) {
    HWND d = Dialog();
    HWND list = Item(IDC_TRACK_LIST);
    app().run([=] {
      SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      SendMessageW(d, WM_COMMAND, MAKEWPARAM(IDC_TRACK_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    });
  }
  void LineNamed(const std::u16string& text) {
    const auto lines = Lines();
    const auto at = std::find(lines.begin(), lines.end(), text);
    ASSERT_NE(at, lines.end()) << "no line";
    Line(static_cast<int>(at - lines.begin()));
  }
  // Find runs its searches on workers; the dialog's thread looks idle while
  // it waits for one, so dialogs are waited for and workers counted out.
  HWND WaitFor(const char16_t* caption) {
    for (int i = 0; i < 2000; ++i) {
      auto top = app().topModal();
      if (top && !top->messageBox && top->caption == caption) return top->hwnd;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
  }
  void WaitWorkers() {
    auto idle = [this] { return app().read<bool>([] { return qarnhh::find::FindWorkersIdle(); }); };
    for (int i = 0; i < 4000; ++i) {
      if (idle()) {
        app().waitIdle();
        if (idle()) return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    FAIL() << "the workers did not end";
  }
  // Chooses "Find...", searches for `text` and picks the result whose name
  // begins with it.
  void FindPlace(const std::u16string& text) {
    Source(routes::kSourceFind);
    HWND find = WaitFor(u"Find");
    ASSERT_TRUE(find);
    WaitWorkers();
    app().run([find, text] { SetDlgItemTextW(find, IDC_FIND_TEXT, text.c_str()); });
    app().command(find, IDC_FIND_SEARCH);
    HWND results = WaitFor(u"Find Results");
    ASSERT_TRUE(results);
    WaitWorkers();
    HWND list = app().read<HWND>([results] { return GetDlgItem(results, IDC_RESULTS_LIST); });
    const auto rows = app().rows(list);
    int row = -1;
    for (std::size_t i = 0; i < rows.size() && row < 0; ++i)
      if (rows[i][0].starts_with(text)) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << "nothing found";
    const RECT r = app().read<RECT>([list] {
      RECT rect{};
      GetWindowRect(list, &rect);
      return rect;
    });
    app().tap(r.left + 40, std::min<int>(r.top + 18 + 16 * row + 8, r.bottom - 3));
    app().command(results, IDC_RESULTS_GOTO);
    ASSERT_TRUE(WaitFor(u"Select Track"));
  }
  void Press() { app().command(Dialog(), IDC_TRACK_BUTTON); }
  std::u16string ButtonText() { return app().text(Item(IDC_TRACK_BUTTON)); }
  // What the dialog shows of a source: the button's state, whether the
  // direction controls are usable, whether the distance shows.
  struct Controls {
    bool towards;
    bool distance;
    bool operator==(const Controls&) const = default;
  };
  Controls Shown() {
    return Controls{app().enabled(Item(IDC_TRACK_START)) && app().enabled(Item(IDC_TRACK_FINISH)) &&
                        app().enabled(Item(IDC_TRACK_TOWARDS)),
                    app().visible(Item(IDC_TRACK_DISTANCE)) && app().visible(Item(IDC_TRACK_DISTANCE_LABEL))};
  }
  bool HasWaypointNamed(const char16_t* name) {
    return !app().read<std::u16string>([name] { return qarnhh::CatalogFindWptFile(qarnhh::kKindWaypoints, name); })
                .empty();
  }
  std::u16string Distance(geoPoint target) {
    geoPoint centre{};
    app().run([&] { MapViewGetCenter(MapViewGet(), &centre); });
    std::u16string text;
    qarnhh::FormatDistance(&text, geodesy::GeoDistanceKm(&centre, &target));
    return text;
  }
  void Keep(const char* name) {
    const std::string path = "/tmp/qarnhh_" + std::string(name) + ".png";
    ASSERT_TRUE(app().screenshot(path));
    if (const char* keep = std::getenv("ROUTE_KEEP_PNG"))
      std::filesystem::copy_file(path, std::string(keep) + "/" + name + ".png",
                                 std::filesystem::copy_options::overwrite_existing);
  }

  geoPoint lake{}, twinA{}, twinB{};
};

TEST_F(SelectTrack, EachSourceShowsItsControlsAndItsList) {
  Start();
  Open();
  EXPECT_EQ(app().entries(Item(IDC_TRACK_SOURCE)),
            (std::vector<std::u16string>{u"Find...", u"Wpts", u"Direct Routes", u"Road Routes"}));
  EXPECT_EQ(app().selection(Item(IDC_TRACK_SOURCE)), 0);
  EXPECT_EQ(ButtonText(), u"Start Tracking");
  EXPECT_EQ(Shown(), (Controls{false, true}));
  EXPECT_TRUE(Lines().empty());

  // Waypoints: by name, the nameless one and the fixture's files that hold
  // no waypoint by their files, both twins; the "Finish " file of an
  // earlier target is gone.
  ASSERT_TRUE(HasWaypointNamed(u"Finish "));
  Source(routes::kSourceWaypoints);
  EXPECT_EQ(Shown(), (Controls{false, true}));
  EXPECT_EQ(Sorted(Lines()), (std::vector<std::u16string>{u"Far", u"Home", u"Lake", u"Nameless", u"Twin", u"Twin", u"Work"}));
  EXPECT_FALSE(HasWaypointNamed(u"Finish "));
  EXPECT_FALSE(std::filesystem::exists(root_.Linux(u"\\My Documents\\Old.wpt")));

  // Direct routes: the direction is chosen here, no distance.
  Source(routes::kSourceDirectRoutes);
  EXPECT_EQ(Shown(), (Controls{true, false}));
  EXPECT_EQ(Sorted(Lines()), (std::vector<std::u16string>{u"Path", u"Walk"}));
  EXPECT_EQ(app().read<UINT>([&] { return IsDlgButtonChecked(Dialog(), IDC_TRACK_FINISH); }), BST_CHECKED);
  app().run([&] {
    CheckRadioButton(Dialog(), IDC_TRACK_START, IDC_TRACK_FINISH, IDC_TRACK_START);
    SendMessageW(Dialog(), WM_COMMAND, MAKEWPARAM(IDC_TRACK_START, BN_CLICKED), 0);
  });
  EXPECT_EQ(TrackingTowardsStart(), 1);
  Keep("select_track_direct");

  Source(routes::kSourceRoadRoutes);
  EXPECT_EQ(Shown(), (Controls{false, false}));
  EXPECT_EQ(Sorted(Lines()), (std::vector<std::u16string>{u"Odd", u"Town"}));

  // The source and the direction outlive the dialog.
  app().command(Dialog(), IDOK);
  EXPECT_FALSE(Dialog());
  Open();
  EXPECT_EQ(app().selection(Item(IDC_TRACK_SOURCE)), routes::kSourceRoadRoutes);
  Source(routes::kSourceDirectRoutes);
  EXPECT_EQ(app().read<UINT>([&] { return IsDlgButtonChecked(Dialog(), IDC_TRACK_START); }), BST_CHECKED);

  // Help is topic 16.
  platform::shell::ClearProcessRequests();
  app().run([&] { SendMessageW(Dialog(), WM_HELP, 0, 0); });
  const auto started = platform::shell::ProcessRequests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].commandLine.find(qarnhh::HelpTopicPage(16)), std::u16string::npos);
}

TEST_F(SelectTrack, AWaypointIsReadFromItsOwnLine) {
  Start();
  Open();
  Source(routes::kSourceWaypoints);
  const auto lines = Lines();
  std::vector<int> twins;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i)
    if (lines[i] == u"Twin") twins.push_back(i);
  ASSERT_EQ(twins.size(), 2u);
  // Each twin is its own target, though a look-up by name finds only one.
  std::vector<geoPoint> targets;
  for (int line : twins) {
    Line(line);
    targets.push_back(Tracking().target);
  }
  EXPECT_NE(targets[0].x, targets[1].x);
  for (const geoPoint& t : targets) EXPECT_TRUE((t.x == twinA.x && t.y == twinA.y) || (t.x == twinB.x && t.y == twinB.y));
  EXPECT_EQ(app().text(Item(IDC_TRACK_DISTANCE)), Distance(targets[1]));
  LineNamed(u"Nameless");
  EXPECT_EQ(Tracking().target.x, lake.x);
  Keep("select_track_wpts");
}

TEST_F(SelectTrack, AFoundPlaceStartsStopsAndLeavesAFinishWaypoint) {
  Start();
  Open();
  // Nothing chosen: a beep and nothing else.
  Press();
  EXPECT_EQ(Beeps(MB_ICONEXCLAMATION), 1);
  EXPECT_TRUE(Dialog());
  // "Find..." runs Find; the place chosen there is the list's line.
  FindPlace(u"Lake");
  EXPECT_EQ(Tracking().findValid, 1);
  EXPECT_EQ(Tracking().findPoint.x, lake.x);
  EXPECT_EQ(Tracking().findPoint.y, lake.y);
  const auto found = Lines();
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0].starts_with(u"Lake"));
  Line(0);
  EXPECT_EQ(app().text(Item(IDC_TRACK_DISTANCE)), Distance(lake));
  Press();
  EXPECT_FALSE(Dialog());
  EXPECT_EQ(TrackingIsToLocation(), 1);
  EXPECT_EQ(TrackingGetState(), 0);
  EXPECT_TRUE(HasWaypointNamed(u"Finish "));
  geoPoint position{}, target{};
  EXPECT_EQ(app().read<std::int32_t>([&] { return TrackingGetTarget(&position, &target); }), 1);
  EXPECT_EQ(target.x, lake.x);

  // Reopened while tracking: "Stop Tracking"; the finish waypoint stays
  // listed under "Wpts" while it is the target.
  Open();
  EXPECT_EQ(ButtonText(), u"Stop Tracking");
  Source(routes::kSourceWaypoints);
  EXPECT_TRUE(HasWaypointNamed(u"Finish "));
  const auto wpts = Lines();
  EXPECT_NE(std::find(wpts.begin(), wpts.end(), u"Finish "), wpts.end());
  Press();
  EXPECT_TRUE(Dialog());
  EXPECT_EQ(ButtonText(), u"Start Tracking");
  EXPECT_EQ(TrackingIsToLocation(), 0);

  // Find chosen again and left without a place: no Find result to list.
  Source(routes::kSourceFind);
  ASSERT_TRUE(WaitFor(u"Find"));
  WaitWorkers();
  app().answer(IDOK, u"Find");
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Tracking().findValid, 0);
  // Chosen "Wpts" again with nothing tracked: the finish waypoint goes.
  Source(routes::kSourceWaypoints);
  EXPECT_FALSE(HasWaypointNamed(u"Finish "));
}

TEST_F(SelectTrack, RoutesStartAndTheQuestionsAreAnsweredBothWays) {
  Start();
  Open();
  Source(routes::kSourceRoadRoutes);
  // A route no ending finds.
  LineNamed(u"Odd");
  EXPECT_EQ(Tracking().selectedRoute, -1);
  Press();
  app().answer(IDOK, u"Problem tracking against selected file");
  EXPECT_TRUE(Dialog());
  EXPECT_EQ(TrackingGetState(), 0);

  // Location tracking runs (started elsewhere while the dialog shows
  // "Start Tracking"): the route asks first.
  LineNamed(u"Town");
  Tracking().location = 1;
  Press();
  auto ask = app().topModal();
  ASSERT_TRUE(ask && ask->messageBox);
  EXPECT_EQ(ask->text, u"Tracking to a location will end route tracking session.");
  app().answer(IDCANCEL);
  EXPECT_TRUE(Dialog());
  EXPECT_EQ(Tracking().location, 1);
  Press();
  app().answer(IDOK, u"Tracking to a location will end route tracking session.");
  EXPECT_FALSE(Dialog());
  EXPECT_EQ(Tracking().location, 0);
  EXPECT_EQ(TrackingGetState(), 1);
  EXPECT_EQ(std::u16string(TrackingGetFile()), u"Town.rte");
  EXPECT_EQ(Tracking().mode, 1);

  // Route tracking runs: a location asks first, with its leading blank.
  Open();
  EXPECT_EQ(ButtonText(), u"Stop Tracking");
  Source(routes::kSourceWaypoints);
  LineNamed(u"Lake");
  app().run([] { routes::Tracking().buttonStarts = 1; });
  Press();
  ask = app().topModal();
  ASSERT_TRUE(ask && ask->messageBox);
  EXPECT_EQ(ask->text, u" Tracking to a location will end route tracking session.");
  app().answer(IDCANCEL);
  EXPECT_EQ(TrackingGetState(), 1);
  EXPECT_EQ(TrackingIsToLocation(), 0);
  Press();
  app().answer(IDOK, u" Tracking to a location");
  EXPECT_FALSE(Dialog());
  EXPECT_EQ(TrackingGetState(), 0);
  EXPECT_EQ(TrackingIsToLocation(), 1);
  // A waypoint leaves no "Finish " waypoint.
  EXPECT_FALSE(HasWaypointNamed(u"Finish "));
}

TEST_F(SelectTrack, ADirectRouteStartsAndAnUnreadableOneStaysOff) {
  Start();
  Open();
  Source(routes::kSourceDirectRoutes);
  // Walk.rte holds no route: it cannot be loaded, and the dialog stays.
  LineNamed(u"Walk");
  Press();
  EXPECT_TRUE(Dialog());
  EXPECT_EQ(ButtonText(), u"Start Tracking");
  EXPECT_EQ(TrackingGetState(), 0);
  LineNamed(u"Path");
  Press();
  EXPECT_FALSE(Dialog());
  EXPECT_EQ(TrackingGetState(), 1);
  EXPECT_EQ(Tracking().mode, 0);
  EXPECT_EQ(std::u16string(TrackingGetFile()), u"Path.rte");
  // Stopped from the dialog, which stays open.
  Open();
  Press();
  EXPECT_TRUE(Dialog());
  EXPECT_EQ(TrackingGetState(), 0);
}

// A listed name is looked up with ".rte", then ".PDB", then ".RTE".
class RouteEndings : public SelectTrack {
 protected:
  std::u16string TrackedFor(const std::vector<const char*>& files) {
    for (const char* f : files) root_.WriteDb(u"\\My Documents", f, qarnhh::kTypeRteP, 100);
    Start();
    Open();
    Source(routes::kSourceDirectRoutes);
    LineNamed(u"Trip");
    return TrackingGetFile();
  }
};

TEST_F(RouteEndings, LowerRteBeforePdb) { EXPECT_EQ(TrackedFor({"Trip.PDB", "Trip.rte"}), u"Trip.rte"); }
TEST_F(RouteEndings, PdbBeforeUpperRte) { EXPECT_EQ(TrackedFor({"Trip.RTE", "Trip.PDB"}), u"Trip.PDB"); }

}  // namespace
