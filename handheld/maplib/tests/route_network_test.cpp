// Road network reading: numbering, record look-up, snapping, boundary
// matching and damaged records.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "map/dm.h"
#include "map/route.h"
#include "route/network.h"
#include "route/scratch.h"
#include "testing/mapbuilder.h"
#include "testing/roadgrid.h"

namespace {

using namespace maplib::route;
using mapbuilder::Box;
using mapbuilder::DirEntry;
using mapbuilder::MapBuilder;
using mapbuilder::RoutingRecord;

constexpr std::uint32_t X0 = 0x7F000000, Y0 = 0x7F000000, S = 1000;

// Three nodes on an east-west line: 0 - 1 two-way, 1 -> 2 one-way (listed
// only at 2), all of class 4.
RoutingRecord Line(std::uint32_t x0 = X0) {
  RoutingRecord r;
  r.box = {x0, Y0 - S, x0 + 2 * S, Y0 + S};
  r.nodes = {{x0, Y0, 0, {{1, 0, 4, 200}}}, {x0 + S, Y0, 0, {{0, 0, 4, 200}}}, {x0 + 2 * S, Y0, 0, {{1, 0, 4, 200}}}};
  return r;
}

mapbuilder::MapImage Map(std::vector<RoutingRecord> recs, std::uint16_t level = 12) {
  MapBuilder b;
  b.Name("Net");
  DirEntry d;
  d.box = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  d.level = level;
  d.first = 0;
  d.last = static_cast<std::uint16_t>(recs.size() - 1);
  b.Routing(std::move(recs), {d});
  return b.Build();
}

class Network : public ::testing::Test {
 protected:
  RoutingState* Open(std::vector<DataSourceDBRef> refs) {
    state_ = RoutingState::Create(static_cast<UInt16>(refs.size()), refs.data());
    return state_;
  }
  void TearDown() override {
    delete state_;
    TempDbDeleteStale();
  }
  mapbuilder::MapFolder folder_;
  RoutingState* state_ = nullptr;
};

TEST_F(Network, SnapPicksTheNearestSegmentAndItsDirection) {
  RoutingState* st = Open({folder_.Add("Net.pdb", Map({Line()}))});
  ASSERT_NE(st, nullptr);
  UInt32 a = 0, b = 0;
  UInt8 oneWay = 9;
  // Exactly on the two-way segment 0 - 1.
  ASSERT_EQ(st->Snap(X0 + S / 2, Y0, &a, &b, &oneWay), errNone);
  EXPECT_EQ(oneWay, 0);
  EXPECT_EQ(a, 0x10001u);  // the neighbour end
  EXPECT_EQ(b, 0x10000u);  // the node end, found first in table order
  // Beside the one-way segment 1 -> 2, listed only at node 2.
  ASSERT_EQ(st->Snap(X0 + 3 * S / 2, Y0 + 40, &a, &b, &oneWay), errNone);
  EXPECT_EQ(oneWay, 1);
  EXPECT_EQ(a, 0x10001u);
  EXPECT_EQ(b, 0x10002u);
  // Outside every record.
  EXPECT_EQ(st->Snap(X0 + 10 * S, Y0, &a, &b, &oneWay), mapErrStopOutside);
}

TEST_F(Network, ALongSegmentIsFoundBesideItsMiddle) {
  // Two nodes about 100 km apart: the dot products of the snap pass 32 bits.
  const std::uint32_t far = 7500000;
  RoutingRecord r;
  r.box = {X0, Y0 - S, X0 + far, Y0 + S};
  r.nodes = {{X0, Y0, 0, {{1, 0, 4, 0xFFFFFF}}}, {X0 + far, Y0, 0, {{0, 0, 4, 0xFFFFFF}}}};
  RoutingState* st = Open({folder_.Add("Long.pdb", Map({r}))});
  ASSERT_NE(st, nullptr);
  UInt32 a = 0, b = 0;
  UInt8 oneWay = 9;
  ASSERT_EQ(st->Snap(X0 + far / 2, Y0 + 20, &a, &b, &oneWay), errNone);
  EXPECT_EQ(a, 0x10001u);
  EXPECT_EQ(b, 0x10000u);
  EXPECT_EQ(oneWay, 0);
}

TEST_F(Network, FirstSourceInTheCallersOrderWinsAndLowLevelsAreNotUsed) {
  const DataSourceDBRef low = folder_.Add("Low.pdb", Map({Line()}, 10));
  const DataSourceDBRef first = folder_.Add("First.pdb", Map({Line()}));
  const DataSourceDBRef second = folder_.Add("Second.pdb", Map({Line(), Line()}));
  RoutingState* st = Open({low, second, first});
  ASSERT_NE(st, nullptr);
  // 'Second' is the first with a level above 10: it gets numbers 1 and 2.
  EXPECT_EQ(st->RecordHoldingPoint(X0, Y0), 1);
  UInt16 source = 9, record = 0;
  ASSERT_EQ(st->Locate(1, &source, &record), errNone);
  EXPECT_EQ(source, 1);
  EXPECT_EQ(st->Locate(3, &source, &record), mapErrBadData);
  // Numbers stay with the source for the call, in the order first used.
  ASSERT_EQ(st->NumberSource(2), errNone);
  EXPECT_EQ(st->GlobalId(2, record, 0) >> 16, 3u);
  EXPECT_EQ(st->GlobalId(1, record, 0) >> 16, 1u);
}

TEST_F(Network, BoundaryPointsMatchTheNodeOfTheAdjacentRecordKeepingTheFirstMatch) {
  // Record A (x0 .. x0 + 2S) with a boundary point at x0 + 3S, where record
  // B holds two nodes on one point: one on a highway, one not.
  RoutingRecord a = Line();
  a.box.xmax = X0 + 3 * S - 1;
  a.boundary = {{X0 + 3 * S, Y0}};
  a.nodes[2].edges.push_back({0x8000, 0, 1, 100});
  RoutingRecord b;
  b.box = {X0 + 3 * S, Y0 - S, X0 + 5 * S, Y0 + S};
  b.nodes = {{X0 + 3 * S, Y0, 0x00, {}}, {X0 + 3 * S, Y0, 0x02, {}}, {X0 + 4 * S, Y0, 0, {{0, 0, 4, 10}}}};
  RoutingState* st = Open({folder_.Add("Net.pdb", Map({a, b}))});
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(st->NumberSource(0), errNone);
  const UInt32 bp = 0x18000;
  Neighbour nb[10];
  // Outside search mode: one connector per flag.
  ASSERT_EQ(st->Neighbours(bp, nb, 10, false), 1) << "the first match found is kept for both flags";
  EXPECT_EQ(nb[0].classByte, kConnectorClass);
  EXPECT_EQ(nb[0].length, 0u);
  ASSERT_EQ(st->Reset(), errNone);
  // Reached from node 2 over a class-1 edge: the highway node.
  st->SetNode(bp, 0x10002, 5);
  ASSERT_EQ(st->Neighbours(bp, nb, 10, true), 1);
  EXPECT_EQ(nb[0].id, 0x20001u);
  ASSERT_EQ(st->Reset(), errNone);
  ASSERT_EQ(st->Neighbours(bp, nb, 10, true), 1);
  EXPECT_EQ(nb[0].id, 0x20000u);
}

TEST_F(Network, DamagedRecordsGiveCodesNotCrashes) {
  struct Case {
    const char* what;
    void (*damage)(mapbuilder::MapImage&);
  };
  const Case cases[] = {
      {"node count past the record", [](mapbuilder::MapImage& m) { m.ClaimNodeCount(0, 5000); }},
      {"edge list offset past the end", [](mapbuilder::MapImage& m) { m.PatchBE16(m.routingRecords[0], 28 + 8, 0xFFF0); }},
      {"edge count past the end", [](mapbuilder::MapImage& m) { m.PatchU8(m.routingRecords[0], 58 + 1, 200); }},
      {"target past the nodes", [](mapbuilder::MapImage& m) { m.PatchBE16(m.routingRecords[0], 58 + 2, 0x0100); }},
      {"link past the table", [](mapbuilder::MapImage& m) { m.PatchBE16(m.routingRecords[0], 58 + 2, 0x8123); }},
      {"boundary table past the end", [](mapbuilder::MapImage& m) { m.PatchBE16(m.routingRecords[0], 22, 0xFFFE); }},
      {"short record", [](mapbuilder::MapImage& m) { m.Truncate(m.routingRecords[0], 20); }},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mapbuilder::MapImage img = Map({Line()});
    c.damage(img);
    const std::string name = "Bad" + std::to_string(n++) + ".pdb";
    const DataSourceDBRef ref = folder_.Add(name.c_str(), img);
    const geoPoint stops[2] = {{X0 + 100, Y0 + 10}, {X0 + 2 * S - 100, Y0 + 10}};
    const UInt16 r = RouteBetweenGeopoints(1, &ref, 2, stops, "Bad.rte", "a", "b", 0, nullptr, nullptr, nullptr,
                                           nullptr);
    EXPECT_TRUE(r == mapErrBadData || r == mapErrNoPath || r == mapErrStopOutside || r == 0) << std::hex << r;
    if (LocalID id = DmFindDatabase(0, "Bad.rte")) DmDeleteDatabase(0, id);
  }
}

TEST_F(Network, ARecordWithoutNodesGivesNoCandidate) {
  mapbuilder::MapImage img = Map({Line()});
  img.ClaimNodeCount(0, 0);
  const DataSourceDBRef ref = folder_.Add("Empty.pdb", img);
  const geoPoint stops[2] = {{X0 + 100, Y0}, {X0 + 1500, Y0}};
  EXPECT_EQ(RouteBetweenGeopoints(1, &ref, 2, stops, "Empty.rte", "a", "b", 0, nullptr, nullptr, nullptr, nullptr),
            mapErrBadData);
  EXPECT_EQ(DmFindDatabase(0, "Empty.rte"), 0u);
}

TEST_F(Network, ACtSectionOfAnotherVersionIsNotNumbered) {
  MapBuilder b;
  RoutingRecord r = Line();
  DirEntry d;
  d.box = {0, 0, 0xFFFFFFFF, 0xFFFFFFFF};
  d.level = 12;
  b.Routing({r}, {d});
  mapbuilder::MapImage img = b.Build();
  // The 'CT' data is the last section of record 0: version at its start.
  const auto& rec0 = img.records[0];
  std::size_t at = 0;
  for (std::size_t i = img.sectionListOffset + 2; i + 4 <= rec0.size(); i += 4 + ((rec0[i + 2] << 8) | rec0[i + 3]))
    if (((rec0[i] << 8) | rec0[i + 1]) == mapbuilder::kTagCT) at = i + 4;
  ASSERT_NE(at, 0u);
  img.PatchBE16(0, at, 101);
  RoutingState* st = Open({folder_.Add("V101.pdb", img)});
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->NumberSource(0), mapErrBadData);
  EXPECT_EQ(st->RecordHoldingPoint(X0, Y0), 0);
}

