// The writer: the small map byte for byte against bytes worked out by hand,
// and the edge cases of record 0 and the piece record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cmap_fixture.h"
#include "platform/bytes.h"

namespace {

using cmaptest::Bytes;
using cmaptest::Hex;

// Record 0 of the small map.
const char* const kSmallHeader =
    "0160 B7C07A80 00000DAD"                                            // version, time, 3501
    "536D616C6C000000 0000000000000000 0000000000000000 0000000000000000"  // "Small"
    "6841FE00 42A1FE00 0C 11"                                           // centre y, x, mag, kind
    "0003"                                                              // directory by level
    "42A00000 68400000 42A3FC00 6843FC00 000C 0002 0002"
    "42A00000 68400000 42A3FC00 6843FC00 000E 0001 0001"
    "42A00000 68400000 42A3FC00 6843FC00 0010 0003 0002"  // no pieces: last = first - 1
    "0002"
    "4753 0022"  // 'GS': pool 1 "" and "Green Lake", pools 2 and 3 "", two triples
    "0002 0001 0001 0002 0014 0020 0021 0015 0020 0021 00 0A477265656E204C616B65 00 00"
    "4354 001E"  // 'CT': version, first and last road record, one entry
    "0064 0003 0003 0001 42A00000 68400000 42A3FC00 6843FC00 000C 0003 0003";

// The level-14 piece: one area, no texts, background 0x0B.
const char* const kPieceOne =
    "5654 42A00000 68400000 42A3FC00 6843FC00 00800000 00800000 000D 00 0B 0001"
    "0001 0000 0000 0001 0034 0000 0000 0000 0000"  // N1 1, no texts, groups at 52
    "0040"                                          // table 1
    "000A 0000 0040 0000 0000 0000"                 // one-item group: last 0
    "040B0001 0000 11840000 0000FFFF 0004 0000 FF00 FFFF 00FF";

// The level-12 piece; item offsets: L1 100, L2 152, A1 190, Pike 212,
// shield 236, Cafe 254, lake 272, Boathouse 298, shape points 320.
const char* const kPieceTwo =
    "5654 42A00000 68400000 42A3FC00 6843FC00 00200000 00200000 000B 00 00 0001"
    "0003 0005 0005 0002 004C"
    "0001 0001 0002 0003"                // last area at 1; ranks above 0, 1, 3
    "0064 00BE 0098"                     // by draw priority 3, 5, 6
    "00EC 012A 00D4 00FE 0110"           // by rank 0, 1, 3, 4, 5
    "012A 00FE 0110 00EC 00D4"           // Boathouse, Cafe, Green Lake, I-5, Pike St
    "000A 0000 0064 0098 00D4 00FE"      // group 0
    "000A 0001 00BE 0000 0110 012A"      // group 1, one item
    // L1, joined, 16-bit ranges, shield (little-endian), link to the shape points
    "0A200098 00D4 11070430 00004040 0005 0000 1010 2020 3030 4040 EC00"
    "0002 0064 00C6 0065 00C7 0000 00C8 012A 00C9 012B 0002 0140"
    // L2, 32-bit ranges (0x30), the road's end leading back to L1 (+1)
    "03200038 00D4 11070430 8080FFFF 0002 8080 FFFF"
    "00010000 00010010 00010001 00010011 0065"
    // A1, named
    "040A0001 0110 11860800 0AC83CFA 0003 0AC8 3CC8 3CFA"
    // Pike St, two referrers
    "82002000 11070430 42010000 0064 0098 07 50696B65205374"
    // shield, style 3
    "83002003 11070430 C1010000 0064 03 492D35"
    // Cafe, rank 4, odd: padded
    "80070000 08813C00 4001C828 04 43616665 00"
    // Green Lake, the area's priority as rank, padded
    "82000A00 11860800 81010000 00BE 0A 477265656E204C616B65 00"
    // Boathouse, a point class under 0x40000000
    "80050000 08870400 C00123DC 09 426F6174686F757365"
    // shape points leading to L2
    "41000098 0002 42A41000 68441000 42A42000 68442000";

TEST(CMapWriter, SmallMapByteForByte) {
  cmaptest::DesktopRoot root;
  ASSERT_EQ(cmaptest::WriteSmallMap(), 1);
  std::uint16_t count = 0;
  const std::vector<Bytes> records = cmaptest::ReadRecords(root.Out("Small.pdb"), &count);
  ASSERT_EQ(count, 5);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(cmaptest::Dump(records[0]), cmaptest::Dump(Hex(kSmallHeader)));
  EXPECT_EQ(cmaptest::Dump(records[1]), cmaptest::Dump(Hex(kPieceOne)));
  EXPECT_EQ(cmaptest::Dump(records[2]), cmaptest::Dump(Hex(kPieceTwo)));
  EXPECT_EQ(records[3], cmaptest::SmallMapRoadRecord());
  EXPECT_EQ(records[4], Hex("4E52"));
}

TEST(CMapWriter, WithoutRoadsOneSectionAndTheEndRightAfterThePieces) {
  cmaptest::DesktopRoot root;
  ASSERT_EQ(cmaptest::WriteSmallMap(false), 1);
  const std::vector<Bytes> records = cmaptest::ReadRecords(root.Out("Small.pdb"));
  ASSERT_EQ(records.size(), 4u);
  const Bytes& h = records[0];
  EXPECT_EQ(h[51], 0x12) << "no road source: kind 2";
  const std::size_t sections = 54 + 22 * 3;
  EXPECT_EQ(platform::GetBE16(h.data() + sections), 1);
  EXPECT_EQ(platform::GetBE16(h.data() + sections + 2), 0x4753);
  EXPECT_EQ(h.size(), sections + 2 + 4 + 34);
  EXPECT_EQ(records[3], Hex("4E52"));
  // No road network: the shape points are not stored and L1's link holds 0.
  const Bytes& p = records[2];
  EXPECT_EQ(p.size(), 320u);
  EXPECT_EQ(platform::GetBE16(p.data() + 100 + 50), 0);
}

TEST(CMapWriter, RoadScratchWithoutRecordsStillWritesCT) {
  cmaptest::DesktopRoot root;
  cmap::WriterOptions o;
  o.mapName = "QarnHH Morvane Addon";
  o.connectivity = true;
  o.memoryScratch = true;
  cmap::CMapWriter w;
  ASSERT_TRUE(w.Open("C:\\Out\\Empty.pdb", nullptr, o));
  ASSERT_TRUE(w.RoadScratch());
  w.SetArea(cmaptest::kBox, 12);
  w.EndCut();
  ASSERT_EQ(w.Finish(), 1);
  const std::vector<Bytes> records = cmaptest::ReadRecords(root.Out("Empty.pdb"));
  ASSERT_EQ(records.size(), 2u);
  const Bytes& h = records[0];
  EXPECT_EQ(h[51], 0x12) << "the name decides";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.data() + 10)), "QarnHH Morvane Addon");
  const std::size_t at = 54 + 22;
  EXPECT_EQ(Bytes(h.begin() + 54 - 2, h.end()),
            Hex("0001 42A00000 68400000 42A3FC00 6843FC00 000C 0001 0000"
                "0002 4753 0008 0000000000000000"
                "4354 0008 0064 0001 0000 0000"));
  EXPECT_EQ(h.size(), at + 2 + 12 + 12);
}

