// The database table: 1000 slots for the process, slot 0 never used. Callers
// hold the library lock.
#pragma once

#include <string>
#include <vector>

#include "map/dm.h"

namespace maplib {

constexpr int kSlotCount = 1000;
constexpr int kHighestSlot = kSlotCount - 1;
// Characters of a name or folder without the terminator.
constexpr std::size_t kMaxPathChars = dmPathLength - 1;

// Byte layout of a database file.
constexpr UInt32 kHeaderSize = 78;
constexpr UInt32 kEntrySize = 8;
constexpr UInt32 kNameField = 32;
constexpr UInt32 kTypeOffset = 60;
constexpr UInt32 kCreatorOffset = 64;
constexpr UInt32 kCountOffset = 76;

enum class FileState : UInt8 {
  Free,       // the slot holds no database
  Unwritten,  // created in this run; no file until the first last close
  HasFile,    // its file is `folder` + "\" + `foundName`
};

struct DbSlot {
  FileState state = FileState::Free;
  HANDLE file = nullptr;        // the file, open for reading while the database is open
  std::u16string name;          // current name: the name write-back writes
  LocalID localId = 0;
  UInt16 openCount = 0;
  UInt32 fileSize = 0;          // taken when the file is opened
  UInt16 numRecords = 0;
  std::u16string foundName;     // the name of the file on disk (found, created or last written)
  std::u16string folder;        // the active folder when the slot was made
  bool changed = false;         // changed since the last write-back (or never written)
  UInt32 type = 0;              // type and creator of a database created in this run
  UInt32 creator = 0;
  // Where each record lies in the file: the entry of the file's record list
  // it came from, -1 for a record added since. Removing a record removes its
  // element, so later records keep reading their own data.
  std::vector<Int32> filePosition;
  UInt16 fileRecords = 0;       // entries in the file's record list when opened
  bool keepRecords = false;     // a write-back failed: the records in memory are the database
};

// The slot of a slot number that holds a database, null otherwise.
DbSlot* SlotAtNumber(int number);
// The slot of a number from 1 to 999 in any state.
DbSlot& SlotRefAt(int number);
// The slot of a local id (1 to 999, not free), null otherwise.
DbSlot* SlotById(LocalID id);
// The slot an open reference points at (any state), null for an address
// that is no slot of the table.
DbSlot* SlotFromRef(DmOpenRef ref);
// The slot of an open reference when its database is open, null otherwise.
DbSlot* OpenSlot(DmOpenRef ref);
int SlotNumber(const DbSlot* slot);
DmOpenRef RefOf(DbSlot* slot);

// The slot whose current name equals `name` (with letter case), 0 if none.
int FindSlotByName(const std::u16string& name);
// Takes the lowest free slot, cleared; 0 when the table is full (the highest
// slot in use is 999, even when a lower one is free).
int AllocateSlot();
// Frees a slot: its record handles are let go (see DetachDatabaseHandles).
void FreeSlot(int number);
int HighestSlot();

// The active folder.
const std::u16string& ActiveFolder();
void SetActiveFolder(std::u16string folder);

// Splits a name at its last backslash: the part before becomes the active
// folder, the rest is returned. False when a part is too long.
bool SplitName(const std::u16string& full, std::u16string* leaf);

// folder + "\" + name.
std::u16string JoinPath(const std::u16string& folder, const std::u16string& name);
// The file of a slot on disk.
std::u16string FilePath(const DbSlot& slot);

// Opens a file for reading, sharing reads, existing files only.
HANDLE OpenForRead(const std::u16string& path);
// Reads exactly `count` bytes at `offset`; false on any shortfall.
bool ReadAt(HANDLE file, UInt32 offset, void* buffer, UInt32 count);
// Reads up to `count` bytes at `offset`; returns the bytes read.
UInt32 ReadUpTo(HANDLE file, UInt32 offset, void* buffer, UInt32 count);

}  // namespace maplib
