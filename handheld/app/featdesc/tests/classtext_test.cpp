// The class-description table, entry by entry and between entries.
#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "featdesc/featdesc.h"

using namespace qarnhh;

namespace {

// Holds the class-description table to a second copy of it, then asks the lookup about codes in
// and around its entries. The first two tests look at structure: the library's table must equal
// kExpected row by row, and kExpected itself must have well-formed, distinct entries within each
// rule. The other two call FeatureClassText, first with both ends of each entry's block and then
// with hand-picked codes where rules overlap or none applies. Together they pin the precedence:
// the rule that clears the fewest bits wins, and a code no rule knows gives an empty text.
struct Expected {
  // How many low bits of a code the entry's rule ignores. 0 asks for the exact code, 4 accepts a
  // block of 16 codes, 10 a block of 1024 and 16 a block of 65536. The tests below turn it into a
  // mask with (1 << bits) - 1.
  int bits;
  // The lowest code of the entry's block, so its ignored bits are zero. With 4 bits, 0x11070C30
  // stands for 0x11070C30 to 0x11070C3F.
  UInt32 code;
  // Not a key: "Island" appears under the exact, the 4-bit and the 10-bit rule, so equal texts do
  // not prove that the same entry answered.
  const char* text;
};

// The table as it must read, kept apart from the one in the library so that
// a slip in either shows.
const Expected kExpected[] = {
    {0, 0x40000724, "rareve address"},
    {0, 0x40000723, "latitude/longitude pair"},
    {0, 0x40000722, "Address Book entry"},
    {0, 0x40000721, "user waypoint"},
    {0, 0x11840881, "Wide Canal Perennial"},
    {0, 0x11840842, "Wide Stream Intermittent"},
    {0, 0x11840841, "Wide Stream Perennial"},
    {0, 0x11040872, "Canal Intermittent"},
    {0, 0x11040871, "Canal Perennial"},
    {0, 0x11040831, "Principal Stream Intermittent"},
    {0, 0x11040823, "Stream Braided"},
    {0, 0x11040822, "Stream Intermittent"},
    {0, 0x11040821, "Stream Perennial"},
    {0, 0x08814064, "Tunnel"},
    {0, 0x08814061, "Bridge"},
    {0, 0x0881404A, "Monument"},
    {0, 0x08813CE1, "Hotel or Motel"},
    {0, 0x08813C6E, "Department Store or Mall"},
    {0, 0x08813C18, "Maps or Travel Information"},
    {0, 0x08813C17, "Chamber of Commerce"},
    {0, 0x08813C16, "Travel Agency"},
    {0, 0x08813C15, "Air Transportation"},
    {0, 0x08813C13, "Water Transportation or Marina"},
    {0, 0x08813C12, "Taxi or Limousine Service"},
    {0, 0x08813C11, "Rail or Bus Transit"},
    {0, 0x0881385E, "Rapids"},
    {0, 0x0881385C, "Other Water Feature"},
    {0, 0x08813859, "Waterfall"},
    {0, 0x08813857, "Spring"},
    {0, 0x08813852, "Channel"},
    {0, 0x0881384E, "Other Land Feature"},
    {0, 0x0881384B, "Valley"},
    {0, 0x08813849, "Pass"},
    {0, 0x08813842, "Beach"},
    {0, 0x08813841, "Geologic Formation"},
    {0, 0x08813832, "Island Chain"},
    {0, 0x08813831, "Island"},
    {0, 0x08813826, "Intermittent Lake or Pond"},
    {0, 0x08813825, "Wetlands"},
    {0, 0x08813824, "River"},
    {0, 0x08813823, "Bay"},
    {0, 0x08813822, "Lake or Pond"},
    {0, 0x08813821, "Ocean or Sea"},
    {4, 0x118D0820, "Historic Indian Reservation"},
    {4, 0x118D0810, "Indian Reservation"},
    {4, 0x118D0430, "Incorporated Place or Equivalent"},
    {4, 0x118B0840, "US State"},
    {4, 0x118A1C10, "Transitional Area"},
    {4, 0x118A1480, "Bare Rock or Sand"},
    {4, 0x118A1460, "Mixed Barren Land"},
    {4, 0x118A1450, "Dry Salt Flats"},
    {4, 0x118A1420, "Bare Exposed Rock"},
    {4, 0x118A1410, "Sandy Area"},
    {4, 0x118A1020, "Nonforested Wetland"},
    {4, 0x118A1010, "Forested Wetland"},
    {4, 0x118A0840, "Forest Combined"},
    {4, 0x118A0830, "Mixed Forest"},
    {4, 0x118A0810, "Evergreen Forest"},
    {4, 0x11864460, "Mine or Quarry"},
    {4, 0x11863410, "Archaeological Site"},
    {4, 0x11862840, "Government Facility"},
    {4, 0x11861870, "Military Installation - Closed"},
    {4, 0x11861860, "Military Installation"},
    {4, 0x118609F0, "Scenic Area"},
    {4, 0x118609E0, "National Wildlife Management Area"},
    {4, 0x118609D0, "National Recreational Area"},
    {4, 0x118609C0, "National Environment Area"},
    {4, 0x118609B0, "National Wildlife Refuge"},
    {4, 0x118609A0, "State Wildlife Management Area"},
    {4, 0x11860990, "State Wildlife Refuge"},
    {4, 0x11860980, "State Recreational Area"},
    {4, 0x11860970, "State Environment Area"},
    {4, 0x11860950, "National Forest Wilderness Area"},
    {4, 0x11860940, "National Forest"},
    {4, 0x11860930, "National Park Wilderness Area"},
    {4, 0x11860920, "National Park"},
    {4, 0x11860900, "Private Park"},
    {4, 0x118608F0, "Town or Local Park"},
    {4, 0x118608E0, "State Forest"},
    {4, 0x118608D0, "State Park"},
    {4, 0x118608B0, "County Park or Forest"},
    {4, 0x11860830, "Bureau of Land Management Wilderness"},
    {4, 0x11860810, "Miscellaneous Park"},
    {4, 0x11842820, "Glacier"},
    {4, 0x11841410, "Inundated Area"},
    {4, 0x118410E0, "Bay or Estuary"},
    {4, 0x118410C0, "Sea or Ocean"},
    {4, 0x118410A0, "Reservoir Intermittent"},
    {4, 0x11841090, "Reservoir Perennial"},
    {4, 0x11841080, "Reservoir"},
    {4, 0x11841070, "Principal Lake or Pond Intermittent"},
    {4, 0x11841060, "Principal Lake or Pond Small"},
    {4, 0x11841050, "Principal Lake or Pond Large"},
    {4, 0x11841040, "Lake or Pond Intermittent"},
    {4, 0x11841030, "Lake or Pond Perennial"},
    {4, 0x11841020, "Lake or Pond"},
    {4, 0x11841010, "Open Water"},
    {4, 0x11840880, "Wide Canal"},
    {4, 0x11840860, "Principal Wide Stream Intermittent"},
    {4, 0x11840850, "Principal Wide Stream"},
    {4, 0x11840840, "Wide Stream"},
    {4, 0x11831420, "Land or Island"},
    {4, 0x11831410, "Land"},
    {4, 0x11830810, "Island"},
    {4, 0x11090420, "Powerline"},
    {4, 0x11090410, "Pipeline"},
    {4, 0x110804C0, "Cog Railroad"},
    {4, 0x11080490, "Railroad Yard Track"},
    {4, 0x11080480, "Railroad Spur Track"},
    {4, 0x11080470, "Railroad Local Line"},
    {4, 0x11080460, "Railroad Ferry Crossing"},
    {4, 0x11080450, "Railroad Abandoned"},
    {4, 0x11080420, "Railroad Main Track"},
    {4, 0x11080410, "Railroad"},
    {4, 0x11071C80, "Ferry Crossing Passenger"},
    {4, 0x11071C70, "Old Railroad Grade Trail"},
    {4, 0x11071C60, "Foot Trail Primary"},
    {4, 0x11071C50, "Foot Trail"},
    {4, 0x11071C40, "Stairway"},
    {4, 0x11071C30, "Walkway"},
    {4, 0x11071C20, "Road Non-Vehicular"},
    {4, 0x11071C10, "Trail Unclassified"},
    {4, 0x11071890, "Cul-de-Sac"},
    {4, 0x11071880, "Traffic Circle"},
    {4, 0x11071860, "4WD Trail"},
    {4, 0x11071850, "Alley"},
    {4, 0x11071830, "Service Drive"},
    {4, 0x11071820, "Road With Special Characteristic"},
    {4, 0x11071810, "Access Ramp"},
    {4, 0x11071410, "Unclassified Road"},
    {4, 0x11071030, "Ferry Crossing Local Road"},
    {4, 0x11071010, "Local or Rural Road"},
    {4, 0x11070CE0, "Forest Secondary Road"},
    {4, 0x11070CD0, "Unimproved Connecting Road"},
    {4, 0x11070CC0, "Minor Connecting Road"},
    {4, 0x11070CB0, "Exit Connecting Road"},
    {4, 0x11070CA0, "Ferry Crossing Connecting Road"},
    {4, 0x11070C90, "Ranch Route Connecting Road"},
    {4, 0x11070C80, "Forest Connecting Road"},
    {4, 0x11070C70, "Urban Connecting Road"},
    {4, 0x11070C60, "Indian Route Connecting Road"},
    {4, 0x11070C50, "Farm Route Connecting Road"},
    {4, 0x11070C40, "County Route Connecting Road"},
    {4, 0x11070C30, "Connecting Road"},
    {4, 0x11070C20, "Secondary Road"},
    {4, 0x11070C10, "Secondary State Route Road"},
    {4, 0x11070880, "US Route Under Construction"},
    {4, 0x11070870, "US Route Road"},
    {4, 0x11070860, "State Route Primary Road"},
    {4, 0x11070850, "State Route Under Construction"},
    {4, 0x11070840, "State Route Road"},
    {4, 0x11070830, "Primary Road Under Construction"},
    {4, 0x11070820, "Interstate Business Route Road"},
    {4, 0x11070810, "Primary Non-Limited Access Road"},
    {4, 0x11070490, "US Route Toll Road"},
    {4, 0x11070480, "US Route Limited Access Road"},
    {4, 0x11070470, "State Route Toll Road"},
    {4, 0x11070460, "State Route Limited Access Road"},
    {4, 0x11070450, "Interstate Route Under Construction"},
    {4, 0x11070440, "Interstate Route Toll Road"},
    {4, 0x11070430, "Interstate Route Road"},
    {4, 0x11070420, "Primary Limited Access Road Toll"},
    {4, 0x11070410, "Primary Limited Access Road"},
    {4, 0x11061460, "Dam"},
    {4, 0x110610D0, "Runway"},
    {4, 0x11060C10, "Fence"},
    {4, 0x11041C10, "Shoreline Perennial"},
    {4, 0x11040890, "Aqueduct"},
    {4, 0x11040870, "Canal"},
    {4, 0x11040830, "Principal Stream Perennial"},
    {4, 0x11040820, "Stream"},
    {4, 0x11021810, "Park or Forest Boundary Unclassified"},
    {4, 0x11021010, "Statistical Boundary Unclassified"},
    {4, 0x11020890, "Military Reservation Boundary"},
    {4, 0x11020880, "Indian Reservation Boundary"},
    {4, 0x11020840, "State Boundary"},
    {4, 0x11020830, "International Boundary"},
    {4, 0x11020820, "County Boundary"},
    {4, 0x08815090, "Small Town"},
    {4, 0x08815080, "Urban Subdivision"},
    {4, 0x08815070, "Town or Small City"},
    {4, 0x08815030, "US State Capital"},
    {4, 0x08815020, "Metro City"},
    {4, 0x08814840, "Library"},
    {4, 0x08814830, "Vocational & Technical School"},
    {4, 0x08814820, "College or University"},
    {4, 0x08814810, "School"},
    {4, 0x08814440, "Police & Public Safety"},
    {4, 0x08814410, "Postal Service"},
    {4, 0x08814060, "Transportation Landmark"},
    {4, 0x08814040, "Historic Site"},
    {4, 0x08813DF0, "Exit Service"},
    {4, 0x08813DE0, "Golfing"},
    {4, 0x08813D70, "Electronics & Media"},
    {4, 0x08813D20, "Bank or Financial Service"},
    {4, 0x08813D00, "Health Facility or Service"},
    {4, 0x08813CF0, "Amusement & Recreation"},
    {4, 0x08813CE0, "Accommodation"},
    {4, 0x08813CC0, "Fast Food & Snacks"},
    {4, 0x08813CB0, "Restaurant - Specialty"},
    {4, 0x08813CA0, "Restaurant - General or American"},
    {4, 0x08813C90, "Food Store"},
    {4, 0x08813C80, "Camping or RV Park"},
    {4, 0x08813C60, "Specialty or Department Store"},
    {4, 0x08813C50, "Home Furnishings & Improvement"},
    {4, 0x08813C40, "Personal Services"},
    {4, 0x08813C30, "Personal Furnishings"},
    {4, 0x08813C20, "Auto/Motor Vehicle"},
    {4, 0x08813C10, "Transportation Facility or Service"},
    {4, 0x08813850, "Water Feature"},
    {4, 0x08813820, "Body of Water"},
    {4, 0x08813810, "Mountain or Hill"},
    {4, 0x08812440, "Cemetery"},
    {4, 0x08812430, "National Park"},
    {4, 0x08812420, "State Park"},
    {4, 0x08812410, "City or Local Park"},
    {4, 0x08810840, "Private Airport"},
    {4, 0x08810830, "Public Airport"},
    {4, 0x08810820, "Public Commercial Airport"},
    {4, 0x08810420, "Historical Locale"},
    {4, 0x08810410, "Locale"},
    {10, 0x118A1000, "Wetland"},
    {10, 0x11860800, "Park or Reserve"},
    {10, 0x11840800, "Watercourse Area"},
    {10, 0x11830800, "Island"},
    {10, 0x110E0400, "Contour Line"},
    {10, 0x11080400, "Railway"},
    {10, 0x11071C00, "Trail or Other Non-Vehicular Thoroughfare"},
    {10, 0x11071400, "Unclassified Road"},
    {10, 0x11071000, "Local or Rural Road"},
    {10, 0x11070C00, "Secondary or Connecting Road"},
    {10, 0x11070800, "Primary Non-Limited Access Road"},
    {10, 0x11070400, "Primary Limited Access Road"},
    {10, 0x11021800, "Park or Forest Boundary"},
    {10, 0x08815000, "Population Center"},
    {10, 0x08814C00, "Religious Institution"},
    {10, 0x08814800, "Education & Technology"},
    {10, 0x08814400, "Government"},
    {10, 0x08814000, "Landmark"},
    {10, 0x08813C00, "Business"},
    {10, 0x08813800, "Geographic Feature"},
    {10, 0x08813400, "Military Base"},
    {10, 0x08812C00, "Rest Area"},
    {10, 0x08812800, "Exit"},
    {10, 0x08812400, "Park or Other Open Space"},
    {10, 0x08810800, "Airport"},
    {10, 0x08810400, "Locale"},
    {16, 0x11070000, "Road or Trail"},
    {16, 0x11040000, "Hydrographic Feature"},
};

// Compares by position, so order counts as well as content: bits rise through kExpected, and
// within one rule the codes fall. A new entry has to go into the same place in both tables, and
// its rule's count below has to grow with it.
TEST(FeatureClassTable, HoldsEveryEntryOnceInRuleOrder) {
  int count = 0;
  const FeatureClassEntry* table = FeatureClassTable(&count);
  // Fatal on purpose of the loop that follows: count bounds the walk through both tables, so with
  // unequal sizes kExpected[i] could run past its end.
  ASSERT_EQ(count, static_cast<int>(std::size(kExpected)));
  // Indexed directly by the number of cleared bits, hence 17 slots for 0 to 16; only slots 0, 4,
  // 10 and 16 are used by the expected entries. A rule clearing more than 16 bits would need a
  // larger array.
  int perRule[17] = {};
  for (int i = 0; i < count; ++i) {
    // Puts the row number into each failure. One row inserted or dropped in the middle shifts the
    // rest, so the first failing index is the one to look at.
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].clearedBits, kExpected[i].bits);
    EXPECT_EQ(table[i].code, kExpected[i].code);
    EXPECT_STREQ(table[i].text, kExpected[i].text);
    // Counts by the library's own value, not by kExpected's, so the totals below describe the
    // table under test.
    ++perRule[table[i].clearedBits];
  }
  // These totals are written out by hand and add up to 249. They catch what the row comparison
  // cannot: the same entry removed from both tables leaves the sizes equal and the rows matching,
  // but one of the totals is then short.
  EXPECT_EQ(perRule[0], 43);
  EXPECT_EQ(perRule[4], 178);
  EXPECT_EQ(perRule[10], 26);
  EXPECT_EQ(perRule[16], 2);
}

