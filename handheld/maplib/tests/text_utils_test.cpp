// Text utilities: numbers with separators, the states table, the address
// matching rules and the primitive checks.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "map/primitive.h"
#include "map/textutil.h"

namespace {

// Groups are counted from the right and keep their zeros, as in 1,000,000. The last case is the
// largest UInt32, whose text takes 13 characters and the terminator.
TEST(TextUtils, InsertCommasGroupsThousands) {
  const struct {
    UInt32 n;
    const char* text;
  } cases[] = {{0, "0"},           {999, "999"},         {1000, "1,000"},         {1000000, "1,000,000"},
               {1234567, "1,234,567"}, {100100, "100,100"}, {999999999, "999,999,999"}, {1000000000, "1,000,000,000"}, {4294967295u, "4,294,967,295"}};
  for (const auto& c : cases) EXPECT_STREQ(InsertCommas(c.n), c.text) << c.n;
}

// The wanted values are the indices CanonicalStateName takes, so 0 is a real state, Alabama, and
// no sign of failure; text that matches nothing gives 59. A trailing dot does no harm ("ny."), but
// the inner one in "N.Y." defeats the match.
TEST(TextUtils, Str2StateReadsAbbreviationsAndPrefixesInOrder) {
  const struct {
    const char* text;
    US_State state;
  } cases[] = {
      {"NY", 36},          {"ny.", 36},           {"N.Y.", 59},        {"New York City", 36}, {"W. Virginia", 56},
      {"Virginia Beach", 54}, {"Virgin Islands", 53}, {"Mississippi", 28}, {"Missouri", 29},      {"", 59},
      {"ZZ", 59},          {"Texas  ", 50},       {"tx", 50},          {"wyo", 58},           {"the dc area", 9},
      {"Am. Samoa", 2},    {"Northern Mariana Is", 39}, {"al", 0},     {"Alaska", 1},         {"N Dak", 38},
  };
  for (const auto& c : cases) EXPECT_EQ(Str2State(c.text), c.state) << c.text;
  EXPECT_EQ(Str2State(nullptr), kStateNone);
}

// Indices 0..58 name places, 59 is the empty name, and 60 and 61 are choices rather than places;
// an index outside 0..61 gives ERR.
TEST(TextUtils, CanonicalStateNames) {
  EXPECT_STREQ(CanonicalStateName(0), "Alabama");
  EXPECT_STREQ(CanonicalStateName(39), "Northern Mariana Islands");
  EXPECT_STREQ(CanonicalStateName(58), "Wyoming");
  EXPECT_STREQ(CanonicalStateName(59), "");
  EXPECT_STREQ(CanonicalStateName(60), "(none)");
  EXPECT_STREQ(CanonicalStateName(61), "(any)");
  EXPECT_STREQ(CanonicalStateName(62), "ERR");
  EXPECT_STREQ(CanonicalStateName(-1), "ERR");
}

TEST(TextUtils, MatchingRules) {
  EXPECT_TRUE(CitiesMatch("Seattle", "SEATTLE"));
  EXPECT_FALSE(CitiesMatch("Seattle", "Seattl"));
  EXPECT_TRUE(CitiesMatch(nullptr, nullptr));
  EXPECT_FALSE(CitiesMatch(nullptr, "x"));
  EXPECT_TRUE(ZipsMatch("98101-1234", "98101"));
  EXPECT_FALSE(ZipsMatch("98102", "98101"));
  EXPECT_TRUE(RarevesMatch("Main St", "Main Street"));
  // Neither text is a prefix of the other here, so the words after the last space need not agree
  // letter for letter.
  EXPECT_TRUE(RarevesMatch("Main Rd", "MAIN ROAD"));
  EXPECT_TRUE(RarevesMatch("Main", "Main St"));  // a prefix
  EXPECT_FALSE(RarevesMatch("Main St", "Maple St"));
  EXPECT_FALSE(RarevesMatch("Mainly", "Maple"));
  // The last space is at index 8 in one and 4 in the other.
  EXPECT_FALSE(RarevesMatch("Old Main St", "Main St"));  // last spaces differ
  EXPECT_FALSE(RarevesMatch(nullptr, "Main"));
}

// The order of the calls matters: the TX passed with Texas is the pattern that the later checks on
// this thread reuse.
TEST(TextUtils, StatesMatchRemembersItsPatternPerThread) {
  EXPECT_TRUE(StatesMatch("anything", nullptr));
  EXPECT_TRUE(StatesMatch(nullptr, nullptr));
  EXPECT_FALSE(StatesMatch(nullptr, "TX"));
  EXPECT_TRUE(StatesMatch("Texas", "TX"));
  EXPECT_TRUE(StatesMatch("tex", STATES_MATCH_SAME_PATTERN));
  EXPECT_FALSE(StatesMatch("Ohio", STATES_MATCH_SAME_PATTERN));
  // Another thread's pattern does not change this thread's.
  std::thread other([] { EXPECT_TRUE(StatesMatch("Ohio", "OH")); });
  // Joined before the last check, so that the OH match is over by then; destroying a thread still
  // joinable would end the program.
  other.join();
  EXPECT_TRUE(StatesMatch("Texas", STATES_MATCH_SAME_PATTERN));
}

TEST(TextUtils, PrimitiveLooksOK) {
  Primitive p;
  EXPECT_TRUE(PrimitiveLooksOK(&p));
  // The counter is an int because a UInt8 would wrap from 255 to 0 and the loop would never end.
  for (int t = 0; t < 256; ++t) {
    const bool ok = t == 3 || t == 4 || t == 10 || t == 11 || t == 12 || t == 65 || (t >= 128 && t <= 131);
    Template_MapPrim m{static_cast<UInt8>(t)};
    Template_MapTextPrim x{static_cast<UInt8>(t)};
    EXPECT_EQ(PrimitiveLooksOK(&m) != 0, ok) << t;
    EXPECT_EQ(PrimitiveLooksOK(&x) != 0, ok) << t;
  }
  EXPECT_FALSE(PrimitiveLooksOK(static_cast<const Template_VoidPrim*>(nullptr)));
}

}  // namespace
