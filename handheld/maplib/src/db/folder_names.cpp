#include "db/folder_names.h"

#include "db/table.h"
#include "platform/wtext.h"

namespace maplib {

bool FolderNames::MayHold(const std::u16string& name) {
  if (!listed_ || folder_ != ActiveFolder()) {
    listed_ = false;
    folder_ = ActiveFolder();
    entries_.clear();
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(JoinPath(folder_, pattern_).c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
      // Nothing matches, or the folder could not be read: then every
      // question is answered "may", and the open answers it.
      if (GetLastError() != ERROR_NO_MORE_FILES) return true;
    } else {
      do {
        entries_.emplace_back(entry.cFileName);
      } while (FindNextFileW(search, &entry));
      FindClose(search);
    }
    listed_ = true;
  }
  // Opening a file by name takes its exact name or the one entry that
  // equals it ignoring case: with no such entry at all, nothing is found.
  for (const std::u16string& e : entries_) {
    if (platform::WideEqualsNoCase(e, name)) return true;
  }
  return false;
}

}  // namespace maplib
