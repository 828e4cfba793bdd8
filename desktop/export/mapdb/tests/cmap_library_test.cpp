// The small map as the handheld map library reads it: header calls, every
// tile and feature, place search by group and name, routing through the
// 'CT' records, and a drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cmap_fixture.h"
#include "map/data.h"
#include "map/gfx.h"
#include "map/mapdb.h"
#include "map/primitive.h"
#include "map/route.h"
#include "map/search.h"
#include "map/view.h"
#include "platform/gdi.h"
#include "testing/image.h"
#include "testing/sampletown.h"
#include "testing/tempdir.h"
#include "tiles/tile.h"

namespace {

namespace mb = mapbuilder;
using namespace maplib::tiles;
using cmaptest::Bytes;

// SetUp goes the whole way from writer to reader: it writes the map below root_, reads the file
// back into records and hands them to the map folder as a source. Tile and Names look at those
// records directly, while the calls that take ref_ go through the library's data source.
class CMapLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(cmaptest::WriteSmallMap(), 1);
    image_.records = cmaptest::ReadRecords(root_.Out("Small.pdb"));
    ASSERT_EQ(image_.records.size(), 5u);
    ref_ = folder_.Add("Small.pdb", image_);
  }
  // The result points into image_.records, so it is good as long as those aren't changed; at()
  // throws for a number past the end.
  TileRecord Tile(int record) const {
    const Bytes& b = image_.records.at(record);
    return TileRecord{b.data(), static_cast<UInt32>(b.size())};
  }
  // offset counts from the start of the record, as links and table entries do.
  std::string Names(TileRecord t, UInt16 offset) const {
    char text[256];
    LabelJoinNames(LabelGetNames(TilePointer(t, offset)), text, sizeof text);
    return text;
  }

  cmaptest::DesktopRoot root_;
  mb::MapFolder folder_;
  mb::MapImage image_;
  DataSourceDBRef ref_{};
};

TEST_F(CMapLibrary, HeaderCalls) {
  mapDataSourceProperties p{};
  ASSERT_EQ(dataInfo(ref_, &p), 0);
  // At most 32 characters are read, so a name without a closing zero doesn't run on.
  EXPECT_EQ(std::string(p.name, strnlen(p.name, 32)), "Small");
  EXPECT_EQ(p.flags, 0x11);
  EXPECT_EQ(p.info, 3501u);
  EXPECT_EQ(p.routable, 1);
  Int8 mag = 0;
  geoPoint centre{};
  ASSERT_EQ(MapGetStartingMagCenter(ref_, &mag, &centre), 0);
  EXPECT_EQ(mag, 12);
  EXPECT_EQ(centre.x, 0x42A1FE00u);
  EXPECT_EQ(centre.y, 0x6841FE00u);

  MapHandle map = nullptr;
  ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
  mapDataSourceProperties loaded{};
  EXPECT_EQ(dataLoad(map, ref_, &loaded), 0) << "version 352 is taken";
  EXPECT_EQ(loaded.info, 3501u);
  dataUnload(map);
  mapDestroy(map);
}

