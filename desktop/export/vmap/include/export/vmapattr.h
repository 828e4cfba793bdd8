// The feature attribute words of the first map serializer ('VMap'): class
// codes turned into small kind, style and road words, and two record
// routines that belong with them.
//
// Family membership is ztFC's fcInFamily: a code is in a family when it
// equals it, or when the family is shallower and equals the code cut to the
// family's depth.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/gdi.h"
#include "ztdata/ztdata.h"

// 513 for family 0x40000000; 257 for 0x08813830, 0x11830800, 0x11831420;
// 5 for 0x11020C00, 0x11040000, 0x11840000, 0x08813820; else 0.
std::uint16_t VMapKindWord(std::uint32_t code);

// A base value by the first matching family (or exact code) and at most
// one modifier bit.
std::uint16_t VMapStyleWord(std::uint32_t code);

// The road word; `flag` is the serializer's road-word setting, which picks
// bit 0x40 (set) or base + 0x4000 (clear) for the 0x110E04xx codes.
std::uint16_t VMapRoadWord(std::uint32_t code, bool flag);

// The palette index of a colour (red in bits 16-23, green 8-15, blue 0-7):
// at depth 8 the nearest entry of the palette (the first on a tie); at any
// other depth 215 when the mean of the three components exceeds 200 (their
// sum exceeds 600), else 0.
std::uint8_t VMapColourIndex(std::uint32_t rgb, int depth, const RGBQUAD* palette, int count);

// A raster tile record copied out of a buffer. The buffer's layout (native
// little-endian, as the host keeps it in memory): three 32-bit words at 0,
// 4 and 8, the palette depth byte at 12, the data length (16-bit) at 14;
// from 16 the palette of 3 * 2^depth bytes, then the data.
struct VMapRasterTile {
  std::uint32_t words[3];
  std::uint8_t depth;
  std::uint16_t dataLength;
  std::vector<std::uint8_t> palette;  // empty when the buffer ends inside it
  std::vector<std::uint8_t> data;     // empty when the buffer ends inside it
};

// A copy of the record in buffer[0 .. length); null when the buffer is
// shorter than the 16-byte header or the depth is above 8. Never reads past
// length. Free with VMapReleaseRasterTile.
VMapRasterTile* VMapCopyRasterTile(const std::uint8_t* buffer, std::size_t length);
void VMapReleaseRasterTile(VMapRasterTile* tile);

// The host's "vector98" driver and a source it made over one index file.
struct VMapVectorSource {
  ztDataDriver* driver = nullptr;
  ztDataConnection* source = nullptr;
};

// Makes the "vector98" driver and a source with the three parameters (the
// caller's values, which must outlive the call only). False, with nothing
// left open, when either cannot be made.
bool VMapOpenVectorSource(void* indexFile, void* magmapMode, void* magmapString, VMapVectorSource* out);
// Deletes the source, then the driver; each may be null.
void VMapReleaseVectorSource(VMapVectorSource* vs);
void VMapReleaseVectorDriver(VMapVectorSource* vs);
