// AddImage of a 2048 x 2048 8-bit map image in 256 x 256 tiles: with type 7
// (zlib) and type 8 (scan lines), against zlib's compress over the same
// tiles alone (the cutting, the hook and the tile stream are the cutter's
// own cost on top).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "export/rastercutter.h"
#include "testing/tempdir.h"

namespace {

// The image side must stay a multiple of kTile, since Tiles() steps in whole tiles and would
// otherwise read past the image; 2048 / 256 gives 8 x 8 = 64 tiles.
constexpr std::uint32_t kSize = 2048;
constexpr std::uint16_t kTile = 256;

// Streets, a river, parks and label-like specks: what a rendered map holds.
const std::vector<std::uint8_t>& MapImage() {
  // Built on the first call and then shared, so the references and data pointers handed out stay
  // valid for the whole run.
  static const std::vector<std::uint8_t> image = [] {
    std::vector<std::uint8_t> p(std::size_t{kSize} * kSize);
    for (std::uint32_t y = 0; y < kSize; ++y) {
      for (std::uint32_t x = 0; x < kSize; ++x) {
        std::uint8_t v = 10;
        // The order of these rules matters, as a later one paints over an earlier: at x = 97, y =
        // 40 the street sets 200, then the park rule makes it 60.
        if (x % 97 < 4 || y % 83 < 4) v = 200;
        if ((x / 300 + y / 260) % 5 == 0 && x % 300 > 40 && y % 260 > 30) v = 60;
        if (std::fabs(static_cast<double>(y) - (1000 + 300 * std::sin(x / 170.0))) < 20) v = 120;
        if ((x * 7 + y * 13) % 1009 == 0) v = 255;
        p[std::size_t{y} * kSize + x] = v;
      }
    }
    return p;
  }();
  return image;
}

std::vector<std::vector<std::uint8_t>> Tiles() {
  const auto& im = MapImage();
  std::vector<std::vector<std::uint8_t>> tiles;
  for (std::uint32_t ty = 0; ty < kSize; ty += kTile) {
    for (std::uint32_t tx = 0; tx < kSize; tx += kTile) {
      std::vector<std::uint8_t> t;
      for (std::uint32_t y = 0; y < kTile; ++y) {
        // For the tile at tx = 256, ty = 256, row 0 starts at 256 * 2048 + 256 = 524544.
        const auto* row = im.data() + std::size_t{ty + y} * kSize + tx;
        t.insert(t.end(), row, row + kTile);
      }
      tiles.push_back(std::move(t));
    }
  }
  return tiles;
}

void AddImage(benchmark::State& state, int type) {
  testing_support::TempDir dir;
  testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", dir.str());
  std::filesystem::create_directories(dir.path() / "C");
  const auto& im = MapImage();
  std::vector<std::uint8_t> palette(768, 0);
  for (auto _ : state) {
    // Setting up and closing the cutter are kept off the clock, so that the rate reflects
    // AddImage.
    state.PauseTiming();
    raster::FesoRasterCutter cutter;
    cutter.SetCompressionHook(raster::CompressTileHook, nullptr);
    cutter.Open("C:\\bench.fes", 3, 8);
    state.ResumeTiming();
    cutter.AddImage(12, 0, 0, {0x70000000, 0x70000000, 0x71000000, 0x71000000}, kSize, kSize, kTile, kTile, 8,
                    im.data(), type, palette.data(), nullptr, 0, 1, 0);
    state.PauseTiming();
    state.counters["stored"] = static_cast<double>(cutter.GetCurrentSize() - 1024);
    cutter.Close();
    state.ResumeTiming();
  }
  // Counts uncompressed pixels, 4194304 bytes per iteration, as the zlib peer does, so the two
  // rates compare directly.
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}

void BM_AddImageZlib(benchmark::State& state) { AddImage(state, 7); }
void BM_AddImageScanLines(benchmark::State& state) { AddImage(state, 8); }

void BM_ZlibCompressTilesAlone(benchmark::State& state) {
  const auto tiles = Tiles();
  // compressBound gives the worst case for one 65536-byte tile, so this buffer can be reused for
  // each of them.
  std::vector<std::uint8_t> out(compressBound(kTile * kTile));
  for (auto _ : state) {
    std::size_t total = 0;
    for (const auto& t : tiles) {
      // compress reads n as the room available and overwrites it with the compressed length, so it
      // must be reset for every tile.
      uLongf n = static_cast<uLongf>(out.size());
      compress(out.data(), &n, t.data(), static_cast<uLong>(t.size()));
      total += n;
    }
    state.counters["stored"] = static_cast<double>(total);
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * std::int64_t{kSize} * kSize);
}

}  // namespace

BENCHMARK(BM_ZlibCompressTilesAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddImageZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddImageScanLines)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
