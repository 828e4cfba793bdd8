// The receive pages 10302 to 10310 in the wizard's frame, reached as an
// entry point's state reaches them, over the host's GPS, draw-layer and
// route stand-ins with a simulated receiver: each page's layout by device
// kind (texts, controls shown, keyboard walk, picture), when "Receive from
// Device" may be pressed, the receive it runs, a handheld with nothing to
// receive, and the Finish prompt.
#include "receive_fixture.h"

namespace {

using namespace wizard;
using namespace receive_test;
namespace fs = std::filesystem;

TEST(ReceiveNames, AFileIsShownWithoutItsExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"Trip.RTE", "Trip"},          {"Trip.v2.RTE", "Trip.v2"},   {"route.day1.gpl", "route.day1"},
      {"Trip", "Trip"},              {"Trip.v2 old", "Trip.v2 old"}, {"Maps.x\\Trip", "Maps.x\\Trip"},
      {".RTE", ".RTE"},              {"Trip.", "Trip"},
  };
  for (const auto& [file, shown] : cases) EXPECT_EQ(ShownFileName(file), shown) << file;
}

// Each page as it opens, by device kind and save-as.
TEST_F(ReceivePages, EachPageByKind) {
  Put(PalmRoutes() + "Trip.PDB", DriverRoute("Trip", {}, {{"A", At(47, 9)}, {"B", At(47.1, 9.1)}}));
  Put("Sync/Trip.v2.RTE", DriverRoute("Trip.v2", {}, {{"A", At(47, 9)}, {"B", At(47.1, 9.1)}}));
  Put("Sync/Trip.RTE", DriverRoute("Trip", {}, {{"A", At(47, 9)}, {"B", At(47.1, 9.1)}}));
  WaypointEntry point;
  point.name = "Summit";
  point.y = At(47, 9).y;
  point.x = At(47, 9).x;
  fs::create_directories(Desktop("Vantrel Docs/Mobile Maps/Wpts Transfer"));
  ASSERT_EQ(pointfile::AppendPointToTextFile(kDefaultPointReceiveFile, point), 1);
  {
    CFile file;
    ASSERT_TRUE(file.Open("C:\\Sync\\Corner.WPT", CFile::modeCreate | CFile::modeWrite));
    CExportDriver().WriteWaypointLine(file, "Corner", At(47, 9).y, At(47, 9).x, "", "");
  }
  routes_->AddRoute({0, "Commute"});
  layers_->AddLayer("Roads", kLayerRoad);
  layers_->AddLayer("Marks", kLayerWaypoints);
  layers_->AddLayer("Sketch", kLayerDrawFile);
  layers_->AddLayer("Tracks", kLayerTrack);

  const std::u16string kRouteHelpGps =
      u"Type the name of the route on your device or select its number, select the route to receive it into, and "
      u"then click Receive from Device.\r\n\r\nAfter you have received each desired route, click Finish.";
  const std::u16string kRouteHelpHandheld =
      u"Select the route on your handheld device and the route to receive it into, and then click Receive from "
      u"Device.\r\n\r\nAfter you have received each desired route, click Finish.\r\n\r\nImportant: You must "
      u"sychronize your handheld device before you can import a route.";
  const std::u16string kTrackHelp =
      u"Select the number of the track on your device and the file to receive it into, give it a label if you "
      u"like, and then click Receive from Device.\r\n\r\nAfter you have received each desired track, click Finish.";
  const std::u16string kWaypointFileHelp =
      u"Select the waypoint file to receive the waypoints on your device into, and then click Receive from "
      u"Device.\r\n\r\nAfter you have received the waypoints, click Finish.";
  const std::u16string kDrawFileHelp =
      u"Select the draw file to receive the waypoints on your device into, and then click Receive from "
      u"Device.\r\n\r\nAfter you have received the waypoints, click Finish.";
  const std::u16string kWaypointSync =
      u"\r\n\r\nImportant: You must sychronize your handheld device before you can import waypoints.";
  const Texts kRouteNumbers{u"0",  u"1",  u"2",  u"3",  u"4",  u"5",  u"6",  u"7",  u"8",  u"9", u"10",
                            u"11", u"12", u"13", u"14", u"15", u"16", u"17", u"18", u"19", u"20"};
  const Texts kTrackNumbers(kRouteNumbers.begin(), kRouteNumbers.end() - 1);

  struct Case {
    const char* name;
    int kind, object, saveAs, page;
    std::u16string caption, help;
    std::vector<std::pair<int, std::u16string>> texts;  // labels
    std::vector<std::pair<int, Texts>> lists;           // entries, the first chosen
    std::vector<int> shown, hidden;
    std::vector<int> walk;  // Tab from the first
    const char* picture;
  };
  const Case cases[] = {
      {"route from a GPS", kGpsReceiver, kReceiveRoute, kSaveDirectRoute, IDD_RECEIVE_ROUTE_FILE,
       u"Swapkit - Receive Route from GPS", kRouteHelpGps, {},
       {{IDC_RECEIVE_DEVICE_NUMBER, kRouteNumbers}, {IDC_RECEIVE_ROUTE, {u"< new >", u"Commute"}}},
       {IDC_RECEIVE_SOURCE_NOTE, IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER,
        IDC_RECEIVE_DEVICE_NUMBER},
       {IDC_RECEIVE_FILE_LABEL, IDC_RECEIVE_FILE},
       // the number list is off while the name is on; the button waits for a name
       {IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER, IDC_RECEIVE_ROUTE, IDC_RECEIVE_NEW_ROUTE},
       "receive_route_gps.png"},
      {"route file of a Palm OS handheld", kPalmOS, kReceiveRoute, kSaveDirectRoute, IDD_RECEIVE_ROUTE_FILE,
       u"Swapkit - Receive Route from Palm", kRouteHelpHandheld, {},
       {{IDC_RECEIVE_FILE, {u"Trip"}}, {IDC_RECEIVE_ROUTE, {u"< new >", u"Commute"}}},
       {IDC_RECEIVE_FILE_LABEL, IDC_RECEIVE_FILE},
       {IDC_RECEIVE_SOURCE_NOTE, IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER,
        IDC_RECEIVE_DEVICE_NUMBER},
       {IDC_RECEIVE_FILE, IDC_RECEIVE_ROUTE, IDC_RECEIVE_NEW_ROUTE}, "receive_route_palm.png"},
      {"route file of a Pocket PC", kPocketPC, kReceiveRoute, kSaveDirectRoute, IDD_RECEIVE_ROUTE_FILE,
       u"Swapkit - Receive Route from Pocket PC", kRouteHelpHandheld, {},
       {{IDC_RECEIVE_FILE, {u"Trip", u"Trip.v2"}}, {IDC_RECEIVE_ROUTE, {u"< new >", u"Commute"}}},
       {IDC_RECEIVE_FILE_LABEL, IDC_RECEIVE_FILE},
       {IDC_RECEIVE_SOURCE_NOTE, IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME},
       {IDC_RECEIVE_FILE, IDC_RECEIVE_ROUTE, IDC_RECEIVE_NEW_ROUTE}, nullptr},
      {"track as a track file", kGpsReceiver, kReceiveTrack, kSaveTrack, IDD_RECEIVE_TRACK_DRAW_FILE,
       u"Swapkit - Receive Track from GPS", kTrackHelp,
       {{IDC_RECEIVE_LAYER_LABEL, u" Track File:"},
        {IDC_RECEIVE_NEW_LAYER_LABEL, u" New Track File:"},
        {IDC_RECEIVE_TRACK_LABEL_CAPTION, u"Track Label (optional):"}},
       {{IDC_RECEIVE_TRACK_NUMBER, kTrackNumbers}, {IDC_RECEIVE_LAYER, {u"< new >", u"Tracks"}}},
       {IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER, IDC_RECEIVE_TRACK_LABEL},
       {IDC_RECEIVE_TRACK_NOTE, IDC_RECEIVE_VIEW, IDC_RECEIVE_VIEW_LABEL},
       {IDC_RECEIVE_TRACK_NUMBER, IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER, IDC_RECEIVE_TRACK_LABEL},
       "receive_track_file.png"},
      {"track as a road", kGpsReceiver, kReceiveTrack, kSaveRoad, IDD_RECEIVE_TRACK_DRAW_FILE,
       u"Swapkit - Receive Track from GPS", kTrackHelp,
       {{IDC_RECEIVE_LAYER_LABEL, u"Road File:"},
        {IDC_RECEIVE_NEW_LAYER_LABEL, u"New Road File:"},
        {IDC_RECEIVE_TRACK_LABEL_CAPTION, u"Road Label (optional):"}},
       {{IDC_RECEIVE_LAYER, {u"< new >", u"Roads"}}},
       {IDC_RECEIVE_TRACK_NOTE},
       {IDC_RECEIVE_VIEW, IDC_RECEIVE_VIEW_LABEL},
       {},
       "receive_track_road.png"},
      {"track as a trail", kGpsReceiver, kReceiveTrack, kSaveTrail, IDD_RECEIVE_TRACK_DRAW_FILE,
       u"Swapkit - Receive Track from GPS", kTrackHelp,
       {{IDC_RECEIVE_LAYER_LABEL, u"Trail File:"},
        {IDC_RECEIVE_NEW_LAYER_LABEL, u"New Trail File:"},
        {IDC_RECEIVE_TRACK_LABEL_CAPTION, u"Trail Label (optional):"}},
       {{IDC_RECEIVE_LAYER, {u"< new >"}}},
       {IDC_RECEIVE_TRACK_NOTE},
       {},
       {},
       nullptr},
      {"track as a draw file", kGpsReceiver, kReceiveTrack, kSaveDrawFile, IDD_RECEIVE_TRACK_DRAW_FILE,
       u"Swapkit - Receive Track from GPS", kTrackHelp,
       {{IDC_RECEIVE_LAYER_LABEL, u" Draw File:"},
        {IDC_RECEIVE_NEW_LAYER_LABEL, u" New Draw File:"},
        {IDC_RECEIVE_TRACK_LABEL_CAPTION, u"Draw Label (optional):"}},
       {{IDC_RECEIVE_LAYER, {u"< new >", u"Sketch"}}},
       {},
       {IDC_RECEIVE_TRACK_NOTE},
       {},
       nullptr},
      {"waypoints from a GPS as a waypoint file", kGpsReceiver, kReceiveWaypoints, kSaveWaypoints,
       IDD_RECEIVE_WAYPOINTS_DRAW_LAYER, u"Swapkit - Receive Waypoints from GPS", kWaypointFileHelp,
       {{IDC_RECEIVE_LAYER_LABEL, u" Waypoint File:"}, {IDC_RECEIVE_NEW_LAYER_LABEL, u" New Waypoint File:"}},
       {{IDC_RECEIVE_LAYER, {u"< new >", u"Marks"}}},
       {IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER},
       {IDC_RECEIVE_VIEW, IDC_RECEIVE_VIEW_LABEL},
       {IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER},
       "receive_waypoints_gps.png"},
      {"waypoints from a Palm OS handheld as a draw file", kPalmOS, kReceiveWaypoints, kSaveDrawFile,
       IDD_RECEIVE_WAYPOINTS_DRAW_LAYER, u"Swapkit - Receive Waypoints from Palm", kDrawFileHelp + kWaypointSync,
       {{IDC_RECEIVE_LAYER_LABEL, u" Draw File:"}, {IDC_RECEIVE_NEW_LAYER_LABEL, u" New Draw File:"}},
       {{IDC_RECEIVE_LAYER, {u"< new >", u"Sketch"}}},
       {},
       {IDC_RECEIVE_VIEW, IDC_RECEIVE_VIEW_LABEL},
       {},
       nullptr},
      {"waypoints from a Pocket PC as a waypoint file", kPocketPC, kReceiveWaypoints, kSaveWaypoints,
       IDD_RECEIVE_WAYPOINTS_DRAW_LAYER, u"Swapkit - Receive Waypoints from Pocket PC",
       kWaypointFileHelp + kWaypointSync,
       {},
       {{IDC_RECEIVE_LAYER, {u"< new >", u"Marks"}}},
       {},
       {},
       {},
       "receive_waypoints_pocket_pc.png"},
      // The pages that only probe the receiver.
      {"route into a draw layer", kGpsReceiver, kReceiveRoute, kSaveDrawFile, IDD_RECEIVE_ROUTE_DRAW_LAYER,
       u"Swapkit",
       u"Type the name of the route on your device or select its number, select the draw layer to receive it "
       u"into, and then click Receive from Device.\r\n\r\nAfter you have received each desired route, click Finish.",
       {},
       {{IDC_RECEIVE_DEVICE_NUMBER, kRouteNumbers}, {IDC_RECEIVE_LAYER, {u"< new >", u"Sketch"}}},
       {IDC_RECEIVE_BY_NAME, IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER},
       {IDC_RECEIVE_VIEW, IDC_RECEIVE_VIEW_LABEL},
       {IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER, IDC_RECEIVE_LAYER, IDC_RECEIVE_NEW_LAYER},
       "receive_route_draw_layer.png"},
      {"route into a point group", kGpsReceiver, kReceiveRoute, kSaveUserPoints, IDD_RECEIVE_ROUTE_POINT_GROUP,
       u"Swapkit",
       u"Type the name of the route on your device or select its number, select the point group to receive it "
       u"into, and then click Receive from Device.\r\n\r\nAfter you have received each desired route, click Finish.",
       {},
       {{IDC_RECEIVE_DEVICE_NUMBER, kRouteNumbers}, {IDC_RECEIVE_GROUP, {}}, {IDC_RECEIVE_VIEW, {}}},
       {IDC_RECEIVE_GROUP, IDC_RECEIVE_NEW_GROUP, IDC_RECEIVE_VIEW, IDC_RECEIVE_VIEW_LABEL},
       {},
       // an empty list has no "< new >" to turn its name box on
       {IDC_RECEIVE_BY_NAME, IDC_RECEIVE_DEVICE_NAME, IDC_RECEIVE_BY_NUMBER, IDC_RECEIVE_GROUP, IDC_RECEIVE_VIEW},
       "receive_route_point_group.png"},
      {"track into a GPS log", kGpsReceiver, kReceiveTrack, kSaveGpsLogFile, IDD_RECEIVE_TRACK_GPS_LOG,
       u"Swapkit - Receive Track from GPS",
       u"Select the number of the track on your device and the GPS log to receive it into, and then click Receive "
       u"from Device.\r\n\r\nAfter you have received each desired track, click Finish.",
       {},
       {{IDC_RECEIVE_TRACK_NUMBER, kTrackNumbers}, {IDC_RECEIVE_GPS_LOG, {}}},
       {IDC_RECEIVE_GPS_LOG, IDC_RECEIVE_NEW_GPS_LOG},
       {},
       {IDC_RECEIVE_TRACK_NUMBER, IDC_RECEIVE_GPS_LOG},
       "receive_track_gps_log.png"},
      {"track into a map view", kGpsReceiver, kReceiveTrack, kSaveGpsPoints, IDD_RECEIVE_TRACK_MAP,
       u"Swapkit - Receive Track from GPS",
       u"Select the number of the track on your device and the map view to show it in, and then click Receive from "
       u"Device.\r\n\r\nAfter you have received each desired track, click Finish.",
       {},
       {{IDC_RECEIVE_TRACK_NUMBER, kTrackNumbers}, {IDC_RECEIVE_VIEW, {}}},
       {IDC_RECEIVE_VIEW, IDC_RECEIVE_VIEW_LABEL},
       {},
       {IDC_RECEIVE_TRACK_NUMBER, IDC_RECEIVE_VIEW},
       "receive_track_map.png"},
      {"waypoints for point averaging", kGpsReceiver, kReceiveWaypoints, kSaveGpsPoints,
       IDD_RECEIVE_WAYPOINTS_AVERAGING, u"Swapkit - Receive Waypoints from GPS",
       u"Select the map view in which to average the waypoints on your device, and then click Receive from "
       u"Device.\r\n\r\nAfter you have received the waypoints, click Finish.",
       {},
       {{IDC_RECEIVE_VIEW, {}}},
       {IDC_RECEIVE_VIEW, IDC_RECEIVE_SOURCE_NOTE},
       {},
       {IDC_RECEIVE_VIEW},
       "receive_waypoints_averaging.png"},
      {"waypoints into a point group", kGpsReceiver, kReceiveWaypoints, kSaveUserPoints,
       IDD_RECEIVE_WAYPOINTS_POINT_GROUP, u"Swapkit",
       u"Select the point group to receive the waypoints on your device into, and then click Receive from "
       u"Device.\r\n\r\nAfter you have received the waypoints, click Finish.",
       {},
       {{IDC_RECEIVE_GROUP, {}}, {IDC_RECEIVE_VIEW, {}}},
       {IDC_RECEIVE_GROUP, IDC_RECEIVE_NEW_GROUP, IDC_RECEIVE_VIEW},
       {},
       {IDC_RECEIVE_GROUP, IDC_RECEIVE_VIEW},
       "receive_waypoints_point_group.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWizard& w = Open(c.kind, c.object, c.saveAs);
    ASSERT_EQ(w.currentIndex(), w.PageIndexOf(c.page));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(A().text(w.hwnd()), c.caption);
    EXPECT_EQ(A().text(Item(w, IDC_RECEIVE_HELP_FIRST + c.page - IDD_RECEIVE_ROUTE_DRAW_LAYER)), c.help);
    for (const auto& [id, text] : c.texts) EXPECT_EQ(A().text(Item(w, id)), text) << id;
    for (const auto& [id, entries] : c.lists) {
      EXPECT_EQ(A().entries(Item(w, id)), entries) << id;
      EXPECT_EQ(A().selection(Item(w, id)), entries.empty() ? -1 : 0) << id;
    }
    for (int id : c.shown) EXPECT_TRUE(A().visible(Item(w, id))) << id;
    for (int id : c.hidden) EXPECT_FALSE(A().visible(Item(w, id))) << id;
    // Every page opens with nothing it could receive yet: a name to type
    // or an empty destination list.
    EXPECT_FALSE(ActionEnabled(w));
    if (!c.walk.empty()) {
      EXPECT_EQ(TabWalk(w, c.walk.front()), c.walk);
    }
    if (c.picture) Picture(w, c.picture);
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }
}

// A handheld's route file list and label stand where the source note and
// the route name stand for a GPS receiver.
TEST_F(ReceivePages, AHandheldsRouteFileTakesThePlaceOfTheNameOnTheDevice) {
  Put("Sync/Trip.RTE", DriverRoute("Trip", {}, {{"A", At(47, 9)}, {"B", At(47.1, 9.1)}}));
  TestWizard& gps = Open(kGpsReceiver, kReceiveRoute, kSaveDirectRoute);
  const RECT note = Place(gps, IDC_RECEIVE_SOURCE_NOTE), name = Place(gps, IDC_RECEIVE_DEVICE_NAME);
  A().command(gps.hwnd(), IDC_WIZARD_CANCEL);
  TestWizard& pocket = Open(kPocketPC, kReceiveRoute, kSaveDirectRoute);
  const RECT label = Place(pocket, IDC_RECEIVE_FILE_LABEL), list = Place(pocket, IDC_RECEIVE_FILE);
  EXPECT_EQ(label.left, note.left);
  EXPECT_EQ(label.top, note.top);
  EXPECT_EQ(list.left, name.left);
  EXPECT_EQ(list.top, name.top);
  EXPECT_EQ(list.right, name.right);
}

// On page 10303 with a GPS the button waits for a route name, and with
// "< new >" for the new route's name too; by number it needs no name.
TEST_F(ReceivePages, ARouteFromAGpsByNameOrNumber) {
  TestWizard& w = Open(kGpsReceiver, kReceiveRoute, kSaveDirectRoute);
  EXPECT_FALSE(ActionEnabled(w));
  A().type(Item(w, IDC_RECEIVE_DEVICE_NAME), u"HOME");
  EXPECT_FALSE(ActionEnabled(w)) << "\"< new >\" without a name";
  A().type(Item(w, IDC_RECEIVE_NEW_ROUTE), u"F");
  EXPECT_TRUE(ActionEnabled(w));
  A().type(Item(w, IDC_RECEIVE_NEW_ROUTE), u"rom GPS");
  Press(w);
  ASSERT_EQ(routes_->routes().size(), 1u);
  const host::RouteHost::Route& received = routes_->routes()[0];
  EXPECT_EQ(received.name, "From GPS");
  EXPECT_EQ(received.start.name, "Door");
  ASSERT_EQ(received.stops.size(), 1u);
  EXPECT_EQ(received.stops[0].name, "Gate");
  EXPECT_EQ(received.end.name, "Top");
  EXPECT_EQ(Downloads(), Calls{"GpsTransfer_Download(1, 2, \"HOME\", 0, 0)"});
  EXPECT_EQ(Boxes(), Calls{kRouteReceived});
  // Refreshed: the new route is listed, "< new >" chosen again with the name
  // the user typed still there.
  EXPECT_EQ(A().entries(Item(w, IDC_RECEIVE_ROUTE)), (Texts{u"< new >", u"From GPS"}));
  EXPECT_EQ(Chosen(w, IDC_RECEIVE_ROUTE), u"< new >");

  // By number into the existing route: the name box goes off, the number
  // list on, and "< new >"'s box off once the route is chosen.
  Click(Item(w, IDC_RECEIVE_BY_NUMBER));
  EXPECT_FALSE(A().enabled(Item(w, IDC_RECEIVE_DEVICE_NAME)));
  EXPECT_TRUE(A().enabled(Item(w, IDC_RECEIVE_DEVICE_NUMBER)));
  A().choose(Item(w, IDC_RECEIVE_DEVICE_NUMBER), u"3");
  A().choose(Item(w, IDC_RECEIVE_ROUTE), u"From GPS");
  EXPECT_FALSE(A().enabled(Item(w, IDC_RECEIVE_NEW_ROUTE)));
  EXPECT_FALSE(A().enabled(Item(w, IDC_RECEIVE_NEW_ROUTE_LABEL)));
  EXPECT_TRUE(ActionEnabled(w));
  F().ClearLog();
  gps_->ClearCalls();
  F().AnswerMessageBox(IDYES);
  Press(w);
  EXPECT_EQ(Downloads(), Calls{"GpsTransfer_Download(1, 2, \"\", 3, 0)"});
  EXPECT_EQ(Boxes(), (Calls{Overwrite(IDYES), kRouteReceived}));
  EXPECT_EQ(routes_->routes().size(), 1u);
}

// Page 10303 with a handheld: the route files of the route transfer folder
// (Palm OS) or the synchronised folder (Pocket PC), shown without ".PDB" or
// ".RTE", received into a new route or, after Yes, an existing one.
TEST_F(ReceivePages, ARouteFileFromAHandheld) {
  const std::vector<Named> items{{"Start at Main St", At(47.0, 9.0)}, {"Turn left", At(47.05, 9.05)},
                                 {"Arrive", At(47.1, 9.1)}};
  const std::vector<Named> vias{{"Home", At(47.0, 9.0)}, {"Shop", At(47.05, 9.05)}, {"Work", At(47.1, 9.1)}};
  struct Case {
    int kind;
    std::string file;
    std::u16string route;
  };
  for (const Case& c : {Case{kPalmOS, PalmRoutes() + "Trip.PDB", u"From Palm"},
                        Case{kPocketPC, "Sync/Trip.RTE", u"From Pocket PC"}}) {
    SCOPED_TRACE(c.file);
    Put(c.file, DriverRoute("Trip", items, vias));
    const std::size_t before = routes_->routes().size();
    TestWizard& w = Open(c.kind, kReceiveRoute, kSaveDirectRoute);
    EXPECT_EQ(A().entries(Item(w, IDC_RECEIVE_FILE)), Texts{u"Trip"});
    EXPECT_FALSE(ActionEnabled(w)) << "\"< new >\" without a name";
    A().type(Item(w, IDC_RECEIVE_NEW_ROUTE), c.route);
    EXPECT_TRUE(ActionEnabled(w));
    Press(w);
    ASSERT_EQ(routes_->routes().size(), before + 1);
    const host::RouteHost::Route& r = routes_->routes().back();
    EXPECT_EQ(platform::Widen(r.name), c.route);
    EXPECT_EQ(r.start.name, "Home");
    EXPECT_EQ(r.start.position, vias.front().at);
    EXPECT_EQ(r.end.name, "Work");
    EXPECT_EQ(r.end.position, vias.back().at);
    ASSERT_EQ(r.stops.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(r.stops[i].name, items[i].name) << i;
      EXPECT_EQ(r.stops[i].position, items[i].at) << i;
      EXPECT_EQ(r.stops[i].kind, 1) << i;
    }
    EXPECT_EQ(Boxes(), Calls{kRouteReceived});

    // Into the route just made: No keeps it, Yes replaces its stops.
    const LONG id = r.id;
    routes_->route(id)->stops.pop_back();
    A().choose(Item(w, IDC_RECEIVE_ROUTE), c.route);
    F().ClearLog();
    F().AnswerMessageBox(IDNO);
    Press(w);
    EXPECT_EQ(routes_->route(id)->stops.size(), 2u);
    A().choose(Item(w, IDC_RECEIVE_ROUTE), c.route);
    F().AnswerMessageBox(IDYES);
    Press(w);
    EXPECT_EQ(routes_->route(id)->stops.size(), 3u);
    EXPECT_EQ(routes_->routes().size(), before + 1);
    EXPECT_EQ(Boxes(), (Calls{Overwrite(IDNO), Overwrite(IDYES), kRouteReceived}));
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }
}

// Nothing to receive from a handheld: the page says so when shown and the
// wizard is back on the start page. A Pocket PC without a synchronised
// folder has nothing either (not the files at the drive's root).
TEST_F(ReceivePages, NothingToReceiveGoesBackToTheStartPage) {
  struct Case {
    const char* name;
    int kind, object, saveAs;
    std::string box;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"no Palm OS route file", kPalmOS, kReceiveRoute, kSaveDirectRoute, kNoRoutes,
       [this] { Put("Sync/Trip.RTE", DriverRoute("Trip", {}, {{"A", At(47, 9)}, {"B", At(47.1, 9.1)}})); }},
      {"no Pocket PC route file", kPocketPC, kReceiveRoute, kSaveDirectRoute, kNoRoutes,
       [this] {
         fs::remove(Desktop("Sync/Trip.RTE"));
         Put(PalmRoutes() + "Trip.PDB", DriverRoute("Trip", {}, {{"A", At(47, 9)}, {"B", At(47.1, 9.1)}}));
       }},
      {"no synchronised folder", kPocketPC, kReceiveRoute, kSaveDirectRoute, kNoRoutes,
       [this] {
         RegDeleteKeyA(HKEY_CURRENT_USER, kSyncKey);
         Put("Trip.RTE", DriverRoute("Trip", {}, {{"A", At(47, 9)}, {"B", At(47.1, 9.1)}}));
       }},
      {"no Palm OS points", kPalmOS, kReceiveWaypoints, kSaveWaypoints, kNoWaypoints, [] {}},
      {"no Pocket PC waypoint file", kPocketPC, kReceiveWaypoints, kSaveWaypoints, kNoWaypoints, [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    TestWizard& w = Open(c.kind, c.object, c.saveAs);
    EXPECT_EQ(Boxes(), Calls{c.box});
    EXPECT_EQ(w.currentIndex(), 1);
    EXPECT_TRUE(A().visible(w.page(1)->hwnd()));
    EXPECT_EQ(A().text(GetDlgItem(w.hwnd(), IDC_WIZARD_NEXT)), u"&Next");
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }
}

// A track into a new road file: the layer kind of the choice, the label,
// and the track number chosen.
TEST_F(ReceivePages, ATrackIntoADrawFile) {
  TestWizard& w = Open(kGpsReceiver, kReceiveTrack, kSaveRoad);
  A().choose(Item(w, IDC_RECEIVE_TRACK_NUMBER), u"2");
  EXPECT_FALSE(ActionEnabled(w));
  A().type(Item(w, IDC_RECEIVE_NEW_LAYER), u"Forest road");
  A().type(Item(w, IDC_RECEIVE_TRACK_LABEL), u"Logging track");
  EXPECT_TRUE(ActionEnabled(w));
  Press(w);
  EXPECT_EQ(Downloads(), Calls{"GpsTransfer_Download(1, 6, \"\", 2, 0)"});
  ASSERT_EQ(layers_->layers().size(), 1u);
  const host::DrawLayerHost::Layer& layer = layers_->layers()[0];
  EXPECT_EQ(layer.name, "Forest road");
  EXPECT_EQ(layer.type, kLayerRoad);
  ASSERT_EQ(layer.objects.size(), 1u);
  EXPECT_EQ(layer.objects[0].label, "Logging track");
  EXPECT_EQ(layer.objects[0].points.size(), 3u);
  EXPECT_EQ(Boxes(), Calls{Box("The track has been successfully received from the device.", "Swapkit", 64)});
  // Refreshed: the new road file is listed.
  EXPECT_EQ(A().entries(Item(w, IDC_RECEIVE_LAYER)), (Texts{u"< new >", u"Forest road"}));
}

// Waypoints from a GPS and from a Pocket PC into new files of the kind the
// save-as names.
TEST_F(ReceivePages, WaypointsIntoADrawFile) {
  {
    CFile file;
    ASSERT_TRUE(file.Open("C:\\Sync\\Corner.WPT", CFile::modeCreate | CFile::modeWrite));
    CExportDriver().WriteWaypointLine(file, "Corner", At(47, 9).y, At(47, 9).x, "", "");
  }
  struct Case {
    int kind, saveAs;
    const char* layer;
    LONG type;
    std::vector<std::string> points;
  };
  const Case cases[] = {
      {kGpsReceiver, kSaveWaypoints, "GPS marks", kLayerWaypoints, {"WP1", "WP2"}},
      {kGpsReceiver, kSaveDrawFile, "GPS sketch", kLayerDrawFile, {"WP1", "WP2"}},
      {kPocketPC, kSaveWaypoints, "Pocket marks", kLayerWaypoints, {"Corner"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layer);
    TestWizard& w = Open(c.kind, kReceiveWaypoints, c.saveAs);
    A().type(Item(w, IDC_RECEIVE_NEW_LAYER), platform::Widen(c.layer));
    Press(w);
    const host::DrawLayerHost::Layer& layer = layers_->layers().back();
    EXPECT_EQ(layer.name, c.layer);
    EXPECT_EQ(layer.type, c.type);
    std::vector<std::string> labels;
    for (const auto& object : layer.objects) labels.push_back(object.label);
    EXPECT_EQ(labels, c.points);
    EXPECT_EQ(Boxes(), Calls{Box("Waypoints have been successfully received from the device.", "Swapkit", 64)});
    A().command(w.hwnd(), IDC_WIZARD_CANCEL);
  }
}

// The pages that are not reached from the start page transfer nothing:
// 10302 opens and closes the receiver for a route by name and does nothing
// by number; the others have no destination to offer, so their button
// never comes on.
TEST_F(ReceivePages, ProbingPagesOnlyProbe) {
  TestWizard& w = Open(kGpsReceiver, kReceiveRoute, kSaveDrawFile);
  A().type(Item(w, IDC_RECEIVE_DEVICE_NAME), u"HOME");
  A().type(Item(w, IDC_RECEIVE_NEW_LAYER), u"Route layer");
  gps_->ClearCalls();
  Press(w);
  EXPECT_EQ(gps_->calls().size(), 3u);
  EXPECT_EQ(gps_->calls().front().rfind("GpsConnections_Create", 0), 0u);
  EXPECT_EQ(gps_->calls().back().rfind("GpsConnections_Close", 0), 0u);
  Click(Item(w, IDC_RECEIVE_BY_NUMBER));
  gps_->ClearCalls();
  Press(w);
  EXPECT_TRUE(gps_->calls().empty());
  EXPECT_TRUE(layers_->layers().empty());
  EXPECT_TRUE(Boxes().empty());
  A().command(w.hwnd(), IDC_WIZARD_CANCEL);

  for (const auto& [object, saveAs] : {std::pair{kReceiveRoute, kSaveUserPoints}, {kReceiveTrack, kSaveGpsLogFile},
                                       {kReceiveTrack, kSaveGpsPoints}, {kReceiveWaypoints, kSaveGpsPoints},
                                       {kReceiveWaypoints, kSaveUserPoints}}) {
    SCOPED_TRACE(saveAs);
    TestWizard& p = Open(kGpsReceiver, object, saveAs);
    if (HWND name = Item(p, IDC_RECEIVE_DEVICE_NAME)) A().type(name, u"HOME");
    if (HWND number = Item(p, IDC_RECEIVE_TRACK_NUMBER)) A().choose(number, u"1");
    EXPECT_FALSE(ActionEnabled(p));
    gps_->ClearCalls();
    Finish(p);
    EXPECT_TRUE(p.finished());
    EXPECT_TRUE(gps_->calls().empty());
    EXPECT_TRUE(Boxes().empty());
  }
}

// Finish asks while a choice is ready and not received (by the kind's
// text), receives on Yes, and asks nothing once the button received it.
TEST_F(ReceivePages, FinishAsksWhileAChoiceIsNotReceived) {
  Put("Sync/Trip.RTE", DriverRoute("Trip", {}, {{"Home", At(47, 9)}, {"Work", At(47.1, 9.1)}}));
  Put(PalmRoutes() + "Trip.PDB", DriverRoute("Trip", {}, {{"Home", At(47, 9)}, {"Work", At(47.1, 9.1)}}));
  const std::string gps =
      "You haven't clicked the Receive from Device button.  Would you like to receive information from the device?";
  const std::string handheld =
      "You haven't clicked the Receive from Device button.  Would you like to receive the file from your device?";
  struct Case {
    int kind;
    std::string question;
  };
  for (const Case& c : {Case{kGpsReceiver, gps}, Case{kPalmOS, handheld}, Case{kPocketPC, handheld}}) {
    SCOPED_TRACE(c.kind);
    {
      // Received by the button: nothing pending.
      TestWizard& w = Open(c.kind, kReceiveRoute, kSaveDirectRoute);
      if (c.kind == kGpsReceiver) A().type(Item(w, IDC_RECEIVE_DEVICE_NAME), u"HOME");
      A().type(Item(w, IDC_RECEIVE_NEW_ROUTE), u"By button");
      Press(w);
      F().ClearLog();
      Finish(w);
      EXPECT_TRUE(w.finished());
      EXPECT_TRUE(Boxes().empty());
    }
    TestWizard& w = Open(c.kind, kReceiveRoute, kSaveDirectRoute);
    if (c.kind == kGpsReceiver) A().type(Item(w, IDC_RECEIVE_DEVICE_NAME), u"HOME");
    A().type(Item(w, IDC_RECEIVE_NEW_ROUTE), u"By Finish");
    F().AnswerMessageBox(IDYES);
    Finish(w);
    EXPECT_TRUE(w.finished());
    EXPECT_EQ(Boxes(), (Calls{Box(c.question, "Data Exchange", 36, IDYES), kRouteReceived}));
    EXPECT_EQ(routes_->routes().back().name, "By Finish");
  }
}

}  // namespace
