// The storage manager over the database store (volume 1).
#include "map/storage.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "core/lock.h"
#include "map/dm.h"
#include "map/mem.h"
#include "platform/files.h"
#include "platform/wtext.h"
#include "storage/storage_internal.h"

namespace {

// Passes database opens, record reads, information calls and searches on to the Dm store for
// references on kDStorageMgrDmVolume; file-volume and raw-file calls give fixed refusals.
// DStorageMgrInit makes the shared record g_manager, which the handler list, volume names and text
// pool need, while opening, reading and searching work without it. A search is a separate object
// that its caller steps with DStorageMgrSearchGetNext and must give back. Functions call one
// another with MAP_LOCK already in effect, so the lock has to allow nesting within a thread.
constexpr Err kNotSupported = mapErrBadData;  // 0x8500
// Besides a missing manager record, this code answers a null search state and, in
// DStorageMgrReadRecordBytes, an offset past the record's end or a failed lock.
constexpr Err kNoRecord = memErrInvalidParam;  // 259
constexpr int kHandlerSlots = 8;

// refs counts the PoolAdd calls not yet matched by PoolRelease. The text has its own heap block,
// so pointers handed out stay valid when the vector grows or moves its entries down.
struct PoolEntry {
  UInt16 refs;
  std::unique_ptr<char[]> text;
};

// The manager record. It lives as an ordinary object rather than in the
// handle table: its fields are addresses and tables that nothing reads as
// bytes, and its presence is all that callers can observe.
struct ManagerRecord {
  UInt32 searchWord32 = 0;  // volume-search bookkeeping, never used
  UInt16 searchWord16 = 0;
  std::unique_ptr<char[]> volumeNames[maplib::storage::kVolumeSlots];
  UInt8 volumeFlags[maplib::storage::kVolumeSlots] = {};
  std::vector<PoolEntry> pool;  // capacity grows by 16 from 16
  DataSourceDBRef sourceList{};  // the database of source records: never set
  UInt8 handlerCount = 0;
  DStorageMgrNotificationHandler handlers[kHandlerSlots] = {};
};

// Null before DStorageMgrInit and after DStorageMgrDeInit; code that needs the record tests it
// after taking MAP_LOCK.
ManagerRecord* g_manager = nullptr;

}  // namespace

// One running search. phase only moves forward, and DStorageMgrSearchGetNext resumes from it on
// the next call.
struct DStorageMgrSearchType {
  UInt32 type;
  UInt32 creator;
  // Sends the search from phase 1 straight to 3, leaving out the volume phase.
  bool storeOnly;
  UInt16 phase;  // 0 not started, 1 store, 2 volumes, 3 done
  bool startAnew;
  bool second;
  UInt16 volumeCount;
  UInt16 volumeIndex;
  Int32 singleVolume;
  DmSearchStateType dm;
};

namespace {

// Zeroing the state after FindClose leaves the handle null, so a second call does nothing. Both
// the search steps and DStorageMgrSearchDeInit rely on that.
void CloseStoreSearch(DmSearchStateType& s) {
  if (s.search) FindClose(s.search);
  std::memset(&s, 0, sizeof s);
}

// The starting phase selects what is searched: 0 begins with the store, 2 passes it by. On success
// the caller owns the state and returns it through DStorageMgrSearchDeInit.
Err MakeSearch(DStorageMgrSearchPtr* state, UInt32 type, UInt32 creator, bool storeOnly, UInt16 phase,
               Int32 volume) {
  if (!state) return dmErrInvalidParam;
  // The braces zero the dm member; CloseStoreSearch reads its handle in phase 0, before any store
  // search has begun.
  auto* s = new (std::nothrow) DStorageMgrSearchType{};
  if (!s) {
    *state = nullptr;
    return memErrNotEnoughSpace;
  }
  s->type = type;
  s->creator = creator;
  s->storeOnly = storeOnly;
  s->phase = phase;
  s->singleVolume = volume;
  *state = s;
  return errNone;
}

}  // namespace

// ---------------------------------------------------------------- record --

