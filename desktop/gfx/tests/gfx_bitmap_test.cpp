/*
 * Exercises how a bitmap file image in a feature table becomes GDI bitmaps held by its record. The
 * tests build images in memory, append them to a table, set a scale ratio on a context and realise
 * the kinds they want, then read pixels and sizes back through GDI. The fixture's one context
 * carries the ratio, options and DC through a test, so whatever a test sets stays in force for its
 * later steps. The table must outlive the realised bitmaps, because its destructor frees them.
 */
#include <cstdlib>
#include <set>
#include <string>

#include "fixtures.h"

namespace {

using gfxtest::BitmapFile;
using gfxtest::GfxTest;
using gfxtest::Table;

// Values are in 0x00RRGGBB order, as BitmapFile takes them. A COLORREF has red in the low byte, so
// kRed is 0xFF0000 while RGB(255, 0, 0) is 0x0000FF; expected pixels are therefore written with
// RGB() and not with these constants.
constexpr std::uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kMagenta = 0xFF00FF;

// A w x h image of 24 bits: a blue frame on red, the magenta key at (1, 1).
std::vector<std::uint8_t> KeyedImage(int w, int h, int bits = 24) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h, kRed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (x == 0 || y == 0 || x == w - 1 || y == h - 1) px[static_cast<std::size_t>(y) * w + x] = kBlue;
  // Written after the frame so that nothing overwrites it. Tests name this pixel by its index
  // counted row by row from the top, 1 * w + 1: 9 in an 8 x 8 image, 7 in one 6 wide. The image
  // needs at least two rows, or the index runs past the vector.
  px[static_cast<std::size_t>(1) * w + 1] = kMagenta;
  return BitmapFile(w, h, bits, px);
}

// A checkerboard of 1 bit: (row + column) % 2 picks the palette entry, so (0, 0) is black and (1,
// 0) is white.
std::vector<std::uint8_t> MonoImage(int w, int h) {
  std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
  for (int i = 0; i < w * h; ++i) px[static_cast<std::size_t>(i)] = (i / w + i % w) % 2;
  return BitmapFile(w, h, 1, px, {0x000000, 0xFFFFFF});
}

// Holds a fresh context on the screen DC for each test. Tests may put another DC on it, but have
// to set the screen back before deleting theirs.
class BitmapTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    c = gfxCreateGC();
    screen = GetDC(nullptr);
    gfxSetDC(c, screen);
  }
  void TearDown() override {
    // The context lets go of the DC before the DC is released, so it is never left holding a dead
    // handle.
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
    ReleaseDC(nullptr, screen);
    GfxTest::TearDown();
  }
  // The pixel (x, y) of one of the record's bitmaps.
  static COLORREF Pixel(HBITMAP bmp, int x, int y) {
    // GDI lets a bitmap be selected into only one DC at a time, so the old one is selected back
    // before returning; the bitmap is then free for the next call or for deletion.
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    const COLORREF v = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteDC(mem);
    return v;
  }
  gfxContext* c = nullptr;
  HDC screen = nullptr;
};

// The expected bits read off the cases: 1 when the scaled size is 8 x 8 (16 at 0.5 counts, 8 at
// 1.5 gives 12 and does not), 2 when there is a key inside the image, or for a monochrome image
// with colour -1, and 4 for a monochrome image. Indexes outside the table, 99 and -1, give 0.
TEST_F(BitmapTest, PropertiesFromTheScaledSizeBitsAndKey) {
  Table t;
  const int square8 = t.Add(KeyedImage(8, 8), 9);
  const int square16 = t.Add(KeyedImage(16, 16));
  const int mono = t.Add(MonoImage(8, 8));
  const int keyOutside = t.Add(KeyedImage(8, 8), 64);  // past the last pixel: no key
  struct Case {
    int index;
    double ratio;
    int colour;
    unsigned props;
  } cases[] = {
      {square8, 1.0, 0, 1 | 2}, {square8, 1.5, 0, 2},     {square16, 0.5, 0, 1}, {square16, 1.0, 0, 0},
      {mono, 1.0, 0, 1 | 4},    {mono, 1.0, -1, 1 | 4 | 2}, {keyOutside, 1.0, 0, 1}, {99, 1.0, 0, 0},
      {-1, 1.0, 0, 0},
  };
  for (const Case& k : cases) {
    gfxSetSymbolDpiRatio(c, k.ratio);
    EXPECT_EQ(gfxBmpGetProperties(t.Get(), c, k.index, k.colour), k.props) << k.index << " " << k.ratio;
  }
  EXPECT_EQ(gfxBmpGetProperties(nullptr, c, 0, 0), 0u);
}

