// ActiveSync's folder for the Pocket PC's files, read from the current
// user's keys.
#include <string>

#include "handheld/handheldsettings.h"
#include "registryvalues.h"

using namespace handheld_settings;

namespace {

constexpr const char* kServicesPath = "Software\\Microsoft\\Windows CE Services";
constexpr std::size_t kBriefcaseBytes = 256;

// A text value of the current user's key at `path`.
bool ReadUserText(const std::string& path, const char* name, char* out, std::size_t size) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != 0) return false;
  const bool found = ReadText(key, name, out, size);
  RegCloseKey(key);
  return found;
}

}  // namespace

bool GetBriefcasePath(std::string& out) {
  char device[kBriefcaseBytes];
  if (!ReadUserText(kServicesPath, "Last Device", device, sizeof device)) return false;
  const std::string partner =
      std::string(kServicesPath) + "\\Partners\\" + device + "\\Services\\Synchronization";
  char folder[kBriefcaseBytes];
  if (!ReadUserText(partner, "Briefcase Path", folder, sizeof folder)) return false;
  out = folder;
  return true;
}
