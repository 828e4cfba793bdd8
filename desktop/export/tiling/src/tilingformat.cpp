/*
 * Converts between world coordinates and the rows and columns of a tile grid, and answers which
 * tiles or sub-tiles meet a rectangle, a polygon or an edge. SetKind fixes the grid's kind and
 * bounds, and everything after it works from that shared state, so a public query selects its kind
 * before calling any helper. Rectangle queries estimate a range of rows and columns from the
 * coordinates, widen it, and then decide by comparing the tiles' exact edges. Polygon queries
 * filter the rectangle's tiles, and sub-tile queries split them. The list versions run the vector
 * versions and append the result.
 */
#include "export/tilingformat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_set>

namespace {

constexpr double kUnit = 8388608.0;  // 2^23 geoPoint units per degree
// The eastern bound in degrees: x = 0xD9FFFFFF.
constexpr double kEastDegrees = 179.9999998807907;

template <typename T>
void Append(CList<T>& out, const std::vector<T>& from) {
  for (const T& t : from) out.AddTail(t);
}

std::uint32_t ClampTo(double v, std::uint32_t lo, std::uint32_t hi) {
  // Both limits are tested before the cast, since casting a double outside the 32-bit range is
  // undefined. Writing the first test as a negation is what catches NaN.
  if (!(v >= lo)) return lo;  // NaN too
  if (v >= hi) return hi;
  return static_cast<std::uint32_t>(v);
}

// The value stays in 64 bits until it is clamped. For kind 4 the edge after the last row is 2^32,
// which in 32 bits would wrap to 0 and land on the northern bound instead of the southern one.
std::uint32_t ClampTo(std::uint64_t v, std::uint32_t lo, std::uint32_t hi) {
  return static_cast<std::uint32_t>(std::clamp<std::uint64_t>(v, lo, hi));
}

}  // namespace

// A virtual call made in a constructor runs this class's own SetKind, so an override in a derived
// class has no part in this first setup.
CTilingFormat::CTilingFormat() : valid_(true) { SetKind(5); }

CTilingFormat::~CTilingFormat() { valid_ = false; }

int CTilingFormat::SetKind(std::int32_t kind) {
  if (kind == 0) kind = 5;
  // Stored even when it is out of range, because Usable reads it to turn the geometric queries
  // away; the bounds below are then left as they were.
  kind_ = kind;
  if (kind < 1 || kind > 5) return 1;
  if (kind == 4) {
    west_ = north_ = 0;
    east_ = south_ = 0xFFFFFFFFu;
  } else {
    west_ = kWest;
    north_ = kNorth;
    east_ = kEast;
    south_ = kSouth;
  }
  // Extents in degrees, north minus south and east minus west. For kinds other than 4 the bounds
  // 0x53000000 and 0xAD000000 stand at 166 and 346 units of 2^23, which are latitudes +90 and -90,
  // so the height is 180. The width is one geoPoint unit short of 360.
  height_ = (256.0 - north_ / kUnit) - (256.0 - south_ / kUnit);
  width_ = (east_ / kUnit - 256.0) - (west_ / kUnit - 256.0);
  halfHeight_ = height_ / 2;
  halfWidth_ = width_ / 2;
  return 1;
}

// ------------------------------------------------------- rows and columns --

std::uint32_t CTilingFormat::RowCount(std::int32_t level) {
  if (!Usable(level)) return 0;
  // Usable holds the level to 0 to 31, which keeps this shift defined; the other shifts by level
  // in this class rely on the same check.
  return 1u << level;
}