// The per-node bookkeeping (parent and cost, open and closed flags) of nodes
// and boundary points across several routing records, written and read in a
// random order with resets between, against a plain model: reads of nodes
// never written give zeros, and every write is read back wherever the
// records were first touched from and however their flag records grew.
TEST_F(Network, NodeBookkeepingReadsBackWhatWasWritten) {
  mapbuilder::GridSpec layout;
  layout.cols = 20;
  layout.rows = 14;
  layout.blockCols = 7;
  layout.blockRows = 5;
  layout.seed = 3;
  const mapbuilder::RoadGrid grid = mapbuilder::BuildRoadGrid(layout);
  RoutingState* st = Open({folder_.Add("Grid.pdb", grid.image)});
  ASSERT_NE(st, nullptr);
  ASSERT_EQ(st->NumberSource(0), errNone);
  std::vector<UInt32> ids(grid.ids.begin(), grid.ids.end());
  Neighbour nb[10];
  for (const UInt32 id : grid.ids) {
    const int n = st->Neighbours(id, nb, 10, false);
    for (int k = 0; k < n; ++k)
      if (nb[k].id & kBoundaryBit) ids.push_back(nb[k].id);
  }
  ASSERT_GT(ids.size(), grid.ids.size()) << "the grid has boundary points";

  std::mt19937 rng(5);
  std::map<UInt32, std::pair<UInt32, UInt32>> entries;
  std::set<UInt32> open, closed;
  for (int step = 0; step < 60000; ++step) {
    const UInt32 id = ids[rng() % ids.size()];
    switch (rng() % 9) {
      case 0:
      case 1: {
        const UInt32 parent = rng(), cost = rng();
        st->SetNode(id, parent, cost);
        entries[id] = {parent, cost};
        break;
      }
      case 2:
      case 3: {
        const bool v = rng() % 3 != 0;
        st->SetOpen(id, v);
        if (v) open.insert(id); else open.erase(id);
        break;
      }
      case 4: {
        const bool v = rng() % 3 != 0;
        st->SetClosed(id, v);
        if (v) closed.insert(id); else closed.erase(id);
        break;
      }
      case 8:
        if (rng() % 500 == 0) {
          ASSERT_EQ(st->Reset(), errNone);
          entries.clear();
          open.clear();
          closed.clear();
          break;
        }
        [[fallthrough]];
      default: {
        UInt32 parent = 1, cost = 1;
        st->GetNode(id, &parent, &cost);
        const auto it = entries.find(id);
        const std::pair<UInt32, UInt32> want = it == entries.end() ? std::pair<UInt32, UInt32>{0, 0} : it->second;
        ASSERT_EQ(parent, want.first) << std::hex << id << " at step " << std::dec << step;
        ASSERT_EQ(cost, want.second) << std::hex << id << " at step " << std::dec << step;
        ASSERT_EQ(st->IsOpen(id), open.count(id) == 1) << std::hex << id << " at step " << std::dec << step;
        ASSERT_EQ(st->IsClosed(id), closed.count(id) == 1) << std::hex << id << " at step " << std::dec << step;
      }
    }
  }
}

}  // namespace

