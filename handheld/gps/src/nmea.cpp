#include "nmea.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include "nmea_fields.h"
#include "nmea_frame.h"
#include "nmea_sentence.h"
#include "port.h"
#include "receiver.h"
#include "text.h"

namespace ztgps::nmea {

namespace {

// Knots to km/h, and the feet of the altitude sentence to metres.
constexpr double kKnotsToKmh = 1.852;
constexpr double kFeetToMetres = 0.30478512648582745;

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
FieldReader Fields(const Sentence& s) {
  FieldReader r(s.data, s.length, s.readable);
  r.Skip();
  return r;
}

void ParseGga(_NAVIGATE& rec, const Sentence& s) {
  FieldReader r = Fields(s);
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

void ParseGll(_NAVIGATE& rec, const Sentence& s) {
  FieldReader r = Fields(s);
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

void ParseGsa(_NAVIGATE& rec, const Sentence& s) {
  FieldReader r = Fields(s);
  r.Skip();  // selection mode
  const std::int32_t mode = r.Integer();
  rec.fixStatus = (mode == 2 || mode == 3) ? mode : 1;
  if (rec.fixStatus >= 2) AcceptCandidate(rec);
  for (int i = 0; i < GPS_USED_IN_SOL; ++i) rec.usedInSol[i] = static_cast<std::uint32_t>(r.Integer());
  rec.pdop = r.Number();
  rec.hdop = r.Number();
  rec.vdop = r.Number();
}

void ParseGsv(_NAVIGATE& rec, const Sentence& s) {
  FieldReader r = Fields(s);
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

void ParseRmc(_NAVIGATE& rec, const Sentence& s) {
  FieldReader r = Fields(s);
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

void ParsePgrmz(_NAVIGATE& rec, const Sentence& s) {
  FieldReader r = Fields(s);
  rec.loc.altitude = r.Number() * kFeetToMetres;
}

void ParsePrwizch(_NAVIGATE& rec, const Sentence& s) {
  FieldReader r = Fields(s);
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

int FrameBlockInto(_NAVIGATE& rec, const std::uint8_t* bytes, std::size_t count, std::size_t* used,
                   Sentence* sentence) {
  const FramingRefs f{rec.frameState, rec.frameCount, rec.assembly, rec.checksumIndex, rec.checksum, rec.checksumChars};
  const FramedPacket got = FrameBlock(f, bytes, count);
  if (used) *used = got.used;
  if (got.length <= 0) return -1;
  const auto n = static_cast<std::size_t>(got.length);
  if (got.raw == nullptr) {
    std::memcpy(rec.packet, rec.assembly, n);
  } else if (got.plain) {
    std::memcpy(rec.packet, got.raw, got.fields);
    rec.packet[got.fields] = '\r';
    rec.packet[got.fields + 1] = '\n';
  } else {
    StoredForm(got.raw, got.rawLength, rec.packet, n);
  }
  rec.packetLength = static_cast<std::uint16_t>(n);
  if (n < GPS_PACKET_SIZE) rec.packet[n] = 0;  // callers of Packet read it as text
  if (sentence) {
    // A sentence that lay whole in the bytes is read there: its fields end at
    // its checksum's '*' or its CR, as the stored copy's end at the CR.
    if (got.raw != nullptr && got.plain) {
      *sentence = Sentence{got.raw, got.fields, count - static_cast<std::size_t>(got.raw - bytes)};
    } else {
      *sentence = Sentence{rec.packet, n, GPS_PACKET_SIZE};
    }
  }
  return got.length;
}

int FrameInto(_NAVIGATE& rec, std::uint8_t byte) {
  // Most bytes are ordinary body bytes of a sentence begun earlier: stored
  // and summed as the framer would, without its set-up for a block.
  if (rec.frameState == kFrameBody && rec.frameCount < kMaxBody && byte != '\r' && byte != '\n' && byte != '*') {
    rec.assembly[rec.frameCount++] = byte;
    rec.checksum ^= byte;
    return -1;
  }
  return FrameBlockInto(rec, &byte, 1, nullptr, nullptr);
}

int FramePending(_NAVIGATE& rec, PortBytes& in, std::size_t limit, std::size_t* taken) {
  if (in.handle != rec.port.handle) in.at = in.end = 0;  // the port was closed since
  while (in.at < in.end && *taken < limit) {
    const std::size_t count = std::min(in.end - in.at, limit - *taken);
    std::size_t used = 0;
    Sentence sentence;
    const int n = FrameBlockInto(rec, in.bytes + in.at, count, &used, &sentence);
    in.at += used;
    *taken += used;
    if (n > 0) {
      in.packet = sentence.data;
      in.packetLength = sentence.length;
      in.packetReadable = sentence.readable;
      return n;
    }
  }
  return -1;
}

int ReadPacket(CGPSapi& api, _NAVIGATE& rec, PortBytes& in) {
  std::recursive_mutex& lock = ObjectAccess::Lock(api);
  const auto limit = static_cast<std::size_t>(kReadRunBytes);
  std::size_t taken = 0;
  {
    std::lock_guard<std::recursive_mutex> hold(lock);
    const int n = FramePending(rec, in, limit, &taken);
    if (n > 0) return n;
  }
  // Every pending byte is framed now: what the port has is read into a
  // buffer of this call's own, without the lock (a slow port never blocks
  // the callers' getters), and becomes the pending bytes under it.
  std::uint8_t got[PortBytes::kRoom];
  while (taken < limit && !StopAsked(api)) {
    void* from = nullptr;
    const int count = PortReadSome(rec.port, got, sizeof got, &from);
    if (count == kPortNoData) return -1;
    if (count < 0) return -2;
    std::lock_guard<std::recursive_mutex> hold(lock);
    std::memcpy(in.bytes, got, static_cast<std::size_t>(count));
    in.handle = from;
    in.at = 0;
    in.end = static_cast<std::size_t>(count);
    const int n = FramePending(rec, in, limit, &taken);
    if (n > 0) return n;
  }
  return -1;
}

int ParseRead(_NAVIGATE& rec, const PortBytes& in) {
  return ParseSentence(rec, Sentence{in.packet, in.packetLength, in.packetReadable});
}

int ParseSentence(_NAVIGATE& rec, const Sentence& sentence) {
  const std::size_t len = sentence.length < kReadableBytes ? sentence.length : kReadableBytes;
  const std::int16_t cls = Classify(sentence.data, len);
  rec.msgClass = cls;
  int result = 0;
  void (*parse)(_NAVIGATE&, const Sentence&) = nullptr;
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
  if (parse != nullptr) parse(rec, sentence);  // only the sentences that are read are split into fields
  const int init = PendingInitialization(rec);
  return result != 0 ? result : init;
}

int ParsePacket(_NAVIGATE& rec) {
  return ParseSentence(rec, Sentence{rec.packet, rec.packetLength, GPS_PACKET_SIZE});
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
