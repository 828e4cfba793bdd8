// The coverage tree (see cover.h).
#include "tiles/cover.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace maplib::view {
namespace {

// Maintains a tree of rectangles from which areas are subtracted, then counts, tests or visits
// what remains. Only leaves stand for area: an inner node's rectangle merely encloses its children
// and may hold gaps, so queries use it at most to skip a subtree. Subtract picks between freeing,
// clipping and splitting a node, and Collapse then tidies upward as the recursion returns. Helpers
// that can remove a node take the address of the pointer to it, so the parent's slot or the
// caller's root is updated in place.
bool IsLeaf(const CoverNode* n) { return !n->child[0] && !n->child[1] && !n->child[2] && !n->child[3]; }

// Moves the children to the front; returns how many there are.
int Compact(CoverNode* n) {
  int k = 0;
  for (int i = 0; i < 4; ++i)
    if (n->child[i]) {
      CoverNode* c = n->child[i];
      // Cleared before the write below, so a child already in its place (k equal to i) is put
      // back, not lost.
      n->child[i] = nullptr;
      n->child[k++] = c;
    }
  return k;
}

// After children were removed: a node with no children left is freed, one
// with exactly one child is replaced by it.
void Collapse(CoverNode** pp) {
  CoverNode* n = *pp;
  const int k = Compact(n);
  if (k == 0) {
    delete n;
    *pp = nullptr;
  } else if (k == 1) {
    *pp = n->child[0];
    // Frees this node alone; the child now stored in *pp lives on.
    delete n;
  }
}

bool Intersection(const geoRect& a, const geoRect& b, geoRect* out) {
  if (!RectsIntersect(a, b)) return false;
  *out = geoRect{std::max(a.xmin, b.xmin), std::max(a.ymin, b.ymin), std::min(a.xmax, b.xmax),
                 std::min(a.ymax, b.ymax)};
  return true;
}

// Keeps only the part of the subtree inside `keep`; parts outside it are
// freed, so no node is ever left with an inverted rectangle.
void ClipTree(CoverNode** pp, const geoRect& keep) {
  CoverNode* n = *pp;
  if (!n) return;
  geoRect r;
  if (!Intersection(n->rect, keep, &r)) {
    CoverTreeFree(pp);
    return;
  }
  n->rect = r;
  // A leaf must return before Collapse, which would take its lack of children as a reason to free
  // it.
  if (IsLeaf(n)) return;
  for (auto& c : n->child) ClipTree(&c, keep);
  Collapse(pp);
}

// Up to four leaves for the parts of `node` outside `cut` (which meets it and
// cuts into it from at least two sides): above, below, then left and right
// between those two.
bool Split(CoverNode* n, const geoRect& cut) {
  const geoRect& a = n->rect;
  geoRect parts[4];
  int k = 0;
  // Example: cutting 3..5 by 3..5 out of 0..9 by 0..9 gives rows 0..2 and 6..9 at full width, then
  // columns 0..2 and 6..9 of rows 3..5: 30 + 40 + 9 + 12 = 91 cells, without overlap. Each test
  // also keeps its - 1 or + 1 from wrapping.
  if (cut.ymin > a.ymin) parts[k++] = geoRect{a.xmin, a.ymin, a.xmax, cut.ymin - 1};
  if (cut.ymax < a.ymax) parts[k++] = geoRect{a.xmin, cut.ymax + 1, a.xmax, a.ymax};
  const std::uint32_t midTop = std::max(a.ymin, cut.ymin), midBottom = std::min(a.ymax, cut.ymax);
  if (cut.xmin > a.xmin) parts[k++] = geoRect{a.xmin, midTop, cut.xmin - 1, midBottom};
  if (cut.xmax < a.xmax) parts[k++] = geoRect{cut.xmax + 1, midTop, a.xmax, midBottom};
  // All pieces are made before any is attached, so a failed allocation leaves the node an
  // untouched leaf.
  CoverNode* made[4] = {nullptr, nullptr, nullptr, nullptr};
  for (int i = 0; i < k; ++i) {
    made[i] = CoverNodeCreate(parts[i]);
    if (!made[i]) {
      for (int j = 0; j < i; ++j) delete made[j];
      return false;
    }
  }
  for (int i = 0; i < 4; ++i) n->child[i] = made[i];
  return true;
}

bool Subtract(CoverNode** pp, const geoRect& r, int depth) {
  CoverNode* n = *pp;
  if (!n || !RectsIntersect(n->rect, r)) return true;
  const geoRect& a = n->rect;
  // Each flag says that an edge of r falls inside the node, leaving a strip uncovered on that
  // side. With none set, r covers the whole node.
  const bool left = r.xmin > a.xmin && r.xmin <= a.xmax;
  const bool right = r.xmax >= a.xmin && r.xmax < a.xmax;
  const bool top = r.ymin > a.ymin && r.ymin <= a.ymax;
  const bool bottom = r.ymax >= a.ymin && r.ymax < a.ymax;
  const int cuts = left + right + top + bottom;
  if (cuts == 0) {
    CoverTreeFree(pp);
    return true;
  }
  if (cuts == 1) {
    // One strip remains, so the subtree is clipped without allocating: for x 0..99 and r starting
    // at x 60, keep ends at 59. It is a copy because ClipTree rewrites the node's rectangle while
    // reading keep.
    geoRect keep = a;
    if (left) keep.xmax = r.xmin - 1;
    if (right) keep.xmin = r.xmax + 1;
    if (top) keep.ymax = r.ymin - 1;
    if (bottom) keep.ymin = r.ymax + 1;
    ClipTree(pp, keep);
    return true;
  }
  if (IsLeaf(n)) {
    if (!Split(n, r)) return false;
    Collapse(pp);
    return true;
  }
  bool ok = true;
  // The call stands before && ok so that a failure in one child doesn't skip its siblings.
  for (auto& c : n->child) ok = Subtract(&c, r, depth > 0 ? depth - 1 : 0) && ok;
  Collapse(pp);
  return ok;
}

std::uint64_t LeafCount(const geoRect& r, std::uint32_t dx, std::uint32_t dy) {
  // Divides before multiplying, so remainders are dropped per axis: 0..100 by 0..50 with divisors
  // 30 and 20 counts 3 * 2 = 6. Callers rule out zero divisors.
  return std::uint64_t{(r.xmax - r.xmin) / dx} * ((r.ymax - r.ymin) / dy);
}

std::uint64_t Count(const CoverNode* n, const geoRect* clip, std::uint32_t dx, std::uint32_t dy) {
  if (!n) return 0;
  if (IsLeaf(n)) {
    if (!clip) return LeafCount(n->rect, dx, dy);
    geoRect r;
    return Intersection(n->rect, *clip, &r) ? LeafCount(r, dx, dy) : 0;
  }
  std::uint64_t sum = 0;
  for (const CoverNode* c : n->child) sum += Count(c, clip, dx, dy);
  return sum;
}

// Sums are kept in 64 bits and capped here, so a huge area reads as the maximum instead of
// wrapping to a small one.
UInt32 Saturate(std::uint64_t v) { return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<UInt32>(v); }

bool Intersects(const CoverNode* n, const geoRect& r) {
  // Skipping the subtree is sound because children never reach outside their parent's rectangle.
  if (!n || !RectsIntersect(n->rect, r)) return false;
  if (IsLeaf(n)) return true;
  for (const CoverNode* c : n->child)
    if (Intersects(c, r)) return true;
  return false;
}

void Visit(const CoverNode* n, CoverVisitor visit, void* context) {
  if (!n) return;
  if (IsLeaf(n)) {
    visit(n->rect, context);
    return;
  }
  for (const CoverNode* c : n->child) Visit(c, visit, context);
}

}  // namespace

