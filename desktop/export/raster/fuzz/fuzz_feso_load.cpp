// Loads arbitrary bytes as an older-kind tile file (OpenFile mode 1) and
// touches what was loaded: the records, their cells, the live-area index,
// and tiles read from the data files the records name.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "export/fesotilestore.h"
#include "testing/tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  static const bool made = [] {
    // Damaged files make the store print its error lines by the thousand:
    // they are counted, not printed, so the log keeps what matters.
    raster::SetErrorLinesQuiet(true);
    std::filesystem::create_directories(root.path() / "C" / "data");
    // A data file that names in the inputs ("a.bmp", "t.bmp") can find.
    std::string bytes(64, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
    for (const char* name : {"a.bmp", "t.bmp"}) std::ofstream(root.path() / "C" / "data" / name) << bytes;
    return true;
  }();
  (void)made;
  {
    std::ofstream out(root.path() / "C" / "f.fes", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  raster::FesoTileStore s;
  if (s.OpenFile("C:\\f.fes", 1) != 0) return 0;
  s.SetSearchPath("C:\\data");
  std::uint64_t sum = s.GetHeaderData().size() + s.LiveAreaIndex().DumpText().size();
  std::vector<std::uint8_t> tile;
  for (std::uint32_t i = 0; i < s.GetSectionCount(); ++i) {
    std::uint32_t key = 0, mask = 0;
    s.GetSection(i, &key, &mask);
    const raster::FesoSection* sec = s.Section(key);
    for (std::uint32_t ri = 0; ri < sec->records.size(); ++ri) {
      const raster::FesoRecord& r = *sec->records[ri];
      sum += r.cells.size() + r.names.size();
      sum += static_cast<std::uint64_t>(raster::FesoTileStore::CellOffset(r, r.lastRow, r.lastColumn));
      if (s.ReadGridData(key, ri, tile) == 0) sum += tile.size();
      // A few tiles of each record, and one past its grid.
      const std::uint32_t rows = std::min<std::uint32_t>(r.lastRow - r.firstRow + 2, 4);
      const std::uint32_t columns = std::min<std::uint32_t>(r.lastColumn - r.firstColumn + 2, 4);
      for (std::uint32_t row = 0; row < rows; ++row) {
        for (std::uint32_t column = 0; column < columns; ++column) {
          std::uint32_t n = 0;
          if (s.GetTileSize(key, ri, r.firstRow + row, r.firstColumn + column, &n) == 0) sum += n;
          if (s.ReadTile(key, ri, r.firstRow + row, r.firstColumn + column, tile) == 0) sum += tile.size();
        }
      }
    }
  }
  return static_cast<int>(sum & 0);
}
