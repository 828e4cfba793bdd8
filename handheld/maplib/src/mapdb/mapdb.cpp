// Map database readers over the storage manager.
#include "mapdb/mapdb.h"

#include <cstdlib>
#include <vector>

#include "core/lock.h"
#include "map/dm.h"
#include "map/mem.h"
#include "mapdb/format.h"

namespace fmt = maplib::mapdb;
using platform::ByteReader;

namespace {

// A record locked through the storage manager for the life of the object.
class LockedRecord {
 public:
  // The error from the lock decides everything that follows: on failure bytes_ stays a default
  // reader and the destructor skips the unlock, so callers must test error() before using bytes().
  // The reader points into the locked record and must not outlive this object.
  LockedRecord(DataSourceDBOpenRef src, UInt16 index) : src_(src), index_(index) {
    const void* p = nullptr;
    UInt32 size = 0;
    err_ = DStorageMgrLockRecord(src, index, &p, &size);
    if (!err_) bytes_ = ByteReader(p, size);
  }
  ~LockedRecord() {
    if (!err_) DStorageMgrUnlockRecord(src_, index_);
  }
  // Copying is forbidden because two copies would each unlock the same record.
  LockedRecord(const LockedRecord&) = delete;
  LockedRecord& operator=(const LockedRecord&) = delete;

  Err error() const { return err_; }
  const ByteReader& bytes() const { return bytes_; }

 private:
  DataSourceDBOpenRef src_;
  UInt16 index_;
  Err err_ = 0;
  ByteReader bytes_;
};

// A source opened for the life of the object.
class OpenedSource {
 public:
  // Same pattern as LockedRecord, one level up. A LockedRecord on this source must be declared
  // after it, because locals are destroyed in reverse order and the record has to be unlocked
  // before the source is closed.
  explicit OpenedSource(DataSourceDBRef ref) { err_ = DStorageMgrOpen(ref, &open_); }
  ~OpenedSource() {
    if (!err_) DStorageMgrClose(open_);
  }
  OpenedSource(const OpenedSource&) = delete;
  OpenedSource& operator=(const OpenedSource&) = delete;

  Err error() const { return err_; }
  const DataSourceDBOpenRef& ref() const { return open_; }

 private:
  DataSourceDBOpenRef open_{};
  Err err_ = 0;
};

// The section walk's view of an open source.
class StorageRecords : public fmt::RecordSource {
 public:
  // Holds only a copy of the open reference and neither opens nor closes it; the caller keeps the
  // source open for the whole walk.
  explicit StorageRecords(DataSourceDBOpenRef src) : src_(src) {}
  UInt16 RecordCount(UInt16& n) override {
    UInt32 count = 0;
    const Err err = DStorageMgrDbSize(src_.source, &count, nullptr, nullptr);
    if (err) return err;
    // Clamped instead of simply cast: a count of 65536 would otherwise be cut to 0 and make the
    // database look empty.
    n = static_cast<UInt16>(count > 0xFFFF ? 0xFFFF : count);
    return 0;
  }
  UInt16 Lock(UInt16 i, const UInt8*& data, UInt32& size) override {
    const void* p = nullptr;
    const Err err = DStorageMgrLockRecord(src_, i, &p, &size);
    if (!err) data = static_cast<const UInt8*>(p);
    return err;
  }
  void Unlock(UInt16 i) override { DStorageMgrUnlockRecord(src_, i); }

 private:
  DataSourceDBOpenRef src_;
};

// Reads four big-endian 32-bit values, 16 bytes in all, in the order xmin, ymin, xmax, ymax. The
// left-to-right evaluation of || keeps that order, and the local copy leaves out untouched when
// the bytes run short.
bool ReadRect(ByteReader r, geoRect& out) {
  geoRect b{};
  if (!r.GetBE32(b.xmin) || !r.GetBE32(b.ymin) || !r.GetBE32(b.xmax) || !r.GetBE32(b.ymax)) return false;
  out = b;
  return true;
}

}  // namespace

Err MapGetStartingMagCenter(DataSourceDBRef source, Int8* mag, geoPoint* centre) {
  MAP_LOCK();
  OpenedSource src(source);
  if (src.error()) return src.error();
  LockedRecord rec(src.ref(), 0);
  if (rec.error()) return rec.error();
  Int8 m = 0;
  UInt32 x = 0, y = 0;
  // Parses into locals first, so a record that is too short leaves both of the caller's outputs as
  // they were.
  if (!fmt::ReadStartingMagCenter(rec.bytes(), m, x, y)) return mapErrBadData;
  if (mag) *mag = m;
  if (centre) *centre = geoPoint{x, y};
  return errNone;
}

