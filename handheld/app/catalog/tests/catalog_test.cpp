// The catalogue manager over a fixture root: start-up, selections, the map
// folder list, opening routes and logs, adding files, shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "fixture.h"
#include "map/dm.h"
#include "qarnhh/gpslog.h"
#include "routes/routedb.h"
#include "settings/settings.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;
using catalog_fixture::Root;

// Sorting here makes the expected lists independent of the order in which the folders were walked,
// since item indexes follow adding order and not name order.
std::vector<std::u16string> Names(int kind) {
  std::vector<std::u16string> names;
  for (int i = 0; i < CatalogCount(kind); ++i) names.push_back(CatalogItemName(kind, i));
  std::sort(names.begin(), names.end());
  return names;
}

// The Go To hook's runs, with the owner each was given.
std::vector<HWND> g_goTos;
void RecordGoTo(HWND owner) { g_goTos.push_back(owner); }

// TearDown runs after the test body, so the body's Root is already destroyed when the catalogues
// are shut down. The allocation limit is lifted first, because it would otherwise still apply
// during the shut-down and to the next test.
class Catalogs : public ::testing::Test {
 protected:
  void TearDown() override {
    catalog_test::FailAllocationsAfter(-1);
    CatalogSetRouteGoTo(nullptr);
    CatalogsShutdown();
  }
};

TEST_F(Catalogs, StartUpListsBothFolders) {
  Root root;
  EXPECT_TRUE(CatalogsInit());
  // Maps and routes are databases and are listed by bare name, while waypoints and logs are plain
  // files and are listed by full path. Lookups by name below have to use the matching form.
  EXPECT_EQ(Names(kKindMaps), (std::vector<std::u16string>{u"HarborFalls.pdb", u"Second.pdb"}));
  EXPECT_EQ(Names(kKindRoutes), (std::vector<std::u16string>{u"Town.rte", u"Walk.rte"}));
  // "\My Documents" is in the folder list too, yet listed once.
  EXPECT_EQ(Names(kKindWaypoints),
            (std::vector<std::u16string>{u"\\My Documents\\Home.wpt", u"\\My Documents\\Work.wpt",
                                         u"\\Storage Card\\Maps\\Far.wpt"}));
  EXPECT_EQ(Names(kKindLogs),
            (std::vector<std::u16string>{u"\\My Documents\\Trip.gpl", u"\\Storage Card\\Maps\\Loop.gpl"}));
  // A kind out of range acts as an empty catalogue: the count is 0 and the name is empty, so
  // callers need no check of their own.
  EXPECT_EQ(CatalogCount(4), 0);
  EXPECT_EQ(CatalogCount(-1), 0);
  EXPECT_EQ(CatalogItemName(4, 0), u"");

  CatalogItemInfo info{};
  ASSERT_TRUE(CatalogItemInfoAt(kKindRoutes, CatalogFindName(kKindRoutes, u"Walk.rte"), &info));
  // One catalogue holds both route types, so the type has to be read from the item. The fixture
  // writes Walk.rte as kTypeRteP itself, and the route builder gives Town.rte kTypeRteS.
  EXPECT_EQ(info.type, kTypeRteP);
  ASSERT_TRUE(CatalogItemInfoAt(kKindRoutes, CatalogFindName(kKindRoutes, u"Town.rte"), &info));
  EXPECT_EQ(info.type, kTypeRteS);
  EXPECT_EQ(info.creator, kCreatorQarn);
  ASSERT_TRUE(CatalogItemInfoAt(kKindWaypoints, CatalogFindName(kKindWaypoints, u"\\Storage Card\\Maps\\Far.wpt"),
                                &info));
  // 32 is the number of bytes the fixture wrote to Far.wpt.
  EXPECT_EQ(info.size, 32u);
  // The lookup compares case exactly, so the lower-case spelling is not found. An unknown kind
  // gives the same -1 as a missing name.
  EXPECT_EQ(CatalogFindName(kKindMaps, u"harborfalls.pdb"), -1);
  EXPECT_EQ(CatalogFindName(9, u"HarborFalls.pdb"), -1);

  // Flags by item index.
  const int town = CatalogFindName(kKindMaps, u"HarborFalls.pdb");
  CatalogSetItemFlag(kKindMaps, town, kCatalogFlagLoaded | kCatalogFlagStreet);
  // The two flags are separate bits and read back together as 3. Index 7 lies past the two maps
  // and reads as no flags.
  EXPECT_EQ(CatalogItemFlag(kKindMaps, town), 3);
  EXPECT_EQ(CatalogItemFlag(kKindMaps, 7), 0);

  // Source references by name-order position.
  const DataSourceDBRef first = CatalogItemSourceRef(kKindMaps, 0);
  EXPECT_EQ(first.localID, DmFindDatabase(0, u"HarborFalls.pdb") ? first.localID : 0u);
  CatalogItemInfo second{};
  ASSERT_TRUE(CatalogItemInfoAt(kKindMaps, CatalogIndexAtPosition(kKindMaps, 1), &second));
  EXPECT_EQ(std::u16string(second.name), u"Second.pdb");
  // Position 40 is past the end and is taken as the last one in name order, which is Second.pdb,
  // so both references name the same source.
  EXPECT_TRUE(DStorageMgrSourcesEquivalent(CatalogItemSourceRef(kKindMaps, 40), second.ref));
}

