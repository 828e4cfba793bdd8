// Line primitives: the set-up table, the bounding rectangle, and the dash
// walk against a small model of it, run by run and pixel by pixel.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixtures.h"

namespace {

using gfxtest::GfxTest;
using gfxtest::Section;

// A stretch of the walk between two cuts: its first point, the corners passed, and its end.
// Equality goes point by point because POINT has no comparison of its own.
struct Run {
  std::vector<POINT> points;
  bool on;
  bool operator==(const Run& o) const {
    if (on != o.on || points.size() != o.points.size()) return false;
    for (std::size_t i = 0; i < points.size(); ++i)
      if (points[i].x != o.points[i].x || points[i].y != o.points[i].y) return false;
    return true;
  }
};

// GoogleTest finds this by its name when a comparison fails and prints the points instead of raw
// bytes.
void PrintTo(const Run& r, std::ostream* os) {
  *os << (r.on ? "on" : "off");
  for (auto p : r.points) *os << " (" << p.x << "," << p.y << ")";
}

// The walk exactly as it is described: error-term Bresenham on every step,
// the counter compared with the signed byte, cut points closing runs.
std::vector<Run> Model(const std::vector<devPoint>& pts, const std::vector<signed char>& dash) {
  std::vector<Run> out;
  // on flips at each cut and is not tied to the pattern index, so with the three bytes 4 2 3 the
  // second round has on and off exchanged.
  bool on = true;
  std::size_t index = 0;
  // The counter starts at 0 but restarts at 1 after a cut, which makes the first dash one step
  // longer. With 5 3 and a line from x = 0, it reaches 6 at x = 6 and cuts; from 1 it then passes
  // 3 at x = 9 and 5 at x = 14.
  int counter = 0;
  std::vector<POINT> run;
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const devPoint a = pts[i - 1], b = pts[i];
    // A segment of no length takes no step and adds no corner, so repeated points leave the count
    // untouched.
    if (a.x == b.x && a.y == b.y) continue;
    // When the last cut fell exactly on this corner, the run already starts with it and now holds
    // it twice; the walk under test has to do the same.
    run.push_back(POINT{a.x, a.y});
    const std::int64_t dx = std::int64_t(b.x) - a.x, dy = std::int64_t(b.y) - a.y;
    const std::int64_t ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    const bool xMajor = ax > ay;
    const std::int64_t major = xMajor ? ax : ay, minor = xMajor ? ay : ax;
    // e decides the minor step. From (0, 0) to (9, 3) it starts at 2 * 3 - 9 = -3: step 1 moves
    // only x and adds 6, giving 3; step 2 moves y too and adds 2 * (3 - 9), giving -9.
    std::int64_t x = a.x, y = a.y, e = 2 * minor - major;
    for (std::int64_t step = 1; step <= major; ++step) {
      if (xMajor) x += sx; else y += sy;
      if (e >= 0) {
        if (xMajor) y += sy; else x += sx;
        e += 2 * (minor - major);
      } else {
        e += 2 * minor;
      }
      ++counter;
      // A negative byte is below the counter from the start, so it cuts after a single step. 127
      // is the longest dash a signed byte can hold.
      if (counter > dash[index]) {
        const POINT p{static_cast<LONG>(x), static_cast<LONG>(y)};
        run.push_back(p);
        out.push_back(Run{run, on});
        on = !on;
        ++index;
        // The pattern starts over at a zero byte, so in 3 0 9 0 the 9 is not reached.
        if (dash[index] == 0) index = 0;
        // The next run begins on the cut pixel itself, so neighbouring runs share a point; the 1
        // in the counter stands for it.
        run.assign(1, p);
        counter = 1;
      }
    }
  }
  if (!pts.empty()) run.push_back(POINT{pts.back().x, pts.back().y});
  // One lone point makes no run. A line that ends exactly on a cut does make one: 5 5 over six
  // steps cuts at (6, 0), and the last run is that point twice.
  if (run.size() > 1) out.push_back(Run{run, on});
  return out;
}

