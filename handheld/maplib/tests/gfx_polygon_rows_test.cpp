// The polygon filler's rows against a plain model of them: every scan line's
// crossings worked out on their own by one exact division each, the runs
// taken by the non-zero winding rule. The filler steps its edges from row to
// row (in fixed point where that is exact, by quotient and remainder where it
// is not), walks convex and other monotone shapes down their two chains and
// hands the rows to the surface in batches; none of that may move a pixel or
// the position it leaves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/pen_cache.h"
#include "testing/canvas.h"

namespace {

__extension__ using Wide = __int128;

constexpr int kWidth = 64, kHeight = 48;

struct RefEdge {
  Int32 xTop, yTop, xBottom, yBottom;
  bool down;
};

// x of the edge on row y: the nearest pixel to the exact crossing, halves
// toward +x.
Int32 RefX(const RefEdge& e, Int32 y) {
  const Wide num = 2 * (Wide{e.xBottom} - e.xTop) * (Wide{y} - e.yTop) + (Wide{e.yBottom} - e.yTop);
  const Wide den = 2 * (Wide{e.yBottom} - e.yTop);
  Wide q = num / den;
  if (num % den != 0 && num < 0) --q;
  return static_cast<Int32>(e.xTop + q);
}

struct Model {
  std::vector<std::uint8_t> lit = std::vector<std::uint8_t>(kWidth * kHeight, 0);
  bool moved = false;  // some run lit a pixel: the position is after the last one
  POINT position{};
};

// The rows of a solid fill clipped to `clip` (its bottom row, top + height,
// included, as the filler always has) and to the surface.
Model Rasterize(const std::vector<devPoint>& pts, const RectangleType& clip) {
  Model m;
  const std::size_t n = pts.size();
  std::vector<RefEdge> edges;
  Int32 yMin = pts[0].y, yMax = pts[0].y;
  for (std::size_t i = 0; i < n; ++i) {
    const devPoint a = pts[(i + n - 1) % n], b = pts[i];
    yMin = std::min(yMin, b.y);
    yMax = std::max(yMax, b.y);
    if (a.y == b.y) continue;
    const bool down = a.y < b.y;
    const devPoint top = down ? a : b, bottom = down ? b : a;
    edges.push_back(RefEdge{top.x, top.y, bottom.x, bottom.y, down});
  }
  const std::int64_t first = std::max<std::int64_t>(yMin, clip.top);
  const std::int64_t last = std::min<std::int64_t>(yMax, std::int64_t{clip.top} + clip.height);
  const std::int64_t left = clip.left, right = std::int64_t{clip.left} + clip.width;
  for (std::int64_t yy = first; yy <= last; ++yy) {
    const Int32 y = static_cast<Int32>(yy);
    struct Crossing {
      Int32 x;
      std::size_t order;
      bool down;
    };
    std::vector<Crossing> on;
    for (std::size_t i = 0; i < edges.size(); ++i) {
      const RefEdge& e = edges[i];
      const bool covers = y == yMax ? (e.yTop < y && e.yBottom == y) : (e.yTop <= y && y < e.yBottom);
      if (covers) on.push_back(Crossing{RefX(e, y), i, e.down});
    }
    std::sort(on.begin(), on.end(),
              [](const Crossing& a, const Crossing& b) { return a.x < b.x || (a.x == b.x && a.order < b.order); });
    int winding = 0;
    Int32 start = 0;
    for (const Crossing& c : on) {
      const int was = winding;
      winding += c.down ? 1 : -1;
      if (was == 0 && winding != 0) start = c.x;
      if (was == 0 || winding != 0) continue;
      const std::int64_t from = std::max<std::int64_t>(start, left), to = std::min<std::int64_t>(c.x + 1LL, right);
      if (from >= to) continue;
      m.moved = true;
      m.position = POINT{static_cast<LONG>(to), static_cast<LONG>(y)};
      if (y < 0 || y >= kHeight) continue;
      for (std::int64_t x = std::max<std::int64_t>(from, 0); x < std::min<std::int64_t>(to, kWidth); ++x) {
        m.lit[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] = 1;
      }
    }
  }
  return m;
}

std::string Describe(const std::vector<devPoint>& pts, const RectangleType& clip) {
  std::string s = "clip " + std::to_string(clip.left) + "," + std::to_string(clip.top) + " " +
                  std::to_string(clip.width) + "x" + std::to_string(clip.height) + ", points";
  for (const devPoint& p : pts) s += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return s;
}

class PolygonRows : public ::testing::Test {
 protected:
  // Fills the polygon on a white surface and compares every pixel and the
  // position with the model's. The brush is the cache's on every other
  // fill, as the map's draws have it, and every other pair of fills walks
  // its rows one at a time where the processor could walk eight.
  void Check(const std::vector<devPoint>& pts, const RectangleType& clip) {
    std::memset(canvas_.bits, 0xFF, sizeof(std::uint32_t) * kWidth * kHeight);
    MoveToEx(canvas_.dc, -77, -99, nullptr);
    maplib::gfx::for_tests::UseNarrowRowWalks(fills_ / 2 % 2 == 1);
    maplib::gfx::PolygonFill(canvas_.dc, static_cast<Int32>(pts.size()), pts.data(), 255, 1, nullptr, &clip,
                             (++fills_ % 2) ? &cache_ : nullptr);
    const Model want = Rasterize(pts, clip);
    int wrong = 0, firstX = -1, firstY = -1;
    GdiFlush();
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const bool lit = (canvas_.bits[y * kWidth + x] & 0xFFFFFF) != 0xFFFFFF;
        if (lit == (want.lit[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)] != 0)) continue;
        if (wrong++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(wrong, 0) << "first at " << firstX << "," << firstY << "; " << Describe(pts, clip);
    POINT at{};
    MoveToEx(canvas_.dc, 0, 0, &at);
    const POINT wantAt = want.moved ? want.position : POINT{-77, -99};
    EXPECT_TRUE(at.x == wantAt.x && at.y == wantAt.y)
        << "position " << at.x << "," << at.y << " want " << wantAt.x << "," << wantAt.y << "; " << Describe(pts, clip);
    if (wrong > 0) ++failures_;
  }
  void TearDown() override {
    cache_.Clear();
    maplib::gfx::for_tests::UseNarrowRowWalks(false);
  }

