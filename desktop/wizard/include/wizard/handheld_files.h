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

}  // namespace wizard
