// A small export through the cutter, byte for byte against a fixture worked
// out by hand: the northern half of the level-12 tile row 1187, column 656
// (x 0x42D40000 to 0x42DF4000, y 0x6D14E000 to 0x6D1A8000), so two pieces,
// its north-west and north-east quadrants, each 0x5A000 (368640) units wide
// and 0x2D000 (184320) high; a host map that draws the same few features at
// every piece and fills the view with red; the raster snapshot on (8 bits);
// the clock fixed.
#include <gtest/gtest.h>

#include <cstring>

#include "export/cutter.h"
#include "export/palmserializer.h"
#include "platform/classlib/time.h"
#include "vmaptestutil.h"
#include "ztfc/ztfc.h"

namespace {

using namespace vmaptest;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kTileX1 = 0x42D40000, kTileY1 = 0x6D14E000, kTileX2 = 0x42DF4000;
constexpr std::uint32_t kMidX = 0x42D9A000, kMidY = 0x6D17B000;  // x1 + 0x5A000, y1 + 0x2D000
constexpr std::int64_t kClock = 1000000000;

// A host map: one device pixel is 1024 units, so the area's snapshot is 720
// x 180 pixels; every draw fills the view red and emits a town label (in
// the north-west piece), a road with its casing from the north-west piece
// into the north-east one, and a lake (in the north-east piece).
class FixtureMap : public HostMapObject {
 public:
  FixtureMap() : sym_(symCreateContext()) {
    road_ = {geoPoint{kMidX - 100000, kTileY1 + 50000}, geoPoint{kMidX + 200000, kTileY1 + 50000}};
    lake_ = {geoPoint{kMidX + 250000, kTileY1 + 20000}, geoPoint{kMidX + 350000, kTileY1 + 20000},
             geoPoint{kMidX + 350000, kTileY1 + 150000}, geoPoint{kMidX + 250000, kTileY1 + 150000}};
  }
  ~FixtureMap() override { symDestroyContext(sym_); }
  geoPoint GetMapCenter() const override { return center_; }
  void SetMapCenter(geoPoint c) override { center_ = c; }
  void SetMapCenterSecond(geoPoint c) override { center_ = c; }
  int GetMapMagnification() const override { return magnification_; }
  void SetMapMagnification(int level) override { magnification_ = level; }
  int GetMapDisplayValue() const override { return display_; }
  void SetMapDisplayValue(int v) override { display_ = v; }
  void ResetMap() override {}
  ztDataConnection* NextDataSource(ztDataConnection*) const override { return nullptr; }
  bool AddDataSource(ztDataConnection*) override { return false; }
  bool RemoveDataSource(ztDataConnection*) override { return false; }
  std::int16_t DataSourceNumber(ztDataConnection*) const override { return 0; }
  POINT MapGeoToDevice(geoPoint p) const override {
    auto px = [](std::int64_t d) { return static_cast<LONG>(512 + (d >= 0 ? d / 1024 : -((-d + 1023) / 1024))); };
    return POINT{px(std::int64_t{p.x} - center_.x), px(std::int64_t{p.y} - center_.y)};
  }
  geoPoint MapDeviceToGeo(POINT p) const override {
    return geoPoint{static_cast<std::uint32_t>(center_.x + (p.x - 512) * 1024),
                    static_cast<std::uint32_t>(center_.y + (p.y - 512) * 1024)};
  }
  bool DrawMap(HDC dc, const RECT& rect) override {
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &rect, red);
    DeleteObject(red);
    symBeginDraw(sym_);
    static const char kTown[] = "Oakland\0", kRoad[] = "Oak St\0";
    static const std::uint32_t kAddress[4] = {1, 100, 2, 97};
    pkallData town{};
    town.kind = kSymText;
    town.classCode = 0x08815070;
    town.priority = 88;
    town.textCount = 1;
    town.texts = kTown;
    town.point = geoPoint{kTileX1 + 100000, kTileY1 + 100000};
    town.label = kTown;
    town.colour22 = 0x000000;
    symEmit(sym_, &town);
    pkallData road{};
    road.kind = kSymLine;
    road.runFlags = kSymRunOpen;
    road.classCode = 0x11070C20;
    road.priority = 60;
    road.textCount = 1;
    road.texts = kRoad;
    road.address = kAddress;
    road.pointCount = 2;
    road.points = road_.data();
    road.colour21 = 0xFFF096;
    road.colour22 = 0xAA8C3C;
    road.lineWord25 = 2;
    symEmit(sym_, &road);
    pkallData casing = road;
    casing.runFlags = kSymRunClose;
    casing.colour21 = 0xAA8C3C;
    casing.lineWord25 = 4;
    symEmit(sym_, &casing);
    pkallData lake{};
    lake.kind = kSymArea;
    lake.runFlags = kSymRunOpen;
    lake.classCode = 0x11841020;
    lake.priority = 10;
    lake.pointCount = 4;
    lake.points = lake_.data();
    lake.colour21 = 0x99CCFF;
    lake.colour22 = 0x5078DC;
    symEmit(sym_, &lake);
    pkallData outline = lake;
    outline.runFlags = kSymRunClose;
    outline.colour21 = 0x5078DC;
    symEmit(sym_, &outline);
    return true;
  }
  symContext* GetMapSymContext() const override { return sym_; }
  ztFilter GetMapFilter() const override { return filter_; }
  void SetMapFilter(ztFilter f) override { filter_ = f; }
  void GetNamedSetting(char text[256], std::int32_t* value) const override {
    if (text) text[0] = '\0';
    if (value) *value = 0;
  }
  void SetNamedSetting(HDC, const char*, std::int32_t) override {}

