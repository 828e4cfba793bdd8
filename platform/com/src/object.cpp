// The objects' base and the class factory.
#include "internal.h"
#include "platform/comobject.h"

namespace platform::com {

ModuleLock& ProcessModule() {
  static auto* m = new ModuleLock;
  return *m;
}

ObjectRoot::ObjectRoot(IUnknown* outer, ModuleLock* module)
    : controlling_(outer ? outer : &inner_), module_(module) {
  inner_.self = this;
  ObjectMade();
  if (module_) module_->Lock();
}

ObjectRoot::~ObjectRoot() {
  if (module_) module_->Unlock();
  ObjectGone();
}

IUnknown* ObjectRoot::Lookup(REFIID iid, std::initializer_list<InterfaceRow> rows) {
  if (rows.size() == 0) return nullptr;
  if (iid == IID_IUnknown) return rows.begin()->at;
  for (const InterfaceRow& r : rows)
    if (r.iid == iid) return r.at;
  return nullptr;
}

IUnknown* ObjectRoot::Delegate(IUnknown* inner, REFIID iid) {
  void* p = nullptr;
  if (!inner || FAILED(inner->QueryInterface(iid, &p)) || !p) return nullptr;
  auto* found = static_cast<IUnknown*>(p);
  found->Release();
  return found;
}

HRESULT ObjectRoot::Inner::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  IUnknown* found = nullptr;
  // Aggregated, the outer object asks its inner for IUnknown only to hold
  // it: that is this non-delegating unknown, never one of the interfaces.
  if (iid == IID_IUnknown && self->Aggregated())
    found = this;
  else
    found = self->Find(iid);
  if (!found) return E_NOINTERFACE;
  found->AddRef();
  *out = found;
  return S_OK;
}

ULONG ObjectRoot::Inner::AddRef() { return ++self->refs_; }

ULONG ObjectRoot::Inner::Release() {
  const ULONG left = --self->refs_;
  if (left == 0) delete self;
  return left;
}

namespace {

class ClassFactory final : public ComObject<IClassFactory> {
 public:
  ClassFactory(IUnknown* outer, CreateFunction create, bool aggregatable, ModuleLock* module)
      : ComObject(outer, nullptr), create_(create), aggregatable_(aggregatable), server_(module) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer && !aggregatable_) return CLASS_E_NOAGGREGATION;
    if (outer && !(iid == IID_IUnknown)) return E_INVALIDARG;
    return create_(outer, iid, out);
  }
  // The lock is the server's, not this factory's: it outlives the factory
  // until the matching unlock, as a client may drop the factory meanwhile.
  HRESULT LockServer(BOOL lock) override {
    if (lock)
      server_->Lock();
    else
      server_->Unlock();
    return S_OK;
  }

 protected:
  IUnknown* Find(REFIID iid) override { return Lookup(iid, {{IID_IClassFactory, static_cast<IClassFactory*>(this)}}); }

 private:
  CreateFunction create_;
  bool aggregatable_;
  ModuleLock* server_;
};

}  // namespace

HRESULT CreateClassFactory(CreateFunction create, bool aggregatable, ModuleLock& module, REFIID iid, void** out) {
  if (!create) return E_INVALIDARG;
  return CreateObject<ClassFactory>(nullptr, iid, out, create, aggregatable, &module);
}

}  // namespace platform::com