std::uint32_t CTilingFormat::ColumnCount(std::uint32_t row, std::int32_t level) {
  if (!Usable(level)) return 0;
  const std::uint32_t R = 1u << level;
  if (row >= R) return 0;
  const std::uint32_t south = R - row - 1;  // the row counted from the south
  switch (kind_) {
    case 1:
    case 4:
      return R;
    case 2: {
      // The outer eighth of the rows at each pole is narrowed, one halving for each row further
      // out. At level 5, R is 32 and d is 4: row 3 has 16 columns, row 2 has 8, row 1 has 4, and
      // row 0 would have 2 but is held at 4.
      const std::uint32_t d = R / 8;
      std::uint32_t shift = 0;
      if (row < d)
        shift = d - row;
      else if (south < d)
        shift = d - south;
      else
        return R;
      // At high levels the distance into the band goes far beyond 31, and shifting a 32-bit value
      // that far is undefined, so the result is taken as 0 and then raised to 4.
      const std::uint32_t c = shift >= 32 ? 0 : R >> shift;
      return std::max(c, 4u);
    }
    case 3:
      // Goes from the narrowest polar band to the widest, because each band lies inside the next
      // and the first match has to be the one with the most halvings. At level 5, row 0 matches at
      // n = 2 and has 4 columns, row 1 at n = 1 has 8, and rows 2 and 3 at n = 0 have 16.
      for (int n = 20; n >= 0; --n) {
        const std::uint32_t e = R / (8u << n);
        if (row < e || south < e) return std::max(R >> (n + 1), 4u);
      }
      return R;
    case 5: {
      // The latitude of the row's centre in radians, positive in the north; its cosine gives the
      // row's length as a share of the equator's.
      const double a = (std::numbers::pi / (2.0 * R)) * (static_cast<double>(R) - 2.0 * row - 1.0);
      const auto v = static_cast<std::int64_t>(R * std::cos(a) - 1.5707963267948966 + 1.5);
      std::uint64_t columns = 1;
      // Rounds v to a power of two by its top two bits: if the bit below the highest is set, the
      // result goes up. At level 3, row 1 gives v = 4 (binary 100) and 4 columns, while row 2
      // gives v = 6 (binary 110) and 8 columns. A v of 0 has no bit set and leaves 1 column, which
      // is what level 0 gets.
      for (int bit = level; bit >= 0; --bit) {
        if (v & (std::int64_t{1} << bit)) {
          columns = std::uint64_t{1} << bit;
          if (bit > 0 && (v & (std::int64_t{1} << (bit - 1)))) columns <<= 1;
          break;
        }
      }
      return static_cast<std::uint32_t>(std::min<std::uint64_t>(columns, R));
    }
    default:
      return 0;
  }
}

std::uint32_t CTilingFormat::ColumnDivisor(std::uint32_t row, std::int32_t level) {
  const std::uint32_t c = ColumnCount(row, level);
  return c ? RowCount(level) / c : 0;
}

std::uint32_t CTilingFormat::RowEdgeFlags(std::uint32_t row, std::int32_t level) {
  const std::uint32_t R = RowCount(level);
  // Also catches an unusable kind or level, where R is 0 and no row is below it. Neighbours with
  // an equal count set no flag. In kind 5 at level 3, row 1 has 4 columns between rows of 1 and 8,
  // so its flags are 1 + 8 = 9.
  if (row >= R) return 0;
  const std::uint32_t c = ColumnCount(row, level);
  std::uint32_t flags = 0;
  if (row + 1 < R) {
    const std::uint32_t below = ColumnCount(row + 1, level);
    if (below < c) flags |= 4;
    if (below > c) flags |= 8;
  }
  if (row > 0) {
    const std::uint32_t above = ColumnCount(row - 1, level);
    if (above < c)
      flags |= 1;
    else if (above > c)
      flags |= 2;
  }
  return flags;
}

std::uint64_t CTilingFormat::TileNumber(std::uint32_t row, std::uint32_t column, std::int32_t level) {
  if (!Usable(level)) return 0;
  // The stride is the row count, not the row's own column count, so numbers are unique within a
  // level but have gaps where rows are short: at level 3, row 1, column 2 is 10. The product is
  // formed in 64 bits because it outgrows 32 at high levels.
  return std::uint64_t{row} * RowCount(level) + column;
}

