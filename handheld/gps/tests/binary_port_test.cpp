// Binary receivers through the simulated receiver: the commands on the line
// byte for byte, messages of both types reaching the accessors, the wake
// words, and the real capture replayed to its own decoded values.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "binary_fixture.h"
#include "pass_fixture.h"
#include "type2.h"
#include "type3.h"

namespace pass_test {
namespace {

using binary_test::Bytes;
using binary_test::Message;
namespace type2 = ztgps::type2;
namespace type3 = ztgps::type3;

constexpr double kDeg = 57.29577951308232;
constexpr double kFeet = 3.28083989502;

_INITIAL BinaryInit(const char* settings = "9600,8,N,1") {
  _INITIAL in = Init(52.0, 5.0, 0, 1, settings);
  in.day = 13;
  in.month = 6;
  in.year = 2005;
  in.hour = 20;
  in.minute = 40;
  in.second = 0;
  return in;
}

std::string StartCommands2(const _INITIAL& in) {
  return Bytes(type2::InitializeCommand(in)) + Bytes(type2::Query(1007)) + Bytes(type2::Query(1102));
}

std::string LogRequests(std::uint16_t rate) {
  return Bytes(type2::LogRequest(1000, rate)) + Bytes(type2::LogRequest(1002, rate)) +
         Bytes(type2::LogRequest(1003, rate));
}

class BinaryPort : public PassFixture {
 protected:
  void StartBinary(short type, const _INITIAL& in) {
    ASSERT_EQ(api_->InitializeGPS(1, "Binary", type, 1), 1);
    api_->AutoDetect(0);
    ASSERT_EQ(api_->Start(1, in), 1);
    Pass();
  }
  // Sends a packet and runs passes until it was parsed.
  void Deliver(const std::vector<std::uint8_t>& packet) {
    ASSERT_TRUE(sim_.Send(packet.data(), packet.size()));
    ASSERT_TRUE(PassForPacket());
  }
};

TEST_F(BinaryPort, Type2StartAndRateCommands) {
  const _INITIAL in = BinaryInit();
  StartBinary(2, in);
  const std::string start = StartCommands2(in);
  EXPECT_EQ(sim_.ReceivedBytes(start.size(), 1000), start);

  api_->UpdateRate(1, 2, 1);
  EXPECT_EQ(sim_.ReceivedBytes(54, 1000), LogRequests(2));
  api_->Pause(1);
  EXPECT_EQ(sim_.ReceivedBytes(54, 1000), LogRequests(0));
  api_->Resume(1);
  EXPECT_EQ(sim_.ReceivedBytes(54, 1000), LogRequests(2));

  WithRecord([](_NAVIGATE& r) { r.timeMarkFlag = 1; });
  api_->UpdateRate(1, 5, 2);
  EXPECT_EQ(sim_.ReceivedBytes(18, 1000), Bytes(type2::TimeMarkRequest()));
  WithRecord([](_NAVIGATE& r) {
    EXPECT_EQ(r.timeMarkFlag, 0);
    EXPECT_EQ(r.start.mode2Value, 5u);
  });
  EXPECT_EQ(sim_.Received(50), "");
}

TEST_F(BinaryPort, Type2MessagesReachTheAccessors) {
  const _INITIAL in = BinaryInit();
  StartBinary(2, in);
  sim_.Received(300);

  // Satellites first, so that the channel report can give them their SNR.
  Message visible(1003, 9 + 3 * 3);
  visible.S16(10, 210).S16(11, 120).S16(12, 170).U16(14, 3);
  visible.U16(15, 5).S16(16, 15708).S16(17, 7854);
  visible.U16(18, 14).S16(19, -15708).S16(20, -349);
  visible.U16(21, 30).S16(22, 31416).S16(23, 5236);
  Deliver(visible.Bytes());
  // The first packet of a silent receiver brings the start commands again.
  const std::string start = StartCommands2(in);
  EXPECT_EQ(sim_.ReceivedBytes(start.size(), 1000), start);

  Message nav(1000, 49);
  nav.U16(10, 0).U16(11, 0x2).U16(14, 1327).U16(19, 13).U16(20, 6).U16(21, 2005);
  nav.U16(22, 20).U16(23, 42).U16(24, 19).S32(15, 160953);
  nav.S32(27, 90866530).S32(29, -8968389).S32(31, 5500).S16(33, 4677);
  nav.S32(34, 1000).U16(36, 3142).S32(40, 1500).S32(42, 2500);
  Deliver(nav.Bytes());

  Message chan(1002, 45);
  for (int i = 0; i < 12; ++i) chan.U16(15 + 3 * i, 0x47).U16(16 + 3 * i, 40 + i).U16(17 + 3 * i, 30);
  chan.U16(16, 14).U16(17, 43);
  Deliver(chan.Bytes());

  EXPECT_NEAR(api_->Latitude(1), 0.9086653 * kDeg, 1e-12);
  EXPECT_NEAR(api_->Longitude(1), -0.08968389 * kDeg, 1e-12);
  EXPECT_NEAR(api_->Elevation(1), (55.0 - 46.77) * kFeet, 1e-9);
  EXPECT_NEAR(api_->Speed(1), 36.0 * 0.621, 1e-9);
  EXPECT_NEAR(api_->Heading(1, 'T'), 3.142 * kDeg, 1e-9);
  EXPECT_EQ(api_->Status(1), 2);
  EXPECT_STREQ(api_->Date(1), "06/13/5");
  EXPECT_STREQ(api_->Time(1), "20:42:19");
  EXPECT_NEAR(api_->Ehpe(1), 15.0 * kFeet, 1e-9);
  EXPECT_NEAR(api_->Evpe(1), 25.0 * kFeet, 1e-9);
  EXPECT_NEAR(api_->Pdop(1), 2.10, 1e-12);
  EXPECT_NEAR(api_->Hdop(1), 1.20, 1e-12);
  EXPECT_NEAR(api_->Vdop(1), 1.70, 1e-12);
  EXPECT_EQ(api_->LastGSVmsg(1), 1);
  ASSERT_EQ(api_->SatCount(1), 3);
  _SAT_VIEW sat{};
  api_->SatView(1, 1, &sat);
  EXPECT_EQ(sat.prn, 14u);
  EXPECT_EQ(sat.azimuth, 270u);
  EXPECT_EQ(sat.elevation, 0u);  // below the horizon
  EXPECT_EQ(sat.snr, 43u);
  api_->SatView(1, 2, &sat);
  EXPECT_EQ(sat.azimuth, 180u);
  EXPECT_EQ(sat.elevation, 30u);
  EXPECT_EQ(api_->ChanCount(1), 12);
  _CHANNEL ch{};
  api_->Channel(1, 0, &ch);
  EXPECT_EQ(ch.prn, 14u);
  EXPECT_EQ(ch.status, 7u);

  // A usable time mark within two seconds of the fix: its PRNs hold until
  // the next time-mark request.
  Message mark(1102, 250);
  mark.S32(9, 160953 * 50).S32(11, 0);
  for (int i = 0; i < 12; ++i) mark.U16(26 + 19 * i, 0x01).S16(28 + 19 * i, 0);
  mark.U16(26, 0x1A).S16(28, 21);
  Deliver(mark.Bytes());
  Deliver(chan.Bytes());
  api_->Channel(1, 0, &ch);
  EXPECT_EQ(ch.prn, 21u);
  WithRecord([](_NAVIGATE& r) {
    EXPECT_EQ(r.timeMarkFlag, 1);
    EXPECT_EQ(r.loc.timeMarkSeconds, 160953);
  });

  // Type-3 messages are read too; the first of them sends the type-3 start
  // command once.
  Message t3(103, 63);
  std::uint8_t six[6];
  type3::WriteFloat6(0.5, six);
  t3.Raw(34, std::vector<std::uint8_t>(six, six + 6)).U16(63, 0x4A).U16(47, 0x0A00 | 9);
  Deliver(t3.Bytes());
  EXPECT_NEAR(api_->Latitude(1), 0.5 * kDeg, 1e-12);
  EXPECT_EQ(api_->Status(1), 2);
  EXPECT_EQ(api_->ChanCount(1), 5);
  WithRecord([&](_NAVIGATE& r) { EXPECT_EQ(sim_.ReceivedBytes(72, 1000), Bytes(type3::StartCommand(r.start))); });
  Deliver(t3.Bytes());
  EXPECT_EQ(sim_.Received(50), "");
}

TEST_F(BinaryPort, Type2WakeWords) {
  const _INITIAL in = BinaryInit();
  StartBinary(2, in);
  const auto quiet = Message(1001, 4).Bytes();
  const auto unknown = Message(1108, 14).Bytes();
  Deliver(quiet);  // connects: the start commands go out again
  sim_.Received(300);

  ASSERT_TRUE(sim_.Send("\x01\x02" "ASTRAL\r\n"));
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(sim_.ReceivedBytes(18, 1000), "$IIGPQ,ASTRAL*73\r\n");
  // The wake word counted 1; nine more recognized messages send nothing,
  // and unknown ones do not count.
  for (int i = 0; i < 9; ++i) {
    Deliver(quiet);
    Deliver(unknown);
  }
  EXPECT_EQ(sim_.Received(30), "");
  Deliver(quiet);
  const std::string expected = StartCommands2(in) + LogRequests(1);
  EXPECT_EQ(sim_.ReceivedBytes(expected.size(), 1000), expected);
  for (int i = 0; i < 12; ++i) Deliver(quiet);
  EXPECT_EQ(sim_.Received(30), "");

  ASSERT_TRUE(sim_.Send("TORVEX\r\n"));
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(sim_.ReceivedBytes(6, 1000), "TORVEX");
  WithRecord([](_NAVIGATE& r) {
    EXPECT_EQ(r.start.pending, 1u);
    EXPECT_EQ(r.start.counter, 1u);
  });
}

TEST_F(BinaryPort, NoiseBeforeAPacket) {
  // A pass gives up after a bounded run of bytes and carries on in the next,
  // so a receiver streaming noise cannot hold the polling thread.
  StartBinary(2, BinaryInit());
  std::vector<std::uint8_t> noise(3000);
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 7 % 251);
  noise.push_back(0xFF);
  auto nav = Message(1000, 49).U16(10, 0x4).Bytes();
  noise.insert(noise.end(), nav.begin(), nav.end());
  ASSERT_TRUE(sim_.Send(noise.data(), noise.size()));
  for (int i = 0; i < 3; ++i) {
    SetMark();
    Pass();
    EXPECT_TRUE(Marked()) << i;  // 1024 bytes at most a pass
  }
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(api_->Status(1), 1);
}

TEST_F(BinaryPort, Type3StartCommand) {
  const _INITIAL in = BinaryInit("9600,8,O,1");
  StartBinary(3, in);
  const std::string start = Bytes(type3::StartCommand(in));
  ASSERT_EQ(start.size(), 72u);
  EXPECT_EQ(sim_.ReceivedBytes(72, 1000), start);

  // The first packet: once for a silent receiver, once for the first
  // message parsed. Later messages send nothing.
  Message sats(102, 7 + 5);
  std::uint8_t four[4];
  type3::WriteFloat4(0.5, four);
  sats.U16(12, 1).U16(13, 17).Raw(14, std::vector<std::uint8_t>(four, four + 4));
  Deliver(sats.Bytes());
  EXPECT_EQ(sim_.ReceivedBytes(144, 1000), start + start);
  Deliver(sats.Bytes());
  EXPECT_EQ(sim_.Received(50), "");
  EXPECT_EQ(api_->SatCount(1), 1);
  _SAT_VIEW sat{};
  api_->SatView(1, 0, &sat);
  EXPECT_EQ(sat.prn, 17u);
  EXPECT_EQ(sat.elevation, 28u);  // 0.5 rad
  // Type-2 messages mean nothing to a type-3 receiver.
  Deliver(Message(1000, 49).U16(10, 0x1C).Bytes());
  EXPECT_EQ(api_->Status(1), 1);  // set by the first packet, untouched since
}

TEST_F(BinaryPort, RealCaptureReplay) {
  const std::vector<std::uint8_t> capture = testing_support::SimReceiver::LoadCapture("zodiac.log");
  ASSERT_FALSE(capture.empty()) << "zodiac.log not found";
  const _INITIAL in = BinaryInit();
  StartBinary(2, in);
  sim_.Received(300);

  // Its first two packets: message 1108 (not one of ours) and the first
  // navigation message.
  ASSERT_TRUE(sim_.Send(capture.data(), 150));
  ASSERT_TRUE(PassForPacket());
  WithRecord([](_NAVIGATE& r) { EXPECT_EQ(r.msgClass, 1108); });
  const std::string start = StartCommands2(in);  // the receiver connected
  EXPECT_EQ(sim_.ReceivedBytes(start.size(), 1000), start);
  ASSERT_TRUE(PassForPacket());
  // gpsd decodes this message to 2005-06-13 20:42:20 UTC, 52.062625946 N,
  // 5.138537608 E, 8.23 m above mean sea level, not moving. The message's
  // second field is 19 with 999999999 ns beside it, which gpsd adds; the
  // library reports the whole seconds as sent, as it does for NMEA times.
  EXPECT_NEAR(api_->Latitude(1), 52.062625946, 5e-10);
  EXPECT_NEAR(api_->Longitude(1), 5.138537608, 5e-10);
  EXPECT_NEAR(api_->Elevation(1), 8.23 * kFeet, 1e-9);
  EXPECT_EQ(api_->Speed(1), 0.0);
  EXPECT_EQ(api_->Heading(1, 'T'), 0.0);
  EXPECT_EQ(api_->Status(1), 3);
  EXPECT_STREQ(api_->Date(1), "06/13/5");
  EXPECT_STREQ(api_->Time(1), "20:42:19");
  _DATE date{};
  api_->Date(1, &date);
  EXPECT_EQ(date.year, 2005);
  WithRecord([](_NAVIGATE& r) {
    // GPS seconds of the week: Monday 20:42:20 UTC plus 13 leap seconds.
    EXPECT_EQ(r.loc.timeOfWeek, 86400 + 20 * 3600 + 42 * 60 + 20 + 13);
    EXPECT_EQ(r.loc.gpsWeek, 1327);
    EXPECT_NEAR(r.ehpe, 2.10, 1e-12);
    EXPECT_NEAR(r.evpe, 2.21, 1e-12);
  });

  // The rest, as fast as the line takes it: 61 more packets, the last a
  // channel report.
  sim_.StartReplay(std::vector<std::uint8_t>(capture.begin() + 150, capture.end()));
  EXPECT_EQ(DrainPackets(), 61);
  sim_.WaitReplay();
  EXPECT_STREQ(api_->Time(1), "20:42:39");
  EXPECT_NEAR(api_->Elevation(1), 8.19 * kFeet, 1e-9);
  EXPECT_EQ(api_->ChanCount(1), 12);
  const std::uint32_t want[12][2] = {{1, 2}, {5, 7}, {4, 7},  {14, 7}, {2, 0},  {7, 7},
                                     {30, 7}, {18, 6}, {24, 7}, {9, 7},  {0, 0}, {22, 7}};
  for (int i = 0; i < 12; ++i) {
    _CHANNEL ch{};
    api_->Channel(1, i, &ch);
    EXPECT_EQ(ch.prn, want[i][0]) << i;
    EXPECT_EQ(ch.status, want[i][1]) << i;
  }
  // The monitor's raw text shows the last packet in hexadecimal: 11 bytes
  // fit a buffer of 24.
  char raw[24];
  api_->RawPacket(1, raw, sizeof raw);
  EXPECT_STREQ(raw, "FF81EA032D000000EA79FC");
  EXPECT_EQ(sim_.Received(50), "");  // nothing to answer in the capture
}

}  // namespace
}  // namespace pass_test
