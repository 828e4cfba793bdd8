// Block compression of raster tiles.
//
// Every encoder works against a limit: its output never exceeds the limit,
// otherwise it gives nothing (null, out length 0) and the caller stores the
// block raw. Buffers are new[] arrays that the caller frees with delete[].
//
//   type 0  raw bytes
//   type 1  (count 1-255, value) pairs
//   type 2  (count 1-65535 as two bytes, most significant first, value) triples
//   type 3  32-bit little-endian words count * 256 + value, count 1-16,777,215
//   type 4  a uniform block: one byte, the value of every byte (reported only)
//   type 6  0x80 + n then n literal bytes, or n then one byte repeated n times
//   type 7  a zlib stream as zlib's one-call compression makes it
//   type 8  per row, per group of 8 bytes: a flag byte (bit 7 = the group's
//           first byte) and the flagged bytes; the first row all flagged,
//           later rows flag the bytes that differ from the row above
#pragma once

#include <cstdint>

namespace raster {

// Types 1, 2, 3, 6 and 7; any other type gives a raw copy when the block
// fits the limit. With `outType`: when the encoder gives nothing, a raw copy
// and type 0; when the block is one single run (all bytes equal for types 1
// and 6, one record for types 2 and 3), its value as 1 byte and type 4;
// otherwise *outType is left as it was.
std::uint8_t* CompressBlock(const std::uint8_t* bytes, int type, std::uint32_t length, std::uint32_t* outLength,
                            std::uint32_t limit, int* outType = nullptr);

// Type 1. `allSame` (optional) becomes 1 when every byte is equal, else 0.
std::uint8_t* EncodeByteRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                             std::uint32_t limit, int* allSame = nullptr);
// Type 2; a limit of 0 means twice the length; the limit is rounded down to
// a multiple of 3.
std::uint8_t* EncodeWordRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                             std::uint32_t limit, int* allSame = nullptr);
// Type 3; a limit of 0 means twice the length; rounded down to a multiple of 4.
std::uint8_t* EncodeLongRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                             std::uint32_t limit, int* allSame = nullptr);
// Type 6.
std::uint8_t* EncodePackedRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                               std::uint32_t limit, int* allSame = nullptr);
// Type 7.
std::uint8_t* EncodeZlib(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                         std::uint32_t limit);
// Type 8 over `rows` rows of `rowLength` bytes.
std::uint8_t* EncodeScanLines(const std::uint8_t* bytes, std::uint32_t rowLength, std::uint32_t rows,
                              std::uint32_t* outLength, std::uint32_t limit);

}  // namespace raster
