// Polygon primitives: the fill choice, and solid and scan fills drawn.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

using gfxtest::BitmapFile;
using gfxtest::GfxTest;
using gfxtest::Section;
using gfxtest::Table;

// Checks which draw function and span writer a polygon primitive gets, and which pixels the chosen
// fill then lights. A test fills in a symPrimitive, and gfxInitPrimitivePriv sets its draw
// pointer, span writer and private record from the pattern, background, mode, transparency method
// and symbol ratio. The pixel tests then pass an item with the device points to p.draw and compare
// the surface with a bit-by-bit model or with the same polygon filled by GDI. The fixture's
// context is shared state: transparency method, ratio, feature table and DC have to be set before
// the step that uses them. The enumerators below are positions in the fixture's bitmap table, so
// they follow the order in which SetUp adds the bitmaps.
enum Pattern { kColour8, kColour9x8, kColourKeyed8, kColourKeyed9x8, kMono8, kMono9x8, kColour4Scaled };

class PolygonChoice : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    c = gfxCreateGC();
    // The counts are width times height: 64 for 8 x 8, 72 for 9 x 8 and 16 for 4 x 4. The one-bit
    // bitmaps hold palette index 1 in every pixel. The choice of fill does not depend on the
    // picture, so flat contents are enough here.
    const std::vector<std::uint32_t> p64(64, 0x00FF00), p72(72, 0x00FF00), m64(64, 1), m72(72, 1), p16(16, 0xFF);
    t.Add(BitmapFile(8, 8, 24, p64));
    t.Add(BitmapFile(9, 8, 24, p72));
    // The second argument makes the bitmap keyed by the colour of one of its pixels. All pixels
    // have the same colour here, so which one is named makes no difference.
    t.Add(BitmapFile(8, 8, 24, p64), 5);
    t.Add(BitmapFile(9, 8, 24, p72), 5);
    t.Add(BitmapFile(8, 8, 1, m64, {0, 0xFFFFFF}));
    t.Add(BitmapFile(9, 8, 1, m72, {0, 0xFFFFFF}));
    t.Add(BitmapFile(4, 4, 24, p16));
  }
  // Undoes SetUp in reverse: the context goes while the base fixture is still set up.
  void TearDown() override {
    gfxDestroyGC(c);
    GfxTest::TearDown();
  }
  gfxContext* c = nullptr;
  Table t;
};

