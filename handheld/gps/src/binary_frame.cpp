#include "binary_frame.h"

#include <cstring>
#include <mutex>

#include "port.h"
#include "receiver.h"

namespace ztgps::binary {

namespace {

// The reader gives the pass back after this many bytes without a packet, so
// a receiver that streams noise cannot hold the polling thread.

constexpr std::size_t kWakeBytes = 8;

std::size_t WordOffset(int k) { return 2 * static_cast<std::size_t>(k - 1); }

}  // namespace

std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t count) {
  platform::ByteReader r(bytes, count);
  std::uint16_t sum = 0;
  std::uint16_t w = 0;
  while (r.GetLE16(w)) sum = static_cast<std::uint16_t>(sum + w);
  std::uint8_t last = 0;
  if (r.GetU8(last)) sum = static_cast<std::uint16_t>(sum + last);
  return static_cast<std::uint16_t>(0u - sum);
}

// ---------------------------------------------------------------------------
// Words

Words::Words(const std::uint8_t* packet, std::size_t length) {
  platform::ByteReader all(packet, length);
  std::uint8_t s1 = 0, s2 = 0;
  std::uint16_t message = 0, count = 0;
  if (length < kHeaderBytes || !all.GetU8(s1) || !all.GetU8(s2) || s1 != kSync1 || s2 != kSync2 ||
      !all.GetLE16(message) || !all.GetLE16(count)) {
    return;
  }
  frame_ = true;
  message_ = message;
  // The data checksum follows the data words; a packet cut short keeps only
  // the data words that arrived whole before it.
  std::size_t held = 0;
  if (length >= kHeaderBytes + 2) held = (length - kHeaderBytes - 2) / 2;
  dataWords_ = count < held ? count : held;
  all.Seek(0);
  all.GetSlice(kHeaderBytes + 2 * dataWords_, words_);
}

bool Words::Has(int k, int count) const {
  if (!frame_ || k < 1 || count < 0) return false;
  return WordOffset(k) + 2 * static_cast<std::size_t>(count) <= words_.size();
}

bool Words::Seek(int k, std::size_t bytes, platform::ByteReader& r) const {
  if (!frame_ || k < 1) return false;
  r = words_;
  return r.Seek(WordOffset(k)) && r.remaining() >= bytes;
}

bool Words::U16(int k, std::uint16_t& v) const {
  platform::ByteReader r;
  return Seek(k, 2, r) && r.GetLE16(v);
}

bool Words::S16(int k, std::int16_t& v) const {
  std::uint16_t u = 0;
  if (!U16(k, u)) return false;
  v = static_cast<std::int16_t>(u);
  return true;
}

bool Words::U32(int k, std::uint32_t& v) const {
  platform::ByteReader r;
  return Seek(k, 4, r) && r.GetLE32(v);
}

bool Words::S32(int k, std::int32_t& v) const {
  std::uint32_t u = 0;
  if (!U32(k, u)) return false;
  v = static_cast<std::int32_t>(u);
  return true;
}

bool Words::Byte(int k, int j, std::uint8_t& v) const {
  platform::ByteReader r;
  return (j == 0 || j == 1) && Seek(k, 2, r) && r.Skip(static_cast<std::size_t>(j)) && r.GetU8(v);
}

bool Words::Bytes(int k, std::uint8_t* out, std::size_t n) const {
  platform::ByteReader r;
  return Seek(k, n, r) && r.GetBytes(out, n);
}

// ---------------------------------------------------------------------------
// PacketBuilder

PacketBuilder::PacketBuilder(std::uint16_t message, std::uint16_t dataWords, std::uint16_t flags)
    : bytes_(kHeaderBytes + (dataWords ? 2 * std::size_t{dataWords} + 2 : 0), 0), dataWords_(dataWords) {
  bytes_[0] = kSync1;
  bytes_[1] = kSync2;
  platform::PutLE16(&bytes_[2], message);
  platform::PutLE16(&bytes_[4], dataWords);
  platform::PutLE16(&bytes_[6], flags);
}

std::uint8_t* PacketBuilder::At(int k, std::size_t n) {
  if (k < 6) return nullptr;
  const std::size_t at = WordOffset(k);
  if (at + n > kHeaderBytes + 2 * std::size_t{dataWords_}) return nullptr;
  return &bytes_[at];
}

void PacketBuilder::SetU16(int k, std::uint16_t v) {
  if (std::uint8_t* p = At(k, 2)) platform::PutLE16(p, v);
}

