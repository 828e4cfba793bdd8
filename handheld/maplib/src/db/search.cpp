// Searching the active folder for databases by type and creator.
#include "core/dmerror.h"
#include "core/lock.h"
#include "db/table.h"
#include "platform/bytes.h"
#include "platform/wtext.h"

using namespace maplib;

namespace {

bool HasDatabaseExtension(std::u16string_view name) {
  if (name.size() < 4) return false;
  std::u16string_view ext = name.substr(name.size() - 4);
  return platform::WideEqualsNoCase(ext, u".pdb") || platform::WideEqualsNoCase(ext, u".rte");
}

// True when the entry is a database file whose type and creator match.
bool Matches(const WIN32_FIND_DATAW& entry, UInt32 type, UInt32 creator) {
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  if (!HasDatabaseExtension(entry.cFileName)) return false;
  HANDLE file = OpenForRead(JoinPath(ActiveFolder(), entry.cFileName));
  if (!file) return false;
  std::uint8_t codes[8];
  bool read = ReadAt(file, kTypeOffset, codes, sizeof codes);
  CloseHandle(file);
  if (!read) return false;
  if (type && platform::GetBE32(codes) != type) return false;
  if (creator && platform::GetBE32(codes + 4) != creator) return false;
  return true;
}

}  // namespace

MAP_API Err DmGetNextDatabaseByTypeCreator(Boolean newSearch, DmSearchStateType* state, UInt32 type,
                                           UInt32 creator, Boolean, UInt16* cardNo, LocalID* dbID) {
  MAP_LOCK();
  SetDmLastErr(errNone);
  if (!state) {
    SetDmLastErr(dmErrInvalidParam);
    return dmErrInvalidParam;
  }
  bool have;
  if (newSearch) {
    // A search still held in the state is closed (a zeroed or stale state
    // holds nothing the platform knows, and closing it does nothing).
    if (state->search) FindClose(state->search);
    state->search = FindFirstFileW(JoinPath(ActiveFolder(), u"*.*").c_str(), &state->entry);
    if (state->search == INVALID_HANDLE_VALUE) state->search = nullptr;
    have = state->search != nullptr;
  } else {
    have = state->search && FindNextFileW(state->search, &state->entry);
  }
  for (; have; have = FindNextFileW(state->search, &state->entry)) {
    if (!Matches(state->entry, type, creator)) continue;
    LocalID id = DmFindDatabase(0, platform::Narrow(state->entry.cFileName).c_str());
    if (!id) {
      if (DmLastErr() == mapErrTableFull) return mapErrTableFull;
      continue;
    }
    if (cardNo) *cardNo = 0;
    if (dbID) *dbID = id;
    SetDmLastErr(errNone);
    return errNone;
  }
  if (state->search) FindClose(state->search);
  state->search = nullptr;
  SetDmLastErr(dmErrCantFind);
  return dmErrCantFind;
}
