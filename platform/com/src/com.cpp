// CoInitializeEx, the class tables, the server libraries loaded from disk,
// CLSIDFromProgID and task memory.
#include "platform/com.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "internal.h"
#include "platform/comobject.h"
#include "platform/comserver.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/wtext.h"

namespace platform::com {
namespace {

// Turns a class identifier into a factory or an object. CoGetClassObject asks three sources in
// turn: the factories registered at run time, the classes built in, and the library named in the
// registry, which ServerModule loads and the server table then keeps. CoCreateInstance goes
// through it and uses the factory for one object. One mutex guards both tables; it is let go
// before a factory is queried or a library loaded or asked for a class, since such code may call
// back in here. A thread must have called CoInitializeEx before it asks for a class.
thread_local int t_initialised = 0;
std::atomic<long> g_live{0};

struct Registered {
  DWORD cookie;
  CLSID clsid;
  IUnknown* factory;  // one reference held
};

struct Server {
  std::string path;  // as InprocServer32 named it
  HMODULE module;
};

struct Tables {
  std::mutex mutex;
  std::vector<Registered> registered;
  DWORD nextCookie = 1;
  std::vector<Server> servers;
};
Tables& T() {
  static auto* t = new Tables;  // outlives static destructors that may still release
  return *t;
}

// Classes built into the process, registered from the start: the contacts.
// Their objects are free-threaded; their factory is made when asked for.
HRESULT CreateContacts(IUnknown*, REFIID iid, void** out) { return CreateContactsApplication(iid, out); }
CreateFunction BuiltInFactoryCreate(const CLSID& clsid) {
  if (clsid == CLSID_ContactsApplication) return CreateContacts;
  return nullptr;
}

// The in-process server path of a class in HKEY_CLASSES_ROOT, or empty.
std::string InprocServerPath(REFCLSID clsid) {
  // The extra character is for the closing zero, which the string built from this array below
  // relies on.
  char16_t text[kGuidTextLength + 1];
  FormatGuid(clsid, text);
  const std::u16string key = u"CLSID\\" + std::u16string(text) + u"\\InprocServer32";
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return {};
  char path[1024];
  DWORD size = sizeof path - 1;
  DWORD type = 0;
  const LONG r = RegQueryValueExA(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
  RegCloseKey(k);
  // A value of another type, REG_EXPAND_SZ for one, counts as no path, so variables in a path are
  // not expanded.
  if (r != ERROR_SUCCESS || type != REG_SZ) return {};
  // The stored value may lack its closing zero. One byte was held back from the query, so size is
  // at most 1023 and this write stays inside the array.
  path[size] = 0;
  return std::string(path);  // up to the first zero
}

// The library of a server path, loaded once for the process.
HRESULT ServerModule(const std::string& path, HMODULE* out) {
  Tables& t = T();
  {
    std::lock_guard lock(t.mutex);
    for (const Server& s : t.servers)
      if (NarrowEqualsNoCase(s.path, path)) {
        *out = s.module;
        return S_OK;
      }
  }
  // Loaded without the lock, as the library's start-up code may itself call into these functions
  // and the mutex cannot be taken twice by one thread.
  HMODULE m = LoadLibraryA(path.c_str());
  if (!m) return CO_E_DLLNOTFOUND;
  std::lock_guard lock(t.mutex);
  for (const Server& s : t.servers)
    if (s.module == m) {  // another thread loaded it meanwhile
      // LoadLibrary counts each load. The table keeps one count per library, so the second one is
      // given back; this also covers one library reached by two spellings of its path.
      FreeLibrary(m);
      *out = m;
      return S_OK;
    }
  t.servers.push_back({path, m});
  *out = m;
  return S_OK;
}

// Drops the table's entry together with the one load count it stands for. A module no longer in
// the table is left alone, so two callers that both decide to unload it free it once.
void ForgetServer(HMODULE m) {
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  for (auto it = t.servers.begin(); it != t.servers.end(); ++it)
    if (it->module == m) {
      t.servers.erase(it);
      FreeLibrary(m);
      return;
    }
}

}  // namespace

void ObjectMade() { g_live.fetch_add(1); }
void ObjectGone() { g_live.fetch_sub(1); }
long LiveObjects() { return g_live.load(); }

int LoadedServerCount() {
  std::lock_guard lock(T().mutex);
  return static_cast<int>(T().servers.size());
}

}  // namespace platform::com

using namespace platform::com;

// malloc may answer null for zero bytes, which a caller would take for a lack of memory; one byte
// is asked for instead.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

// Counts per thread: the first call gives S_OK, later ones S_FALSE, and each of them needs its own
// CoUninitialize before the count is back at zero.
HRESULT CoInitializeEx(void*, DWORD) { return t_initialised++ == 0 ? S_OK : S_FALSE; }

void CoUninitialize() {
  if (t_initialised > 0) --t_initialised;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, DWORD* cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  // This reference belongs to the table until CoRevokeClassObject takes the entry out and releases
  // it.
  factory->AddRef();
  Tables& t = T();
  std::lock_guard lock(t.mutex);
  *cookie = t.nextCookie++;
  t.registered.push_back({*cookie, clsid, factory});
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* factory = nullptr;
  {
    Tables& t = T();
    std::lock_guard lock(t.mutex);
    for (auto it = t.registered.begin(); it != t.registered.end(); ++it)
      if (it->cookie == cookie) {
        factory = it->factory;
        t.registered.erase(it);
        break;
      }
  }
  if (!factory) return E_INVALIDARG;
  factory->Release();  // outside the lock: the factory may call back
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (t_initialised == 0) return CO_E_NOTINITIALIZED;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  IUnknown* factory = nullptr;
  {
    Tables& t = T();
    std::lock_guard lock(t.mutex);
    // Searched from the newest entry back, so when a class is registered twice the later factory
    // answers until it is revoked.
    for (auto it = t.registered.rbegin(); it != t.registered.rend(); ++it)
      if (it->clsid == clsid) {
        factory = it->factory;
        // Taken under the lock: a revoke on another thread could otherwise release the last
        // reference before the query below.
        factory->AddRef();
        break;
      }
  }
  if (factory) {
    const HRESULT hr = factory->QueryInterface(iid, out);
    factory->Release();
    return hr;
  }
  // Comes after the table, so a factory registered for the same class replaces the built-in one.
  if (CreateFunction create = BuiltInFactoryCreate(clsid))
    return CreateClassFactory(create, false, ProcessModule(), iid, out);

  const std::string path = InprocServerPath(clsid);
  if (path.empty()) return REGDB_E_CLASSNOTREG;
  HMODULE module = nullptr;
  if (HRESULT hr = ServerModule(path, &module); FAILED(hr)) return hr;
  auto get = reinterpret_cast<DllGetClassObjectFunction>(GetProcAddress(module, "DllGetClassObject"));
  const HRESULT hr = get ? get(clsid, iid, out) : CLASS_E_CLASSNOTAVAILABLE;
  // A library that gave nothing is not kept for later: nothing of it lives.
  if (FAILED(hr)) {
    // A library that still serves earlier objects answers something other than S_OK and stays. One
    // without this export is dropped here, whereas CoFreeUnusedLibraries keeps it.
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(GetProcAddress(module, "DllCanUnloadNow"));
    if (!canUnload || canUnload() == S_OK) ForgetServer(module);
  }
  return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (t_initialised == 0) return CO_E_NOTINITIALIZED;
  void* f = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, &f);
  if (FAILED(hr)) return hr;
  auto* factory = static_cast<IClassFactory*>(f);
  hr = factory->CreateInstance(outer, iid, out);
  factory->Release();
  return hr;
}

