// Map databases for tests. A test describes a map in a few lines (header,
// tiles with their shape and label features, place list, routing records,
// extra sections) and gets back the records of a map database, byte for
// byte as the desktop writes them, ready to be written through the
// database calls or damaged on purpose first.
//
//   mapbuilder::MapBuilder b;
//   b.Name("Seattle").Center(0x3D8A0000, 0x5A000000).Mag(9);
//   mapbuilder::Tile t = mapbuilder::Tile::Spanning({0x3D800000, 0x59F00000, 0x3D900000, 0x5A100000});
//   auto street = t.AddShape({.kind = 3, .classCode = 0x11040000, .points = {{0, 0}, {255, 255}}});
//   t.AddLabel({.kind = 130, .shapes = {street}, .names = {"Pike St"}});
//   b.AddTile(12, t);
//   b.Places({{"WA", "Seattle", "98101"}});
//   mapbuilder::MapImage map = b.Build();
//   map.ClaimDirectoryCount(40);            // a damaged copy
//   map.Write("Seattle.pdb");               // through DmCreateDatabase ...
//
// Everything is big-endian except the name offset after a line's points.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "map/storage.h"
#include "platform/bytes.h"
#include "testing/tempdir.h"

namespace mapbuilder {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint16_t kTagVT = platform::TwoCC("VT");
inline constexpr std::uint16_t kTagGS = platform::TwoCC("GS");
inline constexpr std::uint16_t kTagCT = platform::TwoCC("CT");
// The source byte of a road record: built from map features or from the
// routing connectivity files alone.
inline constexpr std::uint8_t kRoadsFromFeatures = 32;
inline constexpr std::uint8_t kRoadsFromConnectivity = 23;
inline constexpr std::uint16_t kTagXC = platform::TwoCC("XC");
inline constexpr std::uint16_t kTagNR = platform::TwoCC("NR");
inline constexpr std::uint32_t kTypeCMap = platform::FourCC("CMap");
inline constexpr std::uint32_t kCreatorQarn = platform::FourCC("Qarn");

// A geoPoint rectangle (2^-23 degree units, y growing southward).
struct Box {
  std::uint32_t xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

// ---------------------------------------------------------------- header --

// One 22-byte tile (or routing) directory entry.
struct DirEntry {
  Box box;
  std::uint16_t level = 0;  // the low byte is read as a signed level
  std::uint16_t first = 0, last = 0;  // inclusive record indices
};

struct Section {
  std::uint16_t tag = 0;
  Bytes data;
  // The stored length; the size of data when absent. Set it to make the
  // length lie (odd, or longer than the record).
  std::optional<std::uint16_t> length;
};

// Record 0 before its section list.
struct Header {
  std::uint16_t version = 352;
  std::uint32_t created = 0;  // bytes 2-5, seconds since 1904
  std::uint32_t info = 0;     // bytes 6-9, copied into the source properties
  std::string name;           // 32 bytes, zero-padded, not terminated when full
  std::uint32_t centerY = 0;  // 42-45
  std::uint32_t centerX = 0;  // 46-49
  std::int8_t mag = 0;        // 50
  std::uint8_t flags = 1;     // 51; bit 0x10: tiles ordered within an entry
  std::vector<DirEntry> directory;
};

void EncodeDirEntry(platform::ByteWriter& w, const DirEntry& e);
void EncodeSection(platform::ByteWriter& w, const Section& s);
// Header fields, the directory count and entries (54 + 22N bytes).
Bytes EncodeHeaderFields(const Header& h);
// A section list: the u16 count (the number of sections unless given), then
// the sections one after the other.
void EncodeSectionList(platform::ByteWriter& w, const std::vector<Section>& sections,
                       std::optional<std::uint16_t> count = std::nullopt);

// ------------------------------------------------------------ place list --

struct Place {
  std::string state, town, zip;
};
// The 'GS' section data: S distinct states, E entries of three name offsets,
// then the names (u8 length and characters). The states come first, in order
// of first use, so that entry 0's state offset starts the list of S names;
// every distinct town and ZIP is stored once.
Bytes EncodePlaceList(const std::vector<Place>& places);

// ----------------------------------------------------------------- tiles --

struct Pt {
  std::uint8_t x = 0, y = 0;
};
// A feature of a tile, by its position in the order it was added.
using FeatureId = int;
inline constexpr FeatureId kNone = -1;

// One address-range entry: kind 3 lines use the first entry's four values
// (no count, no point index); kind 10 lines store every entry with its
// first point index.
struct AddressRange {
  std::uint32_t from1 = 0, to1 = 0, from2 = 0, to2 = 0;
  std::uint16_t point = 0;
};

// A full-resolution point (geoPoint units).
struct GeoPt {
  std::uint32_t x = 0, y = 0;
};

// A shape feature (kinds 3, 10 lines; 4, 11, 12 areas; 65). Flag bits 3, 4,
// 5 and 7 follow from link, ranges and name (32-bit ranges set bits 4 and
// 5, as the desktop writes them); `flags` adds the rest (bit 0: an area that
// may be drawn). Kind 65 is a stretch of full-resolution points: kind,
// colour 1, the link, the count and `stretch` (6 + 8n bytes).
struct Shape {
  std::uint8_t kind = 3;
  std::uint8_t colour1 = 0, colour2 = 0;
  std::uint8_t flags = 0;
  FeatureId label = kNone;  // bytes 4-5: the feature's label feature
  std::uint32_t classCode = 0;
  std::optional<std::array<std::uint8_t, 4>> box;  // default: bounds of the points
  std::vector<Pt> points;
  FeatureId name = kNone;  // bit 7: little-endian name offset after the points
  std::vector<AddressRange> ranges;  // bit 4, or bit 5 with ranges32
  bool ranges32 = false;
  FeatureId link = kNone;  // bit 3 (kind 65: bytes 2-3)
  bool linkWraps = false;  // bit 0 of the link: from the ring's last back to its first
  std::vector<GeoPt> stretch;  // kind 65 only
};

// A label feature (kinds 128-131).
struct Label {
  std::uint8_t kind = 128;
  std::uint8_t badge = 0;       // byte 3, kind 131's badge style
  std::uint32_t classCode = 0;  // 4-7
  std::uint8_t levelClass = 0;  // bits 6-7 of byte 8
  Pt point;                     // 10-11, kinds 128 and 129
  std::vector<FeatureId> shapes;  // at most 31
  std::vector<std::string> names;
};

// A group table entry: a place and the features that belong to it.
struct Group {
  std::uint16_t place = 0;
  FeatureId firstShape = kNone, lastShape = kNone;
  FeatureId firstLabel = kNone, lastLabel = kNone;
};

class Tile {
 public:
  Box box;
  std::uint32_t xstep = 0, ystep = 0;
  std::uint16_t shift = 0;
  std::uint8_t background = 0;
  std::uint8_t flags = 0;  // bit 0: paint the background

