// The ranked results, the count and match texts, reading a search text and
// placing a house number along a street.
#include "find/logic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qarnhh::find {
namespace {

// The id defaults to 1, so two results built with the same name and score are duplicates to the
// list unless a test passes another id.
FindResult R(const char16_t* name, std::uint16_t score, double distance = 0, std::uint32_t id = 1) {
  FindResult r{};
  SetResultName(r, name);
  r.score = score;
  r.distance = distance;
  r.id = id;
  return r;
}

// Reads the list as the screen would: order() gives slot numbers in display order, and Get() turns
// each slot into its result. The names are copied out, so the returned vector does not depend on
// the list.
std::vector<std::u16string> Shown(const FindResults& list) {
  std::vector<std::u16string> out;
  for (int slot : list.order()) {
    FindResult r{};
    EXPECT_TRUE(list.Get(slot, &r));
    out.emplace_back(r.name);
  }
  return out;
}

// The arrivals are added in the order written. The found count includes results that were pushed
// out or never placed, but not duplicates, so it can exceed the number of names shown.
struct RankCase {
  const char* what;
  int limit;
  int sort;
  std::vector<FindResult> arrivals;
  std::vector<std::u16string> shown;
  int found;
  const char16_t* countLine;
};

// The instantiated cases run under the suite name Sequences/Ranking, so the plain tests named
// Ranking further down do not clash with this fixture.
class Ranking : public ::testing::TestWithParam<RankCase> {};

TEST_P(Ranking, ArrivalsGiveTheShownOrder) {
  const RankCase& c = GetParam();
  FindResults list;
  list.Reset(c.limit, c.sort);
  for (const FindResult& r : c.arrivals) list.Add(r);
  EXPECT_EQ(Shown(list), c.shown) << c.what;
  EXPECT_EQ(list.found(), c.found) << c.what;
  EXPECT_EQ(CountLineText(list.found(), list.shown()), c.countLine) << c.what;
}

// Ten results score 10, 20 up to 100, then one scores 15. A lower score ranks higher, so the last
// goes between m0 and m1, and with a limit of 10 it pushes out m9.
std::vector<FindResult> TenThenBetter() {
  std::vector<FindResult> v;
  for (int i = 0; i < 10; ++i) {
    // One character is added to '0', so the names are single digits only while the loop stays at
    // ten or fewer.
    const std::u16string n = u"m" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    v.push_back(R(n.c_str(), static_cast<std::uint16_t>(10 * (i + 1))));
  }
  v.push_back(R(u"better", 15));
  return v;
}

// In the duplicate case the second arrival equals the first and is not counted, while another id
// or another score makes a separate result, hence 3 found. In the proximity case near comes first
// despite its score of 50, because only distance decides. Tests are named by index since the
// descriptions hold blanks and punctuation, which test names may not contain.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Ranking,
    ::testing::Values(
        RankCase{"eleventh better match with limit 10", 10, kSortMatch, TenThenBetter(),
                 {u"m0", u"better", u"m1", u"m2", u"m3", u"m4", u"m5", u"m6", u"m7", u"m8"}, 11,
                 u"11 matches found, top 10 shown."},
        RankCase{"worse than all of a full list is dropped but counted", 2, kSortMatch,
                 {R(u"a", 5), R(u"b", 6), R(u"c", 7)}, {u"a", u"b"}, 3, u"3 matches found, top 2 shown."},
        RankCase{"duplicate once; same name other id kept", 10, kSortMatch,
                 {R(u"a", 5), R(u"a", 5), R(u"a", 5, 0, 2), R(u"a", 6)}, {u"a", u"a", u"a"}, 3,
                 u"3 matches found."},
        RankCase{"equal scores keep arrival order", 10, kSortMatch,
                 {R(u"x", 5), R(u"y", 5), R(u"first", 1), R(u"z", 5)}, {u"first", u"x", u"y", u"z"}, 4,
                 u"4 matches found."},
        RankCase{"by proximity; equal distances keep arrival order", 10, kSortProximity,
                 {R(u"far", 0, 9.0), R(u"near", 50, 1.0), R(u"near2", 0, 1.0), R(u"unknown", 0, 9999999.0),
                  R(u"mid", 0, 5.0)},
                 {u"near", u"near2", u"mid", u"far", u"unknown"}, 5, u"5 matches found."},
        RankCase{"one", 10, kSortMatch, {R(u"one", 0)}, {u"one"}, 1, u"1 match found."},
        RankCase{"none", 10, kSortMatch, {}, {}, 0, u"No matches found yet."}),
    [](const ::testing::TestParamInfo<RankCase>& p) { return "Case" + std::to_string(p.index); });

