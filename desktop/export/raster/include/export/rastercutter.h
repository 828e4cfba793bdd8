// FesoRasterCutter: cuts device-independent bitmaps into tiles, compresses
// each tile through a hook, and builds a FESO raster tile file from them:
// one tile grid record per image, the tiles' bytes in a raster block after
// the file's records.
//
// Raster block per image (or per part of an image split at the 180th
// meridian): a 16-byte header (width, height as u32; tile width, height as
// u16; bits per pixel, compression type as u8; extra length as u16), big-
// endian under the cutter's flag; the palette (3 x 2^bits bytes, RGB) when
// bits <= 8; the extra data; the tiles, rows of tiles from the top, each
// row of tiles from the left. A tile is its rows, each padded to 4 bytes,
// compressed when the hook gave a shorter form, else raw (a reader tells
// them apart by the length: raw is rows x row bytes).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "export/fesotilestore.h"
#include "geo/point.h"
#include "platform/classlib/file.h"

namespace raster {

// Compresses one tile (rows x rowBytes bytes, `length` in all) of the given
// compression type into `out` (room for `length` bytes); *outLength 0 means
// the tile is stored raw.
using CompressionHook = int (*)(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows,
                                std::uint32_t rowBytes, int bits, std::uint8_t* out, std::uint32_t* outLength,
                                int type, void* context);

// The hook the export uses: the type's encoder with a limit of length - 1,
// so a kept form is always shorter than the raw tile (type 8 encodes the
// tile's rows; types 1, 2, 3, 6, 7 the whole tile).
int CompressTileHook(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows, std::uint32_t rowBytes,
                     int bits, std::uint8_t* out, std::uint32_t* outLength, int type, void* context);

class FesoRasterCutter {
 public:
  static constexpr std::uint32_t kRasterKey = 8;
  static constexpr std::uint32_t kRecordKey = 4;
  // AddImage's answer for an image that needs more than 256 rows or
  // columns of tiles (the grid record holds them in single bytes).
  static constexpr int kTooManyTiles = 1;

  FesoRasterCutter();
  FesoRasterCutter(const FesoRasterCutter&) = delete;
  FesoRasterCutter& operator=(const FesoRasterCutter&) = delete;
  virtual ~FesoRasterCutter();

  // Keeps the output stream (the caller's) and builds the file in a working
  // file "c:\RasCutter<thread id><tick count>.ind", appended to the stream
  // by Close.
  virtual int OpenOnStream(CFile* output, int mode, std::uint32_t key);
  // Starts a new file at `path`: a FESO header, a sorted section of the key,
  // an empty tile stream. 0 or the store's error.
  virtual int Open(const char* path, int mode, std::uint32_t key);
  // A one-cell grid record in section 4 for `dataLength` bytes the caller
  // has appended to the tile stream.
  virtual int AddSingleCellRecord(int level, int detail, const geoRect& rect, std::uint32_t dataLength);
  virtual CMemFile* GetTileStream() { return tiles_.get(); }
  // Cuts one image (pixel rows padded to 4 bytes) into a raster block and a
  // grid record of section 8. 0; -3 when not opened (or without section 8);
  // kTooManyTiles. Only mode 3 adds images (others answer 0).
  virtual int AddImage(int level, int detail, std::uint16_t tag, const geoRect& rect, std::uint32_t width,
                       std::uint32_t height, std::uint16_t tileWidth, std::uint16_t tileHeight, int bits,
                       const std::uint8_t* pixels, int compression, const std::uint8_t* palette,
                       const std::uint8_t* extra, std::uint16_t extraLength, int bottomUpSource, int tilesBottomUp);
  virtual int SetBigEndian(int bigEndian);
  virtual int SetHeaderData(const void* bytes, std::uint32_t length);
  virtual bool AddSection(std::uint32_t key);

  void SetCompressionHook(CompressionHook hook, void* context) {
    hook_ = hook;
    hookContext_ = context;
  }
  // Writes the store into the working file and appends the tile stream
  // (through the output stream when there is one). 0, or the store's or the
  // file's error; the working file is removed in every case where an output
  // stream takes the file, and on failure.
  int Close();
  // The tile stream's length + 1024; 0 without a tile stream.
  std::uint32_t GetCurrentSize();

  const std::string& WorkingPath() const { return path_; }
  FesoTileStore& Store() { return store_; }

 private:
  struct Part {
    geoRect rect;
    std::uint32_t width;
    std::uint32_t rowBytes;
    const std::uint8_t* pixels;
  };
  int CutBlock(const Part& part, std::uint32_t height, std::uint16_t tileWidth, std::uint16_t tileHeight, int bits,
               int compression, const std::uint8_t* palette, const std::uint8_t* extra, std::uint16_t extraLength,
               bool bottomUpSource, bool tilesBottomUp, std::vector<std::uint32_t>& offsets, std::uint32_t& length);
  void RemoveWorkingFile();

  int bigEndian_ = 0;
  FesoTileStore store_;
  std::unique_ptr<CMemFile> tiles_;
  int mode_ = 0;
  CFile* output_ = nullptr;
  std::string path_;
  bool opened_ = false;
  std::uint32_t keys_ = 0;
  CompressionHook hook_ = nullptr;
  void* hookContext_ = nullptr;
};

}  // namespace raster
