// Raster primitives: set-up, image sources, the unrotated geometry with the
// ATI fix, the choice of drawing path, the monochrome passes and the pixel
// composition.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "platform/gdi.h"
#include "proj/proj.h"
#include "raster.h"
#include "scratch.h"

namespace {

using gfxtest::GfxTest;
using gfxtest::Section;
namespace trace = platform::gdi::trace;

constexpr double kUnit = 65536.0;  // geographic units per device pixel in the tests' projections
constexpr COLORREF kBackground = RGB(0x30, 0x60, 0x90);

// A labelled, asymmetric grid: every pixel's colour names its column and row.
COLORREF GridColour(int x, int y) { return RGB(16 + 12 * x, 8 + 20 * y, 0x40 + ((x * 7 + y * 3) & 0x3F)); }

class Raster : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    c = gfxCreateGC();
    c->osKind = 2;  // COLORONCOLOR on the direct paths unless a case says NT
    gfxSetDC(c, out.dc);
    c->deviceRect = devRect{0, 0, out.width - 1, out.height - 1};
    gfxSetDataCallback(c, &Callback, this);
    prim.type = symTypeRaster;
    prim.mode = 3;
    prim.raster = symRasterFields{-1, -1, -1};
    item.primitive = &prim;
    proj.windowCentre = devPoint{out.width / 2, out.height / 2};
    proj.pixelsPerUnitX = proj.pixelsPerUnitY = 1.0 / kUnit;
  }
  void TearDown() override {
    gfxDestroyPrimitivePriv(&prim);
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
    GfxTest::TearDown();
  }
  static int Callback(void* user, OBJID, void* out) {
    auto* self = static_cast<Raster*>(user);
    auto* info = static_cast<projRasterInfo*>(out);
    info->projection = &self->proj;
    info->image = self->noImage ? nullptr : &self->img;
    return 0;
  }
  // A w x h grid image of `bpp` bits (24 or 32), bottom-up rows.
  void Grid(int w, int h, int bpp = 24) {
    const int stride = gfxDibStride(w, bpp);
    bits.assign(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = bits.data() + static_cast<std::size_t>(h - 1 - y) * stride + x * (bpp / 8);
        const COLORREF v = GridColour(x, y);
        p[0] = GetBValue(v);
        p[1] = GetGValue(v);
        p[2] = GetRValue(v);
      }
    img = rasterImage{};
    img.bits = bits.data();
    img.size = static_cast<std::uint32_t>(bits.size());
    img.width = w;
    img.height = h;
    img.bitsPerPixel = bpp;
  }
  // A 1-bit image: bit value 1 (transparent) on a checkerboard of 2 x 2 cells.
  void MonoGrid(int w, int h) {
    const int stride = gfxDibStride(w, 1);
    bits.assign(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (MonoBit(x, y)) bits[static_cast<std::size_t>(h - 1 - y) * stride + x / 8] |= 0x80 >> (x % 8);
    img = rasterImage{};
    img.bits = bits.data();
    img.size = static_cast<std::uint32_t>(bits.size());
    img.width = w;
    img.height = h;
    img.bitsPerPixel = 1;
    img.colourCount = 2;
  }
  static bool MonoBit(int x, int y) { return ((x / 2) + (y / 2)) % 2 == 1; }
  // Item corners and the projection's extent for the device rectangle
  // (left, top)-(right, bottom), inclusive.
  void Place(int left, int top, int right, int bottom) {
    item.corner[0] = {left, top};
    item.corner[1] = {right, bottom};
    item.corner[2] = {right, top};
    item.corner[3] = {left, bottom};
    proj.west = static_cast<std::int32_t>((left - proj.windowCentre.x) * kUnit);
    proj.east = static_cast<std::int32_t>((right + 1 - proj.windowCentre.x) * kUnit);
    proj.north = static_cast<std::int32_t>(-(top - proj.windowCentre.y) * kUnit);
    proj.south = static_cast<std::int32_t>(-(bottom + 1 - proj.windowCentre.y) * kUnit);
  }
  void Init() { ASSERT_EQ(gfxInitPrimitivePriv(c, &prim, nullptr), 0); }
  void Draw() { prim.draw(c, &item); }
  std::vector<trace::BlitCall> DrawTraced() {
    trace::Start();
    Draw();
    return trace::Stop();
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(out.dc, x, y); }
  void Png(const char* name) const {
    if (const char* dir = std::getenv("GFX_PNG_DIR"))
      platform::gdi::SaveBitmapPng(out.bitmap, (std::string(dir) + "/raster_" + name + ".png").c_str());
  }

  Section out{48, 36, 32, false, kBackground};
  gfxContext* c = nullptr;
  projObject proj{};
  rasterImage img{};
  std::vector<std::uint8_t> bits;
  bool noImage = false;
  symPrimitive prim{};
  symDataRaster item{};
};

// --- Set-up ------------------------------------------------------------------------

TEST_F(Raster, SetUpColoursKeyAndSpecial) {
  struct Case {
    std::int32_t first, second;
    std::uint16_t mode, flags;
    std::uint8_t colour1[3], colour2[3];
    std::uint8_t keyFromPrimitive, special;
    std::uint16_t modeAfter;
    bool translucentWrapper;
  } cases[] = {
      {-1, -1, 3, 0, {0, 0, 0}, {255, 255, 255}, 0, 0, 3, false},
      {static_cast<std::int32_t>(RGB(1, 2, 3)), -1, 6, 0, {1, 2, 3}, {255, 255, 255}, 1, 0, 6, false},
      {static_cast<std::int32_t>(RGB(1, 2, 3)), static_cast<std::int32_t>(RGB(9, 8, 7)), 3, 0, {1, 2, 3}, {9, 8, 7},
       0, 0, 3, false},
      {-1, static_cast<std::int32_t>(RGB(9, 8, 7)), 3, 0, {0, 0, 0}, {9, 8, 7}, 0, 0, 3, false},
      {-1, -1, 0xA080, 0, {0, 0, 0}, {255, 255, 255}, 0, 1, 0xA080, true},   // translucent
      {-1, -1, 0xA080, symFlagHidden, {0, 0, 0}, {255, 255, 255}, 0, 1, 3, false},  // hidden: stays 3
      {-1, -1, 0x9040, 0, {0, 0, 0}, {255, 255, 255}, 0, 1, 0x9040, false},  // shaded
  };
  for (const Case& k : cases) {
    symPrimitive p{};
    p.type = symTypeRaster;
    p.mode = k.mode;
    p.flags = k.flags;
    p.raster = symRasterFields{k.first, k.second, -1};
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
    const auto* priv = static_cast<const gfxRasterPriv*>(p.priv);
    SCOPED_TRACE(k.mode);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(priv->colour1[i], k.colour1[i]);
      EXPECT_EQ(priv->colour2[i], k.colour2[i]);
    }
    EXPECT_EQ(priv->keyFromPrimitive, k.keyFromPrimitive);
    EXPECT_EQ(priv->special, k.special);
    EXPECT_EQ(p.mode, k.modeAfter);
    if (k.translucentWrapper) {
      EXPECT_EQ(p.draw, &gfxDrawTranslucent);
      EXPECT_EQ(priv->savedDraw, &gfxRasterDraw);
    } else {
      EXPECT_EQ(p.draw, &gfxRasterDraw);
    }
    gfxDestroyPrimitivePriv(&p);
  }
}

