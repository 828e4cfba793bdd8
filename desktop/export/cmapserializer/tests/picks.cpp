/*
 * Builds the raw records that the serializer is fed with, drives a piece through its passes, and
 * decodes what was written. A Pick owns the strings, points and address values its record points
 * to, so the pointers have to be renewed whenever that data changes or the Pick is copied. On the
 * way back, ParsePiece goes from the header's counts to the offset tables, from there to the
 * items, and along their links to the shape points. Its reads go through a Reader that stays
 * failed after the first overrun, which then fails the running test.
 */
#include "picks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "platform/bytes.h"

namespace cmapser_test {

Pick::Pick(std::int32_t kind, std::uint32_t cls, std::vector<std::string> t) {
  r.kind = kind;
  r.classCode = cls;
  // Each text keeps a zero behind it, so {"A", "B"} becomes four bytes with textCount 2. The zero
  // is added as a one-character string because appending the literal "\0" would add nothing.
  for (const auto& s : t) texts += s + std::string(1, '\0');
  r.textCount = static_cast<std::int32_t>(t.size());
  Fix();
}

// The tests write Pick x = Pick(...).Points(...), which copies from a temporary. The copied record
// still points into that temporary, so Fix and the address line below turn it to this object's own
// data.
Pick::Pick(const Pick& o) : r(o.r), texts(o.texts), label(o.label), points(o.points) {
  std::copy(o.address, o.address + 4, address);
  Fix();
  // Fix leaves the address pointer alone. It stays null when the source had no address, so four
  // zeros are not passed off as one.
  r.address = o.r.address ? address : nullptr;
}

// Empty data gives null pointers. A label pointer is set for kSymText alone, and then also for an
// empty label.
void Pick::Fix() {
  r.texts = texts.empty() ? nullptr : texts.data();
  r.points = points.empty() ? nullptr : points.data();
  r.pointCount = static_cast<std::int32_t>(points.size());
  r.label = r.kind == kSymText ? label.c_str() : nullptr;
}

Pick& Pick::Points(std::vector<geoPoint> p) {
  points = std::move(p);
  Fix();
  return *this;
}

Pick& Pick::At(geoPoint p) {
  r.point = p;
  return *this;
}

Pick& Pick::Label(const std::string& text) {
  label = text;
  Fix();
  return *this;
}

Pick& Pick::Address(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
  address[0] = a, address[1] = b, address[2] = c, address[3] = d;
  r.address = address;
  return *this;
}

// Text records hold their two colours one field further on than other kinds, so colour22 is the
// main colour of a text but the second colour of a line.
Pick& Pick::Colour(std::uint32_t main, std::uint32_t second) {
  if (r.kind == kSymText) {
    r.colour22 = main;
    r.colour23 = second;
  } else {
    r.colour21 = main;
    r.colour22 = second;
  }
  return *this;
}

Pick& Pick::Width(std::uint32_t w) {
  r.lineWord25 = w;
  return *this;
}

int RunPiece(CDSerializer& s, const geoRect& rect, int level, const std::vector<Step>& steps) {
  _subtile_region_info piece{};
  piece.kind = 5;
  piece.level = level;
  piece.x1 = rect.xmin;
  piece.y1 = rect.ymin;
  piece.x2 = rect.xmax;
  piece.y2 = rect.ymax;
  s.BeginPiece(piece);
  bool firstPass = true;
  while (s.MorePasses()) {
    s.BeginPass();
    for (const Step& step : steps) {
      const pkallData* r = &step.pick->r;
      // The first pass is for areas alone; later passes get the whole list, areas included.
      if (firstPass && r->kind != kSymArea) continue;
      switch (step.call) {
        case Call::kSingle: s.AddFeature(r, 1); break;
        case Call::kFirst: s.AddFeature(r, 0); break;
        case Call::kNext: s.AddFeatureNext(r); break;
        case Call::kLast: s.AddFeatureLast(r); break;
      }
    }
    s.EndPass();
    firstPass = false;
  }
  const int status = s.GetPieceStatus();
  // The status is read after the last pass, and any value but 0 discards the piece.
  if (status == 0) s.CommitPiece();
  else s.DiscardPiece();
  return status;
}

// The buffer starts as zeros, so a missing file gives an empty name, and strnlen stops at 32 bytes
// when no zero ends the name.
std::string DatabaseName(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char name[32] = {};
  in.read(name, 32);
  return std::string(name, strnlen(name, 32));
}

// The pointers lead into this Piece's map, so the Piece must outlive them.
std::vector<const Item*> Piece::OfKind(std::uint8_t kind) const {
  std::vector<const Item*> out;
  for (const auto& [offset, item] : items)
    if (item.kind == kind) out.push_back(&item);
  return out;
}

namespace {

struct Reader {
  const Bytes& b;
  std::size_t at = 0;
  bool ok = true;
  // Once ok is false it stays false: later reads return 0 and do not advance. Two bytes wanted at
  // offset 9 of a 10-byte record fail, as 9 + 2 > 10.
  bool Need(std::size_t n) {
    if (at + n > b.size()) ok = false;
    return ok;
  }
  std::uint8_t U8() { return Need(1) ? b[at++] : 0; }
  std::uint16_t U16() {
    if (!Need(2)) return 0;
    const std::uint16_t v = platform::GetBE16(b.data() + at);
    at += 2;
    return v;
  }
  std::uint16_t U16LE() {
    if (!Need(2)) return 0;
    const std::uint16_t v = static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
    at += 2;
    return v;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    const std::uint32_t v = platform::GetBE32(b.data() + at);
    at += 4;
    return v;
  }
};

// The first byte picks one of three layouts: 65 for shape points, 128 and up for texts, the rest
// for lines and areas.
Item ParseItem(const Bytes& rec, std::uint16_t offset) {
  Reader r{rec, offset};
  Item it;
  it.offset = offset;
  it.kind = r.U8();
  if (it.kind == 65) {
    r.U8();
    it.link = r.U16();
    const std::uint16_t n = r.U16();
    for (std::uint16_t i = 0; i < n && r.ok; ++i) {
      const std::uint32_t x = r.U32();
      it.points.push_back(geoPoint{x, r.U32()});
    }
  } else if (it.kind >= 128) {
    it.colour = r.U8();
    it.colour2 = r.U8();
    it.flags = r.U8();
    it.classCode = r.U32();
    it.classByte = r.U8();
    const std::uint8_t lines = r.U8();
    it.anchor[0] = r.U8();
    it.anchor[1] = r.U8();
    // The low five bits of the class byte count the referrers, so there are at most 31.
    for (int i = 0; i < (it.classByte & 0x1F); ++i) it.referrers.push_back(r.U16());
    for (int i = 0; i < lines && r.ok; ++i) {
      const std::uint8_t n = r.U8();
      if (!r.Need(n)) break;
      it.lines.emplace_back(rec.begin() + static_cast<std::ptrdiff_t>(r.at),
                            rec.begin() + static_cast<std::ptrdiff_t>(r.at + n));
      r.at += n;
    }
  } else {
    it.colour = r.U8();
    it.colour2 = r.U8();
    it.flags = r.U8();
    it.nameAt = r.U16();
    it.classCode = r.U32();
    r.at += 4;  // the box
    const std::uint16_t n = r.U16();
    for (std::uint16_t i = 0; i < n && r.ok; ++i) {
      // x is read in its own statement because the order in which call arguments are evaluated is
      // not fixed.
      const std::uint8_t x = r.U8();
      it.grid.emplace_back(x, r.U8());
    }
    if (it.kind == 3 || it.kind == 10) {
      // The flags tell which optional fields are present, and these follow in this order; leaving
      // one out would shift those behind it. The shield offset is stored low byte first, unlike
      // the others.
      if (it.flags & 0x80) it.shieldAt = r.U16LE();
      if (it.flags & 0x10) {
        const bool wide = it.flags & 0x20;
        auto value = [&] { return wide ? r.U32() : std::uint32_t{r.U16()}; };
        // A joined item stores a count and adds an index to each range, so a range takes 18 bytes
        // with wide values and 10 without. A plain line has one range and no count.
        const std::uint16_t m = it.kind == 10 ? r.U16() : 1;
        for (std::uint16_t k = 0; k < m && r.ok; ++k) {
          std::vector<std::uint32_t> v;
          for (int j = 0; j < 4; ++j) v.push_back(value());
          if (it.kind == 10) v.push_back(r.U16());
          it.ranges.push_back(v);
        }
      }
      if (it.flags & 0x08) it.link = r.U16();
    }
  }
  EXPECT_TRUE(r.ok) << "item at " << offset << " runs past the record";
  return it;
}

}  // namespace

Piece ParsePiece(const Bytes& rec) {
  Piece p;
  Reader r{rec, 0};
  EXPECT_EQ(r.U16(), 0x5654) << "a piece record";
  p.box.xmin = r.U32();
  p.box.ymin = r.U32();
  p.box.xmax = r.U32();
  p.box.ymax = r.U32();
  r.at = 29;
  p.background = r.U8();
  p.flags = r.U16();
  const std::uint16_t n1 = r.U16(), n2 = r.U16(), n2b = r.U16(), g = r.U16();
  EXPECT_EQ(n2, n2b);
  r.at = 50;
  for (int i = 0; i < n1; ++i) p.table1.push_back(r.U16());
  for (int i = 0; i < n2; ++i) p.table2.push_back(r.U16());
  for (int i = 0; i < n2; ++i) p.table3.push_back(r.U16());
  for (int i = 0; i < g; ++i) {
    // A group takes 12 bytes: the value 10, then five 16-bit fields.
    EXPECT_EQ(r.U16(), 10);
    Group grp;
    grp.triple = r.U16();
    grp.firstItem = r.U16();
    grp.lastItem = r.U16();
    grp.firstText = r.U16();
    grp.lastText = r.U16();
    p.groups.push_back(grp);
  }
  EXPECT_TRUE(r.ok);
  for (std::uint16_t o : p.table1) p.items[o] = ParseItem(rec, o);
  for (std::uint16_t o : p.table2) p.items[o] = ParseItem(rec, o);
  // Shape points are reached through the links.
  for (bool more = true; more;) {
    more = false;
    for (const auto& [offset, item] : p.items) {
      const std::uint16_t to = item.link & 0xFFFE;
      if (to && !p.items.count(to) && to < rec.size()) {
        p.items[to] = ParseItem(rec, to);
        more = true;
        break;
      }
    }
  }
  return p;
}

std::vector<std::vector<std::string>> NameTriples(const Bytes& rec) {
  std::vector<std::vector<std::string>> out;
  if (rec.size() < 56) return out;
  const std::uint16_t entries = platform::GetBE16(rec.data() + 52);
  // With one index entry this is 54 + 22 + 2 = 78.
  std::size_t at = 54 + 22u * entries + 2;  // the section count
  if (at + 4 > rec.size() || platform::GetBE16(rec.data() + at) != 0x4753) return out;
  const std::uint8_t* gs = rec.data() + at + 4;
  const std::uint16_t triples = platform::GetBE16(gs + 6);
  // Offsets count from gs, four bytes behind the start of the section, and each string has its
  // length in the byte before it.
  auto str = [&](std::uint16_t off) { return std::string(reinterpret_cast<const char*>(gs + off + 1), gs[off]); };
  for (std::uint16_t t = 0; t < triples; ++t) {
    const std::uint8_t* e = gs + 8 + 6 * t;
    out.push_back({str(platform::GetBE16(e)), str(platform::GetBE16(e + 2)), str(platform::GetBE16(e + 4))});
  }
  return out;
}

}  // namespace cmapser_test
