// The MS-DOS device names that the desktop lists to find its serial ports.
#include <sys/stat.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/serial.h"

namespace platform::serial {

namespace {

// Guards g_addedNames and is held just for the copy, the append or the clear, so probing the ports
// does not hold up the other calls.
std::mutex g_namesMutex;
std::vector<std::string> g_addedNames;

// Goes through DevicePath, so the list follows the same mapping as an open. stat proves only that
// the path exists, not that it is a terminal or free to open.
bool PortExists(unsigned n) {
  std::u16string name;
  for (char c : "COM" + std::to_string(n) + ":") name.push_back(static_cast<char16_t>(c));
  const std::string path = DevicePath(name.c_str());
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

}  // namespace

DWORD QueryDosDeviceA(const char* deviceName, char* buffer, DWORD size) {
  if (deviceName || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<std::string> names = {"AUX", "NUL", "PRN", "LPT1", "C:"};
  for (unsigned n = 1; n <= kMaxDevicePort; ++n)
    if (PortExists(n)) names.push_back("COM" + std::to_string(n));
  {
    std::lock_guard<std::mutex> lock(g_namesMutex);
    names.insert(names.end(), g_addedNames.begin(), g_addedNames.end());
  }
  std::string list;
  for (const std::string& name : names) {
    list += name;
    list.push_back('\0');
  }
  list.push_back('\0');
  // Checked before anything is copied, so a short buffer stays untouched. With no ports and no
  // added names the list takes 4+4+4+5+3 characters and the last zero, 21 in all: a size of 21
  // succeeds, 20 fails.
  if (list.size() > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  list.copy(buffer, list.size());
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(list.size());
}

void AddDosDeviceName(const std::string& name) {
  if (name.empty()) return;
  std::lock_guard<std::mutex> lock(g_namesMutex);
  g_addedNames.push_back(name);
}

void ClearDosDeviceNames() {
  std::lock_guard<std::mutex> lock(g_namesMutex);
  g_addedNames.clear();
}

}  // namespace platform::serial