void Collect(void* user, const POINT* run, int n, bool on) {
  static_cast<std::vector<Run>*>(user)->push_back(Run{std::vector<POINT>(run, run + n), on});
}

std::vector<Run> Walk(const std::vector<devPoint>& pts, const std::vector<signed char>& dash, const gfxBox& box) {
  std::vector<Run> got;
  std::string bytes(dash.begin(), dash.end());
  gfxLineWalkDashes(pts.data(), static_cast<std::int32_t>(pts.size()), bytes.c_str(), box, &Collect, &got);
  return got;
}

// A quarter of the range clips nothing here, and the difference between opposite edges still fits
// in 64 bits.
const gfxBox kEverything{INT64_MIN / 4, INT64_MIN / 4, INT64_MAX / 4, INT64_MAX / 4};

struct WalkCase {
  const char* name;
  std::vector<devPoint> points;
  std::vector<signed char> dash;  // ends with 0
};

// Shared by the run test and the pixel test below. The pixel test shifts the points by (100, 60)
// into a section of 520 by 200, so a new case should stay within that.
std::vector<WalkCase> WalkCases() {
  return {
      {"one segment, first dash one longer", {{0, 0}, {40, 0}}, {5, 3, 0}},
      {"corners carry the count", {{0, 0}, {7, 0}, {7, 9}, {-3, 14}, {-3, 2}}, {4, 2, 0}},
      {"shallow and steep", {{0, 0}, {37, 11}, {29, 60}}, {6, 4, 2, 4, 0}},
      {"negative bytes cut every step", {{0, 0}, {9, 3}}, {-3, 2, 0}},
      {"a zero byte ends the pattern", {{0, 0}, {30, 30}}, {3, 0, 9, 0}},
      {"odd pattern swaps on and off", {{0, 0}, {50, 0}}, {4, 2, 3, 0}},
      {"repeated and equal points", {{2, 2}, {2, 2}, {12, 2}, {12, 2}, {12, 8}}, {3, 3, 0}},
      {"longest byte", {{0, 0}, {400, 17}}, {127, 127, 0}},
      {"one point", {{5, 5}}, {3, 3, 0}},
      {"ends on a cut", {{0, 0}, {6, 0}}, {5, 5, 0}},
  };
}

TEST(LineDash, TheWalkGivesTheModelsRuns) {
  for (const WalkCase& c : WalkCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Walk(c.points, c.dash, kEverything), Model(c.points, c.dash));
  }
}

// Draws runs with a one-pixel pen: on runs black, off runs grey.
void DrawRuns(Section& s, const std::vector<Run>& runs, bool gaps) {
  HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
  HGDIOBJ old = SelectObject(s.dc, black);
  for (const Run& r : runs) {
    // Neighbouring runs share their cut pixel. Polyline leaves out its last point, so that pixel
    // takes the colour of the run that begins there, or stays white when that is an undrawn gap.
    if (!r.on && !gaps) continue;
    SelectObject(s.dc, r.on ? black : grey);
    Polyline(s.dc, r.points.data(), static_cast<int>(r.points.size()));
  }
  SelectObject(s.dc, old);
  DeleteObject(black);
  DeleteObject(grey);
}