// ------------------------------------------------------------ coordinates --

std::int64_t CTilingFormat::RowOfY(std::int32_t level, std::uint32_t y) {
  if (!Usable(level)) return 0;
  const std::int64_t R = std::int64_t{1} << level;
  // Kind 4 shifts: the row is always below R.
  if (kind_ == 4) return level == 0 ? 0 : y >> (32 - level);
  // Scales the distance from the north edge to rows: at level 3 the equator gives 90 * 8 / 180 =
  // 4. A y outside the world is not clamped here, so callers must limit the result themselves. The
  // cast cuts toward zero, so a y less than one row north of the world still gives 0.
  const auto row = static_cast<std::int64_t>((halfHeight_ - (256.0 - y / kUnit)) * static_cast<double>(R) / height_);
  return row == R ? R - 1 : row;
}

std::int64_t CTilingFormat::ColumnOfX(std::int32_t level, std::uint32_t x, std::uint32_t columns) {
  if (!Usable(level)) return 0;
  // Kind 4 shifts, and takes no "C becomes C - 1": that rule belongs to the
  // kinds that scale by the world's width.
  if (kind_ == 4) return level == 0 ? 0 : x >> (32 - level);
  // Rows that do not exist have 0 columns, and RowTopY-style scaling by the column count has no
  // meaning for them.
  if (columns == 0) return 0;
  const auto column = static_cast<std::int64_t>((x / kUnit - 256.0 + halfWidth_) / width_ * columns);
  return column == columns ? std::int64_t{columns} - 1 : column;
}

std::uint32_t CTilingFormat::RowTopY(std::int32_t level, std::int64_t row) {
  if (!Usable(level)) return 0;
  // Every kind's edges, kind 4's shifted ones too, are clamped to the
  // latitudes +90 .. -90 (kind 4's tiles outside them are empty).
  if (kind_ == 4) return ClampTo(static_cast<std::uint64_t>(std::max<std::int64_t>(row, 0)) << (32 - level), kNorth, kSouth);
  const double R = static_cast<double>(std::int64_t{1} << level);
  // Rounded to the nearest unit. The bottom of a row is computed as the top of the next one
  // through this same expression, so the two agree to the last unit; SharedEdge depends on that,
  // as it compares edges for equality.
  const double v = std::floor((256.0 - ((R - static_cast<double>(row)) * height_ / R - halfHeight_)) * kUnit + 0.5);
  return ClampTo(v, kNorth, kSouth);
}

std::uint32_t CTilingFormat::ColumnLeftX(std::int32_t level, std::int64_t column, std::uint32_t columns) {
  if (!Usable(level)) return 0;
  if (kind_ == 4)
    return ClampTo(static_cast<std::uint64_t>(std::max<std::int64_t>(column, 0)) << (32 - level), kWest, kEast);
  if (columns == 0) return 0;
  // Multiplies before dividing, so a column edge in a row of 4 falls on exactly the same unit as
  // the matching edge in a row of 8.
  const double v =
      std::floor(((static_cast<double>(column) * width_ / columns - halfWidth_) + 256.0) * kUnit + 0.5);
  return ClampTo(v, kWest, kEast);
}

int CTilingFormat::GetTileRect(geoRect* out, std::uint32_t row, std::uint32_t column, std::int32_t level,
                               std::int32_t kind) {
  Select(kind);
  if (!Usable(level) || row >= RowCount(level)) return 0;
  const std::uint32_t columns = ColumnCount(row, level);
  if (column >= columns) return 0;
  // A null out asks only whether the tile exists.
  if (out) {
    out->xmin = ColumnLeftX(level, column, columns);
    out->xmax = ColumnLeftX(level, std::int64_t{column} + 1, columns);
    out->ymin = RowTopY(level, row);
    out->ymax = RowTopY(level, std::int64_t{row} + 1);
  }
  return 1;
}

