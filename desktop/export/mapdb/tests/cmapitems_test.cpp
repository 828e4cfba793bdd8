// Item encoders, the class tables, GroupSummary and the section buffer,
// against bytes worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "export/cmapgroups.h"
#include "export/cmapitems.h"

namespace {

using cmap::Bytes;

// Spaces are skipped between bytes but not inside one: two digits are read at a time and p moves
// on by two, so the digits must come in pairs or p would step past the terminator.
Bytes Hex(const char* text) {
  Bytes b;
  for (const char* p = text; *p;) {
    if (*p == ' ') {
      ++p;
      continue;
    }
    b.push_back(static_cast<std::uint8_t>(std::stoul(std::string(p, 2), nullptr, 16)));
    p += 2;
  }
  return b;
}

// Writes an item and checks that its size is what it wrote.
Bytes Encode(cmap::CollectedVectorInfo2& item) {
  // Size() is asked before Write() because the layout hands out offsets from it. The prediction,
  // Write()'s return value and the bytes produced must agree.
  const std::size_t size = item.Size();
  Bytes out;
  EXPECT_EQ(item.Write(out), size);
  EXPECT_EQ(out.size(), size);
  // Items have even length, which leaves the low bit of an item offset free for the end mark in a
  // link.
  EXPECT_EQ(size % 2, 0u);
  return out;
}

// The low byte of the colour becomes the index, so a test can put the index it expects straight
// into a colour field: 0x20 in colour21 comes out as 0x20.
cmap::FeatureRules Rules() {
  cmap::FeatureRules r;
  r.colour = [](std::uint32_t rgb) { return static_cast<std::uint8_t>(rgb & 0xFF); };  // blue as index
  return r;
}

// Builds a feature record together with the storage it points to. r holds raw pointers into texts
// and address, so r is usable just while its Pick lives, and a copied Pick would still point into
// the first one. A temporary Pick passed as .r lasts to the end of the full expression.
struct Pick {
  pkallData r{};
  std::string texts;
  std::uint32_t address[4] = {0, 0, 0, 0};
  Pick(std::int32_t kind, std::uint32_t cls, std::vector<std::string> t = {}) {
    r.kind = kind;
    r.classCode = cls;
    // The strings lie end to end, each closed by a zero byte, and textCount tells how many there
    // are.
    for (const auto& s : t) texts += s + std::string(1, '\0');
    r.textCount = static_cast<std::int32_t>(t.size());
    // The pointer is taken after the loop, since appending may move the buffer.
    r.texts = texts.empty() ? nullptr : texts.data();
  }
  Pick& Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    address[0] = a, address[1] = b, address[2] = c, address[3] = d;
    r.address = address;
    return *this;
  }
};

// A 12-byte head, then a length byte and the characters. "abc" gives 12 + 4 = 16 bytes; "abcd"
// gives 17 and gets a zero byte to reach 18.
TEST(CMapText, GoldenLabelsOfThreeAndFourCharacters) {
  cmap::CollectedTextInfo2 t;
  t.kind = cmap::kKindLabel;
  t.colour = 5;
  t.classCode = 0x08870400;
  t.classByte = 0x40;
  t.SetAnchor(7, 9);
  t.AddLine("abc");
  EXPECT_EQ(Encode(t), Hex("80050000 08870400 40010709 03616263"));
  t.lines.clear();
  t.AddLine("abcd");
  EXPECT_EQ(Encode(t), Hex("80050000 08870400 40010709 04616263 6400"));
}

// The class byte holds the rank in its top bits and the number of referrers below: 0x40 with three
// referrers is written as 0x43. The referrers' offsets follow the head, two bytes each, ahead of
// the text.
TEST(CMapText, ClassByteCarriesTheReferrerCount) {
  cmap::CollectedTextInfo2 t;
  t.kind = cmap::kKindName;
  t.colour2 = 9;
  t.classCode = 0x11070430;
  t.classByte = 0x40;
  t.AddLine("A");
  EXPECT_EQ(Encode(t), Hex("82000900 11070430 40010000 0141"));

  cmap::CollectedLineInfo2 a, b, c;
  // A referrer is written as its item's offset, so offsets must be set before encoding.
  a.offset = 0x100, b.offset = 0x112, c.offset = 0x2F0;
  cmap::CollectedTextInfo2 u;
  u.kind = cmap::kKindName;
  u.classByte = 0x40;
  u.AddLine("A");
  for (auto* i : {&a, &b, &c}) u.AddReferrer(i);
  EXPECT_EQ(Encode(u), Hex("82000000 00000000 43010000 01000112 02F0 0141"));
}

