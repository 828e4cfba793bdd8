// Accessors over one locked tile record: its header, its offset table, its
// group table and the shape and label features it holds.
//
// A tile record is handed around as its bytes and their size (TileRecord);
// a feature as the bytes from its start to the end of that record
// (Feature). Every field is read in place through platform::ByteReader, so
// no accessor reads outside the record: an offset, point count, reference
// count, name length or range table that does not fit gives "none", false or
// 0, never a read past the end. All fields are big-endian except the name
// offset after a line's points, which is little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "map/geo.h"
#include "map/types.h"
#include "map/view.h"
#include "platform/bytes.h"

namespace maplib::tiles {

inline constexpr UInt16 kTileTag = 0x5654;  // 'VT'
inline constexpr std::size_t kTileHeaderSize = 50;  // the offset table starts here
inline constexpr std::size_t kGroupEntrySize = 12;
inline constexpr UInt16 kNoPlace = 65535;

// Shape flag bits (byte 3).
inline constexpr UInt8 kShapeDrawableArea = 0x01;
inline constexpr UInt8 kShapeHasLink = 0x08;
inline constexpr UInt8 kShapeRanges16 = 0x10;
inline constexpr UInt8 kShapeRanges32 = 0x20;
inline constexpr UInt8 kShapeHasName = 0x80;

// Feature kinds.
inline constexpr UInt8 kKindLine = 3;
inline constexpr UInt8 kKindArea = 4;
inline constexpr UInt8 kKindLineRuns = 10;  // a line with a range per run
inline constexpr UInt8 kKindLink65 = 65;    // 6 + 8n bytes: link at 2-3, count, u32 points
inline constexpr UInt8 kKindLabelPoint = 128;
inline constexpr UInt8 kKindLabelPoint2 = 129;
inline constexpr UInt8 kKindLabelStreet = 130;
inline constexpr UInt8 kKindLabelBadge = 131;  // never a search result

// A locked tile record.
struct TileRecord {
  const UInt8* data = nullptr;
  UInt32 size = 0;
};

// A feature: its first byte and the bytes of the record from there on.
struct Feature {
  const UInt8* data = nullptr;
  UInt32 size = 0;  // bytes from data to the end of the record
  explicit operator bool() const { return data != nullptr; }
  UInt8 kind() const { return data ? data[0] : 0; }
};

// The tile header fields that readers use.
struct TileHeader {
  geoRect box{};
  UInt32 xstep = 0, ystep = 0;
  UInt16 shift = 0;
  UInt8 background = 0;  // 29
  UInt8 flags = 0;       // 31, bit 0: paint the background
  UInt16 shapes = 0;     // A
  UInt16 searchable = 0; // C
  UInt16 labels = 0;     // B
  UInt16 groups = 0;     // G
  UInt16 groupOffset = 0;
};

// The fixed part of a shape feature (kinds below 128).
struct ShapeHeader {
  UInt8 kind = 0;
  UInt8 colour1 = 0, colour2 = 0;
  UInt8 flags = 0;
  UInt16 label = 0;  // 4-5: offset of the feature's label feature (0 or odd: none)
  UInt32 classCode = 0;
  UInt8 box[4] = {0, 0, 0, 0};  // x low, y low, x high, y high in tile units
  UInt16 points = 0;
};

// The fixed part of a label feature (kinds 128-131).
struct LabelHeader {
  UInt8 kind = 0;
  UInt8 badge = 0;  // 3: kind 131's badge style
  UInt32 classCode = 0;
  UInt8 levelClass = 0;  // bits 6-7 of byte 8
  UInt8 refs = 0;        // r: bits 0-4 of byte 8
  UInt8 parts = 0;       // p: byte 9
  UInt8 x = 0, y = 0;    // 10-11, kinds 128 and 129
};

// A group table entry: a place of the 'GS' list and the first and last
// shape and label feature offsets (inclusive) that belong to it.
struct TileGroup {
  UInt16 place = 0;
  UInt16 firstShape = 0, lastShape = 0;
  UInt16 firstLabel = 0, lastLabel = 0;
};

// The name area of a label: p parts, each a u8 length and its bytes.
struct NameArea {
  const UInt8* data = nullptr;
  UInt32 size = 0;  // bytes from data to the end of the record
  UInt8 parts = 0;
  explicit operator bool() const { return data != nullptr; }
};

// The rotation FeatureGetPoints applies when asked (RotatePoints).
struct PointRotation {
  double sine = 0;
  double cosine = 1;
  devPoint center{0, 0};
};

// --- Tile ------------------------------------------------------------------

// False for a record shorter than the 50-byte header.
bool TileReadHeader(TileRecord tile, TileHeader* out);
// The feature at an offset from the record's start; none for no record,
// offset 0, an odd offset or one at or beyond the end of the record.
// Inline, with the table look-ups below: a redraw's loops make them for
// every feature and label of every tile in the view, twice for labels.
inline Feature TilePointer(TileRecord tile, UInt16 offset) {
  if (!tile.data || offset == 0 || (offset & 1) || offset >= tile.size) return {};
  return Feature{tile.data + offset, tile.size - offset};
}
namespace detail {
// Offset-table entry `entry` as a feature, when the entry itself lies
// inside the record.
inline Feature TableEntry(TileRecord tile, std::size_t entry) {
  const std::size_t at = kTileHeaderSize + 2 * entry;
  if (!tile.data || tile.size < 2 || at > tile.size - 2) return {};
  return TilePointer(tile, static_cast<UInt16>((tile.data[at] << 8) | tile.data[at + 1]));
}
}  // namespace detail
// Offset-table entry `index` as a feature, for index < A + B; none beyond,
// for an odd or zero entry, or when the entry lies outside the record.
Feature TileGetFeature(TileRecord tile, UInt16 index);
// The label feature at entry A + index, for index < B, of kind 128-131.
Feature TileGetLabel(TileRecord tile, UInt16 index);
// TileGetFeature and TileGetLabel with the tile's header already read (by
// TileReadHeader), for loops over every feature of a tile.
inline Feature TileFeatureAt(TileRecord tile, const TileHeader& h, UInt16 index) {
  if (std::size_t{index} >= std::size_t{h.shapes} + h.labels) return {};
  return detail::TableEntry(tile, index);
}
inline Feature TileLabelAt(TileRecord tile, const TileHeader& h, UInt16 index) {
  if (index >= h.labels) return {};
  const Feature f = detail::TableEntry(tile, std::size_t{h.shapes} + index);
  return f && f.kind() >= kKindLabelPoint && f.kind() <= kKindLabelBadge ? f : Feature{};
}
// The searchable label feature at entry A + B + index, for index < C, of
// kind 128-131.
Feature TileGetSearchable(TileRecord tile, UInt16 index);
// Group entry `index` (< G); false when it is beyond G or outside the record.
bool TileGetGroup(TileRecord tile, UInt16 index, TileGroup* out);
// The place of the first group entry whose shape range (labels false) or
// label range (labels true) holds the offset; 65535 when none does.
UInt16 TileGroupOfOffset(TileRecord tile, UInt16 offset, bool labels);

// --- Features ----------------------------------------------------------------

// These four are inline and read in place: every draw reads the header of
// each feature and street name it looks at, most callers only a field or
// two of it.
// kind >= 128; false for none.
inline bool FeatureIsLabel(Feature f) { return f && f.kind() >= kKindLabelPoint; }
// The fixed part of a shape; false for a label, kind 65 (a stretch of
// full-resolution points without that header), none, or a feature whose
// 16 fixed bytes and points do not fit in the record.
inline bool ShapeReadHeader(Feature f, ShapeHeader* out) {
  // Kind 65 has no shape header: its link, count and full-resolution points
  // follow the kind at once (ShapeGetLink, ShapePointsGet).
  if (!out || !f || FeatureIsLabel(f) || f.kind() == kKindLink65) return false;
  if (f.size < 16) return false;
  const UInt8* d = f.data;
  ShapeHeader h;
  h.kind = d[0];
  h.colour1 = d[1];
  h.colour2 = d[2];
  h.flags = d[3];
  h.label = platform::GetBE16(d + 4);
  h.classCode = platform::GetBE32(d + 6);
  std::memcpy(h.box, d + 10, 4);
  h.points = platform::GetBE16(d + 14);
  if (f.size - 16 < 2 * std::size_t{h.points}) return false;
  *out = h;
  return true;
}
// The fixed part of a label; false for a shape, none, or a label whose 12
// fixed bytes and r references do not fit in the record.
inline bool LabelReadHeader(Feature f, LabelHeader* out) {
  if (!out || !FeatureIsLabel(f)) return false;
  if (f.size < 12) return false;
  const UInt8* d = f.data;
  LabelHeader h;
  h.kind = d[0];
  h.badge = d[3];
  h.classCode = platform::GetBE32(d + 4);
  h.levelClass = static_cast<UInt8>(d[8] >> 6);
  h.refs = static_cast<UInt8>(d[8] & 0x1F);
  h.parts = d[9];
  h.x = d[10];
  h.y = d[11];
  if (f.size - 12 < 2 * std::size_t{h.refs}) return false;
  *out = h;
  return true;
}
// Shape feature reference i of a label (i < r); 0 when there is none.
inline UInt16 LabelGetShapeRef(Feature label, UInt8 index) {
  LabelHeader h;
  if (!LabelReadHeader(label, &h) || index >= h.refs) return 0;
  return platform::GetBE16(label.data + 12 + 2 * std::size_t{index});  // the header says it lies in the record
}
// The number of points FeatureGetPoints writes: 1 for labels of kinds 128
// and 129, 0 for 130 and 131, n for shapes; 0 for none or damage.
UInt16 FeaturePointCount(Feature f);
// Draw path: the points as device points, origin + (b * step) >> 16 with
// 16.16 steps, computed in 64 bits, then turned in place (RotatePoints)
// when `rotation` is given. At most `capacity` points are written: false
// (count 0) for none, damage, or too small an array.
bool FeatureGetPoints(Feature f, UInt16* count, devPoint* out, UInt16 capacity, UInt32 xstep, UInt32 ystep,
                      devPoint origin, const PointRotation* rotation);
// The same points as the GDI's POINTs, for a polyline drawn at once.
bool FeatureGetPoints(Feature f, UInt16* count, POINT* out, UInt16 capacity, UInt32 xstep, UInt32 ystep,
                      devPoint origin, const PointRotation* rotation);
// Search path: the points as geoPoints, min + (step * b) >> shift, computed
// in 64 bits (a shift of 64 or more gives min). Same limits as above.
bool FeatureGetTilePoints(Feature f, UInt16* count, geoPoint* out, UInt16 capacity, const TileHeader& tile);

// The name area of a label (at 12 + 2r); none for a shape or damage.
NameArea LabelGetNames(Feature label);
// The parts joined by " | " into out (NUL-terminated, cut to capacity - 1
// characters); an empty text for no parts. A part whose length runs past
// the record ends the text before it. Returns the length written.
UInt16 LabelJoinNames(NameArea names, char* out, UInt16 capacity);
// Part i of the name area (its bytes and length); false when there is no
// such part or it runs past the record.
bool LabelGetNamePart(NameArea names, UInt8 index, const UInt8** text, UInt8* length);

// Kinds 3 and 10 with flag bit 7: the feature at the little-endian offset
// that follows the points; none otherwise.
Feature LineGetName(TileRecord tile, Feature shape);

// The address-range table of a shape: where it starts, its value width and
// its entry count. Absent (false) without flag bit 4 or 5, for a kind other
// than 3 and 10, or when the whole table does not fit in the record.
struct RangeTable {
  const UInt8* data = nullptr;  // the first entry (kind 10: after the count)
  UInt8 kind = 0;
  UInt8 width = 0;    // 4 with bit 5 (set with or without bit 4), else 2
  UInt16 count = 0;   // kind 3: 1
};
bool LineGetRangeTable(Feature shape, RangeTable* out);
// Entry i's four values: kind 3 entry 0 only, kind 10 entry < count. All
// four 0 and false otherwise.
bool LineGetRangeEntry(Feature shape, UInt16 entry, UInt32* from1, UInt32* to1, UInt32* from2, UInt32* to2);
// Entry i's first point index (kind 10 only); 0 and false otherwise.
bool LineGetRangeStart(Feature shape, UInt16 entry, UInt16* start);
// One entry, or for entry 65535 all entries merged (MergeAddressRange);
// four 0 and false without a table or for an entry beyond it.
inline constexpr UInt16 kAllRanges = 65535;
bool LineGetAddressRange(Feature shape, UInt16 entry, UInt32 range[4]);
// Merges the pair (f, t) into the running pair (F, T) of a line's ranges.
void MergeAddressPair(UInt32 f, UInt32 t, UInt32* F, UInt32* T);

// The link of a shape: kind 65 at bytes 2-3, other kinds with flag bit 3
// after the points, name offset and range table. False when absent or it
// does not fit.
bool ShapeGetLink(Feature shape, UInt16* link);
// The full-resolution points of a kind-65 stretch (u16 count at 4, then
// u32 x and y each). False for another kind, damage, or too small an array.
bool ShapePointsGet(Feature shape, UInt16* count, geoPoint* out, UInt16 capacity);

// --- Drawing widths ------------------------------------------------------------

// The pixel width of a road line of that class at the magnification.
Int32 LineWidthForClass(Int8 mag, UInt32 classCode);

// --- Tests only ------------------------------------------------------------------

namespace for_tests {
// On, turned points are turned a point at a time in two double lanes even
// where the processor could place and turn four at once.
void UseTwoLaneTurns(bool on);
// On, turned points are placed and turned four at a time even where the
// processor could do eight.
void UseFourPointTurns(bool on);
// On, unturned points are placed eight at a time even where the processor
// could place sixteen.
void UseEightPointPlacing(bool on);
}  // namespace for_tests

}  // namespace maplib::tiles
