// The export page's texts (export/pages/export_page_texts.h).
#include "export/pages/export_page_texts.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "panekit/distance.h"

namespace {

// Formats in two passes: vsnprintf without a buffer counts the characters, then the text is
// written into a string of that length. An empty result and a formatting error both return an
// empty string.
std::string VFormat(const char* format, va_list args) {
  va_list copy;
  // vsnprintf uses up the list it is given, so the counting pass runs on a copy and leaves `args`
  // for the writing pass.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n <= 0) return {};
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

// `format` with `value` in place of its first "%s" (the rest as it is).
std::string Replace(const std::string& format, const char* token, const std::string& value) {
  std::string out = format;
  const auto at = out.find(token);
  if (at != std::string::npos) out.replace(at, 2, value);
  return out;
}

}  // namespace

std::string FormatPageText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string out = VFormat(format, args);
  va_end(args);
  return out;
}

// Puts the folder part directly before `text`. No separator is added, so any line break between
// them has to come from folderFormat.
std::string InformationText(const std::string& folderFormat, const std::string& folder, const std::string& text) {
  if (folder.empty()) return text;
  return Replace(folderFormat, "%s", folder) + text;
}

std::string WrittenText(const std::string& format, const std::string& name, const std::string& folder,
                        std::int32_t size) {
  // The size in thousands, rounded down, plus one: 0 gives 1 and 2500 gives 3. The step through
  // uint32 reads a size above 2147483647, negative as an int32, as the large number it stands for.
  const unsigned long kb = static_cast<unsigned long>(static_cast<std::uint32_t>(size)) / 1000 + 1;
  // The values go in one at a time, in the format's order, so that a '%'
  // in a name or folder stays text.
  std::string out;
  std::size_t from = 0;
  int argument = 0;
  while (from < format.size()) {
    const std::size_t at = format.find('%', from);
    if (at == std::string::npos || at + 1 >= format.size()) {
      out += format.substr(from);
      break;
    }
    out += format.substr(from, at - from);
    const char kind = format[at + 1];
    if (kind == 's') {
      // The first %s takes the name, each later one the folder.
      out += argument == 0 ? name : folder;
      ++argument;
    } else if (kind == 'd') {
      out += std::to_string(kb);
    } else {
      out += format.substr(at, 2);
    }
    from = at + 2;
  }
  return out;
}

std::string RunName(const std::string& field, bool mapChecked) {
  std::string name = field.substr(0, std::min(field.size(), kNameFieldLimit));
  // A name field's text ends at its first zero.
  name.resize(std::strlen(name.c_str()));
  if (mapChecked && name.size() > kMapNameCut) name.resize(kMapNameCut);
  return name;
}

// A name of exactly kNameRefusedLength characters is already refused.
bool NameAccepted(const std::string& name) { return !name.empty() && name.size() < kNameRefusedLength; }

// Strips a trailing "-map" in any letter case: "Alps-MAP" becomes "Alps". A name that is nothing
// but the suffix becomes empty.
std::string ListedName(const std::string& area) {
  if (area.size() >= 4) {
    const char* tail = area.c_str() + area.size() - 4;
    const char suffix[] = "-map";
    bool same = true;
    for (int i = 0; i < 4 && same; ++i) same = std::tolower(static_cast<unsigned char>(tail[i])) == suffix[i];
    if (same) return area.substr(0, area.size() - 4);
  }
  return area;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  // The sizes are compared first because std::equal walks b for as many characters as a has and
  // would read past a shorter b.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string AreaSizeText(const std::string& caption, double widthKm, double heightKm, int unitSystem) {
  const std::string w = PanekitFormatDistance_Auto(widthKm, unitSystem, 1, 1, 1, nullptr, nullptr, 0, 1);
  const std::string h = PanekitFormatDistance_Auto(heightKm, unitSystem, 1, 1, 1, nullptr, nullptr, 0, 1);
  return caption + " " + " " + w + " x " + h;
}
