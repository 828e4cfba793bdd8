// Comma-separated lists and owned text copies.
#include <cstring>

#include "export/util/strings.h"

void SplitCommaList(const char* text, std::vector<std::string>& out) {
  if (!text || !*text) return;
  for (const char* start = text;;) {
    const char* comma = std::strchr(start, ',');
    if (!comma) {
      out.emplace_back(start);
      return;
    }
    // The range stops before the comma, so in "a,,b" the second round has start equal to comma and
    // appends "".
    out.emplace_back(start, comma);
    start = comma + 1;
  }
}

int JoinCommaList(const std::vector<std::string>& list, std::string& out, const char* spacing) {
  // Only whether `spacing` is empty matters; its characters are never copied.
  const char* separator = spacing && *spacing ? ", " : ",";
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += separator;
    out += list[i];
  }
  return static_cast<int>(list.size());
}

char* DuplicateText(const std::string& text) {
  if (text.empty()) return nullptr;
  // One byte more than the length holds the zero; the array form of new pairs with delete[] in
  // FreeText.
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

void FreeText(char** text) {
  if (!text) return;
  delete[] *text;
  *text = nullptr;
}
