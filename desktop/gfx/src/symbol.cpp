// Point symbols: built-in shapes, single pixels, bitmap symbols and vector
// symbols of the feature table; their bounding rectangles and pick info.
//
// Points are scaled (and, unless each item turns the symbol, rotated) once
// when the private record is built, so that drawing only translates.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "internal.h"
#include "ztutil/ztutil.h"

namespace {

// Builds a private record from a symbol's description once, then draws, measures and picks from
// it. gfxInitSymbolPriv scales the points or the bitmap's size, stores a box about the origin and
// chooses the draw function, so it must run before the others have anything to use. Drawing adds
// the item's position to the stored points and turns them only when `rotateAtDraw` is set. Vector
// symbols share one packed layout that gfxSymbolVector reads back for drawing, boxes and picking.
// Shapes also rely on the context's `currentPrimitive` to know whether their pen and brush are
// still selected.
constexpr double kPi = 3.14159265358979323846;
constexpr double kSixth = 1.0 / 6.0;

// No shape has more than 13 points; gfxSymbolDrawShapeOnly sizes its own buffer by the same
// number, so a longer shape needs both changed.
struct UnitShape {
  std::int16_t count;
  gfxPointD points[13];
};

// The built-in shapes in unit coordinates (ids 2..16).
const UnitShape kShapes[15] = {
    {4, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}},
    {4, {{0, -0.5}, {0.5, 0}, {0, 0.5}, {-0.5, 0}}},
    {3, {{0, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}},
    {3, {{-0.5, -0.5}, {0.5, -0.5}, {0, 0.5}}},
    {3, {{-0.5, -0.5}, {0.5, 0}, {-0.5, 0.5}}},
    {3, {{0.5, -0.5}, {0.5, 0.5}, {-0.5, 0}}},
    {12,
     {{-kSixth, -0.5}, {kSixth, -0.5}, {kSixth, -kSixth}, {0.5, -kSixth}, {0.5, kSixth}, {kSixth, kSixth},
      {kSixth, 0.5}, {-kSixth, 0.5}, {-kSixth, kSixth}, {-0.5, kSixth}, {-0.5, -kSixth}, {-kSixth, -kSixth}}},
    {5, {{0, -0.5}, {0.29389, 0.40451}, {-0.47553, -0.15451}, {0.47553, -0.15451}, {-0.29389, 0.40451}}},
    {4, {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}},
    {12,
     {{-0.5, -0.5}, {-0.5, -0.5}, {-0.5, -0.5}, {0.5, -0.5}, {0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {0.5, 0.5},
      {0.5, 0.5}, {-0.5, 0.5}, {-0.5, 0.5}, {-0.5, 0.5}}},
    {13,
     {{0, -0.1875}, {0.25, -0.5}, {0.4375, -0.375}, {0.15625, 0}, {0.4375, 0.375}, {0.25, 0.5}, {0, 0.1875},
      {-0.25, 0.5}, {-0.4375, 0.375}, {-0.15625, 0}, {-0.4375, -0.375}, {-0.25, -0.5}, {0, -0.1875}}},
    {8,
     {{0, -0.5}, {0.375, -0.0625}, {0.125, -0.0625}, {0.125, 0.5}, {-0.125, 0.5}, {-0.125, -0.0625},
      {-0.375, -0.0625}, {0, -0.5}}},
    {12,
     {{0.4375, -0.125}, {0, -0.5}, {0, -0.25}, {-0.25, -0.25}, {-0.4375, 0}, {-0.4375, 0.5}, {-0.1875, 0.5},
      {-0.1875, 0.0625}, {-0.125, 0}, {0, 0}, {0, 0.25}, {0.4375, -0.125}}},
    {12,
     {{-0.4375, -0.125}, {0, -0.5}, {0, -0.25}, {0.25, -0.25}, {0.4375, 0}, {0.4375, 0.5}, {0.1875, 0.5},
      {0.1875, 0.0625}, {0.125, 0}, {0, 0}, {0, 0.25}, {-0.4375, -0.125}}},
    {4, {{-0.09375, -0.5}, {0.09375, -0.5}, {0.09375, 0.5}, {-0.09375, 0.5}}},
};

// A vector symbol whose points would pass this many is refused (an empty
// symbol): element offsets may share one element, so the pool alone does
// not bound them.
constexpr std::int64_t kMaxVectorPoints = 1 << 20;

// Keeps the low 24 bits and sets the high byte to 2, the form PALETTERGB gives: 0x00FF8000 becomes
// 0x02FF8000. Negative colours mean "none" and are sorted out by the caller before this.
std::uint32_t PrivColour(std::int32_t c) { return 0x02000000u | (static_cast<std::uint32_t>(c) & 0x00FFFFFFu); }

// Callers add 0.5 first, which rounds to the nearest integer with halves going up: 2.5 gives 3 and
// -2.5 gives -2. Out-of-range values saturate, because converting them directly would be
// undefined.
std::int32_t Floor(double v) {
  v = std::floor(v);
  if (!(v >= -2147483648.0)) return INT32_MIN;  // NaN too
  if (v > 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

// Angles come in tenths of a degree: 900 is 90 degrees, about 1.5708.
double Radians(double tenths) { return tenths * 0.1 * kPi / 180.0; }

// Saturates instead of wrapping, which only works if the caller has already done its sum in 64
// bits.
std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// The turns of the rotation helpers, with results clamped to 32 bits: the
// points of outside records may lie anywhere. (u, v) scaled by (W, H) and
// turned counter-clockwise by `angle`, in one step.
devPoint TurnScaled(gfxPointD u, double angle, double W, double H) {
  // The sine is of the negated angle because y grows downward. With W = H = 10 and 90 degrees,
  // (0.5, 0) has c near 0 and s = -1 and lands on (0, -5), straight up. Each coordinate is scaled
  // by its own side before turning, so an oblong symbol keeps its proportions.
  const double c = std::cos(angle), s = std::sin(-angle);
  return devPoint{Floor(u.x * c * W - u.y * s * H + 0.5), Floor(u.y * c * H + u.x * s * W + 0.5)};
}
// An integer point turned by `angle` about the origin and moved by (x, y).
devPoint TurnMoved(devPoint p, double angle, std::int32_t x, std::int32_t y) {
  const double c = std::cos(angle), s = std::sin(-angle);
  const double px = p.x, py = p.y;
  // Floor may already have saturated, so the position is added in 64 bits and the sum clamped
  // again.
  return devPoint{Clamp32(std::int64_t{Floor(px * c - py * s + 0.5)} + x),
                  Clamp32(std::int64_t{Floor(py * c + px * s + 0.5)} + y)};
}

// Copies the bytes because pool offsets need not be multiples of four, so a direct pointer cast
// could read a misaligned integer.
std::int32_t ReadI32(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
float ReadF32(const std::uint8_t* p) {
  float v;
  std::memcpy(&v, p, 4);
  return v;
}

// The record and its trailing words (points, or a vector symbol's data).
gfxSymbolPriv* Grow(gfxSymbolPriv* priv, std::int64_t words) {
  // The limit of 2^28 words keeps the count within 32 bits and the trailing data at or below 1
  // GiB.
  if (words < 0 || words > (std::int64_t{1} << 28)) return nullptr;
  // On failure realloc leaves the old block alive and the caller still has to free it; on success
  // the old pointer is dead and must be replaced. Added words are not cleared, so the caller fills
  // every one.
  auto* grown = static_cast<gfxSymbolPriv*>(
      std::realloc(priv, sizeof(gfxSymbolPriv) + static_cast<std::size_t>(words) * sizeof(std::int32_t)));
  if (grown != nullptr) grown->words = static_cast<std::int32_t>(words);
  return grown;
}

// One vector-symbol element found in the pool.
struct Element {
  // `word` is not interpreted here: it is copied into the record and handed back by
  // gfxPolyVSymbolGetInfo.
  std::int32_t type, word, count;
  const std::uint8_t* points;  // count pairs of 32-bit floats
};

// The elements of vector symbol `index`, every offset and count checked
// against the pool; false when the record does not fit.
bool ReadVectorSymbol(const symFeatTable* t, std::int32_t index, std::vector<Element>* out) {
  // On false, `out` may still hold the elements found before the bad one, so callers must go by
  // the result and not by the size.
  out->clear();
  if (t == nullptr || t->vectorSymbols == nullptr || t->vectorPool == nullptr || index < 0 ||
      index >= t->vectorSymbolCount)
    return false;
  const std::int64_t size = t->vectorPoolSize;
  const std::int64_t base = t->vectorSymbols[index];
  // The count word itself must fit before it is read. All offsets are held in 64 bits so that
  // these sums cannot overflow.
  if (base < 0 || base + 4 > size) return false;
  const std::int32_t n = ReadI32(t->vectorPool + base);
  // With base 100 and n = 3 the offset table ends at 100 + 4 + 12 = 116, which may not pass the
  // pool's size.
  if (n < 0 || base + 4 + std::int64_t{n} * 4 > size) return false;
  std::int64_t total = 0;
  for (std::int32_t i = 0; i < n; ++i) {
    // Element offsets count from the symbol's own start, not the pool's. A negative one is
    // accepted as long as the result still lies inside the pool.
    const std::int64_t at = base + ReadI32(t->vectorPool + base + 4 + std::int64_t{i} * 4);
    if (at < 0 || at + 12 > size) return false;
    Element e{ReadI32(t->vectorPool + at), ReadI32(t->vectorPool + at + 4), ReadI32(t->vectorPool + at + 8),
              t->vectorPool + at + 12};
    // A 12-byte header comes before the points, and each point takes 8 bytes, two floats.
    if (e.count < 0 || at + 12 + std::int64_t{e.count} * 8 > size) return false;
    total += e.count;
    if (total > kMaxVectorPoints) return false;
    out->push_back(e);
  }
  return true;
}

// The outline width in pixels: line units by the line ratio above 0, -w
// pixels otherwise.
std::int32_t OutlinePixels(const gfxContext* c, std::int16_t w) {
  // With a ratio of 1.5, a width of 3 gives floor(5.0) = 5 pixels, while -3 gives 3 pixels at any
  // ratio.
  if (w > 0) return Floor(w * c->lineDpiRatio + 0.5);
  return -std::int32_t{w};
}

// How far the outline widens a box on each side, rounded up: 3 pixels give 2, 5 give 3, and 0 or 1
// give nothing.
std::int32_t HalfOutline(std::int32_t pixels) { return pixels < 2 ? 0 : (pixels + 1) / 2; }

// Rotation of points about the item position, or the move to it.
void Place(const devPoint* in, std::int32_t count, const symDataSymbol* item, bool turn, devPoint* out) {
  // The angle is the item's, not the primitive's; a rotation fixed in the primitive was already
  // applied when the record was built, and `turn` is false then.
  const double angle = Radians(item->rotation);
  for (std::int32_t i = 0; i < count; ++i) {
    out[i] = turn ? TurnMoved(in[i], angle, item->x, item->y)
                  : devPoint{Clamp32(std::int64_t{in[i].x} + item->x), Clamp32(std::int64_t{in[i].y} + item->y)};
  }
}

void SetBox(gfxSymbolPriv* priv, const devPoint* points, std::int32_t count, std::int32_t half) {
  devRect r;
  utlPointsSetMBR(points, count, &r);
  // With no points the box collapses to the origin, whatever the helper left in `r`, and is then
  // widened by `half` like any other.
  if (count < 1) r = devRect{0, 0, 0, 0};
  priv->left = Clamp32(std::int64_t{r.left} - half);
  priv->top = Clamp32(std::int64_t{r.top} - half);
  priv->right = Clamp32(std::int64_t{r.right} + half);
  priv->bottom = Clamp32(std::int64_t{r.bottom} + half);
}

// Zero is the floor for the width because a negative number cast to DWORD would become an enormous
// pen.
HPEN MakePen(std::int32_t width, COLORREF colour) {
  const LOGBRUSH brush{BS_SOLID, colour, 0};
  return ExtCreatePen(PS_GEOMETRIC | PS_INSIDEFRAME | PS_ENDCAP_SQUARE | PS_JOIN_MITER,
                      static_cast<DWORD>(std::max(0, width)), &brush, 0, nullptr);
}

// For a symbol with transparent parts the context's flags decide the way: bit 2 is tested first
// and draws mode 3 alone, bit 4 draws nothing, and otherwise the masked blits are used. The mode
// is read here, so gfxInitSymbolPriv has to set a translucent primitive's mode to 3 before
// calling.
symDrawFn BitmapChoice(const gfxContext* c, const symPrimitive* p, bool mono, bool transparent, bool keyed) {
  // The opaque cases leave early: a monochrome bitmap with a background colour, or a colour bitmap
  // without a transparent pixel.
  if (mono ? !transparent : !keyed) return mono ? &gfxSymbolDrawMono : &gfxSymbolDrawBitmap;
  const std::uint32_t method = c->flags & gfxFlagTransparencyMask;
  if (method & 2) return p->mode == 3 ? &gfxSymbolDrawBitmapTransparent : &gfxSymbolDrawNothing;
  if (method & 4) return &gfxSymbolDrawNothing;
  return mono ? &gfxSymbolDrawMonoMasked : &gfxSymbolDrawBitmapMasked;
}

}  // namespace

// Word 0 is the element count, then come three words per element (type, word, point count), then
// all the points back to back. For two elements the points start at word 1 + 3 * 2 = 7. The view
// points into the record and ends with it; null and non-vector records give a count of 0.
gfxVectorView gfxSymbolVector(const gfxSymbolPriv* priv) {
  gfxVectorView v{0, nullptr, nullptr};
  if (priv == nullptr || !priv->vector || priv->words < 1) return v;
  const std::int32_t* d = gfxSymbolData(priv);
  v.count = d[0];
  v.headers = d + 1;
  v.points = reinterpret_cast<const devPoint*>(d + 1 + 3 * static_cast<std::ptrdiff_t>(v.count));
  return v;
}

// Returns -1 when memory runs out, with the primitive's earlier record still attached. A missing
// bitmap or a vector symbol that does not fit is not an error: it returns 0 with a symbol that
// draws nothing.
int gfxInitSymbolPriv(gfxContext* c, symPrimitive* p, symFeatTable* table) {
  auto* priv = static_cast<gfxSymbolPriv*>(std::calloc(1, sizeof(gfxSymbolPriv)));
  if (priv == nullptr) return -1;
  const symSymbolFields& f = p->symbol;
  // Without an outline colour the outline takes the fill. For monochrome bitmaps the outline
  // colour serves as the background, so its absence also makes the background transparent.
  priv->fill = f.fillColour < 0 ? 0u : PrivColour(f.fillColour);
  priv->outline = f.outlineColour < 0 ? priv->fill : PrivColour(f.outlineColour);
  priv->transparentBackground = f.outlineColour < 0 ? 1 : 0;
  // Saved because a translucent primitive has its mode overwritten just below; the installation at
  // the end needs the one it came with.
  const std::uint16_t keptMode = p->mode;
  const bool translucent = gfxIsTranslucent(p);
  if (translucent) p->mode = 3;
  const double s = c->symbolDpiRatio;
  symDrawFn draw = &gfxSymbolDrawNothing;

  if (p->flags & symFlagHidden) {
    // box 0
  } else if (f.bitmap >= 0) {
    gfxBitmapImage image{};
    gfxHeaderCopy header;
    // If the index is out of range or the image cannot be located, the box stays zero from calloc
    // and the draw function stays gfxSymbolDrawNothing.
    if (table != nullptr && f.bitmap < table->bitmapCount && gfxLocateBitmap(table, f.bitmap, &image, &header)) {
      const symBitmap& entry = table->bitmaps[f.bitmap];
      // A negative height marks a top-down bitmap; only the number of rows matters for the size.
      const std::int32_t rows = image.height < 0 ? -image.height : image.height;
      const std::int32_t w = Floor(image.width * s + 0.5), h = Floor(rows * s + 0.5);
      const bool mono = image.bitCount == 1;
      draw = BitmapChoice(c, p, mono, priv->transparentBackground != 0, image.transparentPixel >= 0);
      // A negative hot spot means the centre. A 16 x 16 image at ratio 1.5 is 24 pixels wide, so
      // hotX is 12 and the box runs from -12 to 12.
      priv->hotX = entry.hotSpotX < 0 ? w / 2 : Floor(entry.hotSpotX * s + 0.5);
      priv->hotY = entry.hotSpotY < 0 ? h / 2 : Floor(entry.hotSpotY * s + 0.5);
      priv->left = -priv->hotX;
      priv->top = -priv->hotY;
      priv->right = w - priv->hotX;
      priv->bottom = h - priv->hotY;
    }
  } else {
    const double W = f.width * s, H = f.height * s;
    // Offsets are hundredths of the symbol's size: 50 moves it by half its width or height.
    const double ox = f.offsetX * 0.01, oy = f.offsetY * 0.01;
    const std::int32_t half = HalfOutline(OutlinePixels(c, f.outlineWidth));
    priv->half = half;
    // A rotation is applied either here or by Place at each draw, never both.
    const bool turnNow = f.rotation != 0 && !f.rotateAtDraw;
    const double angle = Radians(f.rotation);
    // The radius comes from the width alone. A width of 10 at ratio 1 gives floor(5.5) = 5, kept
    // as the corners (-5, -5) and (5, 5) of the bounding square.
    if (f.id == 1) {
      const std::int32_t r = Floor(f.width * s * 0.5 + 0.5);
      gfxSymbolPriv* grown = Grow(priv, 4);
      if (grown == nullptr) {
        std::free(priv);
        return -1;
      }
      priv = grown;
      priv->count = 2;
      auto* pts = gfxSymbolPoints(priv);
      pts[0] = devPoint{-r, -r};
      pts[1] = devPoint{r, r};
      SetBox(priv, pts, 2, half);
    } else if (f.id >= 2 && f.id <= 16) {
      const UnitShape& shape = kShapes[f.id - 2];
      // Two words a point, one for x and one for y.
      gfxSymbolPriv* grown = Grow(priv, 2 * shape.count);
      if (grown == nullptr) {
        std::free(priv);
        return -1;
      }
      priv = grown;
      priv->count = shape.count;
      devPoint* pts = gfxSymbolPoints(priv);
      // The bevelled frame stays upright here, since its corner moves below are in pixels along
      // the axes; it is turned after them.
      if (turnNow && f.id != 11) {
        for (int i = 0; i < shape.count; ++i)
          pts[i] = TurnScaled(gfxPointD{shape.points[i].x + ox, shape.points[i].y + oy}, angle, W, H);
      } else {
        for (int i = 0; i < shape.count; ++i)
          pts[i] = devPoint{Floor((shape.points[i].x + ox) * W + 0.5), Floor((shape.points[i].y + oy) * H + 0.5)};
      }
      if (f.id == 11) {
        // The bevelled frame: the three points of each corner move inward.
        const std::int64_t a = Floor(std::trunc((W + H) * 0.06 + 1.0));
        // For W = H = 20, a is trunc(3.4) = 3 and b is trunc(1.4) = 1. The three points at the
        // top-left corner (-10, -10) then become (-10, -6), (-9, -9) and (-6, -10), which cuts the
        // corner with a slight bulge.
        const std::int64_t b = Floor(std::trunc(a * 0.3 + 0.5));
        // In the order of the points in kShapes, three moves a corner; the left corners use a + 1
        // along the edges and the right ones a.
        const std::int64_t moves[12][2] = {{0, a + 1}, {b, b},   {a + 1, 0}, {-a, 0},    {-b, b}, {0, a},
                                           {0, -a},    {-b, -b}, {-a, 0},    {a + 1, 0}, {b, -b}, {0, -1 - a}};
        for (int i = 0; i < 12; ++i) {
          pts[i].x = Clamp32(pts[i].x + moves[i][0]);
          pts[i].y = Clamp32(pts[i].y + moves[i][1]);
        }
        if (turnNow)
          for (int i = 0; i < 12; ++i) pts[i] = TurnMoved(pts[i], angle, 0, 0);
      }
      // Comes after every move and turn so that the box encloses the final points.
      SetBox(priv, pts, priv->count, half);
    } else if (f.id >= 100) {
      std::vector<Element> elements;
      std::int64_t total = 0;
      // Id 100 is the table's vector symbol 0.
      const bool fits = ReadVectorSymbol(table, f.id - 100, &elements);
      if (fits)
        for (const Element& e : elements) total += e.count;
      const std::int64_t n = static_cast<std::int64_t>(elements.size());
      // Two elements with five points in all take 1 + 6 + 10 = 17 words. A symbol that does not
      // fit gets no words, and `vector` stays 0, so gfxSymbolVector reports it as empty.
      gfxSymbolPriv* grown = Grow(priv, fits ? 1 + 3 * n + 2 * total : 0);
      if (grown == nullptr) {
        std::free(priv);
        return -1;
      }
      priv = grown;
      if (fits) {
        priv->vector = 1;
        std::int32_t* d = gfxSymbolData(priv);
        d[0] = static_cast<std::int32_t>(n);
        auto* pts = reinterpret_cast<devPoint*>(d + 1 + 3 * n);
        std::int64_t at = 0;
        for (std::int64_t i = 0; i < n; ++i) {
          const Element& e = elements[static_cast<std::size_t>(i)];
          d[1 + 3 * i] = e.type;
          d[2 + 3 * i] = e.word;
          d[3 + 3 * i] = e.count;
          for (std::int32_t k = 0; k < e.count; ++k) {
            const double px = ReadF32(e.points + 8 * k), py = ReadF32(e.points + 8 * k + 4);
            // The pool's y axis points up and the device's down, so y is negated; the offset is
            // already in device direction and is not.
            const gfxPointD u{px + ox, oy - py};
            if (turnNow) {
              pts[at] = TurnScaled(u, angle, W, H);
            } else {
              pts[at] = devPoint{Floor(u.x * W + 0.5), Floor(u.y * H + 0.5)};
            }
            ++at;
          }
        }
        // The cast is in range because ReadVectorSymbol limits the total to kMaxVectorPoints.
        SetBox(priv, pts, static_cast<std::int32_t>(total), half);
        draw = &gfxSymbolDrawVector;
      }
    }
    // The test is on the primitive's own width and height, before scaling; either one below 2
    // reduces the symbol to a single pixel.
    if (f.id >= 1 && f.id <= 16) draw = (f.width < 2 || f.height < 2) ? &gfxSymbolDrawPixel : &gfxSymbolDrawShape;
  }

  // These bypass gfxInstallDraw, so the mode that translucency may have replaced is put back by
  // hand.
  if (keptMode == 5 || (p->flags & symFlagHidden)) {
    draw = &gfxSymbolDrawNothing;
    p->mode = keptMode;
    p->draw = draw;
  } else {
    gfxInstallDraw(p, draw, translucent, keptMode, priv->savedDraw);
  }
  // The old record is given up only here, when nothing can fail any more; from now on the
  // primitive owns the new one.
  MemIfFree(&p->priv);
  p->priv = priv;
  return 0;
}

int gfxSymbolInit(gfxContext* c, symPrimitive* p, symFeatTable* table) { return gfxInitSymbolPriv(c, p, table); }

// Chosen for symbols that must not appear, such as hidden ones, mode 5, or ids without a shape.
void gfxSymbolDrawNothing(gfxContext*, symData*) {}

void gfxSymbolDrawPixel(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  symPrimitive* p = item->primitive;
  const auto* priv = static_cast<const gfxSymbolPriv*>(p->priv);
  if (priv == nullptr) return;
  gfxSetRop2(c->dc, p->mode);
  // The pixel goes at the item's position itself; offsets, rotation and the stored points play no
  // part.
  SetPixelV(c->dc, item->x, item->y, priv->fill);
}

// Returns at once while the same primitive stays current, so a run of its items selects the pen
// and brush once. Code that selects other tools in this context must also change
// `currentPrimitive`, or the next shape would be drawn with them.
void gfxSymbolSelectShape(gfxContext* c, symPrimitive* p) {
  if (c->currentPrimitive == p) return;
  const auto* priv = static_cast<const gfxSymbolPriv*>(p->priv);
  if (priv == nullptr) return;
  // Set only after the record is known to exist; otherwise a later call would take tools that were
  // never selected for granted.
  c->currentPrimitive = p;
  gfxSelectBrush(c, CreateSolidBrush(priv->fill));
  gfxSelectPen(c, MakePen(OutlinePixels(c, p->symbol.outlineWidth), priv->outline));
  // The five-pointed star is drawn as one self-crossing line; winding fill also fills its middle,
  // which alternate fill would leave open.
  if (p->symbol.id == 9) SetPolyFillMode(c->dc, WINDING);
  gfxSetRop2(c->dc, p->mode);
}

// Assumes gfxSymbolSelectShape has already selected the tools. Vector records are turned away
// because their trailing words begin with a count and headers, not points.
void gfxSymbolDrawShapeOnly(gfxContext* c, symDataSymbol* item) {
  symPrimitive* p = item->primitive;
  auto* priv = static_cast<gfxSymbolPriv*>(p->priv);
  if (priv == nullptr || priv->count < 1 || priv->vector) return;
  const devPoint* pts = gfxSymbolPoints(priv);
  // A circle looks the same at any angle, so its two corners are only moved, even when the item
  // has a rotation.
  if (p->symbol.id == 1) {
    const std::int64_t x = item->x, y = item->y;
    Ellipse(c->dc, static_cast<int>(std::clamp<std::int64_t>(pts[0].x + x, INT32_MIN, INT32_MAX)),
            static_cast<int>(std::clamp<std::int64_t>(pts[0].y + y, INT32_MIN, INT32_MAX)),
            static_cast<int>(std::clamp<std::int64_t>(pts[1].x + x, INT32_MIN, INT32_MAX)),
            static_cast<int>(std::clamp<std::int64_t>(pts[1].y + y, INT32_MIN, INT32_MAX)));
    return;
  }
  devPoint placed[13];
  const std::int32_t n = std::min<std::int32_t>(priv->count, 13);
  Place(pts, n, item, p->symbol.rotateAtDraw != 0, placed);
  // The cast relies on devPoint having the layout of POINT.
  Polygon(c->dc, reinterpret_cast<const POINT*>(placed), n);
}

void gfxSymbolDrawShape(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  gfxSymbolSelectShape(c, item->primitive);
  gfxSymbolDrawShapeOnly(c, item);
}

// The caller sets the raster mode first. Elements are drawn in stored order, so later ones cover
// earlier ones.
void gfxSymbolDrawElements(gfxContext* c, symDataSymbol* item) {
  symPrimitive* p = item->primitive;
  const auto* priv = static_cast<const gfxSymbolPriv*>(p->priv);
  const gfxVectorView v = gfxSymbolVector(priv);
  if (v.count < 1) return;
  HDC dc = c->dc;
  const std::int32_t width = OutlinePixels(c, p->symbol.outlineWidth);
  const bool turn = p->symbol.rotateAtDraw != 0;
  // Starting at -1 forces a selection for the first element drawn. A polygon, an ellipse and two
  // polylines then select tools twice, at the polygon and at the first polyline.
  int selected = -1;  // 0 areas (polygons, ellipses), 1 lines (polylines, arcs, dots)
  std::vector<devPoint> placed;
  const devPoint* at = v.points;
  for (std::int32_t i = 0; i < v.count; ++i) {
    const std::int32_t type = v.headers[3 * i], n = v.headers[3 * i + 2];
    const devPoint* pts = at;
    // Advances before any element can be skipped, since the next element's points follow directly.
    at += n;
    if (n < 1) continue;
    placed.resize(static_cast<std::size_t>(n));
    Place(pts, n, item, turn, placed.data());
    const int cls = (type == 0 || type == 2) ? 0 : 1;
    if (cls != selected) {
      selected = cls;
      if (cls == 0) {
        gfxSelectBrush(c, CreateSolidBrush(priv->fill));
        gfxSelectPen(c, MakePen(width, priv->outline));
      } else {
        // Lines take the fill colour; the outline colour is only for the borders of areas.
        gfxSelectPen(c, MakePen(width, priv->fill));
      }
    }
    const auto* q = reinterpret_cast<const POINT*>(placed.data());
    switch (type) {
      case 0: Polygon(dc, q, n); break;
      case 1: Polyline(dc, q, n); break;
      case 2:
        // Two points are opposite corners of the ellipse's bounding box; the arc below adds a
        // start and an end radial, hence its four.
        if (n >= 2) Ellipse(dc, q[0].x, q[0].y, q[1].x, q[1].y);
        break;
      case 3:
        if (n >= 4) Arc(dc, q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y);
        break;
      case 4:
        MoveToEx(dc, q[0].x, q[0].y, nullptr);
        // A dot is a line one unit long; the test keeps x + 1 from overflowing at the largest
        // coordinate.
        LineTo(dc, q[0].x < INT32_MAX ? q[0].x + 1 : q[0].x, q[0].y);
        break;
      default: break;
    }
  }
}

void gfxSymbolDrawVector(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  gfxSetCurrentPrimitive(c, data);
  gfxSetRop2(c->dc, item->primitive->mode);
  gfxSymbolDrawElements(c, item);
}

namespace {

// The bitmap entry of a bitmap symbol, realised with `kinds`; null when it
// cannot be. Sets currentPrimitive.
const gfxBitmapPriv* Realize(gfxContext* c, symDataSymbol* item, unsigned kinds, const symBitmap** entry) {
  symPrimitive* p = item->primitive;
  symFeatTable* table = gfxGetFeatTable(c, p);
  // Rejecting a null record here is what lets Corner and the draw functions read `priv` without a
  // test of their own.
  if (table == nullptr || p->priv == nullptr || p->symbol.bitmap < 0 || p->symbol.bitmap >= table->bitmapCount)
    return nullptr;
  symBitmap* bitmap = &table->bitmaps[p->symbol.bitmap];
  // `entry` is filled in and the primitive made current only once the bitmap has been realised.
  if (gfxRealizeBitmap(c, bitmap, table, kinds) != 0) return nullptr;
  gfxSetCurrentPrimitive(c, item);
  *entry = bitmap;
  return static_cast<const gfxBitmapPriv*>(bitmap->priv);
}

// Where the image's top-left corner goes.
devPoint Corner(const symDataSymbol* item, const gfxBitmapPriv* b, const symBitmap* entry) {
  const auto* priv = static_cast<const gfxSymbolPriv*>(item->primitive->priv);
  // A centred symbol uses the realised bitmap's size: 24 pixels wide at x = 100 puts the left edge
  // at 88. A given hot spot uses the scaled value from the record.
  const std::int32_t hx = entry->hotSpotX < 0 ? b->width / 2 : priv->hotX;
  const std::int32_t hy = entry->hotSpotY < 0 ? b->height / 2 : priv->hotY;
  return devPoint{static_cast<std::int32_t>(std::int64_t{item->x} - hx),
                  static_cast<std::int32_t>(std::int64_t{item->y} - hy)};
}

// Blits `bitmap` with `rop` at `at` through a memory context; the colours of
// a monochrome source come from the device context's text and background.
bool Blit(gfxContext* c, HBITMAP bitmap, const gfxBitmapPriv* b, devPoint at, DWORD rop) {
  // False means that no blit was attempted, and the two-pass draws use this to leave out their
  // second pass. The result of BitBlt itself is not passed on.
  HDC mem = CreateCompatibleDC(c->dc);
  if (mem == nullptr) return false;
  HGDIOBJ old = SelectObject(mem, bitmap);
  if (old == nullptr) {
    DeleteDC(mem);
    return false;
  }
  BitBlt(c->dc, at.x, at.y, b->width, b->height, mem, 0, 0, rop);
  // The bitmap must leave this context, since GDI lets a bitmap be selected into only one memory
  // context at a time.
  SelectObject(mem, old);
  DeleteDC(mem);
  return true;
}

}  // namespace

void gfxSymbolDrawBitmap(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  const symBitmap* entry = nullptr;
  const gfxBitmapPriv* b = Realize(c, item, gfxKindPlain, &entry);
  if (b == nullptr) return;
  Blit(c, b->plain, b, Corner(item, b, entry), gfxSourceRop(item->primitive->mode));
}

void gfxSymbolDrawBitmapTransparent(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  const symBitmap* entry = nullptr;
  const gfxBitmapPriv* b = Realize(c, item, gfxKindPlain, &entry);
  // `transparentBlt` is a function pointer that may be null; nothing is drawn then.
  if (b == nullptr || c->transparentBlt == nullptr) return;
  HDC mem = CreateCompatibleDC(c->dc);
  if (mem == nullptr) return;
  HGDIOBJ old = SelectObject(mem, b->plain);
  if (old != nullptr) {
    const devPoint at = Corner(item, b, entry);
    // a failure is not reported: the symbol is simply not drawn
    c->transparentBlt(c->dc, at.x, at.y, b->width, b->height, mem, 0, 0, b->width, b->height, b->keyColour);
    SelectObject(mem, old);
  }
  DeleteDC(mem);
}

void gfxSymbolDrawMono(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  const symBitmap* entry = nullptr;
  const gfxBitmapPriv* b = Realize(c, item, gfxKindPlain, &entry);
  if (b == nullptr) return;
  const auto* priv = static_cast<const gfxSymbolPriv*>(item->primitive->priv);
  // GDI paints the 0 bits of a monochrome source in the text colour and the 1 bits in the
  // background colour, so the fill goes to the 0 bits and the outline colour to the 1 bits.
  SetTextColor(c->dc, priv->fill);
  SetBkColor(c->dc, priv->outline);
  Blit(c, b->plain, b, Corner(item, b, entry), gfxSourceRop(item->primitive->mode));
}

void gfxSymbolDrawBitmapMasked(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  const std::uint16_t mode = item->primitive->mode;
  unsigned kinds = 0;
  // Picks only the variants that the second switch will blit for this mode, so the two switches
  // must change together: a variant used there but not requested here might not exist. Mode 5 and
  // modes above 15 leave before anything is realised.
  switch (mode) {
    case 0: case 10: case 15: kinds = gfxKindMask; break;
    case 1: case 2: case 9: case 13: case 14: kinds = gfxKindWhiteKeyed; break;
    case 3: kinds = gfxKindBlackKeyed | gfxKindMask; break;
    case 4: case 6: case 7: case 8: case 11: kinds = gfxKindBlackKeyed; break;
    case 12: kinds = gfxKindWhiteKeyed | gfxKindMask; break;
    default: return;
  }
  const symBitmap* entry = nullptr;
  const gfxBitmapPriv* b = Realize(c, item, kinds, &entry);
  if (b == nullptr) return;
  HDC dc = c->dc;
  const devPoint at = Corner(item, b, entry);
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  // Swapping the two colours inverts the mask: (black, white) turns its 0 bits to all zeros and
  // its 1 bits to all ones, (white, black) the reverse.
  auto mask = [&](COLORREF text, COLORREF background, std::uint16_t op) {
    SetTextColor(dc, text);
    SetBkColor(dc, background);
    return Blit(c, b->mask, b, at, gfxSourceRop(op));
  };
  switch (mode) {
    case 0: mask(black, white, 1); break;
    case 1: case 2: case 9: case 13: case 14: Blit(c, b->whiteKeyed, b, at, gfxSourceRop(mode)); break;
    case 4: case 6: case 7: case 8: case 11: Blit(c, b->blackKeyed, b, at, gfxSourceRop(mode)); break;
    case 3:
      // The first pass prepares the destination for the second; if it could not run, the image is
      // left out as well.
      if (mask(black, white, 1)) Blit(c, b->blackKeyed, b, at, gfxSourceRop(7));
      break;
    case 10: mask(white, black, 6); break;
    case 12:
      if (mask(black, white, 1)) Blit(c, b->whiteKeyed, b, at, gfxSourceRop(13));
      break;
    case 15: mask(white, black, 7); break;
    default: break;
  }
}

void gfxSymbolDrawMonoMasked(gfxContext* c, symData* data) {
  auto* item = static_cast<symDataSymbol*>(data);
  const std::uint16_t mode = item->primitive->mode;
  if (mode == 5 || mode > 15) return;
  const symBitmap* entry = nullptr;
  const gfxBitmapPriv* b = Realize(c, item, gfxKindPlain, &entry);
  if (b == nullptr) return;
  HDC dc = c->dc;
  const COLORREF fill = static_cast<const gfxSymbolPriv*>(item->primitive->priv)->fill;
  const COLORREF black = RGB(0, 0, 0), white = RGB(255, 255, 255);
  const devPoint at = Corner(item, b, entry);
  // The plain monochrome bitmap serves as its own mask. In the passes that use the fill, the
  // background is white for the modes that take the white-keyed image in gfxSymbolDrawBitmapMasked
  // and black for those that take the black-keyed one.
  auto pass = [&](COLORREF text, COLORREF background, std::uint16_t op) {
    SetTextColor(dc, text);
    SetBkColor(dc, background);
    return Blit(c, b->plain, b, at, gfxSourceRop(op));
  };
  SetTextColor(dc, fill);
  switch (mode) {
    case 0: pass(black, white, 1); break;
    case 1: case 2: case 9: case 13: case 14: pass(fill, white, mode); break;
    case 3:
      if (pass(black, white, 1)) pass(fill, black, 7);
      break;
    case 4: case 6: case 7: case 8: case 11: pass(fill, black, mode); break;
    case 10: pass(white, black, 6); break;
    // The second pass ORs the inverted source: a white background keeps the
    // destination under the transparent pixels (black would turn them white).
    case 12:
      if (pass(black, white, 1)) pass(fill, white, 13);
      break;
    case 15: pass(white, black, 7); break;
    default: break;
  }
}

void gfxSymbolSetMBR(gfxContext* c, symDataSymbol* item, datRect* r) {
  if (item == nullptr || r == nullptr) return;
  symPrimitive* p = item->primitive;
  const auto* priv = static_cast<const gfxSymbolPriv*>(p->priv);
  const std::int32_t x = item->x, y = item->y;
  // A hidden or unbuilt symbol gets an empty rectangle at its position.
  if (priv == nullptr || (p->flags & symFlagHidden)) {
    *r = datRect{x, y, x, y};
    return;
  }
  auto moved = [&](std::int64_t v, std::int32_t by) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v + by, INT32_MIN, INT32_MAX));
  };
  // The stored box belongs to the unturned points, so an item with its own rotation needs a new
  // one. Circles do not change when turned, and bitmaps are drawn upright whatever the rotation.
  const bool rotated = p->symbol.rotateAtDraw && item->rotation != 0 && p->symbol.id != 1 && p->symbol.bitmap < 0;
  if (rotated) {
    // With a context the outline is measured at that context's line ratio; without one the value
    // from building the record is used.
    const std::int32_t half = c != nullptr ? HalfOutline(OutlinePixels(c, p->symbol.outlineWidth)) : priv->half;
    devPoint buf[128];
    std::int32_t n = 0;
    const gfxVectorView v = gfxSymbolVector(priv);
    if (priv->vector) {
      const devPoint* at = v.points;
      for (std::int32_t i = 0; i < v.count; ++i) {
        const std::int32_t k = v.headers[3 * i + 2];
        // An element is placed whole or not at all, so `buf` is never overrun.
        if (n + std::int64_t{k} > 128) break;
        Place(at, k, item, true, buf + n);
        n += k;
        at += k;
      }
    } else if (priv->count < 128) {
      n = priv->count;
      Place(gfxSymbolPoints(priv), n, item, true, buf);
    }
    if (n > 0) {
      devRect b;
      // The points are already placed at the item, so only the outline is added here, not the
      // position.
      utlPointsSetMBR(buf, n, &b);
      *r = datRect{moved(b.left, -half), moved(b.top, -half), moved(b.right, half), moved(b.bottom, half)};
    } else {
      *r = datRect{moved(x, -half), moved(y, -half), moved(x, half), moved(y, half)};
    }
    return;
  }
  *r = datRect{moved(x, priv->left), moved(y, priv->top), moved(x, priv->right), moved(y, priv->bottom)};
}

// Gives 0 for a null primitive, one without a record, or any symbol that is not a vector symbol.
int gfxPolyVSymbolGetElementCount(symPrimitive* p) {
  if (p == nullptr) return 0;
  return gfxSymbolVector(static_cast<const gfxSymbolPriv*>(p->priv)).count;
}

int gfxPolyVSymbolGetInfo(gfxContext*, symData* data, int element, pickDataVectorSymbol* pick, devPoint* points,
                          int capacity) {
  // Returns 1 when `pick` was filled, 0 otherwise; every test comes before the first write, so a 0
  // leaves `pick` and the caller's points untouched.
  if (data == nullptr || pick == nullptr) return 0;
  auto* item = static_cast<symDataSymbol*>(data);
  const auto* priv = static_cast<const gfxSymbolPriv*>(item->primitive->priv);
  const gfxVectorView v = gfxSymbolVector(priv);
  if (element < 0 || element >= v.count) return 0;
  devPoint internal[128];
  // Without a buffer from the caller the points go to a local one, and an element of more than 128
  // points then gives 0.
  if (points == nullptr || capacity < 1) {
    points = internal;
    capacity = 128;
  }
  const devPoint* at = v.points;
  // Points are stored back to back, so the counts before the element are summed: after elements of
  // 5 and 2 points, element 2 starts at point 7.
  for (int i = 0; i < element; ++i) at += v.headers[3 * i + 2];
  const std::int32_t type = v.headers[3 * element], word = v.headers[3 * element + 1],
                     n = v.headers[3 * element + 2];
  if (n > capacity) return 0;
  static constexpr std::int32_t kKinds[5] = {2, 1, 3, 4, 5};
  // Types 0 to 4 are reported as 2, 1, 3, 4 and 5, any other as 0; the table's order matters
  // because it is indexed by the stored type.
  pick->kind = type >= 0 && type <= 4 ? kKinds[type] : 0;
  pick->word = word;
  pick->count = n;
  // The same placement as in drawing, so the picked points match what is on the screen. All n are
  // returned, including an arc's radials.
  Place(at, n, item, item->primitive->symbol.rotateAtDraw != 0, points);
  // An arc's start and end radials are directions, not part of its extent.
  const std::int32_t boxed = type == 3 && n >= 2 ? n - 2 : n;
  devRect b;
  utlPointsSetMBR(points, boxed, &b);
  // This is the extent of the points alone; unlike gfxSymbolSetMBR, the outline's width is not
  // added.
  pick->left = b.left;
  pick->top = b.top;
  pick->right = b.right;
  pick->bottom = b.bottom;
  pick->elementCount = v.count;
  pick->element = element;
  return 1;
}
