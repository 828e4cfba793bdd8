// Outlines: the edge filler's steppers, and strokes of geometric pens as
// pieces (segment bodies, joins, caps) whose union is the stroke.
#include "outline.h"

#include <cmath>

namespace platform::gdi {
namespace outline_detail {

__extension__ using i128 = __int128;

namespace {
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return q + ((a % b != 0 && a > 0) ? 1 : 0);
}
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  const std::int64_t q = a / b;
  return q - ((a % b != 0 && a < 0) ? 1 : 0);
}
}  // namespace

// The stepper of an edge from (xt, yt) down to (xb, yb) at row y: q the
// first column whose centre is at or right of the edge on the row's centre
// line, c = ceil(n / d) with n = (xt - kSub/2) dy + (y kSub + kSub/2 - yt) dx
// and d = kSub dy. Coordinates below 2^23 pixels keep n in 64 bits.
void InitStepper(std::int64_t xt, std::int64_t yt, std::int64_t xb, std::int64_t yb, std::int64_t y, Active* a) {
  const std::int64_t dx = xb - xt, dy = yb - yt;
  a->d = kSub * dy;
  const std::int64_t u = xt - kSub / 2, v = y * kSub + kSub / 2 - yt;
  constexpr std::int64_t kSmall = std::int64_t{1} << 31;
  if (std::abs(u) < kSmall && std::abs(v) < kSmall && std::abs(dx) < kSmall && dy < kSmall) {
    const std::int64_t n = u * dy + v * dx;
    const std::int64_t q = CeilDiv(n, a->d);
    a->q = q;
    a->r = q * a->d - n;
  } else {
    const i128 n = i128{u} * dy + i128{v} * dx;
    i128 q = n / a->d;
    if (n % a->d != 0 && n > 0) ++q;
    a->q = static_cast<std::int64_t>(q);
    a->r = static_cast<std::int64_t>(q * a->d - n);
  }
  a->a = FloorDiv(kSub * dx, a->d);
  a->b = kSub * dx - a->a * a->d;
}

bool StartEdge(const FEdge& e, const Box& box, Pending* out) {
  if (e.y0 == e.y1) return false;
  const bool down = e.y1 > e.y0;
  const std::int64_t xt = down ? e.x0 : e.x1, yt = down ? e.y0 : e.y1;
  const std::int64_t xb = down ? e.x1 : e.x0, yb = down ? e.y1 : e.y0;
  // Row y is crossed when its centre line y kSub + kSub/2 lies in [yt, yb).
  const std::int64_t first = std::max(CeilDiv(yt - kSub / 2, kSub), box.top);
  const std::int64_t end = std::min(CeilDiv(yb - kSub / 2, kSub), box.bottom);
  if (first >= end) return false;
  Active& a = out->act;
  InitStepper(xt, yt, xb, yb, first, &a);
  a.rowEnd = end;
  a.dir = down ? 1 : -1;
  out->rowFirst = first;
  return true;
}

}  // namespace outline_detail

void AddPolygon(std::vector<FEdge>& edges, const std::int64_t* xs, const std::int64_t* ys, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = i + 1 == n ? 0 : i + 1;
    if (ys[i] != ys[j]) edges.push_back(FEdge{xs[i], ys[i], xs[j], ys[j]});
  }
}

