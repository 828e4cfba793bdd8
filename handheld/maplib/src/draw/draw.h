// Internals of map drawing shared with picking and the view refresh: the
// tile transform and window, the visibility rules by class, and the draw
// loop's passes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "cache/tile_index.h"
#include "gfx/gfx.h"
#include "map/geo.h"
#include "map/types.h"
#include "tiles/tile.h"
#include "view/view.h"

namespace maplib::draw {

// The part of a tile inside a geographic rectangle, in tile units (0-255).
struct TileWindow {
  UInt8 xlow = 0, ylow = 0, xhigh = 255, yhigh = 255;
};

// The transform of a tile for the view: origin at the tile's (x min, y min),
// 16.16 steps so that 255 lands on its (x max, y max); the view's rotation.
void TileMakeTransform(MapViewRecord* map, view::TileTransform* out, tiles::TileRecord tile);
// The same from the tile's header.
void TileMakeTransform(MapViewRecord* map, view::TileTransform* out, const tiles::TileHeader& h);
// The view's turn as every tile's transform takes it: whether it is turned
// and (with a rotation) its sine, cosine and centre; the rest is left.
void SetViewTurn(MapViewRecord* map, view::TileTransform* out);
// The window of the tile box for the rectangle, each edge rounded by adding
// 0.5 and clamped to 0-255; a zero-width box axis gives the whole axis.
TileWindow TileWindowFor(const geoRect& bounds, const geoRect& tileBox);
// What of a tile can show in a turned view: every tile unit whose point,
// turned with the view (the transform's rotation), can land within `margin`
// pixels of `visible` (left, top, right, bottom; right and bottom excluded).
struct TurnedReach {
  // Set by TurnedReachFor; false when no unit of the tile can show.
  bool any = true;
  TileWindow window;  // the units' window (the bounding box, unturned)
  // TurnedBoxMayShow's test on the view's axes u (across) and v (down),
  // relative to the centre: a unit (bx, by) turns to about u0 + u[0] bx +
  // u[1] by, likewise v (the placing's floors left out); a box can show
  // only when its least such u, less u0, is at most uLimits[0] and its most
  // at least -uLimits[1] (likewise v), and surely shows within uSure (and
  // vSure). Between the two its corners are placed and turned.
  alignas(16) double u[2] = {0, 0};
  alignas(16) double v[2] = {0, 0};
  alignas(16) double uLimits[2] = {0, 0};
  alignas(16) double vLimits[2] = {0, 0};
  alignas(16) double uSure[2] = {0, 0};
  alignas(16) double vSure[2] = {0, 0};
  // The box's edges on the view's axes, relative to its centre; the tile's
  // unturned placement.
  double left = 0, right = 0, top = 0, bottom = 0, sine = 0, cosine = 1, cx = 0, cy = 0;
  std::int64_t originX = 0, originY = 0;
  UInt32 xstep = 0, ystep = 0;
  bool exact = false;  // coordinates small enough for BoxMayShow's test
};
// What of a turned view a reach is made from, the same for every tile of a
// pass: the turn (the transforms' sine, cosine and centre), the rectangle
// grown by the margin (and 2 for the roundings) relative to the centre, its
// bounding box turned back, and the box test's limits before a tile's
// placement is taken off.
struct TurnedFrame {
  double sine = 0, cosine = 1, cx = 0, cy = 0;
  double left = 0, right = 0, top = 0, bottom = 0;
  double xlo = 0, xhi = 0, ylo = 0, yhi = 0;
  double uLimits[2] = {0, 0}, vLimits[2] = {0, 0}, uSure[2] = {0, 0}, vSure[2] = {0, 0};
};
TurnedFrame TurnedFrameFor(double sine, double cosine, devPoint centre, const RECT& visible, Int32 margin);
// A tile's reach in a frame made with its transform's turn.
TurnedReach TurnedReachFor(const TurnedFrame& frame, const view::TileTransform& t);
TurnedReach TurnedReachFor(const view::TileTransform& t, const RECT& visible, Int32 margin);
// The box test with the box's corners placed and turned (TurnedBoxMayShow's
// answer when its forms cannot tell).
bool TurnedCornersMayShow(const TurnedReach& reach, const UInt8* box);
// False when no point of a tile box (x low, y low, x high, y high in tile
// units) can show: the test on the view's own axes, which the window, on
// the tile's, leaves out. Inline: the shapes pass asks it of most features
// of a turned view and the labels pass of most names' lines.
inline bool TurnedBoxMayShow(const TurnedReach& r, const UInt8* box) {
  if (!r.exact) return true;
  // A form's least and most over the box: each term's products with the
  // box's low and high byte, the lesser and the greater (whichever the
  // coefficient's sign picks), summed across.
#if defined(__SSE2__)
  // Both ends of both forms at once, the most negated, so that one
  // comparison tests a form's both ends.
  std::uint32_t bytes;
  std::memcpy(&bytes, box, sizeof bytes);
  const __m128i zero = _mm_setzero_si128();
  const __m128i units = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bytes)), zero), zero);
  const __m128d low = _mm_cvtepi32_pd(units), high = _mm_cvtepi32_pd(_mm_srli_si128(units, 8));
  const __m128d negateMost = _mm_set_pd(-0.0, 0.0);
  auto ends = [&](const double* k) {
    const __m128d a = _mm_mul_pd(_mm_load_pd(k), low), b = _mm_mul_pd(_mm_load_pd(k), high);
    const __m128d least = _mm_min_pd(a, b), most = _mm_max_pd(a, b);
    return _mm_xor_pd(_mm_add_pd(_mm_unpacklo_pd(least, most), _mm_unpackhi_pd(least, most)), negateMost);
  };
  const __m128d u = ends(r.u), v = ends(r.v);
  auto within = [&](const double* uLimits, const double* vLimits) {
    const __m128d in = _mm_and_pd(_mm_cmple_pd(u, _mm_load_pd(uLimits)), _mm_cmple_pd(v, _mm_load_pd(vLimits)));
    return _mm_movemask_pd(in) == 3;
  };
