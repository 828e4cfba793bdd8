/*
 * Hands out handles for two kinds of module: tables of entry points registered in the process, and
 * shared libraries opened with dlopen. One Registry holds both under one recursive lock; a handle
 * is the address of a Module and is looked up in the tables before use. Loading tries the live
 * table first and goes to disk only for a name that is a path. The registered table is the master
 * copy from which RestoreModules rebuilds the live one, which discards changed entries and load
 * counts.
 */
#include "platform/module.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/lasterror.h"

namespace {

struct Module {
  std::map<std::string, FARPROC> entries;  // by exact name, as GetProcAddress matches
  // A built-in module stays in its table at zero loads; a library on disk leaves its table when
  // the count gets there.
  int loads = 0;
  void* library = nullptr;  // a library on disk: its loader handle
  std::string path;         // and the path it was loaded by, as given
};

struct Registry {
  // Recursive: a library loaded from disk runs its static initialisers
  // inside dlopen, on this thread, and those register the built-in modules
  // of the stand-ins it brings along.
  std::recursive_mutex lock;
  std::map<std::string, std::unique_ptr<Module>> registered;  // as the stand-ins gave them
  std::map<std::string, std::unique_ptr<Module>> live;        // what loading sees now
  std::map<std::string, std::unique_ptr<Module>> libraries;   // libraries on disk, by the path loaded
};

std::string Key(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

std::atomic<platform::ModulePathMapper> g_mapper{nullptr};
thread_local std::string t_loadError;

bool IsPath(std::string_view name) { return name.find_first_of("\\/") != std::string_view::npos; }

// Loads a library on disk, or takes another load of one already loaded.
HMODULE LoadFromDisk(Registry& r, const char* name) {
  // The key is in lower case, so paths that differ only in letter case share one Module. The
  // mapper still gets the spelling of the caller.
  const std::string key = Key(name);
  auto it = r.libraries.find(key);
  if (it != r.libraries.end()) {
    ++it->second->loads;
    return reinterpret_cast<HMODULE>(it->second.get());
  }
  const platform::ModulePathMapper mapper = g_mapper.load();
  const std::string file = mapper ? mapper(name) : std::string(name);
  // Only absolute paths go on, because dlopen would search the system's library directories for a
  // name without a slash.
  if (file.empty() || file[0] != '/') {
    t_loadError = std::string("no file for ") + name;
    return nullptr;
  }
  // With RTLD_NOW an unresolved function fails the load here, not the program at the first call to
  // it.
  void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    t_loadError = why ? why : "cannot load " + file;
    return nullptr;
  }
  auto m = std::make_unique<Module>();
  m->library = library;
  m->path = name;
  m->loads = 1;
  Module* raw = m.get();
  // Entered only after dlopen has succeeded, so a failed load leaves no entry behind and the next
  // attempt tries the file again.
  r.libraries[key] = std::move(m);
  return reinterpret_cast<HMODULE>(raw);
}

Registry& Reg() {
  static Registry* r = new Registry;  // outlives every static destructor that may still free a module
  return *r;
}


// Compares addresses without following the handle, so one that matches no Module gives null
// instead of a bad read. A module with zero loads is refused too, even though a built-in one is
// still in the table.
Module* FromHandle(Registry& r, HMODULE h) {
  for (auto* table : {&r.live, &r.libraries}) {
    for (auto& [name, m] : *table)
      if (reinterpret_cast<HMODULE>(m.get()) == h) return m->loads > 0 ? m.get() : nullptr;
  }
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(const char* name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  // A live built-in module wins over a file on disk, even when its name looks like a path.
  auto it = r.live.find(Key(name));
  if (it == r.live.end()) {
    HMODULE library = IsPath(name) ? LoadFromDisk(r, name) : nullptr;
    if (library == nullptr) SetLastError(ERROR_MOD_NOT_FOUND);
    return library;
  }
  ++it->second->loads;
  return reinterpret_cast<HMODULE>(it->second.get());
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Module* m = FromHandle(r, module);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (m->library != nullptr) {
    void* symbol = name ? dlsym(m->library, name) : nullptr;
    if (symbol == nullptr) {
      SetLastError(ERROR_PROC_NOT_FOUND);
      return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
  }
  auto it = name ? m->entries.find(name) : m->entries.end();
  // A null address counts as missing, so SetModuleEntry with null takes out a single entry point.
  if (it == m->entries.end() || it->second == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return it->second;
}

BOOL FreeLibrary(HMODULE module) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  Module* m = FromHandle(r, module);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A built-in module is kept at zero loads, ready to be loaded again. A library is closed and its
  // Module destroyed, so m must not be used after the erase.
  if (--m->loads == 0 && m->library != nullptr) {
    dlclose(m->library);
    for (auto it = r.libraries.begin(); it != r.libraries.end(); ++it) {
      if (it->second.get() == m) {
        r.libraries.erase(it);
        break;
      }
    }
  }
  return TRUE;
}

namespace platform {

void RegisterModule(std::string_view name, std::initializer_list<ModuleEntry> entries) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  auto m = std::make_unique<Module>();
  for (const ModuleEntry& e : entries) m->entries[e.name] = e.address;
  // The live table gets a copy of its own, so later edits leave the registered one untouched.
  // Registering a name again destroys the old live Module, and handles to it stop matching.
  r.live[Key(name)] = std::make_unique<Module>(*m);
  r.registered[Key(name)] = std::move(m);
}

void RemoveModule(std::string_view name) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  r.live.erase(Key(name));
}

void SetModuleEntry(std::string_view module, std::string_view entry, FARPROC address) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  auto it = r.live.find(Key(module));
  if (it != r.live.end()) it->second->entries[std::string(entry)] = address;
}

void RestoreModules() {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  r.live.clear();
  // Loads are counted on live modules only, so each copy starts at zero and earlier handles to
  // built-in modules no longer match. Libraries on disk keep their handles and counts.
  for (auto& [name, m] : r.registered) r.live[name] = std::make_unique<Module>(*m);
}

int ModuleLoadCount(std::string_view name) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  auto it = r.live.find(Key(name));
  if (it != r.live.end()) return it->second->loads;
  auto lib = r.libraries.find(Key(name));
  return lib == r.libraries.end() ? 0 : lib->second->loads;
}

