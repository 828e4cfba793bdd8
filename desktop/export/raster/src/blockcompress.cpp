/*
 * Turns a block of bytes into one of several compressed forms and hands the result to the caller
 * as a plain array. An encoder works in a Buffer that frees itself on early return; Give releases
 * it to the caller and Nothing reports failure, so no partial output gets out. Types 1 to 3 share
 * EncodeRuns and differ only in longest run and record layout, while packed runs, zlib and scan
 * lines have loops or calls of their own. CompressBlock picks the encoder by type and, when asked
 * for the resulting type, swaps a failure for a raw copy and a single run for one byte.
 */
#include "export/blockcompress.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace raster {
namespace {

using Buffer = std::unique_ptr<std::uint8_t[]>;

// A size of 0 still allocates one byte, so a null Buffer can only mean that memory ran out. The
// bytes are not initialised.
Buffer Allocate(std::uint64_t size) {
  return Buffer(new (std::nothrow) std::uint8_t[size ? size : 1]);
}

// After release() the Buffer no longer owns the array, so the caller must free it with delete[].
std::uint8_t* Give(Buffer b, std::uint32_t length, std::uint32_t* outLength) {
  if (outLength) *outLength = length;
  return b.release();
}

std::uint8_t* Nothing(std::uint32_t* outLength) {
  if (outLength) *outLength = 0;
  return nullptr;
}

bool AllEqual(const std::uint8_t* bytes, std::uint32_t length) {
  return std::all_of(bytes, bytes + length, [&](std::uint8_t b) { return b == bytes[0]; });
}

// The run encoders of types 1, 2 and 3: runs cut at `maxCount`, each written
// as a record of `recordSize` bytes by `put`, every record checked against
// the limit before it goes out.
template <typename Put>
std::uint8_t* EncodeRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                         std::uint64_t limit, int* allSame, std::uint32_t maxCount, std::uint32_t recordSize,
                         Put put) {
  // Cleared before the first early return, so a caller never reads a stale 1 after a failure.
  if (allSame) *allSame = 0;
  if (!bytes || length == 0) return Nothing(outLength);
  // No output is longer than one record per byte, so a far larger limit
  // needs no larger buffer.
  Buffer out = Allocate(std::min<std::uint64_t>(limit, std::uint64_t{length} * recordSize));
  if (!out) return Nothing(outLength);
  std::uint64_t used = 0;
  std::uint32_t i = 0;
  while (i < length) {
    const std::uint8_t value = bytes[i];
    // The bound is tested before the byte is read, so the scan stays inside the block. With a
    // maxCount of 255, 300 equal bytes become runs of 255 and 45.
    std::uint32_t count = 1;
    while (i + count < length && bytes[i + count] == value && count < maxCount) ++count;
    // Tested before put writes, because the buffer may be only `limit` bytes long. With a limit of
    // 5 and 2-byte records, two records fit and a third, ending at 6, gives up the whole block.
    if (used + recordSize > limit) return Nothing(outLength);
    put(out.get() + used, count, value);
    used += recordSize;
    i += count;
  }
  // Compares the bytes instead of counting records, since a uniform block longer than maxCount is
  // cut into several records.
  if (allSame) *allSame = AllEqual(bytes, length) ? 1 : 0;
  return Give(std::move(out), static_cast<std::uint32_t>(used), outLength);
}

}  // namespace

std::uint8_t* EncodeByteRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                             std::uint32_t limit, int* allSame) {
  return EncodeRuns(bytes, length, outLength, limit, allSame, 255, 2,
                    [](std::uint8_t* p, std::uint32_t count, std::uint8_t value) {
                      p[0] = static_cast<std::uint8_t>(count);
                      p[1] = value;
                    });
}

std::uint8_t* EncodeWordRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                             std::uint32_t limit, int* allSame) {
  // Widened to 64 bits before doubling, so a large length can't wrap. A length of 1 with a limit
  // of 0 gives 2, rounded down to 0, and so no output.
  std::uint64_t l = limit ? limit : 2 * std::uint64_t{length};
  l -= l % 3;
  return EncodeRuns(bytes, length, outLength, l, allSame, 65535, 3,
                    [](std::uint8_t* p, std::uint32_t count, std::uint8_t value) {
                      p[0] = static_cast<std::uint8_t>(count >> 8);
                      p[1] = static_cast<std::uint8_t>(count);
                      p[2] = value;
                    });
}

