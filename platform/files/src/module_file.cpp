// The program's own module file: its handle, its name, and the mapping of
// that name onto the running program so its times can be read. Also the
// file-time conversions that read them.
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "paths.h"
#include "platform/files.h"
#include "platform/module.h"
#include "platform/wtext.h"

namespace platform {
namespace {

// The one module handle: never a resource module's or a loaded library's.
HMODULE const kProgram = reinterpret_cast<HMODULE>(static_cast<std::uintptr_t>(0x10000));

// The mutex guards both strings. They are read and changed through GetModuleHandleW, ModuleName,
// ProgramFile and SetProgramFileForTests.
struct Program {
  std::mutex mutex;
  std::u16string name;   // "QarnHH.exe"; empty until named or asked for
  std::string forTests;  // a stand-in file for tests
};
// Created on first use and never deleted, so it works for callers that run during static
// initialization or at exit.
Program& P() {
  static auto* p = new Program;
  return *p;
}

// readlink writes no terminator, so the string is built from the returned length. Empty when the
// link cannot be read.
std::string RunningProgram() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// The name last given to GetModuleHandleW, else one made from the running program and then kept:
// "/opt/app/tool" gives "tool.exe". It locks the mutex, so callers must not hold it.
std::u16string ModuleName() {
  std::lock_guard<std::mutex> lock(P().mutex);
  if (P().name.empty()) {
    const std::string file = RunningProgram();
    const std::size_t slash = file.find_last_of('/');
    P().name = FromUtf8(slash == std::string::npos ? file : file.substr(slash + 1)) + u".exe";
  }
  return P().name;
}

bool EndsWithExe(std::u16string_view name) {
  // The length test asks for at least one character before the ending: "a.EXE" passes, ".exe"
  // alone does not.
  return name.size() > 4 && WideEqualsNoCase(std::u16string(name.substr(name.size() - 4)), u".exe");
}

}  // namespace

// Takes a path already split into parts and matches the same two-part path that ModulePath builds,
// in any letter case.
bool IsProgramFile(const std::vector<std::u16string>& parts) {
  return parts.size() == 2 && WideEqualsNoCase(parts[0], u"Windows") && WideEqualsNoCase(parts[1], ModuleName());
}

// The file behind the module name: the one set for tests if there is one, else the running
// program. Setting an empty test path brings the running program back.
std::string ProgramFile() {
  {
    std::lock_guard<std::mutex> lock(P().mutex);
    if (!P().forTests.empty()) return P().forTests;
  }
  return RunningProgram();
}

void SetProgramFileForTests(const std::string& path) {
  std::lock_guard<std::mutex> lock(P().mutex);
  P().forTests = path;
}

}  // namespace platform

// Null returns the program without changing its name. A name ending in ".exe" always means the
// program and also renames it, so later GetModuleFileNameW calls and IsProgramFile use the new
// name.
HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) return platform::kProgram;
  const std::u16string n(name);
  if (!platform::EndsWithExe(n)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(platform::P().mutex);
  platform::P().name = n;
  return platform::kProgram;
}

namespace {

// The path of a module: a library's own, else the program's.
std::u16string ModulePath(HMODULE module) {
  const std::string library = platform::LibraryPath(module);
  // An empty library path means the handle is no loaded library, so null and kProgram both lead to
  // the program's path.
  if (!library.empty()) return platform::Widen(library);
  return u"\\Windows\\" + platform::ModuleName();
}

// size counts characters including the terminator. Copying "abcdef" with a size of 5 stores
// "abcd", returns 4 and sets ERROR_INSUFFICIENT_BUFFER; with 7 it fits, returns 6 and leaves the
// last error alone.
template <class Char>
DWORD CopyPath(std::basic_string_view<Char> path, Char* buffer, DWORD size) {
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  const DWORD n = static_cast<DWORD>(std::min<std::size_t>(path.size(), size - 1));
  std::copy_n(path.begin(), n, buffer);
  buffer[n] = 0;
  if (n < path.size()) SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return n;
}

}  // namespace

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  const std::u16string path = ModulePath(module);
  return CopyPath(std::u16string_view(path), buffer, size);
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
  // Narrowed before copying, so the size and the returned length count bytes.
  const std::string path = platform::Narrow(ModulePath(module));
  return CopyPath(std::string_view(path), buffer, size);
}

