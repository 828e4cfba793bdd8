// The component-object calls: identifiers, IUnknown, class factories, the
// creation of objects by class identifier or ProgID, in-process servers
// loaded from disk, the strings objects hand out, and task memory.
//
// Threads: a thread calls CoInitializeEx before it creates anything. The
// contacts objects are free-threaded (Find makes them on its dialog's thread
// and reads them on its search worker); the desktop's classes are apartment
// objects, used on the thread that made them, as their registrations say.
// The class tables and the list of loaded servers may be used from any
// thread.
//
// Creation (CoCreateInstance, CoGetClassObject): the classes the process
// registered come first (CoRegisterClassObject: the host's own classes; the
// contacts are registered from the start), then the registry:
// HKEY_CLASSES_ROOT "CLSID\{clsid}\InprocServer32" names a library, which is
// loaded with LoadLibraryA and asked for the class's factory through its
// "DllGetClassObject". A library stays loaded, once however many objects it
// made, until CoFreeUnusedLibraries finds its "DllCanUnloadNow" answering
// S_OK. See platform/comobject.h for the objects' own base and
// platform/comserver.h for what a server library exports.
#pragma once

#include <cstdint>

#include "platform/guid.h"
#include "platform/wintypes.h"

using HRESULT = std::int32_t;
using SCODE = std::int32_t;

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT NOERROR = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = static_cast<HRESULT>(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = static_cast<HRESULT>(0x800401F8u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
inline constexpr HRESULT SELFREG_E_CLASS = static_cast<HRESULT>(0x80040201u);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Context masks: only the in-process bit matters here; masks that carry it
// (1, or 23 = in-process server, handler, local server and remote) create in
// process, masks without it find no class.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_ALL = 0x17;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;

using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

// Text handed out by objects: 16-bit characters with their count kept in
// front, so embedded zeros survive; a zero follows the last character so the
// text also reads as a terminated one. The receiver frees it with
// SysFreeString. A null BSTR reads as the empty text.
using BSTR = OLECHAR*;
// A copy of a terminated text; null for null.
BSTR SysAllocString(LPCOLESTR text);
// `length` characters of `text` (zeros among them kept), or `length` zeros
// when `text` is null.
BSTR SysAllocStringLen(LPCOLESTR text, UINT length);
// Characters and bytes of the text (0 for null), not counting the final zero.
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);
void SysFreeString(BSTR text);

// Memory that one side allocates and the other frees (names in STATSTG).
void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* block);

inline constexpr IID IID_IUnknown = platform::com::Guid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory = platform::com::Guid("{00000001-0000-0000-C000-000000000046}");

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

struct IClassFactory : IUnknown {
  // With an outer object (aggregation) only IID_IUnknown may be asked
  // (E_INVALIDARG otherwise), and a class that cannot be aggregated answers
  // CLASS_E_NOAGGREGATION.
  virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) = 0;
  // Keeps the server loaded while locked (counts like a live object).
  virtual HRESULT LockServer(BOOL lock) = 0;

 protected:
  ~IClassFactory() = default;
};

// Per thread: S_OK the first time, S_FALSE when already initialised.
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();

// E_POINTER without `out`; CO_E_NOTINITIALIZED on a thread that has not
// called CoInitializeEx; REGDB_E_CLASSNOTREG for a class neither registered
// by the process nor in HKEY_CLASSES_ROOT with an in-process server, or for
// a context without the in-process bit; CO_E_DLLNOTFOUND when the server
// library does not load; CLASS_E_CLASSNOTAVAILABLE when it has no
// "DllGetClassObject" or that does not give the class; otherwise what the
// factory answers (E_NOINTERFACE, CLASS_E_NOAGGREGATION, ...).
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
// The class's factory, found as CoCreateInstance finds it.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID iid, void** out);
// Registers a factory of the process for `clsid` (held with a reference
// until revoked); cookies count from 1. A class registered twice is found
// by its latest registration.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD context, DWORD flags, DWORD* cookie);
// E_INVALIDARG for a cookie that is not registered.
HRESULT CoRevokeClassObject(DWORD cookie);
// Frees every server library whose "DllCanUnloadNow" answers S_OK; a
// library without that entry stays.
void CoFreeUnusedLibraries();

// Identifier text: see platform/guid.h. CLSIDFromString and IIDFromString
// give CO_E_CLASSSTRING (IIDFromString: E_INVALIDARG) for text that is not
// the form, null text included; E_POINTER without `out`.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* out);
HRESULT IIDFromString(LPCOLESTR text, IID* out);
// Writes the upper-case text form with its zero and returns 39, or returns 0
// when `size` is below 39 (nothing written).
int StringFromGUID2(REFGUID guid, LPOLESTR out, int size);
// The class of a ProgID: HKEY_CLASSES_ROOT "<progId>\CLSID". CO_E_CLASSSTRING
// when that is missing or not an identifier.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out);

namespace platform::com {
// Live objects of the process, for tests that check nothing leaks: every
// object, factories and storage elements too.
long LiveObjects();
// Server libraries loaded for CoCreateInstance and not yet freed.
int LoadedServerCount();
}  // namespace platform::com