void PacketBuilder::SetS32(int k, std::int32_t v) {
  if (std::uint8_t* p = At(k, 4)) platform::PutLE32(p, static_cast<std::uint32_t>(v));
}

void PacketBuilder::SetBytes(int k, const std::uint8_t* bytes, std::size_t n) {
  if (std::uint8_t* p = At(k, n)) std::memcpy(p, bytes, n);
}

std::vector<std::uint8_t> PacketBuilder::Finish() const {
  std::vector<std::uint8_t> out = bytes_;
  platform::PutLE16(&out[8], Checksum(out.data(), 8));
  if (dataWords_) {
    const std::size_t n = 2 * std::size_t{dataWords_};
    platform::PutLE16(&out[kHeaderBytes + n], Checksum(&out[kHeaderBytes], n));
  }
  return out;
}

// ---------------------------------------------------------------------------
// Framing

int FrameByte(const FrameRefs& f, std::uint8_t byte) {
  std::uint8_t* a = f.assembly;
  // A count past the buffer, or a data length no header of ours announced
  // (the state was left by another reader or a caller), starts afresh.
  if (f.count >= kMaxPacket || (f.state == 3 && f.expected > 2 * kMaxDataWords)) {
    f.state = 0;
    f.count = 0;
  }
  if (f.state != 0) a[f.count] = byte;
  int result = -1;
  switch (f.state) {
    case 0:
      if (byte == kSync1) {
        a[0] = byte;
        f.count = 1;
        f.state = 1;
      } else {
        f.count = 0;
      }
      break;
    case 1:
      if (byte == kSync2) {
        f.state = 2;
        f.count = 2;
      } else if (byte == kSync1) {
        // A stray FF just before a packet: this one may start it.
        f.count = 1;
      } else {
        f.state = 0;
        f.count = 0;
      }
      break;
    case 2:
      if (f.count < kHeaderBytes - 1) {
        ++f.count;
        break;
      }
      {
        const std::uint16_t words = platform::GetLE16(a + 4);
        const bool good = platform::GetLE16(a + 8) == Checksum(a, 8);
        // A header-only packet is a query, never a report; a count that
        // cannot fit a packet can never complete, and waiting for it would
        // swallow the good packets that follow.
        if (good && words != 0 && words <= kMaxDataWords) {
          f.expected = static_cast<std::uint16_t>(2 * words);
          f.state = 3;
          f.count = kHeaderBytes;
        } else {
          f.state = 0;
          f.count = 0;
        }
      }
      break;
    case 3:
      if (f.count < f.expected + kHeaderBytes + 1) {
        ++f.count;
        break;
      }
      {
        const std::uint16_t sum = platform::GetLE16(a + kHeaderBytes + f.expected);
        if (sum == Checksum(a + kHeaderBytes, f.expected)) result = f.count + 1;
        f.state = 0;
        f.count = 0;
      }
      break;
    default:
      f.state = 0;
      f.count = 0;
      break;
  }
  if (result < 0 && f.state == 0) {
    std::memmove(a, a + 1, kWakeBytes - 1);
    a[kWakeBytes - 1] = byte;
    if (std::memcmp(a, kAstralWake.data(), kWakeBytes) == 0 || std::memcmp(a, kTorvexWake.data(), kWakeBytes) == 0) {
      result = static_cast<int>(kWakeBytes);
    }
  }
  return result;
}

int FrameInto(_NAVIGATE& rec, std::uint8_t byte) {
  // A state left by another type's reader (auto-detection switches types)
  // or by a caller restarts in FrameByte; so does a count past the buffer.
  const FrameRefs f{rec.frameState, rec.frameCount, rec.expectedLength, rec.assembly};
  const int n = FrameByte(f, byte);
  if (n > 0) {
    std::memcpy(rec.packet, rec.assembly, static_cast<std::size_t>(n));
    rec.packetLength = static_cast<std::uint16_t>(n);
    if (n < GPS_PACKET_SIZE) rec.packet[n] = 0;  // a wake word reads as text
  }
  return n;
}

int ReadPacket(CGPSapi& api, _NAVIGATE& rec) { return PortReadPacket(api, rec, FrameInto); }

bool Send(_NAVIGATE& rec, const std::vector<std::uint8_t>& bytes) {
  return PortWrite(rec.port, bytes.data(), static_cast<std::int16_t>(bytes.size())) == 0;
}

bool Send(_NAVIGATE& rec, std::string_view bytes) {
  return PortWrite(rec.port, bytes.data(), static_cast<std::int16_t>(bytes.size())) == 0;
}

}  // namespace ztgps::binary