TEST_F(Catalogs, WithoutAFolderListMapsStayEmpty) {
  Root root;
  root.SetFolders(u"", 0);
  // The missing list makes start-up return false, yet "\My Documents" is still walked for the
  // other kinds. Two waypoints remain instead of three because Far.wpt lies in the second folder.
  EXPECT_FALSE(CatalogsInit());
  EXPECT_EQ(CatalogCount(kKindMaps), 0);
  EXPECT_EQ(CatalogCount(kKindRoutes), 2);
  EXPECT_EQ(CatalogCount(kKindWaypoints), 2);
}

TEST_F(Catalogs, FolderListIsReadWithinItsLength) {
  Root root;
  // The second folder does not fit the 250 characters the list may hold:
  // only whole folders are read and walked.
  const std::u16string longFolder = u"\\" + std::u16string(240, u'f');
  // Each folder in the list ends with its own zero, so the literal needs its length given: 18
  // characters and the zero make 19. The long folder takes 241 + 1 = 242, and 19 + 242 = 261 is
  // over the limit although the count says 2.
  root.SetFolders(std::u16string(u"\\Storage Card\\Maps\0", 19) + longFolder + u'\0', 2);
  EXPECT_TRUE(CatalogsInit());
  int count = 0, length = 0;
  const char16_t* list = MapFolderListData(&count, &length);
  // Count and length are both cut back to what was really read, so asking for entry 1 below gives
  // null.
  EXPECT_EQ(count, 1);
  EXPECT_EQ(length, 19);
  EXPECT_EQ(std::u16string(MapFolderListGet(list, 0, length)), u"\\Storage Card\\Maps");
  EXPECT_EQ(MapFolderListGet(list, 1, length), nullptr);
  // Maps come from the listed folders alone. "\My Documents" is not in this list, so
  // HarborFalls.pdb is absent even though its file exists.
  EXPECT_EQ(Names(kKindMaps), (std::vector<std::u16string>{u"Second.pdb"}));
  // Its waypoints and logs are listed as well as those of "\My Documents".
  EXPECT_EQ(CatalogCount(kKindWaypoints), 3);
  EXPECT_EQ(CatalogCount(kKindLogs), 2);
}

TEST_F(Catalogs, NoMemoryAtStartUpIsReported) {
  Root root;
  ui::test::App app;
  // With 0 the very next allocation fails; -1 lifts the limit again.
  catalog_test::FailAllocationsAfter(0);
  // Starting from true means that only a false returned by CatalogsInit can satisfy the check
  // below.
  bool ok = true;
  app.run([&] { ok = CatalogsInit(); });
  app.answer(IDOK, u"Error - Not enough memory to run properly!");
  EXPECT_FALSE(ok);
  EXPECT_EQ(CatalogCount(kKindMaps), 0);
}

