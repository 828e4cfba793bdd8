// HotSync queueing. A Palm OS handheld receives files at its next HotSync
// when they are queued in the handheld's desktop software on this machine;
// the export does that through the software's install aide, a library that
// it loads at run time (never at link time) for each operation and frees at
// the operation's end: no handle outlives an operation.
//
// The aide is found through the current user's key kInstallAideKey, value
// "Path" (the software's folder); its functions are looked up by name:
//   "PltGetUserCount"      () -> number of users
//   "PltGetUser"           (index, buffer or null, u16* size) -> int
//   "PltInstallFile"       (user, path) -> 0 queued, else not queued
//   "PltRemoveInstallFile" (user, path) -> ignored
// Every missing piece (key, value, library, function, user) ends an
// operation quietly.
//
// Used on the host's user-interface thread.
#pragma once

#include <string>
#include <string_view>

#include "platform/com.h"
#include "platform/module.h"

inline constexpr char kInstallAideKey[] = "Software\\U.S. Robotics\\Pilot Desktop\\Core";
inline constexpr char kInstallAidePathValue[] = "Path";
inline constexpr char kInstallAideFile[] = "Instaide.dll";
// The access the key is opened with (all access).
inline constexpr DWORD kInstallAideKeyAccess = 983103;
// What GetHotSyncUsers reports for every failure.
inline constexpr HRESULT kHotSyncFailure = static_cast<HRESULT>(0x80004005u);

// Loads the install aide: "Path" of kInstallAideKey (at most 260
// characters), a backslash and "Instaide.dll". Null when the key, the value
// or the library is missing; otherwise the caller frees it.
HMODULE LoadInstallAide();

// The HotSync user that files are queued for, kept by the export component
// (empty until the page chooses one), and the three operations on the aide.
class HotSync {
 public:
  // The user names, in the aide's order, joined by "," without blanks,
  // into `names`, and 0; kHotSyncFailure (names untouched) when the aide
  // or one of "PltGetUser" and "PltGetUserCount" is missing, or no name was
  // read. A name is taken up to its zero or the size the aide gives,
  // whichever comes first.
  static HRESULT GetHotSyncUsers(std::string& names);

  // Keeps `name` (unchanged, as one user name) as the HotSync user.
  void SetHotSyncUser(std::string_view name) { user_ = name; }
  const std::string& user() const { return user_; }

  // Queues the file at `path` for the kept user or, when none is kept, for
  // the aide's first user. When the aide reports the file as not queued,
  // its earlier entry is removed and it is queued once more (that answer
  // is not examined). Without an aide, a user or "PltInstallFile" nothing
  // happens; nothing is reported.
  void QueueForHotSync(const char* path) const;

 private:
  std::string user_;
};
