// Feature-class filters: the family test, handles, and the filters that the
// cutter and the second serializer build.
#include <gtest/gtest.h>

#include <cstdint>

#include "ztfc/ztfc.h"

namespace {

TEST(FamilyTest, Cases) {
  struct Case {
    std::uint32_t code, family;
    bool in;
  } cases[] = {
      {0x08812410, 0x08812400, true},   // one field below
      {0x118A0840, 0x118A0800, true},
      {0x11070C40, 0x11070000, true},   // two fields below
      {0x11070C40, 0x11000000, true},
      {0x40000217, 0x40000000, true},   // from the top field
      {0x08812400, 0x08812400, true},   // itself
      {0x08812410, 0x08812410, true},
      {0x08812400, 0x08812410, false},  // a family is not in its member
      {0x08812810, 0x08812400, false},  // a sibling's child
      {0x11080400, 0x11070000, false},
      {0x11070000, 0x11070400, false},
      {0x40000000, 0x00000000, false},  // code 0 is no family of others
      {0x00000000, 0x00000000, true},
      // A family with a field set below a zero field keeps that depth: code
      // 0x11000400 (depth 22 bits) is not a family of 0x11070400.
      {0x11070400, 0x11000400, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fcInFamily(c.code, c.family), c.in) << std::hex << c.code << " in " << c.family;
  }
  EXPECT_EQ(fcCodeDepth(0x40000000), 0);
  EXPECT_EQ(fcCodeDepth(0x08000000), 1);
  EXPECT_EQ(fcCodeDepth(0x08800000), 2);
  EXPECT_EQ(fcCodeDepth(0x11070000), 3);
  EXPECT_EQ(fcCodeDepth(0x08812400), 4);
  EXPECT_EQ(fcCodeDepth(0x08812410), 5);
  EXPECT_EQ(fcCodeDepth(0x60000217), 6);
}

TEST(Filter, HandlesZeroAndStale) {
  EXPECT_EQ(FilterCompare(0, 0x11070400), 0);
  FilterAdd(0, 0x11070000);  // ignored
  FilterDestroy(0);

  const ztFilter f = FilterCreate(1);
  ASSERT_NE(f, 0u);
  EXPECT_EQ(FilterCompare(f, 0x11070400), 0);  // a new filter holds nothing
  FilterAdd(f, 0x11070000);
  EXPECT_NE(FilterCompare(f, 0x11070400), 0);
  FilterDestroy(f);
  EXPECT_EQ(FilterCompare(f, 0x11070400), 0);

  // The slot comes back under a new generation; the old handle stays dead.
  const ztFilter g = FilterCreate(1);
  ASSERT_NE(g, 0u);
  EXPECT_NE(g, f);
  FilterAdd(f, 0x08000000);
  EXPECT_EQ(FilterCompare(g, 0x08812400), 0);
  FilterAdd(g, 0x08812400);
  EXPECT_NE(FilterCompare(g, 0x08812410), 0);
  FilterDestroy(f);  // stale: g survives
  EXPECT_NE(FilterCompare(g, 0x08812410), 0);
  FilterDestroy(g);
}

TEST(Filter, CodeZeroIsNoClass) {
  const ztFilter f = FilterCreate(1);
  FilterAdd(f, 0);
  EXPECT_EQ(FilterCompare(f, 0x08812410), 0);
  EXPECT_EQ(FilterCompare(f, 0), 0);
  FilterDestroy(f);
}

// The cutter drops these classes; the second serializer keeps only areas
// of its area classes, members of those families included.
TEST(Filter, CutterAndAreaFilters) {
  const std::uint32_t cutterCodes[] = {0x110F0000, 0x08820000, 0x11850800, 0x11050440,
                                       0x08850400, 0x11051010, 0x11850410};
  const std::uint32_t areaCodes[] = {0x11840000, 0x118A1400, 0x118A0800, 0x118A1000,
                                     0x118A1C00, 0x11860800, 0x11830800, 0x11831400,
                                     0x118D0400, 0x11864400, 0x40000000};
  const ztFilter cutter = FilterCreate(1), areas = FilterCreate(1);
  for (std::uint32_t c : cutterCodes) FilterAdd(cutter, c);
  for (std::uint32_t c : areaCodes) FilterAdd(areas, c);

  struct Case {
    const char* what;
    std::uint32_t code;
    bool dropped, areaKept;
  } cases[] = {
      {"area family itself", 0x118A0800, false, true},
      {"member of an area family", 0x118A0840, false, true},
      {"member of another area family", 0x118A1410, false, true},
      {"deep member", 0x11840C12, false, true},
      {"a top-field area class", 0x40000217, false, true},
      {"area class's sibling", 0x118A1800, false, false},
      {"road", 0x11070C40, false, false},
      {"road family", 0x11070000, false, false},
      {"member of 0x110F0000", 0x110F0410, true, false},
      {"dropped exact code", 0x11051010, true, false},
      {"dropped code's sibling", 0x11051020, false, false},
      {"member of a dropped family", 0x08820C00, true, false},
      {"dropped family's parent", 0x11850000, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FilterCompare(cutter, c.code) != 0, c.dropped);
    EXPECT_EQ(FilterCompare(areas, c.code) != 0, c.areaKept);
  }
  FilterDestroy(cutter);
  FilterDestroy(areas);
}

}  // namespace
