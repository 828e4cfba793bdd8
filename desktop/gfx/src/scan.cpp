// The scan-line polygon filler: non-zero winding spans handed in batches to
// the primitive's span writer.
//
// Far-off points are common (a feature clipped by nobody before us), so the
// steppers are 64-bit and the rows outside the context's clip box are never
// walked: each edge is stepped arithmetically to the first visible row, and
// spans are clipped to the box, so the pixels written are exactly those of
// the full walk.
#include <algorithm>
#include <cstdlib>

#include "internal.h"

namespace {

constexpr std::int32_t kBlockEntries = 25;
constexpr std::int32_t kStackEdges = 64;
__extension__ typedef __int128 Wide;

struct ScanBlock {
  gfxScanLine entries[kBlockEntries];
  ScanBlock* next;
};

// Steps the edge once, as the stepper is built.
inline void Step(gfxScanEdge* e) {
  const bool up = e->m1 > 0 ? e->d > 0 : e->d >= 0;
  if (up) {
    e->x += e->m1;
    e->d += e->incr1;
  } else {
    e->x += e->m;
    e->d += e->incr2;
  }
}

// Sets the edge where `k` steps from its top would leave it. For dx >= 0,
// with dx = m dy + r, the k-th step takes the extra pixel ceil(k r / dy)
// times in all; for dx < 0, with dx = m dy - s, floor(k s / dy) times.
void Advance(gfxScanEdge* e, std::int64_t k) {
  if (k <= 0) return;
  const Wide dy = e->dy;
  if (e->m1 > e->m) {  // dx >= 0
    const Wide r = Wide(e->incr2) / 2;
    const Wide ks = Wide(k) * r;
    const Wide c = (ks + dy - 1) / dy;
    e->x += static_cast<std::int64_t>(Wide(k) * e->m + c);
    e->d = static_cast<std::int64_t>(2 * ((Wide(k) + 1) * r - c * dy));
  } else {
    const Wide s = Wide(e->incr2) / 2;
    const Wide c = Wide(k) * s / dy;
    e->x += static_cast<std::int64_t>(Wide(k) * e->m - c);
    e->d = static_cast<std::int64_t>(2 * ((Wide(k) + 1) * s - (c + 1) * dy));
  }
}

}  // namespace

gfxScanLine* gfxScanNewEntry(gfxScanTable* table) {
  if (table->used == kBlockEntries) {
    auto* block = static_cast<ScanBlock*>(std::malloc(sizeof(ScanBlock)));
    if (block == nullptr) return nullptr;
    block->next = nullptr;
    static_cast<ScanBlock*>(table->lastBlock)->next = block;
    table->lastBlock = block;
    table->used = 0;
  }
  return &static_cast<ScanBlock*>(table->lastBlock)->entries[table->used++];
}

int gfxScanInsertEdge(gfxScanTable* table, gfxScanEdge* edge, std::int32_t y) {
  gfxScanLine** link = &table->lines;
  while (*link != nullptr && (*link)->y < y) link = &(*link)->next;
  gfxScanLine* line = *link;
  if (line == nullptr || line->y != y) {
    line = gfxScanNewEntry(table);
    if (line == nullptr) return 0;
    line->y = y;
    line->edges = nullptr;
    line->next = *link;
    *link = line;
  }
  gfxScanEdge** e = &line->edges;
  while (*e != nullptr && (*e)->x < edge->x) e = &(*e)->next;
  edge->next = *e;
  *e = edge;
  return 1;
}

int gfxScanBuildEdgeTable(const devPoint* points, std::int32_t count, gfxScanTable* table, gfxScanEdge* edges) {
  table->ymax = static_cast<std::int32_t>(0x80000001u);
  table->ymin = 0x7fffffff;
  const devPoint* previous = &points[count - 1];
  for (std::int32_t i = 0; i < count; previous = &points[i++]) {
    const devPoint* current = &points[i];
    if (previous->y == current->y) continue;
    const devPoint *top, *bottom;
    gfxScanEdge* e = edges++;
    if (previous->y > current->y) {
      top = current;
      bottom = previous;
      e->clockwise = 0;
    } else {
      top = previous;
      bottom = current;
      e->clockwise = 1;
    }
    e->ymax = bottom->y - 1;
    const std::int64_t dy = std::int64_t(bottom->y) - top->y;
    const std::int64_t dx = std::int64_t(bottom->x) - top->x;
    e->dy = dy;
    e->x = top->x;
    e->m = dx / dy;
    if (dx < 0) {
      e->m1 = e->m - 1;
      e->incr1 = 2 * (e->m1 * dy - dx);
      e->incr2 = 2 * (e->m * dy - dx);
      e->d = e->incr1;
    } else {
      e->m1 = e->m + 1;
      e->incr1 = 2 * (dx - e->m1 * dy);
      e->incr2 = 2 * (dx - e->m * dy);
      e->d = e->incr2;
    }
    e->top = top->y;
    e->back = e->nextWinding = nullptr;
    if (!gfxScanInsertEdge(table, e, top->y)) return 0;
    table->ymax = std::max(table->ymax, bottom->y);
    table->ymin = std::min(table->ymin, top->y);
  }
  return 1;
}

