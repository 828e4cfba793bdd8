// The search's working state and the routing records kept with an open map:
// the open queue against a plain heap with linear finds, marks that read as
// unwritten after a new search without being cleared, and a cache that a
// change to the map or its last close lets go of, so that a route made after
// a change is the changed map's.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "map/storage.h"
#include "route/network.h"
#include "route/record_cache.h"
#include "route/scratch.h"
#include "route/search.h"
#include "route/search_space.h"
#include "testing/roadgrid.h"

using namespace maplib::route;

namespace {

// The queue's rules written out plainly: entries numbered from 1, a climber
// stops below an equal parent, a sinker takes the left child unless the
// right one's key is lower and swaps unless that key is greater; finds scan.
struct PlainHeap {
  std::vector<HeapEntry> e{HeapEntry{}};
  UInt32 Count() const { return static_cast<UInt32>(e.size() - 1); }
  void Up(UInt32 i, HeapEntry x) {
    while (i >= 2 && e[i / 2].key > x.key) {
      e[i] = e[i / 2];
      i /= 2;
    }
    e[i] = x;
  }
  void Down(UInt32 i, HeapEntry x) {
    while (i <= Count() / 2) {
      UInt32 c = 2 * i;
      if (c + 1 <= Count() && e[c + 1].key < e[c].key) ++c;
      if (e[c].key > x.key) break;
      e[i] = e[c];
      i = c;
    }
    e[i] = x;
  }
  void Push(HeapEntry x) {
    e.push_back(x);
    Up(Count(), x);
  }
  void Pop() {
    const HeapEntry last = e.back();
    e.pop_back();
    if (Count()) Down(1, last);
  }
  void ReplaceTop(HeapEntry x) {
    if (!Count()) return Push(x);
    Down(1, x);
  }
  void ChangeKey(UInt32 i, UInt32 key) {
    if (i < 1 || i > Count() || e[i].key == key) return;
    HeapEntry x = e[i];
    const bool up = key < x.key;
    x.key = key;
    up ? Up(i, x) : Down(i, x);
  }
  // The walk that skips subtrees of greater keys finds what a scan in heap
  // order would, while the heap holds each pair once.
  UInt32 FindByValue(UInt32 v) const {
    for (UInt32 i = 1; i <= Count(); ++i)
      if (e[i].value == v) return i;
    return 0;
  }
};

// Over random pushes, pops, replacements and key changes the queue holds
// exactly the plain heap's entries, and every entry is found where it is,
// through the places while no value is queued twice and through the walks
// after one is; values of records laid out, of records not laid out and of
// boundary points past a record's table alike; and, as a search queues
// them, values that all have cells, given with their cells.
TEST(SearchSpace, TheQueueIsThePlainHeap) {
  struct Case {
    bool twice, withCells;
  };
  for (const Case kase : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    const bool twice = kase.twice;
    SCOPED_TRACE(twice ? "a value queued twice" : "every value once");
    SCOPED_TRACE(kase.withCells ? "cells given" : "no cells given");
    SearchSpace space;
    ASSERT_TRUE(space.LayOut(1, 300, 20));
    ASSERT_TRUE(space.LayOut(3, 50, 0));
    PlainHeap plain;
    std::mt19937 rng((twice ? 23 : 17) + (kase.withCells ? 100 : 0));
    std::vector<UInt32> unused;
    for (UInt32 i = 0; i < 300; ++i) unused.push_back(0x10000 | i);
    if (kase.withCells) {
      for (UInt32 j = 0; j < 20; ++j) unused.push_back(0x18000 | j);
      for (UInt32 i = 0; i < 50; ++i) unused.push_back(0x30000 | i);
    } else {
      for (UInt32 j = 0; j < 40; ++j) unused.push_back(0x18000 | j);  // 20 past the table
      for (UInt32 i = 0; i < 60; ++i) unused.push_back(0x30000 | i);  // 10 past the nodes
      for (UInt32 i = 0; i < 30; ++i) unused.push_back(0x50000 | i);  // a record not laid out
    }
    std::shuffle(unused.begin(), unused.end(), rng);
    auto cellOf = [&](UInt32 v) { return kase.withCells ? space.FindToUpdate(v) : nullptr; };
    auto next = [&]() {
      if (twice && plain.Count() > 5 && rng() % 50 == 0) return plain.e[1 + rng() % plain.Count()].value;
      const UInt32 v = unused.back();
      unused.pop_back();
      return v;
    };
    for (int step = 0; step < 400 && !unused.empty(); ++step) {
      const unsigned op = rng() % 10;
      const UInt32 key = rng() % 500;  // many equal keys
      if (op < 5 || plain.Count() == 0) {
        const HeapEntry x{next(), key};
        ASSERT_TRUE(space.Push(x.value, x.key, cellOf(x.value)));
        plain.Push(x);
      } else if (op < 6) {
        space.Pop();
        plain.Pop();
      } else if (op < 8) {
        const HeapEntry x{next(), key};
        space.ReplaceTop(x.value, x.key, cellOf(x.value));
        plain.ReplaceTop(x);
      } else {
        const UInt32 i = 1 + rng() % plain.Count();
        space.ChangeKey(i, key);
        plain.ChangeKey(i, key);
      }
      ASSERT_EQ(space.Count(), plain.Count()) << "step " << step;
      for (UInt32 i = 1; i <= plain.Count(); ++i) {
        const HeapEntry a = space.Read(i), b = plain.e[i];
        ASSERT_TRUE(a.value == b.value && a.key == b.key) << "step " << step << " entry " << i;
      }
      for (UInt32 i = 1; i <= plain.Count(); ++i) {
        const HeapEntry b = plain.e[i];
        const UInt32 first = plain.FindByValue(b.value);
        ASSERT_EQ(space.FindByValue(b.value), first) << "step " << step;
        ASSERT_EQ(space.Read(space.Find(b.value, b.key)).key, b.key);
        ASSERT_EQ(space.Find(b.value, b.key + 1000), 0u);
      }
    }
    EXPECT_EQ(space.FindByValue(0x70000), 0u);
    space.Begin();
    EXPECT_EQ(space.Count(), 0u);
    EXPECT_EQ(space.FindByValue(0x10000), 0u);
  }
}

// What a search wrote reads as never written after Begin, for a layout kept
// from an earlier routing state too; a boundary point's match is kept only
// within its search.
TEST(SearchSpace, ANewSearchReadsAsUnwrittenWithoutClearing) {
  SearchSpace space;
  for (int state = 0; state < 3; ++state) {
    if (state) space.NewLayout();
    // Laid out in another order each time, over the blocks kept before
    // (record 2's growing, then shrinking).
    const UInt16 nodes2 = state == 1 ? 48 : 32 - 8 * state;
    if (state % 2) {
      ASSERT_TRUE(space.LayOut(2, nodes2, 4));
      ASSERT_TRUE(space.LayOut(1, 64, 8));
    } else {
      ASSERT_TRUE(space.LayOut(1, 64, 8));
      ASSERT_TRUE(space.LayOut(2, nodes2, 4));
    }
    for (int search = 0; search < 3; ++search) {
      if (search) space.Begin();
      for (UInt32 id : {0x10005u, 0x1003Fu, 0x18003u, 0x20001u, 0x28002u, 0x18009u}) {
        const SearchSpace::Cell* c = space.Find(id);
        EXPECT_TRUE(c == nullptr || !space.Current(*c)) << std::hex << id;
        EXPECT_EQ(space.FindMatch(id), 0u);
        SearchSpace::Cell* w = space.Write(id);
        ASSERT_NE(w, nullptr) << std::hex << id;
        EXPECT_EQ(w->parent, 0u);
        EXPECT_EQ(w->cost, 0u);
        EXPECT_EQ(w->mark & (SearchSpace::kOpen | SearchSpace::kClosed), 0u);
        w->parent = id + 1;
        w->cost = 7;
        w->mark |= SearchSpace::kClosed;
        if (id & kBoundaryBit) space.NoteMatch(id, id ^ 0xFF);
      }
      EXPECT_EQ(space.FindMatch(0x18003), 0x18003u ^ 0xFF);
      EXPECT_EQ(space.FindMatch(0x18009), 0x18009u ^ 0xFF) << "past the table: kept apart";
      EXPECT_EQ(space.FindMatch(0x10005), 0u) << "a node has no match";
      EXPECT_EQ(space.Find(0x10040), nullptr) << "past the nodes";
      EXPECT_EQ(space.Write(0x30000), nullptr) << "a record not laid out";
    }
  }
}

// Routes over one grid map held open by its owner, made one after another,
// give what routes over the map opened afresh give; a record of the map
// changed in between (an edge made longer) changes the next route, and the
// cache the routes read through was let go.
class KeptRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    mapbuilder::GridSpec spec;
    spec.cols = 12;
    spec.rows = 10;
    spec.blockCols = 4;
    spec.blockRows = 5;
    spec.seed = 4;
    grid_ = mapbuilder::BuildRoadGrid(spec);
    map_ = folder_.Add("Kept.pdb", grid_.image);
  }
  void TearDown() override { TempDbDeleteStale(); }
  // The cost of the search from grid node a to grid node b.
  UInt32 Cost(int a, int b) {
    RoutingState* state = RoutingState::Create(1, &map_);
    EXPECT_EQ(state->NumberSource(0), errNone);
    const UInt32 seed = grid_.ids[b], target = grid_.ids[a];
    const SearchOutcome r = Search(state, &seed, 1, &target, 1, 0);
    UInt32 parent = 0, cost = 0;
    state->GetNode(r.targetReached, &parent, &cost);
    delete state;
    return r.found ? cost : 0;
  }
  mapbuilder::MapFolder folder_;
  mapbuilder::RoadGrid grid_;
  DataSourceDBRef map_{};
};

