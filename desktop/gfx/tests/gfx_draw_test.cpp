// The translucent wrapper and the span writers of pattern fills.
#include <cstdlib>
#include <string>

#include "fixtures.h"

namespace {

using gfxtest::BitmapFile;
using gfxtest::GfxTest;
using gfxtest::Section;
using gfxtest::Table;

// The real draw function of the test's raster primitive: fills the box of
// its corners with the primitive's colour under the primitive's mode.
void FillCorners(gfxContext* c, symData* item) {
  auto* r = static_cast<symDataRaster*>(item);
  // Takes whatever mode the primitive holds at this moment, so the pixels tell which mode the
  // wrapper had put there for the call.
  gfxSetRop2(c->dc, item->primitive->mode);
  HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(item->primitive->raster.colour));
  HGDIOBJ oldBrush = SelectObject(c->dc, brush);
  HGDIOBJ oldPen = SelectObject(c->dc, GetStockObject(NULL_PEN));
  // Rectangle leaves out right and bottom, and with the null pen one more row and column: corners
  // (2, 2) and (9, 7) become the call (2, 2, 10, 8), which fills columns 2 to 8 and rows 2 to 6.
  Rectangle(c->dc, r->corner[0].x, r->corner[0].y, r->corner[1].x + 1, r->corner[1].y + 1);
  SelectObject(c->dc, oldPen);
  SelectObject(c->dc, oldBrush);
  DeleteObject(brush);
  SetROP2(c->dc, R2_COPYPEN);
}

// Takes the place of the module's AlphaBlend and so needs the same signature; it reports failure
// without drawing.
BOOL FailingAlphaBlend(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION) { return FALSE; }

// Runs gfxDrawTranslucent with a known draw function behind it. Make comes before SetUpItem, which
// needs the context; a test that fakes msimg32.dll does so before Make, because creation looks the
// entry points up. TearDown releases the primitive before the context and skips both while c is
// null.
class Translucent : public GfxTest {
 protected:
  // A translucent raster over (2, 2)-(9, 7) in blue, opacity `alpha`.
  void SetUpItem(std::uint8_t alpha) {
    prim.type = symTypeRaster;
    prim.mode = static_cast<std::uint16_t>(0xA000 | alpha);
    prim.raster.colour = static_cast<std::int32_t>(RGB(0, 0, 255));
    ASSERT_EQ(gfxInitPrimitivePriv(c, &prim, nullptr), 0);
    ASSERT_EQ(prim.draw, &gfxDrawTranslucent);
    // Set-up has saved the regular draw function here; swapping it makes the wrapper call
    // FillCorners instead. It cannot be done earlier, because set-up creates the record.
    static_cast<gfxRasterPriv*>(prim.priv)->savedDraw = &FillCorners;
    item.primitive = &prim;
    item.corner[0] = {2, 2};
    item.corner[1] = {9, 7};
    item.corner[2] = {9, 2};
    item.corner[3] = {2, 7};
  }
  void Make() {
    c = gfxCreateGC();
    gfxSetDC(c, s.dc);
  }
  void TearDown() override {
    if (c) {
      gfxDestroyPrimitivePriv(&prim);
      gfxSetDC(c, nullptr);
      gfxDestroyGC(c);
    }
    GfxTest::TearDown();
  }
  Section s{14, 10, 32, false, RGB(255, 0, 0)};
  gfxContext* c = nullptr;
  symPrimitive prim{};
  symDataRaster item{};
};

