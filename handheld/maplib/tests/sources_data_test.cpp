// Loading map databases into a map view, their properties, unloading, and
// name lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "map/data.h"
#include "map/dm.h"
#include "map/mem.h"
#include "map/view.h"
#include "mapdb/mapdb.h"
#include "sources/sources.h"
#include "testing/mapbuilder.h"
#include "view/view.h"

namespace mb = mapbuilder;
using namespace maplib::view;

namespace {

// Builds small map databases, loads them into a view and checks what the view keeps: its source
// list, the queue of pending sources, the dirty flag and the reported properties. A load puts a
// source in both the list and the queue. The level slots that the tile iterator reads are filled
// later, when SourceTableBuild or a restarted iterator drains the queue, so a test that inspects
// slots has to build first. The fixture gives each of its tests a fresh view, and its helpers read
// the view's own fields. The name list test at the end needs no view.
mb::MapBuilder Town(const std::string& name, std::uint16_t ctLength = 0) {
  mb::MapBuilder b;
  b.Name(name).Flags(0x12);
  b.header.info = 0xCAFEF00D;
  b.AddTile(12, mb::Tile::Spanning({0x40000000, 0x50000000, 0x40001000, 0x50001000}));
  // Length 0 leaves the section out altogether rather than adding an empty one.
  if (ctLength) b.AddSection({.tag = mb::kTagCT, .data = mb::Bytes(ctLength, 0)});
  return b;
}

class DataSources : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 294}), 0); }
  void TearDown() override { EXPECT_EQ(mapDestroy(map), 0); }

  DataSourceDBRef Add(const std::string& name, const mb::MapImage& image, std::uint32_t type = mb::kTypeCMap) {
    return folder.Add((name + ".pdb").c_str(), image, type);
  }
  std::vector<LocalID> Listed() const {
    std::vector<LocalID> out;
    for (UInt16 i = 0; i < LoadedSourceCount(map); ++i) {
      DataSourceDBRef r{};
      EXPECT_TRUE(LoadedSourceAt(map, i, &r));
      out.push_back(r.localID);
    }
    return out;
  }
  // No source table counts as nothing queued, so a test may ask this before any load has
  // succeeded.
  UInt16 Pending() const { return map->sources ? map->sources->pendingCount : 0; }
  // Called just before the step under test, so that a later Dirty() can only report what that step
  // did.
  void Clean() { mapSetDirty(map, 0); }
  bool Dirty() const {
    UInt8 d = 0;
    mapGetDirty(map, &d);
    return d != 0;
  }

  mb::MapFolder folder;
  MapHandle map = nullptr;
};

TEST_F(DataSources, LoadQueuesListsAndFillsProperties) {
  const DataSourceDBRef a = Add("Alpha", Town("Alpha", 10).Build());
  Clean();
  mapDataSourceProperties p;
  // The fill pattern makes the zero checks on the reserved fields meaningful: they pass only if
  // the load itself cleared those bytes.
  std::memset(&p, 0xEE, sizeof p);
  ASSERT_EQ(dataLoad(map, a, &p), 0);
  EXPECT_TRUE(Dirty());
  EXPECT_EQ(Listed(), std::vector<LocalID>{a.localID});
  EXPECT_EQ(Pending(), 1);
  EXPECT_STREQ(p.name, "Alpha");
  EXPECT_EQ(p.type, kMapLayerCVec);
  EXPECT_EQ(p.routable, 1);
  EXPECT_EQ(p.flags, 0x12);
  EXPECT_EQ(p.scale, 1.0);
  EXPECT_EQ(p.info, 0xCAFEF00Du);
  for (UInt8 b : p.reserved1) EXPECT_EQ(b, 0);
  for (UInt8 b : p.reserved3) EXPECT_EQ(b, 0);

  // The queued source reaches the tile iterator at its next restart.
  TileIterState s;
  TileRef ref;
  // The true argument is the restart that drains the queue. The rectangle spans the whole
  // coordinate range, so the one tile is bound to meet it; it sits in record 1, after the header
  // in record 0.
  EXPECT_TRUE(SourceTableNextTile(map->sources, true, 12, geoRect{0, 0, 0xFFFFFFFF, 0xFFFFFFFF}, &s, &ref));
  EXPECT_EQ(ref.source.localID, a.localID);
  EXPECT_EQ(ref.record, 1);
  EXPECT_EQ(Pending(), 0);

  EXPECT_EQ(dataLoad(nullptr, a, nullptr), mapErrNoView);
}

// Loading a source the view already has lists it once and only reports its
// properties.
TEST_F(DataSources, LoadingTwiceListsOnce) {
  const DataSourceDBRef a = Add("Alpha", Town("Alpha").Build());
  ASSERT_EQ(dataLoad(map, a, nullptr), 0);
  // The second load must still fill the properties, though it adds nothing. Pending stays at 1
  // because no build has run since the first load.
  mapDataSourceProperties p{};
  ASSERT_EQ(dataLoad(map, a, &p), 0);
  EXPECT_STREQ(p.name, "Alpha");
  EXPECT_EQ(Listed(), std::vector<LocalID>{a.localID});
  EXPECT_EQ(Pending(), 1);
}

