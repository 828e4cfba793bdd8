// HotSync users through the install aide, and a folder's files by extension.
#include "wizard/handheld_files.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "export/hotsync/hotsync.h"
#include "export/mapareas.h"
#include "platform/classlib/filefind.h"

namespace wizard {
namespace {

using GetUserCountFunction = int (*)();
using GetUserFunction = int (*)(int index, char* buffer, std::uint16_t* size);
using InstallFileFunction = int (*)(const char* user, const char* path);

// The aide's first user; empty when it gives none.
std::string FirstUser(HMODULE aide) {
  auto getUser = reinterpret_cast<GetUserFunction>(GetProcAddress(aide, "PltGetUser"));
  if (!getUser) return {};
  std::uint16_t size = 0;
  // The aide is asked twice: with no buffer it only reports the size, and the second call fills a
  // buffer of that size.
  if (getUser(0, nullptr, &size) < 0 || size == 0) return {};
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1, '\0');
  if (getUser(0, buffer.data(), &size) < 0) return {};
  return std::string(buffer.data(), strnlen(buffer.data(), buffer.size() - 1));
}

}  // namespace

// Appends to `names` without clearing it. Returns -1 when the aide or either of its two functions
// can't be had, otherwise the aide's own count, which is higher than the number of names added
// when a user is skipped.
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

// The pattern is joined as it stands, so `folder` must end with its separator: "C:\Maps\" and
// ".PDB" give "C:\Maps\*.PDB". The names come back without the folder.
void ListFolderFiles(const std::string& folder, const std::string& extension, std::vector<std::string>& names) {
  CFileFind find;
  const std::string pattern = folder + "*" + extension;
  bool more = find.FindFile(pattern.c_str());
  while (more) {
    // CFileFind has no current file until FindNextFile is called, and that call returns zero
    // already on the last match, so the entry is read after it whatever it returned.
    more = find.FindNextFile();
    if (!find.IsDirectory()) names.push_back(find.GetFileName());
  }
}

bool InstallForHotSync(const std::string& path, const std::string& user) {
  HMODULE aide = LoadInstallAide();
  if (!aide) return false;
  bool queued = false;
  const std::string who = user.empty() ? FirstUser(aide) : user;
  auto install = reinterpret_cast<InstallFileFunction>(GetProcAddress(aide, "PltInstallFile"));
  if (install && !who.empty()) {
    int result = install(who.c_str(), path.c_str());
    if (result != 0) {
      // Queued before: the earlier entry goes and the file is queued anew.
      if (auto remove = reinterpret_cast<InstallFileFunction>(GetProcAddress(aide, "PltRemoveInstallFile")))
        remove(who.c_str(), path.c_str());
      // Only this second answer counts; the result of the removal is ignored.
      result = install(who.c_str(), path.c_str());
    }
    queued = result == 0;
  }
  FreeLibrary(aide);
  return queued;
}

// Returns one less than the number of files added: three give 2, and none, or a search that
// doesn't start, gives -1.
int ListMapFiles(const std::string& folder, std::vector<std::string>& names) {
  MapSearch* search = nullptr;
  int found = 0;
  if (StartMapSearch(folder.c_str(), &search)) {
    std::string title, file;
    geoRect rect{};
    std::int32_t level = -1;
    while (NextMapFile(search, &title, &rect, &level, nullptr, &file)) {
      if (level == -1) continue;
      names.push_back(file);
      ++found;
    }
    CloseMapSearch(search);
  }
  return found - 1;
}

// Sixteen sectors of 22.5 degrees, each centred on its multiple: 100 lies 10 from 90, so it gives
// 4. A bearing on a border, such as 33.75, goes to the lower sector, except that 11.25 gives 1.
int CompassSector(double bearing) {
  for (int k = 1; k <= 15; ++k)
    if (std::fabs(bearing - 22.5 * k) <= 11.25) return k;
  // North lies on both sides of zero, so 5 and 350 both end here, as do a NaN and bearings out of
  // range.
  return 0;
}

}  // namespace wizard
