// Files exchanged with handhelds on the desktop: the HotSync users the Palm
// install aide knows, and the files of a folder by extension. Texts are
// 8-bit.
#pragma once

#include <string>
#include <vector>

namespace wizard {

// Appends the install aide's HotSync users, in its order, to `names` and
// answers how many users the aide counts; -1 (nothing appended) when the
// aide, "PltGetUserCount" or "PltGetUser" is missing. A user whose name the
// aide fails to give is left out. The aide is freed before returning.
int PalmUserNames(std::vector<std::string>& names);

// Appends the name of every file matching folder + "*" + extension, in name
// order.
void ListFolderFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& names);

// Queues the file at `path` for `user`'s next HotSync through the install
// aide; an empty user is the aide's first (index 0). A file the aide
// reports as not queued (it was queued before) is taken out and queued
// once more. True when the last "PltInstallFile" queued it (gave 0); false
// without the aide, the function, or a first user.
bool InstallForHotSync(const std::string& path, const std::string& user);

// Appends the file name (with its extension) of every map database in
// `folder` (which ends with its separator) whose level reads, in the order
// found; the number of maps found minus one (-1 when none).
int ListMapFiles(const std::string& folder, std::vector<std::string>& names);

// The compass sector of a bearing in degrees: the first k from 1 to 15
// with |bearing - 22.5 k| <= 11.25, else 0 (north, and a bearing that is
// not a number).
int CompassSector(double bearing);

}  // namespace wizard
