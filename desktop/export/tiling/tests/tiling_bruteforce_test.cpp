// Every kind at levels 0 to 8, checked against answers found by looking at
// every tile of the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <random>
#include <vector>

#include "export/tilingformat.h"

namespace {

// Coordinates are unsigned 32-bit counts of 1/8388608 degree, offset by 256 degrees, the scale
// BruteSide undoes: 0x80000000 / 8388608 - 256 is 0 degrees. The y values grow southwards, so
// kNorth is the smaller bound and the one row 0 starts on.
constexpr std::uint32_t kWest = CTilingFormat::kWest, kEast = CTilingFormat::kEast;
constexpr std::uint32_t kNorth = CTilingFormat::kNorth, kSouth = CTilingFormat::kSouth;
constexpr int kMaxLevel = 8;

struct Cell {
  std::uint32_t row, column;
  geoRect r;
};

// Every tile of one kind and level, row by row.
std::vector<std::vector<Cell>> AllTiles(CTilingFormat& t, int level) {
  std::vector<std::vector<Cell>> rows(t.RowCount(level));
  for (std::uint32_t row = 0; row < rows.size(); ++row) {
    const std::uint32_t C = t.ColumnCount(row, level);
    for (std::uint32_t c = 0; c < C; ++c) {
      geoRect r{};
      // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
      // compile in a function that returns one.
      EXPECT_EQ(t.GetTileRect(&r, row, c, level), 1);
      rows[row].push_back(Cell{row, c, r});
    }
  }
  return rows;
}

using Key = std::pair<std::uint32_t, std::uint32_t>;

std::vector<Key> Keys(const std::vector<_tile_region_info>& tiles) {
  std::vector<Key> out;
  for (const auto& t : tiles) out.emplace_back(t.row, t.column);
  return out;
}

// The tiles strictly overlapping one side's rectangle, row-major, with the
// far tile of each such row when the rectangle reaches past one world edge.
void BruteSide(const std::vector<std::vector<Cell>>& rows, const geoRect& q, std::vector<Key>& out) {
  // Both limits are strict: -180 itself is not past the west, and the eastern literal is 180 -
  // 1/8388608, the last coordinate short of +180. A rectangle ending exactly on the world's bounds
  // therefore gets no far tile.
  const bool west = q.xmin / 8388608.0 - 256.0 < -180.0;
  const bool east = q.xmax / 8388608.0 - 256.0 > 179.9999998807907;
  for (const auto& row : rows) {
    // The first tile speaks for the whole row, as all tiles of a row share ymin and ymax
    // (RowsAbutAndCentresFindTheirTiles checks that). Rows that merely touch the rectangle are
    // left out.
    if (row.empty() || !(row[0].r.ymin < q.ymax && row[0].r.ymax > q.ymin)) continue;
    for (const Cell& c : row) {
      if (!(c.r.xmin < q.xmax && c.r.xmax > q.xmin)) continue;
      // Kind 4's tiles beyond +-180 are clamped to an empty edge; one is
      // searched only within the columns of the rectangle's own edges (the
      // western one less one), where the shifts put it.
      if (c.r.xmin == c.r.xmax) {
        // The level is recovered from the row count, a power of two: 8 rows give a shift of 29.
        // With q.xmin = 0x25000000 and q.xmax = 0x90000000, first is 1 - 1 = 0 and last is 4. A
        // single row would mean a shift by 32, undefined for a 32-bit value, hence the tests for
        // shift >= 32.
        const int shift = 32 - std::countr_zero(rows.size());
        const std::int64_t first = shift >= 32 ? 0 : (q.xmin >> shift) - 1;
        const std::int64_t last = shift >= 32 ? 0 : q.xmax >> shift;
        if (c.column < first || c.column > last) continue;
      }
      out.emplace_back(c.row, c.column);
    }
    // Past the west the far tile is the row's last one, past the east its first. Past both edges
    // neither is added, since the columns already reach all the way across.
    if (west && !east) out.emplace_back(row.back().row, row.back().column);
    if (east && !west) out.emplace_back(row.front().row, row.front().column);
  }
}

// The expected answer for TilesOfRectStd. When xmin is not less than xmax the rectangle crosses
// the 180 degree meridian and is answered as two sides, all rows of the western one first.
std::vector<Key> BruteTilesOfRect(const std::vector<std::vector<Cell>>& rows, const geoRect& q) {
  std::vector<Key> out;
  if (q.xmin >= q.xmax) {
    // The cut ends lie on kWest and kEast themselves, which BruteSide does not count as past the
    // edge, so the cut adds no far tiles. A side left empty, such as the western one for xmax =
    // 0x20000000, is skipped.
    const geoRect w{kWest, q.ymin, q.xmax, q.ymax}, e{q.xmin, q.ymin, kEast, q.ymax};
    if (w.xmin < w.xmax) BruteSide(rows, w, out);
    if (e.xmin < e.xmax) BruteSide(rows, e, out);
  } else {
    BruteSide(rows, q, out);
  }
  return out;
}

// ---------------------------------------- exact polygon against rectangle --

__extension__ typedef __int128 Wide;

// Sign of the turn a -> b -> c.
int Orient(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t cx, std::int64_t cy) {
  const Wide v = Wide(bx - ax) * (cy - ay) - Wide(by - ay) * (cx - ax);
  return (v > 0) - (v < 0);
}

// Only a bounding box test, so it is right just for a point already known to lie on the line
// through a and b. SegmentsMeet calls it only where Orient gave 0.
bool OnSegment(std::int64_t ax, std::int64_t ay, std::int64_t bx, std::int64_t by, std::int64_t px, std::int64_t py) {
  return std::min(ax, bx) <= px && px <= std::max(ax, bx) && std::min(ay, by) <= py && py <= std::max(ay, by);
}

// Whether two closed segments share at least one point; touching at an end counts.
bool SegmentsMeet(const geoPoint& a, const geoPoint& b, std::int64_t cx, std::int64_t cy, std::int64_t dx,
                  std::int64_t dy) {
  const std::int64_t ax = a.x, ay = a.y, bx = b.x, by = b.y;
  const int o1 = Orient(ax, ay, bx, by, cx, cy), o2 = Orient(ax, ay, bx, by, dx, dy);
  const int o3 = Orient(cx, cy, dx, dy, ax, ay), o4 = Orient(cx, cy, dx, dy, bx, by);
  // Each segment's ends lie on different sides of the other's line, or one end lies on it. What is
  // left for the tests below is mainly segments on one line: (0,0)-(4,0) and (2,0)-(6,0) turn 0
  // four times, and the point (2,0) on the first decides.
  if (o1 != o2 && o3 != o4) return true;
  return (o1 == 0 && OnSegment(ax, ay, bx, by, cx, cy)) || (o2 == 0 && OnSegment(ax, ay, bx, by, dx, dy)) ||
         (o3 == 0 && OnSegment(cx, cy, dx, dy, ax, ay)) || (o4 == 0 && OnSegment(cx, cy, dx, dy, bx, by));
}

// Even-odd: is (px, py) inside the closed polygon?
bool Inside(const std::vector<geoPoint>& p, std::int64_t px, std::int64_t py) {
  bool in = false;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    const std::int64_t xi = p[i].x, yi = p[i].y, xj = p[j].x, yj = p[j].y;
    // Each edge takes in its upper or lower end but not both, so a vertex at the height of py is
    // not counted twice and level edges drop out without a division by zero.
    if ((yi > py) == (yj > py)) continue;
    // px < xi + (py - yi) * (xj - xi) / (yj - yi), without division.
    const Wide lhs = Wide(px - xi) * (yj - yi);
    const Wide rhs = Wide(py - yi) * (xj - xi);
    // Multiplying by a negative yj - yi turns the comparison round. For the point (2,1) and the
    // edge x = 4 from y = 0 to 4, one direction gives -8 < 0 and the other 8 > 0; both flip the
    // result.
    if (yj - yi > 0 ? lhs < rhs : lhs > rhs) in = !in;
  }
  return in;
}

