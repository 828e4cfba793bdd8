// String resources, comma-separated lists, byte-count text and the
// coordinate tolerance test that the export component and the transfer
// wizard share. Texts are 8-bit (LoadStringA keeps the low byte of each
// character of a resource text).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/classlib/cstring.h"
#include "platform/ui.h"

// The module whose string table LoadStringText and LoadCString read: each
// deliverable links its own copy of this library and names its own
// resources once at start. Null (the start) finds no strings.
void SetStringModule(HINSTANCE module);
HINSTANCE StringModule();

// String `id` loaded into a zeroed 256-byte buffer (at most 255
// characters) and assigned to `out`; a missing string gives "".
void LoadStringText(UINT id, std::string& out);
// String `id` loaded straight into the string's buffer of 256 characters.
void LoadCString(UINT id, CString& out);

// Appends every comma-separated field of `text` to `out`, empty fields
// included ("a,,b": "a", "", "b"; a trailing comma adds a last ""); an
// empty or null text adds nothing.
void SplitCommaList(const char* text, std::vector<std::string>& out);
// Appends the strings to `out`, separated by "," and, when `spacing` is a
// non-empty text, a space after it. Returns the number of strings.
int JoinCommaList(const std::vector<std::string>& list, std::string& out, const char* spacing);

// A new zero-terminated copy of `text` (free it with FreeText), or null
// for an empty text.
char* DuplicateText(const std::string& text);
// Frees what DuplicateText gave and clears the pointer; null is fine.
void FreeText(char** text);

// Appends the byte count as Panekit writes it ("1.50 KB").
void AppendByteCount(std::string& text, std::uint32_t bytes);

// Whether a and b differ by less than `tolerance` (the difference taken
// without sign).
bool WithinTolerance(std::uint32_t a, std::uint32_t b, std::uint32_t tolerance);
