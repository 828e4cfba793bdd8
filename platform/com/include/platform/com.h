// The component-object calls the program makes, and the one in-process
// class it creates: the contacts application object.
//
// Objects are reference counted (IUnknown); a string a method hands out is
// the caller's to free with SysFreeString. CoCreateInstance looks the class
// up in a small table; a thread must call CoInitializeEx before it creates
// anything, but the objects themselves are free-threaded: one made on one
// thread may be used and released on another (Find makes the contacts
// object on its dialog's thread and reads it on its search worker).
#pragma once

#include <cstdint>

#include "platform/wintypes.h"

using HRESULT = std::int32_t;

struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFCLSID = const CLSID&;
bool operator==(const GUID& a, const GUID& b);

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;

// Text handed out by objects: a wide, NUL-terminated copy the caller frees.
using BSTR = char16_t*;
BSTR SysAllocString(const char16_t* text);
void SysFreeString(BSTR text);

inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
  virtual HRESULT QueryInterface(REFIID iid, void** out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};

// Per thread: S_OK the first time, S_FALSE when already initialised.
HRESULT CoInitializeEx(void* reserved, DWORD flags);
void CoUninitialize();
// E_POINTER without `out`; CO_E_NOTINITIALIZED on a thread that has not
// called CoInitializeEx; CLASS_E_NOAGGREGATION with an outer object;
// REGDB_E_CLASSNOTREG for a class not in the table or a context other than
// in-process; E_NOINTERFACE when the class does not give `iid`.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);

namespace platform::com {
// Live objects of the process, for tests that check nothing leaks.
long LiveObjects();
}  // namespace platform::com
