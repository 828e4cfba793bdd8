// The raster tile cutter as the export driver's raster half uses it. The
// cutter and its block compression belong to map production
// (desktop/export/raster), which stands above this shared code: it hands a
// driver its RasterTiles (raster::DriverRasterTiles()), and the driver calls
// the cutter through this interface alone.
#pragma once

#include <cstdint>
#include <memory>

#include "geo/point.h"
#include "platform/classlib/file.h"

namespace handheld {

// Compresses one tile (rows x rowBytes bytes, `length` in all) of the given
// compression type into `out` (room for `length` bytes); *outLength 0 keeps
// the tile raw.
using TileCompressor = int (*)(const std::uint8_t* block, std::uint32_t length, std::uint32_t rows,
                               std::uint32_t rowBytes, int bits, std::uint8_t* out, std::uint32_t* outLength,
                               int type, void* context);

// One raster tile file in the making, written into a stream.
class RasterTileCutter {
 public:
  virtual ~RasterTileCutter() = default;
  // Starts the tile file of raster images (tiling mode 3, the raster
  // section) on the caller's stream.
  virtual int OpenRasterStream(CFile* output) = 0;
  virtual int SetBigEndian(int bigEndian) = 0;
  virtual void SetCompressionHook(TileCompressor hook, void* context) = 0;
  // Cuts one image (pixel rows padded to 4 bytes) into tiles.
  virtual int AddImage(int level, int detail, std::uint16_t tag, const geoRect& rect, std::uint32_t width,
                       std::uint32_t height, std::uint16_t tileWidth, std::uint16_t tileHeight, int bits,
                       const std::uint8_t* pixels, int compression, const std::uint8_t* palette,
                       const std::uint8_t* extra, std::uint16_t extraLength, int bottomUpSource,
                       int tilesBottomUp) = 0;
  // The file's size as it stands (an estimate).
  virtual std::uint32_t GetCurrentSize() = 0;
  virtual int SetHeaderData(const void* bytes, std::uint32_t length) = 0;
  // Completes the file in the stream; 0 when it is whole.
  virtual int Close() = 0;
};

// What map production gives a driver: a new cutter, and the compression of
// one tile that the driver's hook (CompressTileCallback) hands on to.
struct RasterTiles {
  std::unique_ptr<RasterTileCutter> (*makeCutter)() = nullptr;
  TileCompressor compress = nullptr;
};

}  // namespace handheld
