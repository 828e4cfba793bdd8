// The rasters' pixel composition: its row paths (stepped picks, plain
// pixels written straight into the destination's section) against the
// pixel-by-pixel form, byte for byte, over turns, keys, modes, raster
// kinds, source formats, destinations, clipping and the meridian.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "compose.h"
#include "fixtures.h"
#include "platform/gdi.h"
#include "proj/proj.h"
#include "raster.h"

namespace {

using gfxtest::GfxTest;

// Geographic units to one pixel across. Down the view a pixel takes 65536 / 0.85, about 77101
// units.
constexpr double kUnit = 65536.0;
constexpr double kPi = 3.141592653589793;
constexpr int kWidth = 44, kHeight = 34;
constexpr int kImageW = 13, kImageH = 9;
// 180 degrees in geographic units. A full turn is twice this, 3019898880, which does not fit in 32
// signed bits, so sums with it are done in double and rounded only once they are back in range.
constexpr std::int32_t kHalfTurn = 0x5A000000;

enum class Dest { Section32, Section24, Section16, TopDown32, Compatible };
enum class Place { Centred, Twice, OffTheTopLeft, AcrossTheMeridian, WrappedAtTheMeridian, Huge };
enum class Clip { None, Context, DcRect, DcPolygon };

// One composition to be run both ways. The rotation is in radians, `direct` is handed to
// gfxRasterCompose as it is, and `offsets` shifts the context by (3, -2).
struct Case {
  const char* name;
  Dest dest;
  int bits;  // of the source
  bool keyed;
  std::uint16_t mode;
  std::int32_t kind;
  double rotation;
  bool direct;
  Place place;
  Clip clip;
  bool offsets;
};

// A 13 x 9 source whose every pixel differs from its neighbours, in any bit
// count; palettes repeat the key's colour at a second index, since keys
// match by colour.
struct Source {
  std::vector<std::uint8_t> bits;
  std::vector<RGBQUAD> palette;
  // Points into `bits` and `palette` above, so a Source must stay alive while its image is in use,
  // and a copy would still point at the first one's data.
  rasterImage image{};
  COLORREF key = 0;

  explicit Source(int bpp, bool keyed) {
    const int stride = gfxDibStride(kImageW, bpp);
    bits.assign(static_cast<std::size_t>(stride) * kImageH, 0);
    const int colours = bpp <= 8 ? 1 << bpp : 0;
    for (int i = 0; i < colours; ++i)
      palette.push_back(RGBQUAD{static_cast<BYTE>(37 * i + 5), static_cast<BYTE>(91 * i + 17), static_cast<BYTE>(i * 13), 0});
    if (colours > 2) palette[colours - 1] = palette[1];
    for (int y = 0; y < kImageH; ++y)
      for (int x = 0; x < kImageW; ++x) {
        // Goes up by 3 to 11 per step right and by 7 to 15 per step down, so a pick that is off by
        // one pixel shows. The largest value, at (12, 8), is 84 + 88 + 1 = 173, which fits a byte.
        const int v = x * 7 + y * 11 + (x * y) % 5;
        // Rows are stored bottom-up: the top row, y = 0, is row 8 in memory.
        std::uint8_t* row = bits.data() + static_cast<std::size_t>(kImageH - 1 - y) * stride;
        switch (bpp) {
          case 1:
          case 4:
          case 8: {
            // The leftmost pixel takes the high bits of a byte. With 4 bits, x = 3 starts at bit
            // 12: byte 1, shift 8 - 4 - 4 = 0, the low half.
            const int bit = x * bpp, index = v % colours;
            row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bpp - bit % 8));
            break;
          }
          case 16: {
            // The unsigned product wraps, and its top 15 bits make a 5-5-5 word, which spreads the
            // small values of v over all three channels.
            const unsigned w = static_cast<unsigned>((v * 2654435761u) >> 17) & 0x7FFF;
            row[2 * x] = static_cast<std::uint8_t>(w);
            row[2 * x + 1] = static_cast<std::uint8_t>(w >> 8);
            break;
          }
          default: {
            std::uint8_t* p = row + x * (bpp / 8);
            p[0] = static_cast<std::uint8_t>(v * 3);
            p[1] = static_cast<std::uint8_t>(255 - v);
            p[2] = static_cast<std::uint8_t>(v * 5 + 1);
            if (bpp == 32) p[3] = static_cast<std::uint8_t>(v);
          }
        }
      }
    image.bits = bits.data();
    image.size = static_cast<std::uint32_t>(bits.size());
    image.width = kImageW;
    image.height = kImageH;
    image.bitsPerPixel = bpp;
    image.colourCount = colours;
    image.colours = palette.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(palette.data());
    if (keyed) {
      image.hasKey = 1;
      // the colour of source pixel (1, 1), whatever the format makes of it
      gfxRasterSource s{};
      s.bitsPerPixel = bpp;
      s.width = kImageW;
      s.height = kImageH;
      s.stride = stride;
      s.bits = bits.data();
      for (int i = 0; i < colours && bpp > 1; ++i) s.header.colours[i] = palette[static_cast<std::size_t>(i)];
      // For 1 bit the palette built above is left out: entry 0 stays black and entry 1 is white.
      // Pixel (1, 1) has v = 19, an odd number and so index 1, the white entry.
      if (bpp == 1) s.header.colours[1] = RGBQUAD{255, 255, 255, 0};
      key = gfxRasterSourcePixel(s, 1, 1);
      image.keyRed = GetRValue(key);
      image.keyGreen = GetGValue(key);
      image.keyBlue = GetBValue(key);
    }
  }
};