// The reference for PolygonTouchesRect: a vertex in the closed rectangle, an edge meeting one of
// its sides, or the rectangle lying within the polygon. p must repeat its first point at the end,
// as only consecutive pairs are taken as edges.
bool ExactTouch(const std::vector<geoPoint>& p, const geoRect& r) {
  for (const geoPoint& q : p)
    if (q.x >= r.xmin && q.x <= r.xmax && q.y >= r.ymin && q.y <= r.ymax) return true;
  const std::int64_t x1 = r.xmin, y1 = r.ymin, x2 = r.xmax, y2 = r.ymax;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    if (SegmentsMeet(p[i], p[i + 1], x1, y1, x2, y1) || SegmentsMeet(p[i], p[i + 1], x2, y1, x2, y2) ||
        SegmentsMeet(p[i], p[i + 1], x2, y2, x1, y2) || SegmentsMeet(p[i], p[i + 1], x1, y2, x1, y1))
      return true;
  }
  // Once no vertex is inside and no edge meets the boundary, the rectangle lies wholly inside or
  // wholly outside the polygon, so one corner settles it.
  return Inside(p, x1, y1);
}

// A closed polygon around (cx, cy): `spikes` points at angles in order, the
// radius varying between rmin and rmax (rmin = rmax: convex).
std::vector<geoPoint> Star(std::mt19937& rng, double cx, double cy, double rmin, double rmax, int points) {
  std::uniform_real_distribution<double> radius(rmin, rmax), jitter(0.0, 0.8);
  std::vector<geoPoint> p;
  for (int i = 0; i < points; ++i) {
    // Jitter below 0.8 of a step keeps the angles in rising order. Neighbouring points are at most
    // 1.8 steps apart, about 130 degrees for 5 points, so the centre stays inside the polygon.
    const double a = 2 * std::acos(-1.0) * (i + jitter(rng)) / points;
    const double r = radius(rng);
    // The cast from a signed 64-bit value wraps modulo 2^32, so a star too large for the
    // coordinates becomes another polygon, still the same one for both tests that are compared.
    p.push_back(geoPoint{static_cast<std::uint32_t>(std::llround(cx + r * std::cos(a))),
                         static_cast<std::uint32_t>(std::llround(cy + r * std::sin(a)))});
  }
  p.push_back(p.front());
  return p;
}

