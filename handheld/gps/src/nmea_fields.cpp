#include "nmea_fields.h"

#include <cstring>

namespace ztgps::nmea {

bool FieldIndex::Build(const std::uint8_t* packet, std::size_t len) {
  packet_ = nullptr;
  fields_ = 0;
  if (len > kIndexedBytes) return false;
  packet_ = packet;
  // A field ends at its first comma, CR or LF; only commas start the next
  // one, so text after a CR or LF still counts its commas.
  std::size_t f = 0;
  start_[0] = 0;
  bool open = true;  // the current field's end is not known yet
  for (std::size_t i = 0; i < len; ++i) {
    const std::uint8_t c = packet[i];
    if (c > ',') continue;  // most bytes: digits, letters, '.', '-'
    if (c == ',') {
      if (open) end_[f] = static_cast<std::uint16_t>(i);
      ++f;
      start_[f] = static_cast<std::uint16_t>(i + 1);
      open = true;
    } else if (open && (c == '\r' || c == '\n')) {
      end_[f] = static_cast<std::uint16_t>(i);
      open = false;
    }
  }
  if (open) end_[f] = static_cast<std::uint16_t>(len);
  fields_ = f + 1;
  return true;
}

std::size_t FieldIndex::Copy(int n, char* out, std::size_t outSize) const {
  const std::size_t f = n < 0 ? 0 : static_cast<std::size_t>(n);
  if (f >= fields_) {
    out[0] = '\0';
    return 0;
  }
  std::size_t k = static_cast<std::size_t>(end_[f] - start_[f]);
  if (k > outSize - 1) k = outSize - 1;
  // Fields are a few characters: a plain loop beats a call to memcpy.
  const std::uint8_t* from = packet_ + start_[f];
  for (std::size_t i = 0; i < k; ++i) out[i] = static_cast<char>(from[i]);
  out[k] = '\0';
  return k;
}

namespace {

struct Memo {
  std::uint8_t bytes[kIndexedBytes];
  std::size_t len = 0;
  bool valid = false;
  FieldIndex index;
};

thread_local Memo t_last;

}  // namespace

const FieldIndex* LastSentenceFields::For(const std::uint8_t* packet, std::size_t len) {
  Memo& m = t_last;
  if (m.valid && m.len == len && (len == 0 || std::memcmp(m.bytes, packet, len) == 0)) return &m.index;
  m.valid = false;
  if (len > kIndexedBytes) return nullptr;
  if (len) std::memcpy(m.bytes, packet, len);
  m.len = len;
  m.valid = m.index.Build(m.bytes, len);
  return &m.index;
}

}  // namespace ztgps::nmea