// One destination of the case's kind, filled with a pattern of distinct
// pixels (the fourth byte of 32-bit pixels too).
struct Destination {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  // Null for a compatible bitmap, whose memory cannot be reached; the constructor and Contents
  // choose between bytes and GDI pixels by it.
  std::uint8_t* bits = nullptr;
  std::size_t size = 0;

  explicit Destination(Dest kind) {
    dc = CreateCompatibleDC(nullptr);
    if (kind == Dest::Compatible) {
      // The screen DC is used because a new memory DC holds a monochrome bitmap, and a bitmap
      // compatible with that would be monochrome too.
      HDC screen = GetDC(nullptr);
      bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
      ReleaseDC(nullptr, screen);
    } else {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      info.bmiHeader.biWidth = kWidth;
      // A negative height makes the section top-down, so its row order in memory is the reverse of
      // the other sections'.
      info.bmiHeader.biHeight = kind == Dest::TopDown32 ? -kHeight : kHeight;
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = kind == Dest::Section24 ? 24 : kind == Dest::Section16 ? 16 : 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* b = nullptr;
      bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &b, nullptr, 0);
      bits = static_cast<std::uint8_t*>(b);
      size = static_cast<std::size_t>(gfxDibStride(kWidth, info.bmiHeader.biBitCount)) * kHeight;
    }
    old = SelectObject(dc, bitmap);
    if (bits != nullptr) {
      // 29 is odd, so the product alone repeats only after 256 bytes, and the second term shifts
      // the pattern by one every 128. A byte written by mistake, even in the fourth byte of a
      // pixel, is thus likely to differ from what was there.
      for (std::size_t i = 0; i < size; ++i) bits[i] = static_cast<std::uint8_t>(i * 29 + (i >> 7));
    } else {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) SetPixelV(dc, x, y, RGB(x * 5, y * 7, (x ^ y) * 3));
    }
  }
  ~Destination() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  // Every byte of a section; the colours of any other bitmap.
  std::vector<std::uint32_t> Contents() const {
    // One entry per byte for a section and one per pixel otherwise; the index in a failure message
    // counts in the same unit.
    std::vector<std::uint32_t> out;
    if (bits != nullptr) {
      out.assign(bits, bits + size);
    } else {
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) out.push_back(GetPixel(dc, x, y));
    }
    return out;
  }
};

// Runs each case twice, through the pixel-by-pixel form and through the row paths, and compares
// what the two leave in the destination.
class Compose : public GfxTest {
 protected:
  void TearDown() override {
    // The switch is not part of a context and outlives a test, so it is turned off here as well.
    gfxtesting::ComposePixelByPixel(false);
    GfxTest::TearDown();
  }