std::uint8_t* EncodeLongRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                             std::uint32_t limit, int* allSame) {
  std::uint64_t l = limit ? limit : 2 * std::uint64_t{length};
  l -= l % 4;
  return EncodeRuns(bytes, length, outLength, l, allSame, 0xFFFFFF, 4,
                    [](std::uint8_t* p, std::uint32_t count, std::uint8_t value) {
                      // The largest count, 0xFFFFFF, with value 255 just fills 32 bits. Count 3 of
                      // value 0x41 is 0x341, stored as 41 03 00 00.
                      const std::uint32_t word = count * 256 + value;
                      p[0] = static_cast<std::uint8_t>(word);
                      p[1] = static_cast<std::uint8_t>(word >> 8);
                      p[2] = static_cast<std::uint8_t>(word >> 16);
                      p[3] = static_cast<std::uint8_t>(word >> 24);
                    });
}

// One pass holds back a span of literals and the run that follows it. Runs of 1 or 2 bytes join
// the span, since a pair would save nothing; a longer run first flushes the span, then goes out as
// a pair. A B B C C C becomes 83 A B B 03 C.
std::uint8_t* EncodePackedRuns(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                               std::uint32_t limit, int* allSame) {
  if (allSame) *allSame = 0;
  if (!bytes || length == 0) return Nothing(outLength);
  // At worst every 127 bytes take one control byte more, and the last run
  // a pair of its own.
  Buffer out = Allocate(std::min<std::uint64_t>(std::uint64_t{limit} + 2, std::uint64_t{length} + length / 127 + 4));
  if (!out) return Nothing(outLength);
  std::uint64_t used = 0;
  bool fits = true;
  // Once `fits` is false both helpers do nothing, so output can't resume after a gap. An empty
  // span writes no control byte, and n must stay at or below 127 for 0x80 + n to fit a byte.
  const auto literals = [&](std::uint32_t start, std::uint32_t n) {
    if (!fits || n == 0) return;
    if (used + 1 + n > limit) {
      fits = false;
      return;
    }
    out[used++] = static_cast<std::uint8_t>(0x80 + n);
    std::memcpy(out.get() + used, bytes + start, n);
    used += n;
  };
  const auto pair = [&](std::uint32_t n, std::uint8_t value) {
    if (!fits) return;
    if (used + 2 > limit) {
      fits = false;
      return;
    }
    out[used++] = static_cast<std::uint8_t>(n);
    out[used++] = value;
  };

  std::uint8_t runValue = bytes[0];
  std::uint32_t runLength = 1;
  std::uint32_t spanStart = 0, spanLength = 0;  // pending literals, just before the run
  for (std::uint32_t i = 1; i < length && fits; ++i) {
    const std::uint8_t c = bytes[i];
    if (c == runValue) {
      // A pair's count stops at 127 because larger values mark literals. The current byte then
      // starts a new run of 1.
      if (runLength == 127) {
        literals(spanStart, spanLength);
        spanLength = 0;
        pair(127, runValue);
        runLength = 1;
      } else {
        ++runLength;
      }
      continue;
    }
    if (runLength <= 2) {
      // The start is set only for an empty span; later short runs lie directly behind it, so
      // adding their length is enough.
      if (spanLength == 0) spanStart = i - runLength;
      spanLength += runLength;
      // The span holds at most 126 bytes before a run of 1 or 2 joins it, so one flush of 127
      // leaves 0 or 1 byte pending.
      if (spanLength >= 127) {
        literals(spanStart, 127);
        spanStart += 127;
        spanLength -= 127;
      }
    } else {
      literals(spanStart, spanLength);
      spanLength = 0;
      pair(runLength, runValue);
    }
    runValue = c;
    runLength = 1;
  }
  // The span precedes the run in the block, so it must go first. The last run is a pair even when
  // short: a single byte 05 gives 01 05.
  literals(spanStart, spanLength);
  pair(runLength, runValue);
  if (!fits) return Nothing(outLength);
  if (allSame) *allSame = AllEqual(bytes, length) ? 1 : 0;
  return Give(std::move(out), static_cast<std::uint32_t>(used), outLength);
}

