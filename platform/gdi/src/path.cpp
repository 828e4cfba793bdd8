// Paths (BeginPath .. EndPath, WidenPath, FillPath) and polygon regions,
// with the clip masks a selected polygon region gives.
#include <cmath>

#include "outline.h"

namespace platform::gdi {
namespace {

// A figure's points as a closed polygon with its vertices on pixel corners,
// as Polygon takes them.
void AddFigure(std::vector<FEdge>& edges, const std::vector<POINT>& pts) {
  std::vector<std::int64_t> xs(pts.size()), ys(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    xs[i] = std::int64_t{pts[i].x} * kSub;
    ys[i] = std::int64_t{pts[i].y} * kSub;
  }
  AddPolygon(edges, xs.data(), ys.data(), pts.size());
}

}  // namespace

// A figure begins with the first LineTo after MoveToEx (or after a
// Polyline or Polygon, which leave the current position alone), so a lone
// MoveToEx adds nothing.
void PathMoveTo(DC& dc, int x, int y) {
  dc.pos = {x, y};
  dc.path.lineOpen = false;
}

void PathLineTo(DC& dc, int x, int y) {
  std::vector<PathFigure>& f = dc.path.figures;
  if (!dc.path.lineOpen) f.push_back(PathFigure{{dc.pos}, false});
  f.back().points.push_back(POINT{x, y});
  dc.path.lineOpen = true;
  dc.pos = {x, y};
}

void PathPolyline(DC& dc, const POINT* pts, int n, bool closed) {
  dc.path.figures.push_back(PathFigure{std::vector<POINT>(pts, pts + n), closed});
  dc.path.lineOpen = false;
}

const ClipMask* MaskOf(const DC& dc) {
  if (!dc.clipShape || dc.surface == nullptr) return nullptr;
  const Bitmap& s = *dc.surface;
  // The mask depends only on the region and the surface's size.
  if (dc.clipMask && dc.clipMask->width == s.width && dc.clipMask->height == s.height) return dc.clipMask.get();
  auto m = std::make_shared<ClipMask>();
  m->width = s.width;
  m->height = s.height;
  m->start.assign(static_cast<std::size_t>(s.height) + 1, 0);
  std::vector<FEdge> edges;
  AddFigure(edges, dc.clipShape->points);
  int row = 0;
  FillEdgesWith(edges, dc.clipShape->mode == WINDING, Box{0, 0, s.width, s.height}, [&](int y, int x0, int x1) {
    while (row < y) m->start[static_cast<std::size_t>(++row)] = static_cast<std::uint32_t>(m->runs.size());
    m->runs.emplace_back(x0, x1);
  });
  while (row < s.height) m->start[static_cast<std::size_t>(++row)] = static_cast<std::uint32_t>(m->runs.size());
  dc.clipMask = std::move(m);
  return dc.clipMask.get();
}

}  // namespace platform::gdi

using namespace platform::gdi;

BOOL BeginPath(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  dc->path = Path{};
  dc->pathState = 1;
  return TRUE;
}

BOOL EndPath(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || dc->pathState != 1) return FALSE;
  dc->pathState = 2;
  return TRUE;
}

BOOL AbortPath(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc) return FALSE;
  dc->path = Path{};
  dc->pathState = 0;
  return TRUE;
}

BOOL WidenPath(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || dc->pathState != 2) return FALSE;
  const Pen& pen = *dc->pen;
  if (pen.style == PS_NULL || (!pen.geometric && pen.width <= 1)) return FALSE;
  const StrokePen geo = PenGeometry(pen);
  // Pieces that cannot reach the surface are left out of the outline.
  const Target t = TargetOf(*dc);
  const auto reach = static_cast<std::int64_t>(std::ceil(geo.width * kMiterLimit) + 4) * kSub;
  const Box cull = t.Empty() ? Box{0, 0, -1, -1}
                             : Box{t.left * kSub - reach, t.top * kSub - reach, std::int64_t{t.right} * kSub + reach,
                                   std::int64_t{t.bottom} * kSub + reach};
  PieceSet outline;
  for (const PathFigure& f : dc->path.figures) {
    std::vector<DPoint> p(f.points.size());
    for (std::size_t i = 0; i < p.size(); ++i) p[i] = DPoint{double(f.points[i].x), double(f.points[i].y)};
    double phase = 0;
    AddStroke(outline, p.data(), p.size(), f.closed, geo, &phase, cull);
  }
  dc->path.figures.clear();
  dc->path.outline = std::move(outline);
  dc->path.widened = true;
  return TRUE;
}

BOOL FillPath(HDC hdc) {
  GDI_LOCK();
  DC* dc = FindDC(hdc);
  if (!dc || dc->pathState != 2) return FALSE;
  Path path = std::move(dc->path);
  dc->path = Path{};
  dc->pathState = 0;
  if (!dc->surface) return TRUE;
  // A widened path is the union of the pen's pieces: always non-zero.
  if (path.widened) {
    FillWithBrush(*dc, TargetOf(*dc), path.outline);
    return TRUE;
  }
  std::vector<FEdge> edges;
  for (const PathFigure& f : path.figures) AddFigure(edges, f.points);
  FillWithBrush(*dc, TargetOf(*dc), edges, dc->polyFillMode == WINDING);
  return TRUE;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int mode) {
  if ((mode != ALTERNATE && mode != WINDING) || count < 0 || (count > 0 && points == nullptr)) return nullptr;
  GDI_LOCK();
  auto* r = new Region;
  if (count >= 3) {
    LONG l = points[0].x, t = points[0].y, rt = l, b = t;
    for (int i = 1; i < count; ++i) {
      l = std::min(l, points[i].x), rt = std::max(rt, points[i].x);
      t = std::min(t, points[i].y), b = std::max(b, points[i].y);
    }
    r->rect = {l, t, rt, b};
    auto shape = std::make_shared<RegionShape>();
    shape->points.assign(points, points + count);
    shape->mode = mode;
    r->shape = std::move(shape);
  }
  return ToHandle(RegisterObject(r));
}