// --- Sources ---------------------------------------------------------------------

// Image buffers come from the caller: any field that does not fit the
// buffer's size leaves the raster undrawn.
TEST_F(Raster, ImageBufferFieldsMustFitItsSize) {
  struct Case {
    const char* name;
    void (*spoil)(rasterImage*);
  } cases[] = {
      {"sound", [](rasterImage*) {}},
      {"no bits", [](rasterImage* i) { i->bits = nullptr; }},
      {"short by a byte", [](rasterImage* i) { --i->size; }},
      {"zero width", [](rasterImage* i) { i->width = 0; }},
      {"negative height", [](rasterImage* i) { i->height = -6; }},
      {"taller than the bytes", [](rasterImage* i) { i->height = 7; }},
      {"wider than the rows", [](rasterImage* i) { i->width = 9; }},
      {"bit count 2", [](rasterImage* i) { i->bitsPerPixel = 2; }},
      {"bit count 48", [](rasterImage* i) { i->bitsPerPixel = 48; }},
      {"colours beyond 2^bits", [](rasterImage* i) {
         i->bitsPerPixel = 1;
         i->colourCount = 3;
       }},
      {"huge", [](rasterImage* i) {
         i->width = 1 << 30;
         i->height = 1 << 30;
       }},
  };
  Init();
  Place(4, 4, 19, 15);
  for (const Case& k : cases) {
    Grid(8, 6);
    k.spoil(&img);
    out.Fill(kBackground);
    Draw();
    int drawn = 0;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) drawn += Pixel(x, y) != kBackground;
    EXPECT_EQ(gfxRasterImageUsable(&img), k.name == std::string("sound")) << k.name;
    EXPECT_EQ(drawn > 0, k.name == std::string("sound")) << k.name;
  }
}

TEST_F(Raster, SourcesKeysAndOneBitColours) {
  prim.raster = symRasterFields{static_cast<std::int32_t>(RGB(200, 40, 10)), -1, -1};
  Init();
  projRasterInfo info{};
  info.projection = &proj;
  info.image = &img;
  gfxRasterSource s{};
  MonoGrid(8, 6);
  ASSERT_EQ(gfxLoadRasterSource(c, &item, &info, &s), 1);
  EXPECT_EQ(s.kind, 1);
  EXPECT_EQ(s.colourCount, 2);
  EXPECT_EQ(gfxRasterSourcePixel(s, 0, 0), RGB(200, 40, 10));   // bit 0: colour1
  EXPECT_EQ(gfxRasterSourcePixel(s, 2, 0), RGB(255, 255, 255));  // bit 1: colour2's default
  EXPECT_TRUE(gfxRasterHasKey(&s));                               // keyed by colour1
  EXPECT_EQ(gfxRasterKeyColour(&s), RGB(200, 40, 10));
  Grid(8, 6);
  img.hasKey = 1;
  img.keyRed = 5;
  img.keyGreen = 6;
  img.keyBlue = 7;
  ASSERT_EQ(gfxLoadRasterSource(c, &item, &info, &s), 1);
  EXPECT_EQ(gfxRasterKeyColour(&s), RGB(5, 6, 7));  // the buffer's key first
  EXPECT_EQ(gfxRasterSourcePixel(s, 3, 5), GridColour(3, 5));
  EXPECT_EQ(gfxLoadRasterSource(c, &item, nullptr, &s), 0);
  EXPECT_EQ(gfxLoadRasterSource(nullptr, &item, &info, &s), 0);
}

// --- Geometry --------------------------------------------------------------------

// The unrotated geometry against a small model of its rules.
struct RectModel {
  devRect r, bounds;
  int width, height;
  bool ati;
  gfxRasterPiece Piece() const {
    const std::int64_t w = r.right - r.left, h = r.bottom - r.top;
    if (r.left >= bounds.left && r.top >= bounds.top && r.right <= bounds.right && r.bottom <= bounds.bottom)
      return {r.left, r.top, static_cast<int>(w + 1), static_cast<int>(h + 1), 0, 0, width, height};
    const int cl = std::max(r.left, bounds.left), cr = std::min(r.right, bounds.right);
    const int ct = std::max(r.top, bounds.top), cb = std::min(r.bottom, bounds.bottom);
    auto prop = [](double part, double whole, int size) { return static_cast<int>(std::floor(part / whole * size + 0.5)); };
    const int sx = prop(cl - r.left, static_cast<double>(w), width), sy = prop(ct - r.top, static_cast<double>(h), height);
    if (ati && sx == 0 && sy == 0)
      return {r.left, r.top, static_cast<int>(w + 1), static_cast<int>(h + 1), 0, 0, width, height};
    return {cl, ct, cr - cl + 1, cb - ct + 1, sx, sy, prop(cr - cl, static_cast<double>(w), width),
            prop(cb - ct, static_cast<double>(h), height)};
  }
};

TEST_F(Raster, RectPiecesInsideClampedShadedClipAndATIFix) {
  struct Case {
    const char* name;
    devRect r;
    bool clip;
    std::uint16_t mode;
  } cases[] = {
      {"inside", {4, 4, 19, 15}, false, 3},
      {"clamped left", {-7, 4, 19, 15}, false, 3},
      {"clamped top", {4, -5, 19, 15}, false, 3},
      {"clamped right", {30, 4, 60, 15}, false, 3},
      {"clamped bottom", {4, 20, 19, 50}, false, 3},
      {"clamped all round", {-9, -9, 70, 70}, false, 3},
      {"widened clip", {9, 9, 31, 21}, true, 3},
      {"shaded", {4, 4, 19, 15}, false, 0x9040},
  };
  for (const bool ati : {false, true}) {
    gfxSetATIFix(c, ati ? 1 : 0);
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + (ati ? " ATI" : ""));
      gfxDestroyPrimitivePriv(&prim);
      prim.mode = k.mode;
      Init();
      Grid(8, 6);
      Place(k.r.left, k.r.top, k.r.right, k.r.bottom);
      datRect clip{10, 10, 30, 20};
      if (k.clip) gfxSetClipRgn(c, &clip);
      projRasterInfo info{};
      info.projection = &proj;
      info.image = &img;
      gfxRasterPiece got[2]{};
      ASSERT_EQ(gfxRasterRect(got, 2, c, &item, &info), 1);
      RectModel m{k.r, k.clip ? devRect{9, 9, 31, 21} : c->deviceRect, 8, 6, ati};
      if (k.mode == 0x9040) {
        --m.r.right;
        --m.r.bottom;
      }
      const gfxRasterPiece want = m.Piece();
      EXPECT_EQ(got[0].x, want.x);
      EXPECT_EQ(got[0].y, want.y);
      EXPECT_EQ(got[0].width, want.width);
      EXPECT_EQ(got[0].height, want.height);
      EXPECT_EQ(got[0].srcX, want.srcX);
      EXPECT_EQ(got[0].srcY, want.srcY);
      EXPECT_EQ(got[0].srcWidth, want.srcWidth);
      EXPECT_EQ(got[0].srcHeight, want.srcHeight);
      gfxRemoveClipRgn(c);
    }
  }
}

