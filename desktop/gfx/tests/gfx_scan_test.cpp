// The scan-line filler against a small model of its walk, and every span
// pixel against a brute-force non-zero winding test.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "fixtures.h"

namespace {

// One recorded run. The defaulted equality lets whole batch lists go into EXPECT_EQ, so span order
// and batch boundaries are compared as well as pixels.
struct Span {
  std::int32_t x, y, width;
  bool operator==(const Span&) const = default;
};
using Batches = std::vector<std::vector<Span>>;

// The writer callback gets no user pointer, so Fill parks the address of its local result here for
// one call and clears it afterwards.
Batches* gRecorded = nullptr;

// A call opens a batch before looking at count, so a flush with no spans still shows up as an
// empty vector.
void Record(gfxContext*, symPrimitive*, std::int32_t count, const devPoint* runs, const std::int32_t* lengths) {
  gRecorded->emplace_back();
  for (std::int32_t i = 0; i < count; ++i) gRecorded->back().push_back(Span{runs[i].x, runs[i].y, lengths[i]});
}

// The walk as a plain loop over every row, the active edges in a vector,
// winding state recounted on each row; spans clipped to `box` afterwards.
struct ModelEdge {
  // ymax is the last row the edge is active on, x its column on the current row. A row moves x by
  // m1 and d by incr1, or x by m and d by incr2; the sign of d chooses. 64 bits hold differences
  // of two 32-bit coordinates.
  std::int64_t ymax, x, d, m, m1, incr1, incr2;
  int clockwise;
  std::int64_t top;
};

// Fewer than three points give no batch, while a polygon of horizontal edges gives one empty
// batch. The flat-polygon test relies on that difference.
Batches Model(const std::vector<devPoint>& pts, const devRect& box) {
  Batches out(1);
  if (pts.size() < 3) return {};
  std::map<std::int64_t, std::vector<ModelEdge>> table;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const devPoint a = pts[(i + pts.size() - 1) % pts.size()], b = pts[i];
    if (a.y == b.y) continue;
    const bool down = a.y < b.y;
    const devPoint t = down ? a : b, u = down ? b : a;
    ModelEdge e{};
    e.clockwise = down;
    e.top = t.y;
    // The lower end's row is left out, so edges that meet at a vertex do not both count there. A
    // side from y 0 to 3 covers rows 0, 1 and 2.
    e.ymax = std::int64_t(u.y) - 1;
    const std::int64_t dy = std::int64_t(u.y) - t.y, dx = std::int64_t(u.x) - t.x;
    e.x = t.x;
    // Division truncates towards zero, so m and m1 bracket the true slope. With dx 7 and dy 3: m
    // 2, m1 3, incr1 -4, incr2 2, d 2, and x goes 0, 3, 5, 7, the exact crossings rounded up.
    e.m = dx / dy;
    if (dx < 0) {
      e.m1 = e.m - 1;
      e.incr1 = 2 * (e.m1 * dy - dx);
      e.incr2 = 2 * (e.m * dy - dx);
      // A falling x starts from the other increment to round the same way: dx -7 over dy 3 gives d
      // -4 and x 0, -2, -4, -7.
      e.d = e.incr1;
    } else {
      e.m1 = e.m + 1;
      e.incr1 = 2 * (dx - e.m1 * dy);
      e.incr2 = 2 * (dx - e.m * dy);
      e.d = e.incr2;
    }
    auto& row = table[t.y];
    // An edge goes in front of those with an equal x, so among edges starting at one point the
    // later one comes first. The active list keeps this order.
    auto at = std::find_if(row.begin(), row.end(), [&](const ModelEdge& o) { return o.x >= e.x; });
    row.insert(at, e);
  }
  if (table.empty()) return out;
  std::int64_t ymin = table.begin()->first, ymax = INT64_MIN;
  for (auto& [y, row] : table)
    for (auto& e : row) ymax = std::max(ymax, e.ymax + 1);
  std::vector<ModelEdge> active;
  for (std::int64_t y = ymin; y < ymax; ++y) {
    if (auto it = table.find(y); it != table.end()) {
      // Both lists are sorted by x, so the search resumes behind the edge just inserted; equal new
      // edges keep their row order and go in front of equal active ones.
      std::size_t from = 0;
      for (const ModelEdge& e : it->second) {
        std::size_t j = from;
        while (j < active.size() && active[j].x < e.x) ++j;
        active.insert(active.begin() + static_cast<std::ptrdiff_t>(j), e);
        from = j + 1;
      }
    }
    int counter = 0;
    std::int64_t start = 0;
    for (const ModelEdge& e : active) {
      const bool was = counter != 0;
      counter += e.clockwise ? 1 : -1;
      // A span opens where the winding count leaves zero and closes where it returns, so doubly
      // covered parts give one span. The closing column is excluded, and a span of width 0 is
      // still recorded.
      if (!was && counter != 0) start = e.x;
      if (was && counter == 0 && y >= box.top && y <= box.bottom) {
        std::int64_t a = start, b = e.x;
        if (a > box.right || b < box.left) continue;
        a = std::max<std::int64_t>(a, box.left);
        // The box includes its right column while a span's end is exclusive, hence the + 1. With
        // right 60, a span from 50 to 80 ends at 61 and is 11 wide.
        b = std::min<std::int64_t>(b, std::int64_t(box.right) + 1);
        out.back().push_back(Span{std::int32_t(a), std::int32_t(y), std::int32_t(b - a)});
        // The new batch opens as soon as 200 spans are in, so exactly 200 spans leave an empty
        // batch at the end.
        if (out.back().size() == 200) out.emplace_back();
      }
    }
    std::vector<ModelEdge> next;
    for (ModelEdge e : active) {
      if (e.ymax == y) continue;
      // The tie d == 0 takes the small step for rising x and the large one for falling x, which
      // keeps both directions rounding up.
      if (e.m1 > 0 ? e.d > 0 : e.d >= 0) {
        e.x += e.m1;
        e.d += e.incr1;
      } else {
        e.x += e.m;
        e.d += e.incr2;
      }
      next.push_back(e);
    }
    // Edges may cross between rows, so they are sorted again; stability keeps the order of those
    // that share a column.
    std::stable_sort(next.begin(), next.end(), [](const ModelEdge& a, const ModelEdge& b) { return a.x < b.x; });
    active = next;
  }
  return out;
}

