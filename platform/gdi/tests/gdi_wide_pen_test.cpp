// Wide pens are drawn as one span per row and lines walk with an
// incremental error term; both must light exactly the pixels of the
// straightforward drawing: the Bresenham walk with the rounding of
// round(i * d_minor / d_major), and the pen's round dot stamped pixel by
// pixel on every step. That reference is kept here and drawn with SetPixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi_testing.h"
#include "surface.h"

using gdi_test::Selected;
using gdi_test::Surface;

namespace {

constexpr int kW = 61, kH = 47;

// Calls plot(i, x, y) for every pixel of the walk from a toward b, end excluded.
template <class F>
std::int64_t ReferenceWalk(POINT a, POINT b, F plot) {
  const std::int64_t dx = std::int64_t{b.x} - a.x, dy = std::int64_t{b.y} - a.y;
  const std::int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool xMajor = adx >= ady;
  const std::int64_t aMaj = xMajor ? adx : ady, aMin = xMajor ? ady : adx;
  const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  for (std::int64_t i = 0; i < aMaj; ++i) {
    const std::int64_t k = (2 * i * aMin + aMaj) / (2 * aMaj);
    const std::int64_t x = a.x + sx * (xMajor ? i : k), y = a.y + sy * (xMajor ? k : i);
    plot(i, static_cast<int>(x), static_cast<int>(y));
  }
  return aMaj;
}

// The round dot: (2dx - c)^2 + (2dy - c)^2 <= w^2, c 1 for even widths.
void ReferenceStamp(HDC dc, int width, int x, int y, COLORREF color) {
  const int c = width % 2 == 0 ? 1 : 0;
  for (int dy = -(width - 1) / 2; dy <= width / 2; ++dy) {
    for (int dx = -(width - 1) / 2; dx <= width / 2; ++dx) {
      if ((2 * dx - c) * (2 * dx - c) + (2 * dy - c) * (2 * dy - c) <= width * width) {
        SetPixel(dc, x + dx, y + dy, color);
      }
    }
  }
}

struct Stroke {
  int style, width;
  COLORREF color, background;
  bool opaque;
  std::vector<POINT> points;
};

void DrawReference(HDC dc, const Stroke& s) {
  int phase = 0;
  for (std::size_t i = 1; i < s.points.size(); ++i) {
    const int start = phase;
    const std::int64_t n = ReferenceWalk(s.points[i - 1], s.points[i], [&](std::int64_t step, int x, int y) {
      if (s.style == PS_DASH) {
        if ((start + step) % 10 < 6) {
          SetPixel(dc, x, y, s.color);
        } else if (s.opaque) {
          SetPixel(dc, x, y, s.background);
        }
      } else {
        ReferenceStamp(dc, s.width, x, y, s.color);
      }
    });
    phase = static_cast<int>((start + n) % 10);
  }
}

void Draw(HDC dc, const Stroke& s) {
  Selected pen(dc, CreatePen(s.style, s.width, s.color));
  SetBkColor(dc, s.background);
  SetBkMode(dc, s.opaque ? OPAQUE : TRANSPARENT);
  ASSERT_TRUE(Polyline(dc, s.points.data(), static_cast<int>(s.points.size())));
}

POINT RandomPoint(std::mt19937& rng) {
  // Mostly near the surface; now and then far out, so clipping cuts long walks.
  std::uniform_int_distribution<int> near(-8, kW + 8), nearY(-8, kH + 8), far(-3000, 3000), pick(0, 9);
  if (pick(rng) == 0) return {far(rng), far(rng)};
  return {near(rng), nearY(rng)};
}

TEST(GdiWidePen, RandomLinesMatchThePixelByPixelStamping) {
  struct Case {
    UINT bpp;
    bool clipped;
  };
  const Case cases[] = {{16, false}, {16, true}, {32, false}, {32, true}};
  std::mt19937 rng(20261212);
  for (const Case& c : cases) {
    Surface got(kW, kH, c.bpp), want(kW, kH, c.bpp);
    if (c.clipped) {
      IntersectClipRect(got.dc(), 7, 5, 50, 38);
      IntersectClipRect(want.dc(), 7, 5, 50, 38);
    }
    std::uniform_int_distribution<int> width(1, 5), channel(0, 255), count(2, 6), pick(0, 7);
    for (int n = 0; n < 600; ++n) {
      Stroke s;
      s.style = pick(rng) == 0 ? PS_DASH : PS_SOLID;
      s.width = width(rng);
      s.color = RGB(channel(rng), channel(rng), channel(rng));
      s.background = RGB(channel(rng), channel(rng), channel(rng));
      s.opaque = pick(rng) % 2 == 0;
      // Half the strokes wander in short steps, as a zoomed-out map's roads do.
      const bool shortSteps = pick(rng) % 2 == 0;
      std::uniform_int_distribution<int> step(-4, 4);
      const int points = count(rng) * (shortSteps ? 3 : 1);
      for (int i = 0; i < points; ++i) {
        if (shortSteps && i > 0) {
          s.points.push_back({s.points.back().x + step(rng), s.points.back().y + step(rng)});
        } else {
          s.points.push_back(RandomPoint(rng));
        }
      }
      Draw(got.dc(), s);
      DrawReference(want.dc(), s);
    }
    int differ = 0;
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        if (GetPixel(got.dc(), x, y) != GetPixel(want.dc(), x, y)) ++differ;
      }
    }
    EXPECT_EQ(differ, 0) << c.bpp << " bpp" << (c.clipped ? ", clipped" : "");
  }
}