ModulePathMapper SetModulePathMapper(ModulePathMapper mapper) { return g_mapper.exchange(mapper); }

HMODULE LibraryHolding(const void* address, bool addLoad) {
  Dl_info info{};
  struct link_map* holder = nullptr;
  // dladdr1 gives the loader's own record of the object that contains the address. The loop below
  // compares records, not names, so it does not matter how a path was spelled or mapped.
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || !holder)
    return nullptr;
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  for (auto& [key, m] : r.libraries) {
    struct link_map* map = nullptr;
    if (m->loads > 0 && dlinfo(m->library, RTLD_DI_LINKMAP, &map) == 0 && map == holder) {
      // Taken under the same lock as the search, so no FreeLibrary on another thread can close the
      // library between finding it and counting the load.
      if (addLoad) ++m->loads;
      return reinterpret_cast<HMODULE>(m.get());
    }
  }
  return nullptr;
}

bool InProgramFile(const void* address) {
  Dl_info info{};
  struct link_map* holder = nullptr;
  if (!address || !dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || !holder)
    return false;
  // The program's own entry in the loader's list has no name.
  return holder->l_name == nullptr || holder->l_name[0] == 0;
}

std::string LibraryPath(HMODULE module) {
  Registry& r = Reg();
  std::lock_guard<std::recursive_mutex> g(r.lock);
  for (auto& [key, m] : r.libraries)
    if (reinterpret_cast<HMODULE>(m.get()) == module && m->loads > 0) return m->path;
  return {};
}

std::string LastLoadError() { return t_loadError; }

}  // namespace platform