namespace {

constexpr double kPi = 3.14159265358979323846;

// The unit circle as n points, n a multiple of 4 from 8 to 512, made once
// (under the library's lock, as every drawing call is).
const std::vector<DPoint>& UnitCircle(int n) {
  static std::vector<DPoint> tables[129];
  std::vector<DPoint>& t = tables[n / 4];
  if (t.empty()) {
    for (int i = 0; i < n; ++i) t.push_back(DPoint{std::cos(2 * kPi * i / n), std::sin(2 * kPi * i / n)});
  }
  return t;
}

// Pieces are built in kSub units (doubles), each a small convex polygon;
// pieces whose box misses the cull box are left out.
struct Pieces {
  PieceSet& out;
  Box cull;
  void Add(const DPoint* p, std::size_t n) {
    if (n < 3) return;
    double minx = p[0].x, maxx = p[0].x, miny = p[0].y, maxy = p[0].y;
    for (std::size_t i = 1; i < n; ++i) {
      minx = std::min(minx, p[i].x), maxx = std::max(maxx, p[i].x);
      miny = std::min(miny, p[i].y), maxy = std::max(maxy, p[i].y);
    }
    if (maxx < double(cull.left) || minx > double(cull.right) || maxy < double(cull.top) ||
        miny > double(cull.bottom))
      return;
    for (std::size_t i = 0; i < n; ++i) {
      out.xs.push_back(std::llround(p[i].x));
      out.ys.push_back(std::llround(p[i].y));
    }
    out.ends.push_back(static_cast<std::uint32_t>(out.xs.size()));
  }
  void Disc(DPoint c, double r) {
    if (r <= 0) return;
    // Enough sides that the chords stay within 1/8 pixel of the circle.
    const double tol = kSub / 8.0;
    int n = 8;
    if (r > tol) n = static_cast<int>(std::ceil(kPi / std::acos(1 - tol / r)));
    n = std::clamp((n + 3) / 4 * 4, 8, 512);
    const std::vector<DPoint>& unit = UnitCircle(n);
    DPoint p[512];
    for (int i = 0; i < n; ++i) p[i] = DPoint{c.x + r * unit[static_cast<std::size_t>(i)].x, c.y + r * unit[static_cast<std::size_t>(i)].y};
    Add(p, static_cast<std::size_t>(n));
  }
};

DPoint Sub(DPoint a, DPoint b) { return DPoint{a.x - b.x, a.y - b.y}; }
DPoint AddP(DPoint a, DPoint b) { return DPoint{a.x + b.x, a.y + b.y}; }
DPoint Mul(DPoint a, double k) { return DPoint{a.x * k, a.y * k}; }
double Len(DPoint a) { return std::hypot(a.x, a.y); }

// One open polyline (a dash, or an undashed figure) or a closed figure,
// points distinct from their neighbours, in kSub units.
void StrokeRun(Pieces& out, const std::vector<DPoint>& p, bool closed, const StrokePen& pen) {
  const double h = pen.width * kSub / 2;
  const std::size_t n = p.size();
  if (n == 0) return;
  if (n == 1) {
    // A stroke of no length: the dot its caps make.
    if (pen.cap == PS_ENDCAP_ROUND) {
      out.Disc(p[0], h);
    } else if (pen.cap == PS_ENDCAP_SQUARE) {
      const DPoint q[4] = {{p[0].x - h, p[0].y - h}, {p[0].x + h, p[0].y - h}, {p[0].x + h, p[0].y + h},
                           {p[0].x - h, p[0].y + h}};
      out.Add(q, 4);
    }
    return;
  }
  const std::size_t segs = closed ? n : n - 1;
  auto dir = [&](std::size_t i) {
    const DPoint d = Sub(p[(i + 1) % n], p[i]);
    return Mul(d, 1 / Len(d));
  };
  for (std::size_t i = 0; i < segs; ++i) {
    const DPoint d = dir(i), nrm{-d.y * h, d.x * h};
    DPoint a = p[i], b = p[(i + 1) % n];
    if (!closed && pen.cap == PS_ENDCAP_SQUARE) {
      if (i == 0) a = Sub(a, Mul(d, h));
      if (i + 1 == segs) b = AddP(b, Mul(d, h));
    }
    const DPoint q[4] = {AddP(a, nrm), AddP(b, nrm), Sub(b, nrm), Sub(a, nrm)};
    out.Add(q, 4);
  }
  // Joins: at the interior points, and at every point of a closed figure.
  for (std::size_t k = closed ? 0 : 1; k < (closed ? n : n - 1); ++k) {
    const DPoint v = p[k];
    if (pen.join == PS_JOIN_ROUND) {
      out.Disc(v, h);
      continue;
    }
    const DPoint d1 = dir((k + segs - 1) % segs), d2 = dir(k % segs);
    const double cross = d1.x * d2.y - d1.y * d2.x, dot = d1.x * d2.x + d1.y * d2.y;
    if (std::abs(cross) < 1e-9) continue;  // straight on, or turned right back
    const double s = cross > 0 ? -1 : 1;     // the outer side of the turn
    const DPoint n1{-d1.y * h * s, d1.x * h * s}, n2{-d2.y * h * s, d2.x * h * s};
    if (pen.join == PS_JOIN_MITER && std::sqrt(2 / (1 + dot)) <= kMiterLimit) {
      const DPoint tip = AddP(v, Mul(AddP(n1, n2), 1 / (1 + dot)));
      const DPoint q[4] = {v, AddP(v, n1), tip, AddP(v, n2)};
      out.Add(q, 4);
    } else {
      const DPoint q[3] = {v, AddP(v, n1), AddP(v, n2)};
      out.Add(q, 3);
    }
  }
  if (!closed && pen.cap == PS_ENDCAP_ROUND) {
    out.Disc(p.front(), h);
    out.Disc(p.back(), h);
  }
}

// The parameters [t0, t1] of the segment a + t (b - a), t in [0, 1], that
// lie in the box; false for none.
bool ClipSegment(DPoint a, DPoint b, const Box& box, double* t0, double* t1) {
  double lo = 0, hi = 1;
  const double d[2] = {b.x - a.x, b.y - a.y}, s[2] = {a.x, a.y};
  const double mn[2] = {double(box.left), double(box.top)}, mx[2] = {double(box.right), double(box.bottom)};
  for (int k = 0; k < 2; ++k) {
    if (d[k] == 0) {
      if (s[k] < mn[k] || s[k] > mx[k]) return false;
      continue;
    }
    double u = (mn[k] - s[k]) / d[k], v = (mx[k] - s[k]) / d[k];
    if (u > v) std::swap(u, v);
    lo = std::max(lo, u);
    hi = std::min(hi, v);
  }
  *t0 = lo;
  *t1 = hi;
  return lo <= hi;
}

// Cuts the polyline into its dashes and strokes each. Parts of a segment
// outside the cull box advance the pattern arithmetically, so a line
// billions of pixels long cuts only the dashes that can be seen.
void StrokeDashed(Pieces& out, const std::vector<DPoint>& p, const StrokePen& pen, double* phase) {
  const std::vector<double>& len = pen.dashes;
  double period = 0;
  for (double l : len) period += l;
  double pos = std::fmod(*phase, period);
  if (pos < 0) pos += period;
  std::size_t idx = 0;
  while (pos >= len[idx]) {
    pos -= len[idx];
    idx = (idx + 1) % len.size();
  }
  double rem = len[idx] - pos;  // pixels left in the current dash or gap
  auto on = [&] { return idx % 2 == 0; };
  auto advance = [&](double dist) {  // through the pattern without cutting
    if (dist < rem) {
      rem -= dist;
      return;
    }
    dist -= rem;
    idx = (idx + 1) % len.size();
    dist = std::fmod(dist, period);
    while (dist >= len[idx]) {
      dist -= len[idx];
      idx = (idx + 1) % len.size();
    }
    rem = len[idx] - dist;
  };
  std::vector<DPoint> dash;
  auto flush = [&] {
    // Cuts may fall on a point of the line: no point twice in a row.
    std::size_t k = 0;
    for (std::size_t i = 0; i < dash.size(); ++i) {
      if (k > 0 && dash[i].x == dash[k - 1].x && dash[i].y == dash[k - 1].y) continue;
      dash[k++] = dash[i];
    }
    dash.resize(k);
    if (!dash.empty()) StrokeRun(out, dash, false, pen);
    dash.clear();
  };
  if (on()) dash.push_back(p[0]);
  const double unit = kSub;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    const DPoint a = p[i], b = p[i + 1];
    const double l = Len(Sub(b, a)) / unit;  // pixels
    double t0 = 0, t1 = 0;
    const bool seen = ClipSegment(a, b, out.cull, &t0, &t1);
    auto at = [&](double d) { return AddP(a, Mul(Sub(b, a), d / l)); };
    double done = 0;
    if (!seen || t0 > 0) {
      const double skip = seen ? t0 * l : l;
      const bool wasOn = on();
      advance(skip);
      done = skip;
      if (wasOn) flush();
      if (on()) dash.assign(1, at(done));
      if (!seen) {
        if (on()) dash.assign(1, b);
        continue;
      }
    }
    const double end = t1 * l;
    while (end - done >= rem) {
      done += rem;
      const DPoint c = at(done);
      if (on()) {
        dash.push_back(c);
        flush();
      } else {
        dash.assign(1, c);
      }
      idx = (idx + 1) % len.size();
      rem = len[idx];
    }
    rem -= end - done;
    if (t1 < 1) {
      if (on()) {
        dash.push_back(at(end));
        flush();
      }
      advance(l - end);
      if (on()) dash.assign(1, b);
    } else if (on()) {
      dash.push_back(b);
    }
  }
  if (on() && dash.size() > 1) flush();
  double total = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) total += Len(Sub(p[i + 1], p[i])) / unit;
  *phase = std::fmod(*phase + total, period);
}

}  // namespace

