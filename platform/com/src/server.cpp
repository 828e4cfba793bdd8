// A server library's registration and entry points.
#include <string>

#include "platform/comserver.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/wtext.h"

namespace platform::com {
namespace {

// Writes and removes the HKEY_CLASSES_ROOT entries that lead COM from a CLSID or ProgID to a DLL,
// and answers a host's requests for a class object and for leave to unload. The entry points walk
// the caller's span of ServerClass; the lasting state is in the registry and in the ModuleLock
// passed in. ServerRegister finds the module's own path first, then hands it with each class to
// RegisterServerClass. Key helpers report bool, which the class functions turn into
// SELFREG_E_CLASS.
std::u16string GuidText(const GUID& g) {
  char16_t text[kGuidTextLength + 1];
  FormatGuid(g, text);
  return text;
}

// Creates HKEY_CLASSES_ROOT\<key> and sets its default value, and `name`
// when given.
bool WriteKey(const std::u16string& key, std::u16string_view value, const char16_t* name = nullptr,
              std::u16string_view named = {}) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &k,
                      nullptr) != ERROR_SUCCESS)
    return false;
  // The view need not end in a zero, so it is copied into a string first. REG_SZ data is sized in
  // bytes with its terminator: u"Both" is stored as (4 + 1) * 2 = 10 bytes.
  auto set = [k](const char16_t* n, std::u16string_view v) {
    const std::u16string text(v);
    return RegSetValueExW(k, n, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                          static_cast<DWORD>((text.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
  };
  bool ok = set(nullptr, value);
  if (ok && name) ok = set(name, named);
  RegCloseKey(k);
  return ok;
}

// A key that is already gone counts as removed, so absent keys do not make a repeated
// unregistration fail.
bool RemoveKey(const std::u16string& key) {
  const LONG r = RegDeleteKeyW(HKEY_CLASSES_ROOT, key.c_str());
  return r == ERROR_SUCCESS || r == static_cast<LONG>(ERROR_FILE_NOT_FOUND);
}

}  // namespace

HRESULT RegisterServerClass(const ServerClass& c, const char* modulePath) {
  if (!modulePath || !c.description || !c.progId || !c.versionIndependentProgId || !c.threadingModel)
    return E_INVALIDARG;
  const std::u16string clsid = GuidText(c.clsid);
  const std::u16string key = u"CLSID\\" + clsid;
  const std::u16string description = Widen(c.description);
  const std::u16string progId = Widen(c.progId);
  const std::u16string independent = Widen(c.versionIndependentProgId);
  // Both ProgIDs lead back to the CLSID, and CurVer leads from the independent one to the
  // versioned one. The chain stops at the first key that fails; keys written before it stay.
  const bool ok = WriteKey(key, description) &&
                  WriteKey(key + u"\\InprocServer32", Widen(modulePath), u"ThreadingModel", Widen(c.threadingModel)) &&
                  WriteKey(key + u"\\ProgID", progId) &&
                  WriteKey(key + u"\\VersionIndependentProgID", independent) && WriteKey(progId, description) &&
                  WriteKey(progId + u"\\CLSID", clsid) && WriteKey(independent, description) &&
                  WriteKey(independent + u"\\CLSID", clsid) && WriteKey(independent + u"\\CurVer", progId);
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterServerClass(const ServerClass& c) {
  bool ok = RemoveKey(u"CLSID\\" + GuidText(c.clsid));
  // RemoveKey stands left of && so that it runs even after an earlier failure; with the operands
  // swapped, the remaining keys would be skipped.
  if (c.progId) ok = RemoveKey(Widen(c.progId)) && ok;
  if (c.versionIndependentProgId) ok = RemoveKey(Widen(c.versionIndependentProgId)) && ok;
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT ServerGetClassObject(std::span<const ServerClass> classes, ModuleLock& module, REFCLSID clsid, REFIID iid,
                             void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // The first entry with the CLSID wins, so a duplicate further on is not reached.
  for (const ServerClass& c : classes)
    if (c.clsid == clsid) return CreateClassFactory(c.create, c.aggregatable, module, iid, out);
  return CLASS_E_CLASSNOTAVAILABLE;
}

// S_FALSE is itself a success code, so a caller has to compare with S_OK, not use SUCCEEDED.
HRESULT ServerCanUnloadNow(const ModuleLock& module) { return module.Count() == 0 ? S_OK : S_FALSE; }

HRESULT ServerRegister(std::span<const ServerClass> classes, const void* self) {
  HMODULE module = nullptr;
  // `self` is an address inside the wanted module, not a name. The reference count is left alone,
  // so there is no handle to free afterwards.
  if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<const char*>(self), &module))
    return E_UNEXPECTED;
  char path[1024];
  const DWORD n = GetModuleFileNameA(module, path, sizeof path);
  if (n == 0 || n >= sizeof path - 1) return E_UNEXPECTED;  // none, or cut short
  for (const ServerClass& c : classes)
    if (HRESULT hr = RegisterServerClass(c, path); FAILED(hr)) return hr;
  return S_OK;
}

// Goes on past a failing class so that the others are still removed, and returns the last failure
// met; ServerRegister instead stops at the first.
HRESULT ServerUnregister(std::span<const ServerClass> classes) {
  HRESULT result = S_OK;
  for (const ServerClass& c : classes)
    if (HRESULT hr = UnregisterServerClass(c); FAILED(hr)) result = hr;
  return result;
}

}  // namespace platform::com
