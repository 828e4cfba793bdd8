// One catalogue on its own: names in the pool, the name-order index,
// removal, limits and refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "catalog/datacatalog.h"
#include "fixture.h"

namespace {

using namespace qarnhh;

// Plain files have no database behind them, so they share this reference: the volume set and the
// other fields zero.
const DataSourceDBRef kFileRef{kDStorageMgrDmVolume, 0, 0};

// Goes through the catalogue's own index, position to item index to name, and does no sorting
// itself, so a wrong index shows up in the result.
std::vector<std::u16string> InNameOrder(DataCatalog& c) {
  std::vector<std::u16string> names;
  for (int p = 0; p < c.Count(); ++p) names.emplace_back(c.NameAt(c.IndexAtPosition(static_cast<std::uint16_t>(p))));
  return names;
}

// ASSERT_TRUE needs a function returning void, and a failure leaves only this helper, not the
// calling test.
void AddNames(DataCatalog& c, const std::vector<std::u16string>& names) {
  for (const auto& n : names) ASSERT_TRUE(c.Add(n.c_str(), kFileRef, 0, 1, kTypeMARK, kCreatorQarn));
}

// The allocation limit is shared by the whole process, so it is lifted even when a test stops
// early.
class DataCatalogTest : public ::testing::Test {
 protected:
  void TearDown() override { catalog_test::FailAllocationsAfter(-1); }
};

TEST_F(DataCatalogTest, SortsCaselesslyAndFindsExactly) {
  DataCatalog c;
  AddNames(c, {u"beta", u"Alpha", u"gamma", u"alpha", u"Delta"});
  const auto sorted = InNameOrder(c);
  ASSERT_EQ(sorted.size(), 5u);
  // The two alphas sit next to each other, in either order.
  EXPECT_TRUE((sorted[0] == u"Alpha" && sorted[1] == u"alpha") || (sorted[0] == u"alpha" && sorted[1] == u"Alpha"));
  EXPECT_EQ(sorted[2], u"beta");
  EXPECT_EQ(sorted[3], u"Delta");
  EXPECT_EQ(sorted[4], u"gamma");
  // Item indexes follow adding order: beta 0, Alpha 1, gamma 2, alpha 3. Names that sort as equal
  // are still told apart by case, so "ALPHA" sorts with both alphas and yet matches neither.
  EXPECT_EQ(c.FindByName(u"alpha"), 3);
  EXPECT_EQ(c.FindByName(u"Alpha"), 1);
  EXPECT_EQ(c.FindByName(u"ALPHA"), -1);
  EXPECT_EQ(c.FindByName(u"alph"), -1);
}

TEST_F(DataCatalogTest, ComparisonKeepsItsSignForFarApartCharacters) {
  // U+FF41 lies more than 32767 above 'a': a difference narrowed to 16 bits
  // would put it first.
  EXPECT_LT(CatalogCompareNames(u"a", u"\uFF41"), 0);
  // In numbers, 65345 - 97 = 65248, which reads as -288 in a signed 16-bit value.
  EXPECT_GT(CatalogCompareNames(u"\uFF41", u"a"), 0);
  DataCatalog c;
  // The wide name is added first, so adding order alone would leave it at the front.
  AddNames(c, {u"\uFF41wide", u"b", u"a"});
  EXPECT_EQ(InNameOrder(c), (std::vector<std::u16string>{u"a", u"b", u"\uFF41wide"}));
}

TEST_F(DataCatalogTest, PositionsPastTheEnd) {
  DataCatalog empty;
  // An empty catalogue answers 0 for any position, the same value as a real first item. Callers
  // have to learn from NameAt or ItemInfo that nothing is there.
  EXPECT_EQ(empty.IndexAtPosition(0), 0);
  EXPECT_EQ(empty.IndexAtPosition(9), 0);
  EXPECT_EQ(empty.NameAt(0), nullptr);
  CatalogItemInfo info{};
  EXPECT_FALSE(empty.ItemInfo(0, &info));

  DataCatalog c;
  AddNames(c, {u"b", u"c", u"a"});
  EXPECT_EQ(c.IndexAtPosition(3), 1);  // "c", the last in name order
  EXPECT_EQ(c.IndexAtPosition(65535), 1);
  // Unlike positions, item indexes are not pulled back into range: 3 and -1 give null, and
  // ItemInfo returns false.
  EXPECT_EQ(c.NameAt(3), nullptr);
  EXPECT_EQ(c.NameAt(-1), nullptr);
  EXPECT_FALSE(c.ItemInfo(3, &info));
}

TEST_F(DataCatalogTest, RemovingInTheMiddleKeepsTheOtherNames) {
  DataCatalog c;
  AddNames(c, {u"one", u"two-two", u"three", u"four", u"five"});
  CatalogItemInfo info{};
  ASSERT_TRUE(c.ItemInfo(1, &info));
  EXPECT_TRUE(c.RemoveFile(info, false));
  // The same item description no longer matches anything, so a second removal reports false.
  EXPECT_FALSE(c.RemoveFile(info, false));
  ASSERT_EQ(c.Count(), 4);
  const std::vector<std::u16string> expected{u"one", u"three", u"four", u"five"};
  // The names share one pool, and "two-two" has a different length from its neighbours. Names
  // behind it would come out shifted if their places were not corrected.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(c.NameAt(i), expected[i]);
  EXPECT_EQ(InNameOrder(c), (std::vector<std::u16string>{u"five", u"four", u"one", u"three"}));
  // Another creator is another item.
  ASSERT_TRUE(c.ItemInfo(0, &info));
  // Name and type still match here; changing the creator alone is enough to make the removal fail.
  info.creator = 0;
  EXPECT_FALSE(c.RemoveFile(info, false));
}

TEST_F(DataCatalogTest, NameAndPoolLimits) {
  DataCatalog c;
  // 259 characters and the zero fill 260, the longest name taken; one more character is refused
  // and nothing is added.
  EXPECT_TRUE(c.Add(std::u16string(259, u'x').c_str(), kFileRef, 0, 0, kTypeMARK, kCreatorQarn));
  EXPECT_FALSE(c.Add(std::u16string(260, u'y').c_str(), kFileRef, 0, 0, kTypeMARK, kCreatorQarn));
  EXPECT_EQ(c.Count(), 1);

  DataCatalog full;
  int added = 0;
  // Each name is 200 characters, 201 with its zero. Letter and digit repeat together every 130
  // names, so the catalogue is also shown to accept duplicates.
  for (int i = 0; i < 400; ++i) {
    std::u16string name(199, static_cast<char16_t>(u'A' + i % 26));
    name += static_cast<char16_t>(u'0' + i % 10);
    if (!full.Add(name.c_str(), kFileRef, 0, 0, kTypeMARK, kCreatorQarn)) break;
    ++added;
  }
  // The pool grows by 260 characters and never passes 65535.
  EXPECT_LT(added, 400);
  EXPECT_LE(added * 201, 65535);
  // The last growth step may not fit, so up to 260 characters can stay unused. With 201 per name,
  // the two bounds allow between 324 and 326 names.
  EXPECT_GT((added + 1) * 201, 65535 - 260);
  // Reading each name back shows that growing the pool, and the refused add at the end, left the
  // earlier names whole.
  for (int i = 0; i < added; ++i) ASSERT_EQ(std::u16string(full.NameAt(i)).size(), 200u) << i;
}

TEST_F(DataCatalogTest, OperationsRefuseTheOtherKind) {
  DataCatalog c;
  CatalogItemInfo info{};
  info.type = kTypeCMap;
  // Calls for databases refuse the waypoint and track types, and calls for files refuse the map
  // and route types. This keeps a plain file from being handled through the database table, or a
  // database as a plain file.
  EXPECT_FALSE(c.AddDb(kTypeMARK, kFileRef));
  EXPECT_FALSE(c.AddDb(kTypeTRAK, kFileRef));
  EXPECT_FALSE(c.AddFile(kTypeCMap, kCreatorQarn, u"\\My Documents\\x.wpt"));
  EXPECT_FALSE(c.RemoveDb(kTypeMARK, kFileRef, false));
  EXPECT_FALSE(c.RemoveFile(info, false));
  EXPECT_FALSE(c.ScanFolder(kTypeRteP, kCreatorQarn, u"\\My Documents"));
  DataSourceDBRef ref{};
  EXPECT_FALSE(c.FindDbByFileName(kTypeTRAK, u"\\My Documents\\x.gpl", 0, &ref));
}

TEST_F(DataCatalogTest, FailedAllocationsLeaveTheCatalogueAsItWas) {
  DataCatalog c;
  AddNames(c, {u"b", u"a"});
  catalog_test::FailAllocationsAfter(0);
  EXPECT_FALSE(c.Add(u"c", kFileRef, 0, 0, kTypeMARK, kCreatorQarn));
  EXPECT_EQ(c.Count(), 2);
  // Without an index the catalogue counts as sorted in adding order.
  EXPECT_EQ(c.IndexAtPosition(0), 0);
  // By name "a" would come first, but with no memory for the index positions equal item indexes:
  // "b" stays at 0 and "a" at 1.
  EXPECT_EQ(c.IndexAtPosition(1), 1);
  EXPECT_TRUE(c.IsSorted());
  catalog_test::FailAllocationsAfter(-1);
  ASSERT_TRUE(c.Add(u"c", kFileRef, 0, 0, kTypeMARK, kCreatorQarn));
  // With memory back and an item added, the order is by name again: position 0 is "a", which is
  // item 1.
  EXPECT_EQ(c.IndexAtPosition(0), 1);
}

TEST_F(DataCatalogTest, FilesOfAFolder) {
  catalog_fixture::Root root;
  DataCatalog wpts, logs;
  EXPECT_TRUE(wpts.ScanFolder(kTypeMARK, kCreatorQarn, u"\\My Documents"));
  EXPECT_TRUE(logs.ScanFolder(kTypeTRAK, kCreatorQarn, u"\\My Documents"));
  ASSERT_EQ(wpts.Count(), 2);
  EXPECT_EQ(std::u16string(wpts.NameAt(0)), u"\\My Documents\\Home.wpt");
  CatalogItemInfo info{};
  ASSERT_TRUE(logs.ItemInfo(0, &info));
  EXPECT_EQ(std::u16string(info.name), u"\\My Documents\\Trip.gpl");
  EXPECT_EQ(info.size, 400u);
  // Plain files are listed with a creation date of 0, so the date says nothing for them.
  EXPECT_EQ(info.crDate, 0u);
  EXPECT_EQ(info.ref.volume, kDStorageMgrDmVolume);
  EXPECT_EQ(info.type, kTypeTRAK);
  // A folder without matches is no failure.
  EXPECT_TRUE(wpts.ScanFolder(kTypeMARK, kCreatorQarn, u"\\Storage Card"));
  // Far.wpt lies one level further down, in "Maps", and the scan does not go into subfolders.
  EXPECT_EQ(wpts.Count(), 2);

  // A path that would be too long ends the scan.
  const std::u16string deep = u"\\" + std::u16string(250, u'd');
  // The folder has 251 characters and "\long-name.wpt" adds 14, making 265, more than the 259 a
  // name may have. The folder name itself stays under the 255 bytes Linux allows.
  std::filesystem::create_directories(root.Linux(deep));
  root.WriteFile(deep + u"\\long-name.wpt", 5);
  EXPECT_FALSE(wpts.ScanFolder(kTypeMARK, kCreatorQarn, deep.c_str()));
  EXPECT_EQ(wpts.Count(), 2);
}

TEST_F(DataCatalogTest, RefreshAfterRenames) {
  catalog_fixture::Root root;
  DataCatalog wpts;
  ASSERT_TRUE(wpts.ScanFolder(kTypeMARK, kCreatorQarn, u"\\My Documents"));
  CatalogItemInfo home{};
  ASSERT_TRUE(wpts.ItemInfo(0, &home));
  std::filesystem::rename(root.Linux(u"\\My Documents\\Home.wpt"), root.Linux(u"\\My Documents\\House.wpt"));
  // Refresh takes the item as it was before the rename and the new path. The old item is dropped
  // and the new one appended, so House.wpt ends up at index 1, behind Work.wpt.
  EXPECT_TRUE(wpts.Refresh(kTypeMARK, home, u"\\My Documents\\House.wpt"));
  EXPECT_EQ(wpts.FindByName(u"\\My Documents\\House.wpt"), 1);
  EXPECT_EQ(wpts.FindByName(u"\\My Documents\\Home.wpt"), -1);

  // Renamed to a path that does not exist: the item is gone.
  ASSERT_TRUE(wpts.ItemInfo(0, &home));
  // Item 0 is now Work.wpt, whatever the variable is called. The old item is removed before the
  // new path proves missing, so a false result still leaves one item fewer.
  EXPECT_FALSE(wpts.Refresh(kTypeMARK, home, u"\\My Documents\\Nowhere.wpt"));
  EXPECT_EQ(wpts.Count(), 1);

  DataCatalog maps;
  DmSuppSetActivePath(u"\\My Documents");
  // This scan covers the active path set just above, so the map in the second folder is not found.
  ASSERT_TRUE(maps.ScanByTypeCreator(kTypeCMap, kCreatorQarn));
  ASSERT_EQ(maps.Count(), 1);
  CatalogItemInfo town{};
  ASSERT_TRUE(maps.ItemInfo(0, &town));
  EXPECT_EQ(std::u16string(town.name), u"HarborFalls.pdb");
  EXPECT_GT(town.size, 1000u);
  ASSERT_EQ(DStorageMgrRenameDb(town.ref, u"Harbor.pdb"), 0);
  // The reference in town still leads to the renamed database. The path is given in full, but the
  // item is listed by bare name again.
  EXPECT_TRUE(maps.Refresh(kTypeCMap, town, u"\\My Documents\\Harbor.pdb"));
  EXPECT_EQ(maps.FindByName(u"Harbor.pdb"), 0);
  ASSERT_TRUE(maps.ItemInfo(0, &town));
  // The last argument asks for the file to be deleted along with the item, as the check on the
  // disk below confirms.
  EXPECT_TRUE(maps.RemoveDb(kTypeCMap, town.ref, true));
  EXPECT_EQ(maps.Count(), 0);
  EXPECT_FALSE(std::filesystem::exists(root.Linux(u"\\My Documents\\Harbor.pdb")));
}

}  // namespace