StrokePen PenGeometry(const Pen& pen) {
  StrokePen s;
  s.width = std::clamp(pen.width, 1, 1 << 24);
  s.cap = pen.geometric ? pen.cap : PS_ENDCAP_ROUND;
  s.join = pen.geometric ? pen.join : PS_JOIN_ROUND;
  // Dashes in widths: PS_DASH 3 on 1 off, PS_DOT 1 on 1 off, PS_DASHDOT
  // 3 1 1 1, PS_DASHDOTDOT 3 1 1 1 1 1. Caps are added to each dash.
  static const std::vector<double> kStyles[] = {{}, {3, 1}, {1, 1}, {3, 1, 1, 1}, {3, 1, 1, 1, 1, 1}};
  if (pen.style >= PS_DASH && pen.style <= PS_DASHDOTDOT) {
    for (double l : kStyles[pen.style]) s.dashes.push_back(l * s.width);
  }
  return s;
}

void AddStroke(PieceSet& pieces, const DPoint* pts, std::size_t n, bool closed, const StrokePen& pen, double* phase,
               const Box& cull) {
  Pieces out{pieces, cull};
  std::vector<DPoint> p;
  p.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    const DPoint q{(pts[i].x + 0.5) * kSub, (pts[i].y + 0.5) * kSub};
    if (p.empty() || q.x != p.back().x || q.y != p.back().y) p.push_back(q);
  }
  if (closed && p.size() > 1 && p.front().x == p.back().x && p.front().y == p.back().y) p.pop_back();
  if (p.empty()) return;
  if (pen.dashes.empty() || p.size() == 1) {
    StrokeRun(out, p, closed && p.size() > 2, pen);
    return;
  }
  if (closed) p.push_back(p.front());
  StrokeDashed(out, p, pen, phase);
}

