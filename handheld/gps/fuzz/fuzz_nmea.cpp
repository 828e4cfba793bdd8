// Feeds arbitrary bytes through the NMEA framing and parsers of one receiver
// record, as the polling pass does (a byte at a time), and the same bytes in
// blocks, framed in place with each sentence read where it lies, through a
// second record: after every sentence the two must hold the same values. The
// record has no port, so every answer the parsers try to send fails the way
// a write failure would. The first bytes choose the reference position and
// the make, the last one the block size, so that the position filter, the
// make-5 path and sentences cut at block ends are explored too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gps/gpsapi.h"
#include "nmea.h"

namespace {

// The records alike but for the framing's scratch: the assembly buffer past
// the wake word's window.
bool SameValues(const _NAVIGATE& a, const _NAVIGATE& b) {
  const auto* x = reinterpret_cast<const std::uint8_t*>(&a);
  const auto* y = reinterpret_cast<const std::uint8_t*>(&b);
  const std::size_t window = offsetof(_NAVIGATE, assembly) + 8, after = offsetof(_NAVIGATE, assembly) + GPS_PACKET_SIZE;
  return std::memcmp(x, y, window) == 0 && std::memcmp(x + after, y + after, sizeof(_NAVIGATE) - after) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  rec->port.kind = 0;
  // The block size comes from the last byte, which is still fed as well.
  const std::size_t block = size > 0 ? 1 + data[size - 1] : 1;
  if (size >= 2) {
    rec->start.refLatitude = static_cast<std::int8_t>(data[0]) * 0.7;
    rec->start.refLongitude = static_cast<std::int8_t>(data[1]) * 1.4;
    rec->make = (data[0] & 1) ? 5 : 0;
    rec->start.pending = data[1] & 1;
    data += 2;
    size -= 2;
  }
  auto inBlocks = std::make_unique<_NAVIGATE>(*rec);
  std::size_t b = 0;
  for (std::size_t from = 0; from < size; from += block) {
    const std::size_t n = size - from < block ? size - from : block;
    for (std::size_t at = 0; at < n;) {
      std::size_t used = 0;
      ztgps::nmea::Sentence sentence;
      const int got = ztgps::nmea::FrameBlockInto(*inBlocks, data + from + at, n - at, &used, &sentence);
      if (got > 0) ztgps::nmea::ParseSentence(*inBlocks, sentence);
      if (used == 0 || used > n - at) __builtin_trap();
      int expected = -1;
      while (b < from + at + used && expected < 0) expected = ztgps::nmea::FrameInto(*rec, data[b++]);
      if (expected > 0) ztgps::nmea::ParsePacket(*rec);
      if (got != expected || b != from + at + used || !SameValues(*rec, *inBlocks)) __builtin_trap();
      at += used;
    }
  }
  // What the record holds must stay within its tables.
  if (rec->satCount < 0 || rec->satCount > GPS_MAX_SATS) __builtin_trap();
  if (rec->packetLength > GPS_PACKET_SIZE) __builtin_trap();
  return 0;
}
