// The small geographic and numeric routines the export, its pages and the
// find result share: the globe and rectangle tests, rectangle centres, the
// magnification sub-levels, ground resolution and packed bitmaps.
//
// Positions are geoPoints (x grows eastward, y southward); a geoRect is
// (west, north, east, south). Nothing keeps state; any thread may call.
#pragma once

#include <cstdint>
#include <string>

#include "geo/point.h"
#include "platform/globalmem.h"

// The globe in geoPoint units: longitude -180 to 180, latitude 90 to -90.
inline constexpr std::uint32_t kGlobeWest = 0x26000000;
inline constexpr std::uint32_t kGlobeEast = 0xD9FFFFFF;
inline constexpr std::uint32_t kGlobeNorth = 0x53000000;
inline constexpr std::uint32_t kGlobeSouth = 0xAD000000;
// 360 degrees less one unit: what moves an edge once round the globe.
inline constexpr std::uint32_t kGlobeTurn = 0xB3FFFFFF;

inline bool OnGlobeX(std::uint32_t x) { return x >= kGlobeWest && x <= kGlobeEast; }
inline bool OnGlobeY(std::uint32_t y) { return y >= kGlobeNorth && y <= kGlobeSouth; }
inline bool OnGlobe(const geoPoint& p) { return OnGlobeX(p.x) && OnGlobeY(p.y); }

// Both corners on the globe and the south edge not above the north edge;
// the east edge must not lie west of the west edge unless `wrap` allows a
// rectangle across the 180th meridian.
bool IsValidGeoRect(const geoRect& rect, bool wrap = false);

// a when a equals b, else a / 2 + b / 2 + 0.5 in floating point, truncated.
std::uint32_t Midpoint(std::uint32_t a, std::uint32_t b);

// The centre of `rect` into *out (set to 0, 0 first). False for an invalid
// rectangle (IsValidGeoRect with `wrap`). With `wrap` and the east edge
// west of the west edge, the rectangle crosses the 180th meridian: the edge
// nearer its end of the globe is moved once round it (the east edge when it
// lies nearer the western limit than the west edge lies to the eastern one,
// else the west edge), and the centre is taken between the moved corners.
// Otherwise true when the centre lies on the globe.
bool RectCentre(const geoRect& rect, geoPoint* out, bool wrap);

// A map level is divided into magnification sub-levels 0-7 of scale
// 16 / (16 - s).
// 16 / (16 - s) for s in 0-7, else 1.
double SubLevelScale(int subLevel);
// 0 below 1, 7 from 2 on, else (x - 1) / x * 16 + 0.5 truncated.
int ScaleToSubLevel(double scale);
// (x - 1) / x * 16 for x above 1, else 0, rounded to the nearer integer; a
// fraction of exactly one half rounds down (32 gives 15).
int ScaleToSubLevelRounded(double scale);

// Metres per pixel (as the export reckons them) at `level` and sub-level:
// K * 40040000 / (2^level * 1024 * SubLevelScale(s)), truncated, where K is
// 5237.642546 below level 13 and at level 13 with sub-level 0, else
// 5363.4432. A result outside the 32-bit range (a negative or huge level)
// gives 0. Nothing is written without an output.
void GroundResolution(int level, int subLevel, std::int32_t* out);

// A packed device-independent bitmap in one zeroed global block: the
// 40-byte header (size 40, w, h, one plane, `bits`, no compression, image
// size stride * h, colours used = entries) at the start, 2^bits palette
// entries for up to 8 bits (none above), and the pixels 44 + 4 * entries
// bytes in, with rows of ((bits * w + 31) / 32) * 4 bytes. The block is
// 44 + 4 * entries + stride * h bytes. When `wantPixels` and `pixels` is
// given, *pixels points at the pixels. Null (nothing written) for a
// negative size, bits outside 1-32, a block beyond 4 GiB or a failed
// allocation. The caller frees the block with GlobalFree.
HGLOBAL AllocPackedDib(std::int32_t width, std::int32_t height, int bits, void** pixels, bool wantPixels);

// `in` (a plain number: "-"? digits ("." digits)?) laid out by the user's
// locale: its digit grouping, separators, negative form and number of
// decimals; a number without "." shows no decimals. *out first receives a
// copy of `in`, so a failure (a locale query that fails, a malformed
// number, a result of 99 characters or more) leaves it there; false then.
bool FormatNumberForLocale(const std::string& in, std::string* out);
