/*
 * Feeds made-up bitmaps to FesoRasterCutter, closes it, and parses the written map again with the
 * readers from raster_test, so that tiles can be compared with the source pixel by pixel. A test
 * follows one order: Open or OpenOnStream, then AddImage, then Close, and only after that are the
 * bytes read back from disk. The fixture maps the C: drive to a temporary directory, which also
 * lets tests check which files remain. Further tests cover images split at the 180th meridian,
 * refused calls, output to a caller's stream and a disk that fills up during Close.
 */
#include "export/rastercutter.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "blockreader.h"
#include "decoders.h"
#include "fesoreader.h"
#include "platform/files.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using raster::FesoRasterCutter;

namespace {

using raster_test::Block;
using raster_test::PixelBits;
using raster_test::ReadBlock;
using raster_test::RowBytes;

// The ends of the x range, in units of 1/8388608 degree with 256 added to the longitude. (256 -
// 180) * 8388608 is 0x26000000; (256 + 180) * 8388608 is 0xDA000000, and kEast is one unit less.
constexpr std::uint32_t kWest = 0x26000000, kEast = 0xD9FFFFFF;

struct Image {
  std::uint32_t width = 0, height = 0;
  int bits = 8;
  Bytes pixels;  // rows padded to 4 bytes
  Bytes palette;
};

// Padding bytes are filled like pixel bytes, so rows must be compared by pixel and not as whole
// byte ranges. The caller's rng carries on between calls, so the images depend on the order in
// which they are made.
Image RandomImage(std::mt19937& rng, std::uint32_t w, std::uint32_t h, int bits, bool runs) {
  Image im{w, h, bits, Bytes(std::size_t{RowBytes(w, bits)} * h), {}};
  for (std::size_t i = 0; i < im.pixels.size(); ++i) {
    // Runs of equal bytes and repeated rows, so the encoders have work.
    im.pixels[i] = runs ? static_cast<std::uint8_t>((i / 37) % 5 + (i / RowBytes(w, bits) / 9) % 3)
                        : static_cast<std::uint8_t>(rng());
  }
  // Three bytes for each of the 2^bits colours: 48 bytes at 4 bits, 768 at 8. At 24 bits the
  // palette stays empty, and the depth test then passes a null pointer for it.
  if (bits <= 8)
    for (int i = 0; i < (3 << bits); ++i) im.palette.push_back(static_cast<std::uint8_t>(i * 7));
  return im;
}

// Every pixel of the block's tiles equals the source's, under the flags.
::testing::AssertionResult SameAsSource(const Block& b, const Image& im, std::uint32_t xFrom, bool bottomUp,
                                        bool tilesBottomUp) {
  // Columns, rounded up so that a partial last one counts: 300 pixels in tiles of 128 give 3.
  const std::uint32_t C = (b.width + b.tileWidth - 1) / b.tileWidth;
  const std::uint32_t srcRow = RowBytes(im.width, im.bits);
  for (std::size_t k = 0; k < b.tiles.size(); ++k) {
    // Tiles lie row by row, so with 3 columns tile 4 is row 1, column 1.
    const std::uint32_t i = static_cast<std::uint32_t>(k / C), j = static_cast<std::uint32_t>(k % C);
    // The tile's height comes from its unpacked size: 128 * 44 bytes at 44 bytes a row is 128
    // rows. A short last tile row thus needs no case of its own.
    const std::uint32_t h = static_cast<std::uint32_t>(b.tiles[k].size()) /
                            RowBytes((j + 1 == C && b.width % b.tileWidth) ? b.width % b.tileWidth : b.tileWidth, im.bits);
    // Only the last column can be narrower, 300 % 128 = 44. A remainder of 0 means that it is full
    // width, hence the second condition.
    const std::uint32_t tw = (j + 1 == C && b.width % b.tileWidth) ? b.width % b.tileWidth : b.tileWidth;
    const std::uint32_t r = RowBytes(tw, im.bits);
    // Tile row 0 is the top of the picture, which a bottom-up source keeps at the end of its
    // buffer. With height 200 and tiles of 128, row 0 starts at source row 200 - 0 - 128 = 72, and
    // row 1, 72 high, at 200 - 128 - 72 = 0.
    const std::uint32_t first = bottomUp ? b.height - b.tileHeight * i - h : b.tileHeight * i;
    for (std::uint32_t row = 0; row < h; ++row) {
      const std::uint8_t* src = im.pixels.data() + std::size_t{first + row} * srcRow;
      // Rows are mirrored within the tile only when source and tiles run in different directions;
      // with both flags equal the order is kept.
      const std::uint32_t t = bottomUp != tilesBottomUp ? h - row - 1 : row;
      const std::uint8_t* dst = b.tiles[k].data() + std::size_t{t} * r;
      for (std::uint32_t x = 0; x < tw; ++x) {
        // xFrom is the source column where this block begins. It is 0 except for the second part
        // of a split image.
        if (PixelBits(src, xFrom + j * b.tileWidth + x, im.bits) != PixelBits(dst, x, im.bits))
          return ::testing::AssertionFailure() << "tile " << i << "," << j << " row " << row << " pixel " << x;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Tests name files as "C:\\name"; the environment variable makes the platform layer place them in
// the temporary root's directory C, where File and RootFiles look.
class Cutter : public ::testing::Test {
 protected:
  Cutter() { fs::create_directories(root.path() / "C"); }
  // The limit is set through a free function and would outlast the fixture, so it is lifted here
  // even if a test ends early.
  ~Cutter() override { platform::SimulateDiskFullAfter(-1); }
  // A file that cannot be opened gives an empty vector, not an error.
  Bytes File(const char* name) const {
    std::ifstream in(root.path() / "C" / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The directory's order is unspecified, so comparing the result with a fixed list works only
  // while at most one file is expected.
  std::vector<std::string> RootFiles() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root.path() / "C")) out.push_back(e.path().filename());
    return out;
  }
  testing_support::TempDir root;
  // Must stay declared after root, whose path it takes: members are initialised in order of
  // declaration.
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", root.str()};
};

// Takes 8-bit blocks only, since each pixel is one byte that indexes the palette. If the file
// cannot be opened, nothing is written and no failure is reported.
void WritePng(const std::string& path, const Block& b, const Image& im) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // No error handler was passed above, so libpng reports an error by jumping back to this point.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, b.width, b.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::uint32_t C = (b.width + b.tileWidth - 1) / b.tileWidth;
  std::vector<png_byte> line(std::size_t{b.width} * 3);
  for (std::uint32_t y = 0; y < b.height; ++y) {
    // Tiles hold their rows top-down here (bottom-up source, tiles not).
    const std::uint32_t i = y / b.tileHeight, t = y % b.tileHeight;
    for (std::uint32_t x = 0; x < b.width; ++x) {
      const std::uint32_t j = x / b.tileWidth;
      const std::uint32_t tw = (j + 1 == C && b.width % b.tileWidth) ? b.width % b.tileWidth : b.tileWidth;
      const Bytes& tile = b.tiles[std::size_t{i} * C + j];
      // With 300 pixels in tiles of 64 there are 5 columns. Pixel x = 200, y = 70 lies in tile 1 *
      // 5 + 3 = 8, at byte 6 * 64 + 8 = 392.
      const std::uint8_t v = tile[std::size_t{t} * RowBytes(tw, 8) + x % b.tileWidth];
      for (int c = 0; c < 3; ++c) line[std::size_t{x} * 3 + c] = b.palette[std::size_t{v} * 3 + c];
    }
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
  (void)im;
}

}  // namespace

TEST_F(Cutter, ImagesOfEveryDepthTypeAndFlagComeBackPixelForPixel) {
  std::mt19937 rng(5);
  struct Shape {
    std::uint32_t w, h;
    // 300x200 cuts both the last column and the last row, 256x128 divides evenly, and 50x30 leaves
    // a last row 2 pixels high. Its 10-pixel tiles also start inside a byte at 1 bit per pixel.
    std::uint16_t tw, th;
  } shapes[] = {{300, 200, 128, 128}, {256, 128, 64, 64}, {50, 30, 10, 7}};
  int checked = 0;
  for (int big : {0, 1}) {
    for (int bits : {1, 4, 8, 24}) {
      for (const Shape& s : shapes) {
        for (int type : {0, 1, 2, 3, 6, 7, 8}) {
          // Each depth adds 21 images (3 shapes, 7 types), and 21 % 4 = 1, so a given shape and
          // type meets a different combination at each of the four depths. For the first shape and
          // type 0 the counts are 0, 21, 42 and 63, giving flags 0, 1, 2 and 3. Changing the
          // number of shapes or types can break this.
          const int flags = checked++ % 4;  // the four flag combinations in turn
          const bool bottomUp = flags & 1, tilesBottomUp = flags & 2;
          SCOPED_TRACE(testing::Message() << "big " << big << " bits " << bits << " " << s.w << "x" << s.h << " tiles "
                                          << s.tw << "x" << s.th << " type " << type << " flags " << flags);
          // Even types get pixels with runs, odd ones random bytes.
          const Image im = RandomImage(rng, s.w, s.h, bits, type % 2 == 0);
          FesoRasterCutter c;
          c.SetBigEndian(big);
          c.SetCompressionHook(raster::CompressTileHook, nullptr);
          ASSERT_EQ(c.Open("C:\\map.fes", 3, 8), 0);
          const geoRect rect{0x70000000, 0x70000000, 0x71000000, 0x71000000};
          ASSERT_EQ(c.AddImage(13, 1, 5, rect, s.w, s.h, s.tw, s.th, bits, im.pixels.data(), type,
                               im.palette.empty() ? nullptr : im.palette.data(), nullptr, 0, bottomUp, tilesBottomUp),
                    0);
          ASSERT_EQ(c.Close(), 0);
          const Bytes file = File("map.fes");
          const raster_test::FesoFile f = raster_test::FesoParser(file, big).Parse();
          ASSERT_TRUE(f.ok) << f.error;
          ASSERT_EQ(f.sections.size(), 1u);
          ASSERT_EQ(f.sections[0].grids.size(), 1u);
          const raster_test::FesoGrid& g = f.sections[0].grids[0];
          EXPECT_EQ(g.dataOffset + g.dataLength, file.size()) << "the block ends the file";
          Block b;
          ASSERT_TRUE(ReadBlock(file, g, big, b));
          EXPECT_EQ(b.width, s.w);
          EXPECT_EQ(b.bits, static_cast<std::uint32_t>(bits));
          EXPECT_EQ(b.type, static_cast<std::uint32_t>(type));
          // The grid holds the last index, not the count: 50 pixels in tiles of 10 give lastColumn
          // 4.
          EXPECT_EQ(g.lastColumn + 1u, (s.w + s.tw - 1) / s.tw);
          EXPECT_EQ(g.lastRow + 1u, (s.h + s.th - 1) / s.th);
          EXPECT_TRUE(SameAsSource(b, im, 0, bottomUp, tilesBottomUp));
          if (type == 0) {
            for (bool raw : b.rawStored) EXPECT_TRUE(raw);
          }
        }
      }
    }
  }
}

TEST_F(Cutter, ThreeHundredByTwoHundredInTilesOf128) {
  std::mt19937 rng(9);
  const Image im = RandomImage(rng, 300, 200, 8, false);
  FesoRasterCutter c;
  EXPECT_EQ(c.GetCurrentSize(), 0u) << "before Open";
  c.SetCompressionHook(raster::CompressTileHook, nullptr);
  ASSERT_EQ(c.Open("C:\\map.fes", 3, 8), 0);
  EXPECT_EQ(c.GetCurrentSize(), 1024u);
  // The final 1, 0 mean a bottom-up source and top-down tiles; SameAsSource below must be given
  // the same pair.
  ASSERT_EQ(c.AddImage(12, 0, 0, {0x70000000, 0x70000000, 0x71000000, 0x71000000}, 300, 200, 128, 128, 8,
                       im.pixels.data(), 1, im.palette.data(), nullptr, 0, 1, 0),
            0);
  ASSERT_EQ(c.Close(), 0);
  const Bytes file = File("map.fes");
  const raster_test::FesoFile f = raster_test::FesoParser(file, false).Parse();
  ASSERT_TRUE(f.ok);
  const raster_test::FesoGrid& g = f.sections[0].grids[0];
  EXPECT_EQ(g.lastColumn, 2);
  EXPECT_EQ(g.lastRow, 1);
  EXPECT_EQ(g.cells[0], 784u) << "16 header bytes and 768 palette bytes";
  Block b;
  ASSERT_TRUE(ReadBlock(file, g, false, b));
  ASSERT_EQ(b.tiles.size(), 6u);
  EXPECT_EQ(b.tiles[2].size(), 128u * 44u) << "the last column is 44 pixels wide";
  EXPECT_EQ(b.tiles[3].size(), 72u * 128u) << "the last row is 72 pixels high";
  for (std::size_t k = 0; k < b.tiles.size(); ++k) {
    EXPECT_TRUE(b.rawStored[k]) << "random pixels do not shrink: stored raw, h x r bytes";
  }
  EXPECT_TRUE(SameAsSource(b, im, 0, true, false));
}

TEST_F(Cutter, AMapImageAcrossTheMeridianBecomesTwoRecords) {
  // A small map in palette colours: land, a river, streets and a park.
  const std::uint32_t W = 300, H = 200;
  Image im{W, H, 8, Bytes(std::size_t{RowBytes(W, 8)} * H), {}};
  const std::uint8_t colours[][3] = {{236, 230, 214}, {120, 170, 230}, {255, 255, 255}, {150, 200, 120}, {90, 90, 90}};
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) im.palette.push_back(i < 5 ? colours[i][c] : 0);
  // Later tests overwrite earlier ones: the park covers the streets, the river covers both, and
  // the diagonal lies on top.
  for (std::uint32_t y = 0; y < H; ++y) {
    for (std::uint32_t x = 0; x < W; ++x) {
      std::uint8_t v = 0;
      if (x % 40 < 3 || y % 40 < 3) v = 2;
      if (x > 200 && x < 260 && y > 50 && y < 110) v = 3;
      if (std::abs(static_cast<double>(y) - (100 + 40 * std::sin(x / 30.0))) < 8) v = 1;
      if (x == y) v = 4;
      im.pixels[std::size_t{H - 1 - y} * RowBytes(W, 8) + x] = v;  // bottom-up, as the export's bitmaps
    }
  }
  // 170 degrees east to 170 degrees west.
  const std::uint32_t x170E = static_cast<std::uint32_t>((256.0 + 170.0) * 8388608.0);
  const std::uint32_t x170W = static_cast<std::uint32_t>((256.0 - 170.0) * 8388608.0);
  FesoRasterCutter c;
  c.SetCompressionHook(raster::CompressTileHook, nullptr);
  ASSERT_EQ(c.Open("C:\\map.fes", 3, 8), 0);
  // The left bound, 426 * 8388608 = 0xD5000000, is greater than the right, 0x2B000000. That is how
  // a rectangle across the 180th meridian looks to the cutter.
  ASSERT_EQ(c.AddImage(12, 0, 0, {x170E, 0x70000000, x170W, 0x71000000}, W, H, 64, 64, 8, im.pixels.data(), 8,
                       im.palette.data(), nullptr, 0, 1, 0),
            0);
  ASSERT_EQ(c.Close(), 0);
  const Bytes file = File("map.fes");
  const raster_test::FesoFile f = raster_test::FesoParser(file, false).Parse();
  ASSERT_TRUE(f.ok);
  const auto& entries = f.sections[0].entries;
  ASSERT_EQ(entries.size(), 2u);
  // Sorted by left x: the eastern part (from 0x26000000) comes first.
  EXPECT_EQ(entries[0].x1, kWest);
  EXPECT_EQ(entries[0].x2, x170W);
  EXPECT_EQ(entries[1].x1, x170E);
  EXPECT_EQ(entries[1].x2, kEast);
  // Named by their place in the picture: west is its left part, from 170 degrees east to kEast,
  // and east the rest, from kWest on. The grids follow the sorted entries, so the picture's left
  // part is grid 1.
  Block west, east;
  ASSERT_TRUE(ReadBlock(file, f.sections[0].grids[1], false, west));
  ASSERT_TRUE(ReadBlock(file, f.sections[0].grids[0], false, east));
  EXPECT_EQ(west.width + east.width, W);
  // The left part spans 83886079 units and the right 83886080, so 300 * 83886079 / 167772159 is
  // just under 150. The lost fraction goes to the other part, which is 151 wide.
  EXPECT_EQ(west.width, 149u) << "the eastern bound lies one unit short of 180 degrees; truncated";
  EXPECT_TRUE(SameAsSource(west, im, 0, true, false));
  EXPECT_TRUE(SameAsSource(east, im, west.width, true, false));
  // One part seen whole, as a PNG to look at.
  if (const char* out = std::getenv("QARN_RASTER_PNG")) {
    FesoRasterCutter whole;
    ASSERT_EQ(whole.Open("C:\\whole.fes", 3, 8), 0);
    whole.SetCompressionHook(raster::CompressTileHook, nullptr);
    // WritePng reads tile rows top-down, so the last flag has to stay 0 here.
    whole.AddImage(12, 0, 0, {0x70000000, 0x70000000, 0x71000000, 0x71000000}, W, H, 64, 64, 8, im.pixels.data(), 8,
                   im.palette.data(), nullptr, 0, 1, 0);
    ASSERT_EQ(whole.Close(), 0);
    const Bytes wf = File("whole.fes");
    const raster_test::FesoFile ff = raster_test::FesoParser(wf, false).Parse();
    Block b;
    ASSERT_TRUE(ReadBlock(wf, ff.sections[0].grids[0], false, b));
    WritePng(out, b, im);
  }
  // A rectangle whose two sides are both empty is one part.
  FesoRasterCutter one;
  ASSERT_EQ(one.Open("C:\\one.fes", 3, 8), 0);
  // Cut at the meridian, this would run from kEast to kEast and from kWest to kWest, both of width
  // 0.
  ASSERT_EQ(one.AddImage(12, 0, 0, {kEast, 0x70000000, kWest, 0x71000000}, W, H, 64, 64, 8, im.pixels.data(), 0,
                         im.palette.data(), nullptr, 0, 1, 0),
            0);
  EXPECT_EQ(one.Store().GetRecordCount(8), 1u);
  one.Close();
}

TEST_F(Cutter, RefusalsModesAndSingleCellRecords) {
  std::mt19937 rng(3);
  const Image im = RandomImage(rng, 300, 20, 8, true);
  const geoRect rect{0x70000000, 0x70000000, 0x71000000, 0x71000000};
  FesoRasterCutter c;
  EXPECT_EQ(c.AddImage(1, 0, 0, rect, 300, 20, 1, 1, 8, im.pixels.data(), 0, im.palette.data(), nullptr, 0, 0, 0), -3)
      << "not opened";
  ASSERT_EQ(c.Open("C:\\map.fes", 3, 8), 0);
  // 300 columns of one-pixel tiles do not fit the grid record's bytes.
  EXPECT_EQ(c.AddImage(1, 0, 0, rect, 300, 20, 1, 1, 8, im.pixels.data(), 0, im.palette.data(), nullptr, 0, 0, 0),
            FesoRasterCutter::kTooManyTiles);
  // A refused image must leave neither a record nor tile bytes, so that the same cutter can go on
  // being used, as the following lines do.
  EXPECT_EQ(c.Store().GetRecordCount(8), 0u);
  EXPECT_EQ(c.GetCurrentSize(), 1024u) << "nothing went into the tile stream";
  EXPECT_TRUE(c.AddSection(4));
  // The caller writes the cell's data to the tile stream itself; AddSingleCellRecord is then told
  // only its length, 6.
  c.GetTileStream()->Write("record", 6);
  EXPECT_EQ(c.AddSingleCellRecord(10, 1, rect, 6), 0);
  ASSERT_EQ(c.Store().GetRecordCount(4), 1u);
  EXPECT_EQ(c.Store().Section(4)->records[0]->cellCount, 1u);
  EXPECT_EQ(c.Close(), 0);
  const raster_test::FesoFile f = raster_test::FesoParser(File("map.fes"), false).Parse();
  ASSERT_TRUE(f.ok);
  // The section for level 8 made by Open is written although it has no records, so the one added
  // for 4 comes second.
  ASSERT_EQ(f.sections.size(), 2u);
  EXPECT_EQ(f.sections[1].grids[0].dataLength, 6u);
  EXPECT_EQ(f.sections[1].grids[0].cells, std::vector<std::uint32_t>{0});

  FesoRasterCutter other;
  // In mode 2 AddImage still returns 0, so the result alone does not tell a caller whether the
  // image was stored.
  ASSERT_EQ(other.Open("C:\\two.fes", 2, 8), 0);
  EXPECT_EQ(other.AddImage(1, 0, 0, rect, 30, 20, 16, 16, 8, im.pixels.data(), 0, im.palette.data(), nullptr, 0, 0, 0),
            0);
  EXPECT_EQ(other.Store().GetRecordCount(8), 0u) << "only mode 3 adds images";
}

TEST_F(Cutter, OnAStreamTheWorkingFileIsAppendedAndRemoved) {
  std::mt19937 rng(4);
  const Image im = RandomImage(rng, 64, 64, 8, true);
  CFile out("C:\\out.bin", CFile::modeCreate | CFile::modeReadWrite);
  // Bytes already in the stream show that the map is appended after them and does not replace
  // them.
  out.Write("HEAD", 4);
  FesoRasterCutter c;
  c.SetCompressionHook(raster::CompressTileHook, nullptr);
  ASSERT_EQ(c.OpenOnStream(&out, 3, 8), 0);
  EXPECT_EQ(c.WorkingPath().rfind("c:\\RasCutter", 0), 0u);
  EXPECT_EQ(c.WorkingPath().substr(c.WorkingPath().size() - 4), ".ind");
  ASSERT_EQ(c.AddImage(12, 0, 0, {0x70000000, 0x70000000, 0x71000000, 0x71000000}, 64, 64, 32, 32, 8,
                       im.pixels.data(), 7, im.palette.data(), nullptr, 0, 1, 1),
            0);
  // The cutter must be closed before the stream, as its Close is what copies the working file into
  // out.
  ASSERT_EQ(c.Close(), 0);
  out.Close();
  EXPECT_EQ(RootFiles(), std::vector<std::string>{"out.bin"}) << "no working file left";
  Bytes file = File("out.bin");
  ASSERT_GT(file.size(), 4u);
  // The map's offsets count from its own start, so the four bytes of "HEAD" must go before
  // parsing.
  file.erase(file.begin(), file.begin() + 4);
  const raster_test::FesoFile f = raster_test::FesoParser(file, false).Parse();
  ASSERT_TRUE(f.ok);
  Block b;
  ASSERT_TRUE(ReadBlock(file, f.sections[0].grids[0], false, b));
  EXPECT_TRUE(SameAsSource(b, im, 0, true, true));
}

TEST_F(Cutter, AFailedCloseReportsAndLeavesNoWorkingFile) {
  std::mt19937 rng(6);
  const Image im = RandomImage(rng, 128, 128, 8, false);
  for (std::int64_t budget : {std::int64_t{10}, std::int64_t{2000}}) {
    SCOPED_TRACE(budget);
    CFile out("C:\\out.bin", CFile::modeCreate | CFile::modeReadWrite);
    FesoRasterCutter c;
    ASSERT_EQ(c.OpenOnStream(&out, 3, 8), 0);
    ASSERT_EQ(c.AddImage(12, 0, 0, {0x70000000, 0x70000000, 0x71000000, 0x71000000}, 128, 128, 64, 64, 8,
                         im.pixels.data(), 0, im.palette.data(), nullptr, 0, 1, 0),
              0);
    // Set only after AddImage has succeeded, so that the failure falls within Close. The four raw
    // tiles take 4 * 64 * 64 = 16384 bytes, far more than either budget.
    platform::SimulateDiskFullAfter(budget);  // 10: the store's write; 2000: the appended tiles
    EXPECT_NE(c.Close(), 0);
    platform::SimulateDiskFullAfter(-1);
    out.Abort();
    std::vector<std::string> files = RootFiles();
    // The caller's out.bin stays even after the failure; only the working file is the cutter's to
    // remove.
    EXPECT_EQ(files, std::vector<std::string>{"out.bin"}) << "no working file left";
  }
  // Without an output stream a failed Close removes the incomplete map.
  FesoRasterCutter c;
  ASSERT_EQ(c.Open("C:\\map.fes", 3, 8), 0);
  c.AddImage(12, 0, 0, {0x70000000, 0x70000000, 0x71000000, 0x71000000}, 128, 128, 64, 64, 8, im.pixels.data(), 0,
             im.palette.data(), nullptr, 0, 1, 0);
  platform::SimulateDiskFullAfter(10);
  EXPECT_EQ(c.Close(), -6);
  platform::SimulateDiskFullAfter(-1);
  EXPECT_FALSE(fs::exists(root.path() / "C" / "map.fes"));
}
