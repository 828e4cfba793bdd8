// The builder's bytes at the offsets the readers use.
#include "testing/mapbuilder.h"

#include <gtest/gtest.h>

namespace mb = mapbuilder;
using platform::GetBE16;
using platform::GetBE32;

namespace {

// Checks the header record against fixed byte offsets, with values that differ per field so that a
// swapped or shifted field shows.
TEST(MapBuilder, HeaderFieldsSitAtTheirOffsets) {
  mb::MapBuilder b;
  b.Name("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345").Center(0x11223344, 0x55667788).Mag(-3).Flags(0x12);
  b.AddTile(12, mb::Tile::Spanning({10, 20, 3000, 4000}));
  b.AddDirectoryEntry({{1, 2, 3, 4}, 0x0105, 7, 9});
  mb::MapImage m = b.Build();
  const auto& r = m.records[0];
  // The reference points into m.records, which isn't changed in this test.
  EXPECT_EQ(GetBE16(&r[0]), 352);
  EXPECT_EQ(r[10], 'A');
  EXPECT_EQ(r[41], '5');  // 32 characters fill the field, no NUL
  EXPECT_EQ(GetBE32(&r[42]), 0x55667788u);  // y first
  EXPECT_EQ(GetBE32(&r[46]), 0x11223344u);
  // The byte is read as signed because a plain read would give 253 for -3.
  EXPECT_EQ(static_cast<std::int8_t>(r[50]), -3);
  EXPECT_EQ(r[51], 0x12);
  EXPECT_EQ(GetBE16(&r[52]), 2);
  // The tile's entry starts here: four 32-bit box edges at 54 to 69, then 16-bit fields, 22 bytes
  // in all.
  EXPECT_EQ(GetBE32(&r[54]), 10u);
  EXPECT_EQ(GetBE32(&r[66]), 4000u);
  EXPECT_EQ(GetBE16(&r[70]), 12);
  EXPECT_EQ(GetBE16(&r[72]), 1);
  EXPECT_EQ(GetBE16(&r[74]), 1);
  // The added directory entry follows at 76; its first field after the 16-byte box is at 92.
  EXPECT_EQ(GetBE16(&r[76 + 16]), 0x0105);
  // Two 22-byte entries follow offset 54, so the section list starts at 98, and its count is zero
  // because no section was added.
  EXPECT_EQ(m.sectionListOffset, 54u + 44u);
  EXPECT_EQ(GetBE16(&r[m.sectionListOffset]), 0);
  // ASSERT rather than EXPECT, since the next checks index records[2].
  ASSERT_EQ(m.records.size(), 3u);  // header, tile, end record
  EXPECT_EQ(GetBE16(m.records[2].data()), mb::kTagNR);
  EXPECT_EQ(m.records[2].size(), 2u);
}

// Checks a section list that starts in the header record and goes on in a record of its own, then
// the calls that patch counts and links in a finished image.
TEST(MapBuilder, SectionsContinueThroughXcRecords) {
  mb::MapBuilder b;
  b.AddTile(10, mb::Tile::Spanning({0, 0, 255, 255}));
  b.AddSection({platform::TwoCC("AA"), {1, 2}, std::nullopt});
  b.ContinueSectionsInNewRecord();
  b.Places({{"WA", "Seattle", "98101"}});
  mb::MapImage m = b.Build();
  // Record 0 is the header and record 1 the tile, so the continuation becomes record 2.
  ASSERT_EQ(m.continuationRecords, std::vector<std::uint16_t>{2});
  const auto& r0 = m.records[0];
  std::size_t at = m.sectionListOffset;
  // After the 16-bit count each section is a tag, a length and its data: 'AA' takes bytes 2 to 7
  // from here, with its length at 4, which puts the 'XC' tag at 8.
  EXPECT_EQ(GetBE16(&r0[at]), 2);  // 'AA' and 'XC'
  EXPECT_EQ(GetBE16(&r0[at + 2]), platform::TwoCC("AA"));
  EXPECT_EQ(GetBE16(&r0[at + 8]), mb::kTagXC);
  EXPECT_EQ(GetBE16(&r0[at + 10]), 2);
  EXPECT_EQ(GetBE16(&r0[at + 12]), 2);  // the record the list goes on in
  // xcData notes the record and offset of the XC payload, the two bytes that hold 2 here.
  EXPECT_EQ(m.xcData.front(), (std::pair<std::uint16_t, std::size_t>{0, at + 12}));
  EXPECT_EQ(r0.size(), at + 14);
  const auto& r2 = m.records[2];
  EXPECT_EQ(GetBE16(&r2[0]), 1);
  EXPECT_EQ(GetBE16(&r2[2]), mb::kTagGS);
  // Overwrites the noted payload in place: the 2 becomes 0, so the list now names the header
  // record as its continuation.
  m.PointContinuationAt(0, 0);
  EXPECT_EQ(GetBE16(&m.records[0][at + 12]), 0);
  ASSERT_TRUE(m.placeList);
  // The list's data starts at 6 in record 2, after the 16-bit section count, tag and length.
  EXPECT_EQ(*m.placeList, (std::pair<std::uint16_t, std::size_t>{2, 6}));
  m.ClaimPlaceCount(900).ClaimFeatureCounts(0, 10, 11, 12);
  // The place list keeps its entry count 6 bytes in. The claim changes only the stored number, and
  // r2 sees it because it refers to the record itself.
  EXPECT_EQ(GetBE16(&r2[6 + 6]), 900);
  EXPECT_EQ(GetBE16(&m.records[1][32]), 10);
  // The counts are stored in the order A, C, B while the call takes A, B, C, so the third count,
  // 12, comes before the second, 11.
  EXPECT_EQ(GetBE16(&m.records[1][34]), 12);
  EXPECT_EQ(GetBE16(&m.records[1][36]), 11);
}

// Two of the three places share a state and a name, so the test can tell shared strings from
// repeated ones.
TEST(MapBuilder, PlaceListStoresStatesFirstAndEachNameOnce) {
  mb::Bytes gs = mb::EncodePlaceList({{"WA", "Seattle", "98101"}, {"OR", "Salem", "97301"}, {"WA", "Seattle", "98102"}});
  EXPECT_EQ(GetBE16(&gs[0]), 2);  // distinct states
  EXPECT_EQ(GetBE16(&gs[6]), 3);  // entries
  // Strings are stored as a length byte followed by the characters, without relying on a NUL.
  auto name = [&](std::uint16_t off) { return std::string(reinterpret_cast<const char*>(&gs[off + 1]), gs[off]); };
  const std::uint16_t first = GetBE16(&gs[8]);
  // Strings begin after the 8-byte head and three 6-byte entries of three 16-bit offsets each: 8 +
  // 18 = 26.
  EXPECT_EQ(first, 8 + 18);
  EXPECT_EQ(name(first), "WA");
  // "WA" takes 3 bytes with its length byte, so "OR" starts at 29.
  EXPECT_EQ(name(first + 3), "OR");  // the S states one after another
  EXPECT_EQ(name(GetBE16(&gs[8 + 6])), "OR");
  EXPECT_EQ(GetBE16(&gs[10]), GetBE16(&gs[10 + 12]));  // Seattle stored once
  // The third entry starts at 8 + 12 = 20 and its third offset, the last string, is at 24.
  EXPECT_EQ(name(GetBE16(&gs[8 + 12 + 4])), "98102");
  EXPECT_EQ(gs.size() % 2, 0u);
}

TEST(MapBuilder, TileFeaturesCarryOffsetsFlagsAndTheLittleEndianName) {
  // The spans are 255 * 4 and 255 * 8, so the 255 steps of a one-byte coordinate come out as 4 and
  // 8 units in the checks below.
  mb::Tile t = mb::Tile::Spanning({0x1000, 0x2000, 0x1000 + 255 * 4, 0x2000 + 255 * 8});
  t.background = 7;
  t.flags = 1;
  const mb::FeatureId a = t.AddShape({.kind = 10, .classCode = 0x11040001, .points = {{1, 2}, {30, 40}, {5, 6}}});
  const mb::FeatureId c = t.AddShape({.kind = 3, .points = {{9, 9}}});
  const mb::FeatureId lbl = t.AddLabel({.kind = 130, .levelClass = 2, .shapes = {a, c}, .names = {"!Main St", "SR 9"}});
  const mb::FeatureId poi = t.AddSearchable({.kind = 128, .point = {3, 4}, .names = {"Park"}});
  t.shape(a).label = lbl;
  t.shape(a).name = lbl;
  t.shape(a).ranges = {{100, 198, 101, 199, 0}, {200, 298, 201, 299, 1}};
  t.LinkRing({a, c});
  t.AddGroup({5, a, c, lbl, lbl});
  // Filled by Encode and indexed by the ids the Add calls returned, so the checks don't depend on
  // feature sizes.
  std::vector<std::uint16_t> off;
  const mb::Bytes r = t.Encode(&off);

  EXPECT_EQ(GetBE16(&r[0]), mb::kTagVT);
  EXPECT_EQ(GetBE32(&r[2]), 0x1000u);
  EXPECT_EQ(GetBE32(&r[18]), 4u);
  EXPECT_EQ(GetBE32(&r[22]), 8u);
  EXPECT_EQ(r[29], 7);
  EXPECT_EQ(r[31], 1);
  EXPECT_EQ(GetBE16(&r[32]), 2);  // A
  EXPECT_EQ(GetBE16(&r[34]), 1);  // C
  EXPECT_EQ(GetBE16(&r[36]), 1);  // B
  EXPECT_EQ(GetBE16(&r[38]), 1);  // G
  // The group table follows the offset table: 50 plus four 2-byte offsets is 58.
  EXPECT_EQ(GetBE16(&r[40]), 50 + 8);
  // Offset table: shapes, labels, then searchable.
  EXPECT_EQ(GetBE16(&r[50]), off[a]);
  EXPECT_EQ(GetBE16(&r[52]), off[c]);
  EXPECT_EQ(GetBE16(&r[54]), off[lbl]);
  EXPECT_EQ(GetBE16(&r[56]), off[poi]);
  // Group entry.
  EXPECT_EQ(GetBE16(&r[58 + 2]), 5);
  EXPECT_EQ(GetBE16(&r[58 + 4]), off[a]);
  EXPECT_EQ(GetBE16(&r[58 + 6]), off[c]);
  EXPECT_EQ(GetBE16(&r[58 + 8]), off[lbl]);
  // Offsets must be even because a ring link uses bit 0 as a mark.
  for (auto o : off) EXPECT_EQ(o % 2, 0u);

  const std::uint8_t* f = &r[off[a]];
  EXPECT_EQ(f[0], 10);
  EXPECT_EQ(f[3], 0x80 | 0x10 | 0x08);
  EXPECT_EQ(GetBE16(f + 4), off[lbl]);
  EXPECT_EQ(GetBE32(f + 6), 0x11040001u);
  // The box of (1,2), (30,40) and (5,6) is 1, 2, 30, 40 in bytes 10 to 13.
  EXPECT_EQ(f[10], 1);  // box from the points
  EXPECT_EQ(f[13], 40);
  EXPECT_EQ(GetBE16(f + 14), 3);
  // Three 2-byte points fill bytes 16 to 21, which puts the name reference at 22.
  EXPECT_EQ(platform::GetLE16(f + 22), off[lbl]);  // little-endian
  EXPECT_EQ(GetBE16(f + 24), 2);                   // kind 10: range count
  EXPECT_EQ(GetBE16(f + 26), 100);
  EXPECT_EQ(GetBE16(f + 26 + 8), 0);  // first point of the run
  // Two 10-byte ranges from 26 end at 46, where the ring link sits.
  EXPECT_EQ(GetBE16(f + 46), off[c]);  // link to the next of the ring
  // This shape has one point and no name or ranges, so its link comes at 16 + 2 = 18.
  EXPECT_EQ(GetBE16(&r[off[c] + 18]), off[a] | 1);  // the last links back, bit 0 set

  const std::uint8_t* l = &r[off[lbl]];
  EXPECT_EQ(l[0], 130);
  // The level class takes the top two bits: 2 << 6 is 128, plus 2 gives 130.
  EXPECT_EQ(l[8], (2 << 6) | 2);
  EXPECT_EQ(l[9], 2);
  EXPECT_EQ(GetBE16(l + 12), off[a]);
  // Two 2-byte shape offsets from 12 end at 16, where the first name's length byte is.
  EXPECT_EQ(l[16], 8);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(l + 17), 8), "!Main St");
  EXPECT_EQ(r[off[poi] + 10], 3);
}

