// A server library for the tests: two classes, its four entry points.
#include "platform/comserver.h"
#include "platform/files.h"
#include "platform/variant.h"
#include "test_server.h"

namespace {

using platform::com::ComObject;

// A function-local static is built on first use, so it is ready whenever an object or an entry
// point first needs it. Both classes count on this one lock, which lets the library stay loaded
// while either has objects.
platform::com::ModuleLock& Module() {
  static platform::com::ModuleLock lock;
  return lock;
}

class Counter final : public ComObject<ITestCounter, ITestNamer> {
 public:
  explicit Counter(IUnknown* outer) : ComObject(outer, &Module()) {}
  HRESULT Add(LONG n, LONG* total) override {
    if (!total) return E_POINTER;
    *total = total_ += n;
    return S_OK;
  }
  HRESULT Name(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = platform::com::BstrFromNarrow("Counter");
    return S_OK;
  }
  // The out pointer is cleared before the lookups, so both failure returns leave it null.
  HRESULT ModulePath(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    HMODULE self = nullptr;
    // Looks up the module by an address inside it, so the library needs no knowledge of its own
    // name. The unchanged-refcount flag adds no load, so no FreeLibrary is owed.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<const char*>(&Module), &self))
      return E_FAIL;
    char path[512];
    if (!GetModuleFileNameA(self, path, sizeof path)) return E_FAIL;
    *out = platform::com::BstrFromNarrow(path);
    return S_OK;
  }

 protected:
  // The casts choose the right base for each identifier, since the object has two interface
  // tables. Both counter identifiers share one.
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_ITestCounter, static_cast<ITestCounter*>(this)},
                        {IID_ITestCounter2, static_cast<ITestCounter*>(this)},
                        {IID_ITestNamer, static_cast<ITestNamer*>(this)}});
  }

 private:
  LONG total_ = 0;
};

class Namer final : public ComObject<ITestNamer> {
 public:
  explicit Namer(IUnknown* outer) : ComObject(outer, &Module()) {}
  HRESULT Name(BSTR* out) override {
    if (!out) return E_POINTER;
    *out = platform::com::BstrFromNarrow("Namer");
    return S_OK;
  }
  HRESULT ModulePath(BSTR* out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_ITestNamer, static_cast<ITestNamer*>(this)}}); }
};

HRESULT CreateCounter(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<Counter>(outer, iid, out);
}
HRESULT CreateNamer(IUnknown* outer, REFIID iid, void** out) {
  return platform::com::CreateObject<Namer>(outer, iid, out);
}

// The last field tells whether an outer object is accepted: the counter can be aggregated, the
// namer cannot.
const platform::com::ServerClass kClasses[] = {
    {CLSID_TestCounter, "Test Counter", kTestCounterProgId, kTestCounterIndependent, "Apartment", CreateCounter, true},
    {CLSID_TestNamer, "Test Namer", kTestNamerProgId, kTestNamerIndependent, "Apartment", CreateNamer, false},
};

}  // namespace

QARN_COM_SERVER_ENTRY_POINTS(kClasses, Module())