TEST(CMapText, LinesAreCutAtTheirLimits) {
  cmap::CollectedTextInfo2 t;
  std::vector<std::string> many(256, "x");
  Pick p(kSymText, 0x08870400, many);
  t.CopyLines(p.r);
  EXPECT_EQ(t.lines.size(), 255u) << "the line count is one byte";
  t.lines.clear();
  t.AddLine(std::string(300, 'y'));
  t.AddLine("");
  ASSERT_EQ(t.lines.size(), 1u) << "an empty line is not added";
  EXPECT_EQ(t.lines[0].size(), 255u);
  const Bytes b = Encode(t);
  // Without referrers the first line's length byte comes right after the 12-byte head.
  EXPECT_EQ(b[12], 255);

  cmap::CollectedTextInfo2 cr;
  // A text is cut at its first carriage return or line feed, and what follows in that string is
  // dropped.
  Pick q(kSymText, 0x08870400, {"Main\rSt", "Second\nline", "third"});
  cr.CopyLines(q.r);
  EXPECT_EQ(cr.lines, (std::vector<std::string>{"Main", "Second", "third"}));
}

// The class picks the rank bits. The classes from 0x40000000 up are stored as 0x08870400; the
// others in the table keep their own code.
TEST(CMapText, LabelSetUpByRank) {
  struct Case {
    std::uint32_t cls;
    std::uint8_t bits;
    std::uint32_t stored;
  } cases[] = {
      {0x08813800, 0xC0, 0x08813800}, {0x08813C00, 0x40, 0x08813C00}, {0x08814000, 0x80, 0x08814000},
      {0x40000000, 0xC0, 0x08870400}, {0x40001234, 0xC0, 0x08870400}, {0x08812410, 0x80, 0x08812410},
      {0x60000217, 0xC0, 0x08870400}, {0x08815000, 0xC0, 0x08815000}, {0x11070430, 0x40, 0x11070430},
  };
  for (const Case& c : cases) {
    Pick p(kSymText, c.cls, {"Cafe"});
    p.r.colour22 = 0x33;
    cmap::CollectedTextInfo2 t;
    t.Init(p.r, Rules());
    EXPECT_EQ(t.kind, cmap::kKindLabel);
    EXPECT_EQ(t.classByte, c.bits) << std::hex << c.cls;
    EXPECT_EQ(t.classCode, c.stored) << std::hex << c.cls;
    EXPECT_EQ(t.colour, 0x33);
    EXPECT_EQ(t.lines, std::vector<std::string>{"Cafe"});
  }
}

// ShareText either stores the new text and returns it, or returns an equal one already in the list
// and adds nothing. Equality covers the colours as well as the characters.
TEST(CMapText, SharingWithinAGroup) {
  auto make = [](const char* line, std::uint8_t colour2) {
    auto t = std::make_unique<cmap::CollectedTextInfo2>();
    t->kind = cmap::kKindName;
    t->classCode = 0x11070430;
    t->sortKey = 3;
    t->colour2 = colour2;
    t->AddLine(line);
    return t;
  };
  std::vector<std::unique_ptr<cmap::CollectedTextInfo2>> texts;
  // The pointer stays good while the list grows, because the vector moves the unique_ptrs and not
  // the texts they own.
  cmap::CollectedTextInfo2* first = cmap::ShareText(texts, make("Pike St", 1));
  EXPECT_EQ(cmap::ShareText(texts, make("Pike St", 1)), first);
  EXPECT_NE(cmap::ShareText(texts, make("Pike St", 2)), first) << "another colour";
  EXPECT_NE(cmap::ShareText(texts, make("Pike Av", 1)), first) << "other bytes";
  EXPECT_EQ(texts.size(), 3u);
  cmap::CollectedLineInfo2 owner;
  // Adding the same owner again counts each time, so one line is enough to fill the text.
  for (int i = 0; i < 31; ++i) first->AddReferrer(&owner);
  EXPECT_EQ(first->referrers.size(), 31u);
  EXPECT_NE(cmap::ShareText(texts, make("Pike St", 1)), first) << "a text with 31 referrers is full";
  first->AddReferrer(&owner);
  EXPECT_EQ(first->referrers.size(), 31u) << "never a 32nd";
}