// Damaged file images: each cannot be realised (-1, no record) and has no
// properties.
TEST_F(BitmapTest, DamagedImagesAreRefused) {
  auto good = KeyedImage(4, 4);
  // Takes the file by value, so each case damages its own copy, calls can be nested and `good`
  // stays whole for the last check. The offsets are those BitmapFile writes: 10 for the start of
  // the pixels, 14 header size, 18 width, 22 height, 28 bits, 30 compression, 46 colours.
  auto set32 = [](std::vector<std::uint8_t> f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    return f;
  };
  auto set16 = [](std::vector<std::uint8_t> f, std::size_t at, std::uint16_t v) {
    f[at] = static_cast<std::uint8_t>(v);
    f[at + 1] = static_cast<std::uint8_t>(v >> 8);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  } cases[] = {
      {"header under 40", set32(good, 14, 12)},
      {"width 0", set32(good, 18, 0)},
      {"negative width", set32(good, 18, 0xFFFFFFFC)},
      {"height 0", set32(good, 22, 0)},
      {"bits 7", set16(good, 28, 7)},
      {"bits 2", set16(good, 28, 2)},
      {"compressed", set32(good, 30, 1)},
      {"bits beyond the block", set32(good, 10, 0x7FFFFFF0)},
      {"bits inside the header", set32(good, 10, 20)},
      {"too many colours", set32(set16(good, 28, 8), 46, 257)},
      {"too large", set32(set32(good, 18, 20000), 22, 20000)},
      {"short file", std::vector<std::uint8_t>(good.begin(), good.begin() + 30)},
      {"rows cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 5)},
  };
  for (Case& k : cases) {
    Table t;
    // No padding here: the data block has to end exactly where the file ends, or the added bytes
    // would hide part of what the shortened files lack.
    t.Add(k.file, -1, false);
    EXPECT_EQ(gfxBmpGetProperties(t.Get(), c, 0, 0), 0u) << k.what;
    EXPECT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain), -1) << k.what;
    EXPECT_EQ(t.bitmaps[0].priv, nullptr) << k.what;
  }
  Table t;
  t.Add(good);
  t.bitmaps[0].imageOffset = 1u << 31;  // an offset past the data block
  EXPECT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain), -1);
  // With the offset put back the same record is realised, so an earlier refusal does not spoil it.
  t.bitmaps[0].imageOffset = 0;
  EXPECT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain), 0);
}

// An 8 x 8 image is not shrunk, yet 8 x 9 at 0.5 is, to 4 x 5, where 4.5 rounds up. Enlarging
// applies to both alike: 8 x 8 at 1.5 gives 12 x 12.
TEST_F(BitmapTest, ScaledSizes) {
  struct Case {
    int w, h;
    double ratio;
    int sw, sh;
  } cases[] = {{8, 8, 0.5, 8, 8}, {16, 16, 0.5, 8, 8}, {8, 8, 1.5, 12, 12}, {8, 9, 0.5, 4, 5}, {5, 3, 2.0, 10, 6}};
  for (const Case& k : cases) {
    Table t;
    t.Add(KeyedImage(k.w, k.h));
    gfxSetSymbolDpiRatio(c, k.ratio);
    ASSERT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain), 0);
    const auto* p = static_cast<gfxBitmapPriv*>(t.bitmaps[0].priv);
    EXPECT_EQ(p->width, k.sw) << k.w << "x" << k.h << " at " << k.ratio;
    EXPECT_EQ(p->height, k.sh);
    int w = 0, h = 0;
    // The bitmap itself is measured too, since the record's numbers could be right while the
    // handle has another size.
    platform::gdi::GetBitmapSize(p->plain, &w, &h);
    EXPECT_EQ(w, k.sw);
    EXPECT_EQ(h, k.sh);
  }
}