Box CullBox(const Target& t) {
  const std::int64_t m = 4;
  return Box{(t.left - m) * kSub, (t.top - m) * kSub, (std::int64_t{t.right} + m) * kSub,
             (std::int64_t{t.bottom} + m) * kSub};
}

namespace {

// One side of a convex piece from its top vertex down to its bottom one,
// stepping `dir` through the vertices.
struct Chain {
  const std::int64_t* x;
  const std::int64_t* y;
  std::size_t n, cur;
  int dir;
  std::int64_t end = 0;  // first row past the current edge
  bool started = false;
  outline_detail::Active st{};
  std::size_t Next(std::size_t i) const { return dir > 0 ? (i + 1 == n ? 0 : i + 1) : (i == 0 ? n - 1 : i - 1); }
  std::int64_t At(std::int64_t row) {
    if (started && row < end) {
      // the next row of the same edge
      st.q += st.a;
      if (st.b > st.r) {
        ++st.q;
        st.r += st.d - st.b;
      } else {
        st.r -= st.b;
      }
      return st.q;
    }
    for (std::size_t guard = 0; guard < n; ++guard) {
      const std::size_t nx = Next(cur);
      const std::int64_t e = outline_detail::CeilDivRow(y[nx]);
      if (y[nx] > y[cur] && row < e) {
        outline_detail::InitStepper(x[cur], y[cur], x[nx], y[nx], row, &st);
        end = e;
        started = true;
        cur = nx;
        return st.q;
      }
      cur = nx;
    }
    return st.q;
  }
};

}  // namespace