// Draws a line primitive into sections that the tests own. The context lives for the whole test,
// while Draw attaches a DC and detaches it again, so a section can go out of scope before the
// context. TearDown frees the primitive's record even if a test has done so already, which is
// harmless because destroying nulls priv.
class LineDraw : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    c = gfxCreateGC();
  }
  void TearDown() override {
    gfxDestroyPrimitivePriv(&p);
    gfxSetDC(c, nullptr);
    gfxDestroyGC(c);
    GfxTest::TearDown();
  }
  // A dashed one-pixel line primitive over the dash string `dash`.
  void MakeDashed(const std::vector<signed char>& dash, std::int32_t background) {
    pool.assign(dash.begin(), dash.end());
    // table points into pool, so the address is taken again after each assign, which may move the
    // bytes.
    table.dashPool = pool.data();
    table.dashPoolSize = static_cast<std::uint32_t>(pool.size());
    p.type = symTypeLine;
    p.line.width = 1.0f;
    p.line.colour = 0;
    p.line.background = background;
    p.line.penStyle = PS_SOLID;
    p.line.dashOffset = 0;
    p.line.patternBitmap = -1;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &table), 0);
    ASSERT_EQ(p.draw, &gfxDrawDashedLine);
  }
  // The pattern as the set-up scaled it (odd bytes are gaps, 1.25 times
  // longer), with its end.
  std::vector<signed char> Scaled() {
    // strlen stops at the first zero byte, so a pattern with a zero inside comes back shortened,
    // just as the walk uses it.
    const char* d = gfxLineGetDash(&p);
    std::vector<signed char> v(d, d + std::strlen(d));
    v.push_back(0);
    return v;
  }
  void Draw(Section& s, std::vector<devPoint> pts) {
    gfxSetDC(c, s.dc);
    c->currentPrimitive = nullptr;  // the record may have been rebuilt since
    c->deviceRect = devRect{0, 0, s.width - 1, s.height - 1};
    symDataLine item;
    item.primitive = &p;
    item.count = static_cast<std::int32_t>(pts.size());
    item.points = pts.data();
    p.draw(c, &item);
    gfxSetDC(c, nullptr);
  }
  gfxContext* c = nullptr;
  symPrimitive p;
  symFeatTable table{};
  std::vector<char> pool;
};

TEST_F(LineDraw, OnePixelDashedLinesLightTheModelsRunsWithAndWithoutGapPen) {
  for (const WalkCase& wc : WalkCases()) {
    for (bool gaps : {false, true}) {
      SCOPED_TRACE(std::string(wc.name) + (gaps ? " with gap pen" : ""));
      MakeDashed(wc.dash, gaps ? static_cast<std::int32_t>(RGB(128, 128, 128)) : 0);
      std::vector<devPoint> pts = wc.points;
      for (auto& q : pts) q = devPoint{q.x + 100, q.y + 60};
      Section got(520, 200, 32), want(520, 200, 32);
      Draw(got, pts);
      DrawRuns(want, Model(pts, Scaled()), gaps);
      ASSERT_EQ(std::memcmp(got.bits, want.bits, got.Size()), 0);
      gfxDestroyPrimitivePriv(&p);
    }
  }
}