// Corners that coincide give an empty destination: nothing, not a division
// by zero.
TEST_F(Raster, CoincidingCornersDrawNothing) {
  for (const std::uint16_t mode : {std::uint16_t{3}, std::uint16_t{0x9040}}) {
    gfxDestroyPrimitivePriv(&prim);
    prim.mode = mode;
    Init();
    Grid(8, 6);
    Place(-5, 7, -5, 7);
    item.corner[1] = item.corner[0];
    Draw();
    EXPECT_EQ(Pixel(0, 7), kBackground);
    projRasterInfo info{};
    info.projection = &proj;
    info.image = &img;
    gfxRasterPiece got[2]{};
    EXPECT_EQ(gfxRasterRect(got, 2, c, &item, &info), 0);
  }
}

// The ATI fix, on and off, and each build's default: a raster clamped only
// on its right and bottom is drawn whole into its unclamped rectangle with
// the fix, as the proportional part into the clamped one without.
TEST_F(Raster, ATIFixChoosesTheRectangle) {
#ifdef GFX_TEST_ATI
  EXPECT_TRUE(c->flags & gfxFlagATIFix);
#else
  EXPECT_FALSE(c->flags & gfxFlagATIFix);
#endif
  Init();
  Grid(8, 6);
  Place(30, 20, 61, 43);
  for (const bool ati : {false, true}) {
    gfxSetATIFix(c, ati ? 1 : 0);
    const auto calls = DrawTraced();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_STREQ(calls[0].call, "StretchDIBits");
    if (ati) {
      EXPECT_EQ(calls[0].width, 32);
      EXPECT_EQ(calls[0].height, 24);
      EXPECT_EQ(calls[0].srcWidth, 8);
      EXPECT_EQ(calls[0].srcHeight, 6);
    } else {
      EXPECT_EQ(calls[0].width, 18);   // 30..47
      EXPECT_EQ(calls[0].height, 16);  // 20..35
      EXPECT_EQ(calls[0].srcWidth, 4);  // floor(17 / 31 x 8 + 0.5)
      EXPECT_EQ(calls[0].srcHeight, 4);  // floor(15 / 23 x 6 + 0.5)
      EXPECT_EQ(calls[0].srcY, 6 - 0 - 4);  // the top rows, counted from the bottom of the DIB
    }
  }
}

// A raster cut by the top of the view shows the image's rows from the
// top of its visible part, in both rectangles of the ATI fix.
TEST_F(Raster, CutAtTheTopShowsTheRightRows) {
  Init();
  Grid(8, 6);
  Place(8, -12, 39, 11);  // 4 device pixels a source pixel
  for (const bool ati : {false, true}) {
    gfxSetATIFix(c, ati ? 1 : 0);
    out.Fill(kBackground);
    Draw();
    for (int y = 0; y <= 11; ++y)
      for (int x = 8; x <= 39; x += 3) {
        const COLORREF want = GridColour((x - 8) / 4, (y + 12) / 4);
        ASSERT_EQ(Pixel(x, y), want) << x << "," << y << (ati ? " ATI" : "");
      }
  }
  Png("cut_top");
}

// --- Paths -----------------------------------------------------------------------

TEST_F(Raster, PathChoice) {
  struct Case {
    const char* name;
    std::int32_t kind;
    double rotation;
    std::uint16_t mode;
    bool keyed;
    std::uint32_t method;
    std::int32_t osKind;
    int bpp;
    bool gdiBitmap, notDisplay;
    gfxRasterPath want;
  } cases[] = {
      {"plain", 1, 0, 3, false, 0, 2, 24, false, false, gfxRasterPath::StretchDIBits},
      {"kind 17", 17, 0, 6, false, 0, 1, 24, false, false, gfxRasterPath::StretchDIBits},
      {"shaded", 1, 0, 0x9040, false, 0, 1, 24, false, false, gfxRasterPath::ComposeUnrotated},
      {"shaded turned", 1, 0.5, 0x9040, false, 0, 1, 24, false, false, gfxRasterPath::ComposeGeneral},
      {"turned NT mode 3", 1, 0.5, 3, false, 0, 1, 24, false, false, gfxRasterPath::PlgBlt},
      {"turned NT mode 6", 1, 0.5, 6, false, 0, 1, 24, false, false, gfxRasterPath::ComposeGeneral},
      {"turned 9x", 1, 0.5, 3, false, 0, 3, 24, false, false, gfxRasterPath::ComposeGeneral},
      {"keyed", 1, 0, 3, true, 0, 2, 24, false, false, gfxRasterPath::KeyedBlitter},
      {"keyed method 2", 1, 0, 3, true, 2, 2, 24, false, false, gfxRasterPath::KeyedBlitter},
      {"keyed method 4", 1, 0, 3, true, 4, 1, 24, false, false, gfxRasterPath::Nothing},
      {"keyed 1-bit", 1, 0, 3, true, 0, 1, 1, false, false, gfxRasterPath::Monochrome},
      {"keyed 1-bit method 2", 1, 0, 3, true, 2, 1, 1, false, false, gfxRasterPath::KeyedBlitter},
      {"keyed turned NT", 1, 0.5, 3, true, 0, 1, 24, false, false, gfxRasterPath::KeyedBlitter},
      {"keyed half turn", 1, 3.1416, 3, true, 0, 1, 24, false, false, gfxRasterPath::ComposeGeneral},
      {"keyed minus half turn", 1, -3.1416, 3, true, 0, 1, 24, false, false, gfxRasterPath::ComposeGeneral},
      {"keyed just off half", 1, 3.145, 3, true, 0, 1, 24, false, false, gfxRasterPath::KeyedBlitter},
      {"gdi bitmap", 1, 0, 3, false, 0, 1, 24, true, false, gfxRasterPath::StretchBlt},
      {"gdi bitmap printer", 1, 0, 3, false, 0, 1, 24, true, true, gfxRasterPath::StretchDIBits},
      {"kind 2", 2, 0, 3, false, 0, 1, 24, false, false, gfxRasterPath::StretchBlitter},
      {"kind 19 turned", 19, 0.5, 3, false, 0, 1, 24, false, false, gfxRasterPath::ComposeGeneral},
      {"kind 12 shaded", 12, 0, 0x9040, false, 0, 1, 24, false, false, gfxRasterPath::ComposeGeneral},
      {"kind 23", 23, 0, 3, true, 0, 1, 24, false, false, gfxRasterPath::WholeSource},
      {"kind 5", 5, 0, 3, false, 0, 1, 24, false, false, gfxRasterPath::ComposeGeneral},
  };
  for (const Case& k : cases) {
    gfxRasterSource s{};
    s.bitsPerPixel = k.bpp;
    s.hasKey = k.keyed;
    proj.rasterKind = k.kind;
    proj.rotation = k.rotation;
    prim.mode = k.mode;
    item.isGdiBitmap = k.gdiBitmap ? 1 : 0;
    c->flags = (c->flags & ~gfxFlagTransparencyMask) | k.method;
    c->osKind = k.osKind;
    c->deviceFlags = k.notDisplay ? gfxDeviceNotDisplay : 0;
    projRasterInfo info{};
    info.projection = &proj;
    EXPECT_EQ(gfxRasterChoosePath(c, &item, &info, s), k.want) << k.name;
  }
  item.isGdiBitmap = 0;
}

