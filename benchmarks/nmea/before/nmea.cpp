#include "before/nmea.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "before/nmea_fields.h"
#include "before/nmea_sentence.h"
#include "port.h"
#include "receiver.h"
#include "text.h"

namespace ztgps::nmea_before {

namespace {

// Knots to km/h, and the feet of the altitude sentence to metres.
constexpr double kKnotsToKmh = 1.852;
constexpr double kFeetToMetres = 0.30478512648582745;

// A sentence that the reader loops over without finishing one gives the pass
// back after this many bytes; the framing state stays in the record, so the
// next pass carries on where this one stopped. A receiver that streams
// garbage without pause therefore cannot hold the polling thread.

// A position is read from four fields: latitude, its hemisphere, longitude,
// its hemisphere. False when either coordinate field carries none. Only the
// first character of a hemisphere counts; any other than 'N' or 'E' (an
// empty one too) gives a negative coordinate.
bool ReadPosition(FieldReader& r, double& lat, double& lon) {
  const bool haveLat = r.Coordinate(2, lat);
  if (r.First() != 'N') lat = -lat;
  const bool haveLon = r.Coordinate(3, lon);
  if (r.First() != 'E') lon = -lon;
  return haveLat && haveLon;
}

// A parsed position becomes the candidate only when the position filter
// keeps it.
void TakeCandidate(_NAVIGATE& rec, FieldReader& r) {
  double lat = 0, lon = 0;
  if (!ReadPosition(r, lat, lon)) return;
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
bool TakeTime(_NAVIGATE& rec, FieldReader& r) {
  const field_text::DigitPairs hms = r.Pairs();
  if (hms.length < 6) return false;
  rec.loc.hour = hms.a;
  rec.loc.minute = hms.b;
  rec.loc.second = hms.c;
  return true;
}

// Each parser reads its sentence's fields in order, from field 1, the first
// after the address.
FieldReader Fields(const _NAVIGATE& rec) {
  FieldReader r(rec.packet, rec.packetLength, GPS_PACKET_SIZE);
  r.Skip();
  return r;
}

void ParseGga(_NAVIGATE& rec) {
  FieldReader r = Fields(rec);
  TakeTime(rec, r);       // 1
  TakeCandidate(rec, r);  // 2-5
  const std::int32_t quality = r.Integer();
  r.Skip();  // satellites in use
  rec.hdop = r.Number();
  rec.loc.altitude = r.Number();
  switch (quality) {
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

void ParseGll(_NAVIGATE& rec) {
  FieldReader r = Fields(rec);
  TakeCandidate(rec, r);  // 1-4
  TakeTime(rec, r);       // 5
  if (r.First() != 'A') return;
  // Positions that agree to a hundredth of a degree count as the same fix.
  const bool same = std::trunc(rec.loc.latitude * 100.0) == std::trunc(rec.loc.candLatitude * 100.0) &&
                    std::trunc(rec.loc.longitude * 100.0) == std::trunc(rec.loc.candLongitude * 100.0);
  if (same) return;
  rec.loc.latitude = rec.loc.candLatitude;
  rec.loc.longitude = rec.loc.candLongitude;
  rec.fixStatus = 3;
}

void ParseGsa(_NAVIGATE& rec) {
  FieldReader r = Fields(rec);
  r.Skip();  // selection mode
  const std::int32_t mode = r.Integer();
  rec.fixStatus = (mode == 2 || mode == 3) ? mode : 1;
  if (rec.fixStatus >= 2) AcceptCandidate(rec);
  for (int i = 0; i < GPS_USED_IN_SOL; ++i) rec.usedInSol[i] = static_cast<std::uint32_t>(r.Integer());
  rec.pdop = r.Number();
  rec.hdop = r.Number();
  rec.vdop = r.Number();
}

void ParseGsv(_NAVIGATE& rec) {
  FieldReader r = Fields(rec);
  const std::int32_t total = r.Integer();
  const std::int32_t number = r.Integer();
  r.Skip();  // satellites in view
  if (number == 1) rec.satCount = 0;
  for (int g = 0; g < 4; ++g) {
    // A count at the end of the table (or one a caller left out of range)
    // starts the table again.
    const bool restart = rec.satCount < 0 || rec.satCount >= GPS_MAX_SATS;
    const std::int32_t prn = r.Integer();
    if (restart || prn == 0) {
      if (restart) rec.satCount = 0;
      r.Skip();
      r.Skip();
      r.Skip();
      continue;
    }
    _SAT_VIEW& sat = rec.sats[rec.satCount++];
    sat.prn = static_cast<std::uint32_t>(prn);
    sat.elevation = static_cast<std::uint32_t>(r.Integer());
    sat.azimuth = static_cast<std::uint32_t>(r.Integer());
    sat.snr = static_cast<std::uint32_t>(r.Integer());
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

void ParseRmc(_NAVIGATE& rec) {
  FieldReader r = Fields(rec);
  if (!TakeTime(rec, r)) ClearTiming(rec.loc);  // 1
  r.Skip();                                     // status
  TakeCandidate(rec, r);                        // 3-6
  const double knots = r.Number();
  const double course = r.Number();
  const field_text::DigitPairs date = r.Pairs();  // 9
  if (date.length == 6) {
    rec.loc.day = date.a;
    rec.loc.month = date.b;
    rec.loc.year = date.c;
  } else {
    rec.loc.day = rec.loc.month = rec.loc.year = 0;
  }
  if (rec.make == 5) {
    rec.fixStatus = 3;
    AcceptCandidate(rec);
  }
  rec.loc.speed = knots * kKnotsToKmh;
  rec.loc.course = course;
}

void ParsePgrmz(_NAVIGATE& rec) {
  FieldReader r = Fields(rec);
  rec.loc.altitude = r.Number() * kFeetToMetres;
}

void ParsePrwizch(_NAVIGATE& rec) {
  FieldReader r = Fields(rec);
  rec.chanCount = 12;
  for (int k = 0; k < 12; ++k) {
    rec.channels[k].prn = static_cast<std::uint32_t>(r.Integer());
    const char c = r.First();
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
  void (*parse)(_NAVIGATE&) = nullptr;
  switch (cls) {
    case kGGA:
      parse = ParseGga;
      break;
    case kGLL:
      parse = ParseGll;
      break;
    case kGSA:
      parse = ParseGsa;
      break;
    case kGSV:
      parse = ParseGsv;
      break;
    case kRMC:
      parse = ParseRmc;
      break;
    case kPGRMZ:
      parse = ParsePgrmz;
      break;
    case kPRWIZCH:
      parse = ParsePrwizch;
      break;
    case kAstralPrompt:
      result = AnswerWakeWord(rec);
      break;
    case kUnknown:
      return kUnrecognized;
    default:  // recognized, nothing to take from it
      break;
  }
  if (parse != nullptr) parse(rec);  // only the sentences that are read are split into fields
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

}  // namespace ztgps::nmea_before