// Each row runs twice, once with its own mode and once translucent. The row states the opaque
// result, and the translucent one is derived from it in the loop.
TEST_F(PolygonChoice, OneTableOfTheFillChoice) {
  struct Case {
    const char* name;
    std::int32_t pattern;  // bitmap index; negative: none
    // A negative value makes the background of a two-colour pattern transparent, and 0x112233
    // stands for an opaque one. That sign alone separates the "mono opaque" rows from the "mono
    // transparent" ones.
    std::int32_t background;
    // The values 2 and 4 are separate bits. With both set (6) the row expects the same fill as
    // with 2 alone, so bit 2 takes precedence over bit 4.
    unsigned method;
    std::uint16_t mode;
    // The pattern's size is multiplied by this before the choice: 4 x 2.0 = 8 still fits the
    // pattern brush, while 8 x 2.0 = 16 goes to the scan filler.
    double ratio;
    symDrawFn draw;
    // Expected even where the draw function is not the scan filler: the 9 x 8 keyed rows name a
    // writer for methods 2 and 4 as well. Null means no writer is chosen.
    symSpanFn writer;
  } cases[] = {
      {"solid", -1, 0, 0, 3, 1.0, &gfxPolyDrawSolid, nullptr},
      {"any negative index is no pattern", -7, 0, 0, 3, 1.0, &gfxPolyDrawSolid, nullptr},
      {"per-pixel scan", -1, 0, 0, 0x8000, 1.0, &gfxPolyDrawScan, &gfxWritePixelRuns},
      {"hidden mode 5", kColour8, 0, 0, 5, 1.0, &gfxPolyDrawNothing, nullptr},
      {"8 x 8 colour", kColour8, 0, 0, 3, 1.0, &gfxPolyDrawPatternBrush, nullptr},
      {"9 x 8 colour", kColour9x8, 0, 0, 3, 1.0, &gfxScanFillPolygon, &gfxSpanTiledBitmap},
      {"4 x 4 scaled to 8 x 8", kColour4Scaled, 0, 0, 3, 2.0, &gfxPolyDrawPatternBrush, nullptr},
      {"8 x 8 scaled to 16", kColour8, 0, 0, 3, 2.0, &gfxScanFillPolygon, &gfxSpanTiledBitmap},
      {"8 x 8 keyed, method 0", kColourKeyed8, 0, 0, 3, 1.0, &gfxPolyDrawMaskedPattern, nullptr},
      {"8 x 8 keyed, method 2, mode 3", kColourKeyed8, 0, 2, 3, 1.0, &gfxPolyDrawBrushTransparent, nullptr},
      {"8 x 8 keyed, method 2, mode 4", kColourKeyed8, 0, 2, 4, 1.0, &gfxPolyDrawNothing, nullptr},
      {"8 x 8 keyed, method 4", kColourKeyed8, 0, 4, 3, 1.0, &gfxPolyDrawNothing, nullptr},
      {"8 x 8 keyed, methods 2 and 4", kColourKeyed8, 0, 6, 3, 1.0, &gfxPolyDrawBrushTransparent, nullptr},
      {"9 x 8 keyed, method 0", kColourKeyed9x8, 0, 0, 3, 1.0, &gfxScanFillPolygon, &gfxSpanTiledKeyed},
      {"9 x 8 keyed, method 2", kColourKeyed9x8, 0, 2, 3, 1.0, &gfxPolyDrawTiledTransparent, &gfxSpanTiledKeyed},
      {"9 x 8 keyed, method 4", kColourKeyed9x8, 0, 4, 3, 1.0, &gfxPolyDrawNothing, &gfxSpanTiledKeyed},
      {"8 x 8 mono opaque", kMono8, 0x112233, 0, 3, 1.0, &gfxPolyDrawMonoPattern, nullptr},
      {"8 x 8 mono transparent, method 0", kMono8, -1, 0, 3, 1.0, &gfxPolyDrawMonoMasked, nullptr},
      {"8 x 8 mono transparent, method 2", kMono8, -1, 2, 3, 1.0, &gfxPolyDrawBrushTransparent, nullptr},
      {"9 x 8 mono opaque", kMono9x8, 0x112233, 0, 3, 1.0, &gfxScanFillPolygon, &gfxSpanTiledMonochrome},
      {"9 x 8 mono transparent", kMono9x8, -1, 0, 3, 1.0, &gfxScanFillPolygon, &gfxSpanTiledBrushMask},
      {"9 x 8 mono transparent, method 2, mode 7", kMono9x8, -1, 2, 7, 1.0, &gfxPolyDrawNothing,
       &gfxSpanTiledBrushMask},
      {"a pattern outside the table", 40, 0, 0, 3, 1.0, &gfxPolyDrawNothing, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (bool translucent : {false, true}) {
      // The ratio and the method are inputs of the choice, so both must be in the context before
      // gfxInitPrimitivePriv runs.
      c->symbolDpiRatio = k.ratio;
      gfxSetTransparencyMethod(c, k.method);
      symPrimitive p;
      p.type = symTypePolygon;
      // Mode 5 is kept in the translucent pass, so the hidden row must give gfxPolyDrawNothing
      // both times. The other rows trade their mode for 0xA080.
      p.mode = translucent && k.mode != 5 ? static_cast<std::uint16_t>(0xA080) : k.mode;
      if (translucent && k.mode == 0x8000) p.mode = 0xA080;
      p.polygon.bitmap = k.pattern;
      p.polygon.colour = 0x445566;
      p.polygon.background = k.background;
      p.polygon.symbolId = 65535;
      ASSERT_EQ(gfxInitPrimitivePriv(c, &p, t.Get()), 0);
      // A translucent pattern primitive chooses as mode 3; without a
      // pattern the per-pixel writer blends it itself.
      symDrawFn want = k.draw;
      // Applies to the row "8 x 8 keyed, method 2, mode 4". Opaque it draws nothing, but
      // translucent it chooses as mode 3 and so gets the same function as the mode 3 row above it.
      if (translucent && k.mode == 4) want = k.pattern >= 0 && want == &gfxPolyDrawNothing ? &gfxPolyDrawBrushTransparent : want;
      // The same reasoning for the 9 x 8 mono row: mode 7 draws nothing with method 2, while mode
      // 3 tiles through TransparentBlt.
      if (translucent && k.mode == 7) want = &gfxPolyDrawTiledTransparent;
      // With a pattern index, even one outside the table, the wrapper takes the draw pointer and
      // the function chosen as for mode 3 moves to savedDraw. The primitive must still carry
      // 0xA080 afterwards, although the choice was made as if the mode were 3.
      if (translucent && k.pattern >= 0 && k.mode != 5) {
        EXPECT_EQ(p.draw, &gfxDrawTranslucent);
        EXPECT_EQ(static_cast<gfxPolygonPriv*>(p.priv)->savedDraw, want);
        EXPECT_EQ(p.mode, 0xA080);
      } else if (translucent && k.mode == 3 && k.pattern < 0) {
        EXPECT_EQ(p.draw, &gfxPolyDrawScan);  // bit 0x8000 of the translucent mode
        EXPECT_EQ(p.spanWriter, &gfxWritePixelRuns);
      } else {
        // Besides the opaque passes, two translucent ones arrive here: the mode 5 row, whose mode
        // was not changed, and the 0x8000 row, which has the scan fill and pixel writer in either
        // mode.
        EXPECT_EQ(p.draw, want);
        EXPECT_EQ(p.spanWriter, k.writer);
      }
      // The flag has to be set exactly when p.draw itself is the per-pixel scan fill. Under the
      // translucent wrapper p.draw is another function, so the flag must be clear.
      EXPECT_EQ((p.flags & symFlagPolySetUp) != 0, p.draw == &gfxPolyDrawScan);
      gfxDestroyPrimitivePriv(&p);
    }
  }
}

TEST_F(PolygonChoice, ColoursOfThePrivateRecord) {
  symPrimitive p;
  p.type = symTypePolygon;
  p.polygon.bitmap = -1;
  p.polygon.symbolId = 65535;
  p.polygon.colour = -1;
  p.polygon.background = -1;
  // No table is needed, because a negative bitmap index means there is no pattern to look up.
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
  auto* priv = static_cast<gfxPolygonPriv*>(p.priv);
  // A colour of -1 means none and becomes black, whereas a background of -1 becomes white and sets
  // the transparent flag.
  EXPECT_EQ(priv->colour, 0u);
  EXPECT_EQ(priv->background, 0x00FFFFFFu);  // not 0: white when none
  EXPECT_EQ(priv->transparentBackground, 1);
  p.polygon.colour = 0x7F123456;
  p.polygon.background = 0x0000FF;
  // Initialised again while the first record is still attached. The pointer is then read anew from
  // p.priv, since the old one need not be valid any more.
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
  priv = static_cast<gfxPolygonPriv*>(p.priv);
  // The low 24 bits are kept and the top byte is replaced by 2, the PALETTERGB form of a COLORREF:
  // 0x7F123456 gives 0x02123456.
  EXPECT_EQ(priv->colour, 0x02123456u);
  EXPECT_EQ(priv->background, 0x020000FFu);
  EXPECT_EQ(priv->transparentBackground, 0);
  gfxDestroyPrimitivePriv(&p);
}

// A solid polygon through GDI and the same polygon through the scan filler
// and the per-pixel writer light the same pixels.
TEST_F(PolygonChoice, SolidAndScanFillsCoverTheSamePixels) {
  Section a(64, 48, 32), b(64, 48, 32);
  // The points visit every second tip, so the edges cross and the centre is wound twice. Non-zero
  // winding fills it, while an alternate fill would leave a hole.
  std::vector<devPoint> star{{32, 2}, {50, 45}, {3, 16}, {61, 16}, {13, 45}};
  for (Section* s : {&a, &b}) {
    gfxSetDC(c, s->dc);
    gfxSetDIBSection(c, s->bitmap);
    // The rectangle is inclusive, so a 64 x 48 surface ends at 63 and 47.
    c->deviceRect = devRect{0, 0, 63, 47};
    symPrimitive p;
    p.type = symTypePolygon;
    p.mode = s == &a ? 3 : 0xA0FF;  // opaque blending through the per-pixel writer
    p.polygon.bitmap = -1;
    p.polygon.symbolId = 65535;
    p.polygon.colour = static_cast<std::int32_t>(RGB(0, 0, 255));
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
    symDataPolygon item;
    item.primitive = &p;
    item.count = 5;
    item.points = star.data();
    // p is built anew in each pass, possibly at the same stack address, so a pointer left from the
    // pass before could be taken for this primitive.
    c->currentPrimitive = nullptr;
    p.draw(c, &item);
    gfxDestroyPrimitivePriv(&p);
    // The bitmap and the DC are detached after each pass, so the context holds neither once the
    // sections are destroyed.
    gfxSetDIBSection(c, nullptr);
    gfxSetDC(c, nullptr);
  }
  int differ = 0, lit = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      lit += GetPixel(a.dc, x, y) == RGB(0, 0, 255);
      differ += GetPixel(a.dc, x, y) != GetPixel(b.dc, x, y);
    }
  // Without this lower bound two blank surfaces would count as equal and the comparison would
  // prove nothing.
  EXPECT_GT(lit, 500);
  int litB = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) litB += GetPixel(b.dc, x, y) == RGB(0, 0, 255);
  // The lit counts may differ by a tenth, which leaves room for the edge pixels that the two fills
  // sample differently.
  EXPECT_NEAR(litB, lit, lit / 10);
  EXPECT_EQ(GetPixel(a.dc, 32, 28), RGB(0, 0, 255));  // the centre, filled under WINDING
  // The GDI samples pixel centres, the filler the pixel corner: only edge
  // pixels may differ.
  EXPECT_LT(differ, lit / 5);
  // Pictures are written only when the environment variable names a directory; the checks above do
  // not depend on them.
  if (const char* dir = std::getenv("GFX_PNG_DIR")) {
    platform::gdi::SaveSurfacePng(a.dc, (std::string(dir) + "/polygon_solid.png").c_str());
    platform::gdi::SaveSurfacePng(b.dc, (std::string(dir) + "/polygon_scan.png").c_str());
  }
}

}  // namespace