  // The destination's contents before and after the case's composition.
  static std::vector<std::uint32_t> Run(const Case& k, bool pixelByPixel, std::vector<std::uint32_t>* before) {
    // Each run fills a new destination with the same pattern, so two runs of one case start from
    // equal pixels and any difference comes from the composition.
    Destination d(k.dest);
    gfxContext* c = gfxCreateGC();
    gfxSetDC(c, d.dc);
    // The edges are inclusive, hence the - 1: columns 0 to 43 and rows 0 to 33.
    c->deviceRect = devRect{0, 0, kWidth - 1, kHeight - 1};
    if (k.offsets) {
      c->offsetX = 3;
      c->offsetY = -2;
    }
    if (k.clip == Clip::Context) {
      datRect r{12, 9, 29, 22};
      gfxSetClipRgn(c, &r);
    } else if (k.clip == Clip::DcRect) {
      // This clip is set on the DC and not on the context, so the composition has to find it
      // there. GDI leaves out the right and bottom edges: columns 12 to 29, rows 8 to 23.
      IntersectClipRect(d.dc, 12, 8, 30, 24);
    }
    HRGN polygon = nullptr;
    if (k.clip == Clip::DcPolygon) {
      const POINT pts[] = {{2, 30}, {22, 1}, {42, 30}};
      polygon = CreatePolygonRgn(pts, 3, ALTERNATE);
      // GDI takes a copy of the region, so the handle remains ours and is deleted at the end. The
      // triangle gives rows of differing length, which a bounding rectangle would not describe.
      SelectClipRgn(d.dc, polygon);
    }
    Source src(k.bits, k.keyed);
    projObject proj{};
    proj.rotation = k.rotation;
    proj.rasterKind = k.kind;
    proj.windowCentre = devPoint{kWidth / 2 + 1, kHeight / 2};
    proj.pixelsPerUnitX = 1.0 / kUnit;
    proj.pixelsPerUnitY = 0.85 / kUnit;  // neither square nor a power of two
    proj.centreGeoX = 1234567.25;
    proj.centreGeoY = -7654321.0;
    // the extent: 31 x 23 pixels about the centre (cut by the clips on every
    // side), or placed as the case says
    double left = -15, top = -11, right = 16, bottom = 12;
    if (k.place == Place::Twice) {  // twice the image's size: exact quotients
      left = -13;
      top = -9;
      right = 13;
      bottom = 9;
    } else if (k.place == Place::OffTheTopLeft) {
      // With the window centre at (23, 17) this spans x from -17 to 18 and y from -13 to 13 when
      // unturned. A half turn throws it to the other side, x from 28 to 63 and y from 21 to 47,
      // past the bottom right.
      left = -40;
      top = -30;
      right = -5;
      bottom = -4;
    } else if (k.place == Place::Huge) {
      left = -300.5;
      top = -200.25;
      right = 280;
      bottom = 190;
    }
    // The inverse of the projection: pixels from the centre to geographic units. It reads the
    // centre when called, so the change of centreGeoX below moves every later result. For y the
    // sign flips, since device rows grow downwards and north is up.
    auto geoX = [&](double dx) { return proj.centreGeoX + dx / proj.pixelsPerUnitX; };
    auto geoY = [&](double dy) { return proj.centreGeoY - dy / proj.pixelsPerUnitY; };
    if (k.place == Place::AcrossTheMeridian || k.place == Place::WrappedAtTheMeridian) {
      // 180 degrees lies 4 pixels east of the centre; the west half of the
      // view is seen as east of 180 degrees in the second case, so that
      // positions wrap into the extent
      proj.centreGeoX = k.place == Place::AcrossTheMeridian ? kHalfTurn - 4 * kUnit : -kHalfTurn - 4 * kUnit;
    }
    proj.west = static_cast<std::int32_t>(std::lround(geoX(left)));
    proj.north = static_cast<std::int32_t>(std::lround(geoY(top)));
    proj.south = static_cast<std::int32_t>(std::lround(geoY(bottom)));
    // Kept in double, as it may lie past 180 degrees and still need a full turn taken off.
    const double east = geoX(right);
    if (k.place == Place::AcrossTheMeridian) {
      // East comes to 180 degrees + 12 pixels (16 - 4), which less a full turn is -180 degrees +
      // 12 pixels, while west is 180 degrees - 19 pixels.
      proj.east = static_cast<std::int32_t>(std::lround(east - 2.0 * kHalfTurn));  // below west
    } else if (k.place == Place::WrappedAtTheMeridian) {
      // Here the centre lies just west of -180 degrees, so west needs the full turn added and east
      // none. The extent is the same as in the case above; only the centre from which positions
      // are reckoned differs.
      proj.west = static_cast<std::int32_t>(std::lround(geoX(left) + 2.0 * kHalfTurn));
      proj.east = static_cast<std::int32_t>(std::lround(east));
    } else {
      proj.east = static_cast<std::int32_t>(std::lround(east));
    }
    symPrimitive prim{};
    prim.type = symTypeRaster;
    prim.mode = k.mode;
    prim.raster = symRasterFields{-1, -1, -1};
    EXPECT_EQ(gfxInitPrimitivePriv(c, &prim, nullptr), 0);
    prim.mode = k.mode;  // the wrapper's part is not what is compared here
    symDataRaster item{};
    item.primitive = &prim;
    const double wx = proj.windowCentre.x, wy = proj.windowCentre.y;
    const double cs = std::cos(k.rotation), sn = std::sin(k.rotation);
    // The order is two opposite corners, then the other two, and not a walk around the edge.
    const double corner[4][2] = {{left, top}, {right, bottom}, {right, top}, {left, bottom}};
    for (int i = 0; i < 4; ++i) {
      const double ux = corner[i][0], uy = corner[i][1];
      // Positive angles turn counter-clockwise on the screen, where y grows downwards. At a half
      // turn the corner (-15, -11) lands at (23 + 15, 17 + 11) = (38, 28).
      item.corner[i] = devPoint{static_cast<std::int32_t>(std::lround(wx + ux * cs + uy * sn)),
                                static_cast<std::int32_t>(std::lround(wy - ux * sn + uy * cs))};
    }
    projRasterInfo info{};
    info.projection = &proj;
    info.image = &src.image;
    gfxRasterSource s{};
    EXPECT_EQ(gfxLoadRasterSource(c, &item, &info, &s), 1);
    *before = d.Contents();
    // Switched on only around the one call, so that loading the source and reading the contents
    // are the same in both runs.
    gfxtesting::ComposePixelByPixel(pixelByPixel);
    gfxRasterCompose(c, &item, &info, s, k.direct);
    gfxtesting::ComposePixelByPixel(false);
    // The source, the primitive's private part and the context are given back in the reverse order
    // of their making, and the DC is taken off the context before the destination deletes it.
    gfxReleaseRasterSource(&s);
    gfxDestroyPrimitivePriv(&prim);
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
    if (polygon != nullptr) DeleteObject(polygon);
    return d.Contents();
  }