Batches Fill(const std::vector<devPoint>& pts, const devRect& box, bool clipRegion = false) {
  Batches got;
  gRecorded = &got;
  gfxContext* c = gfxCreateGC();
  c->deviceRect = box;
  if (clipRegion) {  // the clip box replaces the device rectangle
    // An empty device rectangle at the origin would lose the drawing if it were still consulted,
    // so matching pixels show that clipRect was used.
    c->deviceRect = devRect{0, 0, 0, 0};
    c->clipRect = box;
    c->clipRegion = CreateRectRgn(0, 0, 1, 1);
  }
  symPrimitive p;
  p.type = symTypePolygon;
  p.spanWriter = &Record;
  symDataPolygon item;
  item.primitive = &p;
  item.count = static_cast<std::int32_t>(pts.size());
  std::vector<devPoint> copy = pts;
  item.points = copy.data();
  gfxScanFillPolygon(c, &item);
  gfxDestroyGC(c);
  gRecorded = nullptr;
  return got;
}

// Rows of pixels covered by the spans.
std::set<std::pair<std::int64_t, std::int64_t>> Pixels(const Batches& b) {
  // A set drops order, batch boundaries and zero-width spans, for comparisons where only coverage
  // matters.
  std::set<std::pair<std::int64_t, std::int64_t>> s;
  for (auto& batch : b)
    for (auto& sp : batch)
      for (std::int64_t x = sp.x; x < std::int64_t(sp.x) + sp.width; ++x) s.insert({x, sp.y});
  return s;
}