TEST(CMapLine, GoldenWithNameShieldRangesAndLink) {
  Pick p(kSymLine, 0x11070430, {"Pike St"});
  p.r.colour21 = 0x20;
  p.r.priority = 7;
  p.r.lineWord25 = 3;
  // 0x12345 does not fit 16 bits, so all four values are written as 32-bit ones and flag 0x20
  // joins 0x10.
  p.Address(100, 198, 101, 0x12345);
  cmap::CollectedLineInfo2 line;
  std::unique_ptr<cmap::CollectedTextInfo2> name;
  line.InitFromFeature(p.r, Rules(), &name);
  ASSERT_TRUE(name);
  EXPECT_EQ(line.flags, 0x30) << "16- and 32-bit range bits both";
  EXPECT_EQ(name->kind, cmap::kKindName);
  EXPECT_EQ(name->classByte, 0x40);
  EXPECT_EQ(name->sortKey, 3);
  EXPECT_EQ(name->colour2, 0x20);
  const std::uint8_t pts[] = {0, 10, 20, 30};
  line.SetPoints(pts, 2);

  // A wider casing line moves the colour; a narrower one is the casing.
  Pick casing(kSymLine, 0x11070430);
  casing.r.colour21 = 0x44;
  casing.r.lineWord25 = 5;
  // Width 5 against the line's 3: 0x44 becomes the colour and 0x20 stands in colour2.
  line.TakeSecondary(casing.r, Rules(), nullptr);
  EXPECT_EQ(line.colour, 0x44);
  EXPECT_EQ(line.colour2, 0x20);
  EXPECT_EQ(line.width, 3u) << "the width value is kept";
  Pick shieldLabel(kSymText, 0x08870400);
  shieldLabel.r.label = "I-5";
  std::unique_ptr<cmap::CollectedTextInfo2> shield;
  line.TakeSecondary(shieldLabel.r, Rules(), &shield);
  ASSERT_TRUE(shield);
  EXPECT_EQ(shield->kind, cmap::kKindShield);
  EXPECT_EQ(shield->flags, 3);
  EXPECT_EQ(shield->classByte, 0xC0);
  // The label has no colour of its own here; the shield takes the line's current colour, so the
  // casing has to be taken first.
  EXPECT_EQ(shield->colour2, 0x44);
  std::unique_ptr<cmap::CollectedTextInfo2> again;
  line.TakeSecondary(shieldLabel.r, Rules(), &again);
  EXPECT_FALSE(again) << "one shield";

  cmap::CollectedLineInfo2 next;
  next.offset = 0x0180;
  // The line refers to its name and shield and reads their offsets while encoding, so they must
  // outlive it and be placed before it is written.
  name->offset = 0x0200;
  shield->offset = 0x0234;
  line.SetNext(&next);
  line.SetEnd();
  EXPECT_EQ(line.flags, 0x01 | 0x08 | 0x10 | 0x20 | 0x80);
  // After the head come name offset, class, box (0, 10, 20, 30), point count and points. The link
  // is 0x0180 with the end mark added as its low bit, 0x0181.
  EXPECT_EQ(Encode(line), Hex("034420B9 0200 11070430 000A141E 0002 000A141E"
                              "3402"                                 // shield, little-endian
                              "00000064 000000C6 00000065 00012345"  // 32-bit values
                              "0181"));                              // link + end mark
  // Clearing the link also takes back its flag, 0x08.
  line.SetNext(nullptr);
  EXPECT_EQ(line.flags & 0x08, 0);
}