// The parameter is the tiling kind. Each test builds its own CTilingFormat and sets the kind on
// it.
class TilingBruteForce : public ::testing::TestWithParam<int> {};

}  // namespace

TEST_P(TilingBruteForce, TilesOfRectAreTheStrictlyOverlappingTilesRowMajor) {
  const int kind = GetParam();
  std::mt19937 rng(1000 + kind);
  // 0x01000000 is 2 degrees, so some rectangles reach past -180 or +180 and bring in the far
  // tiles.
  std::uniform_int_distribution<std::uint32_t> xs(kWest - 0x01000000, kEast + 0x01000000);
  std::uniform_int_distribution<std::uint32_t> ys(kNorth, kSouth);
  CTilingFormat t;
  t.SetKind(kind);
  for (int level = 0; level <= kMaxLevel; ++level) {
    const auto rows = AllTiles(t, level);
    for (int i = 0; i < 40; ++i) {
      std::uint32_t x1 = xs(rng), x2 = xs(rng), y1 = ys(rng), y2 = ys(rng);
      if (y1 > y2) std::swap(y1, y2);
      if (i % 3 && x1 > x2) std::swap(x1, x2);  // a third cross the meridian
      // The rectangle becomes the middle tile's own. Its neighbours share only edges with it, so
      // the answer must be that one tile.
      if (i % 8 == 0) {  // exactly on tile edges
        const Cell& c = rows[rows.size() / 2][rows[rows.size() / 2].size() / 2];
        x1 = c.r.xmin;
        y1 = c.r.ymin;
        x2 = c.r.xmax;
        y2 = c.r.ymax;
      }
      const geoRect q{x1, y1, x2, y2};
      std::vector<_tile_region_info> got;
      const int n = t.TilesOfRectStd(level, q, got);
      ASSERT_EQ(n, static_cast<int>(got.size()));
      // Compared unsorted, so order and repeated tiles must match too, not only the set of tiles.
      ASSERT_EQ(Keys(got), BruteTilesOfRect(rows, q))
          << "level " << level << std::hex << " rect " << x1 << " " << y1 << " " << x2 << " " << y2;
      for (const auto& g : got) {
        ASSERT_EQ(g.kind, kind);
        ASSERT_EQ(g.level, level);
        const geoRect& r = rows[g.row][g.column].r;
        ASSERT_TRUE(g.x1 == r.xmin && g.y1 == r.ymin && g.x2 == r.xmax && g.y2 == r.ymax);
      }
    }
  }
}

