#include "export/paths/paths.h"

#include <cstring>

namespace export_paths {

bool IsLeadByteTwoByteCodePage(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace export_paths

namespace {

using export_paths::kPathMax;
using export_paths::LeadByteTest;

bool IsLead(LeadByteTest isLead, char c) { return isLead != nullptr && isLead(static_cast<unsigned char>(c)); }

// The next character: a lead byte takes its trail byte along unless the
// string ends there.
const char* Next(const char* p, LeadByteTest isLead) {
  if (*p == '\0') return p;
  if (IsLead(isLead, *p) && p[1] != '\0') return p + 2;
  return p + 1;
}

// The start of the character before `at`, found by walking from the start
// (a trail byte cannot be told from a lead byte walking backwards); `at`
// itself when it is the start.
const char* Previous(const char* start, const char* at, LeadByteTest isLead) {
  const char* prev = start;
  for (const char* p = start; p < at; p = Next(p, isLead)) prev = p;
  return prev;
}

// A single-byte backslash at p (not the trail of a double-byte character:
// callers only pass character starts).
bool IsSeparator(const char* p) { return *p == '\\'; }

// The next backslash at or after p, or the end of the string.
const char* NextSeparatorOrEnd(const char* p, LeadByteTest isLead) {
  while (*p != '\0' && !IsSeparator(p)) p = Next(p, isLead);
  return p;
}

// The last backslash in [start, end), or null.
char* LastSeparator(char* start, const char* end, LeadByteTest isLead) {
  char* found = nullptr;
  for (char* p = start; p < end && *p != '\0'; p = const_cast<char*>(Next(p, isLead)))
    if (IsSeparator(p)) found = p;
  return found;
}

// Copies at most kPathMax - 1 bytes and the zero; a cut never leaves half a
// double-byte character behind.
void CopyCut(char* dest, const char* source, std::size_t room, LeadByteTest isLead) {
  std::size_t n = 0;
  const char* p = source;
  while (*p != '\0') {
    const char* next = Next(p, isLead);
    const auto width = static_cast<std::size_t>(next - p);
    if (n + width > room - 1) break;
    std::memcpy(dest + n, p, width);
    n += width;
    p = next;
  }
  dest[n] = '\0';
}

}  // namespace

bool PathIsUNCDbcs(const char* path) { return path != nullptr && path[0] == '\\' && path[1] == '\\'; }

bool PathIsRelativeDbcs(const char* path, LeadByteTest isLead) {
  if (path == nullptr || path[0] == '\0') return true;
  if (path[0] == '\\') return false;
  if (!IsLead(isLead, path[0]) && path[1] == ':') return false;
  return true;
}

bool PathIsRootDbcs(const char* path, LeadByteTest isLead) {
  if (path == nullptr || path[0] == '\0') return false;
  if (!IsLead(isLead, path[0]) && path[1] == ':' && path[2] == '\\' && path[3] == '\0') return true;
  if (path[0] == '\\' && path[1] == '\0') return true;
  if (PathIsUNCDbcs(path)) {
    int further = 0;
    for (const char* p = path + 2; *p != '\0'; p = Next(p, isLead))
      if (IsSeparator(p)) ++further;
    return further <= 1;
  }
  return false;
}

char* PathAddBackslashDbcs(char* path, LeadByteTest isLead) {
  if (path == nullptr) return nullptr;
  std::size_t len = std::strlen(path);
  if (len > kPathMax - 2) return nullptr;
  char* end = path + len;
  if (len > 0) {
    const char* last = Previous(path, end, isLead);
    if (!(last == end - 1 && IsSeparator(last))) {
      *end++ = '\\';
      *end = '\0';
    }
  }
  return end;
}

bool PathRemoveFileSpecDbcs(char* path, LeadByteTest isLead) {
  if (path == nullptr) return false;
  char* cut = path;
  for (char* p = path; *p != '\0'; p = const_cast<char*>(Next(p, isLead))) {
    if (IsSeparator(p)) {
      cut = p;
    } else if (*p == ':') {
      // A backslash directly after the colon belongs to the drive: the
      // root "C:\" stays whole.
      cut = p + 1;
      if (p[1] == '\\') cut = ++p + 1;
    }
  }
  if (*cut == '\0') return false;
  if (cut == path && IsSeparator(cut)) {
    if (cut[1] == '\0') return false;
    cut[1] = '\0';
    return true;
  }
  *cut = '\0';
  return true;
}

bool PathStripToRootDbcs(char* path, LeadByteTest isLead) {
  if (path == nullptr) return false;
  while (!PathIsRootDbcs(path, isLead))
    if (!PathRemoveFileSpecDbcs(path, isLead)) return false;
  return true;
}

bool PathCanonicalizeDbcs(char* dest, const char* source, LeadByteTest isLead) {
  if (dest == nullptr) return true;
  if (source == nullptr) source = "";
  std::size_t w = 0;  // output length; kept below kPathMax
  const char* s = source;
  while (*s != '\0') {
    if (IsSeparator(s)) {
      if (w < kPathMax - 1) dest[w++] = '\\';
      ++s;
      continue;
    }
    const char* end = NextSeparatorOrEnd(s, isLead);
    const auto len = static_cast<std::size_t>(end - s);
    if (len == 1 && s[0] == '.') {
      if (*end == '\\') {
        s = end + 1;
      } else {
        s = end;
        if (w > 0 && dest[w - 1] == '\\' && Previous(dest, dest + w, isLead) == dest + w - 1) --w;
      }
      continue;
    }
    if (len == 2 && s[0] == '.' && s[1] == '.') {
      dest[w] = '\0';
      s = end;
      if (PathIsRootDbcs(dest, isLead)) {
        if (*s == '\\') ++s;
      } else {
        // Back to the backslash before the last component: the component
        // and its trailing backslash go.
        const char* last = dest + w;
        if (w > 0) {
          const char* prev = Previous(dest, dest + w, isLead);
          if (prev == dest + w - 1 && IsSeparator(prev)) last = prev;
        }
        char* sep = LastSeparator(dest, last, isLead);
        w = sep != nullptr ? static_cast<std::size_t>(sep - dest) : 0;
      }
      continue;
    }
    // Whole characters only, so a cut result stays well formed.
    while (s < end) {
      const char* next = Next(s, isLead);
      const auto width = static_cast<std::size_t>(next - s);
      if (w + width <= kPathMax - 1) {
        std::memcpy(dest + w, s, width);
        w += width;
      }
      s = next;
    }
  }
  dest[w] = '\0';
  if (w == 0) {
    dest[0] = '\\';
    dest[1] = '\0';
    w = 1;
  } else if (w == 2 && dest[1] == ':' && !IsLead(isLead, dest[0])) {
    dest[2] = '\\';
    dest[3] = '\0';
    w = 3;
  }
  if (PathIsUNCDbcs(source) && w == 1 && dest[0] == '\\') {
    dest[1] = '\\';
    dest[2] = '\0';
  }
  return true;
}

char* PathCombineDbcs(char* dest, const char* folder, const char* file, LeadByteTest isLead) {
  if (dest == nullptr) return nullptr;
  const bool noFile = file == nullptr || file[0] == '\0';
  if (folder == nullptr && noFile) {
    // Nothing to combine: the empty path, not the root that canonicalising
    // nothing would give.
    dest[0] = '\0';
    return dest;
  }
  char work[kPathMax];
  work[0] = '\0';
  const bool hasFolder = folder != nullptr && folder[0] != '\0';
  if (noFile) {
    CopyCut(work, folder, kPathMax, isLead);
  } else if (hasFolder && PathIsRelativeDbcs(file, isLead)) {
    CopyCut(work, folder, kPathMax, isLead);
    if (PathAddBackslashDbcs(work, isLead) == nullptr) return nullptr;
    // Counted with the backslash just added, so the join always fits.
    if (std::strlen(work) + std::strlen(file) >= kPathMax) return nullptr;
    std::strcat(work, file);
  } else if (!hasFolder || file[0] != '\\' || PathIsUNCDbcs(file)) {
    CopyCut(work, file, kPathMax, isLead);
  } else {
    CopyCut(work, folder, kPathMax, isLead);
    PathStripToRootDbcs(work, isLead);
    char* end = PathAddBackslashDbcs(work, isLead);
    if (end == nullptr) return nullptr;
    CopyCut(end, file + 1, kPathMax - static_cast<std::size_t>(end - work), isLead);
  }
  PathCanonicalizeDbcs(dest, work, isLead);
  return dest;
}