// Every width, every octant, short and long, one line at a time: a single
// wrong pixel shows which line it was.
TEST(GdiWidePen, EachWidthAndDirection) {
  for (UINT bpp : {16u, 32u}) {
    for (int width = 1; width <= 5; ++width) {
      for (POINT d : {POINT{9, 0}, POINT{9, 4}, POINT{9, 9}, POINT{4, 9}, POINT{0, 9}, POINT{-4, 9}, POINT{-9, 4},
                      POINT{-9, 0}, POINT{-9, -4}, POINT{-4, -9}, POINT{0, -9}, POINT{9, -1}, POINT{1, 1}}) {
        Surface got(24, 24, bpp), want(24, 24, bpp);
        const Stroke s{PS_SOLID, width, gdi_test::kBlack, gdi_test::kWhite, true, {{12, 12}, {12 + d.x, 12 + d.y}}};
        Draw(got.dc(), s);
        DrawReference(want.dc(), s);
        EXPECT_EQ(got.Rows(), want.Rows()) << "width " << width << " to (" << d.x << ", " << d.y << ") " << bpp;
      }
    }
  }
}

// Long polylines of short steps, as the streets of a zoomed-out map are: a
// solid wide pen gathers their stamps across segments while the walk goes on
// without a gap and its rows one way, so streets that wander, turn back on
// themselves, leave the view and come back must still light exactly the
// stamped pixels (each stroke is drawn on a fresh surface, so a pixel lit
// wrongly is not hidden by later strokes).
TEST(GdiWidePen, LongWanderingPolylinesMatchTheStamping) {
  std::mt19937 rng(36);
  std::uniform_int_distribution<int> width(2, 5), step(-3, 3), lean(0, 2), pick(0, 9);
  for (int n = 0; n < 60; ++n) {
    const bool clipped = n % 2 == 1;
    platform::gdi::testing::UseFourRowFills(n % 4 >= 2);  // rows four at a time, and eight where the processor can
    platform::gdi::testing::UseWalkRowChains(n % 8 >= 4);  // slanted steps as walk rows, or folded as they come
    platform::gdi::testing::UseBranchedSpans(n % 3 == 1);  // their spans stored masked, or by length
    platform::gdi::for_tests::UseStepByStepFolds(n % 5 == 2);  // their steps tested eight at a time, or one by one
    Surface got(kW, kH, 16), want(kW, kH, 16);
    if (clipped) {
      IntersectClipRect(got.dc(), 9, 6, 48, 40);
      IntersectClipRect(want.dc(), 9, 6, 48, 40);
    }
    Stroke s{PS_SOLID, width(rng), RGB(10, 200, 30), gdi_test::kWhite, true, {}};
    // A leaning walk: mostly one way in each axis, now and then back, and
    // now and then a jump (a far-off point or one beside the last).
    const int leanX = lean(rng) - 1, leanY = lean(rng) - 1;
    POINT p{kW / 2, kH / 2};
    for (int i = 0; i < 80; ++i) {
      const int r = pick(rng);
      if (r == 0) {
        p = RandomPoint(rng);
      } else {
        p.x += step(rng) + (r > 4 ? leanX : 0);
        p.y += step(rng) + (r > 4 ? leanY : 0);
      }
      s.points.push_back(p);
    }
    Draw(got.dc(), s);
    DrawReference(want.dc(), s);
    EXPECT_EQ(got.Rows(), want.Rows()) << "stroke " << n << " width " << s.width << (clipped ? ", clipped" : "");
  }
  platform::gdi::testing::UseFourRowFills(false);
  platform::gdi::testing::UseWalkRowChains(false);
  platform::gdi::testing::UseBranchedSpans(false);
  platform::gdi::for_tests::UseStepByStepFolds(false);
  // A street that leaves the view on the right and comes back from the left
  // one row lower: its two visible pieces must not be joined across the gap.
  for (int w = 2; w <= 5; ++w) {
    Surface got(kW, kH, 16), want(kW, kH, 16);
    const Stroke s{PS_SOLID, w, RGB(10, 200, 30), gdi_test::kWhite, true,
                   {{20, 20}, {100, 20}, {100, 500}, {-100, 500}, {-100, 21}, {5, 21}}};
    Draw(got.dc(), s);
    DrawReference(want.dc(), s);
    EXPECT_EQ(got.Rows(), want.Rows()) << "width " << w;
  }
}

