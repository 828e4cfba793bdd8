/*
 * Converts text between 8-bit and UTF-16 by widening each byte as unsigned and keeping only the
 * low byte on the way back, so code units above 0xFF lose their high half.
 */
#include "qarnhh/textcopy.h"

#include <string>

namespace qarnhh {

std::int32_t NarrowCopy(char* destination, const char* text) {
  std::int32_t n = 0;
  while ((destination[n] = text[n]) != 0) ++n;
  return n;
}

std::int32_t NarrowLength(const char* text) {
  std::int32_t n = 0;
  while (text[n] != 0) ++n;
  return n;
}

void NarrowToWide(char16_t* destination, const char* source, std::int32_t n) {
  for (std::int32_t i = 0; i < n; ++i) {
    destination[i] = static_cast<unsigned char>(source[i]);
    if (source[i] == 0) return;
  }
}

void WideToNarrowCopy(char* destination, const char16_t* source, std::int32_t n) {
  // Stops before the source's zero and writes no terminator: the destination keeps what it held
  // past the copied characters.
  for (std::int32_t i = 0; i < n && source[i] != 0; ++i) destination[i] = static_cast<char>(source[i] & 0xFF);
}

void ColonFieldScan(const char16_t* text, char16_t* field, std::int32_t* used) {
  std::int32_t i = 0;
  while (text[i] != 0 && text[i] != u':' && text[i] != u'\n') {
    field[i] = text[i];
    ++i;
  }
  field[i] = 0;
  // A delimiter counts as used, the final zero does not: "12:5" gives 3, a bare "12" gives 2.
  if (used) *used = text[i] != 0 ? i + 1 : i;
}

BOOL WriteWideAsNarrow(HANDLE file, const char16_t* text) {
  std::string bytes;
  for (const char16_t* p = text; *p != 0; ++p) bytes += static_cast<char>(*p & 0xFF);
  DWORD written = 0;
  return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace qarnhh
