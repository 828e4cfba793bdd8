// KelvoExport.ztc: the loadable module the host loads the export component
// from. Its four entry points, and its resources (found by its handle).
#include "component/app.h"
#include "export/res/resource.h"

#define KELVOEXPORT_ENTRY extern "C" __attribute__((visibility("default")))

KELVOEXPORT_ENTRY HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return CKelvoExportApp::GetClassObject(clsid, iid, out);
}

KELVOEXPORT_ENTRY HRESULT DllCanUnloadNow() { return CKelvoExportApp::CanUnloadNow(); }

KELVOEXPORT_ENTRY HRESULT DllRegisterServer() {
  return CKelvoExportApp::RegisterServer(reinterpret_cast<const void*>(&DllRegisterServer));
}

KELVOEXPORT_ENTRY HRESULT DllUnregisterServer() { return CKelvoExportApp::UnregisterServer(); }

QARN_MODULE_RESOURCES("KelvoExport", AddKelvoExportResources)