  testing_canvas::Canvas canvas_{kWidth, kHeight};
  maplib::gfx::PenCache cache_;
  int fills_ = 0;
  int failures_ = 0;
};

const RectangleType kWhole{0, 0, kWidth, kHeight};

// A rectangle of half sizes hw x hh about (cx, cy) turned by `degrees`, its
// corners rounded to pixels as a turned tile's are.
std::vector<devPoint> TurnedRectangle(double cx, double cy, double hw, double hh, double degrees) {
  const double a = degrees * 3.14159265358979323846 / 180, c = std::cos(a), s = std::sin(a);
  std::vector<devPoint> pts;
  for (const auto& [u, v] : {std::pair{-hw, -hh}, std::pair{-hw, hh}, std::pair{hw, hh}, std::pair{hw, -hh}}) {
    pts.push_back(devPoint{static_cast<Int32>(std::floor(cx + u * c - v * s + 0.5)),
                           static_cast<Int32>(std::floor(cy + u * s + v * c + 0.5))});
  }
  return pts;
}

// Turned rectangles (the turned view's backgrounds) at every whole degree
// and then at random angles, with centres on and off pixel boundaries,
// small and larger than the surface, under the whole surface and a clip.
TEST_F(PolygonRows, TurnedRectanglesMatchTheModelAtEveryAngle) {
  std::mt19937 rng(69);
  std::uniform_real_distribution<double> frac(0, 1), size(1, 60), angle(0, 360);
  const RectangleType inner{5, 7, 41, 29};
  for (int deg = 0; deg < 360; ++deg) {
    const double cx = 32 + frac(rng), cy = 24 + frac(rng);
    Check(TurnedRectangle(cx, cy, size(rng), size(rng), deg), kWhole);
    Check(TurnedRectangle(cx, cy, size(rng), size(rng), deg + frac(rng)), inner);
  }
  // Backgrounds of a view's neighbouring tiles: large, corners far off it.
  std::uniform_real_distribution<double> off(-200, 260);
  for (int i = 0; i < 400; ++i) {
    Check(TurnedRectangle(off(rng), off(rng), 50 + 150 * frac(rng), 50 + 150 * frac(rng), angle(rng)), kWhole);
  }
}

// Random polygons: triangles and convex ones (down one chain and up the
// other), star-shaped and self-crossing ones (the winding walk), partly off
// the surface, corners sharing rows and columns.
TEST_F(PolygonRows, RandomPolygonsMatchTheModel) {
  std::mt19937 rng(4);
  std::uniform_int_distribution<Int32> x(-20, kWidth + 20), y(-20, kHeight + 20), corners(3, 9);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int n = 0; n < 1500; ++n) {
    std::vector<devPoint> pts;
    const int k = corners(rng);
    for (int i = 0; i < k; ++i) pts.push_back(devPoint{x(rng), y(rng)});
    if (n % 3 != 2) {
      // Around their middle: convex for n % 3 == 0 (the hull's corners),
      // star-shaped otherwise.
      double cx = 0, cy = 0;
      for (const devPoint& p : pts) cx += p.x, cy += p.y;
      cx /= k;
      cy /= k;
      std::sort(pts.begin(), pts.end(), [&](devPoint a, devPoint b) {
        return std::atan2(a.y - cy, a.x - cx) < std::atan2(b.y - cy, b.x - cx);
      });
      if (n % 3 == 0) {
        // Keep only corners that turn the same way (a convex hull's walk).
        std::vector<devPoint> hull;
        for (const devPoint& p : pts) {
          while (hull.size() >= 2) {
            const devPoint a = hull[hull.size() - 2], b = hull.back();
            const std::int64_t cross = std::int64_t{b.x - a.x} * (p.y - a.y) - std::int64_t{b.y - a.y} * (p.x - a.x);
            if (cross > 0) break;
            hull.pop_back();
          }
          hull.push_back(p);
        }
        if (hull.size() >= 3) pts = hull;
      }
    }
    const RectangleType clip =
        n % 4 == 3 ? RectangleType{static_cast<Int16>(unit(rng) * 30), static_cast<Int16>(unit(rng) * 20),
                                   static_cast<Int16>(unit(rng) * 40), static_cast<Int16>(unit(rng) * 30)}
                   : kWhole;
    Check(pts, clip);
  }
}