// The search's neighbour lists come from each record's edge lists decoded
// once and kept with the map's records: for every node of every record (and
// an index past the nodes) they are the lists Neighbours gives in search
// mode, over records with links, boundary points, empty entries and damaged
// targets, for a full and a short capacity, in a state that decodes the
// lists and in one that takes the kept ones, and with the kept lists off.
// What Near reads for a record's nodes is what the calls for any identifier
// give (cell, position, decoded edges), and it covers every node of a record
// with decoded lists and none without; a node's lists repeat a far node
// exactly when two of its decoded edges end at the same node.
TEST_F(Network, SearchNeighboursAreTheRecordsEdgeListsAsNeighboursReadThem) {
  // Record A (map record 1): node 0 with more edges than a list holds, of
  // every kind; record B (map record 2) reached by a link.
  RoutingRecord a = Line();
  a.box.xmax = X0 + 3 * S - 1;
  a.boundary = {{X0 + 3 * S, Y0}};
  a.links = {{2, 1}, {0, 0}, {7, 1}, {2, 0x8000}};  // to B, outside the routing records twice, a boundary index
  a.nodes[0].edges = {{1, 3, 4, 200},      {0xFFFF, 0, 4, 1}, {0x0100, 0, 4, 2}, {0x8000, 5, 1, 0},
                      {0x8001, 6, 2, 77},  {0x8002, 0, 4, 3}, {0x8003, 0, 4, 4}, {0x8004, 0, 4, 5},
                      {0x8009, 0, 4, 6},   {2, 7, 0x13, 0xFFFFFF}, {1, 8, 5, 9}, {2, 9, 6, 10},
                      {1, 10, 7, 11},      {2, 11, 8, 12}, {1, 12, 9, 13}};
  RoutingRecord b;
  b.box = {X0 + 3 * S, Y0 - S, X0 + 5 * S, Y0 + S};
  b.nodes = {{X0 + 3 * S, Y0, 0x00, {{1, 0, 4, 10}}}, {X0 + 4 * S, Y0, 0, {{0, 0, 4, 10}, {0x8000, 0, 4, 1}}}};
  mapbuilder::GridSpec layout;
  layout.cols = 9;
  layout.rows = 7;
  layout.blockCols = 4;
  layout.blockRows = 3;
  layout.oneWayShare = 0.3;
  layout.classes = true;
  const DataSourceDBRef maps[] = {folder_.Add("Kinds.pdb", Map({a, b})),
                                  folder_.Add("Grid.pdb", mapbuilder::BuildRoadGrid(layout).image)};
  for (const DataSourceDBRef& map : maps) {
    // Held open, so that the second state finds the lists the first kept.
    DataSourceDBOpenRef held{};
    ASSERT_EQ(DStorageMgrOpen(map, &held), errNone);
    for (const bool decoded : {true, true, false}) {
      for_tests::UseDecodedEdges(decoded);
      RoutingState* st = RoutingState::Create(1, &map);
      ASSERT_NE(st, nullptr);
      ASSERT_EQ(st->NumberSource(0), errNone);
      UInt16 source = 0, record = 0;
      for (UInt16 g = 1; st->Locate(g, &source, &record) == errNone; ++g) {
        // Its cells laid out (a node written as never written).
        ASSERT_EQ(st->SetNode(UInt32{g} << 16, 0, 0), 1);
        const RoutingState::NearRecord near = st->Near(UInt32{g} << 16);
        for (UInt32 i = 0; i <= 20; ++i) {
          const UInt32 id = (UInt32{g} << 16) | i;
          geoPoint at{};
          const bool node = st->NodePoint(id, &at) == errNone;
          EXPECT_EQ(near.Index(id) < near.nodes, node && decoded) << std::hex << id;
          if (near.Index(id) < near.nodes) {
            EXPECT_EQ(near.cells + near.Index(id), st->Look(id)) << std::hex << id;
            const geoPoint p = near.Point(near.Index(id));
            EXPECT_TRUE(p.x == at.x && p.y == at.y) << std::hex << id;
            const SearchEdge *from = nullptr, *end = nullptr, *wantFrom = nullptr, *wantEnd = nullptr;
            UInt32 base = 0;
            near.Edges(near.Index(id), 3, &from, &end);
            ASSERT_TRUE(st->DecodedEdges(id, 3, &wantFrom, &wantEnd, &base));
            EXPECT_TRUE(from == wantFrom && end == wantEnd && near.base == base) << std::hex << id;
            near.Edges(near.Index(id), 255, &from, &end);
            bool repeats = false;
            for (const SearchEdge* x = from; x != end; ++x)
              for (const SearchEdge* y = from; y != x; ++y) repeats = repeats || x->node == y->node;
            EXPECT_EQ(near.edges->Repeats(near.Index(id)), repeats) << std::hex << id;
          }
          for (const int capacity : {10, 3}) {
            SCOPED_TRACE(testing::Message() << std::hex << "node " << id << " capacity " << capacity);
            Neighbour want[10], got[10];
            const int n = st->Neighbours(id, want, capacity, true);
            ASSERT_EQ(st->SearchNeighbours(id, got, capacity), n);
            for (int k = 0; k < n; ++k) {
              EXPECT_EQ(got[k].id, want[k].id) << k;
              EXPECT_EQ(got[k].classByte, want[k].classByte) << k;
              EXPECT_EQ(got[k].length, want[k].length) << k;
            }
          }
        }
      }
      delete st;
    }
    DStorageMgrClose(held);
  }
  for_tests::UseDecodedEdges(true);
}

