// Loads arbitrary bytes as an older-kind tile file (OpenFile mode 1) and
// touches what was loaded.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "export/fesotilestore.h"
#include "testing/tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  static const bool made = std::filesystem::create_directories(root.path() / "C");
  (void)made;
  {
    std::ofstream out(root.path() / "C" / "f.fes", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  raster::FesoTileStore s;
  if (s.OpenFile("C:\\f.fes", 1) != 0) return 0;
  std::uint64_t sum = s.GetHeaderData().size();
  for (std::uint32_t i = 0; i < s.GetSectionCount(); ++i) {
    std::uint32_t key = 0, mask = 0;
    s.GetSection(i, &key, &mask);
    const raster::FesoSection* sec = s.Section(key);
    for (const auto& r : sec->records) {
      sum += r->cells.size() + r->names.size();
      sum += static_cast<std::uint64_t>(raster::FesoTileStore::CellOffset(*r, r->lastRow, r->lastColumn));
    }
  }
  return static_cast<int>(sum & 0);
}
