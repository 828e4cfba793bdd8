/*
 * Pins down the string class through tables of inputs and expected results, one table per group of
 * operations. Building and assigning are checked for each source type, then comparing, searching,
 * slicing and editing. Most rows sit on an edge: null pointers, empty texts, negative numbers, and
 * positions at or past the end. The editing tests take a fresh string for each row, so no row
 * depends on an earlier one.
 */
#include "handheld/ctcbasicstring.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/classlib/cstring.h"

namespace {

TEST(CtcBasicString, BuiltAndAssignedFromEverySource) {
  // The explicit length keeps the bytes after the zero. Its row expects str() to hold all 5 bytes
  // while length() stops at 2.
  const std::string withZero("ab\0cd", 5);
  const char16_t bstr[] = {u'M', u'a', 0x0170 /* low byte 0x70 'p' */, 0};
  struct Case {
    const char* label;
    CtcBasicString built;
    std::string text;
    int length;
  } cases[] = {
      {"empty", CtcBasicString(), "", 0},
      {"C text", CtcBasicString("Maps"), "Maps", 4},
      {"null C text", CtcBasicString(static_cast<const char*>(nullptr)), "", 0},
      {"CString", CtcBasicString(CString("C:\\Maps")), "C:\\Maps", 7},
      {"BSTR narrowed to low bytes", CtcBasicString(bstr), "Map", 3},
      {"null BSTR", CtcBasicString(static_cast<const char16_t*>(nullptr)), "", 0},
      {"standard string, length to the first zero", CtcBasicString(withZero), withZero, 2},
      {"copy", CtcBasicString(CtcBasicString("copy")), "copy", 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.built.str(), c.text) << c.label;
    EXPECT_EQ(c.built.length(), c.length) << c.label;
    EXPECT_EQ(c.built.isEmpty(), c.length == 0) << c.label;
  }

  CtcBasicString s("old");
  s = "text";
  EXPECT_EQ(s.str(), "text");
  s = CString("cstring");
  EXPECT_EQ(s.str(), "cstring");
  s = bstr;
  EXPECT_EQ(s.str(), "Map");
  s = std::string("standard");
  EXPECT_EQ(s.str(), "standard");
  const CtcBasicString other("other");
  s = other;
  EXPECT_EQ(s.str(), "other");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.isEmpty());
}

TEST(CtcBasicString, CompareIgnoresLetterCase) {
  // The '_' rows fix the direction of case folding: '_' (0x5F) lies between 'A' (0x41) and 'a'
  // (0x61), so folding to upper case would turn the sign round. "\xE9" above "e" needs unsigned
  // bytes, as 0xE9 is negative in a signed char. A null text compares like an empty one.
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"Palm", "PALM", 0},   {"palm", "palm", 0},   {"", "", 0},       {"a", "B", -1},
      {"B", "a", 1},         {"Map", "Maps", -1},   {"Maps", "Map", 1}, {"_", "a", -1},  // '_' < 'a', > 'A'
      {"\xE9", "e", 1},      {"x", nullptr, 1},     {"", nullptr, 0},
  };
  // Only the sign of compare() is fixed, not its size.
  auto sign = [](int v) { return (v > 0) - (v < 0); };
  for (const auto& c : cases) {
    const CtcBasicString a(c.a);
    EXPECT_EQ(sign(a.compare(c.b)), c.sign) << c.a << " / " << (c.b ? c.b : "null");
    // A std::string must not be built from a null pointer, so null rows stop at the pointer
    // overload.
    if (c.b) {
      EXPECT_EQ(sign(a.compare(std::string(c.b))), c.sign);
      EXPECT_EQ(sign(a.compare(CtcBasicString(c.b))), c.sign);
    }
  }
}

