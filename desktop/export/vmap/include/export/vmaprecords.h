// The feature records of a 'VMap' piece record: what the first map
// serializer collects from the host's primitives, group by group, and
// writes once a piece's features are all in.
//
// Every record starts with the common head: kind, colour index, weight and
// the names (a count byte, then per name a length byte and its bytes). Then:
//   line (kind 3, or 10 when parts were joined): u16 point count, second
//     colour, u32 line flags, road level, the points (x byte, y byte); with
//     flag 0x8000 the label (length byte, bytes); with flag 0x1000 the
//     address numbers: four u16 for a line of one part, else the part count,
//     four u16 per part and one start index byte per part;
//   area (kind 4): u16 point count, second colour, u16 area flags, points;
//   text or point (kinds 1, 2, 5): x, y, u16 text flags, and a further u16
//     when text flag bit 0 is set.
// All numbers are big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "geo/point.h"
#include "platform/bytes.h"
#include "platform/gdi.h"
#include "ztsym/ztsym.h"

namespace vmap {

// Line flag bits of the serializer's own (the low bits are the road word).
inline constexpr std::uint32_t kLineAttribute = 0x0400;  // pick word 26, or bit 0 of word 20
inline constexpr std::uint32_t kLineFurther = 0x0100;    // a further line of the run arrived
inline constexpr std::uint32_t kLineAddresses = 0x1000;  // address numbers follow
inline constexpr std::uint32_t kLineLabel = 0x8000;      // a label follows
inline constexpr std::uint16_t kAreaFurther = 0x0002;    // a further area of the run arrived
inline constexpr std::uint8_t kKindJoinedLine = 10;
inline constexpr int kMaxJoins = 64;
inline constexpr std::size_t kMaxText = 255;  // names, labels
inline constexpr std::size_t kMaxNames = 255;

// A coordinate on the piece's 255-step grid: trunc((v - v1) x 255 / (v2 -
// v1) + 0.5), clamped to 0..255 (a text of family 0x40000000 may lie
// outside the piece); 0 for a piece of no width.
std::uint8_t GridByte(std::uint32_t v, std::uint32_t v1, std::uint32_t v2);

// The names of a pick record (word 10's count of word 11's texts), at most
// 255 of at most 255 bytes each.
std::vector<std::string> NamesOf(const pkallData& r);

// What the records read of the serializer while they fill and extend.
struct RecordContext {
  geoRect piece{};               // x1, y1, x2, y2
  int colourDepth = 8;
  const RGBQUAD* palette = nullptr;
  int paletteCount = 0;
  // Indices already worked out at this depth (a piece repeats few colours
  // many times), or null.
  std::unordered_map<std::uint32_t, std::uint8_t>* known = nullptr;
  std::uint8_t Colour(std::uint32_t rgb) const;
  std::uint8_t GridX(std::uint32_t x) const { return GridByte(x, piece.xmin, piece.xmax); }
  std::uint8_t GridY(std::uint32_t y) const { return GridByte(y, piece.ymin, piece.ymax); }
  bool Inside(const geoPoint& p) const {
    return p.x >= piece.xmin && p.x <= piece.xmax && p.y >= piece.ymin && p.y <= piece.ymax;
  }
};

// The main and second colour words of a primitive: 21 and 22; 22 and 23 for
// a text; none for kinds 6 and 7.
std::uint32_t MainColourOf(const pkallData& r);
std::uint32_t SecondColourOf(const pkallData& r);

class CollectedVectorInfo {
 public:
  virtual ~CollectedVectorInfo() = default;
  // The common head from a primitive (kind, colour, weight, names).
  virtual void Fill(const pkallData& r, const RecordContext& c);
  // A further primitive of the record's run; `runFirstKind` is the kind of
  // the run's first primitive. False when the record is to be dropped.
  virtual bool Extend(const pkallData& r, const RecordContext& c, std::int32_t runFirstKind) = 0;
  // Appends the record; returns the bytes written.
  virtual std::uint32_t Write(platform::ByteWriter& out) const = 0;

  std::uint8_t kind = 0;
  std::uint8_t colour = 0;
  std::uint8_t weight = 0;
  std::vector<std::string> names;
  // Still open to further primitives of its run (1), or closed (0).
  bool open = false;

 protected:
  void WriteHead(platform::ByteWriter& out) const;
};

struct GridPoint {
  std::uint8_t x, y;
  bool operator==(const GridPoint&) const = default;
};

class CollectedLineInfo : public CollectedVectorInfo {
 public:
  // The head and the line's own attributes; `flags` are the line flags the
  // serializer worked out (road word, 0x0400, 0x1000). Points and address
  // numbers are set by the serializer's cut.
  void FillLine(const pkallData& r, const RecordContext& c, std::uint32_t flags);
  bool Extend(const pkallData& r, const RecordContext& c, std::int32_t runFirstKind) override;
  std::uint32_t Write(platform::ByteWriter& out) const override;

  std::uint8_t secondColour = 0;
  std::uint32_t flags = 0;
  std::uint8_t roadLevel = 0;
  std::vector<GridPoint> points;
  std::string label;
  // Per joined part: four address numbers and the index of its first point.
  struct Part {
    std::uint16_t address[4];
    std::uint8_t start;
  };
  std::vector<Part> parts;  // one for a line that was never joined
};

class CollectedPolyInfo : public CollectedVectorInfo {
 public:
  bool Extend(const pkallData& r, const RecordContext& c, std::int32_t runFirstKind) override;
  std::uint32_t Write(platform::ByteWriter& out) const override;

  std::uint8_t secondColour = 0;
  std::uint16_t flags = 0;
  std::vector<GridPoint> points;
};

class CollectedTextInfo : public CollectedVectorInfo {
 public:
  void Fill(const pkallData& r, const RecordContext& c) override;
  bool Extend(const pkallData& r, const RecordContext& c, std::int32_t runFirstKind) override;
  std::uint32_t Write(platform::ByteWriter& out) const override;

  GridPoint at{0, 0};
  std::uint16_t flags = 0;
  std::uint16_t extra = 0;
};

}  // namespace vmap
