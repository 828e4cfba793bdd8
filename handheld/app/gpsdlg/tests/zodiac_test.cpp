// GPS Channel Info on a receiver with channels: the type-2 capture
// zodiac.log replayed through a simulated receiver; the statuses come from
// the channel report at its end.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gps/gpsapi.h"
#include "gpsdlg/satellites.h"
#include "qarnhh/gpslink.h"
#include "testing/simreceiver.h"

namespace qarnhh {
namespace {

TEST(ChannelInfoCapture, Type2ChannelsGiveTheStatuses) {
  const std::vector<std::uint8_t> capture = testing_support::SimReceiver::LoadCapture("zodiac.log");
  ASSERT_FALSE(capture.empty()) << "zodiac.log not found";
  testing_support::NoRealPorts noPorts;
  testing_support::SimReceiver sim;
  sim.AttachAs(1);
  auto api = std::make_unique<CGPSapi>();
  _INITIAL in;
  std::memset(&in, 0, sizeof in);
  in.comPort = 1;
  std::snprintf(in.settings, sizeof in.settings, "9600,8,N,1");
  in.refLatitude = 52.0;
  in.refLongitude = 5.0;
  in.day = 13;
  in.month = 6;
  in.year = 2005;
  in.hour = 20;
  in.minute = 40;
  ASSERT_EQ(api->InitializeGPS(1, "Zodiac", 2, 1), 1);
  api->AutoDetect(0);
  ASSERT_EQ(api->Start(1, in), 1);
  sim.StartReplay(capture);
  // Polls until the last packet, the channel report, was taken.
  bool done = false;
  for (int i = 0; i < 2000 && !done; ++i) {
    api->GPS_Run();
    sim.Received(0, 0);
    char raw[24] = {};
    api->RawPacket(1, raw, sizeof raw);
    done = sim.ReplayDone() && std::strcmp(raw, "FF81EA032D000000EA79FC") == 0 && api->ChanCount(1) == 12;
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(done);
  GpsFixState state;
  GpsReadFix(&state, api.get());
  g_gpsState = &state;
  const GpsSatelliteTables t = GpsSatelliteTablesRead(*api);
  g_gpsState = nullptr;
  ASSERT_EQ(t.chanCount, 12);
  // The capture holds no satellites-in-view message: the list is emptied
  // (not kept) and each channel's PRN has its status from the report.
  EXPECT_EQ(t.satCount, 0);
  std::vector<std::u16string> lines = {u"old"};
  ASSERT_TRUE(ChannelLines(t, &lines));
  EXPECT_TRUE(lines.empty());
  const std::map<std::uint32_t, const char16_t*> status = {{1, u"-E-"},  {5, u"NET"},  {4, u"NET"},  {14, u"NET"},
                                                           {2, u"---"},  {7, u"NET"},  {30, u"NET"}, {18, u"-ET"},
                                                           {24, u"NET"}, {9, u"NET"},  {22, u"NET"}, {31, u"---"}};
  for (const auto& [prn, text] : status) EXPECT_EQ(ChannelStatusText(ChannelStatusOf(t, prn)), text) << prn;
  // The same channels with the satellites listed in channel order.
  GpsSatelliteTables listed = t;
  listed.satCount = 3;
  listed.sats[0] = _SAT_VIEW{5, 40, 100, 45};
  listed.sats[1] = _SAT_VIEW{18, 12, 200, 30};
  listed.sats[2] = _SAT_VIEW{31, 7, 300, 20};
  ASSERT_TRUE(ChannelLines(listed, &lines));
  EXPECT_EQ(lines, (std::vector<std::u16string>{u" 5\t40\t100\t45\tNET", u" 18\t12\t200\t30\t-ET",
                                                 u" 31\t7\t300\t20\t---"}));
  api.reset();
}

}  // namespace
}  // namespace qarnhh