// A street through two ZIP areas of one town has a place key in each: with
// the town of its place key it is listed once. Another town's street of
// that name, another class or score, or a record without a town is kept.
TEST(Ranking, OneStreetOfATownIsListedOnceAcrossItsPlaceKeys) {
  const auto street = [](std::uint32_t id, std::uint32_t cls = 0x11070C10, std::uint16_t score = 5) {
    FindResult r = R(u"Elm St", score, 0, id);
    r.classCode = cls;
    return r;
  };
  struct Arrival {
    FindResult r;
    std::u16string town;
  };
  struct Case {
    const char* what;
    std::vector<Arrival> arrivals;
    // Also the expected found count: with at most two arrivals and a limit of 10 nothing is pushed
    // out, so a merged street must be missing from both numbers.
    std::size_t shown;
  } cases[] = {
      {"two ZIP areas of one town", {{street(1), u"Harbor Falls, WA"}, {street(2), u"Harbor Falls, WA"}}, 1},
      {"two towns", {{street(1), u"Harbor Falls, WA"}, {street(3), u"Cedar Point, WA"}}, 2},
      {"a town's street and a place of that name",
       {{street(1), u"Harbor Falls, WA"}, {street(2, 0x08814C00), u"Harbor Falls, WA"}}, 2},
      {"another score", {{street(1), u"Harbor Falls, WA"}, {street(2, 0x11070C10, 9), u"Harbor Falls, WA"}}, 2},
      {"no town known", {{street(1), u""}, {street(2), u""}}, 2},
  };
  for (const Case& c : cases) {
    FindResults list;
    list.Reset(10, kSortMatch);
    for (const Arrival& a : c.arrivals) list.Add(a.r, a.town);
    EXPECT_EQ(Shown(list).size(), c.shown) << c.what;
    EXPECT_EQ(list.found(), static_cast<int>(c.shown)) << c.what;
  }
}

// A slot is where a result is stored and a place is its rank. They differ once a better result
// takes over the slot of the one it pushed out.
TEST(Ranking, PushedItemsSlotIsReused) {
  FindResults list;
  list.Reset(2, kSortMatch);
  const auto a = list.Add(R(u"a", 10));
  const auto b = list.Add(R(u"b", 20));
  EXPECT_EQ(a.slot, 0);
  EXPECT_EQ(b.slot, 1);
  EXPECT_FALSE(b.pushedOut);
  // Score 5 beats both, so c ranks first, and b with 20 is the worst and gives up slot 1. The
  // order is then c in slot 1, a in slot 0.
  const auto c = list.Add(R(u"c", 5));
  EXPECT_EQ(c.place, 0);
  EXPECT_TRUE(c.pushedOut);
  EXPECT_EQ(c.slot, 1);  // b's slot
  FindResult r{};
  ASSERT_TRUE(list.Get(1, &r));
  EXPECT_EQ(std::u16string(r.name), u"c");
  EXPECT_FALSE(list.Get(2, &r));
  // The list is full and 30 is worse than both kept scores, so the result gets no place, reported
  // as -1.
  const auto d = list.Add(R(u"d", 30));
  EXPECT_EQ(d.place, -1);
  EXPECT_FALSE(list.Add(R(u"a", 10)).place >= 0);
}

// The expected texts lose one percent for every five full points: 4 still gives 100%, 5 gives 99%
// and 500 gives 0%. Above 500 the text is 1%, not 0%.
TEST(Texts, MatchPercent) {
  const std::pair<std::uint16_t, const char16_t*> cases[] = {
      {0, u"100%"}, {4, u"100%"}, {5, u"99%"}, {500, u"0%"}, {501, u"1%"}, {65534, u"1%"}};
  for (const auto& [score, text] : cases) EXPECT_EQ(MatchText(score), text) << score;
}

// A number counts only if a blank follows it, and nameStart is then the index of the first
// character after the blanks. Without a number nameStart is 0, so the whole text is the name.
TEST(SearchText, HouseNumber) {
  struct Case {
    const char16_t* text;
    std::uint32_t number;
    std::size_t nameStart;
  };
  const Case cases[] = {
      {u"12 Main St, Portland, ME", 12, 3},
      {u"12   Main", 12, 5},
      {u"  Main", 0, 2},  // leading blanks: house number 0
      {u"Main St", kNoHouseNumber, 0},
      {u"12Main", kNoHouseNumber, 0},
      {u"12", kNoHouseNumber, 0},
      {u"4294967294 X", 4294967294u, 11},
      {u"4294967295 X", kNoHouseNumber, 0},      // would read as "no number"
      {u"99999999999999999999 X", kNoHouseNumber, 0},  // too long for 32 bits
  };
  for (const Case& c : cases) {
    const HouseNumber h = ReadHouseNumber(c.text);
    // Narrowing each UTF-16 unit to a char gives a readable failure message because these texts
    // are plain ASCII.
    EXPECT_EQ(h.number, c.number) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(h.nameStart, c.nameStart);
  }
}

