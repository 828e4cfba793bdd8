// A raster block of a FESO file read back: its header, palette and tiles,
// each tile decoded to raw rows (rows padded to 4 bytes).
#pragma once

#include <cstdint>
#include <vector>

#include "decoders.h"
#include "fesoreader.h"

namespace raster_test {

// 45 pixels of 8 bits are 360 bits, so 391 / 32 = 12 words or 48 bytes.
inline std::uint32_t RowBytes(std::uint32_t w, int bits) { return (w * bits + 31) / 32 * 4; }

// Gathers the pixel from its highest bit down, so depths below a byte and above it work alike. At
// 4 bits, pixel 1 is bits 4 to 7, the low half of the first byte.
inline std::uint32_t PixelBits(const std::uint8_t* row, std::uint64_t x, int bits) {
  std::uint32_t v = 0;
  for (int k = 0; k < bits; ++k) {
    const std::uint64_t bit = x * bits + k;
    v = (v << 1) | ((row[bit / 8] >> (7 - bit % 8)) & 1);
  }
  return v;
}

// One raster block read back from the file, its tiles decoded.
struct Block {
  // `extra` keeps only the length of the extra bytes; their content is skipped.
  std::uint32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0, bits = 0, type = 0, extra = 0;
  std::vector<std::uint8_t> palette;
  std::vector<std::vector<std::uint8_t>> tiles;  // raw rows, row-major
  std::vector<bool> rawStored;
};

// Cell offsets count from the block's start. Returns false when the grid and the header disagree
// or a tile does not decode to its exact size; `b` may be partly filled by then.
inline bool ReadBlock(const std::vector<std::uint8_t>& file, const raster_test::FesoGrid& g, bool big, Block& b) {
  if (g.dataOffset + 16u > file.size()) return false;
  raster_test::FesoParser p(file, big);
  const std::size_t at = g.dataOffset;
  b.width = p.U32(at);
  b.height = p.U32(at + 4);
  b.tileWidth = p.U16(at + 8);
  b.tileHeight = p.U16(at + 10);
  b.bits = p.U8(at + 12);
  b.type = p.U8(at + 13);
  b.extra = p.U16(at + 14);
  std::size_t header = 16 + b.extra;
  if (b.bits <= 8) {
    b.palette.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 16),
                     file.begin() + static_cast<std::ptrdiff_t>(at + 16 + (3u << b.bits)));
    header += 3u << b.bits;
  }
  const std::uint32_t C = (b.width + b.tileWidth - 1) / b.tileWidth, R = (b.height + b.tileHeight - 1) / b.tileHeight;
  if (g.cells.size() != std::size_t{R} * C) return false;
  // The first tile must follow the header directly: at 8 bits without extra bytes that is 16 + 768
  // = 784.
  if (g.cells.front() != header) return false;
  for (std::uint32_t i = 0; i < R; ++i) {
    for (std::uint32_t j = 0; j < C; ++j) {
      const std::size_t k = std::size_t{i} * C + j;
      const std::uint32_t from = g.cells[k];
      // No tile sizes are stored. A tile ends where the next one starts, and the last ends with
      // the block.
      const std::uint32_t to = k + 1 < g.cells.size() ? g.cells[k + 1] : g.dataLength;
      const std::uint32_t h = (i + 1 == R && b.height % b.tileHeight) ? b.height % b.tileHeight : b.tileHeight;
      const std::uint32_t tw = (j + 1 == C && b.width % b.tileWidth) ? b.width % b.tileWidth : b.tileWidth;
      const std::uint32_t r = RowBytes(tw, static_cast<int>(b.bits));
      const std::vector<std::uint8_t> stored(file.begin() + static_cast<std::ptrdiff_t>(at + from),
                         file.begin() + static_cast<std::ptrdiff_t>(at + to));
      std::vector<std::uint8_t> raw;
      // Nothing marks a raw tile but its size, which works because a compressed form is kept only
      // when it is shorter.
      const bool isRaw = stored.size() == std::size_t{h} * r;
      if (isRaw)
        raw = stored;
      else if (!raster_test::Decode(static_cast<int>(b.type), stored, std::size_t{h} * r, r, raw))
        return false;
      if (raw.size() != std::size_t{h} * r) return false;
      b.tiles.push_back(raw);
      b.rawStored.push_back(isRaw);
    }
  }
  return true;
}

}  // namespace raster_test
