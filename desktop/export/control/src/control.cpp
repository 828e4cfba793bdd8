// The tab control's COM side.
#include "export/control/control.h"

#include "component/app.h"

CKelvoExport_Control::CKelvoExport_Control(IUnknown* outer) : ComObject(outer, &CKelvoExportApp::Lock()) {}

CKelvoExport_Control::~CKelvoExport_Control() = default;

HRESULT CKelvoExport_Control::Create(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<CKelvoExport_Control>(outer, iid, out);
}

IUnknown* CKelvoExport_Control::Find(REFIID iid) {
  return Lookup(iid, {{IID_IVantrel_KelvoExport_Control, static_cast<IVantrel_KelvoExport_Control*>(this)}});
}

// The commands come with the pages that carry them out.
HRESULT CKelvoExport_Control::KelvoExport_Control_Message(LONG, VARIANT, VARIANT, VARIANT*) { return S_OK; }

HRESULT CKelvoExport_Control::KelvoExport_Control_Connect(IUnknown* component, IUnknown* framework,
                                                          SHORT componentCookie, SHORT windowCookie) {
  component_.Reset(component);
  framework_.Reset(framework);
  componentCookie_ = componentCookie;
  windowCookie_ = windowCookie;
  // The window learns that it is connected once the control has one.
  return S_OK;
}

// The state goes to and comes from the pages, which come later.
HRESULT CKelvoExport_Control::KelvoExport_Control_SetState(ControlState*) { return S_OK; }
HRESULT CKelvoExport_Control::KelvoExport_Control_GetState(ControlState*) { return S_OK; }

HRESULT CKelvoExport_Control::KelvoExport_Control_Disconnect() {
  component_.Reset();
  framework_.Reset();
  return S_OK;
}
