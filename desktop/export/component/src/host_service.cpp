// The process-wide host service.
#include "component/host_service.h"

#include "export/dataobjects/datdata.h"

namespace {

// Plain pointers, so that nothing is released when the module's file is
// unloaded or the process ends: Detach leaves both null.
IUnknown* gFramework = nullptr;
IVantrel_FrameworkService* gService = nullptr;

}  // namespace

void SetHostService(IUnknown* framework) {
  void* service = nullptr;
  if (framework && FAILED(framework->QueryInterface(IID_IVantrel_FrameworkService, &service))) service = nullptr;
  if (framework) framework->AddRef();
  ClearHostService();
  gFramework = framework;
  gService = static_cast<IVantrel_FrameworkService*>(service);
  // The area records ask it for their classes.
  SetAreaClassService(gService);
}

void ClearHostService() {
  IUnknown* framework = gFramework;
  IVantrel_FrameworkService* service = gService;
  gFramework = nullptr;
  gService = nullptr;
  SetAreaClassService(nullptr);
  if (service) service->Release();
  if (framework) framework->Release();
}

IUnknown* HostServiceFramework() { return gFramework; }
IVantrel_FrameworkService* HostService() { return gService; }