namespace {

// The result of draw mode m (a truth table: bit 0 pen 1 on destination 1,
// bit 1 pen 1 on 0, bit 2 pen 0 on 1, bit 3 pen 0 on 0), bit by bit.
std::uint32_t ModeBits(int m, std::uint32_t pen, std::uint32_t dst) {
  std::uint32_t out = 0;
  for (int b = 0; b < 24; ++b) {
    const unsigned P = (pen >> b) & 1, D = (dst >> b) & 1;
    // Picks which of the four mode bits answers for this pen and destination pair. Mode 3 (binary
    // 0011) has both pen 1 bits set, so the result is the pen. Mode 5 (0101) has both destination
    // 1 bits set, so the result is the destination, and that is why mode 5 needs no drawing.
    const int row = P ? (D ? 0 : 1) : (D ? 2 : 3);
    out |= static_cast<std::uint32_t>((m >> row) & 1) << b;
  }
  return out;
}

// Two-colour 8 x 8 patterns with a transparent background in modes 0-15:
// pattern pixels take the mode applied to the colour; under the key the
// destination stays, except in modes 2, 8, 11 and 14 where the white or
// black key meets the mode and inverts it.
TEST_F(PolygonChoice, MonoMaskedFillsKeepOrInvertTheDestinationUnderTheKey) {
  platform::gdi::ConfigureScreen(640, 480, 32);
  std::vector<std::uint32_t> bits(64);
  // Index 0 takes the primitive's colour and index 1 is the background. The rows are all alike, so
  // only the horizontal position of the tiles matters to the expected picture.
  for (int i = 0; i < 64; ++i) bits[static_cast<std::size_t>(i)] = (i % 8) % 2;  // odd columns are background
  Table mono;
  mono.Add(BitmapFile(8, 8, 1, bits, {0, 0xFFFFFF}));
  const COLORREF colour = RGB(0x55, 0xAA, 0x33), d1 = RGB(0x0F, 0xF0, 0x3C), d2 = RGB(200, 17, 99);
  for (int mode = 0; mode < 16; ++mode) {
    SCOPED_TRACE(mode);
    // Two pattern tiles wide and one high. Each tile covers a different ground colour, so a result
    // that ignored the destination would be wrong in one of the halves.
    Section s(16, 8, 32);
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 8; ++y) SetPixelV(s.dc, x, y, x < 8 ? d1 : d2);
    gfxSetDC(c, s.dc);
    gfxSetFeatTable(c, mono.Get(), nullptr, nullptr);
    gfxSetTransparencyMethod(c, 0);
    c->currentPrimitive = nullptr;
    symPrimitive p;
    p.type = symTypePolygon;
    p.mode = static_cast<std::uint16_t>(mode);
    p.polygon.bitmap = 0;
    p.polygon.colour = static_cast<std::int32_t>(colour);
    p.polygon.background = -1;
    p.polygon.symbolId = 65535;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, mono.Get()), 0);
    if (mode == 5) {
      EXPECT_EQ(p.draw, &gfxPolyDrawNothing);
    } else {
      ASSERT_EQ(p.draw, &gfxPolyDrawMonoMasked);
    }
    // GDI leaves out the right and bottom edges of a fill, so corners at 16 and 8 cover columns 0
    // to 15 and rows 0 to 7, the whole surface.
    devPoint box[] = {{0, 0}, {16, 0}, {16, 8}, {0, 8}};
    symDataPolygon item;
    item.primitive = &p;
    item.count = 4;
    item.points = box;
    p.draw(c, &item);
    p.draw(c, &item);  // a second item of the same primitive: the same passes
    // These follow from the truth table. In mode 2 (binary 0010) a white pen turns 1 into 0 and 0
    // into 1, and mode 14 (1110) does the same. In modes 8 (1000) and 11 (1011) a black pen does
    // it.
    const bool inverts = mode == 2 || mode == 8 || mode == 11 || mode == 14;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint32_t want = x < 8 ? d1 : d2;
        // The model is applied twice because the item is drawn twice, each time on the result of
        // the draw before. In an inverting mode a background pixel is therefore back at its first
        // value, ~~d = d.
        for (int twice = 0; twice < 2 && mode != 5; ++twice) {
          if (x % 2 == 0) {
            want = ModeBits(mode, colour, want);
          } else if (inverts) {
            want = ~want & 0xFFFFFFu;
          }
        }
        ASSERT_EQ(GetPixel(s.dc, x, y), want) << x << "," << y;
      }
    gfxDestroyPrimitivePriv(&p);
    gfxSetDC(c, nullptr);
  }
}

