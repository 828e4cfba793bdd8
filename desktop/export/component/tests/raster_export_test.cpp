// The raster map export and the single-level map export of the component,
// in the stand-in host over Liechtenstein: the host's map drawn into the
// raster, read back from the 'RMap' database by the raster module's test
// reader; the codes from their causes.
//
// Map data (c) OpenStreetMap contributors, ODbL 1.0.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "blockreader.h"
#include "component/raster_export.h"
#include "export/colour.h"
#include "export/mapareas.h"
#include "export/res/resource.h"
#include "export/run.h"
#include "export_host.h"
#include "host/export_services.h"
#include "host/own_component.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "platform/globalmem.h"
#include "platform/registry.h"
#include "recording_page.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using platform::com::ComObject;
using platform::com::Variant;

constexpr char kPalmKey[] = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr SHORT kDrawingCookie = 1011;

// The host's map drawing: the map view's centre drawn over the area's size,
// with the tables the host knows.
struct DrawingState {
  // Borrowed from the fixture, which sets it before the drawing is listed and lets it go only
  // after the drawing is unlisted.
  host::HostObject* host = nullptr;
  std::vector<std::string> calls;
};

class FakeDrawing final : public ComObject<IVantrel_MapDrawingTables> {
 public:
  // The weak pointer leaves the state with the fixture, and each call locks it without a test. The
  // state must therefore outlive every call to the drawing.
  FakeDrawing(IUnknown* outer, std::weak_ptr<DrawingState> state) : ComObject(outer), state_(std::move(state)) {}
  HRESULT MapDrawing_Draw(HDC, const RECT*) override { return E_NOTIMPL; }
  HRESULT MapDrawing_DrawAreaNamed(HDC dc, const RECT* area, BSTR table) override {
    const std::string name = platform::com::NarrowFromBstr(table);
    // Noted before the name is judged, so a refused table appears among the calls too.
    state_.lock()->calls.push_back("named " + name);
    return name == "Colour" ? Draw(dc, area) : E_INVALIDARG;
  }
  HRESULT MapDrawing_DrawAreaNumbered(HDC dc, const RECT* area, LONG table) override {
    state_.lock()->calls.push_back("numbered " + std::to_string(table));
    // Numbers other than 1 and 5 are refused with E_INVALIDARG. The Codes test uses 99 for this
    // and expects kRunFeatureTable from the export.
    return table == 1 || table == 5 ? Draw(dc, area) : E_INVALIDARG;
  }
  HRESULT MapDrawing_DrawArea(HDC dc, const RECT* area) override {
    state_.lock()->calls.push_back("plain");
    return Draw(dc, area);
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    if (iid == IID_IVantrel_MapDrawingTables) return static_cast<IVantrel_MapDrawingTables*>(this);
    return nullptr;
  }

 private:
  HRESULT Draw(HDC dc, const RECT* area) {
    // Only the size of the area counts and its origin is dropped: 10, 20, 310, 220 draws into 0,
    // 0, 300, 200.
    const RECT size{0, 0, area->right - area->left, area->bottom - area->top};
    return state_.lock()->host->map().Draw(dc, size) ? S_OK : E_FAIL;
  }
  std::weak_ptr<DrawingState> state_;
};

std::string Joined(const std::vector<std::string>& calls) {
  // An empty list gives an empty text, which the tests read as "never asked to draw".
  std::string out;
  for (const std::string& c : calls) out += (out.empty() ? "" : "; ") + c;
  return out;
}

