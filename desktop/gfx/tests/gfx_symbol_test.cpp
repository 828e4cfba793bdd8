// Point and vector symbols: points against a small model of the set-up
// formulas, bounding rectangles and pick info, the bitmap draw choice and
// masked passes, and symbol fills.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "fixtures.h"

namespace {

using gfxtest::BitmapFile;
using gfxtest::GfxTest;
using gfxtest::Section;
using gfxtest::Table;

// --- The model ----------------------------------------------------------------
// Unit shapes, as the drawing rules list them.
std::vector<std::pair<double, double>> ModelShape(int id) {
  // Half the arm width of shape 8, whose arms are a third of the symbol across. Coordinates are
  // fractions of the size about the centre with y growing downwards, so shape 4, with its apex at
  // (0, -0.5), points up.
  const double t = 1.0 / 6.0;
  switch (id) {
    case 2: case 10: return {{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    case 3: return {{0, -0.5}, {0.5, 0}, {0, 0.5}, {-0.5, 0}};
    case 4: return {{0, -0.5}, {0.5, 0.5}, {-0.5, 0.5}};
    case 5: return {{-0.5, -0.5}, {0.5, -0.5}, {0, 0.5}};
    case 6: return {{-0.5, -0.5}, {0.5, 0}, {-0.5, 0.5}};
    case 7: return {{0.5, -0.5}, {0.5, 0.5}, {-0.5, 0}};
    case 8:
      return {{-t, -0.5}, {t, -0.5}, {t, -t}, {0.5, -t}, {0.5, t}, {t, t}, {t, 0.5}, {-t, 0.5}, {-t, t}, {-0.5, t},
              {-0.5, -t}, {-t, -t}};
    // The five tips are listed in the order of a single stroke that crosses itself, so the centre
    // has winding number 2 and is filled under WINDING but not under ALTERNATE.
    case 9: return {{0, -0.5}, {0.29389, 0.40451}, {-0.47553, -0.15451}, {0.47553, -0.15451}, {-0.29389, 0.40451}};
    case 11: {
      // Three copies of each corner, in corner order; Model moves the copies apart by its dx and
      // dy tables.
      std::vector<std::pair<double, double>> v;
      for (auto c : {std::pair{-0.5, -0.5}, std::pair{0.5, -0.5}, std::pair{0.5, 0.5}, std::pair{-0.5, 0.5}})
        for (int k = 0; k < 3; ++k) v.push_back(c);
      return v;
    }
    case 12:
      return {{0, -0.1875}, {0.25, -0.5},   {0.4375, -0.375}, {0.15625, 0},   {0.4375, 0.375},
              {0.25, 0.5},  {0, 0.1875},    {-0.25, 0.5},     {-0.4375, 0.375}, {-0.15625, 0},
              {-0.4375, -0.375}, {-0.25, -0.5}, {0, -0.1875}};
    case 13:
      return {{0, -0.5}, {0.375, -0.0625}, {0.125, -0.0625}, {0.125, 0.5}, {-0.125, 0.5}, {-0.125, -0.0625},
              {-0.375, -0.0625}, {0, -0.5}};
    case 14:
      return {{0.4375, -0.125}, {0, -0.5}, {0, -0.25}, {-0.25, -0.25}, {-0.4375, 0}, {-0.4375, 0.5},
              {-0.1875, 0.5}, {-0.1875, 0.0625}, {-0.125, 0}, {0, 0}, {0, 0.25}, {0.4375, -0.125}};
    case 15: {
      // Shape 14 mirrored left to right, so a change to 14 reaches 15 too.
      auto v = ModelShape(14);
      for (auto& p : v) p.first = -p.first;
      return v;
    }
    case 16: return {{-0.09375, -0.5}, {0.09375, -0.5}, {0.09375, 0.5}, {-0.09375, 0.5}};
    default: return {};
  }
}

// The points stay unmoved by the outline; the box is theirs grown by half the outline width.
struct ModelSymbol {
  std::vector<devPoint> points;
  devRect box{};
};

constexpr double kPi = 3.14159265358979323846;

// Turns a point that is already whole pixels, so this rounds a second time and can differ by a
// pixel from turning the fractions. With y downwards a positive angle is counter-clockwise: a
// quarter turn takes (10, 0) to (0, -10).
int IntTurnX(int px, int py, double a) {
  return static_cast<int>(std::floor(px * std::cos(a) + py * std::sin(a) + 0.5));
}
int IntTurnY(int px, int py, double a) {
  return static_cast<int>(std::floor(-px * std::sin(a) + py * std::cos(a) + 0.5));
}

ModelSymbol Model(int id, int width, int height, int outline, double s, double lineRatio, int offX, int offY,
                  int rotation, bool atDraw) {
  ModelSymbol m;
  // Offsets are hundredths of the symbol's own size, added before scaling: offsetX 25 moves the
  // shape right by a quarter of its width.
  const double W = width * s, H = height * s, ox = offX * 0.01, oy = offY * 0.01;
  // A positive outline is scaled by the line ratio and a negative one is a pixel count: 3 at ratio
  // 1.5 becomes 5, and -3 stays 3.
  const int pixels = outline > 0 ? static_cast<int>(std::floor(outline * lineRatio + 0.5)) : -outline;
  // Half the outline rounded up reaches outside the shape: 5 pixels add 3, 3 add 2. Outlines of 0
  // or 1 pixel add nothing.
  const int half = pixels < 2 ? 0 : (pixels + 1) / 2;
  // Rotations are tenths of a degree, so 300 is 30 degrees.
  const double a = rotation * 0.1 * kPi / 180.0;
  if (id == 1) {
    // Shape 1 is stored as two opposite corners of its box. The radius comes from the width alone,
    // and height, offset and rotation play no part: width 7 at ratio 1 gives r 4.
    const int r = static_cast<int>(std::floor(width * s * 0.5 + 0.5));
    m.points = {{-r, -r}, {r, r}};
  } else {
    for (auto [px, py] : ModelShape(id)) {
      const double u = px + ox, v = py + oy;
      // Points are placed unturned when the item brings the rotation, and also for shape 11, whose
      // corner steps are added first and turned together with the points below.
      if (rotation == 0 || atDraw || id == 11) {
        m.points.push_back({static_cast<int>(std::floor(u * W + 0.5)), static_cast<int>(std::floor(v * H + 0.5))});
      } else {
        // Here the turn is worked out on the fractions and rounded once, unlike IntTurnX and
        // IntTurnY.
        m.points.push_back({static_cast<int>(std::floor(u * std::cos(a) * W + v * std::sin(a) * H + 0.5)),
                            static_cast<int>(std::floor(v * std::cos(a) * H - u * std::sin(a) * W + 0.5))});
      }
    }
    if (id == 11) {
      // Corner steps in whole pixels, truncated: at 12 by 12, A is 24 x 0.06 + 1 = 2.44, so 2, and
      // B is 2 x 0.3 + 0.5 = 1.1, so 1.
      const int A = static_cast<int>((W + H) * 0.06 + 1.0), B = static_cast<int>(A * 0.3 + 0.5);
      // Entries go by threes, one group per corner, and move the copies inwards so that the corner
      // is cut. The outer two slide along the sides and the middle one moves by B both ways. Steps
      // at the left-hand corners are A + 1, at the right-hand ones A.
      const int dx[12] = {0, B, A + 1, -A, -B, 0, 0, -B, -A, A + 1, B, 0};
      const int dy[12] = {A + 1, B, 0, 0, B, A, -A, -B, 0, 0, -B, -1 - A};
      for (int i = 0; i < 12; ++i) {
        m.points[i].x += dx[i];
        m.points[i].y += dy[i];
        if (rotation != 0 && !atDraw) {
          const int x = m.points[i].x, y = m.points[i].y;
          m.points[i] = {IntTurnX(x, y, a), IntTurnY(x, y, a)};
        }
      }
    }
  }
  // An id without a shape keeps a zero box, not one grown by the outline.
  if (m.points.empty()) return m;
  m.box = {m.points[0].x, m.points[0].y, m.points[0].x, m.points[0].y};
  for (const devPoint& p : m.points) {
    m.box.left = std::min(m.box.left, p.x);
    m.box.top = std::min(m.box.top, p.y);
    m.box.right = std::max(m.box.right, p.x);
    m.box.bottom = std::max(m.box.bottom, p.y);
  }
  m.box = {m.box.left - half, m.box.top - half, m.box.right + half, m.box.bottom + half};
  return m;
}

class SymbolTest : public GfxTest {
 protected:
  void SetUp() override {
    GfxTest::SetUp();
    // The context is made after the base fixture is up and destroyed before the base goes down.
    c = gfxCreateGC();
  }
  void TearDown() override {
    gfxDestroyGC(c);
    GfxTest::TearDown();
  }
  // Builds a filled, outlined shape without a bitmap; tests change fields afterwards but before
  // gfxInitPrimitivePriv, which derives the points, the box and the draw function from them.
  symPrimitive Shape(int id, int width, int height) {
    symPrimitive p;
    p.type = symTypeSymbol;
    p.symbol.id = static_cast<std::int16_t>(id);
    p.symbol.width = static_cast<std::int16_t>(width);
    p.symbol.height = static_cast<std::int16_t>(height);
    p.symbol.fillColour = static_cast<std::int32_t>(RGB(200, 30, 30));
    p.symbol.outlineColour = static_cast<std::int32_t>(RGB(0, 0, 0));
    // A bitmap index of 0 or more would make this a bitmap symbol and leave the id's shape unused.
    p.symbol.bitmap = -1;
    return p;
  }
  gfxContext* c = nullptr;
};

// Every shape id over sizes, ratios, offsets, outlines and set-up or item
// rotations: the private points and box are the model's, exactly.
TEST_F(SymbolTest, ShapePointsAndBoxesFollowTheModel) {
  // The lists multiply out to 10240 combinations, counting both rotateAtDraw settings.
  const int sizes[][2] = {{2, 2}, {7, 12}, {12, 12}, {25, 9}};
  const double ratios[] = {1.0, 1.37};
  const int offsets[][2] = {{0, 0}, {25, -40}};
  const int outlines[] = {0, 1, 3, -3};
  const int rotations[] = {0, 300, 900, -450, 1234};
  int checked = 0;
  for (int id = 1; id <= 16; ++id)
    for (auto& size : sizes)
      for (double s : ratios)
        for (auto& off : offsets)
          for (int outline : outlines)
            for (int rotation : rotations)
              for (bool atDraw : {false, true}) {
                SCOPED_TRACE(testing::Message() << "id " << id << " size " << size[0] << "x" << size[1] << " s " << s
                                                << " off " << off[0] << "," << off[1] << " outline " << outline
                                                << " rot " << rotation << " atDraw " << atDraw);
                // The ratios go into the points at set-up, so they must be in the context before
                // gfxInitPrimitivePriv runs.
                gfxSetSymbolDpiRatio(c, s);
                gfxSetLineDpiRatio(c, 1.5);
                symPrimitive p = Shape(id, size[0], size[1]);
                p.symbol.outlineWidth = static_cast<std::int16_t>(outline);
                p.symbol.offsetX = static_cast<std::int16_t>(off[0]);
                p.symbol.offsetY = static_cast<std::int16_t>(off[1]);
                p.symbol.rotation = static_cast<std::int16_t>(rotation);
                p.symbol.rotateAtDraw = atDraw;
                ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
                const ModelSymbol m = Model(id, size[0], size[1], outline, s, 1.5, off[0], off[1], rotation, atDraw);
                const auto* priv = static_cast<const gfxSymbolPriv*>(p.priv);
                ASSERT_EQ(priv->count, static_cast<int>(m.points.size()));
                const devPoint* pts = gfxSymbolPoints(priv);
                for (std::size_t i = 0; i < m.points.size(); ++i) {
                  ASSERT_EQ(pts[i].x, m.points[i].x) << i;
                  ASSERT_EQ(pts[i].y, m.points[i].y) << i;
                }
                EXPECT_EQ(priv->left, m.box.left);
                EXPECT_EQ(priv->top, m.box.top);
                EXPECT_EQ(priv->right, m.box.right);
                EXPECT_EQ(priv->bottom, m.box.bottom);
                // No size in the list is below 2, so these combinations expect the shape function;
                // a width-1 symbol is drawn in PixelsStarsAndOutlines.
                EXPECT_EQ(p.draw, size[0] < 2 || size[1] < 2 ? &gfxSymbolDrawPixel : &gfxSymbolDrawShape);
                // The rectangle: the box moved, or the points turned per item.
                symDataSymbol item;
                item.primitive = &p;
                item.x = 100;
                item.y = -50;
                // Given to every item, but it may count only with rotateAtDraw set; otherwise the
                // rectangle must be the stored box moved to the item.
                item.rotation = 450;
                datRect r{};
                gfxSymbolSetMBR(c, &item, &r);
                if (atDraw && id != 1) {
                  // Just the item's 45 degrees are applied. The primitive's own rotation is not
                  // added, even where the loop has set one.
                  const double a = 450 * 0.1 * kPi / 180.0;
                  int l = INT32_MAX, t = INT32_MAX, rr = INT32_MIN, b = INT32_MIN;
                  for (const devPoint& q : m.points) {
                    const int x = IntTurnX(q.x, q.y, a) + 100, y = IntTurnY(q.x, q.y, a) - 50;
                    l = std::min(l, x), t = std::min(t, y), rr = std::max(rr, x), b = std::max(b, y);
                  }
                  const int px = outline > 0 ? static_cast<int>(std::floor(outline * 1.5 + 0.5)) : -outline;
                  // The outline is added after turning, since it is equally wide at any angle;
                  // turning the already grown box would give a larger rectangle.
                  const int half = px < 2 ? 0 : (px + 1) / 2;
                  EXPECT_EQ(r.left, l - half);
                  EXPECT_EQ(r.top, t - half);
                  EXPECT_EQ(r.right, rr + half);
                  EXPECT_EQ(r.bottom, b + half);
                } else {
                  EXPECT_EQ(r.left, m.box.left + 100);
                  EXPECT_EQ(r.top, m.box.top - 50);
                  EXPECT_EQ(r.right, m.box.right + 100);
                  EXPECT_EQ(r.bottom, m.box.bottom - 50);
                }
                gfxDestroyPrimitivePriv(&p);
                ++checked;
              }
  EXPECT_GT(checked, 1000);
}

TEST_F(SymbolTest, IdsWithoutShapesHiddenAndModeFiveDrawNothing) {
  for (int id : {0, 17, 50, 99, -3}) {
    symPrimitive p = Shape(id, 10, 10);
    // An id without a shape is not an error: set-up returns 0 and picks the function that draws
    // nothing.
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
    EXPECT_EQ(p.draw, &gfxSymbolDrawNothing) << id;
    EXPECT_EQ(static_cast<gfxSymbolPriv*>(p.priv)->count, 0);
    gfxDestroyPrimitivePriv(&p);
  }
  symPrimitive hidden = Shape(2, 10, 10);
  hidden.flags = symFlagHidden;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &hidden, nullptr), 0);
  EXPECT_EQ(hidden.draw, &gfxSymbolDrawNothing);
  symDataSymbol item;
  item.primitive = &hidden;
  item.x = 7;
  item.y = 9;
  datRect r{};
  // A hidden symbol's rectangle shrinks to the item's position.
  gfxSymbolSetMBR(c, &item, &r);
  EXPECT_EQ(r.left, 7);
  EXPECT_EQ(r.top, 9);
  EXPECT_EQ(r.right, 7);
  EXPECT_EQ(r.bottom, 9);
  gfxDestroyPrimitivePriv(&hidden);
  symPrimitive five = Shape(2, 10, 10);
  // Mode 5 is binary 0101: the result is 1 exactly where the destination is 1, whatever the pen.
  // Drawing would change nothing.
  five.mode = 5;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &five, nullptr), 0);
  EXPECT_EQ(five.draw, &gfxSymbolDrawNothing);
  gfxDestroyPrimitivePriv(&five);
  symPrimitive translucent = Shape(2, 10, 10);
  translucent.mode = 0xA080;
  // With the high bit set, draw becomes the translucent wrapper and the function it wraps goes to
  // savedDraw. The mode must come out of set-up unchanged.
  ASSERT_EQ(gfxInitPrimitivePriv(c, &translucent, nullptr), 0);
  EXPECT_EQ(translucent.draw, &gfxDrawTranslucent);
  EXPECT_EQ(static_cast<gfxSymbolPriv*>(translucent.priv)->savedDraw, &gfxSymbolDrawShape);
  EXPECT_EQ(translucent.mode, 0xA080);
  gfxDestroyPrimitivePriv(&translucent);
}