// Node lists run from sixteen-bit starts: a record whose lists, counted per
// node, hold more edges than that (only lists shared by many nodes, as in a
// damaged record, can) is not decoded, and its nodes are read through
// Neighbours; up to the last start that fits it is decoded whole.
TEST(SearchEdgesDecode, ListsSharedPastSixteenBitsAreNotDecoded) {
  struct Case {
    UInt16 nodes;
    bool decoded;
  };
  for (const Case c : {Case{257, true}, Case{258, false}}) {
    SCOPED_TRACE(testing::Message() << c.nodes << " nodes sharing one list of 255 edges");
    const UInt32 list = kNodeTable + kNodeEntry * c.nodes;
    std::vector<UInt8> rec(list + 2 + 8 * 255, 0);
    rec[20] = static_cast<UInt8>(c.nodes >> 8);
    rec[21] = static_cast<UInt8>(c.nodes);
    for (UInt32 i = 0; i < c.nodes; ++i) {
      UInt8* e = rec.data() + kNodeTable + kNodeEntry * i;
      e[3] = static_cast<UInt8>(i);  // x, a node apart
      e[8] = static_cast<UInt8>(list >> 8);
      e[9] = static_cast<UInt8>(list);
    }
    rec[list + 1] = 255;
    for (UInt32 k = 0; k < 255; ++k) {
      UInt8* e = rec.data() + list + 2 + 8 * k;
      e[1] = static_cast<UInt8>(k % 3);  // to node 0, 1 or 2
      e[4] = 4;                          // class
      e[7] = static_cast<UInt8>(k + 1);  // length
    }
    const RoutingRecordView view(HeldBytes{rec.data(), static_cast<UInt32>(rec.size())});
    ASSERT_TRUE(view.ok());
    const std::shared_ptr<const SearchEdges> lists = SearchEdges::Decode(view, 0, 0, 1);
    ASSERT_EQ(lists != nullptr, c.decoded);
    if (!lists) continue;
    ASSERT_EQ(lists->nodes(), c.nodes);
    const UInt32 last = c.nodes - 1u;
    ASSERT_EQ(lists->end(last) - lists->begin(last), 255);
    EXPECT_EQ(lists->begin(last)[254].node, 254u % 3);
    EXPECT_EQ(lists->begin(last)[254].length(), 255u);
    EXPECT_TRUE(lists->Repeats(last));
  }
}

