// Connection points embedded in their container.
#include "platform/connpoint.h"

namespace platform::com {

// Keeps the sinks that clients connect for one event interface of a container. The point has no
// reference count of its own: AddRef and Release go to the container, so whoever holds a point
// keeps the whole container alive. Advise stores a sink under a cookie, and Unadvise with that
// cookie, or the destructor, gives its reference back.
ConnectionPoint::ConnectionPoint(IUnknown* container, const IID& iid) : container_(container), iid_(iid) {}

ConnectionPoint::~ConnectionPoint() {
  std::vector<Sink> left;
  // The list is emptied before the releases, so a sink that calls back into the point finds no
  // entries rather than a list being walked.
  left.swap(sinks_);
  for (const Sink& s : left) s.sink->Release();
}

HRESULT ConnectionPoint::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!(iid == IID_IUnknown) && !(iid == IID_IConnectionPoint)) return E_NOINTERFACE;
  AddRef();
  *out = static_cast<IConnectionPoint*>(this);
  return S_OK;
}

ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }

ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* out) {
  if (!out) return E_POINTER;
  *out = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  void* p = nullptr;
  const HRESULT hr = container_->QueryInterface(IID_IConnectionPointContainer, &p);
  if (SUCCEEDED(hr)) *out = static_cast<IConnectionPointContainer*>(p);
  return hr;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  if (refuse_) return CONNECT_E_ADVISELIMIT;
  void* p = nullptr;
  // The query's own reference is the one the list keeps, so there is no further AddRef. A sink
  // without the event interface is refused.
  if (FAILED(sink->QueryInterface(iid_, &p)) || !p) return CONNECT_E_CANNOTCONNECT;
  // Every interface pointer is an IUnknown pointer: the point keeps the
  // sink's event interface and releases it through that.
  sinks_.push_back({next_, static_cast<IUnknown*>(p)});
  *cookie = next_++;
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
    if (it->cookie == cookie) {
      IUnknown* sink = it->sink;
      sinks_.erase(it);
      sink->Release();  // after the erase: the sink may call back into the point
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT FindPoint(REFIID iid, IConnectionPoint** out, std::initializer_list<ConnectionPoint*> points) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (ConnectionPoint* p : points)
    if (p->iid() == iid) {
      // The reference handed out counts on the container, and the caller gives it back through the
      // point's Release.
      p->AddRef();
      *out = p;
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

}  // namespace platform::com
