// The binary packet frame that receivers of types 2 and 3 share: 16-bit
// little-endian words, a five-word header (sync FF 81, message number, data
// word count, flags, header checksum), the data words and a data checksum.
// This file frames packets out of the byte stream, reads the words of a
// received packet within its bounds, and builds the packets the library
// sends. Words are numbered from 1 as the receivers' documents number them:
// word k starts at byte 2(k - 1), word 6 is the first data word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gps/gpsapi.h"
#include "platform/bytes.h"

namespace ztgps::binary {

constexpr std::uint8_t kSync1 = 0xFF;
constexpr std::uint8_t kSync2 = 0x81;
constexpr std::size_t kHeaderBytes = 10;
// A packet is at most 600 bytes: 12 bytes of header and data checksum and at
// most 294 data words.
constexpr std::size_t kMaxPacket = GPS_PACKET_SIZE;
constexpr std::uint16_t kMaxDataWords = (kMaxPacket - 12) / 2;
// The two wake words such receivers send as plain text between packets.
inline constexpr std::string_view kAstralWake = "ASTRAL\r\n";
inline constexpr std::string_view kTorvexWake = "TORVEX\r\n";

// The frame's checksum: the bytes summed as little-endian 16-bit pairs, kept
// to 16 bits and negated. An odd last byte counts as a pair with a zero high
// byte.
std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t count);

// A read-only view of a received packet. Only the header and the data words
// the packet really holds can be read: the count in word 3 is believed only
// as far as the packet's bytes reach, and a word outside them reads as
// absent (false), never as bytes of an earlier packet.
class Words {
 public:
  Words(const std::uint8_t* packet, std::size_t length);

  // True when the packet starts with the sync bytes and holds a header.
  bool IsFrame() const { return frame_; }
  std::uint16_t Message() const { return message_; }
  // Data words held: word 3, but never more than the bytes carry.
  std::size_t DataWords() const { return dataWords_; }
  // True when words k .. k+count-1 all lie in the header or the data.
  bool Has(int k, int count = 1) const;

  bool U16(int k, std::uint16_t& v) const;
  bool S16(int k, std::int16_t& v) const;
  // Words k and k+1, the lower half in word k.
  bool U32(int k, std::uint32_t& v) const;
  bool S32(int k, std::int32_t& v) const;
  // Byte j (0 or 1) of word k.
  bool Byte(int k, int j, std::uint8_t& v) const;
  // n bytes from the start of word k.
  bool Bytes(int k, std::uint8_t* out, std::size_t n) const;

 private:
  bool Seek(int k, std::size_t bytes, platform::ByteReader& r) const;

  platform::ByteReader words_;  // header and data words, no data checksum
  bool frame_ = false;
  std::uint16_t message_ = 0;
  std::size_t dataWords_ = 0;
};

// Builds one packet to send: header with its checksum, `dataWords` data
// words (all 0 until set) and, when there are data words, the data
// checksum. A header-only packet (no data words) has no data checksum.
class PacketBuilder {
 public:
  PacketBuilder(std::uint16_t message, std::uint16_t dataWords, std::uint16_t flags);

  // Word k must be a data word (6 .. 5 + dataWords); others are ignored.
  void SetU16(int k, std::uint16_t v);
  void SetS32(int k, std::int32_t v);
  void SetBytes(int k, const std::uint8_t* bytes, std::size_t n);

  // The finished packet, checksums filled in.
  std::vector<std::uint8_t> Finish() const;

 private:
  std::uint8_t* At(int k, std::size_t n);

  std::vector<std::uint8_t> bytes_;
  std::uint16_t dataWords_;
};

// The framing state a reader keeps between bytes; it lives in the receiver
// record (framing state, count, expected data length, assembly buffer).
struct FrameRefs {
  std::uint16_t& state;     // 0 waiting for FF, 1 waiting for 81, 2 header, 3 data
  std::uint16_t& count;     // bytes gathered so far
  std::uint16_t& expected;  // data bytes the header announced
  std::uint8_t* assembly;   // kMaxPacket bytes; the first eight double as the wake-word window
};

// Frames one byte. Returns the length of the packet now complete in the
// assembly buffer (a whole frame, or 8 for a wake word in its first eight
// bytes), or -1. Bad checksums, header-only packets and headers whose count
// cannot fit a packet are dropped; framing restarts at the next FF.
int FrameByte(const FrameRefs& f, std::uint8_t byte);

// FrameByte over a receiver record; a complete packet is copied into the
// record's packet with its length. Call with the object's lock held.
int FrameInto(_NAVIGATE& rec, std::uint8_t byte);

// The reader of types 2 and 3: reads the port without the object's lock
// until a packet is complete, the port has nothing more, or a bounded run of
// bytes has passed (the framing state stays in the record, so the next pass
// carries on). Returns the packet length, -1 when none is complete, -2 when
// the port read failed.
int ReadPacket(CGPSapi& api, _NAVIGATE& rec);

// Writes bytes to the receiver's port; true when all were written.
bool Send(_NAVIGATE& rec, const std::vector<std::uint8_t>& bytes);
bool Send(_NAVIGATE& rec, std::string_view bytes);

}  // namespace ztgps::binary
