// The component's classes and the component itself (testing/export_setup.h).
#include <cstdlib>

#include "component/app.h"
#include "export/kelvoexport.h"
#include "platform/comobject.h"
#include "testing/export_setup.h"

namespace testing_support {

namespace {

// An address inside this program, for the registration to find it by.
void Registered() {}

}  // namespace

void RegisterExportClasses() {
  if (FAILED(CKelvoExportApp::RegisterServer(reinterpret_cast<const void*>(&Registered)))) std::abort();
  for (const auto& c : CKelvoExportApp::ObjectMap()) {
    void* factory = nullptr;
    if (FAILED(platform::com::CreateClassFactory(c.create, c.aggregatable, CKelvoExportApp::Lock(), IID_IClassFactory,
                                                 &factory)))
      std::abort();
    DWORD registration = 0;
    // Registration takes its own reference to the factory, so the local one can be released just
    // below.
    CoRegisterClassObject(c.clsid, static_cast<IUnknown*>(factory), CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                          &registration);
    static_cast<IUnknown*>(factory)->Release();
  }
}

CKelvoExport_Component& LoadExportComponent(host::HostFramework& framework, SHORT* cookie) {
  *cookie = framework.LoadComponent(kKelvoExportComponentProgId);
  void* p = nullptr;
  // The cookie is tested first, so a failed load never reaches ComponentOf.
  if (*cookie <= 0 || FAILED(framework.ComponentOf(*cookie)->QueryInterface(IID_IVantrel_Component, &p)))
    std::abort();
  // Drops the reference QueryInterface added. The caller gets a borrowed object, valid only while
  // something else, such as the framework, keeps it alive.
  static_cast<IUnknown*>(p)->Release();
  // The void pointer holds the interface's address, so it must go back to that interface type
  // first; only then can the downcast adjust it to the whole object.
  return *static_cast<CKelvoExport_Component*>(static_cast<IVantrel_Component*>(p));
}

void* MakeLoneExportComponent(REFIID iid) {
  // Called for its effect: the root, the COM apartment and the registry choice must exist before
  // the component is created.
  ProcessDesktopRoot();
  void* p = nullptr;
  if (CKelvoExport_Component::Create(nullptr, iid, &p) != S_OK) std::abort();
  return p;
}

}  // namespace testing_support
