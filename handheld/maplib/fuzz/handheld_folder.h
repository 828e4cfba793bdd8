// Shared by the map fuzz targets: the handheld's folders for one run, in a
// fresh temporary folder that is removed when the process ends, so runs
// never meet each other's databases nor leave them behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "map/dm.h"
#include "map/storage.h"

namespace fuzz_support {

// Makes the handheld root (once per process, named after `tag`) with its
// "My Documents" folder, points the library at it and makes that folder
// the active one; `storage` also starts the storage manager. Returns the
// "My Documents" path.
inline const std::string& OpenHandheld(const char* tag, bool storage) {
  static const std::string docs = [tag, storage] {
    std::string root = (std::filesystem::temp_directory_path() / (std::string("qarn-fuzz-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(root.data())) std::abort();
    const std::filesystem::path path = std::filesystem::path(root) / "My Documents";
    std::filesystem::create_directories(path);
    setenv("QARN_HANDHELD_ROOT", root.c_str(), 1);
    static std::string removeAtExit;
    removeAtExit = root;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    DmSuppSetActivePath(u"\\My Documents\\");
    if (storage) DStorageMgrInit();
    return path.string();
  }();
  return docs;
}

}  // namespace fuzz_support
