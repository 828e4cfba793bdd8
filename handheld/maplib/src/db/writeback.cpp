// Opening, closing and writing back databases.
#include <cstring>
#include <vector>

#include "core/dmerror.h"
#include "core/lock.h"
#include "db/lifecycle.h"
#include "db/kept.h"
#include "db/records.h"
#include "mem/handles.h"
#include "platform/bytes.h"
#include "platform/wtext.h"

namespace maplib {
namespace {

// The temporary file of a write-back: the name with a suffix that is neither
// ".pdb" nor ".rte", so that no search ever takes it for a database.
constexpr char16_t kTempSuffix[] = u".new";

void ResetFilePositions(DbSlot& slot, UInt16 count) {
  slot.fileRecords = count;
  slot.filePosition.resize(count);
  for (UInt16 i = 0; i < count; ++i) slot.filePosition[i] = i;
}

bool WriteAll(HANDLE file, const void* data, UInt32 size) {
  DWORD done = 0;
  return WriteFile(file, data, size, &done, nullptr) && done == size;
}

}  // namespace

Err OpenSlotDatabase(DbSlot& slot) {
  if (slot.openCount > 0) {
    if (slot.openCount == 0xFFFF) return dmErrCantOpen;
    ++slot.openCount;
    return errNone;
  }
  if (slot.state == FileState::Unwritten) {
    slot.openCount = 1;
    return errNone;
  }
  HANDLE file = OpenForRead(FilePath(slot));
  if (!file) return dmErrCantOpen;
  slot.file = file;
  DWORD size = GetFileSize(file, nullptr);
  slot.fileSize = size == INVALID_FILE_SIZE ? 0 : size;
  if (!slot.keepRecords) {
    // A file too short to hold its record count opens with no records.
    std::uint8_t count[2];
    slot.numRecords = ReadAt(file, kCountOffset, count, 2) ? platform::GetBE16(count) : 0;
    ResetFilePositions(slot, slot.numRecords);
  }
  slot.openCount = 1;
  return errNone;
}

Err WriteBack(DbSlot& slot) {
  const UInt16 n = slot.numRecords;
  const bool had_file = slot.state == FileState::HasFile;
  std::vector<std::uint8_t> head(kHeaderSize + kEntrySize * n, 0);

  if (had_file) {
    // The header fields are kept as read, and attribute bytes and unique ids
    // stay with the records that came from the file. None of them is needed
    // to read the records, so what a short file lacks is written as zeros.
    if (!slot.file) return dmErrInvalidParam;
    ReadUpTo(slot.file, 0, head.data(), kHeaderSize);
    std::vector<std::uint8_t> list(kEntrySize * slot.fileRecords, 0);
    if (!list.empty()) ReadUpTo(slot.file, kHeaderSize, list.data(), static_cast<UInt32>(list.size()));
    for (UInt16 i = 0; i < n && i < slot.filePosition.size(); ++i) {
      Int32 p = slot.filePosition[i];
      if (p >= 0 && p < slot.fileRecords)
        std::memcpy(&head[kHeaderSize + kEntrySize * i + 4], &list[kEntrySize * static_cast<UInt32>(p) + 4], 4);
    }
  }
  // Every record must be in memory before the old file goes.
  std::vector<MemHandle> records(n);
  for (UInt16 i = 0; i < n; ++i) {
    Err err = errNone;
    records[i] = LoadRecord(slot, i, &err);
    if (!records[i]) return err;
  }

  std::string name = platform::Narrow(slot.name);
  std::memset(head.data(), 0, kNameField);
  std::memcpy(head.data(), name.data(), name.size() < kNameField ? name.size() : kNameField - 1);
  if (!had_file) {
    platform::PutBE32(&head[kTypeOffset], slot.type);
    platform::PutBE32(&head[kCreatorOffset], slot.creator);
  }
  platform::PutBE16(&head[kCountOffset], n);
  std::uint64_t offset = head.size();
  for (UInt16 i = 0; i < n; ++i) {
    if (offset > 0xFFFFFFFFu) return dmErrCantCreate;
    platform::PutBE32(&head[kHeaderSize + kEntrySize * i], static_cast<UInt32>(offset));
    offset += EntryAt(records[i])->size;
  }
  if (offset > 0xFFFFFFFFu) return dmErrCantCreate;

  // The reading handle goes first: the old file is replaced below.
  if (slot.file) {
    CloseHandle(slot.file);
    slot.file = nullptr;
  }
  const std::u16string target = JoinPath(slot.folder, slot.name);
  const std::u16string temp = target + kTempSuffix;
  HANDLE out = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return dmErrCantCreate;
  bool ok = WriteAll(out, head.data(), static_cast<UInt32>(head.size()));
  for (UInt16 i = 0; ok && i < n; ++i) {
    const HandleEntry* e = EntryAt(records[i]);
    ok = WriteAll(out, e->data, e->size);
  }
  ok = CloseHandle(out) && ok;
  if (!ok || !MoveFileExW(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    DeleteFileW(temp.c_str());
    return dmErrCantCreate;
  }

  // The new file is in place.
  for (UInt16 i = 0; i < n; ++i) EntryAt(records[i])->changed = false;
  Err result = errNone;
  // After a rename the file of the old name goes, unless it is the new file
  // itself under another letter case.
  if (had_file && !platform::WideEqualsNoCase(slot.foundName, slot.name)) {
    const std::u16string old = JoinPath(slot.folder, slot.foundName);
    if (!DeleteFileW(old.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) result = dmErrMemError;
  }
  slot.foundName = slot.name;
  slot.state = FileState::HasFile;
  slot.keepRecords = false;
  ResetFilePositions(slot, n);
  return result;
}

Err CloseSlotDatabase(DbSlot& slot) {
  if (slot.state == FileState::Free || slot.openCount == 0) return dmErrInvalidParam;
  if (slot.openCount > 1) {
    --slot.openCount;
    return errNone;
  }
  DropKept(slot);
  Err err = errNone;
  if (slot.changed) {
    err = WriteBack(slot);
    // Written (dmErrMemError: written, an old file of another letter case
    // not removed): the file now holds what memory holds, and the next last
    // close writes only after a new change.
    if (!err || err == dmErrMemError) slot.changed = false;
    if (err && err != dmErrMemError) {
      // Nothing was replaced: the old file (if any) is as it was, and the
      // records stay in memory for the next last close.
      if (slot.file) {
        CloseHandle(slot.file);
        slot.file = nullptr;
      }
      slot.keepRecords = true;
      slot.openCount = 0;
      return err;
    }
  }
  FreeUnlockedRecords(SlotNumber(&slot));
  if (slot.file) {
    CloseHandle(slot.file);
    slot.file = nullptr;
  }
  slot.openCount = 0;
  return err;
}

}  // namespace maplib

using namespace maplib;

MAP_API DmOpenRef DmOpenDatabase(UInt16, LocalID dbID, UInt16) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = SlotById(dbID);
  Err err = s ? OpenSlotDatabase(*s) : dmErrCantOpen;
  SetDmLastErr(err);
  return err ? nullptr : RefOf(s);
}

MAP_API Err DmCloseDatabase(DmOpenRef db) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = SlotFromRef(db);
  Err err = s ? CloseSlotDatabase(*s) : dmErrInvalidParam;
  SetDmLastErr(err);
  return err;
}