// Finds a module by an address inside it or by name. The load count of a library goes up unless
// the flags ask for it unchanged; the program has no count to keep.
BOOL GetModuleHandleExA(DWORD flags, const char* nameOrAddress, HMODULE* module) {
  if (!module) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *module = nullptr;
  const bool addLoad = !(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT);
  if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
    // Libraries are tried before the program; an address in neither leaves *module null and ends
    // in ERROR_MOD_NOT_FOUND.
    if (HMODULE library = platform::LibraryHolding(nameOrAddress, addLoad))
      *module = library;
    else if (platform::InProgramFile(nameOrAddress))
      *module = platform::kProgram;
  } else if (!nameOrAddress || platform::EndsWithExe(platform::Widen(nameOrAddress))) {
    *module = nameOrAddress ? GetModuleHandleW(platform::Widen(nameOrAddress).c_str()) : platform::kProgram;
  } else if (platform::ModuleLoadCount(nameOrAddress) > 0) {
    // Loaded: one more load gives its handle; given back when not wanted.
    *module = LoadLibraryA(nameOrAddress);
    if (*module && !addLoad) FreeLibrary(*module);
  }
  if (!*module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  }
  return TRUE;
}

namespace {
constexpr std::uint64_t kTicksPerSecond = 10000000ull;
// The largest signed 64-bit value; times up to it can be cast to a signed type without turning
// negative.
constexpr std::uint64_t kMaxFileTime = 0x7FFFFFFFFFFFFFFFull;

std::uint64_t Ticks(const FILETIME& t) {
  return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}
FILETIME FromTicks(std::uint64_t v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }
}  // namespace

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  TIME_ZONE_INFORMATION tz{};
  GetTimeZoneInformation(&tz);
  // Local time = UTC - bias.
  const std::int64_t shift = -static_cast<std::int64_t>(tz.Bias) * 60 * static_cast<std::int64_t>(kTicksPerSecond);
  const std::uint64_t v = Ticks(*utc);
  // Rejects a shift that would go below zero, and a time too large for the signed addition that
  // follows. A bias of 300 minutes shifts by -180000000000 ticks, so a time less than five hours
  // after the start of 1601 fails.
  if ((shift < 0 && v < static_cast<std::uint64_t>(-shift)) || v > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *local = FromTicks(static_cast<std::uint64_t>(static_cast<std::int64_t>(v) + shift));
  return TRUE;
}

// Splits the ticks into whole days and a rest in seconds. For 116444736000000000 that is 134774
// days and no rest: the year loop stops at 1970 with day 0, giving January 1, and (134774 + 1) % 7
// is 4, a Thursday.
BOOL FileTimeToSystemTime(const FILETIME* time, SYSTEMTIME* out) {
  if (!time || !out || Ticks(*time) > kMaxFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::uint64_t v = Ticks(*time);
  const std::uint64_t seconds = v / kTicksPerSecond;
  const std::int64_t days = static_cast<std::int64_t>(seconds / 86400);
  const std::uint64_t rest = seconds % 86400;
  // Days since 1601-01-01 to a calendar date: whole 400-year cycles of
  // 146097 days, then year by year and month by month.
  auto leapYear = [](std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  // Each 400-year cycle has the same number of days, so skipping whole ones leaves the year loop
  // at most 400 years to walk.
  std::int64_t year = 1601 + days / 146097 * 400;
  std::int64_t doy = days % 146097;
  while (doy >= (leapYear(year) ? 366 : 365)) doy -= leapYear(year++) ? 366 : 365;
  static constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int month = 0;
  for (;;) {
    // Day index 59 shows the leap rule: after January it is 28, which is February 29 in a leap
    // year but March 1 in any other.
    const int len = kMonthDays[month] + (month == 1 && leapYear(year) ? 1 : 0);
    if (doy < len) break;
    doy -= len;
    ++month;
  }
  out->wYear = static_cast<WORD>(year);
  out->wMonth = static_cast<WORD>(month + 1);
  out->wDay = static_cast<WORD>(doy + 1);
  out->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  out->wHour = static_cast<WORD>(rest / 3600);
  out->wMinute = static_cast<WORD>(rest / 60 % 60);
  out->wSecond = static_cast<WORD>(rest % 60);
  // Ten thousand ticks make a millisecond; anything finer is dropped.
  out->wMilliseconds = static_cast<WORD>(v / 10000 % 1000);
  return TRUE;
}