TEST_P(TilingBruteForce, RowsAbutAndCentresFindTheirTiles) {
  const int kind = GetParam();
  CTilingFormat t;
  t.SetKind(kind);
  for (int level = 0; level <= kMaxLevel; ++level) {
    const auto rows = AllTiles(t, level);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& row = rows[r];
      ASSERT_FALSE(row.empty());
      // The first left edge is half a unit past kWest and rounds up to kWest + 1; kind 4 clamps to
      // kWest itself.
      EXPECT_EQ(row.front().r.xmin, kind == 4 ? kWest : kWest + 1) << "level " << level << " row " << r;
      EXPECT_EQ(row.back().r.xmax, kEast);
      if (r > 0) {
        EXPECT_EQ(row.front().r.ymin, rows[r - 1].front().r.ymax);
      }
      for (std::size_t c = 0; c < row.size(); ++c) {
        const geoRect& g = row[c].r;
        if (c + 1 < row.size()) {
          ASSERT_EQ(g.xmax, row[c + 1].r.xmin) << "level " << level << " row " << r;
        }
        ASSERT_EQ(g.ymin, row[0].r.ymin);
        ASSERT_EQ(g.ymax, row[0].r.ymax);
        // Kind 4's tiles beyond the world are clamped empty: no centre.
        if (g.xmin == g.xmax || g.ymin == g.ymax) continue;
        // Adding half the width to the low edge stays within 32 bits, where the sum of both edges
        // would overflow in the eastern half of the world.
        const std::uint32_t cx = g.xmin + (g.xmax - g.xmin) / 2, cy = g.ymin + (g.ymax - g.ymin) / 2;
        ASSERT_EQ(t.RowOfY(level, cy), static_cast<std::int64_t>(r)) << "level " << level;
        // The column search needs the row's own column count, because rows of one level can have
        // different numbers of columns.
        ASSERT_EQ(t.ColumnOfX(level, cx, static_cast<std::uint32_t>(row.size())), static_cast<std::int64_t>(c))
            << "level " << level << " row " << r;
      }
    }
    EXPECT_EQ(rows.front().front().r.ymin, kNorth);
    EXPECT_EQ(rows.back().front().r.ymax, kSouth);
  }
}

TEST_P(TilingBruteForce, SubTilesCoverTheirTile) {
  const int kind = GetParam();
  CTilingFormat t;
  t.SetKind(kind);
  for (int level = 0; level <= kMaxLevel; ++level) {
    const auto rows = AllTiles(t, level);
    // Takes at most 16 rows or so: 256 rows give a step of 17 and rows 0, 17, up to 255, while
    // with fewer than 16 rows each one is taken. The columns are thinned the same way.
    for (std::size_t r = 0; r < rows.size(); r += 1 + rows.size() / 16) {
      for (std::size_t c = 0; c < rows[r].size(); c += 1 + rows[r].size() / 16) {
        const geoRect& g = rows[r][c].r;
        if (g.xmin == g.xmax || g.ymin == g.ymax) continue;  // kind 4's clamped tiles have no area
        const _tile_region_info tile{kind, level, static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c), 0, 0,
                                     g.xmin, g.ymin, g.xmax, g.ymax, 0};
        std::vector<_subtile_region_info> s;
        ASSERT_EQ(t.SubTilesOfTileStd(tile, s), 16);
        for (int i = 0; i < 4; ++i) {
          for (int j = 0; j < 4; ++j) {
            const auto& e = s[i * 4 + j];
            ASSERT_EQ(e.number, static_cast<std::uint32_t>(i * 4 + j));
            ASSERT_TRUE(e.row == tile.row && e.column == tile.column && e.kind == kind && e.level == level);
            // Each part must start exactly where the one before it ends, and the outer ones on the
            // tile's own edges. Together this leaves neither gap nor overlap, even when the width
            // does not divide by 4.
            ASSERT_EQ(e.x1, j == 0 ? g.xmin : s[i * 4 + j - 1].x2);
            ASSERT_EQ(e.y1, i == 0 ? g.ymin : s[(i - 1) * 4 + j].y2);
            if (j == 3) {
              ASSERT_EQ(e.x2, g.xmax);
            }
            if (i == 3) {
              ASSERT_EQ(e.y2, g.ymax);
            }
            ASSERT_LT(e.x1, e.x2);
            ASSERT_LT(e.y1, e.y2);
          }
        }
      }
    }
  }
}