std::uint8_t* EncodeZlib(const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* outLength,
                         std::uint32_t limit) {
  static const std::uint8_t kNone = 0;
  if (!bytes && length) return Nothing(outLength);
  const auto capacity = static_cast<uLongf>(static_cast<std::int64_t>(length * 1.1 + 12));
  Buffer out = Allocate(capacity);
  if (!out) return Nothing(outLength);
  uLongf size = capacity;
  // The limit can be checked only once the whole stream exists. An empty block may come with a
  // null pointer, so kNone stands in as a valid source address.
  if (compress(out.get(), &size, bytes ? bytes : &kNone, length) != Z_OK || size > limit) return Nothing(outLength);
  return Give(std::move(out), static_cast<std::uint32_t>(size), outLength);
}

std::uint8_t* EncodeScanLines(const std::uint8_t* bytes, std::uint32_t rowLength, std::uint32_t rows,
                              std::uint32_t* outLength, std::uint32_t limit) {
  if (!bytes || rowLength == 0 || rows == 0) return Nothing(outLength);
  // Room for the worst case, every byte flagged plus one flag byte per group: a row of 10 bytes
  // needs 12. That is why the loop writes without checks and the limit is compared at the end.
  const std::uint64_t capacity = std::uint64_t{rows} * (rowLength + (std::uint64_t{rowLength} + 7) / 8);
  Buffer out = Allocate(capacity);
  if (!out) return Nothing(outLength);
  std::uint64_t used = 0;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const std::uint8_t* row = bytes + std::uint64_t{r} * rowLength;
    const std::uint8_t* above = r ? row - rowLength : nullptr;
    for (std::uint32_t g = 0; g < rowLength; g += 8) {
      const std::uint32_t n = std::min<std::uint32_t>(8, rowLength - g);
      std::uint8_t& flags = out[used++];
      // The buffer starts uninitialised and the bits are only ORed in, so the flag byte must be
      // zeroed first. Differences at bytes 0 and 3 of a group give 0x90; in a short last group the
      // unused low bits stay 0.
      flags = 0;
      for (std::uint32_t k = 0; k < n; ++k) {
        if (!above || row[g + k] != above[g + k]) {
          flags |= static_cast<std::uint8_t>(0x80 >> k);
          out[used++] = row[g + k];
        }
      }
    }
  }
  if (used > limit) return Nothing(outLength);
  return Give(std::move(out), static_cast<std::uint32_t>(used), outLength);
}

std::uint8_t* CompressBlock(const std::uint8_t* bytes, int type, std::uint32_t length, std::uint32_t* outLength,
                            std::uint32_t limit, int* outType) {
  std::uint32_t n = 0;
  int same = 0;
  std::uint8_t* result = nullptr;
  switch (type) {
    case 1: result = EncodeByteRuns(bytes, length, &n, limit, &same); break;
    // Here `same` is narrowed to exactly one record: 65,536 equal bytes make two records, so they
    // keep type 2 instead of becoming type 4.
    case 2: result = EncodeWordRuns(bytes, length, &n, limit, &same); same = result && n == 3; break;
    case 3: result = EncodeLongRuns(bytes, length, &n, limit, &same); same = result && n == 4; break;
    case 6: result = EncodePackedRuns(bytes, length, &n, limit, &same); break;
    case 7: result = EncodeZlib(bytes, length, &n, limit); break;
    default:
      if (length <= limit && (bytes || length == 0)) {
        Buffer copy = Allocate(length);
        if (copy) {
          if (length) std::memcpy(copy.get(), bytes, length);
          result = copy.release();
          n = length;
        }
      }
      break;
  }
  if (outType) {
    // This fallback ignores the limit, so the caller must be ready for `length` bytes. If even the
    // copy fails, *outType is left unchanged.
    if (!result) {
      // Nothing came out: the block goes raw.
      Buffer copy = Allocate(length);
      if (!copy || (!bytes && length)) return Nothing(outLength);
      if (length) std::memcpy(copy.get(), bytes, length);
      *outType = 0;
      return Give(std::move(copy), length, outLength);
    }
    if (same && (type == 1 || type == 2 || type == 3 || type == 6)) {
      Buffer one = Allocate(1);
      if (!one) {
        // `result` is a raw pointer by now, so it must be deleted by hand on both paths once the
        // single byte replaces it.
        delete[] result;
        return Nothing(outLength);
      }
      one[0] = bytes[0];
      delete[] result;
      *outType = 4;
      return Give(std::move(one), 1, outLength);
    }
  }
  if (outLength) *outLength = result ? n : 0;
  return result;
}

}  // namespace raster
