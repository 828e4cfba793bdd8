// The Directions dialog over the catalogue fixture's root, with two routes of
// its own across the sample town: Stops.rte, a road route with an inner stop
// (START, STOP and FINISH rows), and Path.rte, a direct route of three points.
#include "routes/directions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bigendian.h"
#include "coords/text.h"
#include "datadlg/datadlg.h"
#include "lists/lists.h"
#include "map/dm.h"
#include "navigate/navigatemgr.h"
#include "platform/shell.h"
#include "platform/views.h"
#include "prefs/prefs.h"
#include "qarnhh/resource_ids.h"
#include "route/geodesy.h"
#include "routes/guidance.h"
#include "routes/routedb.h"
#include "routes/tracking.h"
#include "settings/settings.h"
#include "testing/mapbuilder.h"
#include "testing/sampletown.h"
#include "view_test_util.h"

namespace {

namespace tr = testing_route;
namespace mb = mapbuilder;

constexpr const char16_t* kStops = u"\\My Documents\\Stops.rte";
constexpr const char16_t* kPath = u"\\My Documents\\Path.rte";
constexpr const char16_t* kTown = u"\\My Documents\\Town.rte";

geoPoint Town(double x, double y) {
  const auto p = mb::TownPoint(x, y);
  return geoPoint{p.x, p.y};
}

bool Same(geoPoint a, geoPoint b) { return a.x == b.x && a.y == b.y; }

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

struct Node {
  std::u16string text;
  std::vector<std::u16string> children;
  bool operator==(const Node&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Node& n) {
  os << Narrow(n.text) << " {";
  for (const auto& c : n.children) os << " [" << Narrow(c) << "]";
  return os << " }";
}

class Directions : public view_test::ViewTest {
 protected:
  void SetUp() override {
    DmSuppSetActivePath(u"\\My Documents");
    // Home - Oak St - 1st Ave - (Shop) - Elm St - Ferry Rd - Work.
    a_ = Town(150, 100), b_ = Town(400, 100), c_ = Town(400, 500), d_ = Town(700, 500), e_ = Town(700, 800);
    tr::ImageSpec s;
    s.name = "Stops";
    s.totalTime = 600;
    s.totalMiles = 2.5;
    s.items = {{"Oak St", "E", 0, 0, 1, 4, a_},
               {"1st Ave", "S", 120, 2640, 0, 1, b_},
               {"Elm St", "E", 300, 7920, 1, 0, c_},
               {"Ferry Rd", "N", -1000, 10560, 0, 7, d_}};
    s.vias = {{"Home", a_}, {"Shop", c_}, {"Work", e_}};
    s.shape = {a_, b_, c_, d_, e_};
    mb::MapImage image;
    image.records.push_back(route_test::BigEndianOf(s));
    ASSERT_EQ(image.Write("Stops.rte", routes::kTypeRoad, routes::kCreatorQarn), 0);
    const geoPoint path[] = {a_, c_, e_};
    DataSourceDBRef ref{};
    ASSERT_TRUE(RouteDbWriteDirect(kPath, routes::kCreatorQarn, routes::kTypeDirect, 3, path, &ref));
    Start();
  }
  void TearDown() override {
    ViewTest::TearDown();
    RouteStateReleaseRoute();
    routes::SetRouteChanged(false);
    routes::SetRouteTypeFlag(-1);
  }