// What the paths call, read through the trace.
TEST_F(Raster, PathsThroughTheTrace) {
  Grid(8, 6);
  Place(4, 4, 19, 15);
  Init();
  struct Case {
    const char* name;
    std::int32_t kind;
    double rotation;
    std::int32_t osKind;
    const char* call;  // null: nothing
    int stretchMode;
  } cases[] = {
      {"stretch 9x", 1, 0, 2, "StretchDIBits", COLORONCOLOR},
      {"stretch NT halftone", 1, 0, 1, "StretchDIBits", HALFTONE},
      {"turned", 1, 0.5, 1, "PlgBlt", 0},
      {"whole source", 23, 0, 1, "StretchDIBits", COLORONCOLOR},
  };
  for (const Case& k : cases) {
    proj.rasterKind = k.kind;
    proj.rotation = k.rotation;
    c->osKind = k.osKind;
    const auto calls = DrawTraced();
    bool seen = false;
    for (const auto& call : calls)
      if (std::string(call.call) == k.call) {
        seen = true;
        if (k.stretchMode != 0) {
          EXPECT_EQ(call.stretchMode, k.stretchMode) << k.name;
        }
      }
    EXPECT_TRUE(seen) << k.name;
    EXPECT_EQ(GetStretchBltMode(out.dc), COLORONCOLOR) << k.name;  // put back
  }
  // Keyed with no transparency: nothing at all.
  gfxDestroyPrimitivePriv(&prim);
  prim.raster = symRasterFields{static_cast<std::int32_t>(RGB(1, 2, 3)), -1, -1};
  Init();
  proj.rasterKind = 1;
  proj.rotation = 0;
  c->flags = (c->flags & ~gfxFlagTransparencyMask) | 4;
  out.Fill(kBackground);
  EXPECT_TRUE(DrawTraced().empty());
  EXPECT_EQ(Pixel(10, 10), kBackground);
  // Without a data callback nothing is drawn either.
  c->flags &= ~gfxFlagTransparencyMask;
  gfxSetDataCallback(c, nullptr, nullptr);
  EXPECT_TRUE(DrawTraced().empty());
}

// A turned raster through PlgBlt: each image corner lands where the turn
// about the window centre puts it.
TEST_F(Raster, TurnedCornersThroughPlgBlt) {
  Grid(8, 6);
  Place(16, 12, 31, 23);  // 2 device pixels a source pixel, centred on (24, 18)
  Init();
  c->osKind = 1;
  for (const double degrees : {30.0, 90.0, 180.0}) {
    proj.rotation = degrees * 3.141592653589793 / 180.0;
    out.Fill(kBackground);
    const auto calls = DrawTraced();
    ASSERT_FALSE(calls.empty());
    const auto& plg = calls.back();
    ASSERT_STREQ(plg.call, "PlgBlt");
    // model: the unrotated corners (16, 12), (32, 12), (16, 24) turned about (24, 18)
    const double cs = std::cos(proj.rotation), sn = std::sin(proj.rotation);
    const double xs[3] = {16, 32, 16}, ys[3] = {12, 12, 24};
    for (int i = 0; i < 3; ++i) {
      const double ux = xs[i] - 24, uy = ys[i] - 18;
      EXPECT_EQ(plg.points[i].x, std::lround(24 + ux * cs + uy * sn)) << degrees << " " << i;
      EXPECT_EQ(plg.points[i].y, std::lround(18 - ux * sn + uy * cs)) << degrees << " " << i;
    }
    if (degrees == 180.0) {
      EXPECT_EQ(Pixel(31, 23), GridColour(0, 0));  // the upper-left pixel, now lower right
      EXPECT_EQ(Pixel(16, 12), GridColour(7, 5));
    }
    if (degrees == 90.0) {  // upper left turned to lower left
      EXPECT_EQ(Pixel(18, 25), GridColour(0, 0));
    }
    Png(degrees == 30.0 ? "turned30" : degrees == 90.0 ? "turned90" : "turned180");
  }
}

// The stretch blitter of the second group of kinds: destination rows
// mapped through the projection to source rows (floor(offset x scale +
// 0.5) from the north edge), rows outside the image skipped, equal
// neighbours merged into one band of one source row.
TEST_F(Raster, StretchBlitterBands) {
  Grid(8, 6);
  Place(4, 4, 19, 15);  // 2 device pixels a source pixel
  proj.rasterKind = 2;
  Init();
  const auto calls = DrawTraced();
  // model: row y shows source row floor((y - 4) / 2 + 0.5); 6 and beyond are skipped
  std::vector<std::pair<int, int>> bands;  // (first device row, source row)
  for (int y = 4; y <= 15; ++y) {
    const int row = static_cast<int>(std::floor((y - 4) * 0.5 + 0.5));
    if (row >= 6) continue;
    if (bands.empty() || bands.back().second != row) bands.push_back({y, row});
  }
  ASSERT_EQ(calls.size(), bands.size());
  for (std::size_t i = 0; i < bands.size(); ++i) {
    EXPECT_STREQ(calls[i].call, "StretchDIBits");
    EXPECT_EQ(calls[i].y, bands[i].first);
    EXPECT_EQ(calls[i].srcHeight, 1);
    EXPECT_EQ(calls[i].srcY, 5 - bands[i].second);  // counted from the bottom of the DIB
    EXPECT_EQ(calls[i].stretchMode, COLORONCOLOR);
  }
  for (int y = 4; y <= 15; ++y) {
    const int row = static_cast<int>(std::floor((y - 4) * 0.5 + 0.5));
    for (int x = 4; x <= 19; ++x) {
      ASSERT_EQ(Pixel(x, y), row < 6 ? GridColour((x - 4) / 2, row) : kBackground) << x << "," << y;
    }
  }
  Png("stretch_blitter");
}

// A projected raster whose extent is empty draws nothing and leaves no
// snapshot behind (the leak checker watches the second).
TEST_F(Raster, EmptyGeographicExtentDrawsNothing) {
  Grid(8, 6);
  Place(4, 4, 19, 15);
  proj.rasterKind = 5;
  proj.south = proj.north;
  Init();
  Draw();
  EXPECT_EQ(Pixel(10, 10), kBackground);
}

// --- Monochrome passes -----------------------------------------------------------

