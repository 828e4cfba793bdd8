// CTilingFormat: the tiling of the world into rows and columns of tiles at
// numbered levels, for the map cutter.
//
// Coordinates are geoPoint units (x = (longitude + 256) * 2^23,
// y = (256 - latitude) * 2^23; y grows southward). Level L has 2^L rows,
// row 0 at the north; how many columns a row has depends on the kind:
//   1  every row 2^L columns (a plain grid);
//   2  rows near the poles halved step by step (at least 4 columns);
//   3  columns halved with each halving of the distance to a pole;
//   4  the whole 32-bit plane cut by bit shifts;
//   5  columns following the cosine of the row's latitude, rounded to a
//      power of two (the cutter's kind).
// Kinds 1, 2, 3 and 5 cover longitude -180 to just under +180 and latitude
// +90 to -90. A query's kind argument, when not 0, first selects that kind
// (and it stays selected). A kind outside 1 to 5 answers every geometric
// query with 0; so does a level outside 0 to 31.
//
// Every query comes twice: filling a class-library list and a std::vector.
// Results are appended; the count appended is returned.
#pragma once

#include <cstdint>
#include <vector>

#include "geo/point.h"
#include "platform/classlib/list.h"

// A tile (or sub-tile, or piece) record: eleven 32-bit words.
struct _tile_region_info {
  std::int32_t kind;
  std::int32_t level;
  std::uint32_t row;
  std::uint32_t column;
  std::uint32_t number;  // a sub-tile's or piece's number (low byte); 0 in a tile
  std::uint32_t reserved1;
  std::uint32_t x1;  // west
  std::uint32_t y1;  // north
  std::uint32_t x2;  // east
  std::uint32_t y2;  // south
  std::uint32_t reserved2;
};
struct _subtile_region_info : _tile_region_info {};

class CTilingFormat {
 public:
  // World bounds of kinds 1, 2, 3 and 5.
  static constexpr std::uint32_t kWest = 0x26000000;
  static constexpr std::uint32_t kNorth = 0x53000000;
  static constexpr std::uint32_t kEast = 0xD9FFFFFF;
  static constexpr std::uint32_t kSouth = 0xAD000000;

  // Kind 5, with its bounds filled.
  CTilingFormat();
  virtual ~CTilingFormat();

  // 0 selects kind 5; a kind outside 1 to 5 is kept (every geometric query
  // then answers 0) with the previous bounds. Returns 1.
  virtual int SetKind(std::int32_t kind);

  // 1 and the tile's rectangle (x1 west, y1 north, x2 east, y2 south), or 0
  // for a row or column out of range.
  virtual int GetTileRect(geoRect* out, std::uint32_t row, std::uint32_t column, std::int32_t level,
                          std::int32_t kind = 0);
  virtual bool TileExists(geoRect* out, std::uint32_t row, std::uint32_t column, std::int32_t level,
                          std::int32_t kind = 0);

  // Tiles touched by a polygon (bounding-box tiles kept by the touch test).
  virtual int TilesOfPolygonStd(std::int32_t level, const geoPoint* points, int count,
                                std::vector<_tile_region_info>& out, std::int32_t kind = 0);
  virtual int TilesOfPolygon(std::int32_t level, const geoPoint* points, int count,
                             CList<_tile_region_info>& out, std::int32_t kind = 0);
  // Tiles overlapping a rectangle, row-major. x1 >= x2 means the rectangle
  // crosses the 180th meridian: both sides are answered.
  virtual int TilesOfRectStd(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out,
                             std::int32_t kind = 0);
  virtual int TilesOfRect(std::int32_t level, const geoRect& rect, CList<_tile_region_info>& out,
                          std::int32_t kind = 0);
  // Tiles sharing an edge with the rectangle, each with the shared edge as
  // its rectangle.
  virtual int NeighbourTilesStd(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out,
                                std::int32_t kind = 0);
  virtual int NeighbourTiles(std::int32_t level, const geoRect& rect, CList<_tile_region_info>& out,
                             std::int32_t kind = 0);
  // The 4 x 4 sub-tiles of the tiles of a rectangle (each tile once).
  virtual int SubTilesOfRectStd(std::int32_t level, const geoRect& rect, std::vector<_subtile_region_info>& out,
                                std::int32_t kind = 0);
  virtual int SubTilesOfRect(std::int32_t level, const geoRect& rect, CList<_subtile_region_info>& out,
                             std::int32_t kind = 0);
  // Sub-tiles sharing an edge with the rectangle, also across the meridian.
  virtual int NeighbourSubTilesStd(std::int32_t level, const geoRect& rect,
                                   std::vector<_subtile_region_info>& out, std::int32_t kind = 0);
  virtual int NeighbourSubTiles(std::int32_t level, const geoRect& rect, CList<_subtile_region_info>& out,
                                std::int32_t kind = 0);
  // A tile's 16 sub-tiles, numbered i * 4 + j (i north to south, j west to
  // east). Returns 16.
  virtual int SubTilesOfTileStd(const _tile_region_info& tile, std::vector<_subtile_region_info>& out);
  virtual int SubTilesOfTile(const _tile_region_info& tile, CList<_subtile_region_info>& out);

