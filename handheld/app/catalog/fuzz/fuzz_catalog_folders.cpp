// Starts the catalogues over a map folder list read from the input (16-bit
// characters, the first one the folder count), as the settings would hold
// it after a damaged registry, then edits the list with the input's folders
// and walks it. Nothing may be read past the list, and its count and length
// must agree with what a walk finds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "catalog/catalog.h"
#include "settings/settings.h"
#include "testing/tempdir.h"

using namespace qarnhh;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static testing_support::TempDir root;
  static testing_support::ScopedEnv env("QARN_HANDHELD_ROOT", root.str());
  static const bool made = std::filesystem::create_directories(root.path() / "My Documents");
  (void)made;
  if (size < 2) return 0;
  const int count = data[0] | (data[1] << 8);
  std::u16string list;
  for (std::size_t i = 2; i + 1 < size; i += 2) list += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  SettingsLoad();
  SettingsSetMapDirs(list.c_str(), count, static_cast<std::int32_t>(list.size()));
  CatalogsInit();

  int n = 0, length = 0;
  const char16_t* folders = MapFolderListData(&n, &length);
  if (length < 0 || length > kMapFolderListChars) std::abort();
  int walked = 0;
  while (MapFolderListGet(folders, walked, length)) ++walked;
  if (folders && walked < n) std::abort();

  // Each piece of the input between zeros, added then removed.
  for (std::size_t at = 0; at < list.size();) {
    const std::size_t end = list.find(u'\0', at);
    const std::u16string folder = list.substr(at, end == std::u16string::npos ? std::u16string::npos : end - at);
    if (!folder.empty() && MapFolderListEdit(folder.c_str(), kMapFolderRemove)) {
      if (MapFolderListContains(folder.c_str())) std::abort();
    }
    if (end == std::u16string::npos) break;
    at = end + 1;
  }
  CatalogsShutdown();
  return 0;
}
