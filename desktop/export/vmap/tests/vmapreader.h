// A reader of 'VMap' databases for the tests and the fuzz target: the
// database's records joined into the tile stream, the stream's vector
// records (section 4) and raster grid records (section 8), and a vector
// record walked field by field to its size. Every read is bounded; a
// damaged input gives false and a reason.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/bytes.h"

namespace vmaptest {

// The record bytes are copied out of the file, so a Pdb stays usable after the input vector has
// gone.
struct Pdb {
  std::string name;
  std::uint32_t type = 0, creator = 0;
  std::vector<std::vector<std::uint8_t>> records;
};

// The handheld database container: a 78-byte header, 8-byte record
// entries, two zero bytes, the records.
inline bool ReadPdb(const std::vector<std::uint8_t>& file, Pdb* out, std::string* why) {
  platform::ByteReader r(file.data(), file.size());
  char name[32];
  std::uint32_t skip;
  std::uint16_t count;
  // The reads add up to the 78-byte header: 32 for the name, 4 skipped, six words read and dropped
  // (24), type and creator (8), 8 skipped, 2 for the count.
  if (!r.GetBytes(name, 32) || !r.Skip(4) || !r.GetBE32(skip) || !r.GetBE32(skip) || !r.GetBE32(skip) ||
      !r.GetBE32(skip) || !r.GetBE32(skip) || !r.GetBE32(skip) || !r.GetBE32(out->type) ||
      !r.GetBE32(out->creator) || !r.Skip(8) || !r.GetBE16(count)) {
    *why = "short header";
    return false;
  }
  // The name field need not end in a zero when all 32 bytes are used, so the search for the end
  // stops at 32.
  out->name.assign(name, strnlen(name, 32));
  std::vector<std::uint32_t> offsets(count);
  for (auto& o : offsets) {
    if (!r.GetBE32(o) || !r.Skip(4)) {
      *why = "short record list";
      return false;
    }
  }
  out->records.clear();
  for (std::size_t i = 0; i < offsets.size(); ++i) {
    // The container stores no lengths, so a record ends where the next begins and the last one at
    // the end of the file. Offsets 96 and 150 in a 200-byte file give records of 54 and 50 bytes;
    // equal neighbours give an empty record.
    const std::size_t end = i + 1 < offsets.size() ? offsets[i + 1] : file.size();
    // With both tests passed the start and the end lie inside the file, which the iterator
    // arithmetic below depends on. Offsets that go backwards fail here too.
    if (offsets[i] > end || end > file.size()) {
      *why = "record outside the file";
      return false;
    }
    out->records.emplace_back(file.begin() + offsets[i], file.begin() + static_cast<long>(end));
  }
  return true;
}

// One directory entry merged with the grid record it points to. The key is repeated from the
// section, since Feso keeps all entries in one list; dataOffset counts from the start of the
// joined stream.
struct Entry {
  std::uint32_t key = 0;
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
  std::uint8_t level = 0, detail = 0;
  std::uint16_t tag = 0;
  std::uint8_t rows = 0, columns = 0;
  std::uint32_t dataOffset = 0, dataLength = 0;
  std::vector<std::uint32_t> cells;
};

// ReadFeso appends to keys and entries without clearing them, so it needs a fresh Feso. After a
// failure they may hold what was read up to that point.
struct Feso {
  std::vector<std::uint8_t> headerData;
  std::vector<std::uint32_t> keys;
  std::vector<Entry> entries;  // in directory order, every section
};

// The big-endian FESO tile file: header, sections with their 28-byte
// directories and 26-byte grid records, cell arrays.
inline bool ReadFeso(const std::vector<std::uint8_t>& s, Feso* out, std::string* why) {
  platform::ByteReader r(s.data(), s.size());
  std::uint32_t headerLength, version, magic, sections, dataLength;
  std::uint32_t at[10];
  if (!r.GetBE32(headerLength) || !r.GetBE32(version) || !r.GetBE32(magic) || !r.GetBE32(sections)) {
    *why = "short FESO header";
    return false;
  }
  for (auto& a : at) r.GetBE32(a);
  // The fixed header is 60 bytes: four words, ten section offsets and the data length. All ten
  // offsets are present whatever the section count, so more than ten sections cannot be valid.
  if (!r.GetBE32(dataLength) || magic != 0x4F534546 || version != 0x00020001 || sections > 10 ||
      headerLength != 60 + dataLength || dataLength > r.remaining()) {
    *why = "bad FESO header";
    return false;
  }
  out->headerData.assign(r.here(), r.here() + dataLength);
  for (std::uint32_t i = 0; i < sections; ++i) {
    // Each section gets its own reader over the whole stream, because its offset is counted from
    // the stream's start.
    platform::ByteReader sec(s.data(), s.size());
    std::uint32_t key, mask, count;
    std::uint8_t sorted, kind;
    // Dividing the remaining bytes by the 28-byte entry size bounds the count without a
    // multiplication that could overflow.
    if (!sec.Seek(at[i]) || !sec.GetBE32(key) || !sec.GetBE32(mask) || !sec.GetBE32(count) || !sec.GetU8(sorted) ||
        !sec.GetU8(kind) || kind != 2 || count > sec.remaining() / 28) {
      *why = "bad section";
      return false;
    }
    out->keys.push_back(key);
    for (std::uint32_t k = 0; k < count; ++k) {
      Entry e;
      e.key = key;
      std::uint32_t recordAt;
      std::uint16_t recordLength;
      std::uint8_t type, zero;
      if (!sec.GetBE32(recordAt) || !sec.GetBE16(recordLength) || !sec.GetU8(type) || !sec.GetU8(zero) ||
          !sec.GetBE32(e.left) || !sec.GetBE32(e.top) || !sec.GetBE32(e.right) || !sec.GetBE32(e.bottom) ||
          !sec.GetBE16(e.tag) || !sec.GetU8(e.level) || !sec.GetU8(e.detail) || type != 3) {
        *why = "bad entry";
        return false;
      }
      // The grid record lies elsewhere in the stream. A second reader leaves the directory reader
      // standing at the next entry.
      platform::ByteReader g(s.data(), s.size());
      std::uint8_t firstRow, lastRow, firstColumn, lastColumn, cellType, cellSize, one, z, names, storage;
      std::uint16_t cellCount, nameLength;
      std::uint32_t cellsAt;
      // The cell count must equal the area of the inclusive ranges: rows 0 to 1 and columns 0 to 2
      // need 2 * 3 = 6 cells. The data length is compared with what is left after the offset,
      // since adding the two 32-bit values could wrap round. ReadVMap relies on this bound when it
      // forms a pointer into the stream.
      if (!g.Seek(recordAt) || !g.GetU8(firstRow) || !g.GetU8(lastRow) || !g.GetU8(firstColumn) ||
          !g.GetU8(lastColumn) || !g.GetBE16(cellCount) || !g.GetU8(cellType) || !g.GetU8(cellSize) ||
          !g.GetU8(one) || !g.GetU8(z) || !g.GetBE32(cellsAt) || !g.GetBE32(e.dataOffset) ||
          !g.GetBE32(e.dataLength) || !g.GetU8(names) || !g.GetU8(storage) || !g.GetBE16(nameLength) ||
          cellType != 6 || cellSize != 4 || storage != 3 || firstRow > lastRow || firstColumn > lastColumn ||
          cellCount != (lastRow - firstRow + 1) * (lastColumn - firstColumn + 1) ||
          e.dataOffset > s.size() || e.dataLength > s.size() - e.dataOffset) {
        *why = "bad grid record";
        return false;
      }
      // Both sizes are counted from index zero and not from the first row or column: rows 2 to 5
      // give 6 here, while cells holds only those four rows.
      e.rows = static_cast<std::uint8_t>(lastRow + 1);
      e.columns = static_cast<std::uint8_t>(lastColumn + 1);
      platform::ByteReader c(s.data(), s.size());
      if (!c.Seek(cellsAt)) {
        *why = "cells outside";
        return false;
      }
      for (std::uint16_t n = 0; n < cellCount; ++n) {
        std::uint32_t v;
        if (!c.GetBE32(v)) {
          *why = "short cells";
          return false;
        }
        e.cells.push_back(v);
      }
      out->entries.push_back(std::move(e));
    }
  }
  return true;
}

// One shape serves all feature kinds. ReadFeature fills just the fields its kind carries and
// leaves the rest at their defaults, so look at kind before trusting a zero or an empty list.
struct Feature {
  std::uint8_t kind = 0, colour = 0, weight = 0;
  std::vector<std::string> names;
  std::uint8_t secondColour = 0;
  std::uint32_t flags = 0;  // line, area (16 bits) or text (16 bits) flags
  std::uint8_t roadLevel = 0;
  std::vector<std::array<std::uint8_t, 2>> points;  // a text's position is points[0]
  std::string label;
  std::vector<std::array<std::uint16_t, 4>> addresses;
  // One byte for each address of a kind 10 feature; it stays empty for the other kinds.
  std::vector<std::uint8_t> starts;
  // Present only for kinds 1, 2 and 5, and only when bit 0 of flags is set.
  std::uint16_t extra = 0;
};

// The count and offset come from the directory, the three names from a block after it, and the
// features from the offset, so a Group is filled in three separate steps.
struct Group {
  std::uint16_t count = 0;
  std::uint32_t offset = 0;
  std::string names[3];
  std::vector<Feature> features;
};

struct Record {
  std::uint32_t y1 = 0, x1 = 0, y2 = 0, x2 = 0;
  std::uint8_t level = 0;
  std::uint32_t row = 0, column = 0;
  std::uint16_t version = 0;
  std::uint32_t size = 0, xStep = 0, yStep = 0;
  std::uint16_t shift = 0;
  std::uint8_t background = 0;
  std::uint16_t flags = 0;
  std::vector<Group> groups;
};

// A length byte and then that many bytes, with no terminator. Length zero is valid and gives an
// empty string. The length is checked before the bytes are touched.
inline bool ReadText(platform::ByteReader& r, std::string* s) {
  std::uint8_t n;
  if (!r.GetU8(n) || n > r.remaining()) return false;
  s->assign(reinterpret_cast<const char*>(r.here()), n);
  return r.Skip(n);
}

// Features carry no length of their own, so the reader's position after this call is the only clue
// to where the next one starts. Points and addresses are appended, which requires a fresh Feature.
inline bool ReadFeature(platform::ByteReader& r, Feature* f) {
  std::uint8_t count;
  if (!r.GetU8(f->kind) || !r.GetU8(f->colour) || !r.GetU8(f->weight) || !r.GetU8(count)) return false;
  f->names.resize(count);
  for (auto& n : f->names) {
    if (!ReadText(r, &n)) return false;
  }
  auto points = [&](std::uint16_t n) {
    for (std::uint16_t i = 0; i < n; ++i) {
      std::array<std::uint8_t, 2> p;
      if (!r.GetU8(p[0]) || !r.GetU8(p[1])) return false;
      f->points.push_back(p);
    }
    return true;
  };
  auto addresses = [&](std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) {
      std::array<std::uint16_t, 4> a;
      for (auto& v : a) {
        if (!r.GetBE16(v)) return false;
      }
      f->addresses.push_back(a);
    }
    return true;
  };
  std::uint16_t n, flags16;
  switch (f->kind) {
    case 3:
    case 10: {
      // The order matters: n is set by the first read, and the short-circuit evaluation calls
      // points(n) only after all the fixed fields have been read.
      if (!r.GetBE16(n) || !r.GetU8(f->secondColour) || !r.GetBE32(f->flags) || !r.GetU8(f->roadLevel) ||
          !points(n)) {
        return false;
      }
      if ((f->flags & 0x8000) && !ReadText(r, &f->label)) return false;
      if (f->flags & 0x1000) {
        // Kind 3 carries exactly one address and no count. Kind 10 carries a count byte, that many
        // addresses, then that many start bytes; a count of 2 takes 1 + 16 + 2 = 19 bytes.
        if (f->kind == 3) return addresses(1);
        std::uint8_t parts;
        if (!r.GetU8(parts) || !addresses(parts)) return false;
        f->starts.resize(parts);
        for (auto& s : f->starts) {
          if (!r.GetU8(s)) return false;
        }
      }
      return true;
    }
    case 4:
      if (!r.GetBE16(n) || !r.GetU8(f->secondColour) || !r.GetBE16(flags16)) return false;
      f->flags = flags16;
      return points(n);
    case 1:
    case 2:
    case 5:
      if (!points(1) || !r.GetBE16(flags16)) return false;
      f->flags = flags16;
      return (flags16 & 1) == 0 || r.GetBE16(f->extra);
    default:
      // An unknown kind has an unknown size, so nothing after it could be found; the whole record
      // is given up.
      return false;
  }
}

