// Mapping of handheld and desktop paths onto Linux folders.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "paths.h"
#include "platform/files.h"
#include "platform/wtext.h"

namespace platform {
namespace {

std::string RootFromEnv(const char* variable, const char* leaf) {
  if (const char* v = std::getenv(variable); v && *v) return v;
  const char* home = std::getenv("HOME");
  std::string root = (home && *home) ? home : "/tmp";
  return root + "/.local/share/qarn/" + leaf;
}

bool Exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

char16_t Fold(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c - u'A' + u'a') : c; }

}  // namespace

std::vector<std::u16string> SplitPath(std::u16string_view path, std::u16string* drive) {
  drive->clear();
  if (path.size() >= 2 && path[1] == u':' &&
      ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'))) {
    drive->assign(1, static_cast<char16_t>(path[0] >= u'a' ? path[0] - u'a' + u'A' : path[0]));
    path.remove_prefix(2);
  }
  std::vector<std::u16string> parts;
  std::u16string part;
  auto flush = [&] {
    if (part.empty() || part == u".") {
    } else if (part == u"..") {
      if (!parts.empty()) parts.pop_back();  // never above the root
    } else {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char16_t c : path) {
    if (c == u'\\' || c == u'/')
      flush();
    else
      part.push_back(c);
  }
  flush();
  return parts;
}

std::string RootFor(const std::u16string& drive) {
  if (drive.empty()) return RootFromEnv("QARN_HANDHELD_ROOT", "handheld");
  return RootFromEnv("QARN_DESKTOP_ROOT", "desktop") + "/" + ToUtf8(drive);
}

std::string ResolvePart(const std::string& folder, const std::u16string& part) {
  std::string exact = folder + "/" + ToUtf8(part);
  if (Exists(exact)) return exact;
  return MatchIgnoringCase(folder, part, exact);
}

std::string MatchIgnoringCase(const std::string& folder, const std::u16string& part, const std::string& exact) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return exact;
  std::string found;
  int matches = 0;
  while (const dirent* e = ::readdir(dir)) {
    std::u16string name = FromUtf8(e->d_name);
    if (name == u"." || name == u"..") continue;
    if (WideEqualsNoCase(name, part)) {
      ++matches;
      found = e->d_name;
    }
  }
  ::closedir(dir);
  return matches == 1 ? folder + "/" + found : exact;
}

namespace {

// Map, or with `leafToo` false only the folder and the leaf as written:
// what a search needs of a pattern, whose last part names no one entry, so
// that looking for that entry would only list the folder for nothing.
MappedPath MapParts(std::u16string_view path, bool leafToo) {
  MappedPath m;
  std::u16string drive;
  std::vector<std::u16string> parts = SplitPath(path, &drive);
  if (drive.empty() && IsProgramFile(parts)) {
    // The program's own module file is the running program.
    const std::string file = ProgramFile();
    const std::size_t slash = file.find_last_of('/');
    m.folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash);
    m.leaf = FromUtf8(slash == std::string::npos ? file : file.substr(slash + 1));
    m.full = file;
    return m;
  }
  m.folder = RootFor(drive);
  if (parts.empty()) {
    m.full = m.folder;
    return m;
  }
  // Most paths exist as written, and then every part does: one look-up
  // resolves the whole path. Otherwise each part is resolved in turn.
  std::string written = m.folder;
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) written += "/" + ToUtf8(parts[i]);
  m.leaf = parts.back();
  if (!leafToo) {
    // A folder that exists as written is what resolving its parts one by
    // one gives; only a missing one needs that.
    if (Exists(written)) {
      m.folder = std::move(written);
    } else {
      for (std::size_t i = 0; i + 1 < parts.size(); ++i) m.folder = ResolvePart(m.folder, parts[i]);
    }
    return m;
  }
  const std::string full = written + "/" + ToUtf8(m.leaf);
  if (Exists(full)) {
    m.folder = std::move(written);
    m.full = full;
    return m;
  }
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) m.folder = ResolvePart(m.folder, parts[i]);
  // When the folder is the one written, its last part as written is the
  // path just found missing.
  m.full = m.folder == written ? MatchIgnoringCase(m.folder, m.leaf, full) : ResolvePart(m.folder, m.leaf);
  return m;
}

}  // namespace

MappedPath Map(std::u16string_view path) { return MapParts(path, true); }
MappedPath MapFolder(std::u16string_view path) { return MapParts(path, false); }

std::string MapPath(std::u16string_view path) { return Map(path).full; }

bool WildcardMatch(std::u16string_view pattern, std::u16string_view name) {
  // Iterative match with backtracking to the last '*'.
  auto match = [](std::u16string_view p, std::u16string_view n) {
    std::size_t pi = 0, ni = 0, star = std::u16string_view::npos, mark = 0;
    while (ni < n.size()) {
      if (pi < p.size() && (p[pi] == u'?' || Fold(p[pi]) == Fold(n[ni]))) {
        ++pi;
        ++ni;
      } else if (pi < p.size() && p[pi] == u'*') {
        star = pi++;
        mark = ni;
      } else if (star != std::u16string_view::npos) {
        pi = star + 1;
        ni = ++mark;
      } else {
        return false;
      }
    }
    while (pi < p.size() && p[pi] == u'*') ++pi;
    return pi == p.size();
  };
  if (match(pattern, name)) return true;
  // A name without a dot matches as if it ended in one ("*.*" lists it).
  if (name.find(u'.') == std::u16string_view::npos) {
    std::u16string dotted(name);
    dotted.push_back(u'.');
    return match(pattern, dotted);
  }
  return false;
}

}  // namespace platform
