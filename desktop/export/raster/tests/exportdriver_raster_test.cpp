// Raster maps through the export driver: the ".FES" file (Windows CE) and
// the 'RMap' database (Palm OS) built from rendered images.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/drivertiles.h"
#include "fesoreader.h"
#include "handheld/exportdriver.h"
#include "map/dm.h"
#include "map/mem.h"
#include "platform/bytes.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "testing/image.h"
#include "testing/mapbuilder.h"
#include "testing/tempdir.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

// A bottom-up bitmap with its palette.
struct Picture {
  // Rows are padded to whole 32-bit words, as a DIB needs: 200 pixels at 8 bits give 200 bytes, 64
  // pixels at 1 bit give 8.
  Picture(int width, int height, int bits) : rowBytes(((width * bits + 31) / 32) * 4) {
    const int entries = bits <= 8 ? 1 << bits : 0;
    // The header and the palette share one buffer, because BITMAPINFO expects the colours directly
    // behind its 40 header bytes. With 8 bits that is 40 + 4 x 256 = 1064 bytes; above 8 bits
    // there is no palette at all.
    info.resize(40 + 4 * entries);
    auto* h = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
    h->biSize = 40;
    h->biWidth = width;
    // A positive height is what marks the rows as bottom-up.
    h->biHeight = height;
    h->biPlanes = 1;
    h->biBitCount = static_cast<WORD>(bits);
    pixels.resize(static_cast<std::size_t>(rowBytes) * height);
  }
  // The pointer leads into info's own storage, so it holds only as long as this Picture lives and
  // info is not resized.
  BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
  RGBQUAD& Colour(int i) { return Info()->bmiColors[i]; }
  int rowBytes;
  Bytes info;
  Bytes pixels;
};

// 8-bit: a colour ramp of 64 entries, a gradient with a diagonal band and a
// frame, so that a flipped or shifted dump is plain to see.
Picture MakeMap(int width, int height) {
  Picture p(width, height, 8);
  for (int i = 0; i < 256; ++i) {
    // RGBQUAD is ordered blue, green, red. The ramp index x * 63 / width stays within 0 to 62, so
    // the casts cut nothing off the colours in use; above that they wrap, which does not matter,
    // since no pixel takes those entries except the three set below.
    p.Colour(i) = RGBQUAD{static_cast<BYTE>(i * 4), static_cast<BYTE>(255 - i * 3), static_cast<BYTE>(i * 2), 0};
  }
  p.Colour(200) = RGBQUAD{0, 0, 0, 0};          // frame: black
  p.Colour(201) = RGBQUAD{255, 255, 255, 0};    // band: white
  p.Colour(202) = RGBQUAD{0, 0, 255, 0};        // top-left marker: red
  for (int row = 0; row < height; ++row) {
    // The variable row counts lines in memory from the bottom, y counts them from the top of the
    // picture. Band, frame and marker are placed by y.
    const int y = height - 1 - row;  // bottom-up
    for (int x = 0; x < width; ++x) {
      // The later tests win over the earlier ones: the frame covers the ramp and the ends of the
      // diagonal, and the marker covers the diagonal near the top-left corner. The marker starts
      // at pixel 4 and the frame is 2 wide, so the two do not overlap.
      std::uint8_t v = static_cast<std::uint8_t>((x * 63) / width);
      if (std::abs(x - y) < 4) v = 201;
      if (x < 2 || y < 2 || x >= width - 2 || y >= height - 2) v = 200;
      if (x >= 4 && x < 20 && y >= 4 && y < 20) v = 202;
      p.pixels[static_cast<std::size_t>(row) * p.rowBytes + x] = v;
    }
  }
  return p;
}