bool CTilingFormat::TileExists(geoRect* out, std::uint32_t row, std::uint32_t column, std::int32_t level,
                               std::int32_t kind) {
  return GetTileRect(out, row, column, level, kind) != 0;
}

std::uint32_t CTilingFormat::TileWidth(std::int32_t level) {
  if (!Usable(level)) return 0;
  const std::uint32_t columns = ColumnCount(RowCount(level) / 2, level);
  return ColumnLeftX(level, 1, columns) - ColumnLeftX(level, 0, columns);
}

std::uint32_t CTilingFormat::TileHeight(std::int32_t level) {
  if (!Usable(level)) return 0;
  const std::int64_t middle = RowCount(level) / 2;
  return RowTopY(level, middle + 1) - RowTopY(level, middle);
}

// The shift drops the remainder, so four quarters can be up to 3 units short of the tile.
// SubTilesOfTileStd rounds each edge separately instead of using these sizes.
std::uint32_t CTilingFormat::QuarterTileWidth(std::int32_t level) { return TileWidth(level) >> 2; }
std::uint32_t CTilingFormat::QuarterTileHeight(std::int32_t level) { return TileHeight(level) >> 2; }

// ------------------------------------------------------- tiles of a rect --

_tile_region_info CTilingFormat::Tile(std::int32_t level, std::uint32_t row, std::uint32_t column) {
  geoRect r{};
  // No kind is passed, so the selected one stays. For a tile that does not exist the rectangle
  // would stay all zeros; RectTiles calls this only with C above 0.
  GetTileRect(&r, row, column, level);
  return _tile_region_info{kind_, level, row, column, 0, 0, r.xmin, r.ymin, r.xmax, r.ymax, 0};
}

int CTilingFormat::RectTiles(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out) {
  const std::int64_t R = RowCount(level);
  // The estimate is widened by a row because rounded edges can put a coordinate one row off.
  // Widening costs nothing in accuracy: the comparison of real edges below throws out the extra
  // rows, and the columns are treated the same way.
  const std::int64_t rowFrom = std::max<std::int64_t>(RowOfY(level, rect.ymin) - 1, 0);
  const std::int64_t rowTo = std::min<std::int64_t>(R, RowOfY(level, rect.ymax) + 1);
  const bool west = rect.xmin / kUnit - 256.0 < -180.0;
  const bool east = rect.xmax / kUnit - 256.0 > kEastDegrees;
  int added = 0;
  for (std::int64_t row = rowFrom; row < rowTo; ++row) {
    const std::uint32_t top = RowTopY(level, row), bottom = RowTopY(level, row + 1);
    // Strict on both sides, so a tile that only touches the rectangle along an edge is left out,
    // and a rectangle equal to a tile gives that tile without its neighbours.
    if (!(top < rect.ymax && bottom > rect.ymin)) continue;
    const auto r = static_cast<std::uint32_t>(row);
    // Counted anew for each row, because the number of columns can change from one row to the
    // next.
    const std::uint32_t C = ColumnCount(r, level);
    const std::int64_t colFrom = std::max<std::int64_t>(ColumnOfX(level, rect.xmin, C) - 1, 0);
    const std::int64_t colTo = std::min<std::int64_t>(C, ColumnOfX(level, rect.xmax, C) + 1);
    for (std::int64_t col = colFrom; col < colTo; ++col) {
      const std::uint32_t left = ColumnLeftX(level, col, C), right = ColumnLeftX(level, col + 1, C);
      if (left < rect.xmax && right > rect.xmin) {
        out.push_back(_tile_region_info{kind_, level, r, static_cast<std::uint32_t>(col), 0, 0, left, top, right,
                                        bottom, 0});
        ++added;
      }
    }
    // A rectangle reaching past one edge of the world also takes the tile
    // on the far side of the meridian.
    if (C > 0 && west && !east) {
      out.push_back(Tile(level, r, C - 1));
      ++added;
    } else if (C > 0 && east && !west) {
      out.push_back(Tile(level, r, 0));
      ++added;
    }
  }
  return added;
}

