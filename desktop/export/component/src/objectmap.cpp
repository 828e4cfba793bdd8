// The module's classes, and what its entry points answer over them.
#include <string>

#include "component/app.h"
#include "component/component.h"
#include "export/control/control.h"
#include "export/pages/alt_export_dlg.h"
#include "export/pages/export_dlg.h"
#include "export/res/resource.h"

namespace {

// The control the host makes shows the export page in preview mode and
// the alternate page in grid mode.
HRESULT CreateControl(IUnknown* outer, REFIID iid, void** out) {
  ExportPageFactory pages = [exportPage = CExportDlg::Factory(), altPage = CAltExportDlg::Factory()](
                                ExportPageKind kind, CKelvoExport_Control& owner) -> std::unique_ptr<ExportPage> {
    if (kind == ExportPageKind::Export) return exportPage(kind, owner);
    return altPage(kind, owner);
  };
  return platform::com::CreateObject<CKelvoExport_Control>(outer, iid, out, std::move(pages));
}

const platform::com::ServerClass kClasses[] = {
    {CLSID_KelvoExport_Component, "Component", kKelvoExportComponentProgId, kKelvoExportComponentIndependentProgId,
     "Apartment", CKelvoExport_Component::Create, true},
    {CLSID_KelvoExport_Control, "Component", kKelvoExportControlProgId, kKelvoExportControlIndependentProgId,
     "Apartment", CreateControl, true},
};

}  // namespace

std::span<const platform::com::ServerClass> CKelvoExportApp::ObjectMap() { return kClasses; }

HRESULT CKelvoExportApp::RegisterServer(const void* self) {
  // Both classes are described by string 103 of the module's table.
  char description[256];
  const int n = LoadStringA(Instance(), IDS_KELVOEXPORT_COMPONENT, description, sizeof description);
  if (n <= 0) return E_UNEXPECTED;
  platform::com::ServerClass classes[std::size(kClasses)];
  for (std::size_t i = 0; i < std::size(kClasses); ++i) {
    classes[i] = kClasses[i];
    classes[i].description = description;
  }
  return platform::com::ServerRegister(classes, self);
}

HRESULT CKelvoExportApp::UnregisterServer() { return platform::com::ServerUnregister(kClasses); }

HRESULT CKelvoExportApp::GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::com::ServerGetClassObject(kClasses, Lock(), clsid, iid, out);
}

HRESULT CKelvoExportApp::CanUnloadNow() { return platform::com::ServerCanUnloadNow(Lock()); }