TEST_F(BitmapTest, KindsHeldAgreeWithTheHandles) {
  Table t;
  t.Add(KeyedImage(6, 5), 6 + 1);  // the key at (1, 1)
  symBitmap& b = t.bitmaps[0];
  // Kind 2 alone: plain itself becomes black-keyed, the mask goes.
  ASSERT_EQ(gfxRealizeBitmap(c, &b, t.Get(), gfxKindBlackKeyed), 0);
  auto* p = static_cast<gfxBitmapPriv*>(b.priv);
  EXPECT_EQ(p->kinds, gfxKindBlackKeyed);
  EXPECT_EQ(p->plain, nullptr);
  EXPECT_EQ(p->mask, nullptr);
  EXPECT_EQ(p->keyColour, RGB(255, 0, 255));
  EXPECT_EQ(Pixel(p->blackKeyed, 1, 1), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(p->blackKeyed, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(p->blackKeyed, 0, 0), RGB(0, 0, 255));
  // Already held: nothing changes.
  HBITMAP kept = p->blackKeyed;
  ASSERT_EQ(gfxRealizeBitmap(c, &b, t.Get(), gfxKindBlackKeyed), 0);
  EXPECT_EQ(static_cast<gfxBitmapPriv*>(b.priv)->blackKeyed, kept);
  // 1 and 2, then 8: all three are rebuilt together.
  gfxDestroyBitmapPriv(&b);
  EXPECT_EQ(b.priv, nullptr);
  ASSERT_EQ(gfxRealizeBitmap(c, &b, t.Get(), gfxKindPlain | gfxKindBlackKeyed), 0);
  EXPECT_EQ(static_cast<gfxBitmapPriv*>(b.priv)->kinds, gfxKindPlain | gfxKindBlackKeyed);
  ASSERT_EQ(gfxRealizeBitmap(c, &b, t.Get(), gfxKindMask), 0);
  // Read again after realising, as the record may have been replaced.
  p = static_cast<gfxBitmapPriv*>(b.priv);
  EXPECT_EQ(p->kinds, gfxKindPlain | gfxKindBlackKeyed | gfxKindMask);
  EXPECT_EQ(Pixel(p->plain, 1, 1), RGB(255, 0, 255));
  EXPECT_EQ(Pixel(p->mask, 1, 1), RGB(255, 255, 255));  // 1 at the key
  EXPECT_EQ(Pixel(p->mask, 2, 2), RGB(0, 0, 0));
  // White-keyed: the key turns white, the rest stays.
  ASSERT_EQ(gfxRealizeBitmap(c, &b, t.Get(), gfxKindWhiteKeyed), 0);
  p = static_cast<gfxBitmapPriv*>(b.priv);
  EXPECT_EQ(p->kinds, 15u);
  EXPECT_EQ(Pixel(p->whiteKeyed, 1, 1), RGB(255, 255, 255));
  EXPECT_EQ(Pixel(p->whiteKeyed, 3, 2), RGB(255, 0, 0));
  EXPECT_EQ(Pixel(p->whiteKeyed, 5, 4), RGB(0, 0, 255));
}

TEST_F(BitmapTest, MonochromeImagesGetNoVariants) {
  Table t;
  t.Add(MonoImage(8, 8), 3);
  // Asks for all four kinds, and with a key set, yet only the plain one may come back.
  ASSERT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), 15), 0);
  const auto* p = static_cast<gfxBitmapPriv*>(t.bitmaps[0].priv);
  EXPECT_EQ(p->kinds, gfxKindPlain);
  EXPECT_EQ(p->bitCount, 1);
  // a monochrome bitmap keeps the image's bits
  EXPECT_EQ(Pixel(p->plain, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(p->plain, 1, 0), RGB(255, 255, 255));
  BITMAP bm{};
  GetObjectA(p->plain, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
}

// Option 4 and devices that are not displays get DIB sections; below 16
// bits they take 24.
TEST_F(BitmapTest, DibSectionsUnderOption4AndOnPrinters) {
  Table t;
  // Every pixel has index 1, the green entry, so the colour read back also shows that a palette
  // shorter than 16 entries is used.
  std::vector<std::uint32_t> px(16, 1);
  t.Add(BitmapFile(4, 4, 4, px, {0x000000, 0x00FF00}));
  const std::int32_t on = 1;
  gfxSetOption(c, gfxOptionDIBSections, &on);
  ASSERT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain), 0);
  const auto* p = static_cast<gfxBitmapPriv*>(t.bitmaps[0].priv);
  DIBSECTION ds{};
  // GetObject fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
  // returns the smaller size of a BITMAP.
  ASSERT_EQ(GetObjectA(p->plain, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biBitCount, 24);
  EXPECT_EQ(Pixel(p->plain, 2, 2), RGB(0, 255, 0));
  // Without this the plain kind would already be held and the printer would get the old bitmap.
  // The option is then turned off, so that the DC alone decides.
  gfxDestroyBitmapPriv(&t.bitmaps[0]);
  const std::int32_t off = 0;
  gfxSetOption(c, gfxOptionDIBSections, &off);
  HDC printer = platform::gdi::CreateTestPrinterDC(100, 100, 300);
  gfxSetDC(c, printer);
  ASSERT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain), 0);
  p = static_cast<gfxBitmapPriv*>(t.bitmaps[0].priv);
  EXPECT_EQ(GetObjectA(p->plain, sizeof ds, &ds), static_cast<int>(sizeof ds));
  gfxSetDC(c, screen);
  DeleteDC(printer);
}