// Edges whose steps do not fit the fixed-point walk (tall or wide beyond
// what 32 fraction bits hold exactly over the surface's rows) and those
// beyond the 64-bit stepping, beside short ones in the same polygon.
TEST_F(PolygonRows, LongAndFarEdgesMatchTheModel) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(0, 1), angle(0, 360);
  for (int i = 0; i < 300; ++i) {
    const double scale = std::pow(2.0, 10 + 19 * unit(rng));  // up to 2^29 pixels
    Check(TurnedRectangle(32 + 40 * unit(rng) - 20, 24 + 30 * unit(rng) - 15, scale, scale * (0.5 + unit(rng)),
                          angle(rng)),
          kWhole);
    const Int32 far = static_cast<Int32>(scale);
    Check({{static_cast<Int32>(unit(rng) * kWidth), -far}, {kWidth + far / 3, static_cast<Int32>(unit(rng) * kHeight)},
           {static_cast<Int32>(unit(rng) * kWidth), kHeight + 5}, {-3, static_cast<Int32>(unit(rng) * kHeight)}},
          kWhole);
  }
}

// Slivers: two edges from one corner, their far ends a pixel apart, so that
// on most rows their crossings round to the same pixel or to neighbours, in
// either order; walked both ways round.
TEST_F(PolygonRows, SliversMatchTheModel) {
  for (Int32 dx = -60; dx <= 60; dx += 3) {
    for (Int32 dy = 12; dy <= 46; dy += 2) {
      for (const Int32 side : {-1, 1}) {
        std::vector<devPoint> pts{{2 + (dx < 0 ? 60 : 0), 0}, {2 + (dx < 0 ? 60 : 0) + dx + side, dy + 1},
                                  {2 + (dx < 0 ? 60 : 0) + dx, dy}};
        Check(pts, kWhole);
        std::reverse(pts.begin(), pts.end());
        Check(pts, kWhole);
      }
    }
  }
}

// The worst an edge stepped in fixed point meets: a row where the exact
// crossing is one 1 / den short of the next pixel (remainder den - 1), after
// many steps whose fraction was rounded up by nearly a whole 2^-32 each.
// The edge from (0, top) to (1, top + h), h odd, has that remainder on row
// top + (h - 1) / 2, where x goes from 0 to 1; for h = 2^27 - 1 each step's
// fraction, 2^33 / (2h), lies just above a whole number. Such an edge beside
// a long one, down the whole surface, with the critical row at several
// places on it.
TEST_F(PolygonRows, EdgesOneStepShortOfThePixelMatchTheModel) {
  for (const Int32 h : {(1 << 27) - 1, 75350123, 43826197, 3999999, 65535, 1001}) {
    for (const Int32 critical : {1, 17, 40, 47}) {
      const Int32 top = critical - (h - 1) / 2;
      Check({{20, top}, {21, top + h}, {50, top + h}}, kWhole);
      Check({{20, top}, {-9, top + h}, {21, top + h}}, kWhole);  // the long edge on the left
    }
  }
  // A stretch of as many rows as a clip lets through, with the critical row
  // its last: for h = 2^27 - 1 the walk holds for 15 rows and no more, so
  // the longer ones must be stepped by quotient and remainder.
  constexpr Int32 h = (1 << 27) - 1;
  for (Int16 rows = 12; rows <= 24; ++rows) {
    const Int16 clipTop = 9;
    const Int32 top = clipTop + rows - (h - 1) / 2;
    Check({{20, top}, {21, top + h}, {50, top + h}}, RectangleType{0, clipTop, kWidth, rows});
  }
}

}  // namespace
