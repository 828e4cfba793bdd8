// The blitters' kept layer bitmaps (the rules are in layer_cache.h).
#include "layer_cache.h"

#include <new>

namespace {

// What tells bitmaps apart for reuse: two bitmaps of one shape take and
// give the same pixels.
struct Shape {
  int width = 0, height = 0, bitsPerPixel = 0;
  bool section = false, topDown = false;
  bool operator==(const Shape&) const = default;
};

// GetObjectA returns the size of what it filled in: a full DIBSECTION for a section, only the
// BITMAP part for other bitmaps. On failure *out is left as it was.
bool ShapeOf(HBITMAP bitmap, Shape* out) {
  DIBSECTION ds{};
  const int n = GetObjectA(bitmap, sizeof ds, &ds);
  if (n < static_cast<int>(sizeof(BITMAP))) return false;
  out->width = ds.dsBm.bmWidth;
  out->height = ds.dsBm.bmHeight;
  out->bitsPerPixel = ds.dsBm.bmBitsPixel;
  out->section = n == static_cast<int>(sizeof ds);
  out->topDown = out->section && ds.dsBmih.biHeight < 0;
  return true;
}

}  // namespace

// Oldest first.
struct gfxLayerCache {
  struct Kept {
    HBITMAP bitmap;
    Shape shape;
  };
  Kept kept[gfxKeptLayerCount];
  int count = 0;
  // Sum of width x height over the kept bitmaps; whatever adds or removes an entry must adjust it.
  std::int64_t pixels = 0;

  // Needs count above 0, since it deletes entry 0 without a check.
  void DropOldest() {
    DeleteObject(kept[0].bitmap);
    pixels -= std::int64_t{kept[0].shape.width} * kept[0].shape.height;
    for (int i = 1; i < count; ++i) kept[i - 1] = kept[i];
    --count;
  }
};

namespace {

// The newest kept bitmap of that shape, no longer kept; null when none.
HBITMAP Take(gfxContext* c, const Shape& want) {
  gfxLayerCache* cache = c->layers;
  if (cache == nullptr) return nullptr;
  for (int i = cache->count - 1; i >= 0; --i) {
    if (!(cache->kept[i].shape == want)) continue;
    HBITMAP b = cache->kept[i].bitmap;
    cache->pixels -= std::int64_t{want.width} * want.height;
    // Closing the gap keeps the order by age: A, B, C without B becomes A, C. The handle is not
    // deleted, as it now belongs to the caller.
    for (int j = i + 1; j < cache->count; ++j) cache->kept[j - 1] = cache->kept[j];
    --cache->count;
    return b;
  }
  return nullptr;
}

}  // namespace

HBITMAP gfxTakeCompatibleLayer(gfxContext* c, HDC like, int width, int height, bool* kept) {
  *kept = false;
  // the format a new one would have, from a one-pixel one
  Shape want{};
  // One pixel is enough to learn the bit depth that the DC gives, without allocating a full-size
  // bitmap just to compare.
  HBITMAP probe = CreateCompatibleBitmap(like, 1, 1);
  const bool known = probe != nullptr && ShapeOf(probe, &want);
  if (probe != nullptr) DeleteObject(probe);
  if (known) {
    want.width = width;
    want.height = height;
    if (HBITMAP b = Take(c, want)) {
      *kept = true;
      return b;
    }
  }
  return CreateCompatibleBitmap(like, width, height);
}

HBITMAP gfxTakeMonochromeLayer(gfxContext* c, int width, int height, bool* kept) {
  *kept = false;
  if (HBITMAP b = Take(c, Shape{width, height, 1, false, false})) {
    *kept = true;
    return b;
  }
  return CreateBitmap(width, height, 1, 1, nullptr);
}

// A new section is all zero but a reused one still has its old pixels; *kept tells the caller
// which it got.
HBITMAP gfxTakeSectionLayer(gfxContext* c, HDC like, int width, int height, bool* kept) {
  *kept = false;
  if (HBITMAP b = Take(c, Shape{width, height, 32, true, false})) {
    *kept = true;
    return b;
  }
  void* bits = nullptr;
  return gfxMakeSection32(like, width, height, &bits);
}

// Takes the bitmap over: it is either stored or deleted, so the caller must not use the handle
// afterwards. It should be selected into no DC by then, or a deletion fails.
void gfxKeepLayer(gfxContext* c, HBITMAP bitmap) {
  if (bitmap == nullptr) return;
  Shape shape{};
  const bool known = ShapeOf(bitmap, &shape);
  const std::int64_t pixels = std::int64_t{shape.width} * shape.height;
  // A bitmap above the whole pixel budget would empty the cache and still not fit.
  if (!known || pixels > gfxKeptLayerPixels) {
    DeleteObject(bitmap);
    return;
  }
  if (c->layers == nullptr) c->layers = new (std::nothrow) gfxLayerCache{};
  gfxLayerCache* cache = c->layers;
  if (cache == nullptr) {
    DeleteObject(bitmap);
    return;
  }
  // Makes room in both entries and pixels, oldest first. It ends with an empty cache at the
  // latest, where the check above ensures that the bitmap fits.
  while (cache->count > 0 && (cache->count == gfxKeptLayerCount || cache->pixels + pixels > gfxKeptLayerPixels))
    cache->DropOldest();
  cache->kept[cache->count++] = gfxLayerCache::Kept{bitmap, shape};
  cache->pixels += pixels;
}

void gfxDropLayers(gfxContext* c) {
  gfxLayerCache* cache = c->layers;
  if (cache == nullptr) return;
  while (cache->count > 0) cache->DropOldest();
  delete cache;
  // With the pointer cleared, a second call does nothing and a later gfxKeepLayer starts a new
  // cache.
  c->layers = nullptr;
}
