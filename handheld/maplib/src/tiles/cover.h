// The coverage tree: a quadtree of the part of a view that no cached tile
// covers yet. The tree stands for the union of its leaves' rectangles (all
// bounds inclusive); an empty tree (no root) means nothing is left. Every
// call takes the address of the root pointer.
#pragma once

#include "map/geo.h"
#include "map/types.h"

namespace maplib::view {

struct CoverNode {
  geoRect rect{};
  CoverNode* child[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The depth budget callers give CoverTreeSubtract.
inline constexpr int kCoverDepth = 16;

// a.x min <= b.x max, a.x max >= b.x min, likewise y (inclusive bounds).
bool RectsIntersect(const geoRect& a, const geoRect& b);

// A new leaf; null when memory is short.
CoverNode* CoverNodeCreate(const geoRect& rect);
// Frees the subtree and clears the pointer.
void CoverTreeFree(CoverNode** root);
// Removes the rectangle from the covered area. The tree stays exact whatever
// the depth budget: a node whose budget is spent is still descended into or
// split, since treating it as a leaf would either cover again what was
// removed or drop what is still uncovered. False when memory for new
// children could not be had; that leaf is kept whole, so the tree then
// covers more than it should, never less.
bool CoverTreeSubtract(CoverNode** root, const geoRect& rect, int depth);
// The area of the leaves: per leaf ((x max - x min) / divisorX) * ((y max -
// y min) / divisorY), integer division, summed. 0 for no tree or a zero
// divisor. Each axis goes with its own divisor.
UInt32 CoverTreeCount(CoverNode* const* root, UInt32 divisorX, UInt32 divisorY);
// The same with each leaf clipped to the rectangle first (leaves that do not
// meet it count 0).
UInt32 CoverTreeCountIn(CoverNode* const* root, const geoRect& rect, UInt32 divisorX, UInt32 divisorY);
// True when the rectangle meets some leaf.
bool CoverTreeIntersects(CoverNode* const* root, const geoRect& rect);
// Calls the callback with each leaf's rectangle.
using CoverVisitor = void (*)(const geoRect& leaf, void* context);
void CoverTreeVisit(CoverNode* const* root, CoverVisitor visit, void* context);

}  // namespace maplib::view
