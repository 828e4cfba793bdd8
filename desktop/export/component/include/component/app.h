// CKelvoExportApp: what the export component's module is as a whole. It
// counts the module's live objects and server locks (DllCanUnloadNow
// answers from that count), names the type library, and gives the
// module's own instance handle, through which the host finds the
// module's strings (the tab's caption).
#pragma once

#include <span>

#include "export/kelvoexport.h"
#include "platform/comobject.h"
#include "platform/comserver.h"
#include "platform/module.h"

class CKelvoExportApp {
 public:
  // The module's lock count: every component, control and link object
  // alive, plus the factories' LockServer locks.
  static platform::com::ModuleLock& Lock();
  // The type library the object map is registered with (never written to
  // the registry).
  static const GUID& LibId() { return LIBID_KelvoExportLib; }
  // The instance handle of the file this code runs from: the loadable
  // module's own handle when it was loaded from disk. In a program that
  // builds the component in, a resource module of the process with the
  // same strings.
  static HINSTANCE Instance();

  // The object map: the component and the control, both "Apartment",
  // aggregatable, made by an ordinary factory each. (Defined with the
  // classes, in the component's library.)
  static std::span<const platform::com::ServerClass> ObjectMap();
  // What the module's entry points answer: both classes registered with
  // string 103 as their description and the module's own file as their
  // server (the file holding `self`); the same keys removed; the class
  // factories; S_OK from CanUnloadNow while nothing of the module lives.
  static HRESULT RegisterServer(const void* self);
  static HRESULT UnregisterServer();
  static HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);
  static HRESULT CanUnloadNow();
};
