// Loadable modules: LoadLibraryA, GetProcAddress and FreeLibrary over a
// registry of modules built into the process, found by name.
//
// Nothing is read from disk: a library that the system's code loads by name
// ("msimg32.dll", "ztGps.dll", plug-ins) is a table of named entry points
// that its own stand-in or module registers once. Names compare without
// regard to letter case, as the platform's loader compares them. A module stays loaded
// while LoadLibraryA calls outnumber FreeLibrary calls; the entry points are
// plain function addresses, valid whether loaded or not.
//
// Tests remove a module or one of its entry points, or swap an entry point
// for their own, and put the original back with RestoreModules.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/wintypes.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;
using HINSTANCE = HMODULE;
using FARPROC = void (*)();

// Null with ERROR_MOD_NOT_FOUND when no module of that name is registered.
HMODULE LoadLibraryA(const char* name);
// Null with ERROR_PROC_NOT_FOUND for a missing entry point, ERROR_INVALID_HANDLE
// for a module handle that is not loaded.
FARPROC GetProcAddress(HMODULE module, const char* name);
// FALSE for a handle that is not loaded.
BOOL FreeLibrary(HMODULE module);

constexpr std::uint32_t ERROR_MOD_NOT_FOUND = 126;
constexpr std::uint32_t ERROR_PROC_NOT_FOUND = 127;

namespace platform {

struct ModuleEntry {
  const char* name;
  FARPROC address;
};

// Registers (or replaces) a built-in module. Stand-ins call it from a static
// initialiser of their own library; entries are copied.
void RegisterModule(std::string_view name, std::initializer_list<ModuleEntry> entries);
// Test hooks: drop a module, drop or replace one entry point. They change the
// registry seen by later LoadLibraryA/GetProcAddress calls.
void RemoveModule(std::string_view name);
void SetModuleEntry(std::string_view module, std::string_view entry, FARPROC address);
// Puts back every module and entry point as registered by the stand-ins.
void RestoreModules();
// Loads outstanding for a module (0 when not loaded or unknown).
int ModuleLoadCount(std::string_view name);

template <typename F>
FARPROC ToProc(F* f) {
  return reinterpret_cast<FARPROC>(f);
}

}  // namespace platform