TEST_P(TilingBruteForce, NeighboursShareExactlyTheirStatedEdge) {
  const int kind = GetParam();
  CTilingFormat t;
  t.SetKind(kind);
  for (int level = 0; level <= kMaxLevel; ++level) {
    const auto rows = AllTiles(t, level);
    // Thinned because each tile picked here is compared with every tile of the level.
    for (std::size_t r = 0; r < rows.size(); r += 1 + rows.size() / 12) {
      for (std::size_t c = 0; c < rows[r].size(); c += 1 + rows[r].size() / 12) {
        const geoRect& g = rows[r][c].r;
        if (g.xmin == g.xmax || g.ymin == g.ymax) continue;  // kind 4's clamped tiles have no area
        std::vector<_tile_region_info> got;
        t.NeighbourTilesStd(level, g, got);
        // Brute force: tiles other than this one that share a boundary
        // stretch of positive length with it.
        std::vector<Key> expected;
        for (const auto& row : rows) {
          for (const Cell& o : row) {
            if (o.row == r && o.column == c) continue;
            // Kind 4's clamped tiles without area: which of them a search
            // meets depends on its margins alone (compared without them).
            if (o.r.xmin == o.r.xmax || o.r.ymin == o.r.ymax) continue;
            // A shared x alone is not enough: the y ranges must overlap strictly, so tiles that
            // meet only at a corner are not neighbours. Plain coordinates are compared, so a tile
            // across the 180 degree meridian is not expected either.
            const bool vertical = (o.r.xmax == g.xmin || o.r.xmin == g.xmax) && o.r.ymin < g.ymax && o.r.ymax > g.ymin;
            const bool level_ = (o.r.ymin == g.ymax || o.r.ymax == g.ymin) && o.r.xmin < g.xmax && o.r.xmax > g.xmin;
            if (vertical || level_) expected.emplace_back(o.row, o.column);
          }
        }
        std::vector<Key> keys;
        for (const auto& n : got) {
          const geoRect& o = rows[n.row][n.column].r;
          if (o.xmin != o.xmax && o.ymin != o.ymax) keys.emplace_back(n.row, n.column);
        }
        // Sorted because expected was gathered row by row; the order of NeighbourTilesStd is not
        // checked here, though a repeated neighbour would still fail.
        std::sort(keys.begin(), keys.end());
        ASSERT_EQ(keys, expected) << "level " << level << " tile " << r << "," << c;
        for (const auto& n : got) {
          const geoRect& o = rows[n.row][n.column].r;
          // A neighbour carries the shared edge in place of its own rectangle, as a strip without
          // width or height. It runs the full length of the neighbour's side, even where that is
          // longer than the side of the tile asked about.
          if (n.x1 == n.x2) {  // west or east: the shared x, over the neighbour's rows
            ASSERT_TRUE(n.x1 == g.xmin || n.x1 == g.xmax);
            ASSERT_TRUE(n.x1 == o.xmin || n.x1 == o.xmax);
            ASSERT_EQ(n.y1, o.ymin);
            ASSERT_EQ(n.y2, o.ymax);
          } else {  // north or south
            ASSERT_EQ(n.y1, n.y2);
            ASSERT_TRUE(n.y1 == g.ymin || n.y1 == g.ymax);
            ASSERT_TRUE(n.y1 == o.ymin || n.y1 == o.ymax);
            ASSERT_EQ(n.x1, o.xmin);
            ASSERT_EQ(n.x2, o.xmax);
          }
        }
      }
    }
  }
}

