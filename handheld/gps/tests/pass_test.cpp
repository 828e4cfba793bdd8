// The polling pass under the test clock: connection, time-outs, the hold
// flag, auto-detection over types and ports, raw text, read failures, and
// starting and ending the polling thread.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "pass_fixture.h"
#include "platform/wintypes.h"
#include "receiver.h"

namespace pass_test {
namespace {

const std::string kRte = Sentence("GPRTE,1,1,c,0");
const std::string kGga = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");

using PassTest = PassFixture;

TEST_F(PassTest, FirstPacketConnects) {
  StartNmea();
  EXPECT_EQ(api_->ChkConnection(1), 0);
  EXPECT_EQ(api_->Status(1), 0);
  ASSERT_TRUE(sim_.Send(kRte));
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(api_->ChkConnection(1), 1);
  EXPECT_EQ(api_->Status(1), 1);
  ASSERT_TRUE(sim_.Send(kGga));
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(api_->Status(1), 3);
  EXPECT_NEAR(api_->Latitude(1), 48.1173, 1e-9);
  // A connected receiver's first packet does not reset its fix status.
  ASSERT_TRUE(sim_.Send(kRte));
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(api_->Status(1), 3);
}

TEST_F(PassTest, TimeOutsUnderTheTestClock) {
  struct Case {
    const char* name;
    short timeOutSeconds;  // 0: keep Start's 60 s
    double stillConnectedAt;
    double lostAfter;
  };
  const Case cases[] = {
      {"TimeOut(10)", 10, 10000, 1},
      {"Start's 60 s", 0, 59999, 2},
  };
  for (const auto& c : cases) {
    SetUp();
    StartNmea();
    if (c.timeOutSeconds) api_->TimeOut(1, c.timeOutSeconds);
    ASSERT_TRUE(sim_.Send(kGga));
    ASSERT_TRUE(PassForPacket());
    ASSERT_EQ(api_->Status(1), 3) << c.name;
    Pass(c.stillConnectedAt);
    EXPECT_EQ(api_->ChkConnection(1), 1) << c.name;
    EXPECT_EQ(api_->Status(1), 3) << c.name;
    Pass(c.lostAfter);
    EXPECT_EQ(api_->ChkConnection(1), 0) << c.name;
    EXPECT_EQ(api_->Status(1), 0) << c.name;
    WithRecord([&](_NAVIGATE& r) { EXPECT_EQ(r.silence, 0u) << c.name; });
    TearDown();
  }
}

TEST_F(PassTest, SilenceAddsUpOverPasses) {
  StartNmea();
  api_->TimeOut(1, 10);
  ASSERT_TRUE(sim_.Send(kRte));
  ASSERT_TRUE(PassForPacket());
  for (int i = 0; i < 10; ++i) Pass(1000);
  EXPECT_EQ(api_->ChkConnection(1), 1);  // exactly 10000 ms: not above the time-out
  Pass(1);
  EXPECT_EQ(api_->ChkConnection(1), 0);
}

TEST_F(PassTest, HoldFlagKeepsAReceiverConnected) {
  StartNmea();
  api_->TimeOut(1, 10);
  ASSERT_TRUE(sim_.Send(kGga));
  ASSERT_TRUE(PassForPacket());
  WithRecord([](_NAVIGATE& r) { r.hold = 1; });
  for (int i = 0; i < 40; ++i) Pass(3001);  // two minutes of silence
  EXPECT_EQ(api_->ChkConnection(1), 1);
  EXPECT_EQ(api_->Status(1), 3);
  WithRecord([](_NAVIGATE& r) { EXPECT_LE(r.silence, 3001u); });
}

TEST_F(PassTest, AutoDetectWalksTypesThenPorts) {
  testing_support::SimReceiver second;
  second.AttachAs(2);
  StartNmea(45.0, 10.0, 0, /*autoDetect=*/true);
  struct Step {
    int type;
    std::uint32_t port;
    std::uint32_t baud;
    char parity;
  };
  const Step steps[] = {{1, 1, 9600, 'N'}, {2, 1, 9600, 'N'}, {3, 1, 9600, 'O'}, {0, 2, 4800, 'N'}};
  for (const auto& s : steps) {
    Pass(10000);  // not yet: silence must pass 10 s
    WithRecord([&](_NAVIGATE& r) { EXPECT_NE(r.type, s.type); });
    Pass(1);
    WithRecord([&](_NAVIGATE& r) {
      EXPECT_EQ(r.type, s.type);
      EXPECT_EQ(r.port.number, s.port);
      EXPECT_EQ(r.port.baud, s.baud);
      EXPECT_EQ(r.port.parity, s.parity);
      EXPECT_EQ(r.port.dataBits, 8);
      EXPECT_EQ(r.port.stopBits, 1);
      EXPECT_NE(r.port.handle, INVALID_HANDLE_VALUE);
      EXPECT_EQ(r.silence, 0u);
    });
  }
  // The port number moved on after the open, so type 0 still listens on the
  // port it opened; the next cycle opens COM2.
  ASSERT_TRUE(sim_.Send(kRte));
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(api_->ChkConnection(1), 1);
  EXPECT_EQ(api_->GPSType(1), 0);
}

TEST_F(PassTest, AutoDetectOffLeavesASilentReceiverAlone) {
  StartNmea();
  for (int i = 0; i < 5; ++i) Pass(10001);
  EXPECT_EQ(api_->GPSType(1), 0);
}

TEST_F(PassTest, AutoDetectWhenNoPortOpens) {
  struct Case {
    short fromType;
    std::uint32_t fromPort;
    short toType;
    std::uint32_t toPort;
  };
  // Ten retries advance the port ten places (modulo the four ports); a full
  // cycle of types moves it once more. Only the low byte moves.
  const Case cases[] = {
      {0, 1, 1, 3},
      {3, 1, 0, 4},
      {1, 0x0102, 2, 0x0104},
      {7, 4, 0, 3},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(api_->InitializeGPS(9, "Nothing", c.fromType, 1), 1);
    _NAVIGATE* r = api_->GetNavLock(9);
    ASSERT_NE(r, nullptr);
    r->port.number = c.fromPort;
    r->port.handle = INVALID_HANDLE_VALUE;
    r->port.kind = 1;
    api_->GetNavUnLock();
    // No receiver on any port (the fixture's COM1 is moved away).
    testing_support::NoRealPorts nothing;
    Pass(0);
    Pass(10001);
    r = api_->GetNavLock(9);
    EXPECT_EQ(r->type, c.toType) << c.fromType;
    EXPECT_EQ(r->port.number, c.toPort) << c.fromType;
    EXPECT_EQ(r->port.handle, INVALID_HANDLE_VALUE);
    api_->GetNavUnLock();
    api_->Stop(9);
  }
}

TEST_F(PassTest, AutoDetectPreparesEachType) {
  StartNmea(45.0, 10.0, 0, true);
  WithRecord([](_NAVIGATE& r) {
    std::memcpy(r.command, "HELLO\r\n", 7);
    r.commandLength = 7;
    r.hold = 1;
  });
  Pass(10001);  // to type 1: the command text goes out, the hold flag stays
  EXPECT_EQ(sim_.Received(500), "HELLO\r\n");
  WithRecord([](_NAVIGATE& r) { EXPECT_EQ(r.hold, 1); });
  Pass(10001);  // to type 2: hold cleared, nothing sent
  WithRecord([](_NAVIGATE& r) {
    EXPECT_EQ(r.hold, 0);
    r.hold = 1;
  });
  Pass(10001);  // to type 3: hold left
  WithRecord([](_NAVIGATE& r) {
    EXPECT_EQ(r.hold, 1);
    r.commandLength = 60000;  // out of range: cut to the command buffer
  });
  Pass(10001);  // to type 0: hold cleared
  WithRecord([](_NAVIGATE& r) { EXPECT_EQ(r.hold, 0); });
  EXPECT_EQ(sim_.Received(50), "");
}

TEST_F(PassTest, RawTextNeverOverflows) {
  StartNmea();
  const std::string longSentence = Sentence("GPXXX," + std::string(580, 'A'));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(sim_.Send(longSentence));
    ASSERT_TRUE(PassForPacket());
  }
  WithRecord([](_NAVIGATE& r) {
    const void* end = std::memchr(r.rawText, 0, sizeof r.rawText);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(static_cast<const char*>(end) - r.rawText, GPS_RAW_TEXT_SIZE - 1);
    EXPECT_EQ(std::strncmp(r.rawText, "$GPXXX,AAA", 10), 0);
    // A caller that empties it starts it again.
    r.rawText[0] = 0;
  });
  ASSERT_TRUE(sim_.Send(kRte));
  ASSERT_TRUE(PassForPacket());
  char buf[200];
  EXPECT_EQ(api_->RawPacket(1, buf, sizeof buf), static_cast<short>(kRte.size() - 3));
  WithRecord([&](_NAVIGATE& r) { EXPECT_EQ(std::string(r.rawText), "$GPRTE,1,1,c,0\r\n"); });
}

TEST_F(PassTest, TypeWithoutReaderNeverConnects) {
  ASSERT_EQ(api_->InitializeGPS(1, "Binary", 1, 1), 1);
  api_->AutoDetect(0);
  ASSERT_EQ(api_->Start(1, Init(45, 10)), 1);
  // Type 1 has no reader: nothing ever arrives, and the raw text stays empty.
  ASSERT_TRUE(sim_.Send(kRte));
  Pass();
  EXPECT_EQ(api_->ChkConnection(1), 0);
  WithRecord([](_NAVIGATE& r) { EXPECT_EQ(r.rawText[0], 0); });
}

TEST_F(PassTest, ReadFailureIsRecordedAndTreatedAsSilence) {
  StartNmea();
  api_->TimeOut(1, 10);
  ASSERT_TRUE(sim_.Send(kRte));
  ASSERT_TRUE(PassForPacket());
  sim_.Unplug();
  for (int i = 0; i < 50 && api_->GetLastError(1) != -2; ++i) Pass(1);
  EXPECT_EQ(api_->GetLastError(1), -2);
  EXPECT_EQ(api_->ChkConnection(1), 1);
  Pass(10000);
  EXPECT_EQ(api_->ChkConnection(1), 0);
}

TEST_F(PassTest, PassWithNoReceivers) { api_->GPS_Run(); }

TEST(PassThread, RunsOnceAndEndsByJoining) {
  CGPSapi api;
  const auto t0 = std::chrono::steady_clock::now();
  api.EndGPSThread();  // none runs: returns at once
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(50));

