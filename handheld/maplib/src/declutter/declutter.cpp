// The declutter grid. Sizes are kept in 32 bits and every cell index is
// checked against the buffer, so no screen size, cell size or coordinate
// can reach outside it (a 16-bit size would wrap for large areas with small
// cells, and a cell size of 0 would divide by zero).
#include "map/declutter.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <vector>

#include "core/lock.h"
#include "declutter/declutter.h"

namespace maplib::declutter {
namespace {

struct Grid {
  std::uint8_t cellWidth = 0, cellHeight = 0;
  std::uint32_t columns = 0, rows = 0, bytesPerRow = 0;
  std::vector<std::uint8_t> bits;  // empty: no grid
};

Grid& G() {
  static Grid g;
  return g;
}

bool HasGrid() { return !G().bits.empty(); }

// Pixel to cell, truncating toward zero.
std::int32_t CellX(std::int32_t x) { return x / G().cellWidth; }
std::int32_t CellY(std::int32_t y) { return y / G().cellHeight; }

bool Inside(std::int32_t c, std::int32_t r) {
  return c >= 0 && r >= 0 && static_cast<std::uint32_t>(c) < G().columns && static_cast<std::uint32_t>(r) < G().rows;
}

// Byte and bit of an inside cell; the byte index is checked once more
// against the buffer so that a bad size can never turn into a stray write.
std::uint8_t* CellByte(std::int32_t c, std::int32_t r, std::uint8_t* mask) {
  const std::size_t index = static_cast<std::size_t>(r) * G().bytesPerRow + static_cast<std::size_t>(c) / 8;
  if (index >= G().bits.size()) return nullptr;
  *mask = static_cast<std::uint8_t>(1u << (c % 8));
  return &G().bits[index];
}

bool Test(std::int32_t c, std::int32_t r) {
  if (!Inside(c, r)) return false;
  std::uint8_t mask = 0;
  const std::uint8_t* byte = CellByte(c, r, &mask);
  return byte && (*byte & mask) != 0;
}

void Take(std::int32_t c, std::int32_t r) {
  if (!Inside(c, r)) return;
  std::uint8_t mask = 0;
  if (std::uint8_t* byte = CellByte(c, r, &mask)) *byte |= mask;
}

// Walks the cells of a rectangle; `take` sets them, otherwise answers true
// at the first taken cell.
bool RectWalk(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool take) {
  const std::int32_t c0 = CellX(std::min(x1, x2)), c1 = CellX(std::max(x1, x2));
  const std::int32_t r0 = CellY(std::min(y1, y2)), r1 = CellY(std::max(y1, y2));
  // Only the part of the range inside the grid can hold or take anything.
  const std::int32_t cFrom = std::max(c0, 0);
  const std::int32_t cTo = std::min<std::int64_t>(c1, std::int64_t{G().columns} - 1);
  const std::int32_t rFrom = std::max(r0, 0);
  const std::int32_t rTo = std::min<std::int64_t>(r1, std::int64_t{G().rows} - 1);
  for (std::int32_t c = cFrom; c <= cTo; ++c) {
    for (std::int32_t r = rFrom; r <= rTo; ++r) {
      if (take) {
        Take(c, r);
      } else if (Test(c, r)) {
        return true;
      }
    }
  }
  return false;
}

bool LineWalk(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, bool take) {
  std::int32_t c = CellX(x1), r = CellY(y1);
  const std::int32_t c2 = CellX(x2), r2 = CellY(y2);
  const std::int32_t dx = std::abs(c2 - c), dy = std::abs(r2 - r);
  const std::int32_t sx = c2 < c ? -1 : 1, sy = r2 < r ? -1 : 1;
  const bool xMajor = dx >= dy;
  const std::int32_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  std::int32_t error = major / 2;
  for (std::int32_t i = 0; i <= major; ++i) {
    if (take) {
      Take(c, r);
    } else if (Test(c, r)) {
      return true;
    }
    error += minor;
    if (error >= major) {
      error -= major;
      if (xMajor) {
        r += sy;
      } else {
        c += sx;
      }
    }
    if (xMajor) {
      c += sx;
    } else {
      r += sy;
    }
  }
  return false;
}

}  // namespace

GridInfo Info() {
  const Grid& g = G();
  return GridInfo{g.cellWidth, g.cellHeight, g.columns, g.rows, g.bytesPerRow,
                  static_cast<std::uint32_t>(g.bits.size()), HasGrid()};
}

bool CellTaken(std::int32_t column, std::int32_t row) { return HasGrid() && Test(column, row); }

}  // namespace maplib::declutter

using namespace maplib::declutter;

MAP_API void SetDeclutterCellSize(UInt8 width, UInt8 height) {
  MAP_LOCK();
  if (width == 0 || height == 0) return;
  G().cellWidth = width;
  G().cellHeight = height;
}

MAP_API void InitDeclutterBuffer(UInt16 width, UInt16 height) {
  MAP_LOCK();
  Grid& g = G();
  if (width == 0 || height == 0 || g.cellWidth == 0 || g.cellHeight == 0) return;
  const std::uint32_t columns = std::uint32_t{width} / g.cellWidth + 1;
  const std::uint32_t rows = std::uint32_t{height} / g.cellHeight + 1;
  const std::uint32_t bytesPerRow = columns / 8 + 1;
  std::vector<std::uint8_t>().swap(g.bits);
  g.columns = g.rows = g.bytesPerRow = 0;
  try {
    g.bits.assign(static_cast<std::size_t>(rows) * bytesPerRow, 0);
  } catch (const std::bad_alloc&) {
    return;  // the grid stays off
  }
  g.columns = columns;
  g.rows = rows;
  g.bytesPerRow = bytesPerRow;
}

MAP_API void ClearDeclutterBuffer() {
  MAP_LOCK();
  std::fill(G().bits.begin(), G().bits.end(), 0);
}

MAP_API void DeInitDeclutterBuffer() {
  MAP_LOCK();
  G() = Grid{};
}

MAP_API Boolean DeclutterRectCollides(Int16 x1, Int16 y1, Int16 x2, Int16 y2) {
  MAP_LOCK();
  return HasGrid() && RectWalk(x1, y1, x2, y2, false);
}

MAP_API Boolean DeclutterRectCollides(const RectangleType* rect) {
  MAP_LOCK();
  if (!rect || !HasGrid()) return false;
  return RectWalk(rect->left, rect->top, rect->left + rect->width, rect->top + rect->height, false);
}

MAP_API Boolean AddRectToDeclutter(Int16 x1, Int16 y1, Int16 x2, Int16 y2) {
  MAP_LOCK();
  if (!HasGrid()) return false;
  RectWalk(x1, y1, x2, y2, true);
  return true;
}

MAP_API Boolean AddRectToDeclutter(const RectangleType* rect) {
  MAP_LOCK();
  if (!rect || !HasGrid()) return false;
  RectWalk(rect->left, rect->top, rect->left + rect->width, rect->top + rect->height, true);
  return true;
}

MAP_API Boolean DeclutterLineCollides(Int16 x1, Int16 y1, Int16 x2, Int16 y2) {
  MAP_LOCK();
  return HasGrid() && LineWalk(x1, y1, x2, y2, false);
}

MAP_API Boolean AddLineToDeclutter(Int16 x1, Int16 y1, Int16 x2, Int16 y2) {
  MAP_LOCK();
  if (!HasGrid()) return false;
  LineWalk(x1, y1, x2, y2, true);
  return true;
}
