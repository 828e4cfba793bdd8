// The handle table behind memory handles and records. Callers hold the
// library lock. Entry pointers are good only until the next allocation (the
// table may move when it grows); keep handles, not entry pointers. An
// entry's data, owner and index change only through the functions here.
#pragma once

#include <cstddef>

#include "map/types.h"

namespace maplib {

// Owner marks of an entry: 0 none (a cleared entry), kNoDatabase for a
// free-standing chunk, otherwise the database's slot number.
constexpr int kNoDatabase = -2;
// The record index of a chunk made for a database but not yet attached.
constexpr UInt16 kUnattachedIndex = 0xDEAD;
constexpr int kTableStep = 1000;
constexpr int kTableLimit = 32000;

struct HandleEntry {
  int owner;
  UInt16 index;
  UInt32 fileOffset;
  UInt32 size;
  UInt32 capacity;  // bytes allocated; shrinking keeps them
  UInt16 lockCount;
  bool inUse;
  bool changed;
  bool busy;
  unsigned char* data;
};

// The entry of a handle inside the table (in use or not), null otherwise.
HandleEntry* EntryAt(MemHandle h);
// The entry when the handle is valid: in use, with data and an owner, and for
// a record an index below its database's record count.
HandleEntry* ValidEntry(MemHandle h);
// A new in-use entry with zero-filled memory of `size` bytes. 0 when the
// table is full or no memory is left (memErrNotEnoughSpace).
MemHandle NewEntry(UInt32 size, int owner, UInt16 index);
// Frees an entry's memory and marks it free. The caller has checked it.
void ReleaseEntry(MemHandle h);
// Resizes a valid entry; new bytes are zero. 513 when growing fails.
Err ResizeEntry(MemHandle h, UInt32 size);
// The in-use entry holding record `index` of database `owner`, 0 if none.
MemHandle FindRecordHandle(int owner, UInt16 index);
// The lowest in-use entry whose data begins at p, 0 if none.
MemHandle FindHandleByData(const void* p);
// The highest entry number in use (-1 before the first allocation).
int HighestEntry();
int TableCapacity();

// Gives an in-use entry a new owner and record index. Every change of an
// entry's owner or index goes through here, so that FindRecordHandle's
// index stays in step with the table.
void SetEntryOwner(MemHandle h, int owner, UInt16 index);

// Marks an entry changed and, for a record, its database.
void MarkEntryChanged(HandleEntry& e);

// Called when a database's slot is freed: unlocked chunks it owns are freed,
// locked ones become free-standing chunks of their holders.
void DetachDatabaseHandles(int owner);
// Called at a database's last close: frees its valid, unlocked records.
void FreeUnlockedRecords(int owner);

}  // namespace maplib