// The end point shared by both parts is stored once: 3 + 4 - 1 = 6 points, or 12 bytes. The second
// range starts at index 2, the shared point.
TEST(CMapLine, JoinThreeAndFourPoints) {
  Pick p(kSymLine, 0x11070C00);
  p.Address(1, 2, 3, 4);
  cmap::CollectedLineInfo2 line;
  line.InitFromFeature(p.r, Rules(), nullptr);
  const std::uint8_t a[] = {0, 0, 10, 10, 20, 20};
  const std::uint8_t b[] = {20, 20, 30, 30, 40, 40, 50, 50};
  line.SetPoints(a, 3);
  const std::int32_t values[4] = {5, 6, 7, 8};
  ASSERT_TRUE(line.Join(b, 4, values));
  EXPECT_EQ(line.kind, cmap::kKindJoined);
  EXPECT_EQ(line.points.size(), 12u);
  EXPECT_EQ(line.rangeCount, 2);
  EXPECT_EQ(line.Range(1).start, 2);
  // With more than one range, a range count comes first and each range's four values are followed
  // by its start index, here 0 and 2. A line with a single range writes neither.
  EXPECT_EQ(Encode(line), Hex("0A000010 0000 11070C00 00003232 0006 0000 0A0A 1414 1E1E 2828 3232"
                              "0002 0001000200030004 0000 0005000600070008 0002"));

  // Without values on either side no range is added.
  cmap::CollectedLineInfo2 bare;
  Pick q(kSymLine, 0x11070C00);
  bare.InitFromFeature(q.r, Rules(), nullptr);
  bare.SetPoints(a, 3);
  const std::int32_t zero[4] = {0, 0, 0, 0};
  ASSERT_TRUE(bare.Join(b, 4, zero));
  EXPECT_EQ(bare.rangeCount, 1);
  EXPECT_EQ(bare.flags & 0x30, 0);
  // 16 bytes of head and 6 points of 2 bytes; with no range flags nothing follows the points.
  EXPECT_EQ(Encode(bare).size(), 16u + 12u);
  // A 32-bit value met in a join sets 0x20 as well.
  const std::int32_t big[4] = {0, 0x10000, 0, 0};
  // The line now ends at (50, 50) while b starts at (20, 20), yet the join succeeds: Join does not
  // compare the points, so the caller must pass parts that meet. The new range starts at 5, the
  // last of the six old points.
  ASSERT_TRUE(bare.Join(b, 2, big));
  EXPECT_EQ(bare.flags & 0x30, 0x30);
  EXPECT_EQ(bare.Range(1).start, 5);
}

// The point limit is checked on old + new before the shared point is dropped, so 200 + 56 passes
// and stores 255 points. A join may bring the ranges to 64 but not beyond.
TEST(CMapLine, JoinRefusals) {
  const std::int32_t v[4] = {1, 1, 1, 1};
  std::vector<std::uint8_t> pts(2 * 300, 1);
  struct Case {
    const char* what;
    std::size_t have, add;
    int ranges;
    bool ok;
  } cases[] = {
      {"fewer than two new points", 3, 1, 1, false}, {"no old points", 0, 4, 1, false},
      {"old + new reaches 257", 200, 57, 1, false},  {"old + new 256", 200, 56, 1, true},
      {"64 ranges", 3, 4, 64, false},                {"63 ranges", 3, 4, 63, true},
  };
  for (const Case& c : cases) {
    cmap::CollectedLineInfo2 line;
    line.kind = cmap::kKindLine;
    line.SetPoints(pts.data(), c.have);
    // Setting the count alone reaches the range limit without 63 real joins.
    line.rangeCount = static_cast<std::uint16_t>(c.ranges);
    EXPECT_EQ(line.Join(pts.data(), c.add, v), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(line.points.size() / 2, c.have + c.add - 1) << c.what;
    }
  }
}

// Both the class code and the text must match, and two features without a name count as the same.
TEST(CMapLine, SameName) {
  Pick p(kSymLine, 0x11070430, {"Pike St"});
  cmap::CollectedLineInfo2 line;
  std::unique_ptr<cmap::CollectedTextInfo2> name;
  line.InitFromFeature(p.r, Rules(), &name);
  EXPECT_TRUE(line.SameName(Pick(kSymLine, 0x11070430, {"Pike St"}).r));
  EXPECT_FALSE(line.SameName(Pick(kSymLine, 0x11070440, {"Pike St"}).r));
  EXPECT_FALSE(line.SameName(Pick(kSymLine, 0x11070430, {"Pine St"}).r));
  cmap::CollectedLineInfo2 unnamed;
  unnamed.InitFromFeature(Pick(kSymLine, 0x11070430).r, Rules(), nullptr);
  EXPECT_TRUE(unnamed.SameName(Pick(kSymLine, 0x11070430).r)) << "both empty";
}

// Two independent bits: 0x02 depends on the class, 0x04 is set when the setting is 0. Class
// 0x11070CA0 with setting 0 gives both, 0x06.
TEST(CMapLine, LineFlagRule) {
  struct Case {
    std::uint32_t cls;
    std::int32_t setting;
    std::uint8_t bits;
  } cases[] = {{0x11070CA0, 1, 0x02}, {0x11070CA0, 0, 0x06}, {0x11071C55, 1, 0x02},
               {0x11080460, 0, 0x06}, {0x11070430, 1, 0x00}, {0x11070430, 0, 0x04}};
  for (const Case& c : cases) EXPECT_EQ(cmap::LineFlagBits(c.cls, c.setting), c.bits) << std::hex << c.cls;
}

