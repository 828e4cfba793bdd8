// What the serializer's sources share: the group of a piece record.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/palmserializer.h"

struct PalmSerializer::Group {
  enum Type : int { kPiece = 0, kPostal = 1, kPlace = 2 };
  int type = kPiece;
  geoPoly polygon;
  std::string names[3];
  std::size_t entryAt = 0;     // where its directory entry lies in the record
  std::size_t featureCount = 0;
  std::uint32_t dataOffset = 0;
  std::vector<std::unique_ptr<vmap::CollectedVectorInfo>> finished;
  std::vector<std::unique_ptr<vmap::CollectedVectorInfo>> open;
};

// A raster image handed over by PutRaster, cut into the tile stream at
// Finish.
struct PalmSerializer::Raster {
  geoRect rect{};
  std::uint32_t width = 0, height = 0;
  int bits = 0;
  std::vector<std::uint8_t> palette;  // red, green, blue per entry
  std::vector<std::uint8_t> pixels;
  int tilesBottomUp = 0;
};

namespace vmap {
// The serializer's class codes and families.
inline constexpr std::uint32_t kPlaceFirst = 0x118B0840, kPlaceLast = 0x118B0845;
inline constexpr std::uint32_t kPostalFirst = 0x118C0410, kPostalLast = 0x118C0412;
inline constexpr std::uint32_t kFamilyBackground = 0x11851000;
inline constexpr std::uint32_t kFamilyLabels = 0x40000000;
inline constexpr std::uint32_t kFamilyWaterAreas = 0x11840000;  // never lines
inline constexpr std::uint32_t kSkippedLineClass = 0x11051010;
}  // namespace vmap