// The text before the first comma is not a qualifier. Later parts lose their surrounding blanks,
// and those left empty are skipped.
TEST(SearchText, QualifierParts) {
  EXPECT_EQ(QualifierParts(u"12 Main St, Portland, ME"), (std::vector<std::u16string>{u"Portland", u"ME"}));
  EXPECT_EQ(QualifierParts(u"Main,,  , 98101"), (std::vector<std::u16string>{u"98101"}));
  EXPECT_TRUE(QualifierParts(u"Main St").empty());
  const std::u16string longPart = u"x," + std::u16string(100, u'a');
  // Stops the test on a wrong size, since the next check indexes the first element.
  ASSERT_EQ(QualifierParts(longPart).size(), 1u);
  EXPECT_EQ(QualifierParts(longPart)[0].size(), 63u);
}

// The fraction is of the whole line's length, not of its number of points. A single point is
// returned whatever the fraction, and a line of zero length gives its own point.
TEST(Geometry, PointAlongLine) {
  const geoPoint one[] = {{100, 200}};
  EXPECT_EQ(PointAlongLine(one, 1, 0.7).x, 100u);
  const geoPoint two[] = {{1000, 2000}, {1003, 2000}};
  EXPECT_EQ(PointAlongLine(two, 2, 0.5).x, 1001u);  // 1001.5 truncated
  const geoPoint same[] = {{0x40000000, 0x50000000}, {0x40000000, 0x50000000}, {0x40000000, 0x50000000}};
  EXPECT_EQ(PointAlongLine(same, 3, 0.5).x, 0x40000000u);
  // Three points on one parallel, the second segment three times the first.
  const geoPoint three[] = {{0x40000000, 0x50000000}, {0x40001000, 0x50000000}, {0x40004000, 0x50000000}};
  // The segments are 0x1000 and 0x3000 long, 0x4000 in all. So 0.125 falls halfway along the
  // first, 0.25 on the shared point, and 0.625 at 0x2800, halfway along the second.
  EXPECT_NEAR(static_cast<double>(PointAlongLine(three, 3, 0.125).x), 0x40000800, 2);
  EXPECT_NEAR(static_cast<double>(PointAlongLine(three, 3, 0.25).x), 0x40001000, 2);
  EXPECT_NEAR(static_cast<double>(PointAlongLine(three, 3, 0.625).x), 0x40002800, 2);
  EXPECT_EQ(PointAlongLine(three, 3, 1.0).x, 0x40004000u);
  EXPECT_EQ(PointAlongLine(three, 3, 0.0).x, 0x40000000u);
}

// The range holds two pairs, each a first and a last number, and the fraction runs from the first:
// 150 in 100 to 200 gives 0.5. A pair of equal numbers gives the middle. A pair of zeros matches
// nothing, not even 0, and kNoHouseNumber never fits, even in a range that spans it.
TEST(Geometry, AddressFraction) {
  struct Case {
    std::uint32_t number;
    std::uint32_t range[4];
    bool fits;
    double fraction;
  };
  const Case cases[] = {
      {150, {100, 200, 101, 201}, true, 0.5},
      {151, {100, 200, 101, 201}, true, 0.5},   // the right range: odd
      {120, {200, 100, 0, 0}, true, 0.8},       // falling: 1 - (120-100)/100
      {7, {7, 7, 0, 0}, true, 0.5},
      {300, {100, 200, 101, 201}, false, 0},
      {0, {0, 0, 0, 0}, false, 0},
      {kNoHouseNumber, {0, 0xFFFFFFFF, 0, 0}, false, 0},
  };
  for (const Case& c : cases) {
    // Lies outside 0 to 1, so a call that reports a fit without writing a fraction fails the check
    // below.
    double f = -1;
    EXPECT_EQ(AddressFraction(c.number, c.range, &f), c.fits) << c.number;
    if (c.fits) {
      EXPECT_NEAR(f, c.fraction, 1e-9) << c.number;
    }
  }
}

}  // namespace
}  // namespace qarnhh::find
