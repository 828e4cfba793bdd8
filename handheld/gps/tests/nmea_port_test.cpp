// The NMEA receiver through the simulated receiver: the wake-word handshake
// and the rate commands byte for byte, replayed scripts of damaged input, and
// the real captures replayed and checked against their own sentences.
#include <cctype>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "nmea_sentence.h"
#include "pass_fixture.h"

namespace pass_test {
namespace {

using NmeaPort = PassFixture;

const std::string kRte = Sentence("GPRTE,1,1,c,0");

TEST_F(NmeaPort, WakeWordHandshake) {
  ASSERT_EQ(api_->InitializeGPS(1, "Pathro", 0, 1), 1);
  api_->AutoDetect(0);
  _INITIAL in = Init(45.5, -93.25, /*make=*/2);
  in.hour = 14;
  in.minute = 5;
  in.second = 9;
  in.day = 25;
  in.month = 12;
  in.year = 2003;
  ASSERT_EQ(api_->Start(1, in), 1);

  ASSERT_TRUE(sim_.Send("junk ASTRAL\r\n"));
  ASSERT_TRUE(PassForPacket());
  EXPECT_EQ(sim_.Received(500), "$IIGPQ,ASTRAL*73\r\n");
  EXPECT_EQ(api_->GPSMake(1), 0);
  // The prompt counted 1; nine more recognized sentences send nothing, and
  // sentences of no known class do not count.
  for (int i = 0; i < 9; ++i) {
    ASSERT_TRUE(sim_.Send(kRte + Sentence("GPVTG,,T,,M")));
    ASSERT_TRUE(PassForPacket());
    ASSERT_TRUE(PassForPacket());
  }
  EXPECT_EQ(sim_.Received(30), "");
  ASSERT_TRUE(sim_.Send(kRte));
  ASSERT_TRUE(PassForPacket());
  const std::string body = "PRWIINIT,V,,,4530.000,N,09315.000,W,100.0,0.0,M,0.0,T,140509,251203";
  char cs[3];
  std::snprintf(cs, sizeof cs, "%02X", ztgps::nmea::Checksum(body));
  EXPECT_EQ(sim_.Received(500), "$" + body + "*" + cs + "\r\n");
  // Once only.
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(sim_.Send(kRte));
    ASSERT_TRUE(PassForPacket());
  }
  EXPECT_EQ(sim_.Received(30), "");
}

TEST_F(NmeaPort, RateCommands) {
  StartNmea(45.0, 10.0, /*make=*/0);
  api_->UpdateRate(1, 2, 1);
  EXPECT_EQ(sim_.Received(500),
            "$PRWIILOG,GGA,A,T,2,0\r\n"
            "$PRWIILOG,GSA,A,T,4,0\r\n"
            "$PRWIILOG,GSV,A,T,1,0\r\n"
            "$PRWIILOG,RMC,A,T,2,0\r\n"
            "$PRWIILOG,ZCH,A,T,2,0\r\n");
  api_->Pause(1);
  EXPECT_EQ(sim_.Received(500),
            "$PRWIILOG,GGA,A,T,0,0\r\n"
            "$PRWIILOG,GSA,A,T,0,0\r\n"
            "$PRWIILOG,GSV,A,T,0,0\r\n"
            "$PRWIILOG,RMC,A,T,0,0\r\n"
            "$PRWIILOG,ZCH,A,T,0,0\r\n");
  api_->Resume(1);
  EXPECT_EQ(sim_.Received(500).substr(0, 23), "$PRWIILOG,GGA,A,T,2,0\r\n");
}

TEST_F(NmeaPort, RateCommandsOnlyForMakeZero) {
  StartNmea(45.0, 10.0, /*make=*/2);
  api_->UpdateRate(1, 1, 1);
  api_->Resume(1);
  EXPECT_EQ(sim_.Received(100), "");
}

TEST_F(NmeaPort, DamagedInputScripts) {
  const std::string gga = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  std::string badChecksum = gga;
  badChecksum[badChecksum.size() - 3] ^= 1;
  struct Case {
    const char* name;
    std::string script;
    int status;  // 1: the script left the fix alone
  };
  const Case cases[] = {
      {"good", gga, 3},
      {"bad checksum", badChecksum, 1},
      {"cut off", gga.substr(0, 30), 1},
      {"cut off, then good", gga.substr(0, 30) + "\n" + gga, 3},
      {"line feed in the middle", gga.substr(0, 30) + "\n" + gga.substr(30), 1},
      {"over-long", "$GPGGA," + std::string(700, '1') + "\r\n" + kRte, 1},
      // A pass gives up after a bounded run of bytes and carries on in the
      // next one, so a streaming receiver cannot hold the polling thread.
      {"long run of garbage", std::string(3000, 'x') + gga, 3},
      {"binary noise", std::string("\x00\xff\x13$\x80\r\n", 7) + kRte, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    StartNmea();
    ASSERT_TRUE(sim_.Send(kRte));  // connected, fix status 1
    ASSERT_TRUE(PassForPacket());
    ASSERT_TRUE(sim_.Send(c.script));
    DrainPackets();
    EXPECT_EQ(api_->Status(1), c.status) << c.name;
    if (c.status == 3) EXPECT_NEAR(api_->Latitude(1), 48.1173, 1e-9) << c.name;
    else EXPECT_EQ(api_->Latitude(1), 45.0) << c.name;
    TearDown();
  }
}

// The reader takes what the port has in one read and keeps what follows the
// packet it finished for the next pass. A restart closes the port, which
// drops whatever it had received: the bytes a read took before it are
// dropped as well, never parsed as if they had come after it.
TEST_F(NmeaPort, BytesReadBeforeARestartAreDropped) {
  const std::string gga = Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  StartNmea();
  ASSERT_TRUE(sim_.Send(kRte + gga));
  ASSERT_TRUE(PassForPacket());  // the route sentence; the GGA waits
  EXPECT_EQ(api_->Status(1), 1);
  ASSERT_EQ(api_->Start(1, Init(45.0, 10.0, 0)), 1);
  DrainPackets();
  EXPECT_NE(api_->Status(1), 3);
  EXPECT_EQ(api_->Latitude(1), 45.0);
  // Without a restart the kept sentence is the next pass's packet.
  ASSERT_TRUE(sim_.Send(kRte + gga));
  DrainPackets();
  EXPECT_EQ(api_->Status(1), 3);
  EXPECT_NEAR(api_->Latitude(1), 48.1173, 1e-9);
}

// What the accessors must report after a whole capture, read off the
// capture's own sentences: the last position taken as a fix, the last time,
// date, altitude, dilutions and satellite group.
struct Expected {
  const char* capture;
  double refLat, refLon;  // a reference in the capture's hemispheres
  double lat, lon;
  double altitude;        // metres
  int status;
  const char* time;
  const char* date;
  int sats;
  double hdop, pdop, vdop;
  double speedKmh, course;
  int used0;
};

void PrintTo(const Expected& e, std::ostream* os) { *os << e.capture; }

// Captures stored with bare line feeds are replayed with CR LF, which is how
// NMEA 0183 ends every sentence on the wire.
std::vector<std::uint8_t> WireBytes(const std::string& capture) {
  std::vector<std::uint8_t> out;
  for (std::string line : testing_support::SimReceiver::CaptureLines(capture)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line += "\r\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

class CaptureReplay : public PassFixture, public ::testing::WithParamInterface<Expected> {};

TEST_P(CaptureReplay, AccessorsMatchTheSentences) {
  const Expected& e = GetParam();
  const std::vector<std::uint8_t> bytes = WireBytes(e.capture);
  ASSERT_FALSE(bytes.empty()) << "capture " << e.capture << " not found";
  StartNmea(e.refLat, e.refLon);
  api_->SetGPSUnits(0);
  sim_.StartReplay(bytes, testing_support::Pace::Fast());
  // One packet a pass; the clock moves 1 ms a pass, so a pass that read a
  // packet leaves the silence at 0.
  int quiet = 0;
  for (int guard = 0; guard < 5000 && quiet < 20; ++guard) {
    Pass(1);
    std::uint32_t silence = 0;
    WithRecord([&](_NAVIGATE& r) { silence = r.silence; });
    quiet = (silence == 0 || !sim_.ReplayDone()) ? 0 : quiet + 1;
  }
  sim_.WaitReplay();

  EXPECT_EQ(api_->ChkConnection(1), 1);
  EXPECT_EQ(api_->Status(1), e.status);
  EXPECT_NEAR(api_->Latitude(1), e.lat, 1e-8);
  EXPECT_NEAR(api_->Longitude(1), e.lon, 1e-8);
  EXPECT_NEAR(api_->Elevation(1), e.altitude, 1e-8);
  EXPECT_STREQ(api_->Time(1), e.time);
  EXPECT_STREQ(api_->Date(1), e.date);
  EXPECT_EQ(api_->SatCount(1), e.sats);
  EXPECT_EQ(api_->LastGSVmsg(1), 1);
  EXPECT_DOUBLE_EQ(api_->Hdop(1), e.hdop);
  EXPECT_DOUBLE_EQ(api_->Pdop(1), e.pdop);
  EXPECT_DOUBLE_EQ(api_->Vdop(1), e.vdop);
  EXPECT_NEAR(api_->Speed(1), e.speedKmh, 1e-9);
  EXPECT_DOUBLE_EQ(api_->Heading(1, 'T'), e.course);
  EXPECT_EQ(api_->UsedinSol(1, 0), e.used0);
}

// What a caller reads between two passes.
struct Reading {
  int status = 0;
  double lat = 0, lon = 0, speed = 0;
  std::vector<std::uint32_t> satellites;  // PRN, elevation, azimuth and SNR of each
  bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os) {
  *os << "status " << r.status << " at " << r.lat << ", " << r.lon << " speed " << r.speed << ", "
      << r.satellites.size() / 4 << " satellites:";
  for (std::size_t i = 0; i < r.satellites.size(); i += 4) *os << ' ' << r.satellites[i];
}

Reading Read(CGPSapi& api) {
  Reading r{api.Status(1), api.Latitude(1), api.Longitude(1), api.Speed(1), {}};
  for (int i = 0; i < api.SatCount(1); ++i) {
    _SAT_VIEW v{};
    api.SatView(1, i, &v);
    r.satellites.insert(r.satellites.end(), {v.prn, v.elevation, v.azimuth, v.snr});
  }
  return r;
}

// The capture's sentences by second, as its receiver sent them: a second
// ends where the time of a fix sentence (RMC, GGA, GLL) changes.
std::vector<std::vector<std::string>> Seconds(const std::string& capture) {
  std::vector<std::vector<std::string>> seconds(1);
  std::string time;
  for (std::string line : testing_support::SimReceiver::CaptureLines(capture)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.empty() || line[0] != '$') continue;
    const std::string kind = line.substr(3, 3);
    std::string t;
    if (kind == "RMC" || kind == "GGA" || kind == "GLL") {
      std::size_t at = 0;
      for (int f = 0; f < (kind == "GLL" ? 5 : 1) && at != std::string::npos; ++f) at = line.find(',', at + 1);
      if (at != std::string::npos) t = line.substr(at + 1, line.find_first_of(".,*", at + 1) - at - 1);
    }
    if (!t.empty() && !time.empty() && t != time && !seconds.back().empty()) seconds.emplace_back();
    if (!t.empty()) time = t;
    seconds.back().push_back(line + "\r\n");
  }
  return seconds;
}

// A receiver sends a second's sentences back to back: the pass that takes
// the first of them takes the rest too, so a caller never reads half a
// second (the satellites of the first GSV sentence only, say). Each second
// sent in one write reads as the same second sent sentence by sentence.
TEST_P(CaptureReplay, ASecondSentInOneWriteReadsAsItsSentencesOneByOne) {
  const Expected& e = GetParam();
  auto seconds = Seconds(e.capture);
  ASSERT_GT(seconds.size(), 2u) << "capture " << e.capture << " not found";
  if (seconds.size() > 30) seconds.resize(30);  // enough of each to see every kind of second
  std::vector<Reading> expected;
  StartNmea(e.refLat, e.refLon);
  for (const auto& second : seconds) {
    for (const std::string& sentence : second) {
      ASSERT_TRUE(sim_.Send(sentence));
      PassForPacket(50);  // a sentence damaged in the capture makes no packet
    }
    expected.push_back(Read(*api_));
  }

  // The polling thread's passes: each drains what has arrived.
  auto burstForPacket = [this] {
    for (int i = 0; i < 50; ++i) {
      SetMark();
      ztgps::RunPassesOverBursts(*api_);
      if (!Marked()) return;
    }
  };
  api_ = std::make_unique<CGPSapi>();
  StartNmea(e.refLat, e.refLon);
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    std::string burst;
    for (const std::string& sentence : seconds[i]) burst += sentence;
    ASSERT_TRUE(sim_.Send(burst));
    burstForPacket();
    EXPECT_EQ(Read(*api_), expected[i]) << "second " << i << " of " << e.capture;
  }
}

// Read off the tail of each capture (see the sentences named in the comments).
const Expected kCaptures[] = {
    // Southern and eastern hemispheres; PGRMZ 41 ft after the last GGA, time
    // from the last GLL (225335), date from RMC 060601.
    {"garmin48.log", -45, 167, -45.457633333333, 167.15275, 41 * 0.30478512648582745, 3, "22:53:35", "06/06/1", 11,
     2.4, 4.1, 3.0, 0.0, 94.5, 1},
    // No fix yet, simulated positions: GGA quality 8 leaves the status, GSA
    // mode 3 makes it a fix.
    {"GPSmap-76S.log", 38, -77, 38.908478333333, -77.440871666667, 268.8, 3, "12:51:28", "10/24/11", 10, 2.0, 3.6,
     3.0, 0.0, 0.0, 3},
    // Demo mode: PGRMZ 2282 ft is followed by a GGA of 695.7 m.
    {"garmin-geko201.log", 40, -3, 40.399368333333, -3.652716666667, 695.7, 3, "21:44:24", "06/14/5", 9, 2.0, 3.6,
     3.0, 10.8 * 1.852, 0.0, 1},
    // Empty fields before the first fix, then a 2-D fix (GSA mode 2).
    {"foretrex-201.log", 55, 10, 55.073906666667, 10.42564, -9.1, 2, "20:00:16", "08/26/10", 12, 2.5, 2.7, 1.0, 0.0,
     0.0, 0},
    // Fractions of seconds in the time fields.
    {"magellan315.log", 39, -1, 39.147001666667, -0.38472, 176.0, 3, "12:08:29", "03/13/5", 12, 2.1, 3.5, 2.7, 0.0,
     0.0, 19},
    // Quality 0 throughout: the position stays the reference. The capture
    // ends in a GGA cut off after "50." with no checksum part, which is taken
    // as it stands: altitude field empty (0), HDOP 50.
    {"holux-gm-210.log", 41, -93, 41.0, -93.0, 0.0, 1, "01:25:30", "04/05/5", 9, 50.0, 50.0, 50.0, 0.0, 0.0, 0},
    // Starts without a fix and then moves.
    {"haicom-305N.log", -27, 153, -27.210673333333, 153.052, 3.5, 3, "09:54:15", "04/08/7", 12, 1.8, 2.6, 2.4,
     2.11 * 1.852, 96.86, 2},
    // Out-of-range placeholder positions (89 deg 60 min, 0 E) are refused.
    {"tr737A+.log", 44, -121, 44.068853333333, -121.314133333333, 1134.6, 3, "07:17:43", "11/11/11", 6, 5.2, 5.29,
     0.98, 0.03 * 1.852, 0.0, 23},
};

std::string CaptureTestName(const ::testing::TestParamInfo<Expected>& p) {
  const std::string n = p.param.capture;
  std::string out;
  for (char c : n.substr(0, n.find('.'))) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureReplay, ::testing::ValuesIn(kCaptures), CaptureTestName);

}  // namespace
}  // namespace pass_test