// Drawn: a width-1 symbol is one pixel of the fill colour; the star fills
// its centre under WINDING; a square keeps the context's fill mode; a
// -3 outline is 3 pixels whatever the line ratio.
TEST_F(SymbolTest, PixelsStarsAndOutlines) {
  platform::gdi::ConfigureScreen(640, 480, 32);
  Section s(64, 64, 32);
  gfxSetDC(c, s.dc);
  // A ratio of 4 would turn a scaled 3-pixel outline into 12, so the square's box below shows that
  // -3 is left alone.
  gfxSetLineDpiRatio(c, 4.0);
  symPrimitive dot = Shape(2, 1, 10);
  ASSERT_EQ(gfxInitPrimitivePriv(c, &dot, nullptr), 0);
  symDataSymbol item;
  item.primitive = &dot;
  item.x = 5;
  item.y = 6;
  dot.draw(c, &item);
  EXPECT_EQ(GetPixel(s.dc, 5, 6), RGB(200, 30, 30));
  EXPECT_EQ(GetPixel(s.dc, 6, 6), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(s.dc, 5, 7), RGB(255, 255, 255));

  symPrimitive star = Shape(9, 30, 30);
  star.symbol.outlineColour = -1;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &star, nullptr), 0);
  // Start from the mode that would leave the star's centre hollow; its draw has to switch to
  // WINDING, and leaves it set.
  SetPolyFillMode(s.dc, ALTERNATE);
  item.primitive = &star;
  item.x = 20;
  item.y = 20;
  star.draw(c, &item);
  EXPECT_EQ(GetPixel(s.dc, 20, 21), RGB(200, 30, 30));  // the centre
  EXPECT_EQ(GetPolyFillMode(s.dc), WINDING);

  // Back to ALTERNATE, so that the check after the square can tell whether its draw touched the
  // mode.
  SetPolyFillMode(s.dc, ALTERNATE);
  symPrimitive square = Shape(2, 12, 12);
  square.symbol.outlineWidth = -3;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &square, nullptr), 0);
  // Half of 12 is 6, plus (3 + 1) / 2 = 2 for the outline.
  EXPECT_EQ(static_cast<gfxSymbolPriv*>(square.priv)->left, -6 - 2);
  item.primitive = &square;
  item.x = 48;
  item.y = 48;
  square.draw(c, &item);
  EXPECT_EQ(GetPolyFillMode(s.dc), ALTERNATE);
  EXPECT_EQ(GetPixel(s.dc, 48, 48), RGB(200, 30, 30));
  // the outline is black and inside the 3-pixel ring around the edge
  int black = 0;
  // Row 48 crosses the left side at x 42 and the right side at 54, about three black pixels each;
  // 4 to 8 leaves room for where the pen places them.
  for (int x = 40; x < 58; ++x) black += GetPixel(s.dc, x, 48) == RGB(0, 0, 0);
  EXPECT_GE(black, 4);
  EXPECT_LE(black, 8);
  for (symPrimitive* p : {&dot, &star, &square}) gfxDestroyPrimitivePriv(p);
  // The context lives until TearDown but the section ends with this test, so the DC is detached
  // first.
  gfxSetDC(c, nullptr);
}

