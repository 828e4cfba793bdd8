// RouteBetweenGeopoints end to end: grids with named streets in, route
// databases out, read back field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "map/dm.h"
#include "map/mem.h"
#include "map/route.h"
#include "platform/bytes.h"
#include "route/builder.h"
#include "route/scratch.h"
#include "testing/roadgrid.h"

namespace {

using mapbuilder::GridSpec;

struct Image {
  std::string name;
  std::uint32_t time = 0, items = 0, stops = 0, points = 0, itemsAt = 0, stopsAt = 0, pointsAt = 0;
  double miles = 0;
  struct Item {
    std::string name, dir;
    std::uint32_t time, feet, via, code, x, y;
  };
  std::vector<Item> itemList;
  std::vector<std::string> stopNames;
  std::vector<geoPoint> stopPoints, shape;
  std::size_t size = 0;
};

std::string Text(platform::ByteReader& r, std::size_t n) {
  std::string s(n, '\0');
  r.GetBytes(s.data(), n);
  return s.substr(0, s.find('\0'));
}

// Reads record 0 of a route database; false when it cannot.
bool ReadImage(const char* name, UInt32* type, Image* img) {
  const LocalID id = DmFindDatabase(0, name);
  if (!id) return false;
  DmDatabaseInfo(0, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, type,
                 nullptr);
  DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
  if (!db) return false;
  bool ok = false;
  if (DmNumRecords(db) == 1) {
    const MemHandle h = DmQueryRecord(db, 0);
    const auto* p = static_cast<const UInt8*>(MemHandleLock(h));
    platform::ByteReader r(p, MemHandleSize(h));
    img->size = r.size();
    std::uint32_t magic = 0, zero = 0, hi = 0, lo = 0;
    r.GetBE32(magic);
    img->name = Text(r, 32);
    r.GetBE32(zero);
    r.GetBE32(img->time);
    r.GetBE32(hi);
    r.GetBE32(lo);
    const std::uint64_t bits = (std::uint64_t(hi) << 32) | lo;
    std::memcpy(&img->miles, &bits, 8);
    r.GetBE32(img->itemsAt);
    r.GetBE32(img->items);
    r.GetBE32(img->stopsAt);
    r.GetBE32(img->stops);
    r.GetBE32(img->pointsAt);
    ok = r.GetBE32(img->points) && magic == 0x49544E32 && zero == 0;
    for (std::uint32_t i = 0; ok && i < img->items; ++i) {
      Image::Item it;
      it.name = Text(r, 32);
      it.dir = Text(r, 4);
      r.GetBE32(it.time);
      r.GetBE32(it.feet);
      r.GetBE32(it.via);
      r.GetBE32(it.code);
      r.GetBE32(it.x);
      ok = r.GetBE32(it.y);
      img->itemList.push_back(it);
    }
    for (std::uint32_t i = 0; ok && i < img->stops; ++i) {
      img->stopNames.push_back(Text(r, 32));
      geoPoint q{};
      r.GetBE32(q.x);
      ok = r.GetBE32(q.y);
      img->stopPoints.push_back(q);
    }
    for (std::uint32_t i = 0; ok && i < img->points; ++i) {
      geoPoint q{};
      r.GetBE32(q.x);
      ok = r.GetBE32(q.y);
      img->shape.push_back(q);
    }
    ok = ok && r.remaining() == 0;
    MemHandleUnlock(h);
  }
  DmCloseDatabase(db);
  return ok;
}

std::vector<UInt16> g_legs;
void RecordLeg(UInt16 leg) { g_legs.push_back(leg); }
UInt8 CancelAlways() { return 1; }

class RouteBuilder : public ::testing::Test {
 protected:
  void Load(const GridSpec& spec) {
    grid_ = mapbuilder::BuildRoadGrid(spec);
    ref_ = folder_.Add("Grid.pdb", grid_.image);
  }
  void TearDown() override {
    for (const char* n : {"Home.rte", "Trip.rte", "Legs.rte", "Gone.rte", "Dup.rte"}) {
      if (LocalID id = DmFindDatabase(0, n)) DmDeleteDatabase(0, id);
    }
    maplib::route::TempDbDeleteStale();
  }
  UInt16 Route(std::vector<geoPoint> stops, const char* name, RoutePreference pref = 0,
               const char* from = "Start", const char* to = "End", RouteCancelProc cancel = nullptr,
               RouteLegProc leg = nullptr) {
    return RouteBetweenGeopoints(1, &ref_, static_cast<UInt16>(stops.size()), stops.data(), name, from, to, pref,
                                 cancel, nullptr, nullptr, leg);
  }
  geoPoint Between(int c, int r, std::uint32_t dx, std::uint32_t dy) {
    const geoPoint p = grid_.points[grid_.Index(c, r)];
    return geoPoint{p.x + dx, p.y + dy};
  }