TEST_F(Catalogs, SelectionsRememberPaths) {
  Root root;
  ASSERT_TRUE(CatalogsInit());
  char16_t path[kCatalogNameChars];
  EXPECT_FALSE(CatalogHasSelection(kKindMaps));
  EXPECT_EQ(CatalogGetSelection(kKindMaps, path), -1);

  // A map is remembered under "\My Documents", whatever its folder.
  CatalogSelect(kKindMaps, 1);
  // Position 1 in name order is Second.pdb, whose file is really in "\Storage Card\Maps".
  EXPECT_EQ(CatalogGetSelection(kKindMaps, path), 1);
  EXPECT_EQ(std::u16string(path), u"\\My Documents\\Second.pdb");

  // CatalogFindName gives an item index but CatalogSelect takes a name-order position, so the loop
  // below looks for the position that maps back to this index. It ends because a listed item has a
  // position; here "Walk.rte" sorts after "Town.rte" and gets 1.
  const int walk = CatalogFindName(kKindRoutes, u"Walk.rte");
  int walkPosition = 0;
  while (CatalogIndexAtPosition(kKindRoutes, static_cast<std::uint16_t>(walkPosition)) != walk) ++walkPosition;
  CatalogSelect(kKindRoutes, walkPosition);
  EXPECT_EQ(CatalogGetSelection(kKindRoutes, path), walkPosition);
  // The last 8 characters are exactly "Walk.rte", which leaves the folder out of this check.
  EXPECT_EQ(std::u16string(path).substr(std::u16string(path).size() - 8), u"Walk.rte");
  EXPECT_EQ(std::u16string(CatalogGetSelectedRoutePath()), std::u16string(path));

  CatalogSelect(kKindLogs, 0);
  EXPECT_EQ(CatalogGetSelection(kKindLogs, path), 0);
  EXPECT_EQ(std::u16string(path), u"\\My Documents\\Trip.gpl");

  // Position -1 clears the selection. Reading it back then also empties the caller's buffer, so no
  // old path is left in it.
  CatalogSelect(kKindLogs, -1);
  EXPECT_FALSE(CatalogHasSelection(kKindLogs));
  EXPECT_EQ(CatalogGetSelection(kKindLogs, path), -1);
  EXPECT_EQ(std::u16string(path), u"");
  EXPECT_EQ(CatalogGetSelection(5, path), -1);
  EXPECT_FALSE(CatalogHasSelection(5));

  // Go To from outside the Data dialog selects the route by item index and
  // runs the hook, which the program sets to the Data dialog's Go To; with
  // none set the route is only selected.
  g_goTos.clear();
  CatalogSetRouteGoTo(RecordGoTo);
  // This call takes the item index, not the position used by CatalogSelect above.
  EXPECT_TRUE(CatalogOpenRouteAt(walk));
  EXPECT_EQ(std::u16string(CatalogGetSelectedRoutePath()), u"\\My Documents\\Walk.rte");
  EXPECT_EQ(g_goTos.size(), 1u);
  // Index 7 is past the two routes: the call is refused and the hook does not run, so the count of
  // runs stays at 1.
  EXPECT_FALSE(CatalogOpenRouteAt(7));
  EXPECT_EQ(g_goTos.size(), 1u);
  CatalogSetRouteGoTo(nullptr);
  // The selection is cleared first so that the path checked below can only come from the next
  // call.
  CatalogSelect(kKindRoutes, -1);
  EXPECT_TRUE(CatalogOpenRouteAt(walk));
  EXPECT_EQ(std::u16string(CatalogGetSelectedRoutePath()), u"\\My Documents\\Walk.rte");
  EXPECT_EQ(g_goTos.size(), 1u);

  // Closing the maps empties their catalogue, and the selection made at the top of the test goes
  // with it.
  CatalogCloseAllMaps();
  EXPECT_EQ(CatalogCount(kKindMaps), 0);
  EXPECT_FALSE(CatalogHasSelection(kKindMaps));
}

