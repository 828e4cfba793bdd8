#include "before/nmea_sentence.h"

#include "text.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ztgps::nmea_before {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

struct ClassEntry {
  const char* word;
  std::int16_t cls;
};

// Talker sentences, matched on characters 4 to 6.
constexpr ClassEntry kTalkerClasses[] = {
    {"GGA", kGGA}, {"GLL", kGLL}, {"GSA", kGSA}, {"GSV", kGSV}, {"RMB", kRMB},
    {"RMC", kRMC}, {"WPL", kWPL}, {"RTE", kRTE}, {"R00", kR00},
};

// Every sentence is classified, so the talker words are not tried one by one
// (which branch is taken would be guessed wrong at nearly every sentence):
// the three characters, read as one number, pick one slot of a small table
// through a multiplicative hash whose factor is chosen, once, so that each
// word has a slot of its own. One comparison then tells the word or no word.
constexpr std::uint32_t ThreeCharacters(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  return std::uint32_t{a} | std::uint32_t{b} << 8 | std::uint32_t{c} << 16;
}

struct TalkerTable {
  static constexpr int kSlotBits = 4;
  std::uint32_t factor = 0;
  std::uint32_t word[1 << kSlotBits] = {};
  std::int16_t cls[1 << kSlotBits] = {};

  constexpr std::uint32_t Slot(std::uint32_t w) const { return (w * factor) >> (32 - kSlotBits); }
};

constexpr TalkerTable kTalkerTable = [] {
  for (std::uint32_t factor = 1;; ++factor) {
    TalkerTable t;
    t.factor = factor;
    for (auto& c : t.cls) c = kUnknown;
    bool clash = false;
    for (const auto& e : kTalkerClasses) {
      const std::uint32_t w = ThreeCharacters(static_cast<std::uint8_t>(e.word[0]), static_cast<std::uint8_t>(e.word[1]),
                                              static_cast<std::uint8_t>(e.word[2]));
      const std::uint32_t slot = t.Slot(w);
      if (t.cls[slot] != kUnknown) clash = true;
      t.word[slot] = w;
      t.cls[slot] = e.cls;
    }
    if (!clash) return t;
  }
}();

// Proprietary sentences, matched on their whole word after "$".
constexpr ClassEntry kProprietaryClasses[] = {
    {"PGRMI", kPGRMI},
    {"PGRMZ", kPGRMZ},
    {"PRWIZCH", kPRWIZCH},
    {"PTNLA", kPTNLA},
};

bool StartsWith(const std::uint8_t* p, std::size_t len, std::string_view word) {
  return len >= word.size() && std::memcmp(p, word.data(), word.size()) == 0;
}

}  // namespace

std::int16_t Classify(const std::uint8_t* packet, std::size_t len) {
  if (packet == nullptr || len == 0) return kUnknown;
  if (packet[0] != '$') return StartsWith(packet, len, "ASTRAL") ? kAstralPrompt : kUnknown;
  if (len < 2) return kUnknown;
  if (packet[1] != 'P') {
    if (len < 6) return kUnknown;
    const std::uint32_t w = ThreeCharacters(packet[3], packet[4], packet[5]);
    const std::uint32_t slot = kTalkerTable.Slot(w);
    return kTalkerTable.word[slot] == w ? kTalkerTable.cls[slot] : std::int16_t{kUnknown};
  }
  for (const auto& e : kProprietaryClasses) {
    if (StartsWith(packet + 1, len - 1, e.word)) return e.cls;
  }
  return kUnknown;
}

int FrameByte(const FramingRefs& f, std::uint8_t byte) {
  switch (f.state) {
    case kFrameBody:
      if (f.count >= kMaxBody || byte == '\n') {
        f.state = kFrameHunting;  // over-long or broken by a line feed: dropped
      } else if (byte == '\r') {
        f.assembly[f.count++] = byte;
        f.state = kFrameAfterCr;
      } else if (byte == '*') {
        f.state = kFrameChecksum;
        f.digitIndex = 0;
      } else {
        f.assembly[f.count++] = byte;
        f.checksum ^= byte;
      }
      break;
    case kFrameChecksum:
      if (f.digitIndex < 2) f.checksumChars[f.digitIndex] = static_cast<char>(byte);
      if (f.digitIndex >= 1) {
        const bool match = f.checksumChars[0] == kHex[f.checksum >> 4] && f.checksumChars[1] == kHex[f.checksum & 0x0F];
        f.state = match ? kFrameBody : kFrameHunting;
      }
      ++f.digitIndex;
      break;
    case kFrameAfterCr:
      if (byte == '\n' && f.count < kAssemblySize) {
        f.assembly[f.count++] = byte;
        f.state = kFrameHunting;
        return f.count;
      }
      f.state = kFrameHunting;
      break;
    default:
      if (byte == '$') {
        f.assembly[0] = byte;
        f.count = 1;
        f.checksum = 0;
        f.state = kFrameBody;
      } else {
        f.state = kFrameHunting;
      }
      break;
  }
  if (f.state == kFrameHunting) {
    // While hunting, the first eight bytes of the buffer are a sliding window
    // that watches for the wake word of receivers that announce themselves.
    std::memmove(f.assembly, f.assembly + 1, 7);
    f.assembly[7] = byte;
    if (std::memcmp(f.assembly, "ASTRAL\r\n", 8) == 0) return 8;
  }
  return -1;
}

