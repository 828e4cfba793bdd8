// The install aide of the handheld's desktop software ("Instaide.dll"): a
// library with C entry points and 8-bit texts that queues files for a
// HotSync user's next HotSync. Programs load it from disk at run time and
// look its functions up by name; nothing links it.
//
// Its state is three text files in the folder it was loaded from:
//   "Users.txt"     the HotSync users, one name a line, in their order;
//   "Queue.txt"     the queued files, one "user<TAB>path" a line;
//   "Instaide.log"  one line per call, appended, such as
//                   PltGetUser(0, null, 6) = 0
//                   PltInstallFile("Alice", "C:\Maps\Town.PDB") = 0
// (sizes in the log are the size after the call).
#pragma once

#include <cstdint>

extern "C" {

// The number of users.
int PltGetUserCount();
// User `index`'s name. With a null buffer: *size = the name's length + 1,
// 0 returned. With a buffer of *size bytes that holds the name and its
// zero: both written, *size = the bytes written, the length returned. Too
// little room, a bad index or a null size: -1, nothing written.
int PltGetUser(int index, char* buffer, std::uint16_t* size);
// Queues `path` for `user`: 0, or 1 when the user is unknown or already
// has that path queued (nothing changes then).
int PltInstallFile(const char* user, const char* path);
// Takes `path` out of `user`'s queue: 0, or 1 when it was not queued.
int PltRemoveInstallFile(const char* user, const char* path);

}  // extern "C"

// The test builds change one thing each:
//   INSTAIDE_NO_USER_COUNT  "PltGetUserCount" is not exported;
//   INSTAIDE_UNTERMINATED   names are reported and written without their
//                           terminating zero (size = the length).
