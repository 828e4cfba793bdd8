// The module object.
#include "component/app.h"

#include "export/res/resource.h"
#include "platform/files.h"
#include "platform/resources.h"

platform::com::ModuleLock& CKelvoExportApp::Lock() {
  static platform::com::ModuleLock lock;
  return lock;
}

HINSTANCE CKelvoExportApp::Instance() {
  HMODULE own = nullptr;
  if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<const char*>(&CKelvoExportApp::Instance), &own) &&
      platform::ui::ResourcesOf(own))
    return own;
  // Built into a program: its file has no resources of ours, so a module of
  // the process carries them (made once, kept for the process's life).
  static platform::ui::ResourceModule* inProcess = [] {
    auto* m = new platform::ui::ResourceModule("KelvoExport");
    AddKelvoExportResources(*m);
    platform::ui::RegisterModule(m);
    return m;
  }();
  return inProcess->instance();
}