Err DStorageMgrInit() {
  MAP_LOCK();
  // A repeated call keeps the existing record with its names, texts and handlers. Calls are not
  // counted, so a single DStorageMgrDeInit ends them all.
  if (g_manager) return errNone;
  g_manager = new (std::nothrow) ManagerRecord{};
  if (!g_manager) return memErrNotEnoughSpace;
  g_manager->pool.reserve(16);
  return errNone;
}

// Pointers obtained from PoolAdd and VolumeName are dead after this.
Err DStorageMgrDeInit() {
  MAP_LOCK();
  if (!g_manager) return kNoRecord;
  delete g_manager;  // the pooled texts, the pool and the volume names go with it
  g_manager = nullptr;
  return errNone;
}

// Handlers are not compared, so one added twice takes two of the eight slots and is called twice.
// A ninth registration gets kNotSupported.
Err DStorageMgrAddNotificationHandler(DStorageMgrNotificationHandler handler) {
  MAP_LOCK();
  if (!g_manager) return kNoRecord;
  if (g_manager->handlerCount >= kHandlerSlots) return kNotSupported;
  g_manager->handlers[g_manager->handlerCount++] = handler;
  return errNone;
}

Err DStorageMgrHandleNotification(void*) {
  MAP_LOCK();
  return kNotSupported;
}

// ---------------------------------------------------------------- volumes --

UInt16 DStorageMgrGetVolumeCount() {
  MAP_LOCK();
  return 0;
}

// Gives the same value for every index; a loop bounded by DStorageMgrGetVolumeCount, which is 0,
// does not ask for it.
Int32 DStorageMgrGetVolumeID(UInt16) {
  MAP_LOCK();
  return 0xDEAD;
}

Boolean DStorageMgrVolumeIsWritable(Int32) {
  MAP_LOCK();
  return false;
}

Err DStorageMgrVolumeGetType(Int32, UInt32*) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrCopyDbToVolume(DataSourceDBRef, Int32, DataSourceDBRef*) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrFileWrite(DataSourceDBOpenRef, UInt32, const void*, UInt32*) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrSerializeDB(DataSourceDBRef, void*) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrFileWriteProc(void*, const void*, UInt32) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrFileReadProc(void*, void*, UInt32) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrSerializedDBRefsSize(const DataSourceDBRef*, UInt16, UInt32*) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrSerializeDBRefs(const DataSourceDBRef*, UInt16, void*) {
  MAP_LOCK();
  return kNotSupported;
}

Err DStorageMgrDeSerializeDBRefs(const void*, DataSourceDBRef*, UInt16*) {
  MAP_LOCK();
  return kNotSupported;
}

// Leaves the buffer and the size untouched; the code returned depends only on whether the manager
// record exists.
Err DStorageMgrFileRead(DataSourceDBOpenRef, UInt32, void*, UInt32*) {
  MAP_LOCK();
  return g_manager ? kNotSupported : kNoRecord;
}

Err DStorageMgrFileDRead(DataSourceDBOpenRef, UInt32, void*, UInt32*) {
  MAP_LOCK();
  return g_manager ? kNotSupported : kNoRecord;
}

Err DStorageMgrFileSize(DataSourceDBOpenRef, UInt32* size) {
  MAP_LOCK();
  // Cleared before the refusal, so a caller that overlooks the error sees a size of 0.
  if (size) *size = 0;
  return g_manager ? kNotSupported : kNoRecord;
}

Err DStorageMgrGetRecordOffset(DataSourceDBOpenRef ref, UInt16, UInt32* offset, UInt32* size) {
  MAP_LOCK();
  if (offset) *offset = 0;
  if (size) *size = 0;
  // The header and record list would come through DStorageMgrFileRead.
  UInt8 header[78];
  UInt32 n = sizeof header;
  // The read's code is returned as it is, kNotSupported with a manager record and kNoRecord
  // without, while both outputs stay 0.
  return DStorageMgrFileRead(ref, 0, header, &n);
}

// ------------------------------------------------------------- references --

DataSourceDBRef DataSourceMakeSourceRef(UInt16 cardNo, LocalID localID) {
  MAP_LOCK();
  return DataSourceDBRef{kDStorageMgrDmVolume, cardNo, localID};
}

