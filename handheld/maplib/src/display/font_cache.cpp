/*
 * Keeps up to 16 GDI fonts, found by height and escapement, each with room for a measured line
 * height. CachedFont creates an entry on first request; CachedLineHeight only finds existing ones.
 * Entries are never removed or moved, so returned pointers stay valid, and callers must not delete
 * the fonts.
 */
#include "display/font_cache.h"

#include <atomic>

namespace maplib::display {
namespace {

constexpr int kMaxFonts = 16;

struct Entry {
  LONG height = 0;
  LONG escapement = 0;
  HFONT font = nullptr;
  Int16 lineHeight = -1;  // not measured yet
};

struct Cache {
  Entry entries[kMaxFonts];
  int count = 0;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

std::atomic<bool> g_keepLineHeights{true};

}  // namespace

HFONT CachedFont(LONG height, LONG escapement) {
  Cache& c = TheCache();
  for (int i = 0; i < c.count; ++i) {
    if (c.entries[i].height == height && c.entries[i].escapement == escapement) return c.entries[i].font;
  }
  // A full cache still serves the fonts it holds; only new combinations get null.
  if (c.count == kMaxFonts) return nullptr;
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfPitchAndFamily = FF_SWISS;
  HFONT f = CreateFontIndirectW(&lf);
  // A failed creation adds no entry, so a later call can try again.
  if (!f) return nullptr;
  c.entries[c.count++] = Entry{height, escapement, f};
  return f;
}

Int16* CachedLineHeight(LONG height, LONG escapement) {
  Cache& c = TheCache();
  for (int i = 0; i < c.count; ++i) {
    if (c.entries[i].height == height && c.entries[i].escapement == escapement) return &c.entries[i].lineHeight;
  }
  return nullptr;
}

namespace for_tests {
void KeepLineHeights(bool on) { g_keepLineHeights.store(on, std::memory_order_relaxed); }
bool LineHeightsKept() { return g_keepLineHeights.load(std::memory_order_relaxed); }
}  // namespace for_tests

}  // namespace maplib::display