using Lines = std::vector<std::pair<std::string, std::vector<POINT>>>;

// Each line drawn on a fresh surface with every width from `fromWidth` to 5,
// clipped and not, against the stamping; `way` names the drawing path taken.
void ExpectEachMatchesTheStamping(const Lines& lines, int fromWidth, const char* way) {
  for (const auto& [name, points] : lines) {
    for (int width = fromWidth; width <= 5; ++width) {
      for (bool clipped : {false, true}) {
        Surface got(kW, kH, 16), want(kW, kH, 16);
        if (clipped) {
          IntersectClipRect(got.dc(), 9, 6, 48, 40);
          IntersectClipRect(want.dc(), 9, 6, 48, 40);
        }
        const Stroke s{PS_SOLID, width, RGB(10, 200, 30), gdi_test::kWhite, true, points};
        Draw(got.dc(), s);
        DrawReference(want.dc(), s);
        EXPECT_EQ(got.Rows(), want.Rows()) << name << ", width " << width << (clipped ? ", clipped" : "") << way;
      }
    }
  }
}

// Streets of a grid as a zoomed-out map draws them: along a column, a row or
// a slant, in steps of no, one, two or a few pixels, with points repeated
// (the end too), leaving the view and coming back. Columns and rows are
// drawn as spans of the whole street, short steps from a table of walks and
// repeated points as the next step's first pixel: each stroke on a fresh
// surface, every width, against the stamping.
TEST(GdiWidePen, GridStreetsMatchTheStamping) {
  struct Street {
    const char* name;
    POINT start, step;  // the direction of travel; lengths cycle through `lengths`
    std::vector<int> lengths;
  };
  const Street streets[] = {
      {"down a column", {20, -6}, {0, 1}, {1, 1, 0, 2, 1, 0, 1, 3, 1}},
      {"up a column", {33, 52}, {0, -1}, {0, 1, 2, 1, 1, 0, 4}},
      {"along a row", {-5, 17}, {1, 0}, {1, 0, 1, 2, 1, 1, 0}},
      {"back along a row", {66, 30}, {-1, 0}, {2, 2, 0, 1}},
      {"down a slant", {3, 2}, {2, 1}, {1, 2, 1, 0, 1, 2}},
      {"up a steep slant", {40, 50}, {-1, -3}, {1, 1, 0, 2}},
  };
  Lines lines;
  for (const Street& st : streets) {
    std::vector<POINT> points{st.start};
    for (std::size_t i = 0; i < 40; ++i) {
      const int n = st.lengths[i % st.lengths.size()];
      points.push_back({points.back().x + n * st.step.x, points.back().y + n * st.step.y});
    }
    points.push_back(points.back());  // the last point repeated
    lines.emplace_back(st.name, points);
  }
  // A column with a jog along one of its rows and back: that row's run is
  // wider than the others, though it starts where they do.
  lines.emplace_back("a column with a jog", std::vector<POINT>{{20, -2}, {20, 10}, {23, 10}, {20, 10}, {20, 30}});
  // Stretches long enough to be followed four points at a time, that end
  // by turning back, by stepping aside or at the grown view's edge.
  lines.emplace_back("a row that turns back", std::vector<POINT>{{2, 20}, {4, 20}, {5, 20}, {5, 20}, {7, 20}, {9, 20},
                                                                  {10, 20}, {8, 20}, {6, 20}, {3, 20}, {1, 20}, {0, 20}});
  lines.emplace_back("a column that steps aside",
                     std::vector<POINT>{{30, 2}, {30, 4}, {30, 5}, {30, 7}, {30, 8}, {30, 10}, {31, 11}, {31, 12},
                                        {31, 14}, {31, 15}, {31, 17}, {31, 18}, {31, 18}, {31, 20}});
  {
    std::vector<POINT> edge{{40, 9}};
    for (int i = 0; i < 14; ++i) edge.push_back({edge.back().x + (i % 3 == 2 ? 0 : 2), 9});  // out on the right
    for (int i = 0; i < 40; ++i) edge.push_back({edge.back().x, edge.back().y + 3});          // and far down past the bottom
    lines.emplace_back("to the view's edges", edge);
  }
  // The baseline ways (stretches one point at a time, rows four at a time)
  // and the wider ones where the processor has them.
  for (bool oneByOne : {false, true}) {
    platform::gdi::testing::UseScalarStretches(oneByOne);
    platform::gdi::testing::UseFourRowFills(oneByOne);
    platform::gdi::testing::UseWalkRowChains(oneByOne);
    ExpectEachMatchesTheStamping(lines, 1, oneByOne ? ", one by one" : "");
  }
  platform::gdi::testing::UseScalarStretches(false);
  platform::gdi::testing::UseFourRowFills(false);
  platform::gdi::testing::UseWalkRowChains(false);
}

