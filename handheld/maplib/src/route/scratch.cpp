// Temporary databases and records as byte arrays.
#include "route/scratch.h"

#include <cstring>
#include <new>

#include "db/lifecycle.h"
#include "mapdb/mapdb.h"
#include "map/mem.h"
#include "map/str.h"

namespace maplib::route {

// A record counts as present only with a nonzero local id, so an index below the count can still
// be missing.
MemHandle PresentRecord(DmOpenRef db, UInt16 record) {
  if (record >= DmNumRecords(db)) return 0;
  LocalID chunk = 0;
  if (DmRecordInfo(db, record, nullptr, nullptr, &chunk) != errNone || chunk == 0) return 0;
  return DmQueryRecord(db, record);
}

int TempDbCreate(DmOpenRef* db, FolderNames* names) {
  if (!db) return 0;
  *db = nullptr;
  Char name[40];
  for (UInt32 n = 0;; ++n) {
    StrPrintF(name, "QarnTEMP-%lu", static_cast<unsigned long>(n));
    if ((names ? FindDatabaseListed(name, *names) : DmFindDatabase(0, name)) == 0) break;
    // Stops at the last number instead of wrapping to 0 and trying the same names forever.
    if (n == 0xFFFFFFFFu) return 0;
  }
  if (DmCreateDatabase(0, name, kCreatorQarn, kTypeScratch, false) != errNone) return 0;
  // Creation returns only an error code, so the id is looked up by the name just used.
  const LocalID id = DmFindDatabase(0, name);
  if (!id) return 0;
  *db = DmOpenDatabase(0, id, dmModeReadWrite);
  if (!*db) {
    // Without this, a database that was created but could not be opened would be left in the
    // folder.
    DmDeleteDatabase(0, id);
    return 0;
  }
  return 1;
}

void TempDbDelete(DmOpenRef* db) {
  if (!db || !*db) return;
  LocalID id = 0;
  // A scratch database made in this run has no file: it goes without one
  // being written.
  if (DmOpenDatabaseInfo(*db, &id, nullptr, nullptr, nullptr, nullptr) == errNone) {
    CloseAndDeleteDatabase(*db);
  } else {
    DmCloseDatabase(*db);
  }
  *db = nullptr;
}

void TempDbDeleteStale() {
  DmSearchStateType state{};
  bool fresh = true;
  UInt16 card = 0;
  LocalID id = 0;
  while (DmGetNextDatabaseByTypeCreator(fresh, &state, kTypeScratch, kCreatorQarn, false, &card, &id) ==
         errNone) {
    // After a deletion the folder changed: start over. When it fails, go on
    // after this database so the sweep cannot loop on it.
    fresh = DmDeleteDatabase(card, id) == errNone;
  }
}

int EnsureRecordCount(DmOpenRef db, UInt32 n) {
  // Record indexes are 16-bit, so a larger count could never be reached.
  if (n > 0xFFFF) return 0;
  while (DmNumRecords(db) < n) {
    if (DmGetLastErr() != errNone) return 0;
    const MemHandle h = MemHandleNew(0);
    if (!h) return 0;
    // The current count is the index one past the end, so the attach appends: with 3 records it
    // asks for index 3.
    UInt16 at = DmNumRecords(db);
    if (DmAttachRecord(db, &at, h, nullptr) != errNone) {
      // A failed attach leaves the handle with this function, which must free it.
      MemHandleFree(h);
      return 0;
    }
  }
  return 1;
}

int RecordRead(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, void* out) {
  // Zeroing first lets every early return below hand back zeros, a failed lock included.
  std::memset(out, 0, length);
  const MemHandle h = PresentRecord(db, record);
  if (!h) return 1;
  const UInt32 size = MemHandleSize(h);
  if (offset >= size) return 1;
  const auto* p = static_cast<const UInt8*>(MemHandleLock(h));
  if (!p) return 1;
  // Clips the copy to the record's end: size 10, offset 6 and length 8 copy 4 bytes, and the last
  // 4 of out stay zero.
  const UInt32 n = size - offset < length ? size - offset : length;
  std::memcpy(out, p + offset, n);
  MemHandleUnlock(h);
  return 1;
}

int RecordWrite(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, const void* data) {
  // One byte of slack beyond the write; a record cannot pass 65,535 bytes.
  if (offset > kMaxRecordBytes || length > kMaxRecordBytes - offset) return 0;
  // Offset 10 and length 4 ask for 15 bytes. A write ending exactly at 65,535 would ask for
  // 65,536, so the sizes below are capped and that record gets no slack.
  const UInt32 want = offset + length + 1;
  MemHandle h = PresentRecord(db, record);
  if (!h) {
    UInt16 at = record;
    h = DmNewRecord(db, &at, want > kMaxRecordBytes ? kMaxRecordBytes : want);
    if (!h) return 0;
    DmReleaseRecord(db, at, true);
    // The record may land at another index than asked for, as when the index lies past the end; it
    // is then removed and the write fails. Callers therefore append up to the index first, with
    // EnsureRecordCount.
    if (at != record) {
      DmRemoveRecord(db, at);
      return 0;
    }
  } else if (MemHandleSize(h) <= offset + length) {
    const UInt32 old = MemHandleSize(h);
    h = DmResizeRecord(db, record, want > kMaxRecordBytes ? kMaxRecordBytes : want);
    if (!h) return 0;
    void* p = MemHandleLock(h);
    if (!p) return 0;
    // Clears only the bytes added by the growth, so that a gap between the old end and the offset
    // reads as zeros.
    DmSet(p, old, MemHandleSize(h) - old, 0);
    MemHandleUnlock(h);
  }
  if (MemHandleSize(h) < offset + length) return 0;
  void* p = MemHandleLock(h);
  if (!p) return 0;
  // A zero-length write skips DmWrite and succeeds, though the record has already been made or
  // grown by then.
  const Err err = length ? DmWrite(p, offset, data, length) : errNone;
  MemHandleUnlock(h);
  return err == errNone;
}

UInt16 RecordSize(DmOpenRef db, UInt16 record) {
  const MemHandle h = PresentRecord(db, record);
  if (!h) return 0;
  const UInt32 size = MemHandleSize(h);
  // Saturates instead of truncating, since a size of 65,536 cut to 16 bits would read as 0, the
  // answer for a missing record.
  return size > 0xFFFF ? 0xFFFF : static_cast<UInt16>(size);
}

}  // namespace maplib::route
