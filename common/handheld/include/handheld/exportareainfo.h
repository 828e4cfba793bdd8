// ExportAreaInfo: the export-area record that the desktop export component
// fills for every raster or route export and hands to the export driver and
// the map serializers. The export driver reads only its first five fields
// (device kind, tile size, raster compression, folder).
#pragma once

#include <cstdint>

// Device kinds of the record.
inline constexpr std::int32_t kDevicePalmOS = 1;
inline constexpr std::int32_t kDeviceWinCE = 4;

struct ExportAreaInfo {
  std::int32_t deviceKind = 0;   // 1 Palm OS, 4 Windows CE
  std::int32_t tileWidth = 0;    // pixels
  std::int32_t tileHeight = 0;   // pixels
  std::int32_t compression = 0;  // block compression type of the raster tiles
  char folder[260] = {};         // output folder, zero-terminated
  std::int32_t level = 0;
  std::int32_t detail = 0;       // a double truncated by the component
  std::uint32_t tag = 0;
  std::uint32_t bitDepth = 0;
  char levelList[260] = {};      // the colour and level list of the settings
};
