// Registry calls of the handheld and desktop code, over hive files.
//
// Two hives per machine, current user and local machine, each kept as one
// text file (HKEY_CLASSES_ROOT is the machine hive's "Software\Classes"): on the handheld "\Windows\registry-user.txt" and
// "\Windows\registry-machine.txt" under the handheld root, on the desktop
// "C:\Windows\..." under the desktop root (platform/files maps both). A hive
// is loaded at its first use and kept in memory; after each change the whole
// hive is written to a new file that is then renamed over the old one. When
// that write fails the call returns the error, the change is undone in
// memory and the old file stays as it was. A hive file that cannot be parsed
// is renamed to "<name>.damaged" (or "<name>.damaged.N" when that exists),
// reported on the standard error, and the hive starts empty.
//
// Key and value names compare without regard to letter case (ASCII letters,
// as the handheld's file names do) and keep the spelling they were created
// with. Data is kept exactly as given: strings are 16-bit units, including
// unpaired surrogates and embedded zeros, and their size is the byte count
// the caller passed. The handheld accepts access masks and does not enforce
// them; the desktop refuses (ERROR_ACCESS_DENIED) to set or delete through a
// key opened without KEY_SET_VALUE, to create keys below one opened without
// KEY_CREATE_SUB_KEY, and, in a hive made read-only (SetRegistryReadOnly, as
// HKEY_LOCAL_MACHINE is for a user who is not an administrator), to open
// keys for writing or change anything.
//
// Results are the platform's codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND for
// a missing key or value, ERROR_MORE_DATA for a buffer that is too short
// (the size needed is given back), ERROR_INVALID_HANDLE for a key that is
// not open, ERROR_KEY_DELETED for an open key deleted meanwhile,
// ERROR_INVALID_PARAMETER for bad arguments. The calls do not set the last
// error; they return their code. All calls may be made from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/lasterror.h"
#include "platform/wintypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;
using LPDWORD = DWORD*;
using LPBYTE = BYTE*;
using LPCSTR = const char*;
using LPSTR = char*;

// The root keys. Closing them is harmless. HKEY_CLASSES_ROOT is a view of
// HKEY_LOCAL_MACHINE "Software\Classes": what is written through one is
// read through the other, and the key is made when first used.
inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(std::uintptr_t{0x80000000u});
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(std::uintptr_t{0x80000001u});
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(std::uintptr_t{0x80000002u});

// Access rights (enforced on the desktop only).
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_MULTI_SZ = 7;

// Key options and what RegCreateKeyEx found.
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Registry results beside those of platform/lasterror.h.
constexpr LONG ERROR_MORE_DATA = 234;
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_BADDB = 1009;
constexpr LONG ERROR_KEY_DELETED = 1018;

// Opens `sub` below `key` (null or empty: `key` itself, as a new handle).
// Sub-keys are separated by backslashes. ERROR_FILE_NOT_FOUND when a part is
// missing; `*result` is null on failure.
LONG RegOpenKeyExW(HKEY key, LPCWSTR sub, DWORD options, REGSAM access, PHKEY result);
// Opens `sub` below `key`, creating it and any missing parent keys.
// `disposition` (optional) tells whether the key was new. A new key is a
// change: the hive is rewritten, and a failed write gives its error and
// leaves no key behind. A part longer than 255 characters, or a key that would
// lie more than 512 levels below its hive's root, gives
// ERROR_INVALID_PARAMETER and adds nothing.
LONG RegCreateKeyExW(HKEY key, LPCWSTR sub, DWORD reserved, LPWSTR key_class, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);
LONG RegCloseKey(HKEY key);

// Reads value `name` (null or empty: the key's default value). `type` and
// `size` are optional. With `data` null, `*size` gets the value's size in
// bytes. With `data`, `*size` is the buffer's size: a value that fits is
// copied and `*size` set to its size; a longer one gives ERROR_MORE_DATA,
// `*size` the size needed and the buffer untouched. The type stored is not
// checked against what the caller expects.
LONG RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
// Stores `size` bytes of `data` as value `name` of the given type, replacing
// a value of the same name (ignoring case; the new spelling is kept). The
// hive is rewritten; on a failed write the old value stays.
LONG RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueW(HKEY key, LPCWSTR name);
// Deletes `sub` and everything below it. Handles still open on it give
// ERROR_KEY_DELETED afterwards.
LONG RegDeleteKeyW(HKEY key, LPCWSTR sub);

// 8-bit forms for the desktop code. Names widen byte by byte; REG_SZ,
// REG_EXPAND_SZ and REG_MULTI_SZ data is stored widened (two bytes per
// character) and read back narrowed (low bytes), sizes counting 8-bit
// characters; other types are stored as given.
LONG RegOpenKeyExA(HKEY key, LPCSTR sub, DWORD options, REGSAM access, PHKEY result);
LONG RegCreateKeyExA(HKEY key, LPCSTR sub, DWORD reserved, LPSTR key_class, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                      LPDWORD size);
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
LONG RegDeleteValueA(HKEY key, LPCSTR name);
LONG RegDeleteKeyA(HKEY key, LPCSTR sub);

// The handheld is a wide-text build: the plain names are the wide calls.
inline LONG RegOpenKeyEx(HKEY key, LPCWSTR sub, DWORD options, REGSAM access, PHKEY result) {
  return RegOpenKeyExW(key, sub, options, access, result);
}
inline LONG RegCreateKeyEx(HKEY key, LPCWSTR sub, DWORD reserved, LPWSTR key_class, DWORD options,
                           REGSAM access, void* security, PHKEY result, LPDWORD disposition) {
  return RegCreateKeyExW(key, sub, reserved, key_class, options, access, security, result,
                         disposition);
}
inline LONG RegQueryValueEx(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                            LPDWORD size) {
  return RegQueryValueExW(key, name, reserved, type, data, size);
}
inline LONG RegSetValueEx(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data,
                          DWORD size) {
  return RegSetValueExW(key, name, reserved, type, data, size);
}
inline LONG RegDeleteValue(HKEY key, LPCWSTR name) { return RegDeleteValueW(key, name); }
inline LONG RegDeleteKey(HKEY key, LPCWSTR sub) { return RegDeleteKeyW(key, sub); }

namespace platform {

// Which machine's hives the process uses: the handheld's (the default) or
// the desktop's. The desktop deliverables and their tests switch once at
// start.
enum class RegistryMachine { Handheld, Desktop };
void SetRegistryMachine(RegistryMachine machine);

// The Linux path of the hive file that holds `root` (HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, or HKEY_CLASSES_ROOT, which lives in the machine's)
// for the current machine and root folders; empty for any other key. Tests seed a hive by writing this file before first use.
std::string RegistryHivePath(HKEY root);

// Test aid: makes the current machine's hive of `root` read-only for the
// desktop's checks (a user without write access to it), or writable again.
// Cleared by RegistryUnload.
void SetRegistryReadOnly(HKEY root, bool read_only);

// Test aid: forgets every loaded hive and closes every open key, so the
// next call loads the hive files afresh.
void RegistryUnload();

// Test aid: the number of keys open (root keys not counted).
std::size_t RegistryOpenKeyCount();

}  // namespace platform
