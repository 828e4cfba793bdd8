// The map database's header record and section list, read over bounded
// record bytes. These functions know nothing of databases: the readers in
// mapdb.cpp lock records through the storage manager and hand the bytes
// here, and the section walk asks a RecordSource for further records.
#pragma once

#include <cstdint>

#include "platform/bytes.h"

namespace maplib::mapdb {

inline constexpr std::uint16_t kBadData = 0x8500;
inline constexpr std::uint16_t kBadVersion = 0x8506;
inline constexpr std::uint32_t kLayerCVec = platform::FourCC("CVec");
inline constexpr std::uint16_t kTagXC = platform::TwoCC("XC");

// Header record layout.
inline constexpr std::size_t kCentreEnd = 52;      // centre and magnification end here
inline constexpr std::size_t kDirectoryStart = 54; // the count at 52 ends here
inline constexpr std::size_t kDirEntrySize = 22;

struct DirectoryEntry {
  std::uint32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  std::int8_t level = 0;  // the low byte of the stored u16
  std::uint16_t first = 0, last = 0;
};

// 351 and 352 are the versions this reader knows.
bool VersionSupported(std::uint16_t version);
// Version of a header record; false when shorter than 2 bytes.
bool ReadVersion(platform::ByteReader rec, std::uint16_t& version);
// Magnification (byte 50) and centre (x at 46, y at 42); false when the
// record is shorter than 52 bytes.
bool ReadStartingMagCenter(platform::ByteReader rec, std::int8_t& mag, std::uint32_t& x, std::uint32_t& y);
// The directory count N at 52; false when shorter than 54 bytes.
bool ReadDirectoryCount(platform::ByteReader rec, std::uint16_t& n);
// Entry i: needs i < N and 54 + 22(i + 1) bytes.
bool ReadDirectoryEntry(platform::ByteReader rec, std::uint16_t i, DirectoryEntry& e);

// Records of an open database, for the section walk.
class RecordSource {
 public:
  virtual ~RecordSource() = default;
  virtual std::uint16_t RecordCount(std::uint16_t& n) = 0;
  // Locks record i; its bytes stay valid until Unlock(i).
  virtual std::uint16_t Lock(std::uint16_t i, const std::uint8_t*& data, std::uint32_t& size) = 0;
  virtual void Unlock(std::uint16_t i) = 0;
};

// Finds the section with the tag, starting at the list after record 0's
// directory and following 'XC' continuations. On success the outputs that
// are present receive the record, the offset of the data in that record and
// the data's length. A list whose count is 0 ends the search with 0 and no
// outputs written. Every count, offset and length is checked against the
// record it lies in; damage gives 0x8500. Every record locked is unlocked.
std::uint16_t FindSection(RecordSource& src, std::uint16_t tag, std::uint16_t* record, std::uint16_t* offset,
                          std::uint16_t* length);

// Whether record lies in a directory entry whose level has its bit set in
// mask (bit 0 = level 0). Negative levels and levels above 15 never match.
bool RecordInLevels(platform::ByteReader header, std::uint16_t record, std::uint16_t mask);

}  // namespace maplib::mapdb