// Style 0 sets 0x01, and class 0x118A1400 has it even with style 5. Class 0x40000000 adds 0x04
// whatever the style.
TEST(CMapArea, FlagsNameAndSecondaries) {
  struct Case {
    std::uint32_t cls;
    std::uint32_t style;
    std::uint8_t flags;
  } cases[] = {
      {0x11840000, 0, 0x01}, {0x11840000, 5, 0x00}, {0x118A1400, 5, 0x01},
      {0x40000000, 0, 0x05}, {0x40000000, 5, 0x04},
  };
  for (const Case& c : cases) {
    Pick p(kSymArea, c.cls);
    p.r.colour23 = c.style;
    cmap::CollectedPolyInfo2 a;
    a.InitFromFeature(p.r, Rules(), nullptr);
    EXPECT_EQ(a.flags, c.flags) << std::hex << c.cls << " style " << c.style;
  }

  Pick lake(kSymArea, 0x11860800, {"Green Lake"});
  lake.r.colour21 = 0x0A;
  lake.r.colour22 = 0x0B;
  lake.r.priority = 12;
  cmap::CollectedPolyInfo2 a;
  std::unique_ptr<cmap::CollectedTextInfo2> name;
  a.InitFromFeature(lake.r, Rules(), &name);
  ASSERT_TRUE(name);
  // An area's name sorts by the priority, unlike the road name above, whose key was 3 although its
  // priority was 7.
  EXPECT_EQ(name->sortKey, 12);
  EXPECT_EQ(name->classByte, 0x80);
  EXPECT_EQ(name->colour2, 0x0A);
  Pick fill(kSymArea, 0x11840010);
  fill.r.colour21 = 0x0C;
  // The secondary's class decides the target: 0x11840010 replaces the fill colour, while
  // 0x11860800 sets colour2 and turns on flag 0x02.
  a.TakeSecondary(fill.r, Rules(), nullptr);
  EXPECT_EQ(a.colour, 0x0C);
  EXPECT_EQ(a.flags & 0x02, 0);
  Pick outline(kSymArea, 0x11860800);
  outline.r.colour21 = 0x0D;
  a.TakeSecondary(outline.r, Rules(), nullptr);
  EXPECT_EQ(a.colour2, 0x0D);
  EXPECT_EQ(a.flags & 0x02, 0x02);
  // This record has the fill's class but a zero colour, so taking it would show as colour 0.
  a.TakeSecondary(Pick(kSymLine, 0x11840010).r, Rules(), nullptr);
  EXPECT_EQ(a.colour, 0x0C) << "only areas";

  const std::uint8_t pts[] = {9, 1, 200, 3, 4, 250};
  a.SetPoints(pts, 3);
  name->offset = 0x44;
  // The box is the smallest x and y, then the largest, over the three points: (4, 1, 200, 250).
  EXPECT_EQ(Encode(a), Hex("040C0D03 0044 11860800 0401C8FA 0003 0901C80304FA"));
  cmap::CollectedPolyInfo2 none;
  none.kind = cmap::kKindArea;
  EXPECT_EQ(Encode(none), Hex("04000000 0000 00000000 FFFF0000 0000")) << "box from (255, 255, 0, 0)";
}

// Coordinates are stored whole, as big-endian 32-bit values, and not scaled to the piece's 0 to
// 255 grid.
TEST(CMapShapePoints, Golden) {
  cmap::CollectedShapePointInfo2 s;
  const geoPoint p[] = {{0x01020304, 0x05060708}, {0xA0B0C0D0, 0x00000001}};
  s.SetPoints(p, 2);
  EXPECT_EQ(Encode(s), Hex("4100 0000 0002 0102030405060708 A0B0C0D000000001")) << "no next: 0";
  cmap::CollectedLineInfo2 first;
  first.offset = 0x0124;
  s.SetNext(&first);
  s.SetEnd();
  // Byte 3 is the low half of the link: 0x0124 plus the end mark gives 0x25.
  EXPECT_EQ(Encode(s).at(3), 0x25);
}

