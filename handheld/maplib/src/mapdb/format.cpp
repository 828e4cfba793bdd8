/*
 * Decodes the header record of a map database and walks its tagged sections. The header readers
 * take their ByteReader by value, so the caller's read position stays put, and they fill their
 * outputs only once the needed reads succeed. FindSection starts in record 0 just past the
 * directory and follows links to later records, holding one record locked at a time.
 * RecordInLevels answers from the directory alone, without locking anything.
 */
#include "mapdb/format.h"

namespace maplib::mapdb {

using platform::ByteReader;

bool VersionSupported(std::uint16_t version) { return version == 351 || version == 352; }

bool ReadVersion(ByteReader rec, std::uint16_t& version) { return rec.GetBE16(version); }

bool ReadStartingMagCenter(ByteReader rec, std::int8_t& mag, std::uint32_t& x, std::uint32_t& y) {
  if (rec.size() < kCentreEnd) return false;
  std::uint32_t cy = 0, cx = 0;
  std::int8_t m = 0;
  // The y coordinate is stored before x: y at byte 42, x at 46, the magnification at 50.
  if (!rec.Seek(42) || !rec.GetBE32(cy) || !rec.GetBE32(cx) || !rec.GetI8(m)) return false;
  mag = m;
  x = cx;
  y = cy;
  return true;
}

bool ReadDirectoryCount(ByteReader rec, std::uint16_t& n) {
  return rec.size() >= kDirectoryStart && rec.Seek(52) && rec.GetBE16(n);
}

bool ReadDirectoryEntry(ByteReader rec, std::uint16_t i, DirectoryEntry& e) {
  std::uint16_t n = 0;
  if (!ReadDirectoryCount(rec, n) || i >= n) return false;
  // The entry must lie wholly inside the record: 54 + 22(i + 1) bytes.
  if (!rec.Seek(kDirectoryStart + kDirEntrySize * i)) return false;
  std::uint16_t level = 0;
  DirectoryEntry out;
  if (!rec.GetBE32(out.xmin) || !rec.GetBE32(out.ymin) || !rec.GetBE32(out.xmax) || !rec.GetBE32(out.ymax) ||
      !rec.GetBE16(level) || !rec.GetBE16(out.first) || !rec.GetBE16(out.last))
    return false;
  // Only the low byte counts, taken as signed: 0x0105 gives level 5, 0x00FF gives -1.
  out.level = static_cast<std::int8_t>(level & 0xFF);
  e = out;
  return true;
}

namespace {

// Keeps one record locked and releases it on every path out of the walk.
class Locked {
 public:
  explicit Locked(RecordSource& src) : src_(src) {}
  ~Locked() { Release(); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  std::uint16_t Take(std::uint16_t i) {
    // The old record goes back before the new one is locked. If Lock then fails, held_ is already
    // false, so the destructor unlocks nothing twice.
    Release();
    const std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    const std::uint16_t err = src_.Lock(i, data, size);
    if (err) return err;
    held_ = true;
    index_ = i;
    bytes_ = ByteReader(data, size);
    return 0;
  }
  void Release() {
    if (held_) src_.Unlock(index_);
    held_ = false;
  }
  std::uint16_t index() const { return index_; }
  ByteReader& bytes() { return bytes_; }

 private:
  RecordSource& src_;
  bool held_ = false;
  std::uint16_t index_ = 0;
  ByteReader bytes_;
};

}  // namespace

// The outputs are written only on a match, and each may be null. The offset points at the
// section's data, past its 4-byte tag and length.
std::uint16_t FindSection(RecordSource& src, std::uint16_t tag, std::uint16_t* record, std::uint16_t* offset,
                          std::uint16_t* length) {
  std::uint16_t recordCount = 0;
  if (std::uint16_t err = src.RecordCount(recordCount)) return err;

  Locked cur(src);
  if (std::uint16_t err = cur.Take(0)) return err;
  // This reference stays bound to the reader inside cur, which Take assigns anew, so after a link
  // the same r reads the new record.
  ByteReader& r = cur.bytes();
  std::uint16_t n = 0, count = 0;
  if (!ReadDirectoryCount(r, n)) return kBadData;
  // With 3 directory entries the section count sits at byte 54 + 22 * 3 = 120.
  if (!r.Seek(kDirectoryStart + kDirEntrySize * std::size_t{n}) || !r.GetBE16(count)) return kBadData;

  while (count != 0) {
    std::uint16_t t = 0, len = 0;
    if (!r.GetBE16(t) || !r.GetBE16(len)) return kBadData;  // fewer than 4 bytes: tag absent
    // A section's data must lie inside its record.
    if (len > r.remaining()) return kBadData;
    if (t == tag) {
      if (record) *record = cur.index();
      if (offset) *offset = static_cast<std::uint16_t>(r.pos());
      if (length) *length = len;
      return 0;
    }
    // Tested after the match, so a search for kTagXC itself stops at the first link instead of
    // following it.
    if (t == kTagXC) {
      std::uint16_t next = 0;
      if (len < 2 || !r.GetBE16(next)) return kBadData;
      // The list only ever goes on forward, inside the database, so the walk
      // cannot loop.
      if (next <= cur.index() || next >= recordCount) return kBadData;
      if (std::uint16_t err = cur.Take(next)) return err;
      if (!r.GetBE16(count)) return kBadData;  // absent or shorter than 2 bytes
      continue;
    }
    if (len % 2) return kBadData;
    r.Skip(len);
  }
  return 0;
}

bool RecordInLevels(ByteReader header, std::uint16_t record, std::uint16_t mask) {
  std::uint16_t n = 0;
  if (!ReadDirectoryCount(header, n)) return false;
  for (std::uint16_t i = 0; i < n; ++i) {
    DirectoryEntry e;
    if (!ReadDirectoryEntry(header, i, e)) return false;
    // A damaged level (negative or above 15) is simply not in the mask.
    if (e.level < 0 || e.level > 15) continue;
    // Both ends of the range are included. Mask 0x0006 accepts levels 1 and 2.
    if ((mask >> e.level) & 1u && e.first <= record && record <= e.last) return true;
  }
  return false;
}

}  // namespace maplib::mapdb