Err MapCheckVersion(DataSourceDBOpenRef source, UInt16 record) {
  MAP_LOCK();
  LockedRecord rec(source, record);
  if (rec.error()) return rec.error();
  UInt16 version = 0;
  if (!fmt::ReadVersion(rec.bytes(), version)) return mapErrBadData;
  return fmt::VersionSupported(version) ? errNone : mapErrVersion;
}

Err MapHasDirectory(DataSourceDBOpenRef source, UInt16 record, UInt16* layers) {
  MAP_LOCK();
  if (layers) *layers = 0;
  LockedRecord rec(source, record);
  if (rec.error()) return rec.error();
  UInt16 n = 0;
  if (!fmt::ReadDirectoryCount(rec.bytes(), n)) return mapErrBadData;
  // The answer is a number of layers, not of entries: a directory with 40 entries still reports 1.
  if (layers) *layers = n ? 1 : 0;
  return errNone;
}

Err MapGetLayerType(DataSourceDBOpenRef source, UInt16 record, UInt16 layer, UInt32* type) {
  MAP_LOCK();
  if (type) *type = 0;
  LockedRecord rec(source, record);
  if (rec.error()) return rec.error();
  UInt16 n = 0;
  // The count is tested only after the read has succeeded. As there is a single layer, 0 is the
  // only valid layer number.
  if (!fmt::ReadDirectoryCount(rec.bytes(), n) || n == 0 || layer != 0) return mapErrBadData;
  if (type) *type = kMapLayerCVec;
  return errNone;
}

Err MapGetDirectoryCount(DataSourceDBOpenRef source, UInt16 record, UInt32 type, UInt16* count) {
  MAP_LOCK();
  if (count) *count = 0;
  if (type != kMapLayerCVec) return mapErrBadData;
  LockedRecord rec(source, record);
  if (rec.error()) return rec.error();
  UInt16 n = 0;
  if (!fmt::ReadDirectoryCount(rec.bytes(), n) || n == 0) return mapErrBadData;
  if (count) *count = n;
  return errNone;
}

Err MapGetDirectoryEntry(DataSourceDBOpenRef source, UInt16 record, UInt32 type, UInt16 index, geoRect* box,
                         UInt16* first, UInt16* last, Int8* level) {
  MAP_LOCK();
  if (first) *first = 0;
  if (last) *last = 0;
  if (level) *level = 0;
  // A wrong type is refused before any record is locked. By then first, last and level are already
  // zeroed, while box keeps its old contents on this and every other failure.
  if (type != kMapLayerCVec) return mapErrBadData;
  LockedRecord rec(source, record);
  if (rec.error()) return rec.error();
  fmt::DirectoryEntry e;
  if (!fmt::ReadDirectoryEntry(rec.bytes(), index, e)) return mapErrBadData;
  if (box) *box = geoRect{e.xmin, e.ymin, e.xmax, e.ymax};
  if (first) *first = e.first;
  if (last) *last = e.last;
  if (level) *level = e.level;
  return errNone;
}

// Opens the source anew on each call and tests its record 0, so false can mean either no match or
// a failure. A mask of 0x0005, for example, accepts entries of levels 0 and 2.
Boolean MapRecordInLevels(DataSourceDBRef source, UInt16 record, UInt16 levelMask) {
  MAP_LOCK();
  OpenedSource src(source);
  if (src.error()) return false;
  LockedRecord rec(src.ref(), 0);
  if (rec.error()) return false;
  return fmt::RecordInLevels(rec.bytes(), record, levelMask);
}

Err MapGetTileBounds(DataSourceDBOpenRef source, UInt32 type, UInt16 record, geoRect* box) {
  MAP_LOCK();
  if (type != kMapLayerCVec) return mapErrBadData;
  UInt8 raw[16];
  // n goes in as the room in raw and comes back as the number of bytes read, which is why a short
  // read is detected below even when no error is returned.
  UInt32 n = sizeof raw;
  const Err err = DStorageMgrReadRecordBytes(source, record, 2, raw, &n);
  if (err) return err;
  geoRect b{};
  if (n < sizeof raw || !ReadRect(ByteReader(raw, n), b)) return mapErrBadData;
  if (box) *box = b;
  return errNone;
}

Err MapGetTileBoundsByRef(DataSourceDBRef source, UInt32 type, UInt16 record, geoRect* box) {
  MAP_LOCK();
  OpenedSource src(source);
  if (src.error()) return src.error();
  // The inner call takes MAP_LOCK again, so this relies on the lock being re-entrant. The source
  // is closed when src goes out of scope, after the result has been computed.
  return MapGetTileBounds(src.ref(), type, record, box);
}

