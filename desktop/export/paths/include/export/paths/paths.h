// Path helpers for 8-bit multi-byte text: they step over double-byte
// characters, so a trail byte of 0x5C is never a separator and a lead byte
// never a drive letter. Every buffer holds at most kPathMax bytes with its
// terminating zero; the helpers never write past that.
//
// Our own 8-bit text has no lead bytes, so the lead-byte test is a
// parameter: none (null) by default, `IsLeadByteTwoByteCodePage` for a
// code page whose lead bytes are 0x81-0x9F and 0xE0-0xFC.
#pragma once

#include <cstddef>

namespace export_paths {

inline constexpr std::size_t kPathMax = 260;

using LeadByteTest = bool (*)(unsigned char);

// Lead bytes 0x81-0x9F and 0xE0-0xFC.
bool IsLeadByteTwoByteCodePage(unsigned char c);

}  // namespace export_paths

// The folder and the file joined and canonicalised into `dest` (kPathMax
// bytes); null when the join does not fit. A null folder with a null or
// empty file gives the empty path.
char* PathCombineDbcs(char* dest, const char* folder, const char* file,
                      export_paths::LeadByteTest isLead = nullptr);

// "." and ".." components resolved from `source` into `dest` (kPathMax
// bytes; a longer result is cut). Always true.
bool PathCanonicalizeDbcs(char* dest, const char* source, export_paths::LeadByteTest isLead = nullptr);

// Cuts the last component; true when something was cut.
bool PathRemoveFileSpecDbcs(char* path, export_paths::LeadByteTest isLead = nullptr);

// Cuts components until a root is left; false when that cannot be reached.
bool PathStripToRootDbcs(char* path, export_paths::LeadByteTest isLead = nullptr);

// "C:\", "\", "\\server" and "\\server\share".
bool PathIsRootDbcs(const char* path, export_paths::LeadByteTest isLead = nullptr);

// Neither "\..." nor "X:..."; the empty path is relative.
bool PathIsRelativeDbcs(const char* path, export_paths::LeadByteTest isLead = nullptr);

// Begins with two backslashes.
bool PathIsUNCDbcs(const char* path);

// Appends a backslash unless the path is empty or already ends in one; the
// path's terminating zero, or null when the path is longer than 258 bytes.
char* PathAddBackslashDbcs(char* path, export_paths::LeadByteTest isLead = nullptr);
