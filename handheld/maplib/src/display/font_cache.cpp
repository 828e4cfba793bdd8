#include "display/font_cache.h"

namespace maplib::display {
namespace {

constexpr int kMaxFonts = 16;

struct Entry {
  LONG height = 0;
  LONG escapement = 0;
  HFONT font = nullptr;
};

struct Cache {
  Entry entries[kMaxFonts];
  int count = 0;
};

Cache& TheCache() {
  static Cache c;
  return c;
}

}  // namespace

HFONT CachedFont(LONG height, LONG escapement) {
  Cache& c = TheCache();
  for (int i = 0; i < c.count; ++i) {
    if (c.entries[i].height == height && c.entries[i].escapement == escapement) return c.entries[i].font;
  }
  if (c.count == kMaxFonts) return nullptr;
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfEscapement = escapement;
  lf.lfOrientation = escapement;
  lf.lfPitchAndFamily = FF_SWISS;
  HFONT f = CreateFontIndirectW(&lf);
  if (!f) return nullptr;
  c.entries[c.count++] = Entry{height, escapement, f};
  return f;
}

}  // namespace maplib::display