// The records of a Palm database file joined, and its type.
Bytes JoinedRecords(const Bytes& db, std::string* type) {
  // The header takes 78 bytes, with the type at 60 and the number of records at 76. A shorter or
  // missing file leaves `type` as it was, so the caller's check of the type fails.
  if (db.size() < 78) return {};
  *type = std::string(db.begin() + 60, db.begin() + 64);
  const std::uint16_t n = platform::GetBE16(db.data() + 76);
  Bytes out;
  for (std::uint16_t i = 0; i < n; ++i) {
    const std::uint32_t from = platform::GetBE32(db.data() + 78 + 8 * i);
    // The record list has an offset for each record but no length. A record ends where the next
    // one starts, and the last ends with the file.
    const std::uint32_t to = i + 1 < n ? platform::GetBE32(db.data() + 78 + 8 * (i + 1)) : db.size();
    out.insert(out.end(), db.begin() + from, db.begin() + to);
  }
  return out;
}

// A picture as palette indices, top row first, and the colours 0xRRGGBB of
// its palette.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> index;
  std::vector<std::uint32_t> palette;
  std::uint32_t At(int x, int y) const {
    const std::uint32_t i = index[static_cast<std::size_t>(y) * width + x];
    // An index beyond the palette becomes magenta, which counts as neither black nor white in the
    // checks and stands out in the PNG.
    return i < palette.size() ? palette[i] : 0xFF00FF;
  }
};

// The raster block's tiles put together (tiles hold their rows top-down).
Picture FromBlock(const raster_test::Block& b) {
  Picture p{static_cast<int>(b.width), static_cast<int>(b.height), {}, {}};
  // Tile columns, rounded up: a width of 300 in tiles of 128 takes 3.
  const std::uint32_t C = (b.width + b.tileWidth - 1) / b.tileWidth;
  for (std::uint32_t y = 0; y < b.height; ++y) {
    const std::uint32_t i = y / b.tileHeight, t = y % b.tileHeight;
    for (std::uint32_t x = 0; x < b.width; ++x) {
      const std::uint32_t j = x / b.tileWidth;
      // The last column is only as wide as what remains, 300 % 128 = 44 in that example, and its
      // rows are packed to that width. With a remainder of 0 it is a full tile.
      const std::uint32_t tw = (j + 1 == C && b.width % b.tileWidth) ? b.width % b.tileWidth : b.tileWidth;
      const Bytes& tile = b.tiles[std::size_t{i} * C + j];
      p.index.push_back(raster_test::PixelBits(
          tile.data() + std::size_t{t} * raster_test::RowBytes(tw, static_cast<int>(b.bits)), x % b.tileWidth,
          static_cast<int>(b.bits)));
    }
  }
  // Three bytes a colour, red first. The bound leaves out an incomplete triple at the end.
  for (std::size_t k = 0; k + 2 < b.palette.size(); k += 3)
    p.palette.push_back(std::uint32_t{b.palette[k]} << 16 | std::uint32_t{b.palette[k + 1]} << 8 | b.palette[k + 2]);
  return p;
}

// What a device context holds, through its DIB.
Picture FromDc(HDC dc, HBITMAP bitmap, int w, int h) {
  HGLOBAL info = nullptr, bits = nullptr;
  Picture p{w, h, {}, {}};
  // When the bits cannot be had, the picture keeps its size but has no indices.
  if (!GetBitmapDIBData(dc, bitmap, &info, &bits)) return p;
  const auto* bi = static_cast<const BITMAPINFO*>(GlobalLock(info));
  const auto* px = static_cast<const std::uint8_t*>(GlobalLock(bits));
  const int depth = bi->bmiHeader.biBitCount;
  const std::uint32_t row = raster_test::RowBytes(static_cast<std::uint32_t>(w), depth);
  // The DIB holds its bottom row first, so row y of the picture is stored row h - 1 - y: with 200
  // rows the top one is row 199.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      p.index.push_back(raster_test::PixelBits(px + std::size_t{row} * static_cast<std::size_t>(h - 1 - y), x, depth));
  // Takes the whole colour table for the depth, 256 entries at 8 bits and 2 at 1 bit, even when
  // fewer were set. An RGBQUAD keeps blue first, hence the turn into 0xRRGGBB.
  for (int i = 0; i < (1 << depth); ++i) {
    const RGBQUAD c = bi->bmiColors[i];
    p.palette.push_back(std::uint32_t{c.rgbRed} << 16 | std::uint32_t{c.rgbGreen} << 8 | c.rgbBlue);
  }
  GlobalFree(info);
  GlobalFree(bits);
  return p;
}

