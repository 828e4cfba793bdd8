/*
 * Checks the conversion between RGB colours and 8-bit palette indices in both directions, first on
 * chosen values and then as a round trip over the indices that hold a colour.
 */
#include <gtest/gtest.h>

#include "map/view.h"

namespace {

// Exact greys such as 0xAA have an index of their own. A colour without one drops each channel to
// a multiple of 0x33, so 0x56 becomes 0x33 although 0x66 is nearer.
TEST(ViewPalette, ColourToIndex) {
  struct Case {
    UInt8 r, g, b, index;
  } cases[] = {
      {0, 0, 255, 95},        {255, 255, 255, 0},     {0, 0, 0, 255},        {0x33, 0x66, 0x99, 87},
      {0xFF, 0xFF, 0x66, 108}, {0xAA, 0xAA, 0xAA, 221}, {0x11, 0x11, 0x11, 215}, {0xEE, 0xEE, 0xEE, 224},
      {192, 192, 192, 225},    {128, 0, 0, 226},       {0, 128, 128, 229},     {0x12, 0x34, 0x56, 208},  // nearest level down
      {0, 0, 1, 215},  // not black, so not 255; the darkest cube cell, which reads back as grey 215
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PaletteIndexFromRGB(c.r, c.g, c.b), c.index) << int(c.r) << "," << int(c.g) << "," << int(c.b);
  }
}

TEST(ViewPalette, IndexToColourAndBack) {
  struct Case {
    UInt8 index, r, g, b;
  } cases[] = {
      {221, 0xAA, 0xAA, 0xAA}, {95, 0, 0, 255},  {0, 255, 255, 255},    {87, 0x33, 0x66, 0x99}, {108, 0xFF, 0xFF, 0x66},
      {214, 0, 0x33, 0},       {215, 0x11, 0x11, 0x11}, {227, 128, 0, 128}, {240, 0, 0, 0},         {255, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // No expected channel is 1, so a channel left unwritten fails.
    UInt8 r = 1, g = 1, b = 1;
    PaletteRGBFromIndex(c.index, &r, &g, &b);
    EXPECT_EQ(r, c.r) << int(c.index);
    EXPECT_EQ(g, c.g) << int(c.index);
    EXPECT_EQ(b, c.b) << int(c.index);
  }
  // Every index that holds a colour converts back to itself.
  for (int i = 0; i < 256; ++i) {
    // Index 240, for one, reads back as black, and black converts to 255.
    if (i >= 230 && i < 255) continue;
    UInt8 r, g, b;
    PaletteRGBFromIndex(static_cast<UInt8>(i), &r, &g, &b);
    EXPECT_EQ(PaletteIndexFromRGB(r, g, b), i);
  }
  PaletteRGBFromIndex(5, nullptr, nullptr, nullptr);
}

}  // namespace