// A rectangle from 170 to -170 degrees is asked as two: from the western bound to -170, whose
// tiles come first, and from 170 to the eastern bound. A tile reaching into both parts, such as
// the only column of a polar row, is answered twice.
int CTilingFormat::TilesOfRectAll(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out) {
  if (!Usable(level)) return 0;
  if (rect.xmin >= rect.xmax) {
    // Across the 180th meridian. Each side is asked once: a side that is
    // itself empty (x1 >= x2) has no tiles, rather than being split again.
    const geoRect west{kWest, rect.ymin, rect.xmax, rect.ymax};
    const geoRect east{rect.xmin, rect.ymin, kEast, rect.ymax};
    int n = 0;
    if (west.xmin < west.xmax) n += RectTiles(level, west, out);
    if (east.xmin < east.xmax) n += RectTiles(level, east, out);
    return n;
  }
  return RectTiles(level, rect, out);
}

int CTilingFormat::TilesOfRectStd(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out,
                                  std::int32_t kind) {
  Select(kind);
  return TilesOfRectAll(level, rect, out);
}

int CTilingFormat::TilesOfRect(std::int32_t level, const geoRect& rect, CList<_tile_region_info>& out,
                               std::int32_t kind) {
  std::vector<_tile_region_info> v;
  const int n = TilesOfRectStd(level, rect, v, kind);
  // The results go through a local vector, so entries already in the caller's list stay in front.
  // The other list versions work the same way.
  Append(out, v);
  return n;
}

// ---------------------------------------------------- tiles of a polygon --

bool PolygonTouchesRect(const geoPoint* p, int n, const geoRect& rect) {
  if (!p || n <= 0) return false;
  const double x1 = rect.xmin, y1 = rect.ymin, x2 = rect.xmax, y2 = rect.ymax;
  // The bounds are inclusive, so a vertex lying on the rectangle's edge counts. This also settles
  // a vertex on the corner itself, for which the angle below would have no direction.
  for (int i = 0; i < n; ++i)
    if (p[i].x >= rect.xmin && p[i].x <= rect.xmax && p[i].y >= rect.ymin && p[i].y <= rect.ymax) return true;

  const auto angle = [&](const geoPoint& q) { return std::atan2(q.y - y1, q.x - x1); };
  double winding = 0;
  for (int i = 0; i < n; ++i) {
    // The change in direction, seen from the corner, along one edge; the modulo brings in the
    // closing edge. It is folded into -pi to pi so that passing the cut of atan2 does not count as
    // nearly a whole turn. A change of exactly half a turn means the corner lies on the edge, and
    // is left out because it has no side.
    double d = angle(p[(i + 1) % n]) - angle(p[i]);
    if (d > std::numbers::pi)
      d -= 2 * std::numbers::pi;
    else if (d < -std::numbers::pi)
      d += 2 * std::numbers::pi;
    if (d == std::numbers::pi || d == -std::numbers::pi) continue;
    winding += d;
  }

  // The crossing x of the edge's line at height y lies on the rectangle.
  const auto crossesAt = [&](double xa, double ya, double k, double y) {
    const double x = xa + (y - ya) * k;
    return x >= x1 && x <= x2;
  };
  for (int i = 0; i + 1 < n; ++i) {
    const geoPoint& a = p[i];
    const geoPoint& b = p[i + 1];
    // Drops edges wholly to one side of the rectangle. The cases below rely on this, as they test
    // the edge's line and would otherwise accept a crossing beyond its ends.
    if ((a.x < rect.xmin && b.x < rect.xmin) || (a.x > rect.xmax && b.x > rect.xmax) ||
        (a.y < rect.ymin && b.y < rect.ymin) || (a.y > rect.ymax && b.y > rect.ymax))
      continue;
    const geoPoint& lo = a.x < b.x ? a : b;  // the second end on a tie
    const geoPoint& hi = a.x < b.x ? b : a;
    const double xa = lo.x, ya = lo.y, xb = hi.x, yb = hi.y;
    // A level edge that is not wholly beside the rectangle runs through it.
    if (ya == yb) return true;
    const double k = (xb - xa) / (yb - ya);
    // The left end is not beside the rectangle and, by the vertex test, not in it, so it lies
    // north or south of it. The edge can then enter only through the side facing that end.
    if (xa >= x1) {
      if (crossesAt(xa, ya, k, ya >= y1 ? y2 : y1)) return true;
    } else {
      // The left end is west of the rectangle, so this finds the height at which the edge passes
      // the western side. Within the side it is a hit; south of it (y grows southward) the edge
      // can still come in through the southern side, and north of it through the northern one.
      const double yw = ya + (x1 - xa) * (yb - ya) / (xb - xa);
      if (yw >= y1 && yw <= y2) return true;
      if (yw > y2 && crossesAt(xa, ya, k, y2)) return true;
      if (yw < y1 && crossesAt(xa, ya, k, y1)) return true;
    }
  }

  // One turn around the corner gives 0.5 and none gives 0, while two turns give 1, whose fraction
  // is 0 again: an odd number of turns is inside, an even number outside. The wide band from 0.25
  // to 0.75 absorbs rounding in the summed angles.
  const double turns = std::fabs(winding) / (4 * std::numbers::pi);
  const double fraction = turns - std::floor(turns);
  return fraction > 0.25 && fraction < 0.75;
}