TEST_F(Translucent, BlendsThroughAlphaBlend) {
  Make();
  SetUpItem(128);
  prim.draw(c, &item);
  // (s a + d (255 - a) + 127) / 255: red 255 -> 127, blue 0 -> 128
  EXPECT_EQ(GetPixel(s.dc, 2, 2), RGB(127, 0, 128));
  EXPECT_EQ(GetPixel(s.dc, 8, 6), RGB(127, 0, 128));
  // rasters blend two less than the copied area: the MBR's last column and
  // row get the kept background back
  EXPECT_EQ(GetPixel(s.dc, 9, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 5, 7), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(prim.mode, 0xA080);  // kept
  if (const char* dir = std::getenv("GFX_PNG_DIR")) platform::gdi::SaveSurfacePng(s.dc, (std::string(dir) + "/translucent.png").c_str());
}

TEST_F(Translucent, OpacityZeroAndFull) {
  Make();
  SetUpItem(0);
  prim.draw(c, &item);
  EXPECT_EQ(GetPixel(s.dc, 4, 4), RGB(255, 0, 0));
  // No new set-up is needed: the opacity is read from the mode at each draw. 0 leaves the red
  // alone, 255 gives pure blue.
  prim.mode = 0xA0FF;
  prim.draw(c, &item);
  EXPECT_EQ(GetPixel(s.dc, 4, 4), RGB(0, 0, 255));
}

TEST_F(Translucent, WithoutAlphaBlendDrawsInMode1) {
  platform::SetModuleEntry("msimg32.dll", "AlphaBlend", nullptr);
  Make();
  SetUpItem(128);
  c->currentPrimitive = &prim;
  prim.draw(c, &item);
  EXPECT_EQ(GetPixel(s.dc, 4, 4), RGB(0, 0, 0));  // blue AND red
  EXPECT_EQ(prim.mode, 0xA080);
}

TEST_F(Translucent, FailedAlphaBlendRedrawsInMode1OverTheBackground) {
  platform::SetModuleEntry("msimg32.dll", "AlphaBlend", platform::ToProc(&FailingAlphaBlend));
  Make();
  SetUpItem(128);
  prim.draw(c, &item);
  // Black also proves that the background came back before the second drawing: over leftover blue,
  // mode 1 would give blue AND blue, which is blue.
  EXPECT_EQ(GetPixel(s.dc, 4, 4), RGB(0, 0, 0));  // not the opaque blue
  EXPECT_EQ(GetPixel(s.dc, 11, 4), RGB(255, 0, 0));
  EXPECT_EQ(prim.mode, 0xA080);
}

TEST_F(Translucent, NothingWhileABatchIsOpen) {
  Make();
  SetUpItem(128);
  ASSERT_EQ(gfxStartBatch(c, 0, 0, 14, 10), 1);
  prim.draw(c, &item);
  // Ending the batch copies its buffer over the whole section, so a translucent drawing that had
  // gone into the buffer would show now.
  gfxEndBatch(c);
  EXPECT_EQ(GetPixel(s.dc, 4, 4), RGB(255, 0, 0));
  gfxDrawTranslucent(nullptr, &item);
  gfxDrawTranslucent(c, nullptr);
}

// A picture to look at: opacities 32 to 255 over stripes.
TEST_F(Translucent, Picture) {
  const char* dir = std::getenv("GFX_PNG_DIR");
  if (!dir) GTEST_SKIP() << "GFX_PNG_DIR not set";
  Section big(160, 60, 24, false, RGB(255, 255, 255));
  for (int x = 0; x < 160; x += 8) {
    HBRUSH b = CreateSolidBrush(RGB(0, 128, 0));
    const RECT r{x, 0, x + 4, 60};
    FillRect(big.dc, &r, b);
    DeleteObject(b);
  }
  c = gfxCreateGC();
  gfxSetDC(c, big.dc);
  SetUpItem(32);
  for (int i = 0; i < 5; ++i) {
    // The opacities are 32, 88, 144, 200 and 255. The last is set apart because the steps of 56
    // would give 256 and spill out of the low byte.
    prim.mode = static_cast<std::uint16_t>(0xA000 | (i == 4 ? 255 : 32 + 56 * i));
    item.corner[0] = {4 + 31 * i, 8};
    item.corner[1] = {30 + 31 * i, 50};
    prim.draw(c, &item);
  }
  platform::gdi::SaveSurfacePng(big.dc, (std::string(dir) + "/translucent_stripes.png").c_str());
  gfxDestroyPrimitivePriv(&prim);
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
  // The section is local to this test, so the clean-up happens here, and the null keeps TearDown
  // from repeating it.
  c = nullptr;
}

TEST(TileMod, NegativeCoordinatesContinueThePattern) {
  // The remainder has to lie in 0 to n - 1, while the % of C++ takes the sign of the dividend: -4
  // % 3 is -1, but the pattern column wanted is 2.
  struct Case {
    std::int64_t v;
    std::int32_t n, r;
  } cases[] = {{0, 3, 0}, {4, 3, 1}, {-1, 3, 2}, {-3, 3, 0}, {-4, 3, 2}, {-7, 8, 1}};
  for (const Case& k : cases) EXPECT_EQ(gfxTileMod(k.v, k.n), k.r) << k.v;
}

// Span writers draw the feature table's bitmap tiled from the device origin.
class Spans : public GfxTest {
 protected:
  // The span writers are called directly, so prim gets no private record and TearDown has none to
  // free. Mode 3 copies the pattern plainly; some tests change it to see another mode.
  void SetUp() override {
    GfxTest::SetUp();
    c = gfxCreateGC();
    gfxSetDC(c, s.dc);
    gfxSetFeatTable(c, table.Get(), nullptr, nullptr);
    prim.type = symTypePolygon;
    prim.mode = 3;
  }
  void TearDown() override {
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
    GfxTest::TearDown();
  }
  // Turns a row of pixels into one letter each, so a whole run compares as a string; a colour
  // outside the five known ones prints as a question mark.
  std::string Row(int y) {
    std::string out;
    for (int x = 0; x < s.width; ++x) {
      const COLORREF v = GetPixel(s.dc, x, y);
      out += v == RGB(255, 0, 0) ? 'r' : v == RGB(0, 0, 255) ? 'b' : v == RGB(255, 255, 255) ? '.' : v == 0 ? '#' : v == RGB(0, 255, 0) ? 'g' : '?';
    }
    return out;
  }
  Section s{10, 3, 24, false, RGB(255, 255, 255)};
  Table table;
  gfxContext* c = nullptr;
  symPrimitive prim{};
};

TEST_F(Spans, TiledBitmapWrapsAtTheRightEdge) {
  // 3 x 2: row 0 r b b, row 1 b r r
  prim.polygon.bitmap = table.Add(BitmapFile(3, 2, 24, {0xFF0000, 0x0000FF, 0x0000FF, 0x0000FF, 0xFF0000, 0xFF0000}));
  gfxSetFeatTable(c, table.Get(), nullptr, nullptr);
  // A run is a start point with the length at the same index. The second begins left of the
  // bitmap, where the pattern must still be counted from x = 0.
  const devPoint runs[] = {{1, 0}, {-2, 1}, {4, 2}};
  const std::int32_t lengths[] = {8, 6, 3};
  gfxSpanTiledBitmap(c, &prim, 3, runs, lengths);
  EXPECT_EQ(c->currentPrimitive, &prim);
  EXPECT_EQ(Row(0), ".bbrbbrbb.");
  EXPECT_EQ(Row(1), "brrb......");  // from x = -2: columns 1, 2, then 0, 1, 2, 0
  EXPECT_EQ(Row(2), "....bbr...");  // row 2 is the pattern's row 0, from column 4 mod 3
  prim.mode = 6;                     // XOR: the same again gives black
  gfxSpanTiledBitmap(c, &prim, 1, runs, lengths);
  EXPECT_EQ(Row(0), ".########.");
}

TEST_F(Spans, MonochromeTakesThePrimitivesColours) {
  prim.polygon.bitmap = table.Add(BitmapFile(2, 1, 1, {0, 1}, {0x000000, 0xFFFFFF}));
  gfxSetFeatTable(c, table.Get(), nullptr, nullptr);
  prim.polygon.colour = static_cast<std::int32_t>(RGB(255, 0, 0));
  prim.polygon.background = static_cast<std::int32_t>(RGB(0, 255, 0));
  const devPoint run{0, 1};
  const std::int32_t len = 5;
  // Bit 0 takes the primitive's colour and bit 1 its background; the black and white of the file's
  // own palette do not appear.
  gfxSpanTiledMonochrome(c, &prim, 1, &run, &len);
  EXPECT_EQ(Row(1), "rgrgr.....");
}

TEST_F(Spans, BrushMaskDrawsTheColourWhereThePatternIsBlack) {
  prim.polygon.bitmap = table.Add(BitmapFile(3, 1, 24, {0x000000, 0xFFFFFF, 0xFFFFFF}));
  gfxSetFeatTable(c, table.Get(), nullptr, nullptr);
  prim.polygon.colour = static_cast<std::int32_t>(RGB(0, 0, 255));
  // An unusual text colour is set beforehand, so that a writer which changes it without restoring
  // it is found.
  SetTextColor(s.dc, RGB(1, 2, 3));
  const devPoint run{0, 0};
  const std::int32_t len = 10;
  gfxSpanTiledBrushMask(c, &prim, 1, &run, &len);
  EXPECT_EQ(Row(0), "b..b..b..b");
  EXPECT_EQ(GetTextColor(s.dc), RGB(1, 2, 3));  // put back
}

TEST_F(Spans, KeyedLeavesTheKeyColourTransparent) {
  // key = top-left green
  prim.polygon.bitmap = table.Add(BitmapFile(2, 1, 24, {0x00FF00, 0xFF0000}));
  gfxSetFeatTable(c, table.Get(), nullptr, nullptr);
  // Blue under a key pixel: it must still be there after the drawing.
  SetPixel(s.dc, 2, 0, RGB(0, 0, 255));
  const devPoint run{0, 0};
  const std::int32_t len = 9;
  gfxSpanTiledKeyed(c, &prim, 1, &run, &len);
  EXPECT_EQ(Row(0), ".rbr.r.r..");
  prim.mode = 0;  // black where the pattern is not the key
  const devPoint run2{0, 2};
  gfxSpanTiledKeyed(c, &prim, 1, &run2, &len);
  EXPECT_EQ(Row(2), ".#.#.#.#..");
}

}  // namespace