  // A tile whose 0..255 tile units cover the box (steps rounded up, shift 0).
  static Tile Spanning(const Box& b);

  FeatureId AddShape(Shape s);           // listed among the A shape features
  FeatureId AddLabel(Label l);           // listed among the B label features
  FeatureId AddSearchable(Label l);      // listed among the C searchable features
  void AddGroup(const Group& g) { groups.push_back(g); }
  // Links the line features into one street ring, in the given order.
  void LinkRing(std::initializer_list<FeatureId> ring);

  Shape& shape(FeatureId id) { return std::get<Shape>(features.at(id)); }
  Label& label(FeatureId id) { return std::get<Label>(features.at(id)); }

  // The record bytes; offsets (when asked) receives each feature's offset.
  Bytes Encode(std::vector<std::uint16_t>* offsets = nullptr) const;
  // Offsets in the record of each feature, in the order they were added.
  std::vector<std::uint16_t> Offsets() const;

  std::vector<std::variant<Shape, Label>> features;
  // Offset-table entries by feature id; a raw value (0 or odd: no feature)
  // may be given as -(value + 2) through RawEntry.
  std::vector<FeatureId> shapeTable, labelTable, searchTable;
  std::vector<Group> groups;

  static FeatureId RawEntry(std::uint16_t value) { return -static_cast<FeatureId>(value) - 2; }
};

// ---------------------------------------------------------------- routing --

struct Edge {
  std::uint16_t target = 0xFFFF;  // node, 0x8000 + k boundary/link, 0xFFFF none
  std::uint16_t street = 0;       // line feature offset, bit 0 = direction
  std::uint8_t classByte = 0;     // low 4 bits class, bit 4 slow
  std::uint32_t length = 0;       // u24, tenths of a metre
};
struct Node {
  std::uint32_t x = 0, y = 0;
  std::uint8_t flags = 0;  // bit 1: on a road of class 1 or 5
  std::vector<Edge> edges;
};
struct BoundaryPoint {
  std::uint32_t x = 0, y = 0;
};
struct LinkEntry {
  std::uint16_t record = 0, node = 0;
};
// Written as the road record writer writes it: tag 'CT', the source byte,
// and the link section after the linking pass (outside points, links).
struct RoutingRecord {
  std::uint16_t tileRecord = 0;  // 2-3: the tile whose lines draw the streets
  std::uint8_t source = kRoadsFromFeatures;  // 24: 32 from map features, 23 from connectivity files
  Box box;
  std::vector<Node> nodes;  // give them sorted by x, then y
  std::vector<BoundaryPoint> boundary;
  std::vector<LinkEntry> links;
};
Bytes EncodeRoutingRecord(const RoutingRecord& r);

// The 'CT' section data: version, first and last routing record, directory.
struct RoutingSection {
  std::uint16_t version = 100;
  std::uint16_t first = 0, last = 0;
  std::vector<DirEntry> directory;
};
Bytes EncodeRoutingSection(const RoutingSection& s);

// ------------------------------------------------------------- the image --

// The records of a map database, with where the builder put each part.
// The damage helpers change the bytes in place; they never re-layout.
class MapImage {
 public:
  std::vector<Bytes> records;
  std::size_t sectionListOffset = 0;              // in record 0: the u16 section count
  std::vector<std::uint16_t> tileRecords;         // in order of AddTile
  std::vector<std::uint16_t> continuationRecords; // records the 'XC' chain visits
  std::vector<std::pair<std::uint16_t, std::size_t>> xcData;  // (record, offset of the XC data)
  std::vector<std::uint16_t> routingRecords;
  std::vector<std::vector<std::uint16_t>> tileOffsets;  // feature offsets per AddTile
  // Where the data of the 'GS' section lies, when there is one.
  std::optional<std::pair<std::uint16_t, std::size_t>> placeList;

