// The desktop shell's shortcuts: the link object (class CLSID_ShellLink)
// that loads and saves a shortcut file through IPersistFile and gives or
// sets its target through IShellLinkA.
//
// A shortcut here is a small text file of our own form:
//   [Shortcut]
//   Target=C:\Maps\Palm
// (lines end with CR LF; a file of any other form does not load).
//
// The class joins the process's class table when the shell first needs it
// (the folder browser, or RegisterShellLinkClass); CoCreateInstance then
// makes link objects, on any thread that called CoInitializeEx.
#pragma once

#include "platform/com.h"

inline constexpr CLSID CLSID_ShellLink = platform::com::Guid("{00021401-0000-0000-C000-000000000046}");
inline constexpr IID IID_IShellLinkA = platform::com::Guid("{000214EE-0000-0000-C000-000000000046}");
inline constexpr IID IID_IPersistFile = platform::com::Guid("{0000010B-0000-0000-C000-000000000046}");

// GetPath's flag for the target's path as stored (no environment strings
// expanded); the only one the stand-in distinguishes is none.
inline constexpr DWORD SLGP_RAWPATH = 0x4;
inline constexpr DWORD SLGP_UNCPRIORITY = 0x2;

struct IPersistFile : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT IsDirty() = 0;
  // Reads the shortcut at the desktop path; E_FAIL for a file that is not
  // one (or cannot be read).
  virtual HRESULT Load(LPCOLESTR path, DWORD mode) = 0;
  virtual HRESULT Save(LPCOLESTR path, BOOL remember) = 0;
  virtual HRESULT SaveCompleted(LPCOLESTR path) = 0;
  virtual HRESULT GetCurFile(LPOLESTR* path) = 0;

 protected:
  ~IPersistFile() = default;
};

struct IShellLinkA : IUnknown {
  // The target's path, at most `size` bytes with the zero; S_FALSE (and an
  // empty text) when the link has no target. `data` is not filled.
  virtual HRESULT GetPath(char* path, int size, void* data, DWORD flags) = 0;
  virtual HRESULT SetPath(const char* path) = 0;

 protected:
  ~IShellLinkA() = default;
};

namespace platform::shell {
// Puts the link class into the process's class table unless it is there;
// S_OK when it is there afterwards.
HRESULT RegisterShellLinkClass();
}  // namespace platform::shell