// Colour 8 x 8 patterns with a transparent colour in modes 0-15: the same
// rule through the mask and the keyed kinds.
TEST_F(PolygonChoice, MaskedColourPatternsKeepOrInvertTheDestinationUnderTheKey) {
  platform::gdi::ConfigureScreen(640, 480, 32);
  std::vector<std::uint32_t> pixels(64);
  for (int i = 0; i < 64; ++i) pixels[static_cast<std::size_t>(i)] = (i % 8) % 2 ? 0x00FF00FFu : 0x00336699u;
  Table keyed;
  keyed.Add(BitmapFile(8, 8, 24, pixels), 1);  // pixel 1 (magenta) is the key
  // Bitmap pixels are written as 0xRRGGBB, while a COLORREF keeps red in its low byte. The stored
  // 0x00336699 therefore reads back as RGB(0x33, 0x66, 0x99).
  const COLORREF paint = RGB(0x33, 0x66, 0x99), d1 = RGB(0x0F, 0xF0, 0x3C), d2 = RGB(200, 17, 99);
  for (int mode = 0; mode < 16; ++mode) {
    SCOPED_TRACE(mode);
    Section s(16, 8, 32);
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y < 8; ++y) SetPixelV(s.dc, x, y, x < 8 ? d1 : d2);
    gfxSetDC(c, s.dc);
    gfxSetFeatTable(c, keyed.Get(), nullptr, nullptr);
    gfxSetTransparencyMethod(c, 0);
    c->currentPrimitive = nullptr;
    symPrimitive p;
    p.type = symTypePolygon;
    p.mode = static_cast<std::uint16_t>(mode);
    p.polygon.bitmap = 0;
    p.polygon.background = 0;
    p.polygon.symbolId = 65535;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, keyed.Get()), 0);
    ASSERT_EQ(p.draw, mode == 5 ? &gfxPolyDrawNothing : &gfxPolyDrawMaskedPattern);
    devPoint box[] = {{0, 0}, {16, 0}, {16, 8}, {0, 8}};
    symDataPolygon item;
    item.primitive = &p;
    item.count = 4;
    item.points = box;
    // Drawn once, so in modes 2, 8, 11 and 14 the inverted destination itself is what remains
    // under the key.
    p.draw(c, &item);
    const bool inverts = mode == 2 || mode == 8 || mode == 11 || mode == 14;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint32_t want = x < 8 ? d1 : d2;
        if (mode != 5) {
          if (x % 2 == 0) {
            want = ModeBits(mode, paint, want);
          } else if (inverts) {
            want = ~want & 0xFFFFFFu;
          }
        }
        ASSERT_EQ(GetPixel(s.dc, x, y), want) << x << "," << y;
      }
    gfxDestroyPrimitivePriv(&p);
    gfxSetDC(c, nullptr);
  }
}