int CTilingFormat::TilesOfPolygonStd(std::int32_t level, const geoPoint* points, int count,
                                     std::vector<_tile_region_info>& out, std::int32_t kind) {
  Select(kind);
  if (!points || count <= 0 || !Usable(level)) return 0;
  // The box uses the coordinates as plain numbers, so points at 170 and -170 degrees give a box
  // running the long way round, not one across the meridian.
  geoRect box{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    box.xmin = std::min(box.xmin, points[i].x);
    box.xmax = std::max(box.xmax, points[i].x);
    box.ymin = std::min(box.ymin, points[i].y);
    box.ymax = std::max(box.ymax, points[i].y);
  }
  std::vector<_tile_region_info> candidates;
  TilesOfRectAll(level, box, candidates);
  int kept = 0;
  for (const _tile_region_info& t : candidates) {
    if (PolygonTouchesRect(points, count, geoRect{t.x1, t.y1, t.x2, t.y2})) {
      out.push_back(t);
      ++kept;
    }
  }
  return kept;
}

int CTilingFormat::TilesOfPolygon(std::int32_t level, const geoPoint* points, int count,
                                  CList<_tile_region_info>& out, std::int32_t kind) {
  std::vector<_tile_region_info> v;
  const int n = TilesOfPolygonStd(level, points, count, v, kind);
  Append(out, v);
  return n;
}

// -------------------------------------------------------------- sub-tiles --

int CTilingFormat::SubTilesOfTileStd(const _tile_region_info& tile, std::vector<_subtile_region_info>& out) {
  const double lat0 = 256.0 - tile.y1 / kUnit;
  // Negative, as latitude falls toward the south: a tile from 40 to 20 degrees gives -5, and its
  // second row of sub-tiles starts at 35.
  const double dlat = ((256.0 - tile.y2 / kUnit) - lat0) / 4;
  const double lon0 = tile.x1 / kUnit - 256.0;
  const double dlon = ((tile.x2 / kUnit - 256.0) - lon0) / 4;
  const auto units = [](double v) { return static_cast<std::uint32_t>(std::floor(v * kUnit + 0.5)); };
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      _subtile_region_info s{};
      // Copies the tile's part of the record, so a sub-tile keeps its parent's kind, level, row
      // and column and is told apart by its number alone.
      static_cast<_tile_region_info&>(s) = tile;
      s.number = static_cast<std::uint32_t>(i * 4 + j);
      s.reserved1 = 0;
      s.reserved2 = 0;
      s.y1 = units(256.0 - (lat0 + i * dlat));
      // Each end is worked out from the tile's corner and not from the previous sub-tile, so
      // errors do not add up and one sub-tile's end equals the next one's start.
      s.y2 = units(256.0 - (lat0 + (i + 1) * dlat));
      s.x1 = units(lon0 + j * dlon + 256.0);
      s.x2 = units(lon0 + (j + 1) * dlon + 256.0);
      out.push_back(s);
    }
  }
  return 16;
}