  // 4: the row below has fewer columns, 8: more; 1: the row above has
  // fewer, else 2: more.
  virtual std::uint32_t RowEdgeFlags(std::uint32_t row, std::int32_t level);
  // Rows / columns of the row; 0 when the row has no columns.
  virtual std::uint32_t ColumnDivisor(std::uint32_t row, std::int32_t level);
  virtual std::uint32_t RowCount(std::int32_t level);
  // 0 for a row outside the level.
  virtual std::uint32_t ColumnCount(std::uint32_t row, std::int32_t level);
  virtual std::uint64_t TileNumber(std::uint32_t row, std::uint32_t column, std::int32_t level);
  // Sizes of a tile in the middle row (R / 2), in geoPoint units.
  virtual std::uint32_t QuarterTileHeight(std::int32_t level);
  virtual std::uint32_t QuarterTileWidth(std::int32_t level);
  virtual std::uint32_t TileHeight(std::int32_t level);
  virtual std::uint32_t TileWidth(std::int32_t level);
  // The column of x in a row of `columns` columns; x on the eastern bound
  // gives the last column. Outside the world the result may be negative or
  // past the last column.
  virtual std::int64_t ColumnOfX(std::int32_t level, std::uint32_t x, std::uint32_t columns);
  // The row of y; y on the southern bound gives the last row.
  virtual std::int64_t RowOfY(std::int32_t level, std::uint32_t y);
  // Top edge of a row (row R gives the southern bound), clamped to the world.
  virtual std::uint32_t RowTopY(std::int32_t level, std::int64_t row);
  // Left edge of a column (column `columns` gives the eastern bound), clamped.
  virtual std::uint32_t ColumnLeftX(std::int32_t level, std::int64_t column, std::uint32_t columns);

  std::int32_t kind() const { return kind_; }

 private:
  bool Usable(std::int32_t level) const { return kind_ >= 1 && kind_ <= 5 && level >= 0 && level <= 31; }
  void Select(std::int32_t kind) {
    if (kind != 0) SetKind(kind);
  }
  // The tiles of one side of the meridian, appended to out.
  int RectTiles(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out);
  int TilesOfRectAll(std::int32_t level, const geoRect& rect, std::vector<_tile_region_info>& out);
  _tile_region_info Tile(std::int32_t level, std::uint32_t row, std::uint32_t column);
  int SubTilesOfRectAll(std::int32_t level, const geoRect& rect, std::vector<_subtile_region_info>& out);

  std::int32_t kind_ = 5;
  std::uint32_t west_ = 0, north_ = 0, east_ = 0, south_ = 0;
  double height_ = 0, width_ = 0, halfHeight_ = 0, halfWidth_ = 0;
  bool valid_ = false;
};

// The polygon-against-rectangle test of TilesOfPolygon: a vertex in the
// rectangle, an edge crossing it (the closing edge from the last point to
// the first is not tested: pass closed polygons), or the rectangle's
// north-western corner inside the polygon by its winding sum.
bool PolygonTouchesRect(const geoPoint* points, int count, const geoRect& rect);