// Method 2: the keyed pattern through TransparentBlt lands where the
// polygon is, tiled as on the device, key pixels and the outside untouched.
TEST_F(PolygonChoice, BrushTransparentFillsLandWhereThePolygonIs) {
  platform::gdi::ConfigureScreen(640, 480, 32);
  std::vector<std::uint32_t> pixels(64);
  for (int i = 0; i < 64; ++i) pixels[static_cast<std::size_t>(i)] = (i % 8) % 2 ? 0x00FF00FFu : 0x00336699u;
  Table keyed;
  keyed.Add(BitmapFile(8, 8, 24, pixels), 1);
  const COLORREF paint = RGB(0x33, 0x66, 0x99), ground = RGB(10, 20, 30);
  // The reference surface starts white, so the black GDI fill on it marks exactly the pixels
  // inside the polygon.
  Section s(40, 30, 32, false, ground), ref(40, 30, 32, false, RGB(255, 255, 255));
  gfxSetDC(c, s.dc);
  gfxSetFeatTable(c, keyed.Get(), nullptr, nullptr);
  gfxSetTransparencyMethod(c, 2);
  // Method 2 can be tested only when the context has a real TransparentBlt; with the placeholder
  // the fill could not show what is checked below.
  ASSERT_NE(c->transparentBlt, &gfxNoTransparentBlt);
  c->deviceRect = devRect{0, 0, 39, 29};
  symPrimitive p;
  p.type = symTypePolygon;
  p.polygon.bitmap = 0;
  p.polygon.background = 0;
  p.polygon.symbolId = 65535;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, keyed.Get()), 0);
  ASSERT_EQ(p.draw, &gfxPolyDrawBrushTransparent);
  devPoint tri[] = {{5, 3}, {37, 9}, {13, 27}};
  symDataPolygon item;
  item.primitive = &p;
  item.count = 3;
  item.points = tri;
  p.draw(c, &item);
  // Where the polygon is: the same points filled black by GDI.
  SetPolyFillMode(ref.dc, WINDING);
  HGDIOBJ oldBrush = SelectObject(ref.dc, GetStockObject(BLACK_BRUSH));
  // With no pen the polygon has no outline, so the reference holds the interior alone, as the fill
  // under test does.
  HGDIOBJ oldPen = SelectObject(ref.dc, GetStockObject(NULL_PEN));
  const POINT pts[] = {{5, 3}, {37, 9}, {13, 27}};
  Polygon(ref.dc, pts, 3);
  SelectObject(ref.dc, oldBrush);
  SelectObject(ref.dc, oldPen);
  int painted = 0;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const bool inside = GetPixel(ref.dc, x, y) == RGB(0, 0, 0);
      // The columns count from the device's x = 0 and not from the polygon's left edge at 5. Even
      // columns show the paint and odd ones, the key, leave the ground.
      const COLORREF want = inside && x % 2 == 0 ? paint : ground;
      painted += want == paint;
      ASSERT_EQ(GetPixel(s.dc, x, y), want) << x << "," << y;
    }
  // Makes sure the triangle was really there; an empty reference would make every pixel expect the
  // ground.
  EXPECT_GT(painted, 50);
  gfxDestroyPrimitivePriv(&p);
  gfxSetDC(c, nullptr);
}