// Far-off segments: invisible steps are skipped, the visible pixels stay.
TEST_F(LineDraw, FarOffDashedLinesLightTheFullWalksPixels) {
  const std::vector<std::vector<devPoint>> lines{
      {{-300000, 20}, {300000, 41}},
      {{-700001, -500000}, {40, 30}, {900000, 33}},
      {{30, -1000000}, {31, 1000000}, {-1000000, 999999}, {50, 10}},
  };
  const std::vector<std::vector<signed char>> dashes{{7, 3, 0}, {5, 2, 1, 0}, {-2, 4, 0}, {2, 0, 5, 0}};
  for (std::size_t i = 0; i < lines.size(); ++i)
    for (const auto& dash : dashes) {
      SCOPED_TRACE(i);
      MakeDashed(dash, static_cast<std::int32_t>(RGB(128, 128, 128)));
      Section got(64, 64, 32), want(64, 64, 32);
      Draw(got, lines[i]);
      DrawRuns(want, Model(lines[i], Scaled()), true);
      ASSERT_EQ(std::memcmp(got.bits, want.bits, got.Size()), 0);
      gfxDestroyPrimitivePriv(&p);
    }
  // Ends two billion pixels apart: only the visible steps are walked.
  MakeDashed({9, 4, 0}, -1);
  Section s(64, 64, 32);
  Draw(s, {{-2000000000, -1999999990}, {2000000000, 2000000010}});
  // (10, 20) is step 2,000,000,010: after the first run of 10 steps, the
  // 14-step cycle is 5 off (4 scaled by 1.25) and 9 on, and
  // 2,000,000,000 % 14 = 12 is on.
  EXPECT_EQ(GetPixel(s.dc, 10, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(s.dc, 11, 21), RGB(0, 0, 0));
  // The remainders go on from the 12 at (10, 20): x = 11 has 13, the last on step; x = 12 to 16
  // have 0 to 4, the gap; x = 17 has 5, on again.
  for (int x = 12; x <= 16; ++x) EXPECT_EQ(GetPixel(s.dc, x, x + 10), RGB(255, 255, 255)) << x;
  EXPECT_EQ(GetPixel(s.dc, 17, 27), RGB(0, 0, 0));
}

struct SetUpCase {
  const char* name;
  float width;
  double ratio;
  std::int32_t osKind;
  std::uint32_t style;
  std::vector<signed char> dash;  // empty: no dash string
  float wantWidth;
  std::vector<signed char> wantDash;  // empty: none
};

TEST(LineSetUp, WidthsDashesAndEmulatedStyles) {
  // Pen styles turn into dash strings on kinds 2 and 3, for lines wider than one pixel, when no
  // dash string is given; kind 1 leaves the style to the system.
  const std::vector<SetUpCase> cases{
      {"scaled width", 2.4f, 2.0, 1, 0, {}, 5.0f, {}},
      {"pixels unscaled", -3.0f, 2.0, 1, 0, {}, 3.0f, {}},
      {"even and odd bytes", 1.0f, 1.5, 1, 0, {4, 4, 3, 0}, 2.0f, {6, 8, 5, 0}},
      {"negative bytes", 1.0f, 2.0, 1, 0, {-3, 2, 0}, 2.0f, {-6, 5, 0}},
      {"long dashes clamp, not wrap", 1.0f, 3.0, 1, 0, {100, 100, 0}, 3.0f, {127, 127, 0}},
      {"long cuts clamp", 1.0f, 3.0, 1, 0, {-100, 2, 0}, 3.0f, {-128, 8, 0}},
      {"a byte scaling to 0 ends the pattern", 1.0f, 0.2, 1, 0, {2, 1, 0}, 0.0f, {0, 0, 0}},
      {"NT draws styles itself", 3.0f, 1.0, 1, PS_DASH, {}, 3.0f, {}},
      {"dash emulated", 3.0f, 1.0, 2, PS_DASH, {}, 3.0f, {22, 16, 0}},
      {"dot emulated", 3.0f, 2.0, 3, PS_DOT, {}, 6.0f, {2, 35, 0}},
      {"dash-dot emulated", 4.0f, 1.0, 2, PS_DASHDOT, {}, 4.0f, {12, 10, 1, 10, 0}},
      {"dash-dot-dot emulated", 4.0f, 1.0, 2, PS_DASHDOTDOT, {}, 4.0f, {12, 10, 1, 10, 1, 10, 0}},
      {"wide emulated gaps clamp", 200.0f, 1.0, 2, PS_DASH, {}, 200.0f, {22, 127, 0}},
      {"thin lines are not emulated", 1.0f, 1.0, 2, PS_DASH, {}, 1.0f, {}},
      {"a dash string wins", 3.0f, 1.0, 2, PS_DASH, {5, 5, 0}, 3.0f, {5, 6, 0}},
      {"solid not emulated", 3.0f, 1.0, 2, PS_SOLID, {}, 3.0f, {}},
      {"an emulated dot scaling to 0", -3.0f, 0.3, 2, PS_DOT, {}, 3.0f, {0, 4, 0}},
  };
  for (const SetUpCase& k : cases) {
    SCOPED_TRACE(k.name);
    gfxContext* c = gfxCreateGC();
    c->lineDpiRatio = k.ratio;
    c->osKind = k.osKind;
    // A byte in front puts the dash string at offset 1, so a set-up that ignored dashOffset would
    // read the x. The pool is filled before its address is taken.
    std::vector<char> pool{'x'};
    pool.insert(pool.end(), k.dash.begin(), k.dash.end());
    symFeatTable table{};
    table.dashPool = pool.data();
    table.dashPoolSize = static_cast<std::uint32_t>(pool.size());
    symPrimitive p;
    p.type = symTypeLine;
    p.line.width = k.width;
    p.line.colour = 0x123456;
    p.line.background = -1;
    p.line.penStyle = static_cast<std::int32_t>(k.style);
    p.line.dashOffset = k.dash.empty() ? 0xFFFFFFFFu : 1u;
    p.line.patternBitmap = -1;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &table), 0);
    EXPECT_EQ(gfxLineGetWidth(&p), k.wantWidth);
    const char* dash = gfxLineGetDash(&p);
    if (k.wantDash.empty()) {
      EXPECT_EQ(dash, nullptr);
      EXPECT_EQ(p.draw, &gfxDrawSolidLine);
    } else {
      ASSERT_NE(dash, nullptr);
      // Compares by the expected length, not up to the first zero: an emulated dot can scale to 0
      // 4 0. Even then the pointer is non-null and the dashed function is chosen.
      EXPECT_EQ(std::vector<signed char>(dash, dash + k.wantDash.size()), k.wantDash);
      EXPECT_EQ(p.draw, &gfxDrawDashedLine);
    }
    const auto* priv = static_cast<gfxLinePriv*>(p.priv);
    // The colour is stored with 0x02 in the top byte, while the background -1 is stored as plain
    // 0.
    EXPECT_EQ(priv->colour, 0x02123456u);
    EXPECT_EQ(priv->background, 0u);
    gfxDestroyPrimitivePriv(&p);
    gfxDestroyGC(c);
  }
}