// --- Vector symbols -----------------------------------------------------------
struct Pool {
  // Builds vector symbol records. A symbol is its element count, that many element offsets, then
  // the elements: type, word, point count and pairs of floats. Element offsets count from the
  // symbol's start, the entries in symbols from the pool's.
  std::vector<std::uint8_t> bytes;
  std::vector<std::int32_t> symbols;
  void I32(std::int32_t v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), b, b + 4);
  }
  void F32(float v) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), b, b + 4);
  }
  struct El {
    std::int32_t type, word;
    std::vector<std::pair<float, float>> points;
  };
  int Add(const std::vector<El>& elements) {
    const auto base = static_cast<std::int32_t>(bytes.size());
    symbols.push_back(base);
    I32(static_cast<std::int32_t>(elements.size()));
    // Elements start behind the count and the offset table, and one takes 12 bytes plus 8 per
    // point. With six elements the first is at 28; if it has three points, the second is at 28 +
    // 36 = 64.
    std::int32_t at = 4 + 4 * static_cast<std::int32_t>(elements.size());
    for (const El& e : elements) {
      I32(at);
      at += 12 + 8 * static_cast<std::int32_t>(e.points.size());
    }
    for (const El& e : elements) {
      I32(e.type);
      I32(e.word);
      I32(static_cast<std::int32_t>(e.points.size()));
      for (auto [x, y] : e.points) {
        F32(x);
        F32(y);
      }
    }
    // Index 0 is reached as symbol id 100, index 1 as id 101.
    return static_cast<int>(symbols.size()) - 1;
  }
  // The table gets pointers into these vectors, so the pool must outlive it, and a later Add may
  // move the data and leave the table stale.
  void Into(symFeatTable* t) {
    t->vectorSymbols = symbols.data();
    t->vectorSymbolCount = static_cast<std::int32_t>(symbols.size());
    t->vectorPool = bytes.data();
    t->vectorPoolSize = static_cast<std::uint32_t>(bytes.size());
  }
};

// One element of each type with y growing upwards. The words 11 to 16 differ so that a mixed-up
// element shows, and type 9 checks that an unknown one is kept rather than dropped.
const std::vector<Pool::El> kEveryKind = {
    {0, 11, {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.0f, -0.5f}}},               // polygon
    {1, 12, {{-0.5f, -0.5f}, {0.5f, -0.5f}}},                             // polyline
    {2, 13, {{-0.25f, 0.25f}, {0.25f, -0.25f}}},                          // ellipse
    {3, 14, {{-0.5f, 0.5f}, {0.5f, -0.5f}, {2.0f, 0.0f}, {0.0f, 2.0f}}},  // arc: box, start and end radials
    {4, 15, {{0.0f, 0.0f}}},                                              // dot
    {9, 16, {{0.1f, 0.1f}}},                                              // unknown kind
};