// Non-zero winding number of the point (x, y) and its distance to the
// nearest edge.
int Winding(const std::vector<devPoint>& pts, double x, double y) {
  // Counts the edges right of the point: downward ones add 1, upward ones subtract 1. The
  // half-open test on y counts a vertex level with the point once.
  int w = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const devPoint a = pts[i], b = pts[(i + 1) % pts.size()];
    const double cross = (double(b.x) - a.x) * (y - a.y) - (x - a.x) * (double(b.y) - a.y);
    if (a.y <= y && b.y > y && cross > 0) ++w;
    if (a.y > y && b.y <= y && cross < 0) --w;
  }
  return w;
}
double Distance(const std::vector<devPoint>& pts, double x, double y) {
  double best = 1e300;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const double ax = pts[i].x, ay = pts[i].y;
    const double bx = pts[(i + 1) % pts.size()].x, by = pts[(i + 1) % pts.size()].y;
    const double vx = bx - ax, vy = by - ay, len = vx * vx + vy * vy;
    // The nearest point is clamped to the segment; a zero-length edge from repeated points falls
    // back to its single point.
    const double t = len == 0 ? 0 : std::clamp(((x - ax) * vx + (y - ay) * vy) / len, 0.0, 1.0);
    best = std::min(best, std::hypot(x - ax - t * vx, y - ay - t * vy));
  }
  return best;
}

// Every pixel of the box more than a pixel from the edges is in a span
// exactly when it is inside by the non-zero rule.
void ExpectWinding(const std::vector<devPoint>& pts, const Batches& got, const devRect& box) {
  const auto in = Pixels(got);
  int checked = 0;
  for (std::int64_t y = box.top; y <= box.bottom; ++y)
    for (std::int64_t x = box.left; x <= box.right; ++x) {
      // Rounding may put pixels this close to an edge on either side, so they are not judged.
      if (Distance(pts, double(x), double(y)) <= 1.0) continue;
      ++checked;
      ASSERT_EQ(in.count({x, y}) == 1, Winding(pts, double(x), double(y)) != 0) << "pixel " << x << "," << y;
    }
  EXPECT_GT(checked, 0);
}

const devRect kBig{-5000, -5000, 5000, 5000};

struct Case {
  const char* name;
  std::vector<devPoint> points;
};

// In the last case the inner square runs against the outer one, joined by an edge walked both
// ways, so the hole winds to zero.
std::vector<Case> HandMade() {
  return {
      {"triangle", {{10, 10}, {40, 15}, {20, 45}}},
      {"square", {{0, 0}, {20, 0}, {20, 20}, {0, 20}}},
      {"star in one stroke", {{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}}},
      {"self-overlapping twice round", {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 0}, {40, 0}, {40, 40}, {0, 40}}},
      {"bow tie", {{0, 0}, {60, 40}, {60, 0}, {0, 40}}},
      {"concave comb", {{0, 0}, {10, 30}, {20, 0}, {30, 30}, {40, 0}, {40, 50}, {0, 50}}},
      {"horizontal edges", {{0, 0}, {30, 0}, {30, 10}, {50, 10}, {50, 30}, {10, 30}, {10, 20}, {0, 20}}},
      {"collinear points", {{0, 0}, {10, 5}, {20, 10}, {30, 15}, {0, 30}}},
      {"steep and shallow", {{0, 0}, {1, 60}, {100, 61}, {99, 1}}},
      {"opposite windings cancel", {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {10, 10}, {10, 30}, {30, 30}, {30, 10}, {10, 10}, {0, 40}}},
  };
}

TEST(ScanFill, HandMadePolygonsGiveTheModelsSpansBatchByBatch) {
  for (const Case& c : HandMade()) {
    SCOPED_TRACE(c.name);
    const Batches got = Fill(c.points, kBig);
    EXPECT_EQ(got, Model(c.points, kBig));
    devRect bbox{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (auto p : c.points) bbox = {std::min(bbox.left, p.x), std::min(bbox.top, p.y), std::max(bbox.right, p.x),
                                    std::max(bbox.bottom, p.y)};
    // The winding check shares no code with Model, so a mistake common to model and filler still
    // shows. The margin of 2 adds pixels that must stay empty.
    ExpectWinding(c.points, got, devRect{bbox.left - 2, bbox.top - 2, bbox.right + 2, bbox.bottom + 2});
  }
}

TEST(ScanFill, TheStarsCentreIsFilledAndTheBottomRowAndRightEndsAreNot) {
  const std::vector<devPoint> star{{50, 0}, {79, 90}, {2, 35}, {97, 35}, {20, 90}};
  const auto in = Pixels(Fill(star, kBig));
  EXPECT_EQ(in.count({50, 50}), 1u);  // overlapped twice, filled once
  const auto square = Pixels(Fill({{0, 0}, {4, 0}, {4, 3}, {0, 3}}, kBig));
  std::set<std::pair<std::int64_t, std::int64_t>> want;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) want.insert({x, y});
  EXPECT_EQ(square, want);
}

