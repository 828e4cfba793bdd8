// A test reader of FESO files, written from the layout, in either byte order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace raster_test {

// One directory entry, 28 bytes in the file. It gives the place, length and kind of a record
// together with its rectangle.
struct FesoEntry {
  std::uint32_t offset = 0;
  std::uint16_t length = 0;
  std::uint8_t type = 0;
  std::uint32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::uint16_t tag = 0;
  std::uint8_t level = 0, detail = 0;
};

// A grid record has 26 fixed bytes. Its cells lie elsewhere in the file, at cellArray, and are
// gathered into cells.
struct FesoGrid {
  std::uint8_t firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
  std::uint16_t cellCount = 0;
  std::uint8_t cellType = 0, cellSize = 0, one = 0, zero = 0;
  std::uint32_t cellArray = 0, dataOffset = 0, dataLength = 0;
  std::uint8_t nameCount = 0, storage = 0;
  std::uint16_t nameLength = 0;
  std::vector<std::uint32_t> cells;
};

struct FesoSectionView {
  std::uint32_t key = 0, levelMask = 0, count = 0;
  std::uint8_t sorted = 0, entryKind = 0;
  std::vector<FesoEntry> entries;
  // Only entries of type 3 add a grid, so an index here matches the one in entries only while all
  // entries are of that type.
  std::vector<FesoGrid> grids;  // by entry, in directory order
};

// When ok is false, error holds the reason and the other fields hold what was read before the
// failure.
struct FesoFile {
  bool ok = false;
  std::string error;
  std::uint32_t headerLength = 0, version = 0, magic = 0, sectionCount = 0, dataLength = 0;
  std::uint32_t sectionOffsets[10] = {};
  std::vector<std::uint8_t> headerData;
  std::vector<FesoSectionView> sections;
};

class FesoParser {
 public:
  // Only a reference to the bytes is kept, so they must outlive the parser.
  FesoParser(const std::vector<std::uint8_t>& bytes, bool big) : b_(bytes), big_(big) {}
  // Reading past the end throws a string. Parse() catches it, but a direct caller has to do so
  // itself.
  std::uint32_t U32(std::size_t at) const {
    if (at + 4 > b_.size()) throw std::string("past the end");
    return big_ ? platform::GetBE32(&b_[at]) : platform::GetLE32(&b_[at]);
  }
  std::uint16_t U16(std::size_t at) const {
    if (at + 2 > b_.size()) throw std::string("past the end");
    return big_ ? platform::GetBE16(&b_[at]) : platform::GetLE16(&b_[at]);
  }
  std::uint8_t U8(std::size_t at) const {
    if (at >= b_.size()) throw std::string("past the end");
    return b_[at];
  }

  FesoFile Parse() const {
    FesoFile f;
    try {
      f.headerLength = U32(0);
      f.version = U32(4);
      f.magic = U32(8);
      f.sectionCount = U32(12);
      for (int i = 0; i < 10; ++i) f.sectionOffsets[i] = U32(16 + 4 * i);
      f.dataLength = U32(56);
      if (60 + f.dataLength > b_.size()) throw std::string("header data");
      // Four words, ten section offsets and the data length make 16 + 40 + 4 = 60 bytes ahead of
      // the header data.
      f.headerData.assign(b_.begin() + 60, b_.begin() + 60 + f.dataLength);
      for (std::uint32_t s = 0; s < f.sectionCount; ++s) {
        const std::size_t at = f.sectionOffsets[s];
        FesoSectionView v;
        v.key = U32(at);
        v.levelMask = U32(at + 4);
        v.count = U32(at + 8);
        v.sorted = U8(at + 12);
        v.entryKind = U8(at + 13);
        for (std::uint32_t e = 0; e < v.count; ++e) {
          // The section header takes 14 bytes and is not padded, so the second entry starts 42
          // bytes into the section.
          const std::size_t p = at + 14 + 28 * e;
          // Byte 7 of the entry is passed over; the rectangle starts at byte 8.
          FesoEntry en{U32(p), U16(p + 4), U8(p + 6), U32(p + 8), U32(p + 12), U32(p + 16), U32(p + 20),
                       U16(p + 24), U8(p + 26), U8(p + 27)};
          v.entries.push_back(en);
          if (en.type != 3) continue;
          FesoGrid g;
          const std::size_t r = en.offset;
          g.firstRow = U8(r);
          g.lastRow = U8(r + 1);
          g.firstColumn = U8(r + 2);
          g.lastColumn = U8(r + 3);
          g.cellCount = U16(r + 4);
          g.cellType = U8(r + 6);
          g.cellSize = U8(r + 7);
          g.one = U8(r + 8);
          g.zero = U8(r + 9);
          g.cellArray = U32(r + 10);
          g.dataOffset = U32(r + 14);
          g.dataLength = U32(r + 18);
          g.nameCount = U8(r + 22);
          g.storage = U8(r + 23);
          g.nameLength = U16(r + 24);
          // The cell array's offset counts from the start of the file, not from the record.
          for (std::uint32_t c = 0; c < g.cellCount; ++c) g.cells.push_back(U32(g.cellArray + 4 * c));
          v.grids.push_back(g);
        }
        f.sections.push_back(v);
      }
      // Reached only when each read stayed within the file.
      f.ok = true;
    } catch (const std::string& e) {
      f.error = e;
    }
    return f;
  }

 private:
  const std::vector<std::uint8_t>& b_;
  bool big_;
};

}  // namespace raster_test
