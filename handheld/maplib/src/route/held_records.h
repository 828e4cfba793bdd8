// Records of scratch databases held locked across calls, so that the hot
// reads and writes of a search reach a record by its address instead of a
// round of record calls each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "map/dm.h"
#include "map/types.h"

namespace maplib::route {

// Only for databases that this code alone changes, and only as a shortcut:
// every call here answers and stores exactly as the plain call named beside
// it would.
//
// Invalidation: a record is held from its first use until it is let go.
// A write that must grow its record lets go of it first and takes the plain
// path (the record may move); ReleaseAll lets go of every record and must run
// before any of the databases is closed. A record's first write goes through
// DmWrite, which marks it (and its database) changed; those marks last until
// the database's last close, so later writes to a held record store directly.
// A record's address may be given out (Address); letting go of such a
// record, and ReleaseAll, move generation() on, and an address is good only
// while the generation is the one it was given out under.
class HeldRecords {
 public:
  HeldRecords() = default;
  HeldRecords(const HeldRecords&) = delete;
  HeldRecords& operator=(const HeldRecords&) = delete;
  ~HeldRecords() { ReleaseAll(); }

  // True when the record is held (so it is present).
  bool Has(DmOpenRef db, UInt16 record) const { return Find(db, record) != nullptr; }
  // RecordRead
  int Read(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, void* out) {
    const Held* r = Find(db, record);
    if (r && std::uint64_t(offset) + length <= r->size) {
      std::memcpy(out, r->data + offset, length);
      return 1;
    }
    return ReadSlow(db, record, offset, length, out);
  }
  int Write(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, const void* data);  // RecordWrite
  // BitRecordTest
  UInt8 TestBit(DmOpenRef db, UInt16 record, UInt32 bit) {
    const Held* r = Find(db, record);
    if (r && bit / 8 < r->size) return (r->data[bit / 8] >> (7 - bit % 8)) & 1;
    return TestBitSlow(db, record, bit);
  }
  // BitRecordSet
  void SetBit(DmOpenRef db, UInt16 record, UInt32 bit, bool value) {
    Held* r = Find(db, record);
    if (r && r->written && bit / 8 < r->size) {
      const UInt8 mask = static_cast<UInt8>(0x80 >> (bit % 8));
      r->data[bit / 8] = static_cast<UInt8>(value ? (r->data[bit / 8] | mask) : (r->data[bit / 8] & ~mask));
      return;
    }
    SetBitSlow(db, record, bit, value);
  }
  void ReleaseAll();
  // The address and size of a record that is held and has at least
  // `minSize` bytes, for a caller that reads it directly and, when `written`
  // comes back true, also writes it directly (DmWrite has marked it
  // changed); null otherwise.
  UInt8* Address(DmOpenRef db, UInt16 record, UInt32 minSize, UInt32* size, bool* written) {
    Held* r = Find(db, record);
    if (!r || r->size < minSize) return nullptr;
    r->shared = true;
    *size = r->size;
    *written = r->written;
    return r->data;
  }
  UInt32 generation() const { return generation_; }
  // The size of a held record; 0 when it is not held.
  UInt32 SizeIfHeld(DmOpenRef db, UInt16 record) const {
    const Held* r = Find(db, record);
    return r ? r->size : 0;
  }
  // Lets go of a record (before a plain call resizes it).
  void Release(DmOpenRef db, UInt16 record) { Forget(db, record); }

 private:
  struct Held {
    MemHandle handle = 0;
    UInt8* data = nullptr;  // null: not held
    UInt32 size = 0;
    bool written = false;  // DmWrite has marked it changed
    bool shared = false;   // its address was given out
  };
  // The held records of one database, by record number.
  struct Database {
    DmOpenRef db = nullptr;
    std::vector<Held> records;
  };

  // The held record (locked on first use); null when it is missing or
  // cannot be held, and the caller takes the plain call.
  Held* Get(DmOpenRef db, UInt16 record);
  // The record when it is held already.
  Held* Find(DmOpenRef db, UInt16 record) const {
    Database* d = memo_[MemoSlot(db)];
    if (!d || d->db != db) d = DatabaseOf(db);
    if (!d || record >= d->records.size()) return nullptr;
    Held& r = d->records[record];
    return r.data ? &r : nullptr;
  }
  int ReadSlow(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, void* out);
  UInt8 TestBitSlow(DmOpenRef db, UInt16 record, UInt32 bit);
  void SetBitSlow(DmOpenRef db, UInt16 record, UInt32 bit, bool value);
  void Forget(DmOpenRef db, UInt16 record);
  // Stores into a held record that holds the bytes.
  static bool Store(Held& r, UInt32 offset, const void* data, UInt32 length);
  Database* DatabaseOf(DmOpenRef db) const;

  std::vector<std::unique_ptr<Database>> databases_;
  // A direct-mapped memo of databases by address: a search moves between a
  // handful of databases for every node. Cleared with databases_.
  static constexpr std::size_t kMemoSize = 64;
  static std::size_t MemoSlot(DmOpenRef db) {
    return (reinterpret_cast<std::uintptr_t>(db) * 0x9E3779B97F4A7C15ull) >> 58;
  }
  mutable Database* memo_[kMemoSize] = {};
  UInt32 generation_ = 0;
};

}  // namespace maplib::route