Err MapGetFlags(DataSourceDBOpenRef source, UInt8* flags) {
  MAP_LOCK();
  UInt8 b = 0;
  UInt32 n = 1;
  DStorageMgrReadRecordBytes(source, 0, 51, &b, &n);
  if (n == 0) return mapErrBadData;
  if (flags) *flags = b;
  return errNone;
}

Err MapFindSection(DataSourceDBOpenRef source, UInt16 tag, UInt16* record, UInt16* offset, UInt16* length) {
  MAP_LOCK();
  StorageRecords records(source);
  return fmt::FindSection(records, tag, record, offset, length);
}

// On success the source stays open and the record stays locked, since the returned pointer points
// into that record. The caller ends this with MapUnlockNamePool, passing *opened and the record
// number from the location.
const UInt8* MapLockNamePool(DataSourceDBRef source, MapSectionLocation* location, DataSourceDBOpenRef* opened) {
  MAP_LOCK();
  if (!opened) return nullptr;
  if (DStorageMgrOpen(source, opened) != errNone) return nullptr;
  // A zero section count finds nothing and writes nothing: the record
  // stays at its impossible preset.
  MapSectionLocation loc{0xFFFF, 0, 0};
  const void* data = nullptr;
  UInt32 size = 0;
  // The order matters: the search runs first, then the preset is tested, and the lock comes last.
  // Whichever of them fails, no record is held here and closing the source is the whole cleanup.
  if (MapFindSection(*opened, kMapTagGS, &loc.record, &loc.offset, &loc.length) != errNone || loc.record == 0xFFFF ||
      DStorageMgrLockRecord(*opened, loc.record, &data, &size) != errNone) {
    DStorageMgrClose(*opened);
    return nullptr;
  }
  // The walk checked the section against this record; a record that changed
  // size since then is not trusted.
  if (std::uint32_t{loc.offset} + loc.length > size) {
    DStorageMgrUnlockRecord(*opened, loc.record);
    DStorageMgrClose(*opened);
    return nullptr;
  }
  if (location) *location = loc;
  return static_cast<const UInt8*>(data) + loc.offset;
}

Err MapUnlockNamePool(DataSourceDBOpenRef opened, UInt16 record) {
  MAP_LOCK();
  // The record is unlocked while the source is still open; its result is dropped and only the
  // close is reported.
  DStorageMgrUnlockRecord(opened, record);
  return DStorageMgrClose(opened);
}

Err MapLockSourceRecord(DataSourceDBRef source, UInt16 record, const void** data, UInt32* size,
                        DataSourceDBOpenRef** holder) {
  MAP_LOCK();
  if (!holder || !data) return dmErrInvalidParam;
  *holder = nullptr;
  // The open reference lives on the heap because it must outlast this call. It comes from malloc,
  // so MapUnlockSourceRecord releases it with free.
  auto* open = static_cast<DataSourceDBOpenRef*>(std::malloc(sizeof(DataSourceDBOpenRef)));
  if (!open) return memErrNotEnoughSpace;
  Err err = DStorageMgrOpen(source, open);
  if (err) {
    std::free(open);
    return err;
  }
  err = DStorageMgrLockRecord(*open, record, data, size);
  if (err) {
    // Undoes the steps in reverse: the close still reads the reference, so it must come before the
    // free.
    DStorageMgrClose(*open);
    std::free(open);
    return err;
  }
  *holder = open;
  return errNone;
}

Err MapUnlockSourceRecord(UInt16 record, DataSourceDBOpenRef** holder) {
  MAP_LOCK();
  if (!holder || !*holder) return dmErrInvalidParam;
  DStorageMgrUnlockRecord(**holder, record);
  // The close needs the reference that *holder points to, so the memory is freed only afterwards,
  // whatever code the close returns.
  const Err err = DStorageMgrClose(**holder);
  std::free(*holder);
  *holder = nullptr;
  return err;
}

// ------------------------------------------------------------ bit arrays --

MemHandle RecordIfPresent(DmOpenRef db, UInt16 index) {
  MAP_LOCK();
  const UInt16 count = DmNumRecords(db);
  // The last error is read straight after the count, before another database call can replace it;
  // the count alone does not show whether the call failed.
  if (DmGetLastErr() != errNone || index >= count) return 0;
  LocalID chunk = 0;
  if (DmRecordInfo(db, index, nullptr, nullptr, &chunk) != errNone || chunk == 0) return 0;
  return DmQueryRecord(db, index);
}