// A rule compares the code with its low bits cleared, so an entry whose
// code has any of them set could never match, and two entries of one code
// in one rule would hide the second.
TEST(FeatureClassTable, NoCodeMatchesTwoEntriesOfOneRule) {
  // The pair is the key, so the same code may stand under two different rules, where the number of
  // cleared bits decides between them. Only a repeat within one rule is refused.
  std::set<std::pair<int, UInt32>> seen;
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.text);
    // For 10 bits the mask is 0x400 - 1 = 0x3FF, and 0x08812800 & 0x3FF is 0. For 0 bits the mask
    // is 0, so an exact code passes whatever its value.
    EXPECT_EQ(e.code & ((UInt32{1} << e.bits) - 1), 0u);
    // insert() reports in second whether the pair was new, so the check fails at the later of two
    // equal entries and the trace gives that entry's text.
    EXPECT_TRUE(seen.insert({e.bits, e.code}).second);
  }
}

// Each entry answers for its own code and for the top of its block. The
// few exact codes inside a 4-bit block (0x11840881 in 0x1184088x) are the
// block's code + 1, never its top, so the top always falls to the entry.
TEST(FeatureClassText, EveryEntryAnswersForItsCodeAndItsBlock) {
  // Both probes also depend on the neighbours: adding an entry of a narrower rule at the first or
  // last code of an existing block would take that answer away from the wider entry and fail here.
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.text);
    // The code itself satisfies the entry's rule, since its ignored bits are already zero. No
    // narrower entry in kExpected starts at the first code of a wider block, so the wider text is
    // expected.
    EXPECT_STREQ(FeatureClassText(e.code), e.text);
    // Sets each ignored bit to reach the last code of the block: 0x11070C30 with 4 bits becomes
    // 0x11070C3F, and 0x11070000 with 16 bits becomes 0x1107FFFF. For an exact entry the mask is
    // 0, so this repeats the probe above.
    EXPECT_STREQ(FeatureClassText(e.code | ((UInt32{1} << e.bits) - 1)), e.text);
  }
}

