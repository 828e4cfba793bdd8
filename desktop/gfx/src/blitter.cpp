// The raster blitters: keyed images drawn through a mask, TransparentBlt or
// PlgBlt, and the stretch DIB blitters that draw the second group of raster
// kinds band by band.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "blitter.h"
#include "layer_cache.h"
#include "orbenth/orbenth.h"
#include "proj/proj.h"
#include "ztutil/ztutil.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255);
constexpr DWORD kKeyBlack = 0x00220326;  // D AND NOT S: pixels under a 1 mask bit become black
constexpr DWORD kKeyWhite = 0x00EE0086;  // D OR S: pixels under a 1 mask bit become white

bool IsDisplay(const gfxContext* c) { return !(c->deviceFlags & gfxDeviceNotDisplay); }

void FreeLayer(gfxBlitLayer* l) {
  if (l->dc != nullptr) {
    if (l->displaced != nullptr) SelectObject(l->dc, l->displaced);
    DeleteDC(l->dc);
  }
  if (l->bitmap != nullptr) DeleteObject(l->bitmap);
  *l = gfxBlitLayer{};
}

// As FreeLayer, but the bitmap goes back to the context's kept layers.
void KeepLayer(gfxContext* c, gfxBlitLayer* l) {
  HBITMAP bitmap = l->bitmap;
  l->bitmap = nullptr;
  FreeLayer(l);
  gfxKeepLayer(c, bitmap);
}

// A memory DC holding `bitmap` (owned from here on); false, freeing both,
// when either cannot be made.
bool MakeLayer(HDC like, HBITMAP bitmap, gfxBlitLayer* l) {
  *l = gfxBlitLayer{};
  if (bitmap == nullptr) return false;
  l->bitmap = bitmap;
  l->dc = CreateCompatibleDC(like);
  if (l->dc == nullptr) {
    FreeLayer(l);
    return false;
  }
  l->displaced = SelectObject(l->dc, bitmap);
  return true;
}

// The mask of an image layer: 1 where the image shows the key colour (0
// there when `inverted`, as PlgBlt wants: 1 draws). The image DC's
// background must be the key colour.
// A new mask layer is w x h; a kept one may serve, as every pixel read from
// a mask was written by this call.
bool BuildMask(gfxContext* c, const gfxBlitLayer& image, int x, int y, int w, int h, COLORREF key,
               bool inverted, gfxBlitLayer* mask) {
  bool reused = false;
  if (mask->dc == nullptr && !MakeLayer(image.dc, gfxTakeMonochromeLayer(c, w, h, &reused), mask)) return false;
  if (c->osKind == 3) {
    // Pixel by pixel: the colour-to-monochrome blit is not to be trusted on
    // that system.
    PatBlt(mask->dc, x, y, w, h, inverted ? WHITENESS : BLACKNESS);
    // the key as the image's format keeps it (SetPixel answers the colour
    // it stored; the pixel is put back)
    const COLORREF kept = GetPixel(image.dc, x, y);
    const COLORREF stored = SetPixel(image.dc, x, y, key);
    SetPixel(image.dc, x, y, kept);
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i)
        if (GetPixel(image.dc, x + i, y + j) == stored) SetPixel(mask->dc, x + i, y + j, inverted ? kBlack : kWhite);
  } else {
    BitBlt(mask->dc, x, y, w, h, image.dc, x, y, inverted ? NOTSRCCOPY : SRCCOPY);
  }
  return true;
}

// Turns the key pixels of the image black or white through the mask (1 at
// the key): the mask's 1 bits are taken as white, its 0 bits as black.
void KeyImage(const gfxBlitLayer& image, const gfxBlitLayer& mask, int x, int y, int w, int h, bool white,
              COLORREF key) {
  SetBkColor(image.dc, kWhite);
  SetTextColor(image.dc, kBlack);
  BitBlt(image.dc, x, y, w, h, mask.dc, x, y, white ? kKeyWhite : kKeyBlack);
  SetBkColor(image.dc, key);
}

