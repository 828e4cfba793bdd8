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

}  // namespace
}  // namespace pass_test