int CTilingFormat::SubTilesOfTile(const _tile_region_info& tile, CList<_subtile_region_info>& out) {
  std::vector<_subtile_region_info> v;
  const int n = SubTilesOfTileStd(tile, v);
  Append(out, v);
  return n;
}

int CTilingFormat::SubTilesOfRectAll(std::int32_t level, const geoRect& rect,
                                     std::vector<_subtile_region_info>& out) {
  std::vector<_tile_region_info> tiles;
  TilesOfRectAll(level, rect, tiles);
  // One call has one kind and level: row and column tell tiles apart.
  std::unordered_set<std::uint64_t> seen;
  int n = 0;
  for (const _tile_region_info& t : tiles)
    if (seen.insert((std::uint64_t{t.row} << 32) | t.column).second) n += SubTilesOfTileStd(t, out);
  return n;
}

int CTilingFormat::SubTilesOfRectStd(std::int32_t level, const geoRect& rect,
                                     std::vector<_subtile_region_info>& out, std::int32_t kind) {
  Select(kind);
  if (!Usable(level)) return 0;
  return SubTilesOfRectAll(level, rect, out);
}

int CTilingFormat::SubTilesOfRect(std::int32_t level, const geoRect& rect, CList<_subtile_region_info>& out,
                                  std::int32_t kind) {
  std::vector<_subtile_region_info> v;
  const int n = SubTilesOfRectStd(level, rect, v, kind);
  Append(out, v);
  return n;
}

// -------------------------------------------------------------- neighbours --

namespace {

// Which edge a cell shares with the rectangle, as the shared edge; false
// when it shares none. West and east need the y ranges to overlap, north
// and south the x ranges, so that a cell meeting only at a corner is none.
template <typename T>
bool SharedEdge(const T& cell, const geoRect& r, bool wrapWest, bool wrapEast, T& edge) {
  const bool overlapY = cell.y1 < r.ymax && cell.y2 > r.ymin;
  const bool overlapX = cell.x1 < r.xmax && cell.x2 > r.xmin;
  // Starting from the whole cell keeps its kind, row, column and number. Only the coordinates
  // across the shared side are then made equal; along it the edge keeps the cell's full length,
  // even past the rectangle. On a false return this still holds the copy, so the result must be
  // checked first.
  edge = cell;
  if ((cell.x2 == r.xmin || wrapWest) && overlapY) {
    edge.x1 = edge.x2 = cell.x2;
  } else if ((cell.x1 == r.xmax || wrapEast) && overlapY) {
    edge.x1 = edge.x2 = cell.x1;
  } else if (cell.y1 == r.ymax && overlapX) {
    edge.y1 = edge.y2 = cell.y1;
  } else if (cell.y2 == r.ymin && overlapX) {
    edge.y1 = edge.y2 = cell.y2;
  } else {
    return false;
  }
  return true;
}

}  // namespace

