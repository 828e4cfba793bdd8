#include "before/nmea_fields.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "before/nmea_sentence.h"
#include "text.h"

namespace ztgps::nmea_before::field_text {

namespace {

// Commas come every few bytes at no fixed step, which a branch per byte
// would keep guessing wrong: the commas of 64 bytes are found together as a
// 64-bit set, bit k for byte k.
#if defined(__SSE2__)
std::uint64_t CommaBits(const std::uint8_t* p) {
  const __m128i commas = _mm_set1_epi8(',');
  std::uint64_t bits = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    const auto found = static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, commas)));
    bits |= std::uint64_t{found} << (16 * k);
  }
  return bits;
}
#else
// Eight bytes at a time: adding 0x7F to the low seven bits of a byte sets
// its top bit unless they are all zero, and the byte's own top bit is or-ed
// in, so no carry crosses into the next byte; the multiplication gathers the
// eight top bits into the top byte, byte k's bit landing on bit 56 + k.
std::uint64_t CommaBits(const std::uint8_t* p) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t bits = 0;
  for (int k = 0; k < 8; ++k) {
    std::uint64_t w = 0;
    for (int i = 0; i < 8; ++i) w |= std::uint64_t{p[8 * k + i]} << (8 * i);
    const std::uint64_t y = w ^ 0x2C2C2C2C2C2C2C2Cull;
    const std::uint64_t tops = ~(((y & kLow7) + kLow7) | y | kLow7);
    bits |= (((tops >> 7) * 0x0102040810204080ull) >> 56) << (8 * k);
  }
  return bits;
}
#endif

}  // namespace

std::uint64_t Commas(const std::uint8_t* packet, std::size_t from, std::size_t len, std::size_t readable) {
  if (from >= len) return 0;
  const std::size_t bytes = len - from < 64 ? len - from : 64;
  std::uint64_t bits;
  if (from + 64 <= readable) {
    bits = CommaBits(packet + from);
  } else {  // the last bytes of the buffer
    std::uint8_t block[64] = {};
    std::memcpy(block, packet + from, bytes);
    bits = CommaBits(block);
  }
  return bytes == 64 ? bits : bits & ((std::uint64_t{1} << bytes) - 1);
}

std::string_view Text(const std::uint8_t* packet, std::size_t start, std::size_t end) {
  const std::size_t limit = end - start > kFieldText ? start + kFieldText : end;
  std::size_t i = start;
  while (i < limit && packet[i] != '\r' && packet[i] != '\n') ++i;
  return {reinterpret_cast<const char*>(packet + start), i - start};
}

std::int32_t Integer(const std::uint8_t* packet, std::size_t start, std::size_t end) {
  return DecimalInteger(Text(packet, start, end));
}

double Number(const std::uint8_t* packet, std::size_t start, std::size_t end) {
  return DecimalNumber(Text(packet, start, end));
}

bool Coordinate(const std::uint8_t* packet, std::size_t start, std::size_t end, std::size_t degreeDigits,
                double& value) {
  const std::string_view text = Text(packet, start, end);
  if (text.size() < degreeDigits || text.substr(0, degreeDigits).find('\0') != std::string_view::npos) return false;
  value = DecimalInteger(text.substr(0, degreeDigits)) + DecimalNumber(text.substr(degreeDigits)) / 60.0;
  return true;
}

DigitPairs Pairs(const std::uint8_t* packet, std::size_t start, std::size_t end) {
  const std::string_view text = Text(packet, start, end);
  char six[7] = {};
  for (std::size_t i = 0; i < text.size() && i < 6; ++i) six[i] = text[i];
  const Triple values = ParsePairs(six);
  return {values.a, values.b, values.c, text.size() < 7 ? text.size() : 7};
}

}  // namespace ztgps::nmea_before::field_text
