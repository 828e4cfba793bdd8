// The pens a view's draw selects again and again: every street of a class
// is drawn with the same pen, and making and deleting a pen for each of a
// thousand streets a redraw cost more than drawing many of them. The solid
// brushes the polygon filler hands its rows with are kept the same way (a
// turned view fills a background polygon for every tile it shows, most of
// them in one colour).
//
// Kept in the view's graphics context, so no other view or thread sees them.
// Invalidation: a pen is its style, width and colour, a brush its colour,
// which are the keys, so a kept object never goes stale. They are deleted at
// the end of each map draw and when the context is destroyed; none of them
// is selected then, as every draw routine puts back the pen it replaced and
// the brushes are only lent to fills, never selected. At most kPens pens and
// kBrushes brushes are kept; a draw that wants more makes and deletes the
// others as it goes.
#pragma once

#include <cstddef>

#include "platform/gdi.h"

namespace maplib::gfx {

class PenCache {
 public:
  PenCache() = default;
  PenCache(const PenCache&) = delete;
  PenCache& operator=(const PenCache&) = delete;
  ~PenCache() { Clear(); }

  // The kept pen of that style, width and colour, made now if it is not
  // kept; null when the cache is full (or the pen cannot be made).
  HPEN Find(int style, int width, COLORREF colour);
  // The kept solid brush of that colour, made now if it is not kept; null
  // when the cache is full (or the brush cannot be made).
  HBRUSH FindSolidBrush(COLORREF colour);
  // Deletes every kept pen and brush.
  void Clear();

 private:
  static constexpr std::size_t kPens = 16;
  static constexpr std::size_t kBrushes = 8;
  struct Entry {
    int style = 0, width = 0;
    COLORREF colour = 0;
    HPEN pen = nullptr;
  };
  struct BrushEntry {
    COLORREF colour = 0;
    HBRUSH brush = nullptr;
  };
  Entry entries_[kPens];
  std::size_t count_ = 0;
  BrushEntry brushes_[kBrushes];
  std::size_t brushCount_ = 0;
};

// A pen for the life of the scope: the cache's, or one made for the scope
// alone (and deleted with it) when the cache has no room.
class CachedPen {
 public:
  CachedPen(PenCache* cache, int style, int width, COLORREF colour);
  ~CachedPen();
  CachedPen(const CachedPen&) = delete;
  CachedPen& operator=(const CachedPen&) = delete;
  HPEN get() const { return pen_; }

 private:
  HPEN pen_ = nullptr;
  bool owned_ = false;
};

}  // namespace maplib::gfx
