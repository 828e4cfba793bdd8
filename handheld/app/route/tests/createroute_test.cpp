// The Create Route dialog and its Select Wpt list on the sample town: the
// list and its buttons, the points added from the screen centre and from
// waypoint files, the two-points message, the progress of a calculation
// and Cancel pressed while it runs.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "map/route.h"
#include "mapview/marks.h"
#include "platform/shell.h"
#include "platform/sound.h"
#include "qarnhh/resource_ids.h"
#include "routemap_fixture.h"
#include "routes/createroute.h"
#include "routes/routemap.h"
#include "settings/settings.h"
#include "waypoint/waypoint.h"

namespace {

using namespace routemap_test;
using view_test::Screen;

// Drives the dialog as a user would, through taps and commands, and reads its state back from the
// controls. Open and Close frame each test, so the mode and the tapped points are gone before the
// next opening.
class CreateRoute : public RouteMapTest {
 protected:
  // Route mode with points tapped at these town points, then the calculate
  // button: the dialog opens on them.
  HWND Open(int mode, const std::vector<std::pair<double, double>>& taps) {
    app().run([mode] { MapCommand(mode == kModeDirectRoute ? kCmdDirectRoute : kCmdRoadRoute); });
    for (const auto& [x, y] : taps) TapTown(x, y);
    const RECT calc = MapViewRegion(kRegionCalculate);
    // Taps just inside the calculate button's corner, which opens the dialog on the points tapped
    // so far.
    app().tap(calc.left + 4, Screen(calc.top + 4));
    auto top = app().topModal();
    EXPECT_TRUE(top && top->caption == u"Create Route");
    // The expectation above does not stop a test, so null is returned when no dialog opened and
    // the caller has to check for it.
    return top ? top->hwnd : nullptr;
  }
  HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
  std::vector<std::u16string> Names(HWND dialog) {
    return app().read<std::vector<std::u16string>>([=] {
      std::vector<std::u16string> out;
      HWND list = GetDlgItem(dialog, IDC_CREATEROUTE_LIST);
      const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int i = 0; i < n; ++i) {
        char16_t text[64] = {};
        SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
      }
      return out;
    });
  }
  // Gives -1 when no row is selected, which is what LB_GETCURSEL returns then.
  int Selected(HWND dialog) {
    return app().read<int>(
        [=] { return static_cast<int>(SendMessageW(GetDlgItem(dialog, IDC_CREATEROUTE_LIST), LB_GETCURSEL, 0, 0)); });
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the notification a real tap would cause is sent by
  // hand; otherwise the dialog would not learn of the new row.
  void SelectRow(HWND dialog, int row) {
    app().run([=] {
      SendMessageW(GetDlgItem(dialog, IDC_CREATEROUTE_LIST), LB_SETCURSEL, static_cast<WPARAM>(row), 0);
      SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_CREATEROUTE_LIST, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_CREATEROUTE_LIST)));
    });
  }
  // Ends the dialog with its close button and the question's OK.
  void Close() {
    // Two boxes follow each other: the question whether to end, then the notice that no route was
    // made. Both need an answer before the dialog is gone.
    app().answer(IDOK);
    app().answer(IDOK, u"Ending route mode.  No route created");
    EXPECT_FALSE(app().topModal().has_value());
  }
};

