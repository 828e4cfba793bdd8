// Type-3 receivers: the four- and six-byte number formats, messages 102 and
// 103 into the record, and the start command byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "binary_fixture.h"
#include "type3.h"

namespace binary_test {
namespace {

using namespace ztgps::type3;

constexpr double kDeg = 57.29577951308232;

std::vector<std::uint8_t> F4(double v) {
  std::uint8_t b[4];
  WriteFloat4(v, b);
  return {b, b + 4};
}
std::vector<std::uint8_t> F6(double v) {
  std::uint8_t b[6];
  WriteFloat6(v, b);
  return {b, b + 6};
}
double R4(const std::vector<std::uint8_t>& v) {
  std::uint8_t b[4] = {v[0], v[1], v[2], v[3]};
  return ReadFloat4(b);
}
double R6(const std::vector<std::uint8_t>& v) {
  std::uint8_t b[6] = {v[0], v[1], v[2], v[3], v[4], v[5]};
  return ReadFloat6(b);
}

TEST(Type3Numbers, FourByteTable) {
  struct Case {
    const char* bytes;
    double value;
  };
  const Case cases[] = {
      {"81 00 00 00", 1.0},  {"81 00 00 80", -1.0}, {"82 00 00 40", 3.0},  {"80 00 00 00", 0.5},
      {"7f 00 00 00", 0.25}, {"00 ff ff ff", 0.0},  {"01 00 00 00", 0.0},  {"02 12 34 56", 0.0},
      {"03 00 00 00", std::ldexp(1.0, -126)},
      // The lowest fraction bit is 2^-24 of the power of two.
      {"81 01 00 00", 1.0 + std::ldexp(1.0, -23)},
  };
  for (const auto& c : cases) EXPECT_EQ(R4(Hex(c.bytes)), c.value) << c.bytes;
}

TEST(Type3Numbers, SixByteTable) {
  struct Case {
    const char* bytes;
    double value;
  };
  const Case cases[] = {
      {"80 00 00 00 00 00", 0.5},
      {"00 ff ff ff ff ff", 0.0},
      {"81 00 00 00 00 80", -1.0},
      {"82 00 00 00 00 40", 3.0},
      {"81 01 00 00 00 00", 1.0 + std::ldexp(1.0, -39)},
  };
  for (const auto& c : cases) EXPECT_EQ(R6(Hex(c.bytes)), c.value) << c.bytes;
}

TEST(Type3Numbers, Writing) {
  EXPECT_EQ(F6(0.5), Hex("80 00 00 00 00 00"));
  EXPECT_EQ(F4(1.0), Hex("81 00 00 00"));
  EXPECT_EQ(F4(-3.0), Hex("82 00 00 c0"));
  EXPECT_EQ(F4(0.0), Hex("00 00 00 00"));
  EXPECT_EQ(F6(-0.0), Hex("00 00 00 00 00 00"));
  EXPECT_EQ(F6(std::nan("")), Hex("00 00 00 00 00 00"));
  // Bits past the fraction are dropped, not rounded.
  EXPECT_EQ(F4(1.0 + std::ldexp(1.0, -23) + std::ldexp(1.0, -30)), Hex("81 01 00 00"));
  // Beyond the exponent byte: the largest value of the sign, or 0.0.
  EXPECT_EQ(F4(std::ldexp(1.0, 200)), Hex("ff ff ff 7f"));
  EXPECT_EQ(F6(-std::numeric_limits<double>::infinity()), Hex("ff ff ff ff ff ff"));
  EXPECT_EQ(F4(std::ldexp(1.0, -127)), Hex("00 00 00 00"));
  EXPECT_EQ(F6(std::ldexp(1.0, -200)), Hex("00 00 00 00 00 00"));
  // What is written reads back, within the fraction's precision.
  for (double v : {0.9086, -1.6275, 3.14159265358979, 123456.789, -1e-30, 86399.0}) {
    EXPECT_NEAR(R6(F6(v)), v, std::fabs(v) * 1e-11) << v;
    EXPECT_NEAR(R4(F4(v)), v, std::fabs(v) * 2.5e-7) << v;
  }
}

// A 103 message of 63 data words with the given velocities, status byte,
// position and time.
Message Nav(double ve, double vn, std::uint8_t status = 0x48) {
  Message m(kNavigation, 63);
  m.Raw(28, F4(ve)).Raw(30, F4(vn)).Raw(32, F4(7.0));
  m.U16(63, status);
  return m;
}

TEST(Type3Messages, SpeedAndCourse) {
  struct Case {
    double ve, vn, speed, course;
  };
  const Case cases[] = {
      {1.0, 0.0, 3.6, 90.0},     {0.05, 0.05, 0.05 * std::sqrt(2.0) * 3.6, 0.0},
      {0.0, 2.0, 7.2, 0.0},      {0.0, -2.0, 7.2, 180.0},
      {-1.0, 0.0, 3.6, 270.0},   {-1.0, 1.0, std::sqrt(2.0) * 3.6, 315.0},
  };
  for (const auto& c : cases) {
    auto rec = Record();
    rec->start.pending = 1;  // the start command went out already
    Load(*rec, Nav(c.ve, c.vn).Bytes());
    EXPECT_EQ(ParsePacket(*rec), 0);
    EXPECT_NEAR(rec->loc.speed, c.speed, 1e-5) << c.ve << "," << c.vn;
    EXPECT_NEAR(rec->loc.course, c.course, 1e-5) << c.ve << "," << c.vn;
  }
}

TEST(Type3Messages, FixStatusFromTheStatusByte) {
  struct Case {
    std::uint8_t b;
    int status;
    std::uint32_t newFix;
  };
  const Case cases[] = {{0x48, 3, 1}, {0x4A, 2, 1}, {0x38, 2, 1}, {0x40, 1, 0}, {0x78, 3, 1}, {0x00, 1, 0}};
  for (const auto& c : cases) {
    auto rec = Record();
    rec->start.pending = 1;
    Load(*rec, Nav(0, 0, c.b).Bytes());
    ParsePacket(*rec);
    EXPECT_EQ(rec->fixStatus, c.status) << int(c.b);
    EXPECT_EQ(rec->newFix, c.newFix) << int(c.b);
  }
}

TEST(Type3Messages, TimePositionAndChannels) {
  auto rec = Record();
  rec->start.pending = 1;
  rec->satCount = 2;
  rec->sats[0].prn = 9;
  rec->sats[1].prn = 17;
  Message m = Nav(0, 0);
  // 13:45:56.7 as seconds of the day; 25 December 2003.
  m.Raw(11, F6(13 * 3600 + 45 * 60 + 56.7)).S16(14, 25).S16(15, 12).S16(16, 2003);
  m.Raw(34, F6(52.0626 / kDeg)).Raw(37, F6(-5.1385 / kDeg)).Raw(40, F4(8.25));
  // Channel 0: PRN 17 tracking (second byte AND 14 is 10), signal 45;
  // channel 1: PRN 9 not tracking, signal byte 0xCC.
  m.U16(47, 0x0A00 | 17).U16(48, 45 << 8).U16(49, 0x0400 | 9).U16(50, 0xCC00);
  Load(*rec, m.Bytes());
  ASSERT_EQ(ParsePacket(*rec), 0);
  EXPECT_EQ(rec->loc.hour, 13);
  EXPECT_EQ(rec->loc.minute, 45);
  EXPECT_EQ(rec->loc.second, 56);
  EXPECT_EQ(rec->loc.day, 25);
  EXPECT_EQ(rec->loc.month, 12);
  EXPECT_EQ(rec->loc.year, 2003);
  EXPECT_NEAR(rec->loc.latitude, 52.0626, 1e-9);
  EXPECT_NEAR(rec->loc.longitude, -5.1385, 1e-9);
  EXPECT_EQ(rec->loc.candLatitude, rec->loc.latitude);
  EXPECT_EQ(rec->loc.altitude, 8.25);
  EXPECT_EQ(rec->chanCount, 5);
  EXPECT_EQ(rec->channels[0].prn, 17u);
  EXPECT_EQ(rec->channels[0].status, 1u);
  EXPECT_EQ(rec->channels[1].prn, 9u);
  EXPECT_EQ(rec->channels[1].status, 0u);
  EXPECT_EQ(rec->sats[1].snr, 45u);
  EXPECT_EQ(rec->sats[0].snr, 12u);  // 0xCC AND 63
  EXPECT_EQ(rec->msgClass, 103);
}

TEST(Type3Messages, SatellitesInView) {
  auto rec = Record();
  rec->start.pending = 1;
  Message m(kSatellites, 7 + 5 * 3);
  m.U16(12, 3);
  m.U16(13, 5).Raw(14, F4(45.6 / kDeg)).Raw(16, F4(270.9 / kDeg));
  m.U16(18, 12).Raw(19, F4(-2.0 / kDeg)).Raw(21, F4(-10.0 / kDeg));
  m.U16(23, 30).Raw(24, F4(90.0 / kDeg)).Raw(26, F4(0.0));
  Load(*rec, m.Bytes());
  ASSERT_EQ(ParsePacket(*rec), 0);
  ASSERT_EQ(rec->satCount, 3);
  EXPECT_EQ(rec->lastGsv, 1u);
  EXPECT_EQ(rec->sats[0].prn, 5u);
  EXPECT_EQ(rec->sats[0].elevation, 45u);
  EXPECT_EQ(rec->sats[0].azimuth, 270u);
  // Below the horizon is the horizon; a negative azimuth is a full turn on.
  EXPECT_EQ(rec->sats[1].elevation, 0u);
  EXPECT_EQ(rec->sats[1].azimuth, 350u);
  EXPECT_EQ(rec->sats[2].elevation, 89u);  // radians back to degrees falls a hair short
}

TEST(Type3Messages, CountsBeyondThePacket) {
  // A count of 40 is held at 32, and only satellites whose words arrived
  // are taken: no bytes of an earlier packet are read as satellites.
  auto rec = Record();
  rec->start.pending = 1;
  rec->satCount = 7;
  Message m(kSatellites, 7 + 5 * 2);
  m.U16(12, 40).U16(13, 3).U16(18, 4);
  Load(*rec, m.Bytes());
  ParsePacket(*rec);
  EXPECT_EQ(rec->satCount, 2);

  // A 103 message that stops before its channels keeps what it holds.
  auto short103 = Record();
  short103->start.pending = 1;
  short103->loc.latitude = 45.0;
  short103->chanCount = 12;
  Load(*short103, Message(kNavigation, 30).Raw(28, F4(1.0)).Raw(30, F4(0.0)).Bytes());
  ParsePacket(*short103);
  EXPECT_EQ(short103->loc.latitude, 45.0);
  EXPECT_NEAR(short103->loc.speed, 3.6, 1e-9);
  EXPECT_EQ(short103->chanCount, 0);
}

TEST(Type3Messages, OtherPacketsAreUnknown) {
  auto rec = Record();
  for (const auto& p : {Message(1000, 3).Bytes(), Hex("41 53 54 52 41 4c 0d 0a"), Hex("ff 81")}) {
    Load(*rec, p);
    EXPECT_EQ(ParsePacket(*rec), kUnknownMessage);
    EXPECT_EQ(rec->start.pending, 0u);
  }
}

TEST(Type3Messages, StartCommandOnceAfterTheFirstMessage) {
  // Without a port the command cannot go out; the flag word still turns 1,
  // so it is tried once only.
  auto rec = Record();
  Load(*rec, Nav(0, 0).Bytes());
  EXPECT_EQ(ParsePacket(*rec), kStartNotSent);
  EXPECT_EQ(rec->start.pending, 1u);
  EXPECT_EQ(ParsePacket(*rec), 0);
}

TEST(Type3Commands, StartCommandBytes) {
  _INITIAL in{};
  in.refLatitude = 45.5;
  in.refLongitude = -93.25;
  in.hour = 14;
  in.minute = 5;
  in.second = 9;
  in.day = 25;
  in.month = 12;
  in.year = 2003;
  const auto bytes = StartCommand(in);
  EXPECT_EQ(bytes, Hex("ff 81 c9 00 1e 00 00 00 1a 7d"
                       "6c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                       "80 6b 76 c3 4b 4b 81 12 54 8f 52 d0"
                       "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                       "0e 00 05 00 09 00 19 00 0c 00 d3 07 18 0b"));
  ASSERT_EQ(bytes.size(), 72u);
  // The year goes out with four digits from any stored form.
  for (const auto& [stored, sent] : std::vector<std::pair<int, int>>{{3, 2003}, {2003, 2003}, {85, 1985}, {1999, 1999}}) {
    in.year = static_cast<std::uint16_t>(stored);
    const auto b = StartCommand(in);
    EXPECT_EQ(b[68] | (b[69] << 8), sent) << stored;
  }
}

}  // namespace
}  // namespace binary_test