int CTilingFormat::NeighbourTilesStd(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out,
                                     std::int32_t kind) {
  Select(kind);
  if (!Usable(level)) return 0;
  const std::int64_t R = RowCount(level);
  // One row and column more on each side than the edges' own: an edge
  // rounded to whole units can give the row or column before the one it
  // starts, and the neighbour beyond it would be missed.
  const std::int64_t rowFrom = std::max<std::int64_t>(RowOfY(level, rect.ymin) - 2, 0);
  const std::int64_t rowTo = std::min<std::int64_t>(R, RowOfY(level, rect.ymax) + 2);
  int added = 0;
  for (std::int64_t row = rowFrom; row < rowTo; ++row) {
    const std::uint32_t top = RowTopY(level, row), bottom = RowTopY(level, row + 1);
    // Not strict, unlike in RectTiles, because the rows above and below meet the rectangle only
    // along an edge.
    if (!(top <= rect.ymax && bottom >= rect.ymin)) continue;
    const auto r = static_cast<std::uint32_t>(row);
    const std::uint32_t C = ColumnCount(r, level);
    const std::int64_t colFrom = std::max<std::int64_t>(ColumnOfX(level, rect.xmin, C) - 2, 0);
    const std::int64_t colTo = std::min<std::int64_t>(C, ColumnOfX(level, rect.xmax, C) + 2);
    for (std::int64_t col = colFrom; col < colTo; ++col) {
      const _tile_region_info t{kind_, level, r, static_cast<std::uint32_t>(col), 0, 0,
                                ColumnLeftX(level, col, C), top, ColumnLeftX(level, col + 1, C), bottom, 0};
      if (t.x1 == rect.xmin && t.y1 == rect.ymin && t.x2 == rect.xmax && t.y2 == rect.ymax) continue;
      _tile_region_info edge;
      // In kind 5 at level 3, the tile in row 1, column 1 gets five neighbours: one in row 0, two
      // in row 2 and one on each side. No wrap is passed, so tiles across the meridian are not
      // counted here.
      if (SharedEdge(t, rect, false, false, edge)) {
        out.push_back(edge);
        ++added;
      }
    }
  }
  return added;
}

int CTilingFormat::NeighbourTiles(std::int32_t level, const geoRect& rect, CList<_tile_region_info>& out,
                                  std::int32_t kind) {
  std::vector<_tile_region_info> v;
  const int n = NeighbourTilesStd(level, rect, v, kind);
  Append(out, v);
  return n;
}

int CTilingFormat::NeighbourSubTilesStd(std::int32_t level, const geoRect& rect,
                                        std::vector<_subtile_region_info>& out, std::int32_t kind) {
  Select(kind);
  if (!Usable(level)) return 0;
  // SubTilesOfRectAll finds tiles by strict overlap, so the rectangle is grown by one unit to
  // bring in those that only touch it. For a rectangle on the eastern or western bound this also
  // reaches past the world's edge, which makes RectTiles add the tile on the far side.
  const geoRect grown{rect.xmin - 1, rect.ymin - 1, rect.xmax + 1, rect.ymax + 1};
  std::vector<_subtile_region_info> cells;
  SubTilesOfRectAll(level, grown, cells);
  int added = 0;
  for (const _subtile_region_info& s : cells) {
    if (s.x1 == rect.xmin && s.y1 == rect.ymin && s.x2 == rect.xmax && s.y2 == rect.ymax) continue;
    const bool wrapWest = s.x2 == kEast && rect.xmin == kWest;
    const bool wrapEast = s.x1 == kWest && rect.xmax == kEast;
    _subtile_region_info edge;
    // Tested against the original rectangle, not the grown one, so sub-tiles inside it or meeting
    // it only at a corner drop out.
    if (SharedEdge(s, rect, wrapWest, wrapEast, edge)) {
      out.push_back(edge);
      ++added;
    }
  }
  return added;
}

int CTilingFormat::NeighbourSubTiles(std::int32_t level, const geoRect& rect, CList<_subtile_region_info>& out,
                                     std::int32_t kind) {
  std::vector<_subtile_region_info> v;
  const int n = NeighbourSubTilesStd(level, rect, v, kind);
  Append(out, v);
  return n;
}