TEST_F(CreateRoute, TheListAndItsButtons) {
  StartAt(14);
  HWND dialog = Open(kModeRoadRoute, {{850, 700}, {950, 550}, {1000, 550}, {750, 650}});
  ASSERT_NE(dialog, nullptr);
  // The first and third taps hit a street and take its name. The second and fourth hit none and
  // are named by their place in the list, so the numbers are 2 and 4, not 1 and 2.
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"Main St", u"Point2", u"10th Ave", u"Point4"}));
  EXPECT_EQ(Selected(dialog), -1);
  // A road route offers the methods, Quickest first; the maps are of one
  // source, so no note; the progress bar waits hidden.
  EXPECT_EQ(app().entries(Item(dialog, IDC_CREATEROUTE_METHOD)),
            (std::vector<std::u16string>{u"Quickest", u"Shortest"}));
  EXPECT_EQ(app().selection(Item(dialog, IDC_CREATEROUTE_METHOD)), 0);
  EXPECT_TRUE(app().visible(Item(dialog, IDC_CREATEROUTE_METHOD)));
  EXPECT_FALSE(app().visible(Item(dialog, IDC_CREATEROUTE_NOTE)));
  EXPECT_FALSE(app().visible(Item(dialog, IDC_CREATEROUTE_PROGRESS)));
  EXPECT_EQ(app().entries(Item(dialog, IDC_CREATEROUTE_ADD)),
            (std::vector<std::u16string>{u"Find...", u"Wpts...", u"Screen Center"}));
  EXPECT_EQ(app().selection(Item(dialog, IDC_CREATEROUTE_ADD)), -1);
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_create_route.png"));

  // Up on the second of four; Dn on the last beeps, as does any button
  // without a selection.
  SelectRow(dialog, 1);
  // The selection follows the moved entry, from row 1 to row 0.
  app().command(dialog, IDC_CREATEROUTE_UP);
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"Point2", u"Main St", u"10th Ave", u"Point4"}));
  EXPECT_EQ(Selected(dialog), 0);
  // Clears the sounds so far, so the count below covers just the two refused moves: Up on row 0,
  // still selected from the move before, and Dn on row 3, the last of four.
  platform::sound::ClearLog();
  app().command(dialog, IDC_CREATEROUTE_UP);
  SelectRow(dialog, 3);
  app().command(dialog, IDC_CREATEROUTE_DOWN);
  EXPECT_EQ(Beeps(MB_ICONEXCLAMATION), 2);
  SelectRow(dialog, 2);
  // Moves "10th Ave" from row 2 to row 3, and the selection goes with it.
  app().command(dialog, IDC_CREATEROUTE_DOWN);
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"Point2", u"Main St", u"Point4", u"10th Ave"}));
  EXPECT_EQ(Selected(dialog), 3);
  // Deleting leaves no row selected, which sets up the next check.
  app().command(dialog, IDC_CREATEROUTE_DEL);
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"Point2", u"Main St", u"Point4"}));
  EXPECT_EQ(Selected(dialog), -1);
  platform::sound::ClearLog();
  // Three buttons without a selection give three beeps, and the three entries stay.
  for (int id : {IDC_CREATEROUTE_DEL, IDC_CREATEROUTE_UP, IDC_CREATEROUTE_DOWN}) app().command(dialog, id);
  EXPECT_EQ(Beeps(MB_ICONEXCLAMATION), 3);
  EXPECT_EQ(Names(dialog).size(), 3u);
  // The pressed look of a selected button.
  SelectRow(dialog, 1);
  // The pen goes down without coming up, so the screenshot catches the button while it is held.
  app().run([=] {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, IDC_CREATEROUTE_UP), &r);
    platform::ui::Screen::TapDown(r.left + 3, r.top + 3);
  });
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_create_route_pressed.png"));
  // Lifting the pen on the same spot completes the click, and "Main St" moves up from row 1 to the
  // top.
  app().run([=] {
    RECT r{};
    GetWindowRect(GetDlgItem(dialog, IDC_CREATEROUTE_UP), &r);
    platform::ui::Screen::TapUp(r.left + 3, r.top + 3);
  });
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"Main St", u"Point2", u"Point4"}));

  // Help is topic 14, the road route page.
  platform::shell::ClearProcessRequests();
  // The help request shows up as a started process whose command line names the page; the log was
  // cleared just before, so exactly one is expected.
  app().run([=] { SendMessageW(dialog, WM_HELP, 0, 0); });
  const auto requests = platform::shell::ProcessRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].commandLine.find(u"qn_road_route.htm"), std::u16string::npos);
  Close();
  // Closing the dialog without a route also leaves route mode and frees the tapped points.
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  EXPECT_EQ(g_routePointCount, 0);
}

