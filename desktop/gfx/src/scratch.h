// The 32-bit section an unkeyed turned raster is stretched into before
// PlgBlt turns it, kept from one draw to the next on the same thread.
//
// A turned view of a large image stretches megabytes into that section a
// draw; a fresh section each time costs allocating and clearing them, only
// for the stretch to overwrite them at once.
//
// Invalidation: a draw never reads what an earlier draw left. The thread's
// section is handed out only at the size asked for (another size replaces
// it), and unless the caller's stretch is about to write every one of its
// pixels (`covered`) it is cleared first: the caller always starts from what
// a fresh section, all zero, would hold. Sections above kMaxKeptPixels are
// made for the draw and freed after it, as before. The kept section is
// freed when its thread ends.
#pragma once

#include <cstdint>

#include "platform/gdi.h"

struct gfxScratchSection {
  HBITMAP bitmap = nullptr;  // bottom-up, 32 bits; null when none could be made
  void* bits = nullptr;
  bool kept = false;  // the thread's: not to be deleted by the caller
};

inline constexpr std::int64_t kMaxKeptPixels = std::int64_t{1} << 22;

// A section of width x height whose pixels are 0, or all about to be
// written when `covered`.
gfxScratchSection gfxTakeScratch(HDC dc, std::int32_t width, std::int32_t height, bool covered);
// Ends the draw's use of it: deletes a section that is not kept.
void gfxReturnScratch(const gfxScratchSection& section);