#else
  auto ends = [&](const double* k) {
    const double x0 = k[0] * box[0], x1 = k[0] * box[2], y0 = k[1] * box[1], y1 = k[1] * box[3];
    return std::pair<double, double>{std::min(x0, x1) + std::min(y0, y1), -(std::max(x0, x1) + std::max(y0, y1))};
  };
  const std::pair<double, double> u = ends(r.u), v = ends(r.v);
  auto within = [&](const double* uLimits, const double* vLimits) {
    return u.first <= uLimits[0] && u.second <= uLimits[1] && v.first <= vLimits[0] && v.second <= vLimits[1];
  };
#endif
  if (!within(r.uLimits, r.vLimits)) return false;
  return within(r.uSure, r.vSure) || TurnedCornersMayShow(r, box);
}

// The rules of what is drawn at a magnification under the query flags.
bool FeatureIsShown(UInt16 flags, tiles::TileRecord tile, tiles::Feature feature, Int8 mag);
bool FeatureInWindow(tiles::TileRecord tile, tiles::Feature feature, const TileWindow& w);
// Class code at bytes 6-9 (shapes) or 4-7 (labels); 0xFFFFFFFF otherwise.
// Inline: the rules of what is shown ask it of most features a draw looks at.
inline UInt32 FeatureClassCode(tiles::Feature f) {
  if (!f) return 0xFFFFFFFF;
  const UInt8 kind = f.kind();
  // Kinds 3, 4, 10, 11, 12 and 65 carry it at 6, labels (128-131) at 4.
  constexpr UInt32 kShapeKinds = (1u << 3) | (1u << 4) | (1u << 10) | (1u << 11) | (1u << 12);
  if ((kind < 32 && ((kShapeKinds >> kind) & 1)) || kind == 65) {
    return f.size >= 10 ? platform::GetBE32(f.data + 6) : 0xFFFFFFFF;
  }
  if (kind >= 128 && kind <= 131) return f.size >= 8 ? platform::GetBE32(f.data + 4) : 0xFFFFFFFF;
  return 0xFFFFFFFF;
}
// The lowest magnification of a point label's dot and of its symbol.
Int8 LabelDotLevel(tiles::Feature label);
Int8 LabelSymbolLevel(tiles::Feature label);

// What every tile of a pass looks up alike, looked up once a pass: nothing a
// pass draws changes the view, its surface's clip or the fonts. The view's
// bounds; turned, the surface's visible box (when it has one), the draw
// rectangle and the line height of turned names (-1 when unknown), these two
// for the labels pass only.
struct PassView {
  geoRect bounds{};
  bool surfaceShown = false;
  RECT visible{};
  RECT drawRect{};
  Int16 nameHeight = -1;
  // Turned, the frames of the pass's reaches: the shapes pass's (with the
  // surface shown) for plain and for decorated features, the labels pass's
  // (with a name height) for names.
  TurnedFrame plain, decorated, names;
};
PassView PassViewFor(MapViewRecord* map, bool labels);
// What both passes of a draw read of one tile alike, read once a draw (the
// view does not move between the passes): its header, its transform and the
// window of the view's bounds on it.
struct TileFrame {
  tiles::TileRecord record;  // the record it was read from
  bool readable = false;     // false: the record has no header
  tiles::TileHeader header;
  view::TileTransform transform;
  TileWindow window;
};
// False (and not readable) for a record without a header.
bool TileFrameFor(MapViewRecord* map, const PassView& pass, tiles::TileRecord tile, TileFrame* out);
// The two passes over one locked tile, with its frame; `index` (null: none),
// made from the same record, lets them pass over the features that cannot
// show and keeps what the rule of what is shown answered.
void TileDrawShapes(MapViewRecord* map, const PassView& pass, tiles::TileRecord tile, const TileFrame& frame,
                    view::TilePlaceIndex* index, UInt8* abort);
void TileDrawLabels(MapViewRecord* map, const PassView& pass, tiles::TileRecord tile, const TileFrame& frame,
                    view::TilePlaceIndex* index, UInt8* abort);

// Polls the view's abort callback when more than 10 ticks have passed since
// the last poll (of any view). Called for every feature: without a callback
// there is no clock to read, which the inline part tells.
void MapPollAbortNow(MapViewRecord* map, UInt8* abort);
inline void MapPollAbort(MapViewRecord* map, UInt8* abort) {
  if (map->abortCallback) MapPollAbortNow(map, abort);
}
// Forgets the last poll's tick count (tests).
void ResetPollClock();

Err MapDrawLayers(MapViewRecord* map, UInt16 first, UInt16 count, UInt8* abort);
// Draws the view's layers into the context (after mapDraw has painted the
// display area white): makes it the current draw's context for the length
// of the draw; 0 or MapDrawLayers' code.
Err MapDrawWithDC(MapViewRecord* map, HDC dc, UInt16 first, UInt16 count, UInt8* abort);

namespace for_tests {
// Off, the passes look at every feature of every tile, as they did without
// an index of the tiles' features by place.
void UseTilePlaceIndex(bool on);
}  // namespace for_tests

}  // namespace maplib::draw