// A keyed 1-bit source in each mode, against the bit logic of the modes:
// under the key (bit 1) the destination stays, or is inverted in modes 2,
// 8, 11 and 14; mode 5 draws nothing at all.
TEST_F(Raster, MonochromePassesKeepOrInvertUnderTheKey) {
  constexpr COLORREF kInk = RGB(200, 40, 10);
  const COLORREF inverted = RGB(255 - 0x30, 255 - 0x60, 255 - 0x90);
  for (std::uint16_t mode = 0; mode < 16; ++mode) {
    gfxDestroyPrimitivePriv(&prim);
    prim.mode = mode;
    prim.raster = symRasterFields{static_cast<std::int32_t>(kInk), -1, -1};
    Init();
    MonoGrid(8, 6);
    Place(4, 4, 19, 15);
    out.Fill(kBackground);
    Draw();
    const bool inverts = mode == 2 || mode == 8 || mode == 11 || mode == 14;
    // (4, 8) shows source (0, 2): bit 1; (4, 4) shows source (0, 0): bit 0, the ink
    EXPECT_EQ(Pixel(4, 8), inverts ? inverted : kBackground) << "mode " << mode;
    if (mode == 5) {
      EXPECT_EQ(Pixel(4, 4), kBackground);
    }
    if (mode == 3) {
      EXPECT_EQ(Pixel(4, 4), kInk);
    }
    if (mode == 12) {  // NOT ink OR black
      EXPECT_EQ(Pixel(4, 4), RGB(255 - 200, 255 - 40, 255 - 10));
    }
    if (mode == 0) {
      EXPECT_EQ(Pixel(4, 4), RGB(0, 0, 0));
    }
    Png(("mono_mode" + std::to_string(mode)).c_str());
  }
}

// --- Composition -----------------------------------------------------------------

// Shaded and keyed: direct scaling of the item's corners, each pixel shaded
// through the pixel model, key pixels leaving the destination.
TEST_F(Raster, UnrotatedShadeComposedExactly) {
  prim.mode = 0x9000 | 60;
  Init();
  Grid(8, 6);
  img.hasKey = 1;
  const COLORREF key = GridColour(2, 1);
  img.keyRed = GetRValue(key);
  img.keyGreen = GetGValue(key);
  img.keyBlue = GetBValue(key);
  Place(4, 4, 19, 15);
  for (const std::int32_t kind : {1, 17}) {
    proj.rasterKind = kind;
    out.Fill(kBackground);
    Draw();
    // shaded with both offsets 0, the rectangle loses its last column and row
    const int l = 4, t = 4, r = 18, b = 14;
    const COLORREF shaded = RGB(gfxShadeChannel(0x30, 60), gfxShadeChannel(0x60, 60), gfxShadeChannel(0x90, 60));
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        COLORREF want = kBackground;
        if (x >= l && x <= r && y >= t && y <= b) {
          const int sx = std::min(7, (x - l) * 8 / (r - l)), sy = std::min(5, (y - t) * 6 / (b - t));
          if (GridColour(sx, sy) != key) want = shaded;
        }
        ASSERT_EQ(Pixel(x, y), want) << kind << ": " << x << "," << y;
      }
  }
  Png("shaded_keyed");
}

// A keyed raster turned by half a turn goes through the general
// composition: every pixel of its box against a model of the projected
// lookup (device point to geographic, floor(offset x scale + 0.5), clamped),
// key pixels left alone.
TEST_F(Raster, KeyedHalfTurnComposed) {
  Grid(8, 6);
  const COLORREF key = GridColour(1, 1);
  img.hasKey = 1;
  img.keyRed = GetRValue(key);
  img.keyGreen = GetGValue(key);
  img.keyBlue = GetBValue(key);
  Place(16, 12, 31, 23);
  proj.rotation = 3.141592653589793;
  Init();
  c->osKind = 1;
  const auto calls = DrawTraced();
  for (const auto& call : calls) EXPECT_STRNE(call.call, "PlgBlt");
  int keyed = 0, drawn = 0;
  for (int y = 12; y <= 23; ++y)
    for (int x = 16; x <= 31; ++x) {
      double gx = 0, gy = 0;
      projDevToGeo(&proj, x, y, &gx, &gy);
      COLORREF want = kBackground;
      if (gx >= proj.west && gx < proj.east && gy <= proj.north && gy > proj.south) {
        const int sx = std::clamp(static_cast<int>(std::floor((gx - proj.west) * 8 / (proj.east - proj.west) + 0.5)), 0, 7);
        const int sy =
            std::clamp(static_cast<int>(std::floor((proj.north - gy) * 6 / (proj.north - proj.south) + 0.5)), 0, 5);
        want = GridColour(sx, sy);
        if (want == key) {
          want = kBackground;
          ++keyed;
        } else {
          ++drawn;
        }
      }
      ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
    }
  EXPECT_GT(keyed, 0);
  EXPECT_GT(drawn, 100);
  EXPECT_EQ(Pixel(17, 13), GridColour(7, 5));  // the lower right turned to the upper left
  Png("keyed_half_turn");
}

// Translucent rasters through the wrapper: an area blended, and a picture.
TEST_F(Raster, TranslucentAndPictures) {
  prim.mode = 0xA080;
  Init();
  Grid(8, 6);
  Place(4, 4, 19, 15);
  Draw();
  const COLORREF p = Pixel(10, 10);
  EXPECT_NE(p, kBackground);
  EXPECT_NE(p, GridColour(3, 3));
  Png("translucent");
  gfxDestroyPrimitivePriv(&prim);
  prim.mode = 3;
  Init();
  out.Fill(kBackground);
  Place(4, 4, 35, 27);
  Draw();
  Png("unrotated");
  for (const devRect& r : {devRect{-10, 4, 21, 27}, devRect{30, 4, 61, 27}, devRect{4, -10, 35, 13}, devRect{4, 20, 35, 43}}) {
    Place(r.left, r.top, r.right, r.bottom);
    Draw();
  }
  Png("clipped_sides");
}

// --- Keyed blitters ----------------------------------------------------------------

// The modes as truth tables, bit by bit: bit 0 source 1 on destination 1,
// bit 1 source 1 on 0, bit 2 source 0 on 1, bit 3 source 0 on 0.
COLORREF ModeModel(int mode, COLORREF s, COLORREF d) {
  std::uint32_t out = 0;
  for (int bit = 0; bit < 24; ++bit) {
    const int sb = (s >> bit) & 1, db = (d >> bit) & 1;
    const int index = sb ? (db ? 0 : 1) : (db ? 2 : 3);
    out |= static_cast<std::uint32_t>((mode >> index) & 1) << bit;
  }
  return out;
}

