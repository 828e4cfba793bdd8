// Name lists over several loaded maps, in both modes, and the place names of
// a place key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "map/data.h"
#include "map/storage.h"
#include "platform/bytes.h"
#include "map/search.h"
#include "map/view.h"
#include "testing/mapbuilder.h"

namespace mb = mapbuilder;

namespace {

// Loads small maps made from lists of places and checks the state, town and zip names gathered
// from them. PlacesMap builds an image, the fixture's Load adds it to the map, and Names unpacks
// the buffer a list call filled. A null cursor asks for the whole list at once, without
// duplicates; a cursor makes a call add to the list, so cursor, list and count must be carried
// from call to call. Further tests cover the buffer limit, damaged counts, place keys and
// unloading.
mb::MapImage PlacesMap(std::vector<mb::Place> places) {
  mb::MapBuilder b;
  b.AddTile(12, mb::Tile::Spanning({0x40000000, 0x50000000, 0x40001000, 0x50001000}));
  b.Places(std::move(places));
  return b.Build();
}

// The buffer holds zero-terminated names back to back, so each step is the name's length plus one.
// count must come from the call that filled the list, since nothing else marks the end.
std::vector<std::string> Names(CDExtMem& list, Int16 count) {
  std::vector<std::string> out;
  const UInt8* p = list.GetBuffer();
  for (Int16 i = 0; i < count && p; ++i) {
    out.emplace_back(reinterpret_cast<const char*>(p));
    p += out.back().size() + 1;
  }
  return out;
}

class NameLists : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0); }
  // The loaded sources are released while the map handle still exists; the map itself goes last.
  void TearDown() override {
    dataDeInit();
    mapDestroy(map);
  }
  void Load(const char* name, const mb::MapImage& image, std::uint32_t type = mb::kTypeCMap) {
    ASSERT_EQ(dataLoad(map, folder.Add(name, image, type), nullptr), type == mb::kTypeCMap ? 0 : 0x8506);
  }
  mb::MapFolder folder;
  MapHandle map = nullptr;
};

TEST_F(NameLists, WholeListModeRemovesDuplicatesAcrossMaps) {
  Load("a.pdb", PlacesMap({{"WA", "MAIN", "98101"}, {"WA", "Ames", "98102"}, {"OR", "Salem", "97301"}}));
  Load("b.pdb", PlacesMap({{"WA", "MAIN", "98103"}, {"ID", "Boise", "83701"}}));
  CDExtMem list;
  Int16 count = 0;
  EXPECT_EQ(dataStateNames(map, count, list, nullptr), 1);
  // Names keep the order of their first appearance in load order: WA is in both maps but is listed
  // once, and ID from the second map comes last.
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all", "WA", "OR", "ID"}));
  EXPECT_EQ(dataTownNames(map, count, list, u"WA", nullptr), 1);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all", "MAIN", "Ames"}));
  // Both maps have a MAIN in WA with different zips, so one filter collects names from both.
  EXPECT_EQ(dataZipNames(map, count, list, u"WA", u"MAIN", nullptr), 1);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all", "98101", "98103"}));
  // A null state means no filter, so towns of every state appear.
  EXPECT_EQ(dataTownNames(map, count, list, nullptr, nullptr), 1);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all", "MAIN", "Ames", "Salem", "Boise"}));
}

TEST_F(NameLists, CursorModeAddsOneNamePerCallAcrossMaps) {
  Load("a.pdb", PlacesMap({{"WA", "MAIN", "98101"}, {"OR", "Salem", "97301"}}));
  Load("b.pdb", PlacesMap({{"WA", "MAIN", "98103"}}));
  CDExtMem list;
  Int16 count = 0;
  UInt32 cursor = 0;
  std::vector<Int16> results;
  for (int i = 0; i < 6; ++i) results.push_back(dataTownNames(map, count, list, nullptr, &cursor));
  // Once the list is complete, further calls keep returning 0 and the list stays at its four
  // entries.
  EXPECT_EQ(results, (std::vector<Int16>{1, 1, 1, 0, 0, 0}));
  // "all" first, then one name per call; duplicates stay in this mode.
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all", "MAIN", "Salem", "MAIN"}));
}

TEST_F(NameLists, ASourceThatIsNotAMapIsSkippedInWholeListMode) {
  Load("a.pdb", PlacesMap({{"WA", "Ames", "98101"}}));
  // A database of another type that still passes the version check.
  const DataSourceDBRef other = folder.Add("other.pdb", PlacesMap({{"TX", "Austin", "73301"}}), platform::FourCC("Othr"));
  ASSERT_EQ(dataLoad(map, other, nullptr), 0);
  // Loaded after the foreign source to show that the walk goes on past it: OR is listed, TX is
  // not.
  Load("c.pdb", PlacesMap({{"OR", "Salem", "97301"}}));
  CDExtMem list;
  Int16 count = 0;
  EXPECT_EQ(dataStateNames(map, count, list, nullptr), 1);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all", "WA", "OR"}));
}