void WritePng(const fs::path& path, const Picture& p) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so this branch has to release the
  // writer and close the file itself.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> line(static_cast<std::size_t>(p.width) * 3);
  for (int y = 0; y < p.height; ++y) {
    // The shifts 16, 8 and 0 take red, green and blue from 0xRRGGBB in the order the PNG wants
    // them.
    for (int x = 0; x < p.width; ++x)
      for (int c = 0; c < 3; ++c) line[static_cast<std::size_t>(x) * 3 + c] = static_cast<png_byte>(p.At(x, y) >> (16 - 8 * c));
    png_write_row(png, line.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  std::fclose(f);
}

// Gives each test a device folder, the registry settings of a Palm device and a host whose view
// carries known marks. Start then loads a component and fixes the area. After an export the map is
// read back from the device folder, compared with a drawing made here, and the marks are looked
// for again.
class RasterExport : public ExportHost {
 protected:
  void SetUp() override {
    ExportHost::SetUp();
    fs::create_directories(dir_.path() / "C" / "Maps");
    SetMachineNumber(kPalmKey, "Version", 200);
    // Device() looks in the same folder, so the two must change together.
    SetMachineText(kPalmKey, "DatabasePath", "C:\\Maps");
    SetMachineNumber(kComponentKey, "currentdevice", 1);
    std::string error;
    ASSERT_TRUE(host_.AddExtract(std::string(QARN_OSM_DATA) + "/liechtenstein-2013-08-03.osm.pbf", {}, &error))
        << error;
    services_ = std::make_unique<host::ExportServices>(F(), host_);
    services_->ListHostSources();
    // The 3 and 7 here and the display value 9 below are the marks ExpectHostRestored looks for.
    // The 1.25 comes back in the information block and in the logged view calls.
    services_->SetDrawState(3, 7);
    F().SetScales(1.0, 1.25);
    host_.map().SetDisplayValue(9);
    drawing_ = std::make_shared<DrawingState>();
    drawing_->host = &host_;
    // The stand-in records the calls; the program's own map drawing steps aside.
    F().Withhold(host::kMapComponentCookie, IID_IVantrel_MapDrawingTables);
    host::OwnComponent::ListComponent<FakeDrawing>(F(), kDrawingCookie, drawing_, {});
  }
  void TearDown() override {
    // The component goes first, while the drawing and the services it may use are still there. A
    // cookie of 0 means that the test has already unloaded it.
    if (cookie_) F().UnloadComponent(cookie_);
    host::OwnComponent::Unlist(F(), kDrawingCookie, {});
    services_.reset();
    ExportHost::TearDown();
  }
  void Start() {
    // The loops write their registry values before calling this, so each case meets them with a
    // freshly loaded component.
    cookie_ = Load();
    c_ = C(cookie_);
    ASSERT_NE(c_, nullptr);
    // Vaduz at level 14: about 300 x 200 pixels of streets.
    host_.map().SetMagnification(14);
    // Longitude is shifted by 256 degrees and latitude is taken from 256, so both are positive and
    // y grows towards the south.
    host_.map().SetCenter(geoPoint{Unit(9.5209 + 256), Unit(256 - 47.1410)});
    const std::uint32_t upp = host_.map().UnitsPerPixel();
    const geoPoint c = host_.map().GetCenter();
    // 150 and 100 pixels to each side of the centre at the current scale, which is why the block
    // is expected to be 300 x 200 and Expected draws at that size.
    area_ = {c.x - 150 * upp, c.y - 100 * upp, c.x + 150 * upp, c.y + 100 * upp};
    centre_ = host_.map().GetCenter();
    // Drops the view calls made by the setting up, so the ones counted later are those of the
    // export.
    F().ClearLog();
  }
  // 2^23 units to a degree, rounded to the nearest: 256 degrees give 0x80000000. The argument must
  // be at least 0 and below 512 to fit 32 bits.
  static std::uint32_t Unit(double v) { return static_cast<std::uint32_t>(v * 8388608.0 + 0.5); }
  fs::path Device(const std::string& file) const { return dir_.path() / "C" / "Maps" / file; }
  Bytes FileBytes(const fs::path& p) const {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  // The map written under `name`: its one raster block read back.
  bool ReadBack(const std::string& name, raster_test::FesoFile* file, raster_test::Block* block) {
    std::string type;
    const Bytes stream = JoinedRecords(FileBytes(Device(name + ".PDB")), &type);
    EXPECT_EQ(type, "RMap");
    *file = raster_test::FesoParser(stream, true).Parse();
    // Just one section with one grid is accepted, as only that one block is read and compared.
    if (!file->ok || file->sections.size() != 1 || file->sections[0].grids.size() != 1) return false;
    return raster_test::ReadBlock(stream, file->sections[0].grids[0], true, *block);
  }
  // What the export should have drawn: the host's map over the area at
  // the same depth, the notice and the frame.
  Picture Expected(int depth, const RGBQUAD* palette, int colours) {
    const int w = 300, h = 200;
    HDC dc = CreateCompatibleDC(nullptr);
    // BITMAPINFO declares a single colour, so this lays out the same header with room for a full
    // table of 256.
    struct {
      BITMAPINFOHEADER header;
      RGBQUAD colours[256];
    } bi{};
    bi.header = {sizeof(BITMAPINFOHEADER), w, h, 1, static_cast<WORD>(depth), BI_RGB, 0, 0, 0,
                 static_cast<DWORD>(colours), 0};
    std::copy(palette, palette + colours, bi.colours);
    void* bits = nullptr;
    // One bit without colours is drawn on a true monochrome bitmap, the other cases on a DIB
    // section with the given palette.
    HBITMAP bitmap = depth == 1 && colours == 0
                         ? CreateBitmap(w, h, 1, 1, nullptr)
                         : CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    const geoRect at = area_;
    const geoPoint keep = host_.map().GetCenter();
    // Each edge is halved before adding, as the sum of two edges beyond 0x80000000 would not fit
    // 32 bits. Two odd edges lose one unit: 3 and 5 give 1 + 2 = 3.
    host_.map().SetCenter(geoPoint{at.xmin / 2 + at.xmax / 2, at.ymin / 2 + at.ymax / 2});
    host_.map().Draw(dc, RECT{0, 0, w, h});
    host_.map().SetCenter(keep);
    char notice[256] = {};
    LoadStringA(CKelvoExportApp::Instance(), IDS_MAP_NOTICE, notice, sizeof notice);
    // The notice goes on before the frame, so its white box cannot cover the frame's line at the
    // bottom right.
    DrawCornerText(dc, notice, static_cast<int>(std::strlen(notice)), 0, 0, w, h);
    DrawRectOutline(dc, 0, 0, w, h, 1);
    // The bitmap leaves the context before its bits are read and before it is deleted, as GDI does
    // not delete a bitmap that is still selected.
    SelectObject(dc, old);
    Picture p = FromDc(dc, bitmap, w, h);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return p;
  }
  void ExpectHostRestored() {
    EXPECT_EQ(host_.map().GetCenter().x, centre_.x);
    EXPECT_EQ(host_.map().GetCenter().y, centre_.y);
    // The magnification that Start sets, so this check holds only after Start.
    EXPECT_EQ(host_.map().GetMagnification(), 14);
    EXPECT_EQ(host_.map().GetDisplayValue(), 9);
    EXPECT_EQ(services_->drawState(), (std::pair<LONG, LONG>{3, 7}));
  }

  std::unique_ptr<host::ExportServices> services_;
  std::shared_ptr<DrawingState> drawing_;
  SHORT cookie_ = 0;
  CKelvoExport_Component* c_ = nullptr;
  geoRect area_{};
  geoPoint centre_{};
};

// The information block's bytes.
TEST(RasterInfoBlock, Bytes) {
  testing_support::TempDir dir;
  // Points the desktop root at a temporary folder. Declared after `dir`, it is undone before the
  // folder goes.
  testing_support::ScopedEnv root{"QARN_DESKTOP_ROOT", dir.str()};
  struct Case {
    DWORD product, version;
    double ratio;
    std::array<std::uint8_t, 16> bytes;
  };
  // Byte 0 is the low byte of the product number: 0x1234 gives 0x34 and 0x100 gives 0. Byte 1 is 3
  // for version 1200 and 1 for 999 and 110. Six zeros follow, then the ratio as a double with its
  // low byte first: 1.25 is 0x3FF4000000000000 and so ends in F4 3F.
  const Case cases[] = {
      {0x1234, 1200, 1.25, {0x34, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF4, 0x3F}},
      {0xFF, 999, 0.5, {0xFF, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
      {0x100, 110, 1.0 / 3, {0x00, 1, 0, 0, 0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0xD5, 0x3F}},
  };
  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  for (const Case& k : cases) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kComponentKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegSetValueExA(key, "productID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&k.product), 4);
    const DWORD one = 1;
    RegSetValueExA(key, "currentdevice", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPalmKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
    RegSetValueExA(key, "Version", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&k.version), 4);
    RegCloseKey(key);
    HandheldSettings settings;
    settings.SetComponentKey(kComponentKey);
    EXPECT_EQ(MakeRasterInfoBlock(settings, k.ratio), k.bytes) << k.product;
  }
  platform::RegistryUnload();
  // Put to Handheld so that tests run later in the same process do not inherit Desktop.
  platform::SetRegistryMachine(platform::RegistryMachine::Handheld);
}

// 8 bits with the cube and with a palette file, 1 bit drawn in black and
// white and drawn in colour and reduced: the tiles are the drawn bitmap,
// with the notice and the frame; the host's view is back as it was.
TEST_F(RasterExport, LiechtensteinAtEachDepth) {
  // A palette of four colours, with the bit the 1-bit map gives each.
  const fs::path pal = dir_.path() / "C" / "Pal";
  fs::create_directories(pal);
  std::ofstream(pal / "four.txt") << "255,255,255,1\n0,0,0,0\n200,200,200,1\n100,100,100,0\n";
  struct Case {
    const char* name;
    DWORD depth;
    const char* magMap;
    int bits;
  };
  // The last field of `magMap` names the palette file, and without one the 8-bit case uses the
  // colour cube. The third number is 1 only in the case that draws in colour and then reduces to 1
  // bit.
  const Case cases[] = {
      {"cube", 8, "0,31,0,,", 8},
      {"palette", 8, "0,31,0,C:\\Pal\\four.txt", 8},
      {"black and white", 1, "0,31,0,,", 1},
      {"colour reduced", 1, "0,31,1,C:\\Pal\\four.txt", 1},
  };
  RGBQUAD cube[256] = {};
  BuildColorCube(cube);
  // The same four colours in the order of the file, as the indices are compared. RGBQUAD lists
  // blue first, which makes no difference for greys.
  RGBQUAD four[256] = {{255, 255, 255, 0}, {0, 0, 0, 0}, {200, 200, 200, 0}, {100, 100, 100, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetMachineNumber(kPalmKey, "BitDepth", k.depth);
    SetMachineText(kPalmKey, "ColorMagMap", k.magMap);
    SetMachineNumber(kComponentKey, "DebugFlag", 0);
    Start();
    LONG size = 0;
    EXPECT_EQ(RunRasterExport(*c_, area_, "Vaduz", &size), 0);
    EXPECT_GT(size, 1000);
    ExpectHostRestored();
    raster_test::FesoFile file;
    raster_test::Block block;
    ASSERT_TRUE(ReadBack("Vaduz", &file, &block));
    EXPECT_EQ(block.width, 300u);
    EXPECT_EQ(block.height, 200u);
    EXPECT_EQ(block.bits, static_cast<std::uint32_t>(k.bits));
    const raster_test::FesoEntry& e = file.sections[0].entries[0];
    EXPECT_EQ(e.x1, area_.xmin);
    EXPECT_EQ(e.y1, area_.ymin);
    EXPECT_EQ(e.level, 14);
    Picture got = FromBlock(block);
    Picture want;
    if (std::string(k.name) == "cube") want = Expected(8, cube, 217);
    else if (std::string(k.name) == "palette") want = Expected(8, four, 4);
    else if (std::string(k.name) == "black and white") want = Expected(1, nullptr, 0);
    else {
      // Drawn through the palette, each colour's bit: 1 white, 0 black.
      want = Expected(8, four, 4);
      // The bits are the last field of four.txt: entries 0 and 2 carry 1, entries 1 and 3 carry 0.
      // A pixel of grey 200 has index 2 and so turns white.
      for (auto& v : want.index) v = (v == 0 || v == 2) ? 1 : 0;
      want.palette = {0x000000, 0xFFFFFF};
    }
    // The handheld draws index 0 white: a palette that starts with black
    // goes into the map with its indices inverted.
    const std::uint32_t mask = want.palette[0] == 0 ? (1u << k.bits) - 1 : 0;
    // Undoes the inversion: at 8 bits the mask is 255, so index 5 lies in the map as 250, and 250
    // ^ 255 is 5 again. With a palette that does not start with black the mask is 0 and nothing
    // changes.
    for (auto& v : got.index) v ^= mask;
    // The indices now count in the order of the wanted palette, so At() has to look the colours up
    // there.
    got.palette = want.palette;
    // Fatal on purpose: the loop below indexes both pictures by the length of one.
    ASSERT_EQ(got.index.size(), want.index.size());
    // Counted first and checked once, so a shifted picture gives one number and not up to 60000
    // failures.
    std::size_t differ = 0;
    for (std::size_t i = 0; i < got.index.size(); ++i) differ += got.index[i] != want.index[i];
    EXPECT_EQ(differ, 0u) << "pixels unlike the drawn bitmap";
    // The frame all round, black; the notice's opaque white box at the
    // bottom right, with black text in it.
    for (int x = 0; x < 300; ++x) EXPECT_EQ(got.At(x, 0) | got.At(x, 199), 0u);
    // The two edge pixels joined by OR are 0 only when both are black.
    for (int y = 0; y < 200; ++y) EXPECT_EQ(got.At(0, y) | got.At(299, y), 0u);
    int white = 0, black = 0;
    // Stays inside the frame, 14 rows of 99 pixels, so the black pixels counted come from the text
    // and not from the frame's line.
    for (int y = 185; y < 199; ++y)
      for (int x = 200; x < 299; ++x) {
        white += got.At(x, y) == 0xFFFFFF;
        black += got.At(x, y) == 0;
      }
    EXPECT_GT(white, 200);
    EXPECT_GT(black, 20);
    // The information block leads the header data.
    const std::array<std::uint8_t, 16> block16 = MakeRasterInfoBlock(c_->settings(), 1.25);
    // Two bytes stand before the sixteen of the block, and the whole header data must match, so
    // nothing may follow them.
    Bytes want16 = {0x01, 0x10};
    want16.insert(want16.end(), block16.begin(), block16.end());
    EXPECT_EQ(file.headerData, want16);
    if (std::string(k.name) == "cube") WritePng(Device("vaduz-raster-8.png"), got);
    if (std::string(k.name) == "colour reduced") WritePng(Device("vaduz-raster-1.png"), got);
    // The PNGs lie in the fixture's own folder. This variable names another folder to copy them
    // to, and when it is unset nothing is copied. It runs after every case, so a file may not
    // exist yet or may already have been copied.
    if (const char* keep = std::getenv("QARN_KEEP_PNGS")) {
      for (const char* png : {"vaduz-raster-8.png", "vaduz-raster-1.png"})
        if (fs::exists(Device(png))) fs::copy_file(Device(png), fs::path(keep) / png, fs::copy_options::overwrite_existing);
    }
    // Removed so that the next case starts without a map of this name.
    fs::remove(Device("Vaduz.PDB"));
    F().UnloadComponent(cookie_);
    cookie_ = 0;
  }
  // The tables by number, the colour one at 8 bits and the black and white
  // one at 1.
  EXPECT_EQ(Joined(drawing_->calls), "numbered 1; numbered 1; numbered 5; numbered 5");
}

TEST_F(RasterExport, Codes) {
  struct Case {
    const char* name;
    const char* key;
    const char* value;
    DWORD depth;
    bool emptyName;
    bool flat;
    LONG code;
    const char* drawn;
  };
  // Each row changes one registry value, named by `key`. `drawn` is what the drawing was asked
  // for, and it is empty where the export gives up before it draws.
  const Case cases[] = {
      {"no name", "ColorMagMap", "0,31,0,,", 8, true, false, kRunNoName, ""},
      {"a table number the host does not know", "ColorFeatureTable", "99", 8, false, false, kRunFeatureTable,
       "numbered 99"},
      {"a table name the host does not know", "ColorFeatureTable", "Grey", 8, false, false, kRunFeatureTable,
       "named Grey"},
      {"a table by name", "ColorFeatureTable", "Colour", 8, false, false, 0, "named Colour"},
      {"no table: the view's own style", "ColorFeatureTable", "-", 8, false, false, 0, "plain"},
      {"a missing palette at 1 bit", "ColorMagMap", "0,31,0,C:\\Pal\\none.txt", 1, false, false, kRunPaletteMissing,
       ""},
      {"an area without height", "ColorMagMap", "0,31,0,,", 8, false, true, kRunNoHost, ""},
      {"an area turned round", "ColorMagMap", "0,31,0,,", 8, false, false, kRunNoHost, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Both defaults are written again in every round and only then is one replaced, so no value of
    // an earlier case carries over.
    SetMachineText(kPalmKey, "ColorFeatureTable", "1");
    SetMachineText(kPalmKey, "ColorMagMap", "0,31,0,,");
    SetMachineText(kPalmKey, k.key, k.value);
    SetMachineNumber(kPalmKey, "BitDepth", k.depth);
    Start();
    drawing_->calls.clear();
    geoRect area = area_;
    // Leaves the area with a height of 0. The turned case below puts xmin beyond xmax instead, and
    // both must end in the same code.
    if (k.flat) area.ymax = area.ymin;
    if (std::string(k.name) == "an area turned round") std::swap(area.xmin, area.xmax);
    // Starts at -1 to show that a failed export leaves the caller's size alone.
    LONG size = -1;
    EXPECT_EQ(RunRasterExport(*c_, area, k.emptyName ? "" : "Vaduz", &size), k.code);
    EXPECT_EQ(Joined(drawing_->calls), k.drawn);
    // A map may be on the device only after code 0. A failure must not leave a partly written one
    // behind.
    EXPECT_EQ(fs::exists(Device("Vaduz.PDB")), k.code == 0);
    if (k.code != 0) {
      EXPECT_EQ(size, -1);
    }
    ExpectHostRestored();
    // Each view set for the export needs a second call that puts the old one back, so the number
    // is even. Cases that fail before any centring give 0, which passes too.
    const auto centred = std::count_if(F().log().begin(), F().log().end(), [](const std::string& l) {
      return l.rfind("Map2D_Set_ViewRect", 0) == 0;
    });
    EXPECT_EQ(centred % 2, 0) << "every centring put back";
    fs::remove(Device("Vaduz.PDB"));
    F().UnloadComponent(cookie_);
    cookie_ = 0;
  }
}

// The preview a single-level export cuts.
class PreviewAt final : public ExportOperations {
 public:
  geoRect rect{};
  // The refused overwrite at the end of the test sets only the rectangle and so runs with this
  // level.
  LONG level = 12;
  bool PreviewArea(Component&, geoRect* r, LONG* l) override {
    *r = rect;
    *l = level;
    return true;
  }
};

// The preview cut once, at its own level, with the option of that level;
// a refused overwrite cancels without telling the page.
TEST_F(RasterExport, SingleLevelCutsThePreviewAtItsLevel) {
  struct Case {
    LONG level;
    std::vector<int> drawnAt;  // the host's magnification while it is cut
  };
  // The level of the preview and the magnification it is cut at can differ: level 12 is drawn at
  // 14, while 10 and 8 are drawn at their own.
  const Case cases[] = {{12, {14}}, {10, {10}}, {8, {8}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    Start();
    auto ops = std::make_unique<PreviewAt>();
    ops->rect = area_;
    ops->level = k.level;
    c_->SetOperations(std::move(ops));
    std::set<int> drawn;
    // Called while the export reports its position. The set keeps each magnification once, however
    // often it is seen, and in ascending order for the comparison below.
    services_->OnPosition([&](LONG) { drawn.insert(host_.map().GetMagnification()); });
    LONG size = 0;
    EXPECT_EQ(RunSingleLevelMapExport(*c_, "Vaduz", &size, true, false), 0);
    EXPECT_GT(size, 100);
    // The reported size is that of the whole database file, its header and record list included.
    EXPECT_EQ(static_cast<std::size_t>(size), FileBytes(Device("Vaduz.PDB")).size());
    EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.end()), k.drawnAt);
    // The descriptor's view, the one cut's view, the restore.
    std::vector<std::string> views;
    for (const std::string& l : F().log())
      if (l.rfind("Map2D_Set_ViewRect", 0) == 0) views.push_back(l);
    // Fatal, as the entries are indexed below. The third call is the restore and is not compared
    // here; ExpectHostRestored covers its effect.
    ASSERT_EQ(views.size(), 3u);
    // For level 10 both views must end in ", 10, 1.25) = 0": the level of the preview, the scale
    // from SetUp and success.
    const std::string at = ", " + std::to_string(k.level) + ", 1.25) = 0";
    EXPECT_EQ(views[0].substr(views[0].size() - at.size()), at);
    EXPECT_EQ(views[1].substr(views[1].size() - at.size()), at);
    ExpectHostRestored();
    // The callback refers to the local set `drawn`, so it is taken off before the set goes out of
    // scope.
    services_->OnPosition(nullptr);
    if (k.level != 8) fs::remove(Device("Vaduz.PDB"));  // the last stays for the question below
    F().UnloadComponent(cookie_);
    cookie_ = 0;
  }
  // The file is there: No cancels, and the page hears nothing of it.
  Start();
  RecordingPages pages;
  HostControl(cookie_)->SetPageFactory(pages.Factory());
  ASSERT_EQ(F().ShowTab(cookie_, true), S_OK);
  auto ops = std::make_unique<PreviewAt>();
  ops->rect = area_;
  c_->SetOperations(std::move(ops));
  // Showing the tab has already made calls on the page. They are dropped so that the check below
  // sees only those of the export.
  pages.last->calls.clear();
  // The answer has to be set before the run, which puts the question while it is under way.
  F().AnswerMessageBox(IDNO);
  // No size is wanted here, and the export is given a null pointer for it.
  EXPECT_EQ(RunSingleLevelMapExport(*c_, "Vaduz", nullptr, true, false), kRunOverwriteRefused);
  EXPECT_TRUE(c_->cancelled());
  EXPECT_TRUE(pages.last->calls.empty()) << Joined(pages.last->calls);
  EXPECT_TRUE(fs::exists(Device("Vaduz.PDB")));
}

}  // namespace
