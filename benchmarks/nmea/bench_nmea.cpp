// Sentences per second through the NMEA framing and parsers: the real NMEA
// captures, each line ended in CR LF as on the wire, repeated into one long
// stream and fed byte by byte into one receiver record, as the polling pass
// does once the port has delivered the bytes; and the framing alone over the
// same stream; and the framing with an empty call per sentence, which
// parts what handing a sentence on costs from what reading its fields does.
//
// The machine the figures come from is shared: run the three with
// --benchmark_enable_random_interleaving=true and compare their rates within
// one run, so that a change of load between them does not show as a change
// of speed.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gps/gpsapi.h"
#include "nmea.h"
#include "testing/simreceiver.h"

namespace {

std::vector<std::uint8_t> NmeaStream() {
  static const char* const kCaptures[] = {"garmin48.log",   "GPSmap-76S.log",  "garmin-geko201.log",
                                          "foretrex-201.log", "magellan315.log", "holux-gm-210.log",
                                          "haicom-305N.log", "tr737A+.log"};
  std::vector<std::uint8_t> once;
  for (const char* name : kCaptures) {
    for (std::string line : testing_support::SimReceiver::CaptureLines(name)) {
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      line += "\r\n";
      once.insert(once.end(), line.begin(), line.end());
    }
  }
  std::vector<std::uint8_t> stream;
  while (!once.empty() && stream.size() < (1u << 20)) stream.insert(stream.end(), once.begin(), once.end());
  return stream;
}

void BM_NmeaReadAndParse(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  std::int64_t sentences = 0;
  for (auto _ : state) {
    for (std::uint8_t b : stream) {
      if (ztgps::nmea::FrameInto(*rec, b) > 0) {
        ztgps::nmea::ParsePacket(*rec);
        ++sentences;
      }
    }
    benchmark::DoNotOptimize(rec->loc.latitude);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_NmeaReadAndParse)->Unit(benchmark::kMillisecond);

// The framing alone, over the same stream: what parsing adds shows as the
// gap between this rate and the one above.
void BM_NmeaReadOnly(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  std::int64_t sentences = 0;
  for (auto _ : state) {
    for (std::uint8_t b : stream) {
      if (ztgps::nmea::FrameInto(*rec, b) > 0) ++sentences;
    }
    benchmark::DoNotOptimize(rec->packetLength);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_NmeaReadOnly)->Unit(benchmark::kMillisecond);

// Framing and, for each finished sentence, a call to a parser that does
// nothing: what a loop that hands its sentences on pays beyond the framing
// alone before a single field is read. The framing-only loop above counts
// sentences without a branch; a loop that parses branches at every byte on
// whether a sentence ended, and calls out when one did. Parsing can bring
// the first rate no closer to the framing-only rate than this one.
[[gnu::noinline]] void NoParse(_NAVIGATE& rec) { benchmark::DoNotOptimize(rec.packetLength); }

void BM_NmeaReadAndCallOnly(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  std::int64_t sentences = 0;
  for (auto _ : state) {
    for (std::uint8_t b : stream) {
      if (ztgps::nmea::FrameInto(*rec, b) > 0) {
        NoParse(*rec);
        ++sentences;
      }
    }
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_NmeaReadAndCallOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