// The key colour of a scaled bitmap comes from the unscaled image.
TEST_F(BitmapTest, KeyColourOfScaledImages) {
  Table t;
  t.Add(KeyedImage(12, 12), 12 + 1);
  // At 0.5 the image is 6 x 6 and its single magenta pixel may not survive the scaling, so the key
  // has to be read beforehand.
  gfxSetSymbolDpiRatio(c, 0.5);
  ASSERT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain | gfxKindMask), 0);
  EXPECT_EQ(static_cast<gfxBitmapPriv*>(t.bitmaps[0].priv)->keyColour, RGB(255, 0, 255));
  Table none;
  none.Add(KeyedImage(12, 12));
  ASSERT_EQ(gfxRealizeBitmap(c, &none.bitmaps[0], none.Get(), gfxKindPlain), 0);
  EXPECT_EQ(static_cast<gfxBitmapPriv*>(none.bitmaps[0].priv)->keyColour, RGB(0, 0, 255));  // top left
}

// HALFTONE on NT when the ratio's whole part is not 1 and there is no key:
// mixed colours appear; COLORONCOLOR otherwise gives only source colours.
TEST_F(BitmapTest, HalftoneOrColorOnColorScaling) {
  std::vector<std::uint32_t> px(64);
  for (int i = 0; i < 64; ++i) px[static_cast<std::size_t>(i)] = ((i / 8 + i % 8) % 2) ? kRed : kGreen;
  const auto file = BitmapFile(8, 8, 24, px);
  // Counts the distinct colours of the realised bitmap. The source has exactly two, so a count
  // above 2 means that pixels were mixed. With GFX_PNG_DIR set, the bitmap is also saved there for
  // viewing.
  auto coloursOf = [&](int keyPixel, double ratio, const char* png) {
    Table t;
    t.Add(file, keyPixel);
    gfxSetSymbolDpiRatio(c, ratio);
    EXPECT_EQ(gfxRealizeBitmap(c, &t.bitmaps[0], t.Get(), gfxKindPlain), 0);
    const auto* p = static_cast<gfxBitmapPriv*>(t.bitmaps[0].priv);
    std::set<COLORREF> seen;
    for (int y = 0; y < p->height; ++y)
      for (int x = 0; x < p->width; ++x) seen.insert(Pixel(p->plain, x, y));
    if (const char* dir = std::getenv("GFX_PNG_DIR")) platform::gdi::SaveBitmapPng(p->plain, (std::string(dir) + "/" + png).c_str());
    return seen.size();
  };
  EXPECT_GT(coloursOf(-1, 2.5, "halftone.png"), 2u);
  EXPECT_EQ(coloursOf(5, 2.5, "coloroncolor_keyed.png"), 2u);     // a key: COLORONCOLOR
  EXPECT_EQ(coloursOf(-1, 1.5, "coloroncolor_ratio1.png"), 2u);   // whole part 1: COLORONCOLOR
  platform::SetSystemVersion(VER_PLATFORM_WIN32_WINDOWS, 4, 10, 0x040A0000);
  gfxContext* nine = gfxCreateGC();
  gfxSetDC(nine, screen);
  // The lambda works on the member c, so swapping makes it use the context created after the
  // version change. Swapping back leaves SetUp's context for TearDown to destroy.
  std::swap(c, nine);
  EXPECT_EQ(coloursOf(-1, 2.5, "coloroncolor_9x.png"), 2u);  // not NT: COLORONCOLOR
  std::swap(c, nine);
  gfxSetDC(nine, nullptr);
  gfxDestroyGC(nine);
}

}  // namespace