  geoPoint center_{kTileX1, kTileY1};

 private:
  symContext* sym_;
  int magnification_ = 12, display_ = 0;
  ztFilter filter_ = 0;
  std::vector<geoPoint> road_, lake_;
};

const Bytes kDescriptor = {2,    32,   0,    0,    0,    1,    0,    0,    0,    1,    0x11, 0x22,
                           0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x6D, 0x16, 0x48, 0x00, 0x42, 0xD9,
                           0xA0, 0x00, 0,    0,    0,    12,   0,    0,    0,    0};

// A piece's header: y1, x1, y2, x2, level, row, column, version 200, size,
// steps (0x5A000 << 11) / 255 = 0x2D2D2D and (0x2D000 << 11) / 255 =
// 0x169696, shift 11, background 0, flags 1, zeros.
Expect PieceHeader(std::uint32_t x1, std::uint32_t x2, std::uint32_t size) {
  Expect o;
  o.u32(kTileY1).u32(x1).u32(kMidY).u32(x2).u8(12).u32(1187).u32(656).u16(200).u32(size);
  o.u32(0x2D2D2D).u32(0x169696).u16(11).u8(0).u16(1).u32(0);
  return o;
}

// The north-west piece: the label at x 100000 / 368640 x 255 = 69.2, y
// 100000 / 184320 x 255 = 138.4; the road from x 268640 (185.8 + 0.5: 186)
// to its exit at the east edge (255), y 50000 (69.2: 69). The exit lies at
// 100000 of the segment's 300000 units: the serializer's fraction is
// (0 + 300000 x (1 - 1/3)) / 300000 = 2/3 of the right-hand numbers 2 and
// 97 (1 and 64). The casing (word 25 4 above the road's 2) gives the main
// colour (0xAA8C3C: palette 152), the road's 0xFFF096 (12) the second;
// flags: road word 2 (0x11070C20), addresses 0x1000, a further line 0x100.
Bytes NorthWest() {
  Expect o = PieceHeader(kTileX1, kMidX, 106);
  o.u16(1).u16(2).u32(59).u8(0).u8(0).u8(0);
  o.u8(5).u8(215).u8(88).u8(1).text("Oakland").u8(69).u8(138).u16(0x80);
  o.u8(3).u8(152).u8(60).u8(1).text("Oak St").u16(2).u8(12).u32(0x1102).u8(4).u8(186).u8(69).u8(255).u8(69);
  o.u16(1).u16(100).u16(1).u16(64);
  return o.b;
}

