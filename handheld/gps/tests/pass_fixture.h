// A receiver object with receiver 1 on a simulated receiver at "COM1:",
// driven pass by pass under a clock the test moves.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "gps/gpsapi.h"
#include "nmea_sentence.h"
#include "pass.h"
#include "testing/simreceiver.h"

namespace pass_test {

inline std::atomic<double> g_now{0};
inline double TestClock() { return g_now.load(); }

// "$" body "*" checksum CR LF.
inline std::string Sentence(const std::string& body) {
  char cs[3];
  std::snprintf(cs, sizeof cs, "%02X", ztgps::nmea::Checksum(body));
  return "$" + body + "*" + cs + "\r\n";
}

inline _INITIAL Init(double lat, double lon, std::uint16_t make = 0, std::uint32_t port = 1,
                     const char* settings = "4800,8,N,1") {
  _INITIAL in;
  std::memset(&in, 0, sizeof in);
  in.make = make;
  in.comPort = port;
  std::snprintf(in.settings, sizeof in.settings, "%s", settings);
  in.refLatitude = lat;
  in.refLongitude = lon;
  return in;
}

class PassFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    sim_.AttachAs(1);
    g_now = 0;
    ztgps::SetPassClock(TestClock);
    api_ = std::make_unique<CGPSapi>();
  }
  void TearDown() override {
    api_.reset();
    ztgps::SetPassClock(nullptr);
  }

  // Registers receiver 1 as an NMEA receiver and opens it at the reference
  // position; auto-detection stays off unless asked for.
  void StartNmea(double lat = 45.0, double lon = 10.0, std::uint16_t make = 0, bool autoDetect = false) {
    ASSERT_EQ(api_->InitializeGPS(1, "Pathro", 0, 1), 1);
    api_->AutoDetect(autoDetect ? 1 : 0);
    ASSERT_EQ(api_->Start(1, Init(lat, lon, make)), 1);
    // The first pass under the test clock sees no time pass (the clock lies
    // behind Start's stamp), which lines the stamps up with the test clock.
    Pass();
  }

  // Moves the clock, then runs one pass.
  void Pass(double advanceMs = 0) {
    g_now = g_now.load() + advanceMs;
    api_->GPS_Run();
  }

  // A pseudo-terminal hands the bytes on a little after they were written,
  // later still on a busy machine, so tests that expect a packet run passes
  // (without moving the clock) until the parser has seen one. True when one
  // was parsed.
  bool PassForPacket(int maxPasses = 300) {
    for (int i = 0; i < maxPasses; ++i) {
      SetMark();
      Pass();
      if (!Marked()) return true;
    }
    return false;
  }
  // Runs passes until `quietPasses` passes in a row parsed nothing; returns
  // the number of packets parsed. The quiet count starts with the first
  // packet: a replay that starts late on a busy machine is waited for (as
  // PassForPacket waits), not taken for an empty line.
  int DrainPackets(int quietPasses = 20, int maxPassesBeforeFirst = 300) {
    if (!PassForPacket(maxPassesBeforeFirst)) return 0;
    int packets = 1;
    for (int quiet = 0; quiet < quietPasses;) {
      SetMark();
      Pass();
      if (Marked()) {
        ++quiet;
      } else {
        ++packets;
        quiet = 0;
      }
    }
    return packets;
  }

  template <class F>
  void WithRecord(F f) {
    _NAVIGATE* r = api_->GetNavLock(1);
    ASSERT_NE(r, nullptr);
    f(*r);
    api_->GetNavUnLock();
  }

  // Every parsed packet sets the message class; a value no parser writes
  // marks "nothing parsed since".
  static constexpr std::int16_t kNoPacket = 0x7FFF;
  void SetMark() {
    WithRecord([](_NAVIGATE& r) { r.msgClass = kNoPacket; });
  }
  bool Marked() {
    bool marked = false;
    WithRecord([&](_NAVIGATE& r) { marked = r.msgClass == kNoPacket; });
    return marked;
  }

  testing_support::NoRealPorts noRealPorts_;
  testing_support::SimReceiver sim_;
  std::unique_ptr<CGPSapi> api_;
};

}  // namespace pass_test