// Hidden wins over translucent and then puts mode 3 in place of 0xA080, with no saved function. A
// visible translucent line keeps its mode, and its real draw function waits in savedDraw for the
// wrapper. Mode 5 draws nothing.
TEST(LineSetUp, DrawFunctionByModeHiddenAndTranslucence) {
  struct Case {
    std::uint16_t mode, flags;
    symDrawFn draw, saved;
    std::uint16_t modeAfter;
  } cases[] = {
      {3, 0, &gfxDrawSolidLine, nullptr, 3},
      {5, 0, &gfxDrawNothing, nullptr, 5},
      {3, symFlagHidden, &gfxDrawNothing, nullptr, 3},
      {0xA080, 0, &gfxDrawTranslucent, &gfxDrawSolidLine, 0xA080},
      {0xA080, symFlagHidden, &gfxDrawNothing, nullptr, 3},
  };
  gfxContext* c = gfxCreateGC();
  for (const Case& k : cases) {
    symPrimitive p;
    p.type = symTypeLine;
    p.mode = k.mode;
    p.flags = k.flags;
    p.line.width = 1.0f;
    p.line.dashOffset = 0xFFFFFFFFu;
    p.line.patternBitmap = -1;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
    EXPECT_EQ(p.draw, k.draw) << k.mode;
    EXPECT_EQ(static_cast<gfxLinePriv*>(p.priv)->savedDraw, k.saved) << k.mode;
    EXPECT_EQ(p.mode, k.modeAfter);
    // Building again replaces the record.
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
    gfxDestroyPrimitivePriv(&p);
  }
  symPrimitive polygon;
  polygon.type = symTypePolygon;
  EXPECT_EQ(gfxLineGetDash(&polygon), nullptr);
  EXPECT_EQ(gfxLineGetDash(nullptr), nullptr);
  EXPECT_EQ(gfxLineGetWidth(nullptr), 0.0f);
  gfxDestroyGC(c);
}