// Either output may be null. For a reference on another volume neither is written.
Err DataSourceGetDmRef(DataSourceDBRef ref, UInt16* cardNo, LocalID* localID) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  if (cardNo) *cardNo = ref.cardNo;
  if (localID) *localID = ref.localID;
  return errNone;
}

Boolean DStorageMgrSourceOnVolume(DataSourceDBRef, Int32) {
  MAP_LOCK();
  return false;
}

Boolean DStorageMgrSourcesEquivalent(DataSourceDBRef a, DataSourceDBRef b) {
  MAP_LOCK();
  return a.volume == b.volume && a.cardNo == b.cardNo && a.localID == b.localID;
}

// Compares the sources, not the open handles, so two separate opens of one database count as
// equivalent.
Boolean DStorageMgrOpenRefsEquivalent(DataSourceDBOpenRef a, DataSourceDBOpenRef b) {
  MAP_LOCK();
  return DStorageMgrSourcesEquivalent(a.source, b.source);
}

// ---------------------------------------------------------------- reading --

Err DStorageMgrOpen(DataSourceDBRef ref, DataSourceDBOpenRef* opened) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  if (!opened) return dmErrInvalidParam;
  DmOpenRef db = DmOpenDatabase(ref.cardNo, ref.localID, dmModeReadOnly);
  if (!db) {
    const Err err = DmGetLastErr();
    // The fallback code keeps a failed open from returning errNone, which would make a caller such
    // as OpenSource use and close a reference that was not filled in.
    return err ? err : dmErrCantOpen;
  }
  opened->source = ref;
  opened->volume = ref.volume;
  opened->dbRef = db;
  // The result is dropped on purpose of order only: the database is already open, and the open
  // succeeds even without a manager record.
  DStorageMgrSourceLock(&opened->source);
  return errNone;
}

// Returns the code of the database close; the unlock runs even when that close failed, and its own
// result is not reported.
Err DStorageMgrClose(DataSourceDBOpenRef ref) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  const Err err = DmCloseDatabase(ref.dbRef);
  DStorageMgrSourceUnlock(ref.source);
  return err;
}

// Hands out a pointer into the record itself, not a copy, and the size of the whole record. Each
// success needs a matching DStorageMgrUnlockRecord.
Err DStorageMgrLockRecord(DataSourceDBOpenRef ref, UInt16 index, const void** data, UInt32* size) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  if (!data) return dmErrInvalidParam;
  const MemHandle h = DmQueryRecord(ref.dbRef, index);
  if (!h) {
    const Err err = DmGetLastErr();
    return err ? err : dmErrInvalidParam;
  }
  void* p = MemHandleLock(h);
  if (!p) return kNotSupported;
  *data = p;
  if (size) *size = MemHandleSize(h);
  return errNone;
}

Err DStorageMgrUnlockRecord(DataSourceDBOpenRef ref, UInt16 index) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  // The handle is looked up again by index, so the index must still name the record that was
  // locked.
  const MemHandle h = DmQueryRecord(ref.dbRef, index);
  if (!h) {
    const Err err = DmGetLastErr();
    return err ? err : dmErrInvalidParam;
  }
  return MemHandleUnlock(h);
}

// On entry *size is the number of bytes wanted, on return the number copied. From a 100-byte
// record, offset 90 with 20 wanted copies 10; offset 100 copies 0 and succeeds; offset 101 gives
// kNoRecord.
Err DStorageMgrReadRecordBytes(DataSourceDBOpenRef ref, UInt16 index, UInt32 offset, void* buffer,
                               UInt32* size) {
  MAP_LOCK();
  if (!size) return dmErrInvalidParam;
  // Saved before *size is cleared, so that each later failure reports 0 bytes.
  const UInt32 wanted = *size;
  *size = 0;
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  const MemHandle h = DmQueryRecord(ref.dbRef, index);
  if (!h) {
    const Err err = DmGetLastErr();
    return err ? err : dmErrInvalidParam;
  }
  const UInt32 recordSize = MemHandleSize(h);
  // Has to come before the subtraction below, which is unsigned and would wrap to a huge length.
  if (offset > recordSize) return kNoRecord;
  const auto* p = static_cast<const UInt8*>(MemHandleLock(h));
  if (!p) return kNoRecord;
  UInt32 n = recordSize - offset;
  if (n > wanted) n = wanted;
  // A null buffer is accepted when there is nothing to copy. The record is locked by now, so this
  // exit must unlock it.
  if (n && !buffer) {
    MemHandleUnlock(h);
    return dmErrInvalidParam;
  }
  if (n) std::memcpy(buffer, p + offset, n);
  MemHandleUnlock(h);
  *size = n;
  return errNone;
}

