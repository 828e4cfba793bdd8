// One base for the objects of every class: reference counting, the
// QueryInterface table, aggregation, the module's lock count and the count
// of live objects; and the class factory that makes them.
//
//   class Thing final : public platform::com::ComObject<IFoo, IBar> {
//    public:
//     explicit Thing(IUnknown* outer) : ComObject(outer, &MyModule()) {}
//     ... IFoo and IBar methods ...
//    protected:
//     IUnknown* Find(REFIID iid) override {
//       return Lookup(iid, {{IID_IFoo, static_cast<IFoo*>(this)},
//                           {IID_IFoo2, static_cast<IFoo*>(this)},   // one table, two identifiers
//                           {IID_IBar, static_cast<IBar*>(this)}});
//     }
//   };
//   HRESULT hr = platform::com::CreateObject<Thing>(outer, iid, out);
//
// The first row of the table also answers IID_IUnknown: that pointer is the
// object's identity. Every identifier not in the table gets E_NOINTERFACE
// and a null out.
//
// Aggregation: an object made with an outer object hands the outer its own
// unknown (InnerUnknown), which counts the object's references and answers
// from the table without delegating. All the object's other interfaces
// delegate QueryInterface, AddRef and Release to the outer, so the aggregate
// has one identity and one count; the outer holds the inner unknown and
// releases it when it goes, and the inner goes with it.
//
// Counts: the reference count is a plain counter (apartment objects, one
// thread); each object counts in LiveObjects while it exists and, when made
// with a ModuleLock, in that module's lock count, which its server's
// DllCanUnloadNow reads together with LockServer's locks.
#pragma once

#include <atomic>
#include <initializer_list>
#include <new>
#include <utility>

#include "platform/com.h"

namespace platform::com {

// A module's locks: the objects of its classes that are alive and the
// LockServer locks of its factories. A server library keeps one for its
// classes; the process's own classes use ProcessModule().
class ModuleLock {
 public:
  void Lock() { count_.fetch_add(1); }
  void Unlock() { count_.fetch_sub(1); }
  long Count() const { return count_.load(); }

 private:
  std::atomic<long> count_{0};
};

ModuleLock& ProcessModule();

// One row of a QueryInterface table.
struct InterfaceRow {
  const IID& iid;
  IUnknown* at;
};

class ObjectRoot {
 public:
  ObjectRoot(const ObjectRoot&) = delete;
  ObjectRoot& operator=(const ObjectRoot&) = delete;

  // The object's own unknown, which never delegates (see above).
  IUnknown* InnerUnknown() { return &inner_; }
  // The unknown that QueryInterface, AddRef and Release of the object's
  // interfaces go to: the outer object's when aggregated, else the own one.
  IUnknown* Controlling() const { return controlling_; }
  bool Aggregated() const { return controlling_ != &inner_; }
  ULONG RefCount() const { return refs_; }

 protected:
  // The object starts with one reference, its maker's (CreateObject gives
  // it up after its QueryInterface). `module` may be null: factories do not
  // keep their server loaded.
  ObjectRoot(IUnknown* outer, ModuleLock* module);
  virtual ~ObjectRoot();

  // The table's answer for `iid`, no reference added; null when not given.
  virtual IUnknown* Find(REFIID iid) = 0;
  static IUnknown* Lookup(REFIID iid, std::initializer_list<InterfaceRow> rows);
  // For an outer object's table: the interface `iid` of the object it
  // aggregates, given its own unknown `inner`; null when that does not give
  // it. No reference is left added: the inner's interfaces count on the
  // outer, and QueryInterface adds the one it hands out.
  static IUnknown* Delegate(IUnknown* inner, REFIID iid);

 private:
  struct Inner final : IUnknown {
    ObjectRoot* self = nullptr;
    HRESULT QueryInterface(REFIID iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;
  };

  Inner inner_;
  IUnknown* controlling_;
  ULONG refs_ = 1;
  ModuleLock* module_;
};

template <class... Interfaces>
class ComObject : public ObjectRoot, public Interfaces... {
 public:
  HRESULT QueryInterface(REFIID iid, void** out) override { return Controlling()->QueryInterface(iid, out); }
  ULONG AddRef() override { return Controlling()->AddRef(); }
  ULONG Release() override { return Controlling()->Release(); }

 protected:
  explicit ComObject(IUnknown* outer = nullptr, ModuleLock* module = &ProcessModule())
      : ObjectRoot(outer, module) {}
};

// Makes a T (constructed from the outer object and `args`) and asks it for
// `iid`. With an outer object only IID_IUnknown may be asked (E_INVALIDARG),
// and `out` receives the new object's own unknown. When the object does not
// give `iid` it is destroyed again.
template <class T, class... Args>
HRESULT CreateObject(IUnknown* outer, REFIID iid, void** out, Args&&... args) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (outer && !(iid == IID_IUnknown)) return E_INVALIDARG;
  T* made = new (std::nothrow) T(outer, std::forward<Args>(args)...);
  if (!made) return E_OUTOFMEMORY;
  IUnknown* inner = made->InnerUnknown();
  const HRESULT hr = inner->QueryInterface(iid, out);
  inner->Release();
  return hr;
}

// What a factory calls to make one object of its class.
using CreateFunction = HRESULT (*)(IUnknown* outer, REFIID iid, void** out);

// A class factory: makes objects through `create`, refuses an outer object
// when the class is not aggregatable, and counts LockServer in `module`.
HRESULT CreateClassFactory(CreateFunction create, bool aggregatable, ModuleLock& module, REFIID iid, void** out);

}  // namespace platform::com