  mapbuilder::MapFolder folder_;
  mapbuilder::RoadGrid grid_;
  DataSourceDBRef ref_{};
};

GridSpec Streets() {
  GridSpec s;
  s.streets = true;
  s.classes = true;
  return s;
}

TEST_F(RouteBuilder, ImageFieldsFollowTheLayout) {
  Load(Streets());
  // From beside the middle of a Row 1 segment to beside a Col 6 segment.
  const geoPoint a = Between(1, 1, 400, 10), b = Between(6, 5, 7, 500);
  ASSERT_EQ(Route({a, b}, "\\My Documents\\Home.rte", 0, "From %s%n here", "Over forty characters of destination name!"),
            0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Home.rte", &type, &img));
  EXPECT_EQ(type, kTypeRoadRoute);
  EXPECT_EQ(img.name, "Home");
  EXPECT_EQ(img.itemsAt, 76u);
  EXPECT_EQ(img.stopsAt, 76 + 60 * img.items);
  EXPECT_EQ(img.stops, 2u);
  EXPECT_EQ(img.pointsAt, 76 + 60 * img.items + 80);
  EXPECT_EQ(img.size, 76 + 60 * img.items + 80 + 8 * img.points);
  ASSERT_GE(img.items, 2u);
  ASSERT_GE(img.points, 3u);
  // Names are copied as they are and cut to their field.
  EXPECT_EQ(img.stopNames[0], "From %s%n here");
  EXPECT_EQ(img.stopNames[1], std::string("Over forty characters of destination name!").substr(0, 31));
  EXPECT_EQ(img.stopPoints[0].x, a.x);
  EXPECT_EQ(img.stopPoints[1].y, b.y);
  EXPECT_EQ(img.shape.front().x, a.x);
  EXPECT_EQ(img.shape.back().x, b.x);
  EXPECT_EQ(img.shape.back().y, b.y);
  std::uint32_t time = 0, feet = 0;
  for (std::size_t i = 0; i < img.itemList.size(); ++i) {
    const auto& it = img.itemList[i];
    SCOPED_TRACE(it.name);
    EXPECT_EQ(it.via, i == 0 ? 1u : 0u);
    EXPECT_GE(it.time, time);
    EXPECT_GE(it.feet, feet);
    time = it.time;
    feet = it.feet;
    EXPECT_TRUE(it.name.find(" St") != std::string::npos || it.name.find(" Ave") != std::string::npos);
    EXPECT_TRUE(it.dir == "N" || it.dir == "NE" || it.dir == "E" || it.dir == "SE" || it.dir == "S" ||
                it.dir == "SW" || it.dir == "W" || it.dir == "NW");
    EXPECT_LE(it.code, 8u);
    if (i > 0) {
      EXPECT_NE(it.name, img.itemList[i - 1].name) << "streets of one name form one item";
    }
  }
  // The totals add the straight piece to the last stop.
  EXPECT_GE(img.time, time);
  EXPECT_GE(static_cast<std::uint32_t>(img.miles * 5280.0 + 1), feet);
  // Every item's point is a shape point.
  for (const auto& it : img.itemList) {
    bool found = false;
    for (const auto& p : img.shape) found = found || (p.x == it.x && p.y == it.y);
    EXPECT_TRUE(found) << it.name;
  }
}

TEST_F(RouteBuilder, ThreeStopsGiveTwoLegsAndTwoStops) {
  Load(Streets());
  g_legs.clear();
  ASSERT_EQ(Route({Between(0, 0, 300, 0), Between(4, 4, 0, 300), Between(7, 2, 0, 200)}, "Legs.rte", 2, "A", "C",
                  nullptr, RecordLeg),
            0);
  EXPECT_EQ(g_legs, (std::vector<UInt16>{0, 1}));
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Legs.rte", &type, &img));
  EXPECT_EQ(img.stops, 2u);
  EXPECT_EQ(img.stopNames[1], "C");
}

TEST_F(RouteBuilder, TwoStopsOnOneSegment) {
  Load(Streets());
  const geoPoint a = Between(2, 3, 200, 30), b = Between(2, 3, 700, 30);
  ASSERT_EQ(Route({a, b}, "Trip.rte"), 0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Trip.rte", &type, &img));
  ASSERT_GE(img.shape.size(), 4u);
  const std::uint32_t roadY = grid_.points[grid_.Index(2, 3)].y;
  // The stop, the nearest road point ... the nearest road point, the stop.
  EXPECT_EQ(img.shape[0].x, a.x);
  EXPECT_EQ(img.shape[0].y, a.y);
  EXPECT_NEAR(img.shape[1].x, a.x, 2.0);
  EXPECT_NEAR(img.shape[1].y, roadY, 2.0);
  const auto n = img.shape.size();
  EXPECT_NEAR(img.shape[n - 2].x, b.x, 2.0);
  EXPECT_NEAR(img.shape[n - 2].y, roadY, 2.0);
  EXPECT_EQ(img.shape[n - 1].x, b.x);
  EXPECT_EQ(img.shape[n - 1].y, b.y);
}

TEST_F(RouteBuilder, EdgesOfOneStreetFormOneItem) {
  Load(Streets());
  // Along Row 1 from between columns 0 and 1 to between columns 6 and 7.
  ASSERT_EQ(Route({Between(0, 1, 480, 20), Between(6, 1, 480, 20)}, "Trip.rte"), 0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Trip.rte", &type, &img));
  ASSERT_EQ(img.items, 1u);
  EXPECT_EQ(img.itemList[0].name, "Row 1 St");
  EXPECT_EQ(img.itemList[0].dir, "E");
  // At least the six segments between the stops' nodes, in feet.
  std::uint32_t segments = 0;
  for (const auto& e : grid_.edges)
    if (e.from == grid_.Index(1, 1) && e.to == grid_.Index(2, 1)) segments = e.length;
  EXPECT_GE(img.itemList[0].feet, static_cast<std::uint32_t>(segments * 0.328 * 5));
  EXPECT_GE(img.time, img.itemList[0].time);
}

TEST_F(RouteBuilder, LongStreetNamesAreCutToTheirField) {
  GridSpec spec = Streets();
  spec.nameSuffix = " and the long boulevard beyond it";  // about 40 characters
  Load(spec);
  ASSERT_EQ(Route({Between(1, 1, 400, 10), Between(6, 5, 7, 500)}, "Trip.rte"), 0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Trip.rte", &type, &img));
  ASSERT_GE(img.items, 2u);
  for (const auto& it : img.itemList) {
    EXPECT_EQ(it.name.size(), 31u) << it.name;
    EXPECT_TRUE(it.name.rfind("Row ", 0) == 0 || it.name.rfind("Col ", 0) == 0) << it.name;
  }
}

TEST_F(RouteBuilder, WithoutStreetTilesEveryInnerNodeBecomesAPointItem) {
  Load(GridSpec{});
  // The routing record names a tile record that does not exist.
  grid_.image.PatchBE16(grid_.image.routingRecords[0], 2, 0xFFF0);
  ref_ = folder_.Add("NoTile.pdb", grid_.image);
  ASSERT_EQ(Route({Between(0, 0, 0, 300), Between(6, 0, 0, 300)}, "Trip.rte"), 0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Trip.rte", &type, &img));
  ASSERT_GE(img.items, 5u);
  for (std::size_t i = 0; i < img.itemList.size(); ++i) {
    const auto& it = img.itemList[i];
    EXPECT_EQ(it.name, "point " + std::to_string(i + 1));
    EXPECT_EQ(it.via, i == 0 ? 1u : 0u);
    EXPECT_EQ(it.code, 5u) << "class 4";
    EXPECT_EQ(it.dir, "E") << "along row 0";
  }
}

TEST_F(RouteBuilder, FailuresGiveTheirCodesAndWriteNothing) {
  GridSpec spec;
  spec.oneWayShare = 1.0;
  spec.seed = 3;
  Load(spec);
  const geoPoint inside = Between(1, 1, 100, 0);
  struct Case {
    const char* what;
    std::vector<geoPoint> stops;
    RouteCancelProc cancel;
    UInt16 code;
  };
  const Case cases[] = {
      {"stop outside every record", {inside, geoPoint{0x10000000, 0x10000000}}, nullptr, mapErrStopOutside},
      {"cancel", {inside, Between(5, 5, 100, 0)}, CancelAlways, mapErrCancelled},
      {"one stop", {inside}, nullptr, mapErrBadArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Route(c.stops, "Gone.rte", 0, "a", "b", c.cancel), c.code);
    EXPECT_EQ(DmFindDatabase(0, "Gone.rte"), 0u);
  }
  // A leg with no path: some pair of stops on this all one-way grid.
  bool sawNoPath = false;
  for (int i = 0; i < 64 && !sawNoPath; ++i) {
    const UInt16 r = Route({Between(0, 0, 0, 0), grid_.points[i]}, "Gone.rte");
    if (r == mapErrNoPath) sawNoPath = true;
    if (LocalID id = DmFindDatabase(0, "Gone.rte")) DmDeleteDatabase(0, id);
  }
  EXPECT_TRUE(sawNoPath);
}

// A call sweeps the 'TEMP' files left in the folder as it starts, and its
// own scratch databases (the state's, one per routing record, the node
// list) go on every way out, so that no later sweep is needed for them.
int g_polls = 0;
UInt8 CancelWhileSearching() { return ++g_polls > 40 ? 1 : 0; }

TEST_F(RouteBuilder, ACallSweepsStaleScratchFilesAndLeavesNoneOfItsOwn) {
  GridSpec spec = Streets();
  spec.blockCols = 4;  // several routing records, so several per-record databases
  Load(spec);
  struct Case {
    const char* what;
    geoPoint to;
    RouteCancelProc cancel;
    UInt16 code;
  };
  const Case cases[] = {
      {"a route", Between(6, 6, 100, 0), nullptr, 0},
      {"cancelled half way", Between(6, 6, 100, 0), CancelWhileSearching, mapErrCancelled},
      {"a stop outside every record", geoPoint{0x10000000, 0x10000000}, nullptr, mapErrStopOutside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Left behind by something else: a 'TEMP' database with a file.
    ASSERT_EQ(DmCreateDatabase(0, "Stale.pdb", kCreatorQarn, kTypeScratch, false), errNone);
    DmCloseDatabase(DmOpenDatabase(0, DmFindDatabase(0, "Stale.pdb"), dmModeReadWrite));
    g_polls = 0;
    EXPECT_EQ(Route({Between(0, 0, 100, 0), c.to}, "Trip.rte", 0, "a", "b", c.cancel), c.code);
    if (c.cancel) {
      EXPECT_GT(g_polls, 40) << "cancelled before the search began";
    }
    EXPECT_EQ(DmFindDatabase(0, "Stale.pdb"), 0u);
    for (int n = 0; n < 64; ++n) {
      const std::string name = "QarnTEMP-" + std::to_string(n);
      EXPECT_EQ(DmFindDatabase(0, name.c_str()), 0u) << name;
    }
    DmSearchStateType search{};
    UInt16 card = 0;
    LocalID id = 0;
    EXPECT_NE(DmGetNextDatabaseByTypeCreator(true, &search, kTypeScratch, kCreatorQarn, false, &card, &id), errNone);
    if (LocalID route = DmFindDatabase(0, "Trip.rte")) DmDeleteDatabase(0, route);
  }
}

TEST_F(RouteBuilder, AnExistingDatabaseOfTheNameIsNotOverwritten) {
  Load(Streets());
  const geoPoint a = Between(1, 1, 100, 0), b = Between(3, 3, 0, 100);
  ASSERT_EQ(Route({a, b}, "Dup.rte"), 0);
  EXPECT_EQ(Route({a, b}, "Dup.rte"), dmErrAlreadyExists);
}

TEST_F(RouteBuilder, RoadsWithoutFeaturesGivePointItemsOrRoadItems) {
  GridSpec spec;
  spec.cols = 10;
  spec.blockCols = 4;  // boundary points between records
  Load(spec);
  ASSERT_EQ(Route({Between(0, 2, 100, 0), Between(9, 5, 0, 100)}, "Trip.rte"), 0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Trip.rte", &type, &img));
  ASSERT_GE(img.items, 1u);
  for (const auto& it : img.itemList) EXPECT_EQ(it.name, "road");
  EXPECT_GT(img.time, 0u);
  EXPECT_GT(img.miles, 0.0);
}

TEST_F(RouteBuilder, AnImageThatWouldNotFitOneRecordIsRefused) {
  GridSpec spec;
  spec.cols = 1000;
  spec.rows = 2;
  spec.blockCols = 500;
  spec.blockRows = 2;
  spec.spacing = 64;
  spec.jitter = 0;
  Load(spec);
  // Without street tiles every inner node is an item: about 1000 items and
  // 1000 points would need some 68 KB.
  for (std::uint16_t r : grid_.image.routingRecords) grid_.image.PatchBE16(r, 2, 0xFFF0);
  ref_ = folder_.Add("Wide.pdb", grid_.image);
  EXPECT_EQ(Route({Between(0, 0, 0, 10), Between(999, 0, 0, 10)}, "Trip.rte"), mapErrBadData);
  // Half the way fits.
  if (LocalID id = DmFindDatabase(0, "Trip.rte")) DmDeleteDatabase(0, id);
  ASSERT_EQ(Route({Between(0, 0, 0, 10), Between(600, 0, 0, 10)}, "Trip.rte"), 0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Trip.rte", &type, &img));
  EXPECT_LE(img.size, 65535u);
  EXPECT_GT(img.items, 590u);
}

// The node list holds 256 nodes a record and each leg appends to it: legs
// of some 300 nodes cross from record to record in the middle of a leg and
// start in the middle of a record. Every node of the way must come out in
// order, whichever record it was kept in.
TEST_F(RouteBuilder, ALongRouteOfSeveralLegsKeepsEveryNodeInOrder) {
  GridSpec spec;
  spec.cols = 700;
  spec.rows = 2;
  spec.blockCols = 350;
  spec.blockRows = 2;
  spec.spacing = 64;
  spec.jitter = 0;
  Load(spec);
  // Without street tiles every inner node is an item of its own.
  for (std::uint16_t r : grid_.image.routingRecords) grid_.image.PatchBE16(r, 2, 0xFFF0);
  ref_ = folder_.Add("Long.pdb", grid_.image);
  // Each stop lies on row 0, a little east of a node.
  ASSERT_EQ(Route({Between(0, 0, 10, 0), Between(300, 0, 10, 0), Between(650, 0, 10, 0)}, "Legs.rte"), 0);
  UInt32 type = 0;
  Image img;
  ASSERT_TRUE(ReadImage("Legs.rte", &type, &img));
  // Along row 0 eastwards: each item one column on from the one before, or
  // on the same node where one leg hands over to the next.
  ASSERT_GT(img.items, 600u);
  std::vector<int> columns;
  for (const auto& it : img.itemList) {
    const int index = grid_.IndexAt(geoPoint{it.x, it.y});
    ASSERT_GE(index, 0) << it.name;
    ASSERT_LT(index, spec.cols) << it.name << " is off row 0";
    columns.push_back(index);
  }
  for (std::size_t i = 1; i < columns.size(); ++i) {
    EXPECT_TRUE(columns[i] == columns[i - 1] + 1 || columns[i] == columns[i - 1]) << "item " << i;
  }
  EXPECT_LE(columns.front(), 2);
  EXPECT_GE(columns.back(), 649);
}

// A stop lies part way along the edge it snaps to: the route's total counts
// the road from the first stop to the last, the start and end edges only in
// the part the route runs along them (the whole edge where a stop lies on
// its far node, none of it where it lies on the node the route goes on
// from), and the end no more than once; streets without a name count too.
TEST_F(RouteBuilder, TheTotalCountsTheRoadBetweenTheStops) {
  struct Case {
    const char* what;
    int fromColumn;
    double fromShare;  // of the edge to the next column east
    int toColumn;
    double toShare;
    double edges;  // the road the route runs
  };
  const Case cases[] = {
      {"both stops part way along their edges", 1, 0.25, 5, 0.5, 4.25},
      {"both stops on nodes", 2, 0.0, 6, 0.0, 4.0},
      {"from a node to part way", 2, 0.0, 4, 0.75, 2.75},
      {"from part way to a node", 1, 0.6, 5, 0.0, 3.4},
      // The search runs between nodes: the route turns at one of the edge's
      // two nodes, the same distance either way.
      {"both on one edge", 3, 0.2, 3, 0.8, 1.0},
  };
  enum Streets { kNone, kNamed, kUnnamed };
  for (Streets streets : {kNone, kNamed, kUnnamed}) {
    GridSpec spec;
    spec.streets = streets != kNone;
    spec.jitter = 0;
    spec.spacing = 15 * 64 * 10;
    grid_ = mapbuilder::BuildRoadGrid(spec);
    if (streets == kUnnamed) {
      // No line of the tile names its label: every street is unnamed.
      const std::uint16_t tile = 1;
      const auto& t = grid_.image.records.at(tile);
      const std::uint16_t lines = platform::GetBE16(t.data() + 32);
      for (std::uint16_t i = 0; i < lines; ++i) grid_.image.PatchBE16(tile, platform::GetBE16(t.data() + 50 + 2 * i) + 4, 0);
    }
    const char* const file[] = {"Plain.pdb", "Named.pdb", "Unnamed.pdb"};
    ref_ = folder_.Add(file[streets], grid_.image);
    // Row 0 runs east along one latitude: every edge of it is as long.
    std::uint32_t edge = 0;
    for (const auto& e : grid_.edges)
      if (e.from == grid_.Index(1, 0) && e.to == grid_.Index(2, 0)) edge = e.length;
    ASSERT_GT(edge, 0u);
    for (const Case& c : cases) {
      const char* const variant[] = {", roads without features", ", named streets", ", unnamed streets"};
      SCOPED_TRACE(testing::Message() << c.what << variant[streets]);
      const auto at = [&](int column, double share) {
        return Between(column, 0, static_cast<std::uint32_t>(share * spec.spacing), 0);
      };
      ASSERT_EQ(Route({at(c.fromColumn, c.fromShare), at(c.toColumn, c.toShare)}, "Trip.rte"), 0);
      UInt32 type = 0;
      Image img;
      ASSERT_TRUE(ReadImage("Trip.rte", &type, &img));
      EXPECT_NEAR(img.miles * 5280.0, c.edges * edge * 0.32808398950131235, img.items + 1.0);
      ASSERT_FALSE(img.itemList.empty());
      EXPECT_LE(img.itemList.back().feet, img.miles * 5280.0 + 0.5);
      if (LocalID id = DmFindDatabase(0, "Trip.rte")) DmDeleteDatabase(0, id);
    }
  }
}

// The running feet and seconds of a route's items and its totals never wrap:
// a route too long to count reads as the longest, not as a short one.
TEST(RouteTotals, SumsSaturateInsteadOfWrapping) {
  struct Case {
    const char* what;
    std::vector<std::pair<UInt32, UInt32>> items;  // feet, seconds
    UInt32 tailFeet, tailTime;
    std::vector<std::pair<UInt32, UInt32>> running;
    UInt32 feet, time;
  };
  const UInt32 kMax = 0xFFFFFFFFu;
  const Case cases[] = {
      {"small sums add", {{10, 1}, {20, 2}}, 5, 1, {{10, 1}, {30, 3}}, 35, 4},
      {"items past the top stay there",
       {{0xF0000000u, 0xF0000000u}, {0x20000000u, 0x20000000u}, {7, 7}},
       0, 0,
       {{0xF0000000u, 0xF0000000u}, {kMax, kMax}, {kMax, kMax}},
       kMax, kMax},
      {"the tail cannot wrap the total", {{kMax - 1, 3}}, 5, kMax, {{kMax - 1, 3}}, kMax, kMax},
      {"no items: the tail alone", {}, 12, 34, {}, 12, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<maplib::route::RouteItem> items(c.items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      items[i].feet = c.items[i].first;
      items[i].time = c.items[i].second;
    }
    UInt32 feet = 0, time = 0;
    maplib::route::RunningTotals(items.data(), static_cast<UInt32>(items.size()), c.tailFeet, c.tailTime, &feet,
                                 &time);
    for (std::size_t i = 0; i < items.size(); ++i) {
      EXPECT_EQ(items[i].runFeet, c.running[i].first) << i;
      EXPECT_EQ(items[i].runTime, c.running[i].second) << i;
    }
    EXPECT_EQ(feet, c.feet);
    EXPECT_EQ(time, c.time);
  }
}

}  // namespace
