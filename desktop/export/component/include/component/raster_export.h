// Two further export drivers of the component, beside the map run of its
// commands: a raster map of an area drawn by the host, and the preview-mode
// map cut at the preview's own level only. No command starts them.
//
// RunRasterExport draws the area through the host's map drawing into a
// device-independent bitmap (8 bits per pixel, or 1: the host draws in
// black and white, or draws in colour through a palette and the colours
// are reduced to 1 bit through the palette's bit values), puts the
// module's notice at the bottom right and a black frame round it, and the
// export driver cuts it into raster tiles and writes the raster map under
// the name (an 'RMap' database for Palm OS, a ".FES" file for Windows CE).
// The host's view is centred on the area meanwhile and put back after.
//
// Host user-interface thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "geo/point.h"
#include "platform/com.h"

class CKelvoExport_Component;
class HandheldSettings;

// A palette file named for a 1-bit raster map that does not exist.
inline constexpr LONG kRunPaletteMissing = -10004;
// The debug switch of the raster cut: the DebugFlag setting with this value.
inline constexpr int kRasterDebugFlag = 8253;

// The raster map's information block: the product id's low byte; 3 when
// the current device's handheld program is above version 999, else 1; six
// zeros; the scale ratio as a double, least significant byte first.
std::array<std::uint8_t, 16> MakeRasterInfoBlock(HandheldSettings& settings, double ratio);

// Packs an 8-bit bottom-up drawing (rows padded to 4 bytes) into 1 bit per
// pixel, most significant bit first, rows padded to 4 bytes, bottom row
// first: a pixel's bit is set when its entry of the 256-byte colour map is
// not 0. `bits` holds ((width + 31) / 32) x 4 x height bytes.
void ReduceToMonochrome(const std::uint8_t* drawing, int width, int height, const std::uint8_t* colourMap,
                        std::uint8_t* bits);

// 0 and the map's size, or a code: -10002 no name; 0x80004005 an area
// without width or height on the screen (nothing made), or no map view;
// 0x8007000E out of memory or no drawing context; -10010 a host service
// missing; -10003 the host refused the feature table; -10004 a palette
// file that is named for a 1-bit map and does not exist; the export
// driver's 1000, 1001 or 1007.
LONG RunRasterExport(CKelvoExport_Component& c, const geoRect& area, const std::string& name, LONG* size);

// RunMapExport for the preview only: the preview's rectangle cut once, at
// the preview's level (option 0 up to level 11, 14 from 12); a refused
// overwrite sets the cancel flag and tells the control nothing.
LONG RunSingleLevelMapExport(CKelvoExport_Component& c, const std::string& name, LONG* size, bool sendAreaInfo,
                             bool queue);