  // Generic patches; offsets past the record are a test error (assert).
  MapImage& PatchU8(std::uint16_t record, std::size_t offset, std::uint8_t v);
  MapImage& PatchBE16(std::uint16_t record, std::size_t offset, std::uint16_t v);
  MapImage& PatchBE32(std::uint16_t record, std::size_t offset, std::uint32_t v);
  MapImage& Truncate(std::uint16_t record, std::size_t size);

  // Named damage.
  MapImage& ShortenHeader(std::size_t size) { return Truncate(0, size); }
  MapImage& SetVersion(std::uint16_t v) { return PatchBE16(0, 0, v); }
  MapImage& ClaimDirectoryCount(std::uint16_t n) { return PatchBE16(0, 52, n); }
  MapImage& ClaimSectionCount(std::uint16_t n) { return PatchBE16(0, sectionListOffset, n); }
  // Points the i-th 'XC' section at another record.
  MapImage& PointContinuationAt(std::size_t i, std::uint16_t record);
  // Counts that claim more than is there: the shape, label and searchable
  // feature counts (bytes 32, 36, 34) of the i-th tile added, the place
  // entry count of the 'GS' list, the node count of the i-th routing record.
  MapImage& ClaimFeatureCounts(std::size_t tile, std::uint16_t shapes, std::uint16_t labels,
                               std::uint16_t searchable);
  MapImage& ClaimPlaceCount(std::uint16_t entries);
  MapImage& ClaimNodeCount(std::size_t routing, std::uint16_t nodes);

  // Writes the records as a database of the active folder through the
  // database calls (DmCreateDatabase, DmNewRecord, DmWrite, close). The
  // name includes its extension. Returns the database layer's code.
  std::uint16_t Write(const char* name, std::uint32_t type = kTypeCMap,
                      std::uint32_t creator = kCreatorQarn) const;
};

// Assembles a map database. Records: 0 the header, then the tiles in the
// order added, then the records the section list continues into, then the
// routing records, then the end record 'NR'.
class MapBuilder {
 public:
  Header header;