TEST(CtcBasicString, FindMidRightAndEraseAtAndPastTheEnd) {
  const CtcBasicString s("Hello world");  // 11 characters
  // An empty text is found at its start position, even at 11, the end itself; a start of 12 or -1
  // finds nothing. From 5 the search passes the "o" at 4 and finds the one at 7.
  struct Find {
    const char* text;
    int start;
    int at;
  } finds[] = {
      {"o", 0, 4}, {"o", 5, 7}, {"world", 0, 6}, {"x", 0, -1}, {"o", 8, -1},
      {"", 11, 11}, {"d", 11, -1}, {"o", 12, -1}, {"o", -1, -1}, {nullptr, 0, -1},
  };
  for (const auto& f : finds) EXPECT_EQ(s.find(f.text, f.start), f.at) << (f.text ? f.text : "null") << " " << f.start;

  // A count of -1, or one too large, takes everything to the end. right() takes a start position
  // rather than a count: right(6) is "world".
  struct Part {
    int position, count;
    const char* mid;
    const char* right;
  } parts[] = {
      {0, 5, "Hello", "Hello world"}, {6, 100, "world", "world"}, {6, -1, "world", "world"},
      {10, 1, "d", "d"},              {11, 3, "", ""},            {12, 3, "", ""},
      {-1, 3, "", ""},
  };
  for (const auto& p : parts) {
    EXPECT_EQ(s.mid(p.position, p.count).str(), p.mid) << p.position << "," << p.count;
    EXPECT_EQ(s.right(p.position).str(), p.right) << p.position;
  }

  // Counts beyond the end are cut to it, while a position outside the text changes nothing.
  struct Erase {
    int position, count;
    const char* result;
  } erases[] = {
      {5, 6, "Hello"}, {0, 6, "world"}, {5, 100, "Hello"}, {11, 2, "Hello world"},
      {20, 2, "Hello world"}, {-1, 2, "Hello world"}, {3, 0, "Hello world"},
  };
  for (const auto& e : erases) {
    CtcBasicString t = s;
    t.erase(e.position, e.count);
    EXPECT_EQ(t.str(), e.result) << e.position << "," << e.count;
  }
}

TEST(CtcBasicString, AppendUnlessLastReplaceAllAndTruncate) {
  // Even an empty text gets the character, since it has no last one to match.
  struct Append {
    const char* text;
    const char* result;
  } appends[] = {{"C:\\Maps\\", "C:\\Maps\\"}, {"C:\\Maps", "C:\\Maps\\"}, {"", "\\"}};
  for (const auto& a : appends) {
    CtcBasicString s(a.text);
    s.appendUnlessLast('\\');
    EXPECT_EQ(s.str(), a.result);
  }

  // Matches are taken from the left without overlap, so "aaa" holds one "aa" and keeps its last
  // "a". The doubled backslashes make a pattern of four visible characters, not a line break.
  struct Replace {
    const char* text;
    const char* pattern;
    const char* replacement;
    const char* result;
    int count;
  } replaces[] = {
      {"aba", "a", "aa", "aabaa", 2},   // resumes after the inserted text
      {"a-b-c", "-", "", "abc", 2},     // an empty replacement erases
      {"a-b-c", "-", nullptr, "abc", 2},
      {"line\\r\\nnext", "\\r\\n", "\n", "line\nnext", 1},
      {"no breaks", "\\r\\n", "\n", "no breaks", 0},
      {"aaa", "aa", "b", "ba", 1},
      {"abc", "", "x", "abc", 0},       // an empty pattern replaces nothing
      {"", "a", "b", "", 0},
  };
  for (const auto& r : replaces) {
    CtcBasicString s(r.text);
    EXPECT_EQ(s.replaceAll(r.pattern, r.replacement), r.count) << r.text << " " << r.pattern;
    EXPECT_EQ(s.str(), r.result) << r.text << " " << r.pattern;
  }

  // The returned cut counts the characters removed and leaves out the suffix: 11 - 5 = 6. The
  // suffix is added only when something was cut, and a negative limit works as 0.
  struct Truncate {
    const char* text;
    int n;
    const char* suffix;
    const char* result;
    int cut;
  } truncates[] = {
      {"Hello world", 5, "...", "Hello...", 6}, {"Hi", 5, "...", "Hi", 0}, {"Hello", 5, "...", "Hello", 0},
      {"Hello", 0, "~", "~", 5},                {"Hello", -2, nullptr, "", 5},
  };
  for (const auto& t : truncates) {
    CtcBasicString s(t.text);
    EXPECT_EQ(s.truncate(t.n, t.suffix), t.cut) << t.text << " " << t.n;
    EXPECT_EQ(s.str(), t.result) << t.text << " " << t.n;
  }
}

}  // namespace
