// Reads the fields of one sentence from left to right. The parsers read most
// fields of a sentence, in order: where every field starts is found once,
// when the reader is made, and the reads step from one field to the next.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ztgps::nmea_before {

// Most characters of a field that count: what a kFieldSize copy keeps.
constexpr std::size_t kFieldText = 63;

// Longest packet that is read: the record's packet buffer.
constexpr std::size_t kReadableBytes = 600;

namespace digit_words {

// Times and dates are six digits, read as one 64-bit word: whether they are
// all digits is found with a few masks, and the three pairs with one
// multiplication, without a branch per character.

// The eight bytes at p, the first in the lowest byte whatever the machine's
// byte order, each minus '0': a digit becomes its value.
inline std::uint64_t Load(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w ^ 0x3030303030303030ull;
}

// How many of the word's bytes, from the first, are digits, but no more than
// `most`. After the xor a digit byte is 0-9: its top half is 0 and adding 6
// to its low half does not carry into the top half. The low halves are added
// apart from the top ones, so no carry crosses into the next byte.
inline unsigned Run(std::uint64_t t, std::size_t most) {
  const std::uint64_t notDigit = (t | ((t & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull)) & 0xF0F0F0F0F0F0F0F0ull;
  const unsigned run = static_cast<unsigned>(std::countr_zero(notDigit)) / 8;  // 8 when all are digits
  return run < most ? run : static_cast<unsigned>(most);
}

// Powers of ten up to 1e22 are exact doubles.
inline constexpr double kTens[] = {1e0, 1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                   1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16};

}  // namespace digit_words

// The general readers behind FieldReader, over the field from `start` to
// `end` (its comma or the packet's end) of a packet, its text cut as a
// copied field is. Out of line: they take what the quick readers do not
// cover.
namespace field_text {
std::string_view Text(const std::uint8_t* packet, std::size_t start, std::size_t end);
std::int32_t Integer(const std::uint8_t* packet, std::size_t start, std::size_t end);
double Number(const std::uint8_t* packet, std::size_t start, std::size_t end);
bool Coordinate(const std::uint8_t* packet, std::size_t start, std::size_t end, std::size_t degreeDigits,
                double& value);
// ParsePairs of the text and its length (7 for any longer text).
struct DigitPairs {
  std::uint16_t a, b, c;
  std::size_t length;
};
DigitPairs Pairs(const std::uint8_t* packet, std::size_t start, std::size_t end);
// The commas among the bytes [from, from + 64) of the packet's first len
// bytes, bit k for byte from + k; the first `readable` bytes may be loaded.
std::uint64_t Commas(const std::uint8_t* packet, std::size_t from, std::size_t len, std::size_t readable);
}  // namespace field_text

// Each read takes the field the reader stands at and moves on to the next.
// A field is the text after a comma up to the next comma or the packet's
// end; a field past the last comma is empty. What each read gives is what
// the same field copied by Field() would give: text up to a CR or LF, at
// most kFieldText characters, and the numbers of that text.
//
// The commas are found 64 bytes at a time, as a set of bits that the reads
// take one by one, so each field is found once. The reader points into the
// packet and reads it as it goes: it is valid while those bytes stay as they
// were (a parser makes one per sentence, on the stack). The reads are inline
// and nothing takes the reader's address, so that a parser keeps the
// reader's place in registers. What the quick reads do not cover (a sign,
// leading spaces, long fields, a field at the very end of the buffer) goes
// to the general readers of text.h, which give the same numbers.
class FieldReader {
 public:
  // Stands at field 0, the address, of the packet's first len bytes. The
  // reader may load any of the first `readable` bytes (len <= readable <=
  // kReadableBytes) to read several at once; what lies past len does not
  // change what it reads.
  FieldReader(const std::uint8_t* packet, std::size_t len, std::size_t readable)
      : packet_(packet),
        readable_(readable < kReadableBytes ? readable : kReadableBytes),
        len_(len < readable_ ? len : readable_),
        commas_(field_text::Commas(packet_, 0, len_, readable_)) {}

  void Skip() {
    std::size_t end;
    Take(end);
  }

  // The field's text, in place.
  std::string_view Text() {
    std::size_t end;
    const std::size_t start = Take(end);
    return field_text::Text(packet_, start, end);
  }

  // The text's first character, '\0' when the text is empty.
  char First() {
    std::size_t end;
    const std::size_t start = Take(end);
    const char c = start < end ? static_cast<char>(packet_[start]) : '\0';
    return c == '\r' || c == '\n' ? '\0' : c;
  }