// Draws a keyed image and its mask (key pixels 1) by the mode: the key
// leaves the destination in every mode whose operation can keep it.
void DrawByMode(HDC d, std::uint16_t mode, int x, int y, int w, int h, const gfxBlitLayer& image,
                const gfxBlitLayer& mask, int sx, int sy) {
  const COLORREF text = GetTextColor(d), bk = GetBkColor(d);
  auto colours = [&](COLORREF t, COLORREF b) {
    SetTextColor(d, t);
    SetBkColor(d, b);
  };
  switch (mode) {
    case 0:
      colours(kBlack, kWhite);
      BitBlt(d, x, y, w, h, mask.dc, sx, sy, gfxSourceRop(1));
      break;
    case 1: case 2: case 4: case 6: case 7: case 8: case 9: case 11: case 13: case 14:
      BitBlt(d, x, y, w, h, image.dc, sx, sy, gfxSourceRop(mode));
      break;
    case 3:
      colours(kBlack, kWhite);
      BitBlt(d, x, y, w, h, mask.dc, sx, sy, gfxSourceRop(1));
      BitBlt(d, x, y, w, h, image.dc, sx, sy, gfxSourceRop(7));
      break;
    case 10:
      colours(kWhite, kBlack);
      BitBlt(d, x, y, w, h, mask.dc, sx, sy, gfxSourceRop(6));
      break;
    case 12:
      colours(kBlack, kWhite);
      BitBlt(d, x, y, w, h, mask.dc, sx, sy, gfxSourceRop(1));
      BitBlt(d, x, y, w, h, image.dc, sx, sy, gfxSourceRop(13));
      break;
    case 15:
      colours(kWhite, kBlack);
      BitBlt(d, x, y, w, h, mask.dc, sx, sy, gfxSourceRop(7));
      break;
    default: break;  // 5 keeps the destination; above 15 nothing is known
  }
  colours(text, bk);
}

// The largest image a blitter builds in memory.
constexpr std::int64_t kMaxLayerPixels = gfxMaxImagePixels;

}  // namespace

gfxKeyedNeeds gfxKeyedNeedsFor(std::uint16_t mode, bool rotated, bool transparentBlt) {
  if (rotated) return {true, false, false, true, true};  // the image itself, the mask inverted
  if (transparentBlt) return {true, false, false, false, false};
  switch (mode) {
    case 0: case 10: case 15: return {false, false, false, true, false};
    case 1: case 2: case 9: case 13: case 14: return {true, true, true, false, false};
    case 3: return {true, true, false, true, false};
    case 4: case 6: case 7: case 8: case 11: return {true, true, false, false, false};
    case 12: return {true, true, true, true, false};
    default: return {false, false, false, false, false};
  }
}

// --- Rotated geometry --------------------------------------------------------------

