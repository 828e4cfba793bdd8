// Shared by the map fuzz targets: writes records straight into a map
// database file ('CMap', 'Qarn') in the container layout, so the library
// reads it as a map that came from the desktop. (A database created through
// the calls in the same run would be written back at every close.)
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace fuzz_support {

// Splits a fuzz input into at most `most` records, each a big-endian u16
// length and that many bytes; the last takes what is left when its length
// claims more.
inline std::vector<std::vector<std::uint8_t>> SplitRecords(const std::uint8_t* data, std::size_t size,
                                                           std::size_t most) {
  std::vector<std::vector<std::uint8_t>> records;
  platform::ByteReader r(data, size);
  while (r.remaining() >= 2 && records.size() < most) {
    std::uint16_t len = 0;
    r.GetBE16(len);
    const std::size_t n = len < r.remaining() ? len : r.remaining();
    records.emplace_back(r.here(), r.here() + n);
    r.Skip(n);
  }
  return records;
}

inline bool WriteMapFile(const std::string& path, const std::vector<std::vector<std::uint8_t>>& records) {
  platform::ByteWriter w;
  w.FixedText("fuzz.pdb", 32);
  w.Zeros(28);
  w.BE32(platform::FourCC("CMap"));
  w.BE32(platform::FourCC("Qarn"));
  w.Zeros(8);
  w.BE16(static_cast<std::uint16_t>(records.size()));
  std::uint32_t at = static_cast<std::uint32_t>(78 + 8 * records.size());
  for (const auto& rec : records) {
    w.BE32(at);
    w.BE32(0);
    at += static_cast<std::uint32_t>(rec.size());
  }
  for (const auto& rec : records) w.Bytes(rec.data(), rec.size());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(w.bytes().data()), static_cast<std::streamsize>(w.size()));
  return static_cast<bool>(f);
}

}  // namespace fuzz_support