  // The three two-digit values of an hhmmss or ddmmyy field, as ParsePairs
  // reads them from the text, and the text's length; 7 stands for any
  // length above 6.
  field_text::DigitPairs Pairs() {
    std::size_t end;
    const std::size_t start = Take(end);
    if (start + 8 <= readable_) {
      const std::uint64_t t = digit_words::Load(packet_ + start);
      const unsigned run = digit_words::Run(t, end - start);
      if (run >= 6) {
        // Each pair is its first digit times ten plus its second.
        const std::uint64_t pairs = t * 10 + (t >> 8);
        const std::uint8_t seventh = packet_[start + 6];
        const bool six = end - start == 6 || (run == 6 && (seventh == '\r' || seventh == '\n'));
        return {static_cast<std::uint16_t>(pairs & 0xFF), static_cast<std::uint16_t>((pairs >> 16) & 0xFF),
                static_cast<std::uint16_t>((pairs >> 32) & 0xFF), six ? 6u : 7u};
      }
    }
    return field_text::Pairs(packet_, start, end);
  }

  // DecimalInteger of the text. Integer fields are short or empty: a plain
  // loop over their digits costs less than one word's masks.
  std::int32_t Integer() {
    std::size_t end;
    const std::size_t start = Take(end);
    if (end - start > 9) return field_text::Integer(packet_, start, end);  // may reach the cap
    std::uint32_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
      const unsigned digit = packet_[i] - unsigned{'0'};
      if (digit > 9) break;
      value = value * 10 + digit;
    }
    return static_cast<std::int32_t>(value);
  }

  // DecimalNumber of the text.
  double Number() {
    std::size_t end;
    const std::size_t start = Take(end);
    double value;
    return ShortNumber(start, Limit(start, end), value) ? value : field_text::Number(packet_, start, end);
  }

  // A coordinate "ddmm.mmm" with `degreeDigits` (1-3) degree digits: the
  // degrees plus the minutes after them over 60, as ParseLatitude and
  // ParseLongitude read it before the hemisphere's sign. False when the text
  // is shorter than the degree digits or holds a NUL among them.
  bool Coordinate(std::size_t degreeDigits, double& value) {
    std::size_t end;
    const std::size_t start = Take(end);
    if (end - start >= degreeDigits) {
      std::int32_t degrees = 0;
      bool digits = true;
      for (std::size_t i = start; i < start + degreeDigits; ++i) {
        const unsigned digit = packet_[i] - unsigned{'0'};
        digits = digits && digit <= 9;
        degrees = degrees * 10 + static_cast<std::int32_t>(digit);
      }
      double minutes;
      if (digits && ShortNumber(start + degreeDigits, Limit(start, end), minutes)) {
        value = degrees + minutes / 60.0;
        return true;
      }
    }
    return field_text::Coordinate(packet_, start, end, degreeDigits, value);
  }

 private:
  // The current field runs from the returned place to `end` (its comma or
  // the packet's end); the reader moves on to the next field.
  std::size_t Take(std::size_t& end) {
    const std::size_t start = at_;
    while (commas_ == 0) {
      if (block_ + 64 >= len_) {
        at_ = end = len_;
        return start;
      }
      block_ += 64;
      commas_ = field_text::Commas(packet_, block_, len_, readable_);
    }
    end = block_ + static_cast<std::size_t>(std::countr_zero(commas_));
    commas_ &= commas_ - 1;
    at_ = end + 1;
    return start;
  }

  // Where the text of the field from `start` to `end` ends at the latest.
  static std::size_t Limit(std::size_t start, std::size_t end) {
    return end - start > kFieldText ? start + kFieldText : end;
  }

  // DecimalNumber of the bytes from `from` up to `limit` (at most 16 of
  // them) when it has the common shape: digits, then optionally a point and
  // digits. The general reader gathers the same digits into one integer and
  // divides it by the same power of ten, so the two agree to the last bit.
  // False for a number with leading spaces or a sign, or a longer field.
  bool ShortNumber(std::size_t from, std::size_t limit, double& value) const {
    if (limit - from > 16) return false;
    std::uint64_t mantissa = 0;
    std::size_t i = from;
    for (; i < limit && packet_[i] - unsigned{'0'} <= 9; ++i) mantissa = mantissa * 10 + (packet_[i] - unsigned{'0'});
    std::size_t fractionDigits = 0;
    if (i < limit && packet_[i] == '.') {
      for (++i; i < limit && packet_[i] - unsigned{'0'} <= 9; ++i, ++fractionDigits) {
        mantissa = mantissa * 10 + (packet_[i] - unsigned{'0'});
      }
    } else if (i == from && i < limit && (packet_[i] == ' ' || packet_[i] == '+' || packet_[i] == '-')) {
      return false;
    }
    value = static_cast<double>(mantissa) / digit_words::kTens[fractionDigits];
    return true;
  }

  const std::uint8_t* packet_;
  std::size_t readable_;
  std::size_t len_;
  std::size_t at_ = 0;     // where the current field starts
  std::size_t block_ = 0;  // the 64 bytes whose commas are in commas_
  std::uint64_t commas_;   // the commas of that block not yet passed
};

}  // namespace ztgps::nmea_before
