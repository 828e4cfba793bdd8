// The catalogue manager over a fixture root: start-up, selections, the map
// folder list, opening routes and logs, adding files, shut-down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "catalog/catalog.h"
#include "fixture.h"
#include "map/dm.h"
#include "qarnhh/pending2.h"
#include "settings/settings.h"
#include "ui/test_app.h"

namespace {

using namespace qarnhh;
using catalog_fixture::Root;

std::vector<std::u16string> Names(int kind) {
  std::vector<std::u16string> names;
  for (int i = 0; i < CatalogCount(kind); ++i) names.push_back(CatalogItemName(kind, i));
  std::sort(names.begin(), names.end());
  return names;
}

bool Called(const std::u16string& call) {
  const auto& calls = pending::TestDoubles().calls;
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

class Catalogs : public ::testing::Test {
 protected:
  void TearDown() override {
    catalog_test::FailAllocationsAfter(-1);
    CatalogsShutdown();
  }
};

TEST_F(Catalogs, StartUpListsBothFolders) {
  Root root;
  EXPECT_TRUE(CatalogsInit());
  EXPECT_EQ(Names(kKindMaps), (std::vector<std::u16string>{u"HarborFalls.pdb", u"Second.pdb"}));
  EXPECT_EQ(Names(kKindRoutes), (std::vector<std::u16string>{u"Town.rte", u"Walk.rte"}));
  // "\My Documents" is in the folder list too, yet listed once.
  EXPECT_EQ(Names(kKindWaypoints),
            (std::vector<std::u16string>{u"\\My Documents\\Home.wpt", u"\\My Documents\\Work.wpt",
                                         u"\\Storage Card\\Maps\\Far.wpt"}));
  EXPECT_EQ(Names(kKindLogs),
            (std::vector<std::u16string>{u"\\My Documents\\Trip.gpl", u"\\Storage Card\\Maps\\Loop.gpl"}));
  EXPECT_EQ(CatalogCount(4), 0);
  EXPECT_EQ(CatalogCount(-1), 0);
  EXPECT_EQ(CatalogItemName(4, 0), u"");

  CatalogItemInfo info{};
  ASSERT_TRUE(CatalogItemInfoAt(kKindRoutes, CatalogFindName(kKindRoutes, u"Walk.rte"), &info));
  EXPECT_EQ(info.type, kTypeRteP);
  ASSERT_TRUE(CatalogItemInfoAt(kKindRoutes, CatalogFindName(kKindRoutes, u"Town.rte"), &info));
  EXPECT_EQ(info.type, kTypeRteS);
  EXPECT_EQ(info.creator, kCreatorQarn);
  ASSERT_TRUE(CatalogItemInfoAt(kKindWaypoints, CatalogFindName(kKindWaypoints, u"\\Storage Card\\Maps\\Far.wpt"),
                                &info));
  EXPECT_EQ(info.size, 32u);
  EXPECT_EQ(CatalogFindName(kKindMaps, u"harborfalls.pdb"), -1);
  EXPECT_EQ(CatalogFindName(9, u"HarborFalls.pdb"), -1);

  // Flags by item index.
  const int town = CatalogFindName(kKindMaps, u"HarborFalls.pdb");
  CatalogSetItemFlag(kKindMaps, town, kCatalogFlagLoaded | kCatalogFlagStreet);
  EXPECT_EQ(CatalogItemFlag(kKindMaps, town), 3);
  EXPECT_EQ(CatalogItemFlag(kKindMaps, 7), 0);

  // Source references by name-order position.
  const DataSourceDBRef first = CatalogItemSourceRef(kKindMaps, 0);
  EXPECT_EQ(first.localID, DmFindDatabase(0, u"HarborFalls.pdb") ? first.localID : 0u);
  CatalogItemInfo second{};
  ASSERT_TRUE(CatalogItemInfoAt(kKindMaps, CatalogIndexAtPosition(kKindMaps, 1), &second));
  EXPECT_EQ(std::u16string(second.name), u"Second.pdb");
  EXPECT_TRUE(DStorageMgrSourcesEquivalent(CatalogItemSourceRef(kKindMaps, 40), second.ref));
}

TEST_F(Catalogs, WithoutAFolderListMapsStayEmpty) {
  Root root;
  root.SetFolders(u"", 0);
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
  root.SetFolders(std::u16string(u"\\Storage Card\\Maps\0", 19) + longFolder + u'\0', 2);
  EXPECT_TRUE(CatalogsInit());
  int count = 0, length = 0;
  const char16_t* list = MapFolderListData(&count, &length);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(length, 19);
  EXPECT_EQ(std::u16string(MapFolderListGet(list, 0, length)), u"\\Storage Card\\Maps");
  EXPECT_EQ(MapFolderListGet(list, 1, length), nullptr);
  EXPECT_EQ(Names(kKindMaps), (std::vector<std::u16string>{u"Second.pdb"}));
  // Its waypoints and logs are listed as well as those of "\My Documents".
  EXPECT_EQ(CatalogCount(kKindWaypoints), 3);
  EXPECT_EQ(CatalogCount(kKindLogs), 2);
}

TEST_F(Catalogs, NoMemoryAtStartUpIsReported) {
  Root root;
  ui::test::App app;
  catalog_test::FailAllocationsAfter(0);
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
  EXPECT_EQ(CatalogGetSelection(kKindMaps, path), 1);
  EXPECT_EQ(std::u16string(path), u"\\My Documents\\Second.pdb");

  const int walk = CatalogFindName(kKindRoutes, u"Walk.rte");
  int walkPosition = 0;
  while (CatalogIndexAtPosition(kKindRoutes, static_cast<std::uint16_t>(walkPosition)) != walk) ++walkPosition;
  CatalogSelect(kKindRoutes, walkPosition);
  EXPECT_EQ(CatalogGetSelection(kKindRoutes, path), walkPosition);
  EXPECT_EQ(std::u16string(path).substr(std::u16string(path).size() - 8), u"Walk.rte");
  EXPECT_EQ(std::u16string(CatalogGetSelectedRoutePath()), std::u16string(path));

  CatalogSelect(kKindLogs, 0);
  EXPECT_EQ(CatalogGetSelection(kKindLogs, path), 0);
  EXPECT_EQ(std::u16string(path), u"\\My Documents\\Trip.gpl");

  CatalogSelect(kKindLogs, -1);
  EXPECT_FALSE(CatalogHasSelection(kKindLogs));
  EXPECT_EQ(CatalogGetSelection(kKindLogs, path), -1);
  EXPECT_EQ(std::u16string(path), u"");
  EXPECT_EQ(CatalogGetSelection(5, path), -1);
  EXPECT_FALSE(CatalogHasSelection(5));

  // Go To from outside the Data dialog selects the route by item index.
  pending::TestDoubles().calls.clear();
  EXPECT_TRUE(CatalogOpenRouteAt(walk));
  EXPECT_EQ(std::u16string(CatalogGetSelectedRoutePath()), u"\\My Documents\\Walk.rte");
  EXPECT_TRUE(Called(u"DataGoToSelectedRoute()"));
  EXPECT_FALSE(CatalogOpenRouteAt(7));

  CatalogCloseAllMaps();
  EXPECT_EQ(CatalogCount(kKindMaps), 0);
  EXPECT_FALSE(CatalogHasSelection(kKindMaps));
}

TEST_F(Catalogs, FolderListEdits) {
  Root root;
  ASSERT_TRUE(CatalogsInit());
  ui::test::App app;
  EXPECT_TRUE(MapFolderListContains(u"\\Storage Card\\Maps"));
  EXPECT_FALSE(MapFolderListContains(u"\\Storage Card"));
  EXPECT_TRUE(MapFolderListEdit(u"\\Storage Card\\More", kMapFolderAdd));
  int count = 0, length = 0;
  const char16_t* list = MapFolderListData(&count, &length);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(length, 14 + 19 + 19);
  EXPECT_EQ(std::u16string(MapFolderListGet(list, 2, length)), u"\\Storage Card\\More");

  EXPECT_TRUE(MapFolderListEdit(u"\\Storage Card\\Maps", kMapFolderRemove));
  list = MapFolderListData(&count, &length);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(length, 14 + 19);
  EXPECT_EQ(std::u16string(MapFolderListGet(list, 1, length)), u"\\Storage Card\\More");
  EXPECT_TRUE(MapFolderListEdit(u"\\Not There", kMapFolderRemove));
  MapFolderListData(&count, &length);
  EXPECT_EQ(count, 2);

  // Up to 250 characters, then the user is told.
  const std::u16string big = u"\\" + std::u16string(215, u'b');  // 217 with its zero: 250 in all
  bool added = false;
  app.run([&] { added = MapFolderListEdit(big.c_str(), kMapFolderAdd); });
  EXPECT_TRUE(added);
  app.run([&] { added = MapFolderListEdit(u"\\x", kMapFolderAdd); });
  app.answer(IDOK, u"Reached maximum number of directories to load.");
  EXPECT_FALSE(added);
  list = MapFolderListData(&count, &length);
  EXPECT_EQ(length, 250);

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
  root.WriteWaypoint(u"\\My Documents\\Home.wpt", u"Finish ", 77);
  root.WriteWaypoint(u"\\My Documents\\Work.wpt", u"Finish", 77);
  root.WriteWaypoint(u"\\Storage Card\\Maps\\Far.wpt", u"Far away", 77);
  auto& d = pending::TestDoubles();
  EXPECT_EQ(CatalogFindWptFile(kKindWaypoints, u"Far away"), u"\\Storage Card\\Maps\\Far.wpt");
  EXPECT_EQ(CatalogFindWptFile(kKindWaypoints, u"Far"), u"");
  EXPECT_EQ(CatalogFindWptFile(kKindMaps, u"Far away"), u"");

  CatalogsShutdown();
  EXPECT_FALSE(std::filesystem::exists(root.Linux(u"\\My Documents\\Home.wpt")));
  EXPECT_TRUE(std::filesystem::exists(root.Linux(u"\\My Documents\\Work.wpt")));
  EXPECT_EQ(d.calls.back(), u"RouteStateRelease()");
  EXPECT_EQ(CatalogCount(kKindWaypoints), 0);
}

TEST_F(Catalogs, RoutesAndLogsNeedAMapView) {
  // Opening them with a view is the map view's test.
  Root root;
  ASSERT_TRUE(CatalogsInit());
  auto& d = pending::TestDoubles();
  d.routeShapePoint = [](const char16_t*, std::int32_t, geoPoint* out) {
    *out = geoPoint{1, 2};
    return true;
  };
  d.logPoint = d.routeShapePoint;
  EXPECT_FALSE(RouteOpenAndShow(u"\\My Documents\\Walk.rte", true));
  EXPECT_FALSE(LogOpenAndShow(u"\\My Documents\\Trip.gpl", false));
  EXPECT_TRUE(d.calls.empty());
}

TEST_F(Catalogs, AddAndLoadAFilePickedElsewhere) {
  Root root;
  ASSERT_TRUE(CatalogsInit());
  std::filesystem::create_directories(root.Linux(u"\\Temp"));
  root.WriteFile(u"\\Temp\\New.wpt", 12);
  root.WriteFile(u"\\Temp\\Home.wpt", 12);
  EXPECT_FALSE(CatalogAddAndLoad(kKindWaypoints, nullptr));
  EXPECT_FALSE(CatalogAddAndLoad(kKindWaypoints, u"\\Temp\\Home.wpt"));  // "Home" is listed
  EXPECT_FALSE(CatalogAddAndLoad(kKindWaypoints, u"\\Temp\\Gone.wpt"));
  EXPECT_TRUE(CatalogAddAndLoad(kKindWaypoints, u"\\Temp\\New.wpt"));
  EXPECT_EQ(CatalogFindName(kKindWaypoints, u"\\Temp\\New.wpt"), 3);

  root.WriteDb(u"\\Temp", "Third.pdb", kTypeCMap, 64);
  EXPECT_TRUE(CatalogAddAndLoad(kKindMaps, u"\\Temp\\Third.pdb"));
  EXPECT_EQ(CatalogCount(kKindMaps), 3);
}

}  // namespace