std::size_t Field(const std::uint8_t* packet, std::size_t len, int n, char* out) {
  std::size_t i = 0;
  for (int commas = 0; commas < n; ++i) {
    if (i >= len) {
      out[0] = '\0';
      return 0;
    }
    if (packet[i] == ',') ++commas;
  }
  std::size_t k = 0;
  for (; i < len && packet[i] != ',' && packet[i] != '\r' && packet[i] != '\n'; ++i) {
    if (k + 1 < kFieldSize) out[k++] = static_cast<char>(packet[i]);
  }
  out[k] = '\0';
  return k;
}

namespace {

// The first `degreeDigits` characters as whole degrees, the rest as minutes.
bool ParseCoordinate(const char* field, std::size_t degreeDigits, char positive, const char* hemisphere,
                     double& out) {
  char degrees[4] = {};
  for (std::size_t i = 0; i < degreeDigits; ++i) {
    if (field[i] == '\0') return false;
    degrees[i] = field[i];
  }
  double value = DecimalInteger(degrees) + DecimalNumber(field + degreeDigits) / 60.0;
  if (hemisphere[0] != positive) value = -value;
  out = value;
  return true;
}

}  // namespace

bool ParseLatitude(const char* field, const char* hemisphere, double& out) {
  return ParseCoordinate(field, 2, 'N', hemisphere, out);
}

bool ParseLongitude(const char* field, const char* hemisphere, double& out) {
  return ParseCoordinate(field, 3, 'E', hemisphere, out);
}

bool PassesPositionFilter(double lat, double lon, double refLat, double refLon) {
  if (!(lat > -90.0 && lat < 90.0 && lon > -180.0 && lon < 180.0)) return false;
  const bool latOk = (lat < 0 && refLat <= 0) || (lat > 0 && refLat >= 0);
  const bool lonOk = (lon < 0 && refLon <= 0) || (lon > 0 && refLon >= 0);
  return latOk && lonOk;
}

Triple ParsePairs(const char* field) {
  // Only the first six characters matter: the length is counted no further.
  std::size_t len = 0;
  while (len < 6 && field[len] != '\0') ++len;
  auto pair = [&](std::size_t at) -> std::uint16_t {
    if (len < at + 2) return 0;
    return static_cast<std::uint16_t>(DecimalInteger(std::string_view(field + at, 2)));
  };
  return Triple{pair(0), pair(2), pair(4)};
}

std::uint8_t Checksum(std::string_view body) {
  std::uint8_t cs = 0;
  for (char c : body) cs ^= static_cast<std::uint8_t>(c);
  return cs;
}

namespace {

struct Dms {
  int degrees, minutes, thousandths;
};

// Whole degrees, whole minutes and thousandths of a minute, each truncated.
Dms SplitDegrees(double value) {
  double a = std::fabs(value);
  if (!(a < 1000.0)) a = 0.0;  // NaN or absurd reference: keep the text in shape
  const int d = static_cast<int>(a);
  const double m = (a - d) * 60.0;
  const int mi = static_cast<int>(m);
  const int th = static_cast<int>((m - mi) * 1000.0);
  return Dms{d, mi, th};
}

}  // namespace

std::string InitSentence(const InitFields& in) {
  const Dms lat = SplitDegrees(in.refLat);
  const Dms lon = SplitDegrees(in.refLon);
  char position[64];
  std::snprintf(position, sizeof position, "%02d%02d.%03d,%c,%03d%02d.%03d,%c", lat.degrees, lat.minutes,
                lat.thousandths, in.refLat > 0 ? 'N' : 'S', lon.degrees, lon.minutes, lon.thousandths,
                in.refLon > 0 ? 'E' : 'W');
  char sentence[200];
  // The date field is ddmmyy: a caller that keeps four-digit years must not
  // push the year into eight characters.
  std::snprintf(sentence, sizeof sentence, "$PRWIINIT,V,,,%s,100.0,0.0,M,0.0,T,%02u%02u%02u,%02u%02u%02u*", position,
                in.hour, in.minute, in.second, in.day, in.month, in.year % 100);
  std::string s(sentence);
  const std::uint8_t cs = Checksum(std::string_view(s).substr(1, s.size() - 2));
  s += kHex[cs >> 4];
  s += kHex[cs & 0x0F];
  s += "\r\n";
  return s;
}

std::string RateCommand(std::string_view word, int rate) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "$PRWIILOG,%.*s,A,T,%d,0\r\n", static_cast<int>(word.size()), word.data(), rate);
  return buf;
}

}  // namespace ztgps::nmea_before
