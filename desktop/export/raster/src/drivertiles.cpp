/*
 * Adapts FesoRasterCutter to the handheld::RasterTileCutter interface, so code that knows just the
 * interface can cut an image into tiles. A caller gets a factory and a compression function from
 * DriverRasterTiles, makes a cutter and drives it through the virtual calls. Each call goes
 * straight to the wrapped cutter, whose result codes come back unchanged.
 */
#include "export/drivertiles.h"

#include <memory>

#include "export/rastercutter.h"

namespace raster {
namespace {

class DriverTileCutter final : public handheld::RasterTileCutter {
 public:
  int OpenRasterStream(CFile* output) override {
    return cutter_.OpenOnStream(output, kRasterMode, FesoRasterCutter::kRasterKey);
  }
  int SetBigEndian(int bigEndian) override { return cutter_.SetBigEndian(bigEndian); }
  void SetCompressionHook(handheld::TileCompressor hook, void* context) override {
    cutter_.SetCompressionHook(hook, context);
  }
  // Several neighbouring parameters share a type, so two swapped arguments would still compile;
  // keep this order in step with the cutter's AddImage.
  int AddImage(int level, int detail, std::uint16_t tag, const geoRect& rect, std::uint32_t width,
               std::uint32_t height, std::uint16_t tileWidth, std::uint16_t tileHeight, int bits,
               const std::uint8_t* pixels, int compression, const std::uint8_t* palette, const std::uint8_t* extra,
               std::uint16_t extraLength, int bottomUpSource, int tilesBottomUp) override {
    return cutter_.AddImage(level, detail, tag, rect, width, height, tileWidth, tileHeight, bits, pixels,
                            compression, palette, extra, extraLength, bottomUpSource, tilesBottomUp);
  }
  std::uint32_t GetCurrentSize() override { return cutter_.GetCurrentSize(); }
  int SetHeaderData(const void* bytes, std::uint32_t length) override { return cutter_.SetHeaderData(bytes, length); }
  int Close() override { return cutter_.Close(); }

 private:
  // Raster images: the cutter's tiling mode 3.
  static constexpr int kRasterMode = 3;
  FesoRasterCutter cutter_;
};

std::unique_ptr<handheld::RasterTileCutter> MakeCutter() { return std::make_unique<DriverTileCutter>(); }

}  // namespace

// MakeCutter is handed over as a function, not called here: each call of it builds a separate
// cutter that the caller owns.
handheld::RasterTiles DriverRasterTiles() { return {MakeCutter, CompressTileHook}; }

}  // namespace raster