bool gfxRasterRotatedGeometry(gfxContext* c, symDataRaster* item, projRasterInfo* info, const gfxRasterSource& s,
                              gfxRasterTurn* out) {
  projObject* proj = info != nullptr ? info->projection : nullptr;
  if (c == nullptr || item == nullptr || proj == nullptr || out == nullptr || s.width <= 0 || s.height <= 0)
    return false;
  const double rotation = projGetRotation(proj);
  projSetRotation(proj, 0.0);
  const devRect r = projGetDeviceRect(proj);
  projSetRotation(proj, rotation);
  const devPoint centre = projGetWindowCenter(proj);
  const double cx = centre.x + c->offsetX, cy = centre.y + c->offsetY;
  const double cs = std::cos(rotation), sn = std::sin(rotation);
  // The unrotated rectangle's exact edges, in device pixels.
  const double left = r.left + c->offsetX, top = r.top + c->offsetY;
  const double right = static_cast<double>(r.right) + 1 + c->offsetX, bottom = static_cast<double>(r.bottom) + 1 + c->offsetY;
  if (!(right > left && bottom > top)) return false;
  double a = left, b = right, t = top, u = bottom;  // the part drawn, unrotated
  // The four corners against the bounds, as a closed polygon.
  const devRect bounds = gfxRasterBounds(c);
  const devPoint box[5] = {{bounds.left, bounds.top},
                           {bounds.right, bounds.top},
                           {bounds.right, bounds.bottom},
                           {bounds.left, bounds.bottom},
                           {bounds.left, bounds.top}};
  bool inside = true;
  for (int i = 0; i < 4; ++i) inside = inside && utlPtInPoly(&item->corner[i], box, 5);
  if (!inside) {
    // Clip the turned raster to the bounds and keep the unrotated box of
    // what is left: a raster far larger than the view costs what shows.
    constexpr std::int64_t kBias = std::int64_t{1} << 31;
    auto geo = [&](std::int64_t x, std::int64_t y) {
      return geoPoint{static_cast<std::uint32_t>(std::clamp<std::int64_t>(x + kBias, 0, 0xFFFFFFFF)),
                      static_cast<std::uint32_t>(std::clamp<std::int64_t>(y + kBias, 0, 0xFFFFFFFF))};
    };
    // the corners in order round the raster: upper left, upper right, lower right, lower left
    const int order[4] = {0, 2, 1, 3};
    geoPoint ring[4];
    for (int i = 0; i < 4; ++i) ring[i] = geo(item->corner[order[i]].x, item->corner[order[i]].y);
    geoPoly poly, clipped;
    poly.importContour(ring, 4);
    const geoPoint lo = geo(bounds.left, bounds.top), hi = geo(bounds.right + std::int64_t{1}, bounds.bottom + std::int64_t{1});
    const geoRect rect{lo.x, lo.y, hi.x, hi.y};
    clipPolyToRect(&poly, &rect, &clipped);
    if (clipped.contourCount() == 0) return false;
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (const geoContour& k : clipped.contours)
      for (const geoPoint& p : k.points) {
        // back to the unrotated rectangle: the turn about the centre undone
        const double dx = static_cast<double>(static_cast<std::int64_t>(p.x) - kBias) - cx;
        const double dy = static_cast<double>(static_cast<std::int64_t>(p.y) - kBias) - cy;
        const double ux = cx + dx * cs - dy * sn, uy = cy + dx * sn + dy * cs;
        minX = std::min(minX, ux);
        maxX = std::max(maxX, ux);
        minY = std::min(minY, uy);
        maxY = std::max(maxY, uy);
      }
    // a pixel's margin for the rounding of the corners and the clip
    a = std::max(left, minX - 1);
    b = std::min(right, maxX + 1);
    t = std::max(top, minY - 1);
    u = std::min(bottom, maxY + 1);
    if (!(b > a && u > t)) return false;
  }
  // Whole source pixels covering the part, and the part they cover.
  const double sx = s.width / (right - left), sy = s.height / (bottom - top);
  const auto x0 = static_cast<std::int32_t>(std::clamp(std::floor((a - left) * sx), 0.0, double(s.width - 1)));
  const auto x1 = static_cast<std::int32_t>(std::clamp(std::ceil((b - left) * sx), double(x0 + 1), double(s.width)));
  const auto y0 = static_cast<std::int32_t>(std::clamp(std::floor((t - top) * sy), 0.0, double(s.height - 1)));
  const auto y1 = static_cast<std::int32_t>(std::clamp(std::ceil((u - top) * sy), double(y0 + 1), double(s.height)));
  const double pl = left + x0 / sx, pr = left + x1 / sx, pt = top + y0 / sy, pb = top + y1 / sy;
  // The box drawn: the part itself in whole pixels (a magnified source
  // pixel may reach far beyond it), the whole raster when nothing is cut.
  const double bl = std::max(left, std::floor(a)), br = std::min(right, std::ceil(b));
  const double bt = std::max(top, std::floor(t)), bb = std::min(bottom, std::ceil(u));
  const double xs[3] = {bl, br, bl}, ys[3] = {bt, bt, bb};
  for (int i = 0; i < 3; ++i) {
    const double ux = xs[i] - cx, uy = ys[i] - cy;
    const double x = cx + ux * cs + uy * sn, y = cy - ux * sn + uy * cs;
    if (!(std::fabs(x) < 1e9 && std::fabs(y) < 1e9)) return false;
    out->points[i] = POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
  }
  out->srcX = x0;
  out->srcY = y0;
  out->srcWidth = x1 - x0;
  out->srcHeight = y1 - y0;
  // the destination's size in pixels: the lengths of its sides
  auto length = [](POINT p, POINT q) {
    const double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
    return std::sqrt(dx * dx + dy * dy) + 0.5;
  };
  const double w = length(out->points[0], out->points[1]), h = length(out->points[0], out->points[2]);
  if (!(w >= 1 && h >= 1 && w * h <= static_cast<double>(kMaxLayerPixels))) return false;
  out->width = static_cast<std::int32_t>(w);
  out->height = static_cast<std::int32_t>(h);
  // where the source pixels land in an image of that size (GDI clips what
  // reaches beyond it)
  const double kx = out->width / (br - bl), ky = out->height / (bb - bt);
  auto whole = [](double v) { return static_cast<std::int32_t>(std::clamp(std::lround(v), -(1L << 30), 1L << 30)); };
  out->destX = whole((pl - bl) * kx);
  out->destY = whole((pt - bt) * ky);
  out->destWidth = std::max(1, whole((pr - pl) * kx));
  out->destHeight = std::max(1, whole((pb - pt) * ky));
  return true;
}

