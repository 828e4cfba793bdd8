// Layer bitmaps kept between draws for the raster blitters of one context.
//
// A keyed raster is drawn through memory layers as large as what shows (an
// image, a monochrome mask, a band DIB section). Made anew on every draw,
// each costs fresh, zero-filled memory; kept, the next draw of the same
// size only rewrites it.
//
// What it holds: up to gfxKeptLayerCount bitmaps, gfxKeptLayerPixels
// pixels in all, selected into no DC and owned by the cache.
// When one is handed out: only for a request whose new bitmap would have
// the same width, height, bits per pixel and kind (DIB section or not, and
// its row order), so a change of size or of the DC's format makes a new
// one. It then belongs to the blitter, which gives it back when deleted.
// When they are dropped: the oldest first when one more would exceed
// either limit (a bitmap above the pixel limit is not kept at all), and all
// of them when the context is destroyed.
// Contents: a bitmap handed out still holds an earlier draw's pixels. A
// blitter takes one only where it rewrites every pixel it reads afterwards
// (and clears it when that write fails), so no result depends on an
// earlier draw; where it cannot promise that, it makes a new bitmap.
#pragma once

#include <cstdint>

#include "internal.h"

constexpr int gfxKeptLayerCount = 4;
constexpr std::int64_t gfxKeptLayerPixels = std::int64_t{8} << 20;

// A bitmap as CreateCompatibleBitmap(like, width, height) makes, kept or
// new; *kept tells which. Null when none can be made.
HBITMAP gfxTakeCompatibleLayer(gfxContext* context, HDC like, int width, int height, bool* kept);
// A monochrome bitmap as CreateBitmap(width, height, 1, 1, nullptr) makes.
HBITMAP gfxTakeMonochromeLayer(gfxContext* context, int width, int height, bool* kept);
// A 32-bit bottom-up DIB section of width x height.
HBITMAP gfxTakeSectionLayer(gfxContext* context, HDC like, int width, int height, bool* kept);

// Gives a bitmap back (selected into no DC): kept, or deleted when it does
// not fit the limits.
void gfxKeepLayer(gfxContext* context, HBITMAP bitmap);

// Deletes every kept bitmap (the context is going away).
void gfxDropLayers(gfxContext* context);