TEST(CMapGrid, RoundingClampingAndEmptyPieces) {
  // 510 units wide makes two units per step in x, and 255 units high makes one per step in y. So
  // 1003 is 1.5 steps and rounds to 2.
  cmap::PieceGrid g{{1000, 2000, 1000 + 510, 2000 + 255}};
  EXPECT_EQ(g.X(1000), 0);
  EXPECT_EQ(g.X(1001), 1) << "0.5 rounds up";
  EXPECT_EQ(g.X(1002), 1);
  EXPECT_EQ(g.X(1003), 2);
  EXPECT_EQ(g.X(1510), 255);
  EXPECT_EQ(g.X(999), 0) << "clamped";
  EXPECT_EQ(g.X(5000), 255) << "clamped";
  EXPECT_EQ(g.Y(2100), 100);
  // Left equals right; the grid must answer 0 here and not divide by the width.
  cmap::PieceGrid flat{{5, 5, 5, 9}};
  EXPECT_EQ(flat.X(5), 0);
  EXPECT_EQ(flat.X(7), 0) << "zero width";
}

// The eight bytes are the three pool counts and the triple count.
TEST(CMapGroupSummary, EmptyIsEightZeroBytes) {
  cmap::GroupSummary s;
  EXPECT_EQ(s.Size(), 8u);
  EXPECT_EQ(s.Data(), Bytes(8, 0));
}

// AddNames returns the triple's index and reuses strings within each pool. An empty string is a
// real entry of one length byte; a null one is refused. The strings start at 8 + 2 triples x 6 =
// 20 and end at 33, and a pad byte makes 34.
TEST(CMapGroupSummary, TwoGroupsSharePoolOneAndPoolThree) {
  cmap::GroupSummary s;
  EXPECT_EQ(s.AddNames("Kent", "", ""), 0);
  EXPECT_EQ(s.AddNames("Kent", "Dover", ""), 1);
  EXPECT_EQ(s.AddNames("Kent", "Dover", ""), 1) << "an existing triple";
  EXPECT_EQ(s.AddNames("Kent", nullptr, ""), -1) << "a missing string";
  EXPECT_EQ(s.Size(), 34u);
  EXPECT_EQ(s.Data(), Hex("0001 0002 0001 0002"
                          "0014 0019 0020"  // 20, 20 + 5, 20 + 5 + 7
                          "0014 001A 0020"
                          "044B656E74 00 05446F766572 00 00"));
}

TEST(CMapGroupSummary, LimitsAndReset) {
  cmap::GroupSummary s;
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(s.AddNames("a", std::to_string(i).c_str(), ""), i);
  EXPECT_EQ(s.AddNames("a", "new", ""), -1) << "full";
  EXPECT_EQ(s.AddNames("a", "5", ""), 5) << "an existing triple is still found";
  s.Reset();
  EXPECT_EQ(s.Size(), 8u);

  // Long strings are cut to their length byte, and the pools never take
  // the data (and record 0) past 16 bits.
  cmap::GroupSummary big;
  const std::string long1(400, 'x');
  ASSERT_EQ(big.AddNames(long1.c_str(), "", ""), 0);
  // Eight bytes of counts and one six-byte triple come before the first length byte.
  EXPECT_EQ(big.Data()[8 + 6], 255);
  int last = 0;
  // Each round adds over 750 bytes, so the size limit must refuse long before 1024 triples are
  // reached.
  for (int i = 0; i < 1024 && last >= 0; ++i) {
    std::string n = std::to_string(i) + std::string(250, 'n');
    last = big.AddNames(n.c_str(), n.c_str(), n.c_str());
  }
  EXPECT_EQ(last, -1);
  // The extra one leaves room for the pad byte that makes the size even.
  EXPECT_LE(big.Size(), cmap::GroupSummary::kMaxData + 1);
  const Bytes data = big.Data();
  EXPECT_EQ(data.size(), big.Size());
  // Every triple offset points inside the data at a length byte.
  const std::size_t t = (data[6] << 8) | data[7];
  for (std::size_t i = 0; i < 3 * t; ++i) EXPECT_LT(std::size_t((data[8 + 2 * i] << 8) | data[9 + 2 * i]), data.size());
}

// The length counts the values without the four bytes of tag and length: 2 + 4 + 16 = 22, or 0x16.
// TotalSize() includes those four.
TEST(CMapSectionBuffer, TagLengthAndValues) {
  cmap::SectionBuffer b(0x4354);
  b.PushWord(100);
  b.PushDWord(0x01020304);
  b.PushRect({1, 2, 3, 4});
  EXPECT_EQ(b.TotalSize(), 4u + 22u);
  EXPECT_EQ(b.Finish(), Hex("4354 0016 0064 01020304 00000001 00000002 00000003 00000004"));
}

}  // namespace