TEST(CMapWriter, PiecesWithoutAreasOrTexts) {
  cmaptest::DesktopRoot root;
  cmap::WriterOptions o;
  o.mapName = "Bare";
  o.memoryScratch = true;
  cmap::CMapWriter w;
  ASSERT_TRUE(w.Open("C:\\Out\\Bare", nullptr, o));
  w.SetArea(cmaptest::kBox, 10);
  w.BeginPiece(cmaptest::kBox, 10);
  ASSERT_TRUE(w.LayOut());
  EXPECT_EQ(w.PieceSize(), 32u);
  ASSERT_TRUE(w.CommitPiece());
  w.BeginPiece(cmaptest::kBox, 10);
  {
    cmap::PieceGroup& g = w.Groups().emplace_back();
    cmaptest::Pick t(kSymText, 0x08813800, {"Only"});
    auto label = std::make_unique<cmap::CollectedTextInfo2>();
    label->Init(t.r, cmaptest::Rules());
    g.texts.push_back(std::move(label));
  }
  ASSERT_TRUE(w.LayOut());
  w.ClearPieceFlag();
  ASSERT_TRUE(w.CommitPiece());
  w.EndCut();
  ASSERT_EQ(w.Finish(), 1);
  const std::vector<Bytes> r = cmaptest::ReadRecords(root.Out("Bare.pdb"));
  ASSERT_EQ(r.size(), 4u);
  // No groups: the group offset is 50 all the same; no areas, no texts.
  EXPECT_EQ(Bytes(r[1].begin() + 26, r[1].end()), Hex("0009 00 00 0001 0000 0000 0000 0000 0032 0000 0000 0000 0000"));
  // One label of rank 1, no lines or areas: 0 at 42, first above 0 at 0,
  // above 1 and above 3 none (0 and N2).
  EXPECT_EQ(Bytes(r[2].begin() + 30, r[2].begin() + 50), Hex("0000 0000 0001 0001 0001 0036 0000 0000 0000 0001"));
}

