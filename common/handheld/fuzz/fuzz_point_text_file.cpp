// Reads arbitrary bytes as a point text file, and appends a point to them.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "handheld/pointtextfile.h"
#include "testing/tempdir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_DESKTOP_ROOT", root.str());
  static const bool made = std::filesystem::create_directories(root.path() / "C");
  (void)made;
  const auto write = [&] {
    std::ofstream out(root.path() / "C" / "p.txt", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  };
  write();
  std::uint64_t sum = 0;
  for (const WaypointEntry& p : pointfile::ReadPointTextFile("C:\\p.txt")) sum += p.x + p.y + p.name.size();
  WaypointEntry point;
  point.y = 0x80000000u;
  point.x = 0x80000000u;
  point.name = "Fuzz, point";
  if (pointfile::AppendPointToTextFile("C:\\p.txt", point) == 1) {
    // What was appended reads back as the last point.
    const auto after = pointfile::ReadPointTextFile("C:\\p.txt");
    if (after.empty() || after.back().name != point.name) __builtin_trap();
  }
  return static_cast<int>(sum & 0);
}
