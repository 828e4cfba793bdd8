// Sentences per second through the NMEA framing and parsers, over the real
// NMEA captures, each line ended in CR LF as on the wire, repeated into one
// long stream:
// - BM_NmeaReadAndParse: the stream handed over in blocks, as bytes that
//   arrived together (1024, the most one read of the pass takes, and 64),
//   framed in place and each sentence's fields read where it lies;
// - BM_NmeaReadAndParseByteByByte: the same framer and parsers fed one byte
//   at a time, as the polling pass fed them from one-byte port reads;
// - BM_NmeaPollingPass: the polling pass's own way without the port: what
//   one read of the port took (1024 bytes, the most one read takes, and 64)
//   becomes the receiver's pending bytes, framed in place and each sentence
//   parsed where it lies, with the object's lock taken as the pass takes it;
//   BM_NmeaPollingPassByteByByte is the pass as it was, a byte a read, the
//   lock taken for every byte;
// - BM_NmeaReadAndParse_before: the reader and parsers as they were before
//   (a copy kept in before/), byte by byte into the assembly buffer, each
//   sentence copied into the packet and read there;
// - BM_NmeaReadOnly and BM_NmeaReadAndCallOnly: the framing alone in blocks,
//   and with an empty call per sentence.
// Before the figures, the new and the old path run over the stream once and
// must leave the record with the same values after every sentence.
//
// The machine the figures come from is shared: run them with
// --benchmark_enable_random_interleaving=true and compare their rates within
// one run, so that a change of load between them does not show as a change
// of speed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "before/nmea.h"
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

std::unique_ptr<_NAVIGATE> FreshRecord() {
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  return rec;
}

// Frames and parses the bytes handed over in blocks of `block` bytes; calls
// `each` after every sentence.
template <class Each>
std::int64_t FrameAndParseInBlocks(_NAVIGATE& rec, const std::vector<std::uint8_t>& stream, std::size_t block,
                                   Each each) {
  std::int64_t sentences = 0;
  for (std::size_t from = 0; from < stream.size(); from += block) {
    const std::uint8_t* bytes = stream.data() + from;
    const std::size_t n = std::min(block, stream.size() - from);
    for (std::size_t at = 0; at < n;) {
      std::size_t used = 0;
      ztgps::nmea::Sentence sentence;
      if (ztgps::nmea::FrameBlockInto(rec, bytes + at, n - at, &used, &sentence) > 0) {
        ztgps::nmea::ParseSentence(rec, sentence);
        ++sentences;
        each();
      }
      at += used;
    }
  }
  return sentences;
}

// The record's values after the same sentences, by the old path and a new
// one (`run`, which calls its argument after every sentence): everything but
// the framing's scratch (the assembly buffer past the wake word's window)
// must be the same after every sentence.
template <class Run>
bool SameValuesAsBefore(const std::vector<std::uint8_t>& stream, Run run) {
  auto now = FreshRecord(), before = FreshRecord();
  std::size_t b = 0;
  bool same = true;
  const std::size_t window = offsetof(_NAVIGATE, assembly) + 8, after = offsetof(_NAVIGATE, assembly) + GPS_PACKET_SIZE;
  run(*now, [&]() {
    while (b < stream.size()) {
      if (ztgps::nmea_before::FrameInto(*before, stream[b++]) > 0) {
        ztgps::nmea_before::ParsePacket(*before);
        break;
      }
    }
    const auto* x = reinterpret_cast<const std::uint8_t*>(now.get());
    const auto* y = reinterpret_cast<const std::uint8_t*>(before.get());
    same = same && std::memcmp(x, y, window) == 0 && std::memcmp(x + after, y + after, sizeof(_NAVIGATE) - after) == 0;
  });
  return same;
}

bool SameValuesAsBefore(const std::vector<std::uint8_t>& stream, std::size_t block) {
  return SameValuesAsBefore(stream, [&](_NAVIGATE& rec, auto each) { FrameAndParseInBlocks(rec, stream, block, each); });
}

