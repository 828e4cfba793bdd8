// C runtime streams over handheld and desktop paths, for the desktop code
// that opens its files with fopen's modes ("rb", "wb", "a+b", "r+b" ...).
// The stream is a real std::FILE* (fread, fwrite, fseek, ftell, fflush,
// fclose all work on it) whose reads, writes and seeks go through this
// layer's file calls: paths map as CreateFileW maps them, other opens of the
// file may read and write it (the C runtime's default sharing), and
// SimulateDiskFullAfter reaches its writes.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform {

// Opens a stream: "r" an existing file for reading, "w" a file created anew
// for writing, "a" a file opened or created for writing at its end; "+"
// adds the other direction; "b" is accepted (streams are always binary).
// Null on failure, with the last error set (ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_SHARING_VIOLATION, ERROR_INVALID_PARAMETER for
// a mode it does not know).
std::FILE* OpenStream(std::u16string_view path, const char* mode);

// Deletes a file as remove() would; false with the last error set.
bool RemoveStreamFile(std::u16string_view path);

}  // namespace platform
