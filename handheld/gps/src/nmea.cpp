#include "nmea.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "nmea_fields.h"
#include "nmea_sentence.h"
#include "port.h"
#include "receiver.h"
#include "text.h"

namespace ztgps::nmea {

namespace {

// Knots to km/h, and the feet of the altitude sentence to metres.
constexpr double kKnotsToKmh = 1.852;
constexpr double kFeetToMetres = 0.30478512648582745;

// A sentence that the reader loops over without finishing one gives the pass
// back after this many bytes; the framing state stays in the record, so the
// next pass carries on where this one stopped. A receiver that streams
// garbage without pause therefore cannot hold the polling thread.

// The record's packet as numbered fields, found once when the sentence is
// taken: the parsers read most fields of a sentence.
class Sentence {
 public:
  explicit Sentence(const _NAVIGATE& rec) {
    static_assert(GPS_PACKET_SIZE <= kIndexedBytes, "every packet of the record is indexed");
    index_.Build(rec.packet, rec.packetLength < GPS_PACKET_SIZE ? rec.packetLength : GPS_PACKET_SIZE);
  }

  struct Text {
    char buf[kFieldSize];
    std::size_t len;
  };

  Text field(int n) const {
    Text t;
    t.len = index_.Copy(n, t.buf, sizeof t.buf);
    return t;
  }
  // Numbers are read in place, from as many characters as field() would
  // give, so that they equal the numbers of its text.
  std::int32_t integer(int n) const { return DecimalInteger(index_.Span(n, kFieldSize - 1)); }
  double number(int n) const { return DecimalNumber(index_.Span(n, kFieldSize - 1)); }

  // The field's first character, '\0' when it is empty.
  char first(int n) const { return index_.First(n); }

  // Latitude at fields n, n+1 and longitude at n+2, n+3. False when either
  // field carries no position. Only the first character of a hemisphere
  // counts.
  bool position(int n, double& lat, double& lon) const {
    const Text la = field(n), lo = field(n + 2);
    const char laH[2] = {first(n + 1), '\0'}, loH[2] = {first(n + 3), '\0'};
    return ParseLatitude(la.buf, laH, lat) && ParseLongitude(lo.buf, loH, lon);
  }

