// Internal view of the declutter grid, for tests and the graphics layer.
#pragma once

#include <cstdint>

namespace maplib::declutter {

struct GridInfo {
  std::uint8_t cellWidth = 0, cellHeight = 0;
  std::uint32_t columns = 0, rows = 0, bytesPerRow = 0, size = 0;
  bool allocated = false;
};
GridInfo Info();
// Whether cell (c, r) is taken; false outside the grid.
bool CellTaken(std::int32_t column, std::int32_t row);

}  // namespace maplib::declutter
