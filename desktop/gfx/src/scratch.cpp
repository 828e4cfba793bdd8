// The turned rasters' kept section (see scratch.h for when it is reused).
#include "scratch.h"

#include <cstring>

#include "internal.h"

namespace {

// Lends one 32-bit section per thread to successive draws and makes separate ones for large sizes.
// gfxTakeScratch matches the exact size before reusing the thread's section, and gfxReturnScratch
// goes by `kept` to decide whether the draw deletes what it was given.
struct Kept {
  HBITMAP bitmap = nullptr;
  void* bits = nullptr;
  std::int32_t width = 0, height = 0;
  Kept() = default;
  Kept(const Kept&) = delete;
  Kept& operator=(const Kept&) = delete;
  ~Kept() { Drop(); }
  void Drop() {
    if (bitmap != nullptr) DeleteObject(bitmap);
    bitmap = nullptr;
    bits = nullptr;
    width = height = 0;
  }
};

thread_local Kept tKept;

}  // namespace

gfxScratchSection gfxTakeScratch(HDC dc, std::int32_t width, std::int32_t height, bool covered) {
  gfxScratchSection s;
  if (width <= 0 || height <= 0) return s;
  // The product is taken in 64 bits; 2048 x 2048 just reaches the limit and is still kept.
  if (std::int64_t{width} * height > kMaxKeptPixels) {
    s.bitmap = gfxMakeSection32(dc, width, height, &s.bits);
    return s;
  }
  if (tKept.bitmap != nullptr && tKept.width == width && tKept.height == height) {
    if (!covered && tKept.bits != nullptr) std::memset(tKept.bits, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  } else {
    tKept.Drop();
    tKept.bitmap = gfxMakeSection32(dc, width, height, &tKept.bits);
    // The record is empty after Drop, so a later call tries again.
    if (tKept.bitmap == nullptr) return s;
    tKept.width = width;
    tKept.height = height;
  }
  s.bitmap = tKept.bitmap;
  s.bits = tKept.bits;
  s.kept = true;
  return s;
}

void gfxReturnScratch(const gfxScratchSection& section) {
  if (!section.kept && section.bitmap != nullptr) DeleteObject(section.bitmap);
}