// --- Keyed image blitters ----------------------------------------------------------

gfxKeyedBlitter::gfxKeyedBlitter(gfxContext* c, symDataRaster* data, projRasterInfo* projection)
    : context(c), item(data), info(projection) {
  rotated = info != nullptr && info->projection != nullptr && projGetRotation(info->projection) != 0.0 ? 1 : 0;
  useTransparentBlt = (c->flags & gfxFlagTransparencyMask) == 2 ? 1 : 0;
  const gfxKeyedNeeds n = gfxKeyedNeedsFor(item->primitive->mode, rotated != 0, useTransparentBlt != 0);
  needImage = n.image;
  needKeyedImage = n.keyed;
  keyWhite = n.white;
  needMask = n.mask;
  invertMask = n.inverted;
}

gfxKeyedBlitter::~gfxKeyedBlitter() {
  for (gfxBlitLayer& l : images) KeepLayer(context, &l);
  for (gfxBlitLayer& l : masks) KeepLayer(context, &l);
  ReleaseSource(&source);
}

int gfxKeyedBlitter::LoadSource(gfxRasterSource*) { return 0; }
void gfxKeyedBlitter::ReleaseSource(gfxRasterSource* s) { gfxReleaseRasterSource(s); }

bool gfxKeyedBlitter::Prepare() {
  prepared = 0;
  if (!LoadSource(&source)) return false;
  keyColour = gfxRasterKeyColour(&source);
  if (rotated) {
    if (!gfxRasterRotatedGeometry(context, item, info, source, &turn)) return false;
    pieceCount = 0;
  } else {
    pieceCount = gfxRasterRect(pieces, 2, context, item, info);
    // With the ATI fix a piece may be the whole raster far beyond the view;
    // the proportional part shows the same pixels for less memory.
    bool large = false;
    for (int i = 0; i < pieceCount; ++i)
      large = large || std::int64_t{pieces[i].width} * pieces[i].height > kMaxLayerPixels;
    if (large) {
      const std::uint32_t flags = context->flags;
      context->flags &= ~gfxFlagATIFix;
      pieceCount = gfxRasterRect(pieces, 2, context, item, info);
      context->flags = flags;
    }
    for (int i = 0; i < pieceCount; ++i)
      if (std::int64_t{pieces[i].width} * pieces[i].height > kMaxLayerPixels) pieceCount = 0;
    if (pieceCount == 0) return false;
  }
  prepared = 1;
  return Build();
}

