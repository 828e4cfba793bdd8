// HotSync users through the install aide, and a folder's files by extension.
#include "wizard/handheld_files.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "export/hotsync/hotsync.h"
#include "platform/classlib/filefind.h"

namespace wizard {
namespace {

using GetUserCountFunction = int (*)();
using GetUserFunction = int (*)(int index, char* buffer, std::uint16_t* size);

}  // namespace

int PalmUserNames(std::vector<std::string>& names) {
  HMODULE aide = LoadInstallAide();
  if (!aide) return -1;
  auto count = reinterpret_cast<GetUserCountFunction>(GetProcAddress(aide, "PltGetUserCount"));
  auto getUser = reinterpret_cast<GetUserFunction>(GetProcAddress(aide, "PltGetUser"));
  int n = -1;
  if (count && getUser) {
    n = count();
    for (int i = 0; i < n; ++i) {
      std::uint16_t size = 0;
      if (getUser(i, nullptr, &size) < 0 || size == 0) continue;
      // One byte more than asked for, so a name the aide leaves
      // unterminated still ends inside the buffer.
      std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
      if (getUser(i, buffer.data(), &size) < 0) continue;
      names.emplace_back(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
    }
  }
  FreeLibrary(aide);
  return n;
}

void ListFolderFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& names) {
  CFileFind find;
  const std::string pattern = folder + "*" + extension;
  bool more = find.FindFile(pattern.c_str());
  while (more) {
    more = find.FindNextFile();
    if (!find.IsDirectory()) names.push_back(find.GetFileName());
  }
}

}  // namespace wizard