TEST_F(CreateRoute, ScreenCenterNamesCountEveryAdditionSinceStart) {
  StartAt(14);
  // The centre lies inside a block: no feature names it.
  app().run([] { MapGotoPoint(MapViewGet(), Town(950, 550), nullptr, 0); MapViewRedraw(MapViewGet()); });
  // The counter runs on across dialogs and is not reset for a test, so the expected names are
  // worked out from its present value: from 0 they would be Point1 and Point2, then Point3 after
  // reopening.
  const int base = routes_test::CreateRouteAddedCount();
  const auto number = [](int n) { return u"Point" + view_test::Number(n); };
  HWND dialog = Open(kModeDirectRoute, {});
  ASSERT_NE(dialog, nullptr);
  // A direct route has no calculation method to choose, so the method box and its label are
  // hidden.
  EXPECT_FALSE(app().visible(Item(dialog, IDC_CREATEROUTE_METHOD)));
  EXPECT_FALSE(app().visible(Item(dialog, IDC_CREATEROUTE_METHOD_LABEL)));
  EXPECT_FALSE(app().visible(Item(dialog, IDC_CREATEROUTE_NOTE)));
  for (int i = 0; i < 2; ++i) app().choose(Item(dialog, IDC_CREATEROUTE_ADD), u"Screen Center");
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{number(base + 1), number(base + 2)}));
  // The entry just added becomes the selected one, here row 1 of two.
  EXPECT_EQ(Selected(dialog), 1);
  // The combo drops back to no selection after an addition, ready for the same line to be chosen
  // again.
  EXPECT_EQ(app().selection(Item(dialog, IDC_CREATEROUTE_ADD)), -1);
  Close();
  // Opening again goes on counting.
  dialog = Open(kModeDirectRoute, {});
  app().choose(Item(dialog, IDC_CREATEROUTE_ADD), u"Screen Center");
  // The list holds one entry, yet its number is base + 3: points from the screen centre are
  // numbered by the counter and not by their row, unlike tapped points.
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{number(base + 3)}));
  // One entry: the message, and the dialog stays.
  const int routes = RouteCount();
  app().command(dialog, IDC_CREATEROUTE_CALCULATE);
  auto top = app().topModal();
  ASSERT_TRUE(top && top->messageBox);
  EXPECT_EQ(top->caption, u"Create Route Error");
  EXPECT_EQ(top->text, u"At least two points are needed to create a route.");
  app().answer(IDOK);
  // The refused calculation returns to the same dialog with its button usable again, and no route
  // was added to the catalogue.
  EXPECT_EQ(app().topModal()->caption, u"Create Route");
  EXPECT_TRUE(app().enabled(Item(dialog, IDC_CREATEROUTE_CALCULATE)));
  EXPECT_EQ(RouteCount(), routes);
  Close();
}

TEST_F(CreateRoute, MapsOfDifferentSourcesShowTheNote) {
  StartAt(14);
  app().run([] {
    MapViewGet()->differentlyNamed = 1;
    // With the warning on, RouteStartCreate would put up its own dialog before entering the mode,
    // and the Create Route dialog would not come up in Open.
    qarnhh::SettingsSetWarnForRouting(0);
  });
  HWND dialog = Open(kModeRoadRoute, {});
  EXPECT_TRUE(app().visible(Item(dialog, IDC_CREATEROUTE_NOTE)));
  Close();
}

