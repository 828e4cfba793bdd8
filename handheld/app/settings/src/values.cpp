/*
 * Reads registry values whole and turns stored text into fields and numbers, within each field's
 * size and a 32-bit range whatever the stored bytes are.
 */
#include "values.h"

#include <algorithm>
#include <limits>

namespace qarnhh {

bool ReadUnits(HKEY key, const char16_t* name, std::vector<char16_t>* units) {
  DWORD size = 0;
  // The first query asks only for the size; if the value grows before the second, that one fails
  // and *units is left as it was.
  if (RegQueryValueEx(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return false;
  std::vector<BYTE> bytes(size);
  if (RegQueryValueEx(key, name, nullptr, nullptr, bytes.data(), &size) != ERROR_SUCCESS)
    return false;
  units->clear();
  for (DWORD i = 0; i + 1 < size; i += 2)
    units->push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  return true;
}

void CopyText(char16_t* field, std::size_t cap, std::u16string_view text) {
  if (cap == 0) return;
  // Without a zero, find gives npos and min falls back to the whole text.
  std::size_t n = std::min(text.find(u'\0'), text.size());
  n = std::min(n, cap - 1);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), field);
  field[n] = 0;
}

std::int32_t WideToInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || (text[i] >= u'\t' && text[i] <= u'\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // The cap keeps value * 10 within 64 bits however many digits follow.
    if (value > std::int64_t{1} << 32) value = std::int64_t{1} << 32;  // far enough to clamp
  }
  if (negative) value = -value;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace qarnhh
