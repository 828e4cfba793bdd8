/*
 * Stores rendered glyph bitmaps in one hash table shared by all faces. A caller asks FindGlyph
 * first and, on null, renders the glyph and passes the result to KeepGlyph, which copies it in.
 * Pointers and references handed out point into the table, so they last only until their entry is
 * replaced, dropped with its face or cleared with the rest.
 */
#include "glyph_cache.h"

#include <functional>

#include <cstdlib>
#include <cstring>

namespace platform::gdi {
namespace {

constexpr std::size_t kMaxGlyphs = 4096;

struct KeyHash {
  std::size_t operator()(const GlyphKey& k) const {
    std::size_t h = std::hash<std::uint64_t>()(k.face);
    // Multiplying after each xor makes the order count, so swapping xy and yx changes the hash.
    auto mix = [&](std::size_t v) { h = (h ^ v) * 0x9E3779B97F4A7C15ull; };
    mix(k.glyph);
    mix(static_cast<std::size_t>(k.xx));
    mix(static_cast<std::size_t>(k.xy));
    mix(static_cast<std::size_t>(k.yx));
    mix(static_cast<std::size_t>(k.yy));
    mix(static_cast<std::size_t>(k.dx));
    mix(static_cast<std::size_t>(k.dy));
    return h;
  }
};

std::unordered_map<GlyphKey, GlyphImage, KeyHash>& Cache() {
  static std::unordered_map<GlyphKey, GlyphImage, KeyHash> cache;
  return cache;
}

// Copies the pixels, so the image does not depend on the FreeType glyph afterwards.
GlyphImage Keep(FT_BitmapGlyph rendering) {
  GlyphImage g;
  g.rendered = true;
  const FT_Bitmap& bm = rendering->bitmap;
  g.left = rendering->left;
  g.top = rendering->top;
  g.width = bm.width;
  g.rows = bm.rows;
  g.pixelMode = bm.pixel_mode;
  g.pitch = static_cast<unsigned>(std::abs(bm.pitch));
  g.bits.resize(static_cast<std::size_t>(g.pitch) * g.rows);
  for (unsigned r = 0; r < g.rows; ++r) {
    std::memcpy(g.bits.data() + static_cast<std::size_t>(r) * g.pitch,
                bm.buffer + static_cast<std::ptrdiff_t>(r) * bm.pitch, g.pitch);
  }
  return g;
}

}  // namespace

FT_Bitmap GlyphImage::Bitmap() const {
  FT_Bitmap bm{};
  bm.rows = rows;
  bm.width = width;
  bm.pitch = static_cast<int>(pitch);
  // Borrowed, not copied: the result is valid only while this image and its bits live.
  bm.buffer = const_cast<unsigned char*>(bits.data());
  bm.pixel_mode = pixelMode;
  return bm;
}

const GlyphImage* FindGlyph(const GlyphKey& key) {
  auto& cache = Cache();
  const auto it = cache.find(key);
  return it == cache.end() ? nullptr : &it->second;
}

const GlyphImage& KeepGlyph(const GlyphKey& key, FT_BitmapGlyph rendered) {
  auto& cache = Cache();
  // Clearing comes before the insert, so the returned reference stays valid.
  if (cache.size() >= kMaxGlyphs) cache.clear();
  // A failed render leaves an entry with rendered false, which FindGlyph returns instead of null.
  return cache.insert_or_assign(key, rendered ? Keep(rendered) : GlyphImage{}).first->second;
}

void DropGlyphsOf(std::uint64_t face) {
  std::erase_if(Cache(), [face](const auto& entry) { return entry.first.face == face; });
}

}  // namespace platform::gdi
