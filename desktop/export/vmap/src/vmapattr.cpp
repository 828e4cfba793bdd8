// Attribute words of class codes, and the record routines.
#include "export/vmapattr.h"

#include <cstring>
#include <initializer_list>

#include "export/colour.h"
#include "ztfc/ztfc.h"
#include "ztparam/ztparam.h"

namespace {

// Turns class codes into 16-bit attribute words, matches colours to palette indices, unpacks
// raster tile records from raw bytes, and opens a vector data source. The word functions keep no
// state: they compare the code with families through InAny and fcInFamily, or with single codes
// through IsOneOf, and where tests overlap their order decides the result. Tiles and vector
// sources are allocated here and go back through the matching release functions, a data source
// before the driver that made it.
bool InAny(std::uint32_t code, std::initializer_list<std::uint32_t> families) {
  for (std::uint32_t f : families) {
    if (fcInFamily(code, f)) return true;
  }
  return false;
}

bool IsOneOf(std::uint32_t code, std::initializer_list<std::uint32_t> codes) {
  for (std::uint32_t c : codes) {
    if (c == code) return true;
  }
  return false;
}

// The top byte is cast before its shift because a byte promotes to int, and a value of 0x80 or
// more shifted by 24 would run into the sign bit.
std::uint32_t ReadLe32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

}  // namespace

// The first match wins: 0x11830800 stands in both lists and gets 257, not 5. A code in no listed
// family gets 0.
std::uint16_t VMapKindWord(std::uint32_t code) {
  if (fcInFamily(code, 0x40000000)) return 513;
  if (InAny(code, {0x08813830, 0x11830800, 0x11831420})) return 257;
  if (InAny(code, {0x11020C00, 0x11040000, 0x11840000, 0x11830800, 0x08813820})) return 5;
  return 0;
}

// One base value is chosen first, then at most one modifier bit is added. The single code
// 0x08812410 is tested ahead of family 0x08812400, so it gets 32 rather than 128. Unlisted codes
// fall back to 16.
std::uint16_t VMapStyleWord(std::uint32_t code) {
  std::uint16_t base;
  if (InAny(code, {0x08812C00, 0x08814C00})) {
    base = 16;
  } else if (InAny(code, {0x08810400, 0x08810800, 0x08814400}) || code == 0x08812410) {
    base = 32;
  } else if (InAny(code, {0x08813400, 0x08812800})) {
    base = 64;
  } else if (InAny(code, {0x08812400, 0x08815000})) {
    base = 128;
  } else if (code == 0x60000217) {
    base = 4096;
  } else {
    base = 16;
  }
  if (fcInFamily(code, 0x08813800)) return base | 0x08;
  if (fcInFamily(code, 0x08813C00)) return base | 0x02;
  if (fcInFamily(code, 0x08814000)) return base | 0x04;
  if (fcInFamily(code, 0x08814800)) return base | 0x0100;
  return base;
}

// Built in three layers: a base from the family, a bit from the exact code, then overrides.
// 0x11071010 is in no exact list and keeps its family base of 4. The bits 0x08, 0x10 and 0x20 set
// here are the ones CollectedLineInfo::Extend tests before it takes a label.
std::uint16_t VMapRoadWord(std::uint32_t code, bool flag) {
  std::uint32_t base = 0;
  if (fcInFamily(code, 0x11070000)) {
    if (InAny(code, {0x11070400, 0x11070800})) {
      base = 1;
    } else if (fcInFamily(code, 0x11070C00)) {
      base = 2;
    } else if (InAny(code, {0x11071000, 0x11071400, 0x11071800, 0x11071C00})) {
      base = 4;
    }
  }
  std::uint32_t word = base;
  if (IsOneOf(code, {0x11070400, 0x11070410, 0x11070420, 0x11070800, 0x11070810, 0x11070830, 0x11070C30,
                     0x11070C40, 0x11070C70, 0x11070C80, 0x11070C90, 0x11070CA0, 0x11070CB0})) {
    word = base | 0x01;
  } else if (IsOneOf(code, {0x11070430, 0x11070440, 0x11070450, 0x11070820})) {
    word = base | 0x08;
  } else if (IsOneOf(code, {0x11070460, 0x11070470, 0x11070840, 0x11070850, 0x11070860})) {
    word = base | 0x20;
  } else if (IsOneOf(code, {0x11070480, 0x11070490, 0x11070870, 0x11070880})) {
    word = base | 0x10;
  } else if (IsOneOf(code, {0x11070C00, 0x11070C10, 0x11070C20})) {
    // Sixteen apart, the codes 0x11080400, 0x11080410 and so on up to 0x110804C0 match; those with
    // a non-zero last hex digit don't.
    word = base | 0x02;
  } else if (code >= 0x11080400 && code <= 0x110804C0 && (code & 0xF) == 0) {
    word = base + 512;
  } else if (IsOneOf(code, {0x110E0400, 0x110E0410, 0x110E0411, 0x110E0420, 0x110E0421})) {
    // The flag matters to these five codes alone: 0x110E0400 gives 0x40 with it and 0x4000
    // without.
    word = flag ? (base | 0x40) : base + 0x4000;
  }
  // These families replace the word outright, dropping whatever the layers above put in it.
  if (InAny(code, {0x11020C00, 0x11040000, 0x11840000})) {
    word = 8192;
  } else if (fcInFamily(code, 0x11050C00)) {
    word = 128;
  }
  if (code == 0x11071C80 || code == 0x11070CA0) word |= 0x0400;
  return static_cast<std::uint16_t>(word);
}

