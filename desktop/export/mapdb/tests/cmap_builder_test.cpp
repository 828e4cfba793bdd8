// The test map builder and the writer given the same content: equal bytes
// where both define them, and equal answers from the library elsewhere.
//
// Where the builder leaves bytes to others (it writes what the reader
// reads), the two differ:
//   - piece header 42-49: the writer's last area and rank positions, the
//     builder's zeros (the reader never looks);
//   - the group table offset when there are no groups: the writer's
//     50 + 2 x (N1 + 2 x N2), the builder's 0;
//   - group entry bytes 0-1: the writer's 10, the builder's 0;
//   - label bytes 1-2: the writer's colours, the builder's zeros;
//   - 'GS' bytes 2-5 (the builder counts states only) and, in general, the
//     order of the pooled strings;
//   - the order of the directory (the writer sorts it by level).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cmap_fixture.h"
#include "map/data.h"
#include "map/search.h"
#include "map/view.h"
#include "platform/bytes.h"

namespace {

namespace mb = mapbuilder;
using cmaptest::Bytes;
using cmaptest::kBox;

mb::MapImage BuilderSmallMap() {
  mb::MapBuilder b;
  b.Name("Small").Center(0x42A1FE00, 0x6841FE00).Mag(12).Flags(0x11);
  b.header.created = 0xB7C07A80;
  b.header.info = 3501;
  const mb::Box box{kBox.xmin, kBox.ymin, kBox.xmax, kBox.ymax};

  mb::Tile p1;
  p1.box = box;
  p1.xstep = p1.ystep = 0x800000;
  p1.shift = 13;
  p1.background = 0x0B;
  p1.flags = 1;
  const auto land = p1.AddShape({.kind = 4, .colour1 = 0x0B, .flags = 1, .classCode = 0x11840000,
                                 .points = {{0, 0}, {255, 0}, {255, 255}, {0, 255}}});
  p1.AddGroup({.place = 0, .firstShape = land});
  b.AddTile(14, p1);

  mb::Tile p2;
  p2.box = box;
  p2.xstep = p2.ystep = 0x200000;
  p2.shift = 11;
  p2.flags = 1;
  const auto l1 = p2.AddShape({.kind = 10, .colour1 = 0x20, .classCode = 0x11070430,
                               .points = {{0, 0}, {16, 16}, {32, 32}, {48, 48}, {64, 64}},
                               .ranges = {{100, 198, 101, 199, 0}, {200, 298, 201, 299, 2}}});
  const auto l2 = p2.AddShape({.kind = 3, .colour1 = 0x20, .classCode = 0x11070430,
                               .points = {{128, 128}, {255, 255}},
                               .ranges = {{0x10000, 0x10010, 0x10001, 0x10011}}, .ranges32 = true});
  const auto a1 = p2.AddShape({.kind = 4, .colour1 = 0x0A, .flags = 1, .classCode = 0x11860800,
                               .points = {{10, 200}, {60, 200}, {60, 250}}});
  const auto pike = p2.AddLabel({.kind = 130, .classCode = 0x11070430, .levelClass = 1, .shapes = {l1, l2},
                                 .names = {"Pike St"}});
  const auto shield = p2.AddLabel({.kind = 131, .badge = 3, .classCode = 0x11070430, .levelClass = 3,
                                   .shapes = {l1}, .names = {"I-5"}});
  const auto cafe = p2.AddLabel({.kind = 128, .classCode = 0x08813C00, .levelClass = 1, .point = {200, 40},
                                 .names = {"Cafe"}});
  const auto lake = p2.AddLabel({.kind = 130, .classCode = 0x11860800, .levelClass = 2, .shapes = {a1},
                                 .names = {"Green Lake"}});
  const auto boat = p2.AddLabel({.kind = 128, .classCode = 0x08870400, .levelClass = 3, .point = {35, 220},
                                 .names = {"Boathouse"}});
  // The stretch outside the piece is in no table.
  p2.features.emplace_back(mb::Shape{.kind = 65, .link = l2,
                                     .stretch = {{0x42A41000, 0x68441000}, {0x42A42000, 0x68442000}}});
  const auto s1 = static_cast<mb::FeatureId>(p2.features.size() - 1);
  p2.shape(l1).label = pike;
  p2.shape(l1).name = shield;
  p2.shape(l1).link = s1;
  p2.shape(l2).label = pike;
  p2.shape(l2).link = l1;
  p2.shape(l2).linkWraps = true;
  p2.shape(a1).label = lake;
  p2.shapeTable = {l1, a1, l2};
  p2.labelTable = {shield, boat, pike, cafe, lake};
  p2.searchTable = {boat, cafe, lake, shield, pike};
  p2.AddGroup({.place = 0, .firstShape = l1, .lastShape = l2, .firstLabel = pike, .lastLabel = cafe});
  p2.AddGroup({.place = 1, .firstShape = a1, .firstLabel = lake, .lastLabel = boat});
  b.AddTile(12, p2);
  b.AddDirectoryEntry({box, 16, 3, 2});

  b.Places({{"", "", ""}, {"Green Lake", "", ""}});
  mb::RoutingRecord rr;
  rr.tileRecord = 2;
  rr.box = box;
  rr.nodes = {{0x42A00000, 0x68400000, 2, {{1, 0x0064, 0x01, 1000}}},
              {0x42A10000, 0x68410000, 2, {{0, 0x0065, 0x01, 1000}}}};
  b.Routing({rr}, {{box, 12, 0, 0}});
  return b.Build();
}

// Clears the given ranges [from, to) of a copy.
Bytes Masked(Bytes b, std::initializer_list<std::pair<std::size_t, std::size_t>> ranges) {
  for (auto [from, to] : ranges)
    for (std::size_t i = from; i < to && i < b.size(); ++i) b[i] = 0;
  return b;
}

TEST(CMapBuilderAndWriter, SameContentSameBytesWhereBothDefineThem) {
  cmaptest::DesktopRoot root;
  ASSERT_EQ(cmaptest::WriteSmallMap(), 1);
  const std::vector<Bytes> w = cmaptest::ReadRecords(root.Out("Small.pdb"));
  const mb::MapImage b = BuilderSmallMap();
  ASSERT_EQ(w.size(), 5u);
  ASSERT_EQ(b.records.size(), 5u);

  // Record 0: the fields up to the directory count alike.
  EXPECT_EQ(Bytes(w[0].begin(), w[0].begin() + 54), Bytes(b.records[0].begin(), b.records[0].begin() + 54));
  // The same directory entries, the writer's sorted by level.
  std::vector<Bytes> we, be;
  for (int i = 0; i < 3; ++i) {
    we.emplace_back(w[0].begin() + 54 + 22 * i, w[0].begin() + 76 + 22 * i);
    be.emplace_back(b.records[0].begin() + 54 + 22 * i, b.records[0].begin() + 76 + 22 * i);
  }
  EXPECT_TRUE(std::is_sorted(we.begin(), we.end(), [](const Bytes& x, const Bytes& y) { return x[17] < y[17]; }));
  std::sort(be.begin(), be.end(), [](const Bytes& x, const Bytes& y) { return x[17] < y[17]; });
  EXPECT_EQ(we, be);
  // The section list: 'GS' apart from its pool counts, and 'CT' alike.
  const std::size_t sections = 54 + 66;
  EXPECT_EQ(cmaptest::Dump(Masked(Bytes(w[0].begin() + sections, w[0].end()), {{6 + 2, 6 + 6}})),
            cmaptest::Dump(Masked(Bytes(b.records[0].begin() + sections, b.records[0].end()), {{6 + 2, 6 + 6}})));

  // The pieces: apart from the bytes listed above.
  EXPECT_EQ(cmaptest::Dump(Masked(w[1], {{42, 50}, {52, 54}})), cmaptest::Dump(Masked(b.records[1], {{42, 50}, {52, 54}})));
  const auto p2 = {std::pair<std::size_t, std::size_t>{42, 50}, {76, 78}, {88, 90}, {213, 215}, {237, 239},
                   {255, 257}, {273, 275}, {299, 301}};
  EXPECT_EQ(cmaptest::Dump(Masked(w[2], p2)), cmaptest::Dump(Masked(b.records[2], p2)));
  // Items alike byte for byte: lines, the area, the shape points.
  EXPECT_EQ(Bytes(w[2].begin() + 100, w[2].begin() + 212), Bytes(b.records[2].begin() + 100, b.records[2].begin() + 212));
  EXPECT_EQ(Bytes(w[2].begin() + 320, w[2].end()), Bytes(b.records[2].begin() + 320, b.records[2].end()));
  EXPECT_EQ(w[3], b.records[3]);
  EXPECT_EQ(w[4], b.records[4]);
}

std::vector<std::string> PlaceNames(MapHandle map) {
  std::vector<std::string> out;
  for (UInt32 key = 0; key < 2; ++key) {
    WChar s[256], t[256], z[256];
    dataGetPrimInfo(map, key, s, t, z);
    std::string all;
    for (const WChar* p : {s, t, z}) {
      for (; *p; ++p) all += static_cast<char>(*p);
      all += '/';
    }
    out.push_back(all);
  }
  return out;
}

TEST(CMapBuilderAndWriter, EqualThroughTheLibrary) {
  cmaptest::DesktopRoot root;
  ASSERT_EQ(cmaptest::WriteSmallMap(), 1);
  mb::MapImage written;
  written.records = cmaptest::ReadRecords(root.Out("Small.pdb"));
  mb::MapFolder folder;
  const DataSourceDBRef a = folder.Add("Written.pdb", written);
  const DataSourceDBRef b = folder.Add("Built.pdb", BuilderSmallMap());
  std::vector<std::vector<std::string>> places;
  for (DataSourceDBRef ref : {a, b}) {
    MapHandle map = nullptr;
    ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
    ASSERT_EQ(dataLoad(map, ref, nullptr), 0);
    places.push_back(PlaceNames(map));
    dataUnload(map);
    mapDestroy(map);
  }
  EXPECT_EQ(places[0], (std::vector<std::string>{"///", "Green Lake///"}));
  EXPECT_EQ(places[0], places[1]);
}

}  // namespace
