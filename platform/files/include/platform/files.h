// File calls of the handheld and desktop code, over Linux files.
//
// Paths are the machines' own: "\My Documents\x.pdb" is a handheld path and
// lives under the handheld root (QARN_HANDHELD_ROOT, default
// ~/.local/share/qarn/handheld); "C:\dir\x" is a desktop path and lives under
// the desktop root (QARN_DESKTOP_ROOT, default ~/.local/share/qarn/desktop)
// in a folder named by the drive letter ("C"). Both separators are accepted,
// doubled separators collapse, and "." and ".." never lead out of the root.
// Where a path does not exist exactly as written, each part resolves without
// regard to letter case when exactly one entry of its folder matches, as the
// original file systems ignore case.
//
// Every call sets the calling thread's last error (platform/lasterror.h) on
// failure. Handles are checked: a handle that is not open gives
// ERROR_INVALID_HANDLE, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/lasterror.h"
#include "platform/module.h"
#include "platform/systemtime.h"
#include "platform/wintypes.h"

constexpr DWORD MAX_PATH = 260;

// Access rights, sharing, dispositions.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

// Attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// Seek origins.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;

constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// One directory entry as a search reports it. Times count 100 ns since 1601.
struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwOID;
  WCHAR cFileName[MAX_PATH];  // the entry's name, at most 259 characters
};

// Opens or creates a file. `access` is GENERIC_READ and/or GENERIC_WRITE;
// `share` says what other opens of the same file this one allows
// (FILE_SHARE_READ / FILE_SHARE_WRITE); an open that conflicts with an
// existing one fails with ERROR_SHARING_VIOLATION. `security`, `flags` and
// `templ` are accepted and ignored. A folder cannot be opened
// (ERROR_ACCESS_DENIED). Returns INVALID_HANDLE_VALUE on failure:
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_FILE_EXISTS (CREATE_NEW).
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templ);

// Reads up to `count` bytes at the file position. At the end of the file it
// succeeds with fewer bytes (0 at the end); `*done` gets the bytes read.
// `overlapped` must be null.
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done, void* overlapped);
// Writes `count` bytes at the file position; anything less is a failure
// (ERROR_DISK_FULL or ERROR_WRITE_FAULT) with `*done` the bytes written.
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, DWORD* done, void* overlapped);
// Moves the file position; `high` (optional) holds the upper 32 bits of the
// distance in and of the new position out. Returns the lower 32 bits of the
// new position, or INVALID_SET_FILE_POINTER with the last error set.
DWORD SetFilePointer(HANDLE file, LONG distance, LONG* high, DWORD origin);
// Makes the file end at its current position: a longer file is cut there, a
// shorter one grows with zero bytes. FALSE (ERROR_ACCESS_DENIED) without
// write access.
BOOL SetEndOfFile(HANDLE file);
// The file's size (lower 32 bits; `high` optional), INVALID_FILE_SIZE on failure.
DWORD GetFileSize(HANDLE file, DWORD* high);
// Closes a file or device handle, or a thread or event handle of
// platform/threads.h. FALSE (ERROR_INVALID_HANDLE) for a handle that is not
// open. Directory searches are closed with FindClose.
BOOL CloseHandle(HANDLE handle);

// Deletes a file. A folder or an open file is refused (ERROR_ACCESS_DENIED,
// ERROR_SHARING_VIOLATION).
BOOL DeleteFileW(LPCWSTR path);
// Renames a file. MoveFileW refuses an existing target (ERROR_ALREADY_EXISTS)
// unless it is the source itself under another letter case; MoveFileExW with
// MOVEFILE_REPLACE_EXISTING replaces it in one step, so no moment exists
// without a file of the target name. The target takes the spelling given.
BOOL MoveFileW(LPCWSTR from, LPCWSTR to);
BOOL MoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags);
// Copies a file's bytes to `to`, which is created, or replaced unless
// `failIfExists` (then ERROR_FILE_EXISTS). The copy goes through the write
// call above, so a full store fails it (ERROR_DISK_FULL); a failed copy
// removes what it wrote of the target. Copying a file onto itself is
// refused (ERROR_SHARING_VIOLATION) rather than emptying it.
BOOL CopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists);
// 8-bit forms of the above for desktop code: the texts are taken as they
// stand (bytes below 128 are the same in either form).
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists);
// Creates one folder (its parent must exist): ERROR_ALREADY_EXISTS when
// something of that name is there, ERROR_PATH_NOT_FOUND without the parent.
// `security` is accepted and ignored.
BOOL CreateDirectoryA(const char* path, void* security);

