#include "platform/module.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/lasterror.h"

namespace {

struct Module {
  std::map<std::string, FARPROC> entries;  // by exact name, as GetProcAddress matches
  int loads = 0;
};

struct Registry {
  std::mutex lock;
  std::map<std::string, std::unique_ptr<Module>> registered;  // as the stand-ins gave them
  std::map<std::string, std::unique_ptr<Module>> live;        // what loading sees now
};

Registry& Reg() {
  static Registry* r = new Registry;  // outlives every static destructor that may still free a module
  return *r;
}

std::string Key(std::string_view name) {
  std::string k(name);
  for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return k;
}

Module* FromHandle(Registry& r, HMODULE h) {
  for (auto& [name, m] : r.live)
    if (reinterpret_cast<HMODULE>(m.get()) == h) return m->loads > 0 ? m.get() : nullptr;
  return nullptr;
}

}  // namespace

HMODULE LoadLibraryA(const char* name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.live.find(Key(name));
  if (it == r.live.end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  ++it->second->loads;
  return reinterpret_cast<HMODULE>(it->second.get());
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  Module* m = FromHandle(r, module);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto it = name ? m->entries.find(name) : m->entries.end();
  if (it == m->entries.end() || it->second == nullptr) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return it->second;
}

BOOL FreeLibrary(HMODULE module) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  Module* m = FromHandle(r, module);
  if (m == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  --m->loads;
  return TRUE;
}

namespace platform {

void RegisterModule(std::string_view name, std::initializer_list<ModuleEntry> entries) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  auto m = std::make_unique<Module>();
  for (const ModuleEntry& e : entries) m->entries[e.name] = e.address;
  r.live[Key(name)] = std::make_unique<Module>(*m);
  r.registered[Key(name)] = std::move(m);
}

void RemoveModule(std::string_view name) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  r.live.erase(Key(name));
}

void SetModuleEntry(std::string_view module, std::string_view entry, FARPROC address) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.live.find(Key(module));
  if (it != r.live.end()) it->second->entries[std::string(entry)] = address;
}

void RestoreModules() {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  r.live.clear();
  for (auto& [name, m] : r.registered) r.live[name] = std::make_unique<Module>(*m);
}

int ModuleLoadCount(std::string_view name) {
  Registry& r = Reg();
  std::lock_guard<std::mutex> g(r.lock);
  auto it = r.live.find(Key(name));
  return it == r.live.end() ? 0 : it->second->loads;
}

}  // namespace platform
