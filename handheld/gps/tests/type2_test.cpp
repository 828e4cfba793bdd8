// Type-2 receivers: what messages 1000, 1002, 1003 and 1102 fill in the
// record, the bounds of short messages, the pending step, and the commands
// byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "binary_fixture.h"
#include "type2.h"

namespace binary_test {
namespace {

using namespace ztgps::type2;

constexpr double kDeg = 57.29577951308232;

// A 1000 message of 49 data words (as the real receiver sends) at the given
// position in radians * 1e8.
Message Navigation(std::uint16_t status = 0, std::uint16_t mode = 0) {
  Message m(kNavigation, 49);
  m.U16(10, status).U16(11, mode).U16(14, 1327);
  m.U16(19, 13).U16(20, 6).U16(21, 2005).U16(22, 20).U16(23, 42).U16(24, 19);
  m.S32(15, 160953).S32(17, 500000000);
  m.S32(27, 90866530).S32(29, 8968389);
  m.S32(31, 5500).S16(33, 4677);
  m.S32(34, 1250).U16(36, 1571);
  m.S32(40, 210).S32(42, 221);
  m.S32(47, 26752).S32(51, -20);
  return m;
}

TEST(Type2Messages, Navigation) {
  auto rec = Record();
  rec->newFix = 0;
  Load(*rec, Navigation().Bytes());
  ASSERT_EQ(ParsePacket(*rec), 0);
  const _LOCATION& l = rec->loc;
  EXPECT_EQ(rec->fixStatus, 3);
  EXPECT_EQ(rec->newFix, 0u);  // 1000 leaves the new-fix flag alone
  EXPECT_NEAR(l.latitude, 0.9086653 * kDeg, 1e-12);
  EXPECT_NEAR(l.longitude, 0.08968389 * kDeg, 1e-12);
  EXPECT_EQ(l.candLatitude, l.latitude);
  EXPECT_EQ(l.candLongitude, l.longitude);
  EXPECT_NEAR(l.altitude, 55.00 - 46.77, 1e-9);  // height less geoid separation
  EXPECT_NEAR(l.speed, 12.5 * 3.6, 1e-9);
  EXPECT_NEAR(l.course, 1.571 * kDeg, 1e-9);
  EXPECT_EQ(l.gpsWeek, 1327);
  EXPECT_EQ(l.day, 13);
  EXPECT_EQ(l.month, 6);
  EXPECT_EQ(l.year, 2005);
  EXPECT_EQ(l.hour, 20);
  EXPECT_EQ(l.minute, 42);
  EXPECT_EQ(l.second, 19);
  EXPECT_NEAR(l.timeOfWeek, 160953.5, 1e-9);
  EXPECT_NEAR(l.clock1, 267.52, 1e-9);
  EXPECT_NEAR(l.clock2, -0.2, 1e-9);
  EXPECT_NEAR(rec->ehpe, 2.10, 1e-12);
  EXPECT_NEAR(rec->evpe, 2.21, 1e-12);
  EXPECT_EQ(rec->msgClass, 1000);
}

TEST(Type2Messages, NavigationFixStatusWeekAndErrors) {
  struct Case {
    std::uint16_t status, mode;
    int fix;
  };
  for (const Case c : {Case{0x0004, 0x0002, 1}, Case{0x0010, 0, 1}, Case{0x0008, 0, 1}, Case{0x0003, 0x0002, 2},
                       Case{0x0001, 0x0001, 3}}) {
    auto rec = Record();
    Load(*rec, Navigation(c.status, c.mode).Bytes());
    ParsePacket(*rec);
    EXPECT_EQ(rec->fixStatus, c.fix) << c.status << "/" << c.mode;
  }
  auto rec = Record();
  // Week 200 (a count that rolled over) is 1224; an error figure beyond
  // 16 bits is held at 655.35 m rather than wrapped to 4.64 m.
  Load(*rec, Navigation().U16(14, 200).S32(40, 65536 + 464).S32(42, 65535).Bytes());
  ParsePacket(*rec);
  EXPECT_EQ(rec->loc.gpsWeek, 1224);
  EXPECT_NEAR(rec->ehpe, 655.35, 1e-9);
  EXPECT_NEAR(rec->evpe, 655.35, 1e-9);
}

TEST(Type2Messages, ShortMessagesReadOnlyWhatTheyHold) {
  // An earlier packet leaves its bytes in the packet area; a 1000 message
  // of 23 data words (up to word 28) must not take them for its fields.
  auto rec = Record();
  Load(*rec, Navigation().Bytes());
  ParsePacket(*rec);
  const double lat = rec->loc.latitude, alt = rec->loc.altitude, ehpe = rec->ehpe;
  Message small(kNavigation, 23);
  small.U16(10, 0x0004).U16(19, 1).U16(20, 2).U16(21, 2006).S32(27, 1);
  Load(*rec, small.Bytes());
  ParsePacket(*rec);
  EXPECT_EQ(rec->fixStatus, 1);
  EXPECT_EQ(rec->loc.year, 2006);
  EXPECT_EQ(rec->loc.latitude, lat);  // words 27-30 did not all arrive
  EXPECT_EQ(rec->loc.altitude, alt);
  EXPECT_EQ(rec->ehpe, ehpe);

  // A channel report cut after three channels reports three.
  Message chan(kChannels, 9 + 9);
  chan.U16(15, 1).U16(16, 4).U16(18, 2).U16(19, 5).U16(21, 3).U16(22, 6);
  Load(*rec, chan.Bytes());
  ParsePacket(*rec);
  EXPECT_EQ(rec->chanCount, 3);
  EXPECT_EQ(rec->channels[2].prn, 6u);
}

TEST(Type2Messages, ChannelsAndSignal) {
  auto rec = Record();
  rec->satCount = 2;
  rec->sats[0].prn = 7;
  rec->sats[1].prn = 12;
  Message m(kChannels, 45);
  for (int i = 0; i < 12; ++i) m.U16(15 + 3 * i, 0x30 | i).U16(16 + 3 * i, 20 + i).U16(17 + 3 * i, 30 + i);
  m.U16(16 + 3 * 4, 12).U16(17 + 3 * 4, 44);
  Load(*rec, m.Bytes());
  ParsePacket(*rec);
  EXPECT_EQ(rec->chanCount, 12);
  EXPECT_EQ(rec->channels[0].prn, 20u);
  EXPECT_EQ(rec->channels[0].status, 0u);
  EXPECT_EQ(rec->channels[11].status, 11u);
  EXPECT_EQ(rec->channels[4].prn, 12u);
  EXPECT_EQ(rec->sats[1].snr, 44u);
  EXPECT_EQ(rec->sats[0].snr, 0u);

  // After a usable time mark the PRNs stay; the statuses change.
  rec->timeMarkFlag = 1;
  for (int i = 0; i < 12; ++i) m.U16(15 + 3 * i, 2).U16(16 + 3 * i, 1);
  Load(*rec, m.Bytes());
  ParsePacket(*rec);
  EXPECT_EQ(rec->channels[0].prn, 20u);
  EXPECT_EQ(rec->channels[0].status, 2u);

  // A count out of range is the start of the table again.
  rec->satCount = 40;
  ParsePacket(*rec);
  EXPECT_EQ(rec->satCount, 0);
}

TEST(Type2Messages, SatellitesInView) {
  auto rec = Record();
  Message m(kVisible, 9 + 3 * 4);
  m.S16(10, 180).S16(11, 95).S16(12, 150).U16(14, 4);
  // PRN, azimuth and elevation in 1e-4 radians.
  m.U16(15, 3).S16(16, 7854).S16(17, 5236);     // 45.0002 -> 45, 30.0001 -> 30
  m.U16(18, 9).S16(19, -7854).S16(20, -349);    // -45 -> 315; -2 below the horizon -> 0
  m.U16(21, 14).S16(22, 0).S16(23, 15621);      // 89.502 rounds to 90
  m.U16(24, 22).S16(25, 10).S16(26, 87);        // 0.057 -> 0, 0.498 -> 0
  Load(*rec, m.Bytes());
  ParsePacket(*rec);
  EXPECT_NEAR(rec->pdop, 1.80, 1e-12);
  EXPECT_NEAR(rec->hdop, 0.95, 1e-12);
  EXPECT_NEAR(rec->vdop, 1.50, 1e-12);
  EXPECT_EQ(rec->lastGsv, 1u);
  ASSERT_EQ(rec->satCount, 4);
  const std::uint32_t want[4][3] = {{3, 45, 30}, {9, 315, 0}, {14, 0, 90}, {22, 0, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(rec->sats[i].prn, want[i][0]) << i;
    EXPECT_EQ(rec->sats[i].azimuth, want[i][1]) << i;
    EXPECT_EQ(rec->sats[i].elevation, want[i][2]) << i;
  }
  // A count of 40 leaves no satellites in view.
  Load(*rec, m.U16(14, 40).Bytes());
  ParsePacket(*rec);
  EXPECT_EQ(rec->satCount, 0);
}

// A 1102 message: time mark at `seconds` (in 0.02 s units plus a fraction)
// with channel i's flags byte and PRN.
Message TimeMark(std::int32_t units, std::int32_t fraction) {
  Message m(kTimeMark, 250);
  m.S32(9, units).S32(11, fraction);
  for (int i = 0; i < 12; ++i) {
    m.U16(26 + 19 * i, 0x01);  // flags: not usable
    m.S16(28 + 19 * i, 0);
  }
  return m;
}

TEST(Type2Messages, TimeMarkGates) {
  const std::vector<std::uint8_t> raw = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  struct Case {
    const char* name;
    int fix;
    double lastTow;
    std::int16_t prn;
    std::uint16_t flags;
    bool takes, usable;
  };
  const Case cases[] = {
      {"usable", 3, 1000.5, 17, 0x1A, true, true},
      {"flags fail 0xE5", 3, 1000.5, 17, 0x04, true, false},
      {"no fix", 1, 1000.5, 17, 0x1A, false, false},
      {"two seconds off", 2, 1002.5, 17, 0x1A, false, false},
      {"under two seconds", 2, 1002.4, 17, 0x1A, true, true},
      {"PRN out of range", 3, 1000.5, 40, 0x1A, true, false},
  };
  for (const auto& c : cases) {
    auto rec = Record();
    rec->fixStatus = c.fix;
    rec->loc.timeOfWeek = c.lastTow;
    rec->loc.clock1 = 1.5;
    rec->channels[3].prn = 99;
    // t = 50024 * 0.02 + 2^28 * 2^-29 * 0.02 = 1000.49
    Message m = TimeMark(50024, 1 << 28);
    m.U16(26 + 19 * 3, c.flags).S16(28 + 19 * 3, c.prn).Raw(30 + 19 * 3, raw);
    Load(*rec, m.Bytes());
    ParsePacket(*rec);
    EXPECT_EQ(rec->loc.timeMarkSeconds, 1000) << c.name;
    EXPECT_EQ(rec->loc.prevTimeOfWeek, c.lastTow) << c.name;
    EXPECT_EQ(rec->loc.prevClock1, 1.5) << c.name;
    EXPECT_EQ(rec->loc.timeMarkRaw[0], 0x68) << c.name;  // 50024 = 0xC368, bytes 16-23 of the packet
    if (!c.takes) {
      EXPECT_EQ(rec->channels[3].prn, 99u) << c.name;
      continue;
    }
    EXPECT_EQ(rec->chanCount, 12) << c.name;
    EXPECT_EQ(rec->channels[3].prn, c.prn > 32 ? 0u : 17u) << c.name;
    EXPECT_EQ(rec->channels[3].measFlags, c.flags) << c.name;
    if (c.prn <= 32) {
      EXPECT_EQ(rec->channels[3].measRaw[15], 16) << c.name;
    }
    EXPECT_EQ(rec->timeMarkFlag, c.usable ? 1 : 0) << c.name;
  }
}

TEST(Type2Messages, UnknownAndQuietMessages) {
  auto rec = Record();
  rec->start.pending = 1;
  rec->start.counter = 3;
  // 1108 (the real receiver sends it) and a type-3 command are unknown and
  // do not count; 1001, 1005 and 1007 count and change nothing else.
  for (const auto& p : {Message(1108, 14).Bytes(), Message(201, 30).Bytes(), Hex("00 01 02")}) {
    Load(*rec, p);
    EXPECT_EQ(ParsePacket(*rec), kUnknownMessage);
  }
  EXPECT_EQ(rec->start.counter, 3u);
  for (std::uint16_t n : {1001, 1005, 1007}) {
    Load(*rec, Message(n, 4).Bytes());
    EXPECT_EQ(ParsePacket(*rec), 0);
  }
  EXPECT_EQ(rec->start.counter, 6u);
  EXPECT_EQ(rec->fixStatus, 0);
}

TEST(Type2Messages, HandsType3MessagesOn) {
  auto rec = Record();
  rec->start.pending = 1;
  Message m(103, 63);
  m.U16(63, 0x48);
  Load(*rec, m.Bytes());
  EXPECT_EQ(ParsePacket(*rec), 0);
  EXPECT_EQ(rec->fixStatus, 3);
  EXPECT_EQ(rec->chanCount, 5);
  EXPECT_EQ(rec->start.counter, 1u);  // counted by the pending step
}

TEST(Type2Commands, Bytes) {
  _INITIAL in{};
  in.refLatitude = 45.5;
  in.refLongitude = -93.25;
  in.hour = 14;
  in.minute = 5;
  in.second = 9;
  in.day = 25;
  in.month = 12;
  in.year = 2003;
  EXPECT_EQ(InitializeCommand(in), Hex("ff 81 b0 04 15 00 00 00 3c 79"
                                       "00 00 0c 00 00 00 00 00 00 00 19 00 0c 00 d3 07 0e 00 05 00 09 00"
                                       "00 bd bb 04 30 9a 4c f6 00 00 00 00 00 00 00 00 00 00 00 00 a9 a5"));
  EXPECT_EQ(Query(1007), Hex("ff 81 ef 03 00 00 00 80 12 fa"));
  EXPECT_EQ(Query(1102), Hex("ff 81 4e 04 00 00 00 80 b3 f9"));
  EXPECT_EQ(LogRequest(1000, 1), Hex("ff 81 e8 03 03 00 00 60 16 1a 00 00 01 00 00 00 ff ff"));
  EXPECT_EQ(LogRequest(1002, 1), Hex("ff 81 ea 03 03 00 00 60 14 1a 00 00 01 00 00 00 ff ff"));
  EXPECT_EQ(LogRequest(1003, 1), Hex("ff 81 eb 03 03 00 00 60 13 1a 01 00 01 00 00 00 fe ff"));
  EXPECT_EQ(LogRequest(1000, 0), Hex("ff 81 e8 03 03 00 00 60 16 1a 00 00 00 00 00 00 00 00"));
  EXPECT_EQ(TimeMarkRequest(), Hex("ff 81 4e 04 03 00 00 60 b0 19 00 00 01 00 00 00 ff ff"));

  // The year goes out with four digits from its two-digit form.
  for (const auto& [stored, sent] : std::vector<std::pair<int, int>>{{2003, 2003}, {3, 2003}, {85, 1985}, {79, 2079}}) {
    in.year = static_cast<std::uint16_t>(stored);
    const auto b = InitializeCommand(in);
    EXPECT_EQ(b[24] | (b[25] << 8), sent) << stored;
  }
  // A reference beyond any radians * 1e8 in 32 bits is held, not wrapped.
  in.refLatitude = 1e9;
  const auto b = InitializeCommand(in);
  EXPECT_EQ(b[32] | (b[33] << 8) | (b[34] << 16) | (static_cast<std::uint32_t>(b[35]) << 24), 0x7FFFFFFFu);
}

}  // namespace
}  // namespace binary_test