TEST(CMapWriter, PathsAndKinds) {
  EXPECT_EQ(cmap::MapFilePaths("C:\\Maps\\Town").file, "C:\\Maps\\Town.pdb");
  EXPECT_EQ(cmap::MapFilePaths("C:\\Maps\\Town").name, "Town");
  EXPECT_EQ(cmap::MapFilePaths("C:\\Maps\\Town.pdb").file, "C:\\Maps\\Town.pdb");
  EXPECT_EQ(cmap::MapFilePaths("C:\\Maps\\Town.pdb").name, "Town");
  EXPECT_EQ(cmap::MapKindByte("QarnHH Rareves", false), 0x11);
  EXPECT_EQ(cmap::MapKindByte("QarnHH Morvane Addon", true), 0x12);
  EXPECT_EQ(cmap::MapKindByte("Other", true), 0x11);
  EXPECT_EQ(cmap::MapKindByte("Other", false), 0x12);
}

TEST(CMapWriter, StepsOfWidePiecesKeepAShiftThatFits) {
  // An ordinary piece: shift level - 1.
  const cmap::PieceSteps s = cmap::StepsOf(cmaptest::kBox, 12);
  EXPECT_EQ(s.shift, 11);
  EXPECT_EQ(s.x, 0x200000u);
  // 90 degrees wide at level 12: 0x2D000000 << 11 wraps 32 bits.
  const geoRect wide{0x10000000, 0x10000000, 0x10000000 + 0x2D000000u, 0x10000000 + 0x100000u};
  const cmap::PieceSteps w = cmap::StepsOf(wide, 12);
  EXPECT_EQ(w.shift, 2) << "0x2D000000 << 2 fits, << 3 does not";
  EXPECT_EQ(w.x, (0x2D000000u << 2) / 255);
  EXPECT_EQ(w.y, (0x100000u << 2) / 255);
  // The stored shift decodes the far edge: step x 255 >> shift.
  EXPECT_NEAR(double(std::uint64_t{w.x} * 255 >> w.shift), double(0x2D000000u), 64.0);
}

TEST(CMapWriter, Record0ThatWouldNotFitIsNotWritten) {
  cmaptest::DesktopRoot root;
  cmap::WriterOptions o;
  o.mapName = "Huge";
  o.memoryScratch = true;
  cmap::CMapWriter w;
  ASSERT_TRUE(w.Open("C:\\Out\\Huge", nullptr, o));
  // 2977 entries take 54 + 22 x 2977 + 2 + 12 = 65562 bytes.
  for (int i = 0; i < 2977; ++i) {
    w.SetArea(cmaptest::kBox, 12);
    w.EndCut();
  }
  EXPECT_EQ(w.Finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(root.Out("Huge.pdb")));
  EXPECT_FALSE(w.IsOpen());
}