void CoFreeUnusedLibraries() {
  // The handles are copied first because ForgetServer takes the same mutex, and the libraries are
  // asked without it.
  std::vector<HMODULE> candidates;
  {
    std::lock_guard lock(T().mutex);
    for (const Server& s : T().servers) candidates.push_back(s.module);
  }
  for (HMODULE m : candidates) {
    auto canUnload = reinterpret_cast<DllCanUnloadNowFunction>(GetProcAddress(m, "DllCanUnloadNow"));
    if (canUnload && canUnload() == S_OK) ForgetServer(m);
  }
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* out) {
  if (!out) return E_POINTER;
  if (!progId || !*progId) return CO_E_CLASSSTRING;
  const std::u16string key = std::u16string(progId) + u"\\CLSID";
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return CO_E_CLASSSTRING;
  char16_t text[64] = {};
  // Room for a closing zero is held back: 128 bytes less 2 gives 126, so the index size / 2 below
  // is at most 63, the last element.
  DWORD size = sizeof text - sizeof(char16_t);
  DWORD type = 0;
  const LONG r = RegQueryValueExW(k, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
  RegCloseKey(k);
  if (r != ERROR_SUCCESS || type != REG_SZ) return CO_E_CLASSSTRING;
  text[size / sizeof(char16_t)] = 0;
  // Parsed into a local, so the caller's value is untouched when the text is no identifier.
  CLSID clsid{};
  if (!ParseGuid(std::u16string_view(text), &clsid)) return CO_E_CLASSSTRING;
  *out = clsid;
  return S_OK;
}