  // Opens the dialog on a file over the main window; it waits for the test.
  void Open(const char16_t* path) {
    app().run([path] { OpenDirectionsDialog(view_test::g_main, path); });
  }
  HWND Dialog() {
    auto top = app().topModal();
    return top && !top->messageBox && top->caption == u"Directions" ? top->hwnd : nullptr;
  }
  HWND Item(int id) {
    HWND d = Dialog();
    return app().read<HWND>([d, id] { return GetDlgItem(d, id); });
  }
  std::vector<std::vector<std::u16string>> Rows() { return app().rows(Item(IDC_DIRECTIONS_LIST)); }
  std::vector<int> Icons() {
    HWND list = Item(IDC_DIRECTIONS_LIST);
    return app().read<std::vector<int>>([list] {
      std::vector<int> icons;
      const int n = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        LVITEMW item{};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        SendMessageW(list, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        icons.push_back(item.iImage);
      }
      return icons;
    });
  }
  std::vector<Node> Tree() {
    HWND tree = Item(IDC_DIRECTIONS_TREE);
    return app().read<std::vector<Node>>([tree] {
      auto text = [tree](HTREEITEM h) {
        char16_t buf[100] = {};
        TVITEMW item{};
        item.mask = TVIF_TEXT;
        item.hItem = h;
        item.pszText = buf;
        item.cchTextMax = 100;
        SendMessageW(tree, TVM_GETITEM, 0, reinterpret_cast<LPARAM>(&item));
        return std::u16string(buf);
      };
      auto next = [tree](UINT how, HTREEITEM h) {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(h)));
      };
      std::vector<Node> nodes;
      for (HTREEITEM n = next(TVGN_ROOT, nullptr); n; n = next(TVGN_NEXT, n)) {
        Node node{text(n), {}};
        for (HTREEITEM c = next(TVGN_CHILD, n); c; c = next(TVGN_NEXT, c)) node.children.push_back(text(c));
        nodes.push_back(node);
      }
      return nodes;
    });
  }
  // Taps a row of a list view as the user would.
  void TapListRow(HWND list, int row) {
    const POINT at = app().read<POINT>([list, row] {
      RECT item{};
      item.left = LVIR_BOUNDS;
      SendMessageW(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
      POINT p{item.left + 20, (item.top + item.bottom) / 2};
      ClientToScreen(list, &p);
      return p;
    });
    app().tap(at.x, at.y);
  }
  void TapRow(int row) { TapListRow(Item(IDC_DIRECTIONS_LIST), row); }
  std::u16string Pane(int id) { return app().text(Item(id)); }
  void Shot(const char* name) {
    const std::string path = std::string("/tmp/qarnhh_directions_") + name + ".png";
    ASSERT_TRUE(app().screenshot(path));
  }
  static std::u16string Position(geoPoint p) {
    std::u16string out;
    qarnhh::FormatPosition(p, &out, 12, qarnhh::PrefGetFormat());
    return out;
  }
  static std::u16string Distance(double km) {
    std::u16string out;
    qarnhh::FormatDistance(&out, km);
    return out;
  }

  geoPoint a_{}, b_{}, c_{}, d_{}, e_{};
};

TEST_F(Directions, RoadRouteRowsWithTheirStopAndTheTripReadout) {
  Open(kStops);
  ASSERT_TRUE(Dialog());
  EXPECT_EQ(app().text(Item(IDC_DIRECTIONS_NAME)), u"Stops");
  EXPECT_TRUE(app().visible(Item(IDC_DIRECTIONS_LIST)));
  EXPECT_FALSE(app().visible(Item(IDC_DIRECTIONS_TREE)));
  const std::vector<std::vector<std::u16string>> rows = {
      {u"START - Home", u"", u"", u"", u"", u""},
      {u"1", u"Oak St", u"0.00", u"0:00:00", u"0.00", u"E"},
      {u"2", u"1st Ave", u"0.50", u"0:02:00", u"0.50", u"S"},
      {u"STOP - Shop", u"", u"", u"", u"", u""},
      {u"3", u"Elm St", u"1.00", u"0:05:00", u"1.50", u"E"},
      {u"4", u"Ferry Rd", u"0.50", u"N/A", u"2.00", u"N"},
      {u"FINISH - Work", u"", u"", u"", u"", u""},
  };
  EXPECT_EQ(Rows(), rows);
  EXPECT_EQ(Icons(), (std::vector<int>{0, 4, 3, 0, 1, 5, 0}));
  EXPECT_EQ(routes::RouteTypeFlag(), 1);
  // Not tracking: the trip form of the totals, 600 s and 2.5 miles.
  EXPECT_EQ(Pane(IDC_DIRECTIONS_TRIP), u" Trip Time: 0 hr. 10 min.\r\n Trip Distance: 2.5 mi.");
  Shot("road");
  app().answer(IDOK, u"Directions");
  EXPECT_FALSE(DirectionsIsOpen());
}

TEST_F(Directions, IconsByClassCode) {
  const struct {
    std::int32_t code;
    int icon;
  } cases[] = {{0, 1}, {2, 1}, {1, 3}, {3, 4}, {4, 4}, {5, 4}, {6, 2}, {7, 5}, {8, 5}, {9, 0}, {-1, 0}, {1000, 0}};
  for (const auto& c : cases) EXPECT_EQ(routes::DirectionsIconOf(c.code), c.icon) << c.code;
}

TEST_F(Directions, DirectRouteTreeWithPositionsAndLegs) {
  Open(kPath);
  ASSERT_TRUE(Dialog());
  EXPECT_FALSE(app().visible(Item(IDC_DIRECTIONS_LIST)));
  EXPECT_FALSE(app().visible(Item(IDC_DIRECTIONS_TRIP)));
  EXPECT_TRUE(app().visible(Item(IDC_DIRECTIONS_TREE)));
  EXPECT_EQ(routes::RouteTypeFlag(), 0);
  geoPoint mid{};
  Int32 feet = 0;
  ASSERT_TRUE(RouteDbGetItemPoint(kPath, 0, &mid, &feet));
  const CNavigateMgr& nav = *RouteNavigator();
  const double first = feet * 0.0003048;
  const double total = RouteStateGet().totalMiles * 1.6093439798947875;
  EXPECT_NEAR(total, (geodesy::GeoDistanceKm(&a_, &c_) + geodesy::GeoDistanceKm(&c_, &e_)), 0.01);
  EXPECT_EQ(nav.getNumberOfItin(), 2);
  const std::vector<Node> tree = {
      {u"Start", {Position(a_), u"Seg: " + Distance(first) + u", Total: " + Distance(first)}},
      {u"point 1", {Position(c_), u"Seg: " + Distance(total - first) + u", Total: " + Distance(total)}},
      {u"Finish", {Position(e_), u"Route dist: " + Distance(total)}},
  };
  EXPECT_EQ(Tree(), tree);
  Shot("direct");
  app().answer(IDOK, u"Directions");
}

// A row goes to its own point (a STOP row before it shifts the items), and
// the Data dialog that opened the Directions closes with it.
TEST_F(Directions, ATappedRowShowsItsPointAndClosesTheOpener) {
  INT_PTR result = 0;
  app().run([&] { result = qarnhh::DataDialogRun(IDM_DATA_ROUTES); });
  auto top = app().topModal();
  ASSERT_TRUE(top && top->caption == u"Data");
  HWND data = top->hwnd;
  const auto names = app().rows(app().read<HWND>([data] { return GetDlgItem(data, IDC_DATA_LIST); }));
  int stops = -1;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i][0] == u"Stops") stops = static_cast<int>(i);
  ASSERT_GE(stops, 0);
  TapListRow(app().read<HWND>([data] { return GetDlgItem(data, IDC_DATA_LIST); }), stops);
  app().command(data, IDC_DATA_DETAILS);
  ASSERT_TRUE(Dialog());
  TapRow(4);  // "3", Elm St
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(Same(MapViewGet()->centre, c_));
  EXPECT_EQ(Panel().first, Position(c_));
}

