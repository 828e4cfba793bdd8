// Strings, conversions, sorting, binary search and ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "map/str.h"
#include "platform/ticks.h"
#include "str/binsearch.h"
#include "str/ticks.h"

namespace {

// Each direction hands out pointers into its own ring of 20 buffers, so a result holds only until
// the twentieth later call in the same direction. Callers that need the text for longer must copy
// it.
TEST(StrConvert, RingsOfTwentyPerDirection) {
  WChar* first = CharPtr2TCharPtr("first");
  EXPECT_EQ(std::u16string(first), u"first");
  for (int i = 0; i < 19; ++i) CharPtr2TCharPtr("other");
  EXPECT_EQ(std::u16string(first), u"first");  // 19 later: still good
  for (int i = 0; i < 19; ++i) TCharPtr2CharPtr(u"narrow");  // the other ring
  EXPECT_EQ(std::u16string(first), u"first");
  // The first call and the 19 "other" calls used all 20 buffers, so this one, the 21st, gets the
  // first buffer back and overwrites its text. The narrow calls in between did not count.
  WChar* twenty_first = CharPtr2TCharPtr("reuse");
  EXPECT_EQ(twenty_first, first);
  EXPECT_EQ(std::u16string(first), u"reuse");
  // The cast chooses the plain char form, since unsigned char text is accepted as well. Null comes
  // back as null rather than as an empty string.
  EXPECT_EQ(CharPtr2TCharPtr(static_cast<const char*>(nullptr)), nullptr);
  EXPECT_EQ(TCharPtr2CharPtr(nullptr), nullptr);
}

TEST(StrConvert, NoCodePageAndLongTextsAreCut) {
  const unsigned char high[] = {0xE9, 'a', 0};
  EXPECT_EQ(std::u16string(CharPtr2TCharPtr(high)), u"\u00E9a");
  EXPECT_EQ(std::u16string(CharPtr2TCharPtr("\xE9")), u"\u00E9");  // signed char too
  // Narrowing keeps only the low byte, so 0x141 becomes 0x41, which is 'A'.
  EXPECT_EQ(std::string(TCharPtr2CharPtr(u"\u0141x")), "\x41x");   // low byte of 0x141
  std::string long_text(300, 'L');
  // A result holds at most 255 characters; the rest of the 300 is dropped without an error.
  EXPECT_EQ(std::u16string(CharPtr2TCharPtr(long_text.c_str())).size(), 255u);
  EXPECT_EQ(std::string(TCharPtr2CharPtr(std::u16string(300, u'w').c_str())).size(), 255u);

  WChar wide[8];
  CopyCharsToWChars("abc", wide);
  EXPECT_EQ(std::u16string(wide), u"abc");
  char narrow[8];
  CopyWCharsToChars(u"\u0162yz", narrow);
  EXPECT_STREQ(narrow, "byz");
  CopyWCharsToChars(nullptr, narrow);  // nothing happens
  CopyCharsToWChars(static_cast<const char*>(nullptr), wide);
  EXPECT_STREQ(narrow, "byz");
}

TEST(StrConvert, EachThreadHasItsOwnRing) {
  WChar* mine = CharPtr2TCharPtr("main");
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      // A thousand calls go round a ring of 20 fifty times, so a ring shared between threads would
      // have overwritten the main thread's "main".
      for (int i = 0; i < 1000; ++i) {
        WChar* w = CharPtr2TCharPtr("worker");
        ASSERT_EQ(std::u16string(w), u"worker");
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::u16string(mine), u"main");
}

TEST(StrCalls, CopiesAndLengths) {
  char buf[16];
  EXPECT_EQ(StrLen("hello"), 5);
  EXPECT_EQ(StrCopy(buf, "abc"), buf);
  EXPECT_STREQ(StrCat(buf, "def"), "abcdef");
  // The filler shows exactly which bytes the next call writes and which it leaves alone.
  std::fill(buf, buf + 16, '#');
  StrNCopy(buf, "ab", 5);  // pads with NULs up to n
  EXPECT_EQ(std::string(buf, 6), std::string("ab\0\0\0#", 6));
  std::fill(buf, buf + 16, '#');
  StrNCopy(buf, "abcdef", 3);  // no terminator when src is n long or longer
  EXPECT_EQ(std::string(buf, 4), "abc#");
  // A negative count writes nothing, so the 'a' from the copy before is still there.
  StrNCopy(buf, "zz", -1);
  EXPECT_EQ(buf[0], 'a');

  std::fill(buf, buf + 16, '#');
  // Here 4 is the size with the terminator: three characters and a NUL fit, and the null result
  // reports the cut.
  EXPECT_EQ(SafeStrNCopy(buf, "sixsix", 4), nullptr);
  EXPECT_STREQ(buf, "six");
  SafeStrNCopy(buf, nullptr, 4);
  EXPECT_STREQ(buf, "");

  EXPECT_STREQ(Left("abcdef", 3), "abc");
  EXPECT_STREQ(Left("ab", 10), "ab");
  EXPECT_STREQ(Left("ab", -1), "");
  EXPECT_EQ(std::string(Left(std::string(400, 'x').c_str(), 300)).size(), 255u);

  EXPECT_STREQ(StrFormatF("%d-%s", 42, "x"), "42-x");
  EXPECT_EQ(std::string(StrFormatF("%s", std::string(500, 'f').c_str())).size(), 135u);
  EXPECT_EQ(StrPrintF(buf, "%03d", 7), 3);
  EXPECT_STREQ(buf, "007");
}

TEST(StrCalls, ComparisonsAndSearches) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {{"abc", "abc", 0}, {"abc", "abd", -1}, {"b", "a", 1}, {"", "a", -1}, {"\xff", "", 1}};
  // Reduces a result to -1, 0 or 1, because the table fixes only the direction of each comparison.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const Case& c : cases) EXPECT_EQ(sign(StrCompare(c.a, c.b)), c.sign) << c.a << " " << c.b;
  EXPECT_EQ(StrCompare("\xff", ""), 255);  // bytes compare as unsigned and the result fits 16 bits
  EXPECT_EQ(StrNCompare("abcX", "abcY", 3), 0);
  EXPECT_EQ(StrCaselessCompare("HeLLo", "hello"), 0);
  EXPECT_LT(StrCaselessCompare("apple", "BANANA"), 0);
  EXPECT_EQ(StrNCaselessCompare("ABx", "aby", 2), 0);
  const char* s = "find the needle";
  EXPECT_EQ(StrChr(s, 't'), s + 5);
  EXPECT_EQ(StrChr(s, 'q'), nullptr);
  EXPECT_EQ(StrStr(s, "needle"), s + 9);
  EXPECT_EQ(StrStr(s, "pin"), nullptr);
}

