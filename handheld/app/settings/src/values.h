// Registry value reading and text helpers shared by the settings and the
// serial-port description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/registry.h"

namespace qarnhh {

// The whole of a value as 16-bit units (an odd last byte is dropped). False
// when the value cannot be read.
bool ReadUnits(HKEY key, const char16_t* name, std::vector<char16_t>* units);

// Copies `text` up to its first zero, at most cap - 1 units, into `field`
// and terminates it. Nothing happens when cap is 0.
void CopyText(char16_t* field, std::size_t cap, std::u16string_view text);

// The decimal value a text begins with, read as the C library's atoi reads
// one (leading blanks, a sign, digits), clamped to 32 bits; 0 without digits.
std::int32_t WideToInt(std::u16string_view text);

}  // namespace qarnhh