TEST_F(Directions, TreeSelectionAfterTheFirstGoesToThePoint) {
  Open(kPath);
  ASSERT_TRUE(Dialog());
  HWND tree = Item(IDC_DIRECTIONS_TREE);
  auto select = [&](int node) {
    app().run([tree, node] {
      auto h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
      for (int i = 0; i < node; ++i)
        h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(h)));
      // A child carries its parent's point.
      h = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(h)));
      SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(h));
    });
  };
  select(2);  // the first notification after opening is not a choice
  ASSERT_TRUE(Dialog());
  select(1);
  EXPECT_FALSE(Dialog());
  EXPECT_TRUE(Same(MapViewGet()->centre, c_));
}

TEST_F(Directions, UnreadableRoutesAreReported) {
  // Walk.rte is a direct route whose record is damaged; Town.gpl no route.
  for (const char16_t* path : {u"\\My Documents\\Walk.rte", u"\\My Documents\\Missing.rte"}) {
    SCOPED_TRACE(Narrow(path));
    Open(path);
    app().answer(IDOK, u"Error reading Route package");
    ASSERT_TRUE(Dialog());
    app().answer(IDOK, u"Directions");
  }
}

TEST_F(Directions, FindFileListsAnotherRoute) {
  Open(kStops);
  ASSERT_TRUE(Dialog());
  // A route already listed (the catalogue refuses to add it again) is shown.
  app().command(Dialog(), IDC_DIRECTIONS_FINDFILE);
  app().answerFile(u"Path.rte");
  ASSERT_TRUE(Dialog());
  EXPECT_EQ(app().text(Item(IDC_DIRECTIONS_NAME)), u"Path");
  EXPECT_EQ(Tree().size(), 3u);
  // A file that is no route database leaves the dialog as it was.
  root_.WriteFile(u"\\My Documents\\Notes.rte", 20);
  app().command(Dialog(), IDC_DIRECTIONS_FINDFILE);
  app().answerFile(u"Notes.rte");
  app().answer(IDOK, u"Error reading Route package");
  EXPECT_EQ(app().text(Item(IDC_DIRECTIONS_NAME)), u"Path");
  EXPECT_EQ(std::u16string(RouteActiveFileName()), u"Path.rte");
  app().answer(IDOK, u"Directions");
}

