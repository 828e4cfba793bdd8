// KelvoExport.ztc as the host meets it: registered from its file in a
// fresh desktop root, loaded by each ProgID, its tab's caption read from
// its own string table, unloaded when nothing of it lives, unregistered
// without a trace.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "desktop_host.h"
#include "export/kelvoexport.h"
#include "platform/comserver.h"
#include "platform/files.h"

namespace {

constexpr char kModule[] = "C:\\Program Files\\Qarn\\KelvoExport.ztc";
constexpr char kComponentClassKey[] = "CLSID\\{86DD7E3C-82DD-44CE-B467-DC360C066FFC}";
constexpr char kControlClassKey[] = "CLSID\\{22446758-3F0C-4589-A4F0-0D6F080EFD8D}";

class KelvoExportModule : public DesktopHost {
 protected:
  void SetUp() override {
    DesktopHost::SetUp();
    const auto folder = dir_.path() / "C" / "Program Files" / "Qarn";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(QARN_KELVOEXPORT_MODULE, folder / "KelvoExport.ztc");
  }
  void TearDown() override {
    framework_.reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(platform::ModuleLoadCount(kModule), 0);
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    DesktopHost::TearDown();
  }

  // The default value (or `name`) of a key below HKEY_CLASSES_ROOT as the
  // hive file holds it; "<none>" when the key or value is missing.
  static std::string Stored(const std::string& key, const char* name = nullptr) {
    return StoredText(HKEY_CLASSES_ROOT, key, name).value_or("<none>");
  }
  static std::string HiveText() {
    std::ifstream in(platform::RegistryHivePath(HKEY_LOCAL_MACHINE));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

};

TEST_F(KelvoExportModule, RegistersLoadsByEachProgIdAndUnregisters) {
  ASSERT_EQ(F().RegisterServer(kModule), S_OK);
  EXPECT_EQ(platform::ModuleLoadCount(kModule), 0);  // freed again after registering
  const struct {
    std::string key;
    const char* name;
    std::string value;
  } keys[] = {
      {kComponentClassKey, nullptr, "Component"},
      {std::string(kComponentClassKey) + "\\InprocServer32", nullptr, kModule},
      {std::string(kComponentClassKey) + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {std::string(kComponentClassKey) + "\\ProgID", nullptr, kKelvoExportComponentProgId},
      {std::string(kComponentClassKey) + "\\VersionIndependentProgID", nullptr, kKelvoExportComponentIndependentProgId},
      {kKelvoExportComponentProgId, nullptr, "Component"},
      {std::string(kKelvoExportComponentProgId) + "\\CLSID", nullptr, "{86DD7E3C-82DD-44CE-B467-DC360C066FFC}"},
      {std::string(kKelvoExportComponentIndependentProgId) + "\\CurVer", nullptr, kKelvoExportComponentProgId},
      {kControlClassKey, nullptr, "Component"},
      {std::string(kControlClassKey) + "\\InprocServer32", nullptr, kModule},
      {std::string(kControlClassKey) + "\\InprocServer32", "ThreadingModel", "Apartment"},
      {std::string(kKelvoExportControlProgId) + "\\CLSID", nullptr, "{22446758-3F0C-4589-A4F0-0D6F080EFD8D}"},
      {std::string(kKelvoExportControlIndependentProgId) + "\\CLSID", nullptr,
       "{22446758-3F0C-4589-A4F0-0D6F080EFD8D}"},
  };
  for (const auto& k : keys) EXPECT_EQ(Stored(k.key, k.name), k.value) << k.key;
  // The type library is never registered.
  EXPECT_EQ(HiveText().find("TypeLib"), std::string::npos);
  EXPECT_EQ(HiveText().find("CE645270"), std::string::npos);

  // Loaded by both ProgIDs, from the one library; the tab's caption comes
  // from the module's own strings through the handle it gives.
  const SHORT first = F().LoadComponent(kKelvoExportComponentProgId);
  const SHORT second = F().LoadComponent(kKelvoExportComponentIndependentProgId);
  ASSERT_EQ(first, 1);
  ASSERT_EQ(second, 2);
  EXPECT_EQ(platform::ModuleLoadCount(kModule), 1);
  for (SHORT cookie : {first, second}) {
    const host::HostFramework::Tab* tab = F().TabOf(cookie);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->caption, "Handheld Export");
    EXPECT_EQ(platform::LibraryPath(tab->module), kModule);
    EXPECT_TRUE(tab->hasControl);
  }
  int attached = 0;
  for (const std::string& line : F().log()) attached += line == "Attach = 0";
  EXPECT_EQ(attached, 2);

  // Unloaded, the library goes with its last object.
  ASSERT_EQ(F().UnloadComponent(first), S_OK);
  EXPECT_EQ(platform::ModuleLoadCount(kModule), 1);
  ASSERT_EQ(F().UnloadComponent(second), S_OK);
  EXPECT_EQ(platform::ModuleLoadCount(kModule), 0);

  ASSERT_EQ(F().UnregisterServer(kModule), S_OK);
  for (const auto& k : keys) EXPECT_EQ(Stored(k.key), "<none>") << k.key;
  for (const char* key : {kKelvoExportComponentIndependentProgId, kKelvoExportControlProgId})
    EXPECT_EQ(Stored(key), "<none>") << key;
  // Below the classes' root only the (shared) CLSID key is left.
  std::istringstream hive(HiveText());
  for (std::string line; std::getline(hive, line);)
    if (line.rfind("key \"Software\\\\Classes\\\\", 0) == 0) {
      EXPECT_EQ(line, "key \"Software\\\\Classes\\\\CLSID\"");
    }
}

TEST_F(KelvoExportModule, CanUnloadOnlyWhileNothingOfItLives) {
  ASSERT_EQ(F().RegisterServer(kModule), S_OK);
  HMODULE module = LoadLibraryA(kModule);
  ASSERT_NE(module, nullptr);
  auto canUnload = reinterpret_cast<platform::com::DllCanUnloadNowFunction>(GetProcAddress(module, "DllCanUnloadNow"));
  ASSERT_NE(canUnload, nullptr);
  EXPECT_EQ(canUnload(), S_OK);

  for (const CLSID* clsid : {&CLSID_KelvoExport_Component, &CLSID_KelvoExport_Control}) {
    void* object = nullptr;
    ASSERT_EQ(CoCreateInstance(*clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    static_cast<IUnknown*>(object)->Release();
    EXPECT_EQ(canUnload(), S_OK);
  }

  // A factory's lock keeps the module after the factory itself is gone.
  void* factory = nullptr;
  ASSERT_EQ(CoGetClassObject(CLSID_KelvoExport_Component, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory),
            S_OK);
  EXPECT_EQ(canUnload(), S_OK);  // a factory alone does not
  static_cast<IClassFactory*>(factory)->LockServer(TRUE);
  static_cast<IClassFactory*>(factory)->Release();
  EXPECT_EQ(canUnload(), S_FALSE);
  CoFreeUnusedLibraries();
  EXPECT_GE(platform::ModuleLoadCount(kModule), 1);
  ASSERT_EQ(CoGetClassObject(CLSID_KelvoExport_Component, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &factory),
            S_OK);
  static_cast<IClassFactory*>(factory)->LockServer(FALSE);
  static_cast<IClassFactory*>(factory)->Release();
  EXPECT_EQ(canUnload(), S_OK);

  FreeLibrary(module);
  CoFreeUnusedLibraries();
  EXPECT_EQ(platform::ModuleLoadCount(kModule), 0);
  EXPECT_EQ(platform::com::LoadedServerCount(), 0);
}

}  // namespace
