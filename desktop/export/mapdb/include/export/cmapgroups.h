// The name pools of a map's feature groups ('GS' section of record 0) and
// the small byte buffer that builds a header section.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geo/point.h"

class CPalmDatabase;

namespace cmap {

// Name triples (first, second, third name of a group) over three pools of
// strings, each string stored once.
class GroupSummary {
 public:
  static constexpr int kMaxTriples = 1024;
  static constexpr int kMaxStrings = 1024;
  // Record 0 holds the 'GS' data after at least 56 header bytes and its own
  // 4 section bytes, and a record ends at 65535 bytes.
  static constexpr std::size_t kMaxData = 65535 - 56 - 4;

  // The triple's index, or -1 (written as 0xFFFF) when a string is missing,
  // the table or a pool is full, or the strings would take the data past
  // kMaxData. Strings longer than 255 bytes are cut.
  int AddNames(const char* first, const char* second, const char* third);
  // The 'GS' section length: the data size rounded up to even.
  std::size_t Size() const { return data_ + (data_ & 1); }
  // The section data: counts, triples, pools and the pad byte.
  std::vector<std::uint8_t> Data() const;
  // Writes Data() at the database's position; the bytes written.
  std::size_t Write(CPalmDatabase& db) const;
  void Reset();

  int TripleCount() const { return static_cast<int>(triples_.size()); }

 private:
  struct Pool {
    std::vector<std::string> strings;
    std::size_t bytes = 0;
  };
  std::vector<std::array<std::uint16_t, 3>> triples_;
  Pool pools_[3];
  std::size_t data_ = 8;
};

// A header section under construction: tag, length, data.
class SectionBuffer {
 public:
  explicit SectionBuffer(std::uint16_t tag) : tag_(tag) { bytes_.resize(4); }
  void PushWord(std::uint16_t v);
  void PushDWord(std::uint32_t v);
  void PushRect(const geoRect& r);
  // The tag and the data length into the first four bytes; the whole block.
  const std::vector<std::uint8_t>& Finish();
  std::size_t TotalSize() const { return bytes_.size(); }

 private:
  void Align();
  std::uint16_t tag_;
  std::vector<std::uint8_t> bytes_;
};

}  // namespace cmap