// Walks a vector record: the header, the directory, each group's features
// from its offset; the last group's features must end exactly at the size.
inline bool ReadRecord(const std::uint8_t* data, std::size_t length, Record* out, std::string* why) {
  // The reader covers this record alone, so the group offsets and positions below count from the
  // record's first byte.
  platform::ByteReader r(data, length);
  std::uint32_t zero;
  std::uint16_t groups;
  if (!r.GetBE32(out->y1) || !r.GetBE32(out->x1) || !r.GetBE32(out->y2) || !r.GetBE32(out->x2) ||
      !r.GetU8(out->level) || !r.GetBE32(out->row) || !r.GetBE32(out->column) || !r.GetBE16(out->version) ||
      !r.GetBE32(out->size) || !r.GetBE32(out->xStep) || !r.GetBE32(out->yStep) || !r.GetBE16(out->shift) ||
      !r.GetU8(out->background) || !r.GetBE16(out->flags) || !r.GetBE32(zero) || !r.GetBE16(groups)) {
    *why = "short record header";
    return false;
  }
  // The stored size must agree with the directory entry's length before anything is walked.
  if (out->size != length) {
    *why = "size " + std::to_string(out->size) + " is not the record's " + std::to_string(length);
    return false;
  }
  out->groups.resize(groups);
  for (auto& g : out->groups) {
    if (!r.GetBE16(g.count) || !r.GetBE32(g.offset)) {
      *why = "short directory";
      return false;
    }
  }
  // The names of all groups follow the complete directory, so they need a loop of their own and
  // cannot be read along with the counts.
  for (auto& g : out->groups) {
    for (auto& n : g.names) {
      if (!ReadText(r, &n)) {
        *why = "short group names";
        return false;
      }
    }
  }
  // The header takes 50 bytes and each directory entry 6. Two groups with six empty names give 50
  // + 12 + 6 = 68, which must be the first group's offset.
  std::size_t expect = r.pos();
  for (std::size_t i = 0; i < out->groups.size(); ++i) {
    Group& g = out->groups[i];
    // Groups must follow one another without gap or overlap. A group with no features therefore
    // has the same offset as the group after it.
    if (g.offset != expect || !r.Seek(g.offset)) {
      *why = "group " + std::to_string(i) + " offset " + std::to_string(g.offset) + ", expected " +
             std::to_string(expect);
      return false;
    }
    g.features.resize(g.count);
    for (auto& f : g.features) {
      if (!ReadFeature(r, &f)) {
        *why = "bad feature in group " + std::to_string(i);
        return false;
      }
    }
    expect = r.pos();
  }
  // This catches bytes left over after the last group. With no groups, the record must end right
  // after its header.
  if (r.pos() != length) {
    *why = "features end at " + std::to_string(r.pos()) + " of " + std::to_string(length);
    return false;
  }
  return true;
}