// Streets of a turned view: slanted steps of a few pixels, which a chain
// folds into target rows as they come where the processor allows. Such a
// chain must break where its rows turn back (a V, a zigzag of one-pixel
// steps against its way), take in repeated points, steps along a row or a
// column and steps longer than its table, and start from a row of its own
// before its way is known; it must also keep to the target's first and
// last rows and to a clip box. Each stroke is drawn on a fresh surface,
// both ways, against the stamping.
TEST(GdiWidePen, TurnedStreetsMatchTheStamping) {
  Lines lines;
  auto steps = [](POINT start, std::initializer_list<POINT> moves, int repeat) {
    std::vector<POINT> points{start};
    for (int k = 0; k < repeat; ++k) {
      for (POINT m : moves) points.push_back({points.back().x + m.x, points.back().y + m.y});
    }
    return points;
  };
  lines.emplace_back("down and right", steps({2, 1}, {{3, 2}, {2, 1}, {3, 2}, {4, 2}}, 5));
  lines.emplace_back("up and right, steep", steps({3, 46}, {{2, -3}, {2, -4}, {1, -3}, {3, -4}}, 4));
  lines.emplace_back("down and left, steep", steps({58, -2}, {{-2, 3}, {-1, 2}, {-2, 4}, {-2, 5}}, 4));
  lines.emplace_back("up and left", steps({60, 44}, {{-3, -2}, {-4, -2}, {-3, -1}, {-5, -3}}, 4));
  lines.emplace_back("a shallow V", std::vector<POINT>{{2, 10}, {6, 11}, {10, 12}, {14, 13}, {18, 12}, {22, 11}, {26, 10},
                                                        {30, 9}});
  lines.emplace_back("a steep V", std::vector<POINT>{{10, 2}, {12, 6}, {14, 10}, {16, 14}, {18, 10}, {20, 6}, {22, 2}});
  lines.emplace_back("one-pixel steps against the way",
                     std::vector<POINT>{{5, 5}, {8, 7}, {11, 9}, {12, 8}, {15, 10}, {16, 9}, {17, 8}, {20, 10},
                                        {23, 12}, {24, 11}, {24, 11}, {27, 13}});
  lines.emplace_back("repeats, a row and a column on the way",
                     std::vector<POINT>{{4, 30}, {7, 28}, {7, 28}, {10, 26}, {14, 26}, {17, 24}, {17, 20}, {20, 18},
                                        {20, 18}, {23, 16}});
  lines.emplace_back("longer steps than the table",
                     std::vector<POINT>{{1, 1}, {3, 6}, {6, 11}, {8, 16}, {14, 20}, {16, 25}, {19, 30}, {21, 34},
                                        {27, 37}});
  lines.emplace_back("a row first, then up",
                     std::vector<POINT>{{10, 20}, {11, 20}, {12, 20}, {13, 19}, {16, 17}, {19, 15}, {22, 13}});
  lines.emplace_back("a diagonal pixel first, then down",
                     std::vector<POINT>{{10, 20}, {11, 19}, {14, 21}, {17, 23}, {20, 25}});
  lines.emplace_back("along the top and bottom edges",
                     std::vector<POINT>{{-3, -3}, {0, -1}, {3, -3}, {6, -1}, {9, 1}, {12, -1}, {15, -3}, {18, 49},
                                        {21, 47}, {24, 49}, {27, 45}, {30, 49}});
  lines.emplace_back("off the view and back", std::vector<POINT>{{50, 40}, {53, 42}, {56, 44}, {59, 46}, {62, 48},
                                                                  {65, 50}, {66, 30}, {63, 32}, {60, 34}, {57, 36}});
  // Streets of a grid turned by a few angles, their corners rounded to
  // pixels as the map's are, some running back over themselves.
  {
    std::mt19937 rng(69);
    std::uniform_real_distribution<double> angle(0, 6.2832), block(1.6, 5.5);
    std::uniform_int_distribution<int> pick(0, 19), x(0, kW), y(0, kH);
    for (int n = 0; n < 40; ++n) {
      const double a = angle(rng), b = block(rng);
      double fx = x(rng), fy = y(rng), dx = b * std::cos(a), dy = b * std::sin(a);
      std::vector<POINT> points;
      for (int i = 0; i < 30; ++i) {
        points.push_back({static_cast<int>(std::lround(fx)), static_cast<int>(std::lround(fy))});
        const int r = pick(rng);
        if (r == 0) {  // back the way it came
          dx = -dx;
          dy = -dy;
        } else if (r == 1) {  // a turn at a corner
          std::swap(dx, dy);
          dx = -dx;
        } else if (r == 2) {
          points.push_back(points.back());
        }
        fx += dx;
        fy += dy;
      }
      lines.emplace_back("turned street " + std::to_string(n), points);
    }
  }
  // Long chains whose points are looked at eight at a time: ones that end,
  // at each place among eight, with a step longer than the table (7 across
  // and 8 across, both just past the fold's reach), and ones that leave the
  // grown view there and come back.
  for (int k = 0; k < 9; ++k) {
    for (int longer : {7, 8}) {
      std::vector<POINT> points = steps({1, 3}, {{3, 2}}, 3 + k);
      points.push_back({points.back().x + longer, points.back().y + 1});
      for (int i = 0; i < 4; ++i) points.push_back({points.back().x + 2, points.back().y + 3});
      lines.emplace_back("a step " + std::to_string(longer) + " across after " + std::to_string(3 + k), points);
    }
    std::vector<POINT> out = steps({40, 2}, {{2, 3}}, 4 + k);
    out.push_back({out.back().x + 30, out.back().y + 1});   // beyond the grown view's right edge
    out.push_back({out.back().x - 31, out.back().y + 2});   // and back
    for (int i = 0; i < 9; ++i) out.push_back({out.back().x - 2, out.back().y + 1});
    lines.emplace_back("out and back after " + std::to_string(4 + k), out);
  }
  // Chains that run on far beyond the target in short steps: where they
  // leave the grown view they must stop folding (the rows kept for them reach
  // only a little past the target), in the points looked at eight at a time
  // and in the last few.
  lines.emplace_back("far past the bottom", steps({20, 10}, {{2, 3}, {1, 3}}, 30));
  lines.emplace_back("far past the top at the end", steps({30, 2}, {{1, -5}}, 7));
  // Streets that run on beyond one side of the view for a few points (passed
  // over four at a time where the processor allows, the last few one by
  // one) and come back, some of them nearly along that side.
  for (int k : {1, 3, 4, 5, 8}) {
    const POINT sides[4][2] = {{{-9, 20}, {-1, 2}}, {{70, 14}, {1, 1}}, {{25, -9}, {3, -1}}, {{35, 56}, {-2, 1}}};
    for (const auto& [first, step] : sides) {
      std::vector<POINT> points{{30, 20}, {27, 22}};
      for (int i = 0; i < k; ++i) points.push_back({first.x + i * step.x, first.y + i * step.y});
      points.push_back({24, 25});
      points.push_back({21, 27});
      lines.emplace_back("beyond a side for " + std::to_string(k) + " points from " + std::to_string(first.x) + ", " +
                             std::to_string(first.y),
                         points);
    }
  }
  // Folded with masked stores where the processor has them, folded with
  // stores chosen by length, folded with each step tested in the loop, and
  // as walk rows.
  for (int way = 0; way < 4; ++way) {
    const bool walkRows = way == 3;
    platform::gdi::testing::UseWalkRowChains(walkRows);
    platform::gdi::testing::UseBranchedSpans(way == 1);
    platform::gdi::for_tests::UseStepByStepFolds(way == 2);
    platform::gdi::for_tests::UseScalarSkips(way == 2);
    ExpectEachMatchesTheStamping(lines, 2,
                                 walkRows    ? ", walk rows"
                                 : way == 1 ? ", stores by length"
                                 : way == 2 ? ", steps and points beyond one by one"
                                            : "");
  }
  platform::gdi::testing::UseWalkRowChains(false);
  platform::gdi::testing::UseBranchedSpans(false);
  platform::gdi::for_tests::UseStepByStepFolds(false);
  platform::gdi::for_tests::UseScalarSkips(false);
}

}  // namespace
