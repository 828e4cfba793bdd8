#include "nmea_fields.h"

#include <bit>
#include <cstring>

namespace ztgps::nmea {

namespace {

constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kCommas = 0x2C2C2C2C2C2C2C2Cull;

// Eight packet bytes, the first in the lowest byte whatever the machine's
// byte order.
std::uint64_t LoadEight(const std::uint8_t* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
  return w;
}

// Bit k set when byte k of w is a comma. The mask is exact: adding 0x7F to
// the low seven bits of a byte sets its top bit unless they are all zero,
// and the byte's own top bit is or-ed in, so no carry crosses into the next
// byte. The multiplication then gathers the eight top bits into the top
// byte, byte k's bit landing on bit 56 + k.
unsigned CommaBits(std::uint64_t w) {
  const std::uint64_t y = w ^ kCommas;
  const std::uint64_t tops = ~(((y & kLow7) + kLow7) | y | kLow7);
  return static_cast<unsigned>(((tops >> 7) * 0x0102040810204080ull) >> 56);
}

// For each set of comma bytes of an eight-byte word: the byte number of each
// comma, in order (the places after the last are 0 and get written over),
// and how many there are. The places are 16-bit numbers, the start index's
// own type, so that a word's eight are added and stored together.
struct CommaPlaces {
  std::uint16_t at[256][8];
  std::uint8_t count[256];
};
constexpr CommaPlaces kCommaPlaces = [] {
  CommaPlaces t{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (std::uint16_t k = 0; k < 8; ++k) {
      if (bits >> k & 1u) t.at[bits][t.count[bits]++] = k;
    }
  }
  return t;
}();

}  // namespace

bool FieldIndex::Build(const std::uint8_t* packet, std::size_t len) {
  packet_ = nullptr;
  fields_ = 0;
  if (len > kIndexedBytes) return false;
  packet_ = packet;
  // Only commas start a field (text after a CR or LF still counts its
  // commas); where a CR or LF ends one is left to Copy. Commas come every
  // few bytes at no fixed step, which a branch per byte or per comma would
  // keep guessing wrong: eight bytes are taken together and all eight
  // places of their commas written, of which the count found is kept.
  std::size_t f = 0;
  start_[0] = 0;
  std::size_t i = 0;
  for (; i + 8 <= len; i += 8) {
    const unsigned bits = CommaBits(LoadEight(packet + i));
    const auto next = static_cast<std::uint16_t>(i + 1);
    for (std::size_t k = 0; k < 8; ++k) start_[f + 1 + k] = static_cast<std::uint16_t>(next + kCommaPlaces.at[bits][k]);
    f += kCommaPlaces.count[bits];
  }
  for (; i < len; ++i) {
    start_[f + 1] = static_cast<std::uint16_t>(i + 1);
    f += packet[i] == ',';
  }
  start_[f + 1] = static_cast<std::uint16_t>(len + 1);
  fields_ = f + 1;
  return true;
}

std::size_t FieldIndex::Copy(int n, char* out, std::size_t outSize) const {
  const std::size_t f = n < 0 ? 0 : static_cast<std::size_t>(n);
  std::size_t k = 0;
  if (f < fields_) {
    const std::uint8_t* from = packet_ + start_[f];
    std::size_t most = static_cast<std::size_t>(start_[f + 1] - 1 - start_[f]);
    if (most > outSize - 1) most = outSize - 1;
    // Fields are a few characters: a plain loop beats a call to memcpy.
    for (; k < most && from[k] != '\r' && from[k] != '\n'; ++k) out[k] = static_cast<char>(from[k]);
  }
  out[k] = '\0';
  return k;
}

}  // namespace ztgps::nmea