TEST_P(TilingBruteForce, PolygonTestAgreesWithAnExactIntegerTest) {
  const int kind = GetParam();
  if (kind == 4) GTEST_SKIP() << "kind 4's clamped tiles are empty outside the world";
  std::mt19937 rng(2000 + kind);
  CTilingFormat t;
  t.SetKind(kind);
  // Level 0 is left out: its single row would make rows.size() / 2 zero and the remainder below a
  // division by zero. The max() on the columns guards rows with one column likewise.
  for (int level = 1; level <= kMaxLevel; ++level) {
    const auto rows = AllTiles(t, level);
    const double tileH = static_cast<double>(kSouth - kNorth) / rows.size();
    for (int i = 0; i < 12; ++i) {
      // A tile to work around, away from the poles and the meridian.
      const auto& row = rows[rows.size() / 4 + rng() % (rows.size() / 2)];
      const Cell& cell = row[row.size() / 4 + rng() % std::max<std::size_t>(1, row.size() / 2)];
      const double cx = cell.r.xmin / 2.0 + cell.r.xmax / 2.0, cy = cell.r.ymin / 2.0 + cell.r.ymax / 2.0;
      const double w = cell.r.xmax - cell.r.xmin, h = cell.r.ymax - cell.r.ymin;
      std::vector<geoPoint> poly;
      switch (i % 4) {
        case 0: poly = Star(rng, cx, cy, 1.5 * tileH, 1.5 * tileH, 9); break;    // convex
        case 1: poly = Star(rng, cx, cy, 0.3 * tileH, 2.5 * tileH, 17); break;   // concave
        case 2: poly = Star(rng, cx, cy, 0.05 * std::min(w, h), 0.3 * std::min(w, h), 7); break;  // in one tile
        // The nearest an edge can come to the centre is 2.0 * cos(64.8 degrees), about 0.85 of the
        // longer side, and a tile's corner is at most 0.71 away. The tile thus lies wholly inside,
        // found by neither vertex nor edge.
        default: poly = Star(rng, cx, cy, 2.0 * std::max(w, h), 2.1 * std::max(w, h), 5); break;  // around it
      }
      std::vector<_tile_region_info> got;
      t.TilesOfPolygonStd(level, poly.data(), static_cast<int>(poly.size()), got);
      // Every candidate tile of the bounding box, decided both ways.
      geoRect box{poly[0].x, poly[0].y, poly[0].x, poly[0].y};
      for (const geoPoint& p : poly) {
        box.xmin = std::min(box.xmin, p.x);
        box.xmax = std::max(box.xmax, p.x);
        box.ymin = std::min(box.ymin, p.y);
        box.ymax = std::max(box.ymax, p.y);
      }
      std::vector<Key> expected;
      for (const Key& k : BruteTilesOfRect(rows, box)) {
        const geoRect& r = rows[k.first][k.second].r;
        ASSERT_EQ(PolygonTouchesRect(poly.data(), static_cast<int>(poly.size()), r), ExactTouch(poly, r))
            << "level " << level << " case " << i << " tile " << k.first << "," << k.second;
        // Keeps the order and the repeats of BruteTilesOfRect, so the polygon search has to return
        // its tiles in that same order.
        if (ExactTouch(poly, r)) expected.push_back(k);
      }
      ASSERT_EQ(Keys(got), expected);
      // (At low levels the polygon around a tile overflows the coordinates.)
      if (level >= 4 && (i % 4 == 2 || i % 4 == 3)) {
        // Keeps the comparison above from passing on two empty lists: the tile the polygon was
        // built around must be among the expected ones.
        EXPECT_NE(std::find(expected.begin(), expected.end(), Key{cell.row, cell.column}), expected.end());
      }
    }
  }
}

// Adding a kind here runs it through all the tests above. The name function may return only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, TilingBruteForce, ::testing::Values(1, 2, 3, 4, 5),
                         [](const testing::TestParamInfo<int>& p) { return "Kind" + std::to_string(p.param); });
