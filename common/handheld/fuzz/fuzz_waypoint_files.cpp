// Reads arbitrary bytes as a waypoint file of a folder.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "handheld/exportdriver.h"
#include "testing/tempdir.h"

// The folder is made once and stays, while f.WPT is truncated for every input, so it holds only
// the current bytes.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  static const bool made = std::filesystem::create_directories(root.path() / "C" / "W");
  (void)made;
  {
    // The enclosing block closes the stream, so all bytes are in the file before the driver reads
    // it.
    std::ofstream out(root.path() / "C" / "W" / "f.WPT", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  CExportDriver driver;
  std::uint64_t sum = 0;
  for (const WaypointEntry& e : driver.ReadWaypointFiles("C:\\W\\", ""))
    sum += e.x + e.y + static_cast<std::uint32_t>(e.id) + e.name.size() + e.note.size() + e.text.size();
  // The empty title above takes every waypoint file; this call goes through the exact title match.
  for (const WaypointEntry& e : driver.ReadWaypointFiles("C:\\W\\", "f")) sum += e.text.size();
  return static_cast<int>(sum & 0);
}