void BM_NmeaReadAndParse(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  const auto block = static_cast<std::size_t>(state.range(0));
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  if (!SameValuesAsBefore(stream, block)) {
    state.SkipWithError("the values differ from the old path's");
    return;
  }
  auto rec = FreshRecord();
  std::int64_t sentences = 0;
  for (auto _ : state) {
    sentences += FrameAndParseInBlocks(*rec, stream, block, [] {});
    benchmark::DoNotOptimize(rec->loc.latitude);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_NmeaReadAndParse)->Arg(1024)->Arg(64)->Unit(benchmark::kMillisecond);

// Byte by byte through a framing and parsing path.
template <int (*Frame)(_NAVIGATE&, std::uint8_t), int (*Parse)(_NAVIGATE&)>
void ReadAndParseByteByByte(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  auto rec = FreshRecord();
  std::int64_t sentences = 0;
  for (auto _ : state) {
    for (std::uint8_t b : stream) {
      if (Frame(*rec, b) > 0) {
        Parse(*rec);
        ++sentences;
      }
    }
    benchmark::DoNotOptimize(rec->loc.latitude);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}

void BM_NmeaReadAndParseByteByByte(benchmark::State& state) {
  ReadAndParseByteByByte<ztgps::nmea::FrameInto, ztgps::nmea::ParsePacket>(state);
}
BENCHMARK(BM_NmeaReadAndParseByteByByte)->Unit(benchmark::kMillisecond);

void BM_NmeaReadAndParse_before(benchmark::State& state) {
  ReadAndParseByteByByte<ztgps::nmea_before::FrameInto, ztgps::nmea_before::ParsePacket>(state);
}
BENCHMARK(BM_NmeaReadAndParse_before)->Unit(benchmark::kMillisecond);

// The polling pass over reads of `block` bytes, as PassOne and the NMEA
// reader do it: a read's bytes become the pending bytes under the object's
// lock; each packet is framed from them under the lock and parsed under it
// again (the reader returns in between).
template <class Each>
std::int64_t PassOverReads(_NAVIGATE& rec, ztgps::PortBytes& in, std::recursive_mutex& lock,
                           const std::vector<std::uint8_t>& stream, std::size_t block, Each each) {
  std::int64_t sentences = 0;
  for (std::size_t from = 0; from < stream.size(); from += block) {
    const std::size_t n = std::min(block, stream.size() - from);
    {
      std::lock_guard<std::recursive_mutex> hold(lock);
      std::memcpy(in.bytes, stream.data() + from, n);
      in.handle = rec.port.handle;
      in.at = 0;
      in.end = n;
    }
    for (;;) {
      std::size_t taken = 0;
      {
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (ztgps::nmea::FramePending(rec, in, ztgps::kReadRunBytes, &taken) <= 0) break;
      }
      std::lock_guard<std::recursive_mutex> hold(lock);
      ztgps::nmea::ParseRead(rec, in);
      ++sentences;
      each();
    }
  }
  return sentences;
}

void BM_NmeaPollingPass(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  const auto block = static_cast<std::size_t>(state.range(0));
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  std::recursive_mutex lock;
  auto in = std::make_unique<ztgps::PortBytes>();
  if (!SameValuesAsBefore(stream, [&](_NAVIGATE& rec, auto each) { PassOverReads(rec, *in, lock, stream, block, each); })) {
    state.SkipWithError("the values differ from the old path's");
    return;
  }
  auto rec = FreshRecord();
  std::int64_t sentences = 0;
  for (auto _ : state) {
    sentences += PassOverReads(*rec, *in, lock, stream, block, [] {});
    benchmark::DoNotOptimize(rec->loc.latitude);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_NmeaPollingPass)->Arg(1024)->Arg(64)->Unit(benchmark::kMillisecond);

// The pass as it was: a byte a read, framed under the lock taken for it,
// each packet parsed from the record under the lock again.
void BM_NmeaPollingPassByteByByte(benchmark::State& state) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  std::recursive_mutex lock;
  auto rec = FreshRecord();
  std::int64_t sentences = 0;
  for (auto _ : state) {
    for (std::uint8_t b : stream) {
      int n;
      {
        std::lock_guard<std::recursive_mutex> hold(lock);
        n = ztgps::nmea::FrameInto(*rec, b);
      }
      if (n > 0) {
        std::lock_guard<std::recursive_mutex> hold(lock);
        ztgps::nmea::ParsePacket(*rec);
        ++sentences;
      }
    }
    benchmark::DoNotOptimize(rec->loc.latitude);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}
BENCHMARK(BM_NmeaPollingPassByteByByte)->Unit(benchmark::kMillisecond);

// The framing alone, over the same stream in blocks of 1024: what parsing
// adds shows as the gap between this rate and the one above.
template <class Each>
void FrameOnly(benchmark::State& state, Each each) {
  const std::vector<std::uint8_t> stream = NmeaStream();
  if (stream.empty()) {
    state.SkipWithError("no captures found (set QARN_GPS_CAPTURES)");
    return;
  }
  auto rec = FreshRecord();
  std::int64_t sentences = 0;
  for (auto _ : state) {
    for (std::size_t from = 0; from < stream.size(); from += 1024) {
      const std::size_t n = std::min<std::size_t>(1024, stream.size() - from);
      for (std::size_t at = 0; at < n;) {
        std::size_t used = 0;
        ztgps::nmea::Sentence sentence;
        if (ztgps::nmea::FrameBlockInto(*rec, stream.data() + from + at, n - at, &used, &sentence) > 0) {
          each(*rec, sentence);
          ++sentences;
        }
        at += used;
      }
    }
    benchmark::DoNotOptimize(rec->packetLength);
  }
  state.counters["sentences/s"] = benchmark::Counter(static_cast<double>(sentences), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<std::int64_t>(stream.size()) * state.iterations());
}

void BM_NmeaReadOnly(benchmark::State& state) {
  FrameOnly(state, [](_NAVIGATE&, const ztgps::nmea::Sentence&) {});
}
BENCHMARK(BM_NmeaReadOnly)->Unit(benchmark::kMillisecond);

// Framing and, for each finished sentence, a call to a parser that does
// nothing: what handing a sentence on costs beyond the framing alone before
// a single field is read.
[[gnu::noinline]] void NoParse(_NAVIGATE& rec, const ztgps::nmea::Sentence& s) {
  benchmark::DoNotOptimize(rec.packetLength);
  benchmark::DoNotOptimize(s.length);
}

void BM_NmeaReadAndCallOnly(benchmark::State& state) { FrameOnly(state, NoParse); }
BENCHMARK(BM_NmeaReadAndCallOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
