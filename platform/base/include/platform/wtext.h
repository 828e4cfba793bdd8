// 16-bit wide text and its conversions. 8-bit text takes no code page:
// widening zero-extends each byte, narrowing keeps the low byte of each
// character, so a name reads the same in every module.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

using wstring16 = std::u16string;
using wstring16_view = std::u16string_view;

// Length of a NUL-terminated wide text (0 for null).
std::size_t WideLen(const char16_t* s);

std::u16string Widen(std::string_view narrow);
std::string Narrow(std::u16string_view wide);

// Bounded copies into fixed buffers of `cap` units: at most cap - 1 units
// are copied and the result always ends in a NUL. Returns the units copied.
std::size_t WidenInto(char16_t* out, std::size_t cap, std::string_view narrow);
std::size_t NarrowInto(char* out, std::size_t cap, std::u16string_view wide);

// Case-insensitive comparison of wide texts over ASCII letters, as the
// handheld's file system compares names.
bool WideEqualsNoCase(std::u16string_view a, std::u16string_view b);
bool NarrowEqualsNoCase(std::string_view a, std::string_view b);

// UTF-8 for the Linux side (file names, diagnostics). Characters outside
// the basic plane do not occur in the system's texts; unpaired surrogates
// become U+FFFD.
std::string ToUtf8(std::u16string_view wide);
std::u16string FromUtf8(std::string_view utf8);

}  // namespace platform