// Coordinates are unsigned, with 2^23 units to the degree and 256 degrees added, so that negative
// degrees stay positive. Longitude -71 becomes 185 x 2^23 = 0x5C800000.
constexpr std::uint32_t kDeg = 1u << 23;
// Latitude is turned round, so y grows to the south and north gives the smaller value. A rectangle
// across the 180th meridian ends up with its east edge below its west edge: 179 gives 0xD9800000
// and -179 gives 0x26800000.
geoRect Rect(double west, double north, double east, double south) {
  return geoRect{static_cast<std::uint32_t>((west + 256) * kDeg), static_cast<std::uint32_t>((256 - north) * kDeg),
                 static_cast<std::uint32_t>((east + 256) * kDeg), static_cast<std::uint32_t>((256 - south) * kDeg)};
}

Bytes Content(CFile& f) {
  f.SeekToBegin();
  Bytes b(static_cast<std::size_t>(f.GetLength()));
  // The buffer is cut to what Read delivered, so a short read shows as a difference in length and
  // not as trailing zeros. The file position is left behind the last byte read.
  b.resize(f.Read(b.data(), static_cast<UINT>(b.size())));
  return b;
}

// A driver cutting with map production's raster tile cutter.
struct Driver : CExportDriver {
  // A CExportDriver has no cutter of its own and takes no images until it is given one;
  // NothingToWrite shows the bare case.
  Driver() { SetRasterTiles(raster::DriverRasterTiles()); }
};

class ExportRasterTest : public ::testing::Test {
 protected:
  ExportRasterTest() {
    // The link makes the C: drive under the desktop root lead to the directory above the map
    // folder. What the driver writes to target.folder then lands where File(), Exists() and
    // Files() look.
    fs::create_directory_symlink(fs::path(folder.linuxFolder()).parent_path(), desk.path() / "C");
    std::strcpy(target.folder, "C:\\My Documents");
    target.tileWidth = 64;
    target.tileHeight = 64;
    target.compression = 8;
  }
  // Lifts the simulated disk limit even when a test stops early; otherwise the tests after it
  // would fail to write.
  ~ExportRasterTest() override { platform::SimulateDiskFullAfter(-1); }

  Bytes File(const std::string& name) const {
    std::ifstream in(fs::path(folder.linuxFolder()) / name, std::ios::binary);
    // A file that is missing or cannot be opened reads as no bytes.
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool Exists(const std::string& name) const { return fs::exists(fs::path(folder.linuxFolder()) / name); }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.linuxFolder())) names.push_back(e.path().filename());
    return names;
  }

  // Two images, the second across the 180th meridian.
  void AddTwo(Driver& d, bool bmp = false) {
    Picture a = MakeMap(200, 120);
    Picture b = MakeMap(128, 64);
    // An ASSERT in a helper only leaves the helper. The calling test runs on, with fewer images
    // than it expects.
    ASSERT_EQ(d.WriteRasterTiles(a.Info(), a.pixels.data(), Rect(-71, 44, -70, 43), 12, 3, 7, bmp), 0);
    ASSERT_EQ(d.WriteRasterTiles(b.Info(), b.pixels.data(), Rect(179, -16, -179, -17), 12, 3, 8, bmp), 0);
  }

  // Reads a database back through the Palm database calls, one byte vector for each record in
  // index order, and puts its type in *type. The database is deleted at the end, so a map can be
  // read this way once.
  std::vector<Bytes> ReadWithLibrary(const std::string& name, UInt32* type) {
    std::vector<Bytes> out;
    const LocalID id = DmFindDatabase(0, name.c_str());
    EXPECT_NE(id, 0u) << name;
    if (!id) return out;
    EXPECT_EQ(DmDatabaseInfo(0, id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, type, nullptr),
              0);
    DmOpenRef db = DmOpenDatabase(0, id, dmModeReadOnly);
    EXPECT_NE(db, nullptr);
    if (!db) return out;
    for (UInt16 i = 0; i < DmNumRecords(db); ++i) {
      MemHandle h = DmQueryRecord(db, i);
      if (!h) break;
      const auto* p = static_cast<const std::uint8_t*>(MemHandleLock(h));
      // The bytes are copied while the handle is locked, as the pointer is good only until the
      // unlock.
      out.emplace_back(p, p + MemHandleSize(h));
      MemHandleUnlock(h);
    }
    EXPECT_EQ(DmCloseDatabase(db), 0);
    // Deletion has to follow the close, since an open database cannot be deleted.
    EXPECT_EQ(DmDeleteDatabase(0, id), 0);
    return out;
  }

  mapbuilder::MapFolder folder;
  testing_support::TempDir desk;
  // Members are built in the order they are declared, so desk must stand before env, which takes
  // its value from desk.str(). Both are ready when the constructor body makes the link.
  testing_support::ScopedEnv env{"QARN_DESKTOP_ROOT", desk.str()};
  ExportAreaInfo target;
  // The zero in the middle shows that the block is carried by its length and not as a C string.
  const Bytes info = {'i', 'n', 'f', 'o', 0, 9};
};

