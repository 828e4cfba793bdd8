// The field index the sentence parsers read through: every field of a
// sentence, read through the index, equals what a scan from the packet's
// start finds, and so do the numbers read in place from its views.
#include "nmea_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "nmea_sentence.h"
#include "text.h"

namespace ztgps::nmea {
namespace {

// Field n by counting commas from the packet's start: the reading the index
// must reproduce.
std::string ScanField(const std::string& packet, int n) {
  std::size_t i = 0;
  for (int commas = 0; commas < n; ++i) {
    if (i >= packet.size()) return "";
    if (packet[i] == ',') ++commas;
  }
  std::string out;
  for (; i < packet.size() && packet[i] != ',' && packet[i] != '\r' && packet[i] != '\n'; ++i) {
    if (out.size() + 1 < kFieldSize) out.push_back(packet[i]);
  }
  return out;
}

std::string ViaField(const std::string& packet, int n) {
  char out[kFieldSize];
  std::memset(out, 'x', sizeof out);
  const std::size_t len = Field(reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size(), n, out);
  EXPECT_EQ(out[len], '\0');
  return std::string(out, len);
}

TEST(NmeaFieldIndex, EveryFieldAsAScanFindsIt) {
  const std::string packets[] = {
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n",
      "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00\r\n",
      "",
      ",",
      ",,,\r\n",
      "$GPRMC\r\n",
      "$GPRMC,1\r,2,3\n,4",         // text after a CR or LF still counts its commas
      "$X,a\rb,c",                  // a field ends at CR even when text follows
      "$X,\n\n,\r",
      "$X," + std::string(200, '7') + ",8\r\n",  // longer than a field: cut
      std::string("$X,a\0b,c\r\n", 11),          // a NUL is ordinary text
      std::string(600, ','),                     // the longest packet indexed
      std::string(601, ','),                     // one more: read by the scan
      "$PGRMZ,246,f,3*1B\r\n",
      "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00,,,,,,,,\r\n",  // commas in every place of a word
      "$X," + std::string(80, '1') + ".5,0" + std::string(70, '0') + "7\r\n",  // numbers longer than a field
      "$X,12\r34,5.6\n7,8",  // numbers that run on past a CR or LF
      "$X,\r,N,\nS,E",       // fields that begin with a CR or LF are empty
  };
  for (const std::string& p : packets) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(p.data());
    FieldIndex index;
    const bool indexed = index.Build(bytes, p.size());
    EXPECT_EQ(indexed, p.size() <= kIndexedBytes);
    for (int n : {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 599, 600, 601, 700}) {
      const std::string scanned = ScanField(p, n);
      EXPECT_EQ(ViaField(p, n), scanned) << "field " << n << " of " << p;
      if (!indexed) continue;
      char out[kFieldSize];
      std::memset(out, 'x', sizeof out);
      const std::size_t len = index.Copy(n, out, sizeof out);
      EXPECT_EQ(std::string(out, len), scanned) << "field " << n << " of " << p;
      EXPECT_EQ(out[len], '\0');
      EXPECT_EQ(index.First(n), scanned.empty() ? '\0' : scanned[0]) << "field " << n << " of " << p;
      // The view runs on past a CR or LF to the next comma, but what it
      // starts with is the field, and its numbers are the field's.
      const std::string_view view = index.Span(n, kFieldSize - 1);
      EXPECT_EQ(view.substr(0, scanned.size()), scanned) << "field " << n << " of " << p;
      EXPECT_EQ(DecimalInteger(view), DecimalInteger(scanned.c_str())) << "field " << n << " of " << p;
      EXPECT_EQ(DecimalNumber(view), DecimalNumber(scanned.c_str())) << "field " << n << " of " << p;
    }
  }
}

// The index of the last sentence belongs to its bytes, not to the buffer
// they came in: a record reuses one packet buffer for every sentence.
TEST(NmeaFieldIndex, ANewSentenceInTheSameBufferIsIndexedAgain) {
  std::uint8_t buffer[64] = {};
  char out[kFieldSize];
  const char first[] = "$GPGGA,111111,22,N\r\n";
  const char second[] = "$GPGGA,333,444444,S\r\n";
  std::memcpy(buffer, first, sizeof first - 1);
  Field(buffer, sizeof first - 1, 1, out);
  EXPECT_STREQ(out, "111111");
  std::memcpy(buffer, second, sizeof second - 1);
  Field(buffer, sizeof second - 1, 1, out);
  EXPECT_STREQ(out, "333");
  Field(buffer, sizeof second - 1, 2, out);
  EXPECT_STREQ(out, "444444");
  // Same length, one byte changed.
  buffer[8] = '9';
  Field(buffer, sizeof second - 1, 1, out);
  EXPECT_STREQ(out, "393");
  // Fewer bytes of the same buffer.
  Field(buffer, 12, 2, out);
  EXPECT_STREQ(out, "4");
}

TEST(NmeaFieldIndex, CopiesIntoASmallerBuffer) {
  FieldIndex index;
  const std::string p = "$GPGGA,123519,,N\r\n";
  ASSERT_TRUE(index.Build(reinterpret_cast<const std::uint8_t*>(p.data()), p.size()));
  char out[4];
  EXPECT_EQ(index.Copy(1, out, sizeof out), 3u);
  EXPECT_STREQ(out, "123");
  EXPECT_EQ(index.Copy(2, out, sizeof out), 0u);
  EXPECT_EQ(index.Copy(4, out, sizeof out), 0u);
  EXPECT_FALSE(index.Build(reinterpret_cast<const std::uint8_t*>(p.data()), kIndexedBytes + 1));
  EXPECT_EQ(index.Copy(0, out, sizeof out), 0u);
}

}  // namespace
}  // namespace ztgps::nmea