TEST_F(Directions, ColumnWidthsAreKeptOnOkForRoadRoutes) {
  qarnhh::SettingsSave(qarnhh::kSectionAll);  // every key there, so that a load reads Nav
  Open(kStops);
  ASSERT_TRUE(Dialog());
  HWND list = Item(IDC_DIRECTIONS_LIST);
  app().run([list] {
    for (int c = 0; c < 6; ++c) SendMessageW(list, LVM_SETCOLUMNWIDTH, c, 30 + c);
  });
  app().answer(IDOK, u"Directions");
  for (int c = 0; c < 6; ++c) EXPECT_EQ(qarnhh::SettingsGetColumnWidth(c), 30 + c);
  qarnhh::SettingsSetColumnWidth(0, 0);
  qarnhh::SettingsLoad();
  EXPECT_EQ(qarnhh::SettingsGetColumnWidth(5), 35);  // saved
  // The next opening starts from them.
  Open(kStops);
  EXPECT_EQ(app().read<int>([this] {
    return static_cast<int>(SendMessageW(GetDlgItem(Dialog(), IDC_DIRECTIONS_LIST), LVM_GETCOLUMNWIDTH, 2, 0));
  }),
            32);
  app().answer(IDOK, u"Directions");
}

TEST_F(Directions, HelpOpensTopicFifteen) {
  Open(kStops);
  HWND d = Dialog();
  platform::shell::ClearProcessRequests();
  app().run([d] { SendMessageW(d, WM_HELP, 0, 0); });
  const auto started = platform::shell::ProcessRequests();
  ASSERT_EQ(started.size(), 1u);
  EXPECT_NE(started[0].commandLine.find(u"qn_route_details.htm"), std::u16string::npos);
  app().answer(IDOK, u"Directions");
}

// Tracking Town.rte: Directions on Stops.rte lists Stops (not the tracked
// route under Stops' name), says guidance does not apply to it, and closing
// it loads the tracked route again.
TEST_F(Directions, TheListedFileIsTheOneAskedForAndTrackingResumes) {
  routes::Tracking().route = 1;
  TrackingSetFile(kTown);
  ASSERT_TRUE(TrackingLoadRoute(kTown, 1));
  routes::Tracking().mode = 1;
  Open(kStops);
  ASSERT_TRUE(Dialog());
  EXPECT_EQ(Rows().size(), 7u);
  EXPECT_EQ(Rows()[1][1], u"Oak St");
  geoPoint at = b_;
  EXPECT_EQ(app().read<std::int32_t>([&] { return DirectionsUpdateReadouts(&at, 2); }), 1);
  EXPECT_EQ(Pane(IDC_DIRECTIONS_LEG), u"    Leg Information N/A");
  app().answer(IDOK, u"Directions");
  EXPECT_EQ(std::u16string(RouteActiveFileName()), u"Town.rte");
  EXPECT_EQ(routes::RouteTypeFlag(), 1);
  EXPECT_FALSE(routes::RouteChanged());
}

// While tracking the listed route, the read-outs follow the fix: the next
// leg, the time and distance to the finish, and the row of the next item.
TEST_F(Directions, ReadoutsFollowTheFixWhileTracking) {
  routes::Tracking().route = 1;
  TrackingSetFile(kStops);
  Open(kStops);
  ASSERT_TRUE(Dialog());
  // A fix on 1st Ave, heading for Elm St.
  geoPoint fix{b_.x, b_.y + (c_.y - b_.y) / 2};
  std::int32_t r = 0;
  app().run([&] { r = DirectionsUpdateReadouts(&fix, 2); });
  EXPECT_EQ(r, 1);
  const std::u16string leg = Pane(IDC_DIRECTIONS_LEG);
  // Elm St is of class 0, whose turn is told by compass.
  EXPECT_EQ(leg.substr(0, 20), u"Proceed to Elm St:\r\n") << Narrow(leg);
  EXPECT_EQ(Pane(IDC_DIRECTIONS_TRIP).substr(0, 16), u" Time to Finish:");
  EXPECT_EQ(app().read<int>([this] { return qarnhh::ListViewGetSelectedRow(GetDlgItem(Dialog(), IDC_DIRECTIONS_LIST)); }),
            4);
  // Below mode 2 the leg is not told.
  app().run([&] { SetDlgItemTextW(Dialog(), IDC_DIRECTIONS_LEG, u"kept"); });
  app().run([&] { r = DirectionsUpdateReadouts(&fix, 1); });
  EXPECT_EQ(Pane(IDC_DIRECTIONS_LEG), u"    Leg Information N/A");
  // Another file asked for: nothing is loaded for the read-outs.
  routes::SetRouteChanged(true);
  app().run([&] { r = DirectionsUpdateReadouts(&fix, 2); });
  EXPECT_EQ(r, 0);
  EXPECT_EQ(Pane(IDC_DIRECTIONS_TRIP), u"No itinerary file loaded");
  routes::SetRouteChanged(false);
  app().answer(IDOK, u"Directions");
}

}  // namespace