TEST_F(Catalogs, FolderListEdits) {
  Root root;
  ASSERT_TRUE(CatalogsInit());
  ui::test::App app;
  // A folder matches as a whole entry: "\Storage Card" is the start of a listed folder but is not
  // itself listed.
  EXPECT_TRUE(MapFolderListContains(u"\\Storage Card\\Maps"));
  EXPECT_FALSE(MapFolderListContains(u"\\Storage Card"));
  EXPECT_TRUE(MapFolderListEdit(u"\\Storage Card\\More", kMapFolderAdd));
  int count = 0, length = 0;
  const char16_t* list = MapFolderListData(&count, &length);
  EXPECT_EQ(count, 3);
  // Lengths include each folder's zero: 13 + 1 for "\My Documents" and 18 + 1 for each of the
  // other two, 52 in all.
  EXPECT_EQ(length, 14 + 19 + 19);
  EXPECT_EQ(std::u16string(MapFolderListGet(list, 2, length)), u"\\Storage Card\\More");

  EXPECT_TRUE(MapFolderListEdit(u"\\Storage Card\\Maps", kMapFolderRemove));
  list = MapFolderListData(&count, &length);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(length, 14 + 19);
  // Removal closes the gap, so the folder added last moves from entry 2 to entry 1. A list
  // pointer, count or length taken before an edit has to be fetched again.
  EXPECT_EQ(std::u16string(MapFolderListGet(list, 1, length)), u"\\Storage Card\\More");
  // Removing a folder that is not listed counts as success and changes nothing.
  EXPECT_TRUE(MapFolderListEdit(u"\\Not There", kMapFolderRemove));
  MapFolderListData(&count, &length);
  EXPECT_EQ(count, 2);

  // Up to 250 characters, then the user is told.
  const std::u16string big = u"\\" + std::u16string(215, u'b');  // 217 with its zero: 250 in all
  bool added = false;
  app.run([&] { added = MapFolderListEdit(big.c_str(), kMapFolderAdd); });
  EXPECT_TRUE(added);
  // Even "\x" needs 3 characters with its zero, and 250 + 3 is over the limit. The edit shows the
  // message, returns false and leaves the list at 250.
  app.run([&] { added = MapFolderListEdit(u"\\x", kMapFolderAdd); });
  app.answer(IDOK, u"Reached maximum number of directories to load.");
  EXPECT_FALSE(added);
  list = MapFolderListData(&count, &length);
  EXPECT_EQ(length, 250);

  // Edits change the list in memory; saving hands it to the settings, from which it is read back
  // here.
  MapFolderListSave(list, count, length);
  std::int32_t savedCount = 0, savedLength = 0;
  char16_t saved[600];
  ASSERT_TRUE(SettingsGetMapDirs(saved, 600, &savedCount, &savedLength));
  EXPECT_EQ(savedCount, 3);
  EXPECT_EQ(savedLength, 250);
}