void PieceRuns(const PieceSet& ps, const Box& box, std::vector<Run>& runs) {
  runs.clear();
  if (box.left >= box.right || box.top >= box.bottom) return;
  thread_local std::vector<Run> raw;
  thread_local std::vector<std::uint32_t> count;
  raw.clear();
  std::int64_t minRow = box.bottom, maxRow = box.top - 1;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < ps.ends.size(); begin = ps.ends[i++]) {
    const std::size_t n = ps.ends[i] - begin;
    if (n < 3) continue;
    const std::int64_t* x = ps.xs.data() + begin;
    const std::int64_t* y = ps.ys.data() + begin;
    std::size_t top = 0, bottom = 0;
    for (std::size_t k = 1; k < n; ++k) {
      if (y[k] < y[top]) top = k;
      if (y[k] > y[bottom]) bottom = k;
    }
    const std::int64_t first = std::max(outline_detail::CeilDivRow(y[top]), box.top);
    const std::int64_t last = std::min(outline_detail::CeilDivRow(y[bottom]), box.bottom);
    if (first >= last) continue;
    Chain a{x, y, n, top, 1}, b{x, y, n, top, -1};
    for (std::int64_t row = first; row < last; ++row) {
      const std::int64_t qa = a.At(row), qb = b.At(row);
      const std::int64_t l = std::max(std::min(qa, qb), box.left), r = std::min(std::max(qa, qb), box.right);
      if (l >= r) continue;
      raw.push_back(Run{static_cast<int>(row), static_cast<int>(l), static_cast<int>(r)});
      minRow = std::min(minRow, row);
      maxRow = std::max(maxRow, row);
    }
  }
  if (raw.empty()) return;
  // Runs by row (a counting sort), then by column within a row, merged.
  const auto rows = static_cast<std::size_t>(maxRow - minRow + 1);
  count.assign(rows + 1, 0);
  for (const Run& r : raw) ++count[static_cast<std::size_t>(r.y - minRow) + 1];
  for (std::size_t k = 1; k <= rows; ++k) count[k] += count[k - 1];
  thread_local std::vector<Run> sorted;
  sorted.resize(raw.size());
  for (const Run& r : raw) sorted[count[static_cast<std::size_t>(r.y - minRow)]++] = r;
  std::size_t at = 0;
  while (at < sorted.size()) {
    std::size_t stop = at + 1;
    while (stop < sorted.size() && sorted[stop].y == sorted[at].y) ++stop;
    for (std::size_t i = at + 1; i < stop; ++i) {
      const Run r = sorted[i];
      std::size_t j = i;
      while (j > at && sorted[j - 1].x0 > r.x0) {
        sorted[j] = sorted[j - 1];
        --j;
      }
      sorted[j] = r;
    }
    Run cur = sorted[at];
    for (std::size_t i = at + 1; i < stop; ++i) {
      if (sorted[i].x0 <= cur.x1) {
        cur.x1 = std::max(cur.x1, sorted[i].x1);
      } else {
        runs.push_back(cur);
        cur = sorted[i];
      }
    }
    runs.push_back(cur);
    at = stop;
  }
}

