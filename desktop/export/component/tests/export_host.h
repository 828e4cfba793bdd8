// The stand-in host with the export component's classes registered in the
// test process: the host makes them by ProgID as it would from the module,
// and the tests can look inside. Every case ends with no object of ours
// alive and the module's lock count at 0.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "component/app.h"
#include "component/component.h"
#include "component/host_service.h"
#include "desktop_host.h"
#include "export/control/control.h"

// The registry key the host gives the component.
inline constexpr char kComponentKey[] =
    "Software\\Vantrel\\Host\\Components\\Vantrel.QarnHHSA.KelvoExport_Component.1";

class ExportHost : public DesktopHost {
 protected:
  void SetUp() override {
    DesktopHost::SetUp();
    // The ProgIDs in the registry, as the module's registration writes them;
    // the classes themselves from the process.
    ASSERT_EQ(CKelvoExportApp::RegisterServer(reinterpret_cast<const void*>(&ExportHost::Registered)), S_OK);
    for (const auto& c : CKelvoExportApp::ObjectMap()) {
      void* factory = nullptr;
      ASSERT_EQ(platform::com::CreateClassFactory(c.create, c.aggregatable, CKelvoExportApp::Lock(), IID_IClassFactory,
                                                  &factory),
                S_OK);
      DWORD cookie = 0;
      CoRegisterClassObject(c.clsid, static_cast<IUnknown*>(factory), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                            &cookie);
      static_cast<IUnknown*>(factory)->Release();
      classes_.push_back(cookie);
    }
    baseline_ = platform::com::LiveObjects();
  }
  void TearDown() override {
    framework_.reset();
    EXPECT_EQ(platform::com::LiveObjects(), baseline_);
    EXPECT_EQ(CKelvoExportApp::Lock().Count(), 0);
    EXPECT_EQ(HostServiceFramework(), nullptr);
    for (DWORD c : classes_) CoRevokeClassObject(c);
    EXPECT_EQ(platform::com::LiveObjects(), 0);
    DesktopHost::TearDown();
  }

  SHORT Load() { return F().LoadComponent(kKelvoExportComponentProgId); }
  // The component of a cookie, inside the host (valid while it is loaded).
  CKelvoExport_Component* C(SHORT cookie) {
    void* p = nullptr;
    if (!F().ComponentOf(cookie) || FAILED(F().ComponentOf(cookie)->QueryInterface(IID_IVantrel_Component, &p)))
      return nullptr;
    static_cast<IUnknown*>(p)->Release();
    return static_cast<CKelvoExport_Component*>(static_cast<IVantrel_Component*>(p));
  }
  // The control the host made for a component's tab.
  CKelvoExport_Control* HostControl(SHORT cookie) {
    void* p = nullptr;
    IUnknown* control = C(cookie)->control();
    if (!control || FAILED(control->QueryInterface(IID_IVantrel_KelvoExport_Control, &p))) return nullptr;
    static_cast<IUnknown*>(p)->Release();
    return static_cast<CKelvoExport_Control*>(static_cast<IVantrel_KelvoExport_Control*>(p));
  }
  bool Logged(const std::string& line) {
    for (const std::string& l : F().log())
      if (l == line) return true;
    return false;
  }
  static void SetMachineNumber(const char* key, const char* name, DWORD value) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(k);
  }
  static void SetMachineText(const char* key, const char* name, const char* text) {
    HKEY k = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_WRITE, nullptr, &k, nullptr), 0);
    RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(k);
  }

  // LiveObjects once the classes were registered.
  long baseline_ = 0;

 private:
  static void Registered() {}
  std::vector<DWORD> classes_;
};
