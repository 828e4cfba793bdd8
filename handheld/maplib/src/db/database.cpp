// Creating, finding, deleting, describing and renaming databases.
#include <cstring>

#include "core/dmerror.h"
#include "core/lock.h"
#include "db/folder_names.h"
#include "db/lifecycle.h"
#include "db/table.h"
#include "mem/handles.h"
#include "platform/bytes.h"
#include "platform/wtext.h"

using namespace maplib;

namespace {

Err Fail(Err err) {
  SetDmLastErr(err);
  return err;
}

Err CreateDatabase(const std::u16string& full, UInt32 creator, UInt32 type, Boolean resDB) {
  if (resDB) return Fail(dmErrNotSupported);
  std::u16string name;
  if (!SplitName(full, &name) || name.empty()) return Fail(dmErrInvalidParam);
  if (FindSlotByName(name)) return Fail(dmErrAlreadyExists);
  int number = AllocateSlot();
  if (!number) return Fail(mapErrTableFull);
  DbSlot& s = SlotRefAt(number);
  s.state = FileState::Unwritten;
  s.name = name;
  s.foundName = name;
  s.folder = ActiveFolder();
  s.creator = creator;
  s.type = type;
  s.changed = true;
  return errNone;
}

// A closed database known only by its file, whose file is gone. A database
// that is open, has never been written or keeps its records in memory
// after a failed write-back is still there whatever the folder holds.
bool FileVanished(const DbSlot& s) {
  if (s.state != FileState::HasFile || s.openCount > 0 || s.keepRecords) return false;
  HANDLE file = OpenForRead(FilePath(s));
  if (!file) return true;
  CloseHandle(file);
  return false;
}

LocalID FindDatabase(const std::u16string& full, FolderNames* listing = nullptr) {
  if (full.empty()) return 0;
  std::u16string name;
  if (!SplitName(full, &name)) {
    Fail(dmErrInvalidParam);
    return 0;
  }
  if (name.empty()) {
    Fail(dmErrCantFind);
    return 0;
  }
  if (int number = FindSlotByName(name)) {
    if (!FileVanished(SlotRefAt(number))) return static_cast<LocalID>(number);
    // The file was moved or removed behind the table's back (a rename in a
    // file dialog): the slot would name a database that is not there, and
    // the name may now belong to a file elsewhere.
    FreeSlot(number);
  }
  if (listing && !listing->MayHold(name)) {
    // What the failed open below would leave, without the open.
    Fail(HighestSlot() >= kHighestSlot ? mapErrTableFull : dmErrCantFind);
    return 0;
  }
  int number = AllocateSlot();
  if (!number) {
    Fail(mapErrTableFull);
    return 0;
  }
  DbSlot& s = SlotRefAt(number);
  s.state = FileState::HasFile;
  s.name = name;
  s.foundName = name;
  s.folder = ActiveFolder();
  HANDLE file = OpenForRead(FilePath(s));
  if (!file) {
    FreeSlot(number);
    Fail(dmErrCantFind);
    return 0;
  }
  CloseHandle(file);
  return static_cast<LocalID>(number);
}

// Reads the first bytes of a database's file, up to the whole header.
// 518 when the file cannot be opened.
Err ReadHeader(const DbSlot& s, std::uint8_t (&head)[kHeaderSize], UInt32* got, UInt32* fileSize) {
  HANDLE file = OpenForRead(FilePath(s));
  if (!file) return dmErrCantOpen;
  *got = ReadUpTo(file, 0, head, kHeaderSize);
  if (fileSize) {
    DWORD size = GetFileSize(file, nullptr);
    *fileSize = size == INVALID_FILE_SIZE ? 0 : size;
  }
  CloseHandle(file);
  return errNone;
}

// True when a file of that name lies in the folder (letter case ignored).
bool FileExists(const std::u16string& folder, const std::u16string& name) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(JoinPath(folder, name).c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return false;
  FindClose(h);
  return true;
}

}  // namespace

MAP_API Err DmCreateDatabase(UInt16, const Char* name, UInt32 creator, UInt32 type, Boolean resDB) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  if (resDB) return Fail(dmErrNotSupported);
  if (!name) return Fail(dmErrInvalidParam);
  return CreateDatabase(platform::Widen(name), creator, type, resDB);
}

MAP_API Err DmCreateDatabase(UInt16, const WChar* name, UInt32 creator, UInt32 type, Boolean resDB) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  if (resDB) return Fail(dmErrNotSupported);
  if (!name) return Fail(dmErrInvalidParam);
  // The wide form goes through 8-bit text like every other name.
  return CreateDatabase(platform::Widen(platform::Narrow(name)), creator, type, resDB);
}

MAP_API LocalID DmFindDatabase(UInt16, const Char* name) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  return name ? FindDatabase(platform::Widen(name)) : 0;
}

MAP_API LocalID DmFindDatabase(UInt16, const WChar* name) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  return name ? FindDatabase(platform::Widen(platform::Narrow(name))) : 0;
}

LocalID maplib::FindDatabaseListed(const Char* name, FolderNames& listing) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  return name ? FindDatabase(platform::Widen(name), &listing) : 0;
}

MAP_API Err DmDeleteDatabase(UInt16, LocalID dbID) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = SlotById(dbID);
  if (!s) return Fail(dmErrInvalidParam);
  if (s->openCount > 0) return Fail(dmErrDatabaseOpen);
  if (!DeleteFileW(FilePath(*s).c_str())) return Fail(dmErrMemError);
  FreeSlot(static_cast<int>(dbID));
  return errNone;
}

