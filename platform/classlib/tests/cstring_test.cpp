#include "platform/classlib/cstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(CString, TextLengthAndBuffer) {
  const CString empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_STREQ(static_cast<const char*>(empty), "");
  EXPECT_STREQ(static_cast<const char*>(CString(nullptr)), "");
  CString s("Maps");
  EXPECT_EQ(s.GetLength(), 4);

  // A loader writes into the buffer; releasing takes the text to its zero.
  char* buffer = s.GetBuffer(256);
  EXPECT_STREQ(buffer, "Maps") << "the buffer holds the text";
  std::memset(buffer, 'x', 256);
  std::strcpy(buffer, "Handheld Export");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 15);
  EXPECT_STREQ(static_cast<const char*>(s), "Handheld Export");

  // All 256 characters and the zero after them are the caller's to write.
  buffer = s.GetBuffer(256);
  std::memset(buffer, 'y', 256);
  buffer[256] = '\0';
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 256);

  s.GetBuffer(0);
  s.ReleaseBuffer(3);
  EXPECT_EQ(std::string(s), "yyy");
  s.GetBuffer(-5);
  s.ReleaseBuffer(10);
  EXPECT_EQ(s.GetLength(), 3) << "no more than the buffer holds";
}

}  // namespace