namespace {

// Pictures to look at (written when GFX_PNG_DIR is set): a keyed bitmap's
// four variants side by side, and shade and blend runs over a gradient.
TEST(Pictures, KeyedVariantsAndShade) {
  const char* dir = std::getenv("GFX_PNG_DIR");
  if (!dir) GTEST_SKIP() << "GFX_PNG_DIR not set";
  Table t;
  std::vector<std::uint32_t> px(16 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int dx = x - 8, dy = y - 8;
      px[static_cast<std::size_t>(y * 16 + x)] = dx * dx + dy * dy < 36 ? 0xFF8000u : 0xFF00FFu;  // orange disc on the magenta key
    }
  t.Add(BitmapFile(16, 16, 24, px), 0);
  gfxContext* c = gfxCreateGC();
  Section out(4 * 36 + 4, 40, 24, false, RGB(0, 128, 255));
  gfxSetDC(c, out.dc);
  gfxSetSymbolDpiRatio(c, 2.0);
  ASSERT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), 15), 0);
  const auto* p = static_cast<gfxBitmapPriv*>(t.bitmaps[0].priv);
  HDC mem = CreateCompatibleDC(out.dc);
  int i = 0;
  for (HBITMAP b : {p->plain, p->blackKeyed, p->whiteKeyed, p->mask}) {
    // GDI lets a bitmap be in one DC at a time, and these handles belong to the bitmap's private
    // record, so each is selected out again after its copy.
    HGDIOBJ old = SelectObject(mem, b);
    BitBlt(out.dc, 4 + 36 * i++, 4, 32, 32, mem, 0, 0, SRCCOPY);
    SelectObject(mem, old);
  }
  DeleteDC(mem);
  platform::gdi::SaveSurfacePng(out.dc, (std::string(dir) + "/keyed_variants.png").c_str());
  gfxSetDC(c, nullptr);

  Section shade(256, 64, 32, false, RGB(255, 255, 255));
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 256; ++x) SetPixel(shade.dc, x, y, RGB(x, 255 - x, (x * 3) % 256));
  gfxSetDC(c, shade.dc);
  gfxSetDIBSection(c, shade.bitmap);
  symPrimitive prim{};
  for (int band = 0; band < 8; ++band) {
    // Bands 0 to 5 shade with 0, 51, 102, 153, 204 and 255; bands 6 and 7 blend with opacity 64
    // and 192.
    prim.mode = static_cast<std::uint16_t>(band < 6 ? 0x9000 | (band * 51) : 0xA000 | (band == 6 ? 64 : 192));
    prim.polygon.colour = static_cast<std::int32_t>(RGB(0, 0, 0));
    std::vector<devPoint> runs;
    std::vector<std::int32_t> lengths;
    for (int y = band * 8; y < band * 8 + 8; ++y) {
      runs.push_back({0, y});
      lengths.push_back(256);
    }
    gfxWritePixelRuns(c, &prim, 8, runs.data(), lengths.data());
  }
  platform::gdi::SaveSurfacePng(shade.dc, (std::string(dir) + "/shade_blend.png").c_str());
  gfxSetDC(c, nullptr);
  gfxDestroyGC(c);
}

}  // namespace