// Patterns of other sizes with a transparent colour through TransparentBlt:
// tiled through a polygon region (non-zero winding) of the moved points, so
// a star's centre is filled too; sized by the clipped rectangle, so a point
// far off costs nothing; landing where the polygon is, tiled as on the
// device.
TEST_F(PolygonChoice, TiledTransparentFillsTileThroughThePolygonsRegion) {
  platform::gdi::ConfigureScreen(640, 480, 32);
  std::vector<std::uint32_t> pixels(72);
  for (int i = 0; i < 72; ++i)
    pixels[static_cast<std::size_t>(i)] = (i % 9) % 2 ? 0x00FF00FFu : (i / 9) % 2 ? 0x00996633u : 0x00336699u;
  Table keyed;
  keyed.Add(BitmapFile(9, 8, 24, pixels), 1);
  const COLORREF ground = RGB(10, 20, 30);
  struct Case {
    const char* name;
    std::vector<devPoint> points;
  } cases[] = {
      {"star", {{20, 1}, {33, 38}, {2, 14}, {38, 14}, {7, 38}}},
      {"far-off corner", {{5, 3}, {37, 9}, {-2000000000, 1500000000}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Section s(40, 40, 32, false, ground), ref(40, 40, 32, false, RGB(255, 255, 255));
    gfxSetDC(c, s.dc);
    gfxSetFeatTable(c, keyed.Get(), nullptr, nullptr);
    gfxSetTransparencyMethod(c, 2);
    c->deviceRect = devRect{0, 0, 39, 39};
    symPrimitive p;
    p.type = symTypePolygon;
    p.polygon.bitmap = 0;
    p.polygon.background = 0;
    p.polygon.symbolId = 65535;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, keyed.Get()), 0);
    ASSERT_EQ(p.draw, &gfxPolyDrawTiledTransparent);
    // A copy of the case's points, since the cases are const and the item is handed a pointer to
    // writable points.
    std::vector<devPoint> pts = k.points;
    symDataPolygon item;
    item.primitive = &p;
    item.count = static_cast<std::int32_t>(pts.size());
    item.points = pts.data();
    p.draw(c, &item);
    // Where the polygon is: the same points filled black by GDI.
    SetPolyFillMode(ref.dc, WINDING);
    HGDIOBJ oldBrush = SelectObject(ref.dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ oldPen = SelectObject(ref.dc, GetStockObject(NULL_PEN));
    // The cast relies on devPoint having the layout of POINT, two 32-bit integers with x first.
    Polygon(ref.dc, reinterpret_cast<const POINT*>(pts.data()), item.count);
    SelectObject(ref.dc, oldBrush);
    SelectObject(ref.dc, oldPen);
    int painted = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool inside = GetPixel(ref.dc, x, y) == RGB(0, 0, 0);
        // The tile repeats every 8 rows and every 9 columns from the device origin. At (11, 9) the
        // column is 2, which is painted, and the row is 1, which gives RGB(0x99, 0x66, 0x33); at
        // (10, 9) the column is 1, the key, and the ground stays.
        const COLORREF tile = (y % 8) % 2 ? RGB(0x99, 0x66, 0x33) : RGB(0x33, 0x66, 0x99);
        const COLORREF want = inside && (x % 9) % 2 == 0 ? tile : ground;
        painted += want != ground;
        ASSERT_EQ(GetPixel(s.dc, x, y), want) << x << "," << y;
      }
    EXPECT_GT(painted, 50);
    gfxDestroyPrimitivePriv(&p);
    gfxSetDC(c, nullptr);
  }
}