void gfxScanLoadActiveEdges(gfxScanEdge* active, gfxScanEdge* edges) {
  gfxScanEdge* previous = active;
  gfxScanEdge* at = active->next;
  while (edges != nullptr) {
    while (at != nullptr && at->x < edges->x) {
      previous = at;
      at = at->next;
    }
    gfxScanEdge* following = edges->next;
    edges->next = at;
    if (at != nullptr) at->back = edges;
    edges->back = previous;
    previous->next = edges;
    previous = edges;
    edges = following;
  }
}

void gfxScanComputeWinding(gfxScanEdge* active) {
  std::int32_t counter = 0;
  bool inside = false;
  gfxScanEdge* last = active;
  for (gfxScanEdge* e = active->next; e != nullptr; e = e->next) {
    counter += e->clockwise ? 1 : -1;
    if (inside != (counter != 0)) {
      inside = counter != 0;
      last->nextWinding = e;
      last = e;
    }
  }
  last->nextWinding = nullptr;
}

int gfxScanSortActiveEdges(gfxScanEdge* active) {
  int moved = 0;
  gfxScanEdge* e = active->next;
  while (e != nullptr) {
    gfxScanEdge* following = e->next;
    gfxScanEdge* before = e->back;
    if (before != active && e->x < before->x) {
      // Unlink, then put it after the last edge not to its right.
      before->next = following;
      if (following != nullptr) following->back = before;
      while (before != active && e->x < before->x) before = before->back;
      e->next = before->next;
      e->back = before;
      if (before->next != nullptr) before->next->back = e;
      before->next = e;
      moved = 1;
    }
    e = following;
  }
  return moved;
}

void gfxScanFreeBlocks(gfxScanTable* table) {
  auto* block = static_cast<ScanBlock*>(table->firstBlock)->next;
  while (block != nullptr) {
    ScanBlock* next = block->next;
    std::free(block);
    block = next;
  }
  static_cast<ScanBlock*>(table->firstBlock)->next = nullptr;
}

void gfxScanFillPolygon(gfxContext* c, symDataPolygon* item) {
  if (item->count < 3 || item->points == nullptr) return;
  symPrimitive* p = item->primitive;
  const devRect& box = c->clipRegion != nullptr ? c->clipRect : c->deviceRect;

  gfxScanEdge stackEdges[kStackEdges];
  gfxScanEdge* edges = stackEdges;
  if (item->count > kStackEdges) {
    edges = static_cast<gfxScanEdge*>(std::malloc(sizeof(gfxScanEdge) * static_cast<std::size_t>(item->count)));
    if (edges == nullptr) return;
  }
  ScanBlock first;
  first.next = nullptr;
  gfxScanTable table{};
  table.firstBlock = table.lastBlock = &first;
  if (!gfxScanBuildEdgeTable(item->points, item->count, &table, edges)) {
    gfxScanFreeBlocks(&table);
    if (edges != stackEdges) std::free(edges);
    return;
  }

  devPoint runs[gfxScanBatch];
  std::int32_t lengths[gfxScanBatch];
  std::int32_t held = 0;
  auto flush = [&] {
    if (p->spanWriter != nullptr) p->spanWriter(c, p, held, runs, lengths);
    held = 0;
  };

  gfxScanEdge active{};
  active.x = static_cast<std::int32_t>(0x80000001u);  // before every edge
  const std::int64_t left = box.left, right = std::int64_t(box.right) + 1;
  std::int64_t y = std::max<std::int64_t>(table.ymin, box.top);
  const std::int64_t end = std::min<std::int64_t>(table.ymax, std::int64_t(box.bottom) + 1);
  gfxScanLine* line = table.lines;

  // Edges that start above the first visible row join it where their walk
  // would have brought them; those that end above it never join.
  if (y > table.ymin && y < end) {
    while (line != nullptr && line->y < y) {
      gfxScanEdge* e = line->edges;
      while (e != nullptr) {
        gfxScanEdge* following = e->next;
        if (e->ymax >= y) {
          Advance(e, y - e->top);
          e->next = nullptr;
          gfxScanLoadActiveEdges(&active, e);
        }
        e = following;
      }
      line = line->next;
    }
    gfxScanComputeWinding(&active);
  }

  for (; y < end; ++y) {
    if (line != nullptr && line->y == y) {
      gfxScanLoadActiveEdges(&active, line->edges);
      gfxScanComputeWinding(&active);
      line = line->next;
    }
    for (gfxScanEdge* w = active.nextWinding; w != nullptr && w->nextWinding != nullptr;
         w = w->nextWinding->nextWinding) {
      std::int64_t a = w->x, b = w->nextWinding->x;
      if (a > right - 1 || b < left) continue;
      a = std::max(a, left);
      b = std::min(b, right);
      runs[held] = devPoint{static_cast<std::int32_t>(a), static_cast<std::int32_t>(y)};
      lengths[held] = static_cast<std::int32_t>(b - a);
      if (++held == gfxScanBatch) flush();
    }
    bool changed = false;
    for (gfxScanEdge* e = active.next; e != nullptr;) {
      gfxScanEdge* following = e->next;
      if (e->ymax == y) {
        e->back->next = following;
        if (following != nullptr) following->back = e->back;
        changed = true;
      } else {
        Step(e);
      }
      e = following;
    }
    if (gfxScanSortActiveEdges(&active) || changed) gfxScanComputeWinding(&active);
  }
  flush();
  gfxScanFreeBlocks(&table);
  if (edges != stackEdges) std::free(edges);
}