 private:
  FieldIndex index_;
};

// A parsed position becomes the candidate only when the position filter
// keeps it.
void TakeCandidate(_NAVIGATE& rec, const Sentence& s, int firstField) {
  double lat = 0, lon = 0;
  if (!s.position(firstField, lat, lon)) return;
  if (!PassesPositionFilter(lat, lon, rec.start.refLatitude, rec.start.refLongitude)) return;
  rec.loc.candLatitude = lat;
  rec.loc.candLongitude = lon;
}

void AcceptCandidate(_NAVIGATE& rec) {
  rec.loc.latitude = rec.loc.candLatitude;
  rec.loc.longitude = rec.loc.candLongitude;
  rec.newFix = 1;
}

// hhmmss when the field has at least six characters; else the time stays.
bool TakeTime(_NAVIGATE& rec, const Sentence::Text& t) {
  if (t.len < 6) return false;
  const Triple hms = ParsePairs(t.buf);
  rec.loc.hour = hms.a;
  rec.loc.minute = hms.b;
  rec.loc.second = hms.c;
  return true;
}

void ParseGga(_NAVIGATE& rec, const Sentence& s) {
  TakeTime(rec, s.field(1));
  TakeCandidate(rec, s, 2);
  rec.loc.altitude = s.number(9);
  rec.hdop = s.number(8);
  switch (s.integer(6)) {
    case 0:
      rec.fixStatus = 1;
      break;
    case 1:
      if (rec.fixStatus != 2) rec.fixStatus = 3;
      break;
    case 2:
    case 3:
      rec.fixStatus = 3;
      break;
    default:
      break;
  }
  if (rec.fixStatus >= 2) AcceptCandidate(rec);
}

void ParseGll(_NAVIGATE& rec, const Sentence& s) {
  TakeCandidate(rec, s, 1);
  TakeTime(rec, s.field(5));
  if (s.first(6) != 'A') return;
  // Positions that agree to a hundredth of a degree count as the same fix.
  const bool same = std::trunc(rec.loc.latitude * 100.0) == std::trunc(rec.loc.candLatitude * 100.0) &&
                    std::trunc(rec.loc.longitude * 100.0) == std::trunc(rec.loc.candLongitude * 100.0);
  if (same) return;
  rec.loc.latitude = rec.loc.candLatitude;
  rec.loc.longitude = rec.loc.candLongitude;
  rec.fixStatus = 3;
}

void ParseGsa(_NAVIGATE& rec, const Sentence& s) {
  const std::int32_t mode = s.integer(2);
  rec.fixStatus = (mode == 2 || mode == 3) ? mode : 1;
  if (rec.fixStatus >= 2) AcceptCandidate(rec);
  rec.pdop = s.number(15);
  rec.hdop = s.number(16);
  rec.vdop = s.number(17);
  for (int i = 0; i < GPS_USED_IN_SOL; ++i) rec.usedInSol[i] = static_cast<std::uint32_t>(s.integer(3 + i));
}

void ParseGsv(_NAVIGATE& rec, const Sentence& s) {
  const std::int32_t total = s.integer(1);
  const std::int32_t number = s.integer(2);
  if (number == 1) rec.satCount = 0;
  for (int g = 0; g < 4; ++g) {
    const int f = 4 + 4 * g;
    // A count at the end of the table (or one a caller left out of range)
    // starts the table again.
    if (rec.satCount < 0 || rec.satCount >= GPS_MAX_SATS) {
      rec.satCount = 0;
      continue;
    }
    const std::int32_t prn = s.integer(f);
    if (prn == 0) continue;
    _SAT_VIEW& sat = rec.sats[rec.satCount++];
    sat.prn = static_cast<std::uint32_t>(prn);
    sat.elevation = static_cast<std::uint32_t>(s.integer(f + 1));
    sat.azimuth = static_cast<std::uint32_t>(s.integer(f + 2));
    sat.snr = static_cast<std::uint32_t>(s.integer(f + 3));
  }
  rec.lastGsv = number == total ? 1 : 0;
}

void ClearTiming(_LOCATION& loc) {
  loc.hour = loc.minute = loc.second = 0;
  loc.gpsWeek = 0;
  loc.timeMarkSeconds = 0;
  std::memset(loc.timeMarkRaw, 0, sizeof loc.timeMarkRaw);
  loc.prevTimeOfWeek = loc.prevClock1 = loc.prevClock2 = 0;
  loc.timeOfWeek = loc.clock1 = loc.clock2 = 0;
}

void ParseRmc(_NAVIGATE& rec, const Sentence& s) {
  if (!TakeTime(rec, s.field(1))) ClearTiming(rec.loc);
  const Sentence::Text date = s.field(9);
  if (date.len == 6) {
    const Triple dmy = ParsePairs(date.buf);
    rec.loc.day = dmy.a;
    rec.loc.month = dmy.b;
    rec.loc.year = dmy.c;
  } else {
    rec.loc.day = rec.loc.month = rec.loc.year = 0;
  }
  TakeCandidate(rec, s, 3);
  if (rec.make == 5) {
    rec.fixStatus = 3;
    AcceptCandidate(rec);
  }
  rec.loc.speed = s.number(7) * kKnotsToKmh;
  rec.loc.course = s.number(8);
}

void ParsePgrmz(_NAVIGATE& rec, const Sentence& s) { rec.loc.altitude = s.number(1) * kFeetToMetres; }

void ParsePrwizch(_NAVIGATE& rec, const Sentence& s) {
  rec.chanCount = 12;
  for (int k = 0; k < 12; ++k) {
    rec.channels[k].prn = static_cast<std::uint32_t>(s.integer(2 * k + 1));
    const char c = s.first(2 * k + 2);
    std::uint32_t status = 0;
    if (c >= '0' && c <= '9') {
      status = static_cast<std::uint32_t>(c - '0');
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      status = static_cast<std::uint32_t>(c - 55);  // 'A'-'F' give 10-15
    }
    rec.channels[k].status = status;
  }
}

bool Write(_NAVIGATE& rec, std::string_view bytes) {
  return PortWrite(rec.port, bytes.data(), static_cast<std::int16_t>(bytes.size())) == 0;
}

int AnswerWakeWord(_NAVIGATE& rec) {
  if (!Write(rec, kAstralAnswer)) return kAnswerNotSent;
  rec.make = 0;
  rec.start.counter = 0;
  rec.start.pending = 1;
  return 0;
}

// After the wake word the receiver gets its initialization sentence once it
// has sent ten more sentences that the library recognizes.
int PendingInitialization(_NAVIGATE& rec) {
  if (rec.start.pending != 1) return 0;
  if (++rec.start.counter < 11) return 0;
  InitFields in;
  in.refLat = rec.start.refLatitude;
  in.refLon = rec.start.refLongitude;
  in.hour = rec.start.hour;
  in.minute = rec.start.minute;
  in.second = rec.start.second;
  in.day = rec.start.day;
  in.month = rec.start.month;
  in.year = rec.start.year;
  const bool sent = Write(rec, InitSentence(in));
  rec.start.pending = 0;
  rec.start.counter = 0;
  return sent ? 0 : kInitNotSent;
}

}  // namespace

int FrameInto(_NAVIGATE& rec, std::uint8_t byte) {
  const FramingRefs f{rec.frameState, rec.frameCount, rec.assembly, rec.checksumIndex, rec.checksum, rec.checksumChars};
  const int n = FrameByte(f, byte);
  if (n > 0) {
    std::memcpy(rec.packet, rec.assembly, static_cast<std::size_t>(n));
    rec.packetLength = static_cast<std::uint16_t>(n);
    if (n < GPS_PACKET_SIZE) rec.packet[n] = 0;  // callers of Packet read it as text
  }
  return n;
}

int ReadPacket(CGPSapi& api, _NAVIGATE& rec) { return PortReadPacket(api, rec, FrameInto); }

int ParsePacket(_NAVIGATE& rec) {
  const std::int16_t cls = Classify(rec.packet, rec.packetLength < GPS_PACKET_SIZE ? rec.packetLength : GPS_PACKET_SIZE);
  rec.msgClass = cls;
  int result = 0;
  // Only the sentences that are read are split into fields.
  switch (cls) {
    case kGGA:
      ParseGga(rec, Sentence(rec));
      break;
    case kGLL:
      ParseGll(rec, Sentence(rec));
      break;
    case kGSA:
      ParseGsa(rec, Sentence(rec));
      break;
    case kGSV:
      ParseGsv(rec, Sentence(rec));
      break;
    case kRMC:
      ParseRmc(rec, Sentence(rec));
      break;
    case kPGRMZ:
      ParsePgrmz(rec, Sentence(rec));
      break;
    case kPRWIZCH:
      ParsePrwizch(rec, Sentence(rec));
      break;
    case kAstralPrompt:
      result = AnswerWakeWord(rec);
      break;
    case kUnknown:
      return kUnrecognized;
    default:  // recognized, nothing to take from it
      break;
  }
  const int init = PendingInitialization(rec);
  return result != 0 ? result : init;
}

int SendRateCommands(_NAVIGATE& rec, unsigned rate) {
  if (rec.make != 0) return kRateRefused;
  const int r = static_cast<int>(rate);
  const struct {
    const char* word;
    int value;
  } set[] = {{"GGA", r}, {"GSA", 2 * r}, {"GSV", r / 2}, {"RMC", r}, {"ZCH", r}};
  for (const auto& c : set) {
    if (!Write(rec, RateCommand(c.word, c.value))) return kRateNotSent;
  }
  return 0;
}

}  // namespace ztgps::nmea
