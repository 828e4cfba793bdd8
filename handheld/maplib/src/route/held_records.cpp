/*
 * Locks a record on first use and serves later reads, writes and bit operations from its address.
 * The inline calls come here when a record is not yet held, not yet marked written or too short;
 * Get then finds or locks it, and what a held record cannot serve goes to the plain record call.
 * Writes that may resize a record forget it first, so that no lock or old address outlives a move.
 */
#include "route/held_records.h"

#include <cstring>
#include <new>

#include "map/mem.h"
#include "mapdb/mapdb.h"
#include "route/scratch.h"

namespace maplib::route {

HeldRecords::Database* HeldRecords::DatabaseOf(DmOpenRef db) const {
  Database*& m = memo_[MemoSlot(db)];
  // Two databases can share a slot; the comparison rejects the wrong one, and the walk below then
  // gives the slot to the one asked for.
  if (m && m->db == db) return m;
  for (const auto& d : databases_) {
    if (d->db == db) {
      m = d.get();
      return m;
    }
  }
  return nullptr;
}

HeldRecords::Held* HeldRecords::Get(DmOpenRef db, UInt16 record) {
  if (Held* found = Find(db, record)) return found;
  const MemHandle h = PresentRecord(db, record);
  if (!h) return nullptr;
  const UInt32 size = MemHandleSize(h);
  auto* p = static_cast<UInt8*>(MemHandleLock(h));
  if (!p) return nullptr;
  try {
    Database* d = DatabaseOf(db);
    if (!d) {
      databases_.push_back(std::make_unique<Database>());
      d = databases_.back().get();
      d->db = db;
    }
    // May move the entries, so a Held pointer from an earlier call must not be kept across a Get.
    if (record >= d->records.size()) d->records.resize(std::size_t(record) + 1);
    Held& r = d->records[record];
    r = Held{h, p, size, false};
    return &r;
  } catch (const std::bad_alloc&) {
    MemHandleUnlock(h);
    return nullptr;
  }
}

void HeldRecords::Forget(DmOpenRef db, UInt16 record) {
  Held* r = Find(db, record);
  if (!r) return;
  if (r->shared) ++generation_;
  MemHandleUnlock(r->handle);
  *r = Held{};
}

void HeldRecords::ReleaseAll() {
  ++generation_;
  for (Database*& m : memo_) m = nullptr;
  for (const auto& d : databases_) {
    for (const Held& r : d->records) {
      if (r.data) MemHandleUnlock(r.handle);
    }
  }
  databases_.clear();
}

bool HeldRecords::Store(Held& r, UInt32 offset, const void* data, UInt32 length) {
  if (r.written) {
    std::memcpy(r.data + offset, data, length);
    return true;
  }
  if (DmWrite(r.data, offset, data, length) != errNone) return false;
  r.written = true;
  return true;
}

int HeldRecords::ReadSlow(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, void* out) {
  const Held* r = Get(db, record);
  if (!r) return RecordRead(db, record, offset, length, out);
  std::memset(out, 0, length);
  if (offset >= r->size) return 1;
  // Bytes past the record's end stay zero: 10 bytes asked for at offset 6 of an 8-byte record give
  // 2 stored bytes and 8 zeros.
  const UInt32 n = r->size - offset < length ? r->size - offset : length;
  std::memcpy(out, r->data + offset, n);
  return 1;
}

int HeldRecords::Write(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, const void* data) {
  Held* r = Get(db, record);
  // RecordWrite grows a record that is not longer than offset + length.
  if (r && r->size > std::uint64_t(offset) + length) return length ? Store(*r, offset, data, length) : 1;
  // Reached even when the bytes just fit: 4 bytes at offset 4 of an 8-byte record come here, while
  // at offset 3 they are stored directly.
  Forget(db, record);
  return RecordWrite(db, record, offset, length, data);
}

UInt8 HeldRecords::TestBitSlow(DmOpenRef db, UInt16 record, UInt32 bit) {
  const Held* r = Get(db, record);
  if (!r) return BitRecordTest(db, record, bit);
  if (bit / 8 >= r->size) return 0;
  return (r->data[bit / 8] >> (7 - bit % 8)) & 1;
}

void HeldRecords::SetBitSlow(DmOpenRef db, UInt16 record, UInt32 bit, bool value) {
  Held* r = Get(db, record);
  if (r && bit / 8 < r->size) {
    // Bit 0 is the top bit of byte 0, so bit 10 is byte 1 with mask 0x20.
    const UInt8 mask = static_cast<UInt8>(0x80 >> (bit % 8));
    const UInt8 b = static_cast<UInt8>(value ? (r->data[bit / 8] | mask) : (r->data[bit / 8] & ~mask));
    Store(*r, bit / 8, &b, 1);
    return;
  }
  // Beyond the record: BitRecordSet may resize it.
  Forget(db, record);
  BitRecordSet(db, record, bit, value ? 1 : 0);
}

}  // namespace maplib::route
