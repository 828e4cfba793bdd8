/*
 * Checks the text conversions with characters beyond ASCII, copies into buffers that are too
 * small, and case-blind comparison.
 */
#include "platform/wtext.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(WideText, EightBitTextZeroExtendsAndNarrowKeepsTheLowByte) {
  std::string latin = "Caf\xE9";
  std::u16string w = Widen(latin);
  ASSERT_EQ(w.size(), 4u);
  EXPECT_EQ(w[3], 0x00E9);
  EXPECT_EQ(Narrow(w), latin);
  EXPECT_EQ(Narrow(u"\u0141x"), std::string("\x41x"));
}

TEST(WideText, BoundedCopiesNeverOverrun) {
  char16_t wbuf[4];
  EXPECT_EQ(WidenInto(wbuf, 4, "abcdef"), 3u);
  EXPECT_EQ(std::u16string(wbuf), u"abc");
  char nbuf[3];
  EXPECT_EQ(NarrowInto(nbuf, 3, u"xyz"), 2u);
  EXPECT_STREQ(nbuf, "xy");
  EXPECT_EQ(WidenInto(wbuf, 0, "a"), 0u);
}

TEST(WideText, CaseFoldingAndUtf8) {
  EXPECT_TRUE(WideEqualsNoCase(u"My Documents", u"my documents"));
  EXPECT_FALSE(WideEqualsNoCase(u"abc", u"abd"));
  EXPECT_TRUE(NarrowEqualsNoCase("MAP.PDB", "map.pdb"));
  std::u16string w = u"Stra\u00DFe \u6771";
  // The round trip covers one-byte, two-byte (U+00DF) and three-byte (U+6771) sequences.
  EXPECT_EQ(FromUtf8(ToUtf8(w)), w);
  EXPECT_EQ(ToUtf8(u"\xE9"), "\xC3\xA9");
  // FF cannot start a UTF-8 sequence, so it becomes one replacement character.
  EXPECT_EQ(FromUtf8("\xFF"), std::u16string(1, char16_t(0xFFFD)));
}