TEST_F(NameLists, WholeListModeStopsCleanlyAtTheBufferLimit) {
  for (char letter : {'a', 'b'}) {
    std::vector<mb::Place> places;
    // The number keeps the names distinct, or duplicate removal would shrink the list. With its
    // terminator a name takes 242 to 244 bytes, so one map needs 48,690 bytes and both need
    // 97,380, more than the 65,535 available.
    for (int i = 0; i < 200; ++i) places.push_back({"WA", std::string(240, letter) + std::to_string(i), "98101"});
    Load(std::string(1, letter).append(".pdb").c_str(), PlacesMap(places));
  }
  CDExtMem list;
  Int16 count = 0;
  EXPECT_EQ(dataTownNames(map, count, list, nullptr, nullptr), 1);
  EXPECT_GT(count, 200);
  EXPECT_LT(count, 401);  // not all of them fit
  const auto names = Names(list, count);
  std::size_t used = 0;
  for (const auto& n : names) used += n.size() + 1;
  EXPECT_LE(used, 65535u);
  // The last name comes from the second map, so the list was cut within that map and not between
  // the two.
  EXPECT_EQ(names.back().substr(0, 3), "bbb");
}

TEST_F(NameLists, NoSourcesGivesAllAndZero) {
  CDExtMem list;
  // Starts at 7 so that the call has to set it: the list holds "all" even though the result is 0.
  Int16 count = 7;
  EXPECT_EQ(dataStateNames(map, count, list, nullptr), 0);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all"}));
  EXPECT_EQ(dataStateNames(MAP_RELEASE_NAME_CACHE, count, list, nullptr), 1);
}

TEST_F(NameLists, DamagedCountsStayInsideTheSection) {
  mb::MapImage image = PlacesMap({{"WA", "Ames", "98101"}});
  // The image now claims 5000 places but holds one.
  image.ClaimPlaceCount(5000);
  Load("a.pdb", image);
  CDExtMem list;
  Int16 count = 0;
  EXPECT_EQ(dataTownNames(map, count, list, nullptr, nullptr), 1);
  EXPECT_EQ(Names(list, count).front(), "all");
  WChar state[256], town[256], zip[256];
  // Key 4000 lies below the claimed count but past the real data; the call succeeds and gives an
  // empty state.
  EXPECT_EQ(dataGetPrimInfo(map, 4000, state, town, zip), 0);
  EXPECT_EQ(state[0], 0);
}

TEST_F(NameLists, PrimInfoOfAPlaceKey) {
  Load("a.pdb", PlacesMap({{"WA", "Ames", "98101"}, {"OR", "Salem", "97301"}}));
  WChar state[256], town[256], zip[256];
  // The low 16 bits of a key number the place and the high bits the source, so 1 is the second
  // place of the first map.
  ASSERT_EQ(dataGetPrimInfo(map, 1, state, town, zip), 0);
  EXPECT_EQ(std::u16string(state), u"OR");
  EXPECT_EQ(std::u16string(town), u"Salem");
  EXPECT_EQ(std::u16string(zip), u"97301");
  // Puts text back in the buffer so that the failing call, for a second source that is not loaded,
  // is seen to clear it. The zip buffer may be null.
  state[0] = u'x';
  EXPECT_EQ(dataGetPrimInfo(map, 1u << 16, state, town, nullptr), 0x8206);
  EXPECT_EQ(state[0], 0);
  EXPECT_EQ(town[0], 0);
}

TEST_F(NameLists, UnloadingReleasesTheCachedPool) {
  Load("a.pdb", PlacesMap({{"WA", "Ames", "98101"}}));
  // Added without Load because the reference is needed again for unloading and deleting.
  const DataSourceDBRef b = folder.Add("b.pdb", PlacesMap({{"OR", "Salem", "97301"}}));
  ASSERT_EQ(dataLoad(map, b, nullptr), 0);
  CDExtMem list;
  Int16 count = 0;
  UInt32 cursor = 1u << 16;  // resume at the second map: its pool is cached
  EXPECT_EQ(dataStateNames(map, count, list, &cursor), 1);
  EXPECT_EQ(dataUnloadSingleSource(map, b), 0);
  // The second map's database can go: nothing holds it open any more.
  EXPECT_EQ(DStorageMgrDeleteDb(b), 0);
  cursor = 0;
  EXPECT_EQ(dataStateNames(map, count, list, nullptr), 1);
  EXPECT_EQ(Names(list, count), (std::vector<std::string>{"all", "WA"}));
}

}  // namespace