// Under the key the destination stays, or is inverted where no source
// value can keep it (modes 2, 8, 11, 14); elsewhere the mode's result.
TEST_F(Raster, KeyedBlittersKeepOrInvertUnderTheKey) {
  const COLORREF key = GridColour(2, 1);
  struct Variant {
    const char* name;
    std::int32_t kind, osKind;
  } variants[] = {{"image blitter", 1, 2}, {"image blitter, mask pixel by pixel", 1, 3}, {"masked stretch", 2, 2}};
  for (const Variant& v : variants)
    for (std::uint16_t mode = 0; mode < 16; ++mode) {
      SCOPED_TRACE(std::string(v.name) + " mode " + std::to_string(mode));
      gfxDestroyPrimitivePriv(&prim);
      prim.mode = mode;
      Init();
      Grid(8, 6);
      img.hasKey = 1;
      img.keyRed = GetRValue(key);
      img.keyGreen = GetGValue(key);
      img.keyBlue = GetBValue(key);
      Place(4, 4, 19, 15);
      proj.rasterKind = v.kind;
      c->osKind = v.osKind;
      out.Fill(kBackground);
      Draw();
      const bool inverts = mode == 2 || mode == 8 || mode == 11 || mode == 14;
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
          COLORREF want = kBackground;
          const int sy = v.kind == 2 ? static_cast<int>(std::floor((y - 4) * 0.5 + 0.5)) : (y - 4) / 2;
          if (x >= 4 && x <= 19 && y >= 4 && y <= 15 && sy < 6) {
            const COLORREF s = GridColour((x - 4) / 2, sy);
            if (s == key) {
              want = inverts ? RGB(255 - 0x30, 255 - 0x60, 255 - 0x90) : kBackground;
            } else {
              want = ModeModel(mode, s, kBackground);
            }
          }
          ASSERT_EQ(Pixel(x, y), want) << x << "," << y;
        }
      Png((std::string("keyed_") + (v.kind == 2 ? "stretch_" : "image_") + (v.osKind == 3 ? "95_" : "") + "mode" +
           std::to_string(mode))
              .c_str());
    }
}

// Transparency method 2: the image goes through TransparentBlt with the key.
TEST_F(Raster, KeyedThroughTransparentBlt) {
  const COLORREF key = GridColour(2, 1);
  for (const std::int32_t kind : {1, 2}) {
    gfxDestroyPrimitivePriv(&prim);
    prim.mode = 3;
    Init();
    Grid(8, 6);
    img.hasKey = 1;
    img.keyRed = GetRValue(key);
    img.keyGreen = GetGValue(key);
    img.keyBlue = GetBValue(key);
    Place(4, 4, 19, 15);
    proj.rasterKind = kind;
    c->flags = (c->flags & ~gfxFlagTransparencyMask) | 2;
    out.Fill(kBackground);
    const auto calls = DrawTraced();
    bool seen = false;
    for (const auto& call : calls) seen = seen || std::string(call.call) == "TransparentBlt";
    EXPECT_TRUE(seen) << kind;
    EXPECT_EQ(Pixel(4, 4), GridColour(0, 0)) << kind;
    EXPECT_EQ(Pixel(8, 6), kBackground) << kind;  // source (2, 1), the key
    EXPECT_EQ(Pixel(19, 13), GridColour(7, kind == 2 ? 5 : 4)) << kind;
    Png(kind == 1 ? "keyed_method2" : "keyed_stretch_method2");
  }
}

// A keyed raster turned on the NT family: the image through PlgBlt with the
// inverted mask; key pixels keep the destination.
TEST_F(Raster, KeyedTurnedThroughAMaskedPlgBlt) {
  const COLORREF key = GridColour(0, 0);
  Grid(8, 6);
  img.hasKey = 1;
  img.keyRed = GetRValue(key);
  img.keyGreen = GetGValue(key);
  img.keyBlue = GetBValue(key);
  Place(16, 12, 31, 23);
  Init();
  c->osKind = 1;
  struct Turn {
    double degrees;
    std::uint32_t method;  // TransparentBlt cannot turn: method 2 is masked too
  } turns[] = {{30.0, 0}, {90.0, 0}, {90.0, 2}};
  for (const auto& [degrees, method] : turns) {
    c->flags = (c->flags & ~gfxFlagTransparencyMask) | method;
    proj.rotation = degrees * 3.141592653589793 / 180.0;
    out.Fill(kBackground);
    const auto calls = DrawTraced();
    ASSERT_FALSE(calls.empty());
    EXPECT_STREQ(calls.back().call, "PlgBlt");
    EXPECT_TRUE(calls.back().masked);
    int drawn = 0;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        EXPECT_NE(Pixel(x, y), key) << degrees << ": " << x << "," << y;
        drawn += Pixel(x, y) != kBackground;
      }
    EXPECT_GT(drawn, 150) << degrees;
    if (degrees == 90.0) {
      EXPECT_EQ(Pixel(18, 25), kBackground);  // the upper-left pixel, the key
      EXPECT_EQ(Pixel(20, 25), GridColour(0, 1));
    }
    Png(degrees == 30.0 ? "keyed_turned30" : "keyed_turned90");
  }
}

// A turned raster far larger than the view: only the part that shows is
// given to PlgBlt, and the whole view is covered.
TEST_F(Raster, TurnedRasterClippedToTheBounds) {
  Grid(8, 6);
  Place(-200, -150, 239, 179);  // 55 device pixels a source pixel
  Init();
  c->osKind = 1;
  proj.rotation = 30 * 3.141592653589793 / 180.0;
  const auto calls = DrawTraced();
  ASSERT_FALSE(calls.empty());
  const auto& plg = calls.back();
  ASSERT_STREQ(plg.call, "PlgBlt");
  // the part stretched to its turned size first: less than the 440 x 330
  // of the whole raster, from source columns and rows inside the image
  ASSERT_GE(calls.size(), 2u);
  const auto& part = calls[calls.size() - 2];
  ASSERT_STREQ(part.call, "StretchDIBits");
  EXPECT_LE(part.x, 0);  // the whole source pixels reach beyond the part
  EXPECT_GE(part.x + part.width, plg.srcWidth);
  EXPECT_LT(plg.srcWidth, 100);  // about the view's diagonal, not the raster's 440 x 330
  EXPECT_LT(plg.srcHeight, 100);
  EXPECT_LT(part.srcWidth, 8);
  EXPECT_LT(part.srcHeight, 6);
  EXPECT_GT(part.srcX, 0);
  EXPECT_GT(6 - part.srcY - part.srcHeight, 0);  // the first row, counted from the top
  for (int y = 0; y < out.height; ++y)
    for (int x = 0; x < out.width; ++x) ASSERT_NE(Pixel(x, y), kBackground) << x << "," << y;
  Png("turned30_clipped");
  // Magnified far more: one source pixel is thousands of device pixels, and
  // what is built for the view, keyed or not, stays the view's size.
  Grid(2, 2);
  Place(-4000, -3000, 3999, 2999);
  for (const bool keyed : {false, true}) {
    img.hasKey = keyed ? 1 : 0;
    const COLORREF key = GridColour(1, 1);
    img.keyRed = GetRValue(key);
    img.keyGreen = GetGValue(key);
    img.keyBlue = GetBValue(key);
    out.Fill(kBackground);
    const auto turned = DrawTraced();
    ASSERT_FALSE(turned.empty());
    EXPECT_STREQ(turned.back().call, "PlgBlt") << keyed;
    EXPECT_LT(turned.back().srcWidth, 100) << keyed;
    EXPECT_LT(turned.back().srcHeight, 100) << keyed;
    EXPECT_EQ(Pixel(24, 18), GridColour(1, 1) == key && keyed ? kBackground : GridColour(1, 1)) << keyed;
  }
}

