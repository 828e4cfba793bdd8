// The database table, the active folder and the folder-level calls.
#include "db/table.h"

#include <cstdint>
#include <functional>

#include "core/dmerror.h"
#include "core/lock.h"
#include "db/kept.h"
#include "mem/handles.h"
#include "platform/wtext.h"

namespace maplib {
namespace {

// Slot numbers start at 1, so that 0 can mean "none" in FindSlotByName and AllocateSlot.
DbSlot g_slots[kSlotCount];
// Upper bound of the slot scans. Slots below it may be free, so each scan tests the state as well.
int g_highest = 0;
std::u16string g_active_folder = u"\\My Documents\\";

// The path calls return pointers into these strings. Each stays valid until the same thread makes
// the same kind of call again; other threads have their own.
thread_local std::u16string t_active_copy;
thread_local std::u16string t_full_name;
thread_local std::u16string t_path;

}  // namespace

DbSlot* SlotAtNumber(int number) {
  if (number < 1 || number > kHighestSlot) return nullptr;
  DbSlot* s = &g_slots[number];
  return s->state == FileState::Free ? nullptr : s;
}

// Checks neither range nor state, so the number must lie within the table; unlike SlotAtNumber it
// also gives access to free slots.
DbSlot& SlotRefAt(int number) { return g_slots[number]; }

DbSlot* SlotById(LocalID id) {
  if (id < 1 || id > static_cast<LocalID>(kHighestSlot)) return nullptr;
  return SlotAtNumber(static_cast<int>(id));
}

DbSlot* SlotFromRef(DmOpenRef ref) {
  // Compare addresses as integers: a reference from outside the table is
  // refused without pointer arithmetic on it.
  auto p = reinterpret_cast<std::uintptr_t>(ref);
  auto base = reinterpret_cast<std::uintptr_t>(&g_slots[0]);
  // The lower bound also refuses slot 0. If a slot took 100 bytes, a reference 300 past the base
  // would be slot 3, and one 350 past it would be refused by the remainder test below.
  if (p < base + sizeof(DbSlot) || p >= base + sizeof(g_slots)) return nullptr;
  if ((p - base) % sizeof(DbSlot) != 0) return nullptr;
  return &g_slots[(p - base) / sizeof(DbSlot)];
}

// A slot can be in use with its database closed; SlotFromRef lets that through, and the open count
// refuses it here.
DbSlot* OpenSlot(DmOpenRef ref) {
  DbSlot* s = SlotFromRef(ref);
  if (!s || s->state == FileState::Free || s->openCount == 0) return nullptr;
  return s;
}

int SlotNumber(const DbSlot* slot) { return static_cast<int>(slot - &g_slots[0]); }
DmOpenRef RefOf(DbSlot* slot) { return static_cast<DmOpenRef>(slot); }
int HighestSlot() { return g_highest; }

int FindSlotByName(const std::u16string& name) {
  for (int i = 1; i <= g_highest; ++i)
    if (g_slots[i].state != FileState::Free && g_slots[i].name == name) return i;
  return 0;
}

// Prefers the lowest free slot to a new one: with 1 and 3 in use, 2 is returned and g_highest
// stays 3.
int AllocateSlot() {
  if (g_highest >= kHighestSlot) return 0;
  int found = g_highest + 1;
  for (int i = 1; i <= g_highest; ++i) {
    if (g_slots[i].state == FileState::Free) {
      found = i;
      break;
    }
  }
  if (found > g_highest) g_highest = found;
  g_slots[found] = DbSlot{};
  g_slots[found].localId = static_cast<LocalID>(found);
  return found;
}

void FreeSlot(int number) {
  DbSlot& s = g_slots[number];
  // The kept object, the file and the record handles are let go before the slot is reset, since
  // the reset loses the file handle.
  DropKept(s);
  if (s.file) CloseHandle(s.file);
  DetachDatabaseHandles(number);
  s = DbSlot{};
  if (number == g_highest) --g_highest;
}

const std::u16string& ActiveFolder() { return g_active_folder; }
void SetActiveFolder(std::u16string folder) { g_active_folder = std::move(folder); }

// A name with a path also changes the active folder for later calls: "\Maps\town.pdb" makes it
// "\Maps" and leaves "town.pdb" in *leaf. A bare name leaves the folder alone.
bool SplitName(const std::u16string& full, std::u16string* leaf) {
  std::size_t cut = full.rfind(u'\\');
  if (cut == std::u16string::npos) {
    *leaf = full;
  } else {
    if (cut > kMaxPathChars) return false;
    SetActiveFolder(full.substr(0, cut));
    *leaf = full.substr(cut + 1);
  }
  return leaf->size() <= kMaxPathChars;
}

std::u16string JoinPath(const std::u16string& folder, const std::u16string& name) {
  return folder + u"\\" + name;
}

std::u16string FilePath(const DbSlot& slot) { return JoinPath(slot.folder, slot.foundName); }

// Failure becomes null, so callers can test the handle with a plain "!". Sharing only reads makes
// the open fail while the file is open elsewhere for writing.
HANDLE OpenForRead(const std::u16string& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

UInt32 ReadUpTo(HANDLE file, UInt32 offset, void* buffer, UInt32 count) {
  // With the high word given, the low word counts as unsigned (offsets from
  // 2 GiB up).
  LONG high = 0;
  // 0xFFFFFFFF is both a valid low word and the failure value, so the last error decides, and an
  // older error must not be left in it.
  SetLastError(ERROR_SUCCESS);
  if (SetFilePointer(file, static_cast<LONG>(offset), &high, FILE_BEGIN) != offset || GetLastError() != ERROR_SUCCESS)
    return 0;
  DWORD done = 0;
  if (!ReadFile(file, buffer, count, &done, nullptr)) return 0;
  return done;
}

// A read that meets the end of the file succeeds with fewer bytes; here that counts as failure,
// though the buffer may be partly filled.
bool ReadAt(HANDLE file, UInt32 offset, void* buffer, UInt32 count) {
  return ReadUpTo(file, offset, buffer, count) == count;
}

}  // namespace maplib

using namespace maplib;

MAP_API Err DmGetLastErr() {
  MAP_LOCK();
  return DmLastErr();
}

MAP_API Err DmSuppSetActivePath(const WChar* path) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  if (!path || platform::WideLen(path) > kMaxPathChars) {
    SetDmLastErr(dmErrInvalidParam);
    return dmErrInvalidParam;
  }
  SetActiveFolder(path);
  return errNone;
}

