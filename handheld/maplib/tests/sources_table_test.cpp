// The source table and the tile iterator over builder-made map databases:
// the order of sources, the level slots, and the iterator checked against a
// brute-force scan over many random rectangles, with and without the
// sorted-tiles flag.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "map/storage.h"
#include "mapdb/mapdb.h"
#include "sources/source_table.h"
#include "testing/mapbuilder.h"
#include "tiles/cover.h"

namespace mb = mapbuilder;
using namespace maplib::view;

namespace {

struct TableHolder {
  SourceTable* t = SourceTableCreate();
  ~TableHolder() { SourceTableDestroy(t); }
};

geoRect G(const mb::Box& b) { return geoRect{b.xmin, b.ymin, b.xmax, b.ymax}; }

// What the test knows of a map it built: each directory entry's level and
// its tiles' boxes by record.
struct Model {
  struct Run {
    Int8 level;
    std::uint16_t first;
    std::vector<geoRect> boxes;
  };
  DataSourceDBRef ref{};
  std::vector<Run> runs;  // in directory order
};

class SourceTableTest : public ::testing::Test {
 protected:
  mb::MapFolder folder;

  // A map with the given runs of tiles (one directory entry each).
  Model Make(const char* name, std::uint8_t flags, const std::vector<std::pair<Int8, std::vector<mb::Box>>>& runs) {
    mb::MapBuilder b;
    b.Name(name).Flags(flags);
    Model m;
    for (const auto& [level, boxes] : runs) {
      std::vector<mb::Tile> tiles;
      std::vector<geoRect> rects;
      for (const mb::Box& box : boxes) {
        tiles.push_back(mb::Tile::Spanning(box));
        rects.push_back(G(box));
      }
      const std::uint16_t first = b.AddTiles(level, tiles);
      m.runs.push_back({level, first, rects});
    }
    m.ref = folder.Add((std::string(name) + ".pdb").c_str(), b.Build());
    return m;
  }

  // Every (source, record) the iterator yields, in order.
  static std::vector<std::pair<LocalID, std::uint16_t>> Walk(SourceTable* t, Int8 level, const geoRect& r,
                                                               bool restart) {
    std::vector<std::pair<LocalID, std::uint16_t>> out;
    TileIterState s;
    TileRef ref;
    bool first = restart;
    while (SourceTableNextTile(t, first, level, r, &s, &ref)) {
      first = false;
      EXPECT_EQ(ref.level, level);
      EXPECT_EQ(ref.type, kMapLayerCVec);
      EXPECT_TRUE(RectsIntersect(ref.rect, r));
      out.emplace_back(ref.source.localID, ref.record);
      if (out.size() > 100000) break;
    }
    return out;
  }
};

// A random staircase of tiles: every bound grows (or stays) from one tile
// to the next, so the tiles are ordered as the sorted-tiles flag promises.
std::vector<mb::Box> Staircase(std::mt19937& rng, std::size_t n, std::uint32_t x0, std::uint32_t y0) {
  std::uniform_int_distribution<std::uint32_t> step(0, 40), size(1, 120);
  std::vector<mb::Box> out;
  std::uint32_t xmin = x0, ymin = y0, xmax = x0, ymax = y0;
  for (std::size_t i = 0; i < n; ++i) {
    xmin += step(rng);
    ymin += step(rng);
    xmax = std::max(xmax, xmin + size(rng));
    ymax = std::max(ymax, ymin + size(rng));
    out.push_back({xmin, ymin, xmax, ymax});
  }
  return out;
}

// Rows of tiles from north to south, each row west to east, with uneven
// heights and widths inside each row's band: the order the sorted-tiles flag
// allows for, though a tile east of a rectangle may come before tiles that
// meet it in the next row.
std::vector<mb::Box> Rows(std::mt19937& rng, int rows, int cols, std::uint32_t x0, std::uint32_t y0) {
  std::uniform_int_distribution<std::uint32_t> inset(0, 400);
  std::vector<mb::Box> out;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const std::uint32_t x = x0 + 1500u * static_cast<std::uint32_t>(c), y = y0 + 1500u * static_cast<std::uint32_t>(r);
      out.push_back({x + inset(rng), y + inset(rng), x + 1499 - inset(rng), y + 1499 - inset(rng)});
    }
  return out;
}