// Checks one routing record field by field, then the header section that points to it.
TEST(MapBuilder, RoutingRecordsAndTheirSection) {
  mb::RoutingRecord rr;
  rr.tileRecord = 1;
  rr.box = {1, 2, 3, 4};
  rr.nodes = {{10, 20, 2, {{1, 0x40, 0x13, 0x012345}}}, {30, 40, 0, {}}};
  rr.boundary = {{50, 60}};
  rr.links = {{7, 8}};
  mb::MapBuilder b;
  b.AddTile(12, mb::Tile::Spanning({0, 0, 255, 255}));
  b.Routing({rr}, {{{1, 2, 3, 4}, 12, 0, 0}});
  mb::MapImage m = b.Build();
  ASSERT_EQ(m.routingRecords, std::vector<std::uint16_t>{2});
  const auto& r = m.records[2];

  EXPECT_EQ(GetBE16(&r[0]), mb::kTagCT) << "the writer's tag";
  EXPECT_EQ(r[24], mb::kRoadsFromFeatures);
  EXPECT_EQ(r[25], 0);
  EXPECT_EQ(GetBE16(&r[26]), 0);
  EXPECT_EQ(GetBE16(&r[2]), 1);
  EXPECT_EQ(GetBE32(&r[16]), 4u);
  EXPECT_EQ(GetBE16(&r[20]), 2);
  EXPECT_EQ(GetBE32(&r[28]), 10u);
  const std::uint16_t edges = GetBE16(&r[36]);
  // The nodes start at 28 and take 10 bytes each, two coordinates and an edge offset, so two nodes
  // end at 48 where the edges begin.
  EXPECT_EQ(edges, 48);
  EXPECT_EQ(r[edges], 2);
  EXPECT_EQ(r[edges + 1], 1);
  EXPECT_EQ(GetBE16(&r[edges + 2]), 1);
  EXPECT_EQ(r[edges + 6], 0x13);
  // The 24-bit value 0x012345 is split into a high byte, 0x01, and a 16-bit rest, 0x2345.
  EXPECT_EQ(r[edges + 7], 0x01);
  EXPECT_EQ(GetBE16(&r[edges + 8]), 0x2345);
  const std::uint16_t bt = GetBE16(&r[22]);
  EXPECT_EQ(GetBE16(&r[bt]), 1);
  EXPECT_EQ(GetBE16(&r[bt + 2]), 1) << "the link count";
  EXPECT_EQ(GetBE32(&r[bt + 4]), 50u);
  // One 8-byte boundary point from bt + 4 puts the links at bt + 12.
  EXPECT_EQ(GetBE16(&r[bt + 12]), 7);
  const auto& h = m.records[0];
  // Skips the 16-bit section count to reach the first section's tag.
  const std::size_t ct = m.sectionListOffset + 2;
  EXPECT_EQ(GetBE16(&h[ct]), mb::kTagCT);
  // Four 16-bit fields make 8 bytes, and the single directory entry adds 22.
  EXPECT_EQ(GetBE16(&h[ct + 2]), 8 + 22);
  EXPECT_EQ(GetBE16(&h[ct + 4]), 100);
  EXPECT_EQ(GetBE16(&h[ct + 6]), 2);
  EXPECT_EQ(GetBE16(&h[ct + 8]), 2);
  EXPECT_EQ(GetBE16(&h[ct + 10]), 1);
  EXPECT_EQ(GetBE16(&h[ct + 12 + 16]), 12);
  // The entry was given as 0, a position in the list passed to Routing, and is stored as 2, that
  // record's index in the image.
  EXPECT_EQ(GetBE16(&h[ct + 12 + 18]), 2);  // moved to the record index
  // Changes the stored count only; the record still holds two nodes.
  m.ClaimNodeCount(0, 70);
  EXPECT_EQ(GetBE16(&r[20]), 70);

  rr.source = mb::kRoadsFromConnectivity;
  EXPECT_EQ(mb::EncodeRoutingRecord(rr)[24], 23);
}