TEST(LineSetUp, BoundingRectangleGrowsByHalfTheWidth) {
  // The growth is half the scaled width, rounded up: 3 gives 2, and 3 at ratio 2 is 6 and gives 3.
  // Negative widths ignore the ratio, so -4 gives 2 even at 9. A width of exactly 1 grows nothing
  // even at ratio 3, while -1 grows by 1. The primitive is not set up first, so the rectangle has
  // to come from its plain fields.
  struct Case {
    float width;
    double ratio;
    std::int32_t grow;
  } cases[] = {{1.0f, 3.0, 0}, {3.0f, 1.0, 2}, {2.0f, 1.0, 1}, {3.0f, 2.0, 3}, {-4.0f, 9.0, 2}, {-1.0f, 1.0, 1}};
  gfxContext* c = gfxCreateGC();
  for (const Case& k : cases) {
    c->lineDpiRatio = k.ratio;
    symPrimitive p;
    p.type = symTypeLine;
    p.line.width = k.width;
    devPoint pts[] = {{10, 20}, {30, 5}, {15, 40}};
    symDataLine item;
    item.primitive = &p;
    item.count = 3;
    item.points = pts;
    datRect r{};
    gfxLineSetMBR(c, &item, &r);
    EXPECT_EQ(r.left, 10 - k.grow) << k.width;
    EXPECT_EQ(r.top, 5 - k.grow);
    EXPECT_EQ(r.right, 30 + k.grow);
    EXPECT_EQ(r.bottom, 40 + k.grow);
  }
  // Points at the edge of the plane: the rectangle stays inside it.
  symPrimitive p;
  p.type = symTypeLine;
  p.line.width = 9.0f;
  // Growing these by half the width would overflow 32 bits and wrap round; the result must stop at
  // the limits instead.
  devPoint far[] = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  symDataLine item;
  item.primitive = &p;
  item.count = 2;
  item.points = far;
  datRect r{};
  gfxLineSetMBR(c, &item, &r);
  EXPECT_EQ((std::vector<std::int32_t>{r.left, r.top, r.right, r.bottom}),
            (std::vector<std::int32_t>{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}));
  gfxDestroyGC(c);
}

TEST_F(LineDraw, SolidLinesChunkAndSetTheirLastPixel) {
  p.type = symTypeLine;
  p.line.width = 1.0f;
  p.line.colour = static_cast<std::int32_t>(RGB(255, 0, 0));
  p.line.background = -1;
  p.line.dashOffset = 0xFFFFFFFFu;
  p.line.patternBitmap = -1;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
  Section one(8, 8, 32);
  Draw(one, {{3, 4}});
  EXPECT_EQ(GetPixel(one.dc, 3, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(one.dc, 4, 4), RGB(255, 255, 255));
  // 5000 points in chunks sharing their joints: the same pixels as one line
  // per segment, the last point included.
  std::vector<devPoint> zig;
  for (int i = 0; i < 5000; ++i) zig.push_back(devPoint{i % 2 ? 60 : 2, (i * 97) % 250});
  Section got(64, 256, 32), want(64, 256, 32);
  Draw(got, zig);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(want.dc, red);
  for (std::size_t i = 1; i < zig.size(); ++i) {
    // Polyline leaves out the end of a segment, which the next segment sets as its start; only the
    // very last point needs SetPixelV afterwards.
    const POINT seg[2] = {{zig[i - 1].x, zig[i - 1].y}, {zig[i].x, zig[i].y}};
    Polyline(want.dc, seg, 2);
  }
  SetPixelV(want.dc, zig.back().x, zig.back().y, RGB(255, 0, 0));
  SelectObject(want.dc, old);
  DeleteObject(red);
  EXPECT_EQ(std::memcmp(got.bits, want.bits, got.Size()), 0);
}

}  // namespace

