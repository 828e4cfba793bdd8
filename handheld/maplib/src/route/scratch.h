// Routing's scratch storage: temporary handheld databases (type 'TEMP',
// creator 'Qarn') whose records serve as growable byte arrays, bit sets and
// the blocks of a binary min-heap. Keeping the working data in records
// bounds a search by storage rather than by one large memory block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "map/dm.h"
#include "db/folder_names.h"
#include "map/types.h"
#include "route/heap_places.h"

namespace maplib::route {

// Largest size of one record: a record's size is a 16-bit number.
inline constexpr UInt32 kMaxRecordBytes = 65535;

// Creates QarnTEMP-<n> for the first n that is not found, opens it
// read-write and stores the open reference. 1 on success; 0 (and a null
// handle) when it cannot be created or found again. With `names` (a listing
// of the folder's QarnTEMP-* entries, see ScratchFolderNames) a name that
// neither the database table nor the listing holds is taken without a
// look for its file.
int TempDbCreate(DmOpenRef* db, FolderNames* names = nullptr);
// The listing for TempDbCreate's names.
inline FolderNames ScratchFolderNames() { return FolderNames(u"QarnTEMP-*"); }
// Closes and deletes a temporary database; the handle becomes null. A null
// handle does nothing.
void TempDbDelete(DmOpenRef* db);
// Deletes every 'TEMP'/'Qarn' database of the active folder (left behind
// by an earlier run); one that cannot be deleted is passed over.
void TempDbDeleteStale();

// Appends empty records until the database has n; 0 when an append fails.
int EnsureRecordCount(DmOpenRef db, UInt32 n);
// Reads `length` bytes at `offset` of a record into out, zero-filling what
// the record does not hold (a missing record reads as zeros). Returns 1.
int RecordRead(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, void* out);
// Writes bytes into a record, first growing it (zero-filled) to
// offset + length + 1 bytes when it is not longer than offset + length.
// Returns 0 when the record cannot be made (or would pass 65,535 bytes).
int RecordWrite(DmOpenRef db, UInt16 record, UInt32 offset, UInt32 length, const void* data);
// The record's handle when it is present: below the count, with record
// information and a local id; 0 when missing.
MemHandle PresentRecord(DmOpenRef db, UInt16 record);
// The record's size; 0 when missing.
UInt16 RecordSize(DmOpenRef db, UInt16 record);

// A binary min-heap of (value, key) pairs, numbered from 1. Entries 0..511
// live in a 4096-byte memory block, the rest in 4096-byte records of a
// temporary database: entry i at offset (i mod 512) x 8 of block i / 512.
// Equal keys: a climbing entry stops below an equal parent, a sinking one
// swaps with an equal child, so ties resolve as the heap rules make them.
struct HeapEntry {
  UInt32 value = 0;
  UInt32 key = 0;
};
class Heap {
 public:
  Heap() = default;
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap() { Destroy(); }

  // 1 on success; 0 when the block or the database cannot be made. `names`
  // as for TempDbCreate.
  int Create(FolderNames* names = nullptr);
  void Destroy();
  bool valid() const { return block_ != 0 && db_ != nullptr; }

  UInt32 Count() const { return count_; }
  // A push that cannot grow the storage is dropped (count unchanged);
  // returns 0 then.
  int Push(UInt32 value, UInt32 key);
  void Pop();
  HeapEntry Top() const;  // zeros when empty
  void ReplaceTop(UInt32 value, UInt32 key);
  // The index of the pair by a walk that skips subtrees whose keys exceed
  // the wanted key; 0 when absent.
  UInt32 Find(UInt32 value, UInt32 key) const;
  // Linear scan from entry 1; 0 when absent.
  UInt32 FindByValue(UInt32 value) const;
  void ChangeKey(UInt32 index, UInt32 key);
  HeapEntry Read(UInt32 index) const {
    const UInt32 block = index / kBlockEntries;
    if (block < blocks_.size()) {
      const UInt8* p = blocks_[block] + (index % kBlockEntries) * 8;
      HeapEntry e;
      std::memcpy(&e.value, p, 4);
      std::memcpy(&e.key, p + 4, 4);
      return e;
    }
    return ReadUnheld(index);
  }
  // Stores an entry; a value stored where the heap already holds it
  // elsewhere makes the finds walk the heap from then on.
  void Write(UInt32 index, HeapEntry e);
  // Sifts every entry from 2 to the count up in turn.
  void Rebuild();

 private:
  static constexpr UInt32 kBlockEntries = 512;
  HeapEntry ReadUnheld(UInt32 index) const;
  void SiftUp(UInt32 index, HeapEntry e);
  void SiftDown(UInt32 index, HeapEntry e);
  // Stores an entry and notes its place.
  void Put(UInt32 index, HeapEntry e) {
    const UInt32 block = index / kBlockEntries;
    if (block < blocks_.size() && marked_[block]) {
      UInt8* p = blocks_[block] + (index % kBlockEntries) * 8;
      std::memcpy(p, &e.value, 4);
      std::memcpy(p + 4, &e.key, 4);
      places_.Note(e.value, index);
      return;
    }
    PutSlow(index, e);
  }
  void PutSlow(UInt32 index, HeapEntry e);
  // The place of the value when the heap holds it there, 0 otherwise.
  UInt32 Holds(UInt32 value) const;
  // A value about to enter at `index`: a copy held elsewhere turns the
  // places off.
  void Entering(UInt32 value, UInt32 index);

  // The address of block b while it is held locked, null otherwise.
  UInt8* Block(UInt32 b) const { return b < blocks_.size() ? blocks_[b] : nullptr; }
  // Locks a new block for the heap's life and keeps its address.
  void KeepLocked(MemHandle h);

  UInt32 count_ = 0;
  MemHandle block_ = 0;
  DmOpenRef db_ = nullptr;
  // Every block (the memory block, then the database's records in order)
  // stays locked while the heap exists, so that an entry is reached by its
  // address rather than by a round of record calls; the entries themselves
  // live only in the blocks. Unlocked before the blocks are freed.
  std::vector<MemHandle> held_;
  std::vector<UInt8*> blocks_;
  // Per held block: the memory block, or a record block that DmWrite has
  // marked changed. The mark lasts until the database's last close, so
  // later writes to the block store directly.
  std::vector<UInt8> marked_;
  // Blocks 0 .. markedPrefix_ - 1 are all held and marked.
  std::size_t markedPrefix_ = 0;
  // Where each value sits, while every value is in the heap at most once.
  HeapPlaces places_;
};

}  // namespace maplib::route