// Directory search. The last part of `pattern` may hold '*' and '?'; names
// match without regard to case, and "*.*" also matches names without a dot.
// "." and ".." are never reported. Entries come in name order. No match:
// INVALID_HANDLE_VALUE with ERROR_NO_MORE_FILES (the folder exists) or
// ERROR_PATH_NOT_FOUND. FindNextFileW gives FALSE with ERROR_NO_MORE_FILES at
// the end. Every search is closed with FindClose.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE search);

// The handheld's object store: its size and free bytes are those of the
// file system under the handheld root (one over 4 GiB reads as 4 GiB with
// its own free share). QARN_HANDHELD_FREE_STORE (a decimal
// byte count, read at every call) replaces the free bytes, so tests can
// make the store small. FALSE (ERROR_INVALID_PARAMETER) for no output,
// ERROR_PATH_NOT_FOUND when the root cannot be measured.
struct STORE_INFORMATION {
  DWORD dwStoreSize;
  DWORD dwFreeSize;
};
BOOL GetStoreInformation(STORE_INFORMATION* info);

// The file's times, 100 ns since 1601 (Linux keeps no creation time: it
// reads as the last write). FALSE (ERROR_INVALID_HANDLE) for a handle that
// is not an open file.
BOOL GetFileTime(HANDLE file, FILETIME* creation, FILETIME* lastAccess, FILETIME* lastWrite);
// UTC to local time by the clock's bias (platform/systemtime.h); and to a
// calendar date. FALSE for no input or output, or a time past year 30827.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out);

// The program's own module. This stand-in has one executable module, the
// running program: GetModuleHandleW gives its handle for a null name or a
// name ending in ".exe" (letter case ignored), which becomes the module's
// name, and null (ERROR_MOD_NOT_FOUND) for other names. GetModuleFileNameW
// gives "\Windows\" and that name ("QarnHH.exe"; the running program's
// own name and ".exe" until one is given) for any handle, and the file
// calls on that path reach the running program's file, so its times can be
// read. It answers the characters copied, cut to fit the buffer
// (ERROR_INSUFFICIENT_BUFFER) and always ended with a zero.
HMODULE GetModuleHandleW(LPCWSTR name);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;

// The desktop's forms, which also know the libraries loaded from disk
// (platform/module.h), so that a library can find its own handle and file:
// GetModuleHandleExA with GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS gives the
// handle LoadLibraryA gave the library holding the address (the program's
// handle for an address in the program's own file; FALSE with
// ERROR_MOD_NOT_FOUND for any other address); without it, the program's
// handle for a null name or a name ending in ".exe", else the handle of a
// loaded module of that name or path (ERROR_MOD_NOT_FOUND when it is not
// loaded). The handle of a library takes one more load unless
// GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT is given. FALSE with
// ERROR_INVALID_PARAMETER without `module`.
// GetModuleFileNameA (and GetModuleFileNameW) of a library loaded from disk
// gives the path it was loaded by; of any other handle the program's path,
// as above. Cut to fit and zero-ended as GetModuleFileNameW is.
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_PIN = 0x1;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x2;
constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x4;
BOOL GetModuleHandleExA(DWORD flags, const char* nameOrAddress, HMODULE* module);
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

namespace platform {

// Test aid: the Linux file that stands for the program's module file
// (empty: the running program, /proc/self/exe).
void SetProgramFileForTests(const std::string& path);

// The Linux path that a handheld or desktop path names, resolved as
// described above (parts that do not exist are kept as written).
std::string MapPath(std::u16string_view path);

// True when `name` matches the wildcard `pattern` ('*', '?'; letter case
// ignored; "*.*" also matches a name without a dot).
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name);

// A kernel object behind a HANDLE that is not a plain file (a serial port,
// say). Another stand-in registers an opener for the names it serves
// ("COM1:"); CreateFileW asks the openers before it maps a path.
class DeviceObject {
 public:
  virtual ~DeviceObject() = default;
  virtual BOOL Read(void* buffer, DWORD count, DWORD* done) = 0;
  virtual BOOL Write(const void* buffer, DWORD count, DWORD* done) = 0;
};
// Returns a new object for `name`, null to decline it (with the last error
// set when the name is one the opener serves but cannot open). The opener
// reports whether it serves the name through `served`.
using DeviceOpener = DeviceObject* (*)(std::u16string_view name, DWORD access, DWORD share,
                                       DWORD disposition, bool* served);
void RegisterDeviceOpener(DeviceOpener opener);
// The device object behind a handle from CreateFileW, null for a file.
DeviceObject* DeviceFromHandle(HANDLE handle);

// Test aid: the number of open file, device and search handles.
std::size_t OpenHandleCount();

// Test aid: after `bytes` more bytes have been written by WriteFile, every
// write fails with ERROR_DISK_FULL until reset with -1 (the default). Lets
// tests break a file replacement part-way.
void SimulateDiskFullAfter(std::int64_t bytes);

}  // namespace platform
