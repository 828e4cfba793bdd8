// Where the fields of one sentence lie, found in one pass over its bytes, so
// that reading a sentence's fields one after the other does not scan the
// packet from its start again for each of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ztgps::nmea {

// Longest packet that is indexed: the record's packet buffer.
constexpr std::size_t kIndexedBytes = 600;

// The index points into the packet it was built over and reads it on every
// call: it is valid while those bytes stay as they were (a parser builds one
// per sentence, on the stack, and drops it with the sentence).
class FieldIndex {
 public:
  FieldIndex() = default;

  // Indexes the packet. False (and nothing indexed) when it is longer than
  // kIndexedBytes.
  bool Build(const std::uint8_t* packet, std::size_t len);

  // Field n (field 0 is the address; a negative n reads as 0): the text
  // after the n-th comma up to the next comma, CR or LF or the end of the
  // packet, copied into `out` (outSize bytes, outSize >= 1, always
  // NUL-terminated; longer fields are cut). A field past the last comma is
  // empty. Returns the length written.
  std::size_t Copy(int n, char* out, std::size_t outSize) const;

  // The first character of field n as Copy gives it: '\0' for an empty
  // field.
  char First(int n) const {
    const std::string_view v = Span(n, 1);
    return v.empty() || v[0] == '\r' || v[0] == '\n' ? '\0' : v[0];
  }

  // The bytes of field n up to the next comma or the end of the packet, at
  // most `limit` of them, in place. Unlike Copy, a CR or LF does not end
  // the view: readers of numbers stop at either anyway.
  std::string_view Span(int n, std::size_t limit) const {
    const std::size_t f = n < 0 ? 0 : static_cast<std::size_t>(n);
    if (f >= fields_) return {};
    std::size_t k = static_cast<std::size_t>(start_[f + 1] - 1 - start_[f]);
    if (k > limit) k = limit;
    return {reinterpret_cast<const char*>(packet_ + start_[f]), k};
  }

 private:
  const std::uint8_t* packet_ = nullptr;
  // Field f starts at start_[f] and runs to the byte before start_[f + 1];
  // start_[fields_] is one past the packet's end, as if a comma followed it.
  // Build writes eight places for each eight bytes, at most up to start_[i + 8]
  // for the bytes from i on (there are at most i commas before them): never
  // past start_[kIndexedBytes].
  std::uint16_t start_[kIndexedBytes + 2];
  std::size_t fields_ = 0;
};

}  // namespace ztgps::nmea
