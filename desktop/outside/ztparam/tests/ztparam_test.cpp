// Parameter sets: names are exact, values are the caller's pointers.
#include <gtest/gtest.h>

#include <cstdint>

#include "ztparam/ztparam.h"

namespace {

// Follows one set through its whole life; later checks depend on the names and order left by the
// earlier ones.
TEST(ParameterSet, AddGetReplaceRemove) {
  std::int32_t one = 1, zero = 0;
  ParameterSet set;
  void* v = nullptr;
  EXPECT_NE(paramGet(&set, "ZTS.DataDriver.Vector.BlockRetrieval", &v), 0);

  EXPECT_EQ(set.AddParameter("ZTS.DataDriver.Vector.BlockRetrieval", &one), 0);
  EXPECT_EQ(set.AddParameter("ZTS.DataDriver.Vector.DoNotParseName", &zero), 0);
  // ASSERT rather than EXPECT, because the next line dereferences v, which would still be null
  // after a failed lookup.
  ASSERT_EQ(paramGet(&set, "ZTS.DataDriver.Vector.BlockRetrieval", &v), 0);
  EXPECT_EQ(*static_cast<std::int32_t*>(v), 1);
  // A null output pointer turns the call into a plain test for presence.
  EXPECT_EQ(paramGet(&set, "ZTS.DataDriver.Vector.DoNotParseName", nullptr), 0);

  // Exact and case-sensitive.
  EXPECT_NE(paramGet(&set, "zts.datadriver.vector.blockretrieval", &v), 0);
  // The beginning of a held name does not match either.
  EXPECT_NE(paramGet(&set, "ZTS.DataDriver.Vector", &v), 0);

  // A second add replaces; the set holds the name once.
  EXPECT_EQ(set.AddParameter("ZTS.DataDriver.Vector.BlockRetrieval", &zero), 0);
  // Two names were added before this, and the third add reused an entry.
  EXPECT_EQ(set.Count(), 2u);
  ASSERT_EQ(paramGet(&set, "ZTS.DataDriver.Vector.BlockRetrieval", &v), 0);
  EXPECT_EQ(v, &zero);

  // A null value is still a value: the name is present.
  EXPECT_EQ(set.AddParameter("ZTS.DataDriver.SelectionGridDataConnection.Mode.Rect", nullptr), 0);
  EXPECT_EQ(paramGet(&set, "ZTS.DataDriver.SelectionGridDataConnection.Mode.Rect", &v), 0);
  // v pointed to zero before the lookup, so null here shows that the stored null was written out.
  EXPECT_EQ(v, nullptr);

  EXPECT_EQ(set.RemoveParameter("ZTS.DataDriver.Vector.BlockRetrieval"), 0);
  EXPECT_NE(set.RemoveParameter("ZTS.DataDriver.Vector.BlockRetrieval"), 0);
  EXPECT_NE(paramGet(&set, "ZTS.DataDriver.Vector.BlockRetrieval", &v), 0);

  const char* name = nullptr;
  // Removing the first of three entries moved DoNotParseName to index 0 and left two, so index 2
  // is past the end.
  ASSERT_TRUE(set.At(0, &name, &v));
  EXPECT_STREQ(name, "ZTS.DataDriver.Vector.DoNotParseName");
  EXPECT_FALSE(set.At(2, &name, &v));
}

// A null name or set is answered with an error instead of being dereferenced.
TEST(ParameterSet, NullsAreAbsent) {
  ParameterSet set;
  EXPECT_NE(set.AddParameter(nullptr, nullptr), 0);
  EXPECT_NE(paramGet(nullptr, "x", nullptr), 0);
  EXPECT_NE(paramGet(&set, nullptr, nullptr), 0);
  EXPECT_NE(set.RemoveParameter(nullptr), 0);
}

}  // namespace
