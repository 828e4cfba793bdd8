// Symbol fills of polygons: a point or vector symbol repeated on a grid
// over the polygon's box, drawn where the grid position lies inside.
//
// Only the rows and columns whose symbols can reach the clip box are
// visited, so a polygon whose box reaches far off the device costs what is
// visible. The grid stays anchored at the box's top-left corner, so the
// positions are those of the whole walk. Jitter comes from the position's
// row and column in the grid (a hash seeded with 1), not from a running
// random sequence: it repeats on every draw and does not move when the view
// scrolls or the clip changes.
#include <algorithm>
#include <cstdlib>

#include "internal.h"
#include "ztutil/ztutil.h"

namespace {

std::uint64_t Mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Two non-negative 31-bit numbers for grid position (row, column).
void Jitter(std::int64_t row, std::int64_t column, std::int32_t* a, std::int32_t* b) {
  const std::uint64_t key = (static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint32_t>(column);
  const std::uint64_t h = Mix(Mix(1) ^ key);
  *a = static_cast<std::int32_t>(h & 0x7FFFFFFF);
  *b = static_cast<std::int32_t>((h >> 32) & 0x7FFFFFFF);
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

std::int32_t Spacing(std::uint16_t v) { return std::max<std::int32_t>(static_cast<std::int16_t>(v), 5); }

struct DrawState {
  gfxContext* context;
  symDataSymbol* item;
  const devPoint* points;
  std::int32_t count;
  bool vector;
};

void DrawAt(void* user, devPoint at) {
  auto* d = static_cast<DrawState*>(user);
  if (!utlPtInPoly(&at, d->points, d->count)) return;
  d->item->x = at.x;
  d->item->y = at.y;
  if (d->vector) {
    gfxSymbolDrawElements(d->context, d->item);
  } else {
    gfxSymbolDrawShapeOnly(d->context, d->item);
  }
}

}  // namespace

void gfxPolyMakeSymbolPrim(const symPrimitive* polygon, symPrimitive* symbol) {
  *symbol = *polygon;
  symbol->type = symTypeSymbol;
  symSymbolFields& s = symbol->symbol;
  const symPolygonFields& f = polygon->polygon;
  s.id = static_cast<std::int16_t>(f.symbolId);
  s.height = static_cast<std::int16_t>(f.symbolParam[0]);
  s.width = static_cast<std::int16_t>(f.symbolParam[1]);
  s.outlineWidth = static_cast<std::int16_t>(f.symbolParam[2]);
  s.fillColour = f.colour;
  s.outlineColour = f.background;
  s.bitmap = -1;
  s.rotateAtDraw = 0;
  s.rotation = 0;
  s.offsetX = 0;
  s.offsetY = 0;
}

int gfxPolyInitSymbolFill(gfxContext* c, symPrimitive* p, symFeatTable* table) {
  symPrimitive symbol;
  gfxPolyMakeSymbolPrim(p, &symbol);
  symbol.priv = nullptr;
  if (gfxInitSymbolPriv(c, &symbol, table) != 0) {
    p->draw = &gfxPolyDrawNothing;
    return -1;
  }
  MemIfFree(&p->priv);
  p->priv = symbol.priv;
  p->draw = &gfxPolyDrawSymbolFill;
  return 0;
}

void gfxSymbolFillWalk(gfxContext* c, const symPrimitive* p, const devPoint* points, std::int32_t count,
                       gfxFillVisit visit, void* user) {
  const auto* priv = static_cast<const gfxSymbolPriv*>(p->priv);
  if (priv == nullptr || points == nullptr || count < 1) return;
  const std::int64_t hs = Spacing(p->polygon.spacingX), vs = Spacing(p->polygon.spacingY);
  const std::int64_t shift = (p->polygon.fillFlags & 1) ? hs / 2 : 0;
  const bool jitter = p->polygon.fillFlags & 2;
  devRect box;
  utlPointsSetMBR(points, count, &box);
  // A symbol at (x, y) covers x + left .. x + right (its outline included);
  // jitter moves it by at most half a spacing.
  const std::int64_t jx = jitter ? hs : 0, jy = jitter ? vs : 0;
  const gfxBox visible = gfxVisibleBox(c, 2);
  const std::int64_t lastRow = (std::int64_t{box.bottom} - box.top) / vs;
  const std::int64_t row0 = std::max<std::int64_t>(0, CeilDiv(visible.top - priv->bottom - jy - box.top, vs));
  const std::int64_t row1 = std::min(lastRow, FloorDiv(visible.bottom - priv->top + jy - box.top, vs));
  for (std::int64_t j = row0; j <= row1; ++j) {
    const std::int64_t y0 = box.top + j * vs;
    const std::int64_t start = std::int64_t{box.left} - ((j & 1) ? shift : 0);
    const std::int64_t lastColumn = (std::int64_t{box.right} - start) / hs;
    const std::int64_t col0 = std::max<std::int64_t>(0, CeilDiv(visible.left - priv->right - jx - start, hs));
    const std::int64_t col1 = std::min(lastColumn, FloorDiv(visible.right - priv->left + jx - start, hs));
    for (std::int64_t i = col0; i <= col1; ++i) {
      std::int64_t x = start + i * hs, y = y0;
      if (jitter) {
        std::int32_t a, b;
        Jitter(j, i, &a, &b);
        x += (hs / 2 - a % hs) / 2;
        y += (vs / 2 - b % vs) / 2;
      }
      if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) continue;
      visit(user, devPoint{static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
  }
}

void gfxPolyDrawSymbolFill(gfxContext* c, symData* data) {
  if (c->flags & gfxFlagPolyFill) return;
  auto* polygon = static_cast<symDataPolygon*>(data);
  symPrimitive* p = polygon->primitive;
  if (p->priv == nullptr || polygon->points == nullptr || polygon->count < 1) return;
  symPrimitive symbol;
  gfxPolyMakeSymbolPrim(p, &symbol);
  const bool vector = static_cast<const gfxSymbolPriv*>(p->priv)->vector != 0;
  if (c->currentPrimitive != p) {
    c->currentPrimitive = nullptr;
    if (symbol.symbol.id < 100) {
      gfxSymbolSelectShape(c, &symbol);
    } else {
      // the elements choose their own pens; the operation is the mode's
      gfxSetRop2(c->dc, p->mode);
    }
    c->currentPrimitive = p;
  }
  symDataSymbol item;
  item.primitive = &symbol;
  DrawState state{c, &item, polygon->points, polygon->count, vector};
  gfxSymbolFillWalk(c, p, polygon->points, polygon->count, &DrawAt, &state);
}
