// Byte encodings of the records of a map database.
#include <algorithm>
#include <cassert>
#include <map>

#include "testing/mapbuilder.h"

namespace mapbuilder {

using platform::ByteWriter;

// Four u32 and three u16 make 22 bytes, the size Assemble relies on for the header. The 'CT'
// directory uses the same layout.
void EncodeDirEntry(ByteWriter& w, const DirEntry& e) {
  w.BE32(e.box.xmin);
  w.BE32(e.box.ymin);
  w.BE32(e.box.xmax);
  w.BE32(e.box.ymax);
  w.BE16(e.level);
  w.BE16(e.first);
  w.BE16(e.last);
}

// A given length changes only the stored number; the data is written whole either way.
void EncodeSection(ByteWriter& w, const Section& s) {
  w.BE16(s.tag);
  w.BE16(s.length ? *s.length : static_cast<std::uint16_t>(s.data.size()));
  w.Bytes(s.data.data(), s.data.size());
}

// The fixed part is 2 + 4 + 4 + 32 + 4 + 4 + 1 + 1 + 2 = 54 bytes, with the directory count at
// byte 52, where ClaimDirectoryCount patches it.
Bytes EncodeHeaderFields(const Header& h) {
  ByteWriter w;
  w.BE16(h.version);
  w.BE32(h.created);
  w.BE32(h.info);
  // 32 bytes, zero-padded; a 32-character name fills the field with no NUL.
  const std::size_t n = std::min<std::size_t>(h.name.size(), 32);
  w.Bytes(h.name.data(), n);
  w.Zeros(32 - n);
  w.BE32(h.centerY);
  w.BE32(h.centerX);
  w.U8(static_cast<std::uint8_t>(h.mag));
  w.U8(h.flags);
  w.BE16(static_cast<std::uint16_t>(h.directory.size()));
  for (const auto& e : h.directory) EncodeDirEntry(w, e);
  return std::move(w.bytes());
}

// Assemble has its own loop for the same layout, because it also notes where sections land; keep
// the two in step.
void EncodeSectionList(ByteWriter& w, const std::vector<Section>& sections,
                       std::optional<std::uint16_t> count) {
  w.BE16(count ? *count : static_cast<std::uint16_t>(sections.size()));
  for (const auto& s : sections) EncodeSection(w, s);
}

namespace {
void Name8(ByteWriter& w, const std::string& s) {
  assert(s.size() <= 255);
  w.U8(static_cast<std::uint8_t>(s.size()));
  w.Bytes(s.data(), s.size());
}
}  // namespace

// The name pool is built first with offsets from its own start, and the size of the table before
// it is added when the entries are written. For the single place WA, Seattle, 98101 the base is 8
// + 6 = 14, the names lie at 14, 17 and 25, and the 31 bytes are padded to 32.
Bytes EncodePlaceList(const std::vector<Place>& places) {
  std::vector<std::string> states;
  for (const auto& p : places)
    if (std::find(states.begin(), states.end(), p.state) == states.end()) states.push_back(p.state);

  ByteWriter names;  // the pool, offsets relative to its start for now
  // Each kind of name has its own map, so a town spelled like a state gets a second copy and the
  // run of state names stays unbroken.
  std::map<std::string, std::uint16_t> stateAt, townAt, zipAt;
  for (const auto& s : states) {
    stateAt[s] = static_cast<std::uint16_t>(names.size());
    Name8(names, s);
  }
  auto intern = [&](std::map<std::string, std::uint16_t>& seen, const std::string& s) {
    auto it = seen.find(s);
    if (it != seen.end()) return it->second;
    auto at = static_cast<std::uint16_t>(names.size());
    seen[s] = at;
    Name8(names, s);
    return at;
  };
  std::vector<std::array<std::uint16_t, 3>> entries;
  // A braced list is evaluated left to right, so a new town enters the pool before its ZIP.
  for (const auto& p : places) entries.push_back({stateAt[p.state], intern(townAt, p.town), intern(zipAt, p.zip)});

  const std::size_t base = 8 + 6 * places.size();
  ByteWriter w;
  w.BE16(static_cast<std::uint16_t>(states.size()));
  w.Zeros(4);
  w.BE16(static_cast<std::uint16_t>(places.size()));
  for (const auto& e : entries)
    for (std::uint16_t off : e) w.BE16(static_cast<std::uint16_t>(base + off));
  w.Bytes(names.bytes().data(), names.size());
  if (w.size() % 2) w.U8(0);  // section lengths are even
  return std::move(w.bytes());
}

// ----------------------------------------------------------------- tiles --

Tile Tile::Spanning(const Box& b) {
  Tile t;
  t.box = b;
  // Adding 254 rounds the division up: a width of 255 gives step 1, a width of 256 gives 2. An
  // empty box gives 0.
  t.xstep = (b.xmax - b.xmin + 254) / 255;
  t.ystep = (b.ymax - b.ymin + 254) / 255;
  t.shift = 0;
  return t;
}

// The id is the index in features, shared by all three kinds of feature. It stays good as more are
// added, but a reference from shape() or label() may not, since the vector can move.
FeatureId Tile::AddShape(Shape s) {
  features.emplace_back(std::move(s));
  shapeTable.push_back(static_cast<FeatureId>(features.size() - 1));
  return shapeTable.back();
}

FeatureId Tile::AddLabel(Label l) {
  features.emplace_back(std::move(l));
  labelTable.push_back(static_cast<FeatureId>(features.size() - 1));
  return labelTable.back();
}

FeatureId Tile::AddSearchable(Label l) {
  features.emplace_back(std::move(l));
  searchTable.push_back(static_cast<FeatureId>(features.size() - 1));
  return searchTable.back();
}

// For {4, 5, 6} the links are 4 to 5, 5 to 6 and 6 to 4, the last one marked as wrapping; a ring
// of one links to itself. An id that belongs to a label makes shape() throw.
void Tile::LinkRing(std::initializer_list<FeatureId> ring) {
  std::vector<FeatureId> ids(ring);
  for (std::size_t i = 0; i < ids.size(); ++i) {
    Shape& s = shape(ids[i]);
    s.link = ids[(i + 1) % ids.size()];
    s.linkWraps = (i + 1 == ids.size());
  }
}

namespace {

// Must agree byte for byte with EncodeShape, because Offsets places features by it. A kind 3 line
// with two points, a name, 16-bit ranges and a link takes 16 + 4 + 2 + 8 + 2 = 32 bytes.
std::size_t ShapeSize(const Shape& s) {
  if (s.kind == 65) return 6 + 8 * s.stretch.size();
  std::size_t n = 16 + 2 * s.points.size();
  if (s.name != kNone) n += 2;
  if (!s.ranges.empty()) {
    const std::size_t v = s.ranges32 ? 4 : 2;
    // Kind 10 has a count, then four values and a point index per entry, so two 16-bit entries
    // take 2 + 2 * 10 = 22 bytes. Other kinds store the first entry alone.
    if (s.kind == 10) n += 2 + s.ranges.size() * (4 * v + 2);
    else n += 4 * v;
  }
  if (s.link != kNone && s.kind != 65) n += 2;
  return n;
}

// The counterpart of EncodeLabel: 12 fixed bytes, two per shape reference, and a length byte
// before each name.
std::size_t LabelSize(const Label& l) {
  std::size_t n = 12 + 2 * l.shapes.size();
  for (const auto& name : l.names) n += 1 + name.size();
  return n;
}

// Turns an id into the value stored in the record. No feature becomes 0, which cannot be a real
// offset because features start at byte 50 or later. RawEntry(7) is -9 and comes back as 7; an id
// past the last feature throws.
std::uint16_t Ref(const std::vector<std::uint16_t>& offsets, FeatureId id) {
  if (id == kNone) return 0;
  if (id < kNone) return static_cast<std::uint16_t>(-(id + 2));  // a raw value
  return offsets.at(static_cast<std::size_t>(id));
}

void EncodeShape(ByteWriter& w, const Shape& s, const std::vector<std::uint16_t>& off) {
  std::uint8_t flags = s.flags;
  if (s.name != kNone) flags |= 0x80;
  if (!s.ranges.empty()) flags |= s.ranges32 ? 0x30 : 0x10;
  if (s.link != kNone && s.kind != 65) flags |= 0x08;
  // Feature offsets are even, which leaves bit 0 free for the wrap mark: a wrapping link to offset
  // 120 is stored as 121.
  const std::uint16_t link = static_cast<std::uint16_t>(Ref(off, s.link) | (s.linkWraps ? 1 : 0));

  w.U8(s.kind);
  w.U8(s.colour1);
  // This kind has no flags byte to say whether a link is present, so the link field is written
  // even when there is none.
  if (s.kind == 65) {
    w.BE16(link);
    w.BE16(static_cast<std::uint16_t>(s.stretch.size()));
    for (const GeoPt& p : s.stretch) {
      w.BE32(p.x);
      w.BE32(p.y);
    }
    return;
  }
  w.U8(s.colour2);
  w.U8(flags);
  w.BE16(Ref(off, s.label));
  w.BE32(s.classCode);
  // The inverted start lets the first point set all four sides. Points (10, 20) and (5, 30) give
  // 5, 20, 10, 30.
  std::array<std::uint8_t, 4> box{255, 255, 0, 0};
  if (s.box) {
    box = *s.box;
  } else if (s.points.empty()) {
    box = {0, 0, 0, 0};
  } else {
    for (const auto& p : s.points) {
      box[0] = std::min(box[0], p.x);
      box[1] = std::min(box[1], p.y);
      box[2] = std::max(box[2], p.x);
      box[3] = std::max(box[3], p.y);
    }
  }
  w.Bytes(box.data(), 4);
  w.BE16(static_cast<std::uint16_t>(s.points.size()));
  for (const auto& p : s.points) {
    w.U8(p.x);
    w.U8(p.y);
  }
  // The optional parts come in the order name, ranges, link, and each is written under the same
  // condition as its flag bit above.
  if (s.name != kNone) w.LE16(Ref(off, s.name));  // the one little-endian field
  if (!s.ranges.empty()) {
    // Without ranges32 only the low 16 bits are kept, so 70000 would be stored as 4464.
    auto value = [&](std::uint32_t v) {
      if (s.ranges32) w.BE32(v);
      else w.BE16(static_cast<std::uint16_t>(v));
    };
    auto four = [&](const AddressRange& r) {
      value(r.from1);
      value(r.to1);
      value(r.from2);
      value(r.to2);
    };
    if (s.kind == 10) {
      w.BE16(static_cast<std::uint16_t>(s.ranges.size()));
      for (const auto& r : s.ranges) {
        four(r);
        w.BE16(r.point);
      }
    } else {
      four(s.ranges.front());
    }
  }
  if (s.link != kNone && s.kind != 65) w.BE16(link);
}

void EncodeLabel(ByteWriter& w, const Label& l, const std::vector<std::uint16_t>& off) {
  assert(l.shapes.size() <= 31 && l.names.size() <= 255);
  w.U8(l.kind);
  w.Zeros(2);
  w.U8(l.badge);
  w.BE32(l.classCode);
  // The shape count has five bits, hence the limit of 31. Level class 2 with 3 shapes gives 0x83;
  // only the low two bits of the class survive the cast.
  w.U8(static_cast<std::uint8_t>((l.levelClass << 6) | (l.shapes.size() & 0x1F)));
  w.U8(static_cast<std::uint8_t>(l.names.size()));
  w.U8(l.point.x);
  w.U8(l.point.y);
  for (FeatureId id : l.shapes) w.BE16(Ref(off, id));
  for (const auto& name : l.names) Name8(w, name);
}

}  // namespace

// The first of two passes: it lays features out by size alone, so that Encode can write references
// to features that come later. With one shape, one label and no groups, the first feature starts
// at 50 + 4 = 54.
std::vector<std::uint16_t> Tile::Offsets() const {
  std::size_t at = 50 + 2 * (shapeTable.size() + labelTable.size() + searchTable.size());
  at += 12 * groups.size();
  std::vector<std::uint16_t> offsets;
  for (const auto& f : features) {
    assert(at <= 0xFFFF);
    offsets.push_back(static_cast<std::uint16_t>(at));
    at += std::holds_alternative<Shape>(f) ? ShapeSize(std::get<Shape>(f)) : LabelSize(std::get<Label>(f));
    // Encode pads with a zero byte under the same rule; the two must change together.
    at += at % 2;  // features start at even offsets
  }
  return offsets;
}

Bytes Tile::Encode(std::vector<std::uint16_t>* offsetsOut) const {
  const std::vector<std::uint16_t> off = Offsets();
  ByteWriter w;
  w.BE16(kTagVT);
  w.BE32(box.xmin);
  w.BE32(box.ymin);
  w.BE32(box.xmax);
  w.BE32(box.ymax);
  w.BE32(xstep);
  w.BE32(ystep);
  w.BE16(shift);
  w.U8(0);           // 28, not read
  w.U8(background);  // 29
  w.U8(0);           // 30, not read
  w.U8(flags);       // 31
  w.BE16(static_cast<std::uint16_t>(shapeTable.size()));   // A
  w.BE16(static_cast<std::uint16_t>(searchTable.size()));  // C
  w.BE16(static_cast<std::uint16_t>(labelTable.size()));   // B
  w.BE16(static_cast<std::uint16_t>(groups.size()));       // G
  // The group table lies straight after the three offset tables. This sum repeats the one in
  // Offsets, which then adds 12 bytes per group.
  const std::size_t tableEnd = 50 + 2 * (shapeTable.size() + labelTable.size() + searchTable.size());
  w.BE16(static_cast<std::uint16_t>(groups.empty() ? 0 : tableEnd));
  w.Zeros(8);  // 42-49, not read
  // The tables are in the order A, B, C, although the counts above are stored as A, C, B.
  for (FeatureId id : shapeTable) w.BE16(Ref(off, id));
  for (FeatureId id : labelTable) w.BE16(Ref(off, id));
  for (FeatureId id : searchTable) w.BE16(Ref(off, id));
  for (const auto& g : groups) {
    w.Zeros(2);
    w.BE16(g.place);
    w.BE16(Ref(off, g.firstShape));
    w.BE16(Ref(off, g.lastShape));
    w.BE16(Ref(off, g.firstLabel));
    w.BE16(Ref(off, g.lastLabel));
  }
  for (std::size_t i = 0; i < features.size(); ++i) {
    // Stops at the first feature whose predecessors took more or fewer bytes than ShapeSize or
    // LabelSize said, before wrong references go unnoticed.
    assert(w.size() == off[i]);
    if (std::holds_alternative<Shape>(features[i])) EncodeShape(w, std::get<Shape>(features[i]), off);
    else EncodeLabel(w, std::get<Label>(features[i]), off);
    if (w.size() % 2) w.U8(0);
  }
  if (offsetsOut) *offsetsOut = off;
  return std::move(w.bytes());
}

// ---------------------------------------------------------------- routing --

Bytes EncodeRoutingRecord(const RoutingRecord& r) {
  // The node table has fixed 10-byte entries that point at edge lists of varying length, so the
  // lists are placed before anything is written. Two nodes with 1 and 2 edges have their lists at
  // 48 and 58, and the boundary part starts at 76.
  const std::size_t nodesEnd = 28 + 10 * r.nodes.size();
  std::vector<std::uint16_t> edgeAt;
  std::size_t at = nodesEnd;
  for (const auto& n : r.nodes) {
    edgeAt.push_back(static_cast<std::uint16_t>(at));
    at += 2 + 8 * n.edges.size();
  }
  const std::size_t boundaryAt = at;
  // The 4 is for the two counts ahead of the points and links. Offsets only grow, so the whole
  // record fitting in 16 bits means each edge list offset did too.
  assert(boundaryAt + 4 + 8 * r.boundary.size() + 4 * r.links.size() <= 0xFFFF);

  ByteWriter w;
  w.bytes().reserve(boundaryAt + 4 + 8 * r.boundary.size() + 4 * r.links.size());
  w.BE16(kTagCT);
  w.BE16(r.tileRecord);
  w.BE32(r.box.xmin);
  w.BE32(r.box.ymin);
  w.BE32(r.box.xmax);
  w.BE32(r.box.ymax);
  w.BE16(static_cast<std::uint16_t>(r.nodes.size()));
  w.BE16(static_cast<std::uint16_t>(boundaryAt));
  w.U8(r.source);
  // Fills the header up to the 28 bytes that nodesEnd assumes.
  w.Zeros(3);
  for (std::size_t i = 0; i < r.nodes.size(); ++i) {
    w.BE32(r.nodes[i].x);
    w.BE32(r.nodes[i].y);
    w.BE16(edgeAt[i]);
  }
  for (const auto& n : r.nodes) {
    w.U8(n.flags);
    // The count is a single byte, so a node can have at most 255 edges.
    w.U8(static_cast<std::uint8_t>(n.edges.size()));
    for (const auto& e : n.edges) {
      w.BE16(e.target);
      w.BE16(e.street);
      w.U8(e.classByte);
      // The length is split into its high byte and low 16 bits: 70000 is written as 0x01, then
      // 0x1170. Bits above the 24th are dropped.
      w.U8(static_cast<std::uint8_t>(e.length >> 16));
      w.BE16(static_cast<std::uint16_t>(e.length));
    }
  }
  w.BE16(static_cast<std::uint16_t>(r.boundary.size()));
  w.BE16(static_cast<std::uint16_t>(r.links.size()));
  for (const auto& p : r.boundary) {
    w.BE32(p.x);
    w.BE32(p.y);
  }
  for (const auto& l : r.links) {
    w.BE16(l.record);
    w.BE16(l.node);
  }
  return std::move(w.bytes());
}

// Writes the indices as given; Assemble has already turned them into record indices.
Bytes EncodeRoutingSection(const RoutingSection& s) {
  ByteWriter w;
  w.BE16(s.version);
  w.BE16(s.first);
  w.BE16(s.last);
  w.BE16(static_cast<std::uint16_t>(s.directory.size()));
  for (const auto& e : s.directory) EncodeDirEntry(w, e);
  return std::move(w.bytes());
}

}  // namespace mapbuilder
