/*
 * Decodes the two type-3 messages into the receiver record and sends the receiver its start
 * command. ParsePacket picks the parsers by message number; these read words through bounded
 * accessors and turn the receiver's own floating-point formats into doubles with ReadFloat.
 * WriteFloat does the reverse for the position in StartCommand. After a recognized message,
 * rec.start.pending decides whether the start command still has to go out.
 */
#include "type3.h"

#include <cmath>
#include <cstring>

#include "binary_values.h"
#include "binary_frame.h"

namespace ztgps::type3 {

namespace {

// A value with fraction bits `fracBits` and the layout of the formats: b0
// the exponent, the last byte's top bit the sign, the fraction in the rest
// from the last byte down to b1.
double ReadFloat(const std::uint8_t* b, int n, int fracBits) {
  // The top bit of the last byte is the sign and is masked off here. For 82 00 00 C0 the fraction
  // is 0x400000, the mantissa 0.5 + 0.25 = 0.75, the exponent 130 - 128 = 2, and the result -3.0.
  std::uint64_t f = b[n - 1] & 0x7Fu;
  for (int i = n - 2; i >= 1; --i) f = (f << 8) | b[i];
  const double mantissa = 0.5 + std::ldexp(static_cast<double>(f), -(fracBits + 1));
  const double v = std::ldexp(mantissa, static_cast<int>(b[0]) - 128);
  return (b[n - 1] & 0x80) ? -v : v;
}

void WriteFloat(double value, std::uint8_t* b, int n, int fracBits, int minExponent) {
  // Clearing first means that each early return below leaves the encoding of 0.0.
  std::memset(b, 0, static_cast<std::size_t>(n));
  if (value == 0.0 || std::isnan(value)) return;
  const bool negative = std::signbit(value);
  const double a = std::fabs(value);
  int exp = 0;
  // a = m * 2^exp with m in [1/2, 1): the formats' own shape.
  double m = std::isinf(a) ? 1.0 : std::frexp(a, &exp);
  // 10.0 is 0.625 * 2^4, so the exponent byte is 132; in the four-byte form the fraction is 0.125
  // * 2^24 = 0x200000 and the bytes are 84 00 00 20.
  int e = exp + 128;
  std::uint64_t f = 0;
  if (std::isinf(a) || e > 255) {
    e = 255;
    f = (std::uint64_t{1} << fracBits) - 1;
  } else if (e < minExponent) {
    return;
  } else {
    // m - 0.5 is below one half, so the scaled fraction always fits in fracBits bits; the cast
    // drops the rest.
    f = static_cast<std::uint64_t>(std::ldexp(m - 0.5, fracBits + 1));
  }
  b[0] = static_cast<std::uint8_t>(e);
  // The lowest byte goes to b1 and each shift brings down the next, leaving the top seven bits for
  // the last byte beside the sign.
  for (int i = 1; i < n - 1; ++i) {
    b[i] = static_cast<std::uint8_t>(f);
    f >>= 8;
  }
  b[n - 1] = static_cast<std::uint8_t>((f & 0x7Fu) | (negative ? 0x80u : 0u));
}

// When the words are not all in the packet, v is left untouched, so callers see the value they set
// beforehand.
bool Float4At(const binary::Words& w, int k, double& v) {
  std::uint8_t b[4];
  if (!w.Bytes(k, b, sizeof b)) return false;
  v = ReadFloat4(b);
  return true;
}

bool Float6At(const binary::Words& w, int k, double& v) {
  std::uint8_t b[6];
  if (!w.Bytes(k, b, sizeof b)) return false;
  v = ReadFloat6(b);
  return true;
}

// Each satellite takes five words: the PRN, then elevation and azimuth as four-byte floats in
// radians. satCount is the number of whole entries found, which may be less than the message
// claims.
void ParseSatellites(_NAVIGATE& rec, const binary::Words& w) {
  std::uint16_t count = 0;
  if (!w.U16(12, count)) return;
  if (count > GPS_MAX_SATS) count = GPS_MAX_SATS;
  int decoded = 0;
  for (int i = 0; i < count && w.Has(13 + 5 * i, 5); ++i) {
    std::uint16_t prn = 0;
    double elevation = 0, azimuth = 0;
    w.U16(13 + 5 * i, prn);
    Float4At(w, 14 + 5 * i, elevation);
    Float4At(w, 16 + 5 * i, azimuth);
    _SAT_VIEW& sat = rec.sats[i];
    sat.prn = prn;
    sat.elevation = ElevationDegrees(RadiansToDegrees(elevation), /*round=*/false);
    sat.azimuth = AzimuthDegrees(RadiansToDegrees(azimuth), /*round=*/false);
    ++decoded;
  }
  rec.satCount = decoded;
  rec.lastGsv = 1;
}

void ParseTime(_NAVIGATE& rec, const binary::Words& w) {
  std::int16_t v = 0;
  if (w.S16(14, v)) rec.loc.day = static_cast<std::uint16_t>(v);
  if (w.S16(15, v)) rec.loc.month = static_cast<std::uint16_t>(v);
  if (w.S16(16, v)) rec.loc.year = static_cast<std::uint16_t>(v);
  double seconds = 0;
  // The date above is already stored at this point; without the seconds only the time of day keeps
  // its old value.
  if (!Float6At(w, 11, seconds)) return;
  // Seconds of the day; a value no clock reads (negative, not a number, past
  // the integer range) counts as 0 rather than an undefined conversion.
  const std::int64_t s =
      (std::isfinite(seconds) && seconds >= 0 && seconds < 2147483647.0) ? static_cast<std::int64_t>(seconds) : 0;
  // 45296.7 is cut to 45296, which gives 12 hours, 34 minutes and 56 seconds.
  const std::int64_t hour = s / 3600;
  const std::int64_t minute = (s - 3600 * hour) / 60;
  rec.loc.hour = static_cast<std::uint16_t>(hour);
  rec.loc.minute = static_cast<std::uint16_t>(minute);
  rec.loc.second = static_cast<std::uint16_t>(s - 3600 * hour - 60 * minute);
}

void ParseNavigation(_NAVIGATE& rec, const binary::Words& w) {
  double lat = 0, lon = 0;
  // The position changes only when both coordinates are present.
  if (Float6At(w, 34, lat) && Float6At(w, 37, lon)) {
    rec.loc.candLatitude = RadiansToDegrees(lat);
    rec.loc.candLongitude = RadiansToDegrees(lon);
    rec.loc.latitude = rec.loc.candLatitude;
    rec.loc.longitude = rec.loc.candLongitude;
  }
  double altitude = 0;
  if (Float4At(w, 40, altitude)) rec.loc.altitude = altitude;
  double ve = 0, vn = 0;
  if (!Float4At(w, 28, ve) || !Float4At(w, 30, vn)) return;
  rec.loc.speed = std::sqrt(ve * ve + vn * vn) * 3.6;
  // Below 0.1 m/s on both axes the direction means little, so the course is set to 0; the speed
  // just computed stays.
  if (std::fabs(vn) < 0.1 && std::fabs(ve) < 0.1) {
    rec.loc.course = 0;
    return;
  }
  // atan2 measures counterclockwise from east, while a course runs clockwise from north. Moving
  // due west (ve = -1, vn = 0) gives 90 - 180 = -90, then 270.
  double course = 90.0 - RadiansToDegrees(std::atan2(vn, ve));
  if (course < 0) course += 360.0;
  // Adding 360 to a tiny negative angle can round to exactly 360, which this brings back to 0.
  if (course >= 360.0) course -= 360.0;
  rec.loc.course = course;
}

void ParseStatus(_NAVIGATE& rec, const binary::Words& w) {
  std::uint8_t b = 0;
  if (!w.Byte(63, 0, b)) return;
  // Bit 3 clear means no fix, and newFix is then left as it was.
  if ((b & 8) == 0) {
    rec.fixStatus = 1;
    return;
  }
  // A 3 needs a value of at least 4 in bits 4 to 6 and bit 1 clear: 0x48 gives 3, while 0x38 and
  // 0x4A give 2.
  rec.fixStatus = ((b & 0x70) < 0x40 || (b & 2) != 0) ? 2 : 3;
  rec.newFix = 1;
}

// Each of the five channels takes two words from word 47: PRN in the low byte of the first, status
// bits in its high byte, signal in the high byte of the second.
void ParseChannels(_NAVIGATE& rec, const binary::Words& w) {
  int decoded = 0;
  for (int i = 0; i < 5 && w.Has(47 + 2 * i, 2); ++i) {
    std::uint8_t c = 0, d = 0, signal = 0;
    w.Byte(47 + 2 * i, 0, c);
    w.Byte(47 + 2 * i, 1, d);
    w.Byte(48 + 2 * i, 1, signal);
    _CHANNEL_INFO& ch = rec.channels[i];
    ch.prn = c & 63u;
    // Only bits 1 to 3 count, and they must read 101: 0x0A and 0x0B give 1, 0x0E gives 0.
    ch.status = (d & 14) == 10 ? 1 : 0;
    SetSnr(rec, ch.prn, signal & 63u);
    ++decoded;
  }
  rec.chanCount = decoded;
}

}  // namespace

double ReadFloat4(const std::uint8_t (&b)[4]) {
  // These exponents are caught before ReadFloat, which would otherwise return a tiny nonzero
  // number.
  if (b[0] <= 2) return 0.0;
  return ReadFloat(b, 4, 23);
}

double ReadFloat6(const std::uint8_t (&b)[6]) {
  if (b[0] == 0) return 0.0;
  return ReadFloat(b, 6, 39);
}

// The four-byte form reads exponents 0-2 as 0.0, so it cannot hold them.
void WriteFloat4(double value, std::uint8_t (&b)[4]) { WriteFloat(value, b, 4, 23, 3); }
// The six-byte form reserves only exponent 0 for 0.0, so 1 is the smallest it can hold.
void WriteFloat6(double value, std::uint8_t (&b)[6]) { WriteFloat(value, b, 6, 39, 1); }

std::vector<std::uint8_t> StartCommand(const _INITIAL& start) {
  binary::PacketBuilder p(kStart, 30, 0);
  p.SetU16(6, 108);
  std::uint8_t six[6];
  // The start parameters are in degrees and the receiver takes radians, so each coordinate is
  // converted before it is encoded. The six bytes fill three words: 16 to 18 for latitude, 19 to
  // 21 for longitude.
  WriteFloat6(DegreesToRadians(start.refLatitude), six);
  p.SetBytes(16, six, sizeof six);
  WriteFloat6(DegreesToRadians(start.refLongitude), six);
  p.SetBytes(19, six, sizeof six);
  std::uint8_t four[4];
  WriteFloat4(0.0, four);
  p.SetBytes(22, four, sizeof four);
  p.SetU16(30, start.hour);
  p.SetU16(31, start.minute);
  p.SetU16(32, start.second);
  p.SetU16(33, start.day);
  p.SetU16(34, start.month);
  p.SetU16(35, FourDigitYear(start.year));
  return p.Finish();
}

int SendStartCommand(_NAVIGATE& rec) { return binary::Send(rec, StartCommand(rec.start)) ? 0 : kStartNotSent; }

int ParsePacket(_NAVIGATE& rec) {
  // The length is capped at the buffer size, so a wrong packetLength cannot lead the word reader
  // past rec.packet.
  const binary::Words w(rec.packet, rec.packetLength < GPS_PACKET_SIZE ? rec.packetLength : GPS_PACKET_SIZE);
  if (!w.IsFrame()) {
    rec.msgClass = -1;  // a wake word or stray text: no message of ours
    return kUnknownMessage;
  }
  rec.msgClass = static_cast<std::int16_t>(w.Message());
  switch (w.Message()) {
    case kSatellites:
      ParseSatellites(rec, w);
      break;
    case kNavigation:
      ParseTime(rec, w);
      ParseNavigation(rec, w);
      ParseStatus(rec, w);
      ParseChannels(rec, w);
      break;
    default:
      // Returning here keeps an unknown message from setting off the start command.
      return kUnknownMessage;
  }
  if (rec.start.pending != 0) return 0;
  const int sent = SendStartCommand(rec);
  // The flag is set even when the write failed: that failure is returned once, and later packets
  // do not try again while the flag stays set.
  rec.start.pending = 1;
  return sent;
}

}  // namespace ztgps::type3
