// A handheld program of the wizard's tests: QarnHH's GPS-log writer fed by
// a real receiver's capture replayed through the simulated receiver, so the
// logs the wizard receives are logs the handheld wrote.
//
//   wizard_gpslog_writer CAPTURE OUTDIR NAME...
//
// Replays CAPTURE (a file of the captures folder) into receiver 1 on
// "COM1:", appends one record after each GGA sentence, and splits the
// records over the logs OUTDIR/NAME in order. Prints the records per log.
// The handheld's own folder is a fresh one below OUTDIR.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "gps/gpsapi.h"
#include "qarnhh/gpslog.h"
#include "testing/simreceiver.h"

namespace fs = std::filesystem;

namespace {

// Every parsed packet sets the message class; a value no parser writes
// marks "nothing parsed since".
constexpr std::int16_t kNoPacket = 0x7FFF;

void Mark(CGPSapi& api, bool* parsed) {
  _NAVIGATE* r = api.GetNavLock(1);
  if (!r) return;
  if (parsed) *parsed = r->msgClass != kNoPacket;
  r->msgClass = kNoPacket;
  api.GetNavUnLock();
}

// Polls until the sentence just sent was parsed (a sentence damaged in the
// capture makes none).
void PollForPacket(CGPSapi& api) {
  for (int pass = 0; pass < 200; ++pass) {
    api.GPS_Run();
    bool parsed = false;
    Mark(api, &parsed);
    if (parsed) return;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s CAPTURE OUTDIR NAME...\n", argv[0]);
    return 2;
  }
  const fs::path out = argv[2];
  const fs::path handheld = out / "handheld";
  fs::create_directories(handheld / "My Documents");
  setenv("QARN_HANDHELD_ROOT", handheld.c_str(), 1);

  std::vector<std::string> lines = testing_support::SimReceiver::CaptureLines(argv[1]);
  if (lines.empty()) {
    std::fprintf(stderr, "capture %s not found\n", argv[1]);
    return 1;
  }
  std::size_t fixes = 0;
  for (const std::string& line : lines) fixes += line.rfind("$GPGGA", 0) == 0;
  const std::size_t logs = static_cast<std::size_t>(argc - 3);
  const std::size_t perLog = (fixes + logs - 1) / logs;

  testing_support::SimReceiver sim;
  sim.AttachAs(1);
  CGPSapi api;
  _INITIAL in;
  std::memset(&in, 0, sizeof in);
  in.comPort = 1;
  std::snprintf(in.settings, sizeof in.settings, "%s", "4800,8,N,1");
  if (api.InitializeGPS(1, "Pathro", 0, 1) != 1) return 1;
  api.AutoDetect(0);
  if (api.Start(1, in) != 1) {
    std::fprintf(stderr, "the receiver did not open\n");
    return 1;
  }
  Mark(api, nullptr);

  std::size_t log = 0, inLog = 0;
  auto close = [&] {
    qarnhh::GpsLogResetState();
    std::error_code ec;
    fs::copy_file(handheld / "My Documents" / "Qarn.tmp", out / argv[3 + log], fs::copy_options::overwrite_existing,
                  ec);
    if (ec) return false;
    std::printf("%s %zu\n", argv[3 + log], inLog);
    return true;
  };
  if (!qarnhh::GpsLogCreate()) return 1;
  for (std::string line : lines) {
    if (line.rfind("#", 0) == 0) continue;
    // A receiver ends its sentences with CR LF; captures may keep the LF only.
    if (!line.empty() && line.back() == '\n' && (line.size() < 2 || line[line.size() - 2] != '\r'))
      line.insert(line.size() - 1, "\r");
    if (!sim.Send(line)) return 1;
    PollForPacket(api);
    if (line.rfind("$GPGGA", 0) != 0) continue;
    if (!qarnhh::GpsLogAppend(&api)) return 1;
    if (++inLog == perLog && log + 1 < logs) {
      if (!close()) return 1;
      ++log;
      inLog = 0;
      if (!qarnhh::GpsLogCreate()) return 1;
    }
  }
  if (!close()) return 1;
  api.Stop(1);
  return 0;
}