void FillWithPen(const DC& dc, const Target& t, const PieceSet& pieces, COLORREF colour) {
  if (t.Empty() || pieces.ends.empty()) return;
  thread_local std::vector<Run> runs;
  PieceRuns(pieces, Box{t.left, t.top, t.right, t.bottom}, runs);
  const std::uint32_t v = ToNative(*t.bmp, colour);
  WithPix(dc, *t.bmp, [&](auto pix) {
    for (const Run& r : runs) pix.Fill(r.y, r.x0, r.x1, v);
  });
}

void FillWithBrush(const DC& dc, const Target& t, const PieceSet& pieces) {
  if (t.Empty() || pieces.ends.empty() || dc.brush->hollow) return;
  thread_local std::vector<Run> runs;
  PieceRuns(pieces, Box{t.left, t.top, t.right, t.bottom}, runs);
  const bool solid = BrushIsSolid(dc);
  const std::uint32_t v = solid ? ToNative(*t.bmp, dc.brush->color) : 0;
  WithPix(dc, *t.bmp, [&](auto pix) {
    for (const Run& r : runs) {
      if (solid) {
        pix.Fill(r.y, r.x0, r.x1, v);
        continue;
      }
      for (int x = r.x0; x < r.x1; ++x) pix.Put(x, r.y, BrushValue(dc, *t.bmp, x, r.y));
    }
  });
}

void FillWithBrush(const DC& dc, const Target& t, const std::vector<FEdge>& edges, bool winding) {
  if (t.Empty() || edges.empty() || dc.brush->hollow) return;
  const bool solid = BrushIsSolid(dc);
  const std::uint32_t v = solid ? ToNative(*t.bmp, dc.brush->color) : 0;
  WithPix(dc, *t.bmp, [&](auto pix) {
    FillEdgesWith(edges, winding, Box{t.left, t.top, t.right, t.bottom}, [&](int y, int x0, int x1) {
      if (solid) {
        pix.Fill(y, x0, x1, v);
        return;
      }
      for (int x = x0; x < x1; ++x) pix.Put(x, y, BrushValue(dc, *t.bmp, x, y));
    });
  });
}

void StrokeGeometric(const DC& dc, const Target& t, const POINT* pts, std::size_t n, bool closed, double* phase) {
  std::vector<DPoint> p(n);
  for (std::size_t i = 0; i < n; ++i) p[i] = DPoint{double(pts[i].x), double(pts[i].y)};
  StrokeGeometric(dc, t, p.data(), n, closed, phase);
}

void StrokeGeometric(const DC& dc, const Target& t, const DPoint* p, std::size_t n, bool closed, double* phase) {
  const Pen& pen = *dc.pen;
  if (pen.style == PS_NULL || n == 0) return;
  StrokePen geo = PenGeometry(pen);
  thread_local PieceSet pieces;
  pieces.xs.clear();
  pieces.ys.clear();
  pieces.ends.clear();
  const Box cull = t.Empty() ? Box{0, 0, -1, -1} : CullBox(t);
  // Culled by the box grown by the pen, so pieces reaching into it stay.
  const auto reach = static_cast<std::int64_t>(std::ceil(geo.width * kMiterLimit)) * kSub;
  const Box grown{cull.left - reach, cull.top - reach, cull.right + reach, cull.bottom + reach};
  AddStroke(pieces, p, n, closed, geo, phase, grown);
  FillWithPen(dc, t, pieces, pen.color);
}

}  // namespace platform::gdi
