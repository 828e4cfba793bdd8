/*
 * Decodes PNG files through libpng's simplified API into packed pixels and reports the first
 * mismatch between two of them as text. A comparison optionally overwrites the reference, then
 * reads both files, then checks sizes, and only then pixels. Each failure on the way returns a
 * message, so an empty string means full equality.
 */
#include "testing/image.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace testing_image {

bool ReadPng(const std::string& path, Image* out) {
  if (!out) return false;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
  // Must be set before the buffer is sized: it fixes three bytes per pixel for PNG_IMAGE_SIZE and
  // the decoding.
  img.format = PNG_FORMAT_RGB;
  std::vector<png_byte> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  // Reached only after a full decode, so a failed read leaves the caller's image untouched.
  out->width = static_cast<int>(img.width);
  out->height = static_cast<int>(img.height);
  out->rgb.resize(static_cast<std::size_t>(out->width) * out->height);
  for (std::size_t i = 0; i < out->rgb.size(); ++i) {
    // Bytes 12, 34, 56 (hex) become 0x123456.
    out->rgb[i] = (std::uint32_t{buf[i * 3]} << 16) | (std::uint32_t{buf[i * 3 + 1]} << 8) | buf[i * 3 + 2];
  }
  return true;
}

std::string CompareWithReference(const std::string& actual, const std::string& reference) {
  const char* update = std::getenv("QARN_UPDATE_IMAGES");
  if (update && std::string(update) == "1") {
    std::error_code ec;
    std::filesystem::copy_file(actual, reference, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return "cannot update " + reference + ": " + ec.message();
  }
  Image a, r;
  if (!ReadPng(actual, &a)) return "cannot read " + actual;
  if (!ReadPng(reference, &r)) return "cannot read reference " + reference;
  std::ostringstream msg;
  // At() checks no bounds, so unequal sizes must return before the loop indexes both images with
  // the same coordinates.
  if (a.width != r.width || a.height != r.height) {
    msg << "size " << a.width << "x" << a.height << ", reference " << r.width << "x" << r.height;
    return msg.str();
  }
  long diffs = 0;
  int fx = -1, fy = -1;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.At(x, y) != r.At(x, y)) {
        if (diffs++ == 0) fx = x, fy = y;
      }
    }
  }
  if (diffs == 0) return "";
  // std::hex stays in force for both pixel values, while the count and coordinates before it print
  // in decimal.
  msg << diffs << " pixels differ; first at (" << fx << ", " << fy << "): " << std::hex << a.At(fx, fy)
      << ", reference " << r.At(fx, fy);
  return msg.str();
}

}  // namespace testing_image