// Checks a finished tile file in the given byte order. The magic compares equal in both orders
// because the parser swaps it, while the header data is compared as raw bytes and is the same in
// both. An empty info leaves only the two leading bytes.
void ExpectTileFile(const Bytes& bytes, bool big, const Bytes& info) {
  const raster_test::FesoFile f = raster_test::FesoParser(bytes, big).Parse();
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_EQ(f.magic, 0x4F534546u);
  // The information record leads the header data: 4097 little-endian.
  Bytes want = {0x01, 0x10};
  want.insert(want.end(), info.begin(), info.end());
  EXPECT_EQ(f.headerData, want);
  ASSERT_EQ(f.sections.size(), 1u);
  EXPECT_EQ(f.sections[0].key, 8u);
  // The first image, and the second in its west and east parts.
  ASSERT_EQ(f.sections[0].entries.size(), 3u);
}

TEST_F(ExportRasterTest, WindowsCeMapIsTheStreamAsFesFile) {
  Driver d;
  target.deviceKind = kDeviceWinCE;
  d.SetTarget(target);
  d.SetInfoBlock(info.data(), static_cast<std::uint32_t>(info.size()));
  AddTwo(d);
  int withMargin = 0, estimate = 0;
  d.GetMapSize(&withMargin, &estimate);
  EXPECT_GT(estimate, 1024);
  EXPECT_EQ(withMargin, estimate + 8192);
  // With false the driver keeps its stream after writing, which the comparison with MapStream()
  // below depends on. With true it drops stream and tiles, as the second half of this test checks.
  ASSERT_EQ(d.WriteMap("Coast", false), kExportOk);
  const Bytes fes = File("Coast.FES");
  EXPECT_EQ(fes, Content(*d.MapStream()));
  // The magic follows two 4-byte words, the header length and the version, so it takes bytes 8 to
  // 11.
  EXPECT_EQ(std::string(fes.begin() + 8, fes.begin() + 12), "FESO");
  ExpectTileFile(fes, false, info);

  // Into a stream, the same bytes.
  Driver s;
  s.SetTarget(target);
  s.SetInfoBlock(info.data(), static_cast<std::uint32_t>(info.size()));
  AddTwo(s);
  CMemFile out;
  ASSERT_EQ(s.WriteMapToStream("Coast", &out, true), kExportOk);
  EXPECT_EQ(Content(out), fes);
  EXPECT_EQ(s.MapStream(), nullptr);  // reset
  EXPECT_EQ(s.TileCount(), 0);
}

