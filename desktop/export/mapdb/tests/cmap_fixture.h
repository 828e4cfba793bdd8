// The small map that the writer tests, the library round trip and the
// drawing share: three areas cut out of order (levels 14, 12 and 16, the
// last without pieces), two groups, 16- and 32-bit ranges, a joined line, a
// shield, a named area, point labels, a road chained through a shape-point
// item, and one road record made by the test map builder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/cmapwriter.h"
#include "handheld/palmdatabase.h"
#include "testing/mapbuilder.h"
#include "testing/tempdir.h"

namespace cmaptest {

using cmap::Bytes;

Bytes Hex(const char* text);
// Lines of 16 bytes in hex, for readable differences.
std::string Dump(const Bytes& b);
cmap::FeatureRules Rules();

// A picked feature with its texts and address values held.
struct Pick {
  pkallData r{};
  std::string texts;
  std::uint32_t address[4] = {0, 0, 0, 0};
  Pick(std::int32_t kind, std::uint32_t cls, std::vector<std::string> t = {});
  Pick& Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
};

// The records of a database file (its record list read back).
std::vector<Bytes> ReadRecords(const std::filesystem::path& file, std::uint16_t* count = nullptr);

inline constexpr std::int64_t kNow = 1000000000;  // 0xB7C07A80 in the file
inline constexpr geoRect kBox{0x42A00000, 0x68400000, 0x42A3FC00, 0x6843FC00};

// The road record the builder makes for the small map.
Bytes SmallMapRoadRecord();

// Writes the small map as "C:\Out\Small.pdb" under the desktop root.
int WriteSmallMap(bool roads = true);

// A desktop root with C:\Out and a fixed clock.
class DesktopRoot {
 public:
  DesktopRoot();
  ~DesktopRoot();
  std::filesystem::path Out(const std::string& name) const { return dir_.path() / "C" / "Out" / name; }

 private:
  testing_support::TempDir dir_;
  testing_support::ScopedEnv env_;
};

}  // namespace cmaptest