TEST_F(SymbolTest, VectorSymbolPointsAreFlippedScaledAndTurnedAtSetUp) {
  Pool pool;
  pool.Add(kEveryKind);
  symFeatTable t{};
  pool.Into(&t);
  for (int rotation : {0, 300}) {
    for (bool atDraw : {false, true}) {
      symPrimitive p = Shape(100, 20, 10);
      p.symbol.offsetX = 10;
      p.symbol.offsetY = -20;
      p.symbol.rotation = static_cast<std::int16_t>(rotation);
      p.symbol.rotateAtDraw = atDraw;
      gfxSetSymbolDpiRatio(c, 1.5);
      ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &t), 0);
      EXPECT_EQ(p.draw, &gfxSymbolDrawVector);
      EXPECT_EQ(gfxPolyVSymbolGetElementCount(&p), 6);
      const gfxVectorView v = gfxSymbolVector(static_cast<const gfxSymbolPriv*>(p.priv));
      ASSERT_EQ(v.count, 6);
      // The size after the ratio of 1.5: 20 by 10 becomes 30 by 15.
      const double W = 30, H = 15, ox = 0.1, oy = -0.2, a = rotation * 0.1 * kPi / 180.0;
      // Runs on across the elements, because the stored points of all six lie end to end in one
      // array.
      int k = 0;
      for (int e = 0; e < 6; ++e) {
        EXPECT_EQ(v.headers[3 * e], kEveryKind[e].type);
        EXPECT_EQ(v.headers[3 * e + 1], kEveryKind[e].word);
        for (auto [px, py] : kEveryKind[e].points) {
          // The element's y is flipped but the offset is not: with offsets 0.1 and -0.2, the point
          // (-0.5, 0.5) becomes u -0.4 and w -0.7 before scaling.
          const double u = px + ox, w = oy - py;
          devPoint want;
          if (rotation == 0 || atDraw) {
            want = {static_cast<int>(std::floor(u * W + 0.5)), static_cast<int>(std::floor(w * H + 0.5))};
          } else {
            want = {static_cast<int>(std::floor(u * std::cos(a) * W + w * std::sin(a) * H + 0.5)),
                    static_cast<int>(std::floor(w * std::cos(a) * H - u * std::sin(a) * W + 0.5))};
          }
          EXPECT_EQ(v.points[k].x, want.x) << e;
          EXPECT_EQ(v.points[k].y, want.y) << e;
          ++k;
        }
      }
      gfxDestroyPrimitivePriv(&p);
    }
  }
}

TEST_F(SymbolTest, PickInfoByElement) {
  Pool pool;
  pool.Add(kEveryKind);
  symFeatTable t{};
  pool.Into(&t);
  symPrimitive p = Shape(100, 20, 20);
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &t), 0);
  symDataSymbol item;
  item.primitive = &p;
  item.x = 50;
  item.y = 60;
  // Pick info numbers the kinds differently from the pool: types 0, 1, 2, 3, 4 come back as 2, 1,
  // 3, 4, 5, and the unknown type 9 as 0. Boxes are in device coordinates: (-0.5, 0.5) at size 20
  // is (-10, -10) from the item at (50, 60), so (40, 50).
  struct Case {
    int element, kind, word, count;
    datRect box;
  } cases[] = {
      {0, 2, 11, 3, {40, 50, 60, 70}},
      {1, 1, 12, 2, {40, 70, 60, 70}},
      {2, 3, 13, 2, {45, 55, 55, 65}},
      {3, 4, 14, 4, {40, 50, 60, 70}},  // the radials (90, 60) and (50, 20) stay out
      {4, 5, 15, 1, {50, 60, 50, 60}},
      {5, 0, 16, 1, {52, 58, 52, 58}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.element);
    pickDataVectorSymbol pick{};
    devPoint pts[8];
    ASSERT_EQ(gfxPolyVSymbolGetInfo(c, &item, k.element, &pick, pts, 8), 1);
    EXPECT_EQ(pick.kind, k.kind);
    EXPECT_EQ(pick.word, k.word);
    EXPECT_EQ(pick.count, k.count);
    EXPECT_EQ(pick.left, k.box.left);
    EXPECT_EQ(pick.top, k.box.top);
    EXPECT_EQ(pick.right, k.box.right);
    EXPECT_EQ(pick.bottom, k.box.bottom);
    EXPECT_EQ(pick.elementCount, 6);
    EXPECT_EQ(pick.element, k.element);
  }
  pickDataVectorSymbol pick{};
  devPoint small[2];
  EXPECT_EQ(gfxPolyVSymbolGetInfo(c, &item, 6, &pick, small, 2), 0);   // index = count
  EXPECT_EQ(gfxPolyVSymbolGetInfo(c, &item, -1, &pick, small, 2), 0);  // negative
  EXPECT_EQ(gfxPolyVSymbolGetInfo(c, &item, 3, &pick, small, 2), 0);   // more points than room
  // Without a caller's buffer the room limit does not apply, and the box and counts are still
  // filled in.
  EXPECT_EQ(gfxPolyVSymbolGetInfo(c, &item, 3, &pick, nullptr, 0), 1); // the internal buffer
  // Turned per item: the points turn about the item position.
  p.symbol.rotateAtDraw = 1;
  // The flag was switched on after set-up, so the stored points are still unturned and the item's
  // rotation applies at the call. In device coordinates the line's first point is (-10, 10), and a
  // quarter turn makes it (10, 10).
  item.rotation = 900;
  ASSERT_EQ(gfxPolyVSymbolGetInfo(c, &item, 1, &pick, small, 2), 1);
  EXPECT_EQ(small[0].x, 50 + 10);  // (-10, -10) turned a quarter counter-clockwise
  EXPECT_EQ(small[0].y, 60 + 10);
  gfxDestroyPrimitivePriv(&p);
  // Shapes have no elements.
  symPrimitive square = Shape(2, 10, 10);
  ASSERT_EQ(gfxInitPrimitivePriv(c, &square, &t), 0);
  EXPECT_EQ(gfxPolyVSymbolGetElementCount(&square), 0);
  item.primitive = &square;
  // Index 0 fails here because a shape's element count is 0.
  EXPECT_EQ(gfxPolyVSymbolGetInfo(c, &item, 0, &pick, nullptr, 0), 0);
  gfxDestroyPrimitivePriv(&square);
}

// Areas take the fill brush and the outline pen, lines and dots the pen in
// the fill colour; a dot is a line one pixel long (its square caps reach
// the next pixel).
TEST_F(SymbolTest, VectorElementsTakeTheirPens) {
  platform::gdi::ConfigureScreen(640, 480, 32);
  Pool pool;
  // At size 20 about (20, 20) the square covers 10 to 20 both ways, the line runs from (22, 26) to
  // (28, 26) and the dot sits at (26, 14), far enough apart to probe one by one.
  pool.Add({{0, 0, {{-0.5f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {-0.5f, 0.0f}}},  // square, upper left
            {1, 0, {{0.1f, -0.3f}, {0.4f, -0.3f}}},                           // line, lower right
            {4, 0, {{0.3f, 0.3f}}}});                                         // dot, upper right
  symFeatTable t{};
  pool.Into(&t);
  Section s(40, 40, 32);
  gfxSetDC(c, s.dc);
  symPrimitive p = Shape(100, 20, 20);
  p.symbol.fillColour = static_cast<std::int32_t>(RGB(0, 0, 255));
  p.symbol.outlineColour = static_cast<std::int32_t>(RGB(255, 0, 0));
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &t), 0);
  symDataSymbol item;
  item.primitive = &p;
  item.x = 20;
  item.y = 20;
  p.draw(c, &item);
  EXPECT_EQ(c->currentPrimitive, &p);
  EXPECT_EQ(GetPixel(s.dc, 14, 14), RGB(0, 0, 255));  // the square's inside
  EXPECT_EQ(GetPixel(s.dc, 10, 14), RGB(255, 0, 0));  // its outline
  EXPECT_EQ(GetPixel(s.dc, 24, 26), RGB(0, 0, 255));  // the line, in the fill colour
  EXPECT_EQ(GetPixel(s.dc, 26, 14), RGB(0, 0, 255));  // the dot
  int lit = 0;
  // This window holds nothing but the dot, so the two lit pixels are (26, 14) and its right-hand
  // neighbour.
  for (int y = 10; y < 18; ++y)
    for (int x = 22; x < 32; ++x) lit += GetPixel(s.dc, x, y) != RGB(255, 255, 255);
  EXPECT_EQ(lit, 2);
  EXPECT_EQ(GetPixel(s.dc, 27, 14), RGB(0, 0, 255));
  gfxDestroyPrimitivePriv(&p);
  gfxSetDC(c, nullptr);
}

