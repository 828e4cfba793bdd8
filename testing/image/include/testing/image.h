// Image comparison for drawing tests: read a PNG into RGB pixels and compare
// a freshly drawn picture with a checked-in reference, pixel for pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_image {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row by row
  std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

// Reads an 8-bit RGB or RGBA PNG (alpha is dropped). False on any error.
bool ReadPng(const std::string& path, Image* out);

// Compares the PNG at `actual` with the reference PNG at `reference`. An
// empty result means they are equal; otherwise it says how they differ
// (size, number of differing pixels, the first one). With the environment
// variable QARN_UPDATE_IMAGES=1 the reference is replaced by the actual
// picture first (look at it before committing it).
std::string CompareWithReference(const std::string& actual, const std::string& reference);

}  // namespace testing_image