// ------------------------------------------------------------ information --

Err DStorageMgrDbInfo(DataSourceDBRef ref, WChar* name, UInt16* attributes, UInt16* version, UInt32* crDate,
                      UInt32* modDate, UInt32* bckUpDate, UInt32* modNum, UInt32* type, UInt32* creator) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  // Names are file names: room for the longest, 259 characters.
  Char local[dmDBNameBufferSize] = {};
  // The store writes an 8-bit name, so it goes through a local buffer; passing null when no name
  // is wanted skips that output.
  const Err err = DmDatabaseInfo(ref.cardNo, ref.localID, name ? local : nullptr, attributes, version, crDate,
                                 modDate, bckUpDate, modNum, nullptr, nullptr, type, creator);
  // On failure the name becomes an empty text instead of keeping old contents. The caller's buffer
  // must hold dmDBNameBufferSize wide characters.
  if (name) platform::WidenInto(name, dmDBNameBufferSize, err ? "" : local);
  return err;
}

Err DStorageMgrDbSize(DataSourceDBRef ref, UInt32* numRecords, UInt32* totalBytes, UInt32* dataBytes) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  return DmDatabaseSize(ref.cardNo, ref.localID, numRecords, totalBytes, dataBytes);
}

Err DStorageMgrVerifyPDBFormat(DataSourceDBRef ref) {
  MAP_LOCK();
  return ref.volume == kDStorageMgrDmVolume ? errNone : kNotSupported;
}

Err DStorageMgrDeleteDb(DataSourceDBRef ref) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  return DmDeleteDatabase(ref.cardNo, ref.localID);
}

Boolean DStorageMgrCanDeleteDb(DataSourceDBRef ref) {
  MAP_LOCK();
  return DStorageMgrSourceIsWritable(ref);
}

// A source on another volume, or one whose attributes cannot be read, counts as not writable.
Boolean DStorageMgrSourceIsWritable(DataSourceDBRef ref) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return false;
  UInt16 attributes = 0;
  if (DmDatabaseInfo(ref.cardNo, ref.localID, nullptr, &attributes, nullptr, nullptr, nullptr, nullptr, nullptr,
                     nullptr, nullptr, nullptr, nullptr) != errNone)
    return false;
  return (attributes & dmHdrAttrReadOnly) == 0;
}

