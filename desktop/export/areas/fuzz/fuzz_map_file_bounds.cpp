// GetMapFileBounds and GetMapFileTiles over arbitrary file bytes: the bytes
// are written as a desktop file and read back as a map database.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "export/mapareas.h"
#include "testing/tempdir.h"

namespace {

// The desktop root, a temporary folder removed with everything in it at exit
// (under TMPDIR, a memory file system when scripts/fuzz runs it, a folder
// left behind holds memory).
std::string Root() {
  static const testing_support::TempDir root;
  static const bool made = [] {
    std::filesystem::create_directories(root.path() / "C");
    setenv("QARN_DESKTOP_ROOT", root.str().c_str(), 1);
    return true;
  }();
  (void)made;
  return root.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string root = Root();
  {
    std::ofstream out(std::filesystem::path(root) / "C" / "m.pdb", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  geoRect rect{};
  std::int32_t level = 0;
  CList<geoRect> tiles;
  const bool ok = GetMapFileBounds("C:\\m.pdb", &rect, &level, &tiles);
  if (!ok && (level != -1 || !tiles.IsEmpty())) __builtin_trap();
  if (level < -1 || level > 255) __builtin_trap();
  std::multimap<std::uint16_t, geoRect> byLevel;
  GetMapFileTiles("C:\\m.pdb", &rect, &level, &byLevel);
  if (static_cast<std::size_t>(tiles.GetCount()) != byLevel.size()) __builtin_trap();
  // Record 0's bytes straight: the same reader of the header.
  std::vector<MapTileEntry> entries;
  ReadMapRecord0(data, size, &rect, &level, &entries);
  if (entries.size() * 22 > size) __builtin_trap();
  return 0;
}
