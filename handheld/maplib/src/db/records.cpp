// The record calls of the database API.
#include "db/records.h"

#include <cstring>

#include "core/dmerror.h"
#include "core/lock.h"
#include "db/kept.h"
#include "mem/handles.h"
#include "platform/bytes.h"

namespace maplib {

// Looks among the handles in memory first and goes to the file only when the record has none.
// filePosition then gives the record's place in the file's entry list, and its data runs from its
// own entry's offset to that of the next entry, or to the end of the file for the last one. With
// 100 and 160 in neighbouring entries, 60 bytes are read.
MemHandle LoadRecord(DbSlot& slot, UInt16 index, Err* err) {
  const int owner = SlotNumber(&slot);
  // A record found in memory leaves *err as it was, which is why Record starts it at errNone.
  if (MemHandle h = FindRecordHandle(owner, index)) return h;
  *err = dmErrInvalidParam;
  if (slot.state != FileState::HasFile || !slot.file || index >= slot.filePosition.size()) return 0;
  Int32 position = slot.filePosition[index];
  if (position < 0 || position >= slot.fileRecords) return 0;
  const UInt32 entry = kHeaderSize + kEntrySize * static_cast<UInt32>(position);
  std::uint8_t word[4];
  if (!ReadAt(slot.file, entry, word, 4)) return 0;
  const UInt32 offset = platform::GetBE32(word);
  UInt32 end = slot.fileSize;
  if (position + 1 < slot.fileRecords) {
    if (!ReadAt(slot.file, entry + kEntrySize, word, 4)) return 0;
    end = platform::GetBE32(word);
  }
  // This has to come before the unsigned subtraction: an offset of 160 with an end of 100 would
  // wrap to a huge size. Equal values pass and give an empty record.
  if (offset > end || end > slot.fileSize) return 0;
  MemHandle h = NewEntry(end - offset, owner, index);
  if (!h) {
    *err = memErrNotEnoughSpace;
    return 0;
  }
  HandleEntry* e = EntryAt(h);
  e->fileOffset = offset;
  // The entry already carries this owner and index, so a failed read must release it; otherwise
  // the next FindRecordHandle could return a record without its data.
  if (!ReadAt(slot.file, offset, e->data, end - offset)) {
    ReleaseEntry(h);
    return 0;
  }
  *err = errNone;
  return h;
}

}  // namespace maplib

using namespace maplib;

namespace {

// The open database of a reference, with the last error set to 515 when
// there is none.
DbSlot* Open(DmOpenRef db) {
  DbSlot* s = OpenSlot(db);
  if (!s) SetDmLastErr(dmErrInvalidParam);
  return s;
}

// The record's handle (loaded when needed), 0 with the last error set.
MemHandle Record(DbSlot* s, UInt16 index) {
  if (index >= s->numRecords) {
    SetDmLastErr(dmErrIndexOutOfRange);
    return 0;
  }
  Err err = errNone;
  MemHandle h = LoadRecord(*s, index, &err);
  if (!h) SetDmLastErr(err);
  return h;
}

// The in-use entry whose data begins at recordP when [offset, offset+count)
// lies inside it, else null.
HandleEntry* EntryForRange(const void* recordP, UInt32 offset, std::uint64_t count) {
  MemHandle h = FindHandleByData(recordP);
  HandleEntry* e = EntryAt(h);
  // The sum is taken in 64 bits so that it cannot wrap: offset 0xFFFFFFF0 with count 0x20 gives
  // 0x100000010 and is refused, while 32 bits would give 0x10 and might pass.
  if (!e || static_cast<std::uint64_t>(offset) + count > e->size) return nullptr;
  return e;
}

}  // namespace

MAP_API MemHandle DmQueryRecord(DmOpenRef db, UInt16 index) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  return s ? Record(s, index) : 0;
}

MAP_API MemHandle DmGetRecord(DmOpenRef db, UInt16 index) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  MemHandle h = s ? Record(s, index) : 0;
  // DmReleaseRecord clears this mark; DmQueryRecord returns the same handle without setting it.
  if (h) EntryAt(h)->busy = true;
  return h;
}

MAP_API Err DmReleaseRecord(DmOpenRef db, UInt16 index, Boolean dirty) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  if (!s) return dmErrInvalidParam;
  // Going through Record means that a record not in memory is loaded even to be released, and a
  // failed load is reported as the result.
  MemHandle h = Record(s, index);
  if (!h) return DmLastErr();
  HandleEntry* e = EntryAt(h);
  e->busy = false;
  if (dirty) MarkEntryChanged(*e);
  return errNone;
}

MAP_API MemHandle DmNewHandle(DmOpenRef db, UInt32 size) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  if (!s) return 0;
  // The chunk belongs to the database but is no record yet; Attach accepts it by this index.
  MemHandle h = NewEntry(size, SlotNumber(s), kUnattachedIndex);
  if (!h) SetDmLastErr(dmErrMemError);
  return h;
}

namespace {

// Appends the chunk as the last record, so its index is the old record count: with 3 records it
// becomes record 3 and the count 4. The value the caller has in *at is not read, only overwritten.
Err Attach(DbSlot* s, UInt16* at, MemHandle newH) {
  const int owner = SlotNumber(s);
  HandleEntry* e = EntryAt(newH);
  // Only a chunk that is no record yet can become one: a free-standing chunk
  // or one made for this database by DmNewHandle.
  if (!e || !e->inUse || !e->data ||
      !(e->owner == kNoDatabase || (e->owner == owner && e->index == kUnattachedIndex)))
    return dmErrInvalidParam;
  // Record counts are handed out as UInt16, so 65535 records is the limit and 65534 the highest
  // index.
  if (s->numRecords == 0xFFFF) return dmErrMemError;
  SetEntryOwner(newH, owner, s->numRecords);
  ++s->numRecords;
  // Keeps filePosition in step with the record numbers; -1 makes LoadRecord refuse to look for the
  // record in the file.
  s->filePosition.push_back(-1);
  MarkEntryChanged(*e);
  if (at) *at = e->index;
  return errNone;
}

}  // namespace

