#include "export/util/comports.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/serial.h"
#include "platform/sysinfo.h"

namespace sp = platform::serial;

namespace {

constexpr DWORD kDosDeviceChars = 65535;
constexpr int kHighestProbedPort = 255;

// The number after "COM" as atoi reads it, held to the int range.
int PortNumber(const char* digits) {
  return static_cast<int>(std::clamp<long long>(std::strtoll(digits, nullptr, 10), INT_MIN, INT_MAX));
}

void PortsFromDosDevices(std::vector<int>& ports) {
  std::vector<char> names(kDosDeviceChars);
  const DWORD stored = sp::QueryDosDeviceA(nullptr, names.data(), kDosDeviceChars);
  // Walk only what was stored, each name ending at its zero, the list at an
  // empty name.
  for (DWORD at = 0; at < stored && names[at] != '\0';) {
    const char* name = &names[at];
    const std::size_t length = strnlen(name, stored - at);
    if (at + length >= stored) break;  // no zero within the list
    if (length > 3 && (name[0] | 0x20) == 'c' && (name[1] | 0x20) == 'o' && (name[2] | 0x20) == 'm')
      ports.push_back(PortNumber(name + 3));
    at += static_cast<DWORD>(length) + 1;
  }
}

void PortsByOpening(std::vector<int>& ports) {
  for (int n = 1; n <= kHighestProbedPort; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", n);
    HANDLE port = sp::CreateFileA(name, sp::GENERIC_READ | sp::GENERIC_WRITE, 0, nullptr, sp::OPEN_EXISTING, 0,
                                  nullptr);
    if (port != INVALID_HANDLE_VALUE) {
      sp::CloseHandle(port);
      ports.push_back(n);
    } else if (GetLastError() == ERROR_ACCESS_DENIED) {
      ports.push_back(n);  // in use by another program, but there
    }
  }
}

}  // namespace

void EnumerateComPorts(std::vector<int>& ports) {
  ports.clear();
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT)
    PortsFromDosDevices(ports);
  else
    PortsByOpening(ports);
}