// Takes the colour as 0xRRGGBB. Depths other than 8 ignore the palette and split on brightness:
// 0x99CCFF sums to 153 + 204 + 255 = 612, over 600, and gives 215, while 0x808080 sums to 384 and
// gives 0.
std::uint8_t VMapColourIndex(std::uint32_t rgb, int depth, const RGBQUAD* palette, int count) {
  const std::uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  if (depth == 8) return FindNearestColor(palette, count, RGB(r, g, b));
  return r + g + b > 600 ? 215 : 0;
}

// The caller owns the returned tile and hands it to VMapReleaseRasterTile. Null comes back for a
// null buffer, one shorter than the header, or a refused depth.
VMapRasterTile* VMapCopyRasterTile(const std::uint8_t* buffer, std::size_t length) {
  constexpr std::size_t kHeader = 16;
  if (buffer == nullptr || length < kHeader) return nullptr;
  const std::uint8_t depth = buffer[12];
  // 2^depth palette entries: a depth above 8 would size the palette from a
  // shift the record cannot mean, so such a record is refused.
  if (depth > 8) return nullptr;
  auto* tile = new VMapRasterTile;
  for (int i = 0; i < 3; ++i) tile->words[i] = ReadLe32(buffer + 4 * i);
  tile->depth = depth;
  tile->dataLength = static_cast<std::uint16_t>(buffer[14] | (buffer[15] << 8));
  // Three bytes per entry: depth 1 takes 6 bytes, depth 8 takes 768.
  const std::size_t paletteSize = 3u << depth;
  // Each length is checked before it is subtracted, so the unsigned remainders can't wrap. A
  // record cut short still yields a tile, with palette or data left empty, while dataLength keeps
  // the header's figure.
  if (length - kHeader >= paletteSize) {
    tile->palette.assign(buffer + kHeader, buffer + kHeader + paletteSize);
    if (length - kHeader - paletteSize >= tile->dataLength) {
      const std::uint8_t* data = buffer + kHeader + paletteSize;
      tile->data.assign(data, data + tile->dataLength);
    }
  }
  return tile;
}

void VMapReleaseRasterTile(VMapRasterTile* tile) { delete tile; }

bool VMapOpenVectorSource(void* indexFile, void* magmapMode, void* magmapString, VMapVectorSource* out) {
  if (out == nullptr) return false;
  // Both fields are cleared first, so a failed call leaves both null.
  out->driver = nullptr;
  out->source = nullptr;
  dataCreateDriver(&out->driver, "vector98", "vector98", nullptr);
  if (out->driver == nullptr) return false;
  ParameterSet params;
  params.AddParameter("ZTS.DataDriver.Vect.IndexFile", indexFile);
  params.AddParameter("ZTS.DataDriver.Vect.MagmapMode", magmapMode);
  params.AddParameter("ZTS.DataDriver.Vect.MagmapString", magmapString);
  ztDataConnection* source = nullptr;
  if (out->driver->CreateDataSource(&source, &params, 0, 0) != 0 || source == nullptr) {
    VMapReleaseVectorDriver(out);
    return false;
  }
  out->source = source;
  return true;
}

void VMapReleaseVectorSource(VMapVectorSource* vs) {
  if (vs == nullptr) return;
  delete vs->source;
  vs->source = nullptr;
}

void VMapReleaseVectorDriver(VMapVectorSource* vs) {
  if (vs == nullptr) return;
  // The source goes before the driver that created it. Both pointers are nulled, so a repeated
  // call deletes null, which does nothing.
  VMapReleaseVectorSource(vs);
  delete vs->driver;
  vs->driver = nullptr;
}