TEST_F(ExportRasterTest, PalmMapIsTheStreamInRMapRecords) {
  Driver d;
  target.deviceKind = kDevicePalmOS;
  d.SetTarget(target);
  d.SetInfoBlock(info.data(), static_cast<std::uint32_t>(info.size()));
  // Big enough for two records of the split form.
  Picture a = MakeMap(400, 400);
  // Uneven pixel values, with compression switched off below, keep the image at its 160000 bytes.
  // That is more than the 64 KB a Palm record can hold, so the map must be split.
  for (std::size_t i = 0; i < a.pixels.size(); ++i) a.pixels[i] = static_cast<std::uint8_t>(i * 7919 >> 3);
  target.compression = 0;
  d.SetTarget(target);
  ASSERT_EQ(d.WriteRasterTiles(a.Info(), a.pixels.data(), Rect(-71, 44, -70, 43), 12, 3, 7, false), 0);
  AddTwo(d);
  ASSERT_EQ(d.WriteMap("A map name that is longer than 32 bytes", false), kExportOk);
  const Bytes stream = Content(*d.MapStream());
  UInt32 type = 0;
  // The name is cut to its first 32 characters, the last being the 3 of "32", and only then gets
  // its extension.
  const auto records = ReadWithLibrary("A map name that is longer than 3.PDB", &type);
  EXPECT_EQ(type, platform::FourCC("RMap"));
  ASSERT_GE(records.size(), 2u);
  Bytes joined;
  for (const Bytes& r : records) joined.insert(joined.end(), r.begin(), r.end());
  // The records joined end to end are the stream itself, so the split adds no bytes of its own to
  // a record.
  EXPECT_EQ(joined, stream);
  EXPECT_EQ(std::string(stream.begin() + 8, stream.begin() + 12), "OSEF");
  const raster_test::FesoFile f = raster_test::FesoParser(stream, true).Parse();
  ASSERT_TRUE(f.ok) << f.error;
  // One entry comes from the large image and three from AddTwo().
  EXPECT_EQ(f.sections[0].entries.size(), 4u);
  Bytes want = {0x01, 0x10};
  want.insert(want.end(), info.begin(), info.end());
  EXPECT_EQ(f.headerData, want);
}

TEST_F(ExportRasterTest, PalmMapIntoAStream) {
  Driver d;
  target.deviceKind = kDevicePalmOS;
  d.SetTarget(target);
  AddTwo(d);
  CMemFile out;
  ASSERT_EQ(d.WriteMapToStream("M", &out, false), kExportOk);
  const Bytes db = Content(out);
  // A Palm database file starts with a 78-byte header and has 8 bytes in the record list for each
  // record, so 86 is the least for one record.
  ASSERT_GT(db.size(), 86u);
  // The type stands at byte 60 of the header and the creator at byte 64; both are compared at
  // once.
  EXPECT_EQ(std::string(db.begin() + 60, db.begin() + 68), "RMapZTAP");
  const Bytes stream = Content(*d.MapStream());
  // One record: the whole stream after the record list.
  EXPECT_EQ(Bytes(db.end() - static_cast<std::ptrdiff_t>(stream.size()), db.end()), stream);
  ExpectTileFile(stream, true, {});
  EXPECT_TRUE(Files().empty());  // no scratch file left behind
}

TEST_F(ExportRasterTest, NothingToWrite) {
  {
    CExportDriver bare;  // no cutter given
    target.deviceKind = kDeviceWinCE;
    bare.SetTarget(target);
    Picture a = MakeMap(64, 64);
    EXPECT_EQ(bare.WriteRasterTiles(a.Info(), a.pixels.data(), Rect(1, 2, 3, 1), 1, 1, 1, false), kExportNothing);
    EXPECT_EQ(bare.TileCount(), 0);
  }
  Driver d;
  EXPECT_EQ(d.WriteMap("M", false), kExportNothing);  // no target
  Picture a = MakeMap(64, 64);
  EXPECT_EQ(d.WriteRasterTiles(a.Info(), a.pixels.data(), Rect(1, 2, 3, 1), 1, 1, 1, false), kExportNothing);
  target.deviceKind = kDeviceWinCE;
  d.SetTarget(target);
  EXPECT_EQ(d.WriteMap("M", false), kExportNothing);  // no image
  // Another device kind writes nothing and says so; the map stays to be
  // written for a right target.
  target.deviceKind = 2;
  d.SetTarget(target);
  AddTwo(d);
  // The reset asked for here does not happen, because the write fails. The write below still finds
  // both images without adding them again.
  EXPECT_EQ(d.WriteMap("M", true), kExportNothing);
  EXPECT_TRUE(Files().empty());
  target.deviceKind = kDeviceWinCE;
  d.SetTarget(target);
  EXPECT_EQ(d.WriteMap("M", true), kExportOk);
  EXPECT_TRUE(Exists("M.FES"));
}

