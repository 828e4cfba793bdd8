// Feeds arbitrary bytes through the NMEA framing and parsers of one receiver
// record, as the polling pass does. The record has no port, so every answer
// the parsers try to send fails the way a write failure would. The first
// bytes choose the reference position and the make, so that the position
// filter and the make-5 path are explored too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "gps/gpsapi.h"
#include "nmea.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  rec->port.kind = 0;
  if (size >= 2) {
    rec->start.refLatitude = static_cast<std::int8_t>(data[0]) * 0.7;
    rec->start.refLongitude = static_cast<std::int8_t>(data[1]) * 1.4;
    rec->make = (data[0] & 1) ? 5 : 0;
    rec->start.pending = data[1] & 1;
    data += 2;
    size -= 2;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (ztgps::nmea::FrameInto(*rec, data[i]) > 0) ztgps::nmea::ParsePacket(*rec);
  }
  // What the record holds must stay within its tables.
  if (rec->satCount < 0 || rec->satCount > GPS_MAX_SATS) __builtin_trap();
  if (rec->packetLength > GPS_PACKET_SIZE) __builtin_trap();
  return 0;
}