namespace {

// Zeroes bytes [from, to) of a record through the database layer.
Err ZeroRange(MemHandle h, UInt32 from, UInt32 to) {
  // An empty or reversed range is a success and touches nothing. Growing from 2 to 5 bytes, for
  // instance, writes three zeros at offset 2.
  if (to <= from) return errNone;
  void* p = MemHandleLock(h);
  if (!p) return mapErrBadData;
  const std::vector<UInt8> zeros(to - from, 0);
  const Err err = DmWrite(p, from, zeros.data(), to - from);
  MemHandleUnlock(h);
  return err;
}

}  // namespace

Err BitRecordResize(DmOpenRef db, UInt16 index, UInt32 bits) {
  MAP_LOCK();
  // Rounds up without adding to bits first: bits + 7 would wrap near the top of the range, where
  // 0xFFFFFFFF bits correctly need 536870912 bytes. 13 bits need 2 bytes.
  const UInt32 bytes = bits / 8 + (bits % 8 ? 1 : 0);
  MemHandle h = RecordIfPresent(db, index);
  if (!h) {
    // Create it; the database layer only appends, so it must land at index.
    DmRemoveRecord(db, index);
    UInt16 at = index;
    h = DmNewRecord(db, &at, bytes);
    if (!h) return bits == 0 ? errNone : (DmGetLastErr() ? DmGetLastErr() : dmErrMemError);
    if (at != index) {
      // The new record landed elsewhere, so it is released and then removed again, leaving no
      // stray record behind.
      DmReleaseRecord(db, at, false);
      DmRemoveRecord(db, at);
      return bits == 0 ? errNone : dmErrIndexOutOfRange;
    }
    DmReleaseRecord(db, at, true);
    return ZeroRange(h, 0, bytes);
  }
  const UInt32 old = MemHandleSize(h);
  if (old != bytes) {
    // The resize may return a different handle, so h is replaced and the old one is not used
    // again.
    h = DmResizeRecord(db, index, bytes);
    if (!h) return bits == 0 ? errNone : (DmGetLastErr() ? DmGetLastErr() : dmErrMemError);
    if (bytes > old) {
      if (Err err = ZeroRange(h, old, bytes)) return err;
    }
  }
  // Also runs when the byte size is unchanged. With 2 bytes and 13 bits, 13 % 8 is 5, the mask
  // becomes 0xF8 and the low three bits of byte 1 are cleared. This keeps a later growth from
  // exposing stale bits.
  if (bits < old * 8 && bits % 8) {
    // Clear the bits from `bits` to the end of the last byte.
    auto* p = static_cast<UInt8*>(MemHandleLock(h));
    if (!p) return mapErrBadData;
    const UInt8 last = static_cast<UInt8>(p[bytes - 1] & (0xFF << (8 - bits % 8)));
    const Err err = DmWrite(p, bytes - 1, &last, 1);
    MemHandleUnlock(h);
    return err;
  }
  return errNone;
}

UInt8 BitRecordTest(DmOpenRef db, UInt16 index, UInt32 bit) {
  MAP_LOCK();
  const MemHandle h = RecordIfPresent(db, index);
  if (!h || bit / 8 >= MemHandleSize(h)) return 0;
  const auto* p = static_cast<const UInt8*>(MemHandleLock(h));
  if (!p) return 0;
  // Bits count from the high end of each byte: bit 10 is in byte 1, shifted right by 5.
  const UInt8 v = (p[bit / 8] >> (7 - bit % 8)) & 1;
  MemHandleUnlock(h);
  return v;
}

Err BitRecordSet(DmOpenRef db, UInt16 index, UInt32 bit, Boolean value) {
  MAP_LOCK();
  MemHandle h = RecordIfPresent(db, index);
  if (!h || bit / 8 >= MemHandleSize(h)) {
    // Bits beyond the record already read as 0, so clearing one needs no record and no growth.
    if (!value) return errNone;
    // For this value bit + 1 would wrap to 0 and ask for an empty record.
    if (bit == 0xFFFFFFFF) return mapErrBadData;
    if (Err err = BitRecordResize(db, index, bit + 1)) return err;
    // The handle is looked up again because the resize may have created or moved the record, and
    // the size check repeats before the byte is touched.
    h = RecordIfPresent(db, index);
    if (!h || bit / 8 >= MemHandleSize(h)) return mapErrBadData;
  }
  auto* p = static_cast<UInt8*>(MemHandleLock(h));
  if (!p) return mapErrBadData;
  // For bit 10 the mask is 0x20. Only that one byte is rewritten, with its other seven bits
  // preserved.
  const UInt8 mask = static_cast<UInt8>(0x80 >> (bit % 8));
  const UInt8 b = static_cast<UInt8>(value ? (p[bit / 8] | mask) : (p[bit / 8] & ~mask));
  const Err err = DmWrite(p, bit / 8, &b, 1);
  MemHandleUnlock(h);
  return err;
}