// Both kinds of failure, a refused version and a database that cannot be opened, mark the view
// dirty, so a dirty view is no proof that a source was added.
TEST_F(DataSources, UnsupportedVersionChangesNothingButDirties) {
  mb::MapImage old = Town("Old").Build();
  old.SetVersion(350);
  const DataSourceDBRef a = Add("Old", old);
  Clean();
  EXPECT_EQ(dataLoad(map, a, nullptr), mapErrVersion);
  EXPECT_TRUE(Dirty());
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(Pending(), 0);
  // Without this second reset the last check would pass on the flag left by the version failure.
  Clean();
  EXPECT_EQ(dataLoad(map, DataSourceMakeSourceRef(0, 997), nullptr), dmErrCantOpen);
  EXPECT_TRUE(Dirty());
}

TEST_F(DataSources, SeventeenthLoadGrowsTheListToTwentyFour) {
  std::vector<LocalID> ids;
  for (int i = 0; i < 17; ++i) {
    const std::string name = "Map" + std::to_string(i);
    const DataSourceDBRef r = Add(name, Town(name).Build());
    ids.push_back(r.localID);
    ASSERT_EQ(dataLoad(map, r, nullptr), 0) << i;
    // The capacity is read after the load: i = 15 fills the sixteenth place with the capacity
    // still 16, and i = 16 forces the step of 8 to 24.
    EXPECT_EQ(map->sourceCapacity, i < 16 ? 16 : 24);
  }
  EXPECT_EQ(Listed(), ids);
  EXPECT_EQ(MemHandleSize(map->sourceList), 24u * kSourceRefSize);
}

// When the list cannot grow the source is not left queued (it would be
// drawn but never searched): 258 and nothing changes.
TEST_F(DataSources, ListThatCannotGrowRefusesTheLoad) {
  // Sixteen loads fill the list to its first capacity, so the next one has to resize the handle.
  for (int i = 0; i < 16; ++i) {
    const std::string name = "Full" + std::to_string(i);
    ASSERT_EQ(dataLoad(map, Add(name, Town(name).Build()), nullptr), 0);
  }
  const DataSourceDBRef extra = Add("Extra", Town("Extra").Build());
  const MemHandle list = map->sourceList;
  map->sourceList = 0xFFF0;  // a handle that cannot be resized
  EXPECT_EQ(dataLoad(map, extra, nullptr), memErrNotEnoughSpace);
  // The real handle goes back before the checks, since Listed() reads through it and TearDown
  // destroys the view that owns it.
  map->sourceList = list;
  EXPECT_EQ(Pending(), 16);
  EXPECT_EQ(Listed().size(), 16u);
  EXPECT_EQ(LoadedSourceIndex(map, extra), -1);
}

// A source that is not a map loads into the list (only the version is
// checked there); the tile iterator refuses it and still takes the others.
TEST_F(DataSources, NonMapSourceIsSkippedByTheIterator) {
  const DataSourceDBRef route = Add("Route", Town("Route").Build(), platform::FourCC("RteS"));
  const DataSourceDBRef a = Add("Alpha", Town("Alpha").Build());
  ASSERT_EQ(dataLoad(map, route, nullptr), 0);
  ASSERT_EQ(dataLoad(map, a, nullptr), 0);
  // The build reports the bad source but does not stop at it: the error comes back although Alpha,
  // queued after Route, reaches its slot.
  EXPECT_EQ(SourceTableBuild(map->sources), mapErrBadData);
  // Slots count from the first tile level, 2, so level 12 is slot 12 - 2 = 10.
  ASSERT_EQ(map->sources->levels[10].count, 1);
  EXPECT_EQ(map->sources->levels[10].entries[0].source.localID, a.localID);
}

