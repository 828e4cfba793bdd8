/*
 * Checks the byte reader and writer against small literal arrays. The reader tests follow one
 * cursor through successive reads, so a failed call that moved it would show up in the next value.
 * The writer test builds one buffer from mixed fields, compares it whole and then patches it in
 * place.
 */
#include "platform/bytes.h"

#include <gtest/gtest.h>

using platform::ByteReader;
using platform::ByteWriter;

TEST(ByteReader, ReadsBigEndianFieldsAndStopsAtTheEnd) {
  const std::uint8_t data[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE};
  ByteReader r(data, sizeof data);
  std::uint32_t v32 = 0;
  std::uint16_t v16 = 0;
  ASSERT_TRUE(r.GetBE32(v32));
  EXPECT_EQ(v32, 0x12345678u);
  ASSERT_TRUE(r.GetBE16(v16));
  EXPECT_EQ(v16, 0x9ABCu);
  // One byte left: a 16-bit read fails and does not move the cursor.
  EXPECT_FALSE(r.GetBE16(v16));
  EXPECT_EQ(r.pos(), 6u);
  std::uint8_t b = 0;
  EXPECT_TRUE(r.GetU8(b));
  EXPECT_EQ(b, 0xDE);
  EXPECT_FALSE(r.GetU8(b));
}

TEST(ByteReader, BoundsSeekSkipAndSlices) {
  const std::uint8_t data[] = {1, 2, 3, 4};
  ByteReader r(data, sizeof data);
  EXPECT_TRUE(r.Seek(4));
  EXPECT_FALSE(r.Seek(5));
  EXPECT_TRUE(r.Seek(1));
  // From position 1 only three bytes are left, so skipping or slicing four fails, and the slice of
  // two still starts at the value 2.
  EXPECT_FALSE(r.Skip(4));
  ByteReader s;
  EXPECT_FALSE(r.GetSlice(4, s));
  ASSERT_TRUE(r.GetSlice(2, s));
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s.data()[0], 2);
  // A null pointer is an empty slice whatever size is claimed.
  ByteReader empty(nullptr, 100);
  EXPECT_EQ(empty.size(), 0u);
}

TEST(ByteReader, LittleEndianAndSignedForms) {
  const std::uint8_t data[] = {0x34, 0x12, 0xFF, 0xFE};
  ByteReader r(data, sizeof data);
  std::uint16_t le = 0;
  ASSERT_TRUE(r.GetLE16(le));
  EXPECT_EQ(le, 0x1234);
  std::int16_t s = 0;
  ASSERT_TRUE(r.GetBE16(s));
  // FF FE read big-endian is 0xFFFE, which is -2 as a signed 16-bit value.
  EXPECT_EQ(s, -2);
}

TEST(ByteWriter, WritesFieldsAndFixedTextAlwaysEndsInNul) {
  ByteWriter w;
  w.BE32(platform::FourCC("CMap"));
  w.BE16(platform::TwoCC("GS"));
  w.LE16(0x1234);
  w.FixedText("abcdef", 4);
  w.FixedText("ab", 4);
  const std::vector<std::uint8_t> want = {'C', 'M', 'a', 'p', 'G', 'S', 0x34, 0x12,
                                          'a', 'b', 'c', 0,   'a', 'b', 0,   0};
  EXPECT_EQ(w.bytes(), want);
  // Offset 4 is where the two-character code starts, after the four bytes of the first field.
  w.PatchBE16(4, 0xBEEF);
  EXPECT_EQ(w.bytes()[4], 0xBE);
}