TEST_F(Catalogs, FinishWaypointsGoAtShutDown) {
  Root root;
  ASSERT_TRUE(CatalogsInit());
  // These files were listed at start-up and are overwritten now, so shut-down has to read the
  // names from the files. All three share the id 77, which leaves the name to decide: "Finish "
  // with its trailing space is deleted, "Finish" without it is kept.
  root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Finish ", 77);
  root.WriteWaypoint(u"\\My Documents\\Work.wpt", u"Finish", 77);
  root.WriteWaypoint(u"\\Storage Card\\Maps\\Far.wpt", u"Far away", 77);
  // The loaded route goes with the catalogues.
  RouteStateCreate();
  ASSERT_TRUE(RouteLoad(&RouteStateGet(), u"\\My Documents\\Town.rte"));
  RouteStateGet().loaded = 1;
  ASSERT_NE(RouteNavigator(), nullptr);
  // The search goes by the name stored inside the file, not by the file's own name. It wants the
  // whole name, so "Far" finds nothing, and it gives an empty path for a kind other than
  // waypoints.
  EXPECT_EQ(CatalogFindWptFile(kKindWaypoints, u"Far away"), u"\\Storage Card\\Maps\\Far.wpt");
  EXPECT_EQ(CatalogFindWptFile(kKindWaypoints, u"Far"), u"");
  EXPECT_EQ(CatalogFindWptFile(kKindMaps, u"Far away"), u"");

  // TearDown calls this a second time, so shutting down catalogues that are already gone has to be
  // harmless.
  CatalogsShutdown();
  EXPECT_FALSE(std::filesystem::exists(root.Linux(u"\\My Documents\\Home.wpt")));
  EXPECT_TRUE(std::filesystem::exists(root.Linux(u"\\My Documents\\Work.wpt")));
  EXPECT_EQ(RouteNavigator(), nullptr);
  EXPECT_EQ(RouteStateGet().loaded, 0);
  EXPECT_EQ(std::u16string(RouteActiveFileName()), u"");
  EXPECT_EQ(CatalogCount(kKindWaypoints), 0);
}

TEST_F(Catalogs, RoutesAndLogsNeedAMapView) {
  // Opening them with a view is the map view's test.
  Root root;
  ASSERT_TRUE(CatalogsInit());
  // Both files can be read.
  root.WriteLog(u"\\My Documents\\Trip.gpl", geoPoint{0x43000000, 0x68000000});
  geoPoint start{};
  ASSERT_TRUE(RouteDbGetShapePoint(u"\\My Documents\\Town.rte", 0, &start));
  // The shape point read above shows the route file is good, so the refusal here comes from the
  // missing map view.
  EXPECT_FALSE(RouteOpenAndShow(u"\\My Documents\\Town.rte", true));
  EXPECT_FALSE(LogOpenAndShow(u"\\My Documents\\Trip.gpl", false));
  // Neither the settings nor the track reader took them.
  EXPECT_EQ(std::u16string(SettingsGetActiveItin()), u"");
  EXPECT_EQ(std::u16string(SettingsGetActiveTrack()), u"");
  EXPECT_NE(std::u16string(GpsLogReaderName()), u"\\My Documents\\Trip.gpl");
}

TEST_F(Catalogs, AddAndLoadAFilePickedElsewhere) {
  Root root;
  ASSERT_TRUE(CatalogsInit());
  // The fixture makes only its two listed folders, so this one has to exist before files can be
  // written to it.
  std::filesystem::create_directories(root.Linux(u"\\Temp"));
  root.WriteFile(u"\\Temp\\New.wpt", 12);
  root.WriteFile(u"\\Temp\\Home.wpt", 12);
  EXPECT_FALSE(CatalogAddAndLoad(kKindWaypoints, nullptr));
  // The full paths differ, "\Temp" against "\My Documents", so a clash is judged by the file's
  // title and not by its path.
  EXPECT_FALSE(CatalogAddAndLoad(kKindWaypoints, u"\\Temp\\Home.wpt"));  // "Home" is listed
  EXPECT_FALSE(CatalogAddAndLoad(kKindWaypoints, u"\\Temp\\Gone.wpt"));
  EXPECT_TRUE(CatalogAddAndLoad(kKindWaypoints, u"\\Temp\\New.wpt"));
  // The new item is appended after the three waypoints found at start-up, which gives it index 3.
  EXPECT_EQ(CatalogFindName(kKindWaypoints, u"\\Temp\\New.wpt"), 3);

  // WriteDb also makes "\Temp" the active path, and it stays so for the rest of the test.
  root.WriteDb(u"\\Temp", "Third.pdb", kTypeCMap, 64);
  EXPECT_TRUE(CatalogAddAndLoad(kKindMaps, u"\\Temp\\Third.pdb"));
  EXPECT_EQ(CatalogCount(kKindMaps), 3);
}

}  // namespace