bool RectsIntersect(const geoRect& a, const geoRect& b) {
  return a.xmin <= b.xmax && a.xmax >= b.xmin && a.ymin <= b.ymax && a.ymax >= b.ymin;
}

CoverNode* CoverNodeCreate(const geoRect& rect) {
  auto* n = new (std::nothrow) CoverNode;
  if (n) n->rect = rect;
  return n;
}

void CoverTreeFree(CoverNode** root) {
  if (!root || !*root) return;
  for (auto& c : (*root)->child) CoverTreeFree(&c);
  delete *root;
  *root = nullptr;
}

bool CoverTreeSubtract(CoverNode** root, const geoRect& rect, int depth) {
  if (!root) return true;
  return Subtract(root, rect, depth);
}

UInt32 CoverTreeCount(CoverNode* const* root, UInt32 divisorX, UInt32 divisorY) {
  if (!root || !*root || divisorX == 0 || divisorY == 0) return 0;
  return Saturate(Count(*root, nullptr, divisorX, divisorY));
}

UInt32 CoverTreeCountIn(CoverNode* const* root, const geoRect& rect, UInt32 divisorX, UInt32 divisorY) {
  if (!root || !*root || divisorX == 0 || divisorY == 0) return 0;
  return Saturate(Count(*root, &rect, divisorX, divisorY));
}

bool CoverTreeIntersects(CoverNode* const* root, const geoRect& rect) {
  return root && Intersects(*root, rect);
}

void CoverTreeVisit(CoverNode* const* root, CoverVisitor visit, void* context) {
  if (root && visit) Visit(*root, visit, context);
}

}  // namespace maplib::view