TEST_F(CMapLibrary, EveryTileAndFeature) {
  // The level-14 piece: background, one area in one one-item group.
  TileHeader h;
  ASSERT_TRUE(TileReadHeader(Tile(1), &h));
  EXPECT_EQ(h.box.xmax, cmaptest::kBox.xmax);
  // For a box this small the shift is one below the level: 13 for level 14, 11 for level 12.
  EXPECT_EQ(h.shift, 13);
  EXPECT_EQ(h.background, 0x0B);
  EXPECT_EQ(h.flags, 1);
  EXPECT_EQ(h.shapes, 1);
  EXPECT_EQ(h.labels, 0);
  Feature land = TileGetFeature(Tile(1), 0);
  geoPoint pts[8];
  UInt16 n = 0;
  ASSERT_TRUE(FeatureGetTilePoints(land, &n, pts, 8, h));
  ASSERT_EQ(n, 4);
  EXPECT_EQ(pts[2].x, cmaptest::kBox.xmax);
  EXPECT_EQ(pts[2].y, cmaptest::kBox.ymax);
  // With one shape and no labels the item lies at 50 + 2 for its table entry + 12 for its group =
  // 64.
  EXPECT_EQ(TileGroupOfOffset(Tile(1), 64, false), 0);

  // The level-12 piece.
  const TileRecord t = Tile(2);
  ASSERT_TRUE(TileReadHeader(t, &h));
  EXPECT_EQ(h.shift, 11);
  // 0x200000 >> 11 is 1024, the units of one grid step used below.
  EXPECT_EQ(h.xstep, 0x200000u);
  EXPECT_EQ(h.shapes, 3);
  // Both Pike St lines share one text, so the five are Pike St, I-5, Cafe, Green Lake and
  // Boathouse.
  EXPECT_EQ(h.labels, 5);
  EXPECT_EQ(h.searchable, 5);
  EXPECT_EQ(h.groups, 2);

  // L1: the joined line, points back to geoPoints at 1024 units per grid step.
  const Feature l1 = TileGetFeature(t, 0);
  ShapeHeader s;
  ASSERT_TRUE(ShapeReadHeader(l1, &s));
  EXPECT_EQ(s.kind, 10);
  ASSERT_TRUE(FeatureGetTilePoints(l1, &n, pts, 8, h));
  ASSERT_EQ(n, 5);
  for (UInt16 i = 0; i < n; ++i) {
    EXPECT_EQ(pts[i].x, cmaptest::kBox.xmin + 1024u * 16u * i);
    EXPECT_EQ(pts[i].y, cmaptest::kBox.ymin + 1024u * 16u * i);
  }
  EXPECT_EQ(Names(t, s.label), "Pike St");
  const Feature shield = LineGetName(t, l1);
  ASSERT_TRUE(shield);
  EXPECT_EQ(shield.kind(), 131);
  LabelHeader lh;
  ASSERT_TRUE(LabelReadHeader(shield, &lh));
  EXPECT_EQ(lh.badge, 3);
  EXPECT_EQ(Names(t, static_cast<UInt16>(shield.data - t.data)), "I-5");
  UInt32 v[4];
  UInt16 start = 0;
  // Entry 1 is the range added by Join; it starts at point 2, where the two halves meet.
  ASSERT_TRUE(LineGetRangeEntry(l1, 1, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(std::vector<UInt32>(v, v + 4), (std::vector<UInt32>{200, 298, 201, 299}));
  ASSERT_TRUE(LineGetRangeStart(l1, 1, &start));
  EXPECT_EQ(start, 2);
  UInt16 link = 0;
  ASSERT_TRUE(ShapeGetLink(l1, &link));
  // 0x0140 is 320, the place of the shape-point stretch: it follows the last text, Boathouse,
  // which takes 22 bytes from 298.
  EXPECT_EQ(link, 0x0140);

  // The stretch outside the piece, then L2 with 32-bit values, whose link
  // closes the road.
  const Feature s1 = TilePointer(t, link);
  geoPoint full[4];
  ASSERT_TRUE(ShapePointsGet(s1, &n, full, 4));
  ASSERT_EQ(n, 2);
  // Lies beyond xmax, 0x42A3FC00, which a grid byte couldn't express.
  EXPECT_EQ(full[1].x, 0x42A42000u);
  ASSERT_TRUE(ShapeGetLink(s1, &link));
  const Feature l2 = TilePointer(t, link);
  ASSERT_TRUE(ShapeReadHeader(l2, &s));
  EXPECT_EQ(s.flags & 0x30, 0x30);
  ASSERT_TRUE(LineGetRangeEntry(l2, 0, &v[0], &v[1], &v[2], &v[3]));
  EXPECT_EQ(std::vector<UInt32>(v, v + 4), (std::vector<UInt32>{0x10000, 0x10010, 0x10001, 0x10011}));
  ASSERT_TRUE(ShapeGetLink(l2, &link));
  EXPECT_EQ(link, 100 | 1) << "back to L1, the road's end";
  EXPECT_EQ(Names(t, s.label), "Pike St");

  // The lake and its group of one item.
  const Feature a1 = TileGetFeature(t, 1);
  ASSERT_TRUE(ShapeReadHeader(a1, &s));
  EXPECT_EQ(s.kind, 4);
  EXPECT_EQ(Names(t, s.label), "Green Lake");
  EXPECT_EQ(TileGroupOfOffset(t, static_cast<UInt16>(a1.data - t.data), false), 1);
  EXPECT_EQ(TileGroupOfOffset(t, 100, false), 0);

  // Labels by rank, the searchable list by name.
  const char* const byRank[] = {"I-5", "Boathouse", "Pike St", "Cafe", "Green Lake"};
  const char* const byName[] = {"Boathouse", "Cafe", "Green Lake", "I-5", "Pike St"};
  for (UInt16 i = 0; i < 5; ++i) {
    const Feature a = TileGetLabel(t, i), b = TileGetSearchable(t, i);
    // Labels come back as pointers, so the offset that Names needs is the distance from the start
    // of the record.
    EXPECT_EQ(Names(t, static_cast<UInt16>(a.data - t.data)), byRank[i]);
    EXPECT_EQ(Names(t, static_cast<UInt16>(b.data - t.data)), byName[i]);
  }
  const Feature boat = TileGetSearchable(t, 0);
  ASSERT_TRUE(LabelReadHeader(boat, &lh));
  EXPECT_EQ(lh.levelClass, 3);
  EXPECT_EQ(lh.x, 35);
  EXPECT_EQ(lh.y, 220);
  ASSERT_TRUE(FeatureGetTilePoints(boat, &n, pts, 1, h));
  EXPECT_EQ(pts[0].x, cmaptest::kBox.xmin + 1024u * 35u);
  EXPECT_EQ(TileGroupOfOffset(t, static_cast<UInt16>(boat.data - t.data), true), 1);
}

// The names a place search finds, with the first name of their place.
std::vector<std::string> Search(MapHandle map, const char16_t* name, const char16_t* state) {
  // Results are noted as offset@place and sorted at the end, so the expected lists don't depend on
  // the order of the search. A query that can't be opened gives an empty list.
  DataQueryHandle q = nullptr;
  std::vector<std::string> found;
  if (dataOpenQuery(map, &q, name, state, nullptr, nullptr, 1u << 12, 0, 0) != 0 || !q) return found;
  // Drains the results of one tile before moving to the next; the limit of 1000 steps keeps a
  // search that doesn't end from hanging the test.
  for (int steps = 0; steps < 1000 && dataQuerySearchNextTile(q) == 0; ++steps) {
    while (const Primitive* p = dataQueryGetNext(q)) {
      WChar place[256];
      dataGetPrimInfo(map, p->id, place, nullptr, nullptr);
      std::string s;
      for (const WChar* c = place; *c; ++c) s += static_cast<char>(*c);
      found.push_back(std::to_string(p->offset) + "@" + s);
    }
  }
  dataCloseQuery(q);
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(CMapLibrary, PlaceSearchByGroupAndName) {
  MapHandle map = nullptr;
  ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
  ASSERT_EQ(dataLoad(map, ref_, nullptr), 0);
  // 298 follows from the layout: the texts begin at 212 with Pike St, 24 bytes, then I-5 with 18,
  // Cafe with 18 and Green Lake with 26.
  EXPECT_EQ(Search(map, u"Boathouse", nullptr), std::vector<std::string>{"298@Green Lake"});
  // Nothing follows the @ because the first group has no name.
  EXPECT_EQ(Search(map, u"Cafe", nullptr), std::vector<std::string>{"254@"});
  // Names are found through their lines: one result per line and range run
  // (L1 has two runs, L2 one), all at the name's offset in group 0.
  EXPECT_EQ(Search(map, u"Pike", nullptr), (std::vector<std::string>{"212@", "212@", "212@"}));
  // By group: the lake's group holds the Boathouse and the lake's own name,
  // which names an area and so is no search result.
  EXPECT_EQ(Search(map, nullptr, u"Green Lake"), std::vector<std::string>{"298@Green Lake"});
  Int16 count = 0;
  CDExtMem list;
  dataStateNames(map, count, list, nullptr);
  EXPECT_EQ(count, 2) << "\"all\" and Green Lake; the whole piece's empty group name is left out";
  dataUnload(map);
  mapDestroy(map);
}

TEST_F(CMapLibrary, RoutingRecordsThroughCT) {
  // The stops are the exact coordinates of the two nodes in the road record, whose edges refer to
  // the line at offset 100 of record 2. Only the result code is checked, not the route itself.
  const geoPoint stops[2] = {{0x42A00000, 0x68400000}, {0x42A10000, 0x68410000}};
  EXPECT_EQ(RouteBetweenGeopoints(1, &ref_, 2, stops, "Small.rte", "From", "To", 0, nullptr, nullptr, nullptr,
                                  nullptr),
            0);
}

TEST_F(CMapLibrary, DrawnIntoAPicture) {
  gfxInit();
  MapHandle map = nullptr;
  ASSERT_EQ(mapCreate(&map, devRect{0, 0, 240, 320}), 0);
  ASSERT_EQ(dataLoad(map, ref_, nullptr), 0);
  mapSetCenter(map, geoPoint{0x42A1FE00, 0x6841FE00});
  mapSetMag(map, 12);
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(240, 320, 1, 32, nullptr);
  // The bitmap has to be selected before anything is drawn into dc. The old one is put back before
  // DeleteObject, as GDI doesn't delete a bitmap that is still selected.
  HGDIOBJ old = SelectObject(dc, bitmap);
  ASSERT_EQ(dataQuery(map, dc, nullptr, nullptr, mb::kTownQueryFlags, nullptr, nullptr), 0);
  ASSERT_EQ(mapDraw(map, dc, 0, 65535), 0);
  testing_support::TempDir dir;
  const std::string actual = dir.str() + "/small_map.png";
  ASSERT_TRUE(platform::gdi::SaveBitmapPng(bitmap, actual.c_str()));
  // An empty string means that the pictures agree.
  EXPECT_EQ(testing_image::CompareWithReference(actual, std::string(CMAP_TEST_DATA) + "/small_map.png"), "");
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  dataUnload(map);
  mapDestroy(map);
  gfxDeInit();
}

}  // namespace

namespace {

TEST(CMapWidePiece, TheLibraryDecodesByTheStoredShift) {
  // 90 degrees wide at level 12: level - 1 would wrap the x step.
  const geoRect wide{0x10000000, 0x60000000, 0x10000000 + 0x2D000000u, 0x60000000 + 0x100000u};
  std::vector<cmap::PieceGroup> groups(1);
  auto line = std::make_unique<cmap::CollectedLineInfo2>();
  line->kind = cmap::kKindLine;
  const std::uint8_t xy[] = {0, 0, 128, 128, 255, 255};
  line->SetPoints(xy, 3);
  groups[0].items.push_back(std::move(line));
  std::vector<std::unique_ptr<cmap::CollectedShapePointInfo2>> none;
  cmap::GroupSummary summary;
  // Offsets inside the body count from the start of the header, so the reader needs both parts
  // joined in one record.
  Bytes record = cmap::PieceHeaderBytes(wide, 12), body;
  ASSERT_TRUE(cmap::LayOutPiece(groups, none, false, summary, body, nullptr));
  record.insert(record.end(), body.begin(), body.end());
  const TileRecord t{record.data(), static_cast<UInt32>(record.size())};
  TileHeader h;
  ASSERT_TRUE(TileReadHeader(t, &h));
  geoPoint p[3];
  UInt16 n = 0;
  ASSERT_TRUE(FeatureGetTilePoints(TileGetFeature(t, 0), &n, p, 3, h));
  ASSERT_EQ(n, 3);
  // The width 0x2D000000 shifted by 2 is 0xB4000000 and still fits in 32 bits; shifted by 3 it
  // doesn't.
  EXPECT_EQ(h.shift, 2);
  // Truncated steps lose less than 255 units >> shift at the far edge.
  EXPECT_NEAR(double(p[2].x), double(wide.xmax), 64.0);
  EXPECT_NEAR(double(p[1].x), double(wide.xmin) + 128.0 / 255.0 * 0x2D000000u, 64.0);
  EXPECT_NEAR(double(p[2].y), double(wide.ymax), 64.0);
}

}  // namespace