TEST(ScanFill, SeededRandomPolygonsMatchTheModel) {
  std::mt19937 rng(29);
  for (int round = 0; round < 60; ++round) {
    std::uniform_int_distribution<int> n(3, round < 40 ? 12 : 300), v(0, 120);
    std::vector<devPoint> pts(static_cast<std::size_t>(n(rng)));
    for (auto& p : pts) p = devPoint{v(rng), v(rng)};
    // Snapping y to multiples of 20 leaves seven possible rows, which makes flat edges and shared
    // vertices frequent.
    if (round % 5 == 0)
      for (auto& p : pts) p.y = (p.y / 20) * 20;  // many horizontal edges
    SCOPED_TRACE(round);
    const Batches got = Fill(pts, kBig);
    ASSERT_EQ(got, Model(pts, kBig));
    if (pts.size() <= 12) ExpectWinding(pts, got, devRect{-2, -2, 122, 122});
  }
}

TEST(ScanFill, FewPointsDrawNothingAndFlatPolygonsCallTheWriterOnceEmpty) {
  EXPECT_TRUE(Fill({{0, 0}, {10, 10}}, kBig).empty());
  EXPECT_EQ(Fill({{0, 5}, {10, 5}, {20, 5}}, kBig), Batches(1));
}

TEST(ScanFill, ABoxClipsRowsAndColumnsLeavingTheSamePixels) {
  const devRect box{10, 12, 60, 50};
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    std::uniform_int_distribution<int> n(3, 10), v(-30, 120);
    std::vector<devPoint> pts(static_cast<std::size_t>(n(rng)));
    for (auto& p : pts) p = devPoint{v(rng), v(rng)};
    SCOPED_TRACE(round);
    // Compared as pixels, so the filler may batch clipped spans differently from the model.
    const auto want = Pixels(Model(pts, box));
    EXPECT_EQ(Pixels(Fill(pts, box)), want);
    EXPECT_EQ(Pixels(Fill(pts, box, true)), want);
  }
}

// Points far outside the drawing: products beyond 32 bits and rows that
// must not be walked one by one.
TEST(ScanFill, FarOffPointsGiveTheFullWalksPixelsQuickly) {
  const devRect box{0, 0, 99, 99};
  const std::vector<Case> cases{
      {"wide", {{-2000000000, 10}, {2000000000, 50}, {2000000000, 90}, {-2000000000, 60}}},
      {"tall", {{-40, -300000}, {130, 300000}, {30, 290000}}},
      {"diagonal", {{-150000, -100000}, {100000, 150000}, {90, -100000}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Batches got = Fill(c.points, box);
    EXPECT_EQ(Pixels(got), Pixels(Model(c.points, box)));
    ExpectWinding(c.points, got, box);
  }
  // Rows across the whole 32-bit range: only the visible ones are walked.
  const std::vector<devPoint> huge{{-2000000000, -2100000000}, {2000000000, 2100000000}, {-2100000000, 2000000000}};
  // Model would step through 4.2 billion rows here, so this polygon is checked by winding number
  // alone.
  const Batches got = Fill(huge, box);
  ExpectWinding(huge, got, box);
  EXPECT_FALSE(Pixels(got).empty());
}

TEST(ScanFill, LargePolygonsUseTheHeapAndManyRowEntries) {
  std::vector<devPoint> zigzag;
  for (int i = 0; i < 2000; ++i) zigzag.push_back(devPoint{i % 2 ? 300 : 0, i});
  zigzag.push_back(devPoint{-10, 2000});
  const Batches got = Fill(zigzag, kBig);
  EXPECT_EQ(got, Model(zigzag, kBig));
  // The 2000 rows give one span each, enough for ten full batches.
  EXPECT_GT(got.size(), 2u);
}

}  // namespace