// Covers the choice between rules, which probing entry by entry does not show. For 0x11070FF0
// there is no exact entry and none for 0x11070FF0 under 4 bits; clearing 10 bits gives 0x11070C00,
// which is listed. 0x1107F000 stays unlisted after 10 bits too and falls through to 0x11070000.
TEST(FeatureClassText, CodesBetweenEntries) {
  const struct {
    UInt32 code;
    // Empty where no rule matches. EXPECT_STREQ tells an empty string from a null pointer, so the
    // lookup has to return a real empty string; DescribeLine copies the result and tests its first
    // character without a null check.
    const char* text;
  } cases[] = {
      {0x11070C35, "Connecting Road"},               // low bits of a 4-bit entry
      {0x11070FF0, "Secondary or Connecting Road"},  // no 4-bit entry: the 10-bit one
      {0x1107F000, "Road or Trail"},                 // only the 16-bit rule
      {0x1104FFFF, "Hydrographic Feature"},
      {0x12345678, ""},
      {0x11840881, "Wide Canal Perennial"},  // exact beats its 4-bit block
      {0x11840882, "Wide Canal"},
      {0x11840880, "Wide Canal"},
      {0x08813831, "Island"},
      {0x08813833, "Geographic Feature"},    // 0x0881383x has no 4-bit entry
      {0x08813C70, "Business"},
      {0x08813C6F, "Specialty or Department Store"},
      {0x08813C6E, "Department Store or Mall"},
      {0x08812801, "Exit"},
      {0x110E0411, "Contour Line"},
      {0x11050000, ""},                      // between the two 16-bit entries
      {0x40000720, ""},                      // the program's own kinds are exact only
      {0x40000725, ""},
      {0x40000724, "rareve address"},
      {0x00000000, ""},
      {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) {
    // The trace prints the code in decimal, so a failure for 0x11070C35 is reported as 285674549.
    SCOPED_TRACE(c.code);
    EXPECT_STREQ(FeatureClassText(c.code), c.text);
  }
}

}  // namespace