// Everything of a 'VMap' file: its vector records in stream order with
// their entries, and its raster entries.
struct VMapFile {
  Pdb pdb;
  std::vector<std::uint8_t> stream;
  Feso feso;
  // These point into feso.entries, so that vector must not change afterwards, and a copied
  // VMapFile would still point into the original. The entry at an index belongs to the record at
  // the same index.
  std::vector<const Entry*> vectorEntries;  // in data order
  std::vector<Record> records;              // likewise
};

inline bool ReadVMap(const std::vector<std::uint8_t>& file, VMapFile* out, std::string* why) {
  if (!ReadPdb(file, &out->pdb, why)) return false;
  // The tile file ignores record boundaries, so the records are joined with nothing between them.
  // With records of 100 and 50 bytes, offset 120 is byte 20 of the second. The stream is appended
  // to, so out must be fresh.
  for (const auto& rec : out->pdb.records) out->stream.insert(out->stream.end(), rec.begin(), rec.end());
  if (!ReadFeso(out->stream, &out->feso, why)) return false;
  for (const Entry& e : out->feso.entries) {
    if (e.key == 4) out->vectorEntries.push_back(&e);
  }
  // Directory order need not be data order; sorting by offset makes the records come out as they
  // lie in the stream.
  std::sort(out->vectorEntries.begin(), out->vectorEntries.end(),
            [](const Entry* a, const Entry* b) { return a->dataOffset < b->dataOffset; });
  for (const Entry* e : out->vectorEntries) {
    Record rec;
    // A vector entry must have a single cell with value 0. The cells are tested first, so
    // ReadRecord runs only on an entry of that form.
    if (e->cells.size() != 1 || e->cells[0] != 0 ||
        !ReadRecord(out->stream.data() + e->dataOffset, e->dataLength, &rec, why)) {
      // ReadRecord leaves its own, more exact reason, which must not be overwritten.
      if (why->empty()) *why = "bad vector cell";
      return false;
    }
    out->records.push_back(std::move(rec));
  }
  return true;
}

}  // namespace vmaptest
