// The name score that ranks search results.
#include <gtest/gtest.h>

#include "map/search.h"

namespace {

TEST(NameScore, Table) {
  const struct {
    const char16_t* pattern;
    const char16_t* name;
    bool match;
    UInt16 score;
  } cases[] = {
      {u"MAI", u"MAIN ST", true, 5},        // whole pattern at the start: 5 per character left in the word
      {u"ST", u"MAIN ST", true, 50},         // w = 0, v = 5
      {u"main st", u"MAIN ST", true, 0},
      {u"MAIN", u"MAIN ST", true, 0},
      {u"XYZ", u"MAIN ST", false, 0},
      {u"", u"MAIN ST", true, 0},
      {u"MAX", u"MAIN ST", false, 0},        // the first three characters must occur somewhere
      {u"MAINX", u"MAIN ST", true, 50},      // "MAIN" found, one character missing
      {u"PINE", u"OLD PINE RD", true, 40},   // w = 0 after the space, v = 4
      {u"OAK", u"ELM | OAK AVE", true, 10},  // w = 0, v = 1 (the space after the bar)
  };
  for (const auto& c : cases) {
    UInt16 score = 0xBEEF;
    EXPECT_EQ(dataUtilNameMatch(c.pattern, c.name, &score) != 0, c.match);
    if (c.match) {
      EXPECT_EQ(score, c.score) << static_cast<int>(c.pattern[0]);
    }
  }
}

TEST(NameScore, MissWritesNoScore) {
  UInt16 score = 0xBEEF;
  EXPECT_FALSE(dataUtilNameMatch(u"A", u"", &score));
  EXPECT_EQ(score, 0xBEEF);
  EXPECT_FALSE(dataUtilNameMatch(u"Q", u"MAIN", &score));
  EXPECT_EQ(score, 0xBEEF);
}

TEST(NameScore, CappedAt65535) {
  std::u16string name(3000, u'x');
  name += u"AB";
  UInt16 score = 0;
  ASSERT_TRUE(dataUtilNameMatch(u"AB", name.c_str(), &score));
  EXPECT_EQ(score, 65535);
}

}  // namespace
