// Internal pieces of the path mapping.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MappedPath {
  std::string folder;  // the resolved Linux folder that holds the last part
  std::u16string leaf; // the last part as written (empty for a root)
  std::string full;    // folder + "/" + the resolved last part
};

// Splits a path into its parts, dropping empty parts and "." and folding
// ".." without going above the root; `drive` gets "C" for "C:\...".
std::vector<std::u16string> SplitPath(std::u16string_view path, std::u16string* drive);
std::string RootFor(const std::u16string& drive);
// `folder`/`part`, or the single entry of `folder` that equals `part`
// ignoring case when `part` does not exist as written.
std::string ResolvePart(const std::string& folder, const std::u16string& part);
// The one entry of `folder` that equals `part` ignoring case; `exact` when
// there is none or more than one.
std::string MatchIgnoringCase(const std::string& folder, const std::u16string& part, const std::string& exact);
MappedPath Map(std::u16string_view path);
// The folder and leaf of Map(path) without looking the leaf up (`full` is
// left empty then): for a search pattern, which names no one entry.
MappedPath MapFolder(std::u16string_view path);

// The program's module file (module_file.cpp): whether the parts of a
// handheld path name it, and the Linux file of the running program.
bool IsProgramFile(const std::vector<std::u16string>& parts);
std::string ProgramFile();

}  // namespace platform
