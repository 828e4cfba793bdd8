// Reading and writing single registry values the way the handheld-export
// settings store them: numbers as 4-byte REG_DWORD, texts as REG_SZ with
// their terminating zero, each read whatever its stored type.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/registry.h"

namespace handheld_settings {

// True with the value when `key` is open and the value is exactly 4 bytes
// (a shorter one would leave upper bytes of the caller's word unwritten).
bool ReadNumber(HKEY key, const char* name, std::uint32_t* out);

// True with the text in `out` (of `size` bytes) when `key` is open, the
// value fits `out` and is terminated within it (a value without a zero is
// terminated after its last byte when there is room; one that fills the
// buffer without a zero counts as missing). `out` is written only on
// success.
bool ReadText(HKEY key, const char* name, char* out, std::size_t size);

// Nothing when `key` is not open.
void WriteNumber(HKEY key, const char* name, std::uint32_t value);
void WriteText(HKEY key, const char* name, const char* text);

// A decimal integer as atoi reads it (leading blanks, a sign, digits; 0
// without digits), held to the int range instead of overflowing.
int ParseInt(const char* text);

// Copies `text` into `out` of `size` bytes, cut to fit, always terminated.
void CopyText(char* out, std::size_t size, const char* text);

}  // namespace handheld_settings