// The north-east piece: the road enters at the west edge (0) and ends at x
// 200000 (138.3 + 0.5: 138); the entry's fraction is (0 + 200000) / 300000
// of the left-hand numbers 1 and 100 (0 and 66). The lake at x 250000 and
// 350000 (173, 242), y 20000 and 150000 (28, 208); its outline, a further
// area with a kind word (5), is a record of its own before the lake, which
// gains flag 2 and the outline's second colour. 0x99CCFF is palette 37,
// 0x5078DC 63.
Bytes NorthEast() {
  Expect o = PieceHeader(kMidX, kTileX2, 124);
  o.u16(1).u16(3).u32(59).u8(0).u8(0).u8(0);
  o.u8(3).u8(152).u8(60).u8(1).text("Oak St").u16(2).u8(12).u32(0x1102).u8(4).u8(0).u8(69).u8(138).u8(69);
  o.u16(0).u16(66).u16(2).u16(97);
  const Bytes lake = {173, 28, 242, 28, 242, 208, 173, 208};
  o.u8(4).u8(63).u8(10).u8(0).u16(4).u8(63).u16(5).bytes(lake);
  o.u8(4).u8(37).u8(10).u8(0).u16(4).u8(63).u16(7).bytes(lake);
  return o.b;
}

// The FESO stream: header (60 + the 34-byte descriptor), section 4 at 94
// (14 + 2 x 28 + 2 x 26 bytes), section 8 at 216 (14 + 28 + 26), the cell
// arrays at 284 (the pieces' one cell each, the raster's 2 x 5), the data
// at 332: the pieces' records (106 and 124 bytes), then the raster block.
Bytes Stream() {
  const Bytes nw = NorthWest(), ne = NorthEast();
  const std::uint32_t nwAt = 332, neAt = 332 + 106, rasterAt = neAt + 124;
  // The raster: 720 x 180 in tiles of 160 x 160, 8 bits, raw: a 16-byte
  // header and 256 palette entries (the colour cube's 216, then zeros)
  // before the tiles, row by row: four of 160 x 160 and one of 80 x 160,
  // then four of 160 x 20 and one of 80 x 20; every pixel red, cube entry
  // 180.
  const std::uint32_t cells[10] = {784,    26384,  51984,  77584,  103184,
                                   115984, 119184, 122384, 125584, 128784};
  const std::uint32_t rasterLength = 130384;
  Expect o;
  o.u32(94).u32(0x00020001).u32(0x4F534546).u32(2).u32(94).u32(216).fill(32, 0).u32(34).bytes(kDescriptor);
  // Section 4: sorted by top, then left: the north-west piece first.
  o.u32(4).u32(1u << 12).u32(2).u8(1).u8(2);
  o.u32(164).u16(26).u8(3).u8(0).u32(kTileX1).u32(kTileY1).u32(kMidX).u32(kMidY).u16(0).u8(12).u8(0);
  o.u32(190).u16(26).u8(3).u8(0).u32(kMidX).u32(kTileY1).u32(kTileX2).u32(kMidY).u16(0).u8(12).u8(0);
  o.u8(0).u8(0).u8(0).u8(0).u16(1).u8(6).u8(4).u8(1).u8(0).u32(284).u32(nwAt).u32(106).u8(0).u8(3).u16(0);
  o.u8(0).u8(0).u8(0).u8(0).u16(1).u8(6).u8(4).u8(1).u8(0).u32(288).u32(neAt).u32(124).u8(0).u8(3).u16(0);
  // Section 8: the snapshot of the whole area.
  o.u32(8).u32(1u << 12).u32(1).u8(1).u8(2);
  o.u32(258).u16(26).u8(3).u8(0).u32(kTileX1).u32(kTileY1).u32(kTileX2).u32(kMidY).u16(0).u8(12).u8(0);
  o.u8(0).u8(1).u8(0).u8(4).u16(10).u8(6).u8(4).u8(1).u8(0).u32(292).u32(rasterAt).u32(rasterLength).u8(0).u8(3).u16(0);
  o.u32(0).u32(0);
  for (std::uint32_t c : cells) o.u32(c);
  o.bytes(nw).bytes(ne);
  o.u32(720).u32(180).u16(160).u16(160).u8(8).u8(0).u16(0);
  for (int i = 0; i < 256; ++i) {
    if (i < 216) o.u8(i / 36 * 51).u8(i / 6 % 6 * 51).u8(i % 6 * 51);
    else o.u8(0).u8(0).u8(0);
  }
  o.fill(720 * 180, 180);
  return o.b;
}

