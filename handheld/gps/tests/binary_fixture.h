// Helpers of the binary receiver tests: bytes from hexadecimal text, a
// zero-filled receiver record without a port, and packets built word by
// word.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "binary_frame.h"
#include "gps/gpsapi.h"

namespace binary_test {

// "ff 81 e8 03" -> bytes; spaces are ignored.
inline std::vector<std::uint8_t> Hex(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::string digits;
  for (char c : text)
    if (c != ' ') digits += c;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

inline std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// A zero-filled record with no port: every write fails as a failed write
// would.
inline std::unique_ptr<_NAVIGATE> Record() {
  auto rec = std::make_unique<_NAVIGATE>();
  std::memset(rec.get(), 0, sizeof(_NAVIGATE));
  return rec;
}

// Puts a packet into the record as the reader would leave it.
inline void Load(_NAVIGATE& rec, const std::vector<std::uint8_t>& packet) {
  std::memcpy(rec.packet, packet.data(), packet.size());
  rec.packetLength = static_cast<std::uint16_t>(packet.size());
}

// A received message with words set by number (data words only).
class Message {
 public:
  Message(std::uint16_t number, std::uint16_t dataWords, std::uint16_t flags = 0) : b_(number, dataWords, flags) {}
  Message& U16(int k, std::uint16_t v) {
    b_.SetU16(k, v);
    return *this;
  }
  Message& S16(int k, std::int16_t v) { return U16(k, static_cast<std::uint16_t>(v)); }
  Message& S32(int k, std::int32_t v) {
    b_.SetS32(k, v);
    return *this;
  }
  Message& Raw(int k, const std::vector<std::uint8_t>& bytes) {
    b_.SetBytes(k, bytes.data(), bytes.size());
    return *this;
  }
  std::vector<std::uint8_t> Bytes() const { return b_.Finish(); }

 private:
  ztgps::binary::PacketBuilder b_;
};

}  // namespace binary_test