std::vector<mb::Box> Scattered(std::mt19937& rng, std::size_t n, std::uint32_t x0, std::uint32_t y0,
                               std::uint32_t span) {
  std::uniform_int_distribution<std::uint32_t> pos(0, span), size(1, 3000);
  std::vector<mb::Box> out;
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t x = x0 + pos(rng), y = y0 + pos(rng);
    out.push_back({x, y, x + size(rng), y + size(rng)});
  }
  return out;
}

TEST_F(SourceTableTest, IteratorMatchesBruteForceOverRandomRectangles) {
  std::mt19937 rng(5);
  constexpr std::uint32_t X = 0x40000000, Y = 0x50000000;
  // Sorted: a long staircase (the skip-ahead crosses whole thousands), rows
  // of tiles at the same level, and a staircase at another level.
  const Model sorted = Make("Sorted", 0x11,
                            {{12, Staircase(rng, 2600, X, Y)},
                             {12, Rows(rng, 30, 40, X + 5000, Y)},
                             {13, Staircase(rng, 300, X, Y + 5000)}});
  // Unsorted: tiles anywhere, overlapping the sorted map.
  const Model loose = Make("Loose", 0x01,
                           {{12, Scattered(rng, 400, X, Y, 60000)}, {13, Scattered(rng, 50, X, Y, 60000)}});
  // Databases made in this process are written back at every last close;
  // holding them open keeps the iterator's own opens and closes cheap.
  DataSourceDBOpenRef keepSorted{}, keepLoose{};
  ASSERT_EQ(DStorageMgrOpen(sorted.ref, &keepSorted), 0);
  ASSERT_EQ(DStorageMgrOpen(loose.ref, &keepLoose), 0);
  struct Closer {
    DataSourceDBOpenRef a, b;
    ~Closer() {
      DStorageMgrClose(a);
      DStorageMgrClose(b);
    }
  } closer{keepSorted, keepLoose};
  TableHolder table;
  ASSERT_EQ(SourceTableAddPending(table.t, sorted.ref), 0);
  ASSERT_EQ(SourceTableAddPending(table.t, loose.ref), 0);
  ASSERT_EQ(SourceTableBuild(table.t), 0);
  ASSERT_EQ(table.t->pendingCount, 0);

  std::uniform_int_distribution<std::uint32_t> pos(0, 70000), size(0, 12000);
  for (int round = 0; round < 300; ++round) {
    const Int8 level = round % 3 == 2 ? 13 : 12;
    const std::uint32_t x = X + pos(rng), y = Y + pos(rng);
    const geoRect r{x, y, x + size(rng), y + size(rng)};

    std::vector<std::pair<LocalID, std::uint16_t>> want;
    const SourceLevel& slot = table.t->levels[level - kFirstTileLevel];
    for (UInt16 s = 0; s < slot.count; ++s) {
      const Model& m = slot.entries[s].source.localID == sorted.ref.localID ? sorted : loose;
      for (const Model::Run& run : m.runs) {
        if (run.level != level) continue;
        for (std::size_t i = 0; i < run.boxes.size(); ++i)
          if (RectsIntersect(run.boxes[i], r)) want.emplace_back(m.ref.localID, run.first + i);
      }
    }
    ASSERT_EQ(Walk(table.t, level, r, false), want) << "round " << round;
  }
}

