// The link object and its class factory.
#include "platform/shelllink.h"

#include <cstring>
#include <string>

#include "platform/comobject.h"
#include "platform/files.h"

namespace {

// Save writes this, the target and a line break; Load refuses a file that does not begin with it.
constexpr char kHeader[] = "[Shortcut]\r\nTarget=";

std::u16string Text16(LPCOLESTR text) {
  std::u16string out;
  for (; text && *text; ++text) out.push_back(static_cast<char16_t>(*text));
  return out;
}

// The whole file at a desktop path; false when it cannot be read.
bool ReadWhole(const std::u16string& path, std::string& out) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  // Reading stops once 4096 bytes are held, so a longer file is cut short, not refused.
  char buffer[1024];
  DWORD got = 0;
  out.clear();
  while (ReadFile(f, buffer, sizeof buffer, &got, nullptr) && got > 0 && out.size() < 4096) out.append(buffer, got);
  CloseHandle(f);
  return true;
}

// One shortcut in memory: its target and whether that has changed since the last load or save.
// SetPath sets the flag, a successful Load or Save clears it, and a failed one leaves both fields
// as they were.
class ShellLink final : public platform::com::ComObject<IShellLinkA, IPersistFile> {
 public:
  explicit ShellLink(IUnknown* outer) : ComObject(outer) {}

  HRESULT GetPath(char* path, int size, void*, DWORD) override {
    if (!path || size <= 0) return E_INVALIDARG;
    // Keeps room for the terminator: with a size of 5, C:\Maps\Palm comes back as C:\M and a zero.
    // A cut path still answers S_OK; S_FALSE means there is no target.
    const std::size_t n = std::min<std::size_t>(target_.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(path, target_.data(), n);
    path[n] = '\0';
    return target_.empty() ? S_FALSE : S_OK;
  }
  HRESULT SetPath(const char* path) override {
    if (!path) return E_INVALIDARG;
    target_ = path;
    dirty_ = true;
    return S_OK;
  }

  HRESULT GetClassID(CLSID* clsid) override {
    if (!clsid) return E_POINTER;
    *clsid = CLSID_ShellLink;
    return S_OK;
  }
  HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT Load(LPCOLESTR path, DWORD) override {
    std::string bytes;
    if (!path || !ReadWhole(Text16(path), bytes)) return E_FAIL;
    const std::size_t header = std::strlen(kHeader);
    // A file shorter than the header compares unequal, so it is turned away here too.
    if (bytes.compare(0, header, kHeader) != 0) return E_FAIL;
    // The header is 19 characters long, so for C:\Maps\Palm the line break is found at 31 and the
    // 12 characters between are the target. Anything after that line break is ignored.
    const std::size_t end = bytes.find("\r\n", header);
    if (end == std::string::npos || end == header) return E_FAIL;
    target_ = bytes.substr(header, end - header);
    dirty_ = false;
    return S_OK;
  }
  HRESULT Save(LPCOLESTR path, BOOL) override {
    if (!path) return E_INVALIDARG;
    const std::string bytes = kHeader + target_ + "\r\n";
    HANDLE f = CreateFileW(Text16(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return E_FAIL;
    DWORD wrote = 0;
    // A short write counts as a failure; the handle is closed before the result is acted on, so
    // neither way out leaks it.
    const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) && wrote == bytes.size();
    CloseHandle(f);
    if (!ok) return E_FAIL;
    dirty_ = false;
    return S_OK;
  }
  HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT GetCurFile(LPOLESTR* path) override {
    if (path) *path = nullptr;
    return E_NOTIMPL;
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    // Each cast picks the base whose method table fits the id; the two bases lie at different
    // addresses within the object.
    return Lookup(iid, {{IID_IShellLinkA, static_cast<IShellLinkA*>(this)},
                        {IID_IPersistFile, static_cast<IPersistFile*>(this)}});
  }

 private:
  std::string target_;
  bool dirty_ = false;
};

// The class's factory: one for the process, not counted among the live
// objects (it lives as long as the process).
class LinkFactory final : public IClassFactory {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // Fixed counts, since the factory is a static object that a last Release must not delete.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    // Aggregation is refused here, which is why the object below is made with a null outer.
    if (outer) return CLASS_E_NOAGGREGATION;
    return platform::com::CreateObject<ShellLink>(nullptr, iid, out);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }
};

}  // namespace

namespace platform::shell {

HRESULT RegisterShellLinkClass() {
  static LinkFactory factory;
  void* existing = nullptr;
  if (SUCCEEDED(CoGetClassObject(CLSID_ShellLink, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, &existing))) {
    // The class is registered already: the lookup's reference is given back and no second entry is
    // made, so this may be called again and again.
    static_cast<IUnknown*>(existing)->Release();
    return S_OK;
  }
  // The cookie is not kept, so nothing here can revoke the entry; the factory is static so that it
  // outlasts this call.
  DWORD cookie = 0;
  return CoRegisterClassObject(CLSID_ShellLink, &factory, CLSCTX_INPROC_SERVER, 1 /* multiple use */, &cookie);
}

}  // namespace platform::shell