Err DStorageMgrRenameDb(DataSourceDBRef ref, const WChar* newName) {
  MAP_LOCK();
  if (ref.volume != kDStorageMgrDmVolume) return kNotSupported;
  if (!newName) return dmErrInvalidParam;
  const std::size_t len = platform::WideLen(newName);
  // A length equal to the buffer size is refused too, since it leaves no room for the terminating
  // zero.
  if (len >= dmDBNameBufferSize) return dmErrInvalidParam;
  Char narrow[dmDBNameBufferSize] = {};
  platform::NarrowInto(narrow, sizeof narrow, std::u16string_view(newName, len));
  return DmSetDatabaseInfo(ref.cardNo, ref.localID, narrow, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
}

// Keeps no count and does not look at the source; the result only tells whether the manager record
// exists.
Err DStorageMgrSourceLock(DataSourceDBRef*) {
  MAP_LOCK();
  return g_manager ? errNone : kNoRecord;
}

Err DStorageMgrSourceUnlock(DataSourceDBRef) {
  MAP_LOCK();
  return g_manager ? errNone : kNoRecord;
}

// -------------------------------------------------------------- searching --

Err DStorageMgrSearchInit(DStorageMgrSearchPtr* state, UInt32 type, UInt32 creator) {
  MAP_LOCK();
  return MakeSearch(state, type, creator, false, 0, 0);
}

Err DStorageMgrSearchInitDmOnly(DStorageMgrSearchPtr* state, UInt32 type, UInt32 creator) {
  MAP_LOCK();
  return MakeSearch(state, type, creator, true, 0, 0);
}

// Starts in phase 2, so the store is not searched and the first DStorageMgrSearchGetNext already
// answers dmErrCantFind.
Err DStorageMgrSearchInitSingleVolume(DStorageMgrSearchPtr* state, UInt32 type, UInt32 creator, Int32 volume) {
  MAP_LOCK();
  return MakeSearch(state, type, creator, false, 2, volume);
}

// Returns one database per call. A fresh search goes from phase 0 to 1 and stays there while the
// store has matches; then it passes through 2, or skips it when storeOnly is set, to 3, where this
// and later calls give dmErrCantFind.
Err DStorageMgrSearchGetNext(DStorageMgrSearchPtr s, DataSourceDBRef* ref) {
  MAP_LOCK();
  if (!s) return kNoRecord;
  if (!ref) return dmErrInvalidParam;
  for (;;) {
    switch (s->phase) {
      case 0:
        s->phase = 1;
        s->startAnew = true;
        CloseStoreSearch(s->dm);
        break;
      case 1: {
        UInt16 card = 0;
        LocalID id = 0;
        const Err err =
            DmGetNextDatabaseByTypeCreator(s->startAnew, &s->dm, s->type, s->creator, false, &card, &id);
        // Cleared after the first query so that the next call continues from s->dm instead of
        // finding the first match again.
        s->startAnew = false;
        if (err == errNone) {
          *ref = DataSourceDBRef{kDStorageMgrDmVolume, card, id};
          return errNone;
        }
        // Any error ends the store phase, not only the end of the matches; the caller sees
        // dmErrCantFind rather than the store's code.
        CloseStoreSearch(s->dm);
        s->startAnew = true;
        s->phase = s->storeOnly ? 3 : 2;
        break;
      }
      case 2:
        // No file volumes: the volume phase ends at once.
        s->volumeCount = 0;
        s->volumeIndex = 0;
        s->phase = 3;
        break;
      default:
        return dmErrCantFind;
    }
  }
}

// Needed also for a search given up early, because its find handle may still be open.
Err DStorageMgrSearchDeInit(DStorageMgrSearchPtr s) {
  MAP_LOCK();
  if (!s) return kNoRecord;
  CloseStoreSearch(s->dm);
  delete s;
  return errNone;
}

// ------------------------------------------------- operations without names --

namespace maplib::storage {

// With names in slots 0 and 1, registering the second again returns 1 and updates its flag, while
// a new name gets slot 2. A null name or a failed allocation also gives -1.
int RegisterVolumeName(const char* name, UInt8 flag) {
  MAP_LOCK();
  if (!g_manager || !name) return -1;
  int empty = -1;
  for (int i = 0; i < kVolumeSlots; ++i) {
    const char* slot = g_manager->volumeNames[i].get();
    if (slot && std::strcmp(slot, name) == 0) {
      g_manager->volumeFlags[i] = flag;
      return i;
    }
    // Only noted here; the loop runs on, so that a match in a later slot wins over an empty one.
    if (!slot && empty < 0) empty = i;
  }
  if (empty < 0) return -1;
  const std::size_t n = std::strlen(name);
  g_manager->volumeNames[empty].reset(new (std::nothrow) char[n + 1]);
  if (!g_manager->volumeNames[empty]) return -1;
  std::memcpy(g_manager->volumeNames[empty].get(), name, n + 1);
  g_manager->volumeFlags[empty] = flag;
  return empty;
}

// The text belongs to the slot and lives no longer than the manager record.
const char* VolumeName(int slot) {
  MAP_LOCK();
  if (!g_manager || slot < 0 || slot >= kVolumeSlots) return nullptr;
  return g_manager->volumeNames[slot].get();
}

// 0 also stands for a bad slot number or a missing manager record, so it does not prove that the
// slot is in use.
UInt8 VolumeFlag(int slot) {
  MAP_LOCK();
  if (!g_manager || slot < 0 || slot >= kVolumeSlots) return 0;
  return g_manager->volumeFlags[slot];
}

int VolumeNameCount() {
  MAP_LOCK();
  if (!g_manager) return 0;
  int n = 0;
  for (const auto& name : g_manager->volumeNames) n += name ? 1 : 0;
  return n;
}

const char* PoolAdd(const char* text) {
  MAP_LOCK();
  if (!g_manager || !text) return nullptr;
  for (auto& e : g_manager->pool) {
    if (std::strcmp(e.text.get(), text) == 0) {
      // One more would wrap the 16-bit count to 0, and the next release would then miscount; the
      // text is refused instead.
      if (e.refs == 0xFFFF) return nullptr;
      ++e.refs;
      return e.text.get();
    }
  }
  // Keeps the number of entries within what PoolCount can return as UInt16.
  if (g_manager->pool.size() >= 0xFFFF) return nullptr;
  const std::size_t n = std::strlen(text);
  std::unique_ptr<char[]> copy(new (std::nothrow) char[n + 1]);
  if (!copy) return nullptr;
  std::memcpy(copy.get(), text, n + 1);
  // Grows in steps of 16: with 16 entries in a full pool, room for 32 is requested.
  if (g_manager->pool.size() == g_manager->pool.capacity()) g_manager->pool.reserve(g_manager->pool.size() + 16);
  g_manager->pool.push_back({1, std::move(copy)});
  return g_manager->pool.back().text.get();
}

// Matches by content, so an equal text from elsewhere also counts down. A text that is not pooled
// is ignored.
void PoolRelease(const char* text) {
  MAP_LOCK();
  if (!g_manager || !text) return;
  auto& pool = g_manager->pool;
  for (auto it = pool.begin(); it != pool.end(); ++it) {
    if (std::strcmp(it->text.get(), text) == 0) {
      if (--it->refs == 0) pool.erase(it);  // later entries move down
      return;
    }
  }
}

UInt16 PoolCount() {
  MAP_LOCK();
  return g_manager ? static_cast<UInt16>(g_manager->pool.size()) : 0;
}

// Handlers run in order of registration with MAP_LOCK in effect. The count is read again each
// round, so a handler added meanwhile is called too; g_manager is as well, so a handler must not
// end the manager.
void NotifyAll(void* notification) {
  MAP_LOCK();
  if (!g_manager) return;
  for (UInt8 i = 0; i < g_manager->handlerCount; ++i)
    if (g_manager->handlers[i]) g_manager->handlers[i](notification);
}

Err FindDbByName(const char* name, DataSourceDBRef* ref) {
  MAP_LOCK();
  if (!name || !ref) return dmErrInvalidParam;
  const LocalID id = DmFindDatabase(0, name);  // card 0 is the only card
  if (!id) return dmErrCantFind;
  *ref = DataSourceDBRef{kDStorageMgrDmVolume, 0, id};
  return errNone;
}

bool CanRenameSource(DataSourceDBRef ref, const char* name) {
  MAP_LOCK();
  if (!name || !DStorageMgrSourceIsWritable(ref)) return false;
  if (ref.volume != kDStorageMgrDmVolume) return true;
  // A database already bearing the name blocks it, even if that is the source itself.
  const LocalID other = DmFindDatabase(0, name);
  return other == 0;
}

std::string SafeFileName(std::string name) {
  static constexpr char kAllowed[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789$%'-_@~!()^#&+,;=[]";
  // strchr also finds the terminating zero of kAllowed, hence the separate test for '\0'. The
  // length stays the same, and dots and spaces are replaced: "a b.pdb" becomes "a_b_pdb".
  for (char& c : name)
    if (c == '\0' || !std::strchr(kAllowed, c)) c = '_';
  return name;
}

}  // namespace maplib::storage
