// The polling thread against a receiver that talks, sends garbage, falls
// silent and is unplugged, while the caller's thread reads the getters,
// restarts the receiver and holds the record. Run under ThreadSanitizer
// too: every shared field must be touched under the object's lock or the
// port's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gps/gpsapi.h"
#include "pass.h"
#include "pass_fixture.h"
#include "receiver.h"
#include "testing/simreceiver.h"

namespace pass_test {
namespace {

TEST(PassThreadStress, GarbageSilenceAndUnplugEndCleanly) {
  testing_support::NoRealPorts noPorts;
  auto sim = std::make_unique<testing_support::SimReceiver>();
  sim->AttachAs(1);
  ztgps::SetPassClock(nullptr);

  CGPSapi api;
  ASSERT_EQ(api.InitializeGPS(1, "Pathro", 0, 1), 1);
  ASSERT_EQ(api.Start(1, Init(45.0, 10.0, 0)), 1);
  api.TimeOut(1, 1);
  api.RunGPSThread();

  std::atomic<bool> done{false};
  std::thread reader([&] {
    char raw[256];
    _DATE d;
    _SAT_VIEW sat;
    while (!done.load()) {
      api.Latitude(1);
      api.Status(1);
      api.Time(1);
      api.Date(1, &d);
      api.SatView(1, 0, &sat);
      api.RawPacket(1, raw, sizeof raw);
      api.Packet(1);
      if (_NAVIGATE* r = api.GetNavLock(1)) {
        r->rawText[0] = 0;  // a caller empties the raw text
        api.GetNavUnLock();
      }
    }
  });

  const std::string gga = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  const std::string gsv = Sentence("GPGSV,1,1,02,01,78,221,47,13,37,235,48");
  std::mt19937 rnd(7);
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
  int round = 0;
  while (std::chrono::steady_clock::now() < until) {
    switch (round++ % 4) {
      case 0:  // talking
        for (int i = 0; i < 5; ++i) sim->Send(gga + gsv);
        break;
      case 1: {  // garbage
        std::string junk(400, '\0');
        for (char& c : junk) c = static_cast<char>(rnd());
        sim->Send(junk);
        break;
      }
      case 2:  // the caller restarts the receiver while the thread reads it
        for (int i = 0; i < 20; ++i) {
          sim->Send(gsv);
          api.Start(1, Init(45.0, 10.0, 0));
          api.UpdateRate(1, 1, 1);
        }
        break;
      default:  // silence
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        break;
    }
  }
  // Unplugged: reads fail until the receiver is re-probed elsewhere.
  sim->Unplug();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  api.Start(1, Init(45.0, 10.0, 0));  // the port is gone: nothing opens
  std::this_thread::sleep_for(std::chrono::milliseconds(200));

  done = true;
  reader.join();
  api.EndGPSThread();
  EXPECT_EQ(ztgps::ObjectAccess::ThreadRunning(api).load(), 0);
  EXPECT_FALSE(ztgps::ObjectAccess::Thread(api).joinable());
  EXPECT_EQ(api.IsValidId(1), 1);
}

TEST(PassThreadStress, ReceiversComeAndGoWhileThePassRuns) {
  testing_support::NoRealPorts noPorts;
  testing_support::SimReceiver sim;
  sim.AttachAs(2);
  CGPSapi api;
  api.RunGPSThread();
  const std::string rte = Sentence("GPRTE,1,1,c,0");
  for (int i = 0; i < 20; ++i) {
    const std::uint32_t id = 100 + static_cast<std::uint32_t>(i % 3);
    api.InitializeGPS(id, "Pathro", 0, 1);
    _INITIAL in = Init(45.0, 10.0, 0, 2);
    api.Start(id, in);
    sim.Send(rte);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (i % 2) api.Stop(id);
  }
  api.EndGPSThread();
}

// A stop request ends a pass between two bytes. Bytes that keep coming
// without making a packet (an NMEA receiver read as a binary one, or line
// noise) would otherwise hold the stop, and the program's Disconnect, until
// the read's 1024 bytes are in: two seconds of a 4800-baud line.
TEST(PassThreadStress, AStopEndsAPassThatReadsBytesWithoutAPacket) {
  testing_support::NoRealPorts noPorts;
  testing_support::SimReceiver sim;
  sim.AttachAs(1);
  ztgps::SetPassClock(nullptr);
  CGPSapi api;
  ASSERT_EQ(api.InitializeGPS(1, "Binary", 2, 1), 1);
  ASSERT_EQ(api.Start(1, Init(45.0, 10.0, 2, 1, "9600,8,N,1")), 1);
  std::string text;
  while (text.size() < 4000) text += Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  // A byte a millisecond, with no gap the read's 10 ms time-out would end
  // the pass at.
  sim.StartReplay(std::vector<std::uint8_t>(text.begin(), text.end()), testing_support::Pace::BytesPerSecond(1000, 1));
  api.RunGPSThread();
  // The pass must be inside its read run when the stop comes: wait for the
  // bytes themselves, not for a time a loaded machine may not keep.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (sim.ReplaySent() <= 100u && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const auto asked = std::chrono::steady_clock::now();
  api.EndGPSThread();
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked);
  EXPECT_LT(waited.count(), 200) << "the pass read on after the stop";
  EXPECT_GT(sim.ReplaySent(), 100u) << "the bytes came as the test meant";
  sim.Unplug();
}

}  // namespace
}  // namespace pass_test