// Turned rasters are stretched into a section kept between draws. At these
// places and turns a coarse image's whole source pixels cover the section,
// while a finer one's stretch leaves a margin of the same-size section
// alone: drawn after the coarse one it still shows what it shows in a
// thread of its own, which starts without a kept section.
TEST_F(Raster, TurnedDrawsDoNotShowTheLastDrawsImage) {
  Init();
  c->osKind = 1;
  struct Case {
    int left, top, right, bottom;
    double degrees;
    int coarseW, coarseH, w, h;
  } cases[] = {{-12, -9, 30, 25, 30, 8, 6, 90, 67}, {-5, -2, 30, 25, 143, 8, 6, 40, 30}};
  for (const Case& k : cases) {
    Place(k.left, k.top, k.right, k.bottom);
    proj.rotation = k.degrees * 3.141592653589793 / 180.0;
    auto draw = [&](int w, int h) {
      Grid(w, h);
      out.Fill(kBackground);
      Draw();
      std::vector<COLORREF> px;
      for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) px.push_back(Pixel(x, y));
      return px;
    };
    std::vector<COLORREF> fresh;
    std::thread([&] { fresh = draw(k.w, k.h); }).join();
    draw(k.coarseW, k.coarseH);
    EXPECT_EQ(draw(k.w, k.h), fresh) << k.left << "," << k.top << " turned " << k.degrees;
  }
}

// The kept section itself: the same one again at the same size, all zero
// unless the caller is about to cover it, another at another size, none kept
// above the limit, one for each thread.
TEST(TurnScratch, HandedOutAsAFreshSectionWouldBe) {
  HDC dc = CreateCompatibleDC(nullptr);
  auto zero = [](const gfxScratchSection& s, int w, int h) {
    const auto* p = static_cast<const std::uint8_t*>(s.bits);
    return std::all_of(p, p + static_cast<std::size_t>(w) * h * 4, [](std::uint8_t b) { return b == 0; });
  };
  auto scribble = [](const gfxScratchSection& s, int w, int h) {
    std::memset(s.bits, 0xA5, static_cast<std::size_t>(w) * h * 4);
  };
  const gfxScratchSection a = gfxTakeScratch(dc, 8, 6, false);
  ASSERT_NE(a.bitmap, nullptr);
  EXPECT_TRUE(a.kept);
  EXPECT_TRUE(zero(a, 8, 6));
  scribble(a, 8, 6);
  gfxReturnScratch(a);
  const gfxScratchSection b = gfxTakeScratch(dc, 8, 6, false);
  EXPECT_EQ(b.bitmap, a.bitmap);
  EXPECT_TRUE(zero(b, 8, 6));
  scribble(b, 8, 6);
  gfxReturnScratch(b);
  const gfxScratchSection covered = gfxTakeScratch(dc, 8, 6, true);
  EXPECT_EQ(covered.bitmap, a.bitmap);
  gfxReturnScratch(covered);
  const gfxScratchSection wider = gfxTakeScratch(dc, 9, 6, true);  // a new section: fresh, so zero
  ASSERT_NE(wider.bitmap, nullptr);
  EXPECT_TRUE(zero(wider, 9, 6));
  std::thread([&] {
    const gfxScratchSection other = gfxTakeScratch(dc, 9, 6, true);
    EXPECT_NE(other.bits, wider.bits);
    EXPECT_TRUE(zero(other, 9, 6));
    gfxReturnScratch(other);
  }).join();
  gfxReturnScratch(wider);
  const int side = static_cast<int>(std::sqrt(static_cast<double>(kMaxKeptPixels))) + 1;
  const gfxScratchSection large = gfxTakeScratch(dc, side, side, true);
  ASSERT_NE(large.bitmap, nullptr);
  EXPECT_FALSE(large.kept);
  gfxReturnScratch(large);
  DeleteDC(dc);
}

// A raster across the 180th meridian is cut into two pieces, the source
// split where the meridian lies in its extent.
TEST_F(Raster, MeridianSplitsIntoTwoPieces) {
  Grid(8, 6);
  Init();
  // an eighth of a device pixel a degree (2^23 units), the view centred on
  // 0 degrees: the west edge (148 degrees east) lands right of the east
  // edge (148 degrees west), as a projection that wraps the world puts them
  constexpr double kDegree = 8388608.0;
  proj.pixelsPerUnitX = proj.pixelsPerUnitY = 1.0 / (8 * kDegree);
  proj.windowCentre = devPoint{24, 18};
  proj.west = static_cast<std::int32_t>(148 * kDegree);
  proj.east = static_cast<std::int32_t>(-148 * kDegree);
  proj.north = static_cast<std::int32_t>(40 * kDegree);
  proj.south = static_cast<std::int32_t>(-56 * kDegree);
  item.corner[0] = {43, 13};  // 24 + 18.5, rounded
  item.corner[1] = {5, 24};   // 24 - 18.5 rounded, less one
  projRasterInfo info{};
  info.projection = &proj;
  info.image = &img;
  gfxRasterPiece got[2]{};
  ASSERT_EQ(gfxRasterRect(got, 2, c, &item, &info), 2);
  // model: 64 degrees wide, 32 of them west of the meridian: 4 source
  // columns from the west edge to 180 degrees east (x 46.5), the other 4
  // from 180 degrees west (x 1.5) to the east edge
  EXPECT_EQ(got[0].x, 43);
  EXPECT_EQ(got[0].width, 4);
  EXPECT_EQ(got[0].srcX, 0);
  EXPECT_EQ(got[0].srcWidth, 4);
  EXPECT_EQ(got[1].x, 2);
  EXPECT_EQ(got[1].width, 4);
  EXPECT_EQ(got[1].srcX, 4);
  EXPECT_EQ(got[1].srcWidth, 4);
  EXPECT_EQ(got[1].y, 13);
  EXPECT_EQ(got[1].height, 12);
  EXPECT_EQ(got[1].srcHeight, 6);
  out.Fill(kBackground);
  Draw();
  EXPECT_EQ(Pixel(43, 13), GridColour(0, 0));
  EXPECT_EQ(Pixel(46, 24), GridColour(3, 5));
  EXPECT_EQ(Pixel(2, 13), GridColour(4, 0));
  EXPECT_EQ(Pixel(5, 24), GridColour(7, 5));
  EXPECT_EQ(Pixel(24, 18), kBackground);
  Png("meridian");
}

