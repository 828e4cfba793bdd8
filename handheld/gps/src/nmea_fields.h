// Where the fields of one sentence lie, found in one pass over its bytes, so
// that reading a sentence's fields one after the other does not scan the
// packet from its start again for each of them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ztgps::nmea {

// Longest packet that is indexed: the record's packet buffer.
constexpr std::size_t kIndexedBytes = 600;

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

 private:
  const std::uint8_t* packet_ = nullptr;
  // Field f is bytes [start_[f], end_[f]) of the packet; fields_ of them.
  std::uint16_t start_[kIndexedBytes + 1];
  std::uint16_t end_[kIndexedBytes + 1];
  std::size_t fields_ = 0;
};

// The index of the last packet whose fields were asked for on this thread,
// with a copy of its bytes. Invalidation: it answers only for a packet whose
// length and bytes equal the copy (wherever the packet lies); any other
// packet is indexed afresh and replaces it.
class LastSentenceFields {
 public:
  // The fields of `packet`; null when it is too long to index.
  static const FieldIndex* For(const std::uint8_t* packet, std::size_t len);
};

}  // namespace ztgps::nmea