TEST_F(DataSources, UnloadingOneOrAll) {
  const DataSourceDBRef a = Add("Alpha", Town("Alpha").Build());
  const DataSourceDBRef b = Add("Beta", Town("Beta").Build());
  const DataSourceDBRef c = Add("Gamma", Town("Gamma").Build());
  for (const auto& r : {a, b, c}) ASSERT_EQ(dataLoad(map, r, nullptr), 0);
  // Building first moves the three sources from the queue to the level slots, so the unloads below
  // have to clear the slots and not just the queue.
  SourceTableBuild(map->sources);
  // Adds a second name and a matching count, so the checks after the unload can see the list
  // return to its single entry "all".
  map->townNames.Insert(map->townNames.GetLength(), "Springfield");
  map->townCount = 2;

  Clean();
  ASSERT_EQ(dataUnloadSingleSource(map, b), 0);
  EXPECT_TRUE(Dirty());
  // The sources that remain keep their load order.
  EXPECT_EQ(Listed(), (std::vector<LocalID>{a.localID, c.localID}));
  EXPECT_EQ(map->sources->levels[10].count, 2);
  EXPECT_EQ(map->townCount, 1);
  EXPECT_STREQ(reinterpret_cast<const char*>(map->townNames.GetBuffer()), "all");

  // A source that is not loaded leaves the list as it is.
  ASSERT_EQ(dataUnloadSingleSource(map, b), 0);
  EXPECT_EQ(Listed().size(), 2u);
  EXPECT_FALSE(mapSourceIsQueried(map, a));

  Clean();
  ASSERT_EQ(dataUnload(map), 0);
  EXPECT_TRUE(Dirty());
  EXPECT_TRUE(Listed().empty());
  EXPECT_EQ(map->sources->levels[10].count, 0);
  // Loadable again afterwards.
  ASSERT_EQ(dataLoad(map, b, nullptr), 0);
  EXPECT_EQ(Listed(), std::vector<LocalID>{b.localID});

  EXPECT_EQ(dataUnload(nullptr), mapErrNoView);
  EXPECT_EQ(dataUnloadSingleSource(nullptr, a), mapErrNoView);
}

TEST_F(DataSources, InfoRoutableAndFallbacks) {
  struct Case {
    std::uint16_t ctLength;
    UInt8 routable;
  };
  // Covers no CT section, one of 8 bytes and one of 10. Only the last makes the map routable, so
  // the section's presence alone is not enough.
  for (const Case c : {Case{0, 0}, Case{8, 0}, Case{10, 1}}) {
    const std::string name = "Ct" + std::to_string(c.ctLength);
    const DataSourceDBRef r = Add(name, Town(name, c.ctLength).Build());
    mapDataSourceProperties p;
    ASSERT_EQ(dataInfo(r, &p), 0);
    EXPECT_EQ(p.routable, c.routable) << c.ctLength;
  }

  // A 32-character name fills the field with no terminator.
  const DataSourceDBRef full = Add("Full", Town(std::string(32, 'N')).Build());
  mapDataSourceProperties p;
  ASSERT_EQ(dataInfo(full, &p), 0);
  // The length is given explicitly because a string compare would read past the 32-byte field in
  // search of a terminator.
  EXPECT_EQ(std::string(p.name, 32), std::string(32, 'N'));

  // No header record: "Unknown", flags 0, and the lock's code.
  mb::MapImage empty = Town("Empty").Build();
  empty.records.clear();
  const DataSourceDBRef none = Add("Empty", empty);
  const Err err = dataInfo(none, &p);
  EXPECT_NE(err, 0);
  EXPECT_STREQ(p.name, "Unknown");
  EXPECT_EQ(p.flags, 0);

  EXPECT_EQ(dataInfo(DataSourceMakeSourceRef(0, 996), &p), dmErrCantOpen);
  // The name still held "Unknown" from the call before, so an empty name shows that a failed open
  // clears the field instead of using the fallback.
  EXPECT_EQ(p.name[0], 0);
}

TEST(NameListFindOrAdd, FindsIgnoringCaseAndAppends) {
  CDExtMem list;
  // Names lie end to end, each with its own terminator: 4 + 7 + 6 = 17 bytes, the last being the
  // literal's own closing zero.
  ASSERT_TRUE(list.SetData("all\0Boston\0Salem", 17));
  Int16 count = 3;
  EXPECT_EQ(NameListFindOrAdd(u"SALEM", &list, &count, 0), 2);
  EXPECT_EQ(NameListFindOrAdd(u"boston", &list, &count, 1), 1);
  // With the add flag 0 a missing name gives 0, which is also the index of "all"; a caller cannot
  // tell the two apart from the result.
  EXPECT_EQ(NameListFindOrAdd(u"Lowell", &list, &count, 0), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(NameListFindOrAdd(u"Lowell", &list, &count, 1), 3);
  EXPECT_EQ(count, 4);
  EXPECT_EQ(NameListFindOrAdd(u"LOWELL", &list, &count, 0), 3);
  // The appended name takes 7 bytes with its terminator, so the buffer grows from 17 to 24. It
  // keeps the case it was added with, and the later search for "LOWELL" does not change it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(list.GetBuffer()), 24),
            std::string("all\0Boston\0Salem\0Lowell\0", 24));
  EXPECT_EQ(NameListFindOrAdd(u"", &list, &count, 1), 0);
  EXPECT_EQ(NameListFindOrAdd(u"X", nullptr, &count, 1), 0);
  // A count that claims more entries than the buffer holds adds nothing.
  Int16 liar = 40;
  EXPECT_EQ(NameListFindOrAdd(u"Quincy", &list, &liar, 1), 0);
  EXPECT_EQ(liar, 40);
}

}  // namespace
