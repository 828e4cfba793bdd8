// Each receiver capture replayed whole, its decoded transcript compared line
// by line with a checked-in expectation: every change of the fix (time,
// date, position, altitude, speed, course, status) and of the satellite view
// (satellites in view, those used in the solution, channels) that the
// accessors report, in the order the packets bring them. The final state
// alone would miss a fault that a later sentence happens to cover.
//
// The expectations in tests/data/transcripts/ were made from the library and
// checked by hand against the sentences (a few fixes of each capture). To
// remake them after a deliberate change of decoding, run the GPS tests with
// QARN_WRITE_TRANSCRIPTS=1 and review the difference.
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pass_fixture.h"

namespace pass_test {
namespace {

struct Capture {
  const char* file;
  short type;        // 0 NMEA, 2 the binary type-2 message set
  double refLat, refLon;
};

const Capture kCaptures[] = {
    {"garmin48.log", 0, -45, 167},     {"GPSmap-76S.log", 0, 38, -77}, {"garmin-geko201.log", 0, 40, -3},
    {"foretrex-201.log", 0, 55, 10},   {"magellan315.log", 0, 39, -1}, {"holux-gm-210.log", 0, 41, -93},
    {"haicom-305N.log", 0, -27, 153},  {"tr737A+.log", 0, 44, -121},   {"zodiac.log", 2, 52, 5},
};

std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  char buf[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(buf, sizeof buf, fmt, args);
  va_end(args);
  return buf;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Captures stored with bare line feeds go on the wire with CR LF, as NMEA
// 0183 ends every sentence; binary captures go as they are.
std::vector<std::uint8_t> WireBytes(const Capture& c) {
  if (c.type != 0) return testing_support::SimReceiver::LoadCapture(c.file);
  std::vector<std::uint8_t> out;
  for (std::string line : testing_support::SimReceiver::CaptureLines(c.file)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    line += "\r\n";
    out.insert(out.end(), line.begin(), line.end());
  }
  return out;
}

class CaptureTranscript : public PassFixture, public ::testing::WithParamInterface<Capture> {
 protected:
  void Start(const Capture& c) {
    if (c.type == 0) {
      StartNmea(c.refLat, c.refLon);
      return;
    }
    ASSERT_EQ(api_->InitializeGPS(1, "Binary", c.type, 1), 1);
    api_->AutoDetect(0);
    _INITIAL in = Init(c.refLat, c.refLon, 0, 1, "9600,8,N,1");
    in.day = 13;
    in.month = 6;
    in.year = 2005;
    ASSERT_EQ(api_->Start(1, in), 1);
    Pass();
  }

  std::string FixLine() {
    return Format("fix %s %s lat %.9f lon %.9f alt %.3f speed %.4f course %.2f status %d", api_->Time(1),
                  api_->Date(1), api_->Latitude(1), api_->Longitude(1), api_->Elevation(1), api_->Speed(1),
                  api_->Heading(1, 'T'), static_cast<int>(api_->Status(1)));
  }

  std::string SatLine() {
    std::string line = Format("sats %d used", api_->SatCount(1));
    for (int i = 0; i < GPS_USED_IN_SOL; ++i)
      if (const int prn = api_->UsedinSol(1, i)) line += Format(" %d", prn);
    line += " view";
    for (int i = 0; i < GPS_MAX_SATS; ++i) {
      _SAT_VIEW v{};
      api_->SatView(1, i, &v);
      if (v.prn) line += Format(" %u:%u:%u:%u", v.prn, v.elevation, v.azimuth, v.snr);
    }
    const int channels = api_->ChanCount(1);
    if (channels > 0) {
      line += " channels";
      for (int i = 0; i < channels && i < GPS_MAX_CHANNELS; ++i) {
        _CHANNEL ch{};
        api_->Channel(1, i, &ch);
        line += Format(" %u:%u", ch.prn, ch.status);
      }
    }
    return line;
  }

  // Replays the capture as fast as the line takes it, one packet a pass, and
  // notes each new fix and satellite view after the packet that made it.
  std::vector<std::string> Transcript(const Capture& c) {
    std::vector<std::string> out;
    std::string lastFix, lastSats;
    sim_.StartReplay(WireBytes(c), testing_support::Pace::Fast());
    int quiet = 0;
    while (quiet < 40) {
      SetMark();
      Pass();
      if (Marked()) {
        if (sim_.ReplayDone()) ++quiet;
        continue;
      }
      quiet = 0;
      const std::string fix = FixLine(), sats = SatLine();
      if (fix != lastFix) out.push_back(lastFix = fix);
      if (sats != lastSats) out.push_back(lastSats = sats);
    }
    sim_.WaitReplay();
    return out;
  }
};

TEST_P(CaptureTranscript, EveryFixAndSatelliteViewAsExpected) {
  const Capture& c = GetParam();
  ASSERT_FALSE(WireBytes(c).empty()) << "capture " << c.file << " not found";
  Start(c);
  api_->SetGPSUnits(0);  // metres and km/h
  const std::vector<std::string> got = Transcript(c);
  ASSERT_FALSE(got.empty());

  const std::string path = std::string(GPS_TEST_DATA) + "/transcripts/" + c.file + ".txt";
  if (const char* w = std::getenv("QARN_WRITE_TRANSCRIPTS"); w && *w == '1') {
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& line : got) out << line << '\n';
    ASSERT_TRUE(out.good()) << path;
    return;
  }
  const std::vector<std::string> want = ReadLines(path);
  ASSERT_FALSE(want.empty()) << "no expectation at " << path;
  const std::size_t n = std::min(want.size(), got.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The first difference says where the decoding went another way.
    ASSERT_EQ(got[i], want[i]) << c.file << " line " << i + 1;
  }
  EXPECT_EQ(got.size(), want.size()) << c.file;
}

std::string Name(const ::testing::TestParamInfo<Capture>& p) {
  std::string out;
  for (const char* s = p.param.file; *s && *s != '.'; ++s) out += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
  return out;
}

INSTANTIATE_TEST_SUITE_P(Captures, CaptureTranscript, ::testing::ValuesIn(kCaptures), Name);

}  // namespace
}  // namespace pass_test
