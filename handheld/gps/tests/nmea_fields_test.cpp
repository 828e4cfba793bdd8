// The field reader the sentence parsers read through: every field of a
// sentence, read through it in order, equals what a scan from the packet's
// start finds, and so do the numbers, coordinates and digit pairs read from
// it, whatever lies in the buffer past the packet.
#include "nmea_fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nmea_sentence.h"
#include "text.h"

namespace ztgps::nmea {
namespace {

// Field n by counting commas from the packet's start: the reading the
// reader must reproduce.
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

constexpr int kFieldsRead = 30;

// The packet alone (the reader may load nothing past it), and the packet at
// the start of a full buffer whose rest holds digits, points and commas that
// must not be read as part of it.
struct Placed {
  std::vector<std::uint8_t> bytes;
  std::size_t readable;
};
std::vector<Placed> Placements(const std::string& p) {
  std::vector<Placed> out;
  out.push_back({std::vector<std::uint8_t>(p.begin(), p.end()), p.size()});
  if (p.size() <= kReadableBytes) {
    std::vector<std::uint8_t> full(kReadableBytes);
    for (std::size_t i = 0; i < full.size(); ++i) full[i] = static_cast<std::uint8_t>("12,3.4"[i % 6]);
    std::memcpy(full.data(), p.data(), p.size());
    out.push_back({full, kReadableBytes});
  }
  return out;
}

TEST(NmeaFieldReader, EveryReadAsTheScannedFieldGivesIt) {
  const std::string packets[] = {
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n",
      "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00\r\n",
      "$GPRMC,225308.00,A,4527.458,S,16709.165,E,000.0,094.5,060601,024.1,E\r\n",
      "",
      ",",
      ",,,\r\n",
      "$GPRMC\r\n",
      "$GPRMC,1\r,2,3\n,4",  // text after a CR or LF still counts its commas
      "$X,a\rb,c",           // a field ends at CR even when text follows
      "$X,\n\n,\r",
      "$X," + std::string(200, '7') + ",8\r\n",  // longer than a field: cut
      std::string("$X,a\0b,c\r\n", 11),          // a NUL is ordinary text
      std::string("$X,4\0" "27.5,0\0" "1,06\0" "0601\r\n", 23),  // NULs in numbers, coordinates, dates
      std::string(600, ','),  // the longest packet read
      std::string(601, ','),  // one more: read up to the buffer's end
      "$PGRMZ,246,f,3*1B\r\n",
      "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292,00,,,,,,,,\r\n",  // fields across 64 bytes
      std::string(62, 'x') + ",12345,6.75,4807.038,225308,060601\r\n",                 // at a 64-byte border
      std::string(120, ',') + "123456789,1234567890,2147483648,99999999999\r\n",       // integers up to the cap
      "$X," + std::string(80, '1') + ".5,0" + std::string(70, '0') + "7\r\n",          // numbers longer than a field
      "$X,0.123456789012345,1234567890123.45,12345678901234567,.5,5.,.,-2.5,+3, 7,1.2.3,1e5\r\n",
      "$X,12\r34,5.6\n7,8",  // numbers that run on past a CR or LF
      "$X,\r,N,\nS,E",       // fields that begin with a CR or LF are empty
      "$X,4807.038,01131.000,4,48,0x,48x7.5,12a5.0,4807.0.3,-4807,\r\n",  // coordinates of every shape
      "$X,225308,225308.00,22530,2253087,22530a,060601\r,060601\n,06060a,\r\n",  // times and dates
  };
  for (const std::string& p : packets) {
    for (const Placed& placed : Placements(p)) {
      const std::uint8_t* bytes = placed.bytes.data();
      const std::size_t len = p.size();
      FieldReader text(bytes, len, placed.readable), first = text, integer = text, number = text, lat = text,
          lon = text, pairs = text;
      for (int n = 0; n < kFieldsRead; ++n) {
        const std::string scanned = ScanField(p, n);
        const std::string where = "field " + std::to_string(n) + " of " + p;
        EXPECT_EQ(ViaField(p, n), scanned) << where;
        EXPECT_EQ(std::string(text.Text()), scanned) << where;
        EXPECT_EQ(first.First(), scanned.empty() ? '\0' : scanned[0]) << where;
        EXPECT_EQ(integer.Integer(), DecimalInteger(scanned.c_str())) << where;
        EXPECT_EQ(number.Number(), DecimalNumber(scanned.c_str())) << where;  // to the last bit
        double want = 0, got = 0;
        const bool haveLat = ParseLatitude(scanned.c_str(), "N", want);
        EXPECT_EQ(lat.Coordinate(2, got), haveLat) << where;
        if (haveLat) {
          EXPECT_EQ(got, want) << where;
        }
        const bool haveLon = ParseLongitude(scanned.c_str(), "E", want);
        EXPECT_EQ(lon.Coordinate(3, got), haveLon) << where;
        if (haveLon) {
          EXPECT_EQ(got, want) << where;
        }
        const Triple t = ParsePairs(scanned.c_str());
        const field_text::DigitPairs d = pairs.Pairs();
        EXPECT_EQ(d.length, scanned.size() < 7 ? scanned.size() : 7) << where;
        EXPECT_EQ(d.a, t.a) << where;
        EXPECT_EQ(d.b, t.b) << where;
        EXPECT_EQ(d.c, t.c) << where;
      }
    }
  }
}

// A packet longer than the reader may load is read up to that point, as the
// record's buffer holds it.
TEST(NmeaFieldReader, ReadsNoFurtherThanItMayLoad) {
  const std::string p = "$GPGGA,1,22,333\r\n";
  FieldReader r(reinterpret_cast<const std::uint8_t*>(p.data()), p.size(), 11);
  r.Skip();
  EXPECT_EQ(r.Integer(), 1);
  EXPECT_EQ(r.Text(), "22");  // "$GPGGA,1,22" of the first 11 bytes
  EXPECT_EQ(r.Integer(), 0);
}

}  // namespace
}  // namespace ztgps::nmea
