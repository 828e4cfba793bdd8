// The blit engine's row-wise nearest path and PlgBlt's run search against
// their general pixel-list paths: the same bytes for every pair of formats,
// raster operation, stretch and turn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi.h"
#include "platform/gdi_testing.h"

namespace {

std::uint32_t Hash(std::uint32_t v) {
  v ^= v >> 16;
  v *= 0x7FEB352Du;
  v ^= v >> 15;
  v *= 0x846CA68Bu;
  return v ^ (v >> 16);
}

// A surface of one format: a DIB section of `bpp` bits (top-down when
// `topDown`), or a compatible bitmap when `dib` is false; its bytes filled
// from a seed, the unused byte of 32-bit pixels too.
struct Surf {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  std::uint8_t* bits = nullptr;
  std::size_t size = 0;
  int w, h;
  Surf(int width, int height, int bpp, bool dib, bool topDown, std::uint32_t seed) : w(width), h(height) {
    dc = CreateCompatibleDC(nullptr);
    if (dib) {
      std::vector<std::uint8_t> store(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
      auto* bi = reinterpret_cast<BITMAPINFO*>(store.data());
      bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
      bi->bmiHeader.biWidth = w;
      bi->bmiHeader.biHeight = topDown ? -h : h;
      bi->bmiHeader.biPlanes = 1;
      bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
      for (int i = 0; i < 256; ++i) {
        const std::uint32_t c = Hash(static_cast<std::uint32_t>(i) + 77);
        bi->bmiColors[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
      }
      void* p = nullptr;
      bmp = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &p, nullptr, 0);
      bits = static_cast<std::uint8_t*>(p);
      size = static_cast<std::size_t>(((w * bpp + 31) / 32) * 4) * static_cast<std::size_t>(h);
      for (std::size_t i = 0; i < size; ++i) bits[i] = static_cast<std::uint8_t>(Hash(seed + static_cast<std::uint32_t>(i)));
    } else {
      bmp = CreateBitmap(w, h, 1, static_cast<UINT>(bpp), nullptr);
    }
    old = SelectObject(dc, bmp);
    if (!dib)
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          SetPixel(dc, x, y, Hash(seed + static_cast<std::uint32_t>(y * w + x)) & 0xFFFFFF);
  }
  ~Surf() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
  // The surface as it is stored: the bytes of a section, else its pixels.
  std::vector<std::uint32_t> Contents() const {
    std::vector<std::uint32_t> v;
    if (bits != nullptr) {
      for (std::size_t i = 0; i < size; ++i) v.push_back(bits[i]);
    } else {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.push_back(GetPixel(dc, x, y));
    }
    return v;
  }
};

struct Format {
  const char* name;
  int bpp;
  bool dib, topDown;
};

const Format kSources[] = {{"dib1", 1, true, false},  {"dib4", 4, true, true},   {"dib8", 8, true, false},
                           {"dib16", 16, true, true}, {"dib24", 24, true, false}, {"dib24td", 24, true, true},
                           {"dib32", 32, true, false}, {"ddb32", 32, false, false}, {"ddb16", 16, false, false},
                           {"mono", 1, false, false}};
const Format kTargets[] = {{"ddb32", 32, false, false}, {"ddb16", 16, false, false}, {"dib32", 32, true, true},
                           {"dib24", 24, true, false},  {"dib16", 16, true, false},  {"dib8", 8, true, false},
                           {"mono", 1, false, false}};

// Draws with the row paths and with the general ones and compares.
template <class Draw>
void Compare(const std::string& what, const Format& sf, const Format& tf, Draw draw, int dw = 17, int dh = 15) {
  std::vector<std::uint32_t> got[2];
  for (int general = 0; general < 2; ++general) {
    platform::gdi::testing::UseGeneralBlitPaths(general != 0);
    Surf s(13, 9, sf.bpp, sf.dib, sf.topDown, 1);
    Surf d(dw, dh, tf.bpp, tf.dib, tf.topDown, 2);
    SetBkColor(s.dc, RGB(200, 10, 30));
    SetTextColor(d.dc, RGB(1, 2, 3));
    SetBkColor(d.dc, RGB(250, 240, 230));
    SetStretchBltMode(d.dc, COLORONCOLOR);
    HBRUSH brush = CreateSolidBrush(RGB(90, 160, 220));
    HGDIOBJ ob = SelectObject(d.dc, brush);
    draw(s, d);
    SelectObject(d.dc, ob);
    DeleteObject(brush);
    got[general] = d.Contents();
  }
  platform::gdi::testing::UseGeneralBlitPaths(false);
  EXPECT_EQ(got[0], got[1]) << what << " " << sf.name << " -> " << tf.name;
}

TEST(RowPaths, StretchesGiveTheGeneralPathsPixels) {
  struct Geometry {
    int x, y, w, h, sx, sy, sw, sh;
  } geometries[] = {
      {0, 0, 13, 9, 0, 0, 13, 9},    // a copy
      {2, 3, 13, 9, 0, 0, 13, 9},    // moved, cut by the right and bottom
      {-3, -2, 13, 9, 1, 1, 13, 9},  // cut on the left, source past its edge
      {1, 1, 16, 13, 0, 0, 13, 9},   // grown
      {1, 2, 5, 4, 0, 0, 13, 9},     // shrunk
      {0, 0, 17, 15, -2, 3, 7, 11},  // source rectangle reaching outside
      {3, 1, 9, 1, 2, 5, 13, 1},     // one row, as the stretch blitter's bands
  };
  const DWORD rops[] = {SRCCOPY, SRCAND, SRCINVERT, NOTSRCCOPY, MERGECOPY, 0x00220326, 0x00EE0086};
  for (const Format& sf : kSources)
    for (const Format& tf : kTargets)
      for (const Geometry& g : geometries)
        for (DWORD rop : rops)
          Compare("StretchBlt " + std::to_string(g.x) + "," + std::to_string(g.w) + " rop " + std::to_string(rop), sf,
                  tf, [&](Surf& s, Surf& d) {
                    StretchBlt(d.dc, g.x, g.y, g.w, g.h, s.dc, g.sx, g.sy, g.sw, g.sh, rop);
                  });
}

TEST(RowPaths, DibsDrawnFromMemoryGiveTheGeneralPathsPixels) {
  for (const Format& sf : kSources) {
    if (!sf.dib) continue;
    for (const Format& tf : kTargets)
      Compare("StretchDIBits", sf, tf, [&](Surf& s, Surf& d) {
        DIBSECTION ds{};
        ASSERT_EQ(GetObjectA(s.bmp, sizeof ds, &ds), static_cast<int>(sizeof ds));
        std::vector<std::uint8_t> store(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
        auto* bi = reinterpret_cast<BITMAPINFO*>(store.data());
        bi->bmiHeader = ds.dsBmih;
        if (sf.bpp <= 8) GetDIBColorTable(s.dc, 0, 256, bi->bmiColors);
        StretchDIBits(d.dc, 1, 2, 14, 11, 1, 2, 9, 6, s.bits, bi, DIB_RGB_COLORS, SRCCOPY);
        SetDIBitsToDevice(d.dc, 5, 0, 13, 9, 0, 0, 0, 9, s.bits, bi, DIB_RGB_COLORS);
      });
  }
}

// 24-bit rows read four bytes at a time where a fourth byte of the row
// follows: a caller's buffer of exactly the image's size, rows without
// padding, must not be read past its end, at any column or stretch.
TEST(RowPaths, TightTwentyFourBitRowsAreNotReadPastTheirEnd) {
  struct Case {
    int w, h;      // the image; w a multiple of 4 leaves no row padding
    bool topDown;  // which end of the buffer holds the top row
    int dx, dy, dw, dh, sx, sy, sw, sh;
  } cases[] = {
      {4, 3, false, 0, 0, 4, 3, 0, 0, 4, 3},    // a copy
      {4, 3, true, 0, 0, 4, 3, 0, 0, 4, 3},     // a copy, top-down
      {8, 5, false, 1, 1, 15, 13, 0, 0, 8, 5},  // grown: the last column picked many times
      {8, 5, true, 1, 1, 15, 13, 0, 0, 8, 5},   // grown, top-down
      {8, 4, false, 0, 0, 3, 2, 2, 0, 6, 4},    // shrunk, the last column read
      {12, 2, false, 2, 3, 12, 2, 0, 0, 12, 2}, // moved
  };
  const Format dib32{"dib32", 32, true, true}, ddb32{"ddb32", 32, false, false}, dib16{"dib16", 16, true, false};
  for (const Case& c : cases) {
    const std::size_t size = static_cast<std::size_t>(c.w) * 3 * static_cast<std::size_t>(c.h);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = c.w;
    bi.bmiHeader.biHeight = c.topDown ? -c.h : c.h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    for (const Format* tf : {&dib32, &ddb32, &dib16}) {
      Compare("tight 24-bit " + std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.dw), *tf,
              *tf, [&](Surf&, Surf& d) {
                // its own allocation, so that a read past it is seen
                std::vector<std::uint8_t> bits(size);
                for (std::size_t i = 0; i < size; ++i) bits[i] = static_cast<std::uint8_t>(Hash(static_cast<std::uint32_t>(i) + 5));
                EXPECT_EQ(StretchDIBits(d.dc, c.dx, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, bits.data(), &bi,
                                        DIB_RGB_COLORS, SRCCOPY),
                          c.sh);
                StretchDIBits(d.dc, c.dx + 1, c.dy, c.dw, c.dh, c.sx, c.sy, c.sw, c.sh, bits.data(), &bi,
                              DIB_RGB_COLORS, SRCINVERT);
              });
    }
  }
}

TEST(RowPaths, TurnedBlitsGiveTheGeneralPathsPixels) {
  const double degrees[] = {0, 30, 45, 90, 150, 180, 211, 270, 333};
  for (const Format& sf : kSources)
    for (const Format& tf : kTargets)
      for (double a : degrees)
        for (int masked = 0; masked < 2; ++masked)
          Compare("PlgBlt " + std::to_string(a) + (masked ? " masked" : ""), sf, tf, [&](Surf& s, Surf& d) {
            const double r = a * 3.141592653589793 / 180, c = std::cos(r), n = std::sin(r);
            auto at = [&](double x, double y) {
              return POINT{static_cast<LONG>(std::lround(8 + x * c + y * n)),
                           static_cast<LONG>(std::lround(7 - x * n + y * c))};
            };
            const POINT p[3] = {at(-7, -5), at(8, -5), at(-7, 6)};
            HBITMAP mask = nullptr;
            if (masked) {
              mask = CreateBitmap(13, 9, 1, 1, nullptr);
              HDC mdc = CreateCompatibleDC(nullptr);
              HGDIOBJ o = SelectObject(mdc, mask);
              for (int y = 0; y < 9; ++y)
                for (int x = 0; x < 13; ++x)
                  if ((x + y) % 3 != 0) SetPixel(mdc, x, y, RGB(255, 255, 255));
              SelectObject(mdc, o);
              DeleteDC(mdc);
            }
            PlgBlt(d.dc, p, s.dc, 1, 0, 12, 9, mask, 0, 0);
            if (mask != nullptr) DeleteObject(mask);
          });
}

// Between 32-bit surfaces the turned blit steps its picks in exact integers
// and asks the general rule only near a pick's edge: the same pixels at
// every angle, scale and size, axis-aligned turns (whose picks often fall on
// an edge) and corners too far out to step exactly included.
TEST(RowPaths, SteppedTurnsPickTheGeneralPathsPixels) {
  struct Size {
    int sw, sh, dw, dh;  // source rectangle; turned sides' lengths
  } sizes[] = {{13, 9, 13, 9}, {13, 9, 7, 5}, {12, 9, 24, 18}, {49, 7, 31, 29}, {10, 10, 3, 41}};
  const Format targets[] = {{"dib32", 32, true, true}, {"ddb32", 32, false, false}};
  for (const Format& tf : targets)
    for (const Size& z : sizes)
      for (int a = 0; a < 360; a += 7)
        Compare("stepped turn " + std::to_string(a) + " " + std::to_string(z.sw) + "x" + std::to_string(z.sh) +
                    " into " + std::to_string(z.dw) + "x" + std::to_string(z.dh),
                tf, tf, [&](Surf&, Surf& d) {
                  Surf s(z.sw, z.sh, 32, true, false, 3);
                  const double r = a * 3.141592653589793 / 180, c = std::cos(r), n = std::sin(r);
                  auto at = [&](double x, double y) {
                    return POINT{static_cast<LONG>(std::lround(8 + x * c + y * n)),
                                 static_cast<LONG>(std::lround(7 - x * n + y * c))};
                  };
                  const double hw = z.dw / 2.0, hh = z.dh / 2.0;
                  const POINT p[3] = {at(-hw, -hh), at(hw, -hh), at(-hw, hh)};
                  PlgBlt(d.dc, p, s.dc, 0, 0, z.sw, z.sh, nullptr, 0, 0);
                  const POINT q[3] = {{p[0].x + 1, p[0].y}, {p[1].x + 1, p[1].y}, {p[2].x, p[2].y + 1}};
                  PlgBlt(d.dc, q, s.dc, 1, 1, z.sw - 1, z.sh - 1, nullptr, 0, 0);
                });
  // turns where the rounded u W or v H of some pixel falls a whole pixel
  // below the exact product (as 1 / 49 * 49 is below 1 in doubles): the
  // rule is the rounded one
  struct Edge {
    POINT p[3];
    int sw, sh;
  } edges[] = {{{{8, 1}, {22, 21}, {16, 0}}, 49, 58}, {{{0, 2}, {9, 9}, {5, 1}}, 44, 9}};
  for (const Edge& e : edges)
    Compare("rounded below the exact pick", targets[0], targets[0], [&](Surf&, Surf& d) {
      Surf s(e.sw, e.sh, 32, true, false, 4);
      PlgBlt(d.dc, e.p, s.dc, 0, 0, e.sw, e.sh, nullptr, 0, 0);
    });
  // wider than the strips of columns the runs are drawn in
  for (int a : {0, 30, 90, 151, 200, 333})
    Compare("wide turn " + std::to_string(a), targets[0], targets[0],
            [&](Surf&, Surf& d) {
              Surf s(97, 61, 32, true, false, 5);
              const double r = a * 3.141592653589793 / 180, c = std::cos(r), n = std::sin(r);
              auto at = [&](double x, double y) {
                return POINT{static_cast<LONG>(std::lround(150 + x * c + y * n)),
                             static_cast<LONG>(std::lround(110 - x * n + y * c))};
              };
              const POINT p[3] = {at(-130, -80), at(130, -80), at(-130, 80)};
              PlgBlt(d.dc, p, s.dc, 0, 0, 97, 61, nullptr, 0, 0);
            },
            300, 220);
  const POINT far[][3] = {{{-40000000, 3}, {40000000, 5}, {-40000000, 12}},
                          {{3, -50000000}, {14, -50000000}, {2, 50000000}},
                          {{-20000000, -20000000}, {20000016, 20000001}, {-20000007, -19999985}}};
  for (const auto& p : far)
    Compare("far corners", targets[0], targets[0], [&](Surf& s, Surf& d) {
      PlgBlt(d.dc, p, s.dc, 0, 0, 13, 9, nullptr, 0, 0);
    });
}

// Stepped picks carried far along a run (the stepped values drift from the
// exact ones with the distance from a run's first pixel), whole-number
// ratios that put every pick exactly on a pixel edge, mirrored and
// upside-down corners, top-down sources and source rectangles that reach out
// of the bitmap on either side.
TEST(RowPaths, SteppedTurnsOverLongRunsEdgesAndOffsets) {
  struct Case {
    const char* name;
    int bw, bh;  // source bitmap
    bool topDown;
    int sx, sy, sw, sh;  // source rectangle
    POINT p[3];
    int dw, dh;  // destination
  } cases[] = {
      {"long shallow runs", 1500, 40, false, 0, 0, 1500, 40, {{3, 10}, {2403, 40}, {2, 90}}, 2410, 100},
      {"long runs down the source", 30, 900, true, 2, 5, 27, 890, {{5, 3}, {8, 63}, {1205, 43}}, 1210, 106},
      {"twice the size: picks on edges", 20, 16, false, 0, 0, 20, 16, {{0, 0}, {10, 0}, {0, 8}}, 12, 10},
      {"half the size: picks on edges", 20, 16, false, 0, 0, 20, 16, {{1, 2}, {41, 2}, {1, 34}}, 44, 36},
      {"three times: picks on edges", 9, 6, false, 0, 0, 9, 6, {{1, 1}, {28, 1}, {1, 19}}, 30, 21},
      {"quarter turn, doubled", 12, 10, false, 0, 0, 12, 10, {{20, 1}, {20, 25}, {0, 1}}, 22, 27},
      {"mirrored", 13, 9, false, 0, 0, 13, 9, {{30, 2}, {2, 2}, {30, 20}}, 32, 22},
      {"upside down", 13, 9, true, 0, 0, 13, 9, {{2, 20}, {30, 20}, {2, 2}}, 32, 22},
      {"turned, top-down source", 31, 23, true, 0, 0, 31, 23, {{10, 2}, {36, 17}, {1, 18}}, 40, 36},
      {"rectangle above and left of the bitmap", 13, 9, false, -3, -2, 15, 10, {{10, 2}, {36, 17}, {1, 18}}, 40, 36},
      {"rectangle past the right and bottom", 13, 9, true, 5, 4, 15, 10, {{10, 2}, {36, 17}, {1, 18}}, 40, 36},
  };
  const Format dib32{"dib32", 32, true, false};
  // four pixels at a time where the processor allows, and one at a time
  for (const bool scalar : {false, true}) {
    platform::gdi::testing::UseScalarTurns(scalar);
    for (const Case& k : cases)
      Compare(std::string(k.name) + (scalar ? ", one at a time" : ""), dib32, dib32,
              [&](Surf&, Surf& d) {
                Surf s(k.bw, k.bh, 32, true, k.topDown, 6);
                PlgBlt(d.dc, k.p, s.dc, k.sx, k.sy, k.sw, k.sh, nullptr, 0, 0);
              },
              k.dw, k.dh);
    for (int a = 0; a < 360; a += 23)
      Compare("turned " + std::to_string(a) + (scalar ? ", one at a time" : ""), dib32, dib32,
              [&](Surf&, Surf& d) {
                Surf s(97, 61, 32, true, false, 7);
                const double r = a * 3.141592653589793 / 180, c = std::cos(r), n = std::sin(r);
                auto at = [&](double x, double y) {
                  return POINT{static_cast<LONG>(std::lround(100 + x * c + y * n)),
                               static_cast<LONG>(std::lround(80 - x * n + y * c))};
                };
                const POINT p[3] = {at(-90, -60), at(90, -60), at(-90, 60)};
                PlgBlt(d.dc, p, s.dc, 0, 0, 97, 61, nullptr, 0, 0);
              },
              200, 160);
  }
  platform::gdi::testing::UseScalarTurns(false);
}

// Within one surface the source is read before anything is written.
TEST(RowPaths, BlitsWithinOneSurfaceReadTheOldPixels) {
  const Format f{"dib32", 32, true, false};
  Compare("overlapping stretch", f, f, [](Surf&, Surf& d) {
    StretchBlt(d.dc, 2, 1, 12, 10, d.dc, 0, 0, 9, 8, SRCCOPY);
  });
  Compare("overlapping turn", f, f, [](Surf&, Surf& d) {
    const POINT p[3] = {{3, 1}, {15, 4}, {1, 12}};
    PlgBlt(d.dc, p, d.dc, 0, 0, 12, 10, nullptr, 0, 0);
  });
}

}  // namespace
