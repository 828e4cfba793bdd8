/*
 * Answers version queries from a record that tests can change, and collects debugger output in
 * memory. One mutex guards both, so a query sees a version that was set as a whole, and texts
 * written by several threads do not mix within a call.
 */
#include "platform/sysinfo.h"

#include <cstring>
#include <mutex>

#include "platform/lasterror.h"

namespace {

struct Version {
  DWORD platform = VER_PLATFORM_WIN32_NT;
  DWORD major = 5, minor = 1, build = 2600;
  bool fail = false;
};

std::mutex g_lock;
Version g_version;
std::string g_debug;
constexpr std::size_t kDebugKeep = 64 * 1024;

}  // namespace

BOOL GetVersionExA(OSVERSIONINFOA* info) {
  if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(g_lock);
  // The record is checked first, so the forced failure shows as ERROR_NOT_SUPPORTED only when the
  // caller's size is right.
  if (g_version.fail) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  info->dwMajorVersion = g_version.major;
  info->dwMinorVersion = g_version.minor;
  info->dwBuildNumber = g_version.build;
  info->dwPlatformId = g_version.platform;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  return TRUE;
}

void OutputDebugStringA(const char* text) {
  if (text == nullptr) return;
  std::lock_guard<std::mutex> g(g_lock);
  g_debug += text;
  // Drops the oldest bytes: a text grown to 65,546 bytes loses its first 10.
  if (g_debug.size() > kDebugKeep) g_debug.erase(0, g_debug.size() - kDebugKeep);
}

namespace platform {

void SetSystemVersion(DWORD platformId, DWORD major, DWORD minor, DWORD build, bool fail) {
  std::lock_guard<std::mutex> g(g_lock);
  g_version = Version{platformId, major, minor, build, fail};
}

void RestoreSystemVersion() {
  std::lock_guard<std::mutex> g(g_lock);
  g_version = Version{};
}

std::string TakeDebugOutput() {
  std::lock_guard<std::mutex> g(g_lock);
  std::string out;
  out.swap(g_debug);
  return out;
}

}  // namespace platform