// With the rotate-at-draw flag, the rectangle covers the elements taken in
// order while their points total at most 128.
TEST_F(SymbolTest, TurnedRectangleTakesAtMost128Points) {
  // The lines have 100 and 28 points, exactly the limit together. The dot at (3, 3) lies far out,
  // so counting it would show in the rectangle at once.
  std::vector<std::pair<float, float>> line100, line28, far;
  for (int i = 0; i < 100; ++i) line100.push_back({-0.5f + i * 0.01f, 0.0f});
  for (int i = 0; i < 28; ++i) line28.push_back({0.0f, -0.5f + i * 0.01f});
  far = {{3.0f, 3.0f}};
  Pool pool;
  pool.Add({{1, 0, line100}, {1, 0, line28}, {4, 0, far}});
  symFeatTable t{};
  pool.Into(&t);
  symPrimitive p = Shape(100, 100, 100);
  p.symbol.rotateAtDraw = 1;
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &t), 0);
  symDataSymbol item;
  item.primitive = &p;
  // A half turn swaps the ends: x from -50 to 49 becomes -49 to 50. The dot, at (300, -300)
  // unturned, would have pushed left to -300 and bottom to 300.
  item.rotation = 1800;
  datRect r{};
  gfxSymbolSetMBR(c, &item, &r);
  // 100 + 28 points fit; the far dot (129th) does not.
  EXPECT_EQ(r.left, -49);
  EXPECT_EQ(r.right, 50);
  EXPECT_LT(r.bottom, 100);
  item.rotation = 0;  // unturned: the whole box, far dot included
  gfxSymbolSetMBR(c, &item, &r);
  EXPECT_EQ(r.right, 300);
  gfxDestroyPrimitivePriv(&p);
}

// Records that do not fit the pool give an empty symbol that draws nothing.
TEST_F(SymbolTest, DamagedVectorRecordsGiveEmptySymbols) {
  Pool good;
  good.Add(kEveryKind);
  struct Case {
    const char* name;
    // 0 keeps the whole pool. 40 bytes keep the 28 bytes of count and offsets and the first
    // element's 12-byte header, but none of its points.
    std::size_t cut;        // pool bytes kept
    // Byte 0 is the element count, 4 the first element's offset, and 28 + 8 that element's point
    // count. The values include ones whose byte size overflows 32 bits: 1 << 28 points of 8 bytes
    // are 2^31.
    std::int32_t patchAt;   // a word to overwrite, -1 none
    std::int32_t value;
    std::int32_t symbolOffset;
  } cases[] = {
      {"cut short", 40, -1, 0, 0},
      {"huge element count", 0, 0, 0x7FFFFFFF, 0},
      {"negative element count", 0, 0, -2, 0},
      {"element offset outside", 0, 4, 1 << 30, 0},
      {"negative element offset", 0, 4, -100, 0},
      {"negative point count", 0, 28 + 8, -1, 0},
      {"point count past the end", 0, 28 + 8, 1 << 28, 0},
      {"symbol offset outside", 0, -1, 0, 1 << 30},
      {"negative symbol offset", 0, -1, 0, -8},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Pool pool = good;
    if (k.cut) pool.bytes.resize(k.cut);
    if (k.patchAt >= 0) std::memcpy(pool.bytes.data() + k.patchAt, &k.value, 4);
    // Written for every case; 0 is the right offset for the pool's single symbol.
    pool.symbols[0] = k.symbolOffset;
    symFeatTable t{};
    pool.Into(&t);
    symPrimitive p = Shape(100, 20, 20);
    // A damaged record is not reported as a failure: set-up still returns 0, with no elements and
    // a draw that does nothing.
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &t), 0);
    EXPECT_EQ(p.draw, &gfxSymbolDrawNothing);
    EXPECT_EQ(gfxPolyVSymbolGetElementCount(&p), 0);
    gfxDestroyPrimitivePriv(&p);
  }
  symFeatTable t{};
  good.Into(&t);
  // The pool holds one symbol, so 101 is the first id past its end and 32767 the largest that the
  // 16-bit id can hold.
  for (int id : {101, 32767}) {  // no such vector symbol
    symPrimitive p = Shape(id, 20, 20);
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &t), 0);
    EXPECT_EQ(p.draw, &gfxSymbolDrawNothing);
    gfxDestroyPrimitivePriv(&p);
  }
}

// --- Bitmap symbols -------------------------------------------------------------
TEST_F(SymbolTest, BitmapDrawChoiceByBitsBackgroundKeyAndMethod) {
  Table t;
  std::vector<std::uint32_t> px(64, 0x00FF00), mono(64, 1);
  t.Add(BitmapFile(8, 8, 24, px));          // 0 colour
  t.Add(BitmapFile(8, 8, 24, px), 3);       // 1 colour with a transparent pixel
  t.Add(BitmapFile(8, 8, 1, mono, {0, 0xFFFFFF}));  // 2 two-colour
  struct Case {
    int bitmap, outline;
    // Method 0 masks. Bit 2 asks for the transparent draw, which wants mode 3 or nothing is drawn,
    // and wins over bit 4. Bit 4 alone draws nothing where there is something to leave out. An
    // outline colour of -1 gives a two-colour bitmap no background, so it counts as such a case.
    unsigned method;
    std::uint16_t mode;
    symDrawFn want;
  } cases[] = {
      {0, 0, 0, 3, &gfxSymbolDrawBitmap},
      {0, -1, 2, 7, &gfxSymbolDrawBitmap},  // no transparent colour: the background does not matter
      {1, 0, 0, 3, &gfxSymbolDrawBitmapMasked},
      {1, 0, 2, 3, &gfxSymbolDrawBitmapTransparent},
      {1, 0, 2, 7, &gfxSymbolDrawNothing},
      {1, 0, 4, 3, &gfxSymbolDrawNothing},
      {1, 0, 6, 3, &gfxSymbolDrawBitmapTransparent},  // both bits: method 2
      {2, 0, 0, 3, &gfxSymbolDrawMono},
      {2, 0, 4, 3, &gfxSymbolDrawMono},
      {2, -1, 0, 3, &gfxSymbolDrawMonoMasked},
      {2, -1, 2, 3, &gfxSymbolDrawBitmapTransparent},
      {2, -1, 2, 0, &gfxSymbolDrawNothing},
      {2, -1, 4, 3, &gfxSymbolDrawNothing},
      {2, -1, 6, 0, &gfxSymbolDrawNothing},
      {1, 0, 2, 0xA040, &gfxSymbolDrawBitmapTransparent},  // translucent: chosen in mode 3
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.bitmap << " " << k.outline << " " << k.method << " " << k.mode);
    gfxSetTransparencyMethod(c, k.method);
    // The bits are also put straight into the flags, so the choice is tested on them whatever the
    // setter makes of a value such as 6.
    c->flags = (c->flags & ~gfxFlagTransparencyMask) | (k.method & gfxFlagTransparencyMask);
    symPrimitive p = Shape(2, 10, 10);
    // With a bitmap index set, the id 2 given to Shape no longer decides the draw function.
    p.symbol.bitmap = k.bitmap;
    p.symbol.outlineColour = k.outline;
    p.mode = k.mode;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, t.Get()), 0);
    if (k.mode & 0x8000) {
      EXPECT_EQ(p.draw, &gfxDrawTranslucent);
      EXPECT_EQ(static_cast<gfxSymbolPriv*>(p.priv)->savedDraw, k.want);
    } else {
      EXPECT_EQ(p.draw, k.want);
    }
    gfxDestroyPrimitivePriv(&p);
  }
}