TEST_F(ExportRasterTest, PalmInvertsABlackFirstPaletteInTheCallersBuffer) {
  for (const std::int32_t kind : {kDevicePalmOS, kDeviceWinCE}) {
    SCOPED_TRACE(kind);
    Driver d;
    target.deviceKind = kind;
    target.compression = 0;
    d.SetTarget(target);
    Picture p(64, 64, 1);
    p.Colour(0) = RGBQUAD{0, 0, 0, 0};
    p.Colour(1) = RGBQUAD{255, 255, 255, 0};
    for (std::size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = static_cast<std::uint8_t>(i);
    // The driver works on the caller's pixels, not on a copy. For Palm OS they come back inverted
    // when palette entry 0 is black.
    ASSERT_EQ(d.WriteRasterTiles(p.Info(), p.pixels.data(), Rect(1, 2, 2, 1), 1, 1, 1, false), 0);
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
      // The picture has 64 rows of 8 bytes, so i runs to 511 and the cast keeps its low byte. Byte
      // 5 is 0xFA after the inversion.
      const auto want = static_cast<std::uint8_t>(kind == kDevicePalmOS ? ~i : i);
      ASSERT_EQ(p.pixels[i], want) << i;
    }
    // A palette that starts with white is left alone on either device.
    Picture w(64, 64, 1);
    w.Colour(0) = RGBQUAD{255, 255, 255, 0};
    w.pixels.assign(w.pixels.size(), 0x5A);
    ASSERT_EQ(d.WriteRasterTiles(w.Info(), w.pixels.data(), Rect(1, 2, 2, 1), 1, 1, 1, false), 0);
    EXPECT_EQ(w.pixels[0], 0x5A);
  }
}