TEST_F(CreateRoute, WaypointsAreChosenByTheirOwnFile) {
  // Two waypoints of one name and one without a name.
  const geoPoint a = Town(850, 700), b = Town(1050, 500), c = Town(950, 550);
  // Same name, different positions: picking by name alone could return the wrong file, which the
  // position checks at the end would show.
  root_.WriteWaypoint(u"\\My Documents\\Qarn1.wpt", u"Cafe", 11, a);
  root_.WriteWaypoint(u"\\My Documents\\Qarn2.wpt", u"Cafe", 12, b);
  root_.WriteWaypoint(u"\\My Documents\\Qarn3.wpt", u"", 13, c);
  StartAt(14);
  HWND dialog = Open(kModeRoadRoute, {});
  app().choose(Item(dialog, IDC_CREATEROUTE_ADD), u"Wpts...");
  auto top = app().topModal();
  ASSERT_TRUE(top && top->caption == u"Select Wpt");
  HWND select = top->hwnd;
  HWND list = GetDlgItem(select, IDC_SELECTWPT_LIST);
  const auto rows = app().read<std::vector<std::u16string>>([list] {
    std::vector<std::u16string> out;
    const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char16_t text[64] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.push_back(text);
    }
    return out;
  });
  int second = -1, unnamed = -1, seen = 0;
  for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
    // The counter goes up only for rows named "Cafe", so the second such row is found wherever it
    // stands in the list.
    if (rows[i] == u"Cafe" && ++seen == 2) second = i;
    // A waypoint without a name is listed under its file's base name.
    if (rows[i] == u"Qarn3") unnamed = i;
  }
  ASSERT_GE(second, 0);
  ASSERT_GE(unnamed, 0);
  // Select without a choice beeps.
  platform::sound::ClearLog();
  // The list stays open after the beep, as the same handle is used for the next choice.
  app().command(select, IDC_SELECTWPT_SELECT);
  EXPECT_EQ(Beeps(MB_ICONEXCLAMATION), 1);
  // The row is set without a notification, so Select has to read the selection from the list when
  // it is pressed.
  app().run([=] { SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(second), 0); });
  app().command(select, IDC_SELECTWPT_SELECT);
  EXPECT_EQ(app().topModal()->caption, u"Create Route");
  app().choose(Item(dialog, IDC_CREATEROUTE_ADD), u"Wpts...");
  // Each opening creates a new dialog, so the handles of the last one must not be used again.
  select = app().topModal()->hwnd;
  list = GetDlgItem(select, IDC_SELECTWPT_LIST);
  app().run([=] { SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(unnamed), 0); });
  app().command(select, IDC_SELECTWPT_SELECT);
  EXPECT_EQ(Names(dialog), (std::vector<std::u16string>{u"Cafe", u"Qarn3"}));
  // Each entry holds its own file's position.
  const auto points = app().read<std::vector<geoPoint>>([dialog] {
    std::vector<geoPoint> out;
    HWND l = GetDlgItem(dialog, IDC_CREATEROUTE_LIST);
    for (int i = 0; i < 2; ++i) {
      const auto* e = reinterpret_cast<const std::uint8_t*>(SendMessageW(l, LB_GETITEMDATA, static_cast<WPARAM>(i), 0));
      geoPoint g{};
      // Ties the test to the layout of the dialog's entries: the item data points to the entry,
      // and its position starts 64 bytes in. The bytes are copied because the pointer is a plain
      // byte pointer.
      std::memcpy(&g, e + 64, sizeof g);
      out.push_back(g);
    }
    return out;
  });
  // The second "Cafe" must carry the position from Qarn2, not that of Qarn1, which has the same
  // name.
  EXPECT_EQ(points[0].x, b.x);
  EXPECT_EQ(points[0].y, b.y);
  EXPECT_EQ(points[1].x, c.x);
  // OK closes the list with nothing chosen.
  app().choose(Item(dialog, IDC_CREATEROUTE_ADD), u"Wpts...");
  // Unlike Select, OK adds nothing, so the two entries remain.
  app().answer(IDOK, u"Select Wpt");
  EXPECT_EQ(Names(dialog).size(), 2u);
  Close();
}

// The real router, with the progress bar read after each leg the router
// announces; one picture taken while it runs.
std::vector<int> g_positions;
// The router takes its callbacks as plain function pointers with no room for extra data, so the
// dialog's own leg callback is parked here for RecordingLeg to reach.
void (*g_leg)(UInt16) = nullptr;
// The dialog's callback runs first so that the bar has moved before its position is read. The
// message goes straight to the bar because this runs inside the calculation.
void RecordingLeg(UInt16 leg) {
  g_leg(leg);
  HWND dialog = routes_test::CreateRouteDialog();
  g_positions.push_back(static_cast<int>(SendMessageW(GetDlgItem(dialog, IDC_CREATEROUTE_PROGRESS), PBM_GETPOS, 0, 0)));
  if (leg == 2) platform::ui::Screen::SaveScreenshot("/tmp/qarnhh_create_route_progress.png");
}
// Has the real router's signature and passes everything through except the leg callback, which it
// swaps for the recording one. A null callback stays null, so RecordingLeg is not called without a
// target.
UInt16 RecordingRouter(UInt16 sourceCount, const DataSourceDBRef* sources, UInt16 pointCount, const geoPoint* points,
                       const Char* dbName, const Char* startName, const Char* endName, UInt32 preference,
                       UInt8 (*cancel)(), void (*progress)(UInt8), void (*idle)(), void (*leg)(UInt16)) {
  g_leg = leg;
  return RouteBetweenGeopoints(sourceCount, sources, pointCount, points, dbName, startName, endName, preference,
                               cancel, progress, idle, leg ? &RecordingLeg : nullptr);
}