MAP_API Err DmAttachRecord(DmOpenRef db, UInt16* at, MemHandle newH, MemHandle*) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  if (!s) return dmErrInvalidParam;
  Err err = Attach(s, at, newH);
  SetDmLastErr(err);
  return err;
}

MAP_API MemHandle DmNewRecord(DmOpenRef db, UInt16* at, UInt32 size) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  if (!s) return 0;
  MemHandle h = NewEntry(size, SlotNumber(s), kUnattachedIndex);
  if (!h) {
    SetDmLastErr(dmErrMemError);
    return 0;
  }
  EntryAt(h)->busy = true;
  Err err = Attach(s, at, h);
  SetDmLastErr(err);
  if (err) {
    // The chunk was made in this call and the caller has not seen its handle, so it is released
    // here. DmAttachRecord instead leaves a refused chunk with its caller.
    ReleaseEntry(h);
    return 0;
  }
  return h;
}

// Removes the record and closes the gap in both numberings. Removing record 2 of 5 turns the
// handles of records 3 and 4 into 2 and 3, and takes element 2 out of filePosition, so each later
// record still finds its own data.
MAP_API Err DmRemoveRecord(DmOpenRef db, UInt16 index) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  if (!s) return dmErrInvalidParam;
  if (index >= s->numRecords) {
    SetDmLastErr(dmErrIndexOutOfRange);
    return dmErrIndexOutOfRange;
  }
  const int owner = SlotNumber(s);
  DropKept(*s);
  if (MemHandle h = FindRecordHandle(owner, index)) {
    HandleEntry* e = EntryAt(h);
    if (e->lockCount > 0) {
      // Its holder keeps the memory, as a chunk that belongs to no record.
      SetEntryOwner(h, kNoDatabase, 0);
      e->busy = false;
    } else {
      ReleaseEntry(h);
    }
  }
  // Later records move down by one and keep their place in the file.
  for (int i = 1; i <= HighestEntry(); ++i) {
    HandleEntry* e = EntryAt(static_cast<MemHandle>(i));
    if (e && e->inUse && e->owner == owner && e->index > index && e->index < s->numRecords)
      SetEntryOwner(static_cast<MemHandle>(i), owner, static_cast<UInt16>(e->index - 1));
  }
  if (index < s->filePosition.size())
    s->filePosition.erase(s->filePosition.begin() + index);
  // The count goes down only after the loop, which compares against the old one: with 5 records,
  // the handle of record 4 would fail a test against 4 and keep its old number.
  --s->numRecords;
  s->changed = true;
  return errNone;
}

MAP_API MemHandle DmResizeRecord(DmOpenRef db, UInt16 index, UInt32 newSize) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  if (!s) return 0;
  MemHandle h = Record(s, index);
  if (!h) return 0;
  // Record has loaded the data by now, so the resize works on the copy in memory, and success
  // returns the same handle.
  Err err = ResizeEntry(h, newSize);
  SetDmLastErr(err);
  return err ? 0 : h;
}

MAP_API Err DmWrite(void* recordP, UInt32 offset, const void* src, UInt32 bytes) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  HandleEntry* e = EntryForRange(recordP, offset, bytes);
  if (!e || (!src && bytes)) {
    SetDmLastErr(dmErrInvalidParam);
    return dmErrInvalidParam;
  }
  // memmove allows src to lie inside the same record. With a count of zero a null src is accepted
  // and nothing is copied.
  if (bytes) std::memmove(e->data + offset, src, bytes);
  MarkEntryChanged(*e);
  return errNone;
}

MAP_API Err DmSet(void* recordP, UInt32 offset, UInt32 bytes, UInt8 value) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  HandleEntry* e = EntryForRange(recordP, offset, bytes);
  if (!e) {
    SetDmLastErr(dmErrInvalidParam);
    return dmErrInvalidParam;
  }
  if (bytes) std::memset(e->data + offset, value, bytes);
  if (e->owner > 0) {
    if (DbSlot* slot = SlotAtNumber(e->owner)) DropKept(*slot);
  }
  return errNone;
}

MAP_API Err DmStrCopy(void* recordP, UInt32 offset, const Char* src) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  // The added 1 is the terminating zero: a text of 4 characters needs 5 bytes from offset on.
  HandleEntry* e = src ? EntryForRange(recordP, offset, std::strlen(src) + 1) : nullptr;
  if (!e) {
    SetDmLastErr(dmErrInvalidParam);
    return dmErrInvalidParam;
  }
  std::memmove(e->data + offset, src, std::strlen(src) + 1);
  return errNone;
}

MAP_API UInt16 DmNumRecords(DmOpenRef db) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  // Without an open database the error code itself comes back as the number, so a caller tells it
  // from a real count by the last error.
  return s ? s->numRecords : dmErrInvalidParam;
}

MAP_API Err DmRecordInfo(DmOpenRef db, UInt16 index, UInt16* attr, UInt32* uniqueID, LocalID* chunkID) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = Open(db);
  if (!s) return dmErrInvalidParam;
  if (index >= s->numRecords) {
    SetDmLastErr(dmErrIndexOutOfRange);
    return dmErrIndexOutOfRange;
  }
  // These values are the same for every valid index; nothing is looked up, and the record is not
  // loaded.
  if (attr) *attr = 0x40;
  if (uniqueID) *uniqueID = 1;
  if (chunkID) *chunkID = 1;
  return errNone;
}
