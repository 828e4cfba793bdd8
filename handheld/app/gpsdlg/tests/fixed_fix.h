// A fixed fix for the GPS dialogs' tests: receiver 1 of a receiver object
// of the test's own, on a simulated receiver at "COM1:", fed a short NMEA
// script (39.95 N 75.17 W, 37 mph (32.2 knots), heading 350, 99.6 ft, eight satellites,
// PDOP 2.46) and polled until it has taken all of it. The dialogs read the
// object through GpsDialogSetApi (the packet line, PDOP) and the GPS state
// and tables the link's GpsReadFix fills from it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "gps/gpsapi.h"
#include "gpsdlg/source.h"
#include "qarnhh/gpslink.h"
#include "testing/simreceiver.h"

namespace gpsdlg_test {

inline std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char cs[3];
  std::snprintf(cs, sizeof cs, "%02X", sum);
  return "$" + body + "*" + cs + "\r\n";
}

// Satellites of the script: PRN, elevation, azimuth, SNR.
struct ScriptSat {
  int prn, elevation, azimuth, snr;
};
inline constexpr ScriptSat kScriptSats[8] = {{2, 45, 90, 40},  {5, 5, 180, 30},  {7, 90, 0, 45},   {9, 30, 270, 35},
                                             {12, 60, 45, 42}, {17, 10, 315, 28}, {21, 20, 135, 33}, {26, 75, 225, 44}};

inline std::string GsvScript() {
  std::string out;
  for (int m = 0; m < 2; ++m) {
    char body[160];
    int n = std::snprintf(body, sizeof body, "GPGSV,2,%d,08", m + 1);
    for (int i = 0; i < 4; ++i) {
      const ScriptSat& s = kScriptSats[m * 4 + i];
      n += std::snprintf(body + n, sizeof body - n, ",%02d,%02d,%03d,%02d", s.prn, s.elevation, s.azimuth, s.snr);
    }
    out += Sentence(body);
  }
  return out;
}

inline const std::string kLastSentence =
    Sentence("GPRMC,120000,A,3957.000,N,07510.200,W,32.2,350.0,210602,,");

inline std::string FixScript(const std::string& pdop = "2.46") {
  return Sentence("GPGGA,120000,3957.000,N,07510.200,W,1,08,1.2,30.36,M,-34.0,M,,") +
         Sentence("GPGSA,A,3,02,05,07,09,12,17,21,26,,,,," + pdop + ",1.20,2.15") + GsvScript() + kLastSentence;
}

class FixedFix {
 public:
  FixedFix() {
    sim_.AttachAs(1);
    api_ = std::make_unique<CGPSapi>();
    _INITIAL in;
    std::memset(&in, 0, sizeof in);
    in.comPort = 1;
    std::snprintf(in.settings, sizeof in.settings, "4800,8,N,1");
    in.refLatitude = 39.0;
    in.refLongitude = -75.0;
    EXPECT_EQ(api_->InitializeGPS(1, "Script", 0, 1), 1);
    api_->AutoDetect(0);
    EXPECT_EQ(api_->Start(1, in), 1);
    qarnhh::GpsDialogSetApi(api_.get());
    g_gpsState = &state_;
  }
  ~FixedFix() {
    g_gpsState = nullptr;
    qarnhh::GpsDialogSetApi(nullptr);
    api_.reset();
  }
  // Sends the script and polls until its last sentence is the packet; then
  // reads the fix into the GPS state as the link's tick does.
  bool Feed(const std::string& script) {
    if (!sim_.Send(script)) return false;
    // The packet text of an NMEA sentence is the sentence without its
    // checksum.
    std::string last = script.substr(script.rfind('$'));
    last = last.substr(0, last.find('*'));
    for (int i = 0; i < 400; ++i) {
      api_->GPS_Run();
      char raw[128] = {};
      const short n = api_->RawPacket(1, raw, sizeof raw);
      if (n > 0 && std::string(raw, n).rfind(last, 0) == 0 && api_->SatCount(1) >= 8) {
        GpsReadFix(&state_, api_.get());
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    char raw[128] = {};
    const short n = api_->RawPacket(1, raw, sizeof raw);
    ADD_FAILURE() << "last packet " << n << " \"" << std::string(raw, n > 0 ? n : 0) << "\" satellites "
                  << api_->SatCount(1) << " status " << api_->Status(1);
    return false;
  }
  CGPSapi& api() { return *api_; }
  GpsFixState& state() { return state_; }

 private:
  testing_support::NoRealPorts noPorts_;
  testing_support::SimReceiver sim_;
  std::unique_ptr<CGPSapi> api_;
  GpsFixState state_{};
};

}  // namespace gpsdlg_test