// A picture to look at: one star per fill kind over stripes.
TEST_F(PolygonChoice, Gallery) {
  const char* dir = std::getenv("GFX_PNG_DIR");
  if (!dir) GTEST_SKIP() << "GFX_PNG_DIR not set";
  platform::gdi::ConfigureScreen(640, 480, 32);
  std::vector<std::uint32_t> colour9(72), keyed8(64), mono8(64);
  for (int i = 0; i < 72; ++i) colour9[static_cast<std::size_t>(i)] = (i % 9 + i / 9) % 3 ? 0x2060C0u : 0xF0C040u;
  for (int i = 0; i < 64; ++i) {
    // Every fourth diagonal is red and the rest is magenta. Pixel 1 lies on a magenta diagonal, so
    // naming it as the key makes the magenta transparent.
    keyed8[static_cast<std::size_t>(i)] = (i % 8 + i / 8) % 4 ? 0x00FF00FFu : 0x00C02020u;
    // Index 0 runs along both diagonals and draws a cross in the primitive's colour; index 1 is
    // the background around it.
    mono8[static_cast<std::size_t>(i)] = (i % 8 == i / 8 || i % 8 == 7 - i / 8) ? 0u : 1u;
  }
  Table pats;
  pats.Add(BitmapFile(9, 8, 24, colour9));
  pats.Add(BitmapFile(8, 8, 24, keyed8), 1);
  pats.Add(BitmapFile(8, 8, 1, mono8, {0, 0xFFFFFF}));
  std::vector<std::uint32_t> keyed9(72);
  for (int i = 0; i < 72; ++i) keyed9[static_cast<std::size_t>(i)] = (i % 9) % 2 ? 0x00FF00FFu : 0x00208040u;
  pats.Add(BitmapFile(9, 8, 24, keyed9), 1);
  // Seven kinds at 80 pixels each give the width of 560. Another entry in the list below needs a
  // wider section and a deviceRect to match.
  Section s(560, 100, 32);
  // Stripes 3 pixels wide with gaps of 3 make it visible where a fill lets the ground through.
  for (int x = 0; x < 560; x += 6) {
    HBRUSH b = CreateSolidBrush(RGB(200, 220, 200));
    const RECT r{x, 0, x + 3, 100};
    FillRect(s.dc, &r, b);
    DeleteObject(b);
  }
  gfxSetDC(c, s.dc);
  gfxSetDIBSection(c, s.bitmap);
  gfxSetFeatTable(c, pats.Get(), nullptr, nullptr);
  c->deviceRect = devRect{0, 0, 559, 99};
  struct Kind {
    // These indices refer to the order in which pats was filled above, not to the Pattern
    // enumerators.
    std::int32_t bitmap, background;
    std::uint16_t mode;
    unsigned method;
  } kinds[] = {
      {-1, 0, 3, 0},      // solid
      {-1, 0, 0xA080, 0}, // translucent, scan-line fill
      {0, 0, 3, 0},       // 9 x 8 pattern, scan-line fill
      {1, 0, 3, 0},       // keyed 8 x 8, masks
      {1, 0, 3, 2},       // keyed 8 x 8, TransparentBlt
      {2, -1, 3, 0},      // two-colour 8 x 8, transparent background
      {3, 0, 3, 2},       // keyed 9 x 8, tiled through a region, TransparentBlt
  };
  int left = 0;
  for (const Kind& k : kinds) {
    gfxSetTransparencyMethod(c, k.method);
    c->currentPrimitive = nullptr;
    symPrimitive p;
    p.type = symTypePolygon;
    p.mode = k.mode;
    p.polygon.bitmap = k.bitmap;
    p.polygon.colour = static_cast<std::int32_t>(RGB(0, 0, 200));
    p.polygon.background = k.background;
    p.polygon.symbolId = 65535;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, pats.Get()), 0);
    // The star spans left + 2 to left + 78, so it stays inside its own 80-pixel cell and
    // neighbours do not overlap.
    std::vector<devPoint> star{{left + 40, 4}, {left + 64, 94}, {left + 2, 36}, {left + 78, 36}, {left + 16, 94}};
    symDataPolygon item;
    item.primitive = &p;
    item.count = 5;
    item.points = star.data();
    p.draw(c, &item);
    gfxDestroyPrimitivePriv(&p);
    left += 80;
  }
  platform::gdi::SaveSurfacePng(s.dc, (std::string(dir) + "/polygon_kinds.png").c_str());
  gfxSetDIBSection(c, nullptr);
  gfxSetDC(c, nullptr);
}

}  // namespace
