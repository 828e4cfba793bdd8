// The satellite dialogs over real receivers' captures in the running
// program: a receiver sends each second's sentences back to back, and the
// tables Channel Info and Sky View show at the tick must be those of the
// same second sent one sentence at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "gpsdlg/satellites.h"
#include "gpsdlg/source.h"
#include "qarnhh/gpslink.h"
#include "qarnhh/resource_ids.h"
#include "shell/gpsapi.h"
#include "shell/shell.h"
#include "testing/runningprogram.h"
#include "testing/simreceiver.h"
#include "ui/test_app.h"

namespace qarnhh {
namespace {

using testing_support::WaitFor;

// Whether a sentence's checksum holds: a capture has a few damaged ones,
// which make no packet however they are sent.
bool ChecksumHolds(const std::string& line) {
  const std::size_t star = line.find('*');
  if (star == std::string::npos || star + 3 > line.size()) return false;
  unsigned sum = 0;
  for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(line[i]);
  return std::stoul(line.substr(star + 1, 2), nullptr, 16) == sum;
}

// The capture's sentences by second, damaged ones left out: a second ends
// where the time of a fix sentence (RMC, GGA, GLL) changes.
std::vector<std::vector<std::string>> Seconds(const std::string& capture) {
  std::vector<std::vector<std::string>> seconds(1);
  std::string time;
  for (std::string line : testing_support::SimReceiver::CaptureLines(capture)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (line.size() < 7 || line[0] != '$' || !ChecksumHolds(line)) continue;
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

// A sentence no receiver sends, numbered: sent after a second (in the
// same write as a burst), it tells when everything before it was taken,
// even where the second's last sentence repeats an earlier one.
std::string Marker(std::size_t n) {
  const std::string body = "PQARN," + std::to_string(n);
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// What the two dialogs show of a second: Channel Info's lines and Sky
// View's satellites (PRN, elevation, azimuth, SNR and marker).
struct Shown {
  std::int32_t fix = 0;
  std::vector<std::u16string> channelLines;
  std::vector<std::uint32_t> sky;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& s, std::ostream* os) {
  *os << "fix " << s.fix << ", " << s.channelLines.size() << " channel lines, " << s.sky.size() / 5
      << " satellites:";
  for (std::size_t i = 0; i < s.sky.size(); i += 5)
    *os << ' ' << s.sky[i] << '/' << s.sky[i + 1] << '/' << s.sky[i + 2] << '/' << s.sky[i + 3] << '/' << s.sky[i + 4];
  for (const std::u16string& line : s.channelLines) *os << " [" << std::string(line.begin(), line.end()) << ']';
}

class SatelliteCaptures : public ::testing::TestWithParam<const char*> {
 protected:
  void StartProgram() {
    testing_support::RunningProgram::ResetState();
    if (!root_) root_ = std::make_unique<catalog_fixture::Root>();
    program_ = std::make_unique<testing_support::RunningProgram>();
    program_->AttachReceiver();
    ASSERT_NO_FATAL_FAILURE(program_->Start());
    program_->Connect();
    ASSERT_TRUE(app().read<bool>([] { return g_gpsState != nullptr; }));
    // Channel Info stays open over the whole replay, waiting on the test.
    app().setDeadline(std::chrono::minutes(5));
  }
  void TearDown() override {
    if (program_) program_->Close();
  }
  ui::test::App& app() { return program_->app(); }

  // Sends `text` and waits until the library has taken its last sentence.
  void Send(const std::string& text, const std::string& last) {
    ASSERT_TRUE(program_->receiver().Send(text));
    const std::string head = last.substr(0, last.find('*'));
    ASSERT_TRUE(WaitFor([&] {
      char raw[300] = {};
      const short n = g_GPSapi.RawPacket(kGpsReceiver, raw, sizeof raw);
      return n > 0 && std::string(raw, static_cast<std::size_t>(n)).rfind(head, 0) == 0;
    })) << head;
  }
  // The dialogs' contents after the tick, read until two readings agree
  // (the polling thread may still be taking a repeated last sentence).
  Shown Read() {
      const auto once = [this] {
      app().advance(1000);
      return app().read<Shown>([] {
        Shown s;
        const GpsSatelliteTables t = GpsSatelliteTablesRead(GpsDialogApi());
        s.fix = t.fixStatus;
        // Channel Info's list, as the tick filled it.
        HWND list = GetDlgItem(ChannelDialogWindow(), IDC_CHANNELS_LIST);
        const int n = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
        for (int k = 0; k < n; ++k) {
          char16_t line[200] = {};
          SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(k), reinterpret_cast<LPARAM>(line));
          s.channelLines.emplace_back(line);
        }
        for (std::int32_t i = 0; i < t.satCount && i < kGpsTableEntries; ++i) {
          const _SAT_VIEW& v = t.sats[i];
          s.sky.insert(s.sky.end(), {v.prn, v.elevation, v.azimuth, v.snr,
                                     static_cast<std::uint32_t>(SkyMarkerKind(t, i))});
        }
        return s;
      });
    };
    Shown a = once();
    for (int i = 0; i < 20; ++i) {
      const Shown b = once();
      if (a == b) return a;
      a = b;
    }
    return a;
  }

  std::unique_ptr<catalog_fixture::Root> root_;
  std::unique_ptr<testing_support::RunningProgram> program_;
};

TEST_P(SatelliteCaptures, EachSecondInOneWriteShowsWhatItsSentencesOneByOneShow) {
  auto seconds = Seconds(GetParam());
  ASSERT_GT(seconds.size(), 2u) << GetParam() << " not found";
  if (seconds.size() > 10) seconds.resize(10);  // every kind of second each capture has
  // One sentence at a time.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  HWND channels = nullptr;
  app().run([] { GpsDialogRun(IDM_GPS_CHANNELS); });
  channels = app().read<HWND>([] { return ChannelDialogWindow(); });
  ASSERT_NE(channels, nullptr);
  std::vector<Shown> expected;
  std::size_t satellites = 0;
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    for (const std::string& sentence : seconds[i]) ASSERT_NO_FATAL_FAILURE(Send(sentence, sentence));
    ASSERT_NO_FATAL_FAILURE(Send(Marker(i), Marker(i)));
    expected.push_back(Read());
    satellites = std::max(satellites, expected.back().sky.size() / 5);
  }
  EXPECT_GT(satellites, 4u) << "more than one GSV sentence's worth";
  program_->Close();
  program_.reset();

  // Each second in one write.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  app().run([] { GpsDialogRun(IDM_GPS_CHANNELS); });
  ASSERT_NE(app().read<HWND>([] { return ChannelDialogWindow(); }), nullptr);
  for (std::size_t i = 0; i < seconds.size(); ++i) {
    std::string burst;
    for (const std::string& sentence : seconds[i]) burst += sentence;
    ASSERT_NO_FATAL_FAILURE(Send(burst + Marker(i), Marker(i)));
    EXPECT_EQ(Read(), expected[i]) << "second " << i << " of " << GetParam();
  }
}

INSTANTIATE_TEST_SUITE_P(Receivers, SatelliteCaptures,
                         ::testing::Values("garmin48.log", "haicom-305N.log", "foretrex-201.log", "magellan315.log",
                                           "GPSmap-76S.log", "garmin-geko201.log"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                           std::string n = p.param;
                           n = n.substr(0, n.find('.'));
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

}  // namespace
}  // namespace qarnhh
