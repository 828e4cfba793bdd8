// CKelvoExport_Control: the control on the host's "Handheld Export" tab,
// as a COM class. The host makes it from the ProgID that the component
// names; the component connects it and moves the page state in and out
// through IVantrel_KelvoExport_Control.
//
// So far the class is its COM side: made by an ordinary factory, it can be
// aggregated and answers IUnknown and IVantrel_KelvoExport_Control, nothing
// else. Connect and Disconnect hold and let go of the component and the
// framework; the message, SetState and GetState answer S_OK and change
// nothing until the command protocol and the pages are built.
#pragma once

#include "export/kelvoexport.h"
#include "platform/comobject.h"
#include "platform/comptr.h"

class CKelvoExport_Control final : public platform::com::ComObject<IVantrel_KelvoExport_Control> {
 public:
  explicit CKelvoExport_Control(IUnknown* outer);
  ~CKelvoExport_Control() override;

  // The factory's create function.
  static HRESULT Create(IUnknown* outer, REFIID iid, void** out);

  HRESULT KelvoExport_Control_Message(LONG message, VARIANT param1, VARIANT param2, VARIANT* result) override;
  // Releases the component and framework held before, keeps the new ones
  // with a reference each and stores both cookies. Returns 0.
  HRESULT KelvoExport_Control_Connect(IUnknown* component, IUnknown* framework, SHORT componentCookie,
                                      SHORT windowCookie) override;
  HRESULT KelvoExport_Control_SetState(ControlState* state) override;
  HRESULT KelvoExport_Control_GetState(ControlState* state) override;
  // Releases the component and the framework and clears both. Returns 0.
  HRESULT KelvoExport_Control_Disconnect() override;

  // What Connect gave (no reference added).
  IUnknown* component() const { return component_.get(); }
  IUnknown* framework() const { return framework_.get(); }
  SHORT componentCookie() const { return componentCookie_; }
  SHORT windowCookie() const { return windowCookie_; }

 protected:
  IUnknown* Find(REFIID iid) override;

 private:
  platform::com::ComPtr<IUnknown> framework_;
  platform::com::ComPtr<IUnknown> component_;
  SHORT componentCookie_ = -1;
  SHORT windowCookie_ = -1;
};