// The snap passes over nodes whose edges cannot come nearer than the best
// segment found so far: over points in and around a jittered grid (one-way
// segments, boundary points and links between records), and far enough
// outside it that every distance reads as the far value, it picks the same
// segment and direction as the scan of every node.
TEST_F(Network, TheSnapsPruneKeepsTheSegmentTheFullScanPicks) {
  mapbuilder::GridSpec layout;
  layout.cols = 12;
  layout.rows = 10;
  layout.blockCols = 5;
  layout.blockRows = 4;
  layout.oneWayShare = 0.3;
  const mapbuilder::RoadGrid grid = mapbuilder::BuildRoadGrid(layout);
  const DataSourceDBRef map = folder_.Add("Snap.pdb", grid.image);
  DataSourceDBOpenRef held{};
  ASSERT_EQ(DStorageMgrOpen(map, &held), errNone);
  const std::uint32_t span = layout.spacing * 12;
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> near(0, span + 2 * layout.spacing);
  std::vector<geoPoint> points;
  for (int i = 0; i < 300; ++i)
    points.push_back({layout.x0 - layout.spacing + near(rng), layout.y0 - layout.spacing + near(rng)});
  for (const geoPoint& p : grid.points) points.push_back({p.x + 3, p.y + 5});  // beside every node
  // Inside the routing records' reach, but more than 32,767 halved units
  // from every node: every segment's distance is the far value.
  points.push_back({layout.x0 - 200000, layout.y0 - 200000});
  struct Snapped {
    Err err;
    UInt32 first, second;
    UInt8 oneWay;
  };
  auto snapAll = [&](bool decoded) {
    for_tests::UseDecodedEdges(decoded);
    RoutingState* st = RoutingState::Create(1, &map);
    std::vector<Snapped> out;
    for (const geoPoint& p : points) {
      Snapped s{};
      s.err = st->Snap(p.x, p.y, &s.first, &s.second, &s.oneWay);
      out.push_back(s);
    }
    delete st;
    return out;
  };
  const std::vector<Snapped> pruned = snapAll(true), full = snapAll(false);
  for_tests::UseDecodedEdges(true);
  ASSERT_EQ(pruned.size(), full.size());
  int found = 0;
  for (std::size_t i = 0; i < full.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "point " << i << " at " << points[i].x << ", " << points[i].y);
    EXPECT_EQ(pruned[i].err, full[i].err);
    EXPECT_EQ(pruned[i].first, full[i].first);
    EXPECT_EQ(pruned[i].second, full[i].second);
    EXPECT_EQ(pruned[i].oneWay, full[i].oneWay);
    found += full[i].first != 0;
  }
  EXPECT_GT(found, 250);
  DStorageMgrClose(held);
}