// Building from a spent builder lets each tile and routing record go once
// encoded; every record, offset and place noted must be what the kept
// builder gives.
TEST(MapBuilder, SpentBuilderGivesTheSameImage) {
  mb::MapBuilder b;
  b.AddTile(12, mb::Tile::Spanning({0, 0, 255, 255}));
  std::vector<mb::Tile> level13;
  for (std::uint32_t i = 0; i < 2; ++i) {
    // Two tiles side by side, x from 0 to 255 and from 256 to 511.
    mb::Tile t = mb::Tile::Spanning({256 * i, 0, 256 * i + 255, 255});
    const auto street = t.AddShape({.kind = 3, .classCode = 0x11040000, .points = {{0, 0}, {255, 255}}});
    t.AddLabel({.kind = 130, .shapes = {street}, .names = {"Pike St"}});
    level13.push_back(t);
  }
  b.AddTiles(13, level13);
  b.Places({{"WA", "Seattle", "98101"}});
  std::vector<mb::RoutingRecord> recs(3);
  for (std::size_t i = 0; i < recs.size(); ++i) {
    recs[i].box = {std::uint32_t(i), 2, 3, 4};
    // Record i gets i + 1 nodes, so the three encoded records differ in size and a mix-up between
    // them would show.
    for (std::uint32_t k = 0; k <= i; ++k)
      recs[i].nodes.push_back({k, k + 1, 0, {{std::uint16_t(k), 0, 4, 100 + k}}});
    recs[i].boundary = {{std::uint32_t(50 + i), 60}};
  }
  b.Routing(recs, {{{1, 2, 3, 4}, 12, 0, 2}});
  // This build must come first, because the next one may empty b.
  const mb::MapImage kept = b.Build();
  const mb::MapImage spent = std::move(b).Build();
  EXPECT_EQ(spent.records, kept.records);
  EXPECT_EQ(spent.routingRecords, kept.routingRecords);
  EXPECT_EQ(spent.tileRecords, kept.tileRecords);
  EXPECT_EQ(spent.tileOffsets, kept.tileOffsets);
  EXPECT_EQ(spent.placeList, kept.placeList);
  EXPECT_EQ(spent.sectionListOffset, kept.sectionListOffset);
}

}  // namespace