TEST_F(ExportRasterTest, BmpDumpHasItsHeaderAndPixels) {
  Driver d;
  target.deviceKind = kDeviceWinCE;
  d.SetTarget(target);
  AddTwo(d, true);
  const Picture a = MakeMap(200, 120);
  const Bytes bmp = File("Kelvo0.bmp");
  const std::uint32_t infoSize = 40 + 4 * 256, imageSize = static_cast<std::uint32_t>(a.pixels.size());
  // 14 bytes of file header, 1064 of bitmap header and palette, and 200 x 120 = 24000 of pixels
  // make 25078.
  ASSERT_EQ(bmp.size(), 14 + infoSize + imageSize);
  EXPECT_EQ(bmp[0], 'B');
  EXPECT_EQ(bmp[1], 'M');
  EXPECT_EQ(platform::GetLE32(bmp.data() + 2), 14 + infoSize + imageSize);
  EXPECT_EQ(platform::GetLE32(bmp.data() + 6), 0u);
  // The word at 10 tells where the pixels start, which is behind the palette: 14 + 1064 = 1078.
  EXPECT_EQ(platform::GetLE32(bmp.data() + 10), 14 + infoSize);
  EXPECT_TRUE(std::equal(a.info.begin(), a.info.end(), bmp.begin() + 14));
  EXPECT_TRUE(std::equal(a.pixels.begin(), a.pixels.end(), bmp.begin() + 14 + infoSize));
  EXPECT_TRUE(Exists("Kelvo1.bmp"));

  // The dump's pixels as a picture.
  void* bits = nullptr;
  // The bitmap header lies at byte 14 of the file, which is not a multiple of 4. Copying it into
  // 32-bit words gives it the alignment BITMAPINFO needs.
  std::vector<std::uint32_t> header(infoSize / 4);
  std::memcpy(header.data(), bmp.data() + 14, infoSize);
  HBITMAP dib =
      CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(header.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  std::memcpy(bits, bmp.data() + 14 + infoSize, imageSize);
  const std::string png = (desk.path() / "kelvo0.png").string();
  ASSERT_TRUE(platform::gdi::SaveBitmapPng(dib, png.c_str()));
  DeleteObject(dib);
  EXPECT_EQ(testing_image::CompareWithReference(png, std::string(HANDHELD_TEST_IMAGES) + "/kelvo0.png"), "");
}

TEST_F(ExportRasterTest, FailuresLeaveNoFile) {
  for (const std::int32_t kind : {kDeviceWinCE, kDevicePalmOS}) {
    SCOPED_TRACE(kind);
    Driver d;
    target.deviceKind = kind;
    target.compression = 0;
    d.SetTarget(target);
    Picture a = MakeMap(400, 400);
    ASSERT_EQ(d.WriteRasterTiles(a.Info(), a.pixels.data(), Rect(-71, 44, -70, 43), 12, 3, 7, false), 0);
    // The limit is set only after the tiles are cut, so that WriteMap() is the call that fails.
    // The uncompressed image alone has 160000 bytes, so 100000 run out in the middle of the write.
    platform::SimulateDiskFullAfter(100000);
    EXPECT_EQ(d.WriteMap("Full", false), kExportNotCreated);
    platform::SimulateDiskFullAfter(-1);
    EXPECT_TRUE(Files().empty());
  }
}

TEST_F(ExportRasterTest, AnIncompleteTileFileIsNoMap) {
  Driver d;
  target.deviceKind = kDeviceWinCE;
  d.SetTarget(target);
  AddTwo(d);
  // The cutter's working file vanishes before the tiles are appended to it.
  for (const auto& e : fs::directory_iterator(desk.path() / "C"))
    if (e.path().extension() == ".ind") fs::remove(e.path());
  EXPECT_EQ(d.WriteMap("Broken", false), kExportNotCreated);
  EXPECT_FALSE(Exists("Broken.FES"));
}

TEST(CompressTileCallback, KeepsOnlyShorterForms) {
  Driver d;
  Bytes tile(64 * 4, 0x11);
  Bytes out(tile.size());
  // The 99 is a mark that no case here expects, so a callback that leaves n alone is noticed.
  std::uint32_t n = 99;
  EXPECT_EQ(CompressTileCallback(tile.data(), static_cast<std::uint32_t>(tile.size()), 4, 64, 8, out.data(), &n, 8,
                                 &d),
            0);
  // A row of 64 bytes is 8 groups of 8. The first row takes 8 x (1 + 8) = 72 bytes and the three
  // equal rows after it 8 each, 96 in all instead of 256.
  EXPECT_EQ(n, 8 * 9 + 3 * 8u);  // first row all flagged, later rows one flag byte per group
  Bytes noise(256);
  // The factor 151 is odd, so the 256 bytes take 256 different values and give no method a repeat
  // to shorten. A length of 0 is the answer for keeping the tile raw.
  for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 151 + 7);
  for (const int type : {1, 2, 3, 6, 7, 8}) {
    n = 99;
    CompressTileCallback(noise.data(), 256, 4, 64, 8, out.data(), &n, type, &d);
    EXPECT_EQ(n, 0u) << type;
  }
  // Without a driver, or a driver without a cutter, the tile stays raw.
  for (void* context : {static_cast<void*>(nullptr), static_cast<void*>(new CExportDriver)}) {
    n = 99;
    CompressTileCallback(tile.data(), static_cast<std::uint32_t>(tile.size()), 4, 64, 8, out.data(), &n, 8, context);
    EXPECT_EQ(n, 0u);
    // Deleting a null pointer does nothing, so both rounds can end the same way.
    delete static_cast<CExportDriver*>(context);
  }
}

}  // namespace
