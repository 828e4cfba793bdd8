/*
 * Takes the whole list of matches at once and then hands it out entry by entry. FindFile fills the
 * list and ends the system search, FindNextFile moves a cursor, and the getters answer for the
 * entry under it. Before the first step they return empty values, and later changes in the folder
 * go unseen.
 */
#include "platform/classlib/filefind.h"

#include "platform/classlib/file.h"
#include "platform/files.h"
#include "platform/wtext.h"

BOOL CFileFind::FindFile(const char* pattern) {
  Close();
  const std::string p = pattern ? pattern : "*.*";
  const std::size_t cut = p.find_last_of("\\/");
  // Keeps the separator, so that a name can simply be appended; a pattern without one yields bare
  // names as paths.
  folder_ = cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
  const std::u16string wide = classlib::DesktopPath(p);
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW(wide.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return FALSE;
  do {
    entries_.push_back(Entry{platform::Narrow(data.cFileName),
                             (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow,
                             (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return entries_.empty() ? FALSE : TRUE;
}

BOOL CFileFind::FindNextFile() {
  if (next_ >= entries_.size()) return FALSE;
  ++next_;
  // FALSE on reaching the last entry, which is nevertheless current and still has to be used.
  return next_ < entries_.size() ? TRUE : FALSE;
}

void CFileFind::Close() {
  entries_.clear();
  next_ = 0;
  folder_.clear();
}

std::string CFileFind::GetFileName() const { return next_ ? entries_[next_ - 1].name : std::string(); }

std::string CFileFind::GetFilePath() const { return next_ ? folder_ + entries_[next_ - 1].name : std::string(); }

std::string CFileFind::GetFileTitle() const {
  const std::string name = GetFileName();
  const std::size_t dot = name.find_last_of('.');
  // A leading dot starts no extension: ".cfg" stays whole, while "a.b.pdb" gives "a.b".
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::uint64_t CFileFind::GetLength() const { return next_ ? entries_[next_ - 1].length : 0; }

bool CFileFind::IsDirectory() const { return next_ && entries_[next_ - 1].folder; }
