// Parts of paths, valid file names and unused file names.
#include "helpers/paths.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace qarnhh {
namespace {

// Null becomes an empty view, so the helpers below need no null check of their own for their
// inputs. The view points into the caller's text and copies nothing.
std::u16string_view View(const char16_t* text) {
  return text ? std::u16string_view(text) : std::u16string_view();
}

// Every output buffer is filled here, which keeps the 260-character limit in one place. A view
// carries no terminator, so the zero is written separately, at index 259 at the latest.
void Put(char16_t* out, std::u16string_view text) {
  if (!out) return;
  const std::size_t n = std::min<std::size_t>(text.size(), kPathChars - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), out);
  out[n] = 0;
}

std::u16string_view FileNamePart(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'\\');
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

// True when something (a file or a folder) of that name is there, or the
// name is in use in a way that keeps it from being made.
bool Exists(const std::u16string& path) {
  // An access of 0 asks only whether the name can be opened, and the share flags let the check
  // work beside other open handles.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return true;
  }
  // Only the two "not found" errors mean that the name is free. Any other failure, such as access
  // denied, counts as taken.
  const auto error = GetLastError();
  return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

}  // namespace

void PathGetFolder(const char16_t* path, char16_t* out) {
  const std::u16string_view p = View(path);
  const std::size_t slash = p.rfind(u'\\');
  // A backslash at index 0 gives an empty folder ("\Area.pdb"), while a name without any backslash
  // gives "\".
  Put(out, slash == std::u16string_view::npos ? std::u16string_view(u"\\") : p.substr(0, slash));
}

std::int32_t PathGetExtension(const char16_t* path, char16_t* out) {
  const std::u16string_view name = FileNamePart(View(path));
  const std::size_t dot = name.rfind(u'.');
  if (dot == std::u16string_view::npos) {
    Put(out, u"");
    return 0;
  }
  // For "dot." the view starts at the end of the name and is empty, yet the result is 1, so the
  // return value tells a trailing dot from no dot.
  Put(out, name.substr(dot + 1, 3));
  return 1;
}

void PathGetFileName(const char16_t* path, char16_t* out) { Put(out, FileNamePart(View(path))); }

const char16_t* PathGetFileName(const char16_t* path) {
  if (!path) return nullptr;
  // The name is the tail of the path, so the difference in lengths is its offset: "\A\b.txt" has 8
  // characters, its name 5, giving path + 3.
  return path + (View(path).size() - FileNamePart(View(path)).size());
}

void PathGetBaseName(const char16_t* path, char16_t* out) {
  const std::u16string_view name = FileNamePart(View(path));
  // Without a dot rfind gives npos, which as a count takes the whole name.
  Put(out, name.substr(0, name.rfind(u'.')));
}

void MakeValidFileName(const char16_t* name, char16_t* out) {
  if (!out) return;
  std::u16string text(View(name).substr(0, kPathChars - 1));
  const std::size_t bar = text.find(u'|');
  // In "ab|c|d" the bar is at 2, so one character stays: "a". A bar at 0 is handled apart because
  // 0 - 1 would wrap to a huge size.
  if (bar != std::u16string::npos) text.resize(bar == 0 ? 0 : bar - 1);
  for (char16_t& c : text)
    if (std::u16string_view(u"\\/:*?\"<>").find(c) != std::u16string_view::npos) c = u'_';
  Put(out, text);
}

void MakeUniqueFileName(char16_t* out, const char16_t* folder, const char16_t* base,
                        const char16_t* extension) {
  if (!out) return;
  const std::u16string head = std::u16string(View(folder)) + u"\\" + std::u16string(View(base));
  const std::u16string plain = head + std::u16string(View(extension));
  // Candidates are cut before they are looked up, so the name tested is exactly the name written.
  auto cut = [](std::u16string s) {
    if (s.size() > kPathChars - 1) s.resize(kPathChars - 1);
    return s;
  };
  std::u16string chosen = cut(plain);
  if (Exists(chosen)) {
    // If no number is free, `chosen` still holds the plain name. Nothing is created here, so a
    // repeated call gives the same name until the caller makes the file.
    for (int n = 1; n <= 998; ++n) {
      const std::string digits = std::to_string(n);
      std::u16string numbered =
          cut(head + std::u16string(digits.begin(), digits.end()) + std::u16string(View(extension)));
      if (!Exists(numbered)) {
        chosen = numbered;
        break;
      }
    }
  }
  Put(out, chosen);
}

}  // namespace qarnhh