  static void Same(const Case& k) {
    SCOPED_TRACE(k.name);
    std::vector<std::uint32_t> before, ignored;
    // The general form is the reference, and its run also supplies the contents from before
    // drawing.
    const auto general = Run(k, true, &before);
    const auto rows = Run(k, false, &ignored);
    ASSERT_EQ(general.size(), rows.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < general.size(); ++i) {
      // Stops at the first difference, since one wrong row would otherwise report hundreds. It
      // leaves only this function, so the caller goes on with its next case.
      ASSERT_EQ(rows[i], general[i]) << "at unit " << i << " of " << general.size();
      // Counts units that drawing altered. Two runs that both drew nothing would agree as well, so
      // the count must not be 0.
      changed += general[i] != before[i];
    }
    // every case draws something
    EXPECT_GT(changed, 0u);
  }
};

TEST_F(Compose, RowPathsGiveThePixelByPixelResult) {
  constexpr double kHalf = kPi;
  // The columns follow Case: name, destination, source bits, keyed, mode, raster kind, rotation,
  // direct, place, clip, offsets. A row varies only a few of them from the first, so a failing
  // name points at the feature at fault. The centred extent is 31 x 23 pixels for a 13 x 9 image,
  // so the steps through the source are not whole numbers.
  const Case cases[] = {
      {"keyed half turn", Dest::Section32, 24, true, 3, 1, kHalf, false, Place::Centred, Clip::None, false},
      {"keyed minus half turn 24-bit", Dest::Section24, 24, true, 3, 1, -kHalf, false, Place::Centred, Clip::None, false},
      {"half turn 16-bit destination", Dest::Section16, 24, true, 3, 1, kHalf, false, Place::Centred, Clip::None, false},
      {"half turn top-down", Dest::TopDown32, 32, true, 3, 1, kHalf, false, Place::Centred, Clip::None, false},
      {"half turn compatible bitmap", Dest::Compatible, 24, true, 3, 1, kHalf, false, Place::Centred, Clip::None, false},
      {"turned 0.5, mode 6", Dest::Section32, 24, false, 6, 1, 0.5, false, Place::Centred, Clip::None, false},
      {"turned 1-bit", Dest::Section32, 1, true, 3, 1, 1.0, false, Place::Centred, Clip::None, false},
      {"turned 4-bit", Dest::Section32, 4, true, 3, 17, 2.0, false, Place::Centred, Clip::None, false},
      {"turned 8-bit", Dest::Section24, 8, true, 3, 1, -2.5, false, Place::Centred, Clip::None, false},
      {"turned 16-bit", Dest::Section32, 16, true, 3, 1, 4.0, false, Place::Centred, Clip::None, false},
      {"quarter turn", Dest::Section32, 24, false, 3, 1, kPi / 2, false, Place::Centred, Clip::None, false},
      {"shaded turned", Dest::Section32, 24, true, 0x9040, 1, 0.7, false, Place::Centred, Clip::None, false},
      {"blended turned", Dest::Section24, 24, true, 0xA080, 1, 0.7, false, Place::Centred, Clip::None, false},
      {"blended 16-bit destination", Dest::Section16, 24, false, 0xA060, 1, 0.7, false, Place::Centred, Clip::None, false},
      {"shaded unrotated, direct", Dest::Section32, 24, true, 0x9040, 1, 0, true, Place::Centred, Clip::None, false},
      {"shaded kind 17, direct, offsets", Dest::Section24, 8, true, 0x9070, 17, 0, true, Place::Centred, Clip::None, true},
      {"plain direct 1-bit", Dest::Section32, 1, false, 3, 1, 0, true, Place::OffTheTopLeft, Clip::None, false},
      {"direct, twice the size", Dest::Section32, 24, true, 3, 1, 0, true, Place::Twice, Clip::None, false},
      {"kind 2 unrotated, projected", Dest::Section32, 24, true, 0x9040, 2, 0, false, Place::Centred, Clip::None, false},
      {"kind 5 with offsets", Dest::Section32, 24, false, 3, 5, 0.3, false, Place::Centred, Clip::None, true},
      {"off the top left", Dest::Section32, 24, true, 3, 1, kHalf, false, Place::OffTheTopLeft, Clip::None, false},
      {"across the meridian", Dest::Section32, 24, true, 3, 1, kHalf, false, Place::AcrossTheMeridian, Clip::None, false},
      {"across the meridian, turned", Dest::Section24, 24, false, 3, 1, 0.4, false, Place::AcrossTheMeridian, Clip::None, false},
      {"wrapped at the meridian", Dest::Section32, 24, true, 3, 1, kHalf, false, Place::WrappedAtTheMeridian, Clip::None, false},
      {"wrapped, turned", Dest::Section32, 16, false, 0x9030, 1, -0.4, false, Place::WrappedAtTheMeridian, Clip::None, false},
      {"context clip", Dest::Section32, 24, true, 3, 1, kHalf, false, Place::Centred, Clip::Context, false},
      {"DC clip rectangle", Dest::Section24, 24, true, 3, 1, kHalf, false, Place::Centred, Clip::DcRect, false},
      {"DC clip polygon", Dest::Section32, 24, true, 3, 1, kHalf, false, Place::Centred, Clip::DcPolygon, false},
      {"DC clip polygon, direct", Dest::Section32, 24, false, 0x9040, 1, 0, true, Place::Centred, Clip::DcPolygon, false},
      {"larger than the view", Dest::Section32, 24, true, 3, 1, 2.2, false, Place::Huge, Clip::None, false},
  };
  for (const Case& k : cases) Same(k);
}

// Every turn, in small steps: rows of every slope, and the multiples of a
// quarter turn, whose positions fall on the picks' boundaries.
TEST_F(Compose, EveryTurnGivesThePixelByPixelResult) {
  // Steps of 15 degrees from -360 to 360, both ends included: 49 turns, where each i divisible by
  // 6 is a multiple of a quarter turn.
  for (int i = -24; i <= 24; ++i) {
    const double rotation = i * kPi / 12;
    // Case keeps only a pointer to the characters, so the string has to live until Same returns.
    const std::string name = "turn " + std::to_string(i) + "/12 of a half turn";
    // Centred shows the extent's edges inside the view. Huge reaches at least 190 pixels from the
    // centre on each side while no corner of the view is more than 29 away, so at every angle its
    // rows run the full width of the view.
    for (const Place place : {Place::Centred, Place::Huge}) {
      const Case k{name.c_str(), Dest::Section32, 24, true, 3, 1, rotation, false, place, Clip::None, false};
      Same(k);
    }
  }
}

}  // namespace