MAP_API const WChar* DmSuppGetActivePath() {
  MAP_LOCK();
  // The copy outlives the lock, while the global string may be reassigned by another thread once
  // the lock is released.
  t_active_copy = ActiveFolder();
  return t_active_copy.c_str();
}

namespace {

// Serves closed databases too, as only a free slot is refused. A failure gives an empty string,
// never null.
const WChar* FullNameOf(DbSlot* s) {
  SetDmLastErr(errNone);
  if (!s || s->state == FileState::Free) {
    SetDmLastErr(dmErrInvalidParam);
    t_full_name.clear();
  } else {
    t_full_name = JoinPath(s->folder, s->name);
  }
  return t_full_name.c_str();
}

const WChar* PathOf(DbSlot* s) {
  SetDmLastErr(errNone);
  if (!s || s->state == FileState::Free) {
    SetDmLastErr(dmErrInvalidParam);
    t_path.clear();
  } else {
    t_path = s->folder;
  }
  return t_path.c_str();
}

}  // namespace

MAP_API const WChar* DmSuppGetFullFilename(UInt16, LocalID dbID) {
  MAP_LOCK();
  return FullNameOf(SlotById(dbID));
}

MAP_API const WChar* DmSuppGetFullFilename(DmOpenRef db) {
  MAP_LOCK();
  return FullNameOf(SlotFromRef(db));
}

MAP_API const WChar* DmSuppGetPath(UInt16, LocalID dbID) {
  MAP_LOCK();
  return PathOf(SlotById(dbID));
}

MAP_API const WChar* DmSuppGetPath(DmOpenRef db) {
  MAP_LOCK();
  return PathOf(SlotFromRef(db));
}
