// Test decoders of the block compression types, written from the formats:
// the system itself never decodes. Each returns false on a malformed block.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <vector>

namespace raster_test {

using Bytes = std::vector<std::uint8_t>;

// Pairs of count and value. An odd length or a count of 0 is malformed.
inline bool DecodeByteRuns(const Bytes& in, Bytes& out) {
  if (in.size() % 2) return false;
  for (std::size_t i = 0; i < in.size(); i += 2) {
    if (in[i] == 0) return false;
    out.insert(out.end(), in[i], in[i + 1]);
  }
  return true;
}

inline bool DecodeWordRuns(const Bytes& in, Bytes& out) {
  if (in.size() % 3) return false;
  for (std::size_t i = 0; i < in.size(); i += 3) {
    // High byte first: FF FF 07 stands for 65535 sevens.
    const unsigned count = (in[i] << 8) | in[i + 1];
    if (count == 0) return false;
    out.insert(out.end(), count, in[i + 2]);
  }
  return true;
}

inline bool DecodeLongRuns(const Bytes& in, Bytes& out) {
  if (in.size() % 4) return false;
  for (std::size_t i = 0; i < in.size(); i += 4) {
    // Low byte first, with the value in the lowest byte and the count in the upper 24 bits: 07 70
    // 11 01 is 0x01117007, a run of 0x011170 = 70000 sevens. The top byte is widened before the
    // shift so it cannot run into the sign bit of an int.
    const std::uint32_t word = in[i] | (in[i + 1] << 8) | (in[i + 2] << 16) | (std::uint32_t{in[i + 3]} << 24);
    if (word >> 8 == 0) return false;
    out.insert(out.end(), word >> 8, static_cast<std::uint8_t>(word));
  }
  return true;
}

inline bool DecodePackedRuns(const Bytes& in, Bytes& out) {
  std::size_t i = 0;
  while (i < in.size()) {
    const std::uint8_t control = in[i++];
    // From 0x80 up, the low seven bits count literal bytes: 0x82 takes the next two as they are.
    // Below that, the control is the length of a run of the next byte. A count of 0 is malformed
    // in both forms.
    if (control >= 0x80) {
      const std::size_t n = control - 0x80u;
      if (n == 0 || i + n > in.size()) return false;
      out.insert(out.end(), in.begin() + static_cast<std::ptrdiff_t>(i), in.begin() + static_cast<std::ptrdiff_t>(i + n));
      i += n;
    } else {
      if (control == 0 || i >= in.size()) return false;
      out.insert(out.end(), control, in[i++]);
    }
  }
  return true;
}

inline bool DecodeZlib(const Bytes& in, std::size_t expected, Bytes& out) {
  // The buffer is exactly the expected size, so a longer stream fails in uncompress, and a shorter
  // one fails the size check at the end.
  out.resize(expected);
  uLongf size = static_cast<uLongf>(expected);
  static std::uint8_t dummy;
  if (uncompress(expected ? out.data() : &dummy, &size, in.data(), static_cast<uLong>(in.size())) != Z_OK)
    return false;
  return size == expected;
}

// Rebuilds rows from groups of up to eight bytes, each led by a flag byte. `out` must be empty at
// the start, because bytes are looked up by distance from its end.
inline bool DecodeScanLines(const Bytes& in, std::size_t rowLength, std::size_t rows, Bytes& out) {
  std::size_t i = 0;
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t g = 0; g < rowLength; g += 8) {
      if (i >= in.size()) return false;
      const std::uint8_t flags = in[i++];
      const std::size_t n = rowLength - g < 8 ? rowLength - g : 8;
      for (std::size_t k = 0; k < 8; ++k) {
        const bool flagged = flags & (0x80 >> k);
        // Flag bits beyond a short last group must be 0: with rows of 3, only the top three may be
        // set.
        if (k >= n) {
          if (flagged) return false;
          continue;
        }
        if (flagged) {
          if (i >= in.size()) return false;
          out.push_back(in[i++]);
        } else {
          if (r == 0) return false;
          // One row length back from the end is the byte just above. The first row has none, so
          // every byte there must be flagged.
          out.push_back(out[out.size() - rowLength]);
        }
      }
    }
  }
  // Bytes left over after the last row mean a malformed block.
  return i == in.size();
}

// Undoes any type; `length` is the raw length (types 0, 4, 7 and 8 need it).
inline bool Decode(int type, const Bytes& in, std::size_t length, std::size_t rowLength, Bytes& out) {
  out.clear();
  switch (type) {
    case 0: out = in; return in.size() == length;
    case 1: return DecodeByteRuns(in, out);
    case 2: return DecodeWordRuns(in, out);
    case 3: return DecodeLongRuns(in, out);
    // One byte stands for the whole block, so only `length` tells how often to repeat it.
    case 4: if (in.size() != 1) return false; out.assign(length, in[0]); return true;
    case 6: return DecodePackedRuns(in, out);
    case 7: return DecodeZlib(in, length, out);
    // The row length is tested first, which keeps a zero from reaching the remainder and the
    // division.
    case 8: return rowLength && length % rowLength == 0 && DecodeScanLines(in, rowLength, length / rowLength, out);
    default: return false;
  }
}

}  // namespace raster_test
