// System version and the debugger output, as the desktop code asks for them.
#pragma once

#include <string>

#include "platform/wintypes.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

// The 148-byte version record.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);

// Fills the record when dwOSVersionInfoSize is 148; FALSE with
// ERROR_INVALID_PARAMETER otherwise. The system reported is NT 5.1, build
// 2600, unless a test has set another (platform::SetSystemVersion).
BOOL GetVersionExA(OSVERSIONINFOA* info);

// Debugger output. Nothing reaches the terminal; the texts are kept for
// tests (the last 64 KiB) and can be read and cleared with the hooks below.
void OutputDebugStringA(const char* text);

namespace platform {

// What GetVersionExA reports; `fail` makes it fail. RestoreSystemVersion
// puts back NT 5.1.2600.
void SetSystemVersion(DWORD platformId, DWORD major, DWORD minor, DWORD build, bool fail = false);
void RestoreSystemVersion();
// Debugger output written since the last call (of every thread), cleared.
std::string TakeDebugOutput();

}  // namespace platform
