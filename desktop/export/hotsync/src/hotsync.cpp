// HotSync queueing through the install aide.
#include "export/hotsync/hotsync.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/registry.h"

namespace {

using GetUserCountFunction = int (*)();
using GetUserFunction = int (*)(int index, char* buffer, std::uint16_t* size);
using InstallFileFunction = int (*)(const char* user, const char* path);

constexpr std::size_t kPathChars = 260;

// The aide for one operation: freed when the operation ends.
class InstallAide {
 public:
  InstallAide() : module_(LoadInstallAide()) {}
  ~InstallAide() {
    if (module_) FreeLibrary(module_);
  }
  InstallAide(const InstallAide&) = delete;
  InstallAide& operator=(const InstallAide&) = delete;

  explicit operator bool() const { return module_ != nullptr; }
  template <class F>
  F Function(const char* name) const {
    return reinterpret_cast<F>(GetProcAddress(module_, name));
  }

 private:
  HMODULE module_;
};

// User `index`'s name through the aide's "PltGetUser": the size first, then
// the name. `least` is the result the second call must reach. A name is
// taken up to its zero or up to the size given, whichever comes first, so an
// aide that leaves the zero out is not read past its buffer. False when no
// name came.
bool ReadUser(GetUserFunction getUser, int index, int least, std::string& name) {
  std::uint16_t size = 0;
  getUser(index, nullptr, &size);
  if (size == 0) return false;
  const std::size_t room = size;
  std::vector<char> buffer(room);
  if (getUser(index, buffer.data(), &size) < least || size == 0) return false;
  name.assign(buffer.data(), strnlen(buffer.data(), std::min<std::size_t>(room, size)));
  return true;
}

}  // namespace

HMODULE LoadInstallAide() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kInstallAideKey, 0, kInstallAideKeyAccess, &key) != ERROR_SUCCESS) return nullptr;
  char folder[kPathChars + 1] = {};
  DWORD size = kPathChars;
  const LONG read = RegQueryValueExA(key, kInstallAidePathValue, nullptr, nullptr, reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return nullptr;
  const std::string path = std::string(folder) + "\\" + kInstallAideFile;
  return LoadLibraryA(path.c_str());
}

HRESULT HotSync::GetHotSyncUsers(std::string& names) {
  InstallAide aide;
  if (!aide) return kHotSyncFailure;
  const auto getUser = aide.Function<GetUserFunction>("PltGetUser");
  const auto getUserCount = aide.Function<GetUserCountFunction>("PltGetUserCount");
  if (!getUser || !getUserCount) return kHotSyncFailure;
  std::vector<std::string> list;
  const int count = getUserCount();
  for (int i = 0; i < count; ++i) {
    std::string name;
    if (ReadUser(getUser, i, 1, name)) list.push_back(name);
  }
  if (list.empty()) return kHotSyncFailure;
  names = list.front();
  for (std::size_t i = 1; i < list.size(); ++i) names += "," + list[i];
  return S_OK;
}

void HotSync::QueueForHotSync(const char* path) const {
  InstallAide aide;
  if (!aide) return;
  std::string user = user_;
  if (user.empty()) {
    const auto getUser = aide.Function<GetUserFunction>("PltGetUser");
    // The first user counts when the aide answers 0 or more.
    if (!getUser || !ReadUser(getUser, 0, 0, user)) return;
  }
  // No user at all: the aide is never handed an empty name.
  if (user.empty()) return;
  const auto install = aide.Function<InstallFileFunction>("PltInstallFile");
  if (!install) return;
  if (install(user.c_str(), path) != 0) {
    if (const auto remove = aide.Function<InstallFileFunction>("PltRemoveInstallFile")) remove(user.c_str(), path);
    install(user.c_str(), path);
  }
}