TEST_F(KeptRecords, AChangedMapIsReadAfresh) {
  const int a = grid_.Index(0, 0), b = grid_.Index(11, 9);
  const UInt32 fresh = Cost(a, b);
  ASSERT_GT(fresh, 0u);
  DataSourceDBOpenRef held{};
  ASSERT_EQ(DStorageMgrOpen(map_, &held), errNone);
  EXPECT_EQ(Cost(a, b), fresh);
  const auto cache = RoutingRecordCache::Of(held);
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(RoutingRecordCache::Of(held), cache) << "kept while the map is open";
  EXPECT_EQ(Cost(a, b), fresh) << "through the kept records and working state";

  // Every edge of the first routing record ten times as long, through a
  // writer's own open reference.
  const LocalID id = DmFindDatabase(0, "Kept.pdb");
  DmOpenRef writer = DmOpenDatabase(0, id, dmModeReadWrite);
  ASSERT_NE(writer, nullptr);
  const UInt16 record = grid_.image.routingRecords[0];
  const MemHandle h = DmGetRecord(writer, record);
  auto* p = static_cast<UInt8*>(MemHandleLock(h));
  const UInt16 nodes = static_cast<UInt16>((p[20] << 8) | p[21]);
  for (UInt16 i = 0; i < nodes; ++i) {
    const UInt32 list = (UInt32(p[28 + 10 * i + 8]) << 8) | p[28 + 10 * i + 9];
    for (UInt32 k = 0; k < p[list + 1]; ++k) {
      UInt8* e = p + list + 2 + 8 * k;
      const UInt32 length = ((UInt32(e[5]) << 16) | (UInt32(e[6]) << 8) | e[7]) * 10;
      const UInt8 bytes[3] = {UInt8(length >> 16), UInt8(length >> 8), UInt8(length)};
      ASSERT_EQ(DmWrite(p, list + 2 + 8 * k + 5, bytes, 3), errNone);
    }
  }
  MemHandleUnlock(h);
  DmReleaseRecord(writer, record, true);
  EXPECT_TRUE(cache->dropped());
  const UInt32 changed = Cost(a, b);
  EXPECT_GT(changed, fresh) << "the route crosses the first record";
  EXPECT_NE(RoutingRecordCache::Of(held), cache);
  DmCloseDatabase(writer);
  const auto kept = RoutingRecordCache::Of(held);
  DStorageMgrClose(held);
  EXPECT_TRUE(kept->dropped()) << "the last close lets go";
  EXPECT_EQ(Cost(a, b), changed);
}

}  // namespace
