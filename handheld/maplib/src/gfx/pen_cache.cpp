/*
 * Looks pens and brushes up by linear search, creating one on a miss while a slot is free;
 * CachedPen borrows from the cache or falls back to a pen of its own.
 */
#include "gfx/pen_cache.h"

namespace maplib::gfx {

HPEN PenCache::Find(int style, int width, COLORREF colour) {
  for (std::size_t i = 0; i < count_; ++i) {
    const Entry& e = entries_[i];
    if (e.style == style && e.width == width && e.colour == colour) return e.pen;
  }
  if (count_ == kPens) return nullptr;
  HPEN pen = CreatePen(style, width, colour);
  // A failed creation takes no slot, so the next call tries again.
  if (pen) entries_[count_++] = Entry{style, width, colour, pen};
  return pen;
}

HBRUSH PenCache::FindSolidBrush(COLORREF colour) {
  for (std::size_t i = 0; i < brushCount_; ++i) {
    if (brushes_[i].colour == colour) return brushes_[i].brush;
  }
  if (brushCount_ == kBrushes) return nullptr;
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush) brushes_[brushCount_++] = BrushEntry{colour, brush};
  return brush;
}

// Zeroing the counts frees the slots, and a second Clear then deletes nothing. A CachedPen that
// borrows a pen must not be in use across this call.
void PenCache::Clear() {
  for (std::size_t i = 0; i < count_; ++i) DeleteObject(entries_[i].pen);
  count_ = 0;
  for (std::size_t i = 0; i < brushCount_; ++i) DeleteObject(brushes_[i].brush);
  brushCount_ = 0;
}

CachedPen::CachedPen(PenCache* cache, int style, int width, COLORREF colour) {
  if (cache) pen_ = cache->Find(style, width, colour);
  if (!pen_) {
    pen_ = CreatePen(style, width, colour);
    owned_ = true;
  }
}

CachedPen::~CachedPen() {
  if (owned_ && pen_) DeleteObject(pen_);
}

}  // namespace maplib::gfx
