// The feature records of a 'VMap' piece record.
#include "export/vmaprecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "export/vmapattr.h"
#include "ztfc/ztfc.h"

namespace vmap {

namespace {

// Turns the symbols of a map piece into the bytes of its feature records. Fill or FillLine takes
// the first symbol of a run, Extend folds later symbols of the same run into it, and Write appends
// the record to the ByteWriter and returns the bytes added. The three record types share the head
// written by WriteHead and then add their own fields. Positions are stored as one byte per axis,
// scaled to the piece, and RecordContext supplies that scaling and the colour lookup.
constexpr std::uint32_t kFamilyLabels = 0x40000000;  // texts that may lie outside the piece
// This is 0x08, 0x10 and 0x20 together, as set by VMapRoadWord.
constexpr std::uint32_t kRoadWordLabelBits = 0x38;   // roads that take a text of their run as label
constexpr std::size_t kMovedTextPoint = 5;           // the sixth point of a label's area

std::string Cut(const char* text) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, kMaxText));
}

// A length byte precedes the characters and no terminator follows, so a string must fit in 255
// bytes for a reader to find the next field.
void WriteText(platform::ByteWriter& out, const std::string& s) {
  out.U8(static_cast<std::uint8_t>(s.size()));
  out.Bytes(s.data(), s.size());
}

void WritePoints(platform::ByteWriter& out, const std::vector<GridPoint>& points) {
  for (const GridPoint& p : points) {
    out.U8(p.x);
    out.U8(p.y);
  }
}

}  // namespace

// Scales v from v1..v2 to 0..255, rounding to the nearest step. With a span of 1044480, an offset
// of 437848 gives 106.9, plus 0.5 truncated to 107. The difference is taken in signed 64 bits, so
// a value before v1 turns negative and clamps to 0 instead of wrapping. An empty or reversed span
// gives 0.
std::uint8_t GridByte(std::uint32_t v, std::uint32_t v1, std::uint32_t v2) {
  if (v2 <= v1) return 0;
  const double offset = static_cast<double>(static_cast<std::int64_t>(v) - static_cast<std::int64_t>(v1));
  const double g = std::trunc(offset * 255.0 / static_cast<double>(v2 - v1) + 0.5);
  return static_cast<std::uint8_t>(std::clamp(g, 0.0, 255.0));
}

std::vector<std::string> NamesOf(const pkallData& r) {
  std::vector<std::string> names;
  const char* t = r.texts;
  for (std::int32_t i = 0; t != nullptr && i < r.textCount && names.size() < kMaxNames; ++i) {
    const std::size_t n = std::strlen(t);
    names.emplace_back(t, std::min(n, kMaxText));
    // Steps by the full length, not the cut one, so the next name starts right after the
    // terminator even when this one was shortened. Empty strings count as names too.
    t += n + 1;
  }
  return names;
}

// The cache is keyed by the colour alone, so one map must serve a single depth and palette.
// Without a map the index is worked out on each call.
std::uint8_t RecordContext::Colour(std::uint32_t rgb) const {
  if (known == nullptr) return VMapColourIndex(rgb, colourDepth, palette, paletteCount);
  const auto [it, added] = known->try_emplace(rgb, 0);
  if (added) it->second = VMapColourIndex(rgb, colourDepth, palette, paletteCount);
  return it->second;
}

// Texts keep their main colour one field later than other symbols, and SecondColourOf shifts in
// the same way. The two skipped kinds have no colour and give 0.
std::uint32_t MainColourOf(const pkallData& r) {
  if (r.kind == kSymSkipped6 || r.kind == kSymSkipped7) return 0;
  return r.kind == kSymText ? r.colour22 : r.colour21;
}

std::uint32_t SecondColourOf(const pkallData& r) {
  if (r.kind == kSymSkipped6 || r.kind == kSymSkipped7) return 0;
  return r.kind == kSymText ? r.colour23 : r.colour22;
}

void CollectedVectorInfo::Fill(const pkallData& r, const RecordContext& c) {
  kind = static_cast<std::uint8_t>(r.kind);
  colour = c.Colour(MainColourOf(r));
  // The cast to unsigned comes before the cap, so a negative priority ends up as 255.
  weight = static_cast<std::uint8_t>(std::min<std::uint32_t>(static_cast<std::uint32_t>(r.priority), 255));
  names = NamesOf(r);
}

// The kind byte must stay first, since CollectedLineInfo::Write patches it in place. Without names
// the head is 4 bytes; "Elm St" adds a length byte and six characters, making 11.
void CollectedVectorInfo::WriteHead(platform::ByteWriter& out) const {
  out.U8(kind);
  out.U8(colour);
  out.U8(weight);
  out.U8(static_cast<std::uint8_t>(names.size()));
  for (const std::string& n : names) WriteText(out, n);
}

void CollectedLineInfo::FillLine(const pkallData& r, const RecordContext& c, std::uint32_t lineFlags) {
  Fill(r, c);
  secondColour = c.Colour(SecondColourOf(r));
  flags = lineFlags;
  roadLevel = static_cast<std::uint8_t>(r.lineWord25);
}

