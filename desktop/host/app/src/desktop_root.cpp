// The demo's desktop root: its registry hives and the Palm folder.
#include "hostapp/desktop_root.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "host/import.h"
#include "platform/com.h"
#include "platform/module.h"
#include "platform/registry.h"

namespace hostapp {
namespace {

// Lays out a desktop's folders and registry values, then copies a component library in, loads it
// and has it register itself. PrepareDesktopRoot names the root in the environment and selects the
// Desktop registry before it opens a key, so that its writes land there. InstallComponent works in
// the same folder tree, with the host path for the copy and the C: path for the load. Both return
// an empty string on success and a message otherwise.
class Key {
 public:
  explicit Key(const std::string& path) {
    ok_ = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key_,
                          nullptr) == ERROR_SUCCESS;
  }
  ~Key() {
    if (ok_) RegCloseKey(key_);
  }
  // Not copyable: two owners would close the same handle.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  bool Number(const char* name, DWORD value) {
    return ok_ && RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
                      ERROR_SUCCESS;
  }
  bool Text(const char* name, const std::string& value) {
    // The size counts the closing NUL: "C:\Palm\Maps" has 12 characters and goes in as 13 bytes.
    return ok_ && RegSetValueExA(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }

 private:
  HKEY key_ = nullptr;
  bool ok_ = false;
};

}  // namespace

std::string PrepareDesktopRoot(const std::string& root, const std::string& extract, bool grid) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(root) / "C" / "Palm" / "Maps", ec);
  if (ec) return "cannot make " + root + ": " + ec.message();
  setenv("QARN_DESKTOP_ROOT", root.c_str(), 1);
  platform::SetRegistryMachine(platform::RegistryMachine::Desktop);
  Key machine("Software\\Vantrel\\QarnHH");
  Key palm("Software\\Vantrel\\QarnHH\\PalmOS");
  Key component(std::string(kComponentKeys) + kExportComponent);
  // A Key that could not be opened shows up here, at its first write, since its constructor
  // reports nothing.
  if (!machine.Number("ExportDevice", 1) || !palm.Number("Version", 200) ||
      !palm.Text("DatabasePath", "C:\\Palm\\Maps") || !component.Number("currentdevice", 1))
    return "cannot write the desktop hives under " + root;
  if (!grid) return "";
  host::FeatureStore store;
  std::string error;
  if (!host::ImportOsm(extract, host::ImportConfig{}, store, &error)) return "cannot import " + extract + ": " + error;
  double west = 0, north = 0, east = 0, south = 0;
  // ymin gives the north edge and ymax the south one: y grows southward in these coordinates.
  host::GeoToDegrees(geoPoint{store.bounds.xmin, store.bounds.ymin}, &west, &north);
  host::GeoToDegrees(geoPoint{store.bounds.xmax, store.bounds.ymax}, &east, &south);
  constexpr double kMargin = 0.01;
  char rect[128];
  // The order is north, west, south, east, with the box pushed 0.01 degrees outward: a north edge
  // of 52.5 becomes 52.510000, a west edge of 13.1 becomes 13.090000.
  std::snprintf(rect, sizeof rect, "%.6f,%.6f,%.6f,%.6f", north + kMargin, west - kMargin, south - kMargin,
                east + kMargin);
  if (!component.Number("SinglePackageSelectionMode", 1)) return "cannot write the grid settings";
  for (int level : {4, 6, 8, 10, 12}) {
    if (!component.Text(("Grid" + std::to_string(level) + "BoundingRect0").c_str(), rect))
      return "cannot write the grid settings";
  }
  return "";
}

std::string InstallComponent(const std::string& root, const std::string& library) {
  namespace fs = std::filesystem;
  const std::string name = fs::path(library).filename().string();
  const fs::path folder = fs::path(root) / "C" / "Program Files" / "Qarn";
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (!ec) fs::copy_file(library, folder / name, fs::copy_options::overwrite_existing, ec);
  if (ec) return "cannot copy " + library + ": " + ec.message();
  const std::string path = "C:\\Program Files\\Qarn\\" + name;
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) return "cannot load " + path;
  using Register = HRESULT (*)();
  auto entry = reinterpret_cast<Register>(GetProcAddress(module, "DllRegisterServer"));
  // A library without the entry point is reported like a failed registration, with 0x80004002.
  const HRESULT hr = entry ? entry() : E_NOINTERFACE;
  // Released before hr is checked, so the failing path gives the module back too.
  FreeLibrary(module);
  if (FAILED(hr)) {
    char text[64];
    std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
    return "cannot register " + path + ": " + text;
  }
  return "";
}

}  // namespace hostapp
