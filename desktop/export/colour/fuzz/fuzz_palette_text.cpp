// Palette files and level lists from arbitrary bytes: the first byte picks a
// level, the rest is both the palette text and the level list.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "export/colour.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int level = static_cast<int>(static_cast<std::int8_t>(data[0]));
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  RGBQUAD palette[256];
  BYTE colours[256];
  const int n = ParsePaletteText(text.data(), text.size(), palette, colours, 256);
  if (n < 0 || n > 256) __builtin_trap();
  // A small palette as well: the capacity must hold.
  RGBQUAD small[3];
  if (ParsePaletteText(text.data(), text.size(), small, nullptr, 3) > 3) __builtin_trap();

  int value = -7;
  char out[8];
  std::memset(out, 'x', sizeof out);
  LookupMagMapEntry(text.c_str(), level, &value, out, sizeof out);
  bool untouched = true;
  for (char c : out) untouched = untouched && c == 'x';
  // A text written is always terminated inside the buffer.
  if (!untouched && std::memchr(out, '\0', sizeof out) == nullptr) __builtin_trap();
  return 0;
}
