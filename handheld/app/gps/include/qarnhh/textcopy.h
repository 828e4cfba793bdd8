// Copies between the program's 8-bit and 16-bit texts. 8-bit text is taken
// byte by byte; widening copies the character value, narrowing keeps the
// low byte.
#pragma once

#include <cstdint>

#include "platform/files.h"

namespace qarnhh {

// Copies the text and its terminating zero; returns its length.
std::int32_t NarrowCopy(char* destination, const char* text);
// The number of bytes before the first zero.
std::int32_t NarrowLength(const char* text);
// Copies at most n characters, stopping after a copied zero; adds no
// terminator of its own.
void NarrowToWide(char16_t* destination, const char* source, std::int32_t n);
// Copies at most n characters, stopping before a zero; adds no terminator.
void WideToNarrowCopy(char* destination, const char16_t* source, std::int32_t n);
// Copies the characters up to a colon, a line feed or a zero into `field`
// and terminates it; `used` gets the characters taken including the
// separator (a zero is not taken).
void ColonFieldScan(const char16_t* text, char16_t* field, std::int32_t* used);
// Writes the text without its terminator as 8-bit characters; the write's
// result.
BOOL WriteWideAsNarrow(HANDLE file, const char16_t* text);

}  // namespace qarnhh
