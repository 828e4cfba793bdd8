// The host's data-connection holder and its class factory.
#include "holder.h"

#include "host/data_view.h"
#include "state.h"

namespace host {
namespace {

using platform::com::ComObject;

// Ties a data connection to the views that show it. A component attaches the connection, then
// announces, redraws and detaches views by id; the holder keeps only the connection pointer and
// passes the view calls to the state's data view together with its own Self() pointer. Those calls
// return E_UNEXPECTED when the state or its data view is gone. The class factory makes holders
// bound to the same state.
class Holder final : public ComObject<IVantrel_DataConnectionAttach, IVantrel_DataConnectionView> {
 public:
  explicit Holder(IUnknown* outer, std::weak_ptr<HostFramework::State> state)
      : ComObject(outer), state_(std::move(state)) {}
  // Withdraws this holder's views so the data view is not left with a dead pointer.
  ~Holder() override {
    if (auto s = state_.lock(); s && s->dataView) s->dataView->WithdrawAll(Self());
  }

  HRESULT DataConnectionAttach_Attach(ztDataConnection* connection) override {
    auto s = state_.lock();
    if (!s || !s->dataView) return E_UNEXPECTED;
    HRESULT hr = S_OK;
    if (connection == nullptr)
      hr = E_POINTER;
    else if (s->dataView->refuseAttach())
      hr = E_FAIL;
    s->Log("DataConnectionAttach_Attach = " + Hr(hr));
    // A null or refused connection leaves the earlier one in place.
    if (SUCCEEDED(hr)) connection_ = connection;
    return hr;
  }
  HRESULT DataConnectionAttach_GetConnection(ztDataConnection** connection) override {
    if (connection == nullptr) return E_POINTER;
    *connection = connection_;
    // S_FALSE still passes SUCCEEDED, so callers must check the pointer.
    return connection_ ? S_OK : S_FALSE;
  }

  HRESULT DataConnectionView_Attach(IUnknown* view, SHORT viewId) override {
    auto s = state_.lock();
    if (!s || !s->dataView) return E_UNEXPECTED;
    // The connection goes along as it is now: null if nothing was attached yet.
    return s->dataView->Announce(Self(), view, viewId, connection_);
  }
  HRESULT DataConnectionView_Detach(SHORT viewId) override {
    auto s = state_.lock();
    if (!s || !s->dataView) return E_UNEXPECTED;
    return s->dataView->Withdraw(Self(), viewId);
  }
  HRESULT DataConnectionView_Redraw(SHORT viewId) override {
    auto s = state_.lock();
    if (!s || !s->dataView) return E_UNEXPECTED;
    return s->dataView->Redraw(Self(), viewId);
  }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IVantrel_DataConnectionAttach, static_cast<IVantrel_DataConnectionAttach*>(this)},
                        {IID_IVantrel_DataConnectionView, static_cast<IVantrel_DataConnectionView*>(this)}});
  }

 private:
  // One fixed base, so announcing and withdrawing pass the same address.
  IUnknown* Self() { return static_cast<IVantrel_DataConnectionAttach*>(this); }

  std::weak_ptr<HostFramework::State> state_;
  // Not owned: no reference is taken or released.
  ztDataConnection* connection_ = nullptr;
};

class HolderFactory final : public ComObject<IClassFactory> {
 public:
  HolderFactory(IUnknown* outer, std::weak_ptr<HostFramework::State> state)
      : ComObject(outer, nullptr), state_(std::move(state)) {}

  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    // Holders always stand alone, so an outer object is refused.
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return platform::com::CreateObject<Holder>(nullptr, iid, out, state_);
  }
  // No lock count is kept.
  HRESULT LockServer(BOOL) override { return S_OK; }

 protected:
  IUnknown* Find(REFIID iid) override {
    return Lookup(iid, {{IID_IClassFactory, static_cast<IClassFactory*>(this)}});
  }

 private:
  std::weak_ptr<HostFramework::State> state_;
};

}  // namespace

HRESULT CreateHolderFactory(std::weak_ptr<HostFramework::State> state, IUnknown** out) {
  void* p = nullptr;
  const HRESULT hr = platform::com::CreateObject<HolderFactory>(nullptr, IID_IUnknown, &p, std::move(state));
  *out = static_cast<IUnknown*>(p);
  return hr;
}

}  // namespace host
