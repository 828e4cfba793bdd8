// Loadable modules: LoadLibraryA, GetProcAddress and FreeLibrary over a
// registry of modules built into the process, found by name, and over
// libraries on disk.
//
// A library that the system's code loads by name ("msimg32.dll",
// "ztGps.dll") is a table of named entry points that its own stand-in or
// module registers once. Names compare without regard to letter case, as the
// platform's loader compares them. A module stays loaded while LoadLibraryA
// calls outnumber FreeLibrary calls; the entry points are plain function
// addresses, valid whether loaded or not.
//
// A name that no registered module has and that is a path (it holds a "\"
// or "/") is a library on disk, such as a serializer plug-in: the path is
// mapped to a file as other desktop paths are (by the mapper platform/files
// installs; without it only absolute paths of this machine load), loaded with
// every symbol bound at once and kept private to it, and unloaded when its
// last load is freed. Loading it again while loaded gives the same handle. A
// library that cannot load gives ERROR_MOD_NOT_FOUND, and the loader's reason
// is kept (LastLoadError).
//
// Tests remove a module or one of its entry points, or swap an entry point
// for their own, and put the registered ones back with RestoreModules.
#pragma once

#include <initializer_list>
#include <string>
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
// Loads outstanding for a module (0 when not loaded or unknown); a library on
// disk by the path it was loaded by.
int ModuleLoadCount(std::string_view name);

// How library paths become files: platform/files installs its mapping of
// desktop paths. Returns the previous mapper.
using ModulePathMapper = std::string (*)(std::string_view path);
ModulePathMapper SetModulePathMapper(ModulePathMapper mapper);
// Why the calling thread's last LoadLibraryA of a library on disk failed.
std::string LastLoadError();

// The library on disk (loaded by LoadLibraryA of a path) whose code or data
// holds `address`, or null. With `addLoad` it takes one more load, to be
// freed with FreeLibrary, as LoadLibraryA would give.
HMODULE LibraryHolding(const void* address, bool addLoad);
// Whether `address` lies in the running program's own file rather than in a
// shared library.
bool InProgramFile(const void* address);
// The path a library on disk was loaded by, exactly as LoadLibraryA was
// given it; empty for a handle that is not such a library.
std::string LibraryPath(HMODULE module);

template <typename F>
FARPROC ToProc(F* f) {
  return reinterpret_cast<FARPROC>(f);
}

}  // namespace platform
