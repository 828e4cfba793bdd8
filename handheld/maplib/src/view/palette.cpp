// The handheld's standard 8-bit palette: a 6x6x6 cube, ten greys and a few
// special colours, converted both ways.
#include <array>
#include <cstddef>

#include "map/view.h"

namespace {

constexpr UInt8 kLevels[6] = {0xFF, 0xCC, 0x99, 0x66, 0x33, 0x00};

struct Entry {
  UInt8 index, r, g, b;
};
// Greys and specials, tested exactly before the cube.
constexpr Entry kFixed[] = {
    {215, 0x11, 0x11, 0x11}, {216, 0x22, 0x22, 0x22}, {217, 0x44, 0x44, 0x44}, {218, 0x55, 0x55, 0x55},
    {219, 0x77, 0x77, 0x77}, {220, 0x88, 0x88, 0x88}, {221, 0xAA, 0xAA, 0xAA}, {222, 0xBB, 0xBB, 0xBB},
    {223, 0xDD, 0xDD, 0xDD}, {224, 0xEE, 0xEE, 0xEE}, {225, 192, 192, 192},    {226, 128, 0, 0},
    {227, 128, 0, 128},      {228, 0, 128, 0},        {229, 0, 128, 128},
};

// Every index's colour, worked out once when compiling.
struct Rgb {
  UInt8 r = 0, g = 0, b = 0;
};
constexpr std::array<Rgb, 256> MakeColours() {
  std::array<Rgb, 256> table{};
  for (int index = 0; index < 256; ++index) {
    Rgb c;
    if (index < 215) {
      // Indices 0-107 hold the blue levels FF, CC, 99; 108-214 the levels 66, 33, 00.
      const int half = index < 108 ? 0 : 1;
      const int i = index - 108 * half;
      c.r = kLevels[i / 18];
      c.b = kLevels[(i % 18) / 6 + 3 * half];
      c.g = kLevels[i % 6];
    } else {
      for (const Entry& e : kFixed) {
        if (e.index == index) c = Rgb{e.r, e.g, e.b};
      }
    }
    table[static_cast<std::size_t>(index)] = c;
  }
  return table;
}
constexpr std::array<Rgb, 256> kColours = MakeColours();

}  // namespace

// Both conversions read constants only: they take no lock (a map draw asks
// for a colour for every street it draws).
MAP_API UInt8 PaletteIndexFromRGB(UInt8 red, UInt8 green, UInt8 blue) {
  if (red == 0 && green == 0 && blue == 0) return 255;
  for (const Entry& e : kFixed) {
    if (e.r == red && e.g == green && e.b == blue) return e.index;
  }
  const int rq = 5 - red / 51, gq = 5 - green / 51, bq = 5 - blue / 51;
  if (bq < 3) return static_cast<UInt8>(gq + 6 * bq + 18 * rq);
  return static_cast<UInt8>(108 + gq + 6 * (bq - 3) + 18 * rq);
}

MAP_API void PaletteRGBFromIndex(UInt8 index, UInt8* red, UInt8* green, UInt8* blue) {
  const Rgb& c = kColours[index];
  if (red) *red = c.r;
  if (green) *green = c.g;
  if (blue) *blue = c.b;
}
