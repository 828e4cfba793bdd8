// NMEA 0183 sentences as text: the framing state machine, the class table,
// field extraction, the coordinate, time and date fields, and the command
// sentences the library sends. Nothing here knows the receiver record; the
// record-level reader and parsers (nmea.h) are built on these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ztgps::nmea_before {

// Sentence classes, as stored in the record's message class.
enum SentenceClass : std::int16_t {
  kUnknown = -1,
  kGGA = 0,
  kGLL = 1,
  kGSA = 2,
  kGSV = 3,
  kRMB = 4,
  kRMC = 5,
  kWPL = 6,
  kRTE = 7,
  kR00 = 8,
  kPGRMI = 100,
  kPGRMZ = 101,
  kPRWIZCH = 200,
  kAstralPrompt = 300,
  kPTNLA = 400,
};

// Classifies a framed packet (the stored sentence: "$", body, CR, LF, or the
// eight bytes "ASTRAL\r\n"). Talker sentences are matched on their three
// letters after "$" and the two-letter talker, whatever the talker is;
// proprietary ones ("$P...") on their whole word.
std::int16_t Classify(const std::uint8_t* packet, std::size_t len);

// Framing positions of the state machine.
enum FrameState : std::uint16_t {
  kFrameIdle = 0,      // a zero-filled record: acts like hunting
  kFrameHunting = 1,   // waiting for '$'
  kFrameBody = 2,      // inside the sentence
  kFrameChecksum = 3,  // reading the two checksum digits
  kFrameAfterCr = 4,   // CR seen, LF completes the sentence
};

// Assembly buffer size and the count at which a sentence is dropped as
// over-long (there must stay room for CR and LF).
constexpr std::size_t kAssemblySize = 600;
constexpr std::size_t kMaxBody = 596;

// The framing fields of one receiver, by reference so that the record keeps
// them between reads.
struct FramingRefs {
  std::uint16_t& state;
  std::uint16_t& count;
  std::uint8_t* assembly;  // kAssemblySize bytes
  std::uint16_t& digitIndex;
  std::uint8_t& checksum;
  char* checksumChars;  // 2 characters
};

// Takes one byte. Returns the length of the finished packet, now in the
// first `length` bytes of the assembly buffer (a sentence ending in CR LF, or
// the eight bytes of the "ASTRAL\r\n" wake word), or -1 when no packet is
// complete yet. Never writes past the assembly buffer.
int FrameByte(const FramingRefs& f, std::uint8_t byte);

// Field n of a sentence (field 0 is the address, e.g. GPGGA): the text after
// the n-th comma up to the next comma, CR or LF or the end of the packet.
// Copied into `out` (kFieldSize bytes, always NUL-terminated; longer fields
// are cut). Returns the field's length in `out`.
constexpr std::size_t kFieldSize = 64;
std::size_t Field(const std::uint8_t* packet, std::size_t len, int n, char* out);

// Latitude "ddmm.mmm" and longitude "dddmm.mmm" with their hemisphere
// field. The hemisphere negates the value unless it is 'N' (latitude) or 'E'
// (longitude), so an empty hemisphere negates too. A field shorter than its
// degree digits carries no position: the result is false.
// Numbers are read with the library's DecimalInteger and DecimalNumber.
bool ParseLatitude(const char* field, const char* hemisphere, double& out);
bool ParseLongitude(const char* field, const char* hemisphere, double& out);

// Keeps a parsed position only inside the valid range and in the same
// hemispheres as the reference position (a reference of exactly 0 accepts
// either sign; a parsed 0 is refused).
bool PassesPositionFilter(double lat, double lon, double refLat, double refLon);

// Three two-digit values from character pairs 1-2, 3-4, 5-6 (hhmmss or
// ddmmyy); whatever follows the sixth character is ignored. The caller
// checks the field's length.
struct Triple {
  std::uint16_t a = 0, b = 0, c = 0;
};
Triple ParsePairs(const char* field);

// XOR of every character of `body` (the text between '$' and '*').
std::uint8_t Checksum(std::string_view body);

// The answer to the "ASTRAL" wake word.
inline constexpr std::string_view kAstralAnswer = "$IIGPQ,ASTRAL*73\r\n";

// The initialization sentence sent after the wake word: the reference
// position, then time and date. The year goes out as its last two digits.
struct InitFields {
  double refLat = 0, refLon = 0;
  unsigned hour = 0, minute = 0, second = 0;
  unsigned day = 0, month = 0, year = 0;
};
std::string InitSentence(const InitFields& in);

// One "$PRWIILOG" rate command for a sentence word (GGA, GSA, ...), without
// checksum.
std::string RateCommand(std::string_view word, int rate);

}  // namespace ztgps::nmea_before