TEST_F(SymbolTest, BitmapHotSpotsAndBoxes) {
  Table t;
  std::vector<std::uint32_t> px(10 * 6, 0x00FF00);
  t.Add(BitmapFile(10, 6, 24, px));
  struct Case {
    std::int16_t hx, hy;
    double s;
    datRect box;
  } cases[] = {
      {-1, -1, 1.0, {-5, -3, 5, 3}},
      {2, 0, 1.0, {-2, 0, 8, 6}},
      {2, 5, 1.5, {-3, -8, 12, 1}},   // w 15, h 9; hot spot floor(2 * 1.5 + 0.5), floor(5 * 1.5 + 0.5)
      {-7, 1, 1.5, {-7, -2, 8, 7}},   // w / 2 = 7
  };
  for (const Case& k : cases) {
    // The hot spot is scaled with the bitmap at set-up, so it and the ratio are set before
    // gfxInitPrimitivePriv.
    t.bitmaps[0].hotSpotX = k.hx;
    t.bitmaps[0].hotSpotY = k.hy;
    gfxSetSymbolDpiRatio(c, k.s);
    symPrimitive p = Shape(2, 10, 10);
    p.symbol.bitmap = 0;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, t.Get()), 0);
    symDataSymbol item;
    item.primitive = &p;
    datRect r{};
    gfxSymbolSetMBR(c, &item, &r);
    EXPECT_EQ(r.left, k.box.left);
    EXPECT_EQ(r.top, k.box.top);
    EXPECT_EQ(r.right, k.box.right);
    EXPECT_EQ(r.bottom, k.box.bottom);
    gfxDestroyPrimitivePriv(&p);
  }
}

// The result of draw mode m on one pixel, bit by bit (bit 0 pen 1 on
// destination 1, bit 1 pen 1 on 0, bit 2 pen 0 on 1, bit 3 pen 0 on 0).
std::uint32_t ModeBits(int m, std::uint32_t pen, std::uint32_t dst) {
  std::uint32_t out = 0;
  for (int b = 0; b < 24; ++b) {
    const unsigned P = (pen >> b) & 1, D = (dst >> b) & 1;
    // Turns the pen and destination bits into the bit number within the mode. Mode 6, binary 0110,
    // gives 1 for pen 1 on 0 and pen 0 on 1, which is exclusive or.
    const int row = P ? (D ? 0 : 1) : (D ? 2 : 3);
    out |= static_cast<std::uint32_t>((m >> row) & 1) << b;
  }
  return out;
}

// Masked bitmap symbols in modes 0-15, colour-keyed and two-colour: image
// pixels take the mode applied to the image colour; under the key the
// destination stays, except in modes 2, 8, 11 and 14 where the white or
// black key meets the mode and inverts it.
TEST_F(SymbolTest, MaskedBitmapsKeepOrInvertTheDestinationUnderTheKey) {
  platform::gdi::ConfigureScreen(640, 480, 32);
  std::vector<std::uint32_t> keyed(64), mono(64);
  for (int i = 0; i < 64; ++i) {
    // Even columns hold the image colour and odd columns the key, so image and background meet at
    // every pixel boundary.
    keyed[static_cast<std::size_t>(i)] = (i % 8) % 2 ? 0x00FF00FFu : 0x00336699u;
    mono[static_cast<std::size_t>(i)] = (i % 8) % 2;  // odd columns are background
  }
  Table t;
  // Pixel 1 lies in an odd column and so carries the key colour.
  t.Add(BitmapFile(8, 8, 24, keyed), 1);
  t.Add(BitmapFile(8, 8, 1, mono, {0, 0xFFFFFF}));
  const COLORREF fill = RGB(0x55, 0xAA, 0x33), d1 = RGB(0x0F, 0xF0, 0x3C), d2 = RGB(200, 17, 99);
  for (int which = 0; which < 2; ++which)
    for (int mode = 0; mode < 16; ++mode) {
      SCOPED_TRACE(testing::Message() << (which ? "two-colour" : "keyed") << " mode " << mode);
      Section s(16, 8, 32);
      // A different destination under each copy: an expected result that holds on one colour by
      // chance is unlikely to hold on both.
      for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 8; ++y) SetPixelV(s.dc, x, y, x < 8 ? d1 : d2);
      gfxSetDC(c, s.dc);
      gfxSetFeatTable(c, t.Get(), nullptr, nullptr);
      gfxSetTransparencyMethod(c, 0);
      symPrimitive p = Shape(2, 8, 8);
      p.mode = static_cast<std::uint16_t>(mode);
      p.symbol.bitmap = which;
      p.symbol.fillColour = static_cast<std::int32_t>(fill);
      // Without a background colour the two-colour bitmap has to leave its odd columns to the
      // destination.
      p.symbol.outlineColour = -1;
      ASSERT_EQ(gfxInitPrimitivePriv(c, &p, t.Get()), 0);
      if (mode != 5) {
        ASSERT_EQ(p.draw, which ? &gfxSymbolDrawMonoMasked : &gfxSymbolDrawBitmapMasked);
      }
      // The two-colour bitmap is painted in the symbol's fill colour, the keyed one in its own:
      // 0x336699 is red 33, green 66, blue 99.
      const COLORREF paint = which ? fill : RGB(0x33, 0x66, 0x99);
      symDataSymbol item;
      item.primitive = &p;
      for (int x : {4, 12}) {  // hot spot in the middle: two copies side by side
        item.x = x;
        item.y = 4;
        p.draw(c, &item);
      }
      // In modes 2 and 14 a pen bit of 1 inverts the destination, in 8 and 11 a pen bit of 0 does,
      // and in these four neither pen value leaves it alone. Mode 6 differs: pen 0 keeps the
      // destination, so the key can be made harmless.
      const bool inverts = mode == 2 || mode == 8 || mode == 11 || mode == 14;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
          std::uint32_t want = x < 8 ? d1 : d2;
          if (mode != 5) {
            if (x % 2 == 0) {
              want = ModeBits(mode, paint, want);
            } else if (inverts) {
              // Cut back to 24 bits, since the inversion also sets the top byte, which a colour
              // read back does not have.
              want = ~want & 0xFFFFFFu;
            }
          }
          ASSERT_EQ(GetPixel(s.dc, x, y), want) << x << "," << y;
        }
      gfxDestroyPrimitivePriv(&p);
      gfxSetDC(c, nullptr);
    }
}

// --- Symbol fills ---------------------------------------------------------------
struct Collected {
  std::vector<devPoint> at;
};
// Called by gfxSymbolFillWalk once per position, so a test sees the grid without drawing it.
void Collect(void* user, devPoint p) { static_cast<Collected*>(user)->at.push_back(p); }

class SymbolFill : public SymbolTest {
 protected:
  symPrimitive Polygon(std::uint16_t id, std::uint16_t flags, std::int16_t hs, std::int16_t vs) {
    symPrimitive p;
    p.type = symTypePolygon;
    p.polygon.colour = static_cast<std::int32_t>(RGB(0, 120, 0));
    p.polygon.background = static_cast<std::int32_t>(RGB(0, 0, 0));
    p.polygon.bitmap = -1;
    p.polygon.symbolId = id;
    p.polygon.fillFlags = flags;
    // Height comes before width here, the reverse of Shape's arguments;
    // TheFillSymbolIsThePolygonAsASymbol checks that they are not swapped.
    p.polygon.symbolParam[0] = 6;  // height
    p.polygon.symbolParam[1] = 8;  // width
    p.polygon.symbolParam[2] = 0;  // outline
    // The fields are unsigned, so -2 is stored as 65534. PositionsFollowTheGrid expects it to
    // count as less than 5, which needs the value read back as signed.
    p.polygon.spacingX = static_cast<std::uint16_t>(hs);
    p.polygon.spacingY = static_cast<std::uint16_t>(vs);
    return p;
  }
};