TEST(StrCalls, StringIsEmpty) {
  struct Case {
    const char* s;
    bool empty;
  } cases[] = {{nullptr, true}, {"", true}, {"  \t", true}, {" \n\v\f\r", true}, {" x", false}, {"a ", false}};
  for (const Case& c : cases) EXPECT_EQ(StringIsEmpty(c.s) != 0, c.empty) << (c.s ? c.s : "null");
}

// Comparing instead of subtracting avoids int overflow and a difference cut to 16 bits: 65536 - 0
// would narrow to 0 and look equal. The optional third argument counts the calls.
Int16 CompareInts(void* a, void* b, void* other) {
  int x = *static_cast<int*>(a), y = *static_cast<int*>(b);
  if (other) ++*static_cast<int*>(other);
  return static_cast<Int16>((x > y) - (x < y));
}

// Runs a complete sort with a null argument during each comparison, so the outer sort must keep
// its own comparator and argument intact.
Int16 CompareWithNestedSort(void* a, void* b, void*) {
  int inner[3] = {3, 1, 2};
  SysQSort(inner, 3, sizeof(int), CompareInts, nullptr);
  EXPECT_EQ(inner[0], 1);
  return CompareInts(a, b, nullptr);
}

TEST(SysQSort, SortsWithTheCallersArgumentAndNests) {
  int values[] = {5, -3, 9, 0, 2, 2};
  int calls = 0;
  SysQSort(values, 6, sizeof(int), CompareInts, &calls);
  EXPECT_TRUE(std::is_sorted(std::begin(values), std::end(values)));
  EXPECT_GT(calls, 0);
  int more[] = {4, 3, 2, 1};
  SysQSort(more, 4, sizeof(int), CompareWithNestedSort, nullptr);  // a sort inside the comparator
  EXPECT_TRUE(std::is_sorted(std::begin(more), std::end(more)));
  int untouched[] = {2, 1};
  // A negative count or a zero element size leaves the array as it is; a real sort would have put
  // 1 first.
  SysQSort(untouched, -1, sizeof(int), CompareInts, nullptr);
  SysQSort(untouched, 2, 0, CompareInts, nullptr);
  EXPECT_EQ(untouched[0], 2);
}

// The key comes first and the element second; a positive result means the key belongs after the
// element.
Int16 KeyAfter(const void* key, const void* element, void*) {
  int k = *static_cast<const int*>(key), e = *static_cast<const int*>(element);
  return static_cast<Int16>((k > e) - (k < e));
}

// The position is also set on a miss, as the place to insert the key: 4 has four smaller elements
// and gives 4, while 10 gives 6, one past the end.
TEST(BinarySearch, LowestIndexNotBelowTheKeyAndFirstOfEquals) {
  const int v[] = {1, 3, 3, 3, 7, 9};
  struct Case {
    int key;
    Int32 position;
    bool found;
  } cases[] = {{3, 1, true}, {1, 0, true}, {9, 5, true}, {0, 0, false}, {4, 4, false}, {10, 6, false}};
  for (const Case& c : cases) {
    // Starts at -1, which is no valid position, so a search that failed to write it would show.
    Int32 pos = -1;
    EXPECT_EQ(maplib::SysBinarySearch(v, 6, sizeof(int), KeyAfter, &c.key, nullptr, &pos), c.found) << c.key;
    EXPECT_EQ(pos, c.position) << c.key;
  }
  Int32 pos = -1;
  int key = 3;
  EXPECT_FALSE(maplib::SysBinarySearch(v, 0, sizeof(int), KeyAfter, &key, nullptr, &pos));
  EXPECT_EQ(pos, 0);
}

TEST(Ticks, HundredPerSecondAndWrapWithTheMillisecondCount) {
  EXPECT_EQ(SysTicksPerSecond(), 100);
  EXPECT_EQ(maplib::TicksFromMilliseconds(1234), 123u);
  EXPECT_EQ(maplib::TicksFromMilliseconds(0xFFFFFFFFu), 429496729u);
  // The sum wraps in 32 bits to 9 milliseconds, and 9 / 10 is 0 ticks.
  EXPECT_EQ(maplib::TicksFromMilliseconds(0xFFFFFFFFu + 10u), 0u);  // wrapped
  // The clock moves during the test, so the tick count is checked against readings taken before
  // and after it.
  UInt32 before = GetTickCount() / 10;
  UInt32 ticks = TimGetTicks();
  EXPECT_GE(ticks, before);
  EXPECT_LE(ticks, GetTickCount() / 10);
  LogGlueStateSummary();
}

}  // namespace