  MapBuilder& Name(std::string n) { header.name = std::move(n); return *this; }
  MapBuilder& Version(std::uint16_t v) { header.version = v; return *this; }
  MapBuilder& Center(std::uint32_t x, std::uint32_t y) { header.centerX = x; header.centerY = y; return *this; }
  MapBuilder& Mag(std::int8_t m) { header.mag = m; return *this; }
  MapBuilder& Flags(std::uint8_t f) { header.flags = f; return *this; }

  // Adds tiles as consecutive records with one directory entry over them
  // (box = union of the tiles' boxes). Returns the first record index.
  std::uint16_t AddTiles(std::int8_t level, std::vector<Tile> tiles);
  std::uint16_t AddTile(std::int8_t level, Tile tile) { return AddTiles(level, {std::move(tile)}); }
  // A directory entry of its own (in addition to those AddTiles makes).
  MapBuilder& AddDirectoryEntry(const DirEntry& e) { extraDirectory_.push_back(e); return *this; }

  // The 'GS' place list section.
  MapBuilder& Places(std::vector<Place> places);
  // The routing records and the 'CT' section that names them; each
  // directory entry's first/last index routing records (0 = the first
  // given) and becomes a record index when built.
  MapBuilder& Routing(std::vector<RoutingRecord> records, std::vector<DirEntry> directory);
  // Any section, in order after those added before it.
  MapBuilder& AddSection(Section s);
  // The sections added after this call go into a new record reached
  // through an 'XC' section at the end of the current list.
  MapBuilder& ContinueSectionsInNewRecord();
  // The stored section count of list k (0 = record 0's); default: the
  // number of sections in that list.
  MapBuilder& SectionCount(std::size_t list, std::uint16_t count);
  MapBuilder& EndRecord(bool on) { endRecord_ = on; return *this; }

  MapImage Build() const&;
  // The same image from a builder that is done with: each tile and each
  // routing record is let go as soon as it is encoded, so that a large town
  // or road network and its encoding are never held whole at the same time.
  MapImage Build() &&;

 private:
  struct PendingTiles;
  MapImage Assemble(std::vector<PendingTiles>* releaseTiles, std::vector<RoutingRecord>* releaseRouting) const;

  struct PendingTiles {
    std::int8_t level;
    std::vector<Tile> tiles;
  };
  std::vector<PendingTiles> tiles_;
  std::vector<DirEntry> extraDirectory_;
  std::vector<std::vector<Section>> lists_ = std::vector<std::vector<Section>>(1);
  std::vector<std::optional<std::uint16_t>> counts_ = std::vector<std::optional<std::uint16_t>>(1);
  std::optional<std::size_t> ctSection_;  // (list, index) of the 'CT' section placeholder
  std::size_t ctList_ = 0;
  std::vector<RoutingRecord> routing_;
  RoutingSection ct_;
  bool endRecord_ = true;
};

// A fresh handheld root for one test: QARN_HANDHELD_ROOT points at a
// temporary folder whose "\My Documents\" is the active folder. Databases
// added through it are deleted again when it goes, so that the process-wide
// database table (which knows databases by name alone) is left as found.
class MapFolder {
 public:
  MapFolder();
  ~MapFolder();
  MapFolder(const MapFolder&) = delete;
  MapFolder& operator=(const MapFolder&) = delete;

  // Writes the image as a database of the active folder and returns its
  // reference; a failure is a test failure (reported through GoogleTest)
  // and gives a reference with local id 0.
  DataSourceDBRef Add(const char* name, const MapImage& image, std::uint32_t type = kTypeCMap,
                      std::uint32_t creator = kCreatorQarn);
  // The Linux folder behind the active folder.
  std::string linuxFolder() const;
  // For a folder kept for the whole process and never destroyed.
  void RemoveAtExit() const { dir_.RemoveAtExit(); }

 private:
  testing_support::TempDir dir_;
  testing_support::ScopedEnv root_;
  std::u16string oldActive_;
  std::vector<std::uint32_t> ids_;
};

}  // namespace mapbuilder
