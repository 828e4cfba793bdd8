// Byte encodings. Every stored format of the system is big-endian except a
// few named fields, and every parser reads through ByteReader, which works
// over a bounded slice and reports a short input instead of reading past it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace platform {

// --- Raw helpers over a pointer the caller has already bounds-checked. ---
inline std::uint16_t GetBE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline std::uint32_t GetBE32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}
inline std::uint16_t GetLE16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t GetLE32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
// The big-endian stores are one store of the swapped value: writers store
// these fields in their hot loops, and the compiler does not always merge
// bytes stored one by one.
inline void PutBE16(std::uint8_t* p, std::uint16_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap16(v);
  std::memcpy(p, &v, sizeof v);
}
inline void PutBE32(std::uint8_t* p, std::uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap32(v);
  std::memcpy(p, &v, sizeof v);
}
inline void PutLE16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void PutLE32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}

// A cursor over (data, size). Every Get returns false and leaves the cursor
// where it was when fewer bytes remain than asked for; it never reads past
// the end of the slice.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(data ? size : 0) {}

  std::size_t size() const { return size_; }
  std::size_t pos() const { return pos_; }
  std::size_t remaining() const { return size_ - pos_; }
  const std::uint8_t* data() const { return data_; }
  const std::uint8_t* here() const { return data_ + pos_; }

  // Moves to an absolute offset; false when it lies past the end.
  bool Seek(std::size_t offset) {
    if (offset > size_) return false;
    pos_ = offset;
    return true;
  }
  bool Skip(std::size_t n) {
    if (n > remaining()) return false;
    pos_ += n;
    return true;
  }
  bool GetU8(std::uint8_t& v) {
    if (remaining() < 1) return false;
    v = data_[pos_++];
    return true;
  }
  bool GetI8(std::int8_t& v) {
    std::uint8_t u;
    if (!GetU8(u)) return false;
    v = static_cast<std::int8_t>(u);
    return true;
  }
  bool GetBE16(std::uint16_t& v) {
    if (remaining() < 2) return false;
    v = platform::GetBE16(here());
    pos_ += 2;
    return true;
  }
  bool GetBE16(std::int16_t& v) {
    std::uint16_t u;
    if (!GetBE16(u)) return false;
    v = static_cast<std::int16_t>(u);
    return true;
  }
  bool GetBE32(std::uint32_t& v) {
    if (remaining() < 4) return false;
    v = platform::GetBE32(here());
    pos_ += 4;
    return true;
  }
  bool GetBE32(std::int32_t& v) {
    std::uint32_t u;
    if (!GetBE32(u)) return false;
    v = static_cast<std::int32_t>(u);
    return true;
  }
  bool GetLE16(std::uint16_t& v) {
    if (remaining() < 2) return false;
    v = platform::GetLE16(here());
    pos_ += 2;
    return true;
  }
  bool GetLE32(std::uint32_t& v) {
    if (remaining() < 4) return false;
    v = platform::GetLE32(here());
    pos_ += 4;
    return true;
  }
  bool GetBytes(void* out, std::size_t n) {
    if (n > remaining()) return false;
    if (n) std::memcpy(out, here(), n);
    pos_ += n;
    return true;
  }
  // A sub-slice of the next n bytes; the cursor moves past them.
  bool GetSlice(std::size_t n, ByteReader& out) {
    if (n > remaining()) return false;
    out = ByteReader(here(), n);
    pos_ += n;
    return true;
  }

 private:
  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t pos_ = 0;
};

// Appends big-endian (or, where named, little-endian) fields to a buffer.
class ByteWriter {
 public:
  std::vector<std::uint8_t>& bytes() { return buf_; }
  const std::vector<std::uint8_t>& bytes() const { return buf_; }
  std::size_t size() const { return buf_.size(); }

  void U8(std::uint8_t v) { buf_.push_back(v); }
  void BE16(std::uint16_t v) {
    std::uint8_t b[2];
    PutBE16(b, v);
    buf_.insert(buf_.end(), b, b + 2);
  }
  void BE32(std::uint32_t v) {
    std::uint8_t b[4];
    PutBE32(b, v);
    buf_.insert(buf_.end(), b, b + 4);
  }
  void LE16(std::uint16_t v) {
    std::uint8_t b[2];
    PutLE16(b, v);
    buf_.insert(buf_.end(), b, b + 2);
  }
  void LE32(std::uint32_t v) {
    std::uint8_t b[4];
    PutLE32(b, v);
    buf_.insert(buf_.end(), b, b + 4);
  }
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    buf_.insert(buf_.end(), b, b + n);
  }
  // Writes text into a field of exactly `width` bytes, cut to width - 1 and
  // padded with NULs, so the field always ends in a NUL.
  void FixedText(std::string_view text, std::size_t width) {
    if (width == 0) return;
    std::size_t n = text.size() < width - 1 ? text.size() : width - 1;
    Bytes(text.data(), n);
    buf_.insert(buf_.end(), width - n, 0);
  }
  void Zeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }
  // Overwrites an earlier field (for counts and offsets known only later).
  void PatchBE16(std::size_t at, std::uint16_t v) { PutBE16(buf_.data() + at, v); }
  void PatchBE32(std::size_t at, std::uint32_t v) { PutBE32(buf_.data() + at, v); }

 private:
  std::vector<std::uint8_t> buf_;
};

// Four-character codes ('CMap', 'Qarn') as the 32-bit numbers they are
// stored as.
constexpr std::uint32_t FourCC(const char (&s)[5]) {
  return (std::uint32_t(std::uint8_t(s[0])) << 24) | (std::uint32_t(std::uint8_t(s[1])) << 16) |
         (std::uint32_t(std::uint8_t(s[2])) << 8) | std::uint32_t(std::uint8_t(s[3]));
}
// Two-character record tags ('GS', 'CT') as 16-bit numbers.
constexpr std::uint16_t TwoCC(const char (&s)[3]) {
  return static_cast<std::uint16_t>((std::uint8_t(s[0]) << 8) | std::uint8_t(s[1]));
}

}  // namespace platform