TEST_F(SymbolFill, TheFillSymbolIsThePolygonAsASymbol) {
  symPrimitive poly = Polygon(3, 3, 10, 12);
  // A polygon without a background gives a symbol without an outline.
  poly.polygon.background = -1;
  symPrimitive sym;
  gfxPolyMakeSymbolPrim(&poly, &sym);
  EXPECT_EQ(sym.type, symTypeSymbol);
  EXPECT_EQ(sym.symbol.id, 3);
  EXPECT_EQ(sym.symbol.width, 8);
  EXPECT_EQ(sym.symbol.height, 6);
  EXPECT_EQ(sym.symbol.outlineWidth, 0);
  EXPECT_EQ(sym.symbol.fillColour, static_cast<std::int32_t>(RGB(0, 120, 0)));
  EXPECT_EQ(sym.symbol.outlineColour, -1);
  EXPECT_EQ(sym.symbol.bitmap, -1);
  EXPECT_EQ(sym.symbol.rotation, 0);
  ASSERT_EQ(gfxInitPrimitivePriv(c, &poly, nullptr), 0);
  EXPECT_EQ(poly.draw, &gfxPolyDrawSymbolFill);
  // The polygon's private data has the symbol's layout, so it can be read as gfxSymbolPriv.
  EXPECT_EQ(static_cast<gfxSymbolPriv*>(poly.priv)->count, 4);  // the diamond's points
  gfxDestroyPrimitivePriv(&poly);
}

// Grid positions: spacings below 5 count as 5, shifted rows start half a
// spacing left, the first row unshifted; without jitter the positions are
// the model's; jitter stays within half a spacing and repeats.
TEST_F(SymbolFill, PositionsFollowTheGrid) {
  // The grid starts at the corner (10, 20) and includes the far sides, where a step lands on them.
  devPoint square[] = {{10, 20}, {60, 20}, {60, 51}, {10, 51}};
  struct Case {
    std::uint16_t flags;
    std::int16_t hs, vs;
    int wantHs, wantVs;
  } cases[] = {{0, 10, 7, 10, 7}, {1, 10, 7, 10, 7}, {0, 3, -2, 5, 5}, {1, 2, 9, 5, 9}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.flags << " " << k.hs << " " << k.vs);
    symPrimitive p = Polygon(2, k.flags, k.hs, k.vs);
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
    Collected got;
    gfxSymbolFillWalk(c, &p, square, 4, &Collect, &got);
    std::vector<std::pair<int, int>> want;
    // Half the spacing in whole pixels, after the minimum of 5: spacing 2 counts as 5 and shifts
    // by 2. With spacing 10 the second row starts at x 5, left of the polygon, and is still
    // visited.
    const int shift = (k.flags & 1) ? k.wantHs / 2 : 0;
    int row = 0;
    for (int y = 20; y <= 51; y += k.wantVs, ++row)
      for (int x = 10 - (row % 2 ? shift : 0); x <= 60; x += k.wantHs) want.push_back({x, y});
    ASSERT_EQ(got.at.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(got.at[i].x, want[i].first) << i;
      EXPECT_EQ(got.at[i].y, want[i].second) << i;
    }
    gfxDestroyPrimitivePriv(&p);
  }
  // Flag 1 shifts alternate rows and flag 2 adds jitter; 3 is both.
  symPrimitive j = Polygon(2, 3, 12, 10);
  ASSERT_EQ(gfxInitPrimitivePriv(c, &j, nullptr), 0);
  Collected a, b;
  gfxSymbolFillWalk(c, &j, square, 4, &Collect, &a);
  // The second walk must give the same jitter, or a repaint would move the symbols about.
  gfxSymbolFillWalk(c, &j, square, 4, &Collect, &b);
  ASSERT_EQ(a.at.size(), b.at.size());
  int moved = 0;
  std::size_t i = 0;
  int row = 0;
  for (int y = 20; y <= 51; y += 10, ++row)
    for (int x = 10 - (row % 2 ? 6 : 0); x <= 60; x += 12, ++i) {
      // Stops before reading past the end if the walk visited fewer positions than the plain grid
      // has; the count after the loops catches extra ones.
      ASSERT_LT(i, a.at.size());
      EXPECT_EQ(a.at[i].x, b.at[i].x);
      EXPECT_EQ(a.at[i].y, b.at[i].y);
      EXPECT_LE(std::abs(a.at[i].x - x), 6);
      EXPECT_LE(std::abs(a.at[i].y - y), 5);
      moved += a.at[i].x != x || a.at[i].y != y;
    }
  EXPECT_EQ(i, a.at.size());
  // Jitter that left the symbols in place would pass the distance checks, so some of the 20 must
  // have moved.
  EXPECT_GT(moved, 5);
  gfxDestroyPrimitivePriv(&j);
}

// Only positions whose symbols can reach the clip box are visited; they are
// exactly the whole walk's there (jitter included), and a polygon reaching
// two billion pixels off draws at once.
TEST_F(SymbolFill, FarOffPolygonsVisitOnlyWhatCanBeSeen) {
  for (std::uint16_t flags : {0, 1, 3}) {
    SCOPED_TRACE(flags);
    symPrimitive p = Polygon(2, flags, 9, 7);
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
    devPoint square[] = {{-300, -200}, {400, -200}, {400, 300}, {-300, 300}};
    devRect all{-1000, -1000, 1000, 1000}, view{20, 30, 80, 70};
    // The first rectangle holds the whole polygon, so its walk serves as the reference for the
    // small view.
    gfxSetRect(c, &all);
    Collected whole, part;
    gfxSymbolFillWalk(c, &p, square, 4, &Collect, &whole);
    gfxSetRect(c, &view);
    // The part walk starts in the middle of the grid, so its positions match only if shift and
    // jitter depend on the row and column and not on how many positions came before.
    gfxSymbolFillWalk(c, &p, square, 4, &Collect, &part);
    std::set<std::pair<int, int>> seen;
    for (const devPoint& q : part.at) seen.insert({q.x, q.y});
    std::size_t reaching = 0;
    for (const devPoint& q : whole.at) {
      // the symbol covers q - 4 .. q + 4 across, q - 3 .. q + 3 down
      const bool reaches = q.x + 4 >= 20 && q.x - 4 <= 80 && q.y + 3 >= 30 && q.y - 3 <= 70;
      if (reaches) {
        // Positions that cannot reach the view may still be visited; missing one that can would
        // leave a gap at the border.
        ++reaching;
        EXPECT_TRUE(seen.count({q.x, q.y})) << q.x << "," << q.y;
      }
    }
    EXPECT_GE(part.at.size(), reaching);
    // Keeps the walk from passing by simply visiting the whole grid.
    EXPECT_LT(part.at.size(), whole.at.size() / 10);
    for (const devPoint& q : part.at) {
      bool inWhole = false;
      for (const devPoint& w : whole.at) inWhole |= w.x == q.x && w.y == q.y;
      EXPECT_TRUE(inWhole) << q.x << "," << q.y;
    }
    gfxDestroyPrimitivePriv(&p);
  }
  // Drawn: two billion pixels each way, in a moment.
  platform::gdi::ConfigureScreen(640, 480, 32);
  Section s(64, 64, 32);
  gfxSetDC(c, s.dc);
  devRect dev{0, 0, 63, 63};
  gfxSetRect(c, &dev);
  symPrimitive p = Polygon(1, 3, 5, 5);
  ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
  // Four billion pixels a side do not fit in 32 bits, and at a spacing of 5 that is 800 million
  // columns, far too many to step through.
  devPoint huge[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000},
                     {-2000000000, 2000000000}};
  symDataPolygon item;
  item.primitive = &p;
  item.count = 4;
  item.points = huge;
  const auto start = std::chrono::steady_clock::now();
  p.draw(c, &item);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  int green = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) green += GetPixel(s.dc, x, y) != RGB(255, 255, 255);
  // A quarter of the section must be painted, so a draw that is quick because it gives up does not
  // pass.
  EXPECT_GT(green, 64 * 64 / 4);
  gfxDestroyPrimitivePriv(&p);
  gfxSetDC(c, nullptr);
}

