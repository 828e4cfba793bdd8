// Feeds arbitrary bytes through the binary framing and the type-2 or type-3
// parser of one receiver record, as the polling pass does. The record has no
// port, so every answer and command the parsers try to send fails the way a
// write failure would. The first bytes choose the receiver type, the
// pending state, the time-mark flag and the fix status, so that every gate
// of the parsers is explored. Every complete frame is also parsed cut short,
// as a caller-edited packet length could leave it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "binary_frame.h"
#include "gps/gpsapi.h"
#include "type2.h"
#include "type3.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  rec->port.kind = 0;
  bool type3 = false;
  if (size >= 2) {
    type3 = data[0] & 1;
    rec->start.pending = (data[0] >> 1) & 1;
    rec->start.counter = (data[0] >> 2) & 15;
    rec->timeMarkFlag = (data[0] >> 6) & 1;
    rec->fixStatus = data[1] & 3;
    rec->satCount = static_cast<std::int8_t>(data[1]) >> 2;  // sometimes out of range
    data += 2;
    size -= 2;
  }
  const std::int32_t initialSats = rec->satCount;
  for (std::size_t i = 0; i < size; ++i) {
    const int n = ztgps::binary::FrameInto(*rec, data[i]);
    if (n <= 0) continue;
    if (n > GPS_PACKET_SIZE || n != rec->packetLength) __builtin_trap();
    if (type3) ztgps::type3::ParsePacket(*rec);
    else ztgps::type2::ParsePacket(*rec);
    if (n > 12 && (data[i] & 1)) {
      rec->packetLength = static_cast<std::uint16_t>(n - 1 - data[i] % (n - 11));
      ztgps::type2::ParsePacket(*rec);
    }
  }
  // What the parsers write must stay within the record's tables (a count
  // out of range that no parser touched is the caller's, left alone).
  if (rec->satCount != initialSats && (rec->satCount < 0 || rec->satCount > GPS_MAX_SATS)) __builtin_trap();
  if (rec->chanCount < 0 || rec->chanCount > GPS_MAX_CHANNELS) __builtin_trap();
  if (rec->frameCount > GPS_PACKET_SIZE) __builtin_trap();
  return 0;
}
