// The road record writer on small hand-made road sets: the collection from
// features, golden records of the edge cases (also equal to the test map
// builder's encoding of the same graph), line references, halving, linking
// and the mended faults.
#include "export/roadrecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "conn_fixture.h"
#include "fake_source.h"
#include "export/cmapitems.h"
#include "export/dataengin.h"
#include "handheld/palmdatabase.h"
#include "platform/bytes.h"
#include "testing/mapbuilder.h"
#include "testing/tempdir.h"
#include "ztdata/ztdata.h"
#include "ztfc/ztfc.h"

namespace {

using namespace roads;
using Bytes = std::vector<std::uint8_t>;
using roads_test::FakeSource;
using roads_test::Feature;

constexpr std::uint32_t X0 = 0x80000000u, Y0 = 0x80000000u;  // on the equator: lengths are plain
// Tenths of a metre for a stretch of d units along x or y here.
constexpr std::uint32_t L1000 = 133, L1500 = 199, L2000 = 265;

geoPoint P(std::uint32_t dx, std::uint32_t dy) { return geoPoint{X0 + dx, Y0 + dy}; }

const geoRect kPiece{X0, Y0, X0 + 10000, Y0 + 10000};

struct Scratch {
  CPalmDatabase db{"tempCG.pdb", "tempCG", 0x434D6170, 0x5161726E, 1};
  Bytes Record(int i) {
    std::uint32_t size = 0;
    std::unique_ptr<std::uint8_t[]> b(db.GetRecord(i, &size));
    return b ? Bytes(b.get(), b.get() + size) : Bytes{};
  }
};

// Writes the features' record for kPiece; the one record's bytes.
Bytes RecordOf(std::vector<Feature> features, const std::vector<LineEndPoint>* ends = nullptr, int level = 12) {
  FakeSource source(std::move(features));
  Scratch s;
  RoadPiece piece;
  piece.rect = kPiece;
  piece.level = level;
  piece.pieceRecord = 5;
  piece.features = &source;
  piece.lineEnds = ends;
  if (!WriteRoadRecord(&s.db, piece)) return {};
  EXPECT_EQ(s.db.GetRecordCount(), 1u);
  return s.Record(0);
}

mapbuilder::Node N(geoPoint p, std::vector<mapbuilder::Edge> edges, std::uint8_t flags = 0) {
  mapbuilder::Node n;
  n.x = p.x;
  n.y = p.y;
  n.flags = flags;
  n.edges = std::move(edges);
  return n;
}

// The builder's bytes of the same graph, with the writer's tag, source and
// piece index (the builder writes 0 at 0-1, 24 and the link count).
Bytes Expected(std::vector<mapbuilder::Node> nodes, std::vector<geoPoint> outside = {}) {
  mapbuilder::RoutingRecord r;
  r.tileRecord = 5;
  r.box = mapbuilder::Box{kPiece.xmin, kPiece.ymin, kPiece.xmax, kPiece.ymax};
  r.nodes = std::move(nodes);
  for (geoPoint p : outside) r.boundary.push_back({p.x, p.y});
  Bytes b = mapbuilder::EncodeRoutingRecord(r);
  b[0] = 'C';
  b[1] = 'T';
  b[24] = kSourceFeatures;
  return b;
}

TEST(RoadLength, TenthsOfAMetreRoundedOncePerRoad) {
  const geoPoint line[3] = {P(0, 0), P(1000, 0), P(1000, 1500)};
  EXPECT_EQ(RoadLength(line, 2), L1000);
  EXPECT_EQ(RoadLength(line + 1, 2), L1500);
  EXPECT_EQ(RoadLength(line, 3), 331u) << "132.59 + 198.88 rounded once; a join adds 133 and 199";
  const geoPoint degree[2] = {{X0, Y0}, {X0, Y0 - (1u << 23)}};
  EXPECT_EQ(RoadLength(degree, 2), 1112222u);
  EXPECT_EQ(RoadLength(line, 1), 0u);
}

TEST(RoadClass, TheTableAndNothingElse) {
  EXPECT_EQ(RoadClassOf(0x11070410), 1);
  EXPECT_EQ(RoadClassOf(0x11070870), 2);
  EXPECT_EQ(RoadClassOf(0x11070840), 3);
  EXPECT_EQ(RoadClassOf(0x11070CB0), 4);
  EXPECT_EQ(RoadClassOf(0x11070490), 5);
  EXPECT_EQ(RoadClassOf(0x11070CE0), 6);
  EXPECT_EQ(RoadClassOf(0x11071C80), 7);
  EXPECT_EQ(RoadClassOf(0x11070860), 8);
  EXPECT_EQ(RoadClassOf(0x11071890), 9);
  EXPECT_EQ(RoadClassOf(0x11071C30), 0) << "footways are no roads";
  EXPECT_EQ(RoadClassOf(0x11071860), 0) << "tracks are no roads";
  EXPECT_EQ(RoadClassOf(0x11070000), 0);
}

TEST(CollectFeatures, DirectionsNamesClassesAndTheInsideRule) {
  FakeSource source({
      {0x11071010, "Elm|Elm Street", {P(1000, 1000), P(1500, 1000), P(3000, 1000)}, 0x2},
      {0x11070410, "!I 80", {P(1000, 2000), P(3000, 2000)}, 0},
      {0x11071C30, "Path", {P(1000, 3000), P(3000, 3000)}, 0},               // no road
      {0x11071010, "Out", {P(-1000, 4000), P(20000, 4000)}, 0},              // both ends outside
      {0x11071010, "", {P(0, 5000), P(2000, 5000)}, 0},                      // first end on the minimum
  });
  std::vector<CollectedRoad> roads;
  ASSERT_TRUE(CollectFeatureRoads(kPiece, 13, &source, &roads));
  EXPECT_TRUE(source.paramsOk);
  EXPECT_TRUE(source.filterOk);
  EXPECT_EQ(source.lastLevel, 13);
  EXPECT_EQ(source.lastState, 1);
  ASSERT_EQ(roads.size(), 5u);
  EXPECT_EQ(roads[0].name, "Elm");
  EXPECT_EQ(roads[0].classByte, 0x19);
  EXPECT_EQ(roads[0].direction, 0);
  EXPECT_EQ(roads[0].first.x, X0 + 1000);
  EXPECT_EQ(roads[0].second.x, X0 + 3000);
  EXPECT_EQ(roads[0].length, 265u);
  EXPECT_EQ(roads[1].direction, 1);
  EXPECT_EQ(roads[1].first.x, X0 + 3000);
  EXPECT_EQ(roads[2].name, "!I 80") << "a one-way gives one road";
  EXPECT_EQ(roads[2].classByte, 1);
  EXPECT_EQ(roads[3].name, "") << "the last end inside keeps it";
  EXPECT_EQ(roads[3].id[0], 7u);
  EXPECT_EQ(roads[3].id[1], 4u);
}

TEST(RoadRecord, GoldenBytesOfATwoWayRoadInside) {
  const Bytes got = RecordOf({{0x11071010, "Elm", {P(1000, 1000), P(3000, 1000)}}});
  // Worked out by hand: two nodes, each one edge to the other.
  const Bytes hand = {
      'C', 'T', 0, 5,                                   // tag, piece record
      0x80, 0, 0, 0, 0x80, 0, 0, 0, 0x80, 0, 0x27, 0x10, 0x80, 0, 0x27, 0x10,  // rectangle
      0, 2, 0, 68, 32, 0, 0, 0,                         // N, link section at 28 + 20 + 20, source
      0x80, 0, 0x03, 0xE8, 0x80, 0, 0x03, 0xE8, 0, 48,  // node 0 at (1000, 1000), list at 48
      0x80, 0, 0x0B, 0xB8, 0x80, 0, 0x03, 0xE8, 0, 58,  // node 1 at (3000, 1000), list at 58
      0, 1, 0, 1, 0, 0, 9, 0, 1, 9,                     // node 0: to node 1, class 9, 265
      0, 1, 0, 0, 0, 0, 9, 0, 1, 9,                     // node 1: to node 0
      0, 0, 0, 0};                                      // no outside points, no links
  EXPECT_EQ(got, hand);
  EXPECT_EQ(got, Expected({N(P(1000, 1000), {{1, 0, 9, L2000}}), N(P(3000, 1000), {{0, 0, 9, L2000}})}));
}

TEST(RoadRecord, EdgeCasesAgainstTheBuildersEncoding) {
  struct Case {
    const char* what;
    std::vector<Feature> features;
    std::vector<mapbuilder::Node> nodes;
    std::vector<geoPoint> outside;
  };
  const Case cases[] = {
      {"a \"!\" road: one edge at its last point, to no node",
       {{0x11071010, "!One", {P(1000, 1000), P(3000, 1000)}}},
       {N(P(3000, 1000), {{0xFFFF, 0, 9, L2000}})},
       {}},
      {"a road leaving the piece: an outside point, no node outside",
       {{0x11071010, "Out", {P(1000, 1000), P(12000, 1000)}}},
       {N(P(1000, 1000), {{0x8000, 0, 9, RoadLength(std::vector<geoPoint>{P(1000, 1000), P(12000, 1000)}.data(), 2)}})},
       {P(12000, 1000)}},
      {"a one-way entering the piece where no road ends outside",
       {{0x11071010, "!In", {P(-2000, 1000), P(1000, 1000)}}},
       {N(P(1000, 1000), {{0x8000, 0, 9, RoadLength(std::vector<geoPoint>{P(-2000, 1000), P(1000, 1000)}.data(), 2)}})},
       {P(-2000, 1000)}},
      {"two roads of one name and class end to end are joined",
       {{0x11071010, "Elm", {P(1000, 1000), P(2000, 1000)}}, {0x11071010, "Elm", {P(2000, 1000), P(2000, 2500)}}},
       {N(P(1000, 1000), {{1, 0, 9, L1000 + L1500}}), N(P(2000, 2500), {{0, 0, 9, L1500 + L1000}})},
       {}},
      {"a one-way chain is joined too",
       {{0x11071010, "!Elm", {P(1000, 1000), P(2000, 1000)}},
        {0x11071010, "!Elm", {P(2000, 1000), P(2000, 2500)}},
        {0x11071010, "Oak", {P(1000, 1000), P(500, 500)}}},
       {N(P(500, 500), {{1, 0, 9, 94}}), N(P(1000, 1000), {{0, 0, 9, 94}}),
        N(P(2000, 2500), {{1, 0, 9, L1500 + L1000}})},
       {}},
      {"other names are not joined",
       {{0x11071010, "Elm", {P(1000, 1000), P(2000, 1000)}}, {0x11071010, "Oak", {P(2000, 1000), P(2000, 2500)}}},
       {N(P(1000, 1000), {{1, 0, 9, L1000}}), N(P(2000, 1000), {{0, 0, 9, L1000}, {2, 0, 9, L1500}}),
        N(P(2000, 2500), {{1, 0, 9, L1500}})},
       {}},
      {"a highway and a local road without a junction: a twin node",
       {{0x11070410, "I 80", {P(1000, 5000), P(3000, 5000)}}, {0x11071010, "Oak", {P(3000, 5000), P(3000, 7000)}}},
       {N(P(1000, 5000), {{2, 0, 1, L2000}}), N(P(3000, 5000), {{3, 0, 9, L2000}}),
        N(P(3000, 5000), {{0, 0, 1, L2000}}, kFlagTwin), N(P(3000, 7000), {{1, 0, 9, L2000}})},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(RecordOf(c.features), Expected(c.nodes, c.outside));
  }
  // "Oak" at (500, 500) - (1000, 1000): 707 units on the diagonal.
  const geoPoint diag[2] = {P(1000, 1000), P(500, 500)};
  EXPECT_EQ(RoadLength(diag, 2), 94u);
}

TEST(RoadRecord, NothingCollectedWritesNothing) {
  EXPECT_TRUE(RecordOf({}).empty());
  EXPECT_TRUE(RecordOf({{0x11071C30, "Path", {P(1000, 1000), P(3000, 1000)}}}).empty());
}

TEST(LineReference, TheOneLineItemBetweenTheEnds) {
  cmap::CollectedTextInfo2 elm, oak;
  elm.lines = {"Elm"};
  oak.lines = {"Oak"};
  cmap::CollectedLineInfo2 named, other, unnamed, twin;
  named.classCode = other.classCode = unnamed.classCode = twin.classCode = 0x11071010;
  named.name = &elm;
  other.name = &oak;
  twin.name = &elm;
  named.offset = 0x120;
  other.offset = 0x140;
  unnamed.offset = 0x160;
  twin.offset = 0x180;
  cmap::CollectedPolyInfo2 area;
  area.offset = 0x1A0;
  const geoPoint a = P(1000, 1000), b = P(3000, 1000);
  struct Case {
    const char* what;
    std::vector<LineEndPoint> ends;
    std::uint16_t atB, atA;  // the references of B's edge (direction 0) and A's (1)
    int level;
  };
  const Case cases[] = {
      {"the named line", {{a, &named, 1}, {b, &named, 0}}, 0x120, 0x121, 12},
      {"below level 12 none", {{a, &named, 1}, {b, &named, 0}}, 0, 0, 11},
      {"another name does not count", {{a, &other, 1}, {b, &other, 0}}, 0, 0, 12},
      {"an unnamed line counts", {{a, &unnamed, 1}, {b, &unnamed, 0}}, 0x160, 0x161, 12},
      {"marks the wrong way round", {{a, &named, 0}, {b, &named, 1}}, 0, 0, 12},
      {"two lines between the ends: none", {{a, &named, 1}, {b, &named, 0}, {a, &twin, 1}, {b, &twin, 0}}, 0, 0, 12},
      {"an area never counts", {{a, &area, 1}, {b, &area, 0}}, 0, 0, 12},
      {"one end only", {{a, &named, 1}}, 0, 0, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes r = RecordOf({{0x11071010, "Elm", {a, b}}}, &c.ends, c.level);
    ASSERT_EQ(r.size(), 72u);
    EXPECT_EQ(platform::GetBE16(r.data() + 48 + 4), c.atA) << "A's edge: the road from B, direction 1";
    EXPECT_EQ(platform::GetBE16(r.data() + 58 + 4), c.atB) << "B's edge: the road from A, direction 0";
  }
}

// ------------------------------------------------------ halving, linking --

// A grid of two-way streets: cols x rows nodes `step` units apart.
std::vector<Feature> Grid(int cols, int rows, std::uint32_t step, std::uint32_t x0 = 100, std::uint32_t y0 = 100) {
  std::vector<Feature> f;
  for (int i = 0; i < cols; ++i)
    for (int j = 0; j < rows; ++j) {
      const geoPoint p = P(x0 + i * step, y0 + j * step);
      if (i + 1 < cols) f.push_back({0x11071010, "S" + std::to_string(j), {p, P(x0 + (i + 1) * step, y0 + j * step)}});
      if (j + 1 < rows) f.push_back({0x11071010, "A" + std::to_string(i), {p, P(x0 + i * step, y0 + (j + 1) * step)}});
    }
  return f;
}

struct Written {
  std::vector<Bytes> records;
  bool ok = false;
};

Written WriteAll(std::vector<Feature> features, geoRect rect, std::uint32_t limit) {
  FakeSource source(std::move(features));
  Scratch s;
  RoadPiece piece;
  piece.rect = rect;
  piece.level = 12;
  piece.features = &source;
  piece.limit = limit;
  Written w;
  w.ok = WriteRoadRecord(&s.db, piece);
  for (std::uint32_t i = 0; i < s.db.GetRecordCount(); ++i) w.records.push_back(s.Record(static_cast<int>(i)));
  return w;
}

std::uint32_t Nodes(const Bytes& r) { return platform::GetBE16(r.data() + 20); }

TEST(Halving, ADensePieceIsCutWhereItsOffsetsWouldPassSixteenBits) {
  // 2000 short two-way roads apart: 4000 nodes of one edge each, 40,000
  // bytes of edge lists and as many of node entries. Counted without the
  // node table the piece seemed to fit; written whole its offsets passed
  // 65,535, the write check refused it and its roads were lost.
  std::vector<Feature> f;
  for (std::uint32_t k = 0; k < 2000; ++k) {
    const std::uint32_t x = 100 + (k % 50) * 190, y = 100 + (k / 50) * 240;
    f.push_back({0x11071010, "R" + std::to_string(k), {P(x, y), P(x + 100, y)}});
  }
  const Written w = WriteAll(f, kPiece, kRecordLimit);
  ASSERT_TRUE(w.ok);
  ASSERT_GE(w.records.size(), 2u);
  std::uint32_t nodes = 0;
  for (const Bytes& r : w.records) {
    EXPECT_LE(r.size(), kRecordLimit);
    nodes += Nodes(r);
  }
  EXPECT_EQ(nodes, 4000u);
}

TEST(Halving, TheMiddlePlusOneBelongsToTheSecondHalf) {
  // A piece of width 10,000 halves at x = 5000: the road ending at x = 5001
  // must have its node in the second half.
  std::vector<Feature> f = Grid(4, 4, 1000, 3001, 1000);
  f.push_back({0x11071010, "East", {P(5001, 2000), P(5001, 2500)}});
  const Written w = WriteAll(f, kPiece, 200);
  EXPECT_TRUE(w.ok) << "halves without roads are no failure";
  ASSERT_GE(w.records.size(), 2u);
  int found = 0;
  for (const Bytes& r : w.records) {
    int node = -1, twin = -1;
    found += FindRoadNode(r.data(), static_cast<std::uint32_t>(r.size()), X0 + 5001, Y0 + 2500, &node, &twin);
  }
  EXPECT_EQ(found, 1);
  // Every record holds the nodes of its rectangle only, and together all.
  std::uint32_t nodes = 0;
  for (const Bytes& r : w.records) nodes += Nodes(r);
  EXPECT_EQ(nodes, 17u);
}

TEST(Linking, SameLevelLinksOtherLevelStays) {
  // Three records: west and east halves at level 12, one at level 13 over
  // the east half. A street crosses from west to east.
  FakeSource source({{0x11071010, "Main", {P(1000, 1000), P(7000, 1000)}},
                     {0x11071010, "Main", {P(7000, 1000), P(9000, 1000)}}});
  Scratch s;
  auto write = [&](geoRect r, int level) {
    RoadPiece p;
    p.rect = r;
    p.level = level;
    p.features = &source;
    ASSERT_TRUE(WriteRoadRecord(&s.db, p));
  };
  const geoRect west{X0, Y0, X0 + 5000, Y0 + 10000}, east{X0 + 5000, Y0, X0 + 10000, Y0 + 10000};
  write(west, 12);
  write(east, 13);
  write(east, 12);
  const Bytes before = s.Record(0);
  ASSERT_EQ(platform::GetBE16(before.data() + platform::GetBE16(before.data() + 22)), 1u) << "one outside point";
  LinkRoadRecords(&s.db, 0, 3, 40, {12, 13, 12});
  const Bytes r = s.Record(0);
  const std::uint32_t linkAt = platform::GetBE16(r.data() + 22);
  EXPECT_EQ(platform::GetBE16(r.data() + linkAt), 0u) << "P'";
  EXPECT_EQ(platform::GetBE16(r.data() + linkAt + 2), 1u) << "L";
  EXPECT_EQ(platform::GetBE16(r.data() + linkAt + 4), 42u) << "record 2 becomes number 42";
  EXPECT_EQ(platform::GetBE16(r.data() + linkAt + 6), 0u) << "its node at (7000, 1000)";
  EXPECT_EQ(r.size(), linkAt + 8u);
  const std::uint32_t list = platform::GetBE16(r.data() + 28 + 8);
  EXPECT_EQ(platform::GetBE16(r.data() + list + 2), 0x8000u) << "the edge names link 0 (after 0 points)";
  // The level-13 record's outside point stays one: no other level-13 record.
  const Bytes other = s.Record(1);
  const std::uint32_t at = platform::GetBE16(other.data() + 22);
  EXPECT_EQ(platform::GetBE16(other.data() + at), 1u);
  EXPECT_EQ(platform::GetBE16(other.data() + at + 2), 0u);
}

TEST(Linking, ANodeOnAPieceEdgeIsFoundInTheRecordThatOwnsIt) {
  // The node at x = 5000 lies on both rectangles but belongs to the west
  // piece (its maximum). The east record, written first, holds the point in
  // its rectangle but not in its nodes: linking must go on to the west.
  FakeSource source({{0x11071010, "Main", {P(1000, 1000), P(5000, 1000)}},
                     {0x11071010, "Main", {P(5000, 1000), P(9000, 1000)}},
                     {0x11071010, "Side", {P(5000, 1000), P(5000, 3000)}}});
  Scratch s;
  for (geoRect r : {geoRect{X0 + 5000, Y0, X0 + 10000, Y0 + 10000}, geoRect{X0, Y0, X0 + 5000, Y0 + 10000}}) {
    RoadPiece p;
    p.rect = r;
    p.level = 12;
    p.features = &source;
    ASSERT_TRUE(WriteRoadRecord(&s.db, p));
  }
  LinkRoadRecords(&s.db, 0, 2, 10, {12, 12});
  const Bytes east = s.Record(0);
  const std::uint32_t linkAt = platform::GetBE16(east.data() + 22);
  EXPECT_EQ(platform::GetBE16(east.data() + linkAt), 0u);
  ASSERT_EQ(platform::GetBE16(east.data() + linkAt + 2), 1u);
  EXPECT_EQ(platform::GetBE16(east.data() + linkAt + 4), 11u);
  int node = -1, twin = -1;
  const Bytes west = s.Record(1);
  ASSERT_TRUE(FindRoadNode(west.data(), static_cast<std::uint32_t>(west.size()), X0 + 5000, Y0 + 1000, &node, &twin));
  EXPECT_EQ(platform::GetBE16(east.data() + linkAt + 6), node);
}

TEST(Linking, HighwayEdgesLinkToTheTwin) {
  // West: a highway and a local road meet at (5000, 5000) without a
  // junction (twins). East: the highway goes on from there.
  FakeSource source({{0x11070410, "I 80", {P(1000, 5000), P(5000, 5000)}},
                     {0x11071010, "Oak", {P(5000, 5000), P(5000, 7000)}},
                     {0x11070410, "I 80", {P(5000, 5000), P(9000, 5000)}}});
  Scratch s;
  for (geoRect r : {geoRect{X0, Y0, X0 + 5000, Y0 + 10000}, geoRect{X0 + 5000, Y0, X0 + 10000, Y0 + 10000}}) {
    RoadPiece p;
    p.rect = r;
    p.level = 12;
    p.features = &source;
    ASSERT_TRUE(WriteRoadRecord(&s.db, p));
  }
  const Bytes west = s.Record(0);
  int node = -1, twin = -1;
  ASSERT_TRUE(FindRoadNode(west.data(), static_cast<std::uint32_t>(west.size()), X0 + 5000, Y0 + 5000, &node, &twin));
  EXPECT_EQ(node, 1);
  EXPECT_EQ(twin, 2);
  LinkRoadRecords(&s.db, 0, 2, 0, {12, 12});
  const Bytes east = s.Record(1);
  const std::uint32_t linkAt = platform::GetBE16(east.data() + 22);
  EXPECT_EQ(platform::GetBE16(east.data() + linkAt), 0u);
  ASSERT_EQ(platform::GetBE16(east.data() + linkAt + 2), 2u) << "the node's link and the twin's";
  EXPECT_EQ(platform::GetBE16(east.data() + linkAt + 6), 1u);
  EXPECT_EQ(platform::GetBE16(east.data() + linkAt + 10), 2u);
  // The east node at (9000, 5000) leads back along the highway: to the twin.
  const std::uint32_t list = platform::GetBE16(east.data() + 28 + 8);
  EXPECT_EQ(platform::GetBE16(east.data() + list + 2), 0x8001u);
  EXPECT_EQ(east.size(), linkAt + 12u);
}

// ------------------------------------------------- connectivity files --

TEST(ConnectivityRoads, BytesOfTheConnectivityOnlyRecords) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", (dir.path() / "desktop").string()};
  const geoPoint a{0x80000000u + 2048, 0x80000000u + 4096}, b{0x80000000u + 6144, 0x80000000u + 4096};
  std::vector<roads_test::FNode> nodes(2);
  nodes[0].at = a;
  nodes[1].at = b;
  nodes[0].edges.push_back({1, {}, 0x14, "Elm"});
  nodes[1].edges.push_back({0, {}, 0x14, "Elm"});
  roads_test::WriteFolder(dir.path() / "desktop" / "C" / "conn", nodes);
  DataEngin reader;
  ASSERT_EQ(reader.Open("C:\\conn", 9), 1);
  std::vector<CollectedRoad> roads;
  ASSERT_EQ(CollectConnectivityRoads(geoRect{a.x, a.y, b.x, b.y}, &reader, &roads), 2u);
  EXPECT_EQ(roads[0].first.x, a.x >> 9) << "shifted right by 9 bits";
  EXPECT_EQ(roads[0].second.x, b.x >> 9);
  EXPECT_EQ(roads[0].direction, 1);
  EXPECT_EQ(roads[0].classByte, 0x14);
  EXPECT_EQ(roads[0].id[1], 0u);
  // Its nodes are in shifted units while the piece rectangle is in the
  // folder's: a piece holds them only when it reaches down to those units
  // too (these records do not route on a handheld that reads geoPoints).
  Scratch s;
  RoadPiece p;
  p.rect = geoRect{a.x, a.y, b.x, b.y};
  p.level = 12;
  p.reader = &reader;
  EXPECT_FALSE(WriteRoadRecord(&s.db, p)) << "every node outside: no record";
  p.rect = geoRect{(a.x >> 9) - 1, (a.y >> 9) - 1, b.x, b.y};
  ASSERT_TRUE(WriteRoadRecord(&s.db, p));
  const std::uint32_t len = RoadLength(std::vector<geoPoint>{a, b}.data(), 2);
  mapbuilder::RoutingRecord m;
  m.box = mapbuilder::Box{p.rect.xmin, p.rect.ymin, p.rect.xmax, p.rect.ymax};
  m.nodes = {N(geoPoint{a.x >> 9, a.y >> 9}, {{1, 0, 0x14, len}}), N(geoPoint{b.x >> 9, b.y >> 9}, {{0, 0, 0x14, len}})};
  Bytes expected = mapbuilder::EncodeRoutingRecord(m);
  expected[0] = 'C';
  expected[1] = 'T';
  expected[24] = kSourceConnectivity;
  EXPECT_EQ(s.Record(0), expected);
}

}  // namespace