TEST_F(SourceTableTest, LevelSlotsAndOrder) {
  const Model only13 = Make("Only13", 1, {{13, {{0x40000000, 0x50000000, 0x40001000, 0x50001000}}}});
  const Model big = Make("Big", 1,
                         {{12, {{0x40000000, 0x50000000, 0x40001000, 0x50001000},
                                {0x40001000, 0x50000000, 0x40002000, 0x50001000},
                                {0x40002000, 0x50000000, 0x40003000, 0x50001000}}},
                          {14, {{0x40000000, 0x50000000, 0x40001000, 0x50001000}}}});
  const Model small = Make("Small", 1, {{12, {{0x40000000, 0x50000000, 0x40003000, 0x50001000}}}});
  TableHolder table;
  for (const Model* m : {&only13, &big, &small, &big}) ASSERT_EQ(SourceTableAddPending(table.t, m->ref), 0);
  ASSERT_EQ(SourceTableBuild(table.t), 0);

  // Level 13 holds only the first map; level 12 the two others, the one
  // with fewer tiles first, each once though "Big" was queued twice.
  const SourceLevel& l13 = table.t->levels[11];
  ASSERT_EQ(l13.count, 1);
  EXPECT_EQ(l13.entries[0].source.localID, only13.ref.localID);
  const SourceLevel& l12 = table.t->levels[10];
  ASSERT_EQ(l12.count, 2);
  EXPECT_EQ(l12.entries[0].source.localID, small.ref.localID);
  EXPECT_EQ(l12.entries[1].source.localID, big.ref.localID);
  EXPECT_EQ(l12.entries[1].tiles, 3);
  EXPECT_EQ(l12.entries[1].rect.xmax, 0x40003000u);
  for (int l = 0; l < kTileLevels; ++l)
    if (l != 10 && l != 11) {
      EXPECT_EQ(table.t->levels[l].count, 0) << "slot " << l;
    }

  // Level 14 tiles are never handed out; neither are levels outside 2..13.
  const geoRect all{0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  TileIterState s;
  TileRef ref;
  EXPECT_FALSE(SourceTableNextTile(table.t, false, 14, all, &s, &ref));
  EXPECT_FALSE(SourceTableNextTile(table.t, false, 1, all, &s, &ref));
  EXPECT_EQ(Walk(table.t, 13, all, false).size(), 1u);
  EXPECT_EQ(Walk(table.t, 12, all, false).size(), 4u);

  // Loading a source again leaves one entry per level.
  ASSERT_EQ(SourceTableAddPending(table.t, big.ref), 0);
  ASSERT_EQ(SourceTableBuild(table.t), 0);
  EXPECT_EQ(table.t->levels[10].count, 2);

  // Removing a source takes it out of every slot and the pending list.
  ASSERT_EQ(SourceTableAddPending(table.t, big.ref), 0);
  EXPECT_EQ(SourceTableRemove(table.t, big.ref), 0);
  EXPECT_EQ(table.t->pendingCount, 0);
  ASSERT_EQ(table.t->levels[10].count, 1);
  EXPECT_EQ(table.t->levels[10].entries[0].source.localID, small.ref.localID);
}

TEST_F(SourceTableTest, SourcesThatAreNotMapsAreRefusedWhileOthersLoad) {
  const Model good = Make("Good", 1, {{12, {{0x40000000, 0x50000000, 0x40001000, 0x50001000}}}});
  mb::MapBuilder other;
  other.AddTile(12, mb::Tile::Spanning({0x40000000, 0x50000000, 0x40001000, 0x50001000}));
  const DataSourceDBRef route = folder.Add("Route.pdb", other.Build(), platform::FourCC("RteS"));
  const DataSourceDBRef missing = DataSourceMakeSourceRef(0, 998);
  TableHolder table;
  ASSERT_EQ(SourceTableAddPending(table.t, route), 0);
  ASSERT_EQ(SourceTableAddPending(table.t, good.ref), 0);
  ASSERT_EQ(SourceTableAddPending(table.t, missing), 0);
  ASSERT_EQ(SourceTableAddPending(table.t, route), 0);
  EXPECT_EQ(SourceTableBuild(table.t), mapErrBadData);
  EXPECT_EQ(table.t->pendingCount, 0);
  EXPECT_EQ(table.t->pending, nullptr);
  ASSERT_EQ(table.t->levels[10].count, 1);
  EXPECT_EQ(table.t->levels[10].entries[0].source.localID, good.ref.localID);

  // Restarting the iterator builds from the pending list too.
  SourceTableClear(table.t);
  ASSERT_EQ(SourceTableAddPending(table.t, good.ref), 0);
  EXPECT_EQ(Walk(table.t, 12, {0, 0, 0xFFFFFFFF, 0xFFFFFFFF}, true).size(), 1u);
}

// Directory entries that name tiles beyond the database or run backward:
// the iterator stops at the last record and never wraps; a backward entry
// counts no tiles.
TEST_F(SourceTableTest, DirectoryEntriesBeyondTheDatabase) {
  mb::MapBuilder b;
  b.Name("Damaged").Flags(0x11);
  const mb::Box box{0x40000000, 0x50000000, 0x40001000, 0x50001000};
  b.AddTiles(12, {mb::Tile::Spanning(box), mb::Tile::Spanning(box)});
  b.AddDirectoryEntry({box, 12, 2, 65535});
  b.AddDirectoryEntry({box, 12, 9, 3});
  b.AddDirectoryEntry({box, 13, 1, 65535});
  b.AddDirectoryEntry({box, 13, 1, 65535});
  b.EndRecord(false);
  const DataSourceDBRef ref = folder.Add("Damaged.pdb", b.Build());
  TableHolder table;
  ASSERT_EQ(SourceTableAddPending(table.t, ref), 0);
  ASSERT_EQ(SourceTableBuild(table.t), 0);
  ASSERT_EQ(table.t->levels[10].count, 1);
  EXPECT_EQ(table.t->levels[10].entries[0].tiles, 65535);  // 2 + 65534, saturated
  ASSERT_EQ(table.t->levels[11].count, 1);
  EXPECT_EQ(table.t->levels[11].entries[0].tiles, 65535);
  const geoRect all{0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  std::vector<std::uint16_t> records;
  for (const auto& [id, record] : Walk(table.t, 12, all, false)) records.push_back(record);
  EXPECT_EQ(records, (std::vector<std::uint16_t>{1, 2, 2}));
  EXPECT_EQ(Walk(table.t, 13, all, false).size(), 4u);  // records 1 and 2, twice
}

TEST_F(SourceTableTest, PendingListGrowsEightAtATime) {
  TableHolder table;
  for (UInt32 i = 1; i <= 9; ++i) ASSERT_EQ(SourceTableAddPending(table.t, DataSourceMakeSourceRef(0, i)), 0);
  EXPECT_EQ(table.t->pendingCount, 9);
  EXPECT_EQ(table.t->pendingCapacity, 16);
  SourceTableRemove(table.t, DataSourceMakeSourceRef(0, 4));
  EXPECT_EQ(table.t->pendingCount, 8);
  EXPECT_EQ(table.t->pending[3].localID, 5u);
}

// The order of entries is a strict weak ordering: type, volume, tile
// count, rectangle, layer, and for everything else equal the source.
TEST(SourceEntryCompare, OrdersAndBreaksTies) {
  auto entry = [](UInt32 type, Int32 volume, UInt16 tiles, UInt32 xmin, UInt32 id) {
    SourceEntry e;
    e.type = type;
    e.source = DataSourceDBRef{volume, 0, id};
    e.tiles = tiles;
    e.rect = geoRect{xmin, 0, xmin + 10, 10};
    return e;
  };
  const UInt32 other = platform::FourCC("XVec");
  const std::vector<SourceEntry> ordered = {
      entry(kMapLayerCVec, 1, 1, 0, 7),  entry(kMapLayerCVec, 1, 1, 0, 9), entry(kMapLayerCVec, 1, 1, 5, 1),
      entry(kMapLayerCVec, 1, 2, 0, 1),  entry(kMapLayerCVec, 2, 1, 0, 1), entry(kMapLayerCVec, 3, 1, 0, 1),
      entry(kMapLayerFVec, 1, 1, 0, 1),  entry(other, 1, 1, 0, 1),
  };
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    EXPECT_EQ(SourceEntryCompare(ordered[i], ordered[i]), 0);
    for (std::size_t j = i + 1; j < ordered.size(); ++j) {
      EXPECT_LT(SourceEntryCompare(ordered[i], ordered[j]), 0) << i << " before " << j;
      EXPECT_GT(SourceEntryCompare(ordered[j], ordered[i]), 0) << j << " after " << i;
    }
  }
}

}  // namespace
