// The desktop root and the current device (testing/export_setup.h).
#include <cstdlib>
#include <string>

#include "platform/com.h"
#include "platform/registry.h"
#include "testing/export_setup.h"

namespace testing_support {

namespace {

constexpr char kPalm[] = "Software\\Vantrel\\QarnHH\\PalmOS";
constexpr char kComponentKey[] = "Software\\Vantrel\\Host\\Components\\Vantrel.QarnHHSA.KelvoExport_Component.1";

void SetNumber(const char* key, const char* name, DWORD value) {
  // Opens the key if it exists and creates it otherwise, so repeated calls just overwrite the
  // value.
  HKEY k = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != 0) std::abort();
  RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(k);
}

void SetText(const char* key, const char* name, const std::string& text) {
  HKEY k = nullptr;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr) != 0) std::abort();
  // REG_SZ data counts its terminating NUL, hence the added one: "C:\Maps" has 7 characters and is
  // stored as 8 bytes.
  RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                 static_cast<DWORD>(text.size() + 1));
  RegCloseKey(k);
}

}  // namespace

// env_ is built from dir_, so dir_ must stay declared before it in the class.
DesktopRoot::DesktopRoot() : env_("QARN_DESKTOP_ROOT", dir_.str()) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  // Comes after the variable is set and the machine chosen, so that the next registry read sees
  // both.
  platform::RegistryUnload();
}

DesktopRoot& ProcessDesktopRoot() {
  static DesktopRoot* root = [] {
    auto* made = new DesktopRoot();
    // By exit the static is already initialised, so this call returns the same object instead of
    // making another. References to it must not be used after that.
    std::atexit([] { delete &ProcessDesktopRoot(); });
    return made;
  }();
  return *root;
}

void UsePalmMapsFolder(const DesktopRoot& root) {
  // The drive letter becomes a plain folder under the root: C:\Maps is root/C/Maps. An existing
  // folder is no error.
  std::filesystem::create_directories(root.path() / "C" / "Maps");
  SetNumber(kPalm, "Version", 200);
  SetText(kPalm, "DatabasePath", "C:\\Maps");
  SetNumber(kComponentKey, "currentdevice", 1);
}

}  // namespace testing_support