  api.RunGPSThread();
  const auto id = ztgps::ObjectAccess::Thread(api).get_id();
  api.RunGPSThread();
  EXPECT_EQ(ztgps::ObjectAccess::Thread(api).get_id(), id);
  EXPECT_EQ(ztgps::ObjectAccess::ThreadRunning(api).load(), 1);

  api.EndGPSThread();
  EXPECT_EQ(ztgps::ObjectAccess::ThreadRunning(api).load(), 0);
  EXPECT_FALSE(ztgps::ObjectAccess::Thread(api).joinable());

  // It can be started again, and the destructor ends it.
  api.RunGPSThread();
  EXPECT_EQ(ztgps::ObjectAccess::ThreadRunning(api).load(), 1);
}

TEST(PassThread, StopPausesAndResumesTheThread) {
  testing_support::NoRealPorts noPorts;
  CGPSapi api;
  ASSERT_EQ(api.InitializeGPS(1, "Pathro", 0, 1), 1);
  ASSERT_EQ(api.InitializeGPS(2, "Pathro", 0, 1), 1);
  api.RunGPSThread();
  api.Stop(1);
  EXPECT_EQ(ztgps::ObjectAccess::ThreadRunning(api).load(), 1);
  EXPECT_EQ(api.IsValidId(1), 0);
  EXPECT_EQ(api.IsValidId(2), 1);
}

}  // namespace
}  // namespace pass_test