Err maplib::CloseAndDeleteDatabase(DmOpenRef db) {
  MAP_LOCK();
  DbSlot* s = OpenSlot(db);
  if (s && s->state == FileState::Unwritten && s->openCount == 1) {
    // Nothing of it is on disk: let go of its records as the last close
    // does, then of the slot as the delete does.
    SetDmLastErr(errNone);
    s->openCount = 0;
    FreeUnlockedRecords(SlotNumber(s));
    FreeSlot(SlotNumber(s));
    return errNone;
  }
  const LocalID id = s ? s->localId : 0;
  DmCloseDatabase(db);
  return DmDeleteDatabase(0, id);
}

MAP_API Err DmDatabaseInfo(UInt16, LocalID dbID, Char* name, UInt16* attributes, UInt16* version,
                           UInt32* crDate, UInt32* modDate, UInt32* bckUpDate, UInt32* modNum,
                           LocalID* appInfoID, LocalID* sortInfoID, UInt32* type, UInt32* creator) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = SlotById(dbID);
  if (!s) return Fail(dmErrInvalidParam);
  if (name) platform::NarrowInto(name, dmDBNameBufferSize, s->name);
  struct Field16 {
    UInt16* out;
    UInt32 at;
  } f16[] = {{attributes, 32}, {version, 34}};
  struct Field32 {
    UInt32* out;
    UInt32 at;
  } f32[] = {{crDate, 36}, {modDate, 40}, {bckUpDate, 44}, {modNum, 48},
             {appInfoID, 52}, {sortInfoID, 56}, {type, kTypeOffset}, {creator, kCreatorOffset}};
  bool wanted = false;
  for (auto& f : f16) wanted = wanted || f.out;
  for (auto& f : f32) wanted = wanted || f.out;
  if (!wanted) return errNone;

  if (s->state == FileState::Unwritten) {
    // No file yet: what the database will be written with.
    for (auto& f : f16)
      if (f.out) *f.out = 0;
    for (auto& f : f32)
      if (f.out) *f.out = 0;
    if (type) *type = s->type;
    if (creator) *creator = s->creator;
    return errNone;
  }
  std::uint8_t head[kHeaderSize];
  UInt32 got = 0;
  if (Err err = ReadHeader(*s, head, &got, nullptr)) return Fail(err);
  for (auto& f : f16)
    if (f.out && f.at + 2 > got) return Fail(dmErrInvalidParam);
  for (auto& f : f32)
    if (f.out && f.at + 4 > got) return Fail(dmErrInvalidParam);
  for (auto& f : f16)
    if (f.out) *f.out = platform::GetBE16(head + f.at);
  for (auto& f : f32)
    if (f.out) *f.out = platform::GetBE32(head + f.at);
  return errNone;
}

MAP_API Err DmSetDatabaseInfo(UInt16, LocalID dbID, const Char* name, const UInt16*, const UInt16*,
                              const UInt32*, const UInt32*, const UInt32*, const UInt32*, const LocalID*,
                              const LocalID*, const UInt32*, const UInt32*) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = SlotById(dbID);
  if (!s) return Fail(dmErrInvalidParam);
  if (!name) return errNone;
  std::u16string wide = platform::Widen(name);
  if (wide.empty() || wide.size() > kMaxPathChars || wide.find_first_of(u"\\/") != std::u16string::npos)
    return Fail(dmErrInvalidParam);
  // Never take a name that another database holds or will write, nor the
  // name of another file in the folder: its file would be replaced.
  for (int i = 1; i <= HighestSlot(); ++i) {
    DbSlot* other = SlotAtNumber(i);
    if (!other || other == s) continue;
    if (platform::WideEqualsNoCase(other->name, wide) || platform::WideEqualsNoCase(other->foundName, wide))
      return Fail(dmErrAlreadyExists);
  }
  if (!platform::WideEqualsNoCase(wide, s->foundName) && FileExists(s->folder, wide))
    return Fail(dmErrAlreadyExists);

  const bool was_open = s->openCount > 0;
  if (!was_open) {
    if (Err err = OpenSlotDatabase(*s)) return Fail(err);
  }
  std::u16string old = s->name;
  s->name = wide;
  s->changed = true;
  if (was_open) return errNone;
  Err err = CloseSlotDatabase(*s);
  if (err && err != dmErrMemError) s->name = old;  // nothing was written: keep the old name
  return Fail(err);
}

MAP_API Err DmDatabaseSize(UInt16, LocalID dbID, UInt32* numRecords, UInt32* totalBytes, UInt32* dataBytes) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = SlotById(dbID);
  if (!s) return Fail(dmErrInvalidParam);
  UInt32 count = s->numRecords, size = 0;
  if (s->state != FileState::Unwritten) {
    std::uint8_t head[kHeaderSize];
    UInt32 got = 0;
    if (Err err = ReadHeader(*s, head, &got, &size)) return Fail(err);
    if (got < kCountOffset + 2) return Fail(dmErrInvalidParam);
    count = platform::GetBE16(head + kCountOffset);
  }
  if (numRecords) *numRecords = count;
  if (totalBytes) *totalBytes = size;
  if (dataBytes) *dataBytes = size;
  return errNone;
}

MAP_API Err DmOpenDatabaseInfo(DmOpenRef db, LocalID* dbID, UInt16* openCount, UInt16* mode, UInt16* cardNo,
                               Boolean* resDB) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  DbSlot* s = OpenSlot(db);
  if (!s) return Fail(dmErrInvalidParam);
  if (s->state != FileState::Unwritten || mode || resDB) return Fail(dmErrNotSupported);
  if (dbID) *dbID = s->localId;
  if (openCount) *openCount = s->openCount;
  if (cardNo) *cardNo = 0;
  return errNone;
}