TEST_F(CreateRoute, FiveStopsShowTheirProgressAndTheRouteOpens) {
  StartAt(14);
  // Set before the calculate button is pressed, and taken back once the route is made so that the
  // override does not outlive this calculation.
  routes_test::SetRouter(&RecordingRouter);
  g_positions.clear();
  const int routes = RouteCount();
  HWND dialog = Open(kModeRoadRoute, {{850, 700}, {950, 550}, {1050, 600}, {750, 650}, {1050, 500}});
  app().choose(Item(dialog, IDC_CREATEROUTE_METHOD), u"Shortest");
  HWND progress = Item(dialog, IDC_CREATEROUTE_PROGRESS);
  app().command(dialog, IDC_CREATEROUTE_CALCULATE);
  // The route is named after its first and last points, here "Main St" and "Elm St".
  app().answer(IDOK, u"Route created: Main St-Elm St");
  routes_test::SetRouter(nullptr);
  // Five points make four legs, and the bar shows the share of legs finished when each begins:
  // 0/4, 1/4, 2/4 and 3/4 give 0, 25, 50 and 75.
  EXPECT_EQ(g_positions, (std::vector<int>{0, 25, 50, 75}));
  // 100 once the router succeeded; the dialog closed, the new route opened.
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_EQ(RouteCount(), routes + 1);
  // The new route is also made the active one, under a file name built from the same two names.
  EXPECT_EQ(std::u16string(qarnhh::SettingsGetActiveItin()), u"\\My Documents\\Main St-Elm St.rte");
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  (void)progress;
  Redraw();
  ASSERT_TRUE(app().screenshot("/tmp/qarnhh_road_route.png"));
}

TEST_F(CreateRoute, CancelPressedWhileTheRouteIsCalculated) {
  StartAt(14);
  // The count before the calculation, to show later that a cancelled one adds no route.
  const int routes = RouteCount();
  HWND dialog = Open(kModeRoadRoute, {{850, 700}, {950, 550}, {1050, 600}, {1050, 500}});
  // The Cancel click queued right behind the Calculate click: the first
  // poll inside the calculation finds it.
  app().run([=] {
    RECT calc{}, cancel{};
    GetWindowRect(GetDlgItem(dialog, IDC_CREATEROUTE_CALCULATE), &calc);
    GetWindowRect(GetDlgItem(dialog, IDC_CREATEROUTE_CANCEL), &cancel);
    // Both clicks are queued as pen down and up pairs in a single call, so the second is already
    // waiting when the first starts the calculation.
    platform::ui::Screen::TapDown(calc.left + 5, calc.top + 5);
    platform::ui::Screen::TapUp(calc.left + 5, calc.top + 5);
    platform::ui::Screen::TapDown(cancel.left + 5, cancel.top + 5);
    platform::ui::Screen::TapUp(cancel.left + 5, cancel.top + 5);
  });
  app().answer(IDOK, u"Routing was canceled.");
  // Cancelling ends the dialog as well as the calculation, without the question that Close
  // answers, and the mode and points are cleared as after a normal end.
  EXPECT_FALSE(app().topModal().has_value());
  EXPECT_EQ(RouteCount(), routes);
  EXPECT_EQ(MapViewGet()->mode, kModeNormal);
  EXPECT_EQ(g_routePointCount, 0);
  // No partial file was left.
  EXPECT_FALSE(std::filesystem::exists(root_.Linux(u"\\My Documents\\Main St-Elm St.rte")));
}

}  // namespace