namespace {

// Pattern-filled wide lines go through a path: the geometric pen's stroke,
// filled with the pattern tiled from the origin; dashes too.
TEST_F(LineDraw, PatternFilledWideLinesFillThePensStrokeWithThePattern) {
  gfxtest::Table pats;
  std::vector<std::uint32_t> px(12);
  const COLORREF colours[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (std::size_t i = 0; i < px.size(); ++i) {
    // The colour index moves on both along a row and from row to row, so a tile shifted by one
    // column or one row is noticed.
    const COLORREF c3 = colours[(i + i / 4) % 3];
    px[i] = (std::uint32_t{GetRValue(c3)} << 16) | (std::uint32_t{GetGValue(c3)} << 8) | GetBValue(c3);
  }
  pats.Add(gfxtest::BitmapFile(4, 3, 24, px));
  const std::vector<signed char> dash{9, 5, 0};
  pool.assign(dash.begin(), dash.end());
  table.dashPool = pool.data();
  table.dashPoolSize = static_cast<std::uint32_t>(pool.size());
  const std::vector<devPoint> pts{{10, 10}, {70, 40}, {20, 50}, {60, 12}};
  // -1 is not a pen style here but marks the dashed round: a solid pen with the dash string at
  // offset 0.
  for (std::int32_t style : {PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, PS_SOLID, -1}) {
    SCOPED_TRACE(style);
    p = symPrimitive{};
    p.type = symTypeLine;
    p.line.width = 6.0f;
    p.line.colour = 0;
    p.line.background = -1;
    p.line.penStyle = style < 0 ? PS_SOLID : style;
    p.line.dashOffset = style < 0 ? 0u : 0xFFFFFFFFu;
    p.line.patternBitmap = 0;
    c->osKind = 1;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &table), 0);
    gfxSetFeatTable(c, pats.Get(), nullptr, nullptr);
    Section got(80, 60, 32), stroke(80, 60, 32);
    Draw(got, pts);
    // Where the stroke lies: the same pen drawn in black.
    const LOGBRUSH black{BS_SOLID, 0, 0};
    HPEN pen = ExtCreatePen(static_cast<DWORD>(p.line.penStyle) | PS_GEOMETRIC,
                            static_cast<DWORD>(gfxLineGetWidth(&p)), &black, 0, nullptr);
    HGDIOBJ old = SelectObject(stroke.dc, pen);
    Polyline(stroke.dc, reinterpret_cast<const POINT*>(pts.data()), 4);
    SelectObject(stroke.dc, old);
    DeleteObject(pen);
    int patterned = 0, gaps = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const COLORREF g = GetPixel(got.dc, x, y);
        // The same index as when the tile was built, with column x % 4 and row y % 3, since tiling
        // starts at the origin.
        const COLORREF tile = colours[((x % 4) + (y % 3) * 4 + (x % 4 + (y % 3) * 4) / 4) % 3];
        const bool in = GetPixel(stroke.dc, x, y) == RGB(0, 0, 0);
        if (style >= 0) {
          EXPECT_EQ(g, in ? tile : RGB(255, 255, 255)) << x << "," << y;
        } else {
          // Dashed: every lit pixel is the pattern's (the dashes are cut
          // at pixels of the walk, so their outline strays by up to half a
          // pixel from the whole line's).
          if (g != RGB(255, 255, 255)) {
            EXPECT_EQ(g, tile) << x << "," << y;
          }
          // Stroke pixels left white are the gaps. The two lower bounds below keep an empty or a
          // gapless picture from passing.
          gaps += in && g == RGB(255, 255, 255);
        }
        patterned += g == tile;
      }
    EXPECT_GT(patterned, 100);
    if (style < 0) {
      EXPECT_GT(gaps, 20);
    }
    gfxDestroyPrimitivePriv(&p);
  }
}

// Paints runs pixel by pixel in one colour, so the scan filler can be tried without a feature
// table or a private record.
void PaintStar(gfxContext* c, symPrimitive*, std::int32_t count, const devPoint* runs, const std::int32_t* lengths) {
  for (std::int32_t i = 0; i < count; ++i)
    for (std::int32_t x = 0; x < lengths[i]; ++x) SetPixelV(c->dc, runs[i].x + x, runs[i].y, RGB(0, 120, 0));
}

