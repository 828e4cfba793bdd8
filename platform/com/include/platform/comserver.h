// What an in-process server library needs: the registry keys of its
// classes, and the answers of its four entry points.
//
// A server library exports, with C names:
//   HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out);
//   HRESULT DllCanUnloadNow();                 // S_OK when nothing holds it
//   HRESULT DllRegisterServer();
//   HRESULT DllUnregisterServer();
// QARN_COM_SERVER_ENTRY_POINTS (below) defines the four over its table of
// classes. It learns its own file through GetModuleHandleExA (from the
// address of one of its functions) and GetModuleFileNameA: the path it was
// loaded by.
#pragma once

#include <span>

#include "platform/comobject.h"

namespace platform::com {

// Entry point types, as CoCreateInstance and a host look them up.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();

// One class of a server: what its registration writes, and how it is made.
struct ServerClass {
  CLSID clsid;
  const char* description;               // the class key's default value
  const char* progId;                    // "Maker.Product.Class.1"
  const char* versionIndependentProgId;  // "Maker.Product.Class"
  const char* threadingModel;            // "Apartment", "Both", ...
  CreateFunction create;
  bool aggregatable;
};

// Writes, in HKEY_CLASSES_ROOT:
//   CLSID\{clsid}                           default: the description
//   CLSID\{clsid}\InprocServer32            default: `modulePath`; "ThreadingModel"
//   CLSID\{clsid}\ProgID                    default: the ProgID
//   CLSID\{clsid}\VersionIndependentProgID  default: the version-independent ProgID
//   <ProgID>                                default: the description
//   <ProgID>\CLSID                          default: {clsid}
//   <version-independent ProgID>            default: the description
//   <version-independent ProgID>\CLSID      default: {clsid}
//   <version-independent ProgID>\CurVer     default: the ProgID
// S_OK, or SELFREG_E_CLASS when a key or value cannot be written.
HRESULT RegisterServerClass(const ServerClass& c, const char* modulePath);
// Removes the three keys (with everything below them); keys already gone
// are no failure. S_OK, or SELFREG_E_CLASS when a key exists but cannot be
// removed.
HRESULT UnregisterServerClass(const ServerClass& c);

// The answers of a server's entry points over its table of classes.
// GetClassObject gives CLASS_E_CLASSNOTAVAILABLE for a class not in the
// table; CanUnloadNow gives S_OK when `module` counts no lock, else S_FALSE;
// RegisterServer registers every class with the path the library holding
// `self` was loaded by (E_UNEXPECTED when that cannot be found), stopping at
// the first failure; UnregisterServer removes every class.
HRESULT ServerGetClassObject(std::span<const ServerClass> classes, ModuleLock& module, REFCLSID clsid, REFIID iid,
                             void** out);
HRESULT ServerCanUnloadNow(const ModuleLock& module);
HRESULT ServerRegister(std::span<const ServerClass> classes, const void* self);
HRESULT ServerUnregister(std::span<const ServerClass> classes);

}  // namespace platform::com

// Defines a server library's four entry points, exported with C names, over
// `classes` (an array of ServerClass) and `module` (an expression giving its
// ModuleLock).
#define QARN_COM_SERVER_ENTRY_POINTS(classes, module)                                                    \
  extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, \
                                                                              void** out) {              \
    return ::platform::com::ServerGetClassObject(classes, module, clsid, iid, out);                      \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {                          \
    return ::platform::com::ServerCanUnloadNow(module);                                                  \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {                        \
    return ::platform::com::ServerRegister(classes, reinterpret_cast<const void*>(&DllRegisterServer));  \
  }                                                                                                      \
  extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {                      \
    return ::platform::com::ServerUnregister(classes);                                                   \
  }
