/*
 * Cuts raster images into tiles and collects them, compressed where that saves bytes, in a memory
 * file, while the store gathers the records that describe them. Open or OpenOnStream comes first,
 * then AddImage for each picture, and Close last. AddImage splits a picture that wraps past the
 * east end of the x range, has CutBlock append each part's header and tiles, then adds a record
 * holding the tile offsets. Close lets the store write its working file, appends the tile bytes,
 * and copies the whole to the output stream if there is one.
 */
#include "export/rastercutter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "export/blockcompress.h"
#include "platform/bytes.h"
#include "platform/threads.h"
#include "platform/ticks.h"

namespace raster {
namespace {

// The two ends of the x range. AddImage closes the halves of a wrapping rectangle at these values.
constexpr std::uint32_t kWest = 0x26000000;
constexpr std::uint32_t kEast = 0xD9FFFFFF;
constexpr UINT kCopyChunk = 65536;

// Rounds a row up to whole 4-byte words: 5 pixels of 24 bits are 120 bits, so 151 / 32 = 4 words
// or 16 bytes. The product is taken in 64 bits so a wide row cannot overflow it.
std::uint32_t RowBytes(std::uint64_t pixels, int bits) {
  return static_cast<std::uint32_t>((pixels * static_cast<std::uint64_t>(bits) + 31) / 32 * 4);
}

// Copies `bitCount` bits starting at bit `bitStart` of `src` (of `srcBytes`
// bytes, most significant bit first) to the start of `dst`; the rest of
// `dstBytes` is zero. Never reads past the source row.
void CopyBits(const std::uint8_t* src, std::uint32_t srcBytes, std::uint64_t bitStart, std::uint64_t bitCount,
              std::uint8_t* dst, std::uint32_t dstBytes) {
  // The bit loop below only sets ones, so the target must start as zeros; this also clears the
  // padding and whatever a short source leaves unfilled.
  std::memset(dst, 0, dstBytes);
  if (bitStart % 8 == 0) {
    const std::uint64_t from = bitStart / 8;
    // The smallest of three bounds: the bytes asked for, the room in the target, and what the
    // source row still holds.
    const std::uint64_t n = std::min<std::uint64_t>({(bitCount + 7) / 8, dstBytes, from < srcBytes ? srcBytes - from : 0});
    if (n) std::memcpy(dst, src + from, static_cast<std::size_t>(n));
    // Clears the bits after the last wanted one. With 12 bits, n is 2 and the mask 0xF0 keeps the
    // top half of the second byte. If a bound cut the copy short, the last byte is wholly wanted
    // and stays.
    if (bitCount % 8 && n == (bitCount + 7) / 8)
      dst[n - 1] &= static_cast<std::uint8_t>(0xFF << (8 - bitCount % 8));
    return;
  }
  // Start and target are out of step, so bits move singly: with bitStart 3, the first bit is mask
  // 0x10 of the source byte and lands on 0x80.
  for (std::uint64_t k = 0; k < bitCount && k / 8 < dstBytes; ++k) {
    const std::uint64_t s = bitStart + k;
    if (s / 8 >= srcBytes) break;
    if (src[s / 8] & (0x80 >> (s % 8))) dst[k / 8] |= static_cast<std::uint8_t>(0x80 >> (k % 8));
  }
}

}  // namespace

// Reports through outLength alone: it stays 0 when the type is unknown or the tile did not shrink,
// and the caller then stores the tile raw. The return value is 0 in either case. `out` needs room
// for length - 1 bytes.
int CompressTileHook(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows, std::uint32_t rowBytes,
                     int, std::uint8_t* out, std::uint32_t* outLength, int type, void*) {
  *outLength = 0;
  // A limit of 0 would mean "twice the length" to types 2 and 3.
  if (length <= 1) return 0;
  // An encoder may use at most one byte less than the raw tile, so a result that is kept is
  // shorter than its source.
  const std::uint32_t limit = length - 1;
  std::uint32_t n = 0;
  std::unique_ptr<std::uint8_t[]> packed;
  switch (type) {
    case 1: packed.reset(EncodeByteRuns(block, length, &n, limit)); break;
    case 2: packed.reset(EncodeWordRuns(block, length, &n, limit)); break;
    case 3: packed.reset(EncodeLongRuns(block, length, &n, limit)); break;
    case 6: packed.reset(EncodePackedRuns(block, length, &n, limit)); break;
    case 7: packed.reset(EncodeZlib(block, length, &n, limit)); break;
    case 8: packed.reset(EncodeScanLines(block, rowBytes, rows, &n, limit)); break;
    default: return 0;
  }
  if (packed && n < length) {
    std::memcpy(out, packed.get(), n);
    *outLength = n;
  }
  return 0;
}

FesoRasterCutter::FesoRasterCutter() = default;

FesoRasterCutter::~FesoRasterCutter() { tiles_.reset(); }

// Sets output_ after Open, because Open clears it. The stream is not touched until Close, which
// copies the working file and the tiles into it.
int FesoRasterCutter::OpenOnStream(CFile* output, int mode, std::uint32_t key) {
  char name[64];
  std::snprintf(name, sizeof name, "c:\\RasCutter%d%d.ind", static_cast<int>(GetCurrentThreadId()),
                static_cast<int>(GetTickCount()));
  const int result = Open(name, mode, key);
  output_ = output;
  return result;
}

// Gives back the store's own error code if one of its steps fails, and -6 for a file exception. On
// a first Open, opened_ is still false after a failure, so AddImage then refuses with -3.
int FesoRasterCutter::Open(const char* path, int mode, std::uint32_t key) {
  output_ = nullptr;
  try {
    if (int r = store_.CreateHeader(FesoTileStore::kMagic, FesoTileStore::kVersion)) return r;
    store_.SetByteOrder(bigEndian_);
    keys_ = key;
    if (int r = store_.OpenFile(path, 2)) return r;
    mode_ = mode;
    // A memory file left from an earlier use is emptied and used again, so old tiles cannot end up
    // in the new output.
    if (tiles_)
      tiles_->SetLength(0);
    else
      tiles_ = std::make_unique<CMemFile>(4096);
    path_ = path ? path : "";
    store_.AddSection(key, nullptr, 0, 1, 2);
    opened_ = true;
    return 0;
  } catch (const CFileException&) {
    return -6;
  }
}

// Any value but 1 selects little-endian. Choose the order before the first AddImage, since block
// headers already written keep the order they were written in.
int FesoRasterCutter::SetBigEndian(int bigEndian) {
  bigEndian_ = bigEndian == 1 ? 1 : 0;
  store_.SetByteOrder(bigEndian_);
  return 0;
}

int FesoRasterCutter::SetHeaderData(const void* bytes, std::uint32_t length) {
  return store_.SetHeaderData(bytes, length);
}

bool FesoRasterCutter::AddSection(std::uint32_t key) {
  keys_ |= key;
  store_.AddSection(key, nullptr, 0, 1, 2);
  return true;
}

// Records a grid of one cell (last row 0, last column 0) whose data starts at offset 0. Only the
// length is noted; no bytes go to the tile file.
int FesoRasterCutter::AddSingleCellRecord(int level, int detail, const geoRect& rect, std::uint32_t dataLength) {
  FesoRecord* r = nullptr;
  const int result =
      store_.AddRecord(kRecordKey, 3, level, detail, 0, 3, 0, "", rect, 0, 0, 0, 0, 0, 6, 1, dataLength, &r);
  if (r) r->SetCell(0, 0);
  return result;
}

// An estimate: the tile bytes so far plus a flat 1024, however many records there are.
std::uint32_t FesoRasterCutter::GetCurrentSize() {
  if (!tiles_) return 0;
  return static_cast<std::uint32_t>(tiles_->GetLength()) + 1024;
}

// Appends one block to the tile file: a 16-byte fixed header, the palette, the extra bytes, then
// the tiles row by row. Offsets count from the start of the block. Without pixels nothing is
// written, length is 0 and the offsets are left as they came.
int FesoRasterCutter::CutBlock(const Part& part, std::uint32_t height, std::uint16_t tileWidth,
                               std::uint16_t tileHeight, int bits, int compression, const std::uint8_t* palette,
                               const std::uint8_t* extra, std::uint16_t extraLength, bool bottomUpSource,
                               bool tilesBottomUp, std::vector<std::uint32_t>& offsets, std::uint32_t& length) {
  length = 0;
  if (!part.pixels) return 0;
  const std::uint32_t W = part.width, H = height, TW = tileWidth, TH = tileHeight;
  // Rounded up so that a partial tile counts: 1000 pixels in tiles of 256 give 1255 / 256 = 4
  // columns.
  const std::uint32_t C = (W + TW - 1) / TW, R = (H + TH - 1) / TH;

  platform::ByteWriter head;
  const auto u32 = [&](std::uint32_t v) { bigEndian_ ? head.BE32(v) : head.LE32(v); };
  const auto u16 = [&](std::uint16_t v) { bigEndian_ ? head.BE16(v) : head.LE16(v); };
  u32(W);
  u32(H);
  u16(tileWidth);
  u16(tileHeight);
  head.U8(static_cast<std::uint8_t>(bits));
  head.U8(static_cast<std::uint8_t>(compression));
  u16(extraLength);
  // The palette takes three bytes for each of the 2^bits colours, 768 at 8 bits. Zeros stand in
  // for a missing one, because a reader works out the header size from the depth.
  if (bits <= 8) {
    const std::size_t paletteBytes = 3u << bits;
    if (palette)
      head.Bytes(palette, paletteBytes);
    else
      head.Zeros(paletteBytes);
  }
  if (extra && extraLength) head.Bytes(extra, extraLength);
  const auto headerSize = static_cast<std::uint32_t>(head.size());
  tiles_->Write(head.bytes().data(), headerSize);

  const std::uint32_t fullRow = RowBytes(TW, bits);
  // True when a full tile row has no padding, so that its columns lie at multiples of fullRow in
  // the source. At 8 bits a tile width of 30 fails this: the tile row is padded to 32 bytes, but
  // column 1 starts at source byte 30.
  const bool wholeWords = (std::uint64_t{TW} * bits) % 32 == 0;
  // Rows are copied in source order within a tile, so they need reversing only when source and
  // tiles run in opposite directions.
  const bool flip = bottomUpSource != tilesBottomUp;
  std::vector<std::uint8_t> tile(std::size_t{TH} * fullRow);
  std::vector<std::uint8_t> packed(tile.size());
  std::uint32_t stored = 0;
  offsets.assign(std::size_t{R} * C, 0);
  for (std::uint32_t i = 0; i < R; ++i) {
    const std::uint32_t h = (i + 1 == R && H % TH) ? H % TH : TH;
    // Tile row 0 is the top of the picture, which a bottom-up source holds last. With H 100 and TH
    // 64, row 0 takes source rows 36 to 99 and row 1, 36 rows high, starts at 0.
    const std::uint32_t first = bottomUpSource ? H - TH * i - h : TH * i;
    for (std::uint32_t j = 0; j < C; ++j) {
      const std::uint32_t tw = (j + 1 == C && W % TW) ? W % TW : TW;
      // The last column is packed at its own narrower row size, not padded out to a full tile.
      const std::uint32_t r = RowBytes(tw, bits);
      for (std::uint32_t k = 0; k < h; ++k) {
        const std::uint8_t* src = part.pixels + std::size_t{first + k} * part.rowBytes;
        std::uint8_t* dst = tile.data() + std::size_t{flip ? h - k - 1 : k} * r;
        if (wholeWords) {
          // Column j starts at byte j x (row bytes of a full tile).
          std::memcpy(dst, src + std::size_t{j} * fullRow, r);
        } else {
          CopyBits(src, part.rowBytes, std::uint64_t{j} * TW * bits, std::uint64_t{tw} * bits, dst, r);
        }
      }
      const std::uint32_t raw = h * r;
      const std::uint8_t* bytes = tile.data();
      std::uint32_t n = raw;
      if (compression != 0 && hook_) {
        std::uint32_t got = 0;
        hook_(tile.data(), raw, h, r, bits, packed.data(), &got, compression, hookContext_);
        // A form no shorter than the raw tile could not be told from it.
        if (got > 0 && got < raw) {
          bytes = packed.data();
          n = got;
        }
      }
      // Taken before the tile is counted: after a 784-byte header the first tile is at 784, and if
      // it takes 1000 bytes the next is at 1784.
      offsets[std::size_t{i} * C + j] = headerSize + stored;
      tiles_->Write(bytes, n);
      stored += n;
    }
  }
  length = headerSize + stored;
  return 0;
}

int FesoRasterCutter::AddImage(int level, int detail, std::uint16_t tag, const geoRect& rect, std::uint32_t width,
                               std::uint32_t height, std::uint16_t tileWidth, std::uint16_t tileHeight, int bits,
                               const std::uint8_t* pixels, int compression, const std::uint8_t* palette,
                               const std::uint8_t* extra, std::uint16_t extraLength, int bottomUpSource,
                               int tilesBottomUp) {
  // Results: -3 when not open or without the raster section, 1 for bad sizes or depth, -7 for a
  // file exception, or the store's own code. In modes other than 3 the call succeeds and stores
  // nothing.
  if (!opened_ || !tiles_) return -3;
  if (mode_ != 3) return 0;
  if (!store_.HasSection(kRasterKey)) return -3;
  if (tileWidth == 0 || tileHeight == 0 || width == 0 || height == 0 || bits <= 0 || bits > 32) return 1;

  const std::uint32_t rowBytes = RowBytes(width, bits);
  std::vector<Part> parts;
  std::vector<std::vector<std::uint8_t>> bitmaps;
  const double dW = static_cast<double>(kEast - rect.xmin);
  const double dE = static_cast<double>(rect.xmax - kWest);
  if (rect.xmax < rect.xmin && dW + dE > 0) {
    // Pixels are shared out by the x extent on each side. With 1000 pixels and extents of 3 to 1,
    // the west part gets 750.
    auto west = static_cast<std::uint32_t>(width * dW / (dW + dE));
    // Depths below a byte split at a byte boundary of the rows.
    if (bits < 8) west -= west % (8 / static_cast<std::uint32_t>(bits));
    const std::uint32_t east = width - west;
    const std::uint32_t westBytes = static_cast<std::uint32_t>(std::uint64_t{west} * bits / 8);
    const std::uint32_t eastBytes = static_cast<std::uint32_t>((std::uint64_t{east} * bits + 7) / 8);
    const geoRect westRect{rect.xmin, rect.ymin, kEast, rect.ymax};
    const geoRect eastRect{kWest, rect.ymin, rect.xmax, rect.ymax};
    for (int side = 0; side < 2; ++side) {
      const std::uint32_t w = side ? east : west;
      if (w == 0) continue;
      const std::uint32_t partRow = RowBytes(w, bits);
      const std::uint32_t from = side ? westBytes : 0;
      const std::uint32_t take = std::min(side ? eastBytes : westBytes, rowBytes - std::min(rowBytes, from));
      std::vector<std::uint8_t> bitmap(std::size_t{partRow} * height, 0);
      if (pixels)
        for (std::uint32_t y = 0; y < height; ++y)
          std::memcpy(bitmap.data() + std::size_t{y} * partRow, pixels + std::size_t{y} * rowBytes + from, take);
      // Moving a vector keeps its buffer in place, so the pixel pointers already held in `parts`
      // stay good when `bitmaps` grows.
      bitmaps.push_back(std::move(bitmap));
      parts.push_back(Part{side ? eastRect : westRect, w, partRow, pixels ? bitmaps.back().data() : nullptr});
    }
  } else {
    parts.push_back(Part{rect, width, rowBytes, pixels});
  }
  // The grid record holds rows and columns in single bytes.
  for (const Part& p : parts) {
    // 256 tiles is the most that fits, with indexes 0 to 255. All parts are checked before any is
    // cut, so this refusal leaves nothing half written.
    if ((p.width + tileWidth - 1) / tileWidth > 256 || (height + tileHeight - 1) / tileHeight > 256)
      return kTooManyTiles;
  }

  try {
    for (const Part& p : parts) {
      std::vector<std::uint32_t> offsets;
      std::uint32_t length = 0;
      CutBlock(p, height, tileWidth, tileHeight, bits, compression, palette, extra, extraLength, bottomUpSource != 0,
               tilesBottomUp != 0, offsets, length);
      const int columns = static_cast<int>((p.width + tileWidth - 1) / tileWidth);
      const int rows = static_cast<int>((height + tileHeight - 1) / tileHeight);
      FesoRecord* r = nullptr;
      if (int e = store_.AddRecord(kRasterKey, 3, level, detail, tag, 3, 0, "", p.rect, 0, 0, rows - 1, 0,
                                   columns - 1, 6, 1, length, &r))
        return e;
      // Cells are numbered row by row, in the order in which CutBlock filled the offsets.
      for (std::size_t k = 0; k < offsets.size(); ++k) r->SetCell(static_cast<std::uint32_t>(k), offsets[k]);
    }
  } catch (const CFileException&) {
    return -7;
  }
  return 0;
}

void FesoRasterCutter::RemoveWorkingFile() {
  if (path_.empty()) return;
  try {
    CFile::Remove(path_.c_str());
  } catch (const CFileException&) {
    // Already gone, or never made.
  }
}

int FesoRasterCutter::Close() {
  if (!opened_) return 0;
  int result = 0;
  // The store must write and close its file first, because the code below opens the same path
  // again to read it or add to it.
  const std::int64_t written = store_.Write();
  store_.CloseFile();
  // A negative count is passed on as the error code; writing nothing at all also counts as
  // failure.
  if (written <= 0) result = written < 0 ? static_cast<int>(written) : -6;
  if (result == 0 && mode_ == 3 && tiles_) {
    try {
      std::unique_ptr<std::uint8_t[]> chunk(new std::uint8_t[kCopyChunk]);
      CFile work(path_.c_str(), output_ ? CFile::modeRead | CFile::typeBinary
                                        : CFile::modeReadWrite | CFile::typeBinary);
      CFile* out = &work;
      if (output_) {
        while (UINT n = work.Read(chunk.get(), kCopyChunk)) output_->Write(chunk.get(), n);
        work.Close();
        out = output_;
      } else {
        work.SeekToEnd();
      }
      // Writing left the position at the end, where a read would return nothing.
      tiles_->SeekToBegin();
      while (UINT n = tiles_->Read(chunk.get(), kCopyChunk)) out->Write(chunk.get(), n);
      out->Flush();
      if (!output_) work.Close();
    } catch (const CFileException&) {
      result = -6;
    }
    tiles_.reset();
  }
  // The working file is only a step on the way to an output stream; on
  // failure it is an incomplete map either way.
  if (output_ || result != 0) RemoveWorkingFile();
  opened_ = false;
  return result;
}

}  // namespace raster
