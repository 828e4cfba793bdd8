// CFileFind: the files of a desktop folder matching a wildcard, in name
// order (letter case ignored in matching; "*.*" also finds names without a
// dot; "." and ".." are not listed).
//
//   CFileFind find;
//   bool more = find.FindFile("C:\\Maps\\*.pdb");
//   while (more) {
//     more = find.FindNextFile();   // steps onto a file; false on the last
//     use(find.GetFilePath());
//   }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/object.h"
#include "platform/wintypes.h"

class CFileFind : public CObject {
 public:
  CFileFind() = default;
  ~CFileFind() override = default;

  // Starts a search (closing one before); true when something matches.
  BOOL FindFile(const char* pattern = "*.*");
  // Steps onto the next file found; answers whether more follow it.
  BOOL FindNextFile();
  void Close();

  // Of the file stepped onto: its name, the search folder + name, the name
  // without extension, its length, whether it is a folder.
  std::string GetFileName() const;
  std::string GetFilePath() const;
  std::string GetFileTitle() const;
  std::uint64_t GetLength() const;
  bool IsDirectory() const;
  // "." and ".." are never found; kept for callers that test it.
  bool IsDots() const { return false; }

 private:
  struct Entry {
    std::string name;
    std::uint64_t length;
    bool folder;
  };
  std::string folder_;  // the pattern up to its last separator
  std::vector<Entry> entries_;
  std::size_t next_ = 0;  // entries_[next_ - 1] is the current one
};