// The item's own GDI bitmap: StretchBlt, TransparentBlt with a key and
// method 2, the keyed bitmap blitter otherwise.
TEST_F(Raster, ItemGdiBitmapSource) {
  HDC screen = out.dc;
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 6);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 8; ++x) SetPixel(mem, x, y, GridColour(x, y));
  SelectObject(mem, old);
  DeleteDC(mem);
  Grid(2, 2);  // a buffer must be there; the item's bitmap goes first
  item.isGdiBitmap = 1;
  item.gdiBitmap = bmp;
  Place(4, 4, 19, 15);
  const COLORREF key = GridColour(2, 1);
  struct Case {
    const char* name;
    bool keyed;
    std::uint32_t method;
    const char* call;
  } cases[] = {{"plain", false, 0, "StretchBlt"}, {"keyed method 2", true, 2, "TransparentBlt"},
               {"keyed", true, 0, "BitBlt"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    gfxDestroyPrimitivePriv(&prim);
    prim.mode = 3;
    prim.raster = k.keyed ? symRasterFields{static_cast<std::int32_t>(key), -1, -1} : symRasterFields{-1, -1, -1};
    Init();
    c->flags = (c->flags & ~gfxFlagTransparencyMask) | k.method;
    gfxRasterSource s{};
    projRasterInfo info{};
    info.projection = &proj;
    info.image = &img;
    ASSERT_EQ(gfxLoadRasterSource(c, &item, &info, &s), 1);
    EXPECT_EQ(s.kind, 0);
    EXPECT_EQ(s.width, 8);
    EXPECT_EQ(gfxRasterSourcePixel(s, 3, 2), GridColour(3, 2));
    gfxReleaseRasterSource(&s);
    out.Fill(kBackground);
    const auto calls = DrawTraced();
    bool seen = false;
    for (const auto& call : calls) seen = seen || std::string(call.call) == k.call;
    EXPECT_TRUE(seen);
    for (int y = 4; y <= 15; ++y)
      for (int x = 4; x <= 19; ++x) {
        const COLORREF s0 = GridColour((x - 4) / 2, (y - 4) / 2);
        ASSERT_EQ(Pixel(x, y), k.keyed && s0 == key ? kBackground : s0) << x << "," << y;
      }
  }
  item.isGdiBitmap = 0;
  item.gdiBitmap = nullptr;
  DeleteObject(bmp);
}

// --- Layers kept between draws -----------------------------------------------------

// One context draws keyed rasters one after another, each compared with the
// same draw through a new context: nothing of an earlier draw's layers
// (another image, key, size, mode, blitter or destination format) shows.
// Next to the key sits a pixel one blue step off it, which a 16-bit layer
// takes for the key and a 32-bit one does not.
TEST_F(Raster, KeptLayersDrawAsNewOnes) {
  struct Step {
    const char* name;
    std::int32_t kind;  // 1 the image blitter, 2 the masked stretch blitter
    std::int32_t osKind;
    std::uint16_t mode;
    std::uint32_t method;
    bool inverted;      // the grid's bytes inverted: another image
    int keyX, keyY;     // the key: the source pixel there
    devRect place;
    double degrees;
    int bpp;            // the destination's
  } steps[] = {
      {"image", 1, 2, 3, 0, false, 2, 1, {4, 4, 19, 15}, 0, 32},
      {"another image and key, same size", 1, 2, 3, 0, true, 5, 3, {4, 4, 19, 15}, 0, 32},
      {"cut by the left edge: smaller", 1, 2, 3, 0, false, 5, 3, {-6, 4, 9, 15}, 0, 32},
      {"the first size again, mode 12", 1, 2, 12, 0, false, 2, 1, {4, 4, 19, 15}, 0, 32},
      {"mask pixel by pixel", 1, 3, 7, 0, true, 2, 1, {4, 4, 19, 15}, 0, 32},
      {"TransparentBlt", 1, 2, 3, 2, false, 5, 3, {4, 4, 19, 15}, 0, 32},
      {"16-bit destination", 1, 2, 3, 0, false, 2, 1, {4, 4, 19, 15}, 0, 16},
      {"turned", 1, 1, 3, 0, true, 0, 0, {16, 12, 31, 23}, 30, 32},
      {"stretch blitter", 2, 2, 3, 0, false, 2, 1, {4, 4, 19, 15}, 0, 32},
      {"stretch blitter, another image and key", 2, 2, 12, 0, true, 5, 3, {4, 4, 19, 15}, 0, 32},
      {"stretch blitter, taller", 2, 2, 3, 0, false, 2, 1, {4, 2, 19, 25}, 0, 32},
      {"stretch blitter, TransparentBlt", 2, 2, 3, 2, true, 2, 1, {4, 4, 19, 15}, 0, 32},
      {"16-bit destination, stretch blitter", 2, 2, 3, 0, false, 2, 1, {4, 4, 19, 15}, 0, 16},
      {"32-bit again", 1, 2, 3, 0, false, 2, 1, {4, 4, 19, 15}, 0, 32},
  };
  Section out16{out.width, out.height, 16, false, kBackground};
  for (const Step& k : steps) {
    SCOPED_TRACE(k.name);
    Section& kept = k.bpp == 16 ? out16 : out;
    Section fresh{out.width, out.height, k.bpp, false, kBackground};
    Grid(8, 6);
    if (k.inverted)
      for (std::uint8_t& b : bits) b ^= 0xFF;
    const std::size_t at = static_cast<std::size_t>(5 - k.keyY) * gfxDibStride(8, 24) + k.keyX * 3;
    const COLORREF key = RGB(bits[at + 2], bits[at + 1], bits[at]);
    bits[at + 3] = bits[at] ^ 1;  // the pixel right of the key, one blue step off it
    bits[at + 4] = bits[at + 1];
    bits[at + 5] = bits[at + 2];
    img.hasKey = 1;
    img.keyRed = GetRValue(key);
    img.keyGreen = GetGValue(key);
    img.keyBlue = GetBValue(key);
    Place(k.place.left, k.place.top, k.place.right, k.place.bottom);
    proj.rasterKind = k.kind;
    proj.rotation = k.degrees * 3.141592653589793 / 180.0;
    gfxDestroyPrimitivePriv(&prim);
    prim.mode = k.mode;
    Init();
    gfxContext* other = gfxCreateGC();
    for (gfxContext* g : {c, other}) {
      g->osKind = k.osKind;
      g->flags = (g->flags & ~gfxFlagTransparencyMask) | k.method;
    }
    gfxSetDC(c, kept.dc);
    gfxSetDC(other, fresh.dc);
    other->deviceRect = c->deviceRect;
    gfxSetDataCallback(other, &Callback, this);
    kept.Fill(kBackground);
    Draw();
    prim.draw(other, &item);
    gfxSetDC(other, nullptr);
    gfxDestroyGC(other);
    const COLORREF background = GetPixel(kept.dc, 0, 0);
    int drawn = 0;
    for (int y = 0; y < out.height; ++y)
      for (int x = 0; x < out.width; ++x) {
        ASSERT_EQ(GetPixel(kept.dc, x, y), GetPixel(fresh.dc, x, y)) << x << "," << y;
        drawn += GetPixel(kept.dc, x, y) != background;
      }
    EXPECT_GT(drawn, 60);
  }
  gfxSetDC(c, out.dc);
}

}  // namespace