// Pictures to look at: every shape filled and outlined, turned at set-up
// and per item; vector symbols; bitmap symbols; shifted and jittered fills.
TEST_F(SymbolTest, Gallery) {
  // The picture is for the eye; apart from set-up succeeding, nothing in it is checked, so the
  // test is skipped unless a directory is named.
  const char* dir = std::getenv("GFX_PNG_DIR");
  if (!dir) GTEST_SKIP() << "GFX_PNG_DIR not set";
  platform::gdi::ConfigureScreen(640, 480, 32);
  Section s(560, 320, 32);
  gfxSetDC(c, s.dc);
  devRect dev{0, 0, 559, 319};
  gfxSetRect(c, &dev);
  gfxSetLineDpiRatio(c, 1.0);
  // Row 1: ids 1-16 plain; row 2: turned 30 degrees at set-up; row 3: per item.
  for (int row = 0; row < 3; ++row)
    for (int id = 1; id <= 16; ++id) {
      symPrimitive p = Shape(id, 26, 26);
      p.symbol.outlineWidth = -2;
      // The factor of 10 keeps red and blue within a byte up to id 16: 60 + 160 = 220 and 220 -
      // 160 = 60.
      p.symbol.fillColour = static_cast<std::int32_t>(RGB(60 + id * 10, 140, 220 - id * 10));
      p.symbol.rotation = row == 1 ? 300 : 0;
      p.symbol.rotateAtDraw = row == 2;
      // A draw leaves its primitive's address here, and the next local p may well sit at the same
      // address. Clearing it keeps the new primitive from being taken for the one drawn before.
      c->currentPrimitive = nullptr;
      ASSERT_EQ(gfxInitPrimitivePriv(c, &p, nullptr), 0);
      symDataSymbol item;
      item.primitive = &p;
      item.x = 20 + (id - 1) * 34;
      item.y = 22 + row * 36;
      item.rotation = row == 2 ? static_cast<std::int16_t>(id * 100) : 0;
      p.draw(c, &item);
      gfxDestroyPrimitivePriv(&p);
    }
  // Row 4: vector symbols of each element kind, plain, turned, per item.
  Pool pool;
  pool.Add(kEveryKind);
  symFeatTable vt{};
  pool.Into(&vt);
  for (int k = 0; k < 3; ++k) {
    symPrimitive p = Shape(100, 40, 40);
    p.symbol.outlineWidth = -2;
    p.symbol.fillColour = static_cast<std::int32_t>(RGB(230, 180, 40));
    p.symbol.outlineColour = static_cast<std::int32_t>(RGB(20, 20, 120));
    p.symbol.rotation = k == 1 ? 450 : 0;
    p.symbol.rotateAtDraw = k == 2;
    c->currentPrimitive = nullptr;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &vt), 0);
    symDataSymbol item;
    item.primitive = &p;
    item.x = 40 + k * 70;
    item.y = 150;
    item.rotation = k == 2 ? -450 : 0;
    p.draw(c, &item);
    gfxDestroyPrimitivePriv(&p);
  }
  // Bitmap symbols: plain, keyed and two-colour per mode 3, 7 and 12.
  std::vector<std::uint32_t> keyed(144), mono(144);
  for (int i = 0; i < 144; ++i) {
    const int x = i % 12, y = i / 12;
    // A disc on the key colour. Pixel 0 is a corner with 36 + 36 = 72, outside the disc, so it can
    // name the key for the second bitmap.
    keyed[static_cast<std::size_t>(i)] = (x - 6) * (x - 6) + (y - 6) * (y - 6) < 30 ? 0x00C02040u : 0x00FF00FFu;
    mono[static_cast<std::size_t>(i)] = (x == y || x == 11 - y || x == 0 || y == 0) ? 0u : 1u;
  }
  Table bt;
  bt.Add(BitmapFile(12, 12, 24, keyed));
  bt.Add(BitmapFile(12, 12, 24, keyed), 0);
  bt.Add(BitmapFile(12, 12, 1, mono, {0, 0xFFFFFF}));
  gfxSetFeatTable(c, bt.Get(), nullptr, nullptr);
  // Doubles the 12-pixel bitmaps to 24, which still fits the step of 34; the ratio goes back to 1
  // before the fills.
  gfxSetSymbolDpiRatio(c, 2.0);
  int x = 250;
  for (int b = 0; b < 3; ++b)
    for (std::uint16_t mode : {3, 7, 12}) {
      symPrimitive p = Shape(2, 10, 10);
      p.symbol.bitmap = b;
      p.symbol.outlineColour = b == 2 ? -1 : 0;
      p.symbol.fillColour = static_cast<std::int32_t>(RGB(0, 90, 200));
      // By the truth-table numbering, 3 copies the image, 7 combines it with the destination by OR
      // and 12 writes its inverse.
      p.mode = mode;
      ASSERT_EQ(gfxInitPrimitivePriv(c, &p, bt.Get()), 0);
      symDataSymbol item;
      item.primitive = &p;
      item.x = x;
      item.y = 150;
      p.draw(c, &item);
      gfxDestroyPrimitivePriv(&p);
      x += 34;
    }
  gfxSetSymbolDpiRatio(c, 1.0);
  // Fills: plain, shifted, shifted and jittered; a vector-symbol fill.
  for (int k = 0; k < 4; ++k) {
    symPrimitive p;
    p.type = symTypePolygon;
    p.polygon.colour = static_cast<std::int32_t>(RGB(0, 130, 0));
    p.polygon.background = static_cast<std::int32_t>(RGB(0, 60, 0));
    p.polygon.bitmap = -1;
    // The last fill uses the first vector symbol, so set-up below gets the table with the vector
    // pool; the other three use shape 4.
    p.polygon.symbolId = k == 3 ? 100 : 4;
    p.polygon.fillFlags = static_cast<std::uint16_t>(k == 0 ? 0 : k == 1 ? 1 : 3);
    p.polygon.symbolParam[0] = k == 3 ? 12 : 8;
    p.polygon.symbolParam[1] = k == 3 ? 12 : 8;
    p.polygon.spacingX = 14;
    p.polygon.spacingY = 12;
    c->currentPrimitive = nullptr;
    ASSERT_EQ(gfxInitPrimitivePriv(c, &p, &vt), 0);
    const int l = 10 + k * 135;
    std::vector<devPoint> pts{{l + 60, 190}, {l + 125, 250}, {l + 90, 312}, {l + 5, 300}, {l + 20, 220}};
    symDataPolygon item;
    item.primitive = &p;
    item.count = 5;
    item.points = pts.data();
    p.draw(c, &item);
    // the polygon's outline, to see which positions fell inside
    HGDIOBJ old = SelectObject(s.dc, GetStockObject(BLACK_PEN));
    // The fill may have left another raster operation in the DC, so plain copying is set before
    // the outline is drawn.
    SetROP2(s.dc, R2_COPYPEN);
    // Polyline does not close a figure, so the first point is repeated and six points are passed.
    pts.push_back(pts[0]);
    Polyline(s.dc, reinterpret_cast<const POINT*>(pts.data()), 6);
    SelectObject(s.dc, old);
    gfxDestroyPrimitivePriv(&p);
  }
  platform::gdi::SaveSurfacePng(s.dc, (std::string(dir) + "/symbols.png").c_str());
  gfxSetDC(c, nullptr);
}

}  // namespace