bool gfxKeyedBlitter::Build() {
  if (!prepared) return false;
  if (!(needImage || needMask || needKeyedImage) || !IsDisplay(context)) {
    prepared = 0;
    return false;
  }
  const int n = rotated ? 1 : pieceCount;
  for (int i = 0; i < n; ++i) {
    const int w = rotated ? turn.width : pieces[i].width, h = rotated ? turn.height : pieces[i].height;
    gfxRasterPiece p{};
    if (rotated) {
      p = gfxRasterPiece{turn.destX, turn.destY, turn.destWidth, turn.destHeight,
                         turn.srcX, turn.srcY, turn.srcWidth, turn.srcHeight};
    } else {
      p = pieces[i];
    }
    // the source's place in the image: all of it, or for a turned raster
    // where the part's whole source pixels land
    const int dx = rotated ? p.x : 0, dy = rotated ? p.y : 0;
    const int dw = rotated ? p.width : w, dh = rotated ? p.height : h;
    // A kept image serves only where the source covers all of it: the blit
    // leaves pixels without a source as they were, black in a new bitmap.
    const bool covers = dx == 0 && dy == 0 && dw == w && dh == h && p.srcX >= 0 && p.srcY >= 0 &&
                        p.srcWidth > 0 && p.srcHeight > 0 && p.srcX <= source.width - p.srcWidth &&
                        p.srcY <= source.height - p.srcHeight;
    gfxBlitLayer& image = images[i];
    bool kept = false;
    HBITMAP bitmap = covers ? gfxTakeCompatibleLayer(context, context->dc, w, h, &kept)
                            : CreateCompatibleBitmap(context->dc, w, h);
    if (!MakeLayer(context->dc, bitmap, &image)) {
      prepared = 0;
      return false;
    }
    SetBkColor(image.dc, keyColour);
    SetTextColor(image.dc, kBlack);
    SetStretchBltMode(image.dc, COLORONCOLOR);
    bool written = false;
    if (source.kind == 0 && source.gdiBitmap != nullptr) {
      // the item's bitmap straight from its own memory DC
      HDC from = CreateCompatibleDC(context->dc);
      HGDIOBJ old = from != nullptr ? SelectObject(from, source.gdiBitmap) : nullptr;
      if (old != nullptr)
        written = StretchBlt(image.dc, dx, dy, dw, dh, from, p.srcX, p.srcY, p.srcWidth, p.srcHeight, SRCCOPY) != FALSE;
      if (from != nullptr) {
        if (old != nullptr) SelectObject(from, old);
        DeleteDC(from);
      }
    } else {
      written = StretchDIBits(image.dc, dx, dy, dw, dh, p.srcX, gfxDibSourceY(source, p), p.srcWidth, p.srcHeight,
                              source.bits, reinterpret_cast<const BITMAPINFO*>(&source.header), DIB_RGB_COLORS,
                              SRCCOPY) != 0;
    }
    // a failed blit writes nothing: a kept image is made black, as a new one is
    if (kept && !written) PatBlt(image.dc, 0, 0, w, h, BLACKNESS);
    if (needMask || needKeyedImage) {
      if (!BuildMask(context, image, 0, 0, w, h, keyColour, invertMask, &masks[i])) {
        // without its mask the blitter draws nothing
        prepared = 0;
        return false;
      }
      if (needKeyedImage) KeyImage(image, masks[i], 0, 0, w, h, keyWhite, keyColour);
    }
  }
  return true;
}

void gfxKeyedBlitter::Draw() {
  if (!prepared) return;
  HDC d = context->dc;
  if (rotated) {
    // PlgBlt cannot take a transparent colour: the inverted mask carries the
    // key whatever the transparency method.
    SetBkColor(d, kWhite);
    SetTextColor(d, kBlack);
    PlgBlt(d, turn.points, images[0].dc, 0, 0, turn.width, turn.height, masks[0].bitmap, 0, 0);
    return;
  }
  for (int i = 0; i < pieceCount; ++i) {
    const gfxRasterPiece& p = pieces[i];
    if (useTransparentBlt) {
      SetStretchBltMode(d, COLORONCOLOR);
      SetStretchBltMode(images[i].dc, COLORONCOLOR);
      context->transparentBlt(d, p.x, p.y, p.width, p.height, images[i].dc, 0, 0, p.width, p.height, keyColour);
    } else {
      DrawByMode(d, item->primitive->mode, p.x, p.y, p.width, p.height, images[i], masks[i], 0, 0);
    }
  }
}

int gfxKeyedBitmapBlitter::LoadSource(gfxRasterSource* s) { return gfxLoadRasterSourceOf(context, item, info, 0, s); }
int gfxKeyedBufferBlitter::LoadSource(gfxRasterSource* s) { return gfxLoadRasterSourceOf(context, item, info, 1, s); }
int gfxKeyedTableBlitter::LoadSource(gfxRasterSource* s) { return gfxLoadRasterSourceOf(context, item, info, 2, s); }