// A picture to look at: widths 1, 3, 5, 8, styled lines on NT and
// emulated, dashes with and without a gap pen, pattern-filled wide lines
// (solid and dashed), and a star filled by the scan filler.
TEST_F(LineDraw, Gallery) {
  const char* dir = std::getenv("GFX_PNG_DIR");
  if (!dir) GTEST_SKIP() << "GFX_PNG_DIR not set";
  Section s(320, 340, 32);
  gfxSetDC(c, s.dc);
  c->deviceRect = devRect{0, 0, 319, 339};
  gfxtest::Table pats;
  std::vector<std::uint32_t> px(36);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = (i / 6 + i % 6) % 4 < 2 ? 0xE08000 : 0x2040C0;
  pats.Add(gfxtest::BitmapFile(6, 6, 24, px));
  gfxSetFeatTable(c, pats.Get(), nullptr, nullptr);
  const std::vector<signed char> dash{8, 4, 2, 4, 0};
  pool.assign(dash.begin(), dash.end());
  table.dashPool = pool.data();
  table.dashPoolSize = static_cast<std::uint32_t>(pool.size());
  struct Row {
    float width;
    std::int32_t osKind, style;
    bool dashed;
    std::int32_t background;
    std::int32_t pattern = -1;
  } rows[] = {
      {1, 1, PS_SOLID, false, -1},       {3, 1, PS_SOLID, false, -1},      {5, 1, PS_SOLID, false, -1},
      {1, 1, PS_DOT, false, -1},         {3, 2, PS_DASH, false, -1},       {3, 2, PS_DASHDOT, false, -1},
      {1, 1, PS_SOLID, true, -1},        {1, 1, PS_SOLID, true, 0xC0C0C0}, {3, 1, PS_SOLID, true, 0x0000FF},
      {8, 1, PS_SOLID, false, -1},       {8, 1, PS_DASH, false, -1},       {8, 2, PS_DASH, false, -1},
      {10, 1, PS_SOLID | PS_JOIN_MITER, false, -1, 0},                     {10, 1, PS_SOLID, true, -1, 0},
  };
  int y = 12;
  for (const Row& r : rows) {
    symPrimitive q;
    q.type = symTypeLine;
    q.line.width = r.width;
    q.line.colour = 0x800000;
    q.line.background = r.background;
    q.line.penStyle = r.style;
    q.line.dashOffset = r.dashed ? 0u : 0xFFFFFFFFu;
    q.line.patternBitmap = r.pattern;
    c->osKind = r.osKind;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &q, &table), 0);
    std::vector<devPoint> pts{{10, y}, {90, y}, {110, y + 14}, {150, y}};
    symDataLine item;
    item.primitive = &q;
    item.count = 4;
    item.points = pts.data();
    // q is a new primitive in each round but may sit at the old address; a kept pointer could make
    // it pass for current already.
    c->currentPrimitive = nullptr;
    q.draw(c, &item);
    gfxDestroyPrimitivePriv(&q);
    y += 24;
  }
  symPrimitive star;
  star.type = symTypePolygon;
  star.spanWriter = &PaintStar;
  std::vector<devPoint> pts{{240, 20}, {290, 180}, {160, 80}, {310, 80}, {190, 180}};
  symDataPolygon item;
  item.primitive = &star;
  item.count = 5;
  item.points = pts.data();
  gfxScanFillPolygon(c, &item);
  platform::gdi::SaveSurfacePng(s.dc, (std::string(dir) + "/lines_and_star.png").c_str());
  gfxSetDC(c, nullptr);
}

}  // namespace

namespace {

TEST(PolygonBounds, RightAndBottomLeaveTheLastRowAndColumnThenClip) {
  devPoint pts[] = {{10, 20}, {30, 5}, {15, 40}};
  symPrimitive p;
  p.type = symTypePolygon;
  symDataPolygon item;
  item.primitive = &p;
  item.count = 3;
  item.points = pts;
  datRect r{};
  gfxPolySetMBR(&item, &r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{10, 5, 29, 39}));
  gfxContext* c = gfxCreateGC();
  c->deviceRect = devRect{12, 0, 100, 30};
  gfxPolySetClippedMBR(c, &item, &r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{12, 5, 29, 30}));
  // Only the region's presence matters to the result: the limits come from clipRect, and the
  // device rectangle no longer applies, so left is 10 again.
  c->clipRegion = CreateRectRgn(0, 0, 1, 1);  // a clip region: its rectangle counts
  c->clipRect = devRect{0, 8, 20, 100};
  gfxPolySetClippedMBR(c, &item, &r);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{10, 8, 20, 39}));
  gfxDestroyGC(c);
}

}  // namespace