TEST(CMapWriter, ARefusedRecordFailsThePieceAndTheMap) {
  cmaptest::DesktopRoot root;
  cmap::WriterOptions o;
  o.mapName = "Full";
  o.memoryScratch = true;
  cmap::CMapWriter w;
  ASSERT_TRUE(w.Open("C:\\Out\\Full", nullptr, o));
  w.SetArea(cmaptest::kBox, 12);
  // Record 0 and 65534 pieces fill the database file's count.
  int pieces = 0;
  while (pieces < 70000 && w.BeginPiece(cmaptest::kBox, 12)) {
    w.CommitPiece();
    ++pieces;
  }
  EXPECT_EQ(pieces, 65534);
  EXPECT_TRUE(w.Failed());
  EXPECT_EQ(w.PieceStatus(), 2) << "the cutter drops the piece";
  w.DiscardPiece();
  EXPECT_EQ(w.LastRecord(), 65534) << "discarding the failed piece drops no committed one";
  w.EndCut();
  EXPECT_EQ(w.Finish(), 0);
  EXPECT_FALSE(std::filesystem::exists(root.Out("Full.pdb")));
}

TEST(CMapWriter, DiscardedPieceLeavesNoRecord) {
  cmaptest::DesktopRoot root;
  cmap::WriterOptions o;
  o.mapName = "Cut";
  o.memoryScratch = true;
  cmap::CMapWriter w;
  ASSERT_TRUE(w.Open("C:\\Out\\Cut", nullptr, o));
  w.SetArea(cmaptest::kBox, 12);
  w.BeginPiece(cmaptest::kBox, 12);
  {
    cmap::PieceGroup& g = w.Groups().emplace_back();
    // 4093 texts of 12 bytes: the items stay under 50000 bytes, but with
    // their tables the record passes 65535 and no offset would be right.
    for (int i = 0; i < 4093; ++i) {
      auto t = std::make_unique<cmap::CollectedTextInfo2>();
      t->kind = cmap::kKindLabel;
      g.texts.push_back(std::move(t));
    }
  }
  EXPECT_FALSE(w.LayOut());
  EXPECT_LE(w.PieceSize(), cmap::kPieceSizeLimit);
  EXPECT_EQ(w.PieceStatus(), 1);
  w.DiscardPiece();
  EXPECT_EQ(w.LastRecord(), 0);
  w.BeginPiece(cmaptest::kBox, 12);
  ASSERT_TRUE(w.LayOut());
  EXPECT_EQ(w.PieceStatus(), 0);
  w.CommitPiece();
  w.EndCut();
  ASSERT_EQ(w.Finish(), 1);
  const std::vector<Bytes> r = cmaptest::ReadRecords(root.Out("Cut.pdb"));
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[1].size(), 50u);
}

}  // namespace

namespace {

TEST(CMapLayOut, TextsWithoutLinesSortAsTheEmptyText) {
  // "Equal to any other" would leave this order unsorted: a text without
  // lines must sort somewhere definite, here first.
  std::vector<cmap::PieceGroup> groups(1);
  for (const char* line : {"Cafe", "", "Apple", "", "bank"}) {
    auto t = std::make_unique<cmap::CollectedTextInfo2>();
    t->kind = cmap::kKindLabel;
    t->AddLine(line);  // an empty line is not added
    groups[0].texts.push_back(std::move(t));
  }
  std::vector<std::unique_ptr<cmap::CollectedShapePointInfo2>> none;
  cmap::GroupSummary summary;
  cmap::Bytes body;
  ASSERT_TRUE(cmap::LayOutPiece(groups, none, false, summary, body, nullptr));
  const std::size_t table3 = 50 - 32 + 2 * 5;
  std::vector<std::string> order;
  for (std::size_t i = 0; i < 5; ++i) {
    const std::uint16_t at = platform::GetBE16(body.data() + table3 + 2 * i);
    for (const auto& t : groups[0].texts)
      if (t->offset == at) order.push_back(t->FirstLine());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"", "", "Apple", "bank", "Cafe"}));
}

}  // namespace