gfxKeyedBlitter* gfxNewKeyedBlitter(gfxContext* c, symDataRaster* item, projRasterInfo* info, std::int32_t kind) {
  switch (kind) {
    case 0: return new (std::nothrow) gfxKeyedBitmapBlitter(c, item, info);
    case 1: return new (std::nothrow) gfxKeyedBufferBlitter(c, item, info);
    case 2: return new (std::nothrow) gfxKeyedTableBlitter(c, item, info);
    default: return nullptr;
  }
}

// --- Stretch DIB blitters ----------------------------------------------------------

gfxStretchBlitter::gfxStretchBlitter(gfxContext* c, symDataRaster* data, projRasterInfo* projection)
    : context(c), item(data), info(projection) {}

gfxStretchBlitter::~gfxStretchBlitter() { gfxReleaseRasterSource(&source); }

bool gfxStretchBlitter::Prepare() {
  prepared = 0;
  if (!gfxLoadRasterSource(context, item, info, &source)) return false;
  if (info->projection == nullptr || source.width <= 0 || source.height <= 0) return false;
  dest = gfxRasterDeviceRect(context, item, info);
  sourceWidth = source.width;
  sourceHeight = source.height;
  monochrome = source.bitsPerPixel == 1 ? 1 : 0;
  prepared = 1;
  return true;
}

// Destination rows from the top of the raster's device rectangle to its
// bottom, each mapped through the projection to its source row (image
// height - 1 - floor(offset from the north edge x scale + 0.5) counted from
// the bottom of the DIB); rows outside the image are skipped and equal
// neighbours form one band.
void gfxStretchBlitter::Draw() {
  if (!prepared) return;
  projObject* proj = info->projection;
  const devRect b = gfxRasterBounds(context);
  const std::int32_t top = std::max(dest.top, b.top), bottom = std::min(dest.bottom, b.bottom);
  const std::int64_t width = std::int64_t{dest.right} - dest.left + 1;
  if (top > bottom || width <= 0 || width > INT32_MAX) return;
  const double north = proj->north, south = proj->south;
  if (north <= south) return;
  const double scale = source.height / (north - south);
  const double midX = (static_cast<double>(dest.left) + dest.right) / 2 - context->offsetX;
  SetStretchBltMode(context->dc, COLORONCOLOR);
  const DWORD rop = gfxSourceRop(item->primitive->mode);
  auto sourceRow = [&](std::int32_t y) -> std::int64_t {
    double gx = 0, gy = 0;
    projDevToGeo(proj, midX, y - context->offsetY, &gx, &gy);
    return static_cast<std::int64_t>(std::floor((north - gy) * scale + 0.5));
  };
  std::int32_t bandTop = top;
  std::int64_t bandRow = sourceRow(top);
  for (std::int32_t y = top + 1;; ++y) {
    const bool end = y > bottom;
    const std::int64_t row = end ? -1 : sourceRow(y);
    if (!end && row == bandRow) continue;
    if (bandRow >= 0 && bandRow < source.height) {
      // a bottom-up DIB's rows count from its bottom
      const int dibRow = source.topDown ? static_cast<int>(bandRow) : static_cast<int>(source.height - 1 - bandRow);
      DrawBand(dest.left, bandTop, static_cast<int>(width), y - bandTop, dibRow, rop);
    }
    if (end) break;
    bandTop = y;
    bandRow = row;
  }
}

void gfxStretchBlitter::DrawBand(int x, int y, int width, int height, int row, DWORD rop) {
  StretchDIBits(context->dc, x, y, width, height, 0, row, source.width, 1, source.bits,
                reinterpret_cast<const BITMAPINFO*>(&source.header), DIB_RGB_COLORS, rop);
}

gfxKeyedStretchBlitter::~gfxKeyedStretchBlitter() {
  KeepLayer(context, &band);
  KeepLayer(context, &mask);
}

