// Outlines: shapes given as closed polygons in fine fixed-point units, filled
// by pixel centres. Geometric pens, widened paths and polygon regions all
// come down to such a set of edges, filled once, so each pixel is written
// once whatever the overlaps.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "internal.h"

namespace platform::gdi {

// 1/256 of a pixel. Pixel (x, y) has its centre at ((x + 1/2) kSub,
// (y + 1/2) kSub). Device coordinates (int32) times kSub stay below 2^40, so
// the products of two coordinate differences fit 128 bits and the steppers
// below stay in 64 bits.
constexpr std::int64_t kSub = 256;

// A box: in pixels the rows [top, bottom) and columns [left, right) a fill
// may touch; in kSub units the box strokes are culled to.
struct Box {
  std::int64_t left, top, right, bottom;
};

// Adds the closed polygon through pts (kSub units) to the edges.
void AddPolygon(std::vector<FEdge>& edges, const std::int64_t* xs, const std::int64_t* ys, std::size_t n);

namespace outline_detail {
struct Active {
  std::int64_t rowEnd;  // first row no longer crossed
  std::int64_t q;       // crossing column of the current row
  std::int64_t r;       // q * d - n, in [0, d)
  std::int64_t a, b;    // kSub * dx = a * d + b, 0 <= b < d
  std::int64_t d;       // kSub * dy
  int dir;
};
struct Pending {
  std::int64_t rowFirst;
  Active act;
};
// Each edge's first row in the box and its stepper there; false for none.
bool StartEdge(const FEdge& e, const Box& box, Pending* out);
// The stepper of the edge from (xt, yt) down to (xb, yb) at row y.
void InitStepper(std::int64_t xt, std::int64_t yt, std::int64_t xb, std::int64_t yb, std::int64_t y, Active* a);
// The first row whose centre line lies at or below y (kSub units).
inline std::int64_t CeilDivRow(std::int64_t y) {
  const std::int64_t a = y - kSub / 2, q = a / kSub;
  return q + ((a % kSub != 0 && a > 0) ? 1 : 0);
}
}  // namespace outline_detail

// Calls span(y, x0, x1) for each run of pixels [x0, x1) of row y inside the
// box whose centres lie inside the edges by the rule (non-zero winding, or
// even-odd), rows from top to bottom, runs from left to right. A centre on
// a left or top edge is inside, on a right or bottom edge outside. Each
// row's crossings are stepped from the row before in 64 bits; only the
// first row of an edge is found with a 128-bit division, so rows above the
// box cost nothing and far-off points move no pixel.
template <class Span>
void FillEdgesWith(const std::vector<FEdge>& edges, bool winding, const Box& box, Span span) {
  using outline_detail::Active;
  using outline_detail::Pending;
  if (box.left >= box.right || box.top >= box.bottom) return;
  std::vector<Pending> pending;
  pending.reserve(edges.size());
  for (const FEdge& e : edges) {
    Pending p;
    if (outline_detail::StartEdge(e, box, &p)) pending.push_back(p);
  }
  if (pending.empty()) return;
  std::sort(pending.begin(), pending.end(),
            [](const Pending& a, const Pending& b) { return a.rowFirst > b.rowFirst; });  // next at the back
  std::vector<Active> active;
  std::int64_t y = pending.back().rowFirst;
  while (y < box.bottom) {
    while (!pending.empty() && pending.back().rowFirst == y) {
      active.push_back(pending.back().act);
      pending.pop_back();
    }
    // Edges are kept in crossing order; from one row to the next they move
    // little, so an insertion sort is all but a pass over them.
    for (std::size_t i = 1; i < active.size(); ++i) {
      const Active e = active[i];
      std::size_t j = i;
      while (j > 0 && active[j - 1].q > e.q) {
        active[j] = active[j - 1];
        --j;
      }
      active[j] = e;
    }
    int state = 0;
    for (std::size_t i = 0; i + 1 < active.size(); ++i) {
      state += winding ? active[i].dir : 1;
      const bool inside = winding ? state != 0 : (state & 1) != 0;
      if (!inside) continue;
      const std::int64_t a = std::max(active[i].q, box.left), b = std::min(active[i + 1].q, box.right);
      if (a < b) span(static_cast<int>(y), static_cast<int>(a), static_cast<int>(b));
    }
    ++y;
    std::size_t k = 0;
    for (std::size_t i = 0; i < active.size(); ++i) {
      Active e = active[i];
      if (e.rowEnd <= y) continue;
      // n grows by a d + b: the ceiling by a, and by one more when the
      // remainder does not cover b.
      e.q += e.a;
      if (e.b > e.r) {
        ++e.q;
        e.r += e.d - e.b;
      } else {
        e.r -= e.b;
      }
      active[k++] = e;
    }
    active.resize(k);
    if (active.empty()) {
      if (pending.empty()) break;
      y = pending.back().rowFirst;
    }
  }
}

// A stroke's pen, as geometry: the width in pixels, the end cap and join
// (PS_ENDCAP_*, PS_JOIN_*) and the dash pattern in pixels (empty: solid).
struct StrokePen {
  double width = 1;
  int cap = PS_ENDCAP_ROUND;
  int join = PS_JOIN_ROUND;
  std::vector<double> dashes;  // on, off, on, ... lengths along the line
};

// The miter limit: a miter join whose miter length (from the inner to the
// outer corner) exceeds this many widths is drawn bevelled.
constexpr double kMiterLimit = 10.0;

struct DPoint {
  double x, y;
};

// The pen of a context's geometric pen (or a wide pen widened by a path).
StrokePen PenGeometry(const Pen& pen);

// Adds the outline of the stroke of one figure (points in pixel
// coordinates, a point at the centre of its pixel) to the edges: segment
// bodies, joins at interior points (and every point of a closed figure),
// caps at the ends of an open one, each dash cut with its own caps. The
// pieces all turn the same way, so their non-zero fill is their union.
// `phase` is how far into the dash pattern the figure starts; it comes back
// advanced by the figure's length. Pieces whose box misses `cull` (in
// kSub units) are left out.
void AddStroke(PieceSet& pieces, const DPoint* pts, std::size_t n, bool closed, const StrokePen& pen, double* phase,
               const Box& cull);

// The pixels of the union of the pieces within the box (pixels), as runs
// [x0, x1) of row y, rows from top to bottom, runs in a row from left to
// right, neither overlapping nor touching. Each piece is convex, so a row
// crosses it in one run, found with the steppers of FillEdgesWith: a pixel
// is in exactly when the non-zero fill of the pieces' edges (all turning
// the same way) would take it.
struct Run {
  int y, x0, x1;
};
void PieceRuns(const PieceSet& pieces, const Box& box, std::vector<Run>& runs);

// Fills the pieces with the pen colour of the context under its ROP2 code,
// within the target: how every geometric pen draws, each pixel once.
void FillWithPen(const DC& dc, const Target& t, const PieceSet& pieces, COLORREF colour);
// Fills the edges by the rule, or the pieces, with the context's brush
// within the target.
void FillWithBrush(const DC& dc, const Target& t, const std::vector<FEdge>& edges, bool winding);
void FillWithBrush(const DC& dc, const Target& t, const PieceSet& pieces);

// The box (kSub units) that strokes are culled to: the target grown by a
// margin of a few pixels.
Box CullBox(const Target& t);

// Draws the figure with the context's geometric pen.
void StrokeGeometric(const DC& dc, const Target& t, const POINT* pts, std::size_t n, bool closed, double* phase);
void StrokeGeometric(const DC& dc, const Target& t, const DPoint* pts, std::size_t n, bool closed, double* phase);

// Path recording (path.cpp): while a path is open, the line calls add to it
// instead of drawing.
void PathMoveTo(DC& dc, int x, int y);
void PathLineTo(DC& dc, int x, int y);
void PathPolyline(DC& dc, const POINT* pts, int n, bool closed);

}  // namespace platform::gdi