bool CollectedLineInfo::Extend(const pkallData& r, const RecordContext& c, std::int32_t) {
  if (r.kind == kSymLine) {
    // A further line of the same road (its casing): the one drawn at the
    // higher road level gives the main colour, the other the second.
    flags |= kLineFurther;
    const auto level = static_cast<std::uint8_t>(r.lineWord25);
    const std::uint8_t other = c.Colour(MainColourOf(r));
    // If a red line at level 3 is followed by a blue one at level 5, blue becomes main and red
    // second. At equal levels the earlier line stays main.
    if (level > roadLevel) {
      secondColour = colour;
      colour = other;
      roadLevel = level;
    } else {
      secondColour = other;
    }
  } else if (r.kind == kSymText && (flags & kRoadWordLabelBits) != 0 && label.empty() && r.label != nullptr &&
             r.label[0] != '\0') {
    // The first non-empty text wins, as a filled label blocks later ones. The flag must be set
    // with it, because Write emits the label on the flag alone.
    label = Cut(r.label);
    flags |= kLineLabel;
  }
  return true;
}

// A line named "Elm St" with three points and no label or addresses takes 11 bytes of head, 8 of
// fixed fields and 6 of points: 25.
std::uint32_t CollectedLineInfo::Write(platform::ByteWriter& out) const {
  const std::size_t start = out.size();
  const bool joined = parts.size() > 1;
  WriteHead(out);
  // The head's kind byte is the line's own unless parts were joined.
  if (joined) out.bytes()[start] = kKindJoinedLine;
  out.BE16(static_cast<std::uint16_t>(points.size()));
  out.U8(secondColour);
  out.BE32(flags);
  out.U8(roadLevel);
  WritePoints(out, points);
  if (flags & kLineLabel) WriteText(out, label);
  if ((flags & kLineAddresses) && !parts.empty()) {
    if (!joined) {
      for (std::uint16_t a : parts.front().address) out.BE16(a);
    } else {
      // Joined lines store the part count, then the numbers of all parts, then all start indices.
      // Two parts of four numbers each take 1 + 16 + 2 = 19 bytes.
      out.U8(static_cast<std::uint8_t>(parts.size()));
      for (const Part& p : parts) {
        for (std::uint16_t a : p.address) out.BE16(a);
      }
      for (const Part& p : parts) out.U8(p.start);
    }
  }
  return static_cast<std::uint32_t>(out.size() - start);
}

// A further area changes the second colour, the last one winning; the main colour stays as Fill
// set it. Symbols of other kinds are accepted without effect.
bool CollectedPolyInfo::Extend(const pkallData& r, const RecordContext& c, std::int32_t) {
  if (r.kind == kSymArea) {
    flags |= kAreaFurther;
    secondColour = c.Colour(SecondColourOf(r));
  }
  return true;
}

// The flags take two bytes here against four for a line. An area without names is 9 bytes plus two
// per point.
std::uint32_t CollectedPolyInfo::Write(platform::ByteWriter& out) const {
  const std::size_t start = out.size();
  WriteHead(out);
  out.BE16(static_cast<std::uint16_t>(points.size()));
  out.U8(secondColour);
  out.BE16(flags);
  WritePoints(out, points);
  return static_cast<std::uint32_t>(out.size() - start);
}

void CollectedTextInfo::Fill(const pkallData& r, const RecordContext& c) {
  CollectedVectorInfo::Fill(r, c);
  // A text without names of its own is named by what it says.
  if (names.empty() && r.kind == kSymText && r.label != nullptr) names.push_back(Cut(r.label));
  at = GridPoint{c.GridX(r.point.x), c.GridY(r.point.y)};
  flags = VMapStyleWord(r.classCode);
}

// False means the label is to be dropped. An area with five points or fewer leaves the label where
// Fill put it, as does one in a run that didn't begin with a text.
bool CollectedTextInfo::Extend(const pkallData& r, const RecordContext& c, std::int32_t runFirstKind) {
  if (r.kind == kSymText && names.empty() && r.label != nullptr) {
    names.push_back(Cut(r.label));
  } else if (r.kind == kSymArea && runFirstKind == kSymText && fcInFamily(r.classCode, kFamilyLabels) &&
             r.points != nullptr && r.pointCount > static_cast<std::int32_t>(kMovedTextPoint)) {
    // A label placed along an area of its own: it stands at the area's sixth
    // point, or nowhere when that lies outside the piece.
    const geoPoint& p = r.points[kMovedTextPoint];
    if (!c.Inside(p)) return false;
    at = GridPoint{c.GridX(p.x), c.GridY(p.y)};
  }
  return true;
}

std::uint32_t CollectedTextInfo::Write(platform::ByteWriter& out) const {
  const std::size_t start = out.size();
  WriteHead(out);
  out.U8(at.x);
  out.U8(at.y);
  out.BE16(flags);
  // The extra word is present when bit 0 of the flags is set, so a reader must test that bit to
  // know the record's length.
  if (flags & 1) out.BE16(extra);
  return static_cast<std::uint32_t>(out.size() - start);
}

}  // namespace vmap