// The band DC covers the visible part of the destination only (its origin
// at bandX, bandY): a raster far larger than the view costs what shows.
// Kept layers serve for the band and its mask: a run reads only rows that
// the band walk wrote, across their whole width, in the same draw.
bool gfxKeyedStretchBlitter::Prepare() {
  if (!gfxStretchBlitter::Prepare()) return false;
  keyColour = gfxRasterKeyColour(&source);
  prepared = 0;
  if (!IsDisplay(context)) return false;
  const devRect b = gfxRasterBounds(context);
  const std::int64_t l = std::max(dest.left, b.left), r = std::min(dest.right, b.right);
  const std::int64_t t = std::max(dest.top, b.top), u = std::min(dest.bottom, b.bottom);
  if (l > r || t > u || (r - l + 1) * (u - t + 1) > kMaxLayerPixels) return false;
  bandX = static_cast<int>(l);
  bandY = static_cast<int>(t);
  bandWidth = static_cast<int>(r - l + 1);
  bandHeight = static_cast<int>(u - t + 1);
  bool kept = false;
  if (!MakeLayer(context->dc, gfxTakeSectionLayer(context, context->dc, bandWidth, bandHeight, &kept), &band))
    return false;
  SetStretchBltMode(band.dc, COLORONCOLOR);
  SetBkColor(band.dc, keyColour);
  SetTextColor(band.dc, kBlack);
  if (NeedsMask()) {
    if (!MakeLayer(band.dc, gfxTakeMonochromeLayer(context, bandWidth, bandHeight, &kept), &mask)) return false;
    SetBkColor(mask.dc, keyColour);
    SetTextColor(mask.dc, kBlack);
  }
  prepared = 1;
  return true;
}

// The band's source row stretched into the band DC at the band's place.
void gfxKeyedStretchBlitter::StretchIntoBand(int x, int y, int width, int height, int row) {
  StretchDIBits(band.dc, x - bandX, y - bandY, width, height, 0, row, source.width, 1, source.bits,
                reinterpret_cast<const BITMAPINFO*>(&source.header), DIB_RGB_COLORS, SRCCOPY);
}

void gfxKeyedStretchBlitter::Draw() {
  runHeight = 0;
  gfxStretchBlitter::Draw();
  Flush();
}

void gfxKeyedStretchBlitter::DrawBand(int x, int y, int width, int height, int row, DWORD) {
  if (!prepared) return;
  // the band DC holds the visible rows only
  const int top = std::max(y, bandY), bottom = std::min(y + height, bandY + bandHeight);
  if (top >= bottom) return;
  if (runHeight > 0 && top != runTop + runHeight) Flush();
  StretchIntoBand(x, y, width, height, row);
  if (runHeight == 0) runTop = top;
  runHeight = bottom - runTop;
}

void gfxKeyedStretchBlitter::Flush() {
  if (runHeight > 0) DrawRun(runTop, runHeight);
  runHeight = 0;
}

// Only the visible columns: the band DC holds nothing else.
void gfxTransparentStretchBlitter::DrawRun(int top, int height) {
  context->transparentBlt(context->dc, bandX, top, bandWidth, height, band.dc, 0, top - bandY, bandWidth, height,
                          keyColour);
}

// The run masked (key pixels 1), keyed black or white as the mode wants,
// and drawn by the mode as the keyed image blitter draws.
void gfxMaskedStretchBlitter::DrawRun(int top, int height) {
  const int by = top - bandY;
  const std::uint16_t mode = item->primitive->mode;
  const gfxKeyedNeeds n = gfxKeyedNeedsFor(mode, false, false);
  BuildMask(context, band, 0, by, bandWidth, height, keyColour, false, &mask);
  if (n.keyed) KeyImage(band, mask, 0, by, bandWidth, height, n.white, keyColour);
  DrawByMode(context->dc, mode, bandX, top, bandWidth, height, band, mask, 0, by);
}

gfxStretchBlitter* gfxNewStretchBlitter(gfxContext* c, symDataRaster* item, projRasterInfo* info, bool keyed) {
  if (!keyed) return new (std::nothrow) gfxStretchBlitter(c, item, info);
  const std::uint32_t method = c->flags & gfxFlagTransparencyMask;
  if (method == 4) return nullptr;
  if (method == 2) return new (std::nothrow) gfxTransparentStretchBlitter(c, item, info);
  return new (std::nothrow) gfxMaskedStretchBlitter(c, item, info);
}
