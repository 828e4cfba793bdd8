/*
 * Turns one received packet at a time into fields of the receiver record and builds the commands
 * that go back. ParsePacket hands the packet to Run, which answers a wake word or passes a frame
 * to the parser for its message number; a field beyond the packet's end keeps its earlier value. A
 * sent answer arms a counter in rec.start, and PendingStep advances it with each recognized
 * message until the start commands and log requests go out. The time-mark and channel parsers are
 * also linked: timeMarkFlag decides whose PRNs the channels keep.
 */
#include "type2.h"

#include <cmath>
#include <cstring>
#include <string_view>

#include "binary_frame.h"
#include "binary_values.h"
#include "type3.h"

namespace ztgps::type2 {

namespace {

// After a wake word the receiver gets its start commands and log requests
// once the pending counter reaches this.
constexpr std::uint32_t kPendingCount = 11;

// Message class of a wake-word packet: the one the NMEA reader gives its
// wake word.
constexpr std::int16_t kWakeWordClass = 300;

// Radians * 1e8 as a signed 32-bit number, truncated and held within range.
std::int32_t RadiansE8(double degrees) {
  const double v = DegreesToRadians(degrees) * 1e8;
  // The negated comparison also catches NaN, which fails every ordered comparison; it becomes 0
  // because converting it to an integer is undefined.
  if (!(v > -2147483648.0)) return std::isnan(v) ? 0 : INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// A 16-bit error figure read from a 32-bit field: a value too large for it
// is held at the largest, never wrapped to a small, falsely precise one.
// Without the upper word the lower one is taken alone.
bool ErrorFigure(const binary::Words& w, int k, double& metres) {
  std::uint32_t v32 = 0;
  std::uint16_t v16 = 0;
  if (w.U32(k, v32)) {
    // A raw 70000 is held at 65535 and gives 655.35.
    metres = (v32 > 0xFFFFu ? 0xFFFFu : v32) * 0.01;
    return true;
  }
  if (!w.U16(k, v16)) return false;
  metres = v16 * 0.01;
  return true;
}

void ParseNavigation(_NAVIGATE& rec, const binary::Words& w) {
  std::uint16_t status = 0, mode = 0;
  if (w.U16(10, status) && w.U16(11, mode)) {
    // The status bits win over the mode bit: any bit of 0x1C gives 1, whatever the mode says. If
    // either word is absent, the old fix status stays.
    if (status & 0x1C) rec.fixStatus = 1;
    else if (mode & 0x2) rec.fixStatus = 2;
    else rec.fixStatus = 3;
  }
  ErrorFigure(w, 40, rec.ehpe);
  ErrorFigure(w, 42, rec.evpe);

  _LOCATION& loc = rec.loc;
  std::uint16_t u = 0;
  // A week below 1000 is moved up by one 1024-week GPS cycle: 900 becomes 1924, while 1000 and
  // above stay as they are.
  if (w.U16(14, u)) loc.gpsWeek = u < 1000 ? u + 1024 : u;
  if (w.U16(19, u)) loc.day = u;
  if (w.U16(20, u)) loc.month = u;
  if (w.U16(21, u)) loc.year = u;
  if (w.U16(22, u)) loc.hour = u;
  if (w.U16(23, u)) loc.minute = u;
  if (w.U16(24, u)) loc.second = u;
  std::uint32_t seconds = 0, nanoseconds = 0;
  if (w.U32(15, seconds) && w.U32(17, nanoseconds)) loc.timeOfWeek = seconds + nanoseconds * 1e-9;
  std::int32_t s = 0;
  if (w.S32(47, s)) loc.clock1 = s * 0.01;
  if (w.S32(51, s)) loc.clock2 = s * 0.01;

  std::int32_t lat = 0, lon = 0;
  if (w.S32(27, lat) && w.S32(29, lon)) {
    // The raw unit is 1e-8 radian, so 78539816 becomes about 45 degrees. Both values must be
    // present, so a position never mixes halves of two messages.
    loc.latitude = loc.candLatitude = RadiansToDegrees(lat * 1e-8);
    loc.longitude = loc.candLongitude = RadiansToDegrees(lon * 1e-8);
  }
  std::int32_t height = 0;
  std::int16_t separation = 0;
  // Both values are in hundredths: a height of 12345 and a separation of 4500 give 123.45 - 45.00
  // = 78.45.
  if (w.S32(31, height) && w.S16(33, separation)) loc.altitude = height * 0.01 - separation * 0.01;
  std::uint32_t speed = 0;
  // The raw unit is 0.01 m/s and 3.6 converts to km/h, so 1000 becomes 36.
  if (w.U32(34, speed)) loc.speed = speed * 0.01 * 3.6;
  if (w.U16(36, u)) loc.course = RadiansToDegrees(u * 0.001);
}

// Each channel takes three words, starting at word 15. The loop ends at the first channel that is
// not whole, and entries past chanCount keep their old contents.
void ParseChannels(_NAVIGATE& rec, const binary::Words& w) {
  int decoded = 0;
  for (int i = 0; i < 12 && w.Has(15 + 3 * i, 3); ++i) {
    std::uint16_t status = 0, prn = 0, signal = 0;
    w.U16(15 + 3 * i, status);
    w.U16(16 + 3 * i, prn);
    w.U16(17 + 3 * i, signal);
    _CHANNEL_INFO& ch = rec.channels[i];
    // After a usable time mark the channels' PRNs are the time mark's.
    if (rec.timeMarkFlag != 1) ch.prn = prn;
    ch.status = status & 15u;
    // The signal goes in with this message's PRN, even when the channel itself keeps the time
    // mark's.
    SetSnr(rec, prn, signal);
    ++decoded;
  }
  rec.chanCount = decoded;
}

void ParseVisible(_NAVIGATE& rec, const binary::Words& w) {
  std::int16_t dop = 0;
  if (w.S16(10, dop)) rec.pdop = dop * 0.01;
  if (w.S16(11, dop)) rec.hdop = dop * 0.01;
  if (w.S16(12, dop)) rec.vdop = dop * 0.01;
  std::uint16_t count = 0;
  if (!w.U16(14, count)) return;
  // An impossible count is taken as no satellites at all, whereas the type-3 parser cuts it to the
  // limit.
  if (count > GPS_MAX_SATS) count = 0;
  int decoded = 0;
  for (int i = 0; i < count && w.Has(15 + 3 * i, 3); ++i) {
    std::uint16_t prn = 0;
    std::int16_t azimuth = 0, elevation = 0;
    w.U16(15 + 3 * i, prn);
    w.S16(16 + 3 * i, azimuth);
    w.S16(17 + 3 * i, elevation);
    _SAT_VIEW& sat = rec.sats[i];
    sat.prn = prn;
    // The raw unit is 1e-4 radian, so 15708 is about 90 degrees.
    sat.azimuth = AzimuthDegrees(RadiansToDegrees(azimuth * 0.0001), /*round=*/true);
    sat.elevation = ElevationDegrees(RadiansToDegrees(elevation * 0.0001), /*round=*/true);
    ++decoded;
  }
  rec.satCount = decoded;
  rec.lastGsv = 1;
}

void ParseTimeMark(_NAVIGATE& rec, const binary::Words& w) {
  _LOCATION& loc = rec.loc;
  // Saved before any early return; the two-second check below compares the mark with this copy.
  loc.prevTimeOfWeek = loc.timeOfWeek;
  loc.prevClock1 = loc.clock1;
  loc.prevClock2 = loc.clock2;
  w.Bytes(9, loc.timeMarkRaw, sizeof loc.timeMarkRaw);
  std::int32_t whole = 0, fraction = 0;
  if (!w.S32(9, whole) || !w.S32(11, fraction)) return;
  // The whole part counts steps of 0.02 s and the fraction is scaled by 2^-29 of a step: 500005
  // and 268435456 (half a step) give 10000.1 + 0.01 = 10000.11, stored as 10000.
  const double t = whole * 0.02 + std::ldexp(static_cast<double>(fraction), -29) * 0.02;
  loc.timeMarkSeconds = std::trunc(t);
  // Measurements count only with a fix and when the mark lies within two
  // seconds of the last navigation message.
  if (rec.fixStatus < 2 || std::fabs(loc.prevTimeOfWeek - t) >= 2.0) return;
  int decoded = 0;
  bool usable = false;
  // Entries start 19 words apart (26, 45, ...), but only the first 12 words of each have to be
  // present.
  for (int i = 0; i < 12 && w.Has(26 + 19 * i, 12); ++i) {
    std::int16_t prn = 0;
    std::uint8_t flags = 0;
    w.S16(28 + 19 * i, prn);
    w.Byte(26 + 19 * i, 0, flags);
    _CHANNEL_INFO& ch = rec.channels[i];
    // A PRN outside 0 to 32 becomes 0, which marks the channel as unused for the measurement copy
    // below.
    ch.prn = (prn < 0 || prn > 32) ? 0 : static_cast<std::uint32_t>(prn);
    ch.measFlags = flags;
    if (ch.prn != 0) {
      w.Bytes(30 + 19 * i, ch.measRaw, sizeof ch.measRaw);
      // One channel with a PRN and all the 0xE5 bits clear is enough to make the whole time mark
      // usable.
      if ((flags & 0xE5) == 0) usable = true;
    }
    ++decoded;
  }
  rec.chanCount = decoded;
  if (usable) rec.timeMarkFlag = 1;
}

// Comparing lengths first keeps memcmp within the word and rejects a longer packet that merely
// begins with it.
bool IsWakeWord(const _NAVIGATE& rec, std::string_view word) {
  return rec.packetLength == word.size() && std::memcmp(rec.packet, word.data(), word.size()) == 0;
}

int Answer(_NAVIGATE& rec, std::string_view answer) {
  if (!binary::Send(rec, answer)) return kAnswerNotSent;
  // Another wake word during the wait starts the count again from 0.
  rec.start.counter = 0;
  rec.start.pending = 1;
  return 0;
}

int PendingStep(_NAVIGATE& rec) {
  if (rec.start.pending != 1) return 0;
  // The wake word's own packet counts as the first, since ParsePacket runs this step right after
  // the answer; the tenth recognized message after it brings the counter to 11.
  if (++rec.start.counter < kPendingCount) return 0;
  int result = SendStartCommands(rec);
  const int rate = SendRateCommands(rec, 1);
  // The rate commands are tried even if the start commands failed, and the first error is the one
  // reported. The flag is cleared either way, so this step does not repeat a failed write.
  if (result == 0) result = rate;
  rec.start.pending = 0;
  rec.start.counter = 0;
  return result;
}

int Run(_NAVIGATE& rec, bool& recognized) {
  recognized = true;
  // Wake words are tested before the frame check, because they are plain text and would be
  // dismissed there as unknown.
  if (IsWakeWord(rec, binary::kAstralWake)) {
    rec.msgClass = kWakeWordClass;
    return Answer(rec, kAstralAnswer);
  }
  if (IsWakeWord(rec, binary::kTorvexWake)) {
    rec.msgClass = kWakeWordClass;
    return Answer(rec, kTorvexAnswer);
  }
  const binary::Words w(rec.packet, rec.packetLength < GPS_PACKET_SIZE ? rec.packetLength : GPS_PACKET_SIZE);
  recognized = false;
  if (!w.IsFrame()) {
    rec.msgClass = -1;
    return kUnknownMessage;
  }
  rec.msgClass = static_cast<std::int16_t>(w.Message());
  recognized = true;
  switch (w.Message()) {
    case kNavigation:
      ParseNavigation(rec, w);
      return 0;
    // No data is read from these, but they count as recognized and so advance the pending step.
    case 1001:
    case 1005:
    case kChannelQuery:
      return 0;
    case kChannels:
      ParseChannels(rec, w);
      return 0;
    case kVisible:
      ParseVisible(rec, w);
      return 0;
    case kTimeMark:
      ParseTimeMark(rec, w);
      return 0;
    case type3::kSatellites:
    case type3::kNavigation:
      return type3::ParsePacket(rec);
    default:
      recognized = false;
      return kUnknownMessage;
  }
}

}  // namespace

std::vector<std::uint8_t> InitializeCommand(const _INITIAL& start) {
  binary::PacketBuilder p(kInitialize, 21, 0);
  p.SetU16(7, 12);
  p.SetU16(11, start.day);
  p.SetU16(12, start.month);
  p.SetU16(13, FourDigitYear(start.year));
  p.SetU16(14, start.hour);
  p.SetU16(15, start.minute);
  p.SetU16(16, start.second);
  // 45 degrees is sent as 78539816, the same 1e-8 radian unit that ParseNavigation reads.
  p.SetS32(17, RadiansE8(start.refLatitude));
  p.SetS32(19, RadiansE8(start.refLongitude));
  return p.Finish();
}

// With no data words there is no data checksum. For 1007 the words 0x81FF, 1007, 0 and 0x8000 sum
// to 0x05EE in 16 bits, so the header checksum is 0xFA12.
std::vector<std::uint8_t> Query(std::uint16_t message) { return binary::PacketBuilder(message, 0, kFlagQuery).Finish(); }

std::vector<std::uint8_t> LogRequest(std::uint16_t message, std::uint16_t rate) {
  binary::PacketBuilder p(message, 3, kFlagLog);
  p.SetU16(6, message == kVisible ? 1 : 0);
  p.SetU16(7, rate);
  return p.Finish();
}

std::vector<std::uint8_t> TimeMarkRequest() {
  binary::PacketBuilder p(kTimeMark, 3, kFlagLog);
  p.SetU16(7, 1);
  return p.Finish();
}

int SendStartCommands(_NAVIGATE& rec) {
  if (!binary::Send(rec, InitializeCommand(rec.start))) return kCommandNotSent;
  if (!binary::Send(rec, Query(kChannelQuery))) return kCommandNotSent;
  if (!binary::Send(rec, Query(kTimeMark))) return kCommandNotSent;
  return 0;
}

int SendRateCommands(_NAVIGATE& rec, std::uint16_t rate) {
  for (const std::uint16_t message : {kNavigation, kChannels, kVisible}) {
    if (!binary::Send(rec, LogRequest(message, rate))) return kCommandNotSent;
  }
  return 0;
}

int SendTimeMarkRequest(_NAVIGATE& rec) { return binary::Send(rec, TimeMarkRequest()) ? 0 : kCommandNotSent; }

int ParsePacket(_NAVIGATE& rec) {
  bool recognized = false;
  const int result = Run(rec, recognized);
  // A failed answer leaves the pending flag as it was and counts nothing.
  if (!recognized || result == kAnswerNotSent) return result;
  const int pending = PendingStep(rec);
  // An error from the message itself takes precedence over one from the pending step.
  return result != 0 ? result : pending;
}

}  // namespace ztgps::type2