// The database: the stream in records of 64000 bytes.
Bytes Database(const Bytes& stream) {
  const std::uint32_t n = static_cast<std::uint32_t>((stream.size() + 63999) / 64000);
  const std::uint32_t stamp = static_cast<std::uint32_t>(kClock + 2082844800);
  Expect o;
  Bytes name(32, 0);
  std::memcpy(name.data(), "fixture", 7);
  o.bytes(name).u16(0x8000).u16(1).u32(stamp).u32(stamp).u32(stamp).u32(1).u32(0).u32(0);
  o.u32(0x564D6170).u32(0x5A544150).u32(0).u32(0).u16(n);  // 'VMap', 'ZTAP'
  for (std::uint32_t i = 0; i < n; ++i) o.u32(78 + 8 * n + 2 + 64000 * i).u8(0).u24(i);
  o.u16(0).bytes(stream);
  return o.b;
}

TEST(SmallExport, EqualsTheHandWorkedFixture) {
  DesktopRoot root;
  classlib::SetClockForTests(kClock);
  FixtureMap map;
  auto* serializer = new PalmSerializer();
  ExportAreaInfo info;
  info.deviceKind = kDevicePalmOS;
  info.tileWidth = 160;
  info.tileHeight = 160;
  info.compression = 0;
  info.level = 12;
  info.bitDepth = 8;
  std::strcpy(info.levelList, "0,31,0,");
  serializer->SetAreaInfo(info);
  serializer->SetDescriptor(kDescriptor.data(), static_cast<std::int32_t>(kDescriptor.size()));
  serializer->SetColourDepth(8);
  CDCutter cutter(0);
  ASSERT_TRUE(cutter.AddSerializer(serializer, &map, false));
  cutter.SetRasterSnapshot(true);
  CFile file;
  ASSERT_TRUE(file.Open("C:\\fixture.vmap", CFile::modeCreate | CFile::modeReadWrite));
  ASSERT_TRUE(cutter.OpenSerializer("PalmSerializer", "C:\\fixture.vmap", &file));
  const geoRect area{kTileX1, kTileY1, kTileX2, kMidY};
  ASSERT_TRUE(cutter.CutArea(&area, 12, nullptr, nullptr, nullptr, 12));
  std::int32_t written = 0;
  ASSERT_TRUE(cutter.FinishSerializer(&written));
  classlib::SetClockForTests(std::nullopt);

  const Bytes stream = Stream();
  EXPECT_EQ(written, static_cast<std::int32_t>(stream.size()));
  const Bytes actual = ReadAll(file);
  const Bytes expected = Database(stream);
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(actual[i], expected[i]) << "first difference at byte " << i;
  }
  // Its records joined are the stream; all but the last hold 64000 bytes.
  Pdb pdb;
  std::string why;
  ASSERT_TRUE(ReadPdb(actual, &pdb, &why)) << why;
  ASSERT_EQ(pdb.records.size(), 3u);
  Bytes joined;
  for (std::size_t i = 0; i < pdb.records.size(); ++i) {
    if (i + 1 < pdb.records.size()) {
      EXPECT_EQ(pdb.records[i].size(), 64000u);
    }
    joined.insert(joined.end(), pdb.records[i].begin(), pdb.records[i].end());
  }
  EXPECT_EQ(joined, stream);
}

}  // namespace
